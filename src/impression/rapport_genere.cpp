/*
 * Offers a finished report PDF to the user and carries out the chosen action: share, view, save a
 * copy, or close. Both `proposer` overloads follow one path: check the screen and the file path,
 * await the shared dialog in `choisirAction`, check the screen again, then switch on the answer.
 * The first overload uses fixed wording and a button order set here; the second takes its wording,
 * buttons and copy functions from `Options`. Any `co_await` may outlast the screen, which is why
 * it is held in a `QPointer` and tested after each one.
 */
#include "impression/rapport_genere.h"

#include <QDialog>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/autorisations.h"
#include "core/chemins.h"
#include "core/copie_travail.h"
#include "core/erreur.h"
#include "core/formats_date.h"
#include "core/horloge.h"
#include "core/taches.h"
#include "ui/barre_message.h"
#include "ui/bouton.h"
#include "ui/clavier.h"
#include "ui/dialogue_date.h"
#include "ui/disposition.h"
#include "ui/navigateur.h"
#include "ui/partage.h"
#include "ui/theme.h"

namespace rapportGenere {

QString ecrireCopieTravail(const QByteArray& pdf, const QString& prefixe) {
  return copieTravail::ecrire(pdf, prefixe);
}

QString sauvegarder(const QString& copieTravail, const QString& prefixe) {
  const QString dossier = chemins::dossierDocuments(QStringLiteral("Quovane"));
  // No documents folder means no copy; the empty path tells the caller that there is nothing to
  // open.
  if (dossier.isEmpty()) return {};
  const QString nom =
      chemins::nomFichierSur(prefixe + QLatin1Char('_') +
                             horloge::maintenant().toString(formatsDate::kFichier) + QStringLiteral(".pdf"));
  const QString cible = QDir(dossier).filePath(nom);
  // `QFile::copy` refuses to overwrite an existing file, so the old copy has to go first.
  QFile::remove(cible);  // a second save in the same second replaces the first
  return QFile::copy(copieTravail, cible) ? cible : QString();
}

namespace {
// Does nothing when the screen has no navigator above it.
void ouvrirLecteurRapport(QWidget* ecran, const QString& chemin) {
  if (auto* nav = Navigateur::de(ecran))
    nav->push(QStringLiteral("LirePDF"), {{QStringLiteral("chemin"), chemin}});
}

// The dialog "RapportGenere": its title, its line and a button per action, in order; `replie` wraps the
// texts, and names the title, for the longer ones a caller gives.
QCoro::Task<Action> choisirAction(QPointer<QWidget> ecran, QString titreDialogue, QString ligne,
                                  QList<Action> actions, QString libelleFermer, bool replie) {
  // The dialog is a child of the screen's window, so closing that window deletes it during the
  // wait; the `QPointer` then becomes null instead of dangling.
  QPointer<QDialog> d = new QDialog(ecran->window());
  d->setObjectName(QStringLiteral("RapportGenere"));
  d->setWindowTitle(titreDialogue);
  d->setModal(true);
  d->setMinimumWidth(360);
  auto* l = disposition::colonne(d, {24, 20, 24, 20}, 10);
  auto* titre = new QLabel(titreDialogue, d);
  if (replie) titre->setObjectName(QStringLiteral("titreRapport"));
  titre->setProperty("role", "titre");
  titre->setWordWrap(replie);
  l->addWidget(titre);
  auto* texte = new QLabel(ligne, d);
  texte->setWordWrap(replie);
  l->addWidget(texte);
  l->addSpacing(4);
  // Shared between this coroutine and the click handlers, so the answer can still be read after
  // the dialog has been destroyed.
  auto choix = std::make_shared<int>(0);
  bool premier = true;
  for (const Action a : actions) {
    const char* nom = a == Partager      ? "partager"
                      : a == Afficher    ? "afficher"
                      : a == Sauvegarder ? "sauvegarder"
                                         : "fermer";
    const QString libelle = a == Partager      ? QStringLiteral("Partager")
                            : a == Afficher    ? QStringLiteral("Afficher")
                            : a == Sauvegarder ? QStringLiteral("Sauvegarder")
                                               : libelleFermer;
    auto* bouton =
        bouton::simple(libelle, d, a == Fermer ? "discret" : "secondaire", QString::fromLatin1(nom), 40);
    QObject::connect(bouton, &QPushButton::clicked, d, [d, choix, a] {
      *choix = a;
      // Accepting ends the wait below, so the choice is stored first.
      d->accept();
    });
    l->addWidget(bouton);
    if (premier) clavier::premierFocus(d, bouton);
    premier = false;
  }
  // No choice, or the dialog gone with its window, is Action{}.
  co_await dialogueDate::attendre(d);
  // The starting 0 matches no enumerator, so it reaches `default` in the callers' switches and
  // does nothing, just as Fermer does.
  co_return static_cast<Action>(*choix);
}

QCoro::Task<Action> choisirActionRapport(QPointer<QWidget> ecran, Actions actions) {
  QList<Action> boutons;
  // The buttons follow this list, whatever order the flags were combined in. With the default
  // flags of `proposer`, Fermer is not among them and three buttons appear.
  for (const Action a : {Partager, Afficher, Sauvegarder, Fermer})
    if (actions.testFlag(a)) boutons << a;
  return choisirAction(ecran, QStringLiteral("Rapport généré"), QStringLiteral("Choisissez une action"),
                       boutons, QStringLiteral("Fermer"), false);
}
}  // namespace

QCoro::Task<> proposer(QPointer<QWidget> ecran, QString copieTravail, QString prefixe, Actions actions) {
  // The dialog needs a visible window to sit on, and an empty path is how a failed
  // `ecrireCopieTravail` arrives here.
  if (!ecran || !ecran->isVisible() || copieTravail.isEmpty()) co_return;
  const Action a = co_await choisirActionRapport(ecran, actions);
  if (!ecran) co_return;
  switch (a) {
    case Partager:
      partage::partagerOuSignaler(ecran, copieTravail, {}, {});
      break;
    case Afficher:
      ouvrirLecteurRapport(ecran, copieTravail);
      break;
    case Sauvegarder: {
      const bool accordee = co_await Autorisations::accordee(Permission::Stockage);
      // The permission request is a second suspension, so the screen may have gone since the check
      // above.
      if (!accordee || !ecran) co_return;
      const QString copie = sauvegarder(copieTravail, prefixe);
      if (!copie.isEmpty()) ouvrirLecteurRapport(ecran, copie);
      break;
    }
    default:
      break;
  }
}

namespace {
// Not a coroutine itself: the strings and the list are copied into the parameters of
// `choisirAction` before this returns, so the reference `o` is not needed during the wait.
QCoro::Task<Action> choisirActionOptions(QPointer<QWidget> ecran, const Options& o) {
  return choisirAction(ecran, o.titre, o.texte, o.boutons, o.libelleFermer, true);
}
}  // namespace

QCoro::Task<> proposer(QPointer<QWidget> ecran, QString copieTravail, Options options) {
  if (!ecran || !ecran->isVisible() || copieTravail.isEmpty()) co_return;
  const Action a = co_await choisirActionOptions(ecran, options);
  if (!ecran) co_return;
  switch (a) {
    case Partager:
      partage::partagerOuSignaler(ecran, copieTravail, {}, options.textePartage);
      break;
    case Afficher: {
      if (!options.copieAffichee) {
        ouvrirLecteurRapport(ecran, copieTravail);
        break;
      }
      try {
        const QString copie = options.copieAffichee(copieTravail);
        // An empty path is turned into an exception so that both kinds of failure reach the one
        // message below.
        if (copie.isEmpty()) throw ErreurMeruva(QStringLiteral("la copie n'a pas pu être écrite"));
        ouvrirLecteurRapport(ecran, copie);
      } catch (const std::exception& e) {
        BarreMessage::montrer(ecran, options.echecAffichage + texteErreur(e), 4000, theme::kRougeErreur);
      }
      break;
    }
    case Sauvegarder: {
      const bool accordee = co_await Autorisations::accordee(Permission::Stockage);
      if (!accordee || !ecran) co_return;
      QString copie;
      try {
        // Without a `sauvegarde` function the dialog's title serves as the file name prefix.
        copie =
            options.sauvegarde ? options.sauvegarde(copieTravail) : sauvegarder(copieTravail, options.titre);
      } catch (const std::exception& e) {
        BarreMessage::montrer(ecran, QStringLiteral("Erreur: ") + QString::fromUtf8(e.what()));
        co_return;
      }
      if (!copie.isEmpty()) ouvrirLecteurRapport(ecran, copie);
      break;
    }
    default:
      break;
  }
}

}  // namespace rapportGenere
