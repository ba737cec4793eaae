/*
 * Shows a gym's home page: counts, peak hours, regular and dormant members and takings for a
 * period and a branch, with shortcuts to other pages. The figures sit in _chiffres: _loadAll reads
 * them online or from the local database, then dessiner redraws the cards from them. The
 * constructor builds the fixed frame first, because disposer and dessiner work on the widgets it
 * creates. Choosing a date or a branch, or coming back from a page, leads to _loadAll again, and a
 * request counter drops the result of a load that a later one has overtaken.
 */
#include "secteurs/salle_sport/dashboard_salle_sport_screen.h"

#include <QDebug>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>
#include "core/preference.h"

#include "accueil/dashboard_entry_hook.h"
#include "accueil/logo_entreprise.h"
#include "accueil/menu_accueil.h"
#include "core/database_service.h"
#include "core/en_texte.h"
#include "core/erreur.h"
#include "core/formats_date.h"
#include "core/horloge.h"
#include "core/lecteur_nombre.h"
#include "core/montants.h"
#include "core/taches.h"
#include "notifications/notification_bell.h"
#include "secteurs/salle_sport/regles_salle.h"
#include "succursales/succursale_switcher.h"
#include "ui/anneau.h"
#include "ui/attente_page.h"
#include "ui/avis.h"
#include "ui/badge_conflits.h"
#include "ui/barre_titre.h"
#include "ui/bouton.h"
#include "ui/carte.h"
#include "ui/choix_succursale.h"
#include "ui/clavier.h"
#include "ui/defilement.h"
#include "ui/dialogue_date.h"
#include "ui/disposition.h"
#include "ui/images.h"
#include "ui/libelle.h"
#include "ui/navigateur.h"
#include "ui/police.h"
#include "ui/suivi_reception.h"
#include "ui/surface.h"
#include "ui/theme.h"

namespace dashboardSalleSportScreen {
namespace {
// The name given to lancerTache for this page's tasks, except the entry hook, which carries its
// own.
const QString kTache = QStringLiteral("Accueil salle de sport");

// The menu's entries, built on the first call and shared afterwards. The first field is the key
// that _onMenu receives, the fifth the page it opens. "logo" has no page and "coaching" names the
// same page as "abonnes", which is why _onMenu handles both before looking a page up here.
const QList<EntreeMenuAccueil>& entrees() {
  static const QList<EntreeMenuAccueil> e{
      {"abonnes", "Abonnés", "Clients au forfait, échéances et renouvellements.", "🪪",
       "AbonnesSalleScreen", false, false},
      {"presences", "Pointage / Présences", "Pointages des membres, par jour et par créneau.", "✔",
       "PresencesGymScreen", false, false},
      {"coachs", "Coachs", "Coachs de la salle et leurs présences.", "🏅", "CoachsSalleScreen", false,
       false},
      {"tests", "Tests & évolution", "Tests de niveau passés par les membres.", "📈", "TestsNiveauSalleScreen",
       false, false},
      {"coaching", "Abonnés coaching", "Membres inscrits au coaching et leur suivi.", "🏋",
       "AbonnesSalleScreen", false, false},
      {"depenses", "Dépenses", "Charges payées, par catégorie et par période.", "💸", "DepensesScreen", false,
       true},
      {"tresorerie", "Rapport de trésorerie", "Mouvements et solde d'une caisse sur une période.", "🧾",
       "RapportCaisseScreen", false, false},
      {"Succursales", "Succursales", "Points de vente de l'entreprise et leurs utilisateurs.", "🏬",
       "SuccursalPage", true, false},
      {"travailleurs", "Travailleurs", "Fiches du personnel, présences, salaires et avances.", "👥",
       "GestionPersonnel", true, false},
      {"mobilemoney", "Transactions Mobile Money", "Paiements reçus par Mobile Money et leur statut.", "📱",
       "TransactionMobileMoneyScreen", true, false},
      {"profil", "Profil", "Informations de l'entreprise, réglages et options.", "👤", "ProfileScreen", false,
       true},
      {"logo", "Télécharger le logo", "Récupère le logo de l'entreprise pour vos documents.", "⬇", "", false,
       false},
      {"Annonces", "Annonces", "Nouveautés et informations de l'éditeur.", "📣", "AnnoncesScreen", false,
       false},
      {"Fichiers Sauvegardés", "Fichiers Sauvegardés",
       "Documents PDF et Excel produits depuis l'application.", "📁", "MesFichiers", false, false},
  };
  return e;
}

// Built outside the coroutines: GCC 12 mishandles brace lists in a coroutine body.
QVariantMap argumentsCoaching() { return {{QStringLiteral("coachingOnly"), true}}; }

}  // namespace
}  // namespace dashboardSalleSportScreen

