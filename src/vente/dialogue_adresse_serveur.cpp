/*
 * Builds the modal dialog where a client terminal enters the local server's address and, if
 * needed, a pairing code. Without a code, saving completes at once; with one, a background task
 * pairs first and completes the save only on success. Both paths end in the same closure, so the
 * address is stored and the callbacks run in one fixed order.
 */
#include "vente/dialogue_adresse_serveur.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <qcoro/qcorotask.h>
#include <QPointer>

#include "core/preference.h"
#include "core/preferences_store.h"
#include "core/taches.h"
#include "ui/avis.h"
#include "ui/bouton.h"
#include "ui/bouton_occupe.h"
#include "ui/clavier.h"
#include "ui/disposition.h"
#include "ui/libelle.h"
#include "ui/saisie.h"
#include "vente/ventes_client_service.h"

namespace dialogueAdresseServeur {

// The dialog belongs to `ecran` and is returned unopened; `o` is copied into the click handler, so
// the callbacks last as long as the dialog does.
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
  // Pairing is asked where the address is: the serving post answers only the devices paired with it.
  auto* texteCode =
      libelle::simple(reseauLocalClient::estAppaire()
                          ? QStringLiteral("Code d'appairage (seulement pour appairer de nouveau ce poste) :")
                          : QStringLiteral("Code d'appairage affiché sur le poste serveur :"),
                      d);
  l->addWidget(texteCode);
  auto* code = saisie::champ(d, QStringLiteral("codeAppairage") + o.suffixe, QStringLiteral("123456"));
  code->setInputMethodHints(Qt::ImhDigitsOnly);
  code->setMaxLength(12);
  texteCode->setBuddy(code);
  l->addWidget(code);
  auto* boutons = new QHBoxLayout;
  boutons->addStretch(1);
  auto* annuler =
      bouton::simple(QStringLiteral("Annuler"), d, "lien", QStringLiteral("annulerServeur") + o.suffixe);
  auto* enregistrer = bouton::regle(new BoutonOccupe(QStringLiteral("Enregistrer"), d), "primaire",
                                    QStringLiteral("enregistrerServeur") + o.suffixe);
  boutons->addWidget(annuler);
  boutons->addWidget(enregistrer);
  l->addLayout(boutons);
  QObject::connect(annuler, &QPushButton::clicked, d, &QDialog::reject);
  QObject::connect(enregistrer, &QPushButton::clicked, d, [d, champ, code, enregistrer, o] {
    // Stored as typed: the address is the user's, the client only refuses one that is not http(s).
    const QString texte = champ->text();
    if (texte.isEmpty()) {
      Avis::info(QStringLiteral("Veuillez entrer une URL valide"), 3000, d);
      return;
    }
    // Ignores a second click while pairing runs, which would otherwise start another pairing.
    if (enregistrer->estOccupe()) return;
    // Captures by copy because the pairing task calls it after the click handler has returned. The
    // preference is written before `enregistree` runs, so that callback can already read it;
    // `apres` runs once the dialog has been accepted.
    const auto fin = [d, texte, o] {
      PreferencesStore::instance().setString(QStringLiteral("server_url"), texte);
      if (o.enregistree) o.enregistree(texte);
      d->accept();
      if (o.apres) o.apres(texte);
    };
    const QString saisi = code->text().trimmed();
    // No code means no pairing: the address is saved straight away.
    if (saisi.isEmpty()) return fin();
    enregistrer->setOccupe(true);
    // The lambda captures nothing on purpose: a coroutine's parameters are copied into its frame,
    // while captures stay in the closure, a temporary that is gone after the first suspension.
    lancerTache(
        [](QPointer<QDialog> d, QPointer<BoutonOccupe> b, QString adresse, QString saisi,
           std::function<void()> fin) -> QCoro::Task<> {
          const QString echec = co_await reseauLocalClient::appairer(adresse, saisi);
          // The dialog may have been destroyed during the wait; nothing is stored then.
          if (!d) co_return;
          if (b) b->setOccupe(false);
          // An empty string means the pairing succeeded; otherwise it is the message to show, and
          // the dialog stays open for another try.
          if (!echec.isEmpty()) {
            Avis::erreur(echec, Avis::kDureeLongueMs, d);
            co_return;
          }
          // Shown on the parent, since the dialog closes in the next step.
          Avis::succes(QStringLiteral("Poste appairé au serveur local."), 3000, d->parentWidget());
          fin();
        }(d, enregistrer, texte, saisi, fin),
        QStringLiteral("Appairage au serveur local"));
  });
  clavier::premierFocus(d, champ);
  clavier::actionPrincipale(d, enregistrer);
  return d;
}

}  // namespace dialogueAdresseServeur
