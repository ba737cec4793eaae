/*
 * Builds the parts the tax screens share and runs their imports and exports. The layer, the search
 * field and the page stack are created once by a screen, while occuper and placerAjouter are
 * called again whenever the state or the size changes. transferer drives a whole run through the
 * callbacks of its Transfert: busy on, the work, the optional reload, the toast, busy off. The
 * screen may be destroyed while a run waits, so transferer tests its QPointer again after each
 * wait.
 */
#include "secteurs/taxes/ecran_taxes.h"

#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QStackedWidget>
#include <QVBoxLayout>

#include "core/erreur.h"
#include "ui/anneau.h"
#include "ui/avis.h"
#include "ui/carte.h"
#include "ui/disposition.h"
#include "ui/saisie.h"
#include "ui/voile.h"

namespace ecranTaxes {
QWidget* voile(QWidget* couvert, const QString& nom) {
  QWidget* v = creerVoileOccupe(couvert);
  v->setObjectName(nom);
  // Must come before the card is filled, or findChild could return the ring added to the card
  // below.
  if (auto* seul = v->findChild<Anneau*>()) seul->hide();
  auto* carte = carte::cadre(v);
  auto* dansCarte = disposition::colonne(carte, {28, 20, 28, 20});
  dansCarte->addWidget(new Anneau(36, carte), 0, Qt::AlignHCenter);
  dansCarte->addWidget(new QLabel(QStringLiteral("Veuillez patienter..."), carte), 0, Qt::AlignHCenter);
  // The cast is unchecked: it relies on creerVoileOccupe giving the layer a QVBoxLayout.
  static_cast<QVBoxLayout*>(v->layout())->addWidget(carte, 0, Qt::AlignCenter);
  return v;
}

void occuper(QWidget* voile, QWidget* ajouter, bool oui) {
  // Sized at each call, as the parent may have been resized while the layer was hidden.
  voile->setGeometry(voile->parentWidget()->rect());
  voile->setVisible(oui);
  if (oui) voile->raise();
  if (ajouter) ajouter->raise();
}

void placerAjouter(QWidget* ajouter, const QWidget* ecran) {
  ajouter->adjustSize();
  // A 56 x 56 button on a 400 x 700 screen lands at (324, 624), 20 px from both edges.
  ajouter->move(ecran->width() - ajouter->width() - 20, ecran->height() - ajouter->height() - 20);
  ajouter->raise();
}

QLineEdit* recherche(QWidget* corps, const QString& indication) {
  auto* r = saisie::champ(corps, QStringLiteral("recherche"), indication);
  r->setClearButtonEnabled(true);
  return r;
}

QStackedWidget* pile(QWidget* corps) {
  auto* p = new QStackedWidget(corps);
  auto* attente = new QWidget(p);
  (new QVBoxLayout(attente))->addWidget(new Anneau(36, attente), 0, Qt::AlignCenter);
  p->addWidget(attente);
  return p;
}

QCoro::Task<> transferer(QPointer<QWidget> ecran, bool enLigne, Transfert t) {
  if (!ecran) co_return;
  if (enLigne) {
    Avis::succes(t.dejaEnLigne, Avis::kDureeCourteMs, ecran->window());
    co_return;
  }
  t.occuper(true);
  try {
    const int n = co_await t.faire();
    // An export leaves relire empty, and calling an empty std::function would throw. A reload that
    // fails ends in the catch, so its error is told instead of the count.
    if (ecran && t.relire) co_await t.relire();
    if (ecran) Avis::succes(QString::number(n) + t.mots, Avis::kDureeCourteMs, ecran->window());
  } catch (const std::exception& e) {
    if (ecran) Avis::erreur(t.prefixeErreur + texteErreur(e), Avis::kDureeCourteMs, ecran->window());
  }
  // Reached after success and after a caught failure alike, so the layer does not stay up over a
  // living screen.
  if (ecran) t.occuper(false);
}
}  // namespace ecranTaxes
