#pragma once

#include <qcoro/qcorotask.h>
#include <QByteArray>
#include <QWidget>

#include "core/types.h"
#include "secteurs/hotel/elements_hotel.h"
#include "secteurs/hotel/hotel_service.h"
#include "ui/declarations_widgets.h"

// "État des chambres": every room's state now, its occupant and next reservation, by view, with its
// A4 landscape PDF and its workbook.
class HotelRapportChambresScreen : public QWidget {
  Q_OBJECT
 public:
  explicit HotelRapportChambresScreen(QWidget* parent = nullptr);

  bool enChargement() const { return _loading; }
  bool enExport() const { return _busy; }
  const Rows& etats() const { return _etats; }
  const QString& vue() const { return _vueCle; }
  void choisirVue(const QString& cle);
  Rows _vue() const;
  int _compte(const QString& statut) const;
  int _enRetard() const;
  bool enTableau() const;

  QCoro::Task<> _load();
  QByteArray _construirePdf() const;
  QCoro::Task<> _pdf();
  QCoro::Task<> _excel();
  // The heading row and one row per room of the view.
  QList<QStringList> lignesExcel() const;

 protected:
  void resizeEvent(QResizeEvent* e) override;

 private:
  void _afficher();
  void _optionsPdf(const QString& fichier);

  HotelService _service;
  Rows _etats;
  QString _vueCle = QStringLiteral("toutes");
  elementsHotel::FirmePdf _firme;
  QString _succursale;
  bool _loading = true;
  bool _busy = false;
  int _demande = 0;

  elementsHotel::PileChargement* _pile;
  QToolButton* _actualiser;
  QProgressBar* _barre;
  QVBoxLayout* _compteurs;
  QList<QPushButton*> _puces;
  QLabel* _vide;
  QStackedWidget* _vues;
  QTableWidget* _table;
  QVBoxLayout* _cartes;
};
