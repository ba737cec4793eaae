#pragma once

//! une recherche de sous-chaîne sur les noms et codes des produits (ou les comptes de fidélité) resserrée
//! par l'index de trigrammes (`motif`, `kCondition`) ; l'index des produits garde les noms pliés (`plier` :
//! minuscules, sans les accents du français, « œ » en « oe » ; `plierSql` pour une colonne), si bien que «
//! cable » trouve « Câble » dès trois lettres. `rechercheProduits` donne la condition et le rang de la
//! recherche d'un écran de vente (nom puis code), que la caisse, le poste serveur et la commande d'une
//! table partagent. Les numéros de facture ont le leur (`kIndexFactures`, étape 75) : une entrée par numéro
//! d'une succursale dans `_meruva_numeros_factures`, tenue par des déclencheurs sur `ventes` (ajout,
//! modification, suppression, quel que soit l'écrivain : écran, pull, purge), que « Payées » de la location
//! de bus lit quand peu de factures portent le morceau de numéro tapé.

#include <QString>
#include <QVariantList>
#include <optional>

class Executor;

// Substring searches over product names and barcodes, loyalty accounts' names, phones and
// numbers, or invoice numbers, narrowed by the trigram index that the schema keeps: the rows it gives hold
// the text whatever its case, a superset of what the caller's own condition keeps, so the caller keeps that
// condition and its results stay the same.
namespace rechercheTrigrammes {

// "id IN (...)" on produits, bound to what `motif` gives.
inline constexpr const char* kCondition =
    "id IN (SELECT rowid FROM produits_recherche WHERE produits_recherche MATCH ?)";
// The same on fidelite_comptes.
inline constexpr const char* kConditionFidelite =
    "id IN (SELECT rowid FROM fidelite_recherche WHERE fidelite_recherche MATCH ?)";
inline constexpr const char* kIndexProduits = "produits_recherche";
inline constexpr const char* kIndexFidelite = "fidelite_recherche";
// Invoice numbers as typed, one row per entry of _meruva_numeros_factures (same rowid).
inline constexpr const char* kIndexFactures = "factures_recherche";

// `texte` as the index keeps it: lower case, without the accents of the letters French writes ("Câble" and
// "CABLE" are both "cable", "œ" is "oe"), so a search finds a name however its accents were typed.
QString plier(const QString& texte);
// The same folding in SQL, over the column or expression `colonne`.
QString plierSql(const QString& colonne);

// The MATCH argument for `texte` (folded for the products' index), or nothing when the index cannot narrow
// it: under three characters, LIKE wildcards that the caller lets widen the match, or no such index in this
// file.
std::optional<QString> motif(Executor& db, const QString& texte, bool jokersLike,
                             const char* index = kIndexProduits);

// A sale search over products whose name or barcode holds `texte`, its LIKE wildcards widening the match:
// `condition` (" AND ...", bound to `arguments`) narrowed by the index where it can, names then compared
// folded; `rang` (an ORDER BY term, bound to `argumentsRang`) puts names that start with the text first,
// then barcodes that do.
struct RechercheProduits {
  QString condition;
  QVariantList arguments;
  QString rang;
  QVariantList argumentsRang;
};
RechercheProduits rechercheProduits(Executor& db, const QString& texte);

}  // namespace rechercheTrigrammes
