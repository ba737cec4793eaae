#pragma once

#include <qcoro/qcorotask.h>

#include <QString>
#include <functional>

// What the receipt screen hears from the sends it starts when it opens. Every member may be empty.
struct SuiviEnvois {
  std::function<void(bool)> indicateur;        // a send that shows the circle starts (true) or ends
  std::function<void(QString)> messageTables;  // the server's refusal of the tables
  // Set by a screen that pushes tables and waiters by hand: an empty list is then refused, and
  // every outcome (success, refusal, failure) comes here as the text to show.
  std::function<void(QString)> message;
};

// The day's new rows and the invoice's products pushed to the account server as soon as a receipt
// is shown, without waiting for the synchronisation engine. Each send catches its own failures and
// leaves its rows to that engine.
namespace EnvoisOuverture {
inline constexpr int kDelaiEnvoiMs = 30000;
inline constexpr int kDelaiJournaliersMs = 10000;

// The sends in their order, for the preferences as they stand: nothing in online-only mode.
QCoro::Task<> toutEnvoyer(QString secteur, QString facture, bool reseauLocal, SuiviEnvois suivi);

QCoro::Task<> envoiProduitsFacture(QString facture, SuiviEnvois suivi);
QCoro::Task<> envoiVentesJour(SuiviEnvois suivi);
QCoro::Task<> envoiEntreesJour(SuiviEnvois suivi);
QCoro::Task<> envoiJournaliers(SuiviEnvois suivi);
QCoro::Task<> envoiTables(SuiviEnvois suivi);
QCoro::Task<> envoiServeurs(SuiviEnvois suivi);

// Sectors whose receipts also push their tables and waiters.
bool avecTables(const QString& secteur);
}  // namespace EnvoisOuverture