// The period opens on a single day, today: _fin is copied from _debut, so _debut has to be
// declared before it in the class.
DashboardSalleSportScreen::DashboardSalleSportScreen(QWidget* parent)
    : QWidget(parent), _c(ContexteSalle::lire()), _debut(horloge::maintenant().date()), _fin(_debut) {
  setObjectName(QStringLiteral("DashboardSalleSportScreen"));
  setAutoFillBackground(true);
  // The branch shown is kept apart from the context: setSuccursale changes these two members and
  // leaves _c as it was read.
  _idSuc = _c.idSuc;
  _nomSuc = preference::nomSuccursale(_c.nomSuccursale);
  auto* racine = disposition::colonne(this, {}, 0);
  auto* barre = surface::cadre(this, "barre", QStringLiteral("barreSalle"));
  barre->setMinimumHeight(56);
  auto* lb = disposition::ligne(barre, {16, 6, 12, 6});
  _titre = libelle::enveloppe(_nomSuc, barre, "titre");
  _titre->setObjectName(QStringLiteral("titreEcran"));
  lb->addWidget(_titre, 1);
  lb->addWidget(new SuccursaleSwitcher(
      [this](const QString&, const QString&) { lancerTache(_loadAll(), dashboardSalleSportScreen::kTache); },
      barre));
  lb->addWidget(new NotificationBell(barre, Qt::white));
  lb->addWidget(new BadgeConflits(barre));
  const QString logo = QStringLiteral("assets/images/logomeruva.png");
  if (images::existe(logo)) lb->addWidget(new ImageTheme(logo, QSize(90, 40), barre));
  if (_c.admin()) {
    auto* suc = bouton::outil(QStringLiteral("🏬"), QStringLiteral("Succursale"), barre,
                              QStringLiteral("choisirSuccursale"));
    suc->setAccessibleName(QStringLiteral("Succursale"));
    suc->setAutoRaise(true);
    connect(suc, &QToolButton::clicked, this,
            [this] { lancerTache(_pickSuccursale(), dashboardSalleSportScreen::kTache); });
    lb->addWidget(suc);
  }
  // Kept in a member because ouvrirMenu hands the button to the menu it opens.
  _menu = boutonMenu(barre, QStringLiteral("menuSalle"));
  connect(_menu, &QToolButton::clicked, this, [this] { ouvrirMenu(); });
  lb->addWidget(_menu);
  racine->addWidget(barre);

  auto* defile = defilement::zone(this, QStringLiteral("defileSalle"));
  auto* fond = surface::fond(defile, "transparent");
  auto* lf = disposition::ligne(fond, {});
  _colonne = surface::fond(fond, "transparent");
  // The column takes nearly the whole width with its 100 parts against 1 on each side. Once it
  // reaches the maximum set by disposer, the two stretches share what is left and keep it centred.
  lf->addStretch(1);
  lf->addWidget(_colonne, 100);
  lf->addStretch(1);
  auto* col = disposition::colonne(_colonne, {16, 16, 16, 16}, 14);
  auto* salut = new QFrame(_colonne);
  salut->setObjectName(QStringLiteral("salutation"));
  // The selector names this frame, so the blue does not spread to other frames; its labels are
  // made transparent to let it show through.
  salut->setStyleSheet(
      QStringLiteral("#salutation { background: #002060; border-radius: 14px; } #salutation QLabel "
                     "{ color: white; background: transparent; }"));
  auto* ls = disposition::colonne(salut, {16, 14, 16, 14});
  auto* t = libelle::enveloppe(QStringLiteral("Salle de Sport"), salut);
  QFont ft = t->font();
  ft.setPixelSize(20);
  ft.setBold(true);
  t->setFont(ft);
  ls->addWidget(t);
  // Written once: dessiner does not touch the user's name.
  auto* nom = libelle::enveloppe(_c.nom, salut);
  nom->setObjectName(QStringLiteral("nomUtilisateur"));
  ls->addWidget(nom);
  col->addWidget(salut);

  auto* periode = new QHBoxLayout;
  // Both date buttons are left without text here; dessiner writes the dates, and does so again at
  // each change.
  _du = new QPushButton(_colonne);
  _du->setObjectName(QStringLiteral("periodeDu"));
  _du->setProperty("role", "puce");
  connect(_du, &QPushButton::clicked, this,
          [this] { lancerTache(_pickDate(true), dashboardSalleSportScreen::kTache); });
  _au = new QPushButton(_colonne);
  _au->setObjectName(QStringLiteral("periodeAu"));
  _au->setProperty("role", "puce");
  connect(_au, &QPushButton::clicked, this,
          [this] { lancerTache(_pickDate(false), dashboardSalleSportScreen::kTache); });
  periode->addWidget(_du);
  periode->addWidget(_au);
  auto* actualiser = bouton::outil(QStringLiteral("⟳"), QStringLiteral("Actualiser"), _colonne,
                                   QStringLiteral("actualiser"));
  actualiser->setAccessibleName(QStringLiteral("Actualiser"));
  connect(actualiser, &QToolButton::clicked, this,
          [this] { lancerTache(_loadAll(), dashboardSalleSportScreen::kTache); });
  periode->addWidget(actualiser);
  periode->addStretch(1);
  col->addLayout(periode);

  _grille = new QGridLayout;
  _grille->setSpacing(10);
  // The order of these cards is a contract with the array of values in dessiner, which fills them
  // by index: a card added, removed or moved here must be changed there too, along with the loop's
  // bound of 5.
  const struct {
    const char* nom;
    const char* label;
    const char* icone;
    const char* couleur;
  } comptes[] = {{"carteAbonnes", "Abonnés actifs", "🪪", "#1E88E5"},
                 {"cartePresences", "Présences aujourd'hui", "✔", "#2E7D32"},
                 {"carteCoaching", "Coaching", "🏋", "#B26A00"},
                 {"carteCoachs", "Coachs présents", "🏅", "#7B1FA2"},
                 {"carteRenouvellements", "Renouvellements ≤ 7j", "⟳", "#C62828"}};
  for (const auto& k : comptes) {
    QFrame* c = carte::cadre(_colonne, QString::fromLatin1(k.nom));
    auto* lc = disposition::ligne(c, {12, 12, 12, 12});
    // Icons and labels go through fromUtf8 because their characters take several bytes; the object
    // names are plain ASCII, for which fromLatin1 is enough.
    auto* icone = libelle::enveloppe(QString::fromUtf8(k.icone), c);
    icone->setFixedSize(40, 40);
    icone->setAlignment(Qt::AlignCenter);
    icone->setStyleSheet(QStringLiteral("background: %1; color: white; border-radius: 10px; font-size: 18px;")
                             .arg(QString::fromLatin1(k.couleur)));
    lc->addWidget(icone);
    auto* v = new QVBoxLayout;
    auto* valeur = libelle::enveloppe(QStringLiteral("0"), c);
    valeur->setObjectName(QStringLiteral("valeur"));
    QFont fv = valeur->font();
    fv.setPixelSize(24);
    fv.setBold(true);
    valeur->setFont(fv);
    v->addWidget(valeur);
    v->addWidget(libelle::enveloppe(QString::fromUtf8(k.label), c, "discret"));
    lc->addLayout(v, 1);
    // Frame and figure are stored at the same index: disposer places the first, dessiner writes
    // the second.
    _cartes << c;
    _valeurs << valeur;
  }
  col->addLayout(_grille);

  auto* actions = new QHBoxLayout;
  const struct {
    const char* nom;
    const char* label;
    const char* icone;
    const char* page;
  } rapides[] = {{"actionAbonnes", "Abonnés", "🪪", "AbonnesSalleScreen"},
                 {"actionPointage", "Pointage", "✔", "PresencesGymScreen"},
                 {"actionCoachs", "Coachs", "🏅", "CoachsSalleScreen"},
                 {"actionEvolution", "Évolution", "📈", "TestsNiveauSalleScreen"}};
  for (const auto& r : rapides) {
    auto* b = new QPushButton(QString::fromUtf8(r.icone) + QLatin1Char('\n') + QString::fromUtf8(r.label),
                              _colonne);
    b->setObjectName(QString::fromLatin1(r.nom));
    b->setProperty("role", "secondaire");
    b->setMinimumHeight(64);
    // Copied into a string that the click handler captures by value, since the loop variable is
    // gone by the time of a click.
    const QString page = QString::fromLatin1(r.page);
    connect(b, &QPushButton::clicked, this,
            [this, page] { lancerTache(_go(page), dashboardSalleSportScreen::kTache); });
    actions->addWidget(b, 1);
  }
  col->addLayout(actions);

  _sections = new QGridLayout;
  _sections->setSpacing(12);
  // The position in these two arrays is the section's number everywhere else: 0 peak hours, 1
  // regular members, 2 dormant members, 3 takings. Both disposer and dessiner rely on it.
  const char* titres[] = {"Heures de pointe", "Abonnés les plus assidus",
                          "Abonnés dormants (≥ 14 j sans venue)", "Revenus par devise"};
  const char* noms[] = {"heuresPointe", "assidus", "dormants", "revenus"};
  for (int i = 0; i < 4; ++i) {
    QFrame* s = carte::cadre(_colonne, QString::fromLatin1(noms[i]));
    auto* l = disposition::colonne(s, {14, 12, 14, 12});
    auto* tete = new QHBoxLayout;
    auto* titre = libelle::enveloppe(QString::fromUtf8(titres[i]), s);
    police::gras(titre);
    tete->addWidget(titre, 1);
    // Only the dormant members' section carries a badge; dessiner hides it when there are none.
    if (i == 2) {
      _badgeDormants = libelle::enveloppe({}, s);
      _badgeDormants->setObjectName(QStringLiteral("badgeDormants"));
      _badgeDormants->setStyleSheet(QStringLiteral(
          "background: #C62828; color: white; border-radius: 9px; padding: 1px 8px; font-weight: bold;"));
      // A pill beside the title, not a bar the height of the card.
      _badgeDormants->setAlignment(Qt::AlignCenter);
      _badgeDormants->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
      tete->addWidget(_badgeDormants, 0, Qt::AlignVCenter);
    }
    l->addLayout(tete);
    // The rows get a layout of their own, apart from the title's, so that dessiner can empty it
    // without losing the title or the badge.
    auto* corps = disposition::colonne(6);
    l->addLayout(corps);
    // A card as tall as its neighbour keeps its rows at the top, not spread over it.
    l->addStretch(1);
    _cadresSections << s;
    _corpsSections << corps;
  }
  col->addLayout(_sections);
  _attente = new Anneau(28, _colonne);
  _attente->setObjectName(QStringLiteral("chargementSalle"));
  col->addWidget(_attente, 0, Qt::AlignHCenter);
  col->addStretch(1);
  defile->setWidget(fond);
  racine->addWidget(defile, 1);

  // In a strip of its own under the page: floating over it, it covered the last card's figures.
  auto* bas = disposition::ligne(nullptr, {20, 8, 20, 16});
  bas->addStretch(1);
  _flottant =
      bouton::simple(QStringLiteral("🪪  Abonnés"), this, "primaire", QStringLiteral("boutonAbonnes"), 48);
  bas->addWidget(_flottant);
  racine->addLayout(bas);
  connect(_flottant, &QPushButton::clicked, this, [this] {
    lancerTache(_go(QStringLiteral("AbonnesSalleScreen")), dashboardSalleSportScreen::kTache);
  });
  clavier::premierFocus(this, _flottant);
  lancerTache(DashboardEntryHook::run(this), QStringLiteral("Entrée du tableau de bord"));
  // Cards and sections are in no grid until this call. It comes with dessiner before the first
  // load, so the page is laid out and shows its period while the figures are being read.
  disposer();
  dessiner();
  lancerTache(_loadAll(), dashboardSalleSportScreen::kTache);
  // The callback starts a new load with the period and branch of that moment. It may overlap a
  // load already running, which the counter in _loadAll settles.
  suiviReception::suivre(
      this,
      {QStringLiteral("abonnements_salle"), QStringLiteral("abonnes_salle"),
       QStringLiteral("presences_coach"), QStringLiteral("presences_gym"), QStringLiteral("ventes")},
      [this] { return _loadAll(); });
}

