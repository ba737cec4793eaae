#include "vente/elements_ventes.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include "core/formats_date.h"
#include "core/horloge.h"
#include "core/preference.h"
#include "core/termes_secteur.h"
#include "ui/anneau.h"
#include "ui/avis.h"
#include "ui/bouton.h"
#include "ui/cadre_planche.h"
#include "ui/clavier.h"
#include "ui/defilement.h"
#include "ui/disposition.h"
#include "ui/images.h"
#include "ui/libelle.h"
#include "ui/navigateur.h"
#include "ui/police.h"
#include "ui/saisie.h"
#include "ui/surface.h"
#include "ui/theme.h"

namespace elementsVentes {

namespace {

void retourTableauDeBord(QWidget* ecran) { Navigateur::de(ecran)->replace(QStringLiteral("Dashboard")); }

// Shift+Enter and Ctrl+Enter in a sale search; plain Enter reaches the screen's own action.
class TouchesRecherche : public QObject {
 public:
  TouchesRecherche(QLineEdit* recherche, QPushButton* valider, std::function<void(bool)> chercher)
      : QObject(recherche), _valider(valider), _chercher(std::move(chercher)) {
    recherche->installEventFilter(this);
  }

 protected:
  bool eventFilter(QObject*, QEvent* e) override {
    if (e->type() != QEvent::KeyPress) return false;
    const auto* k = static_cast<QKeyEvent*>(e);
    if ((k->key() != Qt::Key_Return && k->key() != Qt::Key_Enter) || k->isAutoRepeat()) return false;
    const Qt::KeyboardModifiers m = k->modifiers() & ~Qt::KeypadModifier;
    if (m == Qt::ShiftModifier) {
      _chercher(true);
      return true;
    }
    if (m == Qt::ControlModifier) {
      if (_valider && _valider->isVisible()) _valider->click();
      return true;
    }
    return false;
  }

