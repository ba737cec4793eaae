#pragma once

#include <QDateTime>
#include <QPair>
#include <QString>
#include <QVariantList>
#include <optional>

// The six periods of a history's filter bar, in the order of its chips.
enum class Periode { tout, aujourdhui, hier, semaine, mois, intervalle };

QString libellePeriode(Periode p);

// Two days "yyyy-MM-dd", both set or both empty (no bound).
struct BornesPeriode {
  QString borneDebut;
  QString borneFin;

  static const BornesPeriode aucune;
  bool vides() const { return borneDebut.isEmpty() && borneFin.isEmpty(); }
  // "date(date_operation) BETWEEN date(?) AND date(?)" with its two arguments, or nothing.
  QPair<QString, QVariantList> clause() const;
  bool operator==(const BornesPeriode&) const = default;
};

// A history's filter: a period, the two days of "Entre deux dates" and the search as typed.
class FiltrePeriode {
 public:
  FiltrePeriode() = default;
  explicit FiltrePeriode(Periode periode, std::optional<QDateTime> debut = {},
                         std::optional<QDateTime> fin = {}, QString recherche = {});

  Periode periode() const { return _periode; }
  const std::optional<QDateTime>& debut() const { return _debut; }
  const std::optional<QDateTime>& fin() const { return _fin; }
  const QString& recherche() const { return _recherche; }

  // Each given field replaces the current one; an absent one keeps it (dates are never cleared).
  FiltrePeriode copie(std::optional<Periode> periode = {}, std::optional<QDateTime> debut = {},
                      std::optional<QDateTime> fin = {}, std::optional<QString> recherche = {}) const;

  // Today from the service clock.
  BornesPeriode bornes() const;
  // Whether any of the row's values holds the search, accents and case aside; an empty search
  // matches every row.
  bool correspond(const QVariantList& valeurs) const;
  QString resume() const;
  // Same period and dates (the search aside): what makes an owner load its rows again.
  bool memePeriode(const FiltrePeriode& autre) const;

  static QString _plat(const QString& texte);
  // A row's value as `correspond` reads it, flattened: an owner that searches many rows on every
  // keystroke flattens them once and matches `_plat(recherche())` against them.
  static QString platValeur(const QVariant& valeur);
  static QString joli(const BornesPeriode& b);

 private:
  Periode _periode = Periode::tout;
  std::optional<QDateTime> _debut;
  std::optional<QDateTime> _fin;
  QString _recherche;
};
