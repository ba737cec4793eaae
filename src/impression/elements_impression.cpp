#include "impression/elements_impression.h"

#include <QDialog>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

#include "ui/images.h"
#include "ui/libelle.h"
#include "ui/navigateur.h"

QLabel* grasImpression(const QString& texte, QWidget* parent) {
  auto* l = libelle::enveloppe(texte, parent);
  QFont f = l->font();
  f.setBold(true);
  l->setFont(f);
  return l;
}

QVBoxLayout* colonneSousBarreImpression(QWidget* ecran, const QString& nomRetour, const QString& titre) {
  auto* racine = new QVBoxLayout(ecran);
  racine->setContentsMargins(0, 0, 0, 0);
  racine->setSpacing(0);

  auto* barre = new QFrame(ecran);
  barre->setObjectName(QStringLiteral("barreTitre"));
  barre->setProperty("role", "barre");
  barre->setFixedHeight(52);
  auto* ligneBarre = new QHBoxLayout(barre);
  ligneBarre->setContentsMargins(8, 0, 12, 0);
  auto* retour = new QToolButton(barre);
  retour->setObjectName(nomRetour);
  retour->setText(QStringLiteral("←"));
  retour->setToolTip(QStringLiteral("Retour"));
  retour->setCursor(Qt::PointingHandCursor);
  QObject::connect(retour, &QToolButton::clicked, ecran, [ecran] {
    if (auto* nav = Navigateur::de(ecran); nav && nav->courant() == ecran) nav->back();
  });
  ligneBarre->addWidget(retour);
  auto* libelle = libelle::enveloppe(titre, barre, "titre");
  libelle->setWordWrap(false);
  ligneBarre->addWidget(libelle);
  ligneBarre->addStretch();
  // The light variant of the logo reads on the brand-coloured bar.
  const QPixmap logo = images::pixmap(QStringLiteral("assets/images/logomeruva_sombre.png"), QSize(40, 36),
                                      ecran->devicePixelRatioF());
  if (!logo.isNull()) {
    auto* l = new QLabel(barre);
    l->setPixmap(logo);
    ligneBarre->addWidget(l);
  }
  racine->addWidget(barre);
  return racine;
}

DefilementImpression defilementImpression(QWidget* parent) {
  auto* zone = new QScrollArea(parent);
  zone->setWidgetResizable(true);
  zone->setFrameShape(QFrame::NoFrame);
  auto* page = new QWidget;
  page->setProperty("role", "transparent");
  return {zone, page};
}

QPushButton* piedDialogueImpression(QDialog* dialogue, QWidget* parent, QBoxLayout* colonne,
                                    const QString& nomAnnuler, const QString& texteAction,
                                    const QString& nomAction) {
  auto* ligne = new QHBoxLayout;
  ligne->addStretch();
  auto* annuler = new QPushButton(QStringLiteral("Annuler"), parent);
  annuler->setObjectName(nomAnnuler);
  annuler->setProperty("role", "discret");
  auto* action = new QPushButton(texteAction, parent);
  action->setObjectName(nomAction);
  action->setProperty("role", "primaire");
  QObject::connect(annuler, &QPushButton::clicked, dialogue, &QDialog::reject);
  QObject::connect(action, &QPushButton::clicked, dialogue, &QDialog::accept);
  ligne->addWidget(annuler);
  ligne->addWidget(action);
  colonne->addLayout(ligne);
  return action;
}

CartePortImpression cartePortImpression(QWidget* parent, const QString& port, IconeImprimante icone,
                                        const QString& titre, const QString& sousTitre,
                                        const QString& texteInstaller, bool actif) {
  auto* carte = new QFrame(parent);
  carte->setObjectName(QStringLiteral("port_") + port);
  carte->setProperty("role", "etat");
  carte->setProperty("genre", "attention");
  auto* ligne = new QHBoxLayout(carte);
  ligne->setContentsMargins(14, 10, 12, 10);
  ligne->setSpacing(12);
  ligne->addWidget(new IconeCarte(icone, TeinteIcone::orange, carte));
  auto* textes = new QVBoxLayout;
  textes->setSpacing(2);
  auto* libelle = grasImpression(titre, carte);
  libelle->setObjectName(QStringLiteral("titrePort"));
  textes->addWidget(libelle);
  auto* sous = libelle::enveloppe(sousTitre, carte, "discret");
  textes->addWidget(sous);
  ligne->addLayout(textes, 1);
  auto* installer = new QPushButton(texteInstaller, carte);
  installer->setObjectName(QStringLiteral("boutonInstaller"));
  installer->setProperty("role", "primaire");
  installer->setEnabled(actif);
  ligne->addWidget(installer);
  return {carte, sous, installer};
}

CarteImprimanteImpression carteImprimanteImpression(QWidget* parent, const QString& nom,
                                                    IconeImprimante icone, TeinteIcone teinte,
                                                    const QString& sousTitre, bool actif) {
  auto* carte = new QFrame(parent);
  carte->setObjectName(QStringLiteral("carte_") + nom);
  carte->setProperty("role", "carte");
  auto* col = new QVBoxLayout(carte);
  col->setContentsMargins(14, 10, 10, 10);
  col->setSpacing(8);
  auto* haut = new QHBoxLayout;
  haut->setSpacing(12);
  haut->addWidget(new IconeCarte(icone, teinte, carte));
  auto* textes = new QVBoxLayout;
  textes->setSpacing(2);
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
  haut->addWidget(retirer, 0, Qt::AlignTop);
  col->addLayout(haut);
  return {carte, col, retirer};
}
