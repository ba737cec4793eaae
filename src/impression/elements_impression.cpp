/*
 * Builds the widgets that the printer screens and dialogs share: a bold label, the top bar with
 * its back arrow, a scroll area with its page, a dialog foot and two kinds of printer card. The
 * functions keep no state: they create widgets and give back pointers to the parts the caller
 * still has to fill, change or connect. Only the back arrow and the dialog foot come with their
 * clicks wired. The install and remove buttons of the cards are returned unconnected, so the
 * caller must connect them.
 */
#include "impression/elements_impression.h"

#include <QDialog>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

#include "ui/bouton.h"
#include "ui/carte.h"
#include "ui/defilement.h"
#include "ui/disposition.h"
#include "ui/images.h"
#include "ui/libelle.h"
#include "ui/navigateur.h"
#include "ui/police.h"
#include "ui/surface.h"

QLabel* grasImpression(const QString& texte, QWidget* parent) {
  auto* l = libelle::enveloppe(texte, parent);
  police::gras(l);
  return l;
}

// The returned layout already holds the bar, so whatever the caller adds to it lands below.
QVBoxLayout* colonneSousBarreImpression(QWidget* ecran, const QString& nomRetour, const QString& titre) {
  auto* racine = disposition::colonne(ecran, {}, 0);

  auto* barre = surface::cadre(ecran, "barre", QStringLiteral("barreTitre"));
  barre->setFixedHeight(52);
  auto* ligneBarre = disposition::ligne(barre, {8, 0, 12, 0});
  auto* retour = bouton::outil(QStringLiteral("←"), QStringLiteral("Retour"), barre, nomRetour);
  retour->setCursor(Qt::PointingHandCursor);
  // The arrow acts only while this screen is the navigator's current one, so a click that comes
  // late cannot close another screen. With ecran as context object, Qt drops the connection when
  // the screen dies and the captured pointer is not used after that.
  QObject::connect(retour, &QToolButton::clicked, ecran, [ecran] {
    if (auto* nav = Navigateur::de(ecran); nav && nav->courant() == ecran) nav->back();
  });
  ligneBarre->addWidget(retour);
  auto* libelle = libelle::enveloppe(titre, barre, "titre");
  // The bar has a fixed height of 52 pixels, so the title has to stay on one line.
  libelle->setWordWrap(false);
  ligneBarre->addWidget(libelle);
  ligneBarre->addStretch();
  // The light variant of the logo reads on the brand-coloured bar.
  const QPixmap logo = images::pixmap(QStringLiteral("assets/images/logomeruva_sombre.png"), QSize(40, 36),
                                      ecran->devicePixelRatioF());
  // A null pixmap means the image could not be loaded; the bar then simply has no logo.
  if (!logo.isNull()) {
    auto* l = new QLabel(barre);
    l->setPixmap(logo);
    ligneBarre->addWidget(l);
  }
  racine->addWidget(barre);
  return racine;
}

DefilementImpression defilementImpression(QWidget* parent) {
  auto* zone = defilement::zone(parent);
  // The page has no parent, so nothing owns it until the caller passes it to
  // QScrollArea::setWidget, which takes ownership.
  auto* page = surface::fond(nullptr, "transparent");
  return {zone, page};
}

QPushButton* piedDialogueImpression(QDialog* dialogue, QWidget* parent, QBoxLayout* colonne,
                                    const QString& nomAnnuler, const QString& texteAction,
                                    const QString& nomAction) {
  auto* ligne = new QHBoxLayout;
  ligne->addStretch();
  auto* annuler = bouton::simple(QStringLiteral("Annuler"), parent, "discret", nomAnnuler);
  auto* action = bouton::simple(texteAction, parent, "primaire", nomAction);
  // The answer is the dialog's result: Rejected for Annuler, Accepted for the main action. Qt runs
  // slots in the order they were connected, so a slot the caller adds to the returned button runs
  // after accept.
  QObject::connect(annuler, &QPushButton::clicked, dialogue, &QDialog::reject);
  QObject::connect(action, &QPushButton::clicked, dialogue, &QDialog::accept);
  ligne->addWidget(annuler);
  ligne->addWidget(action);
  // The row was created without a parent; colonne takes ownership of it here.
  colonne->addLayout(ligne);
  return action;
}

CartePortImpression cartePortImpression(QWidget* parent, const QString& port, IconeImprimante icone,
                                        const QString& titre, const QString& sousTitre,
                                        const QString& texteInstaller, bool actif) {
  // The port is part of the object name, so one card can be found among several: USB001 gives
  // port_USB001.
  auto* carte = surface::cadre(parent, "etat", QStringLiteral("port_") + port);
  carte->setProperty("genre", "attention");
  auto* ligne = disposition::ligne(carte, {14, 10, 12, 10}, 12);
  ligne->addWidget(new IconeCarte(icone, TeinteIcone::orange, carte));
  auto* textes = disposition::colonne(2);
  auto* libelle = grasImpression(titre, carte);
  libelle->setObjectName(QStringLiteral("titrePort"));
  textes->addWidget(libelle);
  auto* sous = libelle::enveloppe(sousTitre, carte, "discret");
  textes->addWidget(sous);
  // The stretch of 1 gives the texts all the spare width and keeps the button at the right edge.
  ligne->addLayout(textes, 1);
  auto* installer = bouton::simple(texteInstaller, carte, "primaire", QStringLiteral("boutonInstaller"));
  installer->setEnabled(actif);
  ligne->addWidget(installer);
  // The subtitle and button are returned so that the caller can update them without building the
  // card again.
  return {carte, sous, installer};
}

CarteImprimanteImpression carteImprimanteImpression(QWidget* parent, const QString& nom,
                                                    IconeImprimante icone, TeinteIcone teinte,
                                                    const QString& sousTitre, bool actif) {
  auto* carte = carte::cadre(parent, QStringLiteral("carte_") + nom);
  auto* col = disposition::colonne(carte, {14, 10, 10, 10}, 8);
  auto* haut = disposition::ligne(12);
  haut->addWidget(new IconeCarte(icone, teinte, carte));
  auto* textes = disposition::colonne(2);
  textes->addWidget(grasImpression(nom, carte));
  auto* sous = libelle::enveloppe(sousTitre, carte, "petit");
  sous->setObjectName(QStringLiteral("sousTitreCarte"));
  textes->addWidget(sous);
  haut->addLayout(textes, 1);
  auto* retirer = new QToolButton(carte);
  retirer->setObjectName(QStringLiteral("boutonRetirer"));
  retirer->setToolTip(QStringLiteral("Retirer"));
  retirer->setIcon(iconeImprimante(IconeImprimante::retirer));
  retirer->setIconSize(QSize(20, 20));
  retirer->setAutoRaise(true);
  retirer->setEnabled(actif);
  // Aligned to the top, the button stays in the corner when a long subtitle makes the row taller.
  haut->addWidget(retirer, 0, Qt::AlignTop);
  col->addLayout(haut);
  return {carte, col, retirer};
}
