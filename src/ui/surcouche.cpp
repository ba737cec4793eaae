/*
 * Keeps bands and full-window views above the pages of a navigator, as children of its window. A
 * page change, and a resize or show of the window, runs relever(), which drops dead entries,
 * places the others and raises them again. While a full-window view is registered, the object also
 * filters the events of the whole application and swallows input aimed at the widgets around that
 * view.
 */
#include "ui/surcouche.h"

#include <QAction>
#include <QApplication>
#include <QEvent>
#include <QShortcut>
#include <QWidget>
#include <algorithm>

#include "ui/navigateur.h"

Surcouche* Surcouche::racine() { return pour(Navigateur::racine()); }

Surcouche* Surcouche::pour(Navigateur* navigateur) {
  if (!navigateur) return nullptr;
  // The layer is a direct child of its navigator, which is how later calls find the same one.
  if (auto* s = navigateur->findChild<Surcouche*>(QString(), Qt::FindDirectChildrenOnly)) return s;
  return new Surcouche(navigateur, navigateur->window());
}

Surcouche::Surcouche(Navigateur* navigateur, QWidget* hote)
    : QObject(navigateur), _navigateur(navigateur), _hote(hote) {
  _hote->installEventFilter(this);
  connect(navigateur, &Navigateur::pageChangee, this, [this] { relever(); });
}

void Surcouche::inserer(QWidget* entree, Place place) {
  if (!entree || !_hote) return;
  nettoyer();
  entree->setParent(_hote);
  entree->setAttribute(Qt::WA_StyledBackground);
  _entrees.append({entree, place});
  // The entry's pointer already reads null when destroyed is emitted, so nettoyer() can drop it
  // and the application filter goes too if it was the last full-window view.
  connect(entree, &QObject::destroyed, this, [this] {
    nettoyer();
    suivreFiltreApplication();
  });
  // Shown before relever(), because plein() counts only visible views.
  entree->show();
  relever();
  suivreFiltreApplication();
  if (place == Place::Plein) entree->setFocus(Qt::OtherFocusReason);
}

void Surcouche::retirer(QWidget* entree) {
  for (int i = 0; i < _entrees.size(); ++i)
    if (_entrees[i].widget == entree) {
      _entrees.removeAt(i);
      break;
    }
  if (entree) {
    // Deletion waits for the event loop, so the view is hidden now. This happens even for a widget
    // that was not in the list.
    entree->hide();
    entree->deleteLater();
  }
  suivreFiltreApplication();
  relever();
}

bool Surcouche::contient(const QWidget* entree) const {
  for (const Entree& e : _entrees)
    if (e.widget == entree && entree) return true;
  return false;
}

void Surcouche::nettoyer() {
  _entrees.removeIf([](const Entree& e) { return e.widget.isNull(); });
}

QWidget* Surcouche::plein() const {
  for (const Entree& e : _entrees)
    if (e.widget && e.place == Place::Plein && e.widget->isVisible()) return e.widget;
  return nullptr;
}

void Surcouche::relever() {
  if (!_hote) return;
  nettoyer();
  const QRect r = _hote->rect();
  // Bands first, then the full-window views above them.
  for (int passe = 0; passe < 2; ++passe)
    for (const Entree& e : _entrees) {
      if ((e.place == Place::Plein) != (passe == 1)) continue;
      QWidget* w = e.widget;
      if (e.place == Place::Plein) {
        w->setGeometry(r);
      } else if (e.place != Place::Libre) {
        // A window 1000 wide gives a band of 720 at x = 140; one 500 wide gives 484 at x = 8. In a
        // height of 600, a bottom band 60 high sits at y = 532.
        const int largeur = std::min(r.width() - 16, 720);
        const int hauteur = std::min(w->sizeHint().height(), r.height());
        const int x = (r.width() - largeur) / 2;
        w->setGeometry(x, e.place == Place::Haut ? 8 : r.height() - hauteur - 8, largeur, hauteur);
      }
      w->raise();
    }
  // Navigateur::montrer() focuses the new page before emitting pageChangee; the full-window view
  // takes the focus back here.
  if (QWidget* p = plein(); p && !p->isAncestorOf(QApplication::focusWidget()))
    p->setFocus(Qt::OtherFocusReason);
}

void Surcouche::suivreFiltreApplication() {
  // A hidden full-window view keeps the filter installed, yet blocks nothing until it is visible.
  const bool voulu = plein() != nullptr || [this] {
    for (const Entree& e : _entrees)
      if (e.widget && e.place == Place::Plein) return true;
    return false;
  }();
  if (voulu == _filtreApplication) return;
  _filtreApplication = voulu;
  if (voulu)
    qApp->installEventFilter(this);
  else
    qApp->removeEventFilter(this);
}

bool Surcouche::bloqueParPlein(QObject* cible) const {
  QWidget* p = plein();
  if (!p || !_hote) return false;
  QWidget* w = qobject_cast<QWidget*>(cible);
  if (!w) {
    // Shortcuts and actions fire for the widget that holds them.
    if (qobject_cast<QShortcut*>(cible) || qobject_cast<QAction*>(cible))
      w = qobject_cast<QWidget*>(cible->parent());
  }
  // Other objects pass, such as the QWindow that receives a key before its widget does.
  if (!w) return false;
  // isAncestorOf stays within one window, so a separate dialog still gets its input, even as a
  // child of the host.
  return (w == _hote || _hote->isAncestorOf(w)) && w != p && !p->isAncestorOf(w);
}

bool Surcouche::eventFilter(QObject* o, QEvent* e) {
  if (o == _hote && (e->type() == QEvent::Resize || e->type() == QEvent::Show)) {
    relever();
    return false;
  }
  if (!_filtreApplication) return false;
  switch (e->type()) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride:
    case QEvent::Shortcut:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::Wheel:
      // A full-window view (a theft block) holds everything beneath it: no key, click or
      // shortcut reaches the pages.
      return bloqueParPlein(o);
    default:
      return false;
  }
}
