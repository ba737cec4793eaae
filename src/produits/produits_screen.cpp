/*
 * Shows the product catalogue as one growing list, drawn as cards or as a table according to the
 * width, with its search, scanner, menu and deletions. Pages come from the server or the local
 * database, as _ctx says, and pile up in _produits; _produitsAffiches is what gets drawn, either
 * that same list or the rows a search found. The loading coroutines change these fields and then
 * call rafraichir, which redraws the screen from them. As a coroutine may resume after the screen
 * has gone, a QPointer is tested before members are touched again. Numbered requests let a late
 * answer be recognised and dropped.
 */
#include "produits/produits_screen.h"

#include <QDebug>
#include <QDialog>
#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QTableView>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include "core/connexion_sqlite.h"
#include "core/database_service.h"
#include "core/erreur.h"
#include "core/executor.h"
#include "core/horloge.h"
#include "core/lecteur_nombre.h"
#include "core/montants.h"
#include "core/signal_stock.h"
#include "core/taches.h"
#include "core/travailleur_base.h"
#include "core/une_fois_par_base.h"
#include "etiquettes/etiquette_panel.h"
#include "guide/fiche_aide.h"
#include "produits/fiche_catalogue.h"
#include "produits/outils_catalogue.h"
#include "produits/releve_stock_sheet.h"
#include "produits/suppression_produit.h"
#include "produits/tableau_produits.h"
#include "produits/vue_produits.h"
#include "stock/stock_service.h"
#include "ui/attente_page.h"
#include "ui/avis.h"
#include "ui/barre_attente.h"
#include "ui/barre_retour.h"
#include "ui/bouton.h"
#include "ui/clavier.h"
#include "ui/defilement.h"
#include "ui/disposition.h"
#include "ui/images.h"
#include "ui/lecteur_son.h"
#include "ui/libelle.h"
#include "ui/modele_lignes.h"
#include "ui/navigateur.h"
#include "ui/saisie.h"
#include "ui/suivi_reception.h"
#include "ui/surface.h"

namespace produitsProduitsScreen {
namespace {

void journal(const QString& prefixe, const std::exception& e) {
  // Without noquote, QDebug would wrap the QString in quotes and escape those inside it.
  qInfo().noquote() << prefixe + texteErreur(e);
}
}  // namespace
}  // namespace produitsProduitsScreen

namespace {
// A stock is a quantity, not money: shown as numbers are, without a currency's two decimals.
QString quantiteCatalogue(const Row& r) { return montants::formatQuantiteFr(lecteurNombre::champ(r, "qte")); }
}  // namespace

namespace produitsProduitsScreen {
namespace {
// A page request of "get_produits".
ChampsFormulaire champsPage(const ContexteCatalogue& c, int page, int taille) {
  // Pages count from 0, and the numbers travel as text. The catalogue's count reuses this form
  // with page 0 and a size of 1, as it needs nothing but the answer's total.
  return {{QStringLiteral("idm"), c.idm},
          {QStringLiteral("id_suc"), c.idSuc},
          {QStringLiteral("page"), QString::number(page)},
          {QStringLiteral("pageSize"), QString::number(taille)}};
}

// The comparison is exact: a row with no "nature", or with "service" in lower case, is treated as
// a product and therefore shows a stock.
bool estService(const Row& r) {
  return r.value(QStringLiteral("nature")).toString() == QLatin1String("Service");
}

// A missing key and an empty text both read as an empty QString, so either one gives the
// replacement name.
QString nom(const Row& r) {
  const QString n = r.value(QStringLiteral("produit")).toString();
  return n.isEmpty() ? QStringLiteral("Sans nom") : n;
}

QString prix(const Row& r) { return montants::formatChamp(r, "pv"); }

// A product card: a tap opens it, a drag from right to left swipes it away.
class CarteProduit : public QFrame {
 public:
  // Either callback may be empty: the handlers test it before the call.
  CarteProduit(std::function<void()> tap, std::function<void()> glisse, QWidget* parent)
      : QFrame(parent), _tap(std::move(tap)), _glisse(std::move(glisse)) {
    // Without a focus policy the card would never receive the keys that keyPressEvent handles.
    setFocusPolicy(Qt::StrongFocus);
    // This label is in no layout, as its place depends on the drag: mouseMoveEvent sets its
    // geometry by hand.
    _fond = libelle::simple(QStringLiteral("🗑"), this, "avertissement", QStringLiteral("fondSuppression"));
    _fond->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    _fond->hide();
  }

 protected:
  void mousePressEvent(QMouseEvent* e) override {
    // Kept in the card's own coordinates, like the positions the move and release handlers compare
    // with it.
    _depart = e->position().toPoint();
    QFrame::mousePressEvent(e);
  }
  void mouseMoveEvent(QMouseEvent* e) override {
    const int dx = int(e->position().x()) - _depart.x();
    // Movements of 20 px or less show nothing, so an unsteady tap doesn't flash the strip. On a
    // card 300 px wide, dx = -90 puts a strip 90 px wide at x = 210, against the right edge.
    if (dx < -20) {
      _fond->setGeometry(width() + dx, 0, -dx, height());
      _fond->show();
      _fond->raise();
    }
    QFrame::mouseMoveEvent(e);
  }
  void mouseReleaseEvent(QMouseEvent* e) override {
    _fond->hide();
    const int dx = int(e->position().x()) - _depart.x();
    // On a card 300 px wide, dx = -100 or further left is a swipe, and less than 10 px either way
    // is a tap if the release falls inside the card. A drag between the two, such as -50, is taken
    // as a change of mind and does nothing. The callbacks come last because a redraw deletes
    // cards.
    if (dx <= -width() / 3) {
      if (_glisse) _glisse();
    } else if (std::abs(dx) < 10 && rect().contains(e->position().toPoint())) {
      if (_tap) _tap();
    }
  }
  // Gives the keyboard the same two callbacks as the mouse: Enter or Space opens, Delete asks for
  // the deletion. Other keys go to the base class, which lets them pass on to the parent.
  void keyPressEvent(QKeyEvent* e) override {
    if ((e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter || e->key() == Qt::Key_Space) && _tap) {
      _tap();
      return;
    }
    if (e->key() == Qt::Key_Delete && _glisse) {
      _glisse();
      return;
    }
    QFrame::keyPressEvent(e);
  }

 private:
  std::function<void()> _tap;
  std::function<void()> _glisse;
  QLabel* _fond;
  QPoint _depart;
};

// "Annuler" then "Supprimer", which confirms; gives "Annuler", the safe first focus.
QPushButton* boutonsSuppression(QDialog* d, QVBoxLayout* l) {
  const vueProduits::Boutons b = vueProduits::boutonsDialogue(
      d, l, QStringLiteral("annuler"), QStringLiteral("Supprimer"), QStringLiteral("supprimer"), "danger");
  // Callers recognise the confirmation by the QDialog::Accepted result alone, so this button has
  // to accept the dialog rather than merely close it.
  QObject::connect(b.action, &QPushButton::clicked, d, &QDialog::accept);
  return b.annuler;
}

}  // namespace
}  // namespace produitsProduitsScreen

