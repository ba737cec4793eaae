#pragma once

#include <QByteArray>
#include <QDate>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <optional>

#include "core/types.h"

class PresenceConfig;

// The two attendance reports of a class, without widgets: the rows they print, the working days of
// the period analysis and the A4 documents. The screen gathers and offers; the benchmark calls the same.
namespace rapportPresence {

// What both documents print about the firm and the official school day.
struct Contexte {
  QString entreprise, succursale, adresse, telephone;
  QString heureDebut = QStringLiteral("08:00"), heureFin = QStringLiteral("16:00");
  bool samediOuvre = false;
  QString annee;  // the report school year; empty reads only the rows without a year
  QString classeMin = QStringLiteral("classe");  // the sector's word
};

// "HH:mm" (seconds ignored) in minutes; none for anything else.
std::optional<int> _minutes(const QString& texte);
// "+0h07", "-1h15", "à l'heure", or "-" when either side is unreadable.
QString _fmtEcart(std::optional<int> valeur, std::optional<int> reference);
// A signed sum: "2h15", "-0h20", "0h00".
QString _fmtCumul(int minutes);
QString _nomAvecHistorique(const Row& ligne);
QString _sucLabel(const QString& nomSuccursale, const QString& idSuc);
// A number, a numeric text or a real (its integer part); anything else 0.
int entier(const QVariant& v);

// Local database: the class's pupils by family name, then the former pupils with rows of the class
// in the dates.
Rows _rosterClasseOffline(const QString& idm, const QString& classe, QDate de, QDate a);
// The roster with each pupil's times of the day.
Rows lignesJourOffline(const QString& idm, const QString& classe, QDate jour, const QString& annee);
// The roster with jours_present and the two signed sums over the period.
Rows _analyseOffline(const QString& idm, const QString& classe, QDate de, QDate a, const Contexte& ctx);

// The analysis's own working-day rules, beside the school calendar's: Saturday by the setting when
// no profile applies, an empty `portee` as a class profile.
std::optional<Row> _profilPourClasse(const Rows& horaires, const QString& code);
QSet<int> _joursActifs(const std::optional<Row>& profil, bool samediOuvre);
int _joursOuvres(const PresenceConfig& config, const QString& classe, QDate de, QDate a, const Contexte& ctx);

struct Jour {
  QList<QStringList> lignes;
  int presents = 0, total = 0;
};
Jour tableauJour(const Rows& lignes, const Contexte& ctx);

struct Analyse {
  QList<QStringList> lignes;
  int joursOuvres = 0;
  double moyenne = 0;
};
Analyse tableauAnalyse(const Rows& lignes, int joursOuvres);
// "63%" from 62.5: halves upwards.
QString texteTaux(double taux);
// "62.5%", one decimal, halves upwards.
QString texteMoyenne(double taux);

// The A4 documents, laid out whole (their page count needs it). `pages` receives the count.
QByteArray pdfJour(const Contexte& ctx, const QString& nomClasse, QDate jour, const Jour& t,
                   int* pages = nullptr);
QByteArray pdfAnalyse(const Contexte& ctx, const QString& nomClasse, QDate de, QDate a, const Analyse& t,
                      int* pages = nullptr);

}  // namespace rapportPresence
