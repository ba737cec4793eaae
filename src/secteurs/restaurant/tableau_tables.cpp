/*
 * Shows a branch's tables as a grid of tiles with their open totals, and lets the user search,
 * open, add, rename and delete them. A load ends in _fetchTables, which fills _tables from the
 * server or the local database as _enLigne says; _tablesAffichees is what the model shows, and the
 * amounts are then asked for those tiles. The mode is settled in _init before the first load, the
 * first count and the polling, since all three branch on it. Writes go to one side or the other
 * and then reload the board. Coroutines that touch the board after a suspension hold a QPointer to
 * it and stop when it is gone.
 */
#include "secteurs/restaurant/tableau_tables.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QDebug>
#include <QDialog>
#include <QFrame>
#include <QHBoxLayout>
#include <QJsonArray>
#include <QJsonValue>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QListWidget>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QToolButton>
#include <QVBoxLayout>

#include "clients/rapport_ventes_client.h"
#include "core/database_service.h"
#include "core/erreur.h"
#include "core/horloge.h"
#include "core/lecteur_nombre.h"
#include "core/minuterie.h"
#include "core/montants.h"
#include "core/preference.h"
#include "core/preferences_store.h"
#include "core/taches.h"
#include "core/termes_secteur.h"
#include "rapports/rapport_categorie.h"
#include "rapports/rapport_ventes_dialog.h"
#include "recus/envois_ouverture.h"
#include "secteurs/restaurant/api_ventes_rired_mobile.h"
#include "secteurs/restaurant/feuille_serveurs.h"
#include "secteurs/restaurant/rapport_ventes_serveur.h"
#include "secteurs/restaurant/tables_restaurant.h"
#include "secteurs/restaurant/tuile_terminal.h"
#include "ui/anneau.h"
#include "ui/avis.h"
#include "ui/barre_message.h"
#include "ui/bouton.h"
#include "ui/cadre_planche.h"
#include "ui/clavier.h"
#include "ui/disposition.h"
#include "ui/fournisseur_theme.h"
#include "ui/grille_tuiles.h"
#include "ui/libelle.h"
#include "ui/modele_lignes.h"
#include "ui/navigateur.h"
#include "ui/suivi_reception.h"
#include "ui/theme.h"

namespace tableauTables {
namespace {

// The model answers these two roles and the tile delegate reads them back: the first carries the
// table's sums, the second a waiter's name or "no".
constexpr int kRoleMontant = Qt::UserRole + 1;
constexpr int kRoleServeur = Qt::UserRole + 2;
constexpr int kEcart = 2;

// Empty until a seed is set. The static lives for the whole process, so a seed set once applies to
// later boards too.
std::optional<quint32>& graine() {
  static std::optional<quint32> g;
  return g;
}

// A row can say "no waiter" in two ways, an empty text or "no"; both give false here.
bool avecServeur(const QString& serveur) { return !serveur.isEmpty() && serveur != QLatin1String("no"); }

// A tile: orange while the row holds an open total; dragged, it uncovers the band of its swipe.
class Tuile : public DelegueTuile {
 public:
  using DelegueTuile::DelegueTuile;
  // Everything drawn comes from the index's roles, so a tile changes only when the model's answers
  // do and it is repainted. The save and restore pair keeps the clip and the antialiasing from
  // leaking into the next tile.
  void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    const SommesTuileTable sommes(index, kRoleMontant);
    p->save();
    p->setRenderHint(QPainter::Antialiasing);
    // A dragged tile slides inside its own cell, over the band it uncovers.
    p->setClipRect(option.rect);
    // The half-pixel inset turns a 100 by 80 cell into a rectangle of 99 by 79, so antialiased
    // edges fall on pixel centres instead of blurring over two. The card and its texts are drawn
    // in the rectangle returned here, not in the cell, which is how they follow the drag.
    const QRectF r = bande(p, option, index, QRectF(option.rect).adjusted(0.5, 0.5, -0.5, -0.5),
                           QStringLiteral("✎\nModifier"), QStringLiteral("Sup.\n🗑"));
    carte(p, option, r, sommes.fond());
    // An occupied tile takes white text whatever the theme; only a free one follows the dark or
    // light mode.
    p->setPen(sommes.occupee ? Qt::white : (theme::estSombre() ? QColor(0xBD, 0xBD, 0xBD) : Qt::black));
    const QString serveur = index.data(kRoleServeur).toString();
    QList<Ligne> textes{{index.data(Qt::DisplayRole).toString(), 16}};
    for (const QString& t : sommes.lignes()) textes.append({t, 12});
    // Testing "no" alone is enough: the model has already turned an empty waiter into "no".
    if (serveur != QLatin1String("no")) textes.append({serveurTuileTable(serveur), 11});
    lignes(p, option, r, textes);
    p->restore();
  }
};

// What the board says of a table change sent to the server, and whether the server took it.
std::pair<bool, QString> issueEnvoi(const apiVentesRiredMobile::Reponse& r, const QString& succes) {
  // Three outcomes, tested in this order: no decoded object gives the transport error, a good
  // status gives the caller's success text, and a refusal gives the server's message or a bare
  // "Erreur". The object must be tested first because the other two dereference it.
  if (!r.objet) return {false, QStringLiteral("Erreur : ") + r.erreur};
  if (serveur::status(*r.objet)) return {true, succes};
  const QString m = serveur::message(*r.objet);
  return {false, m.isEmpty() ? QStringLiteral("Erreur") : m};
}
}  // namespace
}  // namespace tableauTables

// The constructor reads the seed once, so this affects boards built afterwards and not one already
// open. Passing no value goes back to secure seeding.
void TableauTables::setGraineHasard(std::optional<quint32> graine) { tableauTables::graine() = graine; }

