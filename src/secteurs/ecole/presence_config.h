#pragma once

#include <QDate>
#include <QSet>
#include <QString>
#include <optional>
#include <utility>

#include "core/types.h"

// The school calendar of one user: timetable profiles, public holidays, vacations and school years,
// as the school data service reads them. A read-only value; the lists are kept as given (their order
// decides between profiles). No operation fails: unreadable data falls back to the defaults.
class PresenceConfig {
 public:
  PresenceConfig() = default;
  PresenceConfig(Rows horaires, Rows feries, Rows vacances, Rows annees);

  const Rows& horaires() const { return _horaires; }
  const Rows& feries() const { return _feries; }
  const Rows& vacances() const { return _vacances; }
  const Rows& annees() const { return _annees; }

  // A profile naming the class beats one for every class; the first in list order wins a tie.
  std::optional<Row> profilPourClasse(const QString& classe) const;
  // ISO weekday numbers; Monday to Friday when no profile or no day is active.
  static QSet<int> joursActifs(const std::optional<Row>& profil);
  // Minutes after midnight of the day's "debut"; 480 when unreadable.
  static int startMinJour(const std::optional<Row>& profil, std::optional<int> jour);
  bool estFerie(QDate date) const;
  // An empty year means any year.
  bool estVacances(QDate date, const QString& annee) const;
  // School days from debut to fin, both included; 0 when debut is after fin.
  int joursOuvres(QDate debut, QDate fin, const QString& classe, const QString& annee) const;
  std::pair<std::optional<QDate>, std::optional<QDate>> bornesAnnee(const QString& nom) const;

  // The weekday names of a grid and their ISO numbers.
  static QString nomJour(int jour);

 private:
  Rows _horaires, _feries, _vacances, _annees;
};
