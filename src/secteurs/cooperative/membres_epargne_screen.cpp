/*
 * Shows a cooperative's savings members as cards in a paged, searchable list, and lets the user
 * add, edit and delete them, exchange them with a server and manage their photos. The state object
 * holds the loaded rows, the rows on display, the page numbers and a count of running loads. Its
 * methods change that data and then emit `change`, which makes the widget redraw itself from the
 * state. Work that waits runs as coroutines started with `lancerTache`. After a wait, code that
 * still needs the screen or the state first checks a guarded pointer, since the user may have left
 * meanwhile. Writes to the members go through `MembresService` and `photos_membres`, followed by a
 * refresh that brings the new rows back.
 */
#include "secteurs/cooperative/membres_epargne_screen.h"

#include <QDebug>
#include <QDialog>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QShortcut>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>
#include <functional>

#include "clients/feuilles_clients.h"
#include "core/database_service.h"
#include "core/en_texte.h"
#include "core/erreur.h"
#include "core/preferences_store.h"
#include "core/taches.h"
#include "documents/icones_documents.h"
#include "secteurs/cooperative/echange_membres.h"
#include "secteurs/cooperative/feuille_membre.h"
#include "secteurs/cooperative/membres_service.h"
#include "secteurs/cooperative/photo_membre_dialogues.h"
#include "secteurs/cooperative/photos_membres.h"
#include "ui/anneau.h"
#include "ui/avis.h"
#include "ui/bouton.h"
#include "ui/bouton_ajouter.h"
#include "ui/cadre_registre.h"
#include "ui/carte_touchable.h"
#include "ui/clavier.h"
#include "ui/defilement.h"
#include "ui/dialogue_date.h"
#include "ui/disposition.h"
#include "ui/images.h"
#include "ui/libelle.h"
#include "ui/navigateur.h"
#include "ui/police.h"
#include "ui/saisie.h"
#include "ui/suivi_reception.h"
#include "ui/surface.h"
#include "ui/theme.h"

namespace membresEpargneScreen {
namespace {
constexpr int kDuree = 4000;
constexpr int kDiametreAvatar = 56;

// The parts come in the order nom, postnom, prenom. The card title, the photo viewer and the
// arguments of the operations screen all use this same text.
QString nomComplet(const Row& m) {
  return QStringList{enTexte::champ(m, "nom"), enTexte::champ(m, "postnom"), enTexte::champ(m, "prenom")}
      .join(QLatin1Char(' '));
}

QString messageErreur(const std::exception& e) { return texteErreur(e); }

// The menu's exchanges; `sortie` receives the text the register shows.
QCoro::Task<> echange(QString valeur, QString& sortie) {
  // The two photo exchanges leave `sortie` untouched, so the caller has no text to show for them.
  // The last branch takes whatever value is left: "Exporter" lands there, and so would a new menu
  // value without a branch of its own. `sortie` is a reference held across a wait, so the caller
  // must keep its string alive until this task ends.
  if (valeur == QLatin1String("ImporterPhoto"))
    co_await echange_membres::importImagesFromServer();
  else if (valeur == QLatin1String("ExporterPhoto"))
    co_await echange_membres::exportImagesToServer();
  else if (valeur == QLatin1String("Importer"))
    sortie = co_await echange_membres::recevoirMembresEpargne();
  else
    sortie = co_await echange_membres::envoiMembresEpargne();
}

// Sends the single member named by `iu`. The result goes out through `sortie` because
// `sousChargement` accepts only tasks that return nothing.
QCoro::Task<> envoiUn(QString iu, QString& sortie) {
  sortie = co_await echange_membres::envoiMembresEpargne(iu);
}
}  // namespace
}  // namespace membresEpargneScreen

// ---- state ----

Row MembresEpargneScreenState::succursaleParDefaut() const {
  // Finds the branch stored in the preferences among those already loaded. An empty row comes back
  // when none matches, or when the branches have not been loaded.
  const QString suc = PreferencesStore::instance().texte(QStringLiteral("idsuc"));
  for (const Row& s : _succursales)
    if (enTexte::champ(s, "id_suc") == suc) return s;
  return {};
}

// A count rather than a flag, because loads overlap: with a refresh and an exchange both running
// it stands at 2, and the veil stays until both have ended. It never goes below zero. The signal
// is sent on each call, and the loading methods rely on it to get their new rows drawn, so rows
// must be stored before the count is lowered.
void MembresEpargneScreenState::setEnCours(int delta) {
  _enCours = std::max(0, _enCours + delta);
  Q_EMIT change();
}

// Runs any task under the loading veil. A failure still reaches the caller, but only after the
// count has been lowered; otherwise one failed exchange would leave the veil up for good.
QCoro::Task<> MembresEpargneScreenState::sousChargement(QCoro::Task<> tache) {
  QPointer<MembresEpargneScreenState> self(this);
  setEnCours(1);
  std::exception_ptr erreur;
  try {
    co_await std::move(tache);
  } catch (...) {
    // Kept as an `exception_ptr` so that success and failure share the same lowering of the count
    // below.
    erreur = std::current_exception();
  }
  // The state may have been destroyed during the wait. The exception is a local of the coroutine,
  // so it can still be thrown again without the state.
  if (self) setEnCours(-1);
  if (erreur) std::rethrow_exception(erreur);
}

