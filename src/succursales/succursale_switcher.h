#pragma once

#include <qcoro/qcorotask.h>
#include <QString>
#include <QWidget>
#include <functional>

#include "core/types.h"

class QToolButton;

// App-bar button of the sector homes that makes another branch the device's current one, then
// rebuilds the home for it. Shown only to an Admin of a firm with two branches or more.
class SuccursaleSwitcher : public QWidget {
  Q_OBJECT
 public:
  using OnChanged = std::function<void(const QString& idSuc, const QString& nom)>;
  // What a switch starts without waiting for it; tests count them.
  struct Crochets {
    std::function<void()> evaluerImportInitial;
    std::function<void()> kick;
  };
  static Crochets& crochets();
  static constexpr int kDelaiMs = 10000;

  explicit SuccursaleSwitcher(OnChanged onChanged = {}, QWidget* parent = nullptr);

  bool charge() const { return _charge; }
  const Rows& succursales() const { return _succursales; }
  QString courant() const { return _idsuc; }

  QCoro::Task<> _ouvrirSelecteur();
  void _appliquer(const Row& succursale);
  // Makes the branch the device's own in the preferences (a blank name or sector keeps the old one);
  // its id.
  static QString retenir(const Row& succursale);

 Q_SIGNALS:
  void chargementTermine();

 private:
  QCoro::Task<> _charger();
  QCoro::Task<Rows> _loadSuccursalesList();
  void afficher();

  OnChanged _onChanged;
  QToolButton* _bouton;
  bool _admin = false;
  bool _enLigne = false;
  QString _idm;
  QString _idsuc;
  Rows _succursales;
  bool _charge = false;
};
