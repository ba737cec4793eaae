#pragma once

#include <qcoro/qcorotask.h>
#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>
#include <utility>

#include "core/types.h"

class Executor;
class QJsonObject;
class QVariant;

// One trip of the log with its receipts and expenses per currency; never changed once built.
struct CourseJournal {
  QString numero, destination, chauffeur, bus, devise;
  double kmDepart = 0, kmRetour = 0;
  QString dateDepart, dateRetour, statut;
  QMap<QString, double> recettes, depenses;

  static CourseJournal depuisLocal(const Row& ligne, QMap<QString, double> recettes,
                                   QMap<QString, double> depenses);
  static CourseJournal depuisServeur(const QJsonObject& o);
  bool cloturee() const { return statut == QLatin1String("cloturee"); }
  // Return reading minus departure reading when the return is above 0 and not below it, else 0.
  double distance() const;
  // The currencies of its receipts and expenses, in text order.
  QStringList devises() const;
};

struct TotauxJournal {
  double recettes = 0, depenses = 0;
};

// The trip log: the trips created in a period, what each took in (its sale lines by `tableid`) and
// what it cost (its expenses by `numero_course`) per currency, the period's totals and the report.
// Currencies are never converted. No widgets.
class JournalCoursesService {
 public:
  // "jour", "semaine" (Monday to Sunday), "mois"; any other key gives today alone.
  static std::pair<QDate, QDate> periode(const QString& cle, const QDate& aujourdhui);
  // "dd/MM HH:mm"; empty: "—"; unreadable: unchanged.
  static QString _fmtDt(const QString& texte);
  static QMap<QString, TotauxJournal> _totaux(const QList<CourseJournal>& courses);
  // Characters outside U+0000-U+007F and U+00C0-U+017F removed, as the report writes names.
  static QString texteRapport(const QString& texte);

  // The device's trips of the period, newest departure first, each with its figures: three
  // grouped statements over the tables named `prefixe` + name (the stand-in keeps copies named
  // "tr_..."). A failing expenses statement leaves the expenses empty; any other failure throws.
  static QList<CourseJournal> lireLocal(Executor& db, const QString& prefixe, const QString& idm,
                                        const QString& idSuc, const QDate& debut, const QDate& fin);
  // Online through "journal_courses" of the transport endpoint, else the local database.
  static QCoro::Task<QList<CourseJournal>> charger(bool enLigne, QString idm, QString idSuc, QDate debut,
                                                   QDate fin);

  // The report's trip rows: one per currency of a trip, or its fare currency alone at zero.
  static QList<QStringList> lignesRapport(const QList<CourseJournal>& courses);
  // The A4 landscape report "JOURNAL DE COURSE".
  static QByteArray pdf(const QList<CourseJournal>& courses, const QString& entreprise, const QDate& debut,
                        const QDate& fin, const QDateTime& moment);
};
