#include "proforma/bon_entrees_screen.h"

#include <QAction>
#include <QBoxLayout>
#include <QDebug>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QStackedWidget>
#include <QStyledItemDelegate>
#include <QToolButton>

#include "core/database_service.h"
#include "core/devises_entreprise.h"
#include "core/erreur.h"
#include "core/executor.h"
#include "core/horloge.h"
#include "core/lecteur_nombre.h"
#include "core/montants.h"
#include "core/preferences_store.h"
#include "core/taches.h"
#include "proforma/elements_proforma.h"
#include "ui/barre_message.h"
#include "ui/clavier.h"
#include "ui/disposition.h"
#include "ui/erreur_champ.h"
#include "ui/icone_theme.h"
#include "ui/libelle.h"
#include "ui/navigateur.h"
#include "ui/suivi_reception.h"
#include "ui/theme.h"

namespace bonEntreesScreen {
namespace {
constexpr int kHauteurCarte = 76;

QString nom(const ProduitBon& p) { return p.p.produit.isEmpty() ? QStringLiteral("Sans nom") : p.p.produit; }

class Delegue : public QStyledItemDelegate {
 public:
  Delegue(ModeleProduitsBon* modele, QObject* parent) : QStyledItemDelegate(parent), _modele(modele) {}

  QSize sizeHint(const QStyleOptionViewItem& o, const QModelIndex&) const override {
    return {std::max(0, o.rect.width() - 2), bonEntreesScreen::kHauteurCarte};
  }

  void paint(QPainter* p, const QStyleOptionViewItem& o, const QModelIndex& i) const override {
    const ProduitBon* prod = _modele->produitA(i.row());
    if (!prod) return;
    const auto& c = theme::couleurs();
    p->save();
    p->setRenderHint(QPainter::Antialiasing);
    const QRect carte = o.rect.adjusted(10, 5, -10, -5);
    elementsBon::peindreCarte(p, carte, o.state & QStyle::State_MouseOver, QPen(c.separateur, 1));

    QFont gras = o.font;
    gras.setBold(true);
    gras.setPointSizeF(o.font.pointSizeF() + 2);
    QFont petit = o.font;
    petit.setPointSizeF(std::max(7.0, o.font.pointSizeF() - 1));
    const QFontMetrics mg(gras), mp(petit), mf(o.font);
    const int droite = 170;
    const QRect gauche(carte.left() + 14, carte.top() + 10, carte.width() - droite - 28, carte.height() - 20);
    const QRect zoneDroite(carte.right() - 12 - droite, carte.top() + 10, droite, carte.height() - 20);
    const QString code = prod->p.barcode.isEmpty() ? QStringLiteral("Sans code-barres") : prod->p.barcode;

    p->setFont(gras);
    p->setPen(c.texte);
    p->drawText(QRect(gauche.left(), gauche.top(), gauche.width(), mg.height()),
                Qt::AlignLeft | Qt::AlignVCenter,
                mg.elidedText(bonEntreesScreen::nom(*prod), Qt::ElideRight, gauche.width()));
    p->drawText(QRect(zoneDroite.left(), zoneDroite.top(), zoneDroite.width(), mg.height()),
                Qt::AlignRight | Qt::AlignVCenter,
                QStringLiteral("Prix: ") + bonsCommandes::montantAffiche(prod->pvStocke, prod->p.devise));
    const int y = gauche.top() + mg.height() + 4;
    p->setFont(petit);
    p->setPen(c.discret);
    p->drawText(QRect(gauche.left(), y, gauche.width(), mp.height()), Qt::AlignLeft | Qt::AlignVCenter,
                mp.elidedText(code, Qt::ElideRight, gauche.width()));
    p->setFont(o.font);
    p->setPen(c.texte);
    p->drawText(QRect(zoneDroite.left(), y, zoneDroite.width(), mf.height()),
                Qt::AlignRight | Qt::AlignVCenter,
                QStringLiteral("Qté: ") + montants::formatQuantiteFr(prod->p.qte));
    p->restore();
  }

 private:
  ModeleProduitsBon* _modele;
};

}  // namespace
}  // namespace bonEntreesScreen

// ---------------------------------------------------------------------------------------------
// Model

void ModeleProduitsBon::filtrer(const QString& texte) {
  beginResetModel();
  const QString t = texte.toLower();
  _visibles.clear();
  if (_produits) {
    _visibles.reserve(_produits->size());
    for (qsizetype i = 0; i < qsizetype(_produits->size()); ++i)
      if (t.isEmpty() || (*_produits)[size_t(i)].p.cle.contains(t)) _visibles.push_back(i);
  }
  endResetModel();
}

