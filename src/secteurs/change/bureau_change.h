#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QMap>
#include <QString>

// The cashier's till of the day per currency: "raw" amounts and the "formatted" lines.
struct SoldeParDevise {
  QString formatted;
  QMap<QString, double> raw;
};

// One exchange as the counter books it.
struct ChangeComptoir {
  QString date;  // "yyyy-MM-dd", the operation's day
  QString provenance, restitution;
  double montant = 0;
  double taux = 0;       // the rate the amount to hand back was computed with
  double aRemettre = 0;  // as computed, not rounded
  QString client;
};

// The exchange counter's work without widgets: the till it checks, the two rows an exchange books
// in the daily cash, and its voucher.
namespace bureauChange {
// The signed-in cashier's till for the device's today: sales in the working currency, cash entries
// and opening balances in their own, minus expenses. Throws on a database failure.
QMap<QString, double> soldesDuJour();
// The same, never throwing: "0.00" and no amount on a failure or an empty till.
SoldeParDevise getSoldeParDevise();

QString libelle(const ChangeComptoir& c);
// The cash entry of the amount received and the expense of the amount handed back, in one
// transaction under one stamp, which it gives back. Throws, having written nothing.
QString enregistrer(const ChangeComptoir& c);

// "BON DE CHANGE": one A5 landscape page. `instant` dates and numbers it.
QByteArray bonDeChange(const ChangeComptoir& c, const QDateTime& instant);
// Writes the voucher to the temporary folder and hands it to the share function; throws with the
// reason when it cannot.
void partagerBon(const ChangeComptoir& c);
}  // namespace bureauChange
