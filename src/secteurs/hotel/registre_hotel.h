#pragma once

#include <qcoro/qcorotask.h>
#include <QStringList>
#include <QWidget>

#include "ui/declarations_widgets.h"

namespace elementsHotel {
class PileChargement;
}

// A hotel register: a title bar with one tool button, the list as cards or, from `kLargeurTable` pixels
// wide, as a table, its text when empty, the loading ring or failure over them, and the floating "Ajouter".
// The screen fills the cards and the table, and places the view once its rows change.
class RegistreHotel : public QWidget {
  Q_OBJECT
 public:
  static constexpr int kLargeurTable = 820;

  struct Options {
    QString nom;    // the screen's object name
    QString titre;  // of the title bar
    QString nomOutil;
    QString texteOutil;
    QString aideOutil;
    QString texteVide;
    QString nomTable;
    QStringList entetes;
    QString tache;  // names the loads in the log when they fail
  };

  bool enChargement() const { return _loading; }
  bool enTable() const;
  // Reads the list again: the ring meanwhile, then the list, or the failure with "Réessayer".
  QCoro::Task<> _load();

 protected:
  RegistreHotel(const Options& o, QWidget* parent);
  void resizeEvent(QResizeEvent* e) override;
  // The empty text when there is no row, else the cards or the table as wide as the screen is.
  void _placerVue();
  virtual bool _sansLignes() const = 0;
  // Reads the rows and keeps them; false when they are not to be shown (the screen went, or load
  // `demande` is no longer the last one).
  virtual QCoro::Task<bool> _lire(int demande) = 0;
  // Fills the cards and the table from the rows kept, then places the view.
  virtual void _afficher() = 0;
  // The cards or the table about to show, for a screen that fills a view only once it shows.
  virtual void _remplirVue(bool table) { Q_UNUSED(table); }

  bool _loading = true;
  int _demande = 0;
  elementsHotel::PileChargement* _pile;
  QStackedWidget* _vues;
  QLabel* _vide;
  QScrollArea* _defileCartes;
  QWidget* _cartes;
  QVBoxLayout* _listeCartes;
  QTableWidget* _table;
  QToolButton* _outil;
  QPushButton* _ajouter;
};