// The order of construction matters: the role is read before the bar fills its menu, and the
// widgets exist before _init is launched, because a coroutine runs at once up to its first
// suspension and the loads write to the model, the subtitle and the indicator.
TableauTables::TableauTables(OptionsTableau options, QWidget* parent)
    : QWidget(parent), _options(std::move(options)) {
  // Set before _init is launched, which calls it for the first count.
  lireNombreVentes = comptage();
  setObjectName(_options.nomEcran);
  setAutoFillBackground(true);
  // A fixed seed makes the random first polling delay repeatable; without one each board draws its
  // own.
  if (tableauTables::graine())
    _hasard.seed(*tableauTables::graine());
  else
    _hasard = QRandomGenerator::securelySeeded();
  _loadRole();

  auto* racine = disposition::colonne(this, {}, 0);
  racine->addWidget(_construireBarre());
  auto* corps = disposition::colonne(nullptr, {10, 10, 10, 10}, 8);
  _recherche = planche::champ(_options.indicationRecherche, "rechercheTable", this, 34);
  _recherche->addAction(planche::loupe(), QLineEdit::LeadingPosition);
  corps->addWidget(_recherche);
  // Rows are told apart by their id, while amounts are looked up by iu, the key that sale lines
  // use for their table.
  _modele = new ModeleLignes(
      QStringLiteral("id"),
      [this](const Row& t, int, int role) -> QVariant {
        const QString iu = t.value(QStringLiteral("iu")).toString();
        switch (role) {
          case Qt::DisplayRole:
          case Qt::AccessibleTextRole:
            return t.value(QStringLiteral("nom_tbl")).toString();
          case tableauTables::kRoleMontant:
            // _montants is assigned just after the model is built, and the model has no rows to
            // ask about until a load fills it.
            return _montants->role(iu);
          case tableauTables::kRoleServeur: {
            // A reservation's empty waiter shows no line either.
            const QString s = t.value(QStringLiteral("serveur")).toString();
            return tableauTables::avecServeur(s) ? s : QStringLiteral("no");
          }
          default:
            return {};
        }
      },
      this);
  // It gets a loader for one table's sums and a way to repaint the model, so the tiles can appear
  // first and their amounts later.
  _montants = new MontantsTuiles([this](QString iu) { return _getTotalAmount(std::move(iu)); },
                                 [this] { _modele->redessiner(); }, this);
  GrilleTuiles::Options grille;
  // Passed as a function rather than a number, so the count follows the board's width at the time
  // it is asked.
  grille.colonnes = [this] { return colonnes(); };
  grille.ecart = tableauTables::kEcart;
  _grille = new GrilleTuiles(std::move(grille), this);
  _grille->setObjectName(QStringLiteral("grilleTables"));
  _grille->setModel(_modele);
  _grille->setItemDelegate(new tableauTables::Tuile(_grille));
  _grille->setProperty("role", "transparent");
  // The row is copied into the coroutine's parameter: a reload may replace the model's rows while
  // the waiter sheet is open.
  connect(_grille, &GrilleTuiles::ouverte, this, [this](int rang) {
    lancerTache(_ouvrirTable(_modele->ligne(rang)), QStringLiteral("Ouverture d'une table"));
  });
  connect(_grille, &GrilleTuiles::glissee, this,
          [this](int rang, bool droite) { _glisser(_modele->ligne(rang), droite); });
  corps->addWidget(_grille, 1);
  racine->addLayout(corps, 1);

  auto* attente = new Anneau(36, this);
  attente->setObjectName(QStringLiteral("chargementTables"));
  _attente = attente;
  _attente->hide();

  _ajout = planche::boutonAjouter(this, "ajouterTable", _options.titreAjout);
  connect(_ajout, &QToolButton::clicked, this, [this] { _ouvrirAjout(); });
  // Decided here from the role read above: when adding is kept to administrators, another role
  // does not see the button.
  _ajout->setVisible(!_options.ajoutAdminSeul || _role == QLatin1String("Admin"));

  connect(_recherche, &QLineEdit::textChanged, this, [this] { _filterTables(); });
  if (auto* tp = FournisseurTheme::instance())
    connect(tp, &FournisseurTheme::modeChange, this, [this] { _modele->redessiner(); });
  // Only a board that can be online follows the application's state, since its sole effect is to
  // start or stop the polling.
  if (_options.enLigneSelonAppareil)
    connect(qApp, &QGuiApplication::applicationStateChanged, this,
            [this](Qt::ApplicationState e) { didChangeAppLifecycleState(e); });
  clavier::premierFocus(this, _recherche);
  clavier::retour(this, [this] { Navigateur::de(this)->replace(QStringLiteral("Dashboard")); });
  // Launched last, once the indicator, the grid and the search field are all in place.
  lancerTache(_init(), QStringLiteral("Ouverture du tableau des tables"));
  // A table opened or paid on another device changes the board.
  suiviReception::suivre(this, {QStringLiteral("tbl"), QStringLiteral("ventes")},
                         [this] { return _fetchTables(true); });
}

TableauTables::~TableauTables() {
  _stopTablesPolling();
  // The view's model reads this board's state: it goes while the board is still whole.
  GrilleTuiles* grille = _grille;
  // Cleared before the deletion so that _dimensionner, if a resize reaches it during the teardown,
  // finds null rather than a grid half destroyed.
  _grille = nullptr;
  delete grille;
}

QListView* TableauTables::grille() const { return _grille; }

// Nothing is awaited here: the table load and the count start one after the other and finish in
// either order.
QCoro::Task<> TableauTables::_init() {
  QPointer<TableauTables> self(this);
  // The mode is read once: a board keeps its path while it is open.
  _enLigne = _options.enLigneSelonAppareil &&
             preference::texte(QStringLiteral("internet_only"), QStringLiteral("non")) == "oui";
  _secteur = preference::texte(QStringLiteral("secteur"), QStringLiteral("secteur"));
  _voirRapportVente = preference::texte(QStringLiteral("voir_rapport_vente"));
  // Must come after _enLigne is set, or the load would take the wrong path.
  lancerTache(_fetchTables(), QStringLiteral("Tables du tableau"));
  _loadRole();
  lancerTache(lireNombreVentes(), QStringLiteral("Nombre de tables"));
  // Does nothing on a local board.
  _startTablesPolling();
  _ouvert = true;
  co_return;
}

// Called by the constructor, for the first menu and the add button, and again by _init. The menu
// reads both fields whenever it is refilled.
void TableauTables::_loadRole() {
  _role = preference::texte(QStringLiteral("role"));
  _voirRapportVente = preference::texte(QStringLiteral("voir_rapport_vente"));
}

// ---------------------------------------------------------------------------------------------
// Layout

