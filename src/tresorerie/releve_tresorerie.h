#pragma once

#include <qcoro/qcorotask.h>
#include <QByteArray>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

#include "tresorerie/tresorerie_service.h"

// One account's part of the statement.
struct SectionRapportTreso {
  QString compteIu;
  QString nom;
  RapportTresorerie rapport;
};

struct EnteteReleveTreso {
  QString entreprise;
  QString adresse;
  QString telephone;
  QString debut;  // "dd/MM/yyyy"
  QString fin;
  QString portee;
  QString editePar;
};

// The treasury statement, A4 landscape: per account its opening balances, its movements with the
// running balance of their currency, its entries, exits and closing balances; with two accounts or
// more, the grand total.
namespace releveTreso {
// "100 FC   |   5 USD" in the given order; "0" for no currency.
QString ligneDevises(const QMap<QString, double>& montants, const QStringList& devises);
// The movement table's rows: N°, date, time, type, label, counterpart, currency, in, out, balance.
QList<QStringList> lignesTableau(const RapportTresorerie& rapport);
QByteArray construire(const EnteteReleveTreso& entete, const QList<SectionRapportTreso>& sections);
// The same laid out on a worker thread: a year of movements makes hundreds of pages.
QCoro::Task<QByteArray> construireHorsFil(EnteteReleveTreso entete, QList<SectionRapportTreso> sections);
}  // namespace releveTreso
