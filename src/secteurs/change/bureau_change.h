#pragma once

#include <qcoro/qcorotask.h>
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
// The signed-in cashier's till of `jour` ("yyyy-MM-dd", the device's today when empty) per currency,
// as the firm's ceiling reads it: the day's sales, cash entries and opening balances, less its
// expenses. Throws on a database failure.
QMap<QString, double> soldesDuJour(const QString& jour = {});
// The same, never throwing: "0.00" and no amount on a failure or an empty till.
SoldeParDevise getSoldeParDevise();

QString libelle(const ChangeComptoir& c);
// The cash entry of the amount received and the expense of the amount handed back, in one
// transaction under one stamp, which it gives back. The hand-back draws on the day's till for the
// whole firm first, unless the firm lets the till go short: one that does not fit is thrown as
// plafonds::Depasse. Throws, having written nothing.
QCoro::Task<QString> enregistrer(ChangeComptoir c);

// "BON DE CHANGE": one A5 landscape page. `instant` dates and numbers it.
QByteArray bonDeChange(const ChangeComptoir& c, const QDateTime& instant);
// Writes the voucher to the temporary folder and hands it to the share function; throws with the
// reason when it cannot.
void partagerBon(const ChangeComptoir& c);
}  // namespace bureauChange
