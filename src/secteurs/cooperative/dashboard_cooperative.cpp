/*
 * Shows the cooperative's home: four cards with the member count and the day's entries, exits and
 * balance per currency. One shared controller reads these figures from the local database or, in
 * online mode, from the server, then emits change(), on which each open page redraws itself from
 * the controller's fields. Pages report when they are shown and hidden, and the controller runs
 * its refresh timer only while at least one is on screen. The menu is built from a single table
 * whose keys onMenu() turns into pages.
 */
#include "secteurs/cooperative/dashboard_cooperative.h"

#include <QDebug>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPointer>
#include <QScrollArea>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include "accueil/barre_accueil.h"
#include "accueil/dashboard_entry_hook.h"
#include "accueil/logo_entreprise.h"
#include "accueil/menu_accueil.h"
#include "core/autorisations.h"
#include "core/database_service.h"
#include "core/en_texte.h"
#include "core/erreur.h"
#include "core/formats_date.h"
#include "core/horloge.h"
#include "core/minuterie.h"
#include "core/montants.h"
#include "core/nombres_recus.h"
#include "core/preference.h"
#include "core/preferences_store.h"
#include "core/serveur_client.h"
#include "core/taches.h"
#include "core/termes_secteur.h"
#include "secteurs/cooperative/operations_cooperative.h"
#include "succursales/succursale_switcher.h"
#include "ui/avis.h"
#include "ui/barre_titre.h"
#include "ui/carte_touchable.h"
#include "ui/defilement.h"
#include "ui/disposition.h"
#include "ui/fournisseur_theme.h"
#include "ui/libelle.h"
#include "ui/navigateur.h"
#include "ui/page_attente.h"
#include "ui/suivi_reception.h"
#include "ui/surface.h"

namespace dashboardCooperative {
namespace {
constexpr int kPeriode = 3000;
}  // namespace
}  // namespace dashboardCooperative

namespace {
// Seconds, since it is compared with QDateTime::secsTo(). The timer may tick far more often than
// this: the ticks that come too early leave without a request.
constexpr int kEspacementEnLigneS = 30;
constexpr int kDelaiStatsMs = 20000;
}  // namespace

