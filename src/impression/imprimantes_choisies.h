#pragma once

#include <qcoro/qcorotask.h>
#include <QString>
#include <QStringList>
#include <optional>
#include <utility>

// The printer chosen for each usage and the label gap of each label printer. Process-wide;
// storage errors are swallowed (a failed read keeps what was held).
class ImprimantesChoisies {
 public:
  static QString recu();
  static QString document();
  static QString etiquette();

  static QCoro::Task<> charger();
  // Set in memory (listeners told) first, then stored; an empty name clears the choice.
  static void choisirRecu(const QString& nom);
  static void choisirDocument(const QString& nom);
  static void choisirEtiquette(const QString& nom);
  // Forgets a printer being removed; gives the usages it held ("reçus", "étiquettes", "documents").
  static QStringList oublier(const QString& nom);

  static int ecartDe(const QString& nom);
  static void reglerEcart(const QString& nom, int mm);

  // Label size W x H mm read from a printer name ("E-40x30mm").
  static std::optional<std::pair<double, double>> formatDe(const QString& nom);
  // Roll width in mm read from a printer name ("R-58mm").
  static std::optional<int> rouleauDe(const QString& nom);
};
