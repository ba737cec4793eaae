/*
 * Turns the rows that ListesStockService::expirants gives for a window of days into cards coloured
 * by how near each expiry date is. The constructor, the refresh button, the window selector and
 * the callback given to suiviReception lead to _charger, which fetches the rows and hands them to
 * afficher. The page index of _pile carries the state: 0 while waiting, 1 when there is nothing to
 * list, 2 for the cards. Loads can overlap, so _demande numbers them and decides whose answer is
 * kept.
 */
#include "stock/expired_products_screen.h"

#include <QComboBox>
#include <QDebug>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include "core/erreur.h"
#include "core/horloge.h"
#include "core/lecteur_nombre.h"
#include "core/montants.h"
#include "core/taches.h"
#include "stock/ecran_stock_commun.h"
#include "stock/listes_stock_service.h"
#include "stock/stock_service.h"
#include "ui/bouton.h"
#include "ui/carte.h"
#include "ui/disposition.h"
#include "ui/libelle.h"
#include "ui/police.h"
#include "ui/suivi_reception.h"

namespace {

// A clock in a disc of the status colour.
class PastilleExpiration : public QWidget {
 public:
  // The day count is fixed for the badge's life: afficher makes a new badge for each card rather
  // than updating an old one.
  PastilleExpiration(int jours, QWidget* parent) : QWidget(parent), _jours(jours) { setFixedSize(40, 40); }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // Asked for at each paint instead of being stored, so a repaint uses whatever couleurJours
    // returns at that moment.
    const QColor c = ExpiredProductsScreen::couleurJours(_jours);
    p.setPen(Qt::NoPen);
    p.setBrush(c);
    p.drawEllipse(rect().adjusted(1, 1, -1, -1));
    p.setPen(QPen(Qt::white, 2.2, Qt::SolidLine, Qt::RoundCap));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(QRectF(11, 11, 18, 18));
    // Both hands start at the centre (20, 20) of the ring, whose radius is 9, and stay inside it.
    p.drawLine(QPointF(20, 20), QPointF(20, 14));
    p.drawLine(QPointF(20, 20), QPointF(24, 22));
  }

 private:
  int _jours;
};

}  // namespace

// Counts from the clock at the time of the call, so a list left open keeps the counts of its last
// afficher.
int ExpiredProductsScreen::_joursRestants(const QString& texte) {
  return ListesStockService::joursAvant(texte, horloge::maintenant());
}

// The tests go from the smallest count up, so their order matters: -1 is dark red, 0 to 7 red, 8
// to 30 orange, 31 and above green.
QColor ExpiredProductsScreen::couleurJours(int d) {
  if (d < 0) return ecranStock::rougeFonce();
  if (d <= 7) return ecranStock::rouge();
  if (d <= 30) return ecranStock::orange();
  return ecranStock::vert();
}

ExpiredProductsScreen::ExpiredProductsScreen(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("ExpiredProductsScreen"));
  setAutoFillBackground(true);
  auto* racine = disposition::colonne(this, {}, 0);
  QHBoxLayout* actions = nullptr;
  racine->addWidget(
      ecranStock::barreTitre(this, QStringLiteral("Produits proches de l'expiration"), {}, &actions));
  auto* actualiser =
      bouton::outil(QStringLiteral("⟳"), QStringLiteral("Actualiser"), this, QStringLiteral("actualiser"));
  actualiser->setAutoRaise(true);
  connect(actualiser, &QToolButton::clicked, this,
          [this] { lancerTache(_charger(), QStringLiteral("Péremptions")); });
  actions->addWidget(actualiser);
  _choixFenetre = new QComboBox(this);
  _choixFenetre->setObjectName(QStringLiteral("fenetre"));
  for (int j : {30, 60, 90, 180}) _choixFenetre->addItem(QString::number(j) + QStringLiteral(" jours"), j);
  // Index 2 is 90 days, the initial value of _fenetre. It is set before the signal is connected,
  // so it starts no load of its own; the constructor starts the first one further down.
  _choixFenetre->setCurrentIndex(2);
  connect(_choixFenetre, &QComboBox::currentIndexChanged, this, [this](int) {
    _fenetre = _choixFenetre->currentData().toInt();
    lancerTache(_charger(), QStringLiteral("Péremptions"));
  });
  actions->addWidget(_choixFenetre);

  _pile = new QStackedWidget(this);
  // Pages are added in the order that _charger and afficher count on: waiting, empty, then list.
  // Inserting one elsewhere shifts their indexes.
  ecranStock::ajouterAttente(_pile);
  auto* videPage = new QWidget(_pile);
  auto* lv = new QVBoxLayout(videPage);
  lv->addStretch();
  auto* coche = new TexteColore(QStringLiteral("✔"), videPage);
  coche->setCouleur(&ecranStock::vert);
  QFont fc = coche->font();
  fc.setPixelSize(48);
  coche->setFont(fc);
  coche->setAlignment(Qt::AlignCenter);
  coche->setMinimumHeight(60);
  lv->addWidget(coche);
  _vide = libelle::simple(QString(), videPage, "discret");
  _vide->setObjectName(QStringLiteral("vide"));
  _vide->setAlignment(Qt::AlignCenter);
  lv->addWidget(_vide);
  lv->addStretch();
  _pile->addWidget(videPage);
  _listeLayout = ecranStock::ajouterListe(_pile, &_liste);
  racine->addWidget(_pile, 1);
  lancerTache(_charger(), QStringLiteral("Péremptions"));
  suiviReception::suivre(this, {QStringLiteral("entre_sorties"), QStringLiteral("produits")},
                         [this] { return _charger(); });
}

