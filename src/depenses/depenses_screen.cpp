/*
 * Runs the expenses screen: it loads the rows of a period and a branch, filters them in memory and
 * gives the result to one list model. A change of period or branch ends in fetchDepenses, which
 * numbers each load so that only the latest fills the list. The constructor builds the widgets,
 * then starts demarrer, which fills the menu, waits for the payment modes and makes the first
 * load. Coroutines keep a QPointer to the screen and test it after a wait before using members
 * again, since the screen may be gone by then.
 */
#include "depenses/depenses_screen.h"

#include <QDebug>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QPushButton>
#include <QResizeEvent>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include "core/database_service.h"
#include "core/en_texte.h"
#include "core/erreur.h"
#include "core/formats_date.h"
#include "core/horloge.h"
#include "core/lecteur_nombre.h"
#include "core/montants.h"
#include "core/taches.h"
#include "depenses/ajout_depense_sheet.h"
#include "depenses/bon_caisse.h"
#include "depenses/depense_ligne.h"
#include "depenses/ecran_depenses_commun.h"
#include "depenses/elements_depenses.h"
#include "depenses/retrait_screen.h"
#include "tresorerie/payment_mode_service.h"
#include "ui/attente_page.h"
#include "ui/bouton.h"
#include "ui/bouton_ajouter.h"
#include "ui/choix_succursale.h"
#include "ui/dialogue_date.h"
#include "ui/icone_calendrier.h"
#include "ui/modele_lignes.h"
#include "ui/navigateur.h"
#include "ui/suivi_reception.h"
#include "ui/theme.h"

namespace ed = elementsDepenses;
namespace edc = ecranDepenses;

namespace depensesScreen {
namespace {
struct EntreeMenu {
  const char* texte;
  bool adminSeul;
};
// The labels are also the keys: demarrer compares the text to choose the action, so a label
// changed here must change there too. A label it does not recognise opens the report, which is how
// the last entry works.
constexpr EntreeMenu kMenu[] = {{"Importer les dépenses", false}, {"Exporter les dépenses", false},
                                {"Choisir une succursale", true}, {"Budget des dépenses", true},
                                {"Catégories de dépenses", true}, {"Rapport des Dépenses", false}};
}  // namespace
}  // namespace depensesScreen

