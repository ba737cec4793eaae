/*
 * Builds the rows, cards and dialogs that settings screens fill in, and runs the dialogs as
 * coroutines. `dialogue` makes the empty frame and hands back its two columns, the caller fills
 * them, and `executer` then sizes, opens and awaits it. `confirmer` goes through all of these
 * steps for a yes or no question.
 */
#include "profil/elements_reglage.h"

#include <qcoro/qcorosignal.h>

#include <QCheckBox>
#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include "ui/bouton.h"
#include "ui/carte.h"
#include "ui/clavier.h"
#include "ui/defilement.h"
#include "ui/disposition.h"
#include "ui/libelle.h"
#include "ui/police.h"
#include "ui/surface.h"
#include "ui/voile.h"

namespace elementsReglage {

QLabel* aide(QWidget* parent, const QString& texte) { return libelle::enveloppe(texte, parent, "petit"); }

QCheckBox* ligneInterrupteur(QWidget* parent, QVBoxLayout* l, const QString& nom, const QString& titre,
                             const QString& texteAide, bool valeur) {
  auto* ligne = disposition::ligne(12);
  auto* textes = disposition::colonne(2);
  auto* t = libelle::enveloppe(titre, parent);
  textes->addWidget(t);
  if (!texteAide.isEmpty()) textes->addWidget(aide(parent, texteAide));
  ligne->addLayout(textes, 3);
  auto* s = new QCheckBox(parent);
  s->setObjectName(nom);
  s->setAccessibleName(titre);
  s->setChecked(valeur);
  t->setBuddy(s);
  ligne->addWidget(s, 1, Qt::AlignRight | Qt::AlignVCenter);
  l->addLayout(ligne);
  return s;
}

QWidget* carte(QWidget* parent, QVBoxLayout** colonne, const QString& titre) {
  // Before `::` the compiler looks only for namespaces and types, so this names the namespace
  // `carte` and not the function being defined.
  auto* c = carte::cadre(parent);
  c->setAttribute(Qt::WA_StyledBackground);
  auto* l = disposition::colonne(c, {14, 12, 14, 12}, 8);
  if (!titre.isEmpty()) {
    auto* t = new QLabel(titre, c);
    t->setProperty("role", "sous-titre");
    l->addWidget(t);
  }
  *colonne = l;
  return c;
}

// `corps` and `pied` are written without a test and must not be null.
QDialog* dialogue(QWidget* parent, const QString& nom, const QString& titre, QVBoxLayout** corps,
                  QVBoxLayout** pied, bool retourParDefaut) {
  auto* d = new QDialog(parent);
  d->setObjectName(nom);
  d->setWindowTitle(titre);
  d->setMinimumWidth(420);
  auto* l = disposition::colonne(d, {22, 20, 22, 16}, 12);
  auto* t = new QLabel(titre, d);
  t->setProperty("role", "titre");
  l->addWidget(t);
  auto* defile = defilement::zone(d);
  auto* contenu = surface::fond(nullptr, "transparent");
  auto* lc = disposition::colonne(contenu, {0, 0, 6, 0}, 10);
  defile->setWidget(contenu);
  l->addWidget(defile, 1);
  // Placed outside the scrolling zone, so the buttons stay in sight however long the body is.
  auto* bas = new QVBoxLayout;
  l->addLayout(bas);
  *corps = lc;
  *pied = bas;
  if (retourParDefaut) clavier::retour(d);
  return d;
}

QCoro::Task<int> executer(QDialog* dialogue) {
  // The dialog may be destroyed while the coroutine waits; the guarded pointer then becomes null
  // and the deletion below is skipped. The argument itself must not be null.
  QPointer<QDialog> d(dialogue);
  // The scrolling body asks for its content's height, up to most of the screen.
  if (auto* defile = d->findChild<QScrollArea*>(); defile && defile->widget()) {
    // Measured here because the body has been filled by now. A content 300 pixels high asks for
    // 304; one of 900 is held to 480 and scrolls.
    const int voulu = defile->widget()->sizeHint().height() + 4;
    defile->setMinimumHeight(qMin(voulu, 480));
  }
  poserVoile(d);
  d->open();
  // No event is handled between `open` and this wait, so a quick answer cannot be missed.
  const int r = co_await qCoro(d.data(), &QDialog::finished);
  // Deferred, as the dialog may still be in the middle of emitting `finished`. Callers must not
  // keep the pointer afterwards.
  if (d) d->deleteLater();
  co_return r;
}

// The texts are taken by value because a coroutine can outlive the caller's temporaries.
QCoro::Task<bool> confirmer(QWidget* parent, QString nom, QString titre, QList<Ligne> lignes, QString annuler,
                            QString accepter) {
  QVBoxLayout* corps = nullptr;
  QVBoxLayout* pied = nullptr;
  QDialog* d = dialogue(parent, nom, titre, &corps, &pied);
  int i = 0;
  for (const Ligne& ligne : lignes) {
    auto* t = libelle::enveloppe(ligne.texte, d, {}, nom + QStringLiteral("_ligne") + QString::number(i++));
    if (ligne.alerte) t->setProperty("role", "erreur");
    if (ligne.gras || ligne.alerte) {
      police::gras(t);
    }
    corps->addWidget(t);
  }
  corps->addStretch();
  auto* boutons = new QHBoxLayout;
  boutons->addStretch();
  auto* non = bouton::simple(annuler, d, "lien", nom + QStringLiteral("_annuler"));
  auto* oui = bouton::simple(accepter, d, "primaire", nom + QStringLiteral("_accepter"));
  QObject::connect(non, &QPushButton::clicked, d, &QDialog::reject);
  QObject::connect(oui, &QPushButton::clicked, d, &QDialog::accept);
  boutons->addWidget(non);
  boutons->addWidget(oui);
  pied->addLayout(boutons);
  clavier::premierFocus(d, non);
  // Closing the dialog or pressing Escape gives another code than `Accepted`, and so counts as a
  // refusal.
  co_return co_await executer(d) == QDialog::Accepted;
}

}  // namespace elementsReglage
