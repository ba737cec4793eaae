/*
 * Runs the restaurant desk: tables, products, and the open table's order with its payment, side by
 * side. Opening a table writes its identity to the preferences; the reload reads it back, purges
 * the lines at quantity 0, then fetches the lines from which totals, change and loyalty points are
 * worked out. Fetches ask _estEnLigne() whether to use the server or the local database. Long
 * loads hold a QPointer to the screen and a request number, so an answer that comes after the
 * screen has gone, or after a newer request, is dropped. Validation only checks the payment and
 * emits a signal.
 */
#include "secteurs/restaurant/restaurant_management_screen.h"

#include <qcoro/qcorosignal.h>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QDebug>
#include <QDialog>
#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QListWidget>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QSortFilterProxyModel>
#include <QStackedWidget>
#include <QStyledItemDelegate>
#include <QTableWidget>
#include <QTextEdit>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

#include "caisse/caisse_panier.h"
#include "core/database_service.h"
#include "core/erreur.h"
#include "core/lecteur_nombre.h"
#include "core/montants.h"
#include "core/preference.h"
#include "core/preferences_store.h"
#include "core/recherche_trigrammes.h"
#include "core/taches.h"
#include "core/taux_change.h"
#include "core/termes_secteur.h"
#include "core/transmission_recu.h"
#include "recus/envois_ouverture.h"
#include "secteurs/restaurant/api_rired.h"
#include "secteurs/restaurant/cloture_restaurant.h"
#include "secteurs/restaurant/feuille_serveurs.h"
#include "secteurs/restaurant/produits_restaurant.h"
#include "secteurs/restaurant/tables_restaurant.h"
#include "secteurs/restaurant/tickets_restaurant.h"
#include "secteurs/restaurant/tuile_terminal.h"
#include "ui/avis.h"
#include "ui/barre_attente.h"
#include "ui/barre_message.h"
#include "ui/bouton.h"
#include "ui/cadre_planche.h"
#include "ui/carte.h"
#include "ui/clavier.h"
#include "ui/defilement.h"
#include "ui/disposition.h"
#include "ui/erreur_champ.h"
#include "ui/fournisseur_theme.h"
#include "ui/grille_tuiles.h"
#include "ui/lecteur_son.h"
#include "ui/libelle.h"
#include "ui/ligne_montant.h"
#include "ui/modele_lignes.h"
#include "ui/navigateur.h"
#include "ui/suivi_reception.h"
#include "ui/theme.h"
#include "ui/voile.h"

// The products column shows the last list through the search, kept in place between lists.
class FiltreProduitsRestaurant : public QSortFilterProxyModel {
 public:
  using QSortFilterProxyModel::QSortFilterProxyModel;
  // The typed text is folded once per change and not once per row; invalidateFilter() then makes
  // the proxy run filterAcceptsRow() again over the source rows.
  void setTexte(const QString& texte) {
    _texte = rechercheTrigrammes::plier(texte);
    invalidateFilter();
  }

 protected:
  bool filterAcceptsRow(int rang, const QModelIndex&) const override {
    if (_texte.isEmpty()) return true;
    // The row number is the source's, so it indexes the source model directly. The cast is
    // unchecked: the source model must be a ModeleLignes, as _construireProduits() sets it.
    return produitCorrespond(static_cast<ModeleLignes*>(sourceModel())->ligne(rang), _texte);
  }

 private:
  // Held in folded form; when it is empty, the whole list is shown.
  QString _texte;
};

namespace restaurantManagementScreen {
namespace {

// Roles through which the tables model hands a tile its amount and its waiter. The model's
// function in _construireTables() and TuileTable::paint() must use the same constants, and Qt
// keeps the values above Qt::UserRole for applications.
constexpr int kRoleMontant = Qt::UserRole + 1;
constexpr int kRoleServeur = Qt::UserRole + 2;
// Gap between tiles in pixels. It serves twice in the grid's options, as the gap itself and within
// the reserve, which comes to 1 + 2 = 3 pixels; changing it here keeps both in step.
constexpr int kEcartTuiles = 2;

// One set for the whole process, built on first use. It can therefore be filled by setActions()
// before any desk exists, and the desks opened later share it.
RestaurantManagementScreen::Actions& actions() {
  static RestaurantManagementScreen::Actions a;
  return a;
}

// A table tile: orange while the table holds an open amount, its name, amount and waiter centred.
class TuileTable : public DelegueTuile {
 public:
  using DelegueTuile::DelegueTuile;
  // The lines are centred as one block, so its height is needed before the first line is drawn:
  // three lines of 15 pixels in a tile centred on y = 50 give h = 45, and the first line starts at
  // 27.5.
  void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    const SommesTuileTable sommes(index, kRoleMontant);
    // The half-pixel inset puts the edges on pixel centres, where an antialiased line one pixel
    // wide stays sharp.
    const QRectF r = QRectF(option.rect).adjusted(0.5, 0.5, -0.5, -0.5);
    p->save();
    p->setRenderHint(QPainter::Antialiasing);
    carte(p, option, r, sommes.fond());
    p->setPen(sommes.occupee ? Qt::white : (theme::estSombre() ? QColor(0xE0, 0xE0, 0xE0) : Qt::black));
    QFont f = option.font;
    f.setPointSize(11);
    QStringList lignes{index.data(Qt::DisplayRole).toString()};
    lignes << sommes.lignes();
    const QString serveur = index.data(kRoleServeur).toString();
    // "no" is the mark of a table without a waiter, the same one _ouvrirTable() tests; its line is
    // left out, and the block becomes shorter and is centred accordingly.
    if (serveur != QLatin1String("no")) lignes << serveurTuileTable(serveur);
    const QFontMetrics fm(f);
    const double h = fm.height() * lignes.size();
    double y = r.center().y() - h / 2;
    for (int i = 0; i < lignes.size(); ++i) {
      // Elision is measured with the font the line is drawn in, as the bold first line runs wider
      // than the others. The step from line to line stays that of the regular font.
      QFont fl = f;
      fl.setBold(i == 0);
      p->setFont(fl);
      p->drawText(QRectF(r.left() + 4, y, r.width() - 8, fm.height()), Qt::AlignCenter,
                  QFontMetrics(fl).elidedText(lignes[i], Qt::ElideRight, int(r.width() - 8)));
      y += fm.height();
    }
    p->restore();
  }
};

}  // namespace
}  // namespace restaurantManagementScreen

// Replaces the whole set at once. An action left empty is allowed: _choixMenu() then tells the
// user that the function is not available on this station.
void RestaurantManagementScreen::setActions(Actions actions) {
  restaurantManagementScreen::actions() = std::move(actions);
}

// The order of the steps matters. Sector, role and rights are read before the columns are built,
// because the menu, the add button and the ticket row are decided from them at construction, and a
// later _loadRole() does not rebuild those. The model's signals are connected before _demarrer()
// launches the first loads.
RestaurantManagementScreen::RestaurantManagementScreen(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("RestaurantManagementScreen"));
  setAutoFillBackground(true);
  _produits = new ProduitsRestaurant(this);
  chargerNomEntreprise();
  _loadRole();
  _devise = preference::texte(QStringLiteral("devise"));

  auto* racine = disposition::colonne(this, {}, 0);
  racine->addWidget(_construireBarre());
  auto* corps = disposition::ligne(nullptr, {8, 8, 8, 8}, 0);
  _colTables = _construireTables();
  _colProduits = _construireProduits();
  _colCommande = _construireCommande();
  const auto separateur = [this] {
    auto* s = new QFrame(this);
    s->setFrameShape(QFrame::VLine);
    s->setProperty("role", "separateur");
    return s;
  };
  corps->addWidget(_colTables);
  corps->addWidget(separateur());
  corps->addWidget(_colProduits);
  corps->addWidget(separateur());
  corps->addWidget(_colCommande);
  // The body must stay the second item of the root layout: _proportions() fetches it by index 1
  // and casts it without a check.
  racine->addLayout(corps, 1);
  _voile = creerVoileOccupe(this);
  _voile->setObjectName(QStringLiteral("occupeBureau"));

  connect(_produits, &ProduitsRestaurant::emis, this, [this] {
    _modeleProduits->remplacer(_produits->courants());
    // The test looks at the list loaded, not at what the search lets through: a search without a
    // match leaves page 2 in place with no rows in it.
    _pileProduits->setCurrentIndex(_produits->courants().isEmpty() ? 1 : 2);
  });
  connect(_produits, &ProduitsRestaurant::erreur, this, [this](const QString& t) { _barre(t, true); });
  // There may be no theme provider. In that case the button still switches the theme through
  // theme::appliquer(), but this slot, which changes the icon and redraws the tiles, is not
  // connected.
  if (auto* tp = FournisseurTheme::instance())
    connect(tp, &FournisseurTheme::modeChange, this, [this](bool sombre) {
      _theme->setText(sombre ? QStringLiteral("☀") : QStringLiteral("☾"));
      _modeleTables->redessiner();
    });

  clavier::premierFocus(this, _rechercheTable);
  clavier::retour(this, [this] { Navigateur::de(this)->replace(QStringLiteral("Dashboard")); });
  _proportions();
  _afficherEntete();
  // The rate only reads a preference: in place before the first totals are made with it.
  _chargerTauxUSD();
  calculerRendu();
  lancerTache(_demarrer(), QStringLiteral("Ouverture du bureau restaurant"));
  // Tables, lines and products other devices changed: the board and the open table follow.
  suiviReception::suivre(this, {QStringLiteral("tbl")}, [this] { return _fetchTables(); });
  // The product load is launched on its own, while the reload of the order is returned to the
  // follower as the task to wait for.
  suiviReception::suivre(this, {QStringLiteral("produits"), QStringLiteral("ventes")}, [this] {
    lancerTache(_produits->fetchProduits(true), QStringLiteral("Produits du bureau"));
    return _refreshPanier();
  });
}

