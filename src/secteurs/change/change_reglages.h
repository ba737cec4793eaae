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

  static bool bloquerSiSoldeInsuffisant();  // chg_bloquer_solde, "oui" when absent
  static bool capitalExige();               // chg_capital_exige, "non" when absent
  static bool gainHorsJournal();            // chg_gain_hors_journal, "non" when absent
  // The refusal while the capital rule is on and the firm has no starting capital, or its ledger
  // cannot be read; empty otherwise.
  static QCoro::Task<QString> motifSiCapitalManquant(Executor* db, QString idm);
  // Whether an operation whose customer hands over that currency keeps its gain in the journals.
  static bool gainJournalisable(const QString& deviseRecue);
  // Rates are expressed in the local currency; 0 for a rate not above 0.
  static double convertir(const QString& locale, const QString& source, const QString& cible, double montant,
                          double taux);
  // The first rate from the local currency to another, else the second.
  static double tauxPropose(const QString& locale, const QString& source, const QString& cible, double taux1,
                            double taux2);
};
