#include "proforma/proforma_screen.h"

#include <QAction>
#include <QBoxLayout>
#include <QDebug>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QPushButton>
#include <QStackedWidget>
#include <QStyledItemDelegate>
#include <QToolButton>
#include <cmath>
#include <functional>

#include "core/database_service.h"
#include "core/erreur.h"
#include "core/montants.h"
#include "core/taches.h"
#include "proforma/bon_elements.h"
#include "proforma/elements_proforma.h"
#include "proforma/modifier_proforma_dialog.h"
#include "ui/avis.h"
#include "ui/barre_message.h"
#include "ui/bouton.h"
#include "ui/clavier.h"
#include "ui/disposition.h"
#include "ui/lecteur_son.h"
#include "ui/libelle.h"
#include "ui/navigateur.h"
#include "ui/suivi_reception.h"
#include "ui/theme.h"
#include "ui/voile.h"

namespace proformaScreen {
namespace {
constexpr int kHauteurCarte = 92;
constexpr int kSeuilGlisse = 60;
}  // namespace
}  // namespace proformaScreen

namespace {
QRect carteDe(const QRect& cellule) { return cellule.adjusted(10, 5, -10, -5); }
}  // namespace

namespace proformaScreen {
namespace {
QRect boutonModifier(const QRect& cellule) {
  const QRect c = carteDe(cellule);
  return {c.right() - 12 - 96, c.bottom() - 10 - 26, 96, 26};
}
}  // namespace
}  // namespace proformaScreen

namespace {
// A quantity as every screen writes it: "3", "2,5".

class DelegueProforma : public QStyledItemDelegate {
 public:
  using Decalage = std::function<int(int rang)>;
  DelegueProforma(ModeleProduitsProforma* modele, Decalage decalage, QObject* parent)
      : QStyledItemDelegate(parent), _modele(modele), _decalage(std::move(decalage)) {}

  QSize sizeHint(const QStyleOptionViewItem& o, const QModelIndex&) const override {
    return {std::max(0, o.rect.width() - 2), proformaScreen::kHauteurCarte};
  }