RestaurantManagementScreen::~RestaurantManagementScreen() {
  // Takes back the filter that _demarrer() put on the whole application; from here on, keys typed
  // elsewhere no longer reach a screen being taken apart.
  qApp->removeEventFilter(this);
  // The views' models read this screen's state: they go while it is still whole.
  hide();
  // Cleared before the columns are deleted, because the deletion can still send events here.
  // eventFilter() and _dimensionnerTuiles() test these pointers, and a null one makes them pass
  // over widgets that are going away.
  _grilleTables = nullptr;
  _tableLignes = nullptr;
  _listeProduits = nullptr;
  delete _colTables;
  delete _colProduits;
  delete _colCommande;
}

QCoro::Task<> RestaurantManagementScreen::_demarrer() {
  QPointer<RestaurantManagementScreen> self(this);
  // The tables, then the current table's reload, whose forced product load stands for the start's
  // own: the same list read twice was most of the opening on a large branch.
  lancerTache(_fetchTables(), QStringLiteral("Tables du bureau"));
  lancerTache(_initializeRealTimeUpdates(), QStringLiteral("Table du bureau"));
  // Comes after the two launches. Both coroutines start running at once and raise the count before
  // their first wait, so this release does not come ahead of their own counts.
  --_rechargements;
  qApp->installEventFilter(this);
  _produits->demarrer();
  co_return;
}

void RestaurantManagementScreen::chargerNomEntreprise() {
  _secteur = preference::texte(QStringLiteral("secteur"));
  _voirRapportVente = preference::texte(QStringLiteral("voir_rapport_vente"));
  _conditionSuppression = preference::texte(QStringLiteral("conditionner_suppression_commande"));
}

// Reads who is at the desk and which table is open. The preferences are the channel here:
// _ouvrirTable() writes the table there, and the members change only when a reload calls this
// method.
void RestaurantManagementScreen::_loadRole() {
  _role = preference::texte(QStringLiteral("role"));
  _nomUtilisateur = preference::texte(QStringLiteral("nom"));
  _nomSuccursale = preference::nomSuccursale();
  _voirRapportVente = preference::texte(QStringLiteral("voir_rapport_vente"));
  _tableId = preference::texte(QStringLiteral("iutable"));
  _nomTable = preference::texte(QStringLiteral("nomtab"));
  // The closing leaves the waiter for the receipt: it belongs to the desk only with a table.
  _serveur = _tableId.isEmpty() ? QString() : preference::texte(QStringLiteral("serveur"));
  // The constructor calls this method before the labels exist, so _titre stands for all of them;
  // on later calls the heading is redrawn with the new table and waiter.
  if (_titre) _afficherEntete();
}

// The rate must be in place before the two drawing calls, since _afficherDollars() shows or hides
// the dollar fields by it. _fideliteActive decides whether points are fetched, and its copy in
// _fidelite goes with the loyalty state.
void RestaurantManagementScreen::_chargerTauxUSD() {
  _devise = preference::texte(QStringLiteral("devise"));
  _secteur = preference::texte(QStringLiteral("secteur"));
  _fideliteActive = preference::estOui(QStringLiteral("fidelite_client"));
  _fidelite.active = _fideliteActive;
  _tauxUSD = tauxChange::caisse();
  _afficherDollars();
  _afficherPanier();
}

// The screen keeps no copy of the mode: it asks again at each use, and one coroutine may ask more
// than once.
bool RestaurantManagementScreen::_estEnLigne() const { return tablesRestaurant::enLigne(); }

// ---------------------------------------------------------------------------------------------
// Layout

QWidget* RestaurantManagementScreen::_construireBarre() {
  const planche::Barre b =
      planche::barrePoste(this, QStringLiteral("Bureau"), _construireMenu(), 18, 32, 6, &_titre, &_sousTitre);
  _theme = bouton::outil(theme::estSombre() ? QStringLiteral("☀") : QStringLiteral("☾"),
                         QStringLiteral("Basculer le mode sombre"), b.barre, QStringLiteral("themeBureau"),
                         "icone");
  connect(_theme, &QToolButton::clicked, this, [] {
    if (auto* tp = FournisseurTheme::instance())
      tp->basculerTheme();
    else
      theme::appliquer(!theme::estSombre());
  });
  // Positions count the items already in the bar's row: the theme button goes in at 2 and the add
  // button at 3, just after it. An item inserted ahead of them shifts both.
  b.ligne->insertWidget(2, _theme);
  QWidget* avantMenu = _theme;
  if (_role == QLatin1String("Admin")) {
    auto* ajouter = bouton::outil(QStringLiteral("+"), QStringLiteral("Ajouter une table"), b.barre,
                                  QStringLiteral("ajouterTable"), "icone");
    connect(ajouter, &QToolButton::clicked, this, [this] { _ouvrirAjout(); });
    b.ligne->insertWidget(3, ajouter);
    avantMenu = ajouter;
  }
  // The menu comes last in the tab order, as it stands last in the bar.
  QWidget::setTabOrder(avantMenu, b.menu);
  return b.barre;
}

// The third field tells whether the entry is offered; one that is not gets no action at all,
// rather than a greyed one. Role and right are read when the menu is built, so a change in either
// shows only on a new screen.
QMenu* RestaurantManagementScreen::_construireMenu() {
  auto* menu = new QMenu(this);
  menu->setObjectName(QStringLiteral("menuBureauListe"));
  const bool admin = _role == QLatin1String("Admin");
  const bool rapports = _voirRapportVente == QLatin1String("oui");
  const QList<std::tuple<QString, QString, bool>> entrees{
      {QStringLiteral("Importer les Tables"), QStringLiteral("importer"), true},
      {QStringLiteral("Version Mobile"), QStringLiteral("Version Mobile"), true},
      {QStringLiteral("Exporter les Tables"), QStringLiteral("envoi"), true},
      {QStringLiteral("Rapport des Ventes par Serveur"), QStringLiteral("rapport_serveur"), admin},
      {QStringLiteral("Historique Mensuelle des Ventes"), QStringLiteral("Historique des Ventes"), rapports},
      {QStringLiteral("Rapport des Ventes"), QStringLiteral("Rapport des Ventes"), rapports},
      {QStringLiteral("Factures"), QStringLiteral("Factures"), rapports},
      {QStringLiteral("Liste des commandes en cours"), QStringLiteral("RRRRRRR"), rapports},
      {QStringLiteral("Importer les Ventes"), QStringLiteral("Importer les Ventes"), true},
      {QStringLiteral("Exporter les Ventes"), QStringLiteral("Exporter les Ventes"), true},
  };
  for (const auto& [libelle, valeur, montre] : entrees) {
    if (!montre) continue;
    QAction* a = menu->addAction(libelle);
    a->setData(valeur);
    // The slot gets its own copy of the value, because the list of entries ends with this method
    // while the action lives on. It is the value, not the label, that picks the branch in
    // _choixMenu().
    connect(a, &QAction::triggered, this, [this, v = valeur] { _choixMenu(v); });
  }
  return menu;
}

// Dispatches on the value stored in the menu entry. There is no final branch, so a value changed
// in _construireMenu() but not here makes its entry do nothing, without a message.
void RestaurantManagementScreen::_choixMenu(const QString& valeur) {
  const auto action = [this](const Action& f) {
    if (f)
      f(this);
    else
      Avis::info(QStringLiteral("Cette fonction n'est pas disponible sur ce poste."), 3000, window());
  };
  if (valeur == QLatin1String("importer")) {
    // Tables and waiters are received side by side: neither task waits for the other, and both
    // drive the same veil through _setEnCours().
    lancerTache(recevoirTables(), QStringLiteral("Import des tables"));
    lancerTache(recevoirServeurs(), QStringLiteral("Import des serveurs"));
  } else if (valeur == QLatin1String("Version Mobile")) {
    Navigateur::de(this)->push(QStringLiteral("TablesScreen"));
  } else if (valeur == QLatin1String("envoi")) {
    lancerTache(envoiTables(), QStringLiteral("Envoi des tables"));
    lancerTache(envoiServeurs(), QStringLiteral("Envoi des serveurs"));
  } else if (valeur == QLatin1String("rapport_serveur")) {
    action(restaurantManagementScreen::actions().rapportServeur);
  } else if (valeur == QLatin1String("Historique des Ventes")) {
    Navigateur::de(this)->push(QStringLiteral("HistoriqueVentes"));
  } else if (valeur == QLatin1String("Rapport des Ventes")) {
    action(restaurantManagementScreen::actions().rapportVentes);
  } else if (valeur == QLatin1String("Factures")) {
    Navigateur::de(this)->push(QStringLiteral("HistoriqueFactureScreen"));
  } else if (valeur == QLatin1String("RRRRRRR")) {
    lancerTache(generateReportByTable(), QStringLiteral("Liste des commandes en cours"));
  } else if (valeur == QLatin1String("Importer les Ventes")) {
    action(restaurantManagementScreen::actions().importerVentes);
  } else if (valeur == QLatin1String("Exporter les Ventes")) {
    action(restaurantManagementScreen::actions().exporterVentes);
  }
}

