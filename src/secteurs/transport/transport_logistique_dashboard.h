#pragma once

#include <qcoro/qcorotask.h>
#include <QList>
#include <QString>
#include <QStringList>
#include <QWidget>

#include "secteurs/transport/accueil_transport_donnees.h"

class Anneau;
class QFrame;
class QGridLayout;
class QLabel;
class QMenu;
class QPushButton;
class QScrollArea;
class QToolButton;
class QVBoxLayout;

// The home of a transport firm: today's counts of four registers, the trip button, the money of
// the day per currency and the sector's menu. The sector's screens come back to it by putting a new
// one in their place.
class TransportLogistiqueDashboard : public QWidget {
  Q_OBJECT
 public:
  // The counter grid's columns for the width available to it: 2 below 600, 3 below 1000, else 4.
  static int colonnes(int largeur);
  // Width over height of a counter card for that many columns.
  static double rapportCellule(int colonnes);
  // The menu's values in order, for an Admin or not ("admin" in any case).
  static QStringList clesMenu(bool admin);
  // The page a menu value or card opens and whether it takes the home's place; empty when none.
  struct Cible {
    QString page;
    bool remplace = false;
    QVariantMap args;
  };
  static Cible cibleMenu(const QString& cle, bool admin);

  explicit TransportLogistiqueDashboard(QWidget* parent = nullptr);

  const accueilTransport::Chiffres& chiffres() const { return _chiffres; }
  bool compteursEnChargement() const { return _compteursEnChargement; }
  bool courseEnCours() const { return _courseEnCours; }
  int colonnesGrille() const { return _colonnes; }
  int chargementsEnCours() const { return _enCours; }
  QString titre() const;

  QCoro::Task<> _loadDashboardData();
  void _checkActiveCourse();
  QCoro::Task<> _onCourseButtonPressed();
  QCoro::Task<> _showCreateCourseSheet();
  QCoro::Task<> _onMenu(QString cle);
  QCoro::Task<> checkAndDownloadLogo();
  QCoro::Task<> checkAndAccessStorage();
  void _onCardTap(const QString& titre);
  // Builds the menu and shows it under its button; it deletes itself once closed.
  QMenu* ouvrirMenu();

 Q_SIGNALS:
  void chargementTermine();
  void logoTermine();

 protected:
  bool eventFilter(QObject* o, QEvent* e) override;

 private:
  void afficher();
  void placerCompteurs();
  void tirer(int distance);
  void ouvrir(const Cible& c);
  QFrame* carteCompteur(const QString& nom, const QString& titre, const QString& icone, const QColor& couleur,
                        const QString& page);
  QFrame* carteFinances(const QString& nom, const QString& titre, const QString& icone, const QColor& couleur,
                        bool sombre);
  void remplirFinances(QFrame* carte, const accueilTransport::MontantsDevises& m);

  QString _entreprise, _idm, _idSuc, _role;
  bool _courseEnCours = false;
  bool _compteursEnChargement = true;
  bool _feuilleEnCours = false;
  accueilTransport::Chiffres _chiffres;
  int _demande = 0;
  int _enCours = 0;
  int _colonnes = 0;
  int _tirage = 0;
  int _appuiY = -1;

  QLabel* _titre;
  QToolButton* _boutonMenu;
  QScrollArea* _defile;
  QGridLayout* _grille;
  QList<QFrame*> _compteurs;
  QPushButton* _boutonCourse;
  QFrame* _ventes;
  QFrame* _depenses;
  QFrame* _solde;
};