  void paint(QPainter* p, const QStyleOptionViewItem& o, const QModelIndex& i) const override {
    const ProduitProforma* prod = _modele->produitA(i.row());
    if (!prod) return;
    const FiguresProforma f = _modele->figuresA(i.row());
    const auto& c = theme::couleurs();
    const bool choisi = f.dansPanier();
    p->save();
    p->setRenderHint(QPainter::Antialiasing);
    const int dx = _decalage(i.row());
    if (dx != 0) {
      // Under a card being swiped: what letting it go does.
      QPainterPath fond;
      fond.addRoundedRect(QRectF(carteDe(o.rect)), 10, 10);
      p->fillPath(fond, c.accent);
      p->setPen(c.surAccent);
      p->drawText(carteDe(o.rect).adjusted(18, 0, -18, 0),
                  Qt::AlignVCenter | (dx > 0 ? Qt::AlignLeft : Qt::AlignRight),
                  QStringLiteral("✎ Glissez pour modifier"));
      p->translate(dx, 0);
    }
    const QRect carte = carteDe(o.rect);
    if (choisi) {
      // A card in the basket stands out: a soft shadow and a strong border.
      QPainterPath ombre;
      ombre.addRoundedRect(QRectF(carte).translated(0, 2), 10, 10);
      QColor co = Qt::black;
      co.setAlpha(theme::estSombre() ? 90 : 40);
      p->fillPath(ombre, co);
    }
    elementsBon::peindreCarte(p, carte, o.state & QStyle::State_MouseOver,
                              QPen(choisi ? theme::accent() : c.separateur, choisi ? 2 : 1));

    const int droiteLargeur = 150;
    const QRect gauche(carte.left() + 14, carte.top() + 10, carte.width() - droiteLargeur - 28,
                       carte.height() - 20);
    const QRect droite(carte.right() - 12 - droiteLargeur, carte.top() + 10, droiteLargeur,
                       carte.height() - 20);
    QFont gras = o.font;
    gras.setBold(true);
    gras.setPointSizeF(o.font.pointSizeF() + 1);
    const QFontMetrics mg(gras), mf(o.font);
    p->setFont(gras);
    p->setPen(c.texte);
    const QString nom = prod->produit.isEmpty() ? QStringLiteral("Sans nom") : prod->produit;
    p->drawText(QRect(gauche.left(), gauche.top(), gauche.width(), mg.height()),
                Qt::AlignLeft | Qt::AlignVCenter, mg.elidedText(nom, Qt::ElideRight, gauche.width()));
    p->setFont(o.font);
    int y = gauche.top() + mg.height() + 4;
    const auto ligne = [&](const QString& t, const QColor& couleur) {
      p->setPen(couleur);
      p->drawText(QRect(gauche.left(), y, gauche.width(), mf.height()), Qt::AlignLeft | Qt::AlignVCenter,
                  mf.elidedText(t, Qt::ElideRight, gauche.width()));
      y += mf.height() + 2;
    };
    if (choisi) {
      ligne(QStringLiteral("Qté : ") + montants::formatQuantiteFr(f.totalCount), theme::accent());
      ligne(QStringLiteral("Total : ") + montants::formatMontant(f.totalMontant, prod->devise), c.texte);
    } else if (!f.nature.isEmpty() && f.nature != QLatin1String("null")) {
      ligne(f.nature, c.discret);
    }
    p->setPen(c.texte);
    p->drawText(QRect(droite.left(), droite.top(), droite.width(), mf.height()),
                Qt::AlignRight | Qt::AlignVCenter,
                QStringLiteral("Prix : ") + montants::formatMontant(prod->pv, prod->devise));
    p->setPen(c.discret);
    p->drawText(QRect(droite.left(), droite.top() + mf.height() + 2, droite.width(), mf.height()),
                Qt::AlignRight | Qt::AlignVCenter,
                QStringLiteral("Stock : ") + montants::formatQuantiteFr(prod->qte));
    if (choisi) {
      const QRect b = proformaScreen::boutonModifier(o.rect);
      QPainterPath pb;
      pb.addRoundedRect(QRectF(b), 13, 13);
      p->fillPath(pb, c.accent);
      p->setPen(c.surAccent);
      p->drawText(b, Qt::AlignCenter, QStringLiteral("✎ Modifier"));
    }
    p->restore();
  }

 private:
  ModeleProduitsProforma* _modele;
  Decalage _decalage;
};

}  // namespace

// ---------------------------------------------------------------------------------------------
// Model

void ModeleProduitsProforma::filtrer(const QString& texte) {
  beginResetModel();
  _texte = texte.toLower();
  _visibles.clear();
  if (_panier) {
    const auto& produits = _panier->produits();
    _visibles.reserve(produits.size());
    for (qsizetype i = 0; i < qsizetype(produits.size()); ++i)
      if (_texte.isEmpty() || produits[size_t(i)].cle.contains(_texte)) _visibles.push_back(i);
  }
  endResetModel();
}

void ModeleProduitsProforma::rafraichir(qint64 idProduit) {
  if (!_panier) return;
  for (size_t r = 0; r < _visibles.size(); ++r)
    if (_panier->produits()[size_t(_visibles[r])].id == idProduit) {
      const QModelIndex i = index(int(r));
      Q_EMIT dataChanged(i, i);
      return;
    }
}

void ModeleProduitsProforma::rafraichirTout() {
  if (!_visibles.empty()) Q_EMIT dataChanged(index(0), index(int(_visibles.size()) - 1));
}

const ProduitProforma* ModeleProduitsProforma::produitA(int rang) const {
  if (!_panier || rang < 0 || size_t(rang) >= _visibles.size()) return nullptr;
  return &_panier->produits()[size_t(_visibles[size_t(rang)])];
}

const FiguresProforma ModeleProduitsProforma::figuresA(int rang) const {
  const ProduitProforma* p = produitA(rang);
  return p ? _panier->chiffresPour(p->id) : FiguresProforma{};
}

