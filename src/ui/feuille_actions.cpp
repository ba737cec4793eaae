/*
 * Builds a sheet with one button per action, opens it under a veil and returns at once. Closing it
 * by any route emits `finished`, which schedules its deletion, so the returned pointer must not be
 * kept past that.
 */
#include "ui/feuille_actions.h"

#include <QDialog>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "ui/bouton.h"
#include "ui/clavier.h"
#include "ui/libelle.h"
#include "ui/police.h"
#include "ui/voile.h"

QDialog* ouvrirFeuilleActions(QWidget* ecran, const FeuilleActions& feuille) {
  auto* d = new QDialog(ecran->window());
  d->setObjectName(feuille.nom);
  d->setWindowTitle(feuille.titre);
  d->setMinimumWidth(340);
  auto* l = new QVBoxLayout(d);
  l->setSpacing(10);
  auto* titre = libelle::enveloppe(feuille.titre, d, "sous-titre", QStringLiteral("titreDialogue"));
  police::gras(titre);
  l->addWidget(titre);
  l->addWidget(libelle::enveloppe(feuille.texte, d, {}, QStringLiteral("texteDialogue")));
  clavier::retour(d);
  for (const ActionFeuille& a : feuille.actions) {
    auto* b = bouton::simple(a.libelle, d, a.role, QString::fromLatin1(a.nom));
    b->setMinimumHeight(44);
    l->addWidget(b);
    // The callback is copied into the lambda because `feuille` is only a reference and may be gone
    // by the time of the click.
    if (a.faire)
      QObject::connect(b, &QPushButton::clicked, d, [d, faire = a.faire] {
        d->accept();
        faire();
      });
    else
      QObject::connect(b, &QPushButton::clicked, d, &QDialog::reject);
  }
  QObject::connect(d, &QDialog::finished, d, &QObject::deleteLater);
  poserVoile(d);
  d->open();
  return d;
}