// Reads the current page and replaces both the loaded rows and the displayed ones. Failures are
// logged and not passed on: the previous rows stay, and callers that await this method continue
// normally.
QCoro::Task<> MembresEpargneScreenState::refreshMembres() {
  QPointer<MembresEpargneScreenState> self(this);
  _secteur = PreferencesStore::instance().texte(QStringLiteral("secteur"));
  // Only the latest request's rows are shown; a search started since keeps its result.
  const int generation = ++_generation;
  // This emits `change` before the read, so the veil appears while the old cards are still in
  // place.
  setEnCours(1);
  try {
    MembresService::Page p = co_await MembresService::refreshMembres(_pageCourante);
    if (!self) co_return;
    // An answer that is no longer the latest is dropped whole, totals included. For example, if
    // request 4 is waiting when request 5 starts, `_generation` is 5, and the rows of request 4
    // are ignored whichever of the two ends first.
    if (generation == _generation) {
      _total = p.total;
      _nombrePages = p.pages;
      _chargees = std::move(p.lignes);
      _affichees = _chargees;
    }
  } catch (const std::exception& e) {
    qWarning().noquote() << QStringLiteral("Erreur refresh: ") + membresEpargneScreen::messageErreur(e);
  }
  // Reached after a success, a dropped answer or a logged failure alike, so each increment above
  // has its decrement. The signal it sends is what draws the new rows.
  if (self) setEnCours(-1);
}

// Appends the following page to the list, where `refreshMembres` replaces the rows. It does
// nothing once the last page is loaded.
QCoro::Task<> MembresEpargneScreenState::_loadNextPage() {
  // One load at a time: a second scroll-end would append the same page again.
  if (_suiteEnCours || _pageCourante >= _nombrePages) co_return;
  // Raised before the first suspension, so that a second call arriving during the wait finds it
  // set and returns.
  _suiteEnCours = true;
  setEnCours(1);
  // The list shows its progress row before the read.
  if (!co_await attendreTantQueVit(this, std::chrono::milliseconds(0))) co_return;
  try {
    // The service receives the number of the page already loaded, and the counter moves only after
    // the read has succeeded. A read that throws leaves page and rows as they were, and the next
    // scroll-end tries the same page again.
    const Rows suite = MembresService::loadNextPage(_pageCourante);
    ++_pageCourante;
    _chargees += suite;
    _affichees += suite;
  } catch (const std::exception& e) {
    qWarning().noquote() << QStringLiteral("Erreur chargement page: ") +
                                membresEpargneScreen::messageErreur(e);
  }
  // Lowered before the signal, because the redraw runs inside `setEnCours` and may bring the
  // scroll bar to its end again.
  _suiteEnCours = false;
  setEnCours(-1);
}

// Called at each change of the search field. An empty text puts the loaded rows back without a
// query. When a query fails, the rows on display stay. Raising `_generation` in both cases makes a
// refresh still under way drop its answer.
void MembresEpargneScreenState::searchMembres(const QString& texte) {
  ++_generation;
  if (texte.isEmpty()) {
    _affichees = _chargees;
  } else {
    try {
      _affichees = MembresService::searchMembres(texte);
    } catch (const std::exception& e) {
      qWarning().noquote() << QStringLiteral("Erreur recherche: ") + membresEpargneScreen::messageErreur(e);
    }
  }
  Q_EMIT change();
}

// Jumps to a page. The rows read for it replace those gathered by scrolling, and later scrolling
// continues from this page. The number is not checked here: the page buttons supply values from 1
// to the page count.
void MembresEpargneScreenState::allerPage(int page) {
  _pageCourante = page;
  lancerTache(refreshMembres(), QStringLiteral("Membres"));
}

// Fills the list used by the member sheets and by `argumentsOperations`. If the query fails, the
// list stays as it was and the screen still opens.
void MembresEpargneScreenState::_loadSuccursales() {
  try {
    _succursales =
        DatabaseService::instance().rawQuery(QStringLiteral("SELECT * FROM succursal WHERE idm=?"),
                                             {PreferencesStore::instance().texte(QStringLiteral("idm"))});
  } catch (const std::exception& e) {
    qWarning().noquote() << QStringLiteral("Erreur chargement succursales: ") +
                                membresEpargneScreen::messageErreur(e);
  }
}

// Writes the number of operations of the current branch to the log and nowhere on the screen.
// Without both identifiers in the preferences there is nothing to count.
void MembresEpargneScreenState::compterOperations() {
  const QString idm = PreferencesStore::instance().texte(QStringLiteral("idm"));
  const QString suc = PreferencesStore::instance().texte(QStringLiteral("idsuc"));
  if (idm.isEmpty() || suc.isEmpty()) return;
  try {
    const Rows n = DatabaseService::instance().rawQuery(
        QStringLiteral("SELECT COUNT(*) AS n FROM operations WHERE idm=? AND id_suc=?"), {idm, suc});
    qInfo().noquote() << QStringLiteral("📊 Total des opérations: ") +
                             (n.isEmpty() ? QStringLiteral("0") : enTexte::champ(n.first(), "n"));
  } catch (const std::exception& e) {
    qWarning().noquote() << QStringLiteral("Erreur comptage opérations: ") +
                                membresEpargneScreen::messageErreur(e);
  }
}

// Gives the first and last page number to show, at most two on each side of the current one. Of 10
// pages, page 5 gives 3 to 7, page 1 gives 1 to 3 and page 10 gives 8 to 10. With no page at all,
// page 1 gives 1 to 1: the inner `max` calls keep each lower bound at or below its upper bound,
// which `std::clamp` requires.
std::pair<int, int> MembresEpargneScreenState::pagesVisibles(int courante, int nombre) {
  const int premiere = std::clamp(courante - 2, 1, std::max(nombre, 1));
  const int derniere = std::clamp(courante + 2, premiere, std::max(nombre, premiere));
  return {premiere, derniere};
}