QWidget* RestaurantManagementScreen::_construireTables() {
  auto* col = new QWidget(this);
  col->setObjectName(QStringLiteral("colonneTables"));
  auto* l = disposition::colonne(col, {4, 0, 8, 0});
  _rechercheTable = planche::champ(QStringLiteral("Rechercher une table..."), "rechercheTable", col, 32);
  _rechercheTable->addAction(planche::loupe(), QLineEdit::LeadingPosition);
  connect(_rechercheTable, &QLineEdit::textChanged, this, [this] { _filterTables(); });
  l->addWidget(_rechercheTable);
  // The function answers from the row and from the amounts held apart in _montantsTables, so a sum
  // that arrives later needs only a redraw and not a new list of rows.
  _modeleTables = new ModeleLignes(
      QStringLiteral("id"),
      [this](const Row& t, int, int role) -> QVariant {
        if (role == Qt::DisplayRole) return t.value(QStringLiteral("nom_tbl")).toString();
        if (role == restaurantManagementScreen::kRoleMontant)
          return _montantsTables->role(t.value(QStringLiteral("iu")).toString());
        if (role == restaurantManagementScreen::kRoleServeur)
          return t.value(QStringLiteral("serveur")).toString();
        if (role == Qt::AccessibleTextRole) return t.value(QStringLiteral("nom_tbl")).toString();
        return {};
      },
      this);
  // Created after the model, which its second callback redraws, and before the grid receives the
  // model, whose amount role reads this object. Amounts are looked up by the table's iu, while
  // renaming and deleting use its id.
  _montantsTables = new MontantsTuiles([this](QString iu) { return _getTotalAmount(std::move(iu)); },
                                       [this] { _modeleTables->redessiner(); }, this);
  GrilleTuiles::Options grille;
  // A function rather than a number, so that the count can follow the width of the screen.
  grille.colonnes = [this] { return colonnesTables(); };
  grille.ecart = restaurantManagementScreen::kEcartTuiles;
  // A row of cells exactly as wide as the viewport wraps its last tile: one pixel and the last gap
  // are left over.
  grille.reserve = 1 + restaurantManagementScreen::kEcartTuiles;
  grille.suitGlissement = false;
  _grilleTables = new GrilleTuiles(std::move(grille), col);
  _grilleTables->setObjectName(QStringLiteral("grilleTables"));
  _grilleTables->setModel(_modeleTables);
  _grilleTables->setItemDelegate(new restaurantManagementScreen::TuileTable(_grilleTables));
  // The grid reports a position only. The row is looked up at once and handed to the coroutine by
  // value, because the model may be refilled while the coroutine is waiting.
  connect(_grilleTables, &GrilleTuiles::ouverte, this, [this](int rang) {
    lancerTache(_ouvrirTable(_modeleTables->ligne(rang)), QStringLiteral("Ouverture d'une table"));
  });
  // A slide to the right renames the table, one to the left deletes it; _glisserTable() decides
  // whether either is allowed.
  connect(_grilleTables, &GrilleTuiles::glissee, this, [this](int rang, bool droite) {
    lancerTache(_glisserTable(_modeleTables->ligne(rang), droite),
                droite ? QStringLiteral("Modifier une table") : QStringLiteral("Supprimer une table"));
  });
  l->addWidget(_grilleTables, 1);
  return col;
}

QWidget* RestaurantManagementScreen::_construireProduits() {
  auto* col = new QWidget(this);
  col->setObjectName(QStringLiteral("colonneProduits"));
  auto* l = disposition::colonne(col, {8, 0, 8, 0});
  _rechercheProduit = planche::champ(QStringLiteral("Rechercher un produit..."), "rechercheProduit", col, 32);
  _rechercheProduit->addAction(planche::loupe(), QLineEdit::LeadingPosition);
  l->addWidget(_rechercheProduit);
  _pileProduits = new QStackedWidget(col);
  _pileProduits->setObjectName(QStringLiteral("pileProduits"));
  auto* attente = barreAttente::creer(_pileProduits, QStringLiteral("attenteProduits"));
  attente->setMaximumWidth(160);
  auto* conteneur = new QWidget(_pileProduits);
  auto* lc = new QVBoxLayout(conteneur);
  lc->addStretch();
  lc->addWidget(attente, 0, Qt::AlignCenter);
  lc->addStretch();
  // Pages are known by the order in which they are added: 0 is the waiting bar, which a stacked
  // widget shows first, 1 the notice that nothing was found, 2 the list. The constructor picks 1
  // or 2 by number, so a page added between them changes what is shown.
  _pileProduits->addWidget(conteneur);
  auto* vide = libelle::simple(QStringLiteral("Aucun produit trouvé."), _pileProduits, "discret");
  vide->setObjectName(QStringLiteral("aucunProduit"));
  vide->setAlignment(Qt::AlignCenter);
  _pileProduits->addWidget(vide);
  _modeleProduits = new ModeleLignes(
      QStringLiteral("id"),
      [this](const Row& p, int, int role) -> QVariant {
        if (role != Qt::DisplayRole) return {};
        const double pv = chiffresRestaurant::nombre(p.value(QStringLiteral("pv")));
        QString t = p.value(QStringLiteral("produit")).toString() + QStringLiteral("\n") +
                    montants::formatMontant(
                        pv, chiffresRestaurant::deviseBureau(p.value(QStringLiteral("devise")).toString())) +
                    QStringLiteral("  •  Stock : ") +
                    montants::formatQuantiteFr(chiffresRestaurant::nombre(p.value(QStringLiteral("qte"))));
        // The quantity already ordered is looked up by the product's key, and a product without
        // figures shows no count. The text is put together at each request, which is why
        // _chargerStatsPanier() has only to redraw the rows.
        const auto s = _statsPanier.constFind(chiffresRestaurant::cleProduit(p));
        if (s != _statsPanier.cend())
          t += QStringLiteral("  •  × ") + montants::formatQuantiteFr(s->totalCount);
        return t;
      },
      this);
  _filtreProduits = new FiltreProduitsRestaurant(this);
  _filtreProduits->setSourceModel(_modeleProduits);
  _listeProduits = new QListView(_pileProduits);
  _listeProduits->setObjectName(QStringLiteral("listeProduits"));
  // Lets the view measure one row and use that height for the others, which spares it measuring a
  // long list. It holds as long as the rows keep the same two-line shape.
  _listeProduits->setUniformItemSizes(true);
  _listeProduits->setAlternatingRowColors(true);
  _listeProduits->setModel(_filtreProduits);
  _listeProduits->setSpacing(2);
  _pileProduits->addWidget(_listeProduits);
  // Typing only filters the list already loaded; it starts no new product load.
  connect(_rechercheProduit, &QLineEdit::textChanged, this,
          [this](const QString& t) { _filtreProduits->setTexte(t); });
  l->addWidget(_pileProduits, 1);
  return col;
}

