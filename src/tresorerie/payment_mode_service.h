#pragma once

#include <qcoro/qcorotask.h>
#include <QString>
#include <QStringList>
#include <optional>

#include "core/types.h"

// The firm's payment accounts (table compte_tresorerie): the names every cash screen offers as
// payment modes. Local rows, or the account server when the device works online only. Holds no
// state of its own.
class PaymentModeService {
 public:
  static constexpr auto kCheminModes = "/meruva/mob/get_payment_modes.php";
  static constexpr auto kCheminComptes = "/meruva/mob/api_comptes_paiement.php";

  static PaymentModeService& instance();

  // The six default accounts, in the order they are created.
  static const QStringList& defauts();
  // The flag callers pass: the preference `internet_only` is "oui".
  static bool enLigne();

  // Never empty and never fails: ["Cash"] stands in for anything missing or broken.
  QCoro::Task<QStringList> getPaymentModes(bool online);
  // Creates the defaults the firm (the signed-in one when none is given) has no row of.
  QCoro::Task<> seedDefaults(std::optional<QString> idm = std::nullopt);
  // Rows with `id` and `compte`; errors reach the caller.
  QCoro::Task<Rows> comptes(QString idm, bool online);
  // Nothing on success, else the message to show.
  QCoro::Task<std::optional<QString>> ajouterCompte(QString nom, QString idm, bool online);
  QCoro::Task<std::optional<QString>> supprimerCompte(qint64 id, QString idm, bool online, QString nom);

 private:
  PaymentModeService() = default;
};
