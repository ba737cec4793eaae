#include "ui/dialogue_heure.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTimeEdit>
#include <QVBoxLayout>
#include <memory>

#include "ui/clavier.h"
#include "ui/dialogue_date.h"

namespace dialogueHeure {
QCoro::Task<std::optional<QTime>> choisir(QWidget* parent, QString titre, QTime initiale) {
  auto* d = new QDialog(parent ? parent->window() : nullptr);
  d->setObjectName(QStringLiteral("selecteurHeure"));
  d->setWindowTitle(titre);
  d->setModal(true);
  auto* l = new QVBoxLayout(d);
  l->setContentsMargins(18, 16, 18, 14);
  l->setSpacing(12);
  auto* t = new QLabel(titre, d);
  t->setTextFormat(Qt::PlainText);
  t->setProperty("role", "titre");
  l->addWidget(t);
  auto* champ = new QTimeEdit(initiale.isValid() ? initiale : QTime(0, 0), d);
  champ->setObjectName(QStringLiteral("heure"));
  champ->setAccessibleName(titre);
  // Hours 00 to 23 whatever the system's habit.
  champ->setDisplayFormat(QStringLiteral("HH:mm"));
  champ->setWrapping(true);
  champ->setAlignment(Qt::AlignCenter);
  champ->setMinimumHeight(56);
  QFont f = champ->font();
  f.setPointSizeF(f.pointSizeF() * 2);
  champ->setFont(f);
  l->addWidget(champ);
  auto* rangee = new QHBoxLayout;
  rangee->addStretch();
  auto* annuler = new QPushButton(QStringLiteral("Annuler"), d);
  annuler->setObjectName(QStringLiteral("annulerHeure"));
  annuler->setProperty("role", "discret");
  auto* ok = new QPushButton(QStringLiteral("OK"), d);
  ok->setObjectName(QStringLiteral("okHeure"));
  ok->setProperty("role", "primaire");
  rangee->addWidget(annuler);
  rangee->addWidget(ok);
  l->addLayout(rangee);
  auto choisie = std::make_shared<QTime>();
  QObject::connect(annuler, &QPushButton::clicked, d, &QDialog::reject);
  QObject::connect(ok, &QPushButton::clicked, d, [d, champ, choisie] {
    *choisie = champ->time();
    d->accept();
  });
  clavier::retour(d);
  clavier::actionPrincipale(d, ok);
  clavier::premierFocus(d, champ);
  d->setMinimumWidth(300);
  const int code = co_await dialogueDate::attendre(d);
  if (code != QDialog::Accepted || !choisie->isValid()) co_return std::nullopt;
  co_return *choisie;
}
}  // namespace dialogueHeure
