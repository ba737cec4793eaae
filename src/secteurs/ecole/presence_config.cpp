/*
 * Answers calendar questions from four lists of rows: the weekdays a class attends, when a day
 * starts, whether a date is a holiday or falls in a vacation, and how many school days lie between
 * two dates. joursOuvres() joins them: it picks the profile of the class, turns its JSON grid into
 * weekday numbers, then tests each date against holidays and vacations. Those two tests compare
 * dates as text, and skip rows whose status is "1", as the choice of a profile does.
 */
#include "secteurs/ecole/presence_config.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QStringList>

#include "core/en_texte.h"
#include "core/formats_date.h"
#include "core/serveur_client.h"

namespace {
// These are also the keys of the JSON grid, in ISO order: index 0 is Monday, day 1.
const char* const kJoursPresenceConfig[] = {"lundi",    "mardi",  "mercredi", "jeudi",
                                            "vendredi", "samedi", "dimanche"};
}  // namespace

namespace presenceConfig {
namespace {
bool supprime(const Row& r) { return enTexte::champ(r, "status") == QLatin1String("1"); }

// Gives nothing for a missing profile, unreadable JSON or JSON that is not an object; the callers
// then use their defaults.
std::optional<QJsonObject> grille(const std::optional<Row>& profil) {
  if (!profil) return std::nullopt;
  const QJsonDocument d = QJsonDocument::fromJson(enTexte::champ(*profil, "grille").toUtf8());
  if (!d.isObject()) return std::nullopt;
  return d.object();
}

const QString& formatJour() { return formatsDate::kJourStocke; }

// An impossible date such as 2025-02-30 gives nothing, like an empty text.
std::optional<QDate> date(const QString& texte) {
  if (texte.isEmpty()) return std::nullopt;
  const QDate d = QDate::fromString(texte, Qt::ISODate);
  if (!d.isValid()) return std::nullopt;
  return d;
}
}  // namespace
}  // namespace presenceConfig

PresenceConfig::PresenceConfig(Rows horaires, Rows feries, Rows vacances, Rows annees)
    : _horaires(std::move(horaires)),
      _feries(std::move(feries)),
      _vacances(std::move(vacances)),
      _annees(std::move(annees)) {}

QString PresenceConfig::nomJour(int jour) {
  if (jour < 1 || jour > 7) return {};
  return QString::fromLatin1(kJoursPresenceConfig[jour - 1]);
}

// A profile naming the class is returned as soon as it is met, while the first general one is only
// remembered, since a specific one may follow it. With an empty class only general profiles count.
std::optional<Row> PresenceConfig::profilPourClasse(const QString& classe) const {
  std::optional<Row> pourToutes;
  for (const Row& r : _horaires) {
    if (presenceConfig::supprime(r)) continue;
    QString portee = enTexte::champ(r, "portee");
    if (portee.isEmpty()) portee = QStringLiteral("toutes");
    if (portee != QLatin1String("toutes")) {
      if (classe.isEmpty()) continue;
      // Names are trimmed, so "1A, 2B" matches the class "2B".
      const QStringList parts = enTexte::champ(r, "classes").split(QLatin1Char(','));
      for (const QString& p : parts)
        if (p.trimmed() == classe) return r;
    } else if (!pourToutes) {
      pourToutes = r;
    }
  }
  return pourToutes;
}

QSet<int> PresenceConfig::joursActifs(const std::optional<Row>& profil) {
  static const QSet<int> semaine{1, 2, 3, 4, 5};
  QSet<int> jours;
  if (const auto g = presenceConfig::grille(profil)) {
    for (int j = 1; j <= 7; ++j) {
      const QJsonValue v = g->value(nomJour(j));
      // Only the JSON boolean true: a text "true" or a 1 does not make a school day.
      if (v.isObject() && v.toObject().value(QStringLiteral("actif")) == QJsonValue(true)) jours.insert(j);
    }
  }
  // A grid without an active day is treated like no grid at all, so the result is never empty.
  return jours.isEmpty() ? semaine : jours;
}

// "07:30" gives 7 * 60 + 30 = 450; "7h30" has no colon and gives 480.
int PresenceConfig::startMinJour(const std::optional<Row>& profil, std::optional<int> jour) {
  constexpr int kDefaut = 480;
  if (!profil || !jour) return kDefaut;
  const auto g = presenceConfig::grille(profil);
  if (!g) return kDefaut;
  const QJsonValue v = g->value(nomJour(*jour));
  if (!v.isObject()) return kDefaut;
  const QStringList parts =
      serveur::texte(v.toObject().value(QStringLiteral("debut"))).split(QLatin1Char(':'));
  if (parts.size() < 2) return kDefaut;
  bool okH = false, okM = false;
  const int h = parts.at(0).toInt(&okH);
  const int m = parts.at(1).toInt(&okM);
  return okH && okM ? h * 60 + m : kDefaut;
}

bool PresenceConfig::estFerie(QDate date) const {
  const QString d = date.toString(presenceConfig::formatJour());
  // Drops the year and its dash: 2025-05-01 becomes 05-01, which lets a yearly holiday match in
  // any year.
  const QString md = d.mid(5);
  for (const Row& r : _feries) {
    if (presenceConfig::supprime(r)) continue;
    const QString f = enTexte::champ(r, "date_ferie");
    if (f.size() < 10) continue;
    if (enTexte::champ(r, "annuel") == QLatin1String("1") ? f.mid(5) == md : f == d) return true;
  }
  return false;
}

bool PresenceConfig::estVacances(QDate date, const QString& annee) const {
  const QString d = date.toString(presenceConfig::formatJour());
  for (const Row& r : _vacances) {
    if (presenceConfig::supprime(r)) continue;
    if (!annee.isEmpty() && enTexte::champ(r, "annee_scolaire") != annee) continue;
    const QString s = enTexte::champ(r, "date_debut");
    const QString e = enTexte::champ(r, "date_fin");
    // Both ends belong to the vacation. Text order equals date order because the year comes first
    // and the parts have fixed widths.
    if (!s.isEmpty() && !e.isEmpty() && s <= d && d <= e) return true;
  }
  return false;
}

// From a Monday to the Sunday after it, with the default week and no holiday or vacation, the
// result is 5.
int PresenceConfig::joursOuvres(QDate debut, QDate fin, const QString& classe, const QString& annee) const {
  if (!debut.isValid() || !fin.isValid() || debut > fin) return 0;
  const QSet<int> jours = joursActifs(profilPourClasse(classe));
  int n = 0;
  for (QDate j = debut; j <= fin; j = j.addDays(1))
    if (jours.contains(j.dayOfWeek()) && !estFerie(j) && !estVacances(j, annee)) ++n;
  return n;
}

// The first row with this name decides, and either bound can be missing without the other.
std::pair<std::optional<QDate>, std::optional<QDate>> PresenceConfig::bornesAnnee(const QString& nom) const {
  for (const Row& r : _annees)
    if (enTexte::champ(r, "nom") == nom)
      return {presenceConfig::date(enTexte::champ(r, "date_debut")),
              presenceConfig::date(enTexte::champ(r, "date_fin"))};
  return {std::nullopt, std::nullopt};
}
