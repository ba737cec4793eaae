#pragma once

//! la grille de tuiles (toucher, glisser, Entrée, menu) ; `ui/carte_touchable.h` : une carte qui s'ouvre
//! d'un toucher ou d'Entrée (et d'Espace, comme un bouton, avec `Touches::EntreeEtEspace`).

#include <QListView>
#include <QPersistentModelIndex>
#include <QStyledItemDelegate>
#include <functional>

// A board of square tiles that fills its width: a tap or Enter opens a tile, a horizontal swipe
// (or the right-click / keyboard menu "Modifier" / "Supprimer") edits or deletes it.
class GrilleTuiles : public QListView {
  Q_OBJECT
 public:
  struct Options {
    std::function<int()> colonnes;  // tiles a row, asked at each layout
    int ecart = 0;                  // gap after each tile, inside its cell
    int reserve = 0;                // pixels a row leaves free at its end
    bool suitGlissement = true;     // a pressed tile follows the finger, uncovering its band
    QString nomMenu;                // objectName of the tile's menu
  };
  static constexpr int kGlissement = 40;  // how far a swipe goes before it counts

  explicit GrilleTuiles(Options options, QWidget* parent = nullptr);

  // The tiles' side from the width and the column count, laid out again.
  void dimensionner();
  // How far the pressed tile is dragged (0 for every other).
  int decalage(const QModelIndex& index) const;

 Q_SIGNALS:
  void ouverte(int rang);
  void glissee(int rang, bool versDroite);  // right: edit, left: delete

 protected:
  bool eventFilter(QObject* o, QEvent* e) override;

 private:
  bool surViewport(QEvent* e);
  bool surGrille(QEvent* e);

  Options _options;
  QPoint _depart;
  QPersistentModelIndex _appui;
  int _decalage = 0;
};

// The painting every tile shares: its cell's size, the band a swipe uncovers, the card and its
// focus ring, lines of text centred.
class DelegueTuile : public QStyledItemDelegate {
 public:
  using QStyledItemDelegate::QStyledItemDelegate;
  // The view's icon size is the tile's side.
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const override {
    return option.decorationSize;
  }

  struct Ligne {
    QString texte;
    int taillePx;
  };

 protected:
  // Paints the band a dragged tile uncovers; returns the tile's rectangle moved with the drag.
  static QRectF bande(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index, QRectF r,
                      const QString& texteDroite, const QString& texteGauche);
  static void carte(QPainter* p, const QStyleOptionViewItem& option, const QRectF& r, const QColor& fond);
  // Lines centred on the card, the first in bold, each cut to the card's width.
  static void lignes(QPainter* p, const QStyleOptionViewItem& option, const QRectF& r,
                     const QList<Ligne>& lignes);
};
