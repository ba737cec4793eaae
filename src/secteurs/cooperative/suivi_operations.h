#pragma once

#include <qcoro/qcorotask.h>
#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <optional>
#include <utility>

#include "core/executor.h"
#include "core/types.h"

class OperationsScreenState;

// A member's operations after they are recorded: the exchange with the server by hand, the history with
// its reprint and deletion, and the member's situation. No widget.
namespace suiviOperations {
inline const QString kEnvoi = QStringLiteral("/meruva/mob/sync_operationsFinances.php");
inline const QString kReception = QStringLiteral("/meruva/mob/recuperer_operations.php");
inline constexpr int kDelaiEnvoiMs = 10000;
inline constexpr int kDelaiReceptionMs = 30000;
inline constexpr int kIdentifiantsParRequete = 500;
// The history reads only what its cards, its search and a reprint use, in this order.
inline const QStringList kColonnesHistorique{QStringLiteral("id"),
                                             QStringLiteral("iu"),
                                             QStringLiteral("type"),
                                             QStringLiteral("operation"),
                                             QStringLiteral("montant"),
                                             QStringLiteral("devise"),
                                             QStringLiteral("numero_compte"),
                                             QStringLiteral("nom_produit"),
                                             QStringLiteral("mode_paiement"),
                                             QStringLiteral("date_operation"),
                                             QStringLiteral("iu_membre"),
                                             QStringLiteral("iu_produit"),
                                             QStringLiteral("depose_par"),
                                             QStringLiteral("status")};
inline const QString kSelectionHistorique = QStringLiteral("SELECT ") +
                                            kColonnesHistorique.join(QStringLiteral(", ")) +
                                            QStringLiteral(
                                                " FROM operations WHERE iu_membre = ? AND status = ? "
                                                "ORDER BY id DESC");

// Every local row of the member (or the one reference) under the signed-in firm and branch, deleted ones
// too, in one post. Empty on success, else the failure's text, which is only logged.
QCoro::Task<QString> envoiOperations(QString membreIu, QString iu = {});

struct Fusion {
  int nouvelles = 0, modifiees = 0, inchangees = 0;
  int gardees = 0;  // changed here and not sent yet: the server's status waits
};
// The server's rows merged into the local table in one transaction, by the reception's rule: an
// existing row takes only its status unless it still waits to be sent (or was acknowledged after
// `depuis`, when the request left), a new one is inserted once, as on the server. Throws on a database
// error, nothing merged.
Fusion fusionner(const Rows& serveur, const QString& idm, const QString& idSuc,
                 std::optional<quint64> depuis = std::nullopt);
struct Reception {
  bool ok = false;
  Fusion fusion;
  QString message;  // what the message bar shows
};
// Fetches the member's rows and merges them; one fetch at a time (a second one gives an empty message).
QCoro::Task<Reception> recevoirOperations(QString membreIu);
QString texteFusion(const Fusion& f);

// The member's live operations, newest first, locally or from the server; a failure throws (it is no
// empty history). A member may hold tens of thousands: each is kept as its values in the history's
// column order.
QCoro::Task<LignesBrutes> getAllOperations(QPointer<OperationsScreenState> etat);
LignesBrutes historiqueLocal(const QString& membreIu);
// A row's values in the history's column order.
QVariantList valeursHistorique(const Row& ligne);
// Whether a row shows under the search (lower-cased): seven columns for the cards, four for the footer.
bool correspond(const QVariantList& valeurs, const QString& recherche);
bool correspondPied(const QVariantList& valeurs, const QString& recherche);
// Deletes the operation and, for a withdrawal or a grant, its fee or interest row, in one transaction (or
// by the server). Only an "Admin" may; throws the refusal or the failure.
QCoro::Task<> supprimerOperationHybride(QPointer<OperationsScreenState> etat, Row ligne);
// The receipt's arguments rebuilt from a stored operation.
QVariantMap transactionReimpression(const Row& operation, const QString& succursaleNom);

// The member's savings-like and credit accounts, locally or from the server (amounts as numbers).
QCoro::Task<std::pair<Rows, Rows>> chargerSituationComptes(QPointer<OperationsScreenState> etat);
double soldeEpargne(const Row& compte);
double soldeCredit(const Row& compte);
// One total per currency, in the order each first appears. Savings and debts are totalled apart:
// what a member holds and what she owes are never one sum.
QList<std::pair<QString, double>> totauxParDevise(const Rows& comptes, double (*solde)(const Row&));
}  // namespace suiviOperations
