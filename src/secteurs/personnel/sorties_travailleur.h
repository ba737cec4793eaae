#pragma once

#include <qcoro/qcorotask.h>
#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringList>

#include "core/types.h"

// Workers' exits during the day, without their screen: on `sorties_travailleur` or through the
// attendance endpoint (internet_only "oui"), and their report.
namespace sortiesTravailleur {
struct Contexte {
  QString idm;
  QString idSuc;  // the caller's; empty for every branch
  QString nomSuccursale;
  QString role;
  bool enLigne = false;
  bool admin() const { return role == QLatin1String("Admin"); }
  static Contexte lire(const QString& idSuc, const QString& nomSuccursale);
};

// "En cours" while the return time is empty, else "Revenu".
bool enCours(const Row& sortie);
// "STZ" + firm + yyyyMMddHHmmss, with the random tail of newIu: two saves in one second differ.
QString nouvelIu(const QString& idm);

QCoro::Task<Rows> chargerTravailleurs(Contexte c);
QCoro::Task<QStringList> chargerMotifs(Contexte c);
// Live exits of the period, bounds included, newest first.
QCoro::Task<Rows> charger(Contexte c, QDate debut, QDate fin);
// `heureRetour` empty while the worker is out. Local: refused without the worker's arrival that day.
QCoro::Task<> enregistrer(Contexte c, Row travailleur, QString motif, QDate date, QString heureSortie,
                          QString heureRetour);
QCoro::Task<> cloturer(Contexte c, QString iu, QString heureRetour);
QCoro::Task<> supprimer(Contexte c, QString iu);

struct EnteteRapport {
  QDate debut, fin;
  QString entreprise, succursale, agent;
  QDateTime moment;
};
// The A4 landscape report of the listed exits, in their order.
QByteArray pdf(const Rows& sorties, const EnteteRapport& e);
}  // namespace sortiesTravailleur