// Builds what the operations screen receives. The branch name is looked up in the loaded list and
// stays empty when the member has no branch or an unknown one. `_secteur` is the value read at the
// latest refresh.
QVariantMap MembresEpargneScreenState::argumentsOperations(const Row& m) const {
  QString succursale;
  const QString suc = enTexte::champ(m, "id_suc");
  if (!suc.isEmpty())
    for (const Row& s : _succursales)
      if (enTexte::champ(s, "id_suc") == suc) {
        succursale = enTexte::champ(s, "nom_succursal");
        break;
      }
  return {{QStringLiteral("iu"), enTexte::champ(m, "iu")},
          {QStringLiteral("telephone"), enTexte::champ(m, "telephone")},
          {QStringLiteral("nom"), membresEpargneScreen::nomComplet(m)},
          {QStringLiteral("type_membre"), enTexte::champ(m, "type_membre")},
          {QStringLiteral("secteur"), _secteur},
          {QStringLiteral("id_suc"), suc},
          {QStringLiteral("nom_succursal"), succursale}};
}

// ---- screen ----

MembresEpargneScreen::MembresEpargneScreen(QWidget* parent)
    : QWidget(parent), _etat(new MembresEpargneScreenState(this)) {
  setObjectName(QStringLiteral("MembresEpargneScreen"));
  auto* racine = disposition::colonne(this, {}, 0);
  racine->addWidget(_buildAppBar());

  // Page 0 is the list and page 1 the "Aucun membre trouvé" view; `dessiner` selects them by
  // index, so the order of the `addWidget` calls matters.
  _corps = new QStackedWidget(this);
  _defile = defilement::zone(_corps, QStringLiteral("defilement"));
  auto* porteur = surface::fond(_defile, "transparent");
  auto* lp = disposition::colonne(porteur, {16, 12, 16, 12}, 10);
  _cartes = disposition::colonne(10);
  lp->addLayout(_cartes);
  // The foot of the list has three pages that `majFin` selects by index: 0 a blank space, 1 the
  // progress ring, 2 the "Charger plus" button.
  _fin = new QStackedWidget(porteur);
  _fin->setObjectName(QStringLiteral("finDeListe"));
  auto* blanc = new QWidget(_fin);
  blanc->setObjectName(QStringLiteral("espaceFin"));
  blanc->setFixedHeight(80);
  _fin->addWidget(blanc);
  auto* attente = new QWidget(_fin);
  auto* la = new QVBoxLayout(attente);
  auto* anneauFin = new Anneau(28, attente);
  anneauFin->setObjectName(QStringLiteral("chargementSuite"));
  la->addWidget(anneauFin, 0, Qt::AlignCenter);
  _fin->addWidget(attente);
  auto* plus = new QWidget(_fin);
  auto* lplus = disposition::colonne(plus, {0, 4, 0, 72});
  auto* chargerPlus =
      bouton::simple(QStringLiteral("Charger plus"), plus, "secondaire", QStringLiteral("chargerPlus"));
  connect(chargerPlus, &QPushButton::clicked, this,
          [this] { lancerTache(_etat->_loadNextPage(), QStringLiteral("Membres")); });
  lplus->addWidget(chargerPlus, 0, Qt::AlignHCenter);
  _fin->addWidget(plus);
  // One height for the three pages, so that switching between them does not change the length of
  // the list under the scroll bar.
  _fin->setFixedHeight(120);
  lp->addWidget(_fin);
  lp->addStretch(1);
  _defile->setWidget(porteur);
  _corps->addWidget(_defile);

  auto* vide = new QWidget(_corps);
  vide->setObjectName(QStringLiteral("aucunMembre"));
  auto* lv = new QVBoxLayout(vide);
  lv->addStretch(1);
  auto* icone = new QLabel(vide);
  icone->setPixmap(photoMembre::personneGrise(120));
  lv->addWidget(icone, 0, Qt::AlignHCenter);
  auto* texteVide = libelle::simple(QStringLiteral("Aucun membre trouvé"), vide, "discret");
  QFont fv = texteVide->font();
  fv.setPointSizeF(fv.pointSizeF() * 1.2);
  texteVide->setFont(fv);
  lv->addWidget(texteVide, 0, Qt::AlignHCenter);
  lv->addStretch(2);
  _corps->addWidget(vide);
  racine->addWidget(_corps, 1);

  _pages = new QWidget(this);
  _pages->setObjectName(QStringLiteral("barrePages"));
  _barrePages = disposition::ligne(_pages, {8, 6, 8, 10}, 6);
  racine->addWidget(_pages);

  // The veil belongs to no layout, which lets it cover the list. The price is that its geometry
  // must be copied from `_corps` by hand, in `resizeEvent` and in `dessiner`. The selector by
  // object name keeps the dark background off the ring inside it.
  _voile = new QWidget(this);
  _voile->setObjectName(QStringLiteral("voileChargement"));
  _voile->setAttribute(Qt::WA_StyledBackground);
  _voile->setStyleSheet(QStringLiteral("QWidget#voileChargement { background: rgba(0, 0, 0, 77); }"));
  auto* lvoile = new QVBoxLayout(_voile);
  auto* anneau = new Anneau(40, _voile);
  anneau->setCouleur(theme::kBleuMarque);
  lvoile->addWidget(anneau, 0, Qt::AlignCenter);
  _voile->hide();

  _ajouter = creerBoutonAjouter(this, QStringLiteral("Ajouter un Membre"));
  connect(_ajouter, &QPushButton::clicked, this, &MembresEpargneScreen::showAddBottomSheet);

  // A list shorter than the view has a maximum of 0, and the test on `v > 0` keeps that from
  // counting as a scroll-end. The "Charger plus" button serves that case.
  connect(_defile->verticalScrollBar(), &QScrollBar::valueChanged, this, [this](int v) {
    if (v > 0 && v == _defile->verticalScrollBar()->maximum()) finDeDefilement();
  });
  // Must come after the widgets are built and before the first refresh. The refresh emits `change`
  // before its first wait, so `dessiner` already runs during the constructor and uses the cards,
  // the veil, the page bar and the add button.
  connect(_etat, &MembresEpargneScreenState::change, this, &MembresEpargneScreen::dessiner);

  // The state is passed as a parameter and not captured: the parameter is copied into the
  // coroutine, while captures would disappear with the temporary lambda at the end of this
  // statement. The count of operations waits for the refresh and is skipped if the state has gone.
  lancerTache(
      [](QPointer<MembresEpargneScreenState> e) -> QCoro::Task<> {
        co_await e->refreshMembres();
        if (e) e->compterOperations();
      }(_etat),
      QStringLiteral("Membres"));
  _etat->_loadSuccursales();
  try {
    // Only the call matters here, its result is not used. A failure is logged and the screen opens
    // all the same.
    photos_membres::dossierPhotos();
  } catch (const std::exception& e) {
    qWarning().noquote() << membresEpargneScreen::messageErreur(e);
  }
  clavier::retour(this, [this] { Navigateur::de(this)->replace(QStringLiteral("DashboardPage")); });
  // The desktop's pull-to-refresh.
  connect(new QShortcut(QKeySequence::Refresh, this), &QShortcut::activated, this,
          [this] { lancerTache(_etat->refreshMembres(), QStringLiteral("Membres")); });
  // Members added on another device, or online, arrive with the pulls.
  suiviReception::suivre(this, {QStringLiteral("membres_epargne")},
                         [this] { return _etat->refreshMembres(); });
  dessiner();
}

