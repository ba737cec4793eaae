#include "depenses/elements_depenses.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include "ui/barre_message.h"
#include "ui/bouton.h"
#include "ui/clavier.h"
#include "ui/dialogue_date.h"
#include "ui/disposition.h"
#include "ui/images.h"
#include "ui/libelle.h"
#include "ui/navigateur.h"
#include "ui/surface.h"
#include "ui/theme.h"

namespace elementsDepenses {

namespace {

// These dialogs close for good and repeat their title at their head; gives the column below it.
QVBoxLayout* colonneTitree(QDialog* d, const QString& titre) {
  d->setAttribute(Qt::WA_DeleteOnClose);
  d->setWindowTitle(titre);
  auto* l = new QVBoxLayout(d);
  auto* t = new QLabel(titre, d);
  t->setProperty("role", "sous-titre");
  l->addWidget(t);
  return l;
}

}  // namespace

QWidget* barre(QWidget* parent, const QString& titre, QLabel** sousTitre, QHBoxLayout** droite) {
  auto* b = surface::fondPeint(parent, "barre", QStringLiteral("barreDepenses"));
  auto* l = disposition::ligne(b, {8, 6, 12, 6});
  auto* retour =
      bouton::outil(QStringLiteral("←"), QStringLiteral("Retour"), b, QStringLiteral("retour"), "retour");
  retour->setAccessibleName(QStringLiteral("Retour"));
  l->addWidget(retour);
  auto* textes = disposition::colonne(0);
  auto* t = new QLabel(titre, b);
  t->setObjectName(QStringLiteral("titre"));
  t->setProperty("role", "titre");
  textes->addWidget(t);
  auto* s = new QLabel(b);
  s->setObjectName(QStringLiteral("sousTitre"));
  s->setTextFormat(Qt::PlainText);
  s->hide();
  textes->addWidget(s);
  if (sousTitre) *sousTitre = s;
  l->addLayout(textes, 1);
  auto* d = new QHBoxLayout;
  l->addLayout(d);
  auto* logo = new QLabel(b);
  logo->setPixmap(images::pixmap(QStringLiteral("assets/images/logomeruva_sombre.png"), QSize(34, 34),
                                 b->devicePixelRatioF()));
  l->addWidget(logo);
  if (droite) *droite = d;
  return b;
}

QCoro::Task<bool> confirmer(QWidget* parent, QString titre, QString texte, QString libelleOk, bool danger) {
  auto* d = new QDialog(parent);
  d->setObjectName(QStringLiteral("confirmerDepense"));
  auto* l = colonneTitree(d, titre);
  auto* m = libelle::enveloppe(texte, d);
  l->addWidget(m);
  auto* boutons = new QHBoxLayout;
  boutons->addStretch();
  auto* non = bouton::simple(QStringLiteral("Annuler"), d, "discret", QStringLiteral("annuler"));
  auto* oui = bouton::simple(libelleOk, d, danger ? "danger" : "primaire", QStringLiteral("confirmer"));
  boutons->addWidget(non);
  boutons->addWidget(oui);
  l->addLayout(boutons);
  QObject::connect(non, &QPushButton::clicked, d, &QDialog::reject);
  QObject::connect(oui, &QPushButton::clicked, d, &QDialog::accept);
  clavier::premierFocus(d, oui);
  const int r = co_await dialogueDate::attendre(d);
  co_return r == QDialog::Accepted;
}

QCoro::Task<> informer(QWidget* parent, QString titre, QString texte) {
  auto* d = new QDialog(parent);
  d->setObjectName(QStringLiteral("informerDepense"));
  auto* l = colonneTitree(d, titre);
  auto* m = libelle::enveloppe(texte, d, {}, QStringLiteral("texte"));
  l->addWidget(m);
  auto* ok = bouton::simple(QStringLiteral("OK"), d, "primaire", QStringLiteral("ok"));
  l->addWidget(ok, 0, Qt::AlignRight);
  QObject::connect(ok, &QPushButton::clicked, d, &QDialog::accept);
  clavier::premierFocus(d, ok);
  co_await dialogueDate::attendre(d);
}

QCoro::Task<std::optional<int>> choisir(QWidget* parent, QString nom, QString titre, QStringList lignes,
                                        QStringList sousTitres) {
  auto* d = new QDialog(parent);
  d->setObjectName(nom);
  d->setMinimumWidth(340);
  auto* l = colonneTitree(d, titre);
  auto* liste = new QListWidget(d);
  liste->setObjectName(QStringLiteral("liste"));
  for (int i = 0; i < lignes.size(); ++i) {
    const QString sous = sousTitres.value(i);
    auto* item =
        new QListWidgetItem(sous.isEmpty() ? lignes.at(i) : lignes.at(i) + QLatin1Char('\n') + sous, liste);
    item->setData(Qt::UserRole, i);
  }
  l->addWidget(liste);
  auto choix = std::make_shared<int>(-1);
  QObject::connect(liste, &QListWidget::itemClicked, d, [d, choix](QListWidgetItem* it) {
    *choix = it->data(Qt::UserRole).toInt();
    d->accept();
  });
  QObject::connect(liste, &QListWidget::itemActivated, d, [d, choix](QListWidgetItem* it) {
    *choix = it->data(Qt::UserRole).toInt();
    d->accept();
  });
  clavier::premierFocus(d, liste);
  const int r = co_await dialogueDate::attendre(d);
  if (r != QDialog::Accepted || *choix < 0) co_return std::nullopt;
  co_return *choix;
}

void erreur(QWidget* ecran, const QString& texte, int dureeMs) {
  BarreMessage::montrer(ecran, texte, dureeMs, theme::kRougeErreur);
}

void info(QWidget* ecran, const QString& texte, int dureeMs) { BarreMessage::montrer(ecran, texte, dureeMs); }

}  // namespace elementsDepenses