// Changes the dates shown but reads nothing: the figures stay those of the last load until
// _loadAll is called.
void DashboardSalleSportScreen::setPeriode(const QDate& debut, const QDate& fin) {
  _debut = debut;
  _fin = fin;
  dessiner();
}

// Like setPeriode, this only redraws; the caller has to start the load, as _pickSuccursale does.
void DashboardSalleSportScreen::setSuccursale(const QString& id, const QString& nom) {
  _idSuc = id;
  _nomSuc = nom;
  dessiner();
}

// Reads the figures for the current period and branch, and redraws twice: at once to show the
// wait, then with the result. Several loads may be under way together, and only the latest one may
// write to the page.
QCoro::Task<> DashboardSalleSportScreen::_loadAll() {
  // The page can be destroyed while the coroutine is suspended; this pointer then becomes null,
  // where `this` would tell nothing.
  QPointer<DashboardSalleSportScreen> self(this);
  // Each load remembers its own number. If load 1 is still waiting when a new date starts load 2,
  // _demande is 2 when load 1 resumes, and its figures for the old date are dropped.
  const quint64 demande = ++_demande;
  _loading = true;
  dessiner();
  // Stays empty when reading fails, which is how the end of the method tells a failure from
  // figures that are really zero.
  std::optional<ChiffresSalle> lus;
  try {
    if (_c.enLigne) {
      lus = co_await tableauSalle::chargerEnLigne(_c.idm, _idSuc, _debut, _fin);
    } else {
      Executor* db = co_await DatabaseService::instance().database();
      // Both dates come from one reading of the clock, so they describe the same instant. They can
      // still differ: at 00:30 in a zone one hour ahead of UTC, the UTC date is the day before.
      const QDateTime maintenant = horloge::maintenant();
      lus = tableauSalle::chargerLocal(*db, _c.idm, _idSuc, _debut, _fin, maintenant.date(),
                                       maintenant.toUTC().date());
    }
  } catch (const std::exception& e) {
    // A failure goes to the log only; the page itself shows no message.
    qWarning().noquote() << QStringLiteral("Dashboard salle: ") + texteErreur(e);
  }
  // The pointer is tested first, because _demande belongs to the page and cannot be read once it
  // is gone. An overtaken load leaves here without hiding the ring or emitting charge: both belong
  // to the load that replaced it.
  if (!self || demande != _demande) co_return;
  // After a failure the previous figures stay on screen, but the wait still ends and charge is
  // still emitted, so the signal means finished, not succeeded.
  if (lus) _chiffres = *lus;
  _loading = false;
  dessiner();
  Q_EMIT charge();
}

