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

QCoro::Task<std::optional<QTime>> choisir(QWidget* parent, QString titre, QTime initiale, QString nom) {
  auto* d = new QDialog(parent ? parent->window() : nullptr);
  d->setObjectName(nom);
  d->setWindowTitle(titre);
  d->setModal(true);
  d->setMinimumWidth(320);
  auto* l = new QVBoxLayout(d);
  l->setContentsMargins(22, 20, 22, 16);
  l->setSpacing(14);
  auto* t = new QLabel(titre, d);
  t->setTextFormat(Qt::PlainText);
  t->setProperty("role", "titre");
  l->addWidget(t);
  auto* champ = new QTimeEdit(initiale.isValid() ? initiale : QTime(0, 0), d);
  champ->setObjectName(nom + QStringLiteral("_champ"));
  champ->setAccessibleName(titre);
  champ->setDisplayFormat(QStringLiteral("HH:mm"));
  QFont f = champ->font();
  f.setPointSizeF(f.pointSizeF() * 1.6);
  champ->setFont(f);
  champ->setAlignment(Qt::AlignCenter);
  champ->setMinimumSize(200, 52);
  champ->setButtonSymbols(QAbstractSpinBox::NoButtons);  // typed or moved with the arrow keys
  l->addWidget(champ);
  auto* boutons = new QHBoxLayout;
  boutons->addStretch();
  auto* annuler = new QPushButton(QStringLiteral("Annuler"), d);
  annuler->setObjectName(nom + QStringLiteral("_annuler"));
  annuler->setProperty("role", "lien");
  auto* ok = new QPushButton(QStringLiteral("OK"), d);
  ok->setObjectName(nom + QStringLiteral("_ok"));
  ok->setProperty("role", "primaire");
  auto choisie = std::make_shared<QTime>();
  QObject::connect(annuler, &QPushButton::clicked, d, &QDialog::reject);
  QObject::connect(ok, &QPushButton::clicked, d, [d, champ, choisie] {
    *choisie = champ->time();
    d->accept();
  });
  boutons->addWidget(annuler);
  boutons->addWidget(ok);
  l->addLayout(boutons);
  clavier::premierFocus(d, champ);
  clavier::actionPrincipale(d, ok);
  clavier::retour(d);
  const int code = co_await dialogueDate::attendre(d);
  if (code != QDialog::Accepted || !choisie->isValid()) co_return std::nullopt;
  co_return *choisie;
}

}  // namespace dialogueHeure
