#pragma once

//! le nom français d'un code gardé qu'un utilisateur lit, une seule table pour tous les domaines : statuts
//! des séjours, factures, loyers, chambres, prêts et tickets (« en_cours » : « En cours », « emise » :
//! « Émise »), sortes d'opérations (« depot » : « Dépôt ») et unités de facturation (« nuitee » : «
//! nuit(s) ») ; `libelleCode` pour un libellé, une cellule, un reçu ou un PDF (un code inconnu tel quel),
//! `quantiteUnites` pour un compte suivi de son unité (« 2 nuit(s) »). La table entière (`tableCodes`)
//! sert aux essais qui cherchent un code montré brut dans ce qu'un écran ou un document affiche.

#include <QList>
#include <QString>

namespace libellesCodes {
struct CodeAffiche {
  QString code;
  QString libelle;
  // The code is also an ordinary French word ("retrait", "partiel"): only raw when it stands alone
  // as a value, never when it is a word of a sentence.
  bool motCourant = false;
};

// Every stored code a user may read, with its display name.
const QList<CodeAffiche>& tableCodes();
// The display name of a stored code; a code the table does not know, as it is.
QString libelleCode(const QString& code);
// A billed count and its unit, the count written as a quantity: "2 nuit(s)", "1,5 heure(s)".
QString quantiteUnites(double quantite, const QString& unite);
}  // namespace libellesCodes
