#pragma once

#include <qcoro/qcorotask.h>
#include <QWidget>
#include <functional>
#include <optional>

class QVBoxLayout;
class QStackedWidget;
class QToolButton;

// The entry of the sponsored loyalty network: accounts, report, point movements, the rules in force,
// the change kept as points and, for the owner, the map of the firm's posts.
class FideliteReseauScreen : public QWidget {
  Q_OBJECT
 public:
  explicit FideliteReseauScreen(QWidget* parent = nullptr);

  // Asks the server for the token of the posts map; the application installs it.
  using JetonCarte = std::function<QCoro::Task<std::optional<QString>>()>;
  static void setJetonCarte(JetonCarte jeton);
  static QString adresseCarte(const QString& jeton);

  bool charge() const { return _charge; }
  bool ouvertureCarte() const { return _ouvertureCarte; }
  double monnaieJour() const { return _monnaieJour; }
  double monnaieMois() const { return _monnaieMois; }
  void ouvrirCarte();

 private:
  QCoro::Task<> charger();
  QCoro::Task<> demanderCarte();
  void construire();
  void afficherLigneCarte();

  QStackedWidget* _pile;
  QVBoxLayout* _colonne;
  QToolButton* _flecheCarte = nullptr;
  QWidget* _anneauCarte = nullptr;
  bool _charge = false;
  bool _reseau = false;
  QString _role, _devise, _pointsGain, _montantGain, _pointsUsage, _montantUsage, _jours;
  double _valeurPoint = 1;
  QString _devisePoint;
  bool _plafondActif = false;
  double _plafond = 50;
  double _seuil = 0;
  bool _codeExige = false;
  double _monnaieJour = 0;
  double _monnaieMois = 0;
  bool _ouvertureCarte = false;
};
