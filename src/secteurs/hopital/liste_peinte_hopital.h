#pragma once

#include <QAbstractListModel>
#include <QMargins>
#include <QRect>
#include <QString>
#include <functional>
#include <optional>

class ModeleLignes;
class QAbstractItemModel;
class QColor;
class QEvent;
class QFont;
class QListView;
class QLineEdit;
class QObject;
class QPainter;
class QStyleOptionViewItem;
class QStyledItemDelegate;
class QVBoxLayout;
class QWidget;

// What the hospital's painted card lists (a bed's treatments, the disputes, a room's beds) build alike.
namespace listePeinteHopital {
// The search field showing `indication`, in a holder padded by `marges`, added to `racine`.
QLineEdit* recherche(QWidget* ecran, QVBoxLayout* racine, QMargins marges,
                     const QString& indication = QStringLiteral("Rechercher..."));
// Rows keyed by their id, each shown and spoken as its `champ`.
ModeleLignes* modele(const QString& champ, QObject* parent);
// The list over `modele` painted by `delegue`: no frame, no selection, scrolled by the pixel, the
// hover followed, its context menu asked by signal, its events seen by `ecran`.
void regler(QListView* liste, ModeleLignes* modele, QStyledItemDelegate* delegue, QObject* ecran);
// A row's card, `ecart` pixels above the next: rounded, the hover's fill, the focus ring or the
// separator round it. Gives the card's rect.
QRect fond(QPainter* p, const QStyleOptionViewItem& o, int ecart);

// Under a card dragged by `dx`, the band telling what letting it go does: "✎" on `modifier` to the
// right, "🗑" on the error colour to the left, rounded by `rayon`. Gives the card moved with the drag.
QRectF bandeGlisse(QPainter* p, QRectF carte, int dx, const QColor& modifier, qreal rayon, QFont police);
// A row's card 15 pixels in from the sides and `marge` from the top and bottom, moved by `dx` over its
// band, rounded by `rayon`, on the surface with the focus ring or the separator round it. Gives the card.
QRectF carteGlissee(QPainter* p, const QStyleOptionViewItem& o, int dx, int marge, const QColor& modifier,
                    qreal rayon);
// The list over `modele` whose cards are dragged: as regler, without the hover, its viewport's events
// (the drag) seen by `ecran` too.
void reglerGlissante(QListView* liste, QAbstractItemModel* modele, QStyledItemDelegate* delegue,
                     QObject* ecran);

// A list model whose one dragged row carries its offset, for the painter.
class ModeleGlisse : public QAbstractListModel {
 public:
  using QAbstractListModel::QAbstractListModel;
  void glisser(int rang, int dx);
  int glisse() const { return _glisse; }
  int decalage() const { return _decalage; }

 protected:
  // No row dragged any more: within a reset of the rows.
  void lacher() {
    _glisse = -1;
    _decalage = 0;
  }

 private:
  int _glisse = -1;
  int _decalage = 0;
};

// A card of a list dragged sideways with the left button, followed on the list's viewport.
class GlisseCarte {
 public:
  struct Fin {
    int rang;
    int dx;
  };
  // `decaler(rang, dx)` moves the dragged card; at the release the card is put back (dx 0) before
  // the drag is given.
  std::optional<Fin> suivre(const QListView* vue, QEvent* e, const std::function<void(int, int)>& decaler);

 private:
  int _rang = -1;
  int _depart = 0;
};
}  // namespace listePeinteHopital