QWidget* TableauTables::_construireBarre() {
  _menu = new QMenu(this);
  _menu->setObjectName(QStringLiteral("menuTableauListe"));
  // The entries follow the role and report right as they stand when it opens.
  connect(_menu, &QMenu::aboutToShow, this, [this] { _remplirMenu(); });
  _remplirMenu();
  planche::OptionsBarre o;
  o.nomRetour = QStringLiteral("retourTableau");
  o.nomMenu = QStringLiteral("menuTableau");
  const planche::Barre b = planche::barre(this, o, _menu);
  planche::OptionsTitres t;
  t.titre = _options.titre;
  t.nomTitre = QStringLiteral("titreTableau");
  // Shows zero until the first count or online load replaces it.
  t.sousTitre = QStringLiteral("0") + _options.unite;
  t.nomSousTitre = QStringLiteral("nombreTableau");
  _sousTitre = planche::titres(b, t);
  return b.barre;
}

// Clearing first keeps entries from piling up at each opening. With a role other than "Admin" and
// voir_rapport_vente at "oui", for example, the report entries appear and the administrator ones
// are skipped.
void TableauTables::_remplirMenu() {
  _menu->clear();
  for (const EntreeMenuTableau& e : _options.menu) {
    if (e.condition == EntreeMenuTableau::Admin && _role != QLatin1String("Admin")) continue;
    if (e.condition == EntreeMenuTableau::RapportVente && _voirRapportVente != QLatin1String("oui")) continue;
    QAction* a = _menu->addAction(e.texte);
    a->setData(e.valeur);
    // The value is captured by copy, so the action does not depend on the loop's reference.
    connect(a, &QAction::triggered, this, [this, v = e.valeur] { _choixMenu(v); });
  }
}

// The texts compared here are the values set in the options' menu, not the labels shown; a value
// that matches none of them does nothing.
void TableauTables::_choixMenu(const QString& valeur) {
  Navigateur* nav = Navigateur::de(this);
  QPointer<QWidget> self(this);
  // Both synchronisation entries open the same screen and differ only by the tab it starts on: 1
  // for the import, 0 for the sending.
  if (valeur == QLatin1String("importer")) {
    nav->push(QStringLiteral("SyncStatsScreen"), {{QStringLiteral("initialTab"), 1}});
  } else if (valeur == QLatin1String("envoi")) {
    nav->push(QStringLiteral("SyncStatsScreen"), {{QStringLiteral("initialTab"), 0}});
  } else if (valeur == QLatin1String("rapport_serveur")) {
    lancerTache(RapportVentesServeur::show(this), QStringLiteral("Rapport des ventes par serveur"));
  } else if (valeur == QLatin1String("Historique des Ventes")) {
    nav->push(QStringLiteral("HistoriqueVentes"));
  } else if (valeur == QLatin1String("Rapport des Ventes")) {
    lancerTache(RapportVentesDialog::generateSalesReport(self), QStringLiteral("Rapport des ventes"));
  } else if (valeur == QLatin1String("rapport_client")) {
    lancerTache(RapportVentesClient::show(this), QStringLiteral("Rapport des ventes par client"));
  } else if (valeur == QLatin1String("Factures")) {
    nav->push(QStringLiteral("HistoriqueFactureScreen"));
  } else if (valeur == QLatin1String("category")) {
    lancerTache(ReportService::showReportModal(this), QStringLiteral("Ventes par catégorie"));
  }
}

// The limits belong to the wider layout: 1200 pixels give 9 columns, 1199 and 800 give 7, and 799
// gives 3.
int TableauTables::colonnes() const {
  const int w = width();
  if (w >= 1200) return 9;
  if (w >= 800) return 7;
  return 3;
}

void TableauTables::_dimensionner() {
  if (_grille) _grille->dimensionner();
}

// The add button and the indicator are placed by hand at each resize because no layout holds them.
void TableauTables::resizeEvent(QResizeEvent* e) {
  QWidget::resizeEvent(e);
  planche::placer(this, _ajout, _attente);
  _dimensionner();
}

// Each call with true needs one with false. Two starts and one end leave the counter at 1 and the
// indicator visible; the floor at 0 keeps a surplus end from swallowing the next start.
void TableauTables::_setChargement(bool v) {
  // A load and a push may run together: the indicator stays while either does.
  _chargements = std::max(0, _chargements + (v ? 1 : -1));
  _chargement = _chargements > 0;
  _attente->setVisible(_chargement);
  if (_chargement) _attente->raise();
}

void TableauTables::_barre(const QString& texte) { BarreMessage::montrer(this, texte, 4000); }

void TableauTables::_toast(const QString& texte) { Avis::info(texte, Avis::kDureeLongueMs, window()); }

// ---------------------------------------------------------------------------------------------
// Loads

