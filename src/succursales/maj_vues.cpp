/*
 * Shows the user what AppUpdateService reports and carries the answers back. raccorderVuesMaj ties
 * the service's signals to the floating banner and to the restart dialog, while confirmationMaj
 * wraps the other dialog as the callback the service awaits before installing. Both dialogs are
 * built by attendreDialogueMaj and reduce its button index to yes or no. The banner follows the
 * service's state: it is created on request and removed once bandeau() is empty.
 */
#include "succursales/maj_vues.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>
#include <memory>

#include "core/horloge.h"
#include "core/taches.h"
#include "succursales/app_update_service.h"
#include "ui/bouton.h"
#include "ui/clavier.h"
#include "ui/dialogue_date.h"
#include "ui/disposition.h"
#include "ui/libelle.h"
#include "ui/navigateur.h"
#include "ui/surcouche.h"

namespace {

QPushButton* boutonMaj(const QString& texte, const QString& nom, const char* role, QWidget* parent) {
  auto* b = bouton::simple(texte, parent, QString::fromLatin1(role), nom);
  return b;
}

// A modal dialog awaited without a nested event loop; gives the index of the button pressed, -1
// when closed otherwise.
QCoro::Task<int> attendreDialogueMaj(QPointer<QWidget> parent, QString nom, QString titre, QStringList lignes,
                                     QStringList boutons) {
  // The parent may have been destroyed before the dialog opens; that counts as closed without an
  // answer.
  if (!parent) co_return -1;
  QPointer<QDialog> d = new QDialog(parent->window());
  d->setObjectName(nom);
  d->setWindowTitle(titre);
  d->setModal(true);
  d->setMinimumWidth(420);
  auto* l = disposition::colonne(d, {24, 20, 24, 16}, 12);
  auto* t = libelle::enveloppe(titre, d, "titre");
  l->addWidget(t);
  for (const QString& ligne : lignes) l->addWidget(libelle::enveloppe(ligne, d));
  auto* rangee = new QHBoxLayout;
  rangee->addStretch();
  // Shared between the click handlers and this coroutine, so the answer can be read after the wait
  // whatever became of the dialog. It stays -1 unless a button is pressed.
  auto choix = std::make_shared<int>(-1);
  QPushButton* dernier = nullptr;
  // The order of the labels carries meaning: the last one is styled as primary, takes the first
  // focus and becomes the main action, and its position is the index returned.
  for (int i = 0; i < boutons.size(); ++i) {
    auto* b = boutonMaj(boutons[i], QStringLiteral("bouton%1").arg(i),
                        i + 1 == boutons.size() ? "primaire" : "discret", d);
    QObject::connect(b, &QPushButton::clicked, d, [d, choix, i] {
      *choix = i;
      d->accept();
    });
    rangee->addWidget(b);
    dernier = b;
  }
  l->addLayout(rangee);
  clavier::retour(d);
  if (dernier) {
    clavier::actionPrincipale(d, dernier);
    clavier::premierFocus(d, dernier);
  }
  co_await dialogueDate::attendre(d);
  co_return *choix;
}

}  // namespace

QCoro::Task<bool> dialogueConfirmationMaj(QPointer<QWidget> parent, VersionDistante distante) {
  QString ligne = QStringLiteral("Version ") + distante.version + QStringLiteral(" (build ") +
                  QString::number(distante.build) + QLatin1Char(')');
  // The size is left out when the service gives none (0).
  if (distante.taille >= 1) ligne += QStringLiteral(" · ") + distante.tailleLisible();
  QStringList lignes;
  lignes << ligne
         << QStringLiteral(
                "Le téléchargement se fait en arrière-plan : vous pouvez continuer à travailler pendant "
                "ce temps.")
         << QStringLiteral(
                "⚠ À la fin, MERUVA se fermera quelques secondes pour installer la nouvelle version, puis "
                "se rouvrira. Terminez et enregistrez vos opérations en cours.")
         << QStringLiteral(
                "🛡 Toutes vos données restent en place : ventes, stock, clients et réglages ne sont pas "
                "touchés.");
  QStringList boutons;
  boutons << QStringLiteral("Plus tard") << QStringLiteral("Télécharger et installer");
  const int c =
      co_await attendreDialogueMaj(parent, QStringLiteral("DialogueConfirmationMaj"),
                                   QStringLiteral("Installer la mise à jour maintenant ?"), lignes, boutons);
  // Only the second button agrees; "Plus tard" (0) and a dialog closed otherwise (-1) both
  // decline. Reordering the labels means changing this index.
  co_return c == 1;
}

