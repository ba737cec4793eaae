#include "ui/grille_tuiles.h"

#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <algorithm>

#include "ui/theme.h"

GrilleTuiles::GrilleTuiles(Options options, QWidget* parent)
    : QListView(parent), _options(std::move(options)) {
  setViewMode(QListView::IconMode);
  setMovement(QListView::Static);
  setResizeMode(QListView::Adjust);
  setUniformItemSizes(true);
  setSpacing(0);
  setFrameShape(QFrame::NoFrame);
  setSelectionMode(QAbstractItemView::NoSelection);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  viewport()->installEventFilter(this);
  installEventFilter(this);
}

void GrilleTuiles::dimensionner() {
  const int n = std::max(1, _options.colonnes ? _options.colonnes() : 1);
  const int largeur = viewport()->width() - _options.reserve;
  // A cell holds the tile and the gap after it, so that a row of cells fits the width.
  const int cote = std::max(40, (largeur - _options.ecart * (n - 1)) / n);
  setGridSize(QSize(cote + _options.ecart, cote + _options.ecart));
  setIconSize(QSize(cote, cote));
  doItemsLayout();
}

int GrilleTuiles::decalage(const QModelIndex& index) const {
  return _appui.isValid() && _appui.row() == index.row() ? _decalage : 0;
}

bool GrilleTuiles::eventFilter(QObject* o, QEvent* e) {
  if (o == viewport() && surViewport(e)) return true;
  if (o == this && surGrille(e)) return true;
  return QListView::eventFilter(o, e);
}

bool GrilleTuiles::surViewport(QEvent* e) {
  switch (e->type()) {
    case QEvent::Resize:
      dimensionner();
      return false;
    case QEvent::MouseButtonPress: {
      auto* m = static_cast<QMouseEvent*>(e);
      // A right press is the menu's, never a tap.
      if (m->button() != Qt::LeftButton) return false;
      _depart = m->position().toPoint();
      _appui = indexAt(_depart);
      _decalage = 0;
      return false;
    }
    case QEvent::MouseMove:
      if (!_options.suitGlissement || !_appui.isValid()) return false;
      _decalage = std::clamp(static_cast<QMouseEvent*>(e)->position().toPoint().x() - _depart.x(),
                             -iconSize().width() / 2, iconSize().width() / 2);
      viewport()->update();
      return true;
    case QEvent::MouseButtonRelease: {
      if (!_appui.isValid()) return false;
      const QPoint d = static_cast<QMouseEvent*>(e)->position().toPoint() - _depart;
      const int rang = _appui.row();
      _appui = QPersistentModelIndex();
      _decalage = 0;
      viewport()->update();
      if (std::abs(d.x()) >= kGlissement && std::abs(d.x()) > std::abs(d.y()))
        Q_EMIT glissee(rang, d.x() > 0);
      else if (d.manhattanLength() < kGlissement)
        Q_EMIT ouverte(rang);
      return true;
    }
    default:
      return false;
  }
}

bool GrilleTuiles::surGrille(QEvent* e) {
  const QModelIndex i = currentIndex();
  if (e->type() == QEvent::KeyPress && i.isValid()) {
    const int k = static_cast<QKeyEvent*>(e)->key();
    if (k != Qt::Key_Return && k != Qt::Key_Enter && k != Qt::Key_Space) return false;
    Q_EMIT ouverte(i.row());
    return true;
  }
  if (e->type() != QEvent::ContextMenu) return false;
  // The swipes from a keyboard or a right click.
  auto* c = static_cast<QContextMenuEvent*>(e);
  const QModelIndex sous =
      c->reason() == QContextMenuEvent::Mouse ? indexAt(viewport()->mapFrom(this, c->pos())) : i;
  if (!sous.isValid()) return true;
  const int rang = sous.row();
  QMenu menu(this);
  if (!_options.nomMenu.isEmpty()) menu.setObjectName(_options.nomMenu);
  menu.addAction(QStringLiteral("Modifier"), this, [this, rang] { Q_EMIT glissee(rang, true); });
  menu.addAction(QStringLiteral("Supprimer"), this, [this, rang] { Q_EMIT glissee(rang, false); });
  menu.exec(c->globalPos());
  return true;
}

QRectF DelegueTuile::bande(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index,
                           QRectF r, const QString& texteDroite, const QString& texteGauche) {
  const auto* grille = qobject_cast<const GrilleTuiles*>(option.widget);
  const int decalage = grille ? grille->decalage(index) : 0;
  if (decalage == 0) return r;
  const bool droite = decalage > 0;
  p->setPen(Qt::NoPen);
  p->setBrush(droite ? theme::kOrangeAvertissement : theme::kRougeErreur);
  p->drawRoundedRect(r, 8, 8);
  p->setPen(Qt::white);
  QFont f = option.font;
  f.setBold(true);
  f.setPixelSize(11);
  p->setFont(f);
  const QRectF zone = droite ? QRectF(r.left(), r.top(), decalage, r.height())
                             : QRectF(r.right() + decalage, r.top(), -decalage, r.height());
  p->drawText(zone, Qt::AlignCenter, droite ? texteDroite : texteGauche);
  return r.translated(decalage, 0);
}

void DelegueTuile::carte(QPainter* p, const QStyleOptionViewItem& option, const QRectF& r,
                         const QColor& fond) {
  const bool sombre = theme::estSombre();
  p->setPen(QPen(sombre ? QColor(0x61, 0x61, 0x61) : QColor(0xBD, 0xBD, 0xBD), 1));
  p->setBrush(fond);
  p->drawRoundedRect(r, 8, 8);
  if (option.state & QStyle::State_HasFocus) {
    p->setPen(QPen(theme::couleurs().anneau, 2));
    p->setBrush(Qt::NoBrush);
    p->drawRoundedRect(r.adjusted(2, 2, -2, -2), 7, 7);
  }
}

void DelegueTuile::lignes(QPainter* p, const QStyleOptionViewItem& option, const QRectF& r,
                          const QList<Ligne>& lignes) {
  QList<QFont> polices;
  double hauteur = 0;
  for (int i = 0; i < lignes.size(); ++i) {
    QFont f = option.font;
    f.setPixelSize(lignes[i].taillePx);
    f.setBold(i == 0);
    polices << f;
    hauteur += QFontMetrics(f).height();
  }
  double y = r.center().y() - hauteur / 2;
  for (int i = 0; i < lignes.size(); ++i) {
    const QFontMetrics fm(polices[i]);
    p->setFont(polices[i]);
    p->drawText(QRectF(r.left() + 4, y, r.width() - 8, fm.height()), Qt::AlignCenter,
                fm.elidedText(lignes[i].texte, Qt::ElideRight, int(r.width() - 8)));
    y += fm.height();
  }
}