QCoro::Task<> TableauTables::_fetchTables(bool silent) {
  QPointer<TableauTables> self(this);
  const QString idm = preference::texte(QStringLiteral("idm"));
  const QString idSuc = preference::texte(QStringLiteral("idsuc"));
  // Leaves before a number is taken, so a call that cannot load does not invalidate one already
  // under way.
  if (idm.isEmpty() || idSuc.isEmpty()) {
    qInfo().noquote() << QStringLiteral("Valeurs 'idm' ou 'idsuc' manquantes dans SharedPreferences.");
    co_return;
  }
  // With loads 4 and 5 in flight, if 5 answers first it fills the board, and 4 then finds the
  // counter at 5 and is dropped.
  const quint64 numero = ++_numeroTables;
  // Folded into one variable so that the start and the end of the indicator test the same value
  // and stay paired.
  silent = silent || !_options.indicateurAuChargement;
  if (!silent) _setChargement(true);
  std::optional<Rows> lignes;
  if (_enLigne) {
    const auto r = co_await apiVentesRiredMobile::poster(QStringLiteral("get_tables"),
                                                         apiVentesRiredMobile::firme(), 15000);
    if (!self) co_return;
    // A status such as 500 gives "Exception: Erreur HTTP 500". A status of 0, or a 200 without a
    // decoded object, falls back on the error text of the answer.
    if (r.statutHttp != 200 || !r.objet) {
      const QString erreur = r.statutHttp != 200 && r.statutHttp != 0
                                 ? QStringLiteral("Exception: Erreur HTTP ") + QString::number(r.statutHttp)
                                 : r.erreur;
      _toast(QStringLiteral("Erreur réseau : ") + erreur);
    } else if (serveur::status(*r.objet)) {
      Rows data;
      for (const QJsonValue& v : r.objet->value(QStringLiteral("data")).toArray())
        data << v.toObject().toVariantMap();
      lignes = data;
    } else {
      // A refusal leaves lignes unset, which makes the function stop before touching the lists.
      const QString m = serveur::message(*r.objet);
      _toast(m.isEmpty() ? QStringLiteral("Erreur chargement") : m);
    }
  } else {
    try {
      Executor* db = co_await DatabaseService::instance().database();
      // Status '0' marks a live table; deleting one locally sets it to '1', which is enough to
      // take it out of this read.
      lignes = db->rawQuery(
          QStringLiteral("SELECT * FROM tbl WHERE idm = ? AND id_suc = ? AND status = '0' ORDER BY id"),
          {idm, idSuc});
    } catch (const std::exception& e) {
      qWarning().noquote() << QStringLiteral("Tables non rechargées : ") + texteErreur(e);
    }
    // Tested outside the try so that both a success and a failed read go through it before a
    // member is used.
    if (!self) co_return;
  }
  // Done before the check for a late answer: a dropped load must release the indicator too, or the
  // counter would never come back to 0.
  if (!silent) _setChargement(false);
  // Only the latest load sets the lists: an older answer arriving late is dropped.
  if (!lignes || numero != _numeroTables) co_return;
  tablesRestaurant::ordonner(*lignes);
  _tables = *lignes;
  _tablesAffichees = *lignes;
  // Online, the count is simply the size of this list, so the subtitle is set here as well. A
  // local board leaves it to lireNombreVentes, which queries the database.
  if (_enLigne) {
    _nombre = int(lignes->size());
    _sousTitre->setText(QString::number(_nombre) + _options.unite);
  }
  _montrerTables();
  // Emitted once the model holds the new rows; the amounts have been asked for but may still be on
  // their way.
  Q_EMIT tablesChargees();
}

// Bundles the owner, a coroutine that reads the number, a function that shows it and the error
// text. The reader gives no value when the firm or the branch is missing or the board is gone,
// which is distinct from a count of 0.
ComptageVentes TableauTables::comptage() {
  return {this,
          [this]() -> QCoro::Task<std::optional<double>> {
            QPointer<TableauTables> self(this);
            // No request is made online: this is the size of the last list loaded, so a recount
            // after a change has to wait for the reload.
            if (_enLigne) co_return double(_tables.size());
            const QString idm = preference::texte(QStringLiteral("idm"));
            const QString idSuc = preference::texte(QStringLiteral("idsuc"));
            if (idm.isEmpty() || idSuc.isEmpty()) {
              qInfo().noquote() << QStringLiteral("idm ou idsuc est vide, requête non exécutée.");
              co_return std::nullopt;
            }
            Executor* db = co_await DatabaseService::instance().database();
            // Uses the same conditions as the local table load, so that the subtitle agrees with
            // the number of tiles before any search.
            const Rows r = db->rawQuery(
                QStringLiteral("SELECT COUNT(*) AS n FROM tbl WHERE idm = ? AND id_suc = ? AND status = '0'"),
                {idm, idSuc});
            if (!self) co_return std::nullopt;
            co_return r.isEmpty() ? 0 : r.first().value(QStringLiteral("n")).toInt();
          },
          [this](double n) {
            _nombre = int(n);
            _sousTitre->setText(QString::number(_nombre) + _options.unite);
          },
          _options.erreurComptage};
}

// Always filters the full list rather than the one shown, so shortening the search text brings
// back tables that a longer one had removed.
void TableauTables::_filterTables() {
  _tablesAffichees = tablesRestaurant::filtrer(_tables, _recherche->text());
  _montrerTables();
}

// Common end of a load and of a search. The model is replaced before the grid is sized, so the
// sizing works on the new number of rows.
void TableauTables::_montrerTables() {
  _modele->remplacer(_tablesAffichees);
  _dimensionner();
  _chargerMontants();
}

// Asks only for the tables on display, so a search also narrows the amounts requested.
void TableauTables::_chargerMontants() {
  QStringList ius;
  for (const Row& t : _tablesAffichees) ius << t.value(QStringLiteral("iu")).toString();
  _montants->charger(ius);
}

// No value means the total is unknown, not that it is zero. _glisser relies on the difference: it
// refuses to rename or delete a table whose total is unknown.
QCoro::Task<std::optional<SommesDevises>> TableauTables::_getTotalAmount(QString iu) {
  QPointer<TableauTables> self(this);
  try {
    if (_enLigne) {
      ChampsFormulaire champs{{QStringLiteral("table_iu"), iu}};
      champs << apiVentesRiredMobile::firme();
      const auto r = co_await apiVentesRiredMobile::poster(QStringLiteral("get_total_amount"), champs, 10000);
      // A failed request stays quiet here; only an exception puts a message on the board.
      if (r.statutHttp != 200 || !r.succes()) co_return std::nullopt;
      const std::optional<double> total = lecteurNombre::valeur(r.objet->value(QStringLiteral("total")));
      // A total that cannot be read as a number is treated as unknown rather than as 0, which
      // would make the table look free.
      if (!total) co_return std::nullopt;
      // The server answers one figure, without its currency.
      co_return SommesDevises{{QString(), *total}};
    }
    Executor* db = co_await DatabaseService::instance().database();
    // A pack line's tot_pv is its price; pv × qte would count the pack once per base unit.
    const QString somme = _options.totalAvecTaxes
                              ? QStringLiteral("tot_pv + COALESCE(tva, 0) - COALESCE(remise, 0)")
                              : QStringLiteral("tot_pv");
    // With taxes, a line of 1000 with 160 of tax and 50 of discount counts for 1110, and without
    // them for 1000. The inner COALESCE matter because a null tax would make the whole expression
    // null and SUM would skip the line; the outer one gives 0 when no line matches.
    co_return chiffresRestaurant::sommesTable(
        *db, QStringLiteral("COALESCE(SUM(") + somme + QStringLiteral("), 0)"),
        preference::texte(QStringLiteral("idm")), preference::texte(QStringLiteral("idsuc")), iu,
        preference::texte(QStringLiteral("devise")));
  } catch (const std::exception& e) {
    if (self) _barre(QStringLiteral("Une erreur s'est produite. ") + texteErreur(e));
    co_return std::nullopt;
  }
}

