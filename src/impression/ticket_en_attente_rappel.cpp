/*
 * Offers, at most once per run, to reprint a receipt whose record is still in the store.
 * proposerTicketEnAttente() reads the current `idm`, fetches its pending receipt, shows a modal
 * dialog and acts on the answer. The reprint screen is reached through a function registered
 * beforehand with definirOuvertureReimpression(), so this code does not depend on that screen.
 * Both the once-per-run flag and the registered function are globals of this unit.
 */
#include "impression/ticket_en_attente_rappel.h"

#include <qcoro/qcorosignal.h>
#include <QApplication>
#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

#include "core/preferences_store.h"
#include "impression/ticket_en_attente.h"
#include "ui/bouton.h"
#include "ui/libelle.h"

namespace {
bool propositionFaite = false;
OuvrirReimpression ouvertureReimpression;

// Dialog result codes. Zero equals QDialog::Rejected, so closing the dialog or pressing Escape
// counts as no answer.
enum ReponseTicket { sansReponse = 0, estSorti = 1, reimprimer = 2 };

// Builds the dialog without showing it; the caller opens it and deletes it.
QDialog* creerDialogueTicket(QWidget* parent, const QString& texte) {
  auto* d = new QDialog(parent);
  d->setObjectName(QStringLiteral("dialogueTicketNonImprime"));
  d->setWindowTitle(QStringLiteral("Ticket non imprimé"));
  d->setModal(true);
  d->setMinimumWidth(420);
  auto* col = new QVBoxLayout(d);
  auto* titre = libelle::simple(QStringLiteral("Ticket non imprimé"), d, "sous-titre");
  auto* corps = new QLabel(d);
  corps->setObjectName(QStringLiteral("texteTicketNonImprime"));
  // The text contains the client's name, which must appear literally even if it looks like markup.
  corps->setTextFormat(Qt::PlainText);
  corps->setWordWrap(true);
  corps->setText(texte);
  auto* sorti = bouton::simple(QStringLiteral("Il est sorti"), d, "lien", QStringLiteral("ticketSorti"));
  auto* reimp = new QPushButton(d->style()->standardIcon(QStyle::SP_FileDialogDetailedView),
                                QStringLiteral("Réimprimer"), d);
  // The platform theme's print icon replaces the standard one when it exists; otherwise the icon
  // already set serves as fallback.
  reimp->setIcon(QIcon::fromTheme(QStringLiteral("document-print"), reimp->icon()));
  reimp->setObjectName(QStringLiteral("ticketReimprimer"));
  reimp->setDefault(true);
  reimp->setProperty("role", "primaire");
  QObject::connect(sorti, &QPushButton::clicked, d, [d] { d->done(estSorti); });
  QObject::connect(reimp, &QPushButton::clicked, d, [d] { d->done(reimprimer); });
  auto* boutons = new QHBoxLayout;
  boutons->addStretch();
  boutons->addWidget(sorti);
  boutons->addWidget(reimp);
  col->addWidget(titre);
  col->addWidget(corps);
  col->addSpacing(8);
  col->addLayout(boutons);
  return d;
}
}  // namespace

void definirOuvertureReimpression(OuvrirReimpression ouvrir) { ouvertureReimpression = std::move(ouvrir); }

// With number 12 and client Dupont the sentence contains "n° 12 (Dupont)"; without a client the
// parentheses are left out.
QString messageTicketNonImprime(const QString& numero, const QString& client) {
  QString t = QStringLiteral(
                  "La vente, elle, est enregistrée. MERUVA s'est fermé pendant l'impression du ticket de la "
                  "facture n° ") +
              numero;
  if (!client.isEmpty()) t += QStringLiteral(" (") + client + QStringLiteral(")");
  return t + QStringLiteral(" : il n'est peut-être pas sorti.");
}

QCoro::Task<> proposerTicketEnAttente(QWidget* ecran) {
  if (propositionFaite) co_return;
  // Set before the first wait, so a second call arriving meanwhile returns at once. It stays set
  // even when there is nothing to offer.
  propositionFaite = true;
  QPointer<QWidget> vue(ecran);
  QString idm;
  try {
    idm = PreferencesStore::instance().getString(QStringLiteral("idm")).value_or(QString());
  } catch (...) {
    co_return;
  }
  const auto ticket = co_await ticketEnAttente(idm);
  // The screen may have been closed or hidden during the read; the offer would then have nowhere
  // to appear.
  if (!ticket || !vue || !vue->isVisible()) co_return;

  QPointer<QDialog> dialogue =
      creerDialogueTicket(vue, messageTicketNonImprime(ticket->numero, ticket->client));
  dialogue->open();
  // Deleted by hand after the answer: with WA_DeleteOnClose the dialog would die before the
  // queued resumption of this coroutine.
  const int reponse = co_await qCoro(dialogue.data(), &QDialog::finished);
  if (dialogue) dialogue->deleteLater();
  // Without an answer the record is kept, so a later run can offer it again while it is under 12
  // hours old.
  if (reponse != estSorti && reponse != reimprimer) co_return;
  // Either answer settles the matter, so the record goes before the reprint screen opens and the
  // same receipt is not offered again.
  co_await retirerTicketEnAttente(idm);
  if (reponse == reimprimer && vue && vue->isVisible() && ouvertureReimpression)
    co_await ouvertureReimpression(vue, ticket->numero, ticket->date, ticket->client);
}

namespace ticket_en_attente_essais {
void oublierPropositionFaite() { propositionFaite = false; }
}  // namespace ticket_en_attente_essais