const ProduitBon* ModeleProduitsBon::produitA(int rang) const {
  if (!_produits || rang < 0 || size_t(rang) >= _visibles.size()) return nullptr;
  return &(*_produits)[size_t(_visibles[size_t(rang)])];
}

int ModeleProduitsBon::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : int(_visibles.size());
}

QVariant ModeleProduitsBon::data(const QModelIndex& index, int role) const {
  const ProduitBon* p = produitA(index.row());
  if (!p) return {};
  if (role == Qt::DisplayRole || role == Qt::AccessibleTextRole) return bonEntreesScreen::nom(*p);
  if (role == Qt::UserRole) return p->p.id;
  return {};
}

// ---------------------------------------------------------------------------------------------
// Add sheet

FeuilleAjoutBon::FeuilleAjoutBon(BonEntreesScreen* ecran, const ProduitBon& produit)
    : FeuilleBon(ecran, QStringLiteral("feuilleAjoutBon"), 420), _ecran(ecran), _produit(produit) {
  auto* titre = libelle::simple(bonEntreesScreen::nom(produit), contenu());
  titre->setObjectName(QStringLiteral("produitAjoutBon"));
  QFont f = titre->font();
  f.setBold(true);
  f.setPointSize(20);
  titre->setFont(f);
  titre->setWordWrap(true);
  colonne()->addWidget(titre);
  colonne()->addSpacing(6);
  // A price the record lacks shows an empty field, which the user must then fill.
  _pa = champ(QStringLiteral("Prix d'achat"), QStringLiteral("prixAchatBon"),
              bonsCommandes::commeStocke(produit.paStocke, QString()));
  _pv = champ(QStringLiteral("Prix de vente"), QStringLiteral("prixVenteBon"),
              bonsCommandes::commeStocke(produit.pvStocke, QString()));
  _qte = champ(QStringLiteral("Quantité"), QStringLiteral("quantiteBon"), QString());
  colonne()->addSpacing(16);
  _ajouter = bouton(QStringLiteral("Ajouter"), QStringLiteral("ajouterBon"), "primaire");
  colonne()->addStretch();
  connect(_ajouter, &QPushButton::clicked, this, &FeuilleAjoutBon::ajouterLigne);
  for (QLineEdit* c : {_pa, _pv, _qte}) {
    c->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    connect(c, &QLineEdit::returnPressed, _ajouter, &QPushButton::click);
  }
}

void FeuilleAjoutBon::ajouterLigne() {
  // An order may carry a negative purchase price (a credit from the supplier); letters, a third
  // decimal or an absurd sum are still refused, each field marked with its reason.
  lecteurNombre::ReglesMontant prixBon;
  prixBon.signe = true;
  const auto pa = erreurChamp::lireMontant(_pa, QStringLiteral("Prix d'achat"), prixBon);
  const auto pv = erreurChamp::lireMontant(_pv, QStringLiteral("Prix de vente"), prixBon);
  const auto qte = lecteurNombre::lire(_qte->text());
  if (!pa || !pv || !qte || *qte <= 0) {
    BarreMessage::montrer(_ecran, QStringLiteral("Veuillez remplir les champs correctement."), 4000,
                          theme::kRougeErreur);
    return;
  }
  try {
    bonsCommandes::ajouterLigne(ReglagesBon::depuisPreferences(), _produit, SaisieBon{*pa, *pv, *qte},
                                horloge::maintenant());
  } catch (const std::exception& e) {
    qWarning().noquote() << QStringLiteral("Erreur : ") + texteErreur(e);
    BarreMessage::montrer(_ecran, QStringLiteral("Erreur lors de l'ajout."), 4000, theme::kRougeErreur);
    return;
  }
  lancerTache(_ecran->_initializeDatabase(), QStringLiteral("Bons : rechargement"));
  fermer();
}

// ---------------------------------------------------------------------------------------------
// Screen