MembresEpargneScreen::~MembresEpargneScreen() = default;

QFrame* MembresEpargneScreen::_buildAppBar() {
  auto* b = surface::cadre(this, "barre", QStringLiteral("barreTitre"));
  b->setMinimumHeight(60);
  auto* lb = disposition::ligne(b, {8, 6, 8, 6});
  // Page 0 is the normal title bar, page 1 the search bar. `_toggleSearch` tells which way to go
  // from this index.
  _titre = new QStackedWidget(b);
  lb->addWidget(_titre, 1);

  auto* normal = new QWidget(_titre);
  auto* ln = disposition::ligne(normal, {});
  auto* retour =
      bouton::outil(QStringLiteral("←"), QStringLiteral("Retour"), normal, QStringLiteral("retour"));
  connect(retour, &QToolButton::clicked, this,
          [this] { Navigateur::de(this)->replace(QStringLiteral("DashboardPage")); });
  ln->addWidget(retour);
  auto* textes = disposition::colonne(0);
  auto* titre = libelle::simple(QStringLiteral("Membres"), normal);
  QFont ft = titre->font();
  ft.setBold(true);
  ft.setPointSizeF(ft.pointSizeF() * 1.3);
  titre->setFont(ft);
  textes->addWidget(titre);
  _compte = libelle::simple(QString(), normal);
  _compte->setObjectName(QStringLiteral("compteMembres"));
  QFont fc = _compte->font();
  fc.setPointSizeF(fc.pointSizeF() * 0.85);
  _compte->setFont(fc);
  _compte->setStyleSheet(QStringLiteral("color: #D0D4DC;"));
  textes->addWidget(_compte);
  ln->addLayout(textes, 1);
  auto* chercher = new QToolButton(normal);
  chercher->setObjectName(QStringLiteral("rechercher"));
  chercher->setIcon(iconeDocumentBlanche(IconeDocument::recherche));
  chercher->setToolTip(QStringLiteral("Rechercher"));
  connect(chercher, &QToolButton::clicked, this, &MembresEpargneScreen::_toggleSearch);
  ln->addWidget(chercher);
  ln->addWidget(new ImageTheme(QStringLiteral("assets/images/logomeruva.png"), QSize(34, 30), normal));
  auto* bouton =
      bouton::outil(QStringLiteral("⋮"), QStringLiteral("Menu"), normal, QStringLiteral("menuEcran"));
  bouton->setPopupMode(QToolButton::InstantPopup);
  auto* menu = new QMenu(bouton);
  menu->setObjectName(QStringLiteral("menuEchanges"));
  for (const auto& [texte, valeur] :
       {std::pair{"Importer les photos des membres", "ImporterPhoto"},
        std::pair{"Exporter les photos de membres", "ExporterPhoto"},
        std::pair{"Importer les membres", "Importer"}, std::pair{"Exporter les membres", "Exporter"}}) {
    // The value serves both as the action's object name and as the key that `echange` tests. That
    // method relies on its spelling: the ending "Photo" silences the messages and the beginning
    // "Importer" asks for a refresh.
    QAction* a = menu->addAction(QString::fromUtf8(texte));
    a->setObjectName(QString::fromLatin1(valeur));
    const QString v = QString::fromLatin1(valeur);
    connect(a, &QAction::triggered, this, [this, v] { choisirMenu(v); });
  }
  bouton->setMenu(menu);
  ln->addWidget(bouton);
  _titre->addWidget(normal);

  auto* enRecherche = new QWidget(_titre);
  auto* lr = disposition::ligne(enRecherche, {});
  _recherche = saisie::champ(enRecherche, QStringLiteral("recherche"), QStringLiteral("Rechercher..."));
  _recherche->setMinimumHeight(36);
  _recherche->setStyleSheet(
      QStringLiteral("QLineEdit { background: transparent; color: white; border: none; "
                     "border-bottom: 1px solid white; }"));
  connect(_recherche, &QLineEdit::textChanged, _etat, &MembresEpargneScreenState::searchMembres);
  lr->addWidget(_recherche, 1);
  auto* fermer = bouton::outil(QStringLiteral("✕"), QStringLiteral("Fermer la recherche"), enRecherche,
                               QStringLiteral("fermerRecherche"));
  connect(fermer, &QToolButton::clicked, this, &MembresEpargneScreen::_toggleSearch);
  lr->addWidget(fermer);
  _titre->addWidget(enRecherche);
  return b;
}

