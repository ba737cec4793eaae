#pragma once

#include <qcoro/qcorotask.h>
#include <QWidget>
#include <optional>

class Anneau;
class QLabel;
class QProgressBar;
class QPushButton;
class QStackedLayout;
class VueMarque;

// The first screen: opens the preference store and the database with the live migration
// progress, offers a retry when that fails, then hands over to the splash screen.
class AppInitializer : public QWidget {
  Q_OBJECT
 public:
  explicit AppInitializer(QWidget* parent = nullptr);
  // Shown over everything when the database stops mid-run: the failed look, "Réessayer" opening
  // again what lies under its path.
  explicit AppInitializer(const QString& erreur, QWidget* parent = nullptr);

  bool chargement() const { return _chargement; }
  QString statut() const { return _statut; }
  std::optional<QString> erreur() const { return _erreur; }

 protected:
  void paintEvent(QPaintEvent*) override;
  void resizeEvent(QResizeEvent*) override;
  void changeEvent(QEvent* e) override;

 private:
  void construire();
  QCoro::Task<> _initializeApp();
  void _retryInitialization();
  void quitterApplication();
  // Picks the look from the state, as every redraw does.
  void actualiser();
  QWidget* construireChargement();
  QWidget* construireErreur();
  void elider();
  void rafraichirLogo();
  void ajusterTextes();

  bool _chargement = true;
  QString _statut = QStringLiteral("Initialisation...");
  std::optional<QString> _erreur;
  bool _enCours = false;

  QStackedLayout* _looks;
  QWidget* _vueChargement;
  QWidget* _vueErreur;
  VueMarque* _vueMarque;
  QLabel* _logo;
  QWidget* _zoneAttente;
  QWidget* _zoneMigration;
  QLabel* _labelStatut;
  QProgressBar* _barre;
  QLabel* _labelCompte;
  QLabel* _labelEtape;
  QString _etapeComplete;
  QLabel* _labelErreur;
  QPushButton* _boutonReessayer;
  QPushButton* _boutonQuitter;
};
