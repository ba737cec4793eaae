#pragma once

#include <qcoro/qcorotask.h>
#include <QList>
#include <QString>
#include <QWidget>

#include "secteurs/hotel/hotel_service.h"
#include "ui/declarations_widgets.h"

// The home of the lodging sectors: sixteen tiles that open the hotel screens and the shop screens a
// hotel uses, the count of free rooms, and the sector's menu.
class HotelDashboard : public QWidget {
  Q_OBJECT
 public:
  // One tile: title, subtitle (the rooms tile's is the count), the page it opens.
  struct Tuile {
    QString titre;
    QString sousTitre;
    QString page;
    QString icone;
  };
  static const QList<Tuile>& tuiles();
  // Grid columns for a width: 4 from 1100, 3 from 760, else 2.
  static int colonnes(int largeur);
  // The menu values, in order, for a role and online flag.
  static QStringList valeursMenu(const QString& role, const QString& internetOnly);

  explicit HotelDashboard(QWidget* parent = nullptr);

  QString titre() const;
  int nbChambres() const { return _nbChambres; }
  int nbLibres() const { return _nbLibres; }
  int colonnesGrille() const { return _colonnes; }
  int chargements() const { return _chargements; }

  QCoro::Task<> _load();
  QCoro::Task<> _open(QString page);
  QCoro::Task<> _onMenu(QString valeur);
  // Builds the menu and shows it under its button; it deletes itself once closed.
  QMenu* ouvrirMenu();

 protected:
  void resizeEvent(QResizeEvent* e) override;

 private:
  void _afficher();
  void _placerTuiles();

  HotelService _service;
  QString _nomSuccursale;
  QString _role;
  QString _internetOnly = QStringLiteral("non");
  int _nbChambres = 0;
  int _nbLibres = 0;
  int _demande = 0;
  int _chargements = 0;
  int _colonnes = 0;

  QLabel* _titre;
  QToolButton* _boutonMenu;
  QFrame* _bandeauErreur;
  QLabel* _texteErreur;
  QGridLayout* _grille;
  QList<QPushButton*> _tuiles;
  QLabel* _sousTitreChambres = nullptr;
};