// Builds the widgets at once and leaves the reading of data to tasks, so that opening the screen
// waits for neither the database nor the server.
ProduitsScreen::ProduitsScreen(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("ProduitsScreen"));
  // The epoch lets the first stock signal pass the ten-second test in _surSignalStock. An invalid
  // QDateTime would make secsTo return 0, and the test would then refuse every signal.
  _dernierRechargementSignal = QDateTime::fromMSecsSinceEpoch(0);
  auto* l = disposition::colonne(this, {}, 0);

  // App bar: its back arrow opens a new home screen in the catalogue's place.
  const auto revenir = [this] {
    if (auto* nav = Navigateur::de(this)) nav->replace(QStringLiteral("Dashboard"));
  };
  const BarreRetour br = barreRetour(this, QStringLiteral("retour"), revenir);
  clavier::retour(this, revenir);
  QWidget* barre = br.barre;
  QHBoxLayout* lb = br.ligne;
  auto* textes = disposition::colonne(0);
  _titre = libelle::simple(QStringLiteral("Produits"), barre, "titre");
  _titre->setObjectName(QStringLiteral("titre"));
  _compte = libelle::simple(QStringLiteral("0 enregistré·s"), barre, "petit");
  _compte->setObjectName(QStringLiteral("compte"));
  textes->addWidget(_titre);
  textes->addWidget(_compte);
  lb->addLayout(textes, 1);
  lb->addWidget(new ImageTheme(QStringLiteral("assets/images/logomeruva_sombre.png"), QSize(34, 34), barre));
  auto* menu =
      bouton::outil(QStringLiteral("⋮"), QStringLiteral("Menu"), barre, QStringLiteral("menu"), "retour");
  menu->setPopupMode(QToolButton::InstantPopup);
  _menu = new QMenu(menu);
  _menu->setObjectName(QStringLiteral("menuProduits"));
  menu->setMenu(_menu);
  // Connected once to the menu and not to its entries, so construireMenu can clear and refill it
  // freely. The text held as the action's data tells _choixMenu what to do.
  connect(_menu, &QMenu::triggered, this, [this](QAction* a) { _choixMenu(a->data().toString()); });
  lb->addWidget(menu);
  l->addWidget(barre);

  l->addWidget(_buildSearchBar());

  _corps = new QStackedWidget(this);
  auto* pageAttente = new QWidget(_corps);
  auto* va = new QVBoxLayout(pageAttente);
  auto* attente = barreAttente::creer(pageAttente, QStringLiteral("chargement"));
  attente->setMaximumWidth(220);
  va->addStretch();
  va->addWidget(attente, 0, Qt::AlignHCenter);
  va->addStretch();
  auto* pageVide = new QWidget(_corps);
  auto* vv = new QVBoxLayout(pageVide);
  vv->addStretch();
  auto* icone = libelle::simple(QStringLiteral("📦"), pageVide, "discret");
  QFont grande = icone->font();
  grande.setPointSize(40);
  icone->setFont(grande);
  icone->setAlignment(Qt::AlignCenter);
  vv->addWidget(icone);
  auto* aucun = libelle::simple(QStringLiteral("Aucun produit trouvé"), pageVide, "discret");
  aucun->setObjectName(QStringLiteral("aucunProduit"));
  aucun->setAlignment(Qt::AlignCenter);
  vv->addWidget(aucun);
  vv->addStretch();
  _defilement = defilement::zone(_corps, QStringLiteral("liste"));
  _contenu = surface::fond(nullptr, "transparent");
  // The 80 px at the bottom let the last row scroll clear of the add button, which covers 72 px
  // there: 52 of height and 20 of distance from the edge.
  _contenuLayout = disposition::colonne(_contenu, {12, 8, 12, 80}, 8);
  _defilement->setWidget(_contenu);
  connect(_defilement->verticalScrollBar(), &QScrollBar::valueChanged, this,
          &ProduitsScreen::_scrollListener);
  // The rebuilt list gets its height later: the position comes back once the range allows it.
  // A range that shrinks moves the position without the user: no page is asked for then.
  connect(_defilement->verticalScrollBar(), &QScrollBar::rangeChanged, this, [this](int, int max) {
    // With a target of 900 and a new maximum of 400, the bar goes to 400 and the target is kept;
    // when the maximum reaches 1200, it goes to 900 and the target is dropped. With no target, the
    // present value is just held within the range.
    QScrollBar* barre = _defilement->verticalScrollBar();
    // Unblocked, setValue would call _scrollListener, which forgets the target and may ask for a
    // page.
    const QSignalBlocker bloque(barre);
    const int cible = _defilementARestaurer >= 0 ? _defilementARestaurer : barre->value();
    barre->setValue(std::min(cible, max));
    if (_defilementARestaurer >= 0 && max >= _defilementARestaurer) _defilementARestaurer = -1;
  });
  // The order matters: rafraichir picks these pages by index, 0 for waiting, 1 for empty and 2 for
  // the list.
  _corps->addWidget(pageAttente);
  _corps->addWidget(pageVide);
  _corps->addWidget(_defilement);
  l->addWidget(_corps, 1);

  _buildPaginationIndicator();
  l->addWidget(_pagination);

  // The button floats over the list and belongs to no layout, so placerBoutonAjout has to place it
  // at each resize and show.
  auto* plus = bouton::simple(QStringLiteral("+"), this, "primaire", QStringLiteral("ajouterProduit"));
  plus->setToolTip(QStringLiteral("Nouveau produit"));
  plus->setProperty("forme", "rond");
  plus->setFixedSize(52, 52);
  connect(plus, &QPushButton::clicked, this, [this] {
    if (auto* nav = Navigateur::de(this)) nav->push(QStringLiteral("AjouterProduitScreen"));
  });
  plus->raise();
  _boutonAjout = plus;

  _debounce = new QTimer(this);
  _debounce->setSingleShot(true);
  connect(_debounce, &QTimer::timeout, this, [this] {
    const QString texte = _recherche->text();
    // Text changed and put back before the timer fires, "riz" to "rizo" to "riz", costs no search.
    // The scanner and the clear button store their own text in _derniereRecherche for the same
    // comparison.
    if (texte == _derniereRecherche) return;
    _derniereRecherche = texte;
    lancerTache(rechercherMaintenant(texte), QStringLiteral("recherche produits"));
  });
  connect(&SignalStock::instance(), &SignalStock::change, this, &ProduitsScreen::_surSignalStock);

  clavier::premierFocus(this, _recherche);
  // Must come after the widgets above are created, since the redraw writes to the labels, the
  // stack, the list's layout and the page buttons without testing them.
  rafraichir();
  lancerTache(chargerReglagesEtDonnees(), QStringLiteral("ouverture du catalogue"));
  // Products another device added or changed come with the pulls.
  suiviReception::suivre(this, {QStringLiteral("produits"), QStringLiteral("categories")},
                         [this] { return chargerDonneesInitiales(true); });
}

ProduitsScreen::~ProduitsScreen() {
  // SignalStock is a single shared object that outlives the screen. Cutting the link here, before
  // the members are destroyed, keeps a signal from reaching a screen that is half gone; stopping
  // the timer does the same for a pending search.
  _debounce->stop();
  disconnect(&SignalStock::instance(), nullptr, this, nullptr);
}

QWidget* ProduitsScreen::_buildSearchBar() {
  auto* barre = new QWidget(this);
  auto* h = disposition::ligne(barre, {12, 10, 12, 6}, 6);
  _recherche = saisie::champ(barre, QStringLiteral("recherche"), QStringLiteral("Rechercher un produit..."));
  _recherche->setClearButtonEnabled(false);
  _recherche->setMinimumHeight(40);
  connect(_recherche, &QLineEdit::textChanged, this, &ProduitsScreen::surRechercheModifiee);
  h->addWidget(libelle::simple(QStringLiteral("🔍"), barre, "discret"));
  h->addWidget(_recherche, 1);
  _effacer = bouton::outil(QStringLiteral("✕"), QStringLiteral("Effacer"), barre, QStringLiteral("effacer"),
                           "icone");
  _effacer->hide();
  connect(_effacer, &QToolButton::clicked, this, [this] {
    _debounce->stop();
    // Clearing the field would otherwise emit textChanged and start the timer just stopped. As
    // surRechercheModifiee is thus skipped, the button has to be hidden by hand.
    const QSignalBlocker bloque(_recherche);
    _recherche->clear();
    _effacer->hide();
    _derniereRecherche.clear();
    lancerTache(rechercherMaintenant(QString()), QStringLiteral("recherche produits"));
  });
  h->addWidget(_effacer);
  auto* scanner = bouton::outil(QStringLiteral("📷"), QStringLiteral("Scanner un code-barres"), barre,
                                QStringLiteral("scanner"), "icone-accent");
  connect(scanner, &QToolButton::clicked, this,
          [this] { lancerTache(ouvrirScanner(), QStringLiteral("scanner du catalogue")); });
  h->addWidget(scanner);
  return barre;
}