// ---------------------------------------------------------------------------------------------
// Polling

void TableauTables::_startTablesPolling() {
  // Called by _init and at each return to the foreground; the test on the timer keeps a second
  // call from starting a second polling.
  if (!_enLigne || _minuteriePoll) return;
  _minuteriePoll = new Minuterie(this);
  // Ranges from 0 up to, but not including, the maximum, which spreads out the first requests of
  // boards opened together.
  _premierDelai = int(_hasard.bounded(kPremierPollMaxMs));
  connect(_minuteriePoll, &Minuterie::ecoulee, this, [this] {
    // The first poll after the random delay, then one every ten seconds.
    _minuteriePoll->demarrer(kPeriodePollMs);
    lancerTache(_pollTablesVersion(), QStringLiteral("Version des tables"));
  });
  _minuteriePoll->demarrer(_premierDelai);
}

// Deleting the timer also drops its connection. Resetting the pointer is what lets
// _startTablesPolling create a new one; a request already sent still runs to its end.
void TableauTables::_stopTablesPolling() {
  delete _minuteriePoll;
  _minuteriePoll = nullptr;
}

// Every state but active stops the polling. Coming back builds a new timer with a new random
// delay.
void TableauTables::didChangeAppLifecycleState(Qt::ApplicationState etat) {
  if (etat == Qt::ApplicationActive)
    _startTablesPolling();
  else
    _stopTablesPolling();
}

// Asks for a short version text and reloads the tables only when it changes. Answers of "7", "7"
// and "8" cause a single reload, at the third.
QCoro::Task<> TableauTables::_pollTablesVersion() {
  QPointer<TableauTables> self(this);
  // The flag covers the reload as well as the request. That reload may wait up to 15 seconds while
  // the timer ticks every ten, so a tick can find the previous poll unfinished and gives way.
  if (!_enLigne || _pollEnCours) co_return;
  _pollEnCours = true;
  try {
    if (!preference::texte(QStringLiteral("idm")).isEmpty() &&
        !preference::texte(QStringLiteral("idsuc")).isEmpty()) {
      const auto r = co_await apiVentesRiredMobile::poster(QStringLiteral("get_tables_version"),
                                                           apiVentesRiredMobile::firme(), 8000);
      // A failed or refused request becomes an empty version, which is ignored, and the next tick
      // asks again.
      const QString version = r.statutHttp == 200 && r.succes()
                                  ? serveur::texte(r.objet->value(QStringLiteral("version")))
                                  : QString();
      if (self && !version.isEmpty()) {
        // The first version is only remembered: _init has already launched a load of its own.
        if (_derniereVersion.isEmpty()) {
          _derniereVersion = version;
        } else if (version != _derniereVersion) {
          _derniereVersion = version;
          co_await _fetchTables(true);
        }
      }
    }
  } catch (const std::exception& e) {
    qWarning().noquote() << QStringLiteral("Version des tables : ") + texteErreur(e);
  }
  // Reached after a success, a skipped request or an exception; leaving the flag set would stop
  // all later polls.
  if (self) _pollEnCours = false;
}

// ---------------------------------------------------------------------------------------------
// Writes

QDialog* TableauTables::_dialogue(const char* nom, const QString& titre) {
  return planche::dialogue(this, nom, titre, 360, 12, false);
}

void TableauTables::_ouvrirAjout() {
  QDialog* d = _dialogue("ajouterTableDialogue", _options.titreAjout);
  auto* nom = planche::champ(_options.indicationNom, "nomTableDialogue", d, 34);
  d->layout()->addWidget(nom);
  auto* ajouter =
      bouton::simple(QStringLiteral("Ajouter"), d, "primaire", QStringLiteral("confirmerAjouterTable"));
  connect(ajouter, &QPushButton::clicked, this, [this, d, nom] {
    // Read before the dialog is accepted, while the field certainly still exists, then handed to
    // the coroutine by value.
    const QString texte = nom->text();
    d->accept();
    lancerTache(_addTable(texte), QStringLiteral("Ajouter une table"));
  });
  // The cast relies on the shared dialog having a vertical layout, as QLayout itself offers no
  // alignment when adding a widget.
  static_cast<QVBoxLayout*>(d->layout())->addWidget(ajouter, 0, Qt::AlignRight);
  clavier::actionPrincipale(d, ajouter);
  clavier::premierFocus(d, nom);
  planche::ouvrir(d);
  Q_EMIT dialogueOuvert(d);
}

// The iu is created on the device in both modes. Online it travels with the request; locally it
// goes into the row that is then sent.
QCoro::Task<> TableauTables::_addTable(QString nom) {
  QPointer<TableauTables> self(this);
  const QString idm = preference::texte(QStringLiteral("idm"));
  const QString idSuc = preference::texte(QStringLiteral("idsuc"));
  Executor* db = co_await DatabaseService::instance().database();
  if (!self) co_return;
  const QString iu = tablesRestaurant::nouvelIu(*db, idm, horloge::maintenant());
  if (_enLigne) {
    const ChampsFormulaire champs{{QStringLiteral("nom_tbl"), nom},
                                  {QStringLiteral("idm"), idm},
                                  {QStringLiteral("id_suc"), idSuc},
                                  {QStringLiteral("iu"), iu}};
    // The last argument asks for a recount, since the number of tables changes.
    co_await _envoyerEnLigne(QStringLiteral("add_table"), champs, QStringLiteral("Table ajoutée avec succès"),
                             true);
    co_return;
  }
  try {
    // Only live tables of the same firm and branch count as duplicates, so the name of a deleted
    // table can be used again.
    const bool existe =
        !db->rawQuery(QStringLiteral("SELECT 1 FROM tbl WHERE nom_tbl = ? AND idm = ? AND id_suc = ? "
                                     "AND status = '0' LIMIT 1"),
                      {nom, idm, idSuc})
             .isEmpty();
    if (existe) {
      // Refused: a sync now would put its success over the refusal.
      _barre(_options.motTitre + QStringLiteral(" \"") + nom + QStringLiteral("\" existe déjà."));
      co_return;
    } else {
      // With waiter choice on, "no" is stored so that the first opening asks for a waiter.
      // Otherwise the field is left empty, which never triggers the question.
      DatabaseService::instance().insert(
          QStringLiteral("tbl"),
          {{QStringLiteral("nom_tbl"), nom},
           {QStringLiteral("idm"), idm},
           {QStringLiteral("id_suc"), idSuc},
           {QStringLiteral("status"), QStringLiteral("0")},
           {QStringLiteral("etat"), QStringLiteral("no")},
           {QStringLiteral("serveur"), _options.choixServeur ? QStringLiteral("no") : QString()},
           {QStringLiteral("iu"), iu}},
          Conflit::Replace);
    }
  } catch (const std::exception& e) {
    _barre(QStringLiteral("Erreur : ") + texteErreur(e));
    co_return;
  }
  // The board reloads from the local row without waiting for the sending, so the new table shows
  // up even when the network is slow.
  _recharger();
  lancerTache(envoiTables(), QStringLiteral("Envoi des tables"));
}

