/*
 * Switches a push button between its label and a waiting state with a ring beside the text.
 * setOccupe saves the enabled state on the way in and restores it with the label on the way out.
 * The size hint allows for the waiting text in advance, and a resize places the ring again.
 */
#include "ui/bouton_occupe.h"

#include <QFontMetrics>

#include "ui/anneau.h"

const QString BoutonOccupe::kTexteAttente = QStringLiteral("Veuillez patienter…");

BoutonOccupe::BoutonOccupe(const QString& texte, QWidget* parent)
    : QPushButton(texte, parent), _libelle(texte), _anneau(new Anneau(16, this)) {
  _anneau->setEpaisseur(2);
  _anneau->hide();
}

void BoutonOccupe::setLibelle(const QString& texte) {
  _libelle = texte;
  if (!_occupe) setText(texte);
}

void BoutonOccupe::setOccupe(bool occupe) {
  // A second true must stop here: it would save the disabled state as the one to restore.
  if (occupe == _occupe) return;
  _occupe = occupe;
  if (occupe) {
    _activeAvant = isEnabled();
    setEnabled(false);
    // Room on the left of the centred text for the ring.
    setText(QStringLiteral("      ") + _attente);
    _anneau->setCouleur(palette().color(QPalette::Disabled, QPalette::ButtonText));
    // Placed after setText, because the position is measured from the text now shown.
    placerAnneau();
    _anneau->show();
  } else {
    _anneau->hide();
    setText(_libelle);
    setEnabled(_activeAvant);
  }
}

QSize BoutonOccupe::sizeHint() const {
  QSize s = QPushButton::sizeHint();
  const QFontMetrics fm(font());
  const int attente = fm.horizontalAdvance(QStringLiteral("      ") + _attente) + 32;
  return {qMax(s.width(), attente), s.height()};
}

void BoutonOccupe::resizeEvent(QResizeEvent* e) {
  QPushButton::resizeEvent(e);
  placerAnneau();
}

void BoutonOccupe::placerAnneau() {
  const QFontMetrics fm(font());
  const int largeurTexte = fm.horizontalAdvance(text());
  // A 200 px button with 120 px of text puts the ring at 38; a tight fit stops at 6.
  const int x = qMax(6, (width() - largeurTexte) / 2 - 2);
  _anneau->move(x, (height() - _anneau->height()) / 2);
}