void ProduitsScreen::_buildPaginationIndicator() {
  _pagination = surface::fondPeint(this, "panneau");
  auto* h = disposition::ligne(_pagination, {12, 4, 12, 4});
  _precedent = bouton::outil(QStringLiteral("‹"), QStringLiteral("Première page"), _pagination,
                             QStringLiteral("pagePrecedente"), "icone-accent");
  // The list holds every page loaded so far: going back starts it again from the first page.
  connect(_precedent, &QToolButton::clicked, this, [this] { rafraichirDonnees(); });
  _numeroPage = libelle::simple(QString(), _pagination);
  _numeroPage->setObjectName(QStringLiteral("numeroPage"));
  _suivant = bouton::outil(QStringLiteral("›"), QStringLiteral("Page suivante"), _pagination,
                           QStringLiteral("pageSuivante"), "icone-accent");
  connect(_suivant, &QToolButton::clicked, this,
          [this] { lancerTache(chargerPlusDeDonnees(), QStringLiteral("page suivante du catalogue")); });
  _nbAffiches = libelle::simple(QString(), _pagination, "discret");
  _nbAffiches->setObjectName(QStringLiteral("nbAffiches"));
  h->addWidget(_precedent);
  h->addWidget(_numeroPage);
  h->addWidget(_suivant);
  h->addStretch();
  h->addWidget(_nbAffiches);
}

// Needs _ctx to be read already, because the role decides on the inventory entry. It can be called
// again: the menu is emptied first.
void ProduitsScreen::construireMenu() {
  _menu->clear();
  itemCommentCaMarche(_menu);
  _menu->addSeparator();
  const auto entree = [this](const QString& libelle, const QString& valeur) {
    QAction* a = _menu->addAction(libelle);
    // _choixMenu compares this value letter for letter, and a value it doesn't know does nothing.
    // A change here must be made there too.
    a->setData(valeur);
    a->setObjectName(QStringLiteral("menu_") + valeur);
  };
  if (_ctx.adminOuAppro()) entree(QStringLiteral("Inventaire physique"), QStringLiteral("Inventaire"));
  entree(QStringLiteral("Stock par lots"), QStringLiteral("StockLots"));
  entree(QStringLiteral("Rapport Stock Restant"), QStringLiteral("Rapport Stock"));
  entree(QStringLiteral("Copier les produits"), QStringLiteral("Copier"));
  entree(QStringLiteral("Importer les produits"), QStringLiteral("Importer"));
  entree(QStringLiteral("Importer les produits (Excel)"), QStringLiteral("ImporterExcel"));
  entree(QStringLiteral("Exporter les produits"), QStringLiteral("Exporter"));
  entree(QStringLiteral("Unité des mesures"), QStringLiteral("Unite"));
  entree(QStringLiteral("Actualiser les Catégories"), QStringLiteral("Actualiser Categorie"));
}

// Runs the opening in a fixed order: settings, title and menu, branches, then the first page. The
// loads depend on _ctx for the firm, the branch and the choice between server and local database,
// so it is read before them.
QCoro::Task<> ProduitsScreen::chargerReglagesEtDonnees() {
  QPointer<ProduitsScreen> self(this);
  // The empty screen paints first (a timer comes after the paint posted by the show).
  if (!co_await attendreTantQueVit(this, std::chrono::milliseconds(0))) co_return;
  _ctx = ContexteCatalogue::lire();
  const bool sante = _ctx.secteurSante();
  _titre->setText(sante ? QStringLiteral("Services") : QStringLiteral("Produits"));
  construireMenu();

  const bool vivant = co_await chargerSuccursales();
  if (!vivant) co_return;
  // The menu and bar repaint before the first page is laid out.
  if (!co_await attendreTantQueVit(this, std::chrono::milliseconds(0))) co_return;
  co_await chargerDonneesInitiales();
  if (!self) co_return;
  // Reached after a failed first load as well, because chargerDonneesInitiales catches the error
  // and reports it itself.
  _ouvert = true;
}

// The firm's branches, for the copy between branches and the report; a failure leaves the list as it
// was. False when the screen went meanwhile.
QCoro::Task<bool> ProduitsScreen::chargerSuccursales() {
  QPointer<ProduitsScreen> self(this);
  try {
    // The answer goes into a local first: the member may be written only once the screen is known
    // to be still there.
    Rows s = co_await CatalogueService::_loadSuccursals(_ctx);
    if (!self) co_return false;
    _succursales = std::move(s);
  } catch (const std::exception& e) {
    if (!self) co_return false;
    produitsProduitsScreen::journal(QStringLiteral("Erreur chargement succursales: "), e);
  }
  co_return true;
}

// Drops the incoming rows whose id is already loaded: with 1, 2 and 3 loaded, a page of 3 and 4
// leaves 4. Ids are compared as text, so a number and a string holding the same digits match. Two
// equal ids within the incoming page itself both stay.
Rows ProduitsScreen::_retirerDejaAffiches(Rows lignes) const {
  if (_produits.isEmpty() || lignes.isEmpty()) return lignes;
  QSet<QString> ids;
  for (const Row& r : _produits) ids.insert(r.value(QStringLiteral("id")).toString());
  lignes.removeIf([&ids](const Row& r) { return ids.contains(r.value(QStringLiteral("id")).toString()); });
  return lignes;
}

namespace produitsProduitsScreen {
namespace {
// A short page is the last one, and so is the page that reaches the known total: a list that never
// fills the screen would otherwise wait for a scroll that cannot come.
bool resteACharger(int recues, int chargees, int total) {
  // A total of 0 or less means unknown, and then a full page is enough to go on. Taking a page
  // size of 50 as an example: 50 received with 100 loaded out of 120 gives true, 100 out of 100
  // gives false, and 30 received gives false whatever the total.
  if (recues < CatalogueService::kPageSize) return false;
  return total <= 0 || chargees < total;
}
}  // namespace
}  // namespace produitsProduitsScreen

