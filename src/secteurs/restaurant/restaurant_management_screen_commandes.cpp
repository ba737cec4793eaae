// The desk's order lines, payment section, loyalty, tickets and bill: the screen side of the
// restaurant's order services.
#include <QCheckBox>
#include <QDebug>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QListWidget>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QSortFilterProxyModel>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

#include "auth/admin_guard.h"
#include "caisse/fidelite_vente.h"
#include "core/database_service.h"
#include "core/erreur.h"
#include "core/horloge.h"
#include "core/lecteur_nombre.h"
#include "core/minuterie.h"
#include "core/montants.h"
#include "core/preference.h"
#include "core/preferences_store.h"
#include "core/taches.h"
#include "fidelite/fidelite_code_guard.h"
#include "secteurs/restaurant/api_rired.h"
#include "secteurs/restaurant/cloture_restaurant.h"
#include "secteurs/restaurant/produits_restaurant.h"
#include "secteurs/restaurant/restaurant_management_screen.h"
#include "secteurs/restaurant/tables_restaurant.h"
#include "secteurs/restaurant/tickets_restaurant.h"
#include "ui/avis.h"
#include "ui/barre_message.h"
#include "ui/bouton.h"
#include "ui/disposition.h"
#include "ui/modele_lignes.h"
#include "ui/navigateur.h"
#include "ui/theme.h"
#include "vente/dialogue_modifier_produit.h"

namespace restaurantManagementScreenCommandes {
namespace {

constexpr int kHauteurProduit = 92;
constexpr int kPanier = 36;
constexpr int kBouton = 80;
constexpr int kGlissement = 40;

QRect panier(const QRect& r) { return QRect(r.left() + 8, r.center().y() - kPanier / 2, kPanier, kPanier); }
QRect zoneBouton(const QRect& r) { return QRect(r.right() - kBouton - 6, r.center().y() - 15, kBouton, 30); }

// A product row: the cart button, the name with what the order holds of it, the price and stock,
// and "Modifier" or "Ajouter"; yellow while the order holds some.
class LigneProduit : public QStyledItemDelegate {
 public:
  LigneProduit(std::function<Row(const QModelIndex&)> produit, std::function<StatsProduit(const Row&)> stats,
               std::function<bool()> occupe, std::function<QString()> bureau, QObject* parent)
      : QStyledItemDelegate(parent),
        _produit(std::move(produit)),
        _stats(std::move(stats)),
        _occupe(std::move(occupe)),
        _bureau(std::move(bureau)) {}

  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const override {
    return QSize(option.rect.width(), kHauteurProduit);
  }

