#pragma once

#include <qcoro/qcorotask.h>
#include <QWidget>
#include <optional>

#include "core/types.h"
#include "secteurs/ecole/ecole_data_service.h"

class QLabel;
class QPushButton;
class QVBoxLayout;
class Anneau;

// The pupil finder: the code read from a pupil's card (scanned, or typed by a handheld scanner into
// the scanner screen) gives who he is, where he is placed and how his fees stand. It changes nothing.
class ChercherApprenantScreen : public QWidget {
  Q_OBJECT
 public:
  explicit ChercherApprenantScreen(QWidget* parent = nullptr);

  bool loading() const { return _loading; }
  std::optional<QString> dernierCode() const { return _dernierCode; }
  std::optional<Row> resultat() const { return _resultat; }
  std::optional<QString> erreur() const { return _erreur; }

  QCoro::Task<> ouvrirScanner();
  // What a code returned by the scanner starts: the previous outcome cleared, then the lookup.
  QCoro::Task<> rechercher(QString code);
  QCoro::Task<> _search(QString code);

  // A record's fee figures, read the finder's way.
  static double nombre(const QVariant& v);

 private:
  void afficher();
  QWidget* carteResultat(const Row& r);

  EcoleDataService _ecole;
  bool _loading = false;
  std::optional<QString> _dernierCode;
  std::optional<Row> _resultat;
  std::optional<QString> _erreur;

  QLabel* _badgeCode = nullptr;
  QPushButton* _scanner = nullptr;
  Anneau* _anneau = nullptr;
  QLabel* _boiteErreur = nullptr;
  QVBoxLayout* _zoneResultat = nullptr;
  QWidget* _resultatAffiche = nullptr;
};
