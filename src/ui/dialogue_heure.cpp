/*
 * Builds a modal hour-and-minute dialog and runs it as a coroutine. The step buttons act straight
 * on the time field, and OK copies that field into a shared QTime before accepting. The coroutine
 * then waits for the result code and reads only the shared value, never the dialog, which may
 * already be destroyed.
 */
#include "ui/dialogue_heure.h"

#include <QDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTimeEdit>
#include <QVBoxLayout>
#include <memory>

#include "core/formats_date.h"
#include "ui/bouton.h"
#include "ui/clavier.h"
#include "ui/dialogue_date.h"
#include "ui/disposition.h"
#include "ui/libelle.h"

namespace dialogueHeure {
namespace {
// A step button adds `secondes`, negative to go back, to the whole time, so minutes carry into
// hours (10:59 plus 60 gives 11:00) and the day wraps (23:30 plus 3600 gives 00:30). The field is
// the connection's context, so no click reaches it once it is destroyed.
QPushButton* boutonPas(QDialog* d, QTimeEdit* champ, const QString& nom, const QString& texte,
                       const QString& aide, int secondes) {
  auto* b = bouton::simple(texte, d, "secondaire", nom);
  b->setToolTip(aide);
  b->setAccessibleName(aide);
  // Holding the button down repeats `clicked`, so a distant minute doesn't need one press per
  // step.
  b->setAutoRepeat(true);
  QObject::connect(b, &QPushButton::clicked, champ,
                   [champ, secondes] { champ->setTime(champ->time().addSecs(secondes)); });
  return b;
}

// The dialog; `choisie` receives the time when OK closes it.
QDialog* construire(QWidget* parent, const QString& titre, const QTime& initiale, const QString& nom,
                    std::shared_ptr<QTime> choisie) {
  auto* d = new QDialog(parent ? parent->window() : nullptr);
  d->setObjectName(nom);
  d->setWindowTitle(titre);
  d->setModal(true);
  auto* l = disposition::colonne(d, {18, 16, 18, 14}, 12);
  auto* t = libelle::simple(titre, d, "titre");
  l->addWidget(t);
  // An invalid initial time opens the field at midnight.
  auto* champ = new QTimeEdit(initiale.isValid() ? initiale : QTime(0, 0), d);
  champ->setObjectName(nom + QStringLiteral("_champ"));
  champ->setAccessibleName(titre);
  // Hours 00 to 23 whatever the system's habit.
  champ->setDisplayFormat(formatsDate::kHeure);
  // Stepping inside the field wraps too, as the buttons do through addSecs.
  champ->setWrapping(true);
  champ->setAlignment(Qt::AlignCenter);
  champ->setMinimumHeight(56);
  QFont f = champ->font();
  f.setPointSizeF(f.pointSizeF() * 2);
  champ->setFont(f);
  champ->setButtonSymbols(QAbstractSpinBox::NoButtons);
  // Steps by hour and by minute above and below their digits, easier to hit than spin arrows.
  auto* grille = new QGridLayout;
  grille->setHorizontalSpacing(8);
  grille->setVerticalSpacing(6);
  grille->addWidget(boutonPas(d, champ, nom + QStringLiteral("_plusHeure"), QStringLiteral("+"),
                              QStringLiteral("Heure suivante"), 3600),
                    0, 0);
  grille->addWidget(boutonPas(d, champ, nom + QStringLiteral("_plusMinute"), QStringLiteral("+"),
                              QStringLiteral("Minute suivante"), 60),
                    0, 1);
  grille->addWidget(champ, 1, 0, 1, 2);
  grille->addWidget(boutonPas(d, champ, nom + QStringLiteral("_moinsHeure"), QStringLiteral("−"),
                              QStringLiteral("Heure précédente"), -3600),
                    2, 0);
  grille->addWidget(boutonPas(d, champ, nom + QStringLiteral("_moinsMinute"), QStringLiteral("−"),
                              QStringLiteral("Minute précédente"), -60),
                    2, 1);
  l->addLayout(grille);
  auto* rangee = new QHBoxLayout;
  rangee->addStretch();
  auto* annuler = bouton::simple(QStringLiteral("Annuler"), d, "discret", nom + QStringLiteral("_annuler"));
  auto* ok = bouton::simple(QStringLiteral("OK"), d, "primaire", nom + QStringLiteral("_ok"));
  rangee->addWidget(annuler);
  rangee->addWidget(ok);
  l->addLayout(rangee);
  QObject::connect(annuler, &QPushButton::clicked, d, &QDialog::reject);
  // The time is copied before accept, since closing can lead to the dialog and its field being
  // destroyed. The lambda shares ownership of `choisie`, so the write stays valid whatever the
  // coroutine does.
  QObject::connect(ok, &QPushButton::clicked, d, [d, champ, choisie] {
    *choisie = champ->time();
    d->accept();
  });
  clavier::retour(d);
  clavier::actionPrincipale(d, ok);
  clavier::premierFocus(d, champ);
  d->setMinimumWidth(300);
  return d;
}
}  // namespace
}  // namespace dialogueHeure

namespace dialogueHeure {
QCoro::Task<std::optional<QTime>> choisir(QWidget* parent, QString titre, QTime initiale, QString nom) {
  // Starts as a null QTime, which is invalid, and is written only by OK.
  auto choisie = std::make_shared<QTime>();
  QDialog* d = dialogueHeure::construire(parent, titre, initiale, nom, choisie);
  const int code = co_await dialogueDate::attendre(d);
  // Midnight is a valid QTime, so 00:00 comes back as a choice and not as a dismissal.
  if (code != QDialog::Accepted || !choisie->isValid()) co_return std::nullopt;
  co_return *choisie;
}
}  // namespace dialogueHeure