QWidget* RestaurantManagementScreen::_construireCommande() {
  auto* col = new QWidget(this);
  col->setObjectName(QStringLiteral("colonneCommande"));
  auto* l = disposition::colonne(col, {8, 0, 4, 0}, 4);
  auto* entete = new QHBoxLayout;
  _nomTableLabel = libelle::gras(QString(), col, {}, 16);
  _nomTableLabel->setObjectName(QStringLiteral("nomTableBureau"));
  _serveurLabel = libelle::simple(QString(), col, "discret");
  _serveurLabel->setObjectName(QStringLiteral("serveurBureau"));
  entete->addWidget(_nomTableLabel);
  entete->addWidget(_serveurLabel);
  entete->addStretch();
  l->addLayout(entete);

  _rangeeTickets = new QWidget(col);
  _rangeeTickets->setObjectName(QStringLiteral("rangeeTickets"));
  auto* lt = disposition::ligne(_rangeeTickets, {});
  auto* emporter = new QCheckBox(QStringLiteral("Emporter"), _rangeeTickets);
  emporter->setObjectName(QStringLiteral("emporterBureau"));
  connect(emporter, &QCheckBox::toggled, this, [this](bool v) { _emporter = v; });
  lt->addWidget(emporter);
  for (const auto& [texte, nom] :
       QList<QPair<QString, const char*>>{{QStringLiteral("Cuisine"), "ticketCuisine"},
                                          {QStringLiteral("Boisson"), "ticketBoisson"},
                                          {QStringLiteral("Divers"), "ticketDivers"},
                                          {QStringLiteral("Client"), "ticketClient"}}) {
    auto* b = bouton::simple(texte, _rangeeTickets, "secondaire", QLatin1String(nom));
    const QLatin1String n(nom);
    // The client's bill has no SorteTicket, so it gets no tooltip here and takes the last branch
    // of the click handler.
    if (n != QLatin1String("ticketClient"))
      b->setToolTip(ticketsRestaurant::origine(n == QLatin1String("ticketCuisine")   ? SorteTicket::cuisine
                                               : n == QLatin1String("ticketBoisson") ? SorteTicket::boisson
                                                                                     : SorteTicket::divers));
    // The object name doubles as the key that tells the four buttons apart. A QLatin1String does
    // not own its characters; keeping one in the slot works because these names are string
    // literals, which last as long as the program.
    connect(b, &QPushButton::clicked, this, [this, nom = QLatin1String(nom)] {
      if (nom == QLatin1String("ticketCuisine"))
        lancerTache(_imprimerTicket(SorteTicket::cuisine), QStringLiteral("Ticket cuisine"));
      else if (nom == QLatin1String("ticketBoisson"))
        lancerTache(_imprimerTicket(SorteTicket::boisson), QStringLiteral("Ticket boisson"));
      else if (nom == QLatin1String("ticketDivers"))
        lancerTache(_imprimerTicket(SorteTicket::divers), QStringLiteral("Ticket divers"));
      else
        lancerTache(_openPrintDialogAddition(), QStringLiteral("Addition"));
    });
    lt->addWidget(b);
  }
  _rangeeTickets->setVisible(estSecteur(_secteur, u"RESTAURANT"));
  l->addWidget(_rangeeTickets);

  auto* defile = defilement::zone(col, QStringLiteral("defileCommande"));
  defile->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  auto* contenu = new QWidget(defile);
  auto* lc = disposition::colonne(contenu, {0, 0, 8, 0}, 4);
  _tableLignes = new QTableWidget(0, 4, contenu);
  _tableLignes->setObjectName(QStringLiteral("lignesTable"));
  _tableLignes->setHorizontalHeaderLabels(
      {QStringLiteral("Article"), QStringLiteral("Qté"), QStringLiteral("P.U"), QStringLiteral("Total")});
  _tableLignes->verticalHeader()->hide();
  _tableLignes->setEditTriggers(QAbstractItemView::NoEditTriggers);
  _tableLignes->setSelectionMode(QAbstractItemView::NoSelection);
  _tableLignes->setFocusPolicy(Qt::NoFocus);
  _tableLignes->setAlternatingRowColors(true);
  _tableLignes->setMinimumHeight(150);
  _tableLignes->horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  // The columns have fixed widths computed from the viewport, so its resizes have to pass through
  // eventFilter(), which calls _afficherPanier() to compute them again.
  _tableLignes->viewport()->installEventFilter(this);
  lc->addWidget(_tableLignes);

  const auto total = [&](const QString& libelle, const char* nom, QLabel*& valeur,
                         const LigneMontantOptions& options = {}) {
    QWidget* rangee = ligneMontant(libelle, nom, valeur, contenu, options);
    // The caption is kept beside its bare text, so _afficherPanier() can add or drop the mention
    // of an equivalent without piling it up at each redraw. findChild() takes the first label of
    // the row, which has to be the caption.
    _libellesTotaux.append({rangee->findChild<QLabel*>(), libelle});
    return rangee;
  };
  lc->addWidget(total(QStringLiteral("Total HT"), "totalHT", _valeurHT));
  lc->addWidget(total(QStringLiteral("Total TVA"), "totalTVA", _valeurTVA));
  lc->addWidget(total(QStringLiteral("Total Remise"), "totalRemise", _valeurRemise));
  // One line per currency in two labels: the rows come and go without widgets being made.
  _blocDevises = new QWidget(contenu);
  _blocDevises->setObjectName(QStringLiteral("totauxDevises"));
  auto* ld = disposition::ligne(_blocDevises, {});
  _libellesDevises = libelle::simple(QString(), _blocDevises);
  _valeursDevises = libelle::simple(QString(), _blocDevises);
  _valeursDevises->setObjectName(QStringLiteral("ttcDevises"));
  _valeursDevises->setAlignment(Qt::AlignRight | Qt::AlignTop);
  ld->addWidget(_libellesDevises);
  ld->addStretch();
  ld->addWidget(_valeursDevises);
  lc->addWidget(_blocDevises);
  auto* bandeTTC = total(QStringLiteral("Total TTC"), "totalTTC", _valeurTTC, {.gras = true, .taille = 15});
  bandeTTC->setProperty("role", "panneau");
  bandeTTC->setAttribute(Qt::WA_StyledBackground);
  bandeTTC->layout()->setContentsMargins(8, 6, 8, 6);
  lc->addWidget(bandeTTC);

  auto* montant = new QHBoxLayout;
  _montantController = planche::champ(QStringLiteral("Montant reçu"), "montantBureau", contenu, 32);
  _montantController->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
  _usd = new QCheckBox(QStringLiteral("USD"), contenu);
  _usd->setObjectName(QStringLiteral("usdBureau"));
  montant->addWidget(_montantController, 1);
  montant->addWidget(_usd);
  lc->addLayout(montant);
  // The francs field sits in a block of its own, so that _afficherDollars() can hide it when the
  // payment is not made in dollars.
  _blocFc = new QWidget(contenu);
  auto* lf = disposition::colonne(_blocFc, {});
  _montantFcController = planche::champ(QStringLiteral("Montant reçu FC"), "montantFcBureau", _blocFc, 32);
  _montantFcController->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
  lf->addWidget(_montantFcController);
  lc->addWidget(_blocFc);
  auto* client = new QHBoxLayout;
  _clientController = planche::champ(QStringLiteral("Nom du client"), "clientBureau", contenu, 32);
  _telController = planche::champ(QStringLiteral("Téléphone"), "telBureau", contenu, 32);
  _telController->setInputMethodHints(Qt::ImhDialableCharactersOnly);
  client->addWidget(_clientController, 3);
  client->addWidget(_telController, 2);
  lc->addLayout(client);
  _ligneFidelite = libelle::simple(QString(), contenu, "accent");
  _ligneFidelite->setObjectName(QStringLiteral("fideliteBureau"));
  _ligneFidelite->setWordWrap(true);
  lc->addWidget(_ligneFidelite);
  _brancherCommandes(contenu, lc);
  _paiement = new QComboBox(contenu);
  _paiement->setObjectName(QStringLiteral("paiementBureau"));
  _paiement->setToolTip(QStringLiteral("Mode de paiement"));
  _paiement->addItems(caissePanier::modesPaiement());
  _paiement->setMinimumHeight(32);
  lc->addWidget(libelle::simple(QStringLiteral("Mode de paiement"), contenu, "petit"));
  lc->addWidget(_paiement);
  auto* rendu = carte::cadre(contenu);
  rendu->setAttribute(Qt::WA_StyledBackground);
  auto* lr = disposition::colonne(rendu, {10, 6, 10, 6});
  auto* lrh = new QHBoxLayout;
  lrh->addWidget(libelle::simple(QStringLiteral("À remettre au client :"), rendu));
  lrh->addStretch();
  _renduLabel = libelle::gras(QString(), rendu, "succes", 15);
  _renduLabel->setObjectName(QStringLiteral("renduBureau"));
  lrh->addWidget(_renduLabel);
  lr->addLayout(lrh);
  _renduUsdLabel = libelle::simple(QString(), rendu, "discret");
  _renduUsdLabel->setObjectName(QStringLiteral("renduUsdBureau"));
  _renduUsdLabel->setAlignment(Qt::AlignRight);
  lr->addWidget(_renduUsdLabel);
  lc->addWidget(rendu);
  _boutonValider = bouton::simple(QStringLiteral("Valider la Vente"), contenu, "succes",
                                  QStringLiteral("validerBureau"), 42);
  lc->addWidget(_boutonValider);
  auto* legende = libelle::simple(
      QStringLiteral("Ctrl+A  Table    •    Ctrl+Z  Produit    •    Ctrl+Espace  Montant reçu"), contenu,
      "petit");
  legende->setObjectName(QStringLiteral("raccourcisBureau"));
  legende->setAlignment(Qt::AlignCenter);
  lc->addWidget(legende);
  lc->addStretch();
  defile->setWidget(contenu);
  l->addWidget(defile, 1);

  // Connected at the end of the method, when the labels and fields that the handlers write to
  // exist. An edit first clears the error shown on its own field, then works out the change again.
  for (QLineEdit* e : {_montantController, _montantFcController})
    connect(e, &QLineEdit::textChanged, this, [this, e] {
      erreurChamp::effacer(e);
      calculerRendu();
    });
  connect(_usd, &QCheckBox::toggled, this, [this](bool v) {
    // Set before the two calls, because both read it: one to show the francs field, the other to
    // decide whether that field counts.
    _payerEnUSD = v;
    _afficherDollars();
    calculerRendu();
  });
  // _afficherPanier() ends by redrawing the loyalty line, and this is how that line is refreshed
  // while the client's name is typed. Nothing is fetched.
  connect(_clientController, &QLineEdit::textChanged, this, [this] { _afficherPanier(); });
  connect(_paiement, &QComboBox::currentTextChanged, this, [this](const QString& t) { _modePaiement = t; });
  connect(_boutonValider, &QPushButton::clicked, this, [this] { _valider(); });
  return col;
}

void RestaurantManagementScreen::_proportions() {
  // Relies on how the constructor laid out the screen: a vertical root whose item 1 is the
  // horizontal body. Above 1200 pixels the columns share the width 3:2:3, otherwise 2:1:2; at 1600
  // pixels that is about 600, 400 and 600, less margins and separators.
  auto* corps = static_cast<QHBoxLayout*>(static_cast<QVBoxLayout*>(layout())->itemAt(1)->layout());
  const bool large = width() > 1200;
  corps->setStretchFactor(_colTables, large ? 3 : 2);
  corps->setStretchFactor(_colProduits, large ? 2 : 1);
  corps->setStretchFactor(_colCommande, large ? 3 : 2);
}

int RestaurantManagementScreen::colonnesTables() const {
  // Measured on the whole screen and not on the tables column: 1200 pixels give 4 columns, 1199
  // and 800 give 3, 799 gives 2.
  if (width() >= 1200) return 4;
  if (width() >= 800) return 3;
  return 2;
}

void RestaurantManagementScreen::_dimensionnerTuiles() {
  if (_grilleTables) _grilleTables->dimensionner();
}

void RestaurantManagementScreen::resizeEvent(QResizeEvent* e) {
  QWidget::resizeEvent(e);
  _proportions();
  // The veil lies over the screen without belonging to a layout, so its size has to be set by
  // hand.
  if (_voile) _voile->setGeometry(rect());
}

// ---------------------------------------------------------------------------------------------
// Drawing

