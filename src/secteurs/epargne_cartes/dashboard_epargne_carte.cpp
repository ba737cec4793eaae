/*
 * Builds a home page whose counts, currency rows and texts are redrawn from member fields. The
 * constructor creates the widgets, then _init reads the preferences, draws once and starts the
 * first load. _loadAll asks the service for the statistics, stores them and calls _afficher; it
 * runs again after a branch change, a reception of the followed tables or a return through _go.
 * Menu choices pass through _onMenu, which opens a page or fetches the logo. The coroutines hold a
 * QPointer to the widget, because it can be destroyed while they wait.
 */
#include "secteurs/epargne_cartes/dashboard_epargne_carte.h"

#include <QDebug>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QResizeEvent>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

#include "accueil/dashboard_entry_hook.h"
#include "accueil/logo_entreprise.h"
#include "accueil/menu_accueil.h"
#include "core/erreur.h"
#include "core/lecteur_nombre.h"
#include "core/montants.h"
#include "core/preferences_store.h"
#include "core/taches.h"
#include "notifications/notification_bell.h"
#include "secteurs/epargne_cartes/epargne_carte_service.h"
#include "secteurs/epargne_cartes/epargne_permissions.h"
#include "succursales/succursale_switcher.h"
#include "ui/anneau.h"
#include "ui/attente_page.h"
#include "ui/badge_conflits.h"
#include "ui/barre_message.h"
#include "ui/barre_titre.h"
#include "ui/bouton.h"
#include "ui/carte.h"
#include "ui/clavier.h"
#include "ui/defilement.h"
#include "ui/disposition.h"
#include "ui/libelle.h"
#include "ui/navigateur.h"
#include "ui/police.h"
#include "ui/suivi_reception.h"
#include "ui/surface.h"
#include "ui/theme.h"

namespace dashboardEpargneCarte {
namespace {
// Built on the first call and kept for the life of the program, so the returned reference stays
// valid. _onMenu compares the keys "logo", "Annonces" and "Fichiers Sauvegardés" literally: rename
// one here and its special handling is lost. The logo entry has no page because _onMenu deals with
// that key before it looks one up.
const QList<EntreeMenuAccueil>& entreesMenu() {
  static const QList<EntreeMenuAccueil> e{
      {"membres", "Membres", "Membres inscrits, leurs cartes et leurs soldes.", "👥",
       "MembresEpargneCarteScreen", false, false},
      {"depenses", "Dépenses", "Charges payées, par catégorie et par période.", "💸", "DepensesScreen", false,
       true},
      {"Succursales", "Succursales", "Points de vente de l'entreprise et leurs utilisateurs.", "🏬",
       "SuccursalPage", true, false},
      {"travailleurs", "Travailleurs", "Fiches du personnel, présences, salaires et avances.", "👥",
       "GestionPersonnel", true, false},
      {"transactions_mm", "Transactions Mobile Money", "Paiements reçus par Mobile Money et leur statut.",
       "📱", "TransactionMobileMoneyScreen", true, false},
      {"profil", "Profil", "Informations de l'entreprise, réglages et options.", "👤", "ProfileScreen", false,
       true},
      {"logo", "Télécharger le logo", "Récupère le logo de l'entreprise pour vos documents.", "⬇", nullptr,
       false, false},
      {"Annonces", "Annonces", "Nouveautés et informations de l'éditeur.", "📣", "AnnoncesScreen", false,
       false},
      {"Fichiers Sauvegardés", "Fichiers Sauvegardés",
       "Documents PDF et Excel produits depuis l'application.", "📁", "MesFichiers", false, false},
  };
  return e;
}

// A count as the server or the database gives it: a number, text read as one, else 0; cut to whole.
qint64 compte(const QVariant& v) {
  // A value that is already a number is used as it is; the text reader is tried only after that.
  // 12.9 gives 12, as the cast drops the fraction.
  if (const auto n = lecteurNombre::nombreNatif(v)) return qint64(*n);
  return qint64(lecteurNombre::valeur(v).value_or(0));
}

// Same two steps as compte, but the fraction is kept since this is money.
double solde(const QVariant& v) {
  if (const auto n = lecteurNombre::nombreNatif(v)) return *n;
  return lecteurNombre::valeur(v).value_or(0.0);
}

// The name is set only when given; _afficher finds the tile figures by such a name.
QLabel* etiquette(const QString& texte, QWidget* parent, const QString& nom = {}) {
  QLabel* l = libelle::simple(texte, parent);
  if (!nom.isEmpty()) l->setObjectName(nom);
  return l;
}
}  // namespace
}  // namespace dashboardEpargneCarte