// The add button and the veil are placed by hand at each resize. The order of the two `raise`
// calls counts: the veil goes above the list, then the button above the veil.
void MembresEpargneScreen::resizeEvent(QResizeEvent* e) {
  QWidget::resizeEvent(e);
  cadreRegistre::placerAjouter(_ajouter, this);
  _voile->setGeometry(_corps->geometry());
  _voile->raise();
  _ajouter->raise();
}

// Opening only shows the field and gives it the focus. Closing empties it and returns to the
// loaded rows.
void MembresEpargneScreen::_toggleSearch() {
  const bool entrer = _titre->currentIndex() == 0;
  _titre->setCurrentIndex(entrer ? 1 : 0);
  if (entrer) {
    _recherche->setFocus();
    return;
  }
  // Clearing would itself trigger a search through `textChanged`. With the signals blocked, the
  // explicit call below is the only one, and it also runs when the field was already empty.
  _recherche->blockSignals(true);
  _recherche->clear();
  _recherche->blockSignals(false);
  _etat->searchMembres({});
}

// Draws more of the rows already in memory, or else reads the next page. The first case adds cards
// below the existing ones without a `change` signal, which is why `majFin` is called directly.
void MembresEpargneScreen::finDeDefilement() {
  // A long search result is drawn a slice at a time, before any further page is read.
  if (_dessinees < _etat->affichees().size()) {
    dessinerCartes(_dessinees + kTrancheCartes);
    majFin();
  } else if (_etat->pageCourante() < _etat->nombrePages()) {
    lancerTache(_etat->_loadNextPage(), QStringLiteral("Membres"));
  }
}

// The blank foot is chosen while rows remain to be drawn, since scrolling brings them without a
// read, and also after the last page. Otherwise the ring shows during a load and the button when
// idle.
void MembresEpargneScreen::majFin() {
  const MembresEpargneScreenState& e = *_etat;
  const bool toutesDessinees = _dessinees >= e.affichees().size();
  _fin->setCurrentIndex(!toutesDessinees || e.pageCourante() >= e.nombrePages() ? 0 : e.chargement() ? 1 : 2);
}

// Continues from `_dessinees` up to `jusqua` or the end of the rows, whichever comes first. Cards
// already drawn are not touched, so `_dessinees` must always match the number of cards in the
// layout.
void MembresEpargneScreen::dessinerCartes(int jusqua) {
  const Rows& lignes = _etat->affichees();
  const int fin = std::min<int>(jusqua, int(lignes.size()));
  for (; _dessinees < fin; ++_dessinees) _cartes->addWidget(_buildMemberCard(lignes.at(_dessinees)));
}

// Rebuilds the whole view from the state at each `change`. If 40 cards were drawn and a reload
// brings 30 rows, all 30 are drawn; if it brings 200, at least 40 are. The count in the title is
// the total given by the last refresh, so a search does not alter it.
void MembresEpargneScreen::dessiner() {
  const MembresEpargneScreenState& e = *_etat;
  _compte->setText(QString::number(e.total()) + QStringLiteral(" enregistrés"));
  // As many cards as before, so the list keeps its place.
  const int voulues = std::max(kTrancheCartes, _dessinees);
  // The layout is emptied and the counter reset together; otherwise `dessinerCartes` would skip
  // the first rows.
  cadreRegistre::vider(_cartes);
  _dessinees = 0;
  dessinerCartes(voulues);
  majFin();
  // The empty view waits for the loads to finish, so that opening the screen does not announce
  // "Aucun membre trouvé" before the first answer.
  _corps->setCurrentIndex(e.affichees().isEmpty() && !e.chargement() ? 1 : 0);
  _voile->setGeometry(_corps->geometry());
  _voile->setVisible(e.chargement());
  if (e.chargement()) _voile->raise();
  _ajouter->raise();
  _buildPagination();
}

// Builds one card without a parent; adding it to the `_cartes` layout gives it one. The actions
// capture their own copy of the row, because a refresh replaces the rows while a menu or a
// dialogue opened from the card may still need them.
QWidget* MembresEpargneScreen::_buildMemberCard(const Row& m) {
  auto* c = new CarteTouchable([this, m] { ouvrirOperations(m); }, nullptr);
  c->setObjectName(QStringLiteral("carte") + enTexte::champ(m, "id"));
  c->setAccessibleName(membresEpargneScreen::nomComplet(m));
  auto* lc = disposition::ligne(c, {12, 10, 6, 10}, 12);
  auto* avatar = new ImageCliquable(
      photoMembre::avatarMembre(m, membresEpargneScreen::kDiametreAvatar), [this, m] { _showPhotoModal(m); },
      c);
  avatar->setObjectName(QStringLiteral("avatar"));
  avatar->setAccessibleName(QStringLiteral("Photo du membre"));
  lc->addWidget(avatar);
  auto* textes = disposition::colonne(2);
  auto* titre = libelle::simple(membresEpargneScreen::nomComplet(m), c);
  titre->setObjectName(QStringLiteral("nomMembre"));
  police::gras(titre);
  textes->addWidget(titre);
  textes->addWidget(libelle::simple(
      enTexte::champ(m, "civilite") + QStringLiteral(" • ") + enTexte::champ(m, "type_membre"), c,
      "discret"));
  textes->addWidget(libelle::simple(
      enTexte::champ(m, "telephone") + QStringLiteral(" • ") + enTexte::champ(m, "iu"), c, "discret"));
  lc->addLayout(textes, 1);
  auto* menu = bouton::outil(QStringLiteral("⋮"), QStringLiteral("Actions"), c, QStringLiteral("menuMembre"));
  menu->setPopupMode(QToolButton::InstantPopup);
  auto* m2 = new QMenu(menu);
  m2->setProperty("role", "suppression");
  QAction* modifier = m2->addAction(QStringLiteral("✏️  Modifier"));
  modifier->setObjectName(QStringLiteral("modifierMembre"));
  connect(modifier, &QAction::triggered, this, [this, m] { showEditBottomSheet(m); });
  QAction* supprimer = m2->addAction(QStringLiteral("🗑  Supprimer"));
  supprimer->setObjectName(QStringLiteral("supprimerMembre"));
  const qint64 id = m.value(QStringLiteral("id")).toLongLong();
  const QString nom = enTexte::champ(m, "nom") + QLatin1Char(' ') + enTexte::champ(m, "postnom");
  // Only the id and the name are kept: the first for the deletion, the second for the question put
  // to the user.
  connect(supprimer, &QAction::triggered, this,
          [this, id, nom] { lancerTache(deleteMember(id, nom), QStringLiteral("Membres")); });
  menu->setMenu(m2);
  lc->addWidget(menu, 0, Qt::AlignTop);
  return c;
}