// Places the cards and sections for the present width. It can be called again at any time, since
// it only moves existing widgets.
void DashboardSalleSportScreen::disposer() {
  const bool large = width() >= 900;
  _colonne->setMaximumWidth(large ? 1200 : 700);
  // The 32 is the column's left and right margins of 16. A page 1000 wide leaves 968 and gets four
  // cards to a row; one 880 wide is capped at 700, leaves 668 and gets two.
  const int parRangee = std::min(width(), large ? 1200 : 700) - 32 >= 820 ? 4 : 2;
  // Taken out before being placed again, so that each card holds one cell only. On the first call
  // the grid is empty and this does nothing.
  for (QWidget* c : _cartes) _grille->removeWidget(c);
  // Rows fill from left to right: the fifth card, index 4, lands in row 1, column 0 with four to a
  // row, and in row 2, column 0 with two.
  for (int i = 0; i < _cartes.size(); ++i) _grille->addWidget(_cartes[i], i / parRangee, i % parRangee);
  for (QWidget* s : _cadresSections) _sections->removeWidget(s);
  // On a wide page, peak hours stand above dormant members on the left, and regular members above
  // takings on the right. On a narrow one the four follow each other in index order.
  if (large) {
    _sections->addWidget(_cadresSections[0], 0, 0);
    _sections->addWidget(_cadresSections[2], 1, 0);
    _sections->addWidget(_cadresSections[1], 0, 1);
    _sections->addWidget(_cadresSections[3], 1, 1);
  } else {
    for (int i = 0; i < 4; ++i) _sections->addWidget(_cadresSections[i], i, 0);
  }
}