// Loads the page at _page, after emptying the list if reset is set. The newest call wins: an older
// one still waiting finds its number outdated and leaves the list alone.
QCoro::Task<> ProduitsScreen::chargerDonneesInitiales(bool reset) {
  QPointer<ProduitsScreen> self(this);
  // Taking a new number also outdates a next page being read by chargerPlusDeDonnees, which would
  // otherwise append its rows to the restarted list.
  const int demande = ++_demandePage;
  if (reset) {
    _page = 0;
    _hasMore = true;
    _produits.clear();
    _produitsAffiches.clear();
    // A list started again starts at its top.
    const QSignalBlocker bloque(_defilement->verticalScrollBar());
    _defilement->verticalScrollBar()->setValue(0);
    // A target of 0, rather than none, keeps rafraichir from noting the old position and going
    // back to it.
    _defilementARestaurer = 0;
  }
  // Set before the redraw: with the list emptied, this flag is what makes it show the waiting page
  // instead of "Aucun produit trouvé".
  _isLoading = true;
  rafraichir();
  try {
    // Copied before the wait, as another request may move _page meanwhile. The next page is worked
    // out from the one really asked for.
    const int page = _page;
    Rows lignes;
    int total = 0;
    if (_ctx.enLigne()) {
      const ChampsFormulaire champs = produitsProduitsScreen::champsPage(_ctx, page, _pageSize);
      const QJsonObject rep = co_await CatalogueService::appelerLeServeur(
          _ctx.internetOnly, QStringLiteral("get_produits"), champs);
      if (!self) co_return;
      total = rep.value(QStringLiteral("total")).toInt();
      lignes = CatalogueService::lignesJson(rep.value(QStringLiteral("data")));
      // Without a reset the rows are added to those present, so products already loaded must not
      // come in twice.
      if (!reset) lignes = _retirerDejaAffiches(lignes);
    } else {
      Executor* db = co_await DatabaseService::instance().database();
      if (!self) co_return;
      // One indexed page here; the count walks the whole branch, on the worker.
      lignes = CatalogueService::pageLocale(*db, _ctx.idm, _ctx.idSuc, page);
    }
    // If request 5 starts while 4 is waiting, the answer to 4 is ignored here, even when it
    // arrives last.
    if (demande == _demandePage) {
      if (lignes.isEmpty()) {
        _hasMore = false;
      } else {
        if (reset)
          _produits = lignes;
        else
          _produits += lignes;
        // During a search the results stay on screen. _produits is updated all the same, so that
        // clearing the search shows the fresh list.
        if (!_isSearching) _produitsAffiches = _produits;
        _page = page + 1;
        _hasMore = produitsProduitsScreen::resteACharger(int(lignes.size()), int(_produits.size()), total);
      }
    }
    if (_ctx.enLigne()) {
      if (demande == _demandePage) _totalProduits = total;
      co_await _getProductCount();
      if (!self) co_return;
    } else {
      // The local page is drawn now, before the count, which takes longer as it goes through the
      // whole branch.
      rafraichir();
      const std::optional<int> n = co_await _compterSurFil();
      if (!self) co_return;
      // No value means that a newer count has started; the figures are then left for that one to
      // set.
      if (n && demande == _demandePage) {
        _totalProduits = *n;
        _productCount = *n;
        // The local page was judged without a total, so a full page always looked as if more
        // followed. When the branch holds exactly one full page, it is the count that turns
        // _hasMore off.
        _hasMore = _hasMore && int(_produits.size()) < *n;
      }
    }
  } catch (const std::exception& e) {
    if (!self) co_return;
    produitsProduitsScreen::journal(QStringLiteral("Erreur chargement initial : "), e);
    Avis::info(QStringLiteral("Erreur: ") + texteErreur(e), 3000, window());
  }
  // An outdated request must not switch off the waiting state of the one that replaced it.
  if (demande == _demandePage) {
    _isLoading = false;
    _isLoadingMore = false;
  }
  rafraichir();
}

// Adds the page after those loaded. Scrolling calls this many times near the bottom, so the first
// test lets a single load run at once. Search results have no further pages.
QCoro::Task<> ProduitsScreen::chargerPlusDeDonnees() {
  if (_isLoadingMore || !_hasMore || _isSearching) co_return;
  QPointer<ProduitsScreen> self(this);
  _isLoadingMore = true;
  rafraichir();
  // Reads the number without raising it: a reload outdates a next page, but a next page never
  // outdates a reload.
  const int demande = _demandePage;
  try {
    const int page = _page;
    Rows lignes;
    if (_ctx.enLigne()) {
      const ChampsFormulaire champs = produitsProduitsScreen::champsPage(_ctx, page, _pageSize);
      const QJsonObject rep = co_await CatalogueService::appelerLeServeur(
          _ctx.internetOnly, QStringLiteral("get_produits"), champs);
      if (!self) co_return;
      lignes = CatalogueService::lignesJson(rep.value(QStringLiteral("data")));
    } else {
      Executor* db = co_await DatabaseService::instance().database();
      if (!self) co_return;
      lignes = CatalogueService::pageLocale(*db, _ctx.idm, _ctx.idSuc, page);
    }
    // A reload started meanwhile owns the list now.
    if (demande == _demandePage && page == _page) {
      // An empty answer ends the list even if the total promised more; otherwise the same page
      // would be asked for over and over.
      if (lignes.isEmpty()) {
        _hasMore = false;
      } else {
        _produits += lignes;
        if (!_isSearching) _produitsAffiches += lignes;
        _page = page + 1;
        _hasMore =
            produitsProduitsScreen::resteACharger(int(lignes.size()), int(_produits.size()), _totalProduits);
      }
    }
  } catch (const std::exception& e) {
    // A failure leaves _page and _hasMore as they were, so the next scroll or press on the button
    // asks for the same page again. It is only logged, with no notice on screen.
    if (!self) co_return;
    produitsProduitsScreen::journal(QStringLiteral("Erreur chargement supplémentaire : "), e);
  }
  _isLoadingMore = false;
  rafraichir();
}

// Updates the figure under the title, _productCount, and leaves _totalProduits to the page loads.
// A failure keeps the previous figure.
QCoro::Task<> ProduitsScreen::_getProductCount() {
  QPointer<ProduitsScreen> self(this);
  try {
    int n = 0;
    if (_ctx.enLigne()) {
      const ChampsFormulaire champs = produitsProduitsScreen::champsPage(_ctx, 0, 1);
      const QJsonObject rep = co_await CatalogueService::appelerLeServeur(
          _ctx.internetOnly, QStringLiteral("get_produits"), champs);
      n = rep.value(QStringLiteral("total")).toInt();
    } else {
      const std::optional<int> compte = co_await _compterSurFil();
      if (!self || !compte) co_return;
      n = *compte;
    }
    if (!self) co_return;
    _productCount = n;
  } catch (const std::exception& e) {
    if (!self) co_return;
    produitsProduitsScreen::journal(QStringLiteral("Erreur comptage produits : "), e);
  }
  rafraichir();
}

namespace produitsProduitsScreen {
namespace {
// One connection for the catalogue's whole-branch reads: a second would hold a page cache of its own.
TravailleurBase& lecteur() {
  // Created at the first call and then kept until the program ends, shared by the counts and the
  // searches of successive catalogue screens.
  static TravailleurBase lecteur;
  return lecteur;
}

QCoro::Task<int> compteSurFil(QString idm, QString idSuc) {
  // The lambda takes copies of both texts, so the job on the worker never reaches into the
  // screen's _ctx, which may be gone by the time it runs.
  return lecteur().executer(
      [=](ConnexionSqlite& c) { return CatalogueService::compterLocal(c, idm, idSuc); });
}
}  // namespace
}  // namespace produitsProduitsScreen

// Returns nothing if the screen has gone or if another count was started during the wait. Counts
// have their own number, since _getProductCount starts some without reloading a page.
QCoro::Task<std::optional<int>> ProduitsScreen::_compterSurFil() {
  QPointer<ProduitsScreen> self(this);
  const int demande = ++_demandeCompte;
  // The handle returned is left aside: the count uses the worker's connection, and only the wait
  // for the database matters here.
  co_await DatabaseService::instance().database();
  if (!self) co_return std::nullopt;
  const int n = co_await produitsProduitsScreen::compteSurFil(_ctx.idm, _ctx.idSuc);
  // The pointer is tested first, because reading _demandeCompte needs a living screen.
  if (!self || demande != _demandeCompte) co_return std::nullopt;
  co_return n;
}

// Each change of the text restarts the delay: "r", "ri" and "riz" typed quickly give one search,
// for "riz", once the typing pauses.
void ProduitsScreen::surRechercheModifiee() {
  _effacer->setVisible(!_recherche->text().isEmpty());
  _debounce->stop();
  _debounce->start(horloge::delaiMs(500));
}

namespace produitsProduitsScreen {
namespace {
// A substring over every product of the branch: searched off the UI thread. Not a coroutine: no
// frame holds the job's lambda.
QCoro::Task<Rows> rechercheSurFil(QString idm, QString idSuc, QString texte) {
  return lecteur().executer(
      [=](ConnexionSqlite& c) { return CatalogueService::rechercheLocale(c, idm, idSuc, texte); });
}
}  // namespace
}  // namespace produitsProduitsScreen

