/*
 * Builds the two blocks at the foot of a stay sheet and hands back raw pointers to the widgets
 * that the sheet will fill or read. Nothing is computed here: the amounts are left for the caller
 * to write into the labels. The payment block links its mode list to the reference field, which
 * follows each change of mode.
 */
#include "secteurs/hotel/recap_paiement.h"

#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QVBoxLayout>
#include <algorithm>

#include "secteurs/hotel/elements_hotel.h"
#include "ui/carte.h"
#include "ui/champ_bordereau.h"
#include "ui/disposition.h"
#include "ui/surface.h"

namespace recapPaiement {

Recap recap(const QString& libelleAcompte, QWidget* parent) {
  Recap r{};
  r.boite = carte::cadre(parent, QStringLiteral("boiteRecap"));
  auto* lr = new QVBoxLayout(r.boite);
  lr->addWidget(
      elementsHotel::ligneRecap(QStringLiteral("Total à payer"), &r.total, "texteTotal", true, r.boite));
  r.ligneAcompte = elementsHotel::ligneRecap(libelleAcompte, &r.acompte, "texteAcompteRecap", false, r.boite);
  lr->addWidget(r.ligneAcompte);
  r.ligneReste = elementsHotel::ligneRecap(QStringLiteral("Reste à payer"), &r.reste, "texteReste", true,
                                           r.boite, "accent");
  lr->addWidget(r.ligneReste);
  return r;
}

Paiement paiement(const QString& libelle, const QStringList& modes, QWidget* parent) {
  Paiement p{};
  p.bloc = surface::fond(parent, "transparent");
  auto* lpa = disposition::colonne(p.bloc, {});
  p.mode = new QComboBox(p.bloc);
  p.mode->setObjectName(QStringLiteral("choixMode"));
  p.mode->addItems(modes);
  // `indexOf` gives -1 when Cash is not offered, which the maximum turns into 0, the first mode of
  // the list.
  p.mode->setCurrentIndex(std::max(0, int(modes.indexOf(QStringLiteral("Cash")))));
  lpa->addWidget(elementsHotel::avecLibelle(libelle, p.mode, p.bloc));
  p.bordereau = new ChampBordereau(true, true, p.bloc);
  p.bordereau->setObjectName(QStringLiteral("champBordereau"));
  // The first mode is passed by hand: the signal is connected further down, after the selection
  // was made, so it would not report it.
  p.bordereau->setMode(p.mode->currentText());
  lpa->addWidget(p.bordereau);
  QObject::connect(p.mode, &QComboBox::currentTextChanged, p.bordereau, &ChampBordereau::setMode);
  return p;
}

}  // namespace recapPaiement