namespace dashboardCooperative {
namespace {
// Adds to the currency's line, or opens one at the end, so currencies keep the order in which they
// first came. With USD 10 already there, adding USD 5 gives USD 15, where poser() would leave USD
// 5.
void ajouter(MontantsDevises& m, const QString& devise, double montant) {
  for (auto& [d, v] : m)
    if (d == devise) {
      v += montant;
      return;
    }
  m.append({devise, montant});
}

// Overwrites instead of adding: if a currency comes twice, the last amount stays. It suits lists
// that hold one total per currency, as the entries do.
void poser(MontantsDevises& m, const QString& devise, double montant) {
  for (auto& [d, v] : m)
    if (d == devise) {
      v = montant;
      return;
    }
  m.append({devise, montant});
}

struct EntreeMenu {
  const char* label;
  // Null when an NGO sees the same label as everyone else.
  const char* labelOng;
  const char* description;
  const char* descriptionOng;
  // The key onMenu() compares, accents and case included. It is separate from the label, which can
  // be reworded freely: "Situation des Membres" travels as "Rapport Membres".
  const char* valeur;
  const char* icone;
  // Entry kept for administrators. valeursMenu() leaves it out for other roles, and onMenu() tests
  // the role again for these same keys.
  bool admin;
};

// Built once, on first use. A new entry also needs its branch in onMenu(), unless
// menuAccueil::commune() takes its key; otherwise touching it does nothing.
const QList<EntreeMenu>& entrees() {
  static const QList<EntreeMenu> e{
      {"Produits Epargne", "Catégories Cotisations", "Produits d'épargne proposés et leurs conditions.",
       "Types de cotisations proposés et leurs montants.", "Produits Epargne", "☰", false},
      {"Produits Crédit", "Catégories Emprunts", "Produits de crédit proposés, taux et durées.",
       "Types d'emprunts accordés et leurs conditions.", "Produits Crédit", "💳", false},
      {"Comptes de Trésorerie", nullptr, "Caisses et comptes bancaires de l'entreprise.", nullptr,
       "Comptes de Trésorerie", "🏦", false},
      {"Importer les opérations", nullptr, "Récupère les données du serveur sur cet appareil.", nullptr,
       "Importer", "⬇", false},
      {"Profil", nullptr, "Informations de l'entreprise, réglages et options.", nullptr, "Profil", "👤",
       false},
      {"Exporter les opérations", nullptr, "Envoie vos données locales vers le serveur.", nullptr, "Exporter",
       "⬆", false},
      {"Rapport de Trésorerie", nullptr, "Mouvements et solde d'une caisse sur une période.", nullptr,
       "Rapport de Trésorerie", "📊", false},
      {"Situation des Membres", nullptr, "Situation de chaque membre : épargne, crédit, reste dû.", nullptr,
       "Rapport Membres", "📋", false},
      {"Dépenses", nullptr, "Charges payées, par catégorie et par période.", nullptr, "Dépenses", "🧾",
       false},
      {"Succursales", nullptr, "Points de vente de l'entreprise et leurs utilisateurs.", nullptr,
       "Succursales", "🏬", true},
      {"Travailleurs", nullptr, "Fiches du personnel, présences, salaires et avances.", nullptr,
       "Travailleurs", "👥", true},
      {"Transactions Mobile Money", nullptr, "Paiements reçus par Mobile Money et leur statut.", nullptr,
       "Transactions Mobile Money", "📱", true},
      {"Fichiers Sauvegardés", nullptr, "Documents PDF et Excel produits depuis l'application.", nullptr,
       "Fichiers Sauvegardés", "📁", false},
      {"Télécharger logo", nullptr, "Récupère le logo de l'entreprise pour vos documents.", nullptr,
       "Télécharger", "⬇", false},
  };
  return e;
}

// The case of the stored role does not matter: "Admin" and "ADMIN" both pass.
bool admin(const QString& role) { return role.toLower() == QLatin1String("admin"); }

// Given both to the menu when it opens and to menuAccueil::commune() when a key comes back; the
// two must stay the same text for the sign-out to be recognised.
const QString kDeconnexion = QStringLiteral("Déconnexion");

// An NGO calls its products contributions and loans.
QList<EntreeMenuAccueil> menu(bool ong) {
  QList<EntreeMenuAccueil> l;
  for (const EntreeMenu& e : dashboardCooperative::entrees()) {
    // The label alone decides for both texts, so an entry with an NGO label must have an NGO
    // description too, or a null pointer would be used as its description.
    const bool autre = ong && e.labelOng;
    l << EntreeMenuAccueil{
        e.valeur, autre ? e.labelOng : e.label, autre ? e.descriptionOng : e.description, e.icone, nullptr,
        e.admin};
  }
  return l;
}

// The firm's logo into the documents' img folder, with this home's messages.
QCoro::Task<> telechargerLogoEcran(QPointer<QWidget> ecran) {
  // With no logo address stored there is nothing to fetch, and the user gets no message.
  const QString adresse = PreferencesStore::instance().texte(QStringLiteral("logo")).trimmed();
  if (adresse.isEmpty()) co_return;
  const TelechargementLogo t = co_await telechargerLogo(adresse);
  const QString erreur = t.echec();
  // Logged before the screen is tested, so a failure leaves its trace even when the page has gone
  // in the meantime.
  if (!erreur.isEmpty()) qInfo().noquote() << QStringLiteral("Erreur checkAndDownloadLogo: ") + erreur;
  // The page may have been destroyed or hidden during the download. The QPointer turns null in the
  // first case, which a plain pointer would not show.
  if (!ecran || !ecran->isVisible()) co_return;
  if (erreur.isEmpty())
    Avis::succes(QStringLiteral("Logo mis à jour avec succès"), 4000, ecran->window());
  else
    Avis::erreur(QStringLiteral("Erreur: ") + erreur, 4000, ecran->window());
}

// Storage or photo access, either one already granted, ends the check before the user is asked for
// anything.
QCoro::Task<> verifierStockage() {
  if (co_await Autorisations::accordee(Permission::Stockage)) co_return;
  if (co_await Autorisations::accordee(Permission::Photos)) co_return;
  const StatutAutorisation s = co_await Autorisations::demander(Permission::Stockage);
  if (s == StatutAutorisation::RefuseeDefinitivement) Autorisations::ouvrirReglagesApplication();
  Avis::toast(QStringLiteral("Permission refusée"));
}
}  // namespace
}  // namespace dashboardCooperative

