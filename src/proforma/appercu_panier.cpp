/*
 * Supplies the shared pieces of a basket review screen: cadre sets up the bar and an empty body,
 * which the caller fills through montrerVide or with the column from listeCartes. carteLigne
 * starts a single card, and totauxParDevise works on the rows without touching widgets. Nothing is
 * kept between calls.
 */
#include "proforma/appercu_panier.h"

#include <QBoxLayout>
#include <QFrame>
#include <QLabel>
#include <QScrollArea>
#include <QToolButton>
#include <map>

#include "proforma/bon_elements.h"
#include "proforma/elements_proforma.h"
#include "ui/clavier.h"
#include "ui/defilement.h"
#include "ui/disposition.h"
#include "ui/libelle.h"
#include "ui/navigateur.h"
#include "ui/surface.h"

namespace appercuPanier {

Cadre cadre(QWidget* ecran, const QString& nomBarre, const QString& titre,
            std::function<FeuilleBon*()> feuilleOuverte) {
  auto* l = disposition::colonne(ecran, {}, 0);
  BarreProforma b = elementsProforma::barre(ecran, nomBarre, titre, true, false);
  QObject::connect(b.retour, &QToolButton::clicked, ecran, [ecran] { Navigateur::de(ecran)->back(); });
  l->addWidget(b.barre);
  Cadre c;
  c.contenu = new QWidget(ecran);
  c.corps = disposition::colonne(c.contenu, {12, 12, 12, 12});
  l->addWidget(c.contenu, 1);
  // feuilleOuverte is asked at each press, so the answer reflects the sheet of that moment, and it
  // may return null. A visible sheet is closed and the screen stays; otherwise the screen goes
  // back.
  clavier::retour(ecran, [ecran, feuilleOuverte = std::move(feuilleOuverte)] {
    FeuilleBon* f = feuilleOuverte();
    if (f && f->isVisible())
      f->fermer();
    else
      Navigateur::de(ecran)->back();
  });
  return c;
}

// Adds to the body without emptying it, so the caller must clear earlier content first.
void montrerVide(const Cadre& c, const QString& texte, const QString& nom) {
  auto* vide = libelle::simple(texte, c.contenu, "discret");
  vide->setObjectName(nom);
  vide->setAlignment(Qt::AlignCenter);
  c.corps->addWidget(vide, 1);
}

CarteLigne carteLigne(QWidget* parent, const QString& nom, const QString& produit) {
  CarteLigne c;
  c.carte = new QFrame(parent);
  c.carte->setObjectName(nom);
  c.carte->setAttribute(Qt::WA_StyledBackground);
  c.carte->setProperty("role", "carte");
  c.grille = new QGridLayout(c.carte);
  c.grille->setContentsMargins(14, 10, 14, 10);
  c.grille->setHorizontalSpacing(12);
  c.grille->setVerticalSpacing(4);
  auto* libelle = libelle::simple(produit, c.carte);
  c.gras = libelle->font();
  c.gras.setBold(true);
  libelle->setFont(c.gras);
  c.grille->addWidget(libelle, 0, 0);
  c.grille->setColumnStretch(0, 1);
  return c;
}

QList<QPair<QString, double>> totauxParDevise(const Rows& lignes, double (*total)(const Row&)) {
  std::map<QString, double> sommes;
  // A currency's sum starts at 0 on first use. Lines of 10 USD, 500 EUR and 5 USD give EUR 500,
  // then USD 15, as the map is sorted by name.
  for (const Row& l : lignes) sommes[l.value(QStringLiteral("devise")).toString()] += total(l);
  QList<QPair<QString, double>> t;
  for (const auto& [devise, somme] : sommes) t.append({devise, somme});
  return t;
}

QScrollArea* listeCartes(QWidget* contenu, const Rows& lignes, QWidget* (*carte)(const Row&, QWidget*)) {
  auto* defile = defilement::zone(contenu);
  auto* liste = surface::fond(defile, "transparent");
  auto* ll = disposition::colonne(liste, {}, 8);
  for (const Row& l : lignes) ll->addWidget(carte(l, liste));
  ll->addStretch();
  // Comes after the layout is filled, because QScrollArea needs the widget's layout in place
  // before setWidget. The scroll area then owns the list.
  defile->setWidget(liste);
  return defile;
}

}  // namespace appercuPanier