// Rebuilds the page bar, hidden when there is one page or none. On page 5 of 10 it shows ‹ 3 4 5 6
// 7 ›; the arrows are left out on the first and last pages. A click leads through `allerPage` to
// `change` and back here, while the clicked button is still handling its signal.
void MembresEpargneScreen::_buildPagination() {
  while (QLayoutItem* it = _barrePages->takeAt(0)) {
    if (QWidget* w = it->widget()) {
      // Out of the tree at once, deleted once the click that may come from it is over.
      w->hide();
      w->setParent(nullptr);
      w->deleteLater();
    }
    // `takeAt` hands over the layout item, which must be deleted here. Deleting it does not delete
    // the widget, hence the separate `deleteLater`.
    delete it;
  }
  const int n = _etat->nombrePages();
  const int courante = _etat->pageCourante();
  _pages->setVisible(n > 1);
  if (n <= 1) return;
  const auto bouton = [this](const QString& texte, const QString& nom, int page, bool actif) {
    auto* b = bouton::simple(texte, _pages, {}, nom);
    b->setFixedSize(38, 38);
    b->setCheckable(true);
    b->setChecked(actif);
    b->setStyleSheet(
        actif ? QStringLiteral("QPushButton { background: %1; color: white; border-radius: 19px; "
                               "font-weight: bold; } QPushButton:focus { border: 2px solid %2; }")
                    .arg(theme::couleurs().accent.name(), theme::couleurs().anneau.name())
              : QStringLiteral("QPushButton { background: #E0E0E0; color: black; border-radius: 19px; "
                               "} QPushButton:focus { border: 2px solid %1; }")
                    .arg(theme::couleurs().anneau.name()));
    connect(b, &QPushButton::clicked, this, [this, page] { _etat->allerPage(page); });
    _barrePages->addWidget(b);
  };
  _barrePages->addStretch(1);
  if (courante > 1) bouton(QStringLiteral("‹"), QStringLiteral("pagePrecedente"), courante - 1, false);
  const auto [premiere, derniere] = MembresEpargneScreenState::pagesVisibles(courante, n);
  for (int p = premiere; p <= derniere; ++p)
    bouton(QString::number(p), QStringLiteral("page%1").arg(p), p, p == courante);
  if (courante < n) bouton(QStringLiteral("›"), QStringLiteral("pageSuivante"), courante + 1, false);
  _barrePages->addStretch(1);
}

void MembresEpargneScreen::ouvrirOperations(const Row& m) {
  Navigateur::de(this)->push(QStringLiteral("OperationsScreen"), _etat->argumentsOperations(m));
}

void MembresEpargneScreen::choisirMenu(const QString& valeur) {
  lancerTache(echange(valeur), QStringLiteral("Membres"));
}

// Runs a menu exchange under the veil, tells its result, then reloads after an import. `valeur` is
// taken by value so that it lives in the coroutine across the waits.
QCoro::Task<> MembresEpargneScreen::echange(QString valeur) {
  QPointer<MembresEpargneScreen> self(this);
  const bool photos = valeur.endsWith(QLatin1String("Photo"));
  QString message;
  bool echec = false;
  try {
    // `message` is filled by reference. It is a local of this coroutine, which waits for the
    // exchange, so it outlives the task that writes to it.
    co_await _etat->sousChargement(membresEpargneScreen::echange(valeur, message));
  } catch (const std::exception& e) {
    message = membresEpargneScreen::messageErreur(e);
    echec = true;
  }
  if (!self) co_return;
  // Photo exchanges say nothing: their failures are on the console.
  if (!photos) {
    if (echec)
      Avis::erreur(message, membresEpargneScreen::kDuree, window());
    else
      Avis::info(message, membresEpargneScreen::kDuree, window());
  }
  // Both "Importer" and "ImporterPhoto" pass this test, since new photos change the cards too. A
  // failed exchange or an export ends without a reload.
  if (!echec && valeur.startsWith(QLatin1String("Importer"))) co_await _etat->refreshMembres();
}

// Checks the role, asks for confirmation, deletes, then refreshes. The role must be exactly
// "Admin"; a missing preference reads as "no" and is refused before the question is asked.
QCoro::Task<> MembresEpargneScreen::deleteMember(qint64 id, QString nom) {
  QPointer<MembresEpargneScreen> self(this);
  if (PreferencesStore::instance().texte(QStringLiteral("role"), QStringLiteral("no")) !=
      QLatin1String("Admin")) {
    Avis::attention(QStringLiteral("Seul un administrateur peut supprimer des membres."),
                    membresEpargneScreen::kDuree, window());
    co_return;
  }
  const bool oui = co_await feuillesClients::confirmer(
      this, QStringLiteral("confirmationSuppression"), QStringLiteral("Confirmer la suppression"),
      QStringLiteral("Êtes-vous sûr de vouloir supprimer \"") + nom + QStringLiteral("\" ?"),
      QStringLiteral("Annuler"), QStringLiteral("Supprimer"), "danger");
  // The screen may have closed while the question was open, so the answer alone is not enough to
  // go on.
  if (!oui || !self) co_return;
  try {
    MembresService::supprimerMembre(id);
  } catch (const std::exception& e) {
    Avis::erreur(membresEpargneScreen::messageErreur(e), membresEpargneScreen::kDuree, window());
    co_return;
  }
  Avis::succes(QStringLiteral("Membre supprimé !"), membresEpargneScreen::kDuree, window());
  co_await _etat->refreshMembres();
}

