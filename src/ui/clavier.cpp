#include "ui/clavier.h"

#include <QAbstractScrollArea>
#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QKeyEvent>
#include <QPointer>
#include <QPushButton>
#include <QScrollBar>
#include <QToolButton>

namespace {
// Controls whose value the wheel changes; a scroll bar is there to scroll.
bool clavierChangeParMolette(QObject* o) {
  if (!o->isWidgetType() || qobject_cast<QScrollBar*>(o)) return false;
  return qobject_cast<QComboBox*>(o) || qobject_cast<QAbstractSpinBox*>(o) ||
         qobject_cast<QAbstractSlider*>(o);
}

// Inside a page that scrolls, the wheel is the page's: a focused control scrolled under the pointer
// would otherwise change at every notch.
bool clavierDansPageDefilante(const QWidget* w) {
  for (const QWidget* p = w->parentWidget(); p; p = p->parentWidget())
    if (const auto* zone = qobject_cast<const QAbstractScrollArea*>(p)) {
      const QScrollBar* b = zone->verticalScrollBar();
      if (b && b->maximum() > b->minimum()) return true;
    }
  return false;
}

class ClavierRegleMolette : public QObject {
 public:
  using QObject::QObject;

 protected:
  bool eventFilter(QObject* o, QEvent* e) override {
    if (e->type() == QEvent::Polish && clavierChangeParMolette(o)) {
      // With wheel focus a passing wheel would take the focus first, and the value with it.
      auto* w = static_cast<QWidget*>(o);
      if (w->focusPolicy() == Qt::WheelFocus) w->setFocusPolicy(Qt::StrongFocus);
    } else if (e->type() == QEvent::Wheel && clavierChangeParMolette(o) &&
               (!static_cast<QWidget*>(o)->hasFocus() ||
                clavierDansPageDefilante(static_cast<QWidget*>(o)))) {
      // Left ignored, the event goes on up to the scroll area under the control.
      e->ignore();
      return true;
    }
    return false;
  }
};

bool clavierEstEntree(const QKeyEvent* k) {
  const Qt::KeyboardModifiers m = k->modifiers();
  return (k->key() == Qt::Key_Return && m == Qt::NoModifier) ||
         (k->key() == Qt::Key_Enter && (m == Qt::KeypadModifier || m == Qt::NoModifier));
}

// What one screen does with Enter, Escape and its first focus.
class ClavierEcran : public QObject {
 public:
  explicit ClavierEcran(QWidget* ecran) : QObject(ecran), _ecran(ecran) { ecran->installEventFilter(this); }

  static ClavierEcran* de(QWidget* ecran) {
    for (QObject* enfant : ecran->children())
      if (auto* c = dynamic_cast<ClavierEcran*>(enfant)) return c;
    return new ClavierEcran(ecran);
  }

  std::function<void()> principale;
  std::function<void()> retour;
  QPointer<QWidget> premier;

 protected:
  bool eventFilter(QObject* o, QEvent* e) override {
    if (o != _ecran) return false;
    switch (e->type()) {
      case QEvent::KeyPress:
        return touche(static_cast<QKeyEvent*>(e));
      case QEvent::Show:
        if (!focusDedans()) donnerPremierFocus();
        break;
      case QEvent::FocusIn: {
        // The navigator focuses the page itself; the focus belongs on its first field.
        const auto raison = static_cast<QFocusEvent*>(e)->reason();
        if (premier && raison != Qt::TabFocusReason && raison != Qt::BacktabFocusReason)
          QMetaObject::invokeMethod(
              this,
              [this] {
                if (_ecran->window()->focusWidget() == _ecran) donnerPremierFocus();
              },
              Qt::QueuedConnection);
        break;
      }
      default:
        break;
    }
    return false;
  }

 private:
  bool focusDedans() const {
    const QWidget* f = _ecran->window()->focusWidget();
    return f && f != _ecran && _ecran->isAncestorOf(f);
  }