// Replaces the displayed rows by those that match, leaving _produits untouched. An empty text ends
// the search.
QCoro::Task<> ProduitsScreen::rechercherMaintenant(QString texte) {
  QPointer<ProduitsScreen> self(this);
  // Raised for an empty text as well, so a search still running when the field is cleared can't
  // put its results over the full list.
  const int demande = ++_demandeRecherche;
  if (texte.isEmpty()) {
    _isSearching = false;
    _isLoading = false;
    // The pages loaded before the search were kept, so the list comes back without reading
    // anything.
    _produitsAffiches = _produits;
    rafraichir();
    co_return;
  }
  // While this is set, no further page is loaded, the page bar is hidden and page loads leave the
  // displayed rows alone. The rows already on screen stay until the answer comes.
  _isSearching = true;
  _isLoading = true;
  rafraichir();
  try {
    Rows lignes;
    if (_ctx.enLigne()) {
      const ChampsFormulaire champs{{QStringLiteral("idm"), _ctx.idm},
                                    {QStringLiteral("id_suc"), _ctx.idSuc},
                                    {QStringLiteral("query"), texte}};
      const QJsonObject rep = co_await CatalogueService::appelerLeServeur(
          _ctx.internetOnly, QStringLiteral("search_produits"), champs);
      lignes = CatalogueService::lignesJson(rep.value(QStringLiteral("data")));
    } else {
      co_await DatabaseService::instance().database();
      if (!self) co_return;
      lignes = co_await produitsProduitsScreen::rechercheSurFil(_ctx.idm, _ctx.idSuc, texte);
    }
    if (!self) co_return;
    // Both tests are needed: rafraichirDonnees ends a search by clearing _isSearching without
    // taking a new number, so the number alone would let the late results through.
    if (demande == _demandeRecherche && _isSearching) _produitsAffiches = std::move(lignes);
  } catch (const std::exception& e) {
    if (!self) co_return;
    produitsProduitsScreen::journal(QStringLiteral("Erreur recherche : "), e);
  }
  if (demande == _demandeRecherche) _isLoading = false;
  rafraichir();
}

QCoro::Task<> ProduitsScreen::ouvrirScanner() {
  QPointer<ProduitsScreen> self(this);
  const QVariant code =
      co_await attentePage::pousserEtAttendreReponse(Navigateur::de(this), QStringLiteral("ScannerScreen"));
  if (!self) co_return;
  const QString texte = code.toString();
  // Leaving the scanner without a code changes nothing, neither the field nor the list.
  if (!code.isValid() || texte.isEmpty()) co_return;
  {
    // The search is started directly below. Without the block, setText would also start the typing
    // delay.
    const QSignalBlocker bloque(_recherche);
    _recherche->setText(texte);
  }
  _effacer->show();
  _debounce->stop();
  // Stored so that the typing timer, if the field later comes back to this same code, doesn't
  // search for it again.
  _derniereRecherche = texte;
  _playClickSound10scan();
  co_await rechercherMaintenant(texte);
}

void ProduitsScreen::_playClickSound10scan() {
  try {
    LecteurSon::instance().jouer(sons::kBip);
  } catch (const std::exception&) {
    // A machine without sound still searches the code.
  }
}

void ProduitsScreen::_scrollListener() {
  _defilementARestaurer = -1;  // the user's own position wins
  QScrollBar* b = _defilement->verticalScrollBar();
  // With a maximum of 1000, the next page is asked for from 800 on, before the user reaches the
  // end.
  if (b->value() >= b->maximum() - 200 && !_isLoadingMore && _hasMore && !_isSearching)
    lancerTache(chargerPlusDeDonnees(), QStringLiteral("page suivante du catalogue"));
}

// Reloads after a stock movement only when it disturbs nobody, since a reload returns to the top:
// no load or search running, no text in the field, and a position within 200 px of the top.
void ProduitsScreen::_surSignalStock() {
  if (_isLoading || _isLoadingMore || _isSearching) return;
  if (!_recherche->text().trimmed().isEmpty()) return;
  if (_defilement->verticalScrollBar()->value() > 200) return;
  const QDateTime maintenant = horloge::maintenant();
  // At most one reload every 10 seconds. Signals that come sooner are dropped, not put off, so a
  // series of sales costs one reload.
  if (_dernierRechargementSignal.secsTo(maintenant) < 10) return;
  _dernierRechargementSignal = maintenant;
  lancerTache(chargerDonneesInitiales(true), QStringLiteral("rechargement du catalogue"));
}

// Starts again from the first page with no search. The timer is stopped and the field cleared
// without its signal, so that no typed search follows the reload.
void ProduitsScreen::rafraichirDonnees() {
  _debounce->stop();
  {
    const QSignalBlocker bloque(_recherche);
    _recherche->clear();
  }
  _effacer->hide();
  _derniereRecherche.clear();
  // Has to be cleared before the load ends, because chargerDonneesInitiales fills the displayed
  // rows only outside a search.
  _isSearching = false;
  _page = 0;
  _hasMore = true;
  lancerTache(chargerDonneesInitiales(true), QStringLiteral("rechargement du catalogue"));
}

void ProduitsScreen::_choixMenu(const QString& valeur) {
  Navigateur* nav = Navigateur::de(this);
  if (valeur == QLatin1String(kValeurCommentCaMarche)) {
    afficherCommentCaMarche(this, construireFicheCatalogue(_ctx.role));
  } else if (valeur == QLatin1String("Inventaire")) {
    nav->push(QStringLiteral("InventaireScreen"));
  } else if (valeur == QLatin1String("StockLots")) {
    nav->push(QStringLiteral("StockLotsScreen"));
  } else if (valeur == QLatin1String("Importer") || valeur == QLatin1String("Exporter")) {
    // Import and export share one screen and differ by its opening tab: 1 for import, 0 for
    // export.
    nav->push(QStringLiteral("SyncStatsScreen"),
              {{QStringLiteral("initialTab"), valeur == QLatin1String("Importer") ? 1 : 0}});
  } else if (valeur == QLatin1String("ImporterExcel")) {
    // Unlike the entries that just open a page, this one waits for the return and reloads, as the
    // import may have added products.
    lancerTache(ouvrirEtRecharger(QStringLiteral("ImportProduitsScreen")), QStringLiteral("import Excel"));
  } else if (valeur == QLatin1String("Unite")) {
    nav->push(QStringLiteral("GestionUniteMesureScreen"));
  } else if (valeur == QLatin1String("Copier")) {
    _showCopyProductsDialog();
  } else if (valeur == QLatin1String("Rapport Stock")) {
    lancerTache(_generateReport(), QStringLiteral("rapport stock restant"));
  } else if (valeur == QLatin1String("Actualiser Categorie")) {
    lancerTache(updateCategoriesReferences(), QStringLiteral("actualisation des catégories"));
  }
}

// The page name is taken by value: a coroutine keeps its parameters in its frame, whereas a
// reference to the caller's temporary would dangle after the first wait.
QCoro::Task<> ProduitsScreen::ouvrirEtRecharger(QString page) {
  QPointer<ProduitsScreen> self(this);
  co_await attentePage::pousserEtAttendre(Navigateur::de(this), page);
  if (!self) co_return;
  co_await chargerDonneesInitiales(true);
}

void ProduitsScreen::ouvrirModification(const Row& produit) {
  if (auto* nav = Navigateur::de(this)) nav->push(QStringLiteral("ModifierProduitScreen"), produit);
}

void ProduitsScreen::ouvrirEtiquette(const Row& produit) {
  lancerTache(etiquette::_genererEtiquette(this, produit), QStringLiteral("étiquette produit"));
}

ReleveStockSheet* ProduitsScreen::_afficherMouvementsStock(const Row& produit) {
  auto* feuille = new ReleveStockSheet(_ctx, produit, this);
  // The lambda captures nothing and receives the sheet as a parameter. Captures live in the lambda
  // object, which is destroyed at the end of this statement, while parameters are kept in the
  // coroutine's frame.
  lancerTache(
      [](QPointer<QDialog> d) -> QCoro::Task<> { co_await outilsCatalogue::attendreDialogue(d); }(feuille),
      QStringLiteral("relevé stock"));
  QPointer<ReleveStockSheet> f(feuille);
  // The reading starts from the event loop, after the task above has begun with the dialog. The
  // sheet is the timer's context, so nothing fires if it is destroyed first.
  QTimer::singleShot(0, feuille, [f] {
    if (f) lancerTache(f->chargerMouvements(), QStringLiteral("relevé stock"));
  });
  return feuille;
}

