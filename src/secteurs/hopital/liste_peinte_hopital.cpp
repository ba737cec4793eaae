/*
 * Sets up the hospital's card lists, paints their cards and follows a card dragged sideways.
 * During a drag, suivre turns the viewport's mouse events into a row and an offset for a callback;
 * ModeleGlisse can hold that pair and ask for the repaint, and carteGlissee draws the card shifted
 * by the offset it is given. At the release the offset returns to 0 and the finished drag goes to
 * the caller, which decides what it means.
 */
#include "secteurs/hopital/liste_peinte_hopital.h"

#include <QIcon>
#include <QLineEdit>
#include <QListView>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QStyleOptionViewItem>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

#include "ui/disposition.h"
#include "ui/modele_lignes.h"
#include "ui/saisie.h"
#include "ui/theme.h"

namespace listePeinteHopital {
QLineEdit* recherche(QWidget* ecran, QVBoxLayout* racine, QMargins marges, const QString& indication) {
  auto* champ = saisie::champ(ecran, QStringLiteral("recherche"), indication);
  champ->setAccessibleName(indication);
  champ->addAction(QIcon::fromTheme(QStringLiteral("edit-find")), QLineEdit::LeadingPosition);
  auto* porteur = new QWidget(ecran);
  auto* lp = disposition::colonne(porteur, marges);
  lp->addWidget(champ);
  racine->addWidget(porteur);
  return champ;
}

ModeleLignes* modele(const QString& champ, QObject* parent) {
  // The lambda holds its own copy of champ because the model calls it long after this function has
  // returned.
  return new ModeleLignes(
      QStringLiteral("id"),
      [champ](const Row& l, int, int role) -> QVariant {
        if (role == Qt::DisplayRole || role == Qt::AccessibleTextRole) return l.value(champ);
        return {};
      },
      parent);
}

void regler(QListView* liste, ModeleLignes* modele, QStyledItemDelegate* delegue, QObject* ecran) {
  liste->setModel(modele);
  liste->setItemDelegate(delegue);
  // The view takes one item's size for the whole list, so the delegate must give its rows the same
  // height.
  liste->setUniformItemSizes(true);
  liste->setFrameShape(QFrame::NoFrame);
  liste->setSelectionMode(QAbstractItemView::NoSelection);
  liste->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
  liste->setMouseTracking(true);
  liste->setContextMenuPolicy(Qt::CustomContextMenu);
  liste->installEventFilter(ecran);
}

QRect fond(QPainter* p, const QStyleOptionViewItem& o, int ecart) {
  const theme::Couleurs& th = theme::couleurs();
  // The gap is taken from the bottom of the row: a 300 by 80 row with ecart 8 gives a card of 299
  // by 72.
  const QRect carte = o.rect.adjusted(0, 0, -1, -ecart);
  QPainterPath chemin;
  // The half-pixel inset keeps a one-pixel outline, drawn centred on the path, inside the card's
  // rect.
  chemin.addRoundedRect(QRectF(carte).adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);
  p->fillPath(chemin, (o.state & QStyle::State_MouseOver) ? th.survol : th.surface);
  const bool focus = o.state & QStyle::State_HasFocus;
  p->setPen(QPen(focus ? th.anneau : th.separateur, focus ? 2 : 1));
  p->drawPath(chemin);
  return carte;
}

QRectF bandeGlisse(QPainter* p, QRectF carte, int dx, const QColor& modifier, qreal rayon, QFont police) {
  // A card at rest has no band, and the painter is left as it was.
  if (dx == 0) return carte;
  p->setPen(Qt::NoPen);
  p->setBrush(dx > 0 ? modifier : theme::couleurs().erreur);
  p->drawRoundedRect(carte, rayon, rayon);
  p->setPen(Qt::white);
  // police is a copy, so the caller's font keeps its size; the painter, however, keeps this font
  // and the white pen, so set them again before drawing the card's text.
  police.setPixelSize(22);
  p->setFont(police);
  p->drawText(carte.adjusted(20, 0, -20, 0), Qt::AlignVCenter | (dx > 0 ? Qt::AlignLeft : Qt::AlignRight),
              dx > 0 ? QStringLiteral("✎") : QStringLiteral("🗑"));
  // The band stays in place and just the returned rect moves: with dx 40, the left 40 pixels of
  // the band are uncovered, where the sign begins 20 pixels in.
  carte.translate(dx, 0);
  return carte;
}

QRectF carteGlissee(QPainter* p, const QStyleOptionViewItem& o, int dx, int marge, const QColor& modifier,
                    qreal rayon) {
  const theme::Couleurs& c = theme::couleurs();
  const QRectF carte =
      bandeGlisse(p, QRectF(o.rect).adjusted(15, marge, -15, -marge), dx, modifier, rayon, o.font);
  p->setPen(o.state & QStyle::State_HasFocus ? QPen(c.anneau, 2) : QPen(c.separateur, 1));
  p->setBrush(c.surface);
  p->drawRoundedRect(carte, rayon, rayon);
  return carte;
}

void reglerGlissante(QListView* liste, QAbstractItemModel* modele, QStyledItemDelegate* delegue,
                     QObject* ecran) {
  liste->setModel(modele);
  liste->setItemDelegate(delegue);
  liste->setFrameShape(QFrame::NoFrame);
  liste->setUniformItemSizes(true);
  liste->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
  liste->setSelectionMode(QAbstractItemView::NoSelection);
  liste->setContextMenuPolicy(Qt::CustomContextMenu);
  // Mouse events reach the viewport, not the list, so the drag needs this filter; the one on the
  // list itself catches what is sent there, such as keys.
  liste->viewport()->installEventFilter(ecran);
  liste->installEventFilter(ecran);
}

void ModeleGlisse::glisser(int rang, int dx) {
  _glisse = rang;
  _decalage = dx;
  // A negative rank has no row to repaint. Just the given row is signalled, so a card is put back
  // by passing its own rank with dx 0, as suivre does through its callback.
  if (rang >= 0) Q_EMIT dataChanged(index(rang), index(rang));
}

// A press at x 120 on row 3, then a move to 180, calls decaler(3, 60); a release at 170 calls
// decaler(3, 0) and returns {3, 50}.
std::optional<GlisseCarte::Fin> GlisseCarte::suivre(const QListView* vue, QEvent* e,
                                                    const std::function<void(int, int)>& decaler) {
  if (e->type() == QEvent::MouseButtonPress) {
    auto* m = static_cast<QMouseEvent*>(e);
    const QModelIndex i = vue->indexAt(m->position().toPoint());
    // With another button, or away from any card, the rank is -1 and the moves and release that
    // follow are ignored.
    _rang = m->button() == Qt::LeftButton && i.isValid() ? i.row() : -1;
    _depart = int(m->position().x());
  } else if (e->type() == QEvent::MouseMove && _rang >= 0) {
    decaler(_rang, int(static_cast<QMouseEvent*>(e)->position().x()) - _depart);
  } else if (e->type() == QEvent::MouseButtonRelease && _rang >= 0) {
    // Copied before _rang is cleared, since the callback and the result still need the rank.
    const Fin fin{_rang, int(static_cast<QMouseEvent*>(e)->position().x()) - _depart};
    _rang = -1;
    decaler(fin.rang, 0);
    // A plain click ends here too, with dx at or near 0, so the caller must set how far a drag has
    // to go to count.
    return fin;
  }
  return std::nullopt;
}
}  // namespace listePeinteHopital