// ---- forms ----

namespace membresEpargneScreen {
namespace {
// The sheet's write; false when refused, the refusal told.
bool ecrire(MembresEpargneScreen* ecran, FeuilleMembre* f, const std::function<void()>& ecrire) {
  // The button is disabled first so that a second click cannot save twice. After a success it
  // stays disabled, which matters in `_saveMember`, where the sheet remains open during the send.
  // Inside this function `ecrire` names the parameter, so the call below runs the given write and
  // is not a recursion.
  f->valider()->setEnabled(false);
  try {
    ecrire();
    return true;
  } catch (const std::exception& e) {
    Avis::erreur(membresEpargneScreen::messageErreur(e), kDuree, ecran->window());
    // A refused save keeps the sheet and what was typed, the empty fields marked.
    f->marquerRequisVides();
    f->valider()->setEnabled(true);
    return false;
  }
}

// Adds the member locally, refreshes the list, then sends that one member to the server. The order
// means a failed send loses nothing: the member is already recorded, the error is shown and the
// sheet closes as after a success.
QCoro::Task<> _saveMember(QPointer<MembresEpargneScreen> ecran, QPointer<FeuilleMembre> f) {
  if (!ecran || !f) co_return;
  QString iu;
  // The `iu` returned by the write identifies the member to send. A refusal has already been told
  // by `ecrire`, and the sheet stays open for correction.
  if (!ecrire(ecran, f, [&] { iu = MembresService::ajouterMembre(f->formulaire()); })) co_return;
  Avis::succes(QStringLiteral("Membre ajouté avec succès !"), kDuree, ecran->window());
  co_await ecran->etat().refreshMembres();
  if (!ecran) co_return;
  // The sheet stays open while the new member goes to the server.
  QString message;
  bool echec = false;
  try {
    co_await ecran->etat().sousChargement(envoiUn(iu, message));
  } catch (const std::exception& e) {
    message = membresEpargneScreen::messageErreur(e);
    echec = true;
  }
  if (!ecran) co_return;
  if (echec)
    Avis::erreur(message, kDuree, ecran->window());
  else
    Avis::info(message, kDuree, ecran->window());
  // The user may have closed the sheet during the send, so it is tested again.
  if (f) f->accept();
}

// Unlike `_saveMember`, this closes the sheet right after the write and makes no `envoiUn` call;
// the refresh runs with the sheet already closed.
QCoro::Task<> _updateMember(QPointer<MembresEpargneScreen> ecran, QPointer<FeuilleMembre> f) {
  if (!ecran || !f) co_return;
  if (!ecrire(ecran, f, [&] { MembresService::modifierMembre(f->idMembre(), f->formulaire()); })) co_return;
  Avis::succes(QStringLiteral("Membre modifié avec succès !"), kDuree, ecran->window());
  if (f) f->accept();
  co_await ecran->etat().refreshMembres();
}
}  // namespace
}  // namespace membresEpargneScreen

// Opens the sheet for a new member: no existing row is given, and the branch from the preferences
// is proposed. The click handler holds guarded pointers because the save it starts goes on after
// the click and may outlive the sheet or the screen.
void MembresEpargneScreen::showAddBottomSheet() {
  auto* f = new FeuilleMembre(this, _etat->succursales(), _etat->succursaleParDefaut(), nullptr);
  QPointer<MembresEpargneScreen> self(this);
  QPointer<FeuilleMembre> pf(f);
  connect(f->valider(), &QPushButton::clicked, this, [self, pf] {
    lancerTache(membresEpargneScreen::_saveMember(self, pf), QStringLiteral("Membres"));
  });
  f->montrer();
}

// The same sheet filled from an existing row, with no default branch. Its button leads to
// `_updateMember`.
void MembresEpargneScreen::showEditBottomSheet(const Row& membre) {
  auto* f = new FeuilleMembre(this, _etat->succursales(), {}, &membre);
  QPointer<MembresEpargneScreen> self(this);
  QPointer<FeuilleMembre> pf(f);
  connect(f->valider(), &QPushButton::clicked, this, [self, pf] {
    lancerTache(membresEpargneScreen::_updateMember(self, pf), QStringLiteral("Membres"));
  });
  f->montrer();
}

// ---- photos ----