DashboardController::DashboardController(QObject* parent) : QObject(parent) {}

DashboardController& DashboardController::instance() {
  static DashboardController* c = new DashboardController;
  // The flag goes up before onInit(), so a call to instance() made from within the start-up gets
  // the controller back instead of starting it a second time.
  if (!c->_demarre) {
    c->_demarre = true;
    c->onInit();
  }
  return *c;
}

void DashboardController::onInit() {
  _loadUserInfo();
  // Both flags are set before the task starts. _enCours holds back the ticks during the first
  // read, and _frais spares the first page shown a second read right after this one.
  _enCours = true;
  _frais = true;
  // The controller is passed as a parameter rather than captured: a coroutine keeps its parameters
  // in its own frame, while the captures would die with the temporary lambda at the end of this
  // statement.
  lancerTache(
      [](DashboardController* c) -> QCoro::Task<> {
        co_await c->_loadDashboardData();
        c->_enCours = false;
      }(this),
      QStringLiteral("Tableau de bord coopérative"));
  delete _minuteur;
  _minuteur = new Minuterie(this);
  _minuteur->setRepetee(true);
  connect(_minuteur, &Minuterie::ecoulee, this, [this] {
    // A tick still running keeps the next one from adding its figures again.
    if (!_enCours) lancerTache(tic(), QStringLiteral("Tableau de bord coopérative"));
  });
  // Usually no page has reported itself yet and pageMontree() starts the timer later; this covers
  // a start made while one is already on screen.
  if (_pagesMontrees > 0) demarrerRafraichissement();
}

// Stops the timer but keeps the object, so demarrerRafraichissement() can start it again when a
// home comes back.
void DashboardController::onClose() {
  if (_minuteur) _minuteur->arreter();
}

// A timer already running is left alone; starting it again would push its next tick back.
void DashboardController::demarrerRafraichissement() {
  if (_minuteur && !_minuteur->active()) _minuteur->demarrer(dashboardCooperative::kPeriode);
}

void DashboardController::pageMontree() {
  // Only the passage from none to one page starts anything. When one home replaces another and
  // both are briefly shown, the count goes 1, 2, 1 and the timer runs on undisturbed.
  if (++_pagesMontrees > 1) return;
  // What changed while no home was shown is on it at once, unless the figures were just read.
  if (!_enCours && !_frais) lancerTache(tic(), QStringLiteral("Tableau de bord coopérative"));
  // The exemption serves once: the next time a home appears after all were hidden, the figures are
  // read again.
  _frais = false;
  demarrerRafraichissement();
}

void DashboardController::pageCachee() {
  if (--_pagesMontrees > 0) return;
  // Brings a count that fell below zero back to zero, so that the next page shown is again seen as
  // the first.
  _pagesMontrees = 0;
  _frais = false;
  onClose();
}

// One silent refresh. Callers test _enCours first, as nothing here prevents two from overlapping.
// Preferences are read again each time, so a change of branch, role or mode takes effect at the
// next tick. The load catches standard exceptions itself, which lets the flag come down after a
// failed read too.
QCoro::Task<> DashboardController::tic() {
  _enCours = true;
  _loadUserInfo();
  co_await _loadDashboardData1();
  _enCours = false;
}

void DashboardController::_loadUserInfo() {
  try {
    idm = preference::texte(QStringLiteral("idm"));
    idsuc = preference::texte(QStringLiteral("idsuc"));
    email = preference::texte(QStringLiteral("email"));
    entreprise = preference::texte(QStringLiteral("entreprise"));
    secteur = preference::texte(QStringLiteral("secteur"));
    role = preference::texte(QStringLiteral("role"));
    // Only the exact text "oui" turns the online mode on; an absent preference counts as "non" and
    // the local database is used.
    modeEnLigne = PreferencesStore::instance().texte(QStringLiteral("internet_only"),
                                                     QStringLiteral("non")) == QLatin1String("oui");
  } catch (const std::exception& e) {
    qWarning().noquote() << QStringLiteral("Erreur chargement user info: ") + texteErreur(e);
  }
}