// A swipe to the right renames and one to the left deletes; both pass the same check of role and
// total before a dialog is built.
void TableauTables::_glisser(const Row& table, bool versLaDroite) {
  const QString iu = table.value(QStringLiteral("iu")).toString();
  const QString id = table.value(QStringLiteral("id")).toString();
  // An unknown total may hide an open order: such a table is neither renamed nor deleted.
  const std::optional<SommesDevises> ouvert = _montants->montant(iu);
  // Each currency must be nil by itself: 500 in one and -500 in another do not cancel out. A known
  // total with no currency at all passes, as all_of is true on an empty range.
  const bool nul = ouvert && std::all_of(ouvert->cbegin(), ouvert->cend(),
                                         [](const auto& p) { return montants::centimes(p.second) == 0; });
  if (_role != QLatin1String("Admin") || !nul) {
    _barre((versLaDroite ? QStringLiteral("Vous ne pouvez pas modifier cette ")
                         : QStringLiteral("Vous ne pouvez pas supprimer cette ")) +
           _options.mot + QLatin1Char('.'));
    return;
  }
  // Created after the refusal has returned, because it has no parent until addLayout gives it to
  // the dialog.
  auto* boutons = new QHBoxLayout;
  QDialog* d = nullptr;
  if (versLaDroite) {
    d = _dialogue("modifierTable", _options.titreModifier);
    auto* nom = planche::champ(_options.indicationNom, "nomTableDialogue", d, 34);
    nom->setText(table.value(QStringLiteral("nom_tbl")).toString());
    d->layout()->addWidget(nom);
    auto* modifier =
        bouton::simple(QStringLiteral("Modifier"), d, "primaire", QStringLiteral("confirmerModifierTable"));
    // Captures the id rather than the row, so the rename still aims at the same table if the board
    // reloads while the dialog is open.
    connect(modifier, &QPushButton::clicked, this, [this, d, nom, id] {
      const QString texte = nom->text();
      d->accept();
      lancerTache(_updateTable(id, texte), QStringLiteral("Renommer une table"));
    });
    boutons->addStretch();
    boutons->addWidget(modifier);
    clavier::actionPrincipale(d, modifier);
    clavier::premierFocus(d, nom);
  } else {
    d = _dialogue("supprimerTable", QStringLiteral("Confirmer la suppression"));
    d->layout()->addWidget(libelle::simple(
        QStringLiteral("Voulez-vous vraiment supprimer cette ") + _options.mot + QStringLiteral(" ?"), d));
    auto* supprimer =
        bouton::simple(QStringLiteral("Supprimer"), d, "danger", QStringLiteral("confirmerSupprimerTable"));
    // The total can be dereferenced because an unknown one has already returned above. Its state
    // is captured as it stands when the dialog opens, and _deleteTable looks at the lines again
    // for a local table.
    connect(supprimer, &QPushButton::clicked, this,
            [this, d, id, occupee = chiffresRestaurant::sommesPositives(*ouvert)] {
              d->accept();
              lancerTache(_deleteTable(id, occupee), QStringLiteral("Supprimer une table"));
            });
    boutons->addStretch();
    boutons->addWidget(supprimer);
  }
  auto* annuler =
      bouton::simple(QStringLiteral("Annuler"), d, "discret", QStringLiteral("annulerDialogueTable"));
  connect(annuler, &QPushButton::clicked, d, &QDialog::reject);
  boutons->addWidget(annuler);
  static_cast<QVBoxLayout*>(d->layout())->addLayout(boutons);
  planche::ouvrir(d);
  Q_EMIT dialogueOuvert(d);
}

// The parameters are taken by value because the dialog's field and the captured id may be gone
// when the coroutine resumes.
QCoro::Task<> TableauTables::_updateTable(QString id, QString nom) {
  QPointer<TableauTables> self(this);
  if (_enLigne) {
    // The firm named: the server changes a table only among the firm's.
    const ChampsFormulaire champs =
        ChampsFormulaire{{QStringLiteral("id"), id}, {QStringLiteral("nom_tbl"), nom}}
        << apiVentesRiredMobile::firme();
    // No recount: a rename leaves the number of tables as it was.
    co_await _envoyerEnLigne(QStringLiteral("update_table"), champs, QStringLiteral("Nom modifié"), false);
    co_return;
  }
  const Row valeurs{{QStringLiteral("nom_tbl"), nom}};
  co_await _changerLocal(id, valeurs);
  // Runs after a failed write too, since _changerLocal reports the error without throwing; the
  // board then shows what is really stored.
  if (self) _recharger();
}

