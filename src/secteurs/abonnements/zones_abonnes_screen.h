#pragma once

#include <qcoro/qcorotask.h>
#include <QWidget>

#include "core/types.h"

class QPushButton;
class QStackedWidget;
class QVBoxLayout;

// The firm's subscriber zones: a list of names that subscribers refer to, added and renamed by any
// user and deleted by an administrator. Locally the zones live in zones_abonnes and travel with
// the zone push; on an online-only device every action goes to the server's zone endpoint.
class ZonesAbonnesScreen : public QWidget {
  Q_OBJECT
 public:
  explicit ZonesAbonnesScreen(QWidget* parent = nullptr);

  bool chargement() const { return _chargement; }
  const Rows& zones() const { return _zones; }
  bool estAdmin() const;

  QCoro::Task<> _charger();
  // The zone push, started without waiting for it.
  void _syncArrierePlan();
  // A new zone when `zone` is empty, else a rename of it; an empty trimmed name does nothing.
  QCoro::Task<> _enregistrer(Row zone, QString nom);
  QCoro::Task<> _supprimer(Row zone);
  void _ouvrirDialogue(const Row& zone);

 protected:
  void resizeEvent(QResizeEvent* e) override;

 Q_SIGNALS:
  void charge();

 private:
  void dessiner();

  QString _idm;
  QString _idSuc;
  bool _enLigne = false;
  QString _role;
  bool _chargement = true;
  quint64 _demande = 0;
  Rows _zones;
  QStackedWidget* _pile = nullptr;
  QVBoxLayout* _cartes = nullptr;
  QWidget* _vide = nullptr;
  QPushButton* _ajouter = nullptr;
};