// The visible load: the first change() puts the waiting page up and the second takes it down,
// after a failure as well, since the exception is caught in between. The server is asked whatever
// the time of the last request.
QCoro::Task<> DashboardController::_loadDashboardData() {
  chargement = true;
  Q_EMIT change();
  try {
    if (modeEnLigne) {
      co_await _loadStatsOnline(true);
    } else {
      _loadTotalMembres();
      _loadTotauxJour();
    }
  } catch (const std::exception& e) {
    qWarning().noquote() << QStringLiteral("Erreur chargement dashboard: ") + texteErreur(e);
  }
  chargement = false;
  Q_EMIT change();
}

// The same reading without the waiting page, so the cards do not flicker at each tick. Online, it
// respects the spacing between requests. change() is emitted even when nothing was read, and the
// page simply redraws the figures it had.
QCoro::Task<> DashboardController::_loadDashboardData1() {
  try {
    if (modeEnLigne) {
      co_await _loadStatsOnline(false);
    } else {
      _loadTotalMembres();
      _loadTotauxJour();
    }
  } catch (const std::exception& e) {
    qWarning().noquote() << QStringLiteral("Erreur chargement dashboard: ") + texteErreur(e);
  }
  Q_EMIT change();
}

// Local mode only; online, the count comes with the server's answer. Its own catch means that a
// failure here keeps the former count and still lets the day's totals be read.
void DashboardController::_loadTotalMembres() {
  try {
    idm = preference::texte(QStringLiteral("idm"));
    idsuc = preference::texte(QStringLiteral("idsuc"));
    const Rows l = DatabaseService::instance().rawQuery(
        QStringLiteral(
            "SELECT COUNT(*) AS n FROM membres_epargne WHERE status = '0' AND idm = ? AND id_suc = ?"),
        {idm, idsuc});
    totalMembres = l.isEmpty() ? 0 : l.first().value(QStringLiteral("n")).toInt();
  } catch (const std::exception& e) {
    qWarning().noquote() << QStringLiteral("Erreur chargement total membres: ") + texteErreur(e);
  }
}

// Entries minus exits, currency by currency, with no conversion. Entries of USD 100 and CDF 5000
// against exits of USD 30 and EUR 20 give USD 70, CDF 5000 and EUR -20.
MontantsDevises DashboardController::soldesDe(const MontantsDevises& entrees,
                                              const MontantsDevises& sorties) {
  MontantsDevises soldes;
  const auto de = [](const MontantsDevises& m, const QString& d) {
    for (const auto& [devise, v] : m)
      if (devise == d) return v;
    return 0.0;
  };
  for (const auto& [d, v] : entrees) soldes.append({d, v - de(sorties, d)});
  // A currency that only went out has no line yet; without this pass its negative balance would be
  // missing.
  for (const auto& [d, v] : sorties)
    if (std::none_of(entrees.begin(), entrees.end(), [&](const auto& e) { return e.first == d; }))
      soldes.append({d, -v});
  return soldes;
}

// The day's figures from the local tables. Deposits and repayments come in; withdrawals, loans
// granted and expenses go out. Deposits of USD 100 and repayments of USD 20, against withdrawals
// of USD 30 and expenses of USD 10, give entries 120, exits 40 and balance 80. `jour` must be
// written as date_operation is stored, because the two are compared as equal values.
DashboardController::Totaux DashboardController::totauxJour(const QString& idm, const QString& idsuc,
                                                            const QString& email, const QString& jour) {
  auto& db = DatabaseService::instance();
  Totaux t;
  const QString sql = QStringLiteral(
      "SELECT devise, SUM(montant) AS total FROM operations WHERE idm = ? AND id_suc = ? AND operation IN "
      "(%1) "
      "AND status = '0' AND date_operation = ? AND id_user = ? GROUP BY devise");
  // Only the fixed list of operation names is put into the text of the query; the other values are
  // bound. Grouping by currency gives one total for each, hence poser().
  for (const Row& r : db.rawQuery(sql.arg(QStringLiteral("'depot', 'rembours'")), {idm, idsuc, jour, email}))
    dashboardCooperative::poser(t.entrees, enTexte::valeur(r.value(QStringLiteral("devise"))),
                                operationsCooperative::nombre(r.value(QStringLiteral("total"))));
  for (const Row& r : db.rawQuery(sql.arg(QStringLiteral("'retrait', 'octroi'")), {idm, idsuc, jour, email}))
    dashboardCooperative::ajouter(t.sorties, enTexte::valeur(r.value(QStringLiteral("devise"))),
                                  operationsCooperative::nombre(r.value(QStringLiteral("total"))));
  // Expenses are taken for the whole branch, while the operations above are limited to the user's
  // email. They are added to the exits already there, so a currency found in both keeps a single
  // line.
  for (const Row& r :
       db.rawQuery(QStringLiteral("SELECT devise, SUM(montant) AS total FROM depenses WHERE idm = ? "
                                  "AND id_suc = ? AND status = '0' AND date_operation = ? GROUP BY devise"),
                   {idm, idsuc, jour}))
    dashboardCooperative::ajouter(t.sorties, enTexte::valeur(r.value(QStringLiteral("devise"))),
                                  operationsCooperative::nombre(r.value(QStringLiteral("total"))));
  t.soldes = soldesDe(t.entrees, t.sorties);
  return t;
}

