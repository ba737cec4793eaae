#pragma once

#include <qcoro/qcorotask.h>
#include <QByteArray>
#include <QList>
#include <QPair>
#include <QWidget>

#include "core/types.h"
#include "secteurs/hotel/elements_hotel.h"
#include "secteurs/hotel/hotel_service.h"

class QPushButton;
class QToolButton;
class QVBoxLayout;

// "Fiche client": one stay from the guest's side (identity, the stay, the room and consumptions, the
// totals, what was paid and what remains) and its A4 PDF.
class HotelFicheClientScreen : public QWidget {
  Q_OBJECT
 public:
  explicit HotelFicheClientScreen(Row sejour, QWidget* parent = nullptr);

  bool enChargement() const { return _loading; }
  bool enExport() const { return _exporting; }
  const ActiviteSejourHotel& activite() const { return _activite; }
  bool _estSociete() const;
  QList<QPair<QString, QString>> _identiteLignes() const;
  // The firm's header as loaded: name, address, telephone.
  QString nomEntreprise() const { return _firme.entreprise; }

  QCoro::Task<> _load();
  QCoro::Task<> _exporterPdf();
  QByteArray _genererPdf() const;
  void _showPdfOptions(const QString& fichier);

 private:
  void _afficher();
  QString _devise() const;

  Row _sejour;
  HotelService _service;
  bool _loading = true;
  bool _exporting = false;
  ActiviteSejourHotel _activite;
  Row _identite;
  elementsHotel::FirmePdf _firme;

  elementsHotel::PileChargement* _pile;
  QVBoxLayout* _contenu;
  QToolButton* _pdf;
  QPushButton* _generer = nullptr;
};