  void donnerPremierFocus() {
    if (premier && premier->isVisibleTo(_ecran) && premier->isEnabled())
      premier->setFocus(Qt::OtherFocusReason);
  }

  // On a page, a focused push button takes Enter for itself (a dialog's own buttons already do).
  QAbstractButton* boutonAuFocus() const {
    if (_ecran->isWindow()) return nullptr;
    QWidget* f = QApplication::focusWidget();
    if (!f || !_ecran->isAncestorOf(f) || !f->isEnabled()) return nullptr;
    if (auto* b = qobject_cast<QPushButton*>(f); b && !b->isCheckable() && !b->menu()) return b;
    if (auto* b = qobject_cast<QToolButton*>(f); b && !b->isCheckable() && !b->menu()) return b;
    return nullptr;
  }

  bool touche(QKeyEvent* k) {
    std::function<void()> action;
    if (clavierEstEntree(k)) {
      if (QAbstractButton* b = boutonAuFocus())
        action = [b] { b->click(); };
      else
        action = principale;
    } else if ((k->key() == Qt::Key_Escape && k->modifiers() == Qt::NoModifier) ||
               (k->key() == Qt::Key_Left && k->modifiers() == Qt::AltModifier) || k->key() == Qt::Key_Back) {
      action = retour;
    }
    if (!action) return false;
    // A dialog open over the screen has the keyboard, even for keys sent past it.
    if (const QWidget* modal = QApplication::activeModalWidget(); modal && modal != _ecran->window())
      return false;
    // A key held down would send the form or leave page after page.
    if (!k->isAutoRepeat() && _ecran->isVisible()) action();
    return true;
  }

  QWidget* _ecran;
};

std::function<bool(QWidget*)>& clavierSortiePile() {
  static std::function<bool(QWidget*)> f;
  return f;
}

void clavierRetourParDefaut(QWidget* ecran) {
  if (auto* d = qobject_cast<QDialog*>(ecran)) {
    d->reject();
  } else if (ecran->isWindow()) {
    ecran->close();
  } else if (clavierSortiePile() && clavierSortiePile()(ecran)) {
    // The page stack holding it took it off.
  } else if (auto* fenetre = qobject_cast<QDialog*>(ecran->window())) {
    // A screen shown in a window of its own (a viewer over a sheet): Escape closes that window.
    fenetre->reject();
  }
}
}  // namespace

namespace clavier {

void installerRegleMolette() {
  static QPointer<ClavierRegleMolette> regle;
  if (regle || !qApp) return;
  regle = new ClavierRegleMolette(qApp);
  qApp->installEventFilter(regle);
}

void actionPrincipale(QWidget* ecran, QAbstractButton* bouton) {
  actionPrincipale(ecran, QList<QAbstractButton*>{bouton});
}

void actionPrincipale(QWidget* ecran, const QList<QAbstractButton*>& boutons) {
  QList<QPointer<QAbstractButton>> liste;
  for (auto* b : boutons) liste << b;
  actionPrincipale(ecran, [ecran, liste] {
    for (const auto& b : liste)
      if (b && b->isVisibleTo(ecran)) {
        b->click();  // does nothing while the button is disabled (busy)
        return;
      }
  });
}

void actionPrincipale(QWidget* ecran, std::function<void()> action) {
  ClavierEcran::de(ecran)->principale = std::move(action);
}

void retour(QWidget* ecran) {
  retour(ecran, [ecran] { clavierRetourParDefaut(ecran); });
}

void retour(QWidget* ecran, std::function<void()> action) {
  ClavierEcran::de(ecran)->retour = std::move(action);
}

void premierFocus(QWidget* ecran, QWidget* champ) { ClavierEcran::de(ecran)->premier = champ; }

void setSortiePile(std::function<bool(QWidget*)> sortie) { clavierSortiePile() = std::move(sortie); }

void retourSiAbsent(QWidget* ecran) {
  ClavierEcran* c = ClavierEcran::de(ecran);
  if (!c->retour) c->retour = [ecran] { clavierRetourParDefaut(ecran); };
}

}  // namespace clavier
