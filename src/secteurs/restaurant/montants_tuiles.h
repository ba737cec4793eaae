#pragma once

#include <qcoro/qcorotask.h>
#include <QHash>
#include <QObject>
#include <QSet>
#include <functional>
#include <optional>

#include "secteurs/restaurant/chiffres_restaurant.h"

class Minuterie;

// The open totals a board's tiles show. Each tile asks for its own when the grid is built; a
// table's latest request is the one that counts. A total that could not be read is unknown, never 0
// (a 0 lets a table with an open order be deleted), and is asked again a little later.
class MontantsTuiles : public QObject {
 public:
  // Nothing when the total could not be read. Called for each request: a coroutine of its own must not
  // read captures after its first suspension (they belong to this object).
  using Lecture = std::function<QCoro::Task<std::optional<SommesDevises>>(QString)>;
  static constexpr int kRepriseMs = 10000;

  MontantsTuiles(Lecture lire, std::function<void()> redessiner, QObject* parent);

  void charger(const QStringList& ius);
  // What the tile shows: the sums, or while unknown a text saying so.
  QVariant role(const QString& iu) const;
  std::optional<SommesDevises> montant(const QString& iu) const;
  int connus() const { return int(_montants.size()); }

 private:
  void demander(const QString& iu);

  Lecture _lire;
  std::function<void()> _redessiner;
  QHash<QString, SommesDevises> _montants;
  QHash<QString, quint64> _demandes;
  QSet<QString> _echecs;
  quint64 _numero = 0;
  Minuterie* _reprise = nullptr;
};