int DashboardEpargneCarteScreen::colonnes(int largeur) { return largeur >= 720 ? 4 : 2; }

QStringList DashboardEpargneCarteScreen::clesMenu(bool admin) {
  return menuAccueil::cles(dashboardEpargneCarte::entreesMenu(), admin);
}

QString DashboardEpargneCarteScreen::libelleDevise(const QString& devise) {
  return devise.isEmpty() ? QStringLiteral("—") : devise;
}

// -0.004 is 0 in cents, so 0.0 is formatted in its place and the minus sign goes. Other balances
// are passed on unrounded.
QString DashboardEpargneCarteScreen::montantDevise(double solde, const QString& devise) {
  // No "-0,00" for a balance that is nil to the cent.
  const double affiche = montants::centimes(solde) == 0 ? 0.0 : solde;
  return montants::formatMontant(affiche, devise);
}

DashboardEpargneCarteScreen::DashboardEpargneCarteScreen(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("DashboardEpargneCarteScreen"));
  auto* racine = disposition::colonne(this, {}, 0);

  auto* barre = surface::cadre(this, "barre", QStringLiteral("barreEpargne"));
  auto* lb = disposition::ligne(barre, {16, 8, 12, 8});
  _titre = dashboardEpargneCarte::etiquette({}, barre, QStringLiteral("titreEpargne"));
  _titre->setProperty("role", QStringLiteral("titre"));
  lb->addWidget(_titre, 1);
  // Created without a parent; adding it to the bar's layout gives it one, which then owns it. The
  // two arguments of the callback are not used: a change just reloads the figures.
  lb->addWidget(new SuccursaleSwitcher([this](const QString&, const QString&) {
    lancerTache(_loadAll(), QStringLiteral("Accueil épargne"));
  }));
  lb->addWidget(new NotificationBell(barre, Qt::white));
  lb->addWidget(new BadgeConflits(barre));
  auto* logo = new QLabel(barre);
  logo->setObjectName(QStringLiteral("logoProduit"));
  logo->setPixmap(QIcon(QStringLiteral(":/images/logomeruva_sombre.svg")).pixmap(QSize(96, 32)));
  logo->setContentsMargins(8, 0, 8, 0);
  lb->addWidget(logo);
  _boutonMenu = boutonMenu(barre, QStringLiteral("menuEpargne"));
  connect(_boutonMenu, &QToolButton::clicked, this, [this] { ouvrirMenu(); });
  lb->addWidget(_boutonMenu);
  racine->addWidget(barre);

  auto* defile = defilement::zone(this);
  auto* fond = surface::fond(defile, "transparent");
  auto* centre = new QHBoxLayout(fond);
  centre->setContentsMargins(12, 12, 12, 90);  // room for the floating button
  auto* contenu = new QWidget(fond);
  // The same 1000 is the cap in _placerTuiles, and the side margins of 12 + 12 are its 24. Change
  // them together or the tile heights no longer follow the tile widths.
  contenu->setMaximumWidth(1000);
  contenu->setProperty("role", QStringLiteral("transparent"));
  centre->addWidget(contenu);
  auto* col = disposition::colonne(contenu, {}, 12);
  defile->setWidget(fond);
  racine->addWidget(defile, 1);

  auto* accueil = surface::cadre(contenu, "barre", QStringLiteral("carteAccueil"));
  accueil->setStyleSheet(QStringLiteral("#carteAccueil { border-radius: 12px; }"));
  auto* la = disposition::colonne(accueil, {16, 14, 16, 14});
  QLabel* salut = dashboardEpargneCarte::etiquette(QStringLiteral("Épargne à la carte"), accueil);
  QFont fs = salut->font();
  fs.setBold(true);
  fs.setPointSize(18);
  salut->setFont(fs);
  la->addWidget(salut);
  _nomUser = dashboardEpargneCarte::etiquette({}, accueil, QStringLiteral("nomUtilisateur"));
  la->addWidget(_nomUser);
  col->addWidget(accueil);

  _notice = surface::cadre(contenu, "etat", QStringLiteral("noticePortee"));
  _notice->setProperty("genre", QStringLiteral("attention"));
  auto* ln = disposition::ligne(_notice, {12, 8, 12, 8});
  ln->addWidget(dashboardEpargneCarte::etiquette(QStringLiteral("👁"), _notice));
  _texteNotice = dashboardEpargneCarte::etiquette({}, _notice, QStringLiteral("texteNoticePortee"));
  _texteNotice->setProperty("role", QStringLiteral("etat-texte"));
  _texteNotice->setWordWrap(true);
  ln->addWidget(_texteNotice, 1);
  // Hidden until _afficher learns from EpargnePermissions whether there is a mention to show.
  _notice->hide();
  col->addWidget(_notice);

  auto* grille = new QWidget(contenu);
  // Must exist before the tuile calls below, which take their parent from this layout.
  _grille = new QGridLayout(grille);
  _grille->setContentsMargins(0, 0, 0, 0);
  _grille->setSpacing(10);
  // The order is a contract with the valeurs array in _afficher: members, cards, active cards,
  // currencies. The tiles are not laid out here; _placerTuiles puts them in the grid at the first
  // resize.
  _tuiles << tuile(QStringLiteral("tuileMembres"), QStringLiteral("Membres"), QStringLiteral("👥"),
                   QColor(0x1E, 0x88, 0xE5))
          << tuile(QStringLiteral("tuileCartes"), QStringLiteral("Cartes vendues"), QStringLiteral("🎴"),
                   QColor(0x43, 0xA0, 0x47))
          << tuile(QStringLiteral("tuileActives"), QStringLiteral("Cartes actives"), QStringLiteral("💳"),
                   QColor(0xFF, 0xA0, 0x00))
          << tuile(QStringLiteral("tuileDevises"), QStringLiteral("Devises"), QStringLiteral("💵"),
                   QColor(0x8E, 0x24, 0xAA));
  col->addWidget(grille);

  auto* actions = disposition::ligne(10);
  // Captures by reference, which holds because it is called only inside this constructor.
  const auto action = [&](const QString& nom, const QString& texte) {
    auto* b = bouton::simple(texte, contenu, "secondaire", nom, 64);
    actions->addWidget(b, 1);
    return b;
  };
  QPushButton* actionMembres = action(QStringLiteral("actionMembres"), QStringLiteral("👥\nMembres"));
  connect(actionMembres, &QPushButton::clicked, this, [this] {
    lancerTache(_go(QStringLiteral("MembresEpargneCarteScreen")), QStringLiteral("Accueil épargne"));
  });
  // Kept as a member so that _init can hide it from a user who is not an Admin.
  _actionDepenses = action(QStringLiteral("actionDepenses"), QStringLiteral("💸\nDépenses"));
  connect(_actionDepenses, &QPushButton::clicked, this,
          [this] { lancerTache(_go(QStringLiteral("DepensesScreen")), QStringLiteral("Accueil épargne")); });
  col->addLayout(actions);

  auto* section = carte::cadre(contenu, QStringLiteral("sectionEpargne"));
  auto* ls = disposition::colonne(section, {16, 12, 16, 12});
  QLabel* titreSection =
      dashboardEpargneCarte::etiquette(QStringLiteral("Épargne détenue par devise"), section);
  titreSection->setProperty("role", QStringLiteral("sous-titre"));
  ls->addWidget(titreSection);
  // Empty for now; _afficher fills it with one row per currency and rebuilds it at each call.
  _lignesEpargne = disposition::colonne(6);
  ls->addLayout(_lignesEpargne);
  _aucuneEpargne = dashboardEpargneCarte::etiquette(QStringLiteral("Aucune épargne enregistrée."), section,
                                                    QStringLiteral("aucuneEpargne"));
  _aucuneEpargne->setProperty("role", QStringLiteral("discret"));
  ls->addWidget(_aucuneEpargne);
  col->addWidget(section);

  _anneau = new Anneau(28, contenu);
  _anneau->setObjectName(QStringLiteral("chargementEpargne"));
  _anneau->hide();
  col->addWidget(_anneau, 0, Qt::AlignHCenter);
  col->addStretch();

  // Child of the screen itself and in no layout, so that it floats over the scrolled content.
  // resizeEvent gives it its place.
  _flottant =
      bouton::simple(QStringLiteral("👥  Membres"), this, "primaire", QStringLiteral("boutonFlottantMembres"));
  _flottant->setProperty("forme", QStringLiteral("pilule"));
  _flottant->setMinimumHeight(48);
  connect(_flottant, &QPushButton::clicked, this, [this] {
    lancerTache(_go(QStringLiteral("MembresEpargneCarteScreen")), QStringLiteral("Accueil épargne"));
  });

  clavier::premierFocus(this, actionMembres);
  lancerTache(DashboardEntryHook::run(this), QStringLiteral("Entrée du tableau de bord"));
  // Comes last because _init writes into the labels, tiles and buttons created above.
  _init();
}