void DashboardController::_loadTotauxJour() {
  try {
    // Built apart and put in place whole: a failure leaves the former figures.
    const Totaux t =
        totauxJour(idm, idsuc, email, horloge::maintenant().date().toString(formatsDate::kJourStocke));
    entrees = t.entrees;
    sorties = t.sorties;
    soldes = t.soldes;
  } catch (const std::exception& e) {
    qWarning().noquote() << QStringLiteral("Erreur chargement totaux jour: ") + texteErreur(e);
  }
}

// Throws when the request or its answer fails; both callers catch and log. Nothing is written to
// the displayed figures before the whole answer has been read.
QCoro::Task<> DashboardController::_loadStatsOnline(bool force) {
  const QDateTime maintenant = horloge::maintenant();
  // With the last request at 10:00:00, a tick at 10:00:29 leaves here and one at 10:00:30 goes on.
  // The first load passes `force` and is not held back.
  if (!force && _dernierChargementEnLigne.secsTo(maintenant) < kEspacementEnLigneS) co_return;
  // Before the request: a failed one also waits its 30 seconds.
  _dernierChargementEnLigne = maintenant;
  QList<QPair<QString, QString>> champs{
      {QStringLiteral("action"), QStringLiteral("get_stats_jour")},
      {QStringLiteral("idm"), idm},
      {QStringLiteral("id_suc"), idsuc},
      {QStringLiteral("date"), maintenant.date().toString(formatsDate::kJourStocke)},
      {QStringLiteral("id_user"), email}};
  const ReponseServeur r = co_await ServeurClient::instance().postFormulaire(
      operationsCooperative::kEndpoint, champs, horloge::delaiMs(kDelaiStatsMs));
  // Only a reply without an HTTP status is raised here. An error status such as 500 still has its
  // body read below, so that the server's own message can be reported.
  if (r.statutHttp == 0) r.leverSiEchec();
  const QJsonDocument doc = QJsonDocument::fromJson(r.corps);
  if (!doc.isObject()) throw ErreurMeruva(QStringLiteral("Réponse invalide"));
  const QJsonObject o = doc.object();
  if (!serveur::status(o)) throw ErreurMeruva(serveur::message(o));
  MontantsDevises e, s;
  for (const QJsonValue& v : o.value(QStringLiteral("entrees")).toArray())
    dashboardCooperative::poser(e, serveur::texte(v[QStringLiteral("devise")]),
                                nombresRecus::exiger(v[QStringLiteral("total")], QStringLiteral("total")));
  // Withdrawals and expenses arrive as two lists and are summed into the same exits. An absent
  // list reads as an empty array and adds nothing.
  for (const char* liste : {"sorties", "depenses"})
    for (const QJsonValue& v : o.value(QString::fromLatin1(liste)).toArray())
      dashboardCooperative::ajouter(
          s, serveur::texte(v[QStringLiteral("devise")]),
          nombresRecus::exiger(v[QStringLiteral("total")], QStringLiteral("total")));
  // Put in place once every amount is read: an unreadable one leaves the former figures.
  totalMembres = int(operationsCooperative::nombre(o.value(QStringLiteral("total_membres")).toVariant()));
  entrees = e;
  sorties = s;
  soldes = soldesDe(e, s);
}

