/*
 * Builds the modal offer to go offline and returns while it is still open. Refusing merely closes
 * it; accepting closes it and then runs the caller's callback, which does the actual switch.
 */
#include "sync/bascule_hors_ligne_dialog.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include "ui/bouton.h"
#include "ui/clavier.h"
#include "ui/defilement.h"
#include "ui/disposition.h"
#include "ui/theme.h"
#include "ui/voile.h"

QDialog* ouvrirDialogueBasculeHorsLigne(QWidget* ecran, std::function<void()> basculer) {
  auto* d = new QDialog(ecran->window());
  d->setObjectName(QStringLiteral("dialogueBasculeHorsLigne"));
  // The dialog frees itself once closed, so the returned pointer must not be used past that
  // moment.
  d->setAttribute(Qt::WA_DeleteOnClose);
  const QString titre = QStringLiteral("Connexion internet interrompue");
  d->setWindowTitle(titre);
  d->setModal(true);
  d->setMinimumWidth(440);
  auto* l = disposition::colonne(d, {22, 20, 22, 16}, 14);
  auto* t = new QLabel(titre, d);
  t->setProperty("role", "titre");
  l->addWidget(t);
  // Created without a parent: setWidget below hands it to the scroll area, which then owns it.
  auto* corps = new QLabel(QStringLiteral(
      "Le serveur est injoignable pour le moment.\n\nBonne nouvelle : vos données sont déjà copiées "
      "sur cet appareil (miroir automatique). Vous pouvez basculer en mode HORS LIGNE et continuer à "
      "travailler normalement — tout sera renvoyé en ligne automatiquement dès le retour de la "
      "connexion."));
  corps->setObjectName(QStringLiteral("texte"));
  corps->setTextFormat(Qt::PlainText);
  corps->setWordWrap(true);
  auto* defile = defilement::zone(d);
  defile->setWidget(corps);
  defile->setMinimumHeight(150);
  l->addWidget(defile, 1);
  auto* rangee = new QHBoxLayout;
  rangee->addStretch();
  auto* rester =
      bouton::simple(QStringLiteral("Rester en ligne"), d, "discret", QStringLiteral("boutonResterEnLigne"));
  QObject::connect(rester, &QPushButton::clicked, d, &QDialog::reject);
  auto* bascule = bouton::simple(QStringLiteral("Basculer hors ligne"), d, "primaire",
                                 QStringLiteral("boutonBasculerHorsLigne"));
  bascule->setDefault(true);
  // The dialog closes before the callback runs, so a notice shown by the callback does not sit
  // behind a modal window. WA_DeleteOnClose deletes it later, from the event loop, so the
  // connection holding the callback is still there after accept().
  QObject::connect(bascule, &QPushButton::clicked, d, [d, basculer = std::move(basculer)] {
    d->accept();
    basculer();
  });
  rangee->addWidget(rester);
  rangee->addWidget(bascule);
  l->addLayout(rangee);
  clavier::premierFocus(d, bascule);
  poserVoile(d);
  d->open();
  return d;
}