void RestaurantManagementScreen::_afficherEntete() {
  // Shows what _loadRole() last read. An empty waiter and the mark "no" both hide the waiter's
  // label, since neither is a name.
  _titre->setText(_nomSuccursale);
  _sousTitre->setText(_nomUtilisateur);
  _nomTableLabel->setText(_nomTable);
  const bool avecServeur = !_serveur.isEmpty() && _serveur != QLatin1String("no");
  _serveurLabel->setText(avecServeur ? QStringLiteral("• ") + _serveur : QString());
  _serveurLabel->setVisible(avecServeur);
}

void RestaurantManagementScreen::_afficherDollars() {
  // A rate above 0 is what makes dollar payments possible. Without one the three parts are hidden
  // even if the box is still ticked, which is why the calculations test the rate along with
  // _payerEnUSD.
  const bool dollars = _tauxUSD > 0;
  _usd->setVisible(dollars);
  _blocFc->setVisible(dollars && _payerEnUSD);
  _renduUsdLabel->setVisible(dollars);
}

void RestaurantManagementScreen::_afficherPanier() {
  // Draws from _lignesTable and _totaux as they stand and fetches nothing, so it can run on a
  // resize or a keystroke. Whoever changes the lines must work out the totals before calling it,
  // as _fetchSalesRecords() does.
  _tableLignes->setRowCount(int(_lignesTable.size()));
  for (int i = 0; i < _lignesTable.size(); ++i) {
    const Row& l = _lignesTable[i];
    const auto montant = [&](const char* cle) {
      return chiffresRestaurant::montantProduit(l, chiffresRestaurant::nombre(l.value(QLatin1String(cle))),
                                                _devise);
    };
    const QStringList cellules{
        l.value(QStringLiteral("produit")).toString(),
        montants::formatQuantiteFr(chiffresRestaurant::nombre(l.value(QStringLiteral("qte")))), montant("pv"),
        montant("tot_pv")};
    for (int c = 0; c < 4; ++c) {
      auto* it = new QTableWidgetItem(cellules[c]);
      if (c > 0) it->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
      // The table takes ownership of the item and deletes the one that was in the cell, so making
      // new items at each redraw does not pile them up.
      _tableLignes->setItem(i, c, it);
    }
  }
  const int w = _tableLignes->viewport()->width();
  // Two fifths for the article and one fifth for each figure: 500 pixels give 200 and three times
  // 100. The divisions round down, so 503 pixels give 201 + 300 and leave 2 unused, and the
  // columns do not outgrow the viewport.
  for (int c = 0; c < 4; ++c) _tableLignes->setColumnWidth(c, c == 0 ? w * 2 / 5 : w / 5);

  // Lines in another currency are counted at the rate: the totals are an equivalent, and say it.
  const QString bureau = chiffresRestaurant::deviseBureau(_devise);
  const bool equivalent = std::any_of(_totaux.parDevise.cbegin(), _totaux.parDevise.cend(),
                                      [&](const auto& d) { return d.first != bureau; });
  for (const auto& [libelle, texte] : _libellesTotaux)
    libelle->setText(equivalent ? texte + QStringLiteral(" (Équivalent ") + bureau + QLatin1Char(')')
                                : texte);
  const auto montant = [&](double v) { return montants::formatMontant(v, bureau); };
  _valeurHT->setText(montant(_totaux.ht));
  _valeurTVA->setText(montant(_totaux.tva));
  _valeurRemise->setText(montant(_totaux.remise));
  _valeurTTC->setText(montant(_totaux.ttc));
  QStringList libelles;
  QStringList valeurs;
  for (const auto& [devise, m] : _totaux.parDevise) {
    libelles << QStringLiteral("TTC ") + devise;
    valeurs << montants::formatMontant(m.ttc, devise);
  }
  _libellesDevises->setText(libelles.join(QLatin1Char('\n')));
  _valeursDevises->setText(valeurs.join(QLatin1Char('\n')));
  // With one currency the block is hidden, even when that currency is not the desk's; the captions
  // above then tell that the totals are an equivalent.
  _blocDevises->setVisible(_totaux.parDevise.size() > 1);
  _afficherFidelite();
}

void RestaurantManagementScreen::calculerRendu() {
  // Text that is no number is no sum received: no change is figured from it as if nothing came in.
  const auto illisible = [](const QLineEdit* e) {
    // A blank field is not unreadable. Only text that is there and gives no number stops the
    // calculation.
    return !e->text().trimmed().isEmpty() && !lecteurNombre::lire(e->text());
  };
  // The francs field is checked only while it takes part in the payment; text left in it while it
  // is hidden must not block the change.
  if (illisible(_montantController) || (_payerEnUSD && _tauxUSD > 0 && illisible(_montantFcController))) {
    _rendu = 0;
    _renduUsd = 0;
    _renduLabel->setText(QStringLiteral("—"));
    _renduLabel->setProperty("role", "erreur");
    // A style sheet does not look again at a dynamic property when it changes. Taking the style
    // off the label and putting it back is what makes the new colour appear.
    _renduLabel->style()->unpolish(_renduLabel);
    _renduLabel->style()->polish(_renduLabel);
    _renduUsdLabel->setText(QStringLiteral("soit —"));
    return;
  }
  // The part paid with points is not owed in money: the change due would read short by it.
  const double points = _fidelite.payeEnPoints ? clotureRestaurant::recuEnFrancs(_fidelite.montantPoints, 0,
                                                                                 false, _tauxUSD, _devise)
                                               : 0;
  // With 50 000 due, 10 000 of it paid in points and 45 000 received, the change is 45 000 - 40
  // 000 = 5 000; at a rate of 2 500 the next line makes that 2 dollars. The floor at 0 keeps
  // points worth more than the total from coming back as cash. A negative result is what the
  // client still owes.
  _rendu = _recuFrancs() - std::max(0.0, _totalTTCEnFC() - points);
  // Without a rate the division is skipped and the dollar figure is 0; its label is hidden in that
  // case.
  _renduUsd = _tauxUSD > 0 ? _rendu / _tauxUSD : 0;
  const bool dollars = _tauxUSD > 0;
  _renduLabel->setText(montants::formatFr(_rendu) + (dollars ? QStringLiteral(" FC") : QString()));
  // The sign is read in centimes, so that a tiny remainder of floating-point arithmetic below zero
  // does not colour a settled sale as unpaid.
  _renduLabel->setProperty("role", montants::centimes(_rendu) >= 0 ? "succes" : "erreur");
  _renduLabel->style()->unpolish(_renduLabel);
  _renduLabel->style()->polish(_renduLabel);
  _renduUsdLabel->setText(QStringLiteral("soit ") + montants::formatMontant(_renduUsd, QStringLiteral("$")));
}

void RestaurantManagementScreen::_barre(const QString& texte, bool rouge) {
  BarreMessage::montrer(this, texte, 4000, rouge ? theme::kRougeErreur : QColor());
}

// Shows the outcome of a table operation: an empty message shows nothing, a toast goes out as an
// error notice, and the rest goes to the bar. It does not look at reussi, which the callers test
// themselves.
void RestaurantManagementScreen::_dire(const MessageRestaurant& m) {
  if (m.vide()) return;
  if (m.toast)
    Avis::erreur(m.texte, Avis::kDureeLongueMs, window());
  else
    _barre(m.texte);
}

void RestaurantManagementScreen::_snackErreurConnexion() { _barre(tablesRestaurant::kConnexionImpossible); }

void RestaurantManagementScreen::_setEnCours(bool v) {
  // Two exchanges may run together; the one flag follows the last that ended.
  _enCours = v;
  // The screen may have been resized since the veil was last shown, so its size is set before it
  // appears; raise() then puts it over the columns, which are its siblings.
  _voile->setGeometry(rect());
  _voile->setVisible(v);
  if (v) _voile->raise();
}

// ---------------------------------------------------------------------------------------------
// Validation

void RestaurantManagementScreen::_valider() {
  // The checks run in order and the first refusal ends the method: an amount is typed, it can be
  // read, the francs field too when it counts, and a credit sale has a client. Passing them all
  // closes nothing here: the signal at the end hands name and telephone to whoever carries out the
  // sale.
  if (_montantController->text().isEmpty()) {
    _barre(QStringLiteral("Veuillez renseigner le montant reçu!"));
    return;
  }
  // A blank counts as nothing received; text that is no number is refused rather than read as 0,
  // under its field and in the desk's own words.
  const auto lireRecu = [this](QLineEdit* champ, const QString& libelle) {
    QString refus;
    // No value means a refusal that has already been shown to the user, so the callers simply
    // return. A value of 0 is a valid reading and goes on.
    const std::optional<double> m = erreurChamp::lireMontant(champ, libelle, &refus);
    if (!m)
      _barre(lecteurNombre::refusAvecRaison(QStringLiteral("Veuillez renseigner le montant reçu!"), refus));
    return m;
  };
  const auto recuTexte = lireRecu(_montantController, QStringLiteral("Montant reçu"));
  if (!recuTexte) return;
  double recu = *recuTexte;
  if (_payerEnUSD && _tauxUSD > 0) {
    const auto fc = lireRecu(_montantFcController, QStringLiteral("Montant reçu FC"));
    if (!fc) return;
    // Both fields are brought to francs, then to the desk's currency, in which the total is held:
    // 10 dollars at 2 500 plus 5 000 francs make 30 000 francs before the conversion. Without the
    // dollar box, the first field is taken to be in the desk's currency already.
    recu = clotureRestaurant::versBureau(recu * _tauxUSD + *fc, _tauxUSD, _devise);
  }
  // One centime of shortfall is let through as rounding. For a total of 10 000 centimes, 9 999
  // received is a full payment, as 9 999 is not below 9 999, while 9 998 makes it a credit sale.
  const bool credit = montants::centimes(recu) < montants::centimes(_totaux.ttc) - 1;
  if (credit && _clientController->text().trimmed().isEmpty()) {
    _barre(QStringLiteral("Vente à crédit : le nom du client est obligatoire."));
    return;
  }
  Q_EMIT validationDemandee(_clientController->text(), _telController->text());
}