// Asks the first question, then hands over to _supprimerProduit, which asks a second one with the
// details. avant, when given, runs between the two.
void ProduitsScreen::_confirmerSuppressionProduit(const Row& produit, std::function<void()> avant) {
  // Taken out of the row now: the reference may not last as long as the dialog, whereas these
  // copies go into the task.
  const qint64 id = produit.value(QStringLiteral("id")).toLongLong();
  const QString barcode = produit.value(QStringLiteral("barcode")).toString();
  QPointer<ProduitsScreen> self(this);
  auto tache = [](QPointer<ProduitsScreen> s, qint64 i, QString bc,
                  std::function<void()> av) -> QCoro::Task<> {
    if (!s) co_return;
    QPointer<QDialog> d = new QDialog(s->window());
    d->setObjectName(QStringLiteral("confirmation"));
    d->setWindowTitle(QStringLiteral("Confirmation"));
    auto* l = disposition::colonne(d, {24, 20, 24, 16}, 12);
    l->addWidget(libelle::simple(QStringLiteral("Confirmation"), d, "titre"));
    l->addWidget(libelle::simple(QStringLiteral("Voulez-vous vraiment supprimer ce produit ?"), d));
    clavier::premierFocus(d, produitsProduitsScreen::boutonsSuppression(d, l));
    const int r = co_await outilsCatalogue::attendreDialogue(d);
    // The screen may have gone while the dialog was open, so its pointer is tested again before
    // avant and the deletion use it.
    if (!s || r != QDialog::Accepted) co_return;
    if (av) av();
    co_await s->_supprimerProduit(i, bc);
  };
  lancerTache(tache(self, id, barcode, std::move(avant)), QStringLiteral("suppression de produit"));
}

void ProduitsScreen::glisser(const Row& produit) {
  if (!_ctx.admin()) {
    Avis::info(QStringLiteral("Vous n'êtes pas autorisé à supprimer."), 4000, window());
    return;
  }
  const QString id = produit.value(QStringLiteral("id")).toString();
  // A swiped card leaves the list once the deletion is confirmed, before the detailed confirmation.
  _confirmerSuppressionProduit(produit, [this, id] {
    // Removed from both lists: taken out of the displayed rows alone, the product would return
    // when a search is cleared. The callback may use this because it runs straight after the
    // screen's pointer is tested.
    const auto retirer = [&id](Rows& rows) {
      rows.removeIf([&id](const Row& r) { return r.value(QStringLiteral("id")).toString() == id; });
    };
    retirer(_produits);
    retirer(_produitsAffiches);
    rafraichir();
  });
}

QCoro::Task<> ProduitsScreen::_supprimerProduit(qint64 id, QString barcode) {
  // A second request is ignored while another is being prepared or written.
  if (_occupe) co_return;
  QPointer<ProduitsScreen> self(this);
  if (_ctx.role != QLatin1String("Admin")) {
    Avis::info(QStringLiteral("Seul un administrateur peut supprimer"), 3000, window());
    co_return;
  }
  // One copy serves the whole deletion, so its steps work on the same firm, branch and mode
  // despite the waits between them.
  const ContexteCatalogue ctx = _ctx;
  const QString bc = StockService::bcStr(barcode);
  _occupe = true;
  InfosSuppression infos;
  try {
    infos = co_await SuppressionProduit::infos(ctx, id, bc);
  } catch (const std::exception& e) {
    if (!self) co_return;
    _occupe = false;
    Avis::info(QStringLiteral("Impossible de préparer la suppression : ") + texteErreur(e), 3000, window());
    co_return;
  }
  if (!self) co_return;
  // Released while the dialogs are open, which is why it is tested again after the answer and
  // before anything is written.
  _occupe = false;
  // If the user has moved to another page during the preparation, no dialog opens over it.
  if (!isVisible()) co_return;

  // A product still in an open cart can't be deleted: this dialog explains why and the method ends
  // there, with nothing written.
  if (infos.enPanier) {
    QPointer<QDialog> d = new QDialog(window());
    d->setObjectName(QStringLiteral("suppressionImpossible"));
    d->setWindowTitle(QStringLiteral("Suppression impossible"));
    d->setMinimumWidth(420);
    auto* l = disposition::colonne(d, {24, 20, 24, 16});
    l->addWidget(libelle::simple(QStringLiteral("Suppression impossible"), d, "titre"));
    auto* t =
        libelle::simple(QStringLiteral("« ") + infos.produit +
                            QStringLiteral(" » est encore dans un panier ouvert (vente en cours). "
                                           "Terminez ou videz ce panier avant de supprimer le produit."),
                        d);
    t->setWordWrap(true);
    t->setObjectName(QStringLiteral("texte"));
    l->addWidget(t);
    auto* ok = bouton::simple(QStringLiteral("OK"), d, "primaire", QStringLiteral("ok"));
    QObject::connect(ok, &QPushButton::clicked, d, &QDialog::accept);
    l->addWidget(ok, 0, Qt::AlignRight);
    clavier::premierFocus(d, ok);
    co_await outilsCatalogue::attendreDialogue(d);
    co_return;
  }

  QPointer<QDialog> d = new QDialog(window());
  d->setObjectName(QStringLiteral("confirmationDetaillee"));
  d->setWindowTitle(QStringLiteral("Supprimer ce produit ?"));
  d->setMinimumWidth(460);
  auto* l = disposition::colonne(d, {24, 20, 24, 16}, 10);
  l->addWidget(libelle::simple(QStringLiteral("Supprimer ce produit ?"), d, "titre"));
  auto* defile = defilement::zone(d);
  auto* colonne = surface::fond(nullptr, "transparent");
  auto* vc = disposition::colonne(colonne, {});
  const QStringList lignes = SuppressionProduit::lignesConfirmation(infos);
  for (int i = 0; i < lignes.size(); ++i) {
    auto* t = libelle::simple(lignes[i], colonne, i == lignes.size() - 1 ? "petit" : nullptr);
    t->setObjectName(QStringLiteral("ligne%1").arg(i));
    t->setWordWrap(true);
    QFont f = t->font();
    if (i < 2) f.setBold(true);
    if (i == lignes.size() - 1) f.setItalic(true);
    t->setFont(f);
    vc->addWidget(t);
  }
  vc->addStretch();
  defile->setWidget(colonne);
  l->addWidget(defile, 1);
  QPushButton* non = produitsProduitsScreen::boutonsSuppression(d, l);
  d->resize(520, 440);
  clavier::premierFocus(d, non);
  const int reponse = co_await outilsCatalogue::attendreDialogue(d);
  // The role was checked above, but another deletion may have started while this dialog was open,
  // hence the new test of _occupe.
  if (!self || reponse != QDialog::Accepted || _occupe) co_return;

  _occupe = true;
  try {
    if (ctx.enLigne()) {
      co_await SuppressionProduit::supprimerEnLigne(ctx, id);
      if (!self) co_return;
    } else {
      // The local deletion runs right here with no wait, unlike the server's. An exception it
      // throws reaches the same catch.
      SuppressionProduit::supprimerLocal(DatabaseService::instance(), id, bc, infos, ctx.idm, ctx.idSuc);
    }
    co_await _getProductCount();
    if (!self) co_return;
    // Only starts the reload: the task goes on by itself while the lines below send the deletion
    // and show the notice.
    rafraichirDonnees();
    co_await SuppressionProduit::envoiProduits2(ctx, barcode);
    if (!self) co_return;
    Avis::info(QStringLiteral("Produit supprimé (stock sorti, historique conservé)"), 3000, window());
  } catch (const std::exception& e) {
    if (!self) co_return;
    Avis::info(QStringLiteral("Erreur: ") + texteErreur(e), 3000, window());
  }
  // Reached after success and after failure alike. The early returns above skip it only when the
  // screen, and the flag with it, has gone.
  _occupe = false;
}