// Works in three steps: look for open lines if the total did not show any, refuse when there are
// some, and otherwise delete on the side the board uses.
QCoro::Task<> TableauTables::_deleteTable(QString id, bool occupee) {
  QPointer<TableauTables> self(this);
  if (!occupee && !_enLigne) {
    // Open lines netting 0 would stay open on a deleted row for ever: they keep it too.
    try {
      Executor* db = co_await DatabaseService::instance().database();
      // Sales point to their table by iu while the board passes an id, so the iu is looked up
      // first. The status is compared as text because it may be stored as the number 3 or as '3';
      // lines netting to nil, such as 20 and -20, still count as two.
      const Rows r = db->rawQuery(QStringLiteral("SELECT iu FROM tbl WHERE id = ? LIMIT 1"), {id});
      if (!r.isEmpty())
        occupee =
            db->rawQuery(QStringLiteral("SELECT COUNT(*) AS n FROM ventes WHERE tableid = ? AND "
                                        "CAST(status AS TEXT) = '3' AND idm = ? AND id_suc = ?"),
                         {r.first().value(QStringLiteral("iu")), preference::texte(QStringLiteral("idm")),
                          preference::texte(QStringLiteral("idsuc"))})
                .value(0)
                .value(QStringLiteral("n"))
                .toInt() > 0;
    } catch (const std::exception& e) {
      qWarning().noquote() << QStringLiteral("État de la table non lu : ") + texteErreur(e);
    }
    if (!self) co_return;
  }
  if (occupee) {
    // The board and its count are refreshed before the message, so the user sees the current state
    // behind it.
    co_await _fetchTables();
    if (!self) co_return;
    co_await lireNombreVentes();
    if (!self) co_return;
    showCustomModal();
    co_return;
  }
  if (_enLigne) {
    const ChampsFormulaire champs = ChampsFormulaire{{QStringLiteral("id"), id}}
                                    << apiVentesRiredMobile::firme();
    co_await _envoyerEnLigne(QStringLiteral("delete_table"), champs, QStringLiteral("Table supprimée"), true);
    co_return;
  }
  // The row stays in the database; its status '1' hides it from every read here that asks for '0'.
  const Row valeurs{{QStringLiteral("status"), QStringLiteral("1")},
                    {QStringLiteral("etat"), QStringLiteral("no")}};
  co_await _changerLocal(id, valeurs);
  if (self) _recharger();
}

// The common path of the online add, rename and delete. The arguments are copies because the
// callers' locals must not be relied on across the suspension.
QCoro::Task<> TableauTables::_envoyerEnLigne(QString action, ChampsFormulaire champs, QString succes,
                                             bool recompter) {
  QPointer<TableauTables> self(this);
  const auto r = co_await apiVentesRiredMobile::poster(action, champs, 15000);
  if (!self) co_return;
  const auto [fait, texte] = tableauTables::issueEnvoi(r, succes);
  _toast(texte);
  // After a refusal or a network error nothing has to be reread: the toast is the only effect.
  if (!fait) co_return;
  co_await _fetchTables();
  // Must follow the reload, because the online count is the size of the list just loaded.
  if (self && recompter) co_await lireNombreVentes();
}

// Errors end here as a message on the board, so callers can go on without a try of their own.
QCoro::Task<> TableauTables::_changerLocal(QString id, Row valeurs) {
  QPointer<TableauTables> self(this);
  try {
    // The result is not kept: the wait is there so the database is open before the update, which
    // is a plain synchronous call.
    co_await DatabaseService::instance().database();
    DatabaseService::instance().update(QStringLiteral("tbl"), valeurs, QStringLiteral("id = ?"), {id});
  } catch (const std::exception& e) {
    if (self) _barre(QStringLiteral("Erreur : ") + texteErreur(e));
  }
}

// The two tasks are independent and may finish in either order.
void TableauTables::_recharger() {
  lancerTache(_fetchTables(), QStringLiteral("Tables du tableau"));
  lancerTache(lireNombreVentes(), QStringLiteral("Nombre de tables"));
}

void TableauTables::showCustomModal() {
  auto* d = new QDialog(this);
  d->setObjectName(QStringLiteral("informationTable"));
  // Nothing else deletes this dialog, so it frees itself when closed.
  d->setAttribute(Qt::WA_DeleteOnClose);
  d->setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
  d->setAttribute(Qt::WA_StyledBackground);
  d->setProperty("role", "feuille");
  auto* l = disposition::colonne(d, {24, 18, 24, 18}, 12);
  l->addWidget(libelle::simple(QStringLiteral("Information"), d, "titre"));
  auto* texte = libelle::simple(QStringLiteral("Vous ne pouvez pas supprimer lorsu'il y a des données "), d);
  texte->setObjectName(QStringLiteral("texteInformation"));
  texte->setWordWrap(true);
  l->addWidget(texte);
  auto* ok = bouton::simple(QStringLiteral("OK"), d, "primaire", QStringLiteral("okInformation"), 40);
  connect(ok, &QPushButton::clicked, d, &QDialog::accept);
  l->addWidget(ok);
  clavier::actionPrincipale(d, ok);
  const QWidget* fen = window();
  // At most 560 wide and centred along the bottom of the window: in a window 1280 wide it starts
  // at (1280 - 560) / 2 = 360, and in one 400 wide it fills the whole width from 0.
  const int largeur = std::min(fen->width(), 560);
  d->adjustSize();
  // The height is read after adjustSize and must be final before the move, which subtracts it from
  // the window's height to rest the sheet on the bottom edge.
  d->resize(largeur, d->sizeHint().height());
  d->move(fen->mapToGlobal(QPoint((fen->width() - largeur) / 2, fen->height() - d->height())));
  planche::ouvrir(d);
  Q_EMIT dialogueOuvert(d);
}

QCoro::Task<> TableauTables::envoiTables() {
  QPointer<TableauTables> self(this);
  // An online board writes straight to the server and so has no local table to push.
  if (_options.enLigneSelonAppareil && _enLigne) co_return;
  _setChargement(true);
  SuiviEnvois suivi;
  const QString succes = _options.succesEnvoi;
  // The callback holds the guarded pointer rather than this alone, as a message may arrive after
  // the board has closed.
  suivi.message = [self, succes](QString m) {
    if (!self) return;
    // Only this exact success text is swapped for the board's own wording; errors and other
    // messages pass unchanged.
    if (!succes.isEmpty() && m == QStringLiteral("Tables synchronisées en ligne avec succès !")) m = succes;
    self->_barre(m);
  };
  co_await EnvoisOuverture::envoiTables(suivi);
  // Pairs with the start above; a load running meanwhile keeps the indicator visible through the
  // counter.
  if (self) _setChargement(false);
}

// ---------------------------------------------------------------------------------------------
// Waiters and opening

