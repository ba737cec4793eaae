#pragma once

#include <qcoro/qcorotask.h>
#include <QTime>
#include <QWidget>

#include "core/types.h"
#include "secteurs/hotel/hotel_service.h"
#include "ui/declarations_widgets.h"

namespace elementsHotel {
class PileChargement;
}

// "Configuration & tarifs": how a night is counted, the default currency, and the rate grid with the
// sheet that adds or edits a rate. Changes of the night rule live in the screen until saved.
class HotelConfigScreen : public QWidget {
  Q_OBJECT
 public:
  explicit HotelConfigScreen(QWidget* parent = nullptr);

  // The time the cut-off picker opens on: hour and minute read from "HH:mm" (10 and 0 when they
  // are no number), clamped to a day.
  static QTime heureInitiale(const QString& texte);

  const Row& config() const { return _config; }
  const Rows& tarifs() const { return _tarifs; }
  const QString& nuiteeType() const { return _nuiteeType; }
  const QString& cutoff() const { return _cutoff; }
  const QString& devise() const { return _devise; }
  bool enChargement() const { return _loading; }

  QCoro::Task<> _load();
  QCoro::Task<> _choisirHeureCoupure();
  QCoro::Task<> _saveConfig();
  QCoro::Task<> _editerTarif(Row tarif);
  QCoro::Task<> _supprimerTarif(Row tarif);

 protected:
  void resizeEvent(QResizeEvent* e) override;

 private:
  struct Lecture {
    Row config;
    Rows tarifs;
  };
  QCoro::Task<Lecture> _lire();
  void _montrer(Lecture l);
  void _afficher();
  void _afficherTarifs();

  HotelService _service;
  Row _config;
  Rows _tarifs;
  bool _loading = true;
  QString _nuiteeType = QStringLiteral("24h");
  QString _cutoff = QStringLiteral("10:00");
  QString _devise = QStringLiteral("FC");

  elementsHotel::PileChargement* _pile;
  QButtonGroup* _groupeNuitee;
  QRadioButton* _choix24h;
  QRadioButton* _choixCoupure;
  QWidget* _zoneCoupure;
  QPushButton* _champCoupure;
  QComboBox* _choixDevise;
  QLabel* _nombreTarifs;
  QLabel* _aucunTarif;
  QVBoxLayout* _listeTarifs;
  QPushButton* _ajouterTarif;
};