// action must not be empty: it is called without a test, and an empty std::function throws. The
// tooltip doubles as the accessible name, since the button's text is just a symbol.
QToolButton* ProduitsScreen::_miniActionButton(const QString& icone, const QString& genre,
                                               const QString& infobulle, std::function<void()> action,
                                               QWidget* parent) {
  auto* b = new QToolButton(parent);
  b->setText(icone);
  b->setToolTip(infobulle);
  b->setAccessibleName(infobulle);
  b->setProperty("role", genre == QLatin1String("danger") ? "icone" : "icone-accent");
  b->setProperty("genre", genre);
  connect(b, &QToolButton::clicked, this, [action = std::move(action)] { action(); });
  return b;
}

// An administrator gets stock, label and deletion, or only the last two for a service, which has
// no stock; other roles get the label alone. The table's list of actions in _buildProductsTable
// follows the same rules and must change with this one.
void ProduitsScreen::_ajouterActionsLigne(QLayout* rangee, const Row& row, bool service,
                                          const QString& infoEtiquette, QWidget* parent) {
  if (_ctx.admin() && !service) {
    auto* b = _miniActionButton(
        QStringLiteral("🔍"), QStringLiteral("stock"), QStringLiteral("Inventorier"),
        [this, row] { _afficherMouvementsStock(row); }, parent);
    b->setObjectName(QStringLiteral("inventorier"));
    rangee->addWidget(b);
  }
  auto* etiquette = _miniActionButton(
      QStringLiteral("🏷"), QStringLiteral("etiquette"), infoEtiquette,
      [this, row] { ouvrirEtiquette(row); }, parent);
  etiquette->setObjectName(QStringLiteral("etiquette"));
  rangee->addWidget(etiquette);
  if (_ctx.admin()) {
    auto* b = _miniActionButton(
        QStringLiteral("🗑"), QStringLiteral("danger"), QStringLiteral("Supprimer"),
        [this, row] { _confirmerSuppressionProduit(row); }, parent);
    b->setObjectName(QStringLiteral("supprimer"));
    rangee->addWidget(b);
  }
}

QWidget* ProduitsScreen::construireElementProduit(const Row& row) {
  const bool service = produitsProduitsScreen::estService(row);
  QPointer<ProduitsScreen> self(this);
  auto* carte = new produitsProduitsScreen::CarteProduit(
      [this, row] {
        // The tap is tested here and not by withholding the callback: for other roles the card
        // looks the same but opens nothing.
        if (_ctx.adminOuAppro()) ouvrirModification(row);
      },
      [this, row] { glisser(row); }, _contenu);
  carte->setObjectName(QStringLiteral("carte_") + row.value(QStringLiteral("id")).toString());
  carte->setProperty("role", "carte");
  carte->setAccessibleName(produitsProduitsScreen::nom(row));
  auto* h = disposition::ligne(carte, {12, 10, 12, 10}, 12);
  auto* sac = libelle::simple(QStringLiteral("🛍"), carte, "accent");
  QFont grande = sac->font();
  grande.setPointSize(18);
  sac->setFont(grande);
  h->addWidget(sac, 0, Qt::AlignTop);
  auto* milieu = disposition::colonne(2);
  auto* nom = libelle::gras(produitsProduitsScreen::nom(row), carte);
  nom->setObjectName(QStringLiteral("nom"));
  nom->setWordWrap(true);
  // Room for two lines of text: with a line spacing of 17 px the limit is 36 px. A longer name is
  // cut off.
  nom->setMaximumHeight(nom->fontMetrics().lineSpacing() * 2 + 2);
  milieu->addWidget(nom);
  const QString code = row.value(QStringLiteral("barcode")).toString();
  auto* codeBarres =
      libelle::simple(code.isEmpty() ? QStringLiteral("Sans code-barres") : code, carte, "discret");
  codeBarres->setObjectName(QStringLiteral("codeBarres"));
  milieu->addWidget(codeBarres);
  if (!service) {
    auto* stock = libelle::simple(QStringLiteral("Stock: ") + quantiteCatalogue(row), carte);
    stock->setObjectName(QStringLiteral("stock"));
    milieu->addWidget(stock);
  }
  h->addLayout(milieu, 1);
  auto* droite = disposition::colonne(4);
  auto* prix = libelle::gras(produitsProduitsScreen::prix(row), carte);
  prix->setObjectName(QStringLiteral("prix"));
  prix->setProperty("role", "accent");
  prix->setAlignment(Qt::AlignRight);
  droite->addWidget(prix);
  auto* actions = disposition::ligne(2);
  actions->addStretch();
  _ajouterActionsLigne(actions, row, service, QStringLiteral("Étiquette"), carte);
  droite->addLayout(actions);
  h->addLayout(droite);
  return carte;
}

// Builds the table once; _buildProductList then keeps it and changes its rows. The model's
// callback works out a cell when the view asks for it, from the row and the present _ctx.
QTableView* ProduitsScreen::_buildProductsTable() {
  namespace tp = tableauProduits;
  _modeleTable =
      new ModeleLignes(QStringLiteral("id"),
                       [this](const Row& row, int colonne, int role) -> QVariant {
                         const bool service = produitsProduitsScreen::estService(row);
                         if (role == Qt::TextAlignmentRole && (colonne == tp::kStock || colonne == tp::kPrix))
                           return QVariant(Qt::AlignRight | Qt::AlignVCenter);
                         // The name is marked as a link only for the roles allowed to open the
                         // product for editing.
                         if (role == tp::kLienRole) return colonne == tp::kNom && _ctx.adminOuAppro();
                         if (role == tp::kActionsRole && colonne == tp::kActions) {
                           // The column holds names of actions, not text to display;
                           // _actionTableau receives the same names back when one is used.
                           QStringList actions;
                           if (_ctx.adminOuAppro()) actions << QStringLiteral("modifier");
                           if (_ctx.admin() && !service) actions << QStringLiteral("inventorier");
                           actions << QStringLiteral("etiquette");
                           if (_ctx.admin()) actions << QStringLiteral("supprimer");
                           return actions;
                         }
                         if (role != Qt::DisplayRole) return {};
                         switch (colonne) {
                           case tp::kIcone:
                             return QStringLiteral("🛍");
                           case tp::kNom:
                             return produitsProduitsScreen::nom(row);
                           case tp::kCode: {
                             const QString code = row.value(QStringLiteral("barcode")).toString();
                             return code.isEmpty() ? QStringLiteral("—") : code;
                           }
                           case tp::kStock:
                             return service ? QStringLiteral("—") : quantiteCatalogue(row);
                           case tp::kPrix:
                             return produitsProduitsScreen::prix(row);
                           default:
                             return {};
                         }
                       },
                       this,
                       {QString(), QString(), QStringLiteral("Code-barres"), QStringLiteral("Stock"),
                        QStringLiteral("Prix"), QStringLiteral("Actions")});
  auto* table = new QTableView(_contenu);
  table->setObjectName(QStringLiteral("tableProduits"));
  table->setModel(_modeleTable);
  // The delegate and the keyboard shortcuts share this callback, so both go through the checks in
  // _actionTableau.
  const auto declencher = [this](int ligne, const QString& action) { _actionTableau(ligne, action); };
  table->setItemDelegate(new tp::Delegue(declencher, table));
  tp::ajouterRaccourcis(table, declencher);
  table->verticalHeader()->hide();
  // Rows must keep a fixed height: _buildProductList multiplies the default height by the number
  // of rows to size the table.
  table->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  table->verticalHeader()->setDefaultSectionSize(42);
  table->setSelectionMode(QAbstractItemView::SingleSelection);
  table->setSelectionBehavior(QAbstractItemView::SelectRows);
  table->setEditTriggers(QAbstractItemView::NoEditTriggers);
  // Without tracking, the view gets mouse moves only while a button is held down.
  table->setMouseTracking(true);
  // The page scrolls as a whole: the table is as tall as its rows.
  table->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  table->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  table->setMinimumWidth(900);
  // The name takes what the other columns leave. They use 36 + 170 + 110 + 140 + 170 = 626 px, so
  // about 274 remain at the minimum width of 900.
  table->horizontalHeader()->setSectionResizeMode(tp::kNom, QHeaderView::Stretch);
  table->setColumnWidth(tp::kIcone, 36);
  table->setColumnWidth(tp::kCode, 170);
  table->setColumnWidth(tp::kStock, 110);
  table->setColumnWidth(tp::kPrix, 140);
  table->setColumnWidth(tp::kActions, 170);
  return table;
}

