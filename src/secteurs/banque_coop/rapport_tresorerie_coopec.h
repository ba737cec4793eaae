#pragma once

#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

class Executor;

// The treasury report of the bank: the period's live operations of the branch, and their sum per
// currency (withdrawals added like deposits).
struct RapportTresorerieCoopec {
  QString entreprise, succursale, adresse, telephone, agent;
  QString stamp;  // "yyyy-MM-dd HH:mm:ss"
  QDate debut, fin;
  QList<QStringList> lignes;             // #, Date/Heure, Opération, Montant, Devise, Membre
  QList<QPair<QString, double>> totaux;  // by first occurrence
  QString idm, idSuc, deviseDefaut;      // the branch read, the currency of a row without one

  // Reads the preferences and the rows; no row leaves `lignes` empty.
  static RapportTresorerieCoopec lire(Executor& db, QDate debut, QDate fin, const QDateTime& moment);
  // The same in two steps: the preferences on the UI thread, then the rows on any thread (a month
  // holds tens of thousands of operations).
  static RapportTresorerieCoopec entete(QDate debut, QDate fin, const QDateTime& moment);
  void lireLignes(Executor& db);
  QByteArray pdf() const;
};
