/*
 * Builds a dialog from a title, a text and two buttons, then suspends the coroutine until it
 * closes and turns its result into a bool.
 */
#include "ui/question_confirmation.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "ui/bouton.h"
#include "ui/clavier.h"
#include "ui/dialogue_date.h"
#include "ui/disposition.h"
#include "ui/libelle.h"

namespace {}  // namespace

QCoro::Task<bool> questionConfirmation::demander(QWidget* ecran, QString nom, QString titre, QString texte,
                                                 QString non, QString oui, int largeurMin) {
  // A child of the window rather than of the screen, so it is not destroyed along with a page that
  // leaves.
  auto* d = new QDialog(ecran->window());
  d->setObjectName(nom);
  d->setWindowTitle(titre);
  d->setMinimumWidth(largeurMin);
  auto* l = disposition::colonne(d, {22, 18, 22, 14}, 12);
  l->addWidget(libelle::enveloppe(titre, d, "titre"));
  l->addWidget(libelle::enveloppe(texte, d));
  auto* ligne = new QHBoxLayout;
  ligne->addStretch(1);
  auto* bNon = bouton::simple(non, d, "discret", QStringLiteral("non"));
  auto* bOui = bouton::simple(oui, d, "danger", QStringLiteral("oui"));
  ligne->addWidget(bNon);
  ligne->addWidget(bOui);
  l->addLayout(ligne);
  QObject::connect(bNon, &QPushButton::clicked, d, &QDialog::reject);
  QObject::connect(bOui, &QPushButton::clicked, d, &QDialog::accept);
  clavier::retour(d);
  // A key pressed by reflex lands on the refusal.
  clavier::premierFocus(d, bNon);
  // Only the second button accepts; closing the window counts as a refusal.
  co_return co_await dialogueDate::attendre(d) == QDialog::Accepted;
}