QCoro::Task<> ExpiredProductsScreen::_charger() {
  // Becomes null if the screen is destroyed during the wait, which is why it is tested before
  // _demande or another member is read.
  QPointer<ExpiredProductsScreen> self(this);
  const int demande = ++_demande;
  _chargement = true;
  _pile->setCurrentIndex(0);
  Rows rows;
  try {
    rows = co_await ListesStockService::expirants(_fenetre);
  } catch (const std::exception& e) {
    qInfo().noquote() << QStringLiteral("produitPerimes: ") + texteErreur(e);
  }
  // A window chosen meanwhile answers later: only the latest load is shown.
  if (!self || demande != _demande) co_return;
  _lignes = rows;
  _chargement = false;
  afficher();
}

void ExpiredProductsScreen::afficher() {
  ecranStock::viderListe(_listeLayout);
  // _fenetre still matches the rows here: changing it starts a new load, which makes the earlier
  // answer give up before reaching this method.
  _vide->setText(QStringLiteral("Aucun lot n'expire dans les ") + QString::number(_fenetre) +
                 QStringLiteral(" prochains jours."));
  _pile->setCurrentIndex(_lignes.isEmpty() ? 1 : 2);
  for (const Row& r : _lignes) {
    const QString date = r.value(QStringLiteral("date_expiration")).toString();
    const int d = _joursRestants(date);
    auto* c = carte::cadre(_liste);
    auto* l = disposition::ligne(c, {14, 10, 14, 10}, 12);
    l->addWidget(new PastilleExpiration(d, c));
    auto* textes = disposition::colonne(2);
    auto* titre = new TexteColore(r.value(QStringLiteral("produit")).toString(), c);
    titre->setObjectName(QStringLiteral("produit"));
    police::gras(titre);
    titre->setMinimumWidth(60);
    textes->addWidget(titre);
    const QString lot = r.value(QStringLiteral("numero_lot")).toString();
    auto* sous = libelle::simple((lot.isEmpty() ? QStringLiteral("Sans lot") : QStringLiteral("Lot ") + lot) +
                                     QStringLiteral(" — expire le ") + date,
                                 c, "discret");
    sous->setObjectName(QStringLiteral("lot"));
    textes->addWidget(sous);
    l->addLayout(textes, 1);
    auto* droite = disposition::colonne(2);
    // A negative count shows only the word, without a number. Otherwise the plural starts at two:
    // 0 jour, 1 jour, 2 jours.
    auto* statut = new TexteColore(
        d < 0 ? QStringLiteral("EXPIRÉ")
              : QString::number(d) + QStringLiteral(" jour") + (d >= 2 ? QStringLiteral("s") : QString()),
        c);
    statut->setObjectName(QStringLiteral("statut"));
    statut->setCouleur([d] { return couleurJours(d); });
    statut->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    police::gras(statut);
    droite->addWidget(statut);
    // A remaining quantity that cannot be read as a number is shown as 0 rather than dropping the
    // card.
    auto* restant = new TexteColore(
        QStringLiteral("Restant: ") +
            montants::formatQuantiteFr(lecteurNombre::valeur(r.value(QStringLiteral("restant"))).value_or(0)),
        c);
    restant->setObjectName(QStringLiteral("restant"));
    restant->setCouleur([d] { return couleurJours(d); });
    restant->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    droite->addWidget(restant);
    l->addLayout(droite);
    _listeLayout->addWidget(c);
  }
  // Added after the last card, so that a short list stays at the top instead of spreading over the
  // height.
  _listeLayout->addStretch();
}