DashboardPage::DashboardPage(QWidget* parent)
    : QWidget(parent), _controleur(&DashboardController::instance()) {
  setObjectName(QStringLiteral("DashboardPage"));
  auto* racine = disposition::colonne(this, {}, 0);
  const BarreAccueil barre = barreAccueil::creer(
      this, racine,
      {.titre = _controleur->entreprise, .cloche = false, .menuTouche = [this] { ouvrirMenu(); }});
  _titre = barre.titre;
  _boutonMenu = barre.menu;

  // redessiner() selects these pages by index: 0 is the waiting page, 1 the cards. The order in
  // which they are added must not change.
  _pile = new QStackedWidget(this);
  pageAttente::ajouter(_pile, 40);
  auto* defile = defilement::zone(_pile);
  auto* contenu = surface::fond(defile, "transparent");
  auto* col = disposition::colonne(contenu, {16, 16, 16, 16});
  _grille = new QGridLayout;
  _grille->setSpacing(12);
  col->addLayout(_grille);
  col->addStretch(1);
  defile->setWidget(contenu);
  _pile->addWidget(defile);
  racine->addWidget(_pile, 1);

  // The order matters: after the members card, the entries, exits and balance cards fill _lignes
  // in the order in which redessiner() goes through the three lists.
  const struct {
    const char* nom;
    const char* titre;
    const char* icone;
    QColor couleur;
    const char* cible;
  } cartes[] = {{"carteMembres", "Membres", "👥", QColor(0x19, 0x76, 0xD2), "MembresEpargneScreen"},
                {"carteEntrees", "Entrées", "⬇", QColor(0x2E, 0x7D, 0x32), "RecouvrementMembresScreen"},
                {"carteSorties", "Sorties", "⬆", QColor(0xD3, 0x2F, 0x2F), "DepensesScreen"},
                {"carteSolde", "Solde", "⚖", QColor(0xEF, 0x6C, 0x00), "RapportCaisseScreenFinances"}};
  for (const auto& c : cartes) {
    const QString cible = QString::fromLatin1(c.cible);
    auto* carte = new CarteTouchable(
        [this, cible] {
          // The chosen page takes the home's place instead of covering it. Outside a navigator,
          // the touch does nothing.
          if (auto* nav = Navigateur::de(this)) nav->replace(Pages::creer(cible));
        },
        contenu);
    carte->setObjectName(QString::fromLatin1(c.nom));
    carte->setMinimumHeight(150);
    // The rule names the card by its object name, so the border does not spread to the frames
    // inside it.
    carte->setStyleSheet(QStringLiteral("QFrame#%1 { border: 1px solid %2; border-radius: 14px; }")
                             .arg(QString::fromLatin1(c.nom), c.couleur.name()));
    auto* lc = disposition::colonne(carte, {14, 12, 14, 12});
    auto* icone = libelle::simple(QString::fromUtf8(c.icone), carte);
    icone->setAlignment(Qt::AlignCenter);
    QFont fi = icone->font();
    fi.setPointSizeF(fi.pointSizeF() * 1.8);
    icone->setFont(fi);
    lc->addWidget(icone);
    auto* titre = libelle::simple(QString::fromUtf8(c.titre), carte);
    titre->setAlignment(Qt::AlignCenter);
    titre->setStyleSheet(QStringLiteral("color: %1; font-weight: bold;").arg(c.couleur.name()));
    lc->addWidget(titre);
    // The members card is recognised by its target page, not by its name: changing that target in
    // the table would give it currency lines and leave _membres unset.
    if (cible == u"MembresEpargneScreen") {
      _membres = libelle::simple(QStringLiteral("0"), carte);
      _membres->setObjectName(QStringLiteral("totalMembres"));
      _membres->setAlignment(Qt::AlignCenter);
      QFont fm = _membres->font();
      fm.setBold(true);
      fm.setPointSizeF(fm.pointSizeF() * 2);
      _membres->setFont(fm);
      _membres->setStyleSheet(QStringLiteral("color: %1;").arg(c.couleur.name()));
      lc->addWidget(_membres);
    } else {
      // The currency lines scroll inside the card when they do not fit.
      auto* d = defilement::zone(carte);
      auto* lignes = surface::fond(d, "transparent", QString::fromLatin1(c.nom) + QStringLiteral("Lignes"));
      // Kept on the widget because the lines are created later, in redessiner(), which no longer
      // has this table at hand.
      lignes->setProperty("couleur", c.couleur);
      // Installs itself on `lignes`. redessiner() casts the layout back to QVBoxLayout without a
      // check, so the type must stay the same.
      new QVBoxLayout(lignes);
      d->setWidget(lignes);
      lc->addWidget(d, 1);
      _lignes << lignes;
    }
    lc->addStretch(1);
    _cartes << carte;
  }
  connect(_controleur, &DashboardController::change, this, &DashboardPage::redessiner);
  // The figures follow what the pulls bring; a tick already reading them gives them.
  suiviReception::suivre(
      this, {QStringLiteral("membres_epargne"), QStringLiteral("operations"), QStringLiteral("depenses")},
      [c = _controleur]() -> QCoro::Task<> {
        if (!c->enCours()) co_await c->tic();
      });
  if (FournisseurTheme* t = FournisseurTheme::instance())
    connect(t, &FournisseurTheme::modeChange, this, [this] { entree(); });
  entree();
  // The cards enter the grid only through disposer().
  disposer();
  // The controller may have finished reading before this page was connected to change(); drawing
  // now shows what it already holds.
  redessiner();
}

