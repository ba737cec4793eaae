/*
 * Shows an e-mail address with its confirmed or unconfirmed state. A change takes one path:
 * `setEtat` stores the state, updates the labels and the button, then asks for a repaint, in which
 * `paintEvent` draws the coloured disc behind the badge. The confirm button only passes its click
 * on as a signal, so confirming is left to whoever listens.
 */
#include "profil/carte_email.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

#include "ui/bouton.h"
#include "ui/disposition.h"
#include "ui/police.h"
#include "ui/theme.h"

namespace {
const QColor kVertEmail{0x2E, 0x7D, 0x32};
const QColor kBleuEmail{0x15, 0x65, 0xC0};
}  // namespace

CarteEmail::CarteEmail(QWidget* parent) : QFrame(parent) {
  setObjectName(QStringLiteral("carteEmail"));
  setProperty("role", "carte");
  setAttribute(Qt::WA_StyledBackground);
  auto* l = disposition::ligne(this, {16, 12, 16, 12}, 14);
  _badge = new QLabel(this);
  _badge->setFixedSize(40, 40);
  _badge->setAlignment(Qt::AlignCenter);
  QFont fb = _badge->font();
  fb.setPixelSize(20);
  _badge->setFont(fb);
  l->addWidget(_badge);
  auto* colonne = disposition::colonne(2);
  auto* titre = new QLabel(QStringLiteral("Adresse email"), this);
  police::gras(titre);
  colonne->addWidget(titre);
  _adresse = new QLabel(this);
  _adresse->setObjectName(QStringLiteral("adresseEmail"));
  // Keeps an address that contains markup characters from being rendered as rich text.
  _adresse->setTextFormat(Qt::PlainText);
  // An explicit minimum replaces the one derived from the text, so a long address does not force
  // the card wide.
  _adresse->setMinimumWidth(60);
  colonne->addWidget(_adresse);
  _etat = new QLabel(this);
  _etat->setObjectName(QStringLiteral("etatEmail"));
  colonne->addWidget(_etat);
  l->addLayout(colonne, 1);
  _confirmer =
      bouton::simple(QStringLiteral("Confirmer"), this, "primaire", QStringLiteral("confirmerEmail"));
  l->addWidget(_confirmer);
  connect(_confirmer, &QPushButton::clicked, this, &CarteEmail::confirmer);
  // Comes last because it uses the labels and the button created above.
  setEtat(false, {});
}

void CarteEmail::setEtat(bool verifie, const QString& email) {
  _verifie = verifie;
  const QString a = email.isEmpty() ? QStringLiteral("—") : email;
  _adresse->setText(_adresse->fontMetrics().elidedText(a, Qt::ElideRight, 420));
  _adresse->setToolTip(email);
  _badge->setText(verifie ? QStringLiteral("✔") : QStringLiteral("✉"));
  _etat->setText(verifie ? QStringLiteral("✓ Confirmée") : QStringLiteral("⚠ Non confirmée"));
  theme::marquer(_etat, "role", verifie ? "succes" : "accent");
  _confirmer->setVisible(!verifie);
  update();
}

void CarteEmail::paintEvent(QPaintEvent* e) {
  QFrame::paintEvent(e);
  // The round badge in the state's colour.
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  QColor c = _verifie ? kVertEmail : kBleuEmail;
  if (theme::estSombre()) c = c.lighter(160);
  c.setAlpha(45);
  p.setPen(Qt::NoPen);
  p.setBrush(c);
  // A parent is painted before its children, so the disc lies under the badge's glyph. The badge
  // is a direct child, so its geometry is already in this widget's coordinates.
  p.drawEllipse(_badge->geometry());
}