int ModeleProduitsProforma::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : int(_visibles.size());
}

QVariant ModeleProduitsProforma::data(const QModelIndex& index, int role) const {
  const ProduitProforma* p = produitA(index.row());
  if (!p) return {};
  if (role == Qt::DisplayRole || role == Qt::AccessibleTextRole) return p->produit;
  if (role == Qt::UserRole) return p->id;
  return {};
}

// ---------------------------------------------------------------------------------------------
// Screen

ProformaScreen::ProformaScreen(QWidget* parent)
    : QWidget(parent), _panier(std::make_shared<PanierProforma>(ReglagesProforma::depuisPreferences())) {
  setObjectName(QStringLiteral("ProformaScreen"));
  _modele.setPanier(_panier);
  auto* l = disposition::colonne(this, {}, 0);

  BarreProforma b =
      elementsProforma::barre(this, QStringLiteral("Proforma"), QStringLiteral("Pro forma"), true, true);
  _sousTitre = b.sousTitre;
  connect(b.retour, &QToolButton::clicked, this,
          [this] { Navigateur::de(this)->replace(QStringLiteral("Dashboard")); });
  _menu = elementsBon::menuBarre(this, b, QStringLiteral("menuProforma"),
                                 {{QStringLiteral("Importer les Factures proforma"),
                                   QStringLiteral("SyncStatsScreen"),
                                   {{QStringLiteral("initialTab"), 1}}},
                                  {QStringLiteral("Exporter les Factures proforma"),
                                   QStringLiteral("SyncStatsScreen"),
                                   {{QStringLiteral("initialTab"), 0}}},
                                  {QStringLiteral("Historique des factures Pro Forma"),
                                   QStringLiteral("HistoriqueProformaScreen"),
                                   {}}});
  l->addWidget(b.barre);

  auto* zoneRecherche = new QWidget(this);
  auto* lr = disposition::ligne(zoneRecherche, {12, 10, 12, 6});
  _recherche = elementsBon::champRecherche(zoneRecherche, QStringLiteral("rechercheProforma"),
                                           QStringLiteral("Rechercher un produit..."));
  lr->addWidget(_recherche, 1);
  auto* scanner = bouton::outil(QStringLiteral("▥"), QStringLiteral("Scanner"), zoneRecherche,
                                QStringLiteral("scannerProforma"), "icone");
  lr->addWidget(scanner);
  l->addWidget(zoneRecherche);

  _pile = elementsBon::pileChargement(this);
  _message = libelle::simple(QString(), _pile, "discret");
  _message->setObjectName(QStringLiteral("messageProforma"));
  _message->setAlignment(Qt::AlignCenter);
  _message->setWordWrap(true);
  _pile->addWidget(_message);
  _liste = elementsBon::listeProduits(_pile, QStringLiteral("listeProforma"), &_modele);
  _liste->setItemDelegate(new DelegueProforma(
      &_modele, [this](int rang) { return rang == _rangGlisse ? _decalage : 0; }, _liste));
  _liste->viewport()->installEventFilter(this);
  _pile->addWidget(_liste);
  l->addWidget(_pile, 1);
  _voile = creerVoileOccupe(_pile, TeinteVoile::Ecran);
  _voile->setObjectName(QStringLiteral("voileProforma"));
  _voile->hide();

  auto* pied = new QWidget(this);
  auto* lp = disposition::ligne(pied, {12, 8, 12, 12});
  _valider = new QPushButton(pied);
  _valider->setObjectName(QStringLiteral("validerProforma"));
  _valider->setProperty("role", "primaire");
  _valider->setMinimumHeight(48);
  connect(_valider, &QPushButton::clicked, this, &ProformaScreen::valider);
  lp->addWidget(_valider);
  l->addWidget(pied);

  connect(_recherche, &QLineEdit::textChanged, this, &ProformaScreen::filtrerLesProduits);
  connect(_liste, &QListView::activated, this, [this](const QModelIndex& i) {
    if (const ProduitProforma* p = _modele.produitA(i.row()))
      lancerTache(_enregistrerVente(p->id), QStringLiteral("Pro forma : ajout"));
  });
  clavier::premierFocus(this, _recherche);
  clavier::actionPrincipale(this, _valider);
  clavier::retour(this, [this] { Navigateur::de(this)->replace(QStringLiteral("Dashboard")); });
  dessiner();
  lancerTache(_init(), QStringLiteral("Pro forma : ouverture"));
  suiviReception::suivre(this, {QStringLiteral("produits"), QStringLiteral("proforma")},
                         [this] { return _init(); });
}