// Runs when the page is built and again at each theme change, so both tasks have to bear being
// repeated.
void DashboardPage::entree() {
  lancerTache(dashboardCooperative::verifierStockage(), QStringLiteral("Accès aux fichiers"));
  lancerTache(DashboardEntryHook::run(this), QStringLiteral("Entrée du tableau de bord"));
}

DashboardPage::~DashboardPage() {
  // A page destroyed while shown no longer receives its own hideEvent(), as its class part is
  // already gone when QWidget is torn down. Without this the count would stay up and the timer
  // would run with no home on screen.
  if (_montree) _controleur->pageCachee();
}

void DashboardPage::resizeEvent(QResizeEvent* e) {
  QWidget::resizeEvent(e);
  disposer();
}

void DashboardPage::showEvent(QShowEvent* e) {
  QWidget::showEvent(e);
  // Qt can send further show events to a page already counted; the flag makes each page count
  // once, and hideEvent() gives back only what was taken here.
  if (_montree) return;
  _montree = true;
  _controleur->pageMontree();
}

void DashboardPage::hideEvent(QHideEvent* e) {
  QWidget::hideEvent(e);
  if (!_montree) return;
  _montree = false;
  _controleur->pageCachee();
}

void DashboardPage::disposer() {
  // The 32 pixels are the left and right margins of the cards' column, 16 each. A page 631 wide
  // thus gives 599 and two columns, 632 gives three, and 1032 gives four.
  const int largeur = width() - 32;
  const int n = largeur < 600 ? 2 : largeur < 1000 ? 3 : 4;
  // Resizing sends many events; the grid is rebuilt only when the number of columns changes.
  if (n == _colonnes) return;
  _colonnes = n;
  for (QWidget* c : std::as_const(_cartes)) _grille->removeWidget(c);
  // Cards fill the grid row by row: with three columns, the fourth goes to row 1, column 0.
  for (int i = 0; i < _cartes.size(); ++i) _grille->addWidget(_cartes[i], i / n, i % n);
  // Columns no longer used must lose their stretch, or going from four columns to two would leave
  // half of the width empty.
  for (int c = 0; c < 4; ++c) _grille->setColumnStretch(c, c < n ? 1 : 0);
}