// Returns a tile showing 0 until figures arrive. Its parent is the grid's widget, but the caller
// must still place it in the grid.
QFrame* DashboardEpargneCarteScreen::tuile(const QString& nom, const QString& libelle, const QString& icone,
                                           const QColor& couleur) {
  auto* t = carte::cadre(_grille->parentWidget(), nom);
  auto* l = disposition::colonne(t, {12, 10, 12, 10}, 4);
  QLabel* i = dashboardEpargneCarte::etiquette(icone, t);
  i->setFixedSize(36, 36);
  i->setAlignment(Qt::AlignCenter);
  // The icon's background is the tile's colour at 31 out of 255, about 12 percent opaque, and the
  // icon text takes the full colour.
  i->setStyleSheet(QStringLiteral("QLabel { background: rgba(%1, %2, %3, 31); border-radius: 8px; color: %4; "
                                  "font-size: 18px; }")
                       .arg(couleur.red())
                       .arg(couleur.green())
                       .arg(couleur.blue())
                       .arg(couleur.name()));
  // The object name "valeur" is how _afficher reaches this label in each tile, without a null
  // check; renaming it would crash the redraw.
  QLabel* valeur = dashboardEpargneCarte::etiquette(QStringLiteral("0"), t, QStringLiteral("valeur"));
  QFont f = valeur->font();
  f.setBold(true);
  f.setPointSize(20);
  valeur->setFont(f);
  QLabel* texte = dashboardEpargneCarte::etiquette(libelle, t, QStringLiteral("libelle"));
  texte->setProperty("role", QStringLiteral("petit"));
  texte->setWordWrap(true);
  l->addWidget(i);
  l->addWidget(valeur);
  l->addWidget(texte);
  l->addStretch();
  return t;
}

