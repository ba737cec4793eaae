#pragma once

#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <utility>

#include "core/types.h"
#include "fidelite/fidelite_types.h"

class Executor;

// The SQL of the loyalty engine on one database: the device's own, or the stand-in server's, which
// answers online-only devices with the same statements. Every write sets `etat` "no"; nothing here
// tells the synchronisation engine.
namespace fideliteLocale {

// The columns of an account and of a points line, in the order the device sends them; the stand-in keeps
// a posted row to them.
const QStringList& colonnesCompte();
const QStringList& colonnesLigne();

ClauseIdentite clauseIdentite(const QString& client, const QString& compteIu);

Rows chercher(Executor& db, const QString& idm, const QString& texte, int limite);
Row ligne(Executor& db, const QString& idm, const QString& iu);  // live account, empty when none
// Indexed exact look-up; empty when none.
Row parTelephoneExact(Executor& db, const QString& idm, const QString& telephone);
bool numeroPris(Executor& db, const QString& idm, const QString& numero);
void insererCompte(Executor& db, const Row& compte);
int modifierCompte(Executor& db, const QString& idm, const QString& iu, const Row& colonnes);
// Errors of each step are ignored: the account change itself is already stored.
void renommer(Executor& db, const QString& idm, const QString& ancien, const QString& nouveau,
              const QString& compteIu);

// Sums of the counting rows (status "0"): earned since dateLimite (none when empty) and spent.
std::pair<double, double> sommes(Executor& db, const QString& idm, const QString& client,
                                 const QString& compteIu, const QString& dateLimite);

// Inserts the row, or rewrites the firm's row with the same iu.
void ecrireLigne(Executor& db, const QString& idm, const Row& ligne);
int annulerGains(Executor& db, const QString& idm, const QString& facture);
// The row `id` no longer counts (deleted by hand); gives how many rows changed.
int supprimerLigne(Executor& db, qint64 id);

// The firm's ceiling a payment with points draws on (core/plafonds), the account's iu its thing.
inline constexpr char kPlafondPoints[] = "points_fidelite";

// The payment with points on one open transaction: gains cancelled (network loyalty), payment row,
// the client's counting rows closed, remainder row. `base` holds the columns shared by both rows.
// The firm's ceiling is judged as this base knows the account (the device's own rows, or the
// server's), entries kept under the name alone given the account first: a payment spending more than
// its entries hold gives its French refusal and writes nothing of its own, the caller's transaction to
// roll back; one whose payment row is stored already is taken again as it stands.
struct Paiement {
  Row base;  // client, compte_iu, date_operation, facture, idm, id_suc, user, telephone
  QString iuSortie, iuSolde;
  double solde = 0;
  double reliquat = 0;  // <= 0: none
  bool annulerGains = false;
};
// Empty once written.
[[nodiscard]] QString payer(Executor& tx, const QString& idm, const Paiement& p);

// `ventes` names the sales table (the stand-in keeps its own).
QVariantMap historique(Executor& db, const QString& idm, const QString& client, const QString& compteIu,
                       const QString& telephone, int limite,
                       const QString& ventes = QStringLiteral("ventes"));
Rows rapport(Executor& db, const QString& idm, const QString& debut, const QString& fin, const QString& suc);
QVariantMap totauxParNature(Executor& db, const QString& idm, const QString& debut, const QString& fin,
                            const QString& suc);
double monnaieEntre(Executor& db, const QString& idm, const QString& debut, const QString& fin);

// Earlier qualifying purchases of the reward rule.
int achatsComptes(Executor& db, const QString& idm, const QString& client, const QString& devise,
                  const QString& telephone, double minimum, const QString& ventes = QStringLiteral("ventes"));

}  // namespace fideliteLocale
