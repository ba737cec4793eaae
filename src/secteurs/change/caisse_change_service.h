#pragma once

#include <qcoro/qcorotask.h>
#include <QString>
#include <optional>

#include "core/plafonds.h"
#include "core/serveur_client.h"
#include "core/types.h"

class Executor;

// The signed-in cashier's exchange till (table caisse_change): its balance per currency, the
// funds rule on money going out, and the rows an expense writes and cancels by its reference.
// Rows are never deleted: cancelling sets `status` to "1".
class CaisseChangeService {
 public:
  CaisseChangeService() = delete;
  static const QString kChemin;  // "/meruva/mob/api_caisse_change.php"

  // The till's balance in that currency (empty branch: the signed-in one); 0 on any error.
  static QCoro::Task<double> soldeDisponible(QString devise, QString idSuc = {});
  // The refusal text when the firm conditions money out on the till and the amount exceeds it;
  // empty otherwise.
  static QCoro::Task<QString> bloquerSiFondsInsuffisants(QString devise, QString idSuc, double montant);
  // One till row for the signed-in cashier when the firm manages till balances and the amount is
  // above 0; failures are ignored.
  static QCoro::Task<> enregistrerMouvement(QString date, QString devise, QString idSuc, QString libelle,
                                            QString reference, QString sens, double montant, QString type);
  // The fields of that row's post (action add_mouvement), for an online operation that carries it; none
  // when no row is due.
  static std::optional<ChampsFormulaire> champsMouvement(const QString& date, const QString& devise,
                                                         const QString& idSuc, const QString& libelle,
                                                         const QString& reference, const QString& sens,
                                                         double montant, const QString& type);
  // The post that cancels a reference's movements, its endpoint named for a step of another's call; none
  // when the till records nothing.
  static std::optional<ChampsFormulaire> champsAnnulation(const QString& reference);
  // The same row on a caller's transaction, local only; a failure throws so that the caller's
  // other writes roll back with it. Gives whether a row was written.
  static bool enregistrerMouvement(Executor& executor, const QString& date, const QString& devise,
                                   const QString& idSuc, const QString& libelle, const QString& reference,
                                   const QString& sens, double montant, const QString& type);
  // That row as it will be written, for a caller that draws on the till before it writes; none when
  // no row is due. poser() writes it on the caller's transaction.
  static std::optional<Row> mouvement(const QString& date, const QString& devise, const QString& idSuc,
                                      const QString& libelle, const QString& reference, const QString& sens,
                                      double montant, const QString& type);
  static void poser(Executor& executor, const std::optional<Row>& ligne);
  // Cancels every till row of the reference; failures are swallowed.
  static QCoro::Task<> annulerMouvement(QString reference);
  // The same on a caller's transaction, local only; a failure throws. Gives whether the ledger is on.
  static bool annulerMouvement(Executor& executor, const QString& reference);

  static bool gestionActive();  // preference gestion_solde_caisse is "oui"
  // Money out is held to the till's balance (solde_conditionne_sortie), for the whole firm.
  static bool fondsControles();
  // The holder's till balance in `devise`, as the firm's ceiling reads this device's rows.
  static double disponibleLocal(Executor& db, const QString& idSuc, const QString& caissier,
                                const QString& devise);
  // The firm's draws of till rows about to be written: their exits.
  static QList<plafonds::Demande> tirages(const QList<Row>& lignes);
};
