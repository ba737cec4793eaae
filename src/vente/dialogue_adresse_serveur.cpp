#include "vente/dialogue_adresse_serveur.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/preference.h"
#include "core/preferences_store.h"
#include "ui/avis.h"
#include "ui/bouton.h"
#include "ui/clavier.h"
#include "ui/disposition.h"
#include "ui/libelle.h"
#include "ui/saisie.h"

namespace dialogueAdresseServeur {

QDialog* nouveau(QWidget* ecran, Options o) {
  auto* d = new QDialog(ecran);
  d->setObjectName(QStringLiteral("dialogueServeur") + o.suffixe);
  d->setWindowTitle(QStringLiteral("Configuration du serveur"));
  d->setModal(true);
  d->setMinimumWidth(420);
  auto* l = disposition::colonne(d, {24, 20, 24, 16}, 12);
  l->addWidget(libelle::simple(QStringLiteral("Configuration du serveur"), d, "titre"));
  l->addWidget(libelle::simple(QStringLiteral("Veuillez entrer l'URL du serveur local:"), d));
  QLabel* exemple = nullptr;
  if (o.exemple) {
    exemple = libelle::simple(QStringLiteral("http://192.168.x.x:8080"), d, "discret");
    l->addWidget(exemple);
  }
  auto* champ = saisie::champ(d, QStringLiteral("adresseServeur") + o.suffixe,
                              QStringLiteral("http://192.168.x.x:8080"));
  champ->setText(preference::texte("server_url"));
  champ->setInputMethodHints(Qt::ImhUrlCharactersOnly);
  if (exemple) exemple->setBuddy(champ);
  l->addWidget(champ);
  auto* boutons = new QHBoxLayout;
  boutons->addStretch(1);
  auto* annuler =
      bouton::simple(QStringLiteral("Annuler"), d, "lien", QStringLiteral("annulerServeur") + o.suffixe);
  auto* enregistrer = bouton::simple(QStringLiteral("Enregistrer"), d, "primaire",
                                     QStringLiteral("enregistrerServeur") + o.suffixe);
  boutons->addWidget(annuler);
  boutons->addWidget(enregistrer);
  l->addLayout(boutons);
  QObject::connect(annuler, &QPushButton::clicked, d, &QDialog::reject);
  QObject::connect(enregistrer, &QPushButton::clicked, d, [d, champ, o] {
    // Stored as typed: the address is the user's, the client only refuses one that is not http(s).
    const QString texte = champ->text();
    if (texte.isEmpty()) {
      Avis::info(QStringLiteral("Veuillez entrer une URL valide"), 3000, d);
      return;
    }
    PreferencesStore::instance().setString(QStringLiteral("server_url"), texte);
    if (o.enregistree) o.enregistree(texte);
    d->accept();
    if (o.apres) o.apres(texte);
  });
  clavier::premierFocus(d, champ);
  clavier::actionPrincipale(d, enregistrer);
  return d;
}

}  // namespace dialogueAdresseServeur
