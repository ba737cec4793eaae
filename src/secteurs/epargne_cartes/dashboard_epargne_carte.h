#pragma once

#include <qcoro/qcorotask.h>
#include <QList>
#include <QString>
#include <QStringList>
#include <QWidget>

#include "core/types.h"
#include "ui/declarations_widgets.h"

class Anneau;

// The home of a savings-card firm: the greeting, the four counts, the savings held per currency, the
// way to the members (and, for an Admin, the expenses) and the sector's menu.
class DashboardEpargneCarteScreen : public QWidget {
  Q_OBJECT
 public:
  // 4 columns from a 720-wide body, else 2.
  static int colonnes(int largeur);
  // The menu keys shown, in order (dividers left out), for an Admin or not.
  static QStringList clesMenu(bool admin);
  // "1 500,00 USD"; "—" for an empty currency code.
  static QString libelleDevise(const QString& devise);
  static QString montantDevise(double solde, const QString& devise);

  explicit DashboardEpargneCarteScreen(QWidget* parent = nullptr);

  bool _isAdmin() const;
  QString titre() const;
  int colonnesGrille() const { return _colonnes; }
  int chargements() const { return _chargements; }
  bool chargement() const { return _enCours > 0; }
  qint64 nbMembres() const { return _membres; }
  qint64 nbCartes() const { return _cartes; }
  qint64 nbActives() const { return _actives; }
  const Rows& epargne() const { return _epargne; }

  QCoro::Task<> _loadAll();
  QCoro::Task<> _go(QString page);
  QCoro::Task<> _onMenu(QString cle);
  QCoro::Task<> _checkAndDownloadLogo();
  // Builds the menu and shows it under its button; it deletes itself once closed.
  QMenu* ouvrirMenu();

 Q_SIGNALS:
  void chargementTermine();
  void logoTermine();

 protected:
  void resizeEvent(QResizeEvent* e) override;

 private:
  void _init();
  void _afficher();
  void _placerTuiles();
  QFrame* tuile(const QString& nom, const QString& libelle, const QString& icone, const QColor& couleur);

  QString _role, _nom, _nomSuccursale;
  qint64 _membres = 0, _cartes = 0, _actives = 0;
  Rows _epargne;
  int _demande = 0;
  int _chargements = 0;
  int _enCours = 0;
  int _colonnes = 0;

  QLabel* _titre;
  QToolButton* _boutonMenu;
  QLabel* _nomUser;
  QFrame* _notice;
  QLabel* _texteNotice;
  QGridLayout* _grille;
  QList<QFrame*> _tuiles;
  QPushButton* _actionDepenses;
  QVBoxLayout* _lignesEpargne;
  QLabel* _aucuneEpargne;
  Anneau* _anneau;
  QPushButton* _flottant;
};
