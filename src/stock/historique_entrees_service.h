#pragma once

#include <qcoro/qcorotask.h>
#include <QDate>
#include <QString>
#include <optional>
#include <utility>

#include "core/serveur_client.h"
#include "core/types.h"

class Executor;

// What the movement history reads, deletes online and pushes after a local deletion (no widgets).
namespace historiqueEntrees {
inline constexpr int kDelaiApiMs = 15000;
inline constexpr int kDelaiEnvoiMs = 60000;

// The period of a quick chip ("today", "week", "month", "year"), ending today.
std::pair<QDate, QDate> periodeRapide(const QString& cle, const QDate& aujourdhui);
// Lenient number of a row: absent or unreadable gives 0, a comma reads as a point.
double nombre(const QVariant& v);
// The row's currency, else its product's (`pdevise`), else empty.
QString rowDevise(const Row& ligne);
// The currencies the rows show, sorted, each once.
QStringList devisesDe(const Rows& lignes);
// Whether the row passes the search text (already lower-cased) and the currency filter.
bool passe(const Row& ligne, const QString& rechercheMinuscule, const QString& devise);

// The live movements of the period, newest first, with `pdevise` and `succursale`; an empty
// branch means every branch.
Rows lireLocal(Executor& db, const QString& idm, const QString& idSuc, const QString& debut,
               const QString& fin);

// One request to the history endpoint: the answer only when it is a 200 whose status is "success".
QCoro::Task<std::optional<QVariantMap>> apiCall(QString action, ChampsFormulaire champs);
// "delete" with the row's figures; throws "Erreur API suppression" without a success.
QCoro::Task<> supprimerEnLigne(Row ligne, QString idm, QString utilisateur, QString moment);
// The signed-in branch's product rows of that barcode to sync_produits.php; true when accepted.
QCoro::Task<bool> envoiProduits(QString barcode);
}  // namespace historiqueEntrees