DepensesScreen::DepensesScreen(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("DepensesScreen"));
  const QDate j = horloge::maintenant().date();
  // _cleRapide still holds its initial "month" here, so the screen opens on the range
  // periodeRapide gives for that key.
  std::tie(_debut, _fin) = depensesService::periodeRapide(_cleRapide, j);
  _ctx = ContexteDepenses::lire();
  _sucId = _ctx.idsuc;
  _sucNom = _ctx.nomSuccursale;

  QVBoxLayout* racine =
      edc::entete(this, QStringLiteral("Dépenses"), &_sousTitre, &_menu, QStringLiteral("menuDepenses"));
  QVBoxLayout* col = edc::corps(racine, 12);
  QWidget* corps = col->parentWidget();
  _champRecherche = edc::champRecherche(corps);
  connect(_champRecherche, &QLineEdit::textChanged, this, &DepensesScreen::setRecherche);
  col->addWidget(_champRecherche);

  // The kit's drawn calendar, not an emoji: the emoji's font, looked for among the system's fonts on
  // its first use in each font, held the screen's opening past its goal.
  _periode = new QPushButton(iconeCalendrier::plage(), QString(), corps);
  _periode->setObjectName(QStringLiteral("periode"));
  _periode->setProperty("role", "secondaire");
  connect(_periode, &QPushButton::clicked, this,
          [this] { lancerTache(_pickDepRange(), QStringLiteral("Période")); });
  col->addWidget(_periode);

  auto* puces = new QHBoxLayout;
  // The first text of each pair is the key given to periodeRapide and the end of the button's
  // object name, by which majPeriode finds the chip to check: "week" gives "puce_week".
  const QPair<const char*, const char*> cles[] = {
      {"today", "Aujourd'hui"}, {"week", "Semaine"}, {"month", "Mois"}, {"year", "Année"}};
  for (const auto& c : cles) {
    auto* b = bouton::simple(QString::fromUtf8(c.second), corps, "puce",
                             QStringLiteral("puce_") + QLatin1String(c.first));
    // A click on the chip already active would uncheck it; majPeriode, reached through
    // _applyDepQuick, sets it back.
    b->setCheckable(true);
    const QString cle = QLatin1String(c.first);
    connect(b, &QPushButton::clicked, this, [this, cle] { _applyDepQuick(cle); });
    puces->addWidget(b);
    _puces << b;
  }
  puces->addStretch();
  col->addLayout(puces);

  _pile = new QStackedWidget(corps);
  // The withdrawal's card is the expense's: drawn by the view, no widget per row.
  _modele = new ModeleLignes(
      QStringLiteral("id"), [](const Row& r, int, int role) { return donneesCarte(r, role); }, this);
  _vue = RetraitsDelegue::liste(
      _pile, QStringLiteral("listeDepenses"), _modele,
      [this](qint64 id, bool parGlissement) {
        lancerTache(confirmerSuppression(id, parGlissement), QStringLiteral("Suppression"));
      },
      [this](int rang) { lancerTache(imprimer(_modele->ligne(rang)), QStringLiteral("Bon de sortie")); });
  col->addWidget(_pile, 1);

  _voileEnvoi = edc::voileEnvoi(this);

  _ajouter = creerBoutonAjouter(this, QStringLiteral("Ajouter une dépense"));
  connect(_ajouter, &QPushButton::clicked, this, [this] { showAddDepenseBottomSheet(); });

  edc::raccourcis(this, _champRecherche, _ajouter);
  majPeriode();
  // A QCoro task runs as soon as it is called, up to its first wait, so demarrer touches the menu,
  // the period button and the chips before this constructor returns. They must all exist by now.
  lancerTache(demarrer(), QStringLiteral("DepensesScreen"));
  suiviReception::suivre(this, {QStringLiteral("depenses")}, [this] {
    // Before _demarre is set nothing is lost by skipping: demarrer ends with a load of its own.
    if (_demarre) fetchDepenses();
  });
  suiviReception::suivre(this, {QStringLiteral("compte_tresorerie")}, [this] { return _chargerModes(); });
}

DepensesScreen::~DepensesScreen() = default;

// The add button and the sending veil are placed by hand, so they have to follow each change of
// size.
void DepensesScreen::resizeEvent(QResizeEvent* e) {
  QWidget::resizeEvent(e);
  edc::placerFlottants(this, _ajouter, _voileEnvoi);
}

QStringList DepensesScreen::entreesMenu() const {
  QStringList l;
  for (const auto& e : depensesScreen::kMenu)
    if (!e.adminSeul || _ctx.admin()) l << QString::fromUtf8(e.texte);
  return l;
}

QCoro::Task<> DepensesScreen::demarrer() {
  QPointer<DepensesScreen> self(this);
  // The menu follows the role read at opening.
  auto* menu = _menu->menu();
  for (const QString& e : entreesMenu()) {
    QAction* a = menu->addAction(e);
    a->setObjectName(e);
    // The label is captured by copy, because the action fires long after the loop's list is gone.
    connect(a, &QAction::triggered, this, [this, e] {
      auto* n = Navigateur::de(this);
      if (e == QStringLiteral("Importer les dépenses") || e == QStringLiteral("Exporter les dépenses")) {
        // Import opens tab 1 of the screen, export tab 0.
        const int onglet = e.startsWith(QLatin1String("Importer")) ? 1 : 0;
        if (n) n->push(QStringLiteral("SyncStatsScreen"), {{QStringLiteral("initialTab"), onglet}});
      } else if (e == QLatin1String("Choisir une succursale")) {
        lancerTache(_chooseSuccursale(), QStringLiteral("Succursale"));
      } else if (e == QStringLiteral("Budget des dépenses")) {
        if (n) n->push(QStringLiteral("BudgetDepensesScreen"));
      } else if (e == QStringLiteral("Catégories de dépenses")) {
        if (n) n->push(QStringLiteral("CategoriesDepensesScreen"));
      } else if (n) {
        // The branch is read when the entry is chosen, so the report gets the one selected at that
        // time, not the one of the opening.
        n->push(QStringLiteral("RapportDepenses"),
                {{QStringLiteral("idSuc"), _sucId}, {QStringLiteral("nomSuc"), _sucNom}});
      }
    });
  }
  majPeriode();
  co_await _chargerModes();
  if (!self) co_return;
  _demarre = true;
  fetchDepenses();
}

