/*
 * Shows a modal column of buttons and suspends the calling coroutine until the dialog ends, then
 * returns the choice. The click handler writes into a local of the coroutine before it accepts the
 * dialog, and the code after the await reads that local.
 */
#include "recus/dialogue_options.h"

#include <QDialog>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/taches.h"
#include "ui/bouton.h"
#include "ui/clavier.h"
#include "ui/dialogue_date.h"
#include "ui/disposition.h"
#include "ui/libelle.h"
#include "ui/theme.h"

QCoro::Task<int> dialogueOptions(QPointer<QWidget> ecran, QString nom, QString titre, QString texte,
                                 QList<OptionDialogue> options) {
  if (!ecran) co_return -1;
  QPointer<QDialog> d = new QDialog(ecran->window());
  d->setObjectName(nom);
  d->setWindowTitle(titre);
  d->setModal(true);
  d->setMinimumWidth(380);
  auto* l = disposition::colonne(d, {24, 20, 24, 20}, 10);
  auto* t = new QLabel(titre, d);
  theme::marquer(t, "role", QStringLiteral("titre"));
  t->setTextFormat(Qt::PlainText);
  l->addWidget(t);
  auto* corps = libelle::enveloppe(texte, d, {}, QStringLiteral("texteOptions"));
  l->addWidget(corps);
  l->addSpacing(6);
  // Stays -1 when the dialog ends without a click on a button, so closing it equals cancelling.
  int choix = -1;
  for (int i = 0; i < options.size(); ++i) {
    // With three options, the first two give 0 and 1, and the third is styled discreetly and gives
    // -1.
    const bool annuler = i == options.size() - 1;
    auto* b = bouton::simple(options[i].libelle, d, {}, options[i].nom, 44);
    theme::marquer(b, "role", annuler ? QStringLiteral("discret") : QStringLiteral("secondaire"));
    QObject::connect(b, &QPushButton::clicked, d, [d, i, annuler, &choix] {
      choix = annuler ? -1 : i;
      d->accept();
    });
    l->addWidget(b);
    if (i == 0) clavier::premierFocus(d, b);
  }
  co_await dialogueDate::attendre(d);
  co_return choix;
}
