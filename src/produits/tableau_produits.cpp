/*
 * Paints the name link and the action icons of the catalogue rows and turns clicks, hovering and
 * keys into calls of one callback. The model says through its roles what a row offers;
 * zoneAction() gives the geometry that painting, clicks and tooltips share, so what is drawn is
 * what reacts. The keyboard takes another path: an event filter triggers a QAction of the view,
 * which checks the current row's list before it calls the callback.
 */
#include "produits/tableau_produits.h"

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QCursor>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QStyle>
#include <QToolTip>
#include <algorithm>

#include "ui/theme.h"

namespace tableauProduits {

namespace {

// `nom` is the key that links the model's action list, the callback and the QAction's object name.
// The icon and the tooltip are UTF-8 bytes and must be read with fromUtf8(). `accent` selects the
// link colour instead of the text colour.
struct Action {
  const char* nom;
  const char* icone;
  const char* infobulle;
  bool accent;
};

constexpr Action kActionsLigne[] = {{"modifier", "✎", "Modifier", true},
                                    {"inventorier", "🔍", "Inventorier", true},
                                    {"etiquette", "🏷", "Étiquette code-barres", true},
                                    {"supprimer", "🗑", "Supprimer", false}};

// Returns null for an unknown or empty name, which callers use as "no action here".
const Action* actionNommee(const QString& nom) {
  for (const Action& a : kActionsLigne)
    if (nom == QLatin1String(a.nom)) return &a;
  return nullptr;
}

// The action under `pos`, or an empty text.
QString actionSous(const QStyleOptionViewItem& option, const QModelIndex& index, const QPoint& pos) {
  // The whole name cell acts as the link, not just its text, and stands for "modifier".
  if (index.column() == kNom) {
    if (index.data(kLienRole).toBool() && option.rect.contains(pos)) return QStringLiteral("modifier");
    return {};
  }
  if (index.column() != kActions) return {};
  const QStringList actions = index.data(kActionsRole).toStringList();
  for (int i = 0; i < actions.size(); ++i)
    if (zoneAction(option.rect, i).contains(pos)) return actions.at(i);
  return {};
}

// The cursor in viewport coordinates, the same system as `option.rect`. Without a view, (-1, -1)
// stands for no pointer.
QPoint souris(const QStyleOptionViewItem& option) {
  const auto* vue = qobject_cast<const QAbstractItemView*>(option.widget);
  return vue ? vue->viewport()->mapFromGlobal(QCursor::pos()) : QPoint(-1, -1);
}

}  // namespace

// Slots of 40 pixels follow one another from 2 pixels inside the cell. With a cell at left 100,
// top 0 and height 48, rank 1 starts at x = 100 + 2 + 40 = 142, y = 4, and is 40 high. The height
// is held at 0 for cells lower than 8 pixels.
QRect zoneAction(const QRect& cellule, int rang) {
  constexpr int kLargeur = 40;
  return {cellule.left() + 2 + rang * kLargeur, cellule.top() + 4, kLargeur,
          std::max(0, cellule.height() - 8)};
}

Delegue::Delegue(Declencheur declencher, QObject* parent)
    : QStyledItemDelegate(parent), _declencher(std::move(declencher)) {}

// Cells other than the actions and an active name link go to the standard painting.
void Delegue::paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const {
  const bool lien = index.column() == kNom && index.data(kLienRole).toBool();
  if (index.column() != kActions && !lien) return QStyledItemDelegate::paint(p, option, index);
  // The row's background and selection, without its text.
  QStyleOptionViewItem fond = option;
  // This fills the text from the model, so the text has to be cleared after it, not before.
  initStyleOption(&fond, index);
  fond.text.clear();
  const QWidget* w = option.widget;
  (w ? w->style() : QApplication::style())->drawControl(QStyle::CE_ItemViewItem, &fond, p, w);

  const theme::Couleurs& c = theme::couleurs();
  const bool choisie = option.state & QStyle::State_Selected;
  // The local variable hides the function of the same name, hence the qualified call.
  const QPoint souris =
      (option.state & QStyle::State_MouseOver) ? tableauProduits::souris(option) : QPoint(-1, -1);
  p->save();
  p->setRenderHint(QPainter::Antialiasing);
  if (lien) {
    QFont f = option.font;
    f.setBold(true);
    p->setFont(f);
    p->setPen(choisie ? c.surSelection : c.lien);
    // The elision width is the cell less 16, the two margins of 8, so a long name is cut with dots
    // inside them.
    p->drawText(
        option.rect.adjusted(8, 0, -8, 0), Qt::AlignCenter,
        QFontMetrics(f).elidedText(index.data().toString(), Qt::ElideRight, option.rect.width() - 16));
    p->restore();
    return;
  }
  QFont f = option.font;
  f.setPixelSize(20);
  p->setFont(f);
  const QStringList actions = index.data(kActionsRole).toStringList();
  for (int i = 0; i < actions.size(); ++i) {
    const Action* a = actionNommee(actions.at(i));
    // An unknown name is not drawn but keeps its slot, so the following icons stay where
    // actionSous() looks for them.
    if (!a) continue;
    const QRect zone = zoneAction(option.rect, i);
    if (zone.contains(souris)) {
      QPainterPath survol;
      survol.addRoundedRect(QRectF(zone).adjusted(1, 1, -1, -1), 6, 6);
      p->fillPath(survol, c.survol);
    }
    p->setPen(choisie ? c.surSelection : (a->accent ? c.lien : c.texte));
    p->drawText(zone, Qt::AlignCenter, QString::fromUtf8(a->icone));
  }
  p->restore();
}

// A left release on an action is consumed even when no callback is set; other events go on to the
// base class.
bool Delegue::editorEvent(QEvent* e, QAbstractItemModel* m, const QStyleOptionViewItem& option,
                          const QModelIndex& index) {
  if (e->type() == QEvent::MouseButtonRelease) {
    const auto* me = static_cast<QMouseEvent*>(e);
    const QString action =
        me->button() == Qt::LeftButton ? actionSous(option, index, me->position().toPoint()) : QString();
    if (!action.isEmpty()) {
      if (_declencher) _declencher(index.row(), action);
      return true;
    }
  } else if (e->type() == QEvent::MouseMove && index.column() == kActions) {
    // The hovered action is painted apart.
    if (auto* vue = qobject_cast<QAbstractItemView*>(const_cast<QWidget*>(option.widget)))
      vue->viewport()->update(option.rect);
  }
  return QStyledItemDelegate::editorEvent(e, m, option, index);
}

bool Delegue::helpEvent(QHelpEvent* e, QAbstractItemView* vue, const QStyleOptionViewItem& option,
                        const QModelIndex& index) {
  if (e->type() == QEvent::ToolTip && index.column() == kActions) {
    if (const Action* a = actionNommee(actionSous(option, index, e->pos()))) {
      QToolTip::showText(e->globalPos(), QString::fromUtf8(a->infobulle), vue);
      return true;
    }
    // Between two icons the old tooltip is removed, and true keeps the base class from showing one
    // of its own.
    QToolTip::hideText();
    return true;
  }
  return QStyledItemDelegate::helpEvent(e, vue, option, index);
}

namespace {
// The keys of the view's actions; read from its key presses, so the view's own keys stay its own.
class Touches : public QObject {
 public:
  using QObject::QObject;
  bool eventFilter(QObject* objet, QEvent* e) override {
    if (e->type() != QEvent::KeyPress) return false;
    const auto* k = static_cast<QKeyEvent*>(e);
    const char* nom = nullptr;
    if (k->modifiers() == Qt::NoModifier || k->modifiers() == Qt::KeypadModifier) {
      if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) nom = "modifier";
      if (k->key() == Qt::Key_Delete) nom = "supprimer";
    } else if (k->modifiers() == Qt::ControlModifier) {
      if (k->key() == Qt::Key_I) nom = "inventorier";
      if (k->key() == Qt::Key_E) nom = "etiquette";
    }
    if (!nom) return false;
    // Finds the action by the object name set in ajouterRaccourcis(). The key is consumed even if
    // the row does not offer the action, so the view does not handle it in its own way.
    if (auto* a = objet->findChild<QAction*>(QLatin1String(nom), Qt::FindDirectChildrenOnly)) a->trigger();
    return true;
  }
};
}  // namespace

void ajouterRaccourcis(QAbstractItemView* vue, const Declencheur& declencher) {
  for (const Action& def : kActionsLigne) {
    auto* a = new QAction(QString::fromUtf8(def.infobulle), vue);
    a->setObjectName(QLatin1String(def.nom));
    const QString action = QLatin1String(def.nom);
    QObject::connect(a, &QAction::triggered, vue, [vue, declencher, action] {
      const QModelIndex courant = vue->currentIndex();
      // A row offers only the actions its role and nature allow.
      if (courant.isValid() &&
          courant.siblingAtColumn(kActions).data(kActionsRole).toStringList().contains(action))
        declencher(courant.row(), action);
    });
  }
  // The filter is a child of the view and is destroyed with it.
  vue->installEventFilter(new Touches(vue));
}

}  // namespace tableauProduits
