#pragma once

#include <QMap>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <optional>

#include "core/taux_change.h"
#include "core/types.h"

// The whole of a dollar-and-franc invoice in each of the two currencies.
struct RecapMultiDevise {
  double totalUsd = 0;
  double totalFc = 0;
  double taux = 0;
};

// Totals of one invoice per currency: sale lines carry their own currency and nothing stores a
// converted amount, so every receipt sums them here.
struct TotauxFacture {
  QStringList devises;
  QMap<QString, double> totaux;
  QMap<QString, double> remises;
  QMap<QString, double> nets;
  QMap<QString, double> tvas;
  QMap<QString, double> ttcs;
  double taux = tauxChange::kDefaut;
  bool plusieursDevises = false;
  bool dollarsEnFc = false;
  QString deviseDefaut;

  static TotauxFacture depuisLignes(const Rows& lignes, const QString& deviseDefaut, bool convertirEnFc,
                                    const QVariant& taux);
  QString deviseUnique() const;
  QString suffixeAffichage() const;
  std::optional<RecapMultiDevise> recap() const;
  bool detteAConvertir() const;
  QString suffixeDette() const;
  double detteAffichee(double montant) const;
  static QString suffixeDe(const QString& devise);

 private:
  QString deviseReferenceDette() const;
};

// Dollars and francs summed into one of the two; nothing when another currency is involved.
std::optional<double> consoliderVers(const QMap<QString, double>& montants, const QString& cible,
                                     double taux);
