/*
 * Offers the user the choices for a finished invoice PDF. The bytes are first written to a
 * temporary file, and sharing, viewing and copying all start from that path. The screen is held by
 * QPointer because it may be destroyed during a wait.
 */
#include "recus/facture_ecran.h"

#include <QWidget>

#include "core/erreur.h"
#include "core/taches.h"
#include "recus/dialogue_options.h"
#include "recus/facture_service.h"
#include "ui/barre_message.h"
#include "ui/navigateur.h"
#include "ui/partage.h"

namespace {
// If the screen is gone the root navigator takes over; with no navigator at all, nothing opens.
void ouvrirLecteurFacture(QPointer<QWidget> ecran, const QString& chemin) {
  Navigateur* nav = ecran ? Navigateur::de(ecran) : Navigateur::racine();
  if (nav) nav->push(QStringLiteral("LirePDF"), {{QStringLiteral("chemin"), chemin}});
}

QCoro::Task<> sauvegarderFactureEcran(QPointer<QWidget> ecran, QString temporaire) {
  std::optional<QString> copie;
  try {
    copie = co_await FactureService::sauvegarderCopie(temporaire);
  } catch (const std::exception& e) {
    // The screen is tested again after the wait; once it is gone the error is dropped.
    if (ecran) BarreMessage::montrer(ecran, texteErreur(e), 4000);
    co_return;
  }
  if (copie) ouvrirLecteurFacture(ecran, *copie);
}
}  // namespace

QCoro::Task<> factureEcran::montrerDialogueImpression(QPointer<QWidget> ecran, QByteArray pdf) {
  // Written before the dialog opens, so a failed write throws to the caller and no choice is
  // shown.
  const QString temporaire = FactureService::ecrireTemporaire(pdf);
  QList<OptionDialogue> options;
  options.append(OptionDialogue{QStringLiteral("partager"), QStringLiteral("Partager")});
  options.append(OptionDialogue{QStringLiteral("afficher"), QStringLiteral("Afficher")});
  options.append(OptionDialogue{QStringLiteral("sauvegarder"), QStringLiteral("Sauvegarder")});
  options.append(OptionDialogue{QStringLiteral("annuler"), QStringLiteral("Annuler")});
  // The result is the position in options, so the tests below depend on the order of the appends;
  // 3, the cancel entry, matches none of them.
  const int choix = co_await dialogueOptions(
      ecran, QStringLiteral("optionsFactureA4"), QStringLiteral("Options de la facture"),
      QStringLiteral("Que souhaitez-vous faire avec ce fichier ?"), options);
  if (choix == 0) partage::partagerOuSignaler(ecran, temporaire, {}, QStringLiteral("Facture"));
  if (choix == 1) ouvrirLecteurFacture(ecran, temporaire);
  if (choix == 2)
    lancerTache(sauvegarderFactureEcran(ecran, temporaire), QStringLiteral("Sauvegarde de la facture"));
}