QCoro::Task<> DepensesScreen::_chargerModes() {
  QPointer<DepensesScreen> self(this);
  const QStringList modes = co_await PaymentModeService::instance().getPaymentModes(_ctx.online);
  if (!self) co_return;
  _modes = modes.isEmpty() ? QStringList{QStringLiteral("Cash")} : modes;
  // Set before the funds' sources are read, since they may replace both the modes and this
  // default.
  _modeDefaut = QStringLiteral("Cash");
  co_await _chargerSourcesFonds();
}

QCoro::Task<> DepensesScreen::_chargerSourcesFonds() {
  QPointer<DepensesScreen> self(this);
  // Read before the wait, as charger may change it. Sources loaded now supply the modes and the
  // default; sources that were loaded and no longer are put the default back to "Cash"; sources
  // never loaded leave both as they were.
  const bool avant = _sources.charge();
  const bool charge = co_await _sources.charger();
  if (!self) co_return;
  if (charge) {
    _modes = _sources.modes();
    _modeDefaut = SourcesFonds::kEspeces;
  } else if (avant) {
    _modeDefaut = QStringLiteral("Cash");
  }
}

void DepensesScreen::fetchDepenses() {
  const QString idSuc = depensesService::filtreSuccursale(_ctx, _sucId);
  // The new number makes any load still running stale: if load 3 is waiting when load 4 starts, it
  // finds _numeroCharge at 4 and drops its rows. The filters are passed by value, so each load
  // keeps the ones it started with.
  lancerTache(charger(++_numeroCharge, idSuc, _debut, _fin), QStringLiteral("fetchDepenses"));
}

QCoro::Task<> DepensesScreen::charger(quint64 numero, QString idSuc, QDate debut, QDate fin) {
  QPointer<DepensesScreen> self(this);
  _chargement = true;
  montrer();
  try {
    Rows r = co_await depensesService::fetchDepenses(idSuc, debut, fin);
    if (!self || numero != _numeroCharge) co_return;  // a later load owns the list
    _lignes = std::move(r);
  } catch (const std::exception& e) {
    qWarning().noquote() << QStringLiteral("Erreur fetchDepenses: ") + texteErreur(e);
    // A failed load keeps the previous rows and goes on to take down the waiting page. A stale one
    // leaves _chargement set, for the later load to clear.
    if (!self || numero != _numeroCharge) co_return;
  }
  _chargement = false;
  montrer();
  Q_EMIT listeChargee();
}

void DepensesScreen::envoiDepenses() { lancerTache(envoyer(), QStringLiteral("envoiDepenses")); }

QCoro::Task<> DepensesScreen::envoyer() {
  QPointer<DepensesScreen> self(this);
  _occupe = true;
  // The veil is in no layout: it is sized to the whole screen and raised above the other widgets
  // before the wait.
  _voileEnvoi->setGeometry(rect());
  _voileEnvoi->show();
  _voileEnvoi->raise();
  const ResultatEnvoiManuel r = co_await depensesService::envoiDepenses();
  if (!self) co_return;
  _occupe = false;
  _voileEnvoi->hide();
  if (r.envoye()) ed::info(this, QStringLiteral("Dépenses synchronisées"));
  // Emitted whether or not anything was sent; only a real sending shows the message.
  Q_EMIT envoiTermine();
}