BonEntreesScreen::BonEntreesScreen(QWidget* parent) : QWidget(parent), _modele(this) {
  setObjectName(QStringLiteral("BonEntreesScreen"));
  _modele.definir(&_produits);
  auto* l = disposition::colonne(this, {}, 0);

  BarreProforma b = elementsProforma::barre(this, QStringLiteral("BonEntrees"),
                                            QStringLiteral("Bons des Commandes"), true, true);
  _sousTitre = b.sousTitre;
  connect(b.retour, &QToolButton::clicked, this,
          [this] { Navigateur::de(this)->replace(QStringLiteral("Dashboard")); });
  _menu = elementsBon::menuBarre(this, b, QStringLiteral("menuBonEntrees"),
                                 {{QStringLiteral("Importer les Bons"),
                                   QStringLiteral("SyncStatsScreen"),
                                   {{QStringLiteral("initialTab"), 1}},
                                   QStringLiteral("Importer")},
                                  {QStringLiteral("Exporter les Bons"),
                                   QStringLiteral("SyncStatsScreen"),
                                   {{QStringLiteral("initialTab"), 0}},
                                   QStringLiteral("Exporter")},
                                  {QStringLiteral("Historique des Bons"),
                                   QStringLiteral("HistoriqueBonScreen"),
                                   {},
                                   QStringLiteral("Historique")}});
  l->addWidget(b.barre);

  auto* zoneRecherche = new QWidget(this);
  auto* lr = disposition::ligne(zoneRecherche, {12, 10, 12, 6});
  _recherche = elementsBon::champRecherche(zoneRecherche, QStringLiteral("rechercheBonEntrees"),
                                           QStringLiteral("Rechercher un produit..."));
  // The camera has nothing to start here: it only marks the field as the one a scanner types into.
  QAction* camera = _recherche->addAction(
      iconeTheme([](QPainter& p, const QSizeF& t, const QColor& c) {
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(c, 1.6));
        p.drawRoundedRect(QRectF(t.width() * 0.1, t.height() * 0.3, t.width() * 0.8, t.height() * 0.52), 2,
                          2);
        p.drawEllipse(QPointF(t.width() * 0.5, t.height() * 0.56), t.width() * 0.15, t.width() * 0.15);
        p.drawLine(QPointF(t.width() * 0.36, t.height() * 0.3), QPointF(t.width() * 0.42, t.height() * 0.2));
        p.drawLine(QPointF(t.width() * 0.42, t.height() * 0.2), QPointF(t.width() * 0.58, t.height() * 0.2));
        p.drawLine(QPointF(t.width() * 0.58, t.height() * 0.2), QPointF(t.width() * 0.64, t.height() * 0.3));
      }),
      QLineEdit::TrailingPosition);
  camera->setObjectName(QStringLiteral("cameraBonEntrees"));
  lr->addWidget(_recherche, 1);
  l->addWidget(zoneRecherche);

  _pile = elementsBon::pileChargement(this);
  auto* vide = libelle::simple(QStringLiteral("Aucun produit trouvé."), _pile, "discret");
  vide->setObjectName(QStringLiteral("videBonEntrees"));
  vide->setAlignment(Qt::AlignCenter);
  _pile->addWidget(vide);
  _liste = elementsBon::listeProduits(_pile, QStringLiteral("listeBonEntrees"), &_modele);
  _liste->setItemDelegate(new bonEntreesScreen::Delegue(&_modele, _liste));
  _pile->addWidget(_liste);
  l->addWidget(_pile, 1);

  auto* pied = new QWidget(this);
  auto* lp = disposition::ligne(pied, {12, 8, 12, 12});
  _valider = new QPushButton(pied);
  _valider->setObjectName(QStringLiteral("validerBonEntrees"));
  _valider->setProperty("role", "danger");
  _valider->setMinimumHeight(60);
  QFont fv = _valider->font();
  fv.setBold(true);
  fv.setPointSize(20);
  _valider->setFont(fv);
  connect(_valider, &QPushButton::clicked, this, &BonEntreesScreen::valider);
  lp->addWidget(_valider);
  l->addWidget(pied);

  connect(_liste, &QListView::clicked, this, [this](const QModelIndex& i) {
    if (const ProduitBon* p = _modele.produitA(i.row())) _showAddQuantityModal(p->p.id);
  });
  connect(_liste, &QListView::activated, this, [this](const QModelIndex& i) {
    if (const ProduitBon* p = _modele.produitA(i.row()); p && !(_feuille && _feuille->isVisible()))
      _showAddQuantityModal(p->p.id);
  });
  clavier::premierFocus(this, _recherche);
  clavier::actionPrincipale(this, _valider);
  clavier::retour(this, [this] {
    if (_feuille && _feuille->isVisible())
      _feuille->fermer();
    else
      Navigateur::de(this)->replace(QStringLiteral("Dashboard"));
  });

  lireRole();
  dessiner();
  lancerTache(ouvrir(), QStringLiteral("Bons : ouverture"));
  suiviReception::suivre(this, {QStringLiteral("bons_commandes"), QStringLiteral("produits")},
                         [this] { return ouvrir(); });
  connect(_recherche, &QLineEdit::textChanged, this, &BonEntreesScreen::filtrerLesProduits);
}

