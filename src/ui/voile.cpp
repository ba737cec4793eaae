/*
 * Paints translucent layers as child widgets over what they dim. poserVoile covers the window of a
 * dialog's parent, follows that window's resizes through an event filter, and ties the layer's
 * deletion to the dialog; without a parent it does nothing. creerVoileOccupe returns a hidden
 * layer owned by its screen, and the caller sizes and shows it.
 */
#include "ui/voile.h"

#include <QDialog>
#include <QEvent>
#include <QPainter>
#include <QPointer>
#include <QTimer>
#include <QVBoxLayout>

#include "ui/anneau.h"
#include "ui/barre_message.h"
#include "ui/theme.h"

namespace {
class VoileOccupe : public QWidget {
 public:
  VoileOccupe(QWidget* ecran, TeinteVoile teinte) : QWidget(ecran), _teinte(teinte) {
    setObjectName(QStringLiteral("voileOccupe"));
    auto* l = new QVBoxLayout(this);
    auto* a = new Anneau(40, this);
    if (teinte == TeinteVoile::Sombre) a->setCouleur(Qt::white);
    l->addWidget(a, 0, Qt::AlignCenter);
    hide();
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QColor c = QColor(0, 0, 0, 110);
    if (_teinte == TeinteVoile::Ecran) {
      c = theme::fondEcran();
      c.setAlpha(160);
    }
    QPainter(this).fillRect(rect(), c);
  }

 private:
  TeinteVoile _teinte;
};

class Voile : public QWidget {
 public:
  explicit Voile(QWidget* fenetre) : QWidget(fenetre) {
    setObjectName(QStringLiteral("voile"));
    // The veil only paints: clicks pass through it, so it blocks no input by itself.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setGeometry(fenetre->rect());
    fenetre->installEventFilter(this);
  }

 protected:
  bool eventFilter(QObject* o, QEvent* e) override {
    if (o == parentWidget() && e->type() == QEvent::Resize) setGeometry(parentWidget()->rect());
    // Never consumes the event, so the window still handles its own resize.
    return false;
  }
  void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(rect(), QColor(0, 0, 0, 110)); }
};
}  // namespace

void poserVoile(QDialog* dialogue) {
  QWidget* parent = dialogue ? dialogue->parentWidget() : nullptr;
  if (!parent) return;
  auto* v = new Voile(parent->window());
  v->show();
  v->raise();
  QObject::connect(dialogue, &QDialog::finished, v, &QObject::deleteLater);
  // Covers a dialog deleted without finishing; when both signals fire, the second deleteLater
  // changes nothing.
  QObject::connect(dialogue, &QObject::destroyed, v, &QObject::deleteLater);
  // Messages already shown move clear of the sheet, and back once it is gone.
  QPointer<QWidget> fenetre = parent->window();
  QTimer::singleShot(0, v, [fenetre] { BarreMessage::replacer(fenetre); });
  // The context is the window, not the veil: the veil is being deleted by then, and its timers
  // would die with it.
  QObject::connect(dialogue, &QDialog::finished, fenetre, [fenetre] {
    QTimer::singleShot(0, fenetre, [fenetre] { BarreMessage::replacer(fenetre); });
  });
}

QWidget* creerVoileOccupe(QWidget* ecran, TeinteVoile teinte) { return new VoileOccupe(ecran, teinte); }