void DashboardSalleSportScreen::resizeEvent(QResizeEvent* e) {
  QWidget::resizeEvent(e);
  disposer();
}

// Brings the page in line with the members: fixed widgets get new text, while the rows of the four
// sections are thrown away and rebuilt. No pointer to a row may therefore be kept from one call to
// the next.
void DashboardSalleSportScreen::dessiner() {
  _titre->setText(_nomSuc);
  _du->setText(QStringLiteral("Du ") + _debut.toString(formatsDate::kJour));
  _au->setText(QStringLiteral("Au ") + _fin.toString(formatsDate::kJour));
  _attente->setVisible(_loading);
  const ChiffresSalle& c = _chiffres;
  // Same order as the cards built in the constructor.
  const int valeurs[] = {c.abonnes, c.presencesJour, c.coaching, c.coachsPresents, c.echeances7j};
  for (int i = 0; i < 5; ++i) _valeurs[i]->setText(QString::number(valeurs[i]));
  // Must come before any row is added, or each redraw would pile its rows under the previous ones.
  for (QVBoxLayout* l : _corpsSections) disposition::vider(l);
  QWidget* p = _colonne;
  // Peak hours.
  const auto compte = [](const Row& r, const char* cle) {
    // A field that yields no whole number counts as 0 rather than stopping the drawing.
    return int(lecteurNombre::entierTronque(r.value(QLatin1String(cle))).value_or(0));
  };
  int max = 0;
  // The busiest hour sets the scale of the bars, so it has to be known before the first one is
  // drawn.
  for (const Row& r : c.parHeure) max = std::max(max, compte(r, "n"));
  if (c.parHeure.isEmpty())
    _corpsSections[0]->addWidget(
        libelle::enveloppe(QStringLiteral("Aucune présence sur la période."), p, "discret"));
  for (const Row& r : c.parHeure) {
    const int n = compte(r, "n");
    auto* ligne = new QWidget(p);
    ligne->setObjectName(QStringLiteral("heure_") + enTexte::champ(r, "h"));
    auto* l = disposition::ligne(ligne, {});
    auto* h = libelle::enveloppe(enTexte::champ(r, "h") + QStringLiteral("h"), ligne);
    h->setFixedWidth(40);
    l->addWidget(h);
    auto* barre = new QProgressBar(ligne);
    barre->setObjectName(QStringLiteral("barreHeure"));
    barre->setRange(0, 1000);
    // The busiest hour fills its bar: with a maximum of 8, an hour with 3 check-ins gets 3 * 1000
    // / 8 = 375 out of 1000. When every count is 0 the test avoids a division by zero and leaves
    // the bars empty.
    barre->setValue(max > 0 ? n * 1000 / max : 0);
    barre->setTextVisible(false);
    barre->setFixedHeight(10);
    l->addWidget(barre, 1);
    l->addWidget(libelle::enveloppe(QString::number(n), ligne));
    _corpsSections[0]->addWidget(ligne);
  }
  // Most regular members.
  if (c.assidus.isEmpty())
    _corpsSections[1]->addWidget(
        libelle::enveloppe(QStringLiteral("Aucune donnée de fréquentation."), p, "discret"));
  // Shown in the order received, without sorting. A member without a name appears as "Abonné", and
  // the plural starts at 2 visits.
  for (const Row& r : c.assidus) {
    const QString nom = enTexte::champ(r, "nom_abonne").isEmpty() ? QStringLiteral("Abonné")
                                                                  : enTexte::champ(r, "nom_abonne");
    auto* l = libelle::enveloppe(
        QStringLiteral("🏆  ") + nom + QStringLiteral(" — ") + QString::number(compte(r, "visites")) +
            (compte(r, "visites") > 1 ? QStringLiteral(" visites") : QStringLiteral(" visite")),
        p);
    l->setObjectName(QStringLiteral("assidu"));
    _corpsSections[1]->addWidget(l);
  }
  // Dormant members.
  _badgeDormants->setVisible(!c.dormants.isEmpty());
  // The badge gives the full number although the list below stops at 15: with 40 dormant members
  // it reads 40 above 15 rows.
  _badgeDormants->setText(QString::number(c.dormants.size()));
  if (c.dormants.isEmpty())
    _corpsSections[2]->addWidget(libelle::enveloppe(QStringLiteral("Aucun abonné dormant 🎉"), p, "discret"));
  QPointer<DashboardSalleSportScreen> self(this);
  // The type is spelled out because 15 is an int and size() a qsizetype, from which std::min could
  // not deduce a common type.
  for (int i = 0; i < std::min<qsizetype>(15, c.dormants.size()); ++i) {
    // A copy, which the button's handler captures in turn: the next load replaces _chiffres, and a
    // reference into it would no longer hold.
    const Row r = c.dormants.at(i);
    auto* ligne = new QWidget(p);
    ligne->setObjectName(QStringLiteral("dormant"));
    auto* l = disposition::ligne(ligne, {});
    l->addWidget(libelle::enveloppe(QStringLiteral("💤"), ligne));
    auto* v = new QVBoxLayout;
    v->addWidget(libelle::enveloppe(enTexte::champ(r, "nom_abonne").isEmpty()
                                        ? QStringLiteral("Abonné")
                                        : enTexte::champ(r, "nom_abonne"),
                                    ligne));
    // An empty date means the member never came; otherwise the text is shown as it was read,
    // without reformatting.
    const QString derniere = enTexte::champ(r, "derniere_visite");
    auto* sous = libelle::enveloppe(
        derniere.isEmpty() ? QStringLiteral("Jamais venu") : QStringLiteral("Dernière venue : ") + derniere,
        ligne, "discret");
    sous->setObjectName(QStringLiteral("derniereVenue"));
    v->addWidget(sous);
    l->addLayout(v, 1);
    auto* relance =
        bouton::outil(QStringLiteral("🔔"), QStringLiteral("Relancer"), ligne, QStringLiteral("relancer"));
    relance->setAccessibleName(QStringLiteral("Relancer"));
    connect(relance, &QToolButton::clicked, this, [self, r] {
      if (self) self->relancer(r);
    });
    l->addWidget(relance);
    _corpsSections[2]->addWidget(ligne);
  }
  // Takings per currency.
  const QList<tableauSalle::RevenuDevise> revenus = tableauSalle::revenusParDevise(c.revenus);
  if (revenus.isEmpty())
    _corpsSections[3]->addWidget(
        libelle::enveloppe(QStringLiteral("Aucun encaissement sur la période."), p, "discret"));
  for (const tableauSalle::RevenuDevise& d : revenus) {
    // One block for each currency, because amounts in different currencies cannot be added
    // together.
    auto* bloc = new QWidget(p);
    bloc->setObjectName(QStringLiteral("devise_") + d.devise);
    auto* l = disposition::colonne(bloc, {0, 0, 0, 6});
    auto* code = libelle::enveloppe(d.devise, bloc);
    // This bold font serves twice: for the currency's code, and for the total line through the
    // lambda below, which captures it by reference.
    QFont f = code->font();
    f.setBold(true);
    code->setFont(f);
    l->addWidget(code);
    // Adds one line to the block, label on the left and amount on the right. It captures by
    // reference and is used only within this turn of the loop.
    const auto ligne = [&](const QString& libelle, double v, bool gras, const char* nom) {
      auto* h = new QHBoxLayout;
      // The parameter has the same name as the namespace, yet this compiles: a name followed by ::
      // is looked up among namespaces and types only, so the parameter is ignored there.
      auto* a = libelle::enveloppe(libelle, bloc);
      auto* b = libelle::enveloppe(montants::formatMontant(v, d.devise), bloc);
      b->setObjectName(QString::fromLatin1(nom));
      b->setAlignment(Qt::AlignRight);
      if (gras) {
        a->setFont(f);
        b->setFont(f);
      }
      h->addWidget(a, 1);
      h->addWidget(b);
      l->addLayout(h);
    };
    ligne(QStringLiteral("Accès salle"), d.acces, false, "acces");
    ligne(QStringLiteral("Coaching"), d.coaching, false, "coaching");
    auto* filet = new QFrame(bloc);
    filet->setFrameShape(QFrame::HLine);
    l->addWidget(filet);
    // The total is worked out here from the two lines above it: 50 for access and 20 for coaching
    // give 70.
    ligne(QStringLiteral("Total"), d.acces + d.coaching, true, "total");
    _corpsSections[3]->addWidget(bloc);
  }
}