// ---------------------------------------------------------------------------------------------
// Keyboard

bool RestaurantManagementScreen::estPageDuDessus() const {
  // The key filter covers the whole application, so the desk also hears keys meant for other
  // screens. It acts on them only while it is visible, with no dialog or popup open, and current
  // in its navigator; without a navigator, being visible is enough.
  if (!isVisible()) return false;
  if (QApplication::activeModalWidget() || QApplication::activePopupWidget()) return false;
  const Navigateur* nav = Navigateur::de(this);
  return !nav || nav->courant() == this;
}

bool RestaurantManagementScreen::traiterTouche(QKeyEvent* e) {
  const Qt::KeyboardModifiers m = e->modifiers();
  // Both modifiers are accepted because on macOS Qt reports the Command key as Control and the
  // Control key as Meta.
  if (!(m & Qt::ControlModifier) && !(m & Qt::MetaModifier)) return false;
  if (!estPageDuDessus()) return false;
  // Ctrl+A and Ctrl+Z belong to a text field that has the focus (select all, undo).
  const QWidget* f = QApplication::focusWidget();
  const bool texte = qobject_cast<const QLineEdit*>(f) || qobject_cast<const QPlainTextEdit*>(f) ||
                     qobject_cast<const QTextEdit*>(f) || qobject_cast<const QAbstractSpinBox*>(f);
  // Ctrl+Space is not among the exceptions: it moves to the amount received even from inside a
  // text field.
  if (texte && (e->key() == Qt::Key_A || e->key() == Qt::Key_Z)) return false;
  switch (e->key()) {
    case Qt::Key_A:
      _rechercheTable->setFocus(Qt::ShortcutFocusReason);
      return true;
    case Qt::Key_Z:
      _rechercheProduit->setFocus(Qt::ShortcutFocusReason);
      return true;
    case Qt::Key_Space:
      _montantController->setFocus(Qt::ShortcutFocusReason);
      return true;
    default:
      return false;
  }
}

// Serves two installations: on the application for the shortcuts, and on the viewport of the
// order's table for its resizes. Returning true stops an event before its widget sees it, and here
// only _filtreLignesProduits() can cause that.
bool RestaurantManagementScreen::eventFilter(QObject* o, QEvent* e) {
  // One key event reaches the filter once per widget on its way up: only its first stop counts.
  if (e->type() == QEvent::KeyPress && o->isWidgetType() && o == QApplication::focusWidget()) {
    auto* k = static_cast<QKeyEvent*>(e);
    // Repeats of a key held down are ignored, so one press moves the focus once.
    if (!k->isAutoRepeat()) traiterTouche(k);  // never consumed: the field still gets the key
  }
  if (_tableLignes && o == _tableLignes->viewport() && e->type() == QEvent::Resize) _afficherPanier();
  if (_listeProduits && (o == _listeProduits->viewport() || o == _listeProduits) && _filtreLignesProduits(e))
    return true;
  return QWidget::eventFilter(o, e);
}

// ---------------------------------------------------------------------------------------------
// Reload and order

QCoro::Task<> RestaurantManagementScreen::_initializeRealTimeUpdates() {
  // Brings the desk to the table named in the preferences. The order is needed: _loadRole() sets
  // _tableId, which the purge and the reading of the lines both use, and the purge comes first so
  // that lines at quantity 0 are not read back into the order.
  QPointer<RestaurantManagementScreen> self(this);
  // Raised for the whole reload and lowered only after the order has been read. The early returns
  // leave it as it is, because the screen that holds the count no longer exists.
  ++_rechargements;
  co_await _produits->fetchProduits(true);
  if (!self) co_return;
  _loadRole();
  // Launched without waiting: the board and the order fill independently, and a slow list of
  // tables does not hold back the lines.
  lancerTache(_fetchTables(), QStringLiteral("Tables du bureau"));
  co_await supprimerVentesQuantiteZero();
  if (!self) co_return;
  co_await _refreshPanier();
  if (!self) co_return;
  --_rechargements;
}

QCoro::Task<> RestaurantManagementScreen::supprimerVentesQuantiteZero() {
  // Without an open table or a firm there is nothing to aim the purge at, so neither the server
  // nor the database is touched.
  if (_tableId.isEmpty() || preference::texte(QStringLiteral("idm")).isEmpty()) co_return;
  try {
    if (_estEnLigne()) {
      const ChampsFormulaire champs{{QStringLiteral("action"), QStringLiteral("purge_lignes_zero")},
                                    {QStringLiteral("tableid"), _tableId}};
      co_await apiRired::poster(champs);
      co_return;
    }
    Executor* db = co_await DatabaseService::instance().database();
    CommandesRestaurant::purgerLocal(*db, preference::texte(QStringLiteral("idm")),
                                     preference::texte(QStringLiteral("idsuc")), _tableId);
  } catch (const std::exception& e) {
    // A purge that fails is only logged. The callers go on to read the order, which may then still
    // contain lines at quantity 0.
    qWarning().noquote() << QStringLiteral("purge lignes à 0 : ") + texteErreur(e);
  }
}

QCoro::Task<> RestaurantManagementScreen::_refreshPanier() {
  QPointer<RestaurantManagementScreen> self(this);
  // Local lines are purged ahead of each reading. Online, this method sends no purge; the full
  // reload in _initializeRealTimeUpdates() does.
  if (!_estEnLigne()) co_await supprimerVentesQuantiteZero();
  if (!self) co_return;
  co_await _fetchSalesRecords();
  if (!self) co_return;
  calculerRendu();
  lancerTache(_produits->fetchProduits(false), QStringLiteral("Produits du bureau"));
  Q_EMIT panierCharge();
}

QCoro::Task<> RestaurantManagementScreen::_fetchSalesRecords() {
  QPointer<RestaurantManagementScreen> self(this);
  const auto idm = PreferencesStore::instance().getString(QStringLiteral("idm"));
  const auto idSuc = PreferencesStore::instance().getString(QStringLiteral("idsuc"));
  // Only a missing preference stops the reading; the optional tells it apart from one that is
  // stored but empty. What is on screen stays as it was.
  if (!idm || !idSuc) {
    qInfo().noquote() << QStringLiteral("Valeurs 'idm' ou 'idsuc' manquantes dans SharedPreferences.");
    co_return;
  }
  // Numbers this reading so that the latest one wins. If table A is read as number 7 and table B
  // is opened as number 8, A's answer may arrive last, but 7 no longer equals 8 and it is dropped
  // instead of covering B's order.
  const quint64 numero = ++_numeroLignes;
  // Copied before the first wait, because _tableId may change meanwhile; the lines and the points
  // then concern the same table.
  const QString table = _tableId;
  Rows lignes;
  if (_estEnLigne()) {
    const ChampsFormulaire champs{{QStringLiteral("action"), QStringLiteral("get_ventes")},
                                  {QStringLiteral("tableid"), table},
                                  {QStringLiteral("facture"), QString()}};
    const auto r = co_await apiRired::poster(champs);
    lignes = apiRired::lignes(r).value_or(Rows{});
  } else {
    Executor* db = co_await DatabaseService::instance().database();
    lignes = chiffresRestaurant::lignesTable(*db, *idm, *idSuc, table);
  }
  // The screen is tested before the number, since the number is a member and cannot be read once
  // the screen has gone.
  if (!self || numero != _numeroLignes) co_return;
  _lignesTable = lignes;
  // Lines and totals are replaced together, with no wait between them, so nothing is drawn with
  // the lines of one reading and the totals of another.
  _totaux = chiffresRestaurant::calculerTotaux(lignes, _devise, _tauxUSD);
  _afficherPanier();
  calculerRendu();
  lancerTache(_chargerStatsPanier(), QStringLiteral("Chiffres des produits"));
  if (_fideliteActive) {
    // The points need a second wait, so they have their own number. The order is already on screen
    // by then, and an answer that is late or absent leaves the previous points in place.
    const quint64 numeroPoints = ++_numeroPoints;
    PanierTable panier;
    panier.idm = *idm;
    panier.idSuc = *idSuc;
    panier.table = table;
    panier.enLigne = _estEnLigne();
    panier.parDevise = _totaux.parDevise;
    panier.deviseBureau = _devise;
    panier.tauxUSD = _tauxUSD;
    const auto points = co_await fideliteRestaurant::calculerPointsPanierTable(panier);
    if (!self || numeroPoints != _numeroPoints || !points) co_return;
    _fidelite.pointsAGagner = points->points;
    if (points->roles) _fidelite.roles = *points->roles;
    _afficherFidelite();
  }
}

QCoro::Task<> RestaurantManagementScreen::_chargerStatsPanier() {
  QPointer<RestaurantManagementScreen> self(this);
  // Numbered apart from the lines, as these figures are loaded by a separate task: only the latest
  // request may replace them.
  const quint64 numero = ++_numeroStats;
  try {
    Rows lignes;
    if (_estEnLigne()) {
      const ChampsFormulaire champs{{QStringLiteral("action"), QStringLiteral("get_stats_table")},
                                    {QStringLiteral("tableid"), _tableId}};
      const auto r = co_await apiRired::poster(champs);
      // A request without an answer leaves the counts as they are, whereas an answer replaces the
      // whole set, so products taken off the order lose their count.
      if (!r) co_return;
      lignes = apiRired::lignes(r).value_or(Rows{});
    } else {
      Executor* db = co_await DatabaseService::instance().database();
      lignes = chiffresRestaurant::statsLocales(*db, preference::texte(QStringLiteral("idm")),
                                                preference::texte(QStringLiteral("idsuc")), _tableId);
    }
    if (!self || numero != _numeroStats) co_return;
    _statsPanier = chiffresRestaurant::statsDepuis(lignes);
    _modeleProduits->redessiner();
  } catch (...) {
    // The product rows keep the figures they show.
  }
}