void DashboardEpargneCarteScreen::_init() {
  const PreferencesStore& p = PreferencesStore::instance();
  _role = p.texte(QStringLiteral("role"));
  _nom = p.texte(QStringLiteral("nom"));
  _nomSuccursale = p.texte(QStringLiteral("nomsuccursale"));
  _actionDepenses->setVisible(_isAdmin());
  // A first draw before any answer, so the name and title show at once, beside zero counts.
  _afficher();
  lancerTache(_loadAll(), QStringLiteral("Accueil épargne"));
  // Members, cards and operations of the other devices arrive with the pulls.
  suiviReception::suivre(this,
                         {QStringLiteral("membres_epargnes_cartes"), QStringLiteral("cartes_membres"),
                          QStringLiteral("operations_epargne_carte")},
                         [this] { return _loadAll(); });
}

// Ignores case, so "Admin" and "ADMIN" both count. An empty role, as before _init has run, does
// not.
bool DashboardEpargneCarteScreen::_isAdmin() const { return _role.toLower() == QLatin1String("admin"); }
QString DashboardEpargneCarteScreen::titre() const { return _titre->text(); }

void DashboardEpargneCarteScreen::resizeEvent(QResizeEvent* e) {
  QWidget::resizeEvent(e);
  _placerTuiles();
  // At least 130 by 48, kept 20 from the right and bottom edges. In a 1000 by 700 screen a button
  // of that size sits at 850, 632.
  const QSize s = _flottant->sizeHint().expandedTo(QSize(130, 48));
  _flottant->setGeometry(width() - s.width() - 20, height() - s.height() - 20, s.width(), s.height());
  // Keeps the button above the scroll area, which fills the same space.
  _flottant->raise();
}

