#include "secteurs/salon/cadre_salon.h"

#include <QDialog>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include "ui/avis.h"
#include "ui/images.h"
#include "ui/navigateur.h"

namespace cadreSalon {

QFrame* barre(QWidget* ecran, const QString& titre, QLabel** sousTitre, QMenu** menu) {
  auto* b = new QFrame(ecran);
  b->setObjectName(QStringLiteral("barreTitre"));
  b->setProperty("role", "barre");
  b->setMinimumHeight(56);
  auto* lb = new QHBoxLayout(b);
  lb->setContentsMargins(8, 6, 8, 6);
  auto* retour = new QToolButton(b);
  retour->setObjectName(QStringLiteral("retour"));
  retour->setProperty("role", "retour");
  retour->setText(QStringLiteral("←"));
  retour->setToolTip(QStringLiteral("Retour"));
  // The home replaced itself with this screen: back builds a new home.
  QObject::connect(retour, &QToolButton::clicked, ecran,
                   [ecran] { Navigateur::de(ecran)->replace(QStringLiteral("Dashboard")); });
  lb->addWidget(retour);
  auto* textes = new QVBoxLayout;
  textes->setSpacing(0);
  auto* t = libelle(titre, nullptr, b);
  t->setObjectName(QStringLiteral("titre"));
  QFont f = t->font();
  f.setBold(true);
  f.setPointSizeF(f.pointSizeF() * 1.3);
  t->setFont(f);
  textes->addWidget(t);
  *sousTitre = libelle(QString(), nullptr, b);
  (*sousTitre)->setObjectName(QStringLiteral("sousTitre"));
  textes->addWidget(*sousTitre);
  lb->addLayout(textes, 1);
  lb->addWidget(new ImageTheme(QStringLiteral("assets/images/logomeruva.png"), QSize(34, 30), b));
  auto* bouton = new QToolButton(b);
  bouton->setObjectName(QStringLiteral("menuEcran"));
  bouton->setText(QStringLiteral("⋮"));
  bouton->setToolTip(QStringLiteral("Menu"));
  bouton->setPopupMode(QToolButton::InstantPopup);
  *menu = new QMenu(bouton);
  bouton->setMenu(*menu);
  lb->addWidget(bouton);
  return b;
}

QLineEdit* recherche(QWidget* parent, const QString& indication) {
  auto* champ = new QLineEdit(parent);
  champ->setObjectName(QStringLiteral("recherche"));
  champ->setPlaceholderText(indication);
  champ->setClearButtonEnabled(true);
  champ->setMinimumHeight(36);
  return champ;
}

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
  auto* annuler = new QPushButton(QStringLiteral("Annuler"), d);
  annuler->setObjectName(QStringLiteral("annuler"));
  annuler->setProperty("role", "discret");
  auto* ok = new QPushButton(principal, d);
  ok->setObjectName(QString::fromLatin1(nomPrincipal));
  ok->setProperty("role", rolePrincipal);
  ok->setDefault(true);
  rangee->addWidget(annuler);
  rangee->addWidget(ok);
  l->addLayout(rangee);
  QObject::connect(annuler, &QPushButton::clicked, d, &QDialog::reject);
  return ok;
}

QLabel* libelle(const QString& texte, const char* role, QWidget* parent) {
  auto* l = new QLabel(texte, parent);
  l->setTextFormat(Qt::PlainText);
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
