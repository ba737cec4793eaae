#pragma once

#include <qcoro/qcorotask.h>
#include <QWidget>
#include <optional>

#include "core/types.h"
#include "secteurs/hotel/hotel_service.h"
#include "ui/declarations_widgets.h"

namespace elementsHotel {
class PileChargement;
}

// "Factures": the hotel's invoices with their search, the issue of a stay's invoice or of a
// company's over a period, and the detail of each. Given a stay, it invoices it once its list is in.
class HotelFacturesScreen : public QWidget {
  Q_OBJECT
 public:
  explicit HotelFacturesScreen(Row sejour = {}, QWidget* parent = nullptr);

  bool enChargement() const { return _loading; }
  // Loads started since the screen opened.
  int chargements() const;
  const Rows& factures() const { return _factures; }
  Rows _facturesFiltrees() const;

  QCoro::Task<> _load();
  QCoro::Task<> _ouvrir(Row facture);
  QCoro::Task<> _choisirSejour();
  QCoro::Task<> _facturerSejour(Row sejour);
  // The discount typed (a negative one reads as 0), or nothing when cancelled.
  QCoro::Task<std::optional<double>> _demanderRemise();
  QCoro::Task<> _factureSociete();

 protected:
  void resizeEvent(QResizeEvent* e) override;
  void showEvent(QShowEvent* e) override;

 private:
  void _montrer(Rows liste);
  QCoro::Task<> _demarrer();
  // All stays, in progress then closed; a failure shows and gives nothing.
  QCoro::Task<std::optional<Rows>> _sejours();
  QCoro::Task<> _ouvrirIssue(QString iu);
  void _afficher();
  QWidget* _carte(const Row& facture);
  void _message(const QString& texte);

  Row _sejour;
  HotelService _service;
  bool _loading = true;
  Rows _factures;

  elementsHotel::PileChargement* _pile;
  QLineEdit* _recherche;
  QLabel* _vide;
  QScrollArea* _defile;
  QVBoxLayout* _cartes;
  QPushButton* _plus;
  QMenu* _menu;
};