QCoro::Task<> DepensesScreen::changeDepenseStatus(qint64 id) {
  QPointer<DepensesScreen> self(this);
  try {
    co_await depensesService::changeDepenseStatus(id, _lignes);
    if (!self) co_return;
    // The sources are read again before the list, so the modes are up to date when the new rows
    // appear. An error on the way skips the reload and the upload.
    if (SourcesFonds::secteurChange()) co_await _chargerSourcesFonds();
    if (!self) co_return;
  } catch (const std::exception& e) {
    if (self) ed::erreur(this, QStringLiteral("Erreur suppression: ") + texteErreur(e));
    co_return;
  }
  fetchDepenses();
  if (!_ctx.online) envoiDepenses();
}

QCoro::Task<> DepensesScreen::confirmerSuppression(qint64 id, bool parGlissement) {
  QPointer<DepensesScreen> self(this);
  const bool oui = co_await ed::confirmer(this, QStringLiteral("Confirmer"),
                                          parGlissement ? QStringLiteral("Supprimer cette dépense ?")
                                                        : QStringLiteral("Supprimer définitivement ?"),
                                          QStringLiteral("Confirmer"), true);
  if (!self || !oui) co_return;
  co_await changeDepenseStatus(id);
}

// The row is taken by value: the coroutine keeps its own copy, even if a reload replaces the
// model's rows during printing.
QCoro::Task<> DepensesScreen::imprimer(Row ligne) {
  try {
    co_await bonCaisse::_printBonDeSortie(ligne);
  } catch (const std::exception& e) {
    qWarning().noquote() << QStringLiteral("Impression du bon de sortie : ") + texteErreur(e);
  }
}

void DepensesScreen::_applyDepQuick(const QString& cle) {
  // Today's date is read at each click, so a screen left open past midnight gets the right
  // "today".
  std::tie(_debut, _fin) = depensesService::periodeRapide(cle, horloge::maintenant().date());
  _cleRapide = cle;
  majPeriode();
  fetchDepenses();
}

void DepensesScreen::appliquerPeriode(QDate debut, QDate fin) {
  _debut = debut;
  _fin = fin;
  // No chip is named "puce_custom", so majPeriode unchecks them all.
  _cleRapide = QStringLiteral("custom");
  majPeriode();
  fetchDepenses();
}

QCoro::Task<> DepensesScreen::_pickDepRange() {
  QPointer<DepensesScreen> self(this);
  const auto p = co_await dialogueDate::choisirPeriode(this, QStringLiteral("Sélectionnez une période"),
                                                       QDate(2020, 1, 1), horloge::maintenant().date(),
                                                       QStringLiteral("Valider"), {_debut, _fin});
  // Closing the picker without a choice leaves the period and the list untouched.
  if (!self || !p) co_return;
  appliquerPeriode(p->first, p->second);
}

QCoro::Task<> DepensesScreen::_chooseSuccursale() {
  QPointer<DepensesScreen> self(this);
  const auto c = co_await montrerChoixSuccursale(QPointer<QWidget>(this), &DatabaseService::instance(),
                                                 _ctx.idm, _ctx.online);
  if (!self || !c) co_return;
  choisirSuccursale(c->id, c->nom);
}

void DepensesScreen::choisirSuccursale(const QString& id, const QString& nom) {
  _sucId = id;
  // An empty id stands for all branches, and the name received is then ignored.
  _sucNom = id.isEmpty() ? QStringLiteral("Toutes les succursales") : nom;
  majPeriode();
  fetchDepenses();
}

void DepensesScreen::setRecherche(const QString& texte) {
  // Lowered once here, as montrer compares it with lowered fields. No query is made: the rows
  // already loaded are filtered again.
  _recherche = texte.toLower();
  montrer();
}