ProformaScreen::~ProformaScreen() = default;

QCoro::Task<> ProformaScreen::_init() {
  QPointer<ProformaScreen> self(this);
  auto panier = _panier;
  const ReglagesProforma& r = panier->reglages();
  qInfo().noquote() << QStringLiteral("🟦 PROFORMA _init -> internet_only=") +
                           (r.enLigne ? QStringLiteral("oui") : QStringLiteral("non")) +
                           QStringLiteral(" idm=") + r.idm + QStringLiteral(" idsuc=") + r.idSuc;
  try {
    if (!r.enLigne) {
      co_await DatabaseService::instance().database();
      if (!self) co_return;
    }
    co_await panier->lireNombreVentes();
    if (!self) co_return;
    co_await panier->fetchProduits();
    if (!self) co_return;
    co_await panier->chargerTotalVentes();
    if (!self) co_return;
  } catch (const std::exception& e) {
    if (!self) co_return;
    BarreMessage::montrer(this, QStringLiteral("Erreur générale : ") + texteErreur(e), 4000,
                          theme::kRougeErreur);
  }
  _chargement = false;
  _modele.filtrer(_recherche->text());
  dessiner();
}

void ProformaScreen::filtrerLesProduits() {
  _modele.filtrer(_recherche->text());
  dessiner();
}

void ProformaScreen::dessiner() {
  const ReglagesProforma& r = _panier->reglages();
  _sousTitre->setText(QString::number(_panier->nbLignes()) + QStringLiteral(" article·s"));
  _valider->setText(QStringLiteral("Valider Total : ") +
                    montants::parDevise(_panier->totauxParDevise(), montants::kEntreDevises));
  if (_chargement && _panier->produits().empty()) {
    _pile->setCurrentIndex(0);
  } else if (_modele.rowCount() == 0) {
    _message->setText(_panier->produits().empty()
                          ? QStringLiteral("Aucun produit trouvé.\n(mode: ") +
                                (r.enLigne ? QStringLiteral("serveur") : QStringLiteral("local")) +
                                QStringLiteral(" · idm: ") + r.idm + QStringLiteral(" · suc: ") + r.idSuc +
                                QStringLiteral(")")
                          : QStringLiteral("Aucun produit ne correspond à votre recherche."));
    _pile->setCurrentIndex(1);
  } else {
    _pile->setCurrentIndex(2);
  }
}

void ProformaScreen::afficherEnregistrement(bool oui) {
  _enregistrement = oui;
  _voile->setGeometry(_pile->rect());
  _voile->setVisible(oui);
  if (oui) _voile->raise();
}

void ProformaScreen::resizeEvent(QResizeEvent* e) {
  QWidget::resizeEvent(e);
  if (_voile) _voile->setGeometry(_pile->rect());
}

void ProformaScreen::jouer(const QString& son) {
  try {
    LecteurSon::instance().jouer(son);
  } catch (const std::exception& e) {
    Avis::erreur(QStringLiteral("Erreur son : ") + texteErreur(e), 2000, window());
  }
}

QCoro::Task<> ProformaScreen::_enregistrerVente(qint64 idProduit) {
  if (_enregistrement) co_return;
  std::function<QCoro::Task<>()> ecriture = [panier = _panier, idProduit] {
    return panier->_enregistrerVente(idProduit);
  };
  co_await ecrireLigne(idProduit, std::move(ecriture));
}