void DashboardSalleSportScreen::relancer(const Row& r) {
  const QString tel = enTexte::champ(r, "telephone");
  const QString nom =
      enTexte::champ(r, "nom_abonne").isEmpty() ? QStringLiteral("Abonné") : enTexte::champ(r, "nom_abonne");
  // Nothing is sent: the message says whom to call.
  Avis::info(tel.isEmpty() ? QStringLiteral("Aucun numéro pour cet abonné.")
                           : QStringLiteral("Relancer ") + nom + QStringLiteral(" au ") + tel,
             3000, window());
}

// Serves both date buttons: `debut` selects the title, the date offered at opening and the bound
// that is replaced, while the other bound is left alone.
QCoro::Task<> DashboardSalleSportScreen::_pickDate(bool debut) {
  QPointer<DashboardSalleSportScreen> self(this);
  const std::optional<QDate> d =
      co_await dialogueDate::choisir(this, debut ? QStringLiteral("Du") : QStringLiteral("Au"),
                                     debut ? _debut : _fin, QDate(2020, 1, 1), QDate(2100, 1, 1));
  // Leaves without reloading when no date was chosen, or when the page was destroyed while the
  // dialog was open.
  if (!self || !d) co_return;
  if (debut)
    _debut = *d;
  else
    _fin = *d;
  // No redraw is needed before this: _loadAll draws the new date before it starts reading.
  co_await _loadAll();
}