// Copies the controller's state to the widgets and reads nothing itself, so it can be called at
// any time once the cards are built.
void DashboardPage::redessiner() {
  const DashboardController& c = *_controleur;
  _pile->setCurrentIndex(c.chargement ? 0 : 1);
  _titre->setText(c.entreprise);
  _membres->setText(montants::formatFr(c.totalMembres, 0));
  const MontantsDevises* listes[] = {&c.entrees, &c.sorties, &c.soldes};
  for (int i = 0; i < 3; ++i) {
    QWidget* porteur = _lignes[i];
    auto* l = static_cast<QVBoxLayout*>(porteur->layout());
    // The currency labels are made anew at each change(), so no pointer to one may be kept.
    // takeAt() hands the item over without deleting it or its widget, hence both deletions.
    while (QLayoutItem* item = l->takeAt(0)) {
      delete item->widget();
      delete item;
    }
    const QColor couleur = porteur->property("couleur").value<QColor>();
    for (const auto& [devise, montant] : *listes[i]) {
      auto* ligne = libelle::simple(montants::formatMontant(montant, devise), porteur);
      ligne->setObjectName(QStringLiteral("ligne_") + devise);
      ligne->setAlignment(Qt::AlignCenter);
      ligne->setStyleSheet(QStringLiteral("color: %1; font-weight: 600;").arg(couleur.name()));
      l->addWidget(ligne);
    }
  }
}

// The keys a role may use, in the table's order and without the NGO wording, since the keys are
// the same for both.
QStringList DashboardPage::valeursMenu(const QString& role) {
  QStringList v;
  for (const dashboardCooperative::EntreeMenu& e : dashboardCooperative::entrees())
    if (!e.admin || dashboardCooperative::admin(role)) v << QString::fromUtf8(e.valeur);
  return v;
}

// The sector and role are taken at the moment of opening, so the menu follows the preferences last
// read by the controller.
QMenu* DashboardPage::ouvrirMenu() {
  return menuAccueil::ouvrir(this, _boutonMenu,
                             {.nom = QStringLiteral("menuAccueilOuvert"),
                              .entrees = dashboardCooperative::menu(estSecteur(_controleur->secteur, u"ONG")),
                              .admin = dashboardCooperative::admin(_controleur->role),
                              .cleDeconnexion = dashboardCooperative::kDeconnexion},
                             [this](const QString& cle) { onMenu(cle); });
}

void DashboardPage::onMenu(const QString& v) {
  // The shared entries, sign-out among them, are tried first; a key handled there goes no further.
  if (menuAccueil::commune(this, v, _controleur->secteur, dashboardCooperative::kDeconnexion)) return;
  Navigateur* nav = Navigateur::de(this);
  if (!nav) return;
  // Two ways of leaving: `remplacer` puts the new page in place of the home, while `ouvrir` lays
  // it over the home, which stays beneath.
  const auto remplacer = [nav](const char* page) { nav->replace(Pages::creer(QString::fromLatin1(page))); };
  const auto ouvrir = [nav](const char* page, const QVariantMap& args = {}) {
    nav->push(QString::fromLatin1(page), args);
  };
  // Tested again here, whatever the menu displayed: an administrator's key received under another
  // role matches no branch and opens nothing.
  const bool admin = dashboardCooperative::admin(_controleur->role);
  if (v == u"Produits Epargne")
    remplacer("ProduitEpargneScreen");
  else if (v == u"Produits Crédit")
    remplacer("ProduitCreditScreen");
  else if (v == u"Comptes de Trésorerie")
    ouvrir("GestionCompteScreen");
  else if (v == u"Importer")
    ouvrir("SyncStatsScreen", {{QStringLiteral("initialTab"), 1}});
  else if (v == u"Profil")
    ouvrir("ProfileScreen");
  else if (v == u"Exporter")
    ouvrir("SyncStatsScreen", {{QStringLiteral("initialTab"), 0}});
  else if (v == u"Rapport de Trésorerie")
    ouvrir("RapportCaisseScreenFinances");
  else if (v == u"Rapport Membres")
    ouvrir("RecouvrementMembresScreen");
  else if (v == u"Dépenses")
    remplacer("DepensesScreen");
  else if (admin && v == u"Succursales")
    ouvrir("SuccursalPage");
  else if (admin && v == u"Travailleurs")
    ouvrir("GestionPersonnel");
  else if (admin && v == u"Transactions Mobile Money")
    ouvrir("TransactionMobileMoneyScreen");
  else if (v == u"Fichiers Sauvegardés")
    ouvrir("MesFichiers");
  else if (v == u"Télécharger")
    lancerTache(dashboardCooperative::telechargerLogoEcran(this), QStringLiteral("Logo de l'entreprise"));
}
