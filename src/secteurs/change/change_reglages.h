#pragma once

#include <qcoro/qcorotask.h>
#include <QString>
#include <QStringList>

#include "core/serveur_client.h"

class Executor;

// The exchange desk's rules (country's currency, balance block, starting capital, gain outside the
// journals): stored on this device, then for the administrator sent to the whole firm.
class ChangeReglages {
 public:
  ChangeReglages() = delete;
  static const QString kChemin;         // "/meruva/mob/api_change_reglages.php"
  static const QString kCheminDevises;  // "/meruva/mob/api_devises.php"
  static constexpr int kDelaiMs = 25000;
  static constexpr int kDelaiDevisesMs = 15000;

  static const QStringList& cles();
  // The firm's currency codes, the country's first, always holding it.
  static QCoro::Task<QStringList> devises(Executor* db, QString idm, bool enLigne);
  // `chg_devise_locale` trimmed, "FC" when blank or absent.
  static QString deviseLocale();
  // True only when the server accepted the recognised keys for the whole firm.
  static QCoro::Task<bool> enregistrer(ChampsFormulaire valeurs);
  static QString message(bool ok, const QString& libelle);
};