QCoro::Task<> DashboardSalleSportScreen::_pickSuccursale() {
  QPointer<DashboardSalleSportScreen> self(this);
  const std::optional<SuccursaleChoisie> choix =
      co_await montrerChoixSuccursale(this, &DatabaseService::instance(), _c.idm, _c.enLigne);
  if (!self || !choix) co_return;
  // Must precede the load, which takes the branch from _idSuc.
  setSuccursale(choix->id, choix->nom);
  co_await _loadAll();
}

// The parameters are taken by value because the coroutine outlives the call that started it;
// references to the caller's strings could dangle after the first wait.
QCoro::Task<> DashboardSalleSportScreen::_go(QString page, QVariantMap args) {
  QPointer<DashboardSalleSportScreen> self(this);
  co_await attentePage::pousserEtAttendre(Navigateur::de(this), page, args);
  // The figures are read again because the page just visited may have changed them, provided this
  // one still exists after the wait.
  if (self) co_await _loadAll();
}

// The menu reports only the key of the chosen entry; _onMenu turns it into an action.
QMenu* DashboardSalleSportScreen::ouvrirMenu() {
  return menuAccueil::ouvrir(
      this, _menu,
      {.nom = QStringLiteral("menuSalleOuvert"),
       .entrees = dashboardSalleSportScreen::entrees(),
       .admin = _c.admin()},
      [this](const QString& cle) { lancerTache(_onMenu(cle), dashboardSalleSportScreen::kTache); });
}

// Tries the cases in order: keys that menuAccueil handles itself, then the two special entries,
// then the page named in the table. The key is taken by value since the menu's callback only lends
// a reference to it.
QCoro::Task<> DashboardSalleSportScreen::_onMenu(QString cle) {
  if (menuAccueil::commune(this, cle)) co_return;
  if (cle == QLatin1String("logo")) {
    co_await checkAndDownloadLogo(this);
  } else if (cle == QLatin1String("coaching")) {
    // Opens the members' page with coachingOnly set, which the plain lookup below could not do: it
    // yields a page name and no arguments.
    co_await _go(QStringLiteral("AbonnesSalleScreen"), dashboardSalleSportScreen::argumentsCoaching());
  } else {
    // An empty name means there is nothing to open, and the choice is then ignored without a
    // message.
    const QString page = menuAccueil::page(dashboardSalleSportScreen::entrees(), cle, _c.admin());
    if (!page.isEmpty()) co_await _go(page);
  }
}