QCoro::Task<> ProformaScreen::enregistrerVente2(SaisieProforma s) {
  const qint64 idProduit = s.idProduit;
  std::function<QCoro::Task<>()> ecriture = [panier = _panier, s = std::move(s)] {
    return panier->enregistrerVente2(s);
  };
  co_await ecrireLigne(idProduit, std::move(ecriture));
}

// The busy layer covers the list while the line is written; its card and the totals follow.
QCoro::Task<> ProformaScreen::ecrireLigne(qint64 idProduit, std::function<QCoro::Task<>()> ecriture) {
  QPointer<ProformaScreen> self(this);
  afficherEnregistrement(true);
  try {
    co_await ecriture();
  } catch (const std::exception& e) {
    if (self)
      BarreMessage::montrer(this, QStringLiteral("Erreur: ") + texteErreur(e), 8000, theme::kRougeErreur);
  }
  if (!self) co_return;
  afficherEnregistrement(false);
  _modele.rafraichir(idProduit);
  dessiner();
  Q_EMIT ecrit();
}

ModifierProformaDialog* ProformaScreen::montrerFenetreModification(qint64 idProduit) {
  const ProduitProforma* p = _panier->produit(idProduit);
  if (!p) return nullptr;
  QPointer<ProformaScreen> self(this);
  auto* d = new ModifierProformaDialog(
      *p, _panier->chiffresPour(idProduit),
      [self](SaisieProforma s) -> QCoro::Task<> {
        if (self) co_await self->enregistrerVente2(s);
      },
      this);
  d->setAttribute(Qt::WA_DeleteOnClose);
  d->open();
  return d;
}

void ProformaScreen::valider() {
  // This basket's zero lines go first, so that the validation screen never lists them.
  if (!_panier->reglages().enLigne) {
    try {
      _panier->supprimerVentesQuantiteZero();
    } catch (const std::exception& e) {
      qWarning().noquote() << QStringLiteral("Erreur supprimerVentesQuantiteZero: ") + texteErreur(e);
    }
  }
  Navigateur::de(this)->push(QStringLiteral("AppercuProformaVentes"));
}

bool ProformaScreen::eventFilter(QObject* objet, QEvent* evenement) {
  if (objet != _liste->viewport()) return QWidget::eventFilter(objet, evenement);
  if (evenement->type() == QEvent::MouseButtonPress) {
    auto* m = static_cast<QMouseEvent*>(evenement);
    if (m->button() == Qt::LeftButton) {
      _appui = m->position().toPoint();
      _appuiValide = true;
    }
    return false;
  }
  if (evenement->type() == QEvent::MouseMove && _appuiValide) {
    auto* m = static_cast<QMouseEvent*>(evenement);
    const int dx = m->position().toPoint().x() - _appui.x();
    if (std::abs(dx) > 8) {
      _rangGlisse = _liste->indexAt(_appui).row();
      _decalage = dx;
      _liste->viewport()->update();
    }
    return false;
  }
  if (evenement->type() == QEvent::MouseButtonRelease && _appuiValide) {
    auto* m = static_cast<QMouseEvent*>(evenement);
    _appuiValide = false;
    _rangGlisse = -1;
    _decalage = 0;
    _liste->viewport()->update();
    const QModelIndex i = _liste->indexAt(_appui);
    const ProduitProforma* p = _modele.produitA(i.row());
    if (!i.isValid() || !p) return true;
    const qint64 id = p->id;
    const int dx = m->position().toPoint().x() - _appui.x();
    const bool glisse = std::abs(dx) >= proformaScreen::kSeuilGlisse;
    const bool bouton = _modele.figuresA(i.row()).dansPanier() &&
                        proformaScreen::boutonModifier(_liste->visualRect(i)).contains(_appui);
    if (glisse || bouton) {
      montrerFenetreModification(id);
      jouer(sons::kTape);
    } else if (!_enregistrement) {
      lancerTache(_enregistrerVente(id), QStringLiteral("Pro forma : ajout"));
      jouer(sons::kClic);
    }
    return true;
  }
  if (evenement->type() == QEvent::MouseButtonDblClick) return true;
  return QWidget::eventFilter(objet, evenement);
}