void MembresEpargneScreen::_showPhotoModal(const Row& m) {
  auto* d = new QDialog(window());
  d->setObjectName(QStringLiteral("visionneusePhoto"));
  d->setWindowTitle(QStringLiteral("Photo du membre"));
  d->setAttribute(Qt::WA_DeleteOnClose);
  d->setStyleSheet(QStringLiteral("QDialog#visionneusePhoto { border-radius: 16px; }"));
  auto* col = disposition::colonne(d, {20, 18, 20, 18}, 14);
  auto* nom = libelle::simple(membresEpargneScreen::nomComplet(m), d);
  nom->setObjectName(QStringLiteral("nomVisionneuse"));
  QFont f = nom->font();
  f.setBold(true);
  f.setPointSizeF(f.pointSizeF() * 1.15);
  nom->setFont(f);
  nom->setAlignment(Qt::AlignCenter);
  col->addWidget(nom);
  // Nine tenths of the window, but at least 280: a window 1000 wide gives 900, one 300 wide gives
  // 280 instead of 270. The 40 taken off further down for the photo are the left and right margins
  // of 20. In the 900 case the photo must fit 860 by 300, so an 800 by 600 image becomes 400 by
  // 300.
  const int largeur = std::max(280, window()->width() * 9 / 10);
  auto* boite = new QLabel(d);
  boite->setObjectName(QStringLiteral("photoVisionneuse"));
  boite->setFixedHeight(300);
  boite->setAlignment(Qt::AlignCenter);
  boite->setProperty("role", "panneau");
  const QVariant nomImage = m.value(QStringLiteral("image_name"));
  const bool aPhoto = photos_membres::aPhoto(nomImage);
  QPixmap photo;
  // `load` reports an unreadable file by leaving the pixmap null, while an exception from building
  // the path is logged. Both end with the drawn person.
  if (aPhoto) {
    try {
      photo.load(photos_membres::cheminPhoto(nomImage));
    } catch (const std::exception& e) {
      qWarning().noquote() << QStringLiteral("Photo du membre non trouvée : ") + texteErreur(e);
    }
  }
  // A missing or unreadable file leaves the person drawn in its place.
  boite->setPixmap(
      photo.isNull() ? photoMembre::personneGrise(180)
                     : photo.scaled(QSize(largeur - 40, 300), Qt::KeepAspectRatio, Qt::SmoothTransformation));
  col->addWidget(boite);
  auto* boutons = new QHBoxLayout;
  boutons->addStretch(1);
  auto* modifier = new QPushButton(iconeDocument(IconeDocument::camera, [] { return QColor(Qt::white); }),
                                   QStringLiteral("Modifier"), d);
  modifier->setObjectName(QStringLiteral("modifierPhoto"));
  modifier->setProperty("role", "primaire");
  boutons->addWidget(modifier);
  QPointer<MembresEpargneScreen> self(this);
  // The viewer closes before the next dialogue opens. `WA_DeleteOnClose` deletes it only later,
  // through the event loop, so the rest of the handler can still use its captures.
  connect(modifier, &QPushButton::clicked, d, [d, self, m] {
    d->close();
    if (self) lancerTache(self->_pickImageForMember(m), QStringLiteral("Photo du membre"));
  });
  // This depends on the name recorded in the row and not on the file having loaded, so a photo
  // whose file is missing can still be removed from the member.
  if (aPhoto) {
    auto* supprimer =
        new QPushButton(iconeDocument(IconeDocument::poubelle, [] { return QColor(Qt::white); }),
                        QStringLiteral("Supprimer"), d);
    supprimer->setObjectName(QStringLiteral("supprimerPhoto"));
    supprimer->setProperty("role", "danger");
    boutons->addWidget(supprimer);
    connect(supprimer, &QPushButton::clicked, d, [d, self, m] {
      d->close();
      if (self) lancerTache(self->_confirmDeletePhoto(m), QStringLiteral("Photo du membre"));
    });
  }
  boutons->addStretch(1);
  col->addLayout(boutons);
  d->setFixedWidth(largeur);
  clavier::retour(d);
  // The dialogue is handed to `dialogueDate::attendre` and nothing is read from the wait: the
  // buttons start their own actions. As in the constructor, the pointer is a parameter so that the
  // coroutine keeps it.
  lancerTache([](QDialog* dialogue) -> QCoro::Task<> { co_await dialogueDate::attendre(dialogue); }(d),
              QStringLiteral("Photo du membre"));
}

// Replaces the member's photo with the chosen file. `m` is a copy kept by the coroutine, since the
// card it came from may be rebuilt while the choice is open. An empty path means that nothing was
// chosen and ends the task silently.
QCoro::Task<> MembresEpargneScreen::_pickImageForMember(Row m) {
  QPointer<MembresEpargneScreen> self(this);
  const QString choisi = co_await photoMembre::choisirSource(this);
  if (!self || choisi.isEmpty()) co_return;
  try {
    photos_membres::remplacerPhotoMembre(m.value(QStringLiteral("id")).toLongLong(), choisi);
  } catch (const std::exception& e) {
    // The member, its row and its old file stay as they were.
    qWarning().noquote() << membresEpargneScreen::messageErreur(e);
    co_return;
  }
  Avis::succes(QStringLiteral("Photo mise à jour"), membresEpargneScreen::kDuree, window());
  // The refresh rereads the row, and the card's avatar is built again from it.
  co_await _etat->refreshMembres();
}

// Asks before removing the photo. A failed removal is only logged, and the list is then not
// reloaded.
QCoro::Task<> MembresEpargneScreen::_confirmDeletePhoto(Row m) {
  QPointer<MembresEpargneScreen> self(this);
  const bool oui = co_await feuillesClients::confirmer(
      this, QStringLiteral("confirmationSuppressionPhoto"), QStringLiteral("Supprimer la photo"),
      QStringLiteral("Voulez-vous vraiment supprimer cette photo ?"), QStringLiteral("Annuler"),
      QStringLiteral("Supprimer"), "danger");
  // After the wait, three conditions must hold: the user agreed, the screen still exists and the
  // row names a photo.
  if (!oui || !self || !photos_membres::aPhoto(m.value(QStringLiteral("image_name")))) co_return;
  try {
    photos_membres::supprimerPhotoMembre(m.value(QStringLiteral("id")).toLongLong());
  } catch (const std::exception& e) {
    qWarning().noquote() << membresEpargneScreen::messageErreur(e);
    co_return;
  }
  Avis::succes(QStringLiteral("Photo supprimée"), membresEpargneScreen::kDuree, window());
  co_await _etat->refreshMembres();
}