// Copies the period, the quick key and the branch to the widgets; whoever changes one of them must
// call it. Only an administrator sees the branch in the subtitle.
void DepensesScreen::majPeriode() {
  _periode->setText(_debut.toString(formatsDate::kJour) + QStringLiteral(" - ") +
                    _fin.toString(formatsDate::kJour) + QStringLiteral("  ▾"));
  for (QPushButton* b : _puces) b->setChecked(b->objectName() == QStringLiteral("puce_") + _cleRapide);
  if (_ctx.admin()) {
    _sousTitre->setText(_sucId.isEmpty() ? QStringLiteral("Toutes les succursales") : _sucNom);
    _sousTitre->show();
  }
}

// Fits an expense to the roles of the withdrawal card: the category takes the network's place, and
// two roles carry two fields parted by a line break, such as the date, then the voucher number.
QVariant DepensesScreen::donneesCarte(const Row& r, int role) {
  switch (role) {
    case RetraitsModele::IdRole:
      return r.value(QStringLiteral("id"));
    case Qt::DisplayRole:
    case RetraitsModele::MotifRole:
      return enTexte::champ(r, "motif");
    case RetraitsModele::ReseauRole:
      return enTexte::champ(r, "categorie");
    case RetraitsModele::MontantRole:
      return montants::formatChamp(r, "montant");
    case RetraitsModele::DateIuRole:
      return enTexte::champ(r, "date_operation") + QLatin1Char('\n') + enTexte::champ(r, "iu");
    case RetraitsModele::BeneficiaireRole:
      return enTexte::champ(r, "beneficiaire") + QLatin1Char('\n') + enTexte::champ(r, "type_depense");
    case Qt::AccessibleTextRole:
      return enTexte::champ(r, "motif") + QStringLiteral(", ") +
             donneesCarte(r, RetraitsModele::MontantRole).toString();
    default:
      return {};
  }
}

void DepensesScreen::montrer() {
  _pile->setCurrentIndex(_chargement ? 1 : 0);
  // A search typed during a load stops here; the call that ends the load applies it.
  if (_chargement) return;
  Rows visibles;
  for (const Row& r : _lignes) {
    // A row stays when its motive, category or date contains the text; an empty search keeps them
    // all.
    if (!_recherche.isEmpty() && !enTexte::champ(r, "motif").toLower().contains(_recherche) &&
        !enTexte::champ(r, "categorie").toLower().contains(_recherche) &&
        !enTexte::champ(r, "date_operation").toLower().contains(_recherche))
      continue;
    visibles << r;
  }
  // In place: the cards both lists share keep the scroll and the selection.
  _modele->remplacer(std::move(visibles));
  if (_vue->currentIndex().isValid()) _vue->scrollTo(_vue->currentIndex());
  _ajouter->raise();
}

AjoutDepenseSheet* DepensesScreen::showAddDepenseBottomSheet() {
  // A second request while the form is visible returns that form, so what is being typed is not
  // lost.
  if (_feuille && _feuille->isVisible()) return _feuille;
  AjoutDepenseSheet::Lien lien;
  // The context and the modes are read through functions, so the form sees their current values;
  // the category and default mode below are copies taken at opening.
  lien.contexte = [this] { return _ctx; };
  lien.modesPaiement = [this] { return _modes; };
  lien.sources = &_sources;
  lien.categorie = _categorie;
  lien.modeDefaut = _modeDefaut;
  // The category chosen is kept on the screen and offered to the next form.
  lien.retenirCategorie = [this](const QString& c) { _categorie = c; };
  lien.rechargerSources = [this] { return _chargerSourcesFonds(); };
  lien.recharger = [this] { fetchDepenses(); };
  lien.envoyer = [this] { envoiDepenses(); };
  _feuille = new AjoutDepenseSheet(this, std::move(lien));
  _feuille->ouvrir();
  return _feuille;
}
