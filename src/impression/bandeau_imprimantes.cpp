/*
 * Displays short result messages on a bar that hides itself after a delay, and routes a message to
 * the nearest such bar or to a floating one. Both routes record the message in one file-wide
 * variable, which outlives the widgets and keeps only the latest.
 */
#include "impression/bandeau_imprimantes.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTimer>

#include "ui/barre_message.h"
#include "ui/bouton.h"
#include "ui/disposition.h"
#include "ui/theme.h"

namespace {
BandeauImprimantes::Dernier dernierBandeau;
}

BandeauImprimantes::BandeauImprimantes(QWidget* parent) : QFrame(parent) {
  setObjectName(QStringLiteral("bandeauImprimantes"));
  setProperty("role", "message");
  auto* ligne = disposition::ligne(this, {16, 8, 8, 8});
  _texte = new QLabel(this);
  _texte->setObjectName(QStringLiteral("texteBandeau"));
  _texte->setTextFormat(Qt::PlainText);
  _texte->setWordWrap(true);
  auto* fermer = bouton::simple(QStringLiteral("✕"), this, {}, QStringLiteral("fermerBandeau"));
  fermer->setToolTip(QStringLiteral("Fermer"));
  fermer->setCursor(Qt::PointingHandCursor);
  ligne->addWidget(_texte, 1);
  ligne->addWidget(fermer, 0, Qt::AlignTop);
  _minuteur = new QTimer(this);
  _minuteur->setSingleShot(true);
  connect(_minuteur, &QTimer::timeout, this, &QWidget::hide);
  connect(fermer, &QPushButton::clicked, this, [this] {
    _minuteur->stop();
    hide();
  });
  // An explicit hide keeps the bar closed when its parent is shown; only montrer opens it.
  hide();
}

void BandeauImprimantes::montrer(const QString& texte, bool erreur, int dureeMs) {
  _erreur = erreur;
  _texte->setText(texte);
  theme::marquer(this, "genre", erreur ? QStringLiteral("erreur") : QStringLiteral("succes"));
  show();
  // The countdown restarts for each message, so a second one shown just before the first expires
  // still gets its full duration.
  _minuteur->stop();
  _minuteur->start(dureeMs);
  dernierBandeau = {texte, erreur, dureeMs};
}

// The label keeps its old text after the bar closes, so visibility decides; a bar on a hidden
// screen also reads as empty.
QString BandeauImprimantes::texte() const { return isVisible() ? _texte->text() : QString(); }

BandeauImprimantes::Dernier BandeauImprimantes::dernier() { return dernierBandeau; }
void BandeauImprimantes::oublierDernier() { dernierBandeau = {}; }

void direImprimantes(QWidget* contexte, const QString& texte, bool erreur, int dureeMs) {
  if (!contexte) return;
  // The search climbs from the context itself through its parents and looks only at direct
  // children, so the closest enclosing screen wins over a bar buried in some other branch.
  for (QWidget* w = contexte; w; w = w->parentWidget()) {
    if (auto* b = w->findChild<BandeauImprimantes*>(QString(), Qt::FindDirectChildrenOnly)) {
      b->montrer(texte, erreur, dureeMs);
      return;
    }
  }
  BarreMessage::montrer(contexte, texte, dureeMs, erreur ? theme::kRougeErreur : theme::kVertSucces);
  dernierBandeau = {texte, erreur, dureeMs};
}
