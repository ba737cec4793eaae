#pragma once

#include <QDialog>
#include <functional>

#include "core/types.h"

class QLabel;
class QPushButton;
class QTableWidget;
class QWidget;

// The local-network register's detail sheet: one pupil's fees of the current school year (the
// preference `annee`) from the post's own database, due, paid and balance, with a total. A sheet
// anchored at the bottom of its screen, 70 % of its height, dragged between 50 % and 90 %; a tap
// outside or a drag down closes it. It lives on the screen, so a page pushed over it covers it too.
class DetailFraisReseauSheet : public QDialog {
  Q_OBJECT
 public:
  DetailFraisReseauSheet(QWidget* ecran, Row apprenant);

  // Reads the lines and shows the sheet.
  void ouvrir();
  const Rows& lignes() const { return _lignes; }
  bool vide() const;
  // What "Générer" does with the lines shown; without it the button is hidden.
  void setGenerer(std::function<void(const Rows& lignes, const Row& apprenant)> generer);
  static QColor couleurSolde(double solde);

 protected:
  bool eventFilter(QObject* o, QEvent* e) override;
  void mousePressEvent(QMouseEvent* e) override;
  bool event(QEvent* e) override;

 private:
  void placer(double part);
  void remplir();
  void largeursColonnes();

  Row _apprenant;
  Rows _lignes;
  double _part = 0.7;
  int _departGlisse = -1;
  double _partDepart = 0.7;
  std::function<void(const Rows&, const Row&)> _generer;
  QWidget* _poignee;
  QLabel* _titre;
  QLabel* _vide;
  QTableWidget* _table;
  QPushButton* _boutonGenerer;
};