// Heights are set at every resize, while the grid is refilled only when the number of columns
// changes. At 400 wide: 2 columns, (376 - 10) / 2 = 183 per tile, 107 high. At 800 wide: 4
// columns, (776 - 30) / 4 = 186, 93 high.
void DashboardEpargneCarteScreen::_placerTuiles() {
  const int n = colonnes(width());
  // Tiles keep their shape: twice as wide as high on four columns, 1.7 times on two.
  const int largeurTuile = (std::min(width() - 24, 1000) - 10 * (n - 1)) / n;
  const int hauteur = int(largeurTuile / (n == 4 ? 2.0 : 1.7));
  // The floor of 90 leaves room for the icon, figure and label: at 720 wide the ratio alone would
  // give 83.
  for (QFrame* t : _tuiles) t->setFixedHeight(std::max(hauteur, 90));
  // _colonnes starts at 0, so the first resize always goes on to place the tiles.
  if (n == _colonnes) return;
  _colonnes = n;
  for (QFrame* t : _tuiles) _grille->removeWidget(t);
  // Fills row by row: the fourth tile, index 3, lands at row 1, column 1 on two columns and at row
  // 0, column 3 on four.
  for (int i = 0; i < _tuiles.size(); ++i) _grille->addWidget(_tuiles.at(i), i / n, i % n);
}

// Redraws everything from the member fields and asks the service for nothing, so it can be called
// at any time once the widgets exist.
void DashboardEpargneCarteScreen::_afficher() {
  _titre->setText(_nomSuccursale.isEmpty() ? QStringLiteral("Épargne à la carte") : _nomSuccursale);
  _nomUser->setText(QStringLiteral("🧑‍💼  ") + _nom);
  const std::optional<QString> mention = EpargnePermissions::mentionPortee();
  _notice->setVisible(mention.has_value());
  _texteNotice->setText(mention.value_or(QString()));
  // Same order as _tuiles, and at least as many values as tiles: a tile added without its value
  // would read past the end. The last figure is the number of currency rows.
  const qint64 valeurs[] = {_membres, _cartes, _actives, qint64(_epargne.size())};
  for (int i = 0; i < _tuiles.size(); ++i)
    _tuiles.at(i)->findChild<QLabel*>(QStringLiteral("valeur"))->setText(QString::number(valeurs[i]));

  // takeAt hands over the layout item, and deleting an item does not delete its widget, so both
  // are deleted. Without this, rows would pile up at each redraw.
  while (QLayoutItem* item = _lignesEpargne->takeAt(0)) {
    delete item->widget();
    delete item;
  }
  for (const Row& r : _epargne) {
    auto* ligne = new QWidget;
    ligne->setObjectName(QStringLiteral("ligneEpargne"));
    auto* h = disposition::ligne(ligne, {});
    const QString devise = r.value(QStringLiteral("devise")).toString();
    h->addWidget(
        dashboardEpargneCarte::etiquette(libelleDevise(devise), ligne, QStringLiteral("deviseEpargne")));
    h->addStretch();
    QLabel* montant =
        dashboardEpargneCarte::etiquette(montantDevise(r.value(QStringLiteral("solde")).toDouble(), devise),
                                         ligne, QStringLiteral("montantEpargne"));
    police::gras(montant);
    h->addWidget(montant);
    _lignesEpargne->addWidget(ligne);
  }
  _aucuneEpargne->setVisible(_epargne.isEmpty());
  // The ring stays while any load is still running: with two started, the end of the first leaves
  // _enCours at 1.
  _anneau->setVisible(_enCours > 0);
}

// Loads may overlap. Each takes a number from _demande, and its answer is kept only if no later
// one has started: when request 1 answers after request 2, its figures are dropped. The old
// figures stay on screen during the wait and also after a failure.
QCoro::Task<> DashboardEpargneCarteScreen::_loadAll() {
  QPointer<DashboardEpargneCarteScreen> self(this);
  const int demande = ++_demande;
  // Counts the loads started and never goes down, unlike _enCours, which counts those still
  // running.
  ++_chargements;
  ++_enCours;
  _anneau->show();
  try {
    const Row stats = co_await EpargneCarteService::instance().getStats();
    // The screen may have been closed during the wait; past this point its members are touched, so
    // a dead one must leave first.
    if (!self) co_return;
    // Only the latest request's figures are shown.
    if (demande == _demande) {
      _membres = dashboardEpargneCarte::compte(stats.value(QStringLiteral("membres")));
      _cartes = dashboardEpargneCarte::compte(stats.value(QStringLiteral("cartes")));
      _actives = dashboardEpargneCarte::compte(stats.value(QStringLiteral("cartes_actives")));
      // Cleared only once the new answer is there, so a failed request keeps the previous rows.
      _epargne.clear();
      for (const QVariant& v : stats.value(QStringLiteral("epargne_par_devise")).toList()) {
        const Row r = v.toMap();
        // Keeps just these two keys, with the balance as a double whatever form it came in; an
        // unreadable one becomes 0.
        _epargne << Row{
            {QStringLiteral("devise"), r.value(QStringLiteral("devise")).toString()},
            {QStringLiteral("solde"), dashboardEpargneCarte::solde(r.value(QStringLiteral("solde")))}};
      }
    }
  } catch (const std::exception& e) {
    // A failure can also arrive after the screen is gone, so the same test is needed before going
    // on to the members below.
    if (!self) co_return;
    qWarning().noquote() << QStringLiteral("Dashboard épargne: ") + texteErreur(e);
  }
  // Reached after success, failure or a superseded answer alike, so that the count balances the
  // increment at the start. The signal is likewise sent in all three cases.
  --_enCours;
  _afficher();
  Q_EMIT chargementTermine();
}

