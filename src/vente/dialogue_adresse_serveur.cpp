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
#include "ui/clavier.h"
#include "ui/libelle.h"

namespace dialogueAdresseServeur {

QDialog* nouveau(QWidget* ecran, Options o) {
  auto* d = new QDialog(ecran);
  d->setObjectName(QStringLiteral("dialogueServeur") + o.suffixe);
  d->setWindowTitle(QStringLiteral("Configuration du serveur"));
  d->setModal(true);
  d->setMinimumWidth(420);
  auto* l = new QVBoxLayout(d);
  l->setContentsMargins(24, 20, 24, 16);
  l->setSpacing(12);
  l->addWidget(libelle::simple(QStringLiteral("Configuration du serveur"), d, "titre"));
  l->addWidget(libelle::simple(QStringLiteral("Veuillez entrer l'URL du serveur local:"), d));
  QLabel* exemple = nullptr;
  if (o.exemple) {
    exemple = libelle::simple(QStringLiteral("http://192.168.x.x:8080"), d, "discret");
    l->addWidget(exemple);
  }
  auto* champ = new QLineEdit(d);
  champ->setObjectName(QStringLiteral("adresseServeur") + o.suffixe);
  champ->setPlaceholderText(QStringLiteral("http://192.168.x.x:8080"));
  champ->setText(preference::texte("server_url"));
  champ->setInputMethodHints(Qt::ImhUrlCharactersOnly);
  if (exemple) exemple->setBuddy(champ);
  l->addWidget(champ);
  auto* boutons = new QHBoxLayout;
  boutons->addStretch(1);
  auto* annuler = new QPushButton(QStringLiteral("Annuler"), d);
  annuler->setObjectName(QStringLiteral("annulerServeur") + o.suffixe);
  annuler->setProperty("role", "lien");
  auto* enregistrer = new QPushButton(QStringLiteral("Enregistrer"), d);
  enregistrer->setObjectName(QStringLiteral("enregistrerServeur") + o.suffixe);
  enregistrer->setProperty("role", "primaire");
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
