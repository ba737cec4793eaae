#include "secteurs/salon/cadre_salon.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "ui/avis.h"
#include "ui/bouton.h"
#include "ui/libelle.h"

namespace cadreSalon {

QDialog* dialogue(QWidget* ecran, const QString& nom, const QString& titre, QVBoxLayout** corps) {
  auto* d = new QDialog(ecran->window());
  d->setObjectName(nom);
  d->setAttribute(Qt::WA_DeleteOnClose);
  d->setModal(true);
  d->setWindowTitle(titre);
  d->setMinimumWidth(360);
  *corps = new QVBoxLayout(d);
  (*corps)->addWidget(libelle(titre, "titre", d));
  return d;
}

QLineEdit* champ(QVBoxLayout* l, QWidget* parent, const QString& texte, const char* nom,
                 const QString& valeur) {
  l->addWidget(libelle(texte, nullptr, parent));
  auto* e = new QLineEdit(valeur, parent);
  e->setObjectName(QString::fromLatin1(nom));
  e->setAccessibleName(texte);
  l->addWidget(e);
  return e;
}

QPushButton* boutons(QDialog* d, QVBoxLayout* l, const QString& principal, const char* nomPrincipal,
                     const char* rolePrincipal) {
  auto* rangee = new QHBoxLayout;
  rangee->addStretch(1);
  auto* annuler = bouton::simple(QStringLiteral("Annuler"), d, "discret", QStringLiteral("annuler"));
  auto* ok = bouton::simple(principal, d, rolePrincipal, QString::fromLatin1(nomPrincipal));
  ok->setDefault(true);
  rangee->addWidget(annuler);
  rangee->addWidget(ok);
  l->addLayout(rangee);
  QObject::connect(annuler, &QPushButton::clicked, d, &QDialog::reject);
  return ok;
}

QLabel* libelle(const QString& texte, const char* role, QWidget* parent) {
  auto* l = libelle::simple(texte, parent);
  if (role) l->setProperty("role", role);
  return l;
}

void message(QWidget* ecran, const QString& texte, bool erreur) {
  if (erreur)
    Avis::erreur(texte, 4000, ecran->window());
  else
    Avis::info(texte, 4000, ecran->window());
}

}  // namespace cadreSalon