QCoro::Task<bool> dialogueMajInstallee(QPointer<QWidget> parent, QString version, QString build) {
  QStringList lignes;
  lignes << QStringLiteral("MERUVA est maintenant en version ") + version + QStringLiteral(" (build ") +
                build + QStringLiteral(").")
         << QStringLiteral(
                "🛡 Vos données sont intactes : ventes, stock, clients et réglages ont été conservés.")
         << QStringLiteral(
                "↻ Redémarrez l'ordinateur pour appliquer pleinement la mise à jour (bibliothèques "
                "système et impression). Vous pouvez le faire maintenant ou plus tard.");
  QStringList boutons;
  boutons << QStringLiteral("Plus tard") << QStringLiteral("Redémarrer maintenant");
  const int c = co_await attendreDialogueMaj(parent, QStringLiteral("DialogueMajInstallee"),
                                             QStringLiteral("✔ Mise à jour installée"), lignes, boutons);
  co_return c == 1;
}

namespace {
// Empties itself if the banner is destroyed elsewhere, so a later request builds a new one rather
// than using a dead widget.
QPointer<QWidget>& entreeBandeauMaj() {
  static QPointer<QWidget> e;
  return e;
}

// Can be called repeatedly: a banner already up is kept.
void montrerBandeauMaj() {
  if (entreeBandeauMaj()) return;
  Surcouche* couche = Surcouche::racine();
  auto& s = AppUpdateService::instance();
  if (!couche) {
    // No overlay to hold the banner yet, so it tries again later, for as long as the service still
    // has something to show. Several pending retries do no harm: the first that succeeds makes the
    // others return at once.
    QTimer::singleShot(horloge::delaiMs(3000), &s, [] {
      if (AppUpdateService::instance().bandeau()) montrerBandeauMaj();
    });
    return;
  }
  entreeBandeauMaj() = creerBandeauMaj();
  couche->inserer(entreeBandeauMaj(), Surcouche::Place::Libre);
}

void cacherBandeauMaj() {
  // bandeauChange also fires when the state merely changes, so the banner goes only when no state
  // is left.
  if (AppUpdateService::instance().bandeau() || !entreeBandeauMaj()) return;
  QWidget* w = entreeBandeauMaj();
  // Emptied before the widget goes, so a request arriving meanwhile is not mistaken for a banner
  // already shown.
  entreeBandeauMaj() = nullptr;
  // The overlay takes out only what it holds; if it is gone or does not contain the banner, the
  // widget is deleted directly.
  if (Surcouche* c = Surcouche::racine(); c && c->contient(w))
    c->retirer(w);
  else
    w->deleteLater();
}

QCoro::Task<> proposerRedemarrageMaj(QString version, QString build) {
  Navigateur* nav = Navigateur::racine();
  // Without a current page there is nothing to attach the dialog to, and the restart is not
  // offered.
  if (!nav || !nav->courant()) co_return;
  const bool redemarrer = co_await dialogueMajInstallee(nav->courant(), version, build);
  if (redemarrer) AppUpdateService::instance()._redemarrerOrdinateur();
}
}  // namespace

void raccorderVuesMaj() {
  // A second call would connect everything twice, and one installation would then open two restart
  // dialogs.
  static bool fait = false;
  if (fait) return;
  fait = true;
  auto& s = AppUpdateService::instance();
  QObject::connect(&s, &AppUpdateService::bandeauAMontrer, &s, &montrerBandeauMaj);
  QObject::connect(&s, &AppUpdateService::bandeauChange, &s, &cacherBandeauMaj);
  // A signal cannot await a coroutine, so it is started as a task; the strings are passed by value
  // because the dialog outlasts the signal.
  QObject::connect(&s, &AppUpdateService::majInstallee, &s, [](QString version, QString build) {
    lancerTache(proposerRedemarrageMaj(version, build), QStringLiteral("Mise à jour"));
  });
}

std::function<QCoro::Task<bool>(VersionDistante)> confirmationMaj(QPointer<QWidget> contexte) {
  // A plain lambda, not a coroutine: it hands its values to the dialog's coroutine, so the
  // function object need not live until the answer. If the page has gone by then, the answer is
  // no.
  return [contexte](VersionDistante distante) -> QCoro::Task<bool> {
    return dialogueConfirmationMaj(contexte, std::move(distante));
  };
}
