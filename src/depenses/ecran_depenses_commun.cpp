/*
 * Builds the widgets that the expense pages and their entry sheets share. A page starts with
 * entete, which makes the root column, then passes that column to corps to get the one its content
 * goes into. Several functions hand back a second result through a pointer they write without
 * testing, so the caller must give a valid address. Widgets are attached to a Qt parent, which
 * deletes them, and carry object names by which they can be found.
 */
#include "depenses/ecran_depenses_commun.h"

#include <QDebug>
#include <QDialog>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QScrollArea>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include "core/erreur.h"
#include "depenses/elements_depenses.h"
#include "ui/anneau.h"
#include "ui/bouton.h"
#include "ui/bouton_occupe.h"
#include "ui/clavier.h"
#include "ui/clic_relache.h"
#include "ui/defilement.h"
#include "ui/disposition.h"
#include "ui/libelle.h"
#include "ui/navigateur.h"
#include "ui/saisie.h"
#include "ui/surface.h"
#include "ui/voile.h"

namespace ecranDepenses {

QLabel* etiquette(const QString& texte, QWidget* parent, const char* role) {
  return libelle::simple(texte, parent, role);
}

void versAccueil(QWidget* ecran) {
  // Does nothing when the widget has no navigator.
  if (auto* n = Navigateur::de(ecran)) n->replace(QStringLiteral("Dashboard"));
}

QVBoxLayout* entete(QWidget* ecran, const QString& titre, QLabel** sousTitre, QToolButton** menu,
                    const QString& nomMenu) {
  auto* racine = disposition::colonne(ecran, {}, 0);
  QHBoxLayout* droite = nullptr;
  QWidget* barre = elementsDepenses::barre(ecran, titre, sousTitre, &droite);
  racine->addWidget(barre);
  // The bar must contain a tool button named "retour": the result of findChild is used without a
  // test. With `ecran` as context, the connection ends with the page.
  QObject::connect(barre->findChild<QToolButton*>(QStringLiteral("retour")), &QToolButton::clicked, ecran,
                   [ecran] { versAccueil(ecran); });
  auto* b = bouton::outil(QStringLiteral("⋮"), QStringLiteral("Menu"), barre, QStringLiteral("menu"));
  b->setAccessibleName(QStringLiteral("Menu"));
  // The menu opens as soon as the button is pressed, with no action of the button's own.
  b->setPopupMode(QToolButton::InstantPopup);
  // setMenu does not take ownership, so the button is made the menu's parent to delete it.
  auto* m = new QMenu(b);
  m->setObjectName(nomMenu);
  b->setMenu(m);
  droite->addWidget(b);
  *menu = b;
  return racine;
}

// `racine` must already be set on a widget, since the body takes its parent from there. Calling
// this after entete puts the body under the bar.
QVBoxLayout* corps(QVBoxLayout* racine, int bas) {
  auto* c = new QWidget(racine->parentWidget());
  auto* col = disposition::colonne(c, {16, 12, 16, bas}, 10);
  racine->addWidget(c, 1);
  return col;
}

QLineEdit* champRecherche(QWidget* parent) {
  auto* r = saisie::champ(parent, QStringLiteral("recherche"), QStringLiteral("Rechercher..."));
  r->setClearButtonEnabled(true);
  return r;
}

// Two different things come back: the scroll area, to be placed in the page, and through `liste`
// the inner layout that receives the cards.
QWidget* listeDefilante(QWidget* parent, const QString& nom, const QMargins& marges, QVBoxLayout** liste) {
  auto* defile = defilement::zone(parent, nom);
  auto* contenu = surface::fond(defile, "transparent");
  *liste = new QVBoxLayout(contenu);
  (*liste)->setContentsMargins(marges);
  (*liste)->setSpacing(10);
  // The layout is in place before setWidget, as QScrollArea requires for the content to show.
  defile->setWidget(contenu);
  return defile;
}

void ajouterAttente(QStackedWidget* pile) {
  auto* attente = new QWidget(pile);
  auto* la = new QVBoxLayout(attente);
  la->addWidget(new Anneau(36, attente), 0, Qt::AlignCenter);
  pile->addWidget(attente);
  // Works once the page has been added: a stack can only show a widget it holds.
  pile->setCurrentWidget(attente);
}

void viderListe(QVBoxLayout* liste) {
  // takeAt removes the item and moves the rest up, so index 0 serves until the layout is empty. It
  // also hands the item over, hence the delete below, which does not delete the widget.
  while (QLayoutItem* it = liste->takeAt(0)) {
    if (QWidget* w = it->widget()) {
      w->hide();
      w->setParent(nullptr);
      // Deferred to the event loop, because the list may be emptied from a signal of one of its
      // own cards.
      w->deleteLater();
    }
    delete it;
  }
}

QWidget* voileEnvoi(QWidget* ecran) {
  QWidget* v = creerVoileOccupe(ecran);
  v->setObjectName(QStringLiteral("envoiEnCours"));
  return v;
}

void raccourcis(QWidget* ecran, QWidget* premier, QPushButton* ajouter) {
  clavier::premierFocus(ecran, premier);
  clavier::actionPrincipale(ecran, ajouter);
  clavier::retour(ecran, [ecran] { versAccueil(ecran); });
}

void placerFlottants(QWidget* ecran, QPushButton* ajouter, QWidget* voile) {
  // Fixed coordinates, to be computed again at each resize: a 56 by 56 button on a 400 by 700 page
  // goes to 320, 620, which leaves 24 pixels on each side.
  ajouter->move(ecran->width() - ajouter->width() - 24, ecran->height() - ajouter->height() - 24);
  ajouter->raise();
  // A hidden layer is not resized, so this must run again once it is shown.
  if (voile && voile->isVisible()) voile->setGeometry(ecran->rect());
}

// The dialog is neither shown nor deleted here. Fields go into `champs`, which scrolls, while
// `boutons` stays visible below it.
QDialog* dialogue(QWidget* parent, const char* nom, const QString& titre, int largeurMin,
                  QVBoxLayout** champs, QHBoxLayout** boutons) {
  auto* d = new QDialog(parent);
  d->setObjectName(QLatin1String(nom));
  d->setWindowTitle(titre);
  d->setMinimumWidth(largeurMin);
  auto* l = new QVBoxLayout(d);
  l->addWidget(libelle::simple(titre, d, "sous-titre"));
  auto* defile = defilement::zone(d);
  auto* contenu = surface::fond(defile, "transparent");
  *champs = new QVBoxLayout(contenu);
  (*champs)->setContentsMargins(0, 0, 0, 0);
  (*champs)->setSpacing(4);
  defile->setWidget(contenu);
  l->addWidget(defile, 1);
  *boutons = new QHBoxLayout;
  (*boutons)->addStretch();
  l->addLayout(*boutons);
  return d;
}

QLineEdit* champ(QVBoxLayout* champs, const QString& libelle, const char* nom) {
  // The column must already be set on a widget, which becomes the parent of the field and its
  // label.
  QWidget* parent = champs->parentWidget();
  auto* e = new QLineEdit(parent);
  e->setObjectName(QLatin1String(nom));
  auto* lib = new QLabel(libelle, parent);
  // If the label has an "&" shortcut, it moves the focus to the field.
  lib->setBuddy(e);
  champs->addWidget(lib);
  champs->addWidget(e);
  champs->addSpacing(6);
  return e;
}

QPushButton* bouton(QHBoxLayout* boutons, const QString& texte, const char* nom, const char* role) {
  // Created without a parent: adding it to the row gives it the row's widget as parent.
  auto* b = new QPushButton(texte);
  b->setObjectName(QLatin1String(nom));
  b->setProperty("role", role);
  boutons->addWidget(b);
  return b;
}

void ouvrirAuClic(QLineEdit* champ, std::function<void()> action) {
  clicRelache::installer(champ, std::move(action));
}

void boutonRenouveler(QLineEdit* numero, std::function<QString()> nouveau) {
  auto* renouveler = bouton::outil(QStringLiteral("⟳"), QStringLiteral("Nouveau numéro"),
                                   numero->parentWidget(), QStringLiteral("renouvelerNumero"));
  renouveler->setAccessibleName(QStringLiteral("Nouveau numéro"));
  // The field's parent must already have a layout; the button goes at its end, so it sits beside
  // the field when that layout is a row.
  numero->parentWidget()->layout()->addWidget(renouveler);
  // The generator is called at each click and its result replaces whatever was typed. The
  // connection ends with the field.
  QObject::connect(renouveler, &QToolButton::clicked, numero,
                   [numero, nouveau = std::move(nouveau)] { numero->setText(nouveau()); });
}

BoutonOccupe* boutonEnregistrer(QVBoxLayout* col, const QString& texte) {
  auto* b =
      bouton::regle(new BoutonOccupe(texte, col->parentWidget()), "primaire", QStringLiteral("enregistrer"));
  // Otherwise Enter in a field of a dialog could press this button and save too early.
  b->setAutoDefault(false);
  col->addWidget(b);
  return b;
}

void signalerErreur(QWidget* ecran, const std::exception& e) {
  const QString t = QStringLiteral("Erreur: ") + texteErreur(e);
  qInfo().noquote() << t;
  // A null page is accepted: the error then goes to the console alone.
  if (ecran) elementsDepenses::erreur(ecran, t);
}

}  // namespace ecranDepenses