  void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    const Row produit = _produit(index);
    const StatsProduit s = _stats(produit);
    const bool sombre = theme::estSombre();
    const auto& c = theme::couleurs();
    const bool commande = s.totalCount > 0;
    const QRect r = option.rect.adjusted(2, 2, -2, -2);
    p->save();
    p->setRenderHint(QPainter::Antialiasing);
    const QColor fond = commande ? (sombre ? QColor(0x5C, 0x4E, 0x00) : QColor(0xFF, 0xF5, 0x9D)) : c.surface;
    p->setPen(QPen(c.separateur, 1));
    p->setBrush(fond);
    p->drawRoundedRect(QRectF(r), 6, 6);
    if (option.state & QStyle::State_HasFocus) {
      p->setPen(QPen(c.anneau, 2));
      p->setBrush(Qt::NoBrush);
      p->drawRoundedRect(QRectF(r).adjusted(1.5, 1.5, -1.5, -1.5), 5, 5);
    }
    // Cart button.
    const QRect panier = restaurantManagementScreenCommandes::panier(r);
    p->setPen(Qt::NoPen);
    p->setBrush(_occupe() ? c.desactive : theme::kVertSucces);
    p->drawEllipse(panier);
    p->setPen(QPen(Qt::white, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    const QPointF o = panier.topLeft();
    const double u = restaurantManagementScreenCommandes::kPanier / 36.0;
    QPolygonF chariot{{o.x() + 9 * u, o.y() + 12 * u},  {o.x() + 12 * u, o.y() + 12 * u},
                      {o.x() + 15 * u, o.y() + 22 * u}, {o.x() + 25 * u, o.y() + 22 * u},
                      {o.x() + 27 * u, o.y() + 15 * u}, {o.x() + 13.5 * u, o.y() + 15 * u}};
    p->drawPolyline(chariot);
    p->setBrush(Qt::white);
    p->drawEllipse(QPointF(o.x() + 16 * u, o.y() + 26 * u), 1.4 * u, 1.4 * u);
    p->drawEllipse(QPointF(o.x() + 24 * u, o.y() + 26 * u), 1.4 * u, 1.4 * u);

    // Texts.
    const QColor encre = commande && !sombre ? QColor(0x21, 0x21, 0x21) : c.texte;
    const QColor discret = commande && !sombre ? QColor(0x42, 0x42, 0x42) : c.discret;
    const QRect bouton = zoneBouton(r);
    const QRect texte(panier.right() + 10, r.top() + 4, bouton.left() - panier.right() - 16, r.height() - 8);
    QFont gras = option.font;
    gras.setBold(true);
    QFont f = option.font;
    f.setPointSizeF(f.pointSizeF() * 0.9);
    const QFontMetrics fm(f);
    const int h = fm.height();
    const int hNom = QFontMetrics(gras).height();
    QString nom = produit.value(QStringLiteral("produit")).toString();
    if (nom.isEmpty()) nom = QStringLiteral("Sans nom");
    const QStringList details = chiffresRestaurant::detailsProduit(produit, s, _bureau());
    int y = r.center().y() - (hNom + h * int(details.size())) / 2;
    p->setFont(gras);
    p->setPen(encre);
    p->drawText(QRect(texte.left(), y, texte.width(), hNom), Qt::AlignLeft | Qt::AlignVCenter,
                QFontMetrics(gras).elidedText(nom, Qt::ElideRight, texte.width()));
    y += hNom;
    p->setFont(f);
    p->setPen(discret);
    for (const QString& d : details) {
      p->drawText(QRect(texte.left(), y, texte.width(), h), Qt::AlignLeft | Qt::AlignVCenter,
                  fm.elidedText(d, Qt::ElideRight, texte.width()));
      y += h;
    }

    // "Modifier" or "Ajouter".
    p->setPen(QPen(c.lien, 1.2));
    p->setBrush(commande ? c.lien : Qt::transparent);
    p->drawRoundedRect(QRectF(bouton), 6, 6);
    p->setPen(commande ? (sombre ? QColor(0x12, 0x12, 0x12) : Qt::white) : c.lien);
    p->setFont(gras);
    p->drawText(bouton, Qt::AlignCenter, commande ? QStringLiteral("Modifier") : QStringLiteral("Ajouter"));
    p->restore();
  }

 private:
  std::function<Row(const QModelIndex&)> _produit;
  std::function<StatsProduit(const Row&)> _stats;
  std::function<bool()> _occupe;
  std::function<QString()> _bureau;
};

// The line editor's start: the order's figures, else the product's own discount.
DialogueModifierProduit::Entrees entreesEditeur(const Row& produit, const StatsProduit& s, bool sansStock) {
  DialogueModifierProduit::Entrees e;
  const auto n = [&](const char* cle) {
    return chiffresRestaurant::nombre(produit.value(QLatin1String(cle)));
  };
  e.produit = produit.value(QStringLiteral("produit")).toString();
  if (e.produit.isEmpty()) e.produit = QStringLiteral("Sans nom");
  e.qte = s.totalCount;
  e.remiseProduit = n("remise");
  e.remise = s.remise != 0 ? s.remise : e.remiseProduit;
  e.pv = n("pv");
  e.prixGros = produit.value(QStringLiteral("prix_gros")).isNull() ? e.pv : n("prix_gros");
  e.stock = n("qte");
  e.nature = produit.value(QStringLiteral("nature")).toString();
  e.qteParGros = n("qte_par_gros");
  e.prixModifiable = preference::estOui(QStringLiteral("modifier_vente"));
  e.venteSansStock = sansStock;
  return e;
}

}  // namespace
}  // namespace restaurantManagementScreenCommandes

// ---------------------------------------------------------------------------------------------
// Wiring

void RestaurantManagementScreen::_brancherCommandes(QWidget* contenu, QLayout* section) {
  auto* lc = static_cast<QVBoxLayout*>(section);
  const int rangFidelite = lc->indexOf(_ligneFidelite);
  _listeSuggestions = new QListWidget(contenu);
  _listeSuggestions->setObjectName(QStringLiteral("suggestionsClients"));
  _listeSuggestions->setFixedHeight(80);
  _listeSuggestions->hide();
  lc->insertWidget(rangFidelite, _listeSuggestions);
  connect(_listeSuggestions, &QListWidget::itemClicked, this, [this](QListWidgetItem* it) {
    const int i = _listeSuggestions->row(it);
    if (i >= 0 && i < _suggestions.size()) selectionnerClient(_suggestions[i]);
  });
  connect(_listeSuggestions, &QListWidget::itemActivated, this, [this](QListWidgetItem* it) {
    const int i = _listeSuggestions->row(it);
    if (i >= 0 && i < _suggestions.size()) selectionnerClient(_suggestions[i]);
  });

  _blocPoints = new QWidget(contenu);
  _blocPoints->setObjectName(QStringLiteral("blocPoints"));
  auto* lp = disposition::colonne(_blocPoints, {});
  _boutonPoints = bouton::simple(QStringLiteral("🎁  Payer avec les points"), _blocPoints, "secondaire",
                                 QStringLiteral("payerPoints"), 34);
  lp->addWidget(_boutonPoints);
  _reglePoints = new QWidget(_blocPoints);
  auto* lr = disposition::ligne(_reglePoints, {});
  _texteReglePoints = new QLabel(_reglePoints);
  _texteReglePoints->setObjectName(QStringLiteral("reglePoints"));
  _texteReglePoints->setTextFormat(Qt::PlainText);
  _texteReglePoints->setWordWrap(true);
  _texteReglePoints->setProperty("role", "succes");
  auto* retirer =
      bouton::simple(QStringLiteral("Retirer"), _reglePoints, "discret", QStringLiteral("retirerPoints"));
  lr->addWidget(_texteReglePoints, 1);
  lr->addWidget(retirer);
  lp->addWidget(_reglePoints);
  lc->insertWidget(lc->indexOf(_ligneFidelite) + 1, _blocPoints);
  connect(_boutonPoints, &QPushButton::clicked, this,
          [this] { lancerTache(_payerTableAvecPoints(), QStringLiteral("Paiement en points")); });
  connect(retirer, &QPushButton::clicked, this, [this] {
    _fidelite.retirerPaiement();
    _afficherFidelite();
  });

  _minuterieSolde = new Minuterie(this);
  connect(_minuterieSolde, &Minuterie::ecoulee, this,
          [this] { lancerTache(calculerSoldeClient(_nomSolde), QStringLiteral("Solde de fidélité")); });
  connect(_clientController, &QLineEdit::textChanged, this, [this](const QString& t) {
    _surChangementClient();
    if (_selectionClient) return;
    lancerTache(rechercherClients(t), QStringLiteral("Clients du bureau"));
    _planifierSoldeFidelite(t);
  });
  connect(_telController, &QLineEdit::textChanged, this, [this] { _surChangementClient(); });
  connect(this, &RestaurantManagementScreen::validationDemandee, this,
          [this](const QString& client, const QString& tel) {
            lancerTache(traiterEnregistrement(client, tel), QStringLiteral("Clôture d'une table"));
          });

  _listeProduits->setItemDelegate(new restaurantManagementScreenCommandes::LigneProduit(
      [this](const QModelIndex& i) { return _produitA(i); },
      [this](const Row& p) { return _statsPanier.value(chiffresRestaurant::cleProduit(p)); },
      [this] { return _enCours; }, [this] { return _devise; }, _listeProduits));
  _listeProduits->setSpacing(1);
  _listeProduits->viewport()->installEventFilter(this);
  _listeProduits->installEventFilter(this);
  _afficherFidelite();
}

Row RestaurantManagementScreen::_produitA(const QModelIndex& index) const {
  const auto* filtre = static_cast<const QSortFilterProxyModel*>(index.model());
  return _modeleProduits->ligne(filtre ? filtre->mapToSource(index).row() : -1);
}

bool RestaurantManagementScreen::_filtreLignesProduits(QEvent* e) {
  if (e->type() == QEvent::KeyPress) {
    const int k = static_cast<QKeyEvent*>(e)->key();
    const QModelIndex i = _listeProduits->currentIndex();
    if ((k == Qt::Key_Return || k == Qt::Key_Enter) && i.isValid()) {
      lancerTache(_handleProductAdd(_produitA(i)), QStringLiteral("Ajout d'un produit"));
      return true;
    }
    return false;
  }
  if (e->type() == QEvent::MouseButtonPress) {
    auto* m = static_cast<QMouseEvent*>(e);
    _departProduit = m->position().toPoint();
    _appuiProduit = _listeProduits->indexAt(_departProduit);
    return false;
  }
  if (e->type() != QEvent::MouseButtonRelease || !_appuiProduit.isValid()) return false;
  auto* m = static_cast<QMouseEvent*>(e);
  const QPoint fin = m->position().toPoint();
  const QPoint d = fin - _departProduit;
  const Row produit = _produitA(_appuiProduit);
  const QRect r = _listeProduits->visualRect(_appuiProduit).adjusted(2, 2, -2, -2);
  _appuiProduit = QPersistentModelIndex();
  const bool commande = _statsPanier.value(chiffresRestaurant::cleProduit(produit)).totalCount > 0;
  if (std::abs(d.x()) >= restaurantManagementScreenCommandes::kGlissement &&
      std::abs(d.x()) > std::abs(d.y())) {
    jouerSonClic10();
    lancerTache(montrerFenetreModification(produit, true), QStringLiteral("Éditeur de ligne"));
    return true;
  }
  if (d.manhattanLength() >= restaurantManagementScreenCommandes::kGlissement) return false;
  if (restaurantManagementScreenCommandes::panier(r).contains(fin)) {
    lancerTache(_handleProductAdd(produit), QStringLiteral("Ajout d'un produit"));
    return true;
  }
  if (restaurantManagementScreenCommandes::zoneBouton(r).contains(fin)) {
    jouerSonClic10();
    lancerTache(montrerFenetreModification(produit, commande), QStringLiteral("Éditeur de ligne"));
    return true;
  }
  return false;
}

// ---------------------------------------------------------------------------------------------
// Order lines

QCoro::Task<> RestaurantManagementScreen::_handleProductAdd(Row produit) {
  if (_enCours) co_return;
  const ContexteCommande c = ContexteCommande::depuisPreferences(_tableId, _serveur);
  if (produit.value(QStringLiteral("nature")).toString() == QLatin1String("Produit") &&
      !c.sansStockPermis() && chiffresRestaurant::nombre(produit.value(QStringLiteral("qte"))) <= 0) {
    _barre(QStringLiteral("Quantité insuffisante dans le stock pour ce produit"));
    co_return;
  }
  QPointer<RestaurantManagementScreen> self(this);
  co_await _enregistrerVente(produit);
  if (self) jouerSonClic();
}

// A write's outcome, each kind where the cashier expects it.
void RestaurantManagementScreen::_direIssue(const IssueCommande& r) {
  if (r.connexion)
    _snackErreurConnexion();
  else if (r.toast)
    Avis::erreur(r.message, Avis::kDureeLongueMs, window());
  else if (!r.message.isEmpty())
    _barre(r.message);
}

QCoro::Task<> RestaurantManagementScreen::_enregistrerVente(Row produit) {
  if (_enCours) co_return;
  QPointer<RestaurantManagementScreen> self(this);
  _setEnCours(true);
  _modeleProduits->redessiner();
  const IssueCommande r =
      co_await _commandes.ajouter(produit, ContexteCommande::depuisPreferences(_tableId, _serveur));
  if (!self) co_return;
  _direIssue(r);
  if (r.nouveauStock) _appliquerNewStock(r.barcode, *r.nouveauStock);
  _setEnCours(false);
  _modeleProduits->redessiner();
  if (r.ecrit) {
    co_await _refreshPanier();
    if (self) _chargerMontants();
  }
}

QCoro::Task<StatsProduit> RestaurantManagementScreen::lireMontantEtNombreVentes(QString idProduit) {
  StatsProduit s;
  try {
    if (_estEnLigne()) {
      const ChampsFormulaire champs{{QStringLiteral("action"), QStringLiteral("get_montant_produit")},
                                    {QStringLiteral("id_produit"), idProduit},
                                    {QStringLiteral("tableid"), _tableId}};
      const auto r = co_await apiRired::poster(champs);
      if (!apiRired::succes(r)) co_return s;
      s.totalMontant = chiffresRestaurant::nombre(r->value(QStringLiteral("totalMontant")).toVariant());
      s.totalCount = chiffresRestaurant::nombre(r->value(QStringLiteral("totalCount")).toVariant());
      s.remise = chiffresRestaurant::nombre(r->value(QStringLiteral("Remise")).toVariant());
      co_return s;
    }
    Executor* db = co_await DatabaseService::instance().database();
    const Rows r = db->rawQuery(
        QStringLiteral(
            "SELECT SUM(COALESCE(tot_pv, 0) + COALESCE(tva, 0)) AS m, SUM(qte) AS n, SUM(remise) AS r "
            "FROM ventes WHERE id_produit = ? AND status = 3 AND tableid = ? AND idm = ? AND id_suc = ?"),
        {idProduit, _tableId, preference::texte(QStringLiteral("idm")),
         preference::texte(QStringLiteral("idsuc"))});
    if (!r.isEmpty()) {
      s.totalMontant = chiffresRestaurant::nombre(r.first().value(QStringLiteral("m")));
      s.totalCount = chiffresRestaurant::nombre(r.first().value(QStringLiteral("n")));
      s.remise = chiffresRestaurant::nombre(r.first().value(QStringLiteral("r")));
    }
  } catch (const std::exception& e) {
    qWarning().noquote() << QStringLiteral("Chiffres du produit non lus : ") + texteErreur(e);
  }
  co_return s;
}

QCoro::Task<> RestaurantManagementScreen::montrerFenetreModification(Row produit, bool avecCommande) {
  QPointer<RestaurantManagementScreen> self(this);
  try {
    StatsProduit s;
    if (avecCommande) s = co_await lireMontantEtNombreVentes(produit.value(QStringLiteral("id")).toString());
    if (!self) co_return;
    const bool permis = co_await AdminGuard::autoriser(
        this, QStringLiteral("modifier la quantité, le prix ou la remise d'une ligne"));
    if (!permis || !self) co_return;
    const ContexteCommande c = ContexteCommande::depuisPreferences(_tableId, _serveur);
    const DialogueModifierProduit::Entrees e =
        restaurantManagementScreenCommandes::entreesEditeur(produit, s, c.sansStockPermis());
    const QString id = produit.value(QStringLiteral("id")).toString();
    auto* d = new DialogueModifierProduit(
        e,
        [self, id](double quantite, double remise, double prix, bool gros) {
          if (!self) return;
          lancerTache(self->enregistrerVente2(EditionLigneTable{id, gros, quantite, remise, prix}),
                      QStringLiteral("Ligne de la table"));
        },
        {}, this);
    d->setAttribute(Qt::WA_DeleteOnClose);
    d->open();
    Q_EMIT editeurOuvert(d);
  } catch (const std::exception& ex) {
    if (self)
      Avis::erreur(QStringLiteral("Erreur lors de l'affichage du modal: ") + texteErreur(ex),
                   Avis::kDureeLongueMs, window());
  }
}

QCoro::Task<> RestaurantManagementScreen::enregistrerVente2(EditionLigneTable edition) {
  if (_enCours) co_return;
  QPointer<RestaurantManagementScreen> self(this);
  _setEnCours(true);
  const IssueCommande r =
      co_await _commandes.modifier(edition, ContexteCommande::depuisPreferences(_tableId, _serveur));
  if (!self) co_return;
  _direIssue(r);
  if (r.nouveauStock && _estEnLigne()) _appliquerNewStock(r.barcode, *r.nouveauStock);
  _setEnCours(false);
  if (!r.ecrit) co_return;
  co_await _refreshPanier();
  if (self) _chargerMontants();
}

void RestaurantManagementScreen::_appliquerNewStock(const QString& barcode, double qte) {
  if (barcode.isEmpty()) return;
  Rows liste = _produits->courants();
  for (Row& p : liste)
    if (p.value(QStringLiteral("barcode")).toString() == barcode) p.insert(QStringLiteral("qte"), qte);
  _produits->emettre(liste);
  // Locally the line's own transaction stored the figure; the online mirror takes the server's.
  if (!_estEnLigne()) return;
  try {
    DatabaseService::instance().rawUpdate(
        QStringLiteral("UPDATE produits SET qte = ? WHERE barcode = ? AND idm = ? AND id_suc = ?"),
        {qte, barcode, preference::texte(QStringLiteral("idm")), preference::texte(QStringLiteral("idsuc"))});
  } catch (const std::exception&) {
    // The list already shows it; the next refresh brings the stored figure.
  }
}

// ---------------------------------------------------------------------------------------------
// Payment section

double RestaurantManagementScreen::_recuFrancs() const {
  const auto lire = [](QLineEdit* e) { return lecteurNombre::lire(e->text()).value_or(0); };
  return clotureRestaurant::recuEnFrancs(lire(_montantController), lire(_montantFcController), _payerEnUSD,
                                         _tauxUSD, _devise);
}

double RestaurantManagementScreen::_recuBureau() const {
  if (_payerEnUSD && _tauxUSD > 0) return clotureRestaurant::versBureau(_recuFrancs(), _tauxUSD, _devise);
  return lecteurNombre::lire(_montantController->text()).value_or(0);
}

double RestaurantManagementScreen::_totalTTCEnFC() const {
  return clotureRestaurant::totalEnFrancs(_totaux, _devise, _tauxUSD);
}

QCoro::Task<> RestaurantManagementScreen::rechercherClients(QString texte) {
  QPointer<RestaurantManagementScreen> self(this);
  const quint64 numero = ++_numeroClients;
  std::optional<Rows> r;
  try {
    if (_estEnLigne()) {
      const ChampsFormulaire champs{{QStringLiteral("action"), QStringLiteral("search_clients")},
                                    {QStringLiteral("query"), texte}};
      r = apiRired::lignes(co_await apiRired::poster(champs));
    } else {
      Executor* db = co_await DatabaseService::instance().database();
      const QString motif = QStringLiteral("%") + texte + QStringLiteral("%");
      r = db->rawQuery(
          QStringLiteral("SELECT * FROM clients WHERE (client LIKE ? OR tel LIKE ?) AND idm = ? AND "
                         "id_suc = ? AND montant_restant <= 0"),
          {motif, motif, preference::texte(QStringLiteral("idm")),
           preference::texte(QStringLiteral("idsuc"))});
    }
  } catch (const std::exception& e) {
    qWarning().noquote() << QStringLiteral("Recherche de clients non faite : ") + texteErreur(e);
  }
  // Fast typing: only the latest search's answer is shown.
  if (!self || !r || numero != _numeroClients) co_return;
  _suggestions = *r;
  _listeSuggestions->clear();
  for (const Row& c : _suggestions)
    _listeSuggestions->addItem(c.value(QStringLiteral("client")).toString() + QLatin1Char('\n') +
                               c.value(QStringLiteral("tel")).toString());
  _listeSuggestions->setVisible(!_suggestions.isEmpty());
}

void RestaurantManagementScreen::selectionnerClient(const Row& client) {
  _selectionClient = true;
  _clientController->setText(client.value(QStringLiteral("client")).toString());
  _telController->setText(client.value(QStringLiteral("tel")).toString());
  _selectionClient = false;
  ++_numeroClients;
  _suggestions.clear();
  _listeSuggestions->clear();
  _listeSuggestions->hide();
}

void RestaurantManagementScreen::_surChangementClient() {
  // Points chosen for one client are never spent on another's name.
  if (!_fidelite.payeEnPoints) return;
  _fidelite.retirerPaiement();
  _afficherFidelite();
}

QCoro::Task<> RestaurantManagementScreen::traiterEnregistrement(QString client, QString telephone) {
  if (_validationEnCours) co_return;
  QPointer<RestaurantManagementScreen> self(this);
  _validationEnCours = true;
  _boutonValider->setEnabled(false);
  DemandeCloture d;
  d.client = client;
  d.telephone = telephone;
  d.recu = _recuBureau();
  d.totalTTC = _totaux.ttc;
  d.table = _tableId;
  d.nomTable = _nomTable;
  d.serveur = _serveur;
  d.modePaiement = _modePaiement;
  d.quand = horloge::maintenant();
  d.enLigne = _estEnLigne();
  d.panier = PanierTable{preference::texte(QStringLiteral("idm")),
                         preference::texte(QStringLiteral("idsuc")),
                         _tableId,
                         d.enLigne,
                         _totaux.parDevise,
                         _devise,
                         _tauxUSD};
  IssueCloture r;
  try {
    r = co_await clotureRestaurant::cloturer(d, _fidelite);
  } catch (const std::exception& e) {
    r.message = QStringLiteral("Erreur: ") + texteErreur(e);
  }
  if (!self) co_return;
  _validationEnCours = false;
  _boutonValider->setEnabled(true);
  if (!r.clos) {
    if (r.connexion)
      _snackErreurConnexion();
    else
      _barre(r.message, r.message.startsWith(QStringLiteral("Erreur")));
    Q_EMIT clotureTerminee(false);
    co_return;
  }
  if (!r.credit.avisAmbigu.isEmpty())
    BarreMessage::montrer(this, r.credit.avisAmbigu, 7000, theme::kOrangeAvertissement);
  if (r.echecPaiementPoints) Avis::erreur(fideliteVente::kEchecPaiement, 6000, window());
  _playClickSoundvnt();
  // The receipt still names the table's waiter; the next desk reads none while no table is chosen.
  auto& prefs = PreferencesStore::instance();
  prefs.setString(QStringLiteral("iutable"), QString());
  prefs.setString(QStringLiteral("nomtab"), QString());
  if (auto* nav = Navigateur::de(this)) nav->push(QStringLiteral("ImprimerScreen"));
  Q_EMIT clotureTerminee(true);
}

// ---------------------------------------------------------------------------------------------
// Loyalty

void RestaurantManagementScreen::_afficherFidelite() {
  if (!_ligneFidelite || !_blocPoints) return;
  const bool nomme = _fideliteActive && !_clientController->text().trimmed().isEmpty();
  _ligneFidelite->setVisible(nomme);
  if (nomme) {
    QString t = QStringLiteral("Fidélité — gagne ") + montants::formatQuantiteFr(_fidelite.pointsAGagner) +
                QStringLiteral(" pt(s) • Solde : ") + montants::formatQuantiteFr(_fidelite.solde) +
                QStringLiteral(" pt(s)");
    if (_fidelite.valeurSolde > 0)
      t += QStringLiteral(" (≈ ") +
           montants::formatMontant(_fidelite.valeurSolde, chiffresRestaurant::deviseBureau(_devise)) +
           QLatin1Char(')');
    _ligneFidelite->setText(t);
  }
  const bool bouton = nomme && _fidelite.boutonVisible();
  _blocPoints->setVisible(nomme && (bouton || _fidelite.payeEnPoints));
  _boutonPoints->setVisible(bouton && !_fidelite.payeEnPoints);
  _reglePoints->setVisible(_fidelite.payeEnPoints);
  if (_renduLabel) calculerRendu();
  if (_fidelite.payeEnPoints)
    _texteReglePoints->setText(fideliteRestaurant::texteRegle(_fidelite.montantPoints, _devise));
}

void RestaurantManagementScreen::_planifierSoldeFidelite(const QString& texte) {
  if (!_fideliteActive) return;
  _minuterieSolde->arreter();
  const QString nom = texte.trimmed();
  if (nom.isEmpty()) {
    _fidelite.solde = 0;
    _fidelite.valeurSolde = 0;
    _afficherFidelite();
    return;
  }
  _nomSolde = nom;
  _minuterieSolde->demarrer(600);
}

QCoro::Task<> RestaurantManagementScreen::calculerSoldeClient(QString nom) {
  QPointer<RestaurantManagementScreen> self(this);
  const SoldeTable s = co_await fideliteRestaurant::calculerSoldeClient(nom, _telController->text());
  if (!self) co_return;
  fideliteRestaurant::appliquer(_fidelite, s);
  _afficherFidelite();
}

QCoro::Task<> RestaurantManagementScreen::_payerTableAvecPoints() {
  QPointer<RestaurantManagementScreen> self(this);
  const double total = _totaux.ttc;
  if (montants::centimes(total) <= 0) {
    Avis::info(QStringLiteral("Cette table n'a rien a encaisser."), Avis::kDureeLongueMs, window());
    co_return;
  }
  const bool permis =
      co_await FideliteCodeGuard::autoriser(this, _fidelite.compteIu, _clientController->text().trimmed());
  if (!permis || !self) co_return;
  const PropositionPoints p = fideliteRestaurant::proposer(_fidelite, _totaux.ttc, _devise, _tauxUSD);
  if (!p.applique) {
    Avis::info(p.message, Avis::kDureeLongueMs, window());
    co_return;
  }
  _fidelite.payeEnPoints = true;
  _fidelite.montantPoints = p.montant;
  _fidelite.montantPointsDevisePoints = p.montantPoints;
  _afficherFidelite();
}

// ---------------------------------------------------------------------------------------------
// Tickets and bill

QCoro::Task<> RestaurantManagementScreen::_imprimerTicket(SorteTicket sorte) {
  QPointer<RestaurantManagementScreen> self(this);
  const ContexteTicket c{_tableId, _nomTable, _serveur, _emporter, _estEnLigne()};
  IssueTicket r;
  try {
    r = co_await ticketsRestaurant::imprimerTicket(sorte, c);
  } catch (const std::exception& e) {
    // A print that failed sends nothing: the units stay due.
    qWarning().noquote() << QStringLiteral("Ticket non imprimé : ") + texteErreur(e);
  }
  if (!self) co_return;
  if (!r.erreur.isEmpty()) _barre(r.erreur, true);
  if (!r.vide.isEmpty()) _barre(r.vide);
  Q_EMIT impressionTerminee(r.imprime);
  if (r.imprime) lancerTache(_refreshPanier(), QStringLiteral("Commande de la table"));
}

QCoro::Task<> RestaurantManagementScreen::_openPrintDialogAddition() {
  QPointer<RestaurantManagementScreen> self(this);
  bool imprime = false;
  try {
    const ContexteTicket c{_tableId, _nomTable, _serveur, _emporter, _estEnLigne()};
    imprime = co_await ticketsRestaurant::imprimerAddition(c);
  } catch (const std::exception& e) {
    qWarning().noquote() << QStringLiteral("Addition non imprimée : ") + texteErreur(e);
  }
  if (self) Q_EMIT impressionTerminee(imprime);
}