double RestaurantManagementScreen::_versDevisePrincipale(const QString& devise, double montant) const {
  return chiffresRestaurant::versDevisePrincipale(devise, montant, _devise, _tauxUSD);
}

// No value means that the total is unknown, which is not the same as zero: _glisserTable() refuses
// to touch a table whose total it does not know. The table's iu is taken by value because it is
// read again after a wait.
QCoro::Task<std::optional<SommesDevises>> RestaurantManagementScreen::_getTotalAmount(QString iu) {
  QPointer<RestaurantManagementScreen> self(this);
  try {
    if (_estEnLigne()) {
      const ChampsFormulaire champs{{QStringLiteral("action"), QStringLiteral("get_total_table")},
                                    {QStringLiteral("tableid"), iu}};
      const auto r = co_await apiRired::poster(champs);
      // The server answers one figure, without its currency.
      if (!apiRired::succes(r)) co_return std::nullopt;
      co_return SommesDevises{
          {QString(), chiffresRestaurant::nombre(r->value(QStringLiteral("total")).toVariant())}};
    }
    Executor* db = co_await DatabaseService::instance().database();
    co_return chiffresRestaurant::totalTable(*db, preference::texte(QStringLiteral("idm")),
                                             preference::texte(QStringLiteral("idsuc")), iu, _devise);
  } catch (const std::exception& e) {
    if (self) _barre(QStringLiteral("Une erreur s'est produite. ") + texteErreur(e));
    co_return std::nullopt;
  }
}

QCoro::Task<> RestaurantManagementScreen::generateReportByTable() {
  // Both sources end in the same grouping by table, so printing does not depend on the mode. A
  // request that brings no list is reported as a connection failure, unlike an empty list, which
  // goes on to the printing.
  QPointer<RestaurantManagementScreen> self(this);
  CommandesParTable commandes;
  if (_estEnLigne()) {
    const ChampsFormulaire champs{{QStringLiteral("action"), QStringLiteral("get_report_tables")}};
    const auto lignes = apiRired::lignes(co_await apiRired::poster(champs));
    if (!self) co_return;
    if (!lignes) {
      _snackErreurConnexion();
      co_return;
    }
    commandes = chiffresRestaurant::grouperCommandes(*lignes);
  } else {
    Executor* db = co_await DatabaseService::instance().database();
    commandes = chiffresRestaurant::commandesLocales(*db, preference::texte(QStringLiteral("idm")),
                                                     preference::texte(QStringLiteral("idsuc")));
  }
  try {
    co_await chiffresRestaurant::imprimerCommandes(commandes);
  } catch (const std::exception& e) {
    if (self) _barre(texteErreur(e), true);
  }
}

// ---------------------------------------------------------------------------------------------
// Tables panel

QCoro::Task<> RestaurantManagementScreen::_fetchTables() {
  QPointer<RestaurantManagementScreen> self(this);
  const quint64 numero = ++_numeroTables;
  // A reload is under way until its tables are read too.
  ++_rechargements;
  std::optional<Rows> t;
  try {
    t = co_await tablesRestaurant::chargerTables();
  } catch (const std::exception& e) {
    qWarning().noquote() << QStringLiteral("Tables non rechargées : ") + texteErreur(e);
  }
  if (!self) co_return;
  // Given back before the number is compared, so that a reading overtaken by a newer one, or one
  // that failed, also returns its count.
  --_rechargements;
  // A failed reading keeps the tables already on screen rather than emptying the board.
  if (!t || numero != _numeroTables) co_return;
  _tables = *t;
  _tablesAffichees = *t;
  // The new list is shown whole, so the search is emptied with it. Its signal is held back because
  // it would run _filterTables() and draw the tiles and load their amounts a second time.
  _rechercheTable->blockSignals(true);
  _rechercheTable->clear();
  _rechercheTable->blockSignals(false);
  _montrerTables();
  Q_EMIT tablesChargees();
}

void RestaurantManagementScreen::_filterTables() {
  // Filters from the full list, not from the tiles shown, so that shortening the search brings
  // tables back.
  _tablesAffichees = tablesRestaurant::filtrer(_tables, _rechercheTable->text());
  _montrerTables();
}

void RestaurantManagementScreen::_montrerTables() {
  // The tiles come first, then their size, then their amounts. The amounts are asked for the
  // tables shown only, and asked again after each change of the search.
  _modeleTables->remplacer(_tablesAffichees);
  _dimensionnerTuiles();
  _chargerMontants();
}

void RestaurantManagementScreen::_chargerMontants() {
  QStringList ius;
  for (const Row& t : _tablesAffichees) ius << t.value(QStringLiteral("iu")).toString();
  _montantsTables->charger(ius);
}

QCoro::Task<Rows> RestaurantManagementScreen::_getServeurs() {
  co_return co_await tablesRestaurant::chargerServeurs(_cacheServeurs);
}

QCoro::Task<> RestaurantManagementScreen::_glisserTable(Row table, bool versLaDroite) {
  QPointer<RestaurantManagementScreen> self(this);
  const QString iu = table.value(QStringLiteral("iu")).toString();
  const QString id = table.value(QStringLiteral("id")).toString();
  // An unknown total may hide an open order.
  const std::optional<SommesDevises> ouvert = _montantsTables->montant(iu);
  // Each currency has to be at 0 by itself; a surplus in one does not make up for a sum due in
  // another. A known total without any currency passes, as all_of() is true for an empty list.
  bool permis = _role == QLatin1String("Admin") && ouvert &&
                std::all_of(ouvert->cbegin(), ouvert->cend(),
                            [](const auto& p) { return montants::centimes(p.second) == 0; });
  // Lines netting 0 would stay open on a deleted table for ever: such a table is not deleted.
  if (permis && !versLaDroite) {
    Executor* db = co_await DatabaseService::instance().database();
    if (!self) co_return;
    permis = tablesRestaurant::lignesOuvertes(*db, preference::texte(QStringLiteral("idm")),
                                              preference::texte(QStringLiteral("idsuc")), iu) == 0;
  }
  if (!permis) {
    _barre(versLaDroite ? QStringLiteral("Vous ne pouvez pas modifier cette table.")
                        : QStringLiteral("Vous ne pouvez pas supprimer cette table."));
    co_return;
  }
  jouerSonClic10();
  // The dialog deletes itself on closing, and nothing waits for it here: the rest of the work is
  // done by the slots of its buttons. Those slots are tied to the screen, so they end with it.
  auto* d = new QDialog(this);
  d->setAttribute(Qt::WA_DeleteOnClose);
  auto* l = new QVBoxLayout(d);
  auto* boutons = new QHBoxLayout;
  auto* annuler =
      bouton::simple(QStringLiteral("Annuler"), d, "discret", QStringLiteral("annulerDialogueTable"));
  connect(annuler, &QPushButton::clicked, d, &QDialog::reject);
  if (versLaDroite) {
    d->setObjectName(QStringLiteral("modifierTable"));
    d->setWindowTitle(QStringLiteral("Modifier la table"));
    l->addWidget(libelle::gras(QStringLiteral("Modifier la table"), d, "titre"));
    auto* nom = planche::champ(QStringLiteral("Nom de la table"), "nomTableDialogue", d, 32);
    nom->setText(table.value(QStringLiteral("nom_tbl")).toString());
    l->addWidget(nom);
    auto* modifier =
        bouton::simple(QStringLiteral("Modifier"), d, "primaire", QStringLiteral("confirmerModifierTable"));
    connect(modifier, &QPushButton::clicked, this, [this, d, nom, id] {
      // The new name is read and handed over by value before accept() closes the dialog that holds
      // the field.
      lancerTache(_updateTable(id, nom->text()), QStringLiteral("Renommer une table"));
      d->accept();
    });
    boutons->addStretch();
    boutons->addWidget(modifier);
    boutons->addWidget(annuler);
  } else {
    d->setObjectName(QStringLiteral("supprimerTable"));
    d->setWindowTitle(QStringLiteral("Confirmer la suppression"));
    l->addWidget(libelle::gras(QStringLiteral("Confirmer la suppression"), d, "titre"));
    l->addWidget(libelle::simple(QStringLiteral("Voulez-vous vraiment supprimer cette table ?"), d));
    auto* supprimer =
        bouton::simple(QStringLiteral("Supprimer"), d, "danger", QStringLiteral("confirmerSupprimerTable"));
    connect(supprimer, &QPushButton::clicked, this, [this, d, id] {
      lancerTache(_deleteTable(id), QStringLiteral("Supprimer une table"));
      d->accept();
      // The tile is taken off at once, without waiting for the outcome. _deleteTable() reads the
      // tables again whatever the reply, and that is what brings the tile back if the deletion was
      // refused. The loop stops at the first match, since the removal shifts the rows after it.
      for (qsizetype i = 0; i < _tablesAffichees.size(); ++i)
        if (_tablesAffichees[i].value(QStringLiteral("id")).toString() == id) {
          _tablesAffichees.removeAt(i);
          break;
        }
      _modeleTables->remplacer(_tablesAffichees);
    });
    boutons->addStretch();
    boutons->addWidget(supprimer);
    boutons->addWidget(annuler);
  }
  l->addLayout(boutons);
  clavier::retour(d);
  poserVoile(d);
  d->open();
  Q_EMIT dialogueTableOuvert(d);
}