// Rights are tested again, because an action arrives here as plain text from a shortcut as well as
// from a button.
void ProduitsScreen::_actionTableau(int ligne, const QString& action) {
  // A copy, as the model's rows may be replaced while the action is under way. An empty row means
  // there is nothing to act on.
  const Row row = _modeleTable->ligne(ligne);
  if (row.isEmpty()) return;
  if (action == QLatin1String("modifier")) {
    if (_ctx.adminOuAppro()) ouvrirModification(row);
  } else if (action == QLatin1String("inventorier")) {
    if (_ctx.admin() && !produitsProduitsScreen::estService(row)) _afficherMouvementsStock(row);
  } else if (action == QLatin1String("etiquette")) {
    ouvrirEtiquette(row);
  } else if (action == QLatin1String("supprimer")) {
    if (_ctx.admin()) _confirmerSuppressionProduit(row);
  }
}

QWidget* ProduitsScreen::_buildLoadingIndicator() {
  auto* w = new QWidget(_contenu);
  w->setObjectName(QStringLiteral("indicateurChargement"));
  auto* h = disposition::ligne(w, {0, 8, 0, 8});
  // The bar shows while a page is being read; the text stands at the end of the list when more
  // remains but nothing is being read.
  if (_isLoadingMore) {
    auto* p = barreAttente::creer(w);
    p->setFixedWidth(120);
    h->addWidget(p, 0, Qt::AlignCenter);
  } else {
    auto* t = libelle::simple(QStringLiteral("Chargement..."), w, "discret");
    t->setObjectName(QStringLiteral("texteChargement"));
    h->addWidget(t, 0, Qt::AlignCenter);
  }
  return w;
}

void ProduitsScreen::_buildProductList() {
  // A refresh that changes nothing shown (a count that came back, a finished load) rebuilds nothing.
  const bool indicateur = _hasMore && !_isSearching;
  // This key gathers what the drawing depends on: the view, the indicator and its state, and the
  // rows. Anything new that changes the drawing must join it, or a refresh may skip the rebuild.
  const CartesConstruites construites{_vueTable, indicateur, _isLoadingMore, _produitsAffiches};
  if (_construites && *_construites == construites) return;
  _construites = construites;
  while (QLayoutItem* item = _contenuLayout->takeAt(0)) {
    // The table is only taken out of the layout, to be used again with its model and selection.
    // Cards and the indicator are deleted; for the final stretch widget() is null, and deleting
    // null does nothing.
    if (item->widget() != _table) delete item->widget();
    delete item;
  }
  if (_vueTable) {
    if (!_table) _table = _buildProductsTable();
    _modeleTable->setEntetes({QString(),
                              _ctx.secteurSante() ? QStringLiteral("Service") : QStringLiteral("Produit"),
                              QStringLiteral("Code-barres"), QStringLiteral("Stock"), QStringLiteral("Prix"),
                              QStringLiteral("Actions")});
    // In place: the rows kept keep their selection, and nothing is built per row.
    _modeleTable->remplacer(_produitsAffiches);
    // For a header of 30 px and 50 rows of 42 px this gives 30 + 2 + 2100 = 2132 px, so the page
    // scrolls and the table never has to.
    _table->setFixedHeight(_table->horizontalHeader()->sizeHint().height() + 2 +
                           int(_produitsAffiches.size()) * _table->verticalHeader()->defaultSectionSize());
    _contenuLayout->addWidget(_table);
    _table->show();
  } else {
    if (_table) {
      // Out of the layout the table is still a child of _contenu and would stay visible over the
      // cards. Its model is emptied so that it doesn't hold on to the rows.
      _table->hide();
      _modeleTable->remplacer({});
    }
    for (const Row& r : _produitsAffiches) _contenuLayout->addWidget(construireElementProduit(r));
  }
  if (indicateur) _contenuLayout->addWidget(_buildLoadingIndicator());
  _contenuLayout->addStretch();
}

// Redraws everything from the fields, and so can be called after any change to them. It reads no
// data and starts no load.
void ProduitsScreen::rafraichir() {
  _compte->setText(QString::number(_productCount) + QStringLiteral(" enregistré·s"));
  const bool vide = _produitsAffiches.isEmpty();
  // An empty list shows page 0 while loading and page 1 otherwise; a list with rows stays on page
  // 2 even during a load, so a refresh doesn't hide them.
  _corps->setCurrentIndex(vide ? (_isLoading ? 0 : 1) : 2);
  // An empty list is still rebuilt if the layout holds something, to remove the old rows.
  if (!vide || _contenuLayout->count() > 0) {
    // Rebuilding is no scroll of the user's: it must not ask for the next page.
    QScrollBar* barre = _defilement->verticalScrollBar();
    const QSignalBlocker bloque(barre);
    // A target already waiting is kept: the bar's present value may be just a position cut short
    // by a range that is still too small.
    if (_defilementARestaurer < 0) _defilementARestaurer = barre->value();
    _buildProductList();
    barre->setValue(_defilementARestaurer);
    // If the new height isn't known yet, setValue stops at the old maximum and the target stays
    // for the rangeChanged handler to finish.
    if (barre->value() == _defilementARestaurer) _defilementARestaurer = -1;
  }
  _pagination->setVisible(!_isSearching && !vide);
  // _page is the next page to ask for, counted from 0, which equals the number of pages loaded:
  // after the first load it is 1.
  _numeroPage->setText(QStringLiteral("Page ") + QString::number(_page));
  _precedent->setEnabled(_page >= 2);
  _suivant->setEnabled(_hasMore);
  _nbAffiches->setText(QString::number(_produitsAffiches.size()) + QStringLiteral(" sur ") +
                       QString::number(_totalProduits));
}

// Places the button 20 px from the right edge and 20 px above the page bar, or above the bottom
// when the bar is hidden. On a screen of 1000 by 700 with a bar of 40, the 52 px button goes to x
// = 928, y = 588.
void ProduitsScreen::placerBoutonAjout() {
  if (!_boutonAjout) return;
  const int bas = _pagination->isVisible() ? _pagination->height() : 0;
  _boutonAjout->move(width() - _boutonAjout->width() - 20, height() - bas - _boutonAjout->height() - 20);
  _boutonAjout->raise();
}

void ProduitsScreen::resizeEvent(QResizeEvent* e) {
  QWidget::resizeEvent(e);
  const bool table = width() >= kLargeurTable;
  // Only crossing the threshold rebuilds the list; other changes of width are left to the layouts.
  if (table != _vueTable) {
    _vueTable = table;
    rafraichir();
  }
  // Comes after the redraw, which may show or hide the page bar that the position depends on.
  placerBoutonAjout();
}

void ProduitsScreen::showEvent(QShowEvent* e) {
  QWidget::showEvent(e);
  // Before the screen is shown, isVisible is false for the page bar, so a position computed by an
  // earlier resize didn't count its height.
  placerBoutonAjout();
}
