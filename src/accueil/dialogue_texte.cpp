/*
 * Builds a modal dialog with a title, a scrolling text and a row of buttons, waits for it to close
 * and gives back the index of the button clicked.
 */
#include "accueil/dialogue_texte.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include "core/taches.h"
#include "ui/bouton.h"
#include "ui/clavier.h"
#include "ui/defilement.h"
#include "ui/dialogue_date.h"
#include "ui/theme.h"

QCoro::Task<int> dialogueTexte(QPointer<QWidget> ecran, QString nom, QString titre, QString texte,
                               QStringList boutons, bool fermeDehors) {
  if (!ecran) co_return -1;
  // The dialog belongs to the window and can be destroyed with it during the wait, hence the
  // guarded pointer.
  QPointer<QDialog> d = new QDialog(ecran->window());
  d->setObjectName(nom);
  d->setWindowTitle(titre);
  d->setModal(true);
  d->setMinimumWidth(420);
  auto* l = new QVBoxLayout(d);
  auto* t = new QLabel(titre, d);
  theme::marquer(t, "role", QStringLiteral("titre"));
  t->setTextFormat(Qt::PlainText);
  l->addWidget(t);
  // Created without a parent: the scroll area takes ownership in setWidget.
  auto* corps = new QLabel(texte);
  corps->setObjectName(QStringLiteral("texte"));
  corps->setTextFormat(Qt::PlainText);
  corps->setWordWrap(true);
  auto* defile = defilement::zone(d);
  defile->setWidget(corps);
  l->addWidget(defile, 1);
  auto* rangee = new QHBoxLayout;
  rangee->addStretch();
  // Captured by reference below, which works because it lives in the coroutine's frame until the
  // wait ends. It is set before accept(), which closes the dialog.
  int choix = -1;
  for (int i = 0; i < boutons.size(); ++i) {
    auto* b = bouton::simple(boutons[i], d, {}, QStringLiteral("bouton%1").arg(i));
    theme::marquer(b, "role",
                   i == boutons.size() - 1 ? QStringLiteral("primaire") : QStringLiteral("secondaire"));
    QObject::connect(b, &QPushButton::clicked, d, [d, i, &choix] {
      choix = i;
      d->accept();
    });
    rangee->addWidget(b);
    // The last button is the main one: it answers Enter and gets the first focus.
    if (i == boutons.size() - 1) {
      b->setDefault(true);
      clavier::premierFocus(d, b);
    }
  }
  l->addLayout(rangee);
  if (!fermeDehors) d->setWindowFlag(Qt::WindowCloseButtonHint, false);
  co_await dialogueDate::attendre(d);
  co_return choix;
}