void RestaurantManagementScreen::_ouvrirAjout() {
  auto* d = new QDialog(this);
  d->setObjectName(QStringLiteral("ajouterTableDialogue"));
  d->setAttribute(Qt::WA_DeleteOnClose);
  d->setWindowTitle(QStringLiteral("Ajouter une table"));
  auto* l = new QVBoxLayout(d);
  l->addWidget(libelle::gras(QStringLiteral("Ajouter une table"), d, "titre"));
  auto* nom = planche::champ(QStringLiteral("Nom de la table"), "nomTableDialogue", d, 32);
  l->addWidget(nom);
  auto* ajouter =
      bouton::simple(QStringLiteral("Ajouter"), d, "primaire", QStringLiteral("confirmerAjouterTable"));
  // The name is not checked here: _addTable() passes it on as typed and shows the reply once the
  // dialog is closed.
  connect(ajouter, &QPushButton::clicked, this, [this, d, nom] {
    lancerTache(_addTable(nom->text()), QStringLiteral("Ajouter une table"));
    d->accept();
  });
  l->addWidget(ajouter, 0, Qt::AlignRight);
  clavier::actionPrincipale(d, ajouter);
  clavier::retour(d);
  poserVoile(d);
  d->open();
  Q_EMIT dialogueTableOuvert(d);
}

QCoro::Task<> RestaurantManagementScreen::_addTable(QString nom) {
  QPointer<RestaurantManagementScreen> self(this);
  const MessageRestaurant m = co_await tablesRestaurant::ajouterTable(nom);
  if (!self) co_return;
  _dire(m);
  // A refused table is not synced: the sync's success would cover the refusal.
  if (!m.reussi) co_return;
  lancerTache(_fetchTables(), QStringLiteral("Tables du bureau"));
  // In local mode the new table is sent on straight away, as a separate task, so the board does
  // not wait for the exchange.
  if (!_estEnLigne()) lancerTache(envoiTables(), QStringLiteral("Envoi des tables"));
}

QCoro::Task<> RestaurantManagementScreen::_updateTable(QString id, QString nom) {
  QPointer<RestaurantManagementScreen> self(this);
  const MessageRestaurant m = co_await tablesRestaurant::renommerTable(id, nom);
  if (!self) co_return;
  // The outcome is shown, then the tables are read again even after a refusal, so the board shows
  // what is stored and not what was asked for.
  _dire(m);
  co_await _fetchTables();
}

QCoro::Task<> RestaurantManagementScreen::_deleteTable(QString id) {
  QPointer<RestaurantManagementScreen> self(this);
  const MessageRestaurant m = co_await tablesRestaurant::supprimerTable(id);
  if (!self) co_return;
  _dire(m);
  co_await _fetchTables();
}

// The sheet writes the choice and _choisirServeur() reads it after the closing. Shared ownership
// keeps the value alive for whichever of the two lasts longer.
QDialog* RestaurantManagementScreen::_feuilleServeurs(const Rows& serveurs,
                                                      std::shared_ptr<std::optional<QString>> choix) {
  feuilleServeurs::Options o;
  o.titre = QStringLiteral("Sélectionner un serveur");
  o.indication = QStringLiteral("Rechercher un serveur");
  o.hauteurChamp = 32;
  return feuilleServeurs::creer(this, o, serveurs, choix, window());
}

QCoro::Task<std::optional<QString>> RestaurantManagementScreen::_choisirServeur(Rows serveurs) {
  auto choix = std::make_shared<std::optional<QString>>();
  QPointer<QDialog> feuille = _feuilleServeurs(serveurs, choix);
  Q_EMIT feuilleServeursOuverte(feuille);
  // Suspends until the sheet closes while the interface goes on running, so the table or the
  // screen may have changed by then. That is why the caller tests its own QPointer afterwards.
  co_await qCoro(feuille.data(), &QDialog::finished);
  // The sheet may have been destroyed along with its window, in which case the pointer is null.
  // The result is read from the shared value and not from the sheet; no value means that nothing
  // was chosen.
  if (feuille) feuille->deleteLater();
  co_return *choix;
}

QCoro::Task<> RestaurantManagementScreen::_ouvrirTable(Row table) {
  QPointer<RestaurantManagementScreen> self(this);
  QString serveur = table.value(QStringLiteral("serveur")).toString();
  const QString id = table.value(QStringLiteral("id")).toString();
  // Only a table marked "no" asks for a waiter. Closing the sheet without choosing does not cancel
  // the opening: the table opens all the same, still marked "no".
  if (serveur == QLatin1String("no")) {
    const Rows serveurs = co_await _getServeurs();
    if (!self) co_return;
    const std::optional<QString> choix = co_await _choisirServeur(serveurs);
    if (!self) co_return;
    if (choix) {
      // The assignment runs on its own and the opening does not wait for it. The function captures
      // nothing and takes its values as parameters because a coroutine keeps its parameters but
      // not the captures of a temporary lambda, which would be gone after the first wait.
      lancerTache(
          [](QString id, QString nom) -> QCoro::Task<> {
            co_await tablesRestaurant::affecterServeur(id, nom);
          }(id, *choix),
          QStringLiteral("Serveur d'une table"));
      serveur = *choix;
    }
  }
  auto& prefs = PreferencesStore::instance();
  // The table is handed over through the preferences: _tableId and the heading do not change here
  // but in the reload, when _loadRole() reads these values. They must therefore be written before
  // the reload is started.
  prefs.setString(QStringLiteral("iutable"), table.value(QStringLiteral("iu")).toString());
  prefs.setString(QStringLiteral("nomtab"), table.value(QStringLiteral("nom_tbl")).toString());
  TransmissionRecu::retenirTable(serveur, std::nullopt);
  co_await _initializeRealTimeUpdates();
}

// ---------------------------------------------------------------------------------------------
// Exchanges

SuiviEnvois RestaurantManagementScreen::_suiviEnvois() {
  // The callbacks are kept by the exchange, which can outlast the screen; each one tests the
  // pointer and does nothing once the screen has gone.
  QPointer<RestaurantManagementScreen> self(this);
  SuiviEnvois suivi;
  suivi.indicateur = [self](bool v) {
    if (self) self->_setEnCours(v);
  };
  suivi.message = [self](QString m) {
    if (self) self->_barre(m);
  };
  return suivi;
}

QCoro::Task<> RestaurantManagementScreen::envoiTables() {
  // Says nothing online, because the menu launches both exports together and envoiServeurs() gives
  // the message for that mode.
  if (_estEnLigne()) co_return;
  co_await EnvoisOuverture::envoiTables(_suiviEnvois());
}

QCoro::Task<> RestaurantManagementScreen::envoiServeurs() {
  if (_estEnLigne()) {
    _barre(QStringLiteral("Mode 100% internet : les données sont déjà en ligne."));
    co_return;
  }
  co_await EnvoisOuverture::envoiServeurs(_suiviEnvois());
}

QCoro::Task<> RestaurantManagementScreen::recevoirTables() {
  QPointer<RestaurantManagementScreen> self(this);
  if (_estEnLigne()) {
    // Online there is nothing to bring in, so the board is simply read again from the server
    // before the user is told.
    co_await _fetchTables();
    if (self) _barre(QStringLiteral("Mode 100% internet : les tables sont déjà lues en ligne."));
    co_return;
  }
  _setEnCours(true);
  const MessageRestaurant m = co_await tablesRestaurant::recevoirTables();
  // If the screen has gone, its veil went with it, so there is nothing to lower.
  if (!self) co_return;
  if (m.reussi) lancerTache(_fetchTables(), QStringLiteral("Tables du bureau"));
  _dire(m);
  _setEnCours(false);
}

QCoro::Task<> RestaurantManagementScreen::recevoirServeurs() {
  QPointer<RestaurantManagementScreen> self(this);
  if (_estEnLigne()) {
    _barre(QStringLiteral("Mode 100% internet : les serveurs sont déjà lus en ligne."));
    co_return;
  }
  _setEnCours(true);
  const MessageRestaurant m = co_await tablesRestaurant::recevoirServeurs();
  if (!self) co_return;
  _dire(m);
  // The tiles show each table's waiter, and a successful import of the waiters reads the tables
  // again too.
  if (m.reussi) lancerTache(_fetchTables(), QStringLiteral("Tables du bureau"));
  _setEnCours(false);
}

// ---------------------------------------------------------------------------------------------
// Sounds

namespace restaurantManagementScreen {
namespace {
// A sound that cannot be played gives a notice and goes no further: the exception stops here, so
// the action that asked for the sound, such as opening a table's dialog, carries on.
void jouer(QWidget* ecran, const QString& son) {
  try {
    LecteurSon::instance().jouer(son);
  } catch (const std::exception& e) {
    Avis::erreur(QStringLiteral("Erreur son : ") + texteErreur(e), 4000, ecran->window());
  }
}
}  // namespace
}  // namespace restaurantManagementScreen

void RestaurantManagementScreen::jouerSonClic() { restaurantManagementScreen::jouer(this, sons::kClic); }
void RestaurantManagementScreen::jouerSonClic10() { restaurantManagementScreen::jouer(this, sons::kTape); }
void RestaurantManagementScreen::_playClickSoundvnt() {
  restaurantManagementScreen::jouer(this, sons::kLivechat);
}
