/*
 * Removes a printer from the computer once the user has confirmed.
 * `confirmerEtSupprimerImprimante` warns about the usages found by `usagesDe`, waits for the
 * answer, has `PrinterServices` do the removal and only then clears the stored choices. Its
 * outcome is shown through `direImprimantes` if the calling widget still exists.
 */
#include "impression/supprimer_imprimante.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include "impression/bandeau_imprimantes.h"
#include "impression/dialogue_imprimantes.h"
#include "impression/imprimantes_choisies.h"
#include "impression/printer_services.h"
#include "ui/bouton.h"
#include "ui/clavier.h"
#include "ui/disposition.h"
#include "ui/libelle.h"
#include "ui/police.h"

namespace {}  // namespace

QStringList usagesDe(const QString& nom) {
  QStringList r;
  // Without this, an empty name would match a usage whose stored choice is empty too.
  if (nom.isEmpty()) return r;
  if (ImprimantesChoisies::recu() == nom) r << QStringLiteral("les reçus");
  if (ImprimantesChoisies::etiquette() == nom) r << QStringLiteral("les étiquettes");
  if (ImprimantesChoisies::document() == nom) r << QStringLiteral("les documents");
  return r;
}

QCoro::Task<bool> confirmerEtSupprimerImprimante(QWidget* contexte, QString nom) {
  // The widget may be destroyed during either wait below, so it is tested again before a message
  // is shown on it.
  QPointer<QWidget> ctx(contexte);
  // Read before the removal and used just for the warning; the final message relies on what
  // `oublier` returns.
  const QStringList usages = usagesDe(nom);
  auto* d = new QDialog(contexte);
  d->setObjectName(QStringLiteral("dialogueRetrait"));
  d->setWindowTitle(QStringLiteral("Retirer cette imprimante ?"));
  d->setMinimumWidth(440);
  auto* col = disposition::colonne(d, {24, 20, 24, 16}, 12);
  col->addWidget(libelle::enveloppe(QStringLiteral("Retirer cette imprimante ?"), d, "titre"));
  auto* n = libelle::enveloppe(nom, d);
  n->setObjectName(QStringLiteral("nomRetrait"));
  police::gras(n);
  col->addWidget(n);
  col->addWidget(libelle::enveloppe(
      QStringLiteral("Elle sera retirée de ce poste et ne sera plus proposée à "
                     "l'impression. Vous pourrez la rajouter à tout moment depuis cet écran."),
      d));
  // With receipts and labels on this printer, the sentence reads "les reçus et les étiquettes"; an
  // unused printer gets no warning.
  if (!usages.isEmpty()) {
    auto* u = libelle::enveloppe(
        QStringLiteral("Elle sert actuellement pour ") + usages.join(QStringLiteral(" et ")) +
            QStringLiteral(" : ces impressions repasseront par la fenêtre du système jusqu'à ce "
                           "que vous en choisissiez une autre."),
        d, "attention");
    u->setObjectName(QStringLiteral("usagesRetrait"));
    col->addWidget(u);
  }
  col->addWidget(libelle::enveloppe(QStringLiteral("Windows va demander votre autorisation."), d, "petit"));
  auto* ligne = new QHBoxLayout;
  ligne->addStretch();
  auto* annuler = bouton::simple(QStringLiteral("Annuler"), d, "discret", QStringLiteral("annulerRetrait"));
  auto* retirer = bouton::simple(QStringLiteral("Retirer"), d, "danger", QStringLiteral("confirmerRetrait"));
  QObject::connect(annuler, &QPushButton::clicked, d, &QDialog::reject);
  QObject::connect(retirer, &QPushButton::clicked, d, &QDialog::accept);
  ligne->addWidget(annuler);
  ligne->addWidget(retirer);
  col->addLayout(ligne);
  // The focus starts on the button that changes nothing.
  clavier::premierFocus(d, annuler);
  clavier::retour(d);
  // Closing the dialog counts as a refusal: nothing has been touched yet.
  if (co_await attendreDialogue(d) != QDialog::Accepted) co_return false;

  const QVariantMap r = co_await PrinterServices::supprimer(nom);
  if (PrinterServices::vrai(r.value(QStringLiteral("ok")))) {
    // Choices are forgotten only after a successful removal, so a failed one leaves the settings
    // as they were.
    const QStringList liberes = ImprimantesChoisies::oublier(nom);
    QString message;
    // A printer that was already absent comes with "ok" as well: its stored choices are cleared
    // and the result is true, with its own wording.
    if (PrinterServices::vrai(r.value(QStringLiteral("absente"))))
      message = nom + QStringLiteral(" n'était plus installée sur ce poste.");
    else if (liberes.isEmpty())
      message = nom + QStringLiteral(" a été retirée.");
    else
      message = nom + QStringLiteral(" a été retirée. ") + liberes.join(QStringLiteral(" et ")) +
                QStringLiteral(" : choisissez une autre imprimante.");
    // The check guards the message alone; the result is the same when the widget has gone.
    if (ctx) direImprimantes(ctx, message, false, 7000);
    co_return true;
  }
  // Failure arrives as text in the map. An empty text is replaced below, so the message does not
  // end after the colon.
  const QString erreur = r.value(QStringLiteral("erreur")).toString();
  if (ctx)
    direImprimantes(ctx,
                    QStringLiteral("Retrait impossible : ") +
                        (erreur.isEmpty() ? QStringLiteral("erreur inconnue") : erreur),
                    true, 8000);
  co_return false;
}
