#pragma once

#include <qcoro/qcorotask.h>
#include <QDateTime>
#include <QObject>
#include <functional>

#include "core/types.h"

class Executor;
class QTimer;

// The desk's product list: a throttled load (8 s unless forced), a background refresh from the
// journal pull or the online mirror (20 s unless forced, and every 45 s), and a forced refresh on
// each stock signal. Every load emits the whole list; the column shows the last one.
class ProduitsRestaurant : public QObject {
  Q_OBJECT
 public:
  static constexpr int kEcartLectureS = 8;
  static constexpr int kEcartRafraichissementS = 20;
  static constexpr int kMinuterieMs = 45000;

  explicit ProduitsRestaurant(QObject* parent = nullptr);

  QCoro::Task<> fetchProduits(bool force = false);
  QCoro::Task<> rafraichirEnFond(bool force = false);
  // The 45 s timer and the stock signal; stopped when the object dies.
  void demarrer();
  void surSignalStock();
  void tick();

  // A list takes the place of the shown one (a load, or a row patched after an order line).
  void emettre(Rows liste);
  const Rows& courants() const { return _courants; }
  bool recu() const { return _recu; }
  QTimer* minuterie() const { return _minuterie; }

  // What changed on the server since the last call, by mode; true when something did. Tests put
  // their own in place.
  std::function<QCoro::Task<bool>(bool enLigne, bool force)> delta;

  // The local product query of the firm and branch.
  static Rows lire(Executor& db, const QString& idm, const QString& idSuc);

 Q_SIGNALS:
  void emis();
  void erreur(const QString& texte);

 private:
  QDateTime _derniereLecture;
  QDateTime _dernierRafraichissement;
  Rows _courants;
  bool _recu = false;
  QTimer* _minuterie = nullptr;
};