QCoro::Task<Rows> TableauTables::_getServeurs() {
  // Missing settings, a refusal and an exception all give an empty list, so opening a table goes
  // on to the sheet in every case. The members are read before the first suspension, and only
  // locals after it.
  const QString idm = preference::texte(QStringLiteral("idm"));
  const QString idSuc = preference::texte(QStringLiteral("idsuc"));
  if (idm.isEmpty() || idSuc.isEmpty()) co_return Rows{};
  try {
    if (_enLigne) {
      const auto r = co_await apiVentesRiredMobile::poster(QStringLiteral("get_serveurs"),
                                                           apiVentesRiredMobile::firme(), 10000);
      Rows s;
      if (r.statutHttp == 200 && r.succes())
        for (const QJsonValue& v : r.objet->value(QStringLiteral("data")).toArray())
          s << v.toObject().toVariantMap();
      co_return s;
    }
    Executor* db = co_await DatabaseService::instance().database();
    co_return db->rawQuery(
        QStringLiteral("SELECT * FROM serveurs WHERE idm = ? AND id_suc = ? AND status = '0'"), {idm, idSuc});
  } catch (const std::exception& e) {
    qWarning().noquote() << QStringLiteral("Serveurs non chargés : ") + texteErreur(e);
    co_return Rows{};
  }
}

// A success shows nothing, since the order screen is opened without waiting for it; only a failure
// raises a message.
QCoro::Task<> TableauTables::_updateServeur(QString idTable, QString serveurNom) {
  QPointer<TableauTables> self(this);
  if (_enLigne) {
    const ChampsFormulaire champs =
        ChampsFormulaire{{QStringLiteral("table_id"), idTable}, {QStringLiteral("serveur"), serveurNom}}
        << apiVentesRiredMobile::firme();
    const auto r =
        co_await apiVentesRiredMobile::poster(QStringLiteral("update_serveur_table"), champs, 15000);
    if (!self) co_return;
    if (!r.objet) {
      _toast(QStringLiteral("Erreur : ") + r.erreur);
    } else if (!serveur::status(*r.objet)) {
      const QString m = serveur::message(*r.objet);
      _toast(m.isEmpty() ? QStringLiteral("Erreur") : m);
    }
    co_return;
  }
  const Row valeurs{{QStringLiteral("serveur"), serveurNom}};
  co_await _changerLocal(idTable, valeurs);
}

QDialog* TableauTables::_feuilleServeurs(const Rows& serveurs,
                                         std::shared_ptr<std::optional<QString>> choix) {
  // The sector changes the wording from waiter to hairdresser and nothing else; the list and the
  // choice work the same way.
  const bool salon = estSecteur(_secteur, u"SALON DE COIFFURE MIXTE");
  feuilleServeurs::Options o;
  o.titre = salon ? QStringLiteral("Choisir un coiffeur") : QStringLiteral("Choisir un serveur");
  o.nomTitre = QStringLiteral("titreFeuilleServeurs");
  o.indication = salon ? QStringLiteral("Rechercher un coiffeur") : QStringLiteral("Rechercher un serveur");
  o.hauteurChamp = 34;
  o.espacement = 10;
  o.fondPeint = true;
  return feuilleServeurs::creer(this, o, serveurs, choix, window());
}

// Turns a sheet driven by signals into a value that can be awaited. No value comes back when it
// closes without a choice.
QCoro::Task<std::optional<QString>> TableauTables::_choisirServeur(Rows serveurs) {
  // Shared with the sheet, so the result can still be read here after the sheet has been
  // destroyed.
  auto choix = std::make_shared<std::optional<QString>>();
  QPointer<QDialog> feuille = _feuilleServeurs(serveurs, choix);
  // Ends when the sheet closes, and also when it goes with the board.
  QPointer<QObject> jeton = new QObject(feuille);
  // The token is a child of the sheet, so it dies either here when the sheet finishes or with the
  // sheet itself; both wake the wait below. Waiting on the finished signal alone would hang if the
  // sheet were destroyed without it.
  connect(feuille, &QDialog::finished, jeton, [jeton] { delete jeton.data(); });
  Q_EMIT dialogueOuvert(feuille);
  co_await attendreTantQueVit(jeton, std::chrono::milliseconds(-1));
  // Null when the sheet was destroyed along with the board; otherwise it has only been closed and
  // still has to be freed.
  if (feuille) feuille->deleteLater();
  co_return *choix;
}

// The row is a copy, so its id, iu and name stay valid while the waiters load and the sheet is
// open.
QCoro::Task<> TableauTables::_ouvrirTable(Row table) {
  QPointer<TableauTables> self(this);
  const QString iu = table.value(QStringLiteral("iu")).toString();
  const QString nom = table.value(QStringLiteral("nom_tbl")).toString();
  QString ecran = QStringLiteral("VentesRiredScreen");
  QString serveurNom;
  if (_options.choixServeur) {
    serveurNom = table.value(QStringLiteral("serveur")).toString();
    // Only "no" asks for a waiter. A table that already has one opens directly, and so does one
    // whose waiter is empty, such as a reservation.
    if (serveurNom == QLatin1String("no")) {
      const Rows serveurs = co_await _getServeurs();
      if (!self) co_return;
      const std::optional<QString> choix = co_await _choisirServeur(serveurs);
      if (!self) co_return;
      // Closing the sheet without a choice does not cancel the opening: the screen is still
      // pushed, with "no" as the waiter.
      if (choix) {
        // Saved in the background while the chosen name goes straight to the screen, which
        // therefore does not depend on the write being finished.
        lancerTache(_updateServeur(table.value(QStringLiteral("id")).toString(), *choix),
                    QStringLiteral("Serveur d'une table"));
        serveurNom = *choix;
      }
    }
    // The server setting is tested first and wins if both are on. A board without waiter choice
    // skips this and keeps the ordinary screen.
    if (preference::estOui(QStringLiteral("reseau_local_serveur")))
      ecran = QStringLiteral("VentesRiredServeurScreen");
    else if (preference::estOui(QStringLiteral("reseau_local")))
      ecran = QStringLiteral("VentesRiredClientScreen");
  }
  // What is passed as idTable is the iu, not the row's id, because sale lines refer to their table
  // by iu.
  Navigateur::de(this)->push(ecran, {{QStringLiteral("idTable"), iu},
                                     {QStringLiteral("nomTable"), nom},
                                     {QStringLiteral("serveur"), serveurNom}});
}