 private:
  QPointer<QPushButton> _valider;
  std::function<void(bool)> _chercher;
};

QWidget* panierBarre(QWidget* ecran, QWidget* barre, const OptionsBarre& o) {
  if (!o.panier) {
    auto* panier = new QLabel(barre);
    panier->setText(QStringLiteral("🛒"));
    panier->setAlignment(Qt::AlignCenter);
    return panier;
  }
  auto* panier = new QToolButton(barre);
  panier->setText(QStringLiteral("🛒"));
  panier->setToolTip(QStringLiteral("Panier"));
  panier->setProperty("role", "icone");
  QObject::connect(panier, &QToolButton::clicked, ecran, [f = o.panier] { f(); });
  return panier;
}
}  // namespace

QLabel* etiquette(const QString& texte, QWidget* parent, const char* role) {
  return libelle::simple(texte, parent, role);
}

Reglages lireReglages(const QString& secteurParDefaut) {
  Reglages r;
  r.secteur = preference::texte("secteur", secteurParDefaut);
  r.voirRapportVente = preference::texte("voir_rapport_vente");
  r.scillageBois = preference::texte("scillage_bois");
  r.colonneEmplacement = preference::texte("colonne_emplacement_produit");
  r.date = horloge::maintenant().date().toString(formatsDate::kJourStocke);
  return r;
}

Barre construireBarre(QWidget* ecran, const OptionsBarre& o) {
  Barre b;
  b.widget = surface::fondPeint(ecran, "barre", QStringLiteral("barre") + o.nom);
  auto* lb = disposition::ligne(b.widget, {8, 8, 12, 8});
  auto* retour = bouton::outil(QStringLiteral("←"), QStringLiteral("Retour"), b.widget,
                               QStringLiteral("retour") + o.nom, "retour");
  if (o.retour)
    QObject::connect(retour, &QToolButton::clicked, ecran, [f = o.retour] { f(); });
  else
    QObject::connect(retour, &QToolButton::clicked, ecran, [ecran] { retourTableauDeBord(ecran); });
  lb->addWidget(retour);
  auto* titres = disposition::colonne(0);
  b.titre = libelle::simple(QStringLiteral("Ventes"), b.widget, "titre");
  b.titre->setObjectName(QStringLiteral("titre") + o.nom);
  titres->addWidget(b.titre);
  b.sousTitre = libelle::simple(QString(), b.widget, o.roleDate);
  b.sousTitre->setObjectName(QStringLiteral("date") + o.nom);
  titres->addWidget(b.sousTitre);
  lb->addLayout(titres, 1);

  QWidget* panier = panierBarre(ecran, b.widget, o);
  panier->setObjectName(QStringLiteral("panier") + o.nom);
  panier->setFixedSize(44, 40);
  b.badge = libelle::simple(QStringLiteral("0"), panier, "badge");
  b.badge->setObjectName(o.nomBadge);
  b.badge->setProperty("teinte", "stock");
  b.badge->setAlignment(Qt::AlignCenter);
  b.badge->setMinimumWidth(18);
  b.badge->move(24, 0);
  b.badge->hide();
  lb->addWidget(panier);

  auto* logo = new QLabel(b.widget);
  logo->setPixmap(images::pixmap(QStringLiteral("assets/images/logomeruva_sombre.png"), QSize(o.logo, o.logo),
                                 ecran->devicePixelRatioF()));
  lb->addWidget(logo);

  b.boutonMenu =
      bouton::outil(QStringLiteral("⋮"), QStringLiteral("Menu"), b.widget, QStringLiteral("menu") + o.nom);
  b.boutonMenu->setPopupMode(QToolButton::InstantPopup);
  b.boutonMenu->setAutoRaise(true);
  b.menu = new QMenu(b.boutonMenu);
  b.menu->setObjectName(QStringLiteral("menu") + o.nom + QStringLiteral("Liste"));
  QObject::connect(b.menu, &QMenu::triggered, ecran, [f = o.choix](QAction* a) { f(a->data().toString()); });
  b.boutonMenu->setMenu(b.menu);
  lb->addWidget(b.boutonMenu);
  return b;
}

void afficherTitres(const Barre& barre, const Reglages& reglages) {
  barre.titre->setText(secteurMedical(reglages.secteur) ? QStringLiteral("Réception")
                                                        : QStringLiteral("Ventes"));
  barre.sousTitre->setText(reglages.date);
}

void afficherNombre(QLabel* badge, int nombre) {
  badge->setText(QString::number(nombre));
  badge->adjustSize();
  badge->setVisible(nombre > 0);
}

Corps construireCorps(QWidget* ecran, QWidget* barre, int margeBas) {
  auto* racine = disposition::colonne(ecran, {}, 0);
  racine->addWidget(barre);
  Corps c;
  c.widget = new QWidget(ecran);
  c.lignes = disposition::colonne(c.widget, {16, 12, 16, margeBas}, 10);
  racine->addWidget(c.widget, 1);
  return c;
}

QLineEdit* champRecherche(QWidget* parent, const QString& nom) {
  auto* champ = saisie::champ(parent, nom, QStringLiteral("Rechercher un produit..."));
  champ->addAction(planche::loupeDiscrete(), QLineEdit::LeadingPosition);
  return champ;
}

QToolButton* boutonCamera(QWidget* ecran, QWidget* parent, const QString& nom, const QString& bulle,
                          const QString& cible) {
  auto* camera = bouton::outil(QStringLiteral("📷"), bulle, parent, nom);
  QObject::connect(camera, &QToolButton::clicked, ecran,
                   [ecran, cible] { Navigateur::de(ecran)->replaceAll(cible); });
  return camera;
}

void pageAttente(QStackedWidget* pile) {
  auto* attente = new QWidget(pile);
  auto* la = new QVBoxLayout(attente);
  la->addWidget(new Anneau(36, attente), 0, Qt::AlignCenter);
  pile->addWidget(attente);
}

PileListe pileListe(QWidget* corps, const QString& nomMessage, Message forme) {
  PileListe p;
  p.pile = new QStackedWidget(corps);
  pageAttente(p.pile);
  p.message = forme == Message::aLaLigne ? libelle::enveloppe(QString(), p.pile, "discret", nomMessage)
                                         : libelle::simple(QString(), p.pile, "discret", nomMessage);
  p.message->setAlignment(Qt::AlignCenter);
  p.pile->addWidget(p.message);
  return p;
}

ListeTuiles construireListe(QStackedWidget* pile, const QString& nom, int margeBas) {
  ListeTuiles l;
  l.defil = defilement::zone(pile, nom);
  l.defil->setProperty("role", "transparent");
  l.tuiles = surface::fond(l.defil, "transparent");
  l.lignes = disposition::colonne(l.tuiles, {0, 0, 0, margeBas}, 8);
  l.defil->setWidget(l.tuiles);
  pile->addWidget(l.defil);
  return l;
}

void viderListe(QVBoxLayout* lignes, int garder) {
  while (lignes->count() > garder) {
    QLayoutItem* it = lignes->takeAt(0);
    if (QWidget* w = it->widget()) {
      w->hide();
      w->setObjectName(QString());
      for (QObject* o : w->findChildren<QObject*>()) o->setObjectName(QString());
      w->deleteLater();
    }
    delete it;
  }
}

QPushButton* boutonValider(QWidget* ecran, const QString& nom) {
  auto* b = new QPushButton(ecran);
  b->setObjectName(nom);
  b->setProperty("role", "succes");
  return b;
}

void placerEnBas(QPushButton* bouton, const QWidget* ecran) {
  const int h = std::max(50, bouton->sizeHint().height() + 8);
  bouton->setGeometry(16, ecran->height() - h - 10, ecran->width() - 32, h);
  bouton->raise();
}

void raccourcis(QWidget* ecran, QWidget* recherche, QPushButton* valider) {
  clavier::premierFocus(ecran, recherche);
  clavier::actionPrincipale(ecran, valider);
  clavier::retour(ecran, [ecran] { retourTableauDeBord(ecran); });
}

void raccourcis(QWidget* ecran, QWidget* recherche, QPushButton* valider, std::function<void()> retour) {
  clavier::premierFocus(ecran, recherche);
  clavier::actionPrincipale(ecran, valider);
  clavier::retour(ecran, std::move(retour));
}

void clavierRecherche(QWidget* ecran, QLineEdit* recherche, QPushButton* valider,
                      std::function<void(bool quantite)> chercher) {
  valider->setToolTip(QStringLiteral("Ctrl+Entrée"));
  clavier::actionPrincipale(ecran, [champ = QPointer<QLineEdit>(recherche), chercher] {
    if (champ && champ->hasFocus()) chercher(false);
  });
  new TouchesRecherche(recherche, valider, std::move(chercher));
}

bool apercuPermis(QWidget* ecran, int lignes) {
  if (lignes > 0) return true;
  Avis::info(QStringLiteral("Le panier est vide."), 3000, ecran->window());
  return false;
}

QHBoxLayout* rangeeTuile(QFrame* cadre) {
  auto* l = disposition::ligne(cadre, {10, 8, 12, 8}, 12);
  return l;
}

QToolButton* boutonAjouter(QWidget* parent, qint64 id) {
  auto* ajouter = bouton::outil(QStringLiteral("🛒"), QStringLiteral("Ajouter au panier"), parent,
                                QStringLiteral("ajouter_%1").arg(id), "icone-accent");
  ajouter->setFixedSize(44, 44);
  return ajouter;
}

QLabel* nomProduit(const QString& nom, QWidget* parent) {
  auto* l = libelle::simple(nom.isEmpty() ? QStringLiteral("Sans nom") : nom, parent);
  police::gras(l);
  return l;
}

QLabel* nomProduitEtroit(const QString& nom, QWidget* parent) {
  QLabel* l = nomProduit(nom, parent);
  l->setMinimumWidth(80);
  l->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  l->setToolTip(l->text());
  return l;
}

Figures ligneFigures(QVBoxLayout* milieu, QWidget* cadre, qint64 id) {
  Figures f;
  auto* ligne = new QHBoxLayout;
  f.quantite = libelle::simple(QString(), cadre, "discret");
  f.quantite->setObjectName(QStringLiteral("qteTuile_%1").arg(id));
  f.total = libelle::simple(QString(), cadre, "succes");
  f.total->setObjectName(QStringLiteral("totalTuile_%1").arg(id));
  ligne->addWidget(f.quantite);
  ligne->addSpacing(12);
  ligne->addWidget(f.total);
  ligne->addStretch(1);
  milieu->addLayout(ligne);
  return f;
}

QLabel* etiquettePrix(const QString& texte, QWidget* cadre, qint64 id) {
  auto* prix = libelle::simple(texte, cadre, "accent");
  prix->setObjectName(QStringLiteral("prix_%1").arg(id));
  police::gras(prix);
  prix->setAlignment(Qt::AlignRight);
  return prix;
}

QLabel* etiquetteStock(const QString& texte, QWidget* cadre, qint64 id) {
  auto* stock = libelle::simple(texte, cadre, "petit");
  stock->setObjectName(QStringLiteral("stock_%1").arg(id));
  stock->setAlignment(Qt::AlignRight);
  return stock;
}

}  // namespace elementsVentes