// page is taken by value so that the coroutine owns its copy across the wait. The figures are
// reloaded afterwards because the page may have changed them.
QCoro::Task<> DashboardEpargneCarteScreen::_go(QString page) {
  QPointer<DashboardEpargneCarteScreen> self(this);
  co_await attentePage::pousserEtAttendre(Navigateur::de(this), page);
  if (self) co_await _loadAll();
}

QMenu* DashboardEpargneCarteScreen::ouvrirMenu() {
  return menuAccueil::ouvrir(
      this, _boutonMenu,
      {.nom = QStringLiteral("menuEpargneOuvert"),
       .entrees = dashboardEpargneCarte::entreesMenu(),
       .admin = _isAdmin()},
      [this](const QString& cle) { lancerTache(_onMenu(cle), QStringLiteral("Menu épargne")); });
}

// A key handled by menuAccueil::commune stops here. Otherwise the page is looked up with the
// user's Admin state, and a key that yields no page does nothing. The accented key is compared as
// a QStringLiteral because a Latin-1 reading of its UTF-8 bytes would not match.
QCoro::Task<> DashboardEpargneCarteScreen::_onMenu(QString cle) {
  if (menuAccueil::commune(this, cle)) co_return;
  if (cle == QLatin1String("logo")) {
    co_await _checkAndDownloadLogo();
  } else if (const QString page = menuAccueil::page(dashboardEpargneCarte::entreesMenu(), cle, _isAdmin());
             !page.isEmpty()) {
    // The announcements and the saved files change no figure.
    if (cle == QLatin1String("Annonces") || cle == QStringLiteral("Fichiers Sauvegardés")) {
      // Pushed without waiting, so no reload follows the return.
      Navigateur::de(this)->push(page);
      co_return;
    }
    co_await _go(page);
  }
}

// logoTermine is sent on every way out, including when no logo is set, except when the screen was
// destroyed during the download.
QCoro::Task<> DashboardEpargneCarteScreen::_checkAndDownloadLogo() {
  QPointer<DashboardEpargneCarteScreen> self(this);
  const QString adresse = PreferencesStore::instance().texte(QStringLiteral("logo")).trimmed();
  // The address was trimmed, so one made only of spaces counts as no logo.
  if (adresse.isEmpty()) {
    BarreMessage::montrer(this, QStringLiteral("Aucun logo configuré"), 4000);
    Q_EMIT logoTermine();
    co_return;
  }
  const TelechargementLogo t = co_await telechargerLogo(adresse);
  if (!self) co_return;
  // A status other than 0 and 200 is reported by its code, for instance 404. A status of 0 carries
  // no code to show, so it falls to the ok() test, whose message gives the error text.
  if (t.statutHttp != 0 && t.statutHttp != 200) {
    BarreMessage::montrer(this,
                          QStringLiteral("Téléchargement du logo impossible (code ") +
                              QString::number(t.statutHttp) + QStringLiteral(")."),
                          4000, theme::kRougeErreur);
  } else if (!t.ok()) {
    qInfo().noquote() << QStringLiteral("Erreur logo: ") + t.erreur;
    BarreMessage::montrer(this, QStringLiteral("Erreur lors du téléchargement du logo : ") + t.erreur, 4000,
                          theme::kRougeErreur);
  } else {
    BarreMessage::montrer(this, QStringLiteral("Logo mis à jour avec succès"), 4000, theme::kVertSucces);
  }
  Q_EMIT logoTermine();
}
