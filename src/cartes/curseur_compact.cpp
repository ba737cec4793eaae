/*
 * Links an integer slider to a range of decimal values and shows the current one as text. A user's
 * move goes from step to value, then to the label and the callback; a value set by code goes the
 * other way and stays silent.
 */
#include "cartes/curseur_compact.h"
#include "ui/disposition.h"
#include "ui/police.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QSignalBlocker>
#include <QSlider>
#include <algorithm>
#include <cmath>

namespace cartes {
// With min 0.5, max 1.5 and 20 steps, step 10 gives 1.0. `pas` must not be zero.
double PasCurseur::valeur(int i) const {
  const double brut = min + std::clamp(i, 0, pas) * (max - min) / pas;
  return std::round(brut * 100.0) / 100.0;
}

int PasCurseur::indice(double v) const {
  // On that grid 1.03 falls at 10.6 and so on step 11, worth 1.05. `max` must be above `min`.
  const double borne = std::clamp(v, min, max);
  return std::clamp(int(std::lround((borne - min) * pas / (max - min))), 0, pas);
}

int pourcent(double facteur) { return int(std::lround(facteur * 100.0)); }
}  // namespace cartes

CurseurCompact::CurseurCompact(const QString& libelle, cartes::PasCurseur pas, Texte texte,
                               Changement changement, QWidget* parent)
    : QWidget(parent), _pas(pas), _texte(std::move(texte)) {
  auto* l = disposition::ligne(this, {}, 6);
  auto* etiquette = new QLabel(libelle, this);
  etiquette->setFixedWidth(92);
  QFont petite = etiquette->font();
  petite.setPointSizeF(petite.pointSizeF() * 0.9);
  etiquette->setFont(petite);
  _curseur = new QSlider(Qt::Horizontal, this);
  _curseur->setRange(0, pas.pas);
  _curseur->setPageStep(1);
  _valeur = new QLabel(this);
  _valeur->setFixedWidth(40);
  _valeur->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  police::gras(_valeur);
  l->addWidget(etiquette);
  l->addWidget(_curseur, 1);
  l->addWidget(_valeur);
  connect(_curseur, &QSlider::valueChanged, this, [this, changement = std::move(changement)](int i) {
    const double v = _pas.valeur(i);
    _valeur->setText(_texte(v));
    if (changement) changement(v);
  });
}

void CurseurCompact::afficher(double valeur) {
  // Blocking the signal also skips the slot that writes the label, hence the text set by hand
  // below, from the value before any limiting.
  const QSignalBlocker bloque(_curseur);
  _curseur->setValue(_pas.indice(valeur));
  _valeur->setText(_texte(valeur));
}