BonEntreesScreen::~BonEntreesScreen() = default;

QCoro::Task<> BonEntreesScreen::ouvrir() {
  QPointer<BonEntreesScreen> self(this);
  co_await DatabaseService::instance().database();
  if (!self) co_return;
  co_await _initializeDatabase();
}

void BonEntreesScreen::lireRole() {
  _devise = devisesEntreprise::deFirme();
  dessiner();
}

QCoro::Task<> BonEntreesScreen::_initializeDatabase() {
  QPointer<BonEntreesScreen> self(this);
  auto& prefs = PreferencesStore::instance();
  const ReglagesBon r = ReglagesBon::depuisPreferences();
  try {
    Executor* db = co_await DatabaseService::instance().database();
    if (!self) co_return;
    try {
      _figures = bonsCommandes::_getProductCount(*db, r);
    } catch (const std::exception& e) {
      qWarning().noquote() << QStringLiteral(
                                  "Erreur lors de la récupération des statistiques des produits : ") +
                                  texteErreur(e);
    }
    if (!prefs.containsKey(QStringLiteral("idm")) || !prefs.containsKey(QStringLiteral("idsuc"))) {
      qInfo().noquote() << QStringLiteral("Entreprise (idm) ou succursale (idsuc) absente des préférences");
    } else {
      try {
        _produits = bonsCommandes::fetchProduits(*db, r.idm, r.idSuc);
        _publie = true;
        _modele.filtrer(_recherche->text());
      } catch (const std::exception& e) {
        qWarning().noquote() << QStringLiteral("Erreur lors de la récupération des produits : ") +
                                    texteErreur(e);
      }
    }
  } catch (const std::exception& e) {
    if (!self) co_return;
    BarreMessage::montrer(this, QStringLiteral("Erreur : ") + texteErreur(e), 4000, theme::kRougeErreur);
  }
  ++_chargements;
  dessiner();
  Q_EMIT charge();
}

void BonEntreesScreen::filtrerLesProduits() {
  _modele.filtrer(_recherche->text());
  dessiner();
}

void BonEntreesScreen::dessiner() {
  // An empty basket counts in the firm's currency.
  const QList<QPair<QString, double>> totaux =
      _figures.parDevise.isEmpty() ? QList<QPair<QString, double>>{{_devise, 0.0}} : _figures.parDevise;
  QStringList sommes;
  for (const auto& [devise, somme] : totaux) sommes << montants::formatMontant(somme, devise);
  _sousTitre->setText(sommes.join(montants::kEntreDevises) + QStringLiteral(" (") +
                      QString::number(_figures.nbLignes) + QLatin1Char(')'));
  _valider->setText(QStringLiteral("Valider Total : ") +
                    montants::parDevise(totaux, montants::kEntreDevises));
  if (!_publie)
    _pile->setCurrentIndex(0);
  else if (_produits.empty())
    _pile->setCurrentIndex(1);
  else
    _pile->setCurrentIndex(2);
}

FeuilleAjoutBon* BonEntreesScreen::_showAddQuantityModal(qint64 idProduit) {
  const ProduitBon* produit = nullptr;
  for (const ProduitBon& p : _produits)
    if (p.p.id == idProduit) {
      produit = &p;
      break;
    }
  if (!produit) return nullptr;
  if (_feuille) _feuille->fermer();
  auto* f = new FeuilleAjoutBon(this, *produit);
  _feuille = f;
  f->show();
  f->raise();
  f->quantite()->setFocus();
  return f;
}

void BonEntreesScreen::valider() {
  // Only this basket's zero lines, and before the validation screen reads the basket.
  try {
    bonsCommandes::supprimerVentesQuantiteZero(ReglagesBon::depuisPreferences());
  } catch (const std::exception& e) {
    qWarning().noquote() << QStringLiteral("Erreur supprimerVentesQuantiteZero : ") + texteErreur(e);
  }
  Navigateur::de(this)->push(QStringLiteral("AppercuBonVentes"));
}
