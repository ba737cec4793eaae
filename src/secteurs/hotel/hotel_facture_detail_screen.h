#pragma once

#include <qcoro/qcorotask.h>
#include <QStringList>
#include <QWidget>

#include "core/types.h"
#include "secteurs/hotel/hotel_service.h"

class QAction;
class QLabel;
class QPushButton;
class QVBoxLayout;
namespace elementsHotel {
class PileChargement;
}

// "Facture <numero>": an invoice's figures per currency, its lines and instalments, the collection
// sheet, its cancellation, and its PDF on A4 or on the receipt roll.
class HotelFactureDetailScreen : public QWidget {
  Q_OBJECT
 public:
  explicit HotelFactureDetailScreen(Row facture, QWidget* parent = nullptr);

  bool enChargement() const { return _loading; }
  const Row& facture() const { return _f; }
  const Rows& lignes() const { return _lignes; }
  const Rows& paiements() const { return _paiements; }
  const SoldesFactureHotel& figures() const { return _figures; }
  const QStringList& modes() const { return _modes; }
  bool _toutPaye() const;
  QString _devise() const;

  QCoro::Task<> _load();
  void _parseLignes();
  QCoro::Task<> _encaisser();
  QCoro::Task<> _annuler();
  // Gives the temporary file written ("" when nothing could be made).
  QString _exporter(bool thermique);

 protected:
  void resizeEvent(QResizeEvent* e) override;
  void showEvent(QShowEvent* e) override;
  void changeEvent(QEvent* e) override;

 private:
  void _afficher();
  void _placer();
  void _teintes();

  Row _f;
  HotelService _service;
  bool _loading = true;
  int _demande = 0;
  Rows _lignes;
  Rows _paiements;
  SoldesFactureHotel _figures;
  QStringList _modes{QStringLiteral("Cash")};

  elementsHotel::PileChargement* _pile;
  QLabel* _titre;
  QVBoxLayout* _contenu;
  QPushButton* _encaisserBouton;
  QAction* _annulerAction;
};
