/*
 * Runs the till: reading a barcode, showing the basket, editing its lines, taking the payment and
 * finishing the sale. A scan passes through lancerRecherche, rechercherLeProduit and
 * _enregistrerVente, and ends in rechargerVentes, which refreshes the basket, its totals and the
 * change. valider checks the fields and opens a confirmation, whose acceptance starts
 * traiterEnregistrement to write the sale, settle the loyalty points and open the receipt.
 * _r.enLigne() chooses between the server and the local database. Coroutines hold a QPointer to
 * the screen and test it after waiting, because the page may be gone, and counters such as
 * _numeroChargement let late answers be dropped.
 */
#include "caisse/caisse_screen.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDate>
#include <QDebug>
#include <QDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QJsonArray>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QProgressBar>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTableWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include "auth/admin_guard.h"
#include "auth/permissions_utilisateur.h"
#include "caisse/api_caisse.h"
#include "caisse/dialogue_paiement.h"
#include "core/comptage_ventes.h"
#include "core/connexion_sqlite.h"
#include "core/database_service.h"
#include "core/en_texte.h"
#include "core/erreur.h"
#include "core/formats_date.h"
#include "core/horloge.h"
#include "core/lecteur_nombre.h"
#include "core/minuterie.h"
#include "core/montants.h"
#include "core/nombres_recus.h"
#include "core/preferences_store.h"
#include "core/taches.h"
#include "core/transmission_recu.h"
#include "core/travailleur_base.h"
#include "fidelite/fidelite_code_guard.h"
#include "ui/anneau.h"
#include "ui/avis.h"
#include "ui/barre_attente.h"
#include "ui/barre_message.h"
#include "ui/bouton.h"
#include "ui/bouton_occupe.h"
#include "ui/cadre_planche.h"
#include "ui/carte.h"
#include "ui/clavier.h"
#include "ui/defilement.h"
#include "ui/disposition.h"
#include "ui/erreur_champ.h"
#include "ui/lecteur_son.h"
#include "ui/libelle.h"
#include "ui/ligne_montant.h"
#include "ui/modele_lignes.h"
#include "ui/navigateur.h"
#include "ui/police.h"
#include "ui/saisie.h"
#include "ui/suivi_reception.h"
#include "ui/surface.h"
#include "ui/theme.h"
#include "ui/voile.h"
#include "vente/dialogue_modifier_produit.h"
#include "vente/panier_ventes.h"
#include "vente/stock_vente.h"

namespace caisseCaisseScreen {
namespace {

// Menu actions supplied from outside through CaisseScreen::setActionsMenu. One left empty makes
// its entry show a notice instead of doing nothing.
struct ActionsMenu {
  CaisseScreen::ActionMenu importer;
  CaisseScreen::ActionMenu exporter;
  CaisseScreen::ActionMenu rapport;
};
// Held in a function-local static, so it is built on first use: the actions can be set before a
// till screen exists, and the screens share them.
ActionsMenu& actionsMenu() {
  static ActionsMenu a;
  return a;
}
}  // namespace
}  // namespace caisseCaisseScreen

namespace {
// A scanner sends its code in one burst: a pause this long ends it.
constexpr int kPauseScanMs = 300;
}  // namespace

namespace caisseCaisseScreen {
namespace {
// A typed value keeps its name above it.
QLabel* etiquette(const QString& texte, QWidget* champ, QWidget* parent) {
  auto* l = new QLabel(texte, parent);
  l->setProperty("role", "petit");
  // The buddy link ties the label to its field for keyboard mnemonics and for accessibility tools.
  l->setBuddy(champ);
  return l;
}
}  // namespace
}  // namespace caisseCaisseScreen

namespace {
// Space says no, the main Enter key says yes; the buttons never take the focus from it.
class ConfirmationCaisse : public QDialog {
 public:
  explicit ConfirmationCaisse(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("confirmationCaisse"));
    setWindowTitle(QStringLiteral("Confirmation"));
    // The dialog itself has to accept the focus, since both buttons refuse it. Key presses then
    // reach keyPressEvent; on a focused button, Space would count as a click.
    setFocusPolicy(Qt::StrongFocus);
    auto* l = disposition::colonne(this, {24, 20, 24, 18}, 12);
    l->addWidget(libelle::gras(QStringLiteral("Confirmation"), this, "titre"));
    l->addWidget(libelle::simple(QStringLiteral("Voulez-vous vraiment valider cette vente ?"), this));
    auto* b = new QHBoxLayout;
    b->addStretch();
    auto* non = bouton::simple(QStringLiteral("Non"), this, "discret", QStringLiteral("nonConfirmation"));
    non->setFocusPolicy(Qt::NoFocus);
    auto* oui = bouton::simple(QStringLiteral("Oui"), this, "succes", QStringLiteral("ouiConfirmation"));
    oui->setFocusPolicy(Qt::NoFocus);
    connect(non, &QPushButton::clicked, this, &QDialog::reject);
    connect(oui, &QPushButton::clicked, this, &QDialog::accept);
    b->addWidget(non);
    b->addWidget(oui);
    l->addLayout(b);
  }

 protected:
  void showEvent(QShowEvent* e) override {
    QDialog::showEvent(e);
    // Taken after the base class has handled the event, so that the keys answer as soon as the
    // dialog appears, without a click first.
    setFocus();
  }
  void keyPressEvent(QKeyEvent* e) override {
    if (e->key() == Qt::Key_Space && e->modifiers() == Qt::NoModifier) return reject();
    // Key_Return is the main key, while the keypad sends Key_Enter; the modifier test also rules
    // out a Return marked as coming from the keypad. Space with a modifier and the remaining keys
    // go on to QDialog, which closes on Escape.
    if (e->key() == Qt::Key_Return && !(e->modifiers() & Qt::KeypadModifier)) return accept();
    QDialog::keyPressEvent(e);
  }
};

}  // namespace

// Replaces the three actions together. The menu looks them up when an entry is chosen, so they may
// also be set after a screen was built.
void CaisseScreen::setActionsMenu(ActionMenu importer, ActionMenu exporter, ActionMenu rapport) {
  caisseCaisseScreen::actionsMenu() = {std::move(importer), std::move(exporter), std::move(rapport)};
}

CaisseScreen::CaisseScreen(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("CaisseScreen"));
  setAutoFillBackground(true);
  // The settings must be read before the widgets are built, because construireMenu already decides
  // from them which entries exist.
  _r = ReglagesCaisse::depuisPreferences();
  auto* racine = disposition::colonne(this, {}, 0);
  racine->addWidget(construireBarre());
  auto* corps = disposition::ligne(nullptr, {12, 10, 12, 8}, 12);
  corps->addWidget(construireGauche(), 2);
  corps->addWidget(construireDroite(), 1);
  racine->addLayout(corps, 1);

  // surRechercheModifiee uses this timer on each change of the search text, so nothing may write
  // into that field before the timer exists.
  _pauseScan = new QTimer(this);
  _pauseScan->setSingleShot(true);
  _pauseScan->setInterval(kPauseScanMs);
  connect(_pauseScan, &QTimer::timeout, this, [this] { lancerRecherche(); });

  clavier::premierFocus(this, _rechercheController);
  clavier::retour(this, [this] { Navigateur::de(this)->replace(QStringLiteral("Dashboard")); });
  // Installed on the application rather than on one field, so that the shortcuts work whichever
  // widget has the focus. The destructor takes it off again.
  qApp->installEventFilter(this);

  qInfo().noquote() << QStringLiteral("[CAISSE] mode=") + _r.mode() + QStringLiteral(" fidelite=") +
                           (_r.fideliteClient ? QStringLiteral("true") : QStringLiteral("false")) +
                           QStringLiteral(" idm=") +
                           PreferencesStore::instance().texte(QStringLiteral("idm")) +
                           QStringLiteral(" idsuc=") + _r.idSuc + QStringLiteral(" facture=") + _r.idUser;
  afficherTitre();
  afficherDollars();
  // The loyalty state needs its flag before _blocPointsCaisse runs, which decides from it whether
  // the points block is shown. No client is chosen yet, so no balance has been loaded.
  fid.fideliteClient = _r.fideliteClient;
  _blocPointsCaisse();
  // Run once on the empty fields, so that the difference and the total after discount show figures
  // before the basket arrives.
  calculerRendu();
  lancerTache(_demarrer(), QStringLiteral("Ouverture de la caisse"));
  // Registers a second way to start rechargerVentes, besides the till's own actions. Two loads can
  // therefore overlap, which _numeroChargement sorts out.
  suiviReception::suivre(this, {QStringLiteral("ventes")}, [this] { return rechargerVentes(); });
}

QCoro::Task<> CaisseScreen::_demarrer() {
  QPointer<CaisseScreen> self(this);
  // The database is awaited in both modes, before rechargerVentes chooses between server and local
  // tables. The screen may be closed during the wait, hence the test that follows.
  co_await DatabaseService::instance().database();
  if (!self) co_return;
  co_await rechargerVentes();
}

// Ends the registration at the start of destruction, while the members that eventFilter reads
// still exist.
CaisseScreen::~CaisseScreen() { qApp->removeEventFilter(this); }

// ---------------------------------------------------------------------------------------------
// Layout

QWidget* CaisseScreen::construireBarre() {
  // _titre and _sousTitre are filled in through the pointers passed here, so the bar has to be
  // built before afficherTitre writes to them.
  return planche::barrePoste(this, QStringLiteral("Caisse"), construireMenu(), 17, 35, 8, &_titre,
                             &_sousTitre)
      .barre;
}

QMenu* CaisseScreen::construireMenu() {
  auto* menu = new QMenu(this);
  menu->setObjectName(QStringLiteral("menuCaisseListe"));
  const auto ouvrir = [this](const QString& page) { Navigateur::de(this)->push(page); };
  // Gives the action this screen as its argument, or says that the function is not available on
  // this till when none was set.
  const auto action = [this](const CaisseScreen::ActionMenu& f) {
    if (f)
      f(this);
    else
      Avis::info(QStringLiteral("Cette fonction n'est pas disponible sur ce poste."), 3000, window());
  };
  menu->addAction(QStringLiteral("Importer les ventes"), this,
                  [action] { action(caisseCaisseScreen::actionsMenu().importer); });
  menu->addAction(QStringLiteral("Exporter les ventes"), this,
                  [action] { action(caisseCaisseScreen::actionsMenu().exporter); });
  // Tested once, when the menu is built: a change of the preference shows the next time the till
  // is opened.
  if (_r.voirRapportVente == QLatin1String("oui")) {
    menu->addAction(QStringLiteral("Historique des Ventes - Recettes"), this,
                    [ouvrir] { ouvrir(QStringLiteral("HistoriqueVentes")); });
    menu->addAction(QStringLiteral("Rapport des Ventes - Recettes"), this,
                    [action] { action(caisseCaisseScreen::actionsMenu().rapport); });
    menu->addAction(QStringLiteral("Factures"), this,
                    [ouvrir] { ouvrir(QStringLiteral("HistoriqueFactureScreen")); });
  }
  menu->addAction(QStringLiteral("Ventes Manuelles"), this,
                  [ouvrir] { ouvrir(QStringLiteral("VentesScreen")); });
  return menu;
}

QWidget* CaisseScreen::construireGauche() {
  auto* gauche = surface::fond(this, "transparent");
  auto* l = disposition::colonne(gauche, {}, 6);
  auto* scan = disposition::ligne(8);
  auto* champ = surface::fondPeint(gauche, "carte", QStringLiteral("champScan"));
  auto* lc = disposition::ligne(champ, {12, 0, 4, 0}, 6);
  _iconeScanner = libelle::simple(QStringLiteral("▥"), champ, "accent");
  _iconeScanner->setObjectName(QStringLiteral("iconeScanner"));
  _anneauScanner = new Anneau(18, champ);
  _anneauScanner->setObjectName(QStringLiteral("anneauScanner"));
  _anneauScanner->hide();
  _rechercheController =
      saisie::champ(champ, QStringLiteral("rechercheCaisse"), QStringLiteral("Rechercher ou scanner..."));
  _rechercheController->setMinimumHeight(46);
  // There are two ways into the same search: typing or scanning arms the pause timer through
  // surRechercheModifiee, and Enter searches at once.
  connect(_rechercheController, &QLineEdit::textChanged, this, [this] { surRechercheModifiee(); });
  connect(_rechercheController, &QLineEdit::returnPressed, this, [this] { lancerRecherche(); });
  lc->addWidget(_iconeScanner);
  lc->addWidget(_anneauScanner);
  lc->addWidget(_rechercheController, 1);
  scan->addWidget(champ, 1);
  _qteController = new QLineEdit(QStringLiteral("1"), gauche);
  _qteController->setObjectName(QStringLiteral("qteCaisse"));
  _qteController->setPlaceholderText(QStringLiteral("Qté"));
  _qteController->setToolTip(QStringLiteral("Qté"));
  _qteController->setFixedWidth(72);
  _qteController->setMinimumHeight(46);
  _qteController->setAlignment(Qt::AlignCenter);
  _qteController->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
  scan->addWidget(_qteController);
  l->addLayout(scan);

  _progression = barreAttente::creer(gauche, QStringLiteral("chargementCaisse"));
  // The bar stays in the layout at height 0. setChargement opens and closes it by animating this
  // same property, so the table below moves by only a few pixels.
  _progression->setMaximumHeight(0);
  l->addWidget(_progression);

  _table = new QTableWidget(0, 5, gauche);
  _table->setObjectName(QStringLiteral("tableCaisse"));
  // The fifth column has no heading because it holds the pencil button that afficherPanier puts on
  // each row.
  _table->setHorizontalHeaderLabels({QStringLiteral("Article"), QStringLiteral("Qté"), QStringLiteral("P.U"),
                                     QStringLiteral("Total"), QString()});
  _table->verticalHeader()->hide();
  _table->setEditTriggers(QAbstractItemView::NoEditTriggers);
  _table->setSelectionMode(QAbstractItemView::NoSelection);
  // A click on the table does not take the focus, so the cursor stays in the search field, ready
  // for the next scan.
  _table->setFocusPolicy(Qt::NoFocus);
  _table->setShowGrid(true);
  // Fixed sections, because colonnes() computes the widths from the viewport; another resize mode
  // would work against it.
  _table->horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  _table->horizontalHeader()->setHighlightSections(false);
  l->addWidget(_table, 1);
  return gauche;
}

QWidget* CaisseScreen::construireDroite() {
  auto* defile = defilement::zone(this, QStringLiteral("panneauPaiement"));
  defile->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  auto* droite = surface::fondPeint(defile, "carte");
  auto* l = disposition::colonne(droite, {14, 10, 14, 8}, 3);

  _ligneHT = ligneMontant(QStringLiteral("HT"), "totalHT", _valeurHT, droite);
  _ligneTVA = ligneMontant(QStringLiteral("TVA"), "totalTVA", _valeurTVA, droite);
  _ligneRemise = ligneMontant(QStringLiteral("Remise"), "totalRemise", _valeurRemise, droite,
                              {.role = QStringLiteral("attention")});
  l->addWidget(_ligneHT);
  l->addWidget(_ligneTVA);
  l->addWidget(_ligneRemise);
  QLabel* ttc = nullptr;
  l->addWidget(
      ligneMontant(QStringLiteral("TOTAL TTC"), "totalTTC", ttc, droite, {.gras = true, .taille = 16}));
  _valeurTTC = ttc;
  _valeurTTC->setProperty("role", "succes");
  auto* trait = new QFrame(droite);
  trait->setFrameShape(QFrame::HLine);
  l->addWidget(trait);

  auto* montant = new QHBoxLayout;
  _montantController = planche::champ(QStringLiteral("Montant reçu"), "montantCaisse", droite, 34);
  l->addWidget(caisseCaisseScreen::etiquette(QStringLiteral("Montant reçu"), _montantController, droite));
  _montantController->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
  _usd = new QCheckBox(QStringLiteral("USD"), droite);
  _usd->setObjectName(QStringLiteral("usdCaisse"));
  montant->addWidget(_montantController, 1);
  montant->addWidget(_usd);
  l->addLayout(montant);
  // The label and the field share one container, so that afficherDollars can show or hide both
  // with a single call. valider also looks at this container to know whether francs are on offer.
  _blocFc = new QWidget(droite);
  auto* lf = disposition::colonne(_blocFc, {}, 2);
  _montantFcController = planche::champ(QStringLiteral("Montant reçu FC"), "montantFcCaisse", _blocFc, 34);
  lf->addWidget(
      caisseCaisseScreen::etiquette(QStringLiteral("Montant reçu FC"), _montantFcController, _blocFc));
  lf->addWidget(_montantFcController);
  l->addWidget(_blocFc);

  _clientController = planche::champ(QStringLiteral("Client"), "clientCaisse", droite, 34);
  l->addWidget(caisseCaisseScreen::etiquette(QStringLiteral("Client"), _clientController, droite));
  l->addWidget(_clientController);
  // A firm holds tens of thousands of customers: the view asks for the rows it shows.
  _modeleClients = new ModeleLignes(
      QStringLiteral("id"),
      [](const Row& c, int, int role) -> QVariant {
        if (role != Qt::DisplayRole) return {};
        return c.value(QStringLiteral("client")).toString() + QStringLiteral("\n") +
               c.value(QStringLiteral("tel")).toString();
      },
      this);
  _suggestions = new QListView(droite);
  _suggestions->setObjectName(QStringLiteral("suggestionsCaisse"));
  // With uniform sizes the view measures one row and applies the result to the others, which keeps
  // a long list quick. It holds because the model gives each customer the same two lines, name and
  // telephone.
  _suggestions->setUniformItemSizes(true);
  _suggestions->setModel(_modeleClients);
  _suggestions->setFixedHeight(70);
  _suggestions->hide();
  _minuterieClients = new Minuterie(this);
  l->addWidget(_suggestions);
  _telController = planche::champ(QStringLiteral("Téléphone"), "telCaisse", droite, 34);
  _telController->setInputMethodHints(Qt::ImhDialableCharactersOnly);
  l->addWidget(caisseCaisseScreen::etiquette(QStringLiteral("Téléphone"), _telController, droite));
  l->addWidget(_telController);
  _paiement = new QComboBox(droite);
  _paiement->setObjectName(QStringLiteral("paiementCaisse"));
  _paiement->setToolTip(QStringLiteral("Paiement"));
  _paiement->addItems(caissePanier::modesPaiement());
  _paiement->setMinimumHeight(34);
  l->addWidget(caisseCaisseScreen::etiquette(QStringLiteral("Paiement"), _paiement, droite));
  l->addWidget(_paiement);
  _remiseController = planche::champ(QStringLiteral("Remise"), "remiseCaisse", droite, 34);
  _remiseController->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
  auto* etiquetteRemise = caisseCaisseScreen::etiquette(QStringLiteral("Remise"), _remiseController, droite);
  l->addWidget(etiquetteRemise);
  l->addWidget(_remiseController);
  // Only for a user allowed to grant discounts; a points payment still writes its own.
  etiquetteRemise->setVisible(permissions::remisesAccordees());
  _remiseController->setVisible(permissions::remisesAccordees());
  _blocPoints = surface::fondPeint(droite, "carte", QStringLiteral("blocPointsCaisse"));
  auto* lp = disposition::colonne(_blocPoints, {8, 6, 8, 6}, 3);
  _pointsSolde = libelle::simple(QString(), _blocPoints, "accent");
  _pointsSolde->setObjectName(QStringLiteral("pointsSoldeCaisse"));
  _pointsSolde->setWordWrap(true);
  lp->addWidget(_pointsSolde);
  _pointsConditions = libelle::simple(QString(), _blocPoints, "discret");
  _pointsConditions->setObjectName(QStringLiteral("pointsConditionsCaisse"));
  lp->addWidget(_pointsConditions);
  auto* lr = new QHBoxLayout;
  _pointsRegles = libelle::simple(QStringLiteral("Reglee en points. Cet achat ne rapporte aucun point."),
                                  _blocPoints, "succes");
  _pointsRegles->setObjectName(QStringLiteral("pointsReglesCaisse"));
  _pointsRegles->setWordWrap(true);
  lr->addWidget(_pointsRegles, 1);
  _pointsRetirer = bouton::simple(QStringLiteral("Retirer"), _blocPoints, "discret",
                                  QStringLiteral("retirerPointsCaisse"));
  lr->addWidget(_pointsRetirer);
  lp->addLayout(lr);
  _pointsPayer = bouton::simple(QStringLiteral("Payer avec les points"), _blocPoints, "secondaire",
                                QStringLiteral("payerPointsCaisse"));
  lp->addWidget(_pointsPayer);
  l->addWidget(_blocPoints);
  connect(_pointsPayer, &QPushButton::clicked, this,
          [this] { lancerTache(payerAvecLesPoints(), QStringLiteral("Paiement en points")); });
  connect(_pointsRetirer, &QPushButton::clicked, this, [this] { retirerPaiementPoints(); });

  l->addWidget(ligneMontant(QStringLiteral("Différence"), "differenceCaisse", _valeurDifference, droite));
  _ligneRenduUsd = ligneMontant(QStringLiteral("Rendu USD"), "renduUsdCaisse", _valeurRenduUsd, droite);
  l->addWidget(_ligneRenduUsd);
  _texteTotalApresRemise = libelle::simple(QString(), droite, "accent");
  _texteTotalApresRemise->setObjectName(QStringLiteral("totalApresRemiseCaisse"));
  l->addWidget(_texteTotalApresRemise);
  _valider = bouton::regle(new BoutonOccupe(QStringLiteral("Valider la Vente"), droite), "succes",
                           QStringLiteral("validerCaisse"), 44);
  police::gras(_valider);
  l->addWidget(_valider);
  l->addStretch();
  l->addWidget(_signatureCaisse());
  defile->setWidget(droite);

  // Typing an amount clears that field's error and computes the change again. Code that writes to
  // one of these fields with its signals blocked, as the points payment does, must do both itself.
  for (QLineEdit* e : {_montantController, _montantFcController, _remiseController}) {
    connect(e, &QLineEdit::textChanged, this, [this, e] {
      erreurChamp::effacer(e);
      calculerRendu();
    });
  }
  // _payerEnUSD has to be set first: afficherDollars and calculerRendu both read it.
  connect(_usd, &QCheckBox::toggled, this, [this](bool v) {
    _payerEnUSD = v;
    afficherDollars();
    calculerRendu();
  });
  connect(_clientController, &QLineEdit::textChanged, this, [this] {
    // selectionnerClient fills this field from the chosen customer; without the flag, its own text
    // would start a new search and bring the list back.
    if (_selectionEnCours) return;
    // The lookup waits for a short delay instead of starting with the keystroke itself, so a name
    // typed quickly does not cost one query per letter.
    _minuterieClients->demarrer(horloge::delaiMs(300));
  });
  connect(_minuterieClients, &Minuterie::ecoulee, this, [this] {
    lancerTache(rechercherClients(_clientController->text()), QStringLiteral("Clients de la caisse"));
  });
  // The customers found come a page at a time: the end of the list asks for the next one.
  connect(_suggestions->verticalScrollBar(), &QScrollBar::valueChanged, this, [this](int v) {
    // The next page is asked for two scroll steps before the end. The scroll bar sends many
    // changes during one movement, so the flags keep a single page under way and stop the requests
    // after the last one.
    if (!_finClients && !_suiteClientsEnCours && v >= _suggestions->verticalScrollBar()->maximum() - 2)
      lancerTache(suiteClients(), QStringLiteral("Clients de la caisse"));
  });
  connect(_suggestions, &QListView::clicked, this, [this](const QModelIndex& i) {
    // The index may be invalid, and a row number from it must not be used before this test.
    if (i.isValid()) selectionnerClient(_modeleClients->ligne(i.row()));
  });
  // Connected after the list was filled, so the first entry does not pass through here;
  // _modePaiement keeps its own starting value until the cashier picks another mode.
  connect(_paiement, &QComboBox::currentTextChanged, this, [this](const QString& t) { _modePaiement = t; });
  connect(_valider, &QPushButton::clicked, this, [this] { valider(); });
  return defile;
}

QWidget* CaisseScreen::_signatureCaisse() {
  auto* pied = surface::fond(this, "transparent", QStringLiteral("signatureCaisse"));
  auto* l = disposition::colonne(pied, {0, 6, 0, 0}, 5);
  auto* puces = new QGridLayout;
  puces->setSpacing(4);
  // These chips describe the shortcuts that traiterTouche handles, and nothing links the two: a
  // key changed there has to be changed here as well.
  const QList<QPair<QString, QString>> touches = {{QStringLiteral("⇧+Espace"), QStringLiteral("Scanner")},
                                                  {QStringLiteral("Ctrl+Espace"), QStringLiteral("Montant")},
                                                  {QStringLiteral("Ctrl+Z"), QStringLiteral("Produit")},
                                                  {QStringLiteral("⇧+Entrée"), QStringLiteral("Valider")}};
  for (int i = 0; i < touches.size(); ++i) {
    // _kbdChip: the key in bold, its label beside it.
    auto* puce = carte::cadre(pied, QStringLiteral("puceClavier"));
    auto* lp = disposition::ligne(puce, {6, 2, 6, 2}, 4);
    auto* touche = libelle::gras(touches[i].first, puce, "petit");
    lp->addWidget(touche);
    lp->addWidget(libelle::simple(touches[i].second, puce, "petit"));
    // Two chips to a row: i = 3 lands in row 3 / 2 = 1 and column 3 % 2 = 1.
    puces->addWidget(puce, i / 2, i % 2);
  }
  l->addLayout(puces);
  auto* credit = libelle::simple(
      QString::number(QDate::currentDate().year()) + QStringLiteral(" · Meruva, gestion commerciale"), pied,
      "petit");
  credit->setAlignment(Qt::AlignCenter);
  l->addWidget(credit);
  return pied;
}

void CaisseScreen::resizeEvent(QResizeEvent* e) {
  QWidget::resizeEvent(e);
  colonnes();
}

void CaisseScreen::colonnes() {
  // A resize may arrive before construireGauche has created the table.
  if (!_table) return;
  const int large = _table->viewport()->width();
  // The width is cut into 5.5 parts: 2 for the article, 1 for each of the next three columns, and
  // about half a part for the pencil. At 1100 pixels a part is 200, which gives 400, 200, 200, 200
  // and 100.
  const double part = large / 5.5;
  _table->setColumnWidth(0, int(part * 2));
  for (int c = 1; c < 4; ++c) _table->setColumnWidth(c, int(part));
  // The last column takes what is really left, so the pixels lost by rounding down the others do
  // not leave a gap at the right edge.
  _table->setColumnWidth(4, std::max(0, large - int(part * 2) - 3 * int(part)));
}

void CaisseScreen::afficherTitre() {
  // The branch name is used when there is one, the firm's name otherwise. The count comes from the
  // last load of the basket, which is why afficherPanier calls this again.
  _titre->setText(_r.nomSuccursale.isEmpty() ? _r.entreprise : _r.nomSuccursale);
  _sousTitre->setText(QString::number(_nombreArticles) + QStringLiteral(" article·s - ") + _r.nomUtilisateur);
}

void CaisseScreen::afficherDollars() {
  _usd->setVisible(_r.dollars());
  // The francs field and the dollar change need both a dollar till and the ticked box. Hiding the
  // field does not empty it: its text returns when the box is ticked again, and the change
  // computation ignores it meanwhile.
  _blocFc->setVisible(_payerEnUSD && _r.dollars());
  _ligneRenduUsd->setVisible(_payerEnUSD && _r.dollars());
}

void CaisseScreen::afficherPanier() {
  // The rows are filled afresh from _ventes at each call. The table owns its items and cell
  // widgets and deletes those that are replaced or whose row disappears.
  _table->setRowCount(int(_ventes.size()));
  for (int i = 0; i < _ventes.size(); ++i) {
    const Row& v = _ventes[i];
    const auto cellule = [&](int c, const QString& t, Qt::Alignment a) {
      auto* it = new QTableWidgetItem(t);
      it->setTextAlignment(a | Qt::AlignVCenter);
      _table->setItem(i, c, it);
    };
    cellule(0, v.value(QStringLiteral("produit")).toString(), Qt::AlignLeft);
    cellule(1, v.value(QStringLiteral("qte")).toString(), Qt::AlignCenter);
    cellule(2, ::montants::formatFr(lecteurNombre::champ(v, "pv")), Qt::AlignRight);
    cellule(3, ::montants::formatFr(lecteurNombre::champ(v, "tot_pv")), Qt::AlignRight);
    auto* crayon = bouton::outil(QStringLiteral("✎"), QStringLiteral("Modifier"), _table,
                                 QStringLiteral("modifierLigne_%1").arg(i), "icone");
    // The button keeps a copy of its row rather than an index, because a reload may replace
    // _ventes while the editor is being opened.
    connect(crayon, &QToolButton::clicked, this, [this, v] {
      // Both branches open the same editor; the first one, through traiterFermeture, also plays a
      // sound.
      if (_r.conditionnerSuppression == QLatin1String("oui"))
        traiterFermeture(v);
      else
        lancerTache(montrerFenetreModification(v), QStringLiteral("Modification d'une ligne"));
    });
    _table->setCellWidget(i, 4, crayon);
  }
  // The amount before tax is shown only when there is tax or a discount. Without them it equals
  // the TOTAL TTC line, because the total is HT plus tax minus discount.
  _ligneHT->setVisible(_totaux.totalTVA > 0 || _totaux.totalRemise > 0);
  _ligneTVA->setVisible(_totaux.totalTVA > 0);
  _ligneRemise->setVisible(_totaux.totalRemise > 0);
  // Each figure says its currency: the lines of the other currency are converted into it.
  const auto montant = [this](double x) { return ::montants::formatMontant(x, _r.deviseTotaux()); };
  _valeurHT->setText(montant(_totaux.totalHT));
  _valeurTVA->setText(montant(_totaux.totalTVA));
  _valeurRemise->setText(QStringLiteral("- ") + montant(_totaux.totalRemise));
  _valeurTTC->setText(montant(_totaux.totalTTC));
  afficherTitre();
  colonnes();
}

void CaisseScreen::setChargement(bool v) {
  _chargementVentes = v;
  // No start value is given, so the animation begins at the current height: a load that ends while
  // the bar is still opening closes it from there without a jump. The animation object deletes
  // itself when it stops.
  auto* a = new QPropertyAnimation(_progression, "maximumHeight", _progression);
  a->setDuration(250);
  a->setEndValue(v ? 3 : 0);
  a->start(QAbstractAnimation::DeleteWhenStopped);
}

void CaisseScreen::setRecherche(bool v) {
  // The turning ring takes the place of the scanner icon during a search, so exactly one of the
  // two is shown.
  _rechercheEnCours = v;
  _iconeScanner->setVisible(!v);
  _anneauScanner->setVisible(v);
}

void CaisseScreen::setProcessing(bool v) {
  // The flag makes valider and traiterEnregistrement refuse a second run; the busy button is only
  // its visible side.
  _processingNotifier = v;
  _valider->setOccupe(v);
}

void CaisseScreen::focusRecherche() {
  QPointer<CaisseScreen> self(this);
  // The zero delay moves the focus change behind the event being handled, which could otherwise
  // take the focus back. The visibility test leaves the focus alone when another page has come to
  // the front in the meantime.
  QTimer::singleShot(0, this, [self] {
    if (self && self->isVisible()) self->_rechercheController->setFocus();
  });
}

void CaisseScreen::erreurRouge(const QString& texte) {
  BarreMessage::montrer(this, texte, 4000, theme::kRougeErreur);
}

// ---------------------------------------------------------------------------------------------
// Keyboard

bool CaisseScreen::eventFilter(QObject* o, QEvent* e) {
  // The viewport can change width while the screen does not, for instance when a scroll bar
  // appears, so resizeEvent alone would miss it.
  if (e->type() == QEvent::Resize && _table && o == _table->viewport()) colonnes();
  if (e->type() != QEvent::KeyPress) return QWidget::eventFilter(o, e);
  auto* k = static_cast<QKeyEvent*>(e);
  // A scanner ends its code with Tab as often as with Enter.
  if (o == _rechercheController && k->key() == Qt::Key_Tab && k->modifiers() == Qt::NoModifier &&
      caissePanier::codeBarreComplet(_rechercheController->text())) {
    lancerRecherche();
    // Swallowing the Tab keeps the focus in the search field; passed on, it would move to the next
    // widget, and the following scan would land there.
    return true;
  }
  // Only while the till is the page in front: a screen opened over it keeps its own keys.
  if (!isVisible()) return QWidget::eventFilter(o, e);
  // A handled key stops here, so that Space or Enter used as a shortcut is not also typed into the
  // focused field or taken as a click.
  if (traiterTouche(k)) {
    k->accept();
    return true;
  }
  return QWidget::eventFilter(o, e);
}

bool CaisseScreen::traiterTouche(QKeyEvent* e) {
  const Qt::KeyboardModifiers m = e->modifiers();
  const bool shift = m & Qt::ShiftModifier;
  // On macOS, Qt reports the Control key as Meta, so both count as Ctrl here.
  const bool ctrl = (m & Qt::ControlModifier) || (m & Qt::MetaModifier);
  // Comes first, so Shift decides when Shift and Ctrl are held together with Space: the search
  // field is emptied and takes the focus, ready for a fresh scan.
  if (e->key() == Qt::Key_Space && shift) {
    _rechercheController->clear();
    focusRecherche();
    return true;
  }
  if (e->key() == Qt::Key_Space && ctrl) {
    _montantController->setFocus();
    return true;
  }
  // While the till is visible this takes Ctrl+Z away from the text fields, which therefore do not
  // undo with it. Unlike Shift+Space, it keeps the text of the search field.
  if (e->key() == Qt::Key_Z && ctrl) {
    focusRecherche();
    return true;
  }
  // The keypad's Enter does not validate.
  if (e->key() == Qt::Key_Return && shift && !(m & Qt::KeypadModifier)) {
    valider();
    return true;
  }
  return false;
}

// ---------------------------------------------------------------------------------------------
// Barcode search

void CaisseScreen::surRechercheModifiee() {
  // Stopping before the test restarts the pause at each character. A code of 13 digits arms the
  // timer at its eighth digit and again up to the last, so it is searched once, 300 ms after the
  // burst ends.
  _pauseScan->stop();
  if (caissePanier::codeBarreComplet(_rechercheController->text())) _pauseScan->start();
}

void CaisseScreen::lancerRecherche() {
  // Enter or Tab may get here before the pause is over; the pending timer would then search the
  // same code a second time.
  _pauseScan->stop();
  const QString code = _rechercheController->text();
  if (caissePanier::codeBarreComplet(code))
    lancerTache(rechercherLeProduit(code), QStringLiteral("Recherche caisse"));
}

QCoro::Task<> CaisseScreen::rechercherLeProduit(QString code) {
  QPointer<CaisseScreen> self(this);
  // The newest search holds the highest number. Later steps compare against it before they touch
  // the search state, because answers can come back in another order than the scans.
  const quint64 numero = ++_numeroRecherche;
  setRecherche(true);
  qInfo().noquote() << QStringLiteral("[CAISSE] scan barcode=") + code + QStringLiteral(" mode=") + _r.mode();
  try {
    if (_r.enLigne()) {
      // The request names the firm and the branch besides the code, like the local lookup in
      // chercherProduit.
      const ChampsFormulaire champs{
          {QStringLiteral("action"), QStringLiteral("rechercher_produit")},
          {QStringLiteral("barcode"), code},
          {QStringLiteral("idm"), PreferencesStore::instance().texte(QStringLiteral("idm"))},
          {QStringLiteral("id_suc"), _r.idSuc}};
      const ReponseCaisse r = co_await apiCaisse::poster(champs, apiCaisse::kDelaiMs);
      if (!self) co_return;
      qInfo().noquote() << QStringLiteral("[CAISSE] scan MySQL HTTP ") + QString::number(r.brute.statutHttp) +
                               QStringLiteral(" body=") + r.brute.texte().left(300);
      // An answer overtaken by a newer scan is left aside, including the product it carries.
      if (numero == _numeroRecherche) {
        if (r.succes()) {
          const Row produit = r.corps.value(QStringLiteral("produit")).toObject().toVariantMap();
          qInfo().noquote() << QStringLiteral("[CAISSE] scan MySQL produit trouvé: ") +
                                   produit.value(QStringLiteral("produit")).toString();
          _rechercheController->clear();
          // Awaited here, so the ring goes on turning until the line has been sent as well, and
          // rechercheTerminee is emitted only after that.
          co_await _enregistrerVente(produit);
          if (!self) co_return;
        } else if (r.json && r.statut() == QLatin1String("not_found")) {
          qInfo().noquote() << QStringLiteral("[CAISSE] scan MySQL introuvable: ") + code;
        } else if (!r.brute.ok() || !r.json) {
          qInfo().noquote() << QStringLiteral("[CAISSE] scan MySQL ERREUR: ") +
                                   (r.brute.ok() ? QStringLiteral("réponse illisible")
                                                 : r.brute.texteEchec());
        } else {
          qInfo().noquote() << QStringLiteral("[CAISSE] scan MySQL status=") + r.statut() +
                                   QStringLiteral(" message=") + r.message();
        }
        // When no product was found, the field is emptied only if it still holds the searched
        // code: characters typed during the wait are kept.
        if (_rechercheController->text() == code) _rechercheController->clear();
      }
    } else {
      Executor* db = co_await DatabaseService::instance().database();
      if (!self) co_return;
      const auto produit = caissePanier::chercherProduit(*db, code, _r.idm, _r.idSuc);
      if (!produit) {
        qInfo().noquote() << QStringLiteral("[CAISSE] scan SQLite introuvable barcode=") + code +
                                 QStringLiteral(" idm=") + _r.idm + QStringLiteral(" idsuc=") + _r.idSuc;
      } else {
        const QString nom = produit->value(QStringLiteral("produit")).toString();
        const double stock = lecteurNombre::champ(*produit, "qte");
        const double demande = caissePanier::quantiteDemandee(_qteController->text());
        const bool stocke = produit->value(QStringLiteral("nature")).toString() == QLatin1String("Produit");
        // A first stock test on the row just read, so that the cashier sees the refusal at once.
        // vendreSansStock is already "oui" when selling with too little stock is allowed, so
        // either preference passes. ajouterProduit checks again before it writes.
        if (stocke && _r.vendreSansStock != QLatin1String("oui") && stock < demande) {
          qInfo().noquote() << QStringLiteral("[CAISSE] Quantité insuffisante stock=") +
                                   enTexte::decimal(stock) + QStringLiteral(" qte=") +
                                   enTexte::decimal(demande);
          BarreMessage::montrer(this, QStringLiteral("Quantité insuffisante!"), 4000, theme::kRougeErreur);
        } else if (!nom.isEmpty() && nom != QLatin1String("Inconnu")) {
          // Only a product with a real name reaches the basket: an empty name or "Inconnu" adds
          // nothing. The line is written by a task of its own, so this search can end before the
          // basket has been reloaded.
          lancerTache(_enregistrerVente(*produit), QStringLiteral("Ligne de la caisse"));
        }
        _rechercheController->clear();
      }
    }
  } catch (const std::exception& e) {
    qWarning().noquote() << QStringLiteral("[CAISSE] scan ERREUR: ") + texteErreur(e);
  }
  // Reached after success, refusal and exception alike, so the focus returns to the search field
  // and the signal is sent in each of these cases.
  if (!self) co_return;
  focusRecherche();
  // An older search leaves the ring turning, because it now belongs to the newer one.
  if (numero == _numeroRecherche) setRecherche(false);
  Q_EMIT rechercheTerminee();
}

// ---------------------------------------------------------------------------------------------
// Basket

QCoro::Task<> CaisseScreen::rechargerVentes() {
  QPointer<CaisseScreen> self(this);
  // Reloads come from scans, edits, finished sales and the follower set up in the constructor, so
  // they may overlap; the number tells the newest.
  const quint64 numero = ++_numeroChargement;
  setChargement(true);
  qInfo().noquote() << QStringLiteral("[CAISSE] rechargerVentes mode=") + _r.mode();
  try {
    Rows lignes;
    int nombre = 0;
    // Stays true on the local path. Online it takes the server's verdict, and a refused answer
    // leaves the basket, the totals and the count as they were.
    bool recu = true;
    if (_r.enLigne()) {
      const ReponseCaisse r =
          co_await apiCaisse::poster(apiCaisse::champsPanier(_r, QStringLiteral("get_ventes")));
      if (!self) co_return;
      qInfo().noquote() << QStringLiteral("[CAISSE] get_ventes HTTP ") + QString::number(r.brute.statutHttp) +
                               QStringLiteral(" body=") + r.brute.texte().left(200);
      recu = r.succes();
      for (const QJsonValue& v : r.corps.value(QStringLiteral("ventes")).toArray()) {
        Row l = v.toObject().toVariantMap();
        nombresRecus::exigerLigne(l, nombresVente::colonnesLigne());
        lignes << l;
      }
      if (recu) {
        // The count is a request of its own, made only after the lines were accepted. If it fails,
        // the lines are still shown.
        const ReponseCaisse n =
            co_await apiCaisse::poster(apiCaisse::champsPanier(_r, QStringLiteral("get_ventes_count")));
        if (!self) co_return;
        if (!n.succes()) {
          qInfo().noquote() << QStringLiteral("Erreur lors du comptage des ventes : ") +
                                   n.brute.texte().left(300);
        } else {
          try {
            nombre = int(ComptageVentes::compteRecu(n.corps.value(QStringLiteral("count"))));
          } catch (const ErreurMeruva& e) {
            qWarning().noquote() << QStringLiteral("Erreur lors du comptage des ventes : ") + e.message();
            // A count that cannot be read keeps the previous figure instead of throwing away the
            // lines that were just received.
            nombre = _nombreArticles;
          }
        }
      }
    } else {
      Executor* db = co_await DatabaseService::instance().database();
      if (!self) co_return;
      lignes = caissePanier::chargerVentes(*db, _r);
      try {
        nombre = caissePanier::compterVentes(*db, _r);
      } catch (const std::exception& e) {
        qWarning().noquote() << QStringLiteral("Erreur lors du comptage des ventes : ") + texteErreur(e);
        nombre = _nombreArticles;
      }
    }
    // An older load that ends late leaves the newer basket on screen.
    if (recu && numero == _numeroChargement) {
      // The order matters: the totals are derived from the new lines, afficherPanier then reads
      // _totaux, and calculerRendu reads _totalAPayer. Computed earlier, the change would be
      // measured against the previous basket.
      _ventes = lignes;
      _nombreArticles = nombre;
      _totaux = caissePanier::totaux(_ventes, _r);
      _totalAPayer = _totaux.totalTTC;
      afficherPanier();
      calculerRendu();
      // Online, the focus is left where it is at this point; _enregistrerVente moves it itself as
      // soon as the server has accepted the line.
      if (!_r.enLigne()) focusRecherche();
    }
  } catch (const std::exception& e) {
    qWarning().noquote() << QStringLiteral("[CAISSE] rechargerVentes ERREUR: ") + texteErreur(e);
    // A refused answer leaves the last basket on screen: the cashier is told why it did not follow.
    if (self && _r.enLigne()) erreurRouge(texteErreur(e));
  }
  if (!self) co_return;
  // The bar closes with the newest load, so an older one that ends first does not hide it too
  // early.
  if (numero == _numeroChargement) setChargement(false);
  Q_EMIT panierCharge();
}

QCoro::Task<> CaisseScreen::_enregistrerVente(Row produit) {
  // One basket write at a time: the flag is shared with enregistrerProduitModifie. A call that
  // arrives during a write is dropped, not queued.
  if (_ajoutEnCours) co_return;
  QPointer<CaisseScreen> self(this);
  _ajoutEnCours = true;
  // The preferences are read again so that a change in the stock rules counts without reopening
  // the till. The dollar rate stays the one this screen was opened with, in line with the totals
  // it shows.
  const ReglagesCaisse r = [this] {
    ReglagesCaisse frais = ReglagesCaisse::depuisPreferences();
    frais.tauxUSD = _r.tauxUSD;
    return frais;
  }();
  // The quantity is read once and before the wait, so the line gets the figure that stood in the
  // field when the write began.
  const double q = caissePanier::quantiteDemandee(_qteController->text());
  try {
    if (r.enLigne()) {
      const ReponseCaisse rep = co_await apiCaisse::enregistrerVente(produit, q, r, horloge::maintenant());
      if (!self) co_return;
      if (rep.succes()) {
        // Back to 1 after a success, or the next article would be sold in the quantity of this
        // one. After a refusal the typed quantity stays for another try.
        _qteController->setText(QStringLiteral("1"));
        _rechercheController->clear();
        focusRecherche();
        lancerTache(rechargerVentes(), QStringLiteral("Chargement du panier"));
      } else if (rep.json) {
        // The server's own text is shown when it gives one, a general text otherwise.
        erreurRouge(rep.message().isEmpty() ? QStringLiteral("Vente refusée par le serveur") : rep.message());
      }
    } else {
      const EcritureCaisse e =
          caissePanier::ajouterProduit(DatabaseService::instance(), r, produit, q, horloge::maintenant());
      if (!e.fait) {
        BarreMessage::montrer(this, e.refus, 4000, theme::kRougeErreur);
        Avis::erreur(e.refus, 4000, window());
      } else {
        _qteController->setText(QStringLiteral("1"));
        lancerTache(rechargerVentes(), QStringLiteral("Chargement du panier"));
      }
    }
  } catch (const std::exception& ex) {
    qWarning().noquote() << QStringLiteral("[CAISSE] _enregistrerVente ERREUR: ") + texteErreur(ex);
    if (self) Avis::erreur(QStringLiteral("Erreur: ") + texteErreur(ex), 4000, window());
  }
  // Placed after the catch, so an exception frees the flag too; otherwise one failed write would
  // block later scans and edits.
  if (self) _ajoutEnCours = false;
}

void CaisseScreen::traiterFermeture(const Row& ligne) {
  lancerTache(montrerFenetreModification(ligne), QStringLiteral("Modification d'une ligne"));
  jouerSonClic10();
}

QCoro::Task<> CaisseScreen::montrerFenetreModification(Row ligne) {
  QPointer<CaisseScreen> self(this);
  // Permission is asked before the line's data are gathered, and the method simply ends when it is
  // refused. The wait can outlast the page, so the screen is tested together with the answer.
  const bool autorise = co_await AdminGuard::autoriser(
      this, QStringLiteral("modifier la quantité, le prix ou la remise d'une ligne du panier"));
  if (!self || !autorise) co_return;
  const auto& prefs = PreferencesStore::instance();
  const QString idProduit = ligne.value(QStringLiteral("id_produit")).toString();
  const double qte = lecteurNombre::champ(ligne, "qte");
  // The line's quantity stands for the stock online. On the local database the product's own
  // figure replaces it, and the line's quantity is only the fallback if that cannot be read.
  double stock = qte;
  if (!_r.enLigne()) {
    Executor* db = co_await DatabaseService::instance().database();
    if (!self) co_return;
    stock = caissePanier::stockProduit(*db, idProduit, qte);
  }
  DialogueModifierProduit::Entrees e;
  e.produit = ligne.value(QStringLiteral("produit")).toString();
  e.qte = qte;
  e.remise = lecteurNombre::champ(ligne, "remise");
  e.remiseProduit = e.remise;
  e.pv = lecteurNombre::champ(ligne, "pv");
  // A line without a wholesale price takes its unit price.
  e.prixGros =
      ligne.value(QStringLiteral("prix_gros")).isNull() ? e.pv : lecteurNombre::champ(ligne, "prix_gros");
  if (!_r.enLigne()) e.prixGros = e.pv;  // local lines keep no wholesale price
  e.stock = stock;
  e.nature = ligne.value(QStringLiteral("nature")).toString();
  e.qteParGros = lecteurNombre::champ(ligne, "qte_par_gros");
  e.prixModifiable = prefs.texte(QStringLiteral("modifier_vente")) == QLatin1String("oui");
  e.venteSansStock = prefs.texte(QStringLiteral("vendre_sans_stock")) == QLatin1String("oui") ||
                     prefs.texte(QStringLiteral("vente_stock_insuffisant")) == QLatin1String("oui");
  auto* d = new DialogueModifierProduit(
      e,
      [self, idProduit, stock, qte](double q, double remise, double prix, bool gros) {
        if (!self) return;
        // The braces fill EditionCaisse in the order its fields are declared, so reordering the
        // structure would silently swap numbers here. The last value is the quantity before the
        // edit, which modifierLigne adds back when it works out the limit.
        lancerTache(self->enregistrerProduitModifie({idProduit, gros, q, remise, prix, stock, qte}),
                    QStringLiteral("Modification du panier"));
      },
      {}, this);
  // open() returns at once and the dialog lives on by itself, so it has to delete itself when
  // closed.
  d->setAttribute(Qt::WA_DeleteOnClose);
  poserVoile(d);
  d->open();
}

QCoro::Task<> CaisseScreen::enregistrerProduitModifie(EditionCaisse e) {
  if (_ajoutEnCours) co_return;
  QPointer<CaisseScreen> self(this);
  _ajoutEnCours = true;
  try {
    if (_r.enLigne()) {
      const ReponseCaisse r =
          co_await apiCaisse::poster(apiCaisse::champsModifierVente(_r, e, horloge::maintenant()));
      if (!self) co_return;
      qInfo().noquote() << QStringLiteral("[CAISSE] modifier_vente MYSQL HTTP ") +
                               QString::number(r.brute.statutHttp) + QStringLiteral(" body=") +
                               r.brute.texte().left(300);
      if (r.succes()) {
        focusRecherche();
        lancerTache(rechargerVentes(), QStringLiteral("Chargement du panier"));
      }
    } else {
      ReglagesCaisse r = ReglagesCaisse::depuisPreferences();
      // As for a scan, the preferences are fresh but the dollar rate is the screen's own.
      r.tauxUSD = _r.tauxUSD;
      const EcritureCaisse res =
          caissePanier::modifierLigne(DatabaseService::instance(), r, e, horloge::maintenant());
      // A refusal means the basket is unchanged: modifierLigne returns it before its first write.
      // Nothing needs reloading, and the text is enough.
      if (!res.fait) {
        BarreMessage::montrer(this, res.refus, 4000, theme::kRougeErreur);
      } else {
        focusRecherche();
        lancerTache(rechargerVentes(), QStringLiteral("Chargement du panier"));
      }
    }
  } catch (const std::exception& ex) {
    qWarning().noquote() << QStringLiteral("[CAISSE] enregistrerVente2 ERREUR: ") + texteErreur(ex);
    if (self) erreurRouge(QStringLiteral("Erreur: ") + texteErreur(ex));
  }
  if (self) _ajoutEnCours = false;
}

// ---------------------------------------------------------------------------------------------
// Payment panel

void CaisseScreen::calculerRendu() {
  // Takes the amount due, the texts of the three fields, the box and the settings as they stand
  // now. It must be called again after a change to one of them, and the loads and field handlers
  // do so.
  _rendu = caissePanier::rendu(_totalAPayer, _montantController->text(), _montantFcController->text(),
                               _remiseController->text(), _payerEnUSD, _r);
  _valeurDifference->setText(::montants::formatMontant(_rendu.difference, _rendu.devise));
  // The sign is judged in centimes, so a residue of the arithmetic far below one centime does not
  // colour an exact payment as a shortfall.
  theme::marquer(_valeurDifference, "role",
                 ::montants::centimes(_rendu.difference) < 0 ? "erreur" : "succes");
  _valeurRenduUsd->setText(::montants::formatMontant(_rendu.renduUSD, QStringLiteral("$")));
  _texteTotalApresRemise->setText(QStringLiteral("Total après remise : ") +
                                  ::montants::formatMontant(_rendu.totalApresRemise, _r.deviseTotaux()));
}

namespace caisseCaisseScreen {
namespace {
// A substring over every customer of the firm, read off the UI thread. Not a coroutine: no frame
// holds the job's lambda.
QCoro::Task<Rows> clientsSurFil(QString texte, QString idm, qint64 apresId) {
  // The worker is created at the first search and shared by the till screens. The job copies its
  // arguments and uses the connection it is handed, so it does not depend on the screen still
  // being there.
  static TravailleurBase lecteur;
  return lecteur.executer(
      [=](ConnexionSqlite& c) { return caissePanier::chercherClients(c, texte, idm, apresId); });
}
}  // namespace
}  // namespace caisseCaisseScreen

QCoro::Task<> CaisseScreen::rechercherClients(QString texte) {
  QPointer<CaisseScreen> self(this);
  // The number is taken before the first wait, so a later keystroke overtakes this search even
  // while it is still waiting for the database.
  const quint64 numero = ++_numeroClients;
  Rows trouves;
  try {
    if (_r.enLigne()) {
      const ChampsFormulaire champs{
          {QStringLiteral("action"), QStringLiteral("search_clients")},
          {QStringLiteral("query"), texte},
          {QStringLiteral("idm"), PreferencesStore::instance().texte(QStringLiteral("idm"))}};
      const ReponseCaisse r = co_await apiCaisse::poster(champs, apiCaisse::kDelaiMs);
      // A refused search leaves the list on screen as it was.
      if (!self || !r.succes()) co_return;
      for (const QJsonValue& v : r.corps.value(QStringLiteral("clients")).toArray())
        trouves << v.toObject().toVariantMap();
    } else {
      // The result is not used: the wait makes sure the database has been opened before the
      // worker's own connection reads from it.
      co_await DatabaseService::instance().database();
      if (!self) co_return;
      trouves = co_await caisseCaisseScreen::clientsSurFil(
          texte, PreferencesStore::instance().texte(QStringLiteral("idm")), 0);
      if (!self) co_return;
    }
  } catch (const std::exception& e) {
    qWarning().noquote() << QStringLiteral("[CAISSE] rechercherClients ERREUR: ") + texteErreur(e);
    co_return;
  }
  // Answers may cross: only the latest keystroke's list is shown.
  if (numero != _numeroClients) co_return;
  // The text is kept for suiteClients, which must continue the list on screen and not a search for
  // whatever the field holds by then.
  _texteClients = texte;
  // The server answers in one go; locally a full page means there may be more.
  _finClients = _r.enLigne() || trouves.size() < caissePanier::kPageClients;
  _modeleClients->remplacer(std::move(trouves));
  // The chosen row stays in view when the rows above it go.
  if (_suggestions->currentIndex().isValid()) _suggestions->scrollTo(_suggestions->currentIndex());
  // No match hides the list altogether.
  _suggestions->setVisible(_modeleClients->rowCount() > 0);
}

QCoro::Task<> CaisseScreen::suiteClients() {
  // The last row serves as the starting point for the next page, so an empty list has nothing to
  // continue from.
  if (_finClients || _suiteClientsEnCours || _modeleClients->rowCount() == 0) co_return;
  QPointer<CaisseScreen> self(this);
  // Read without being increased: a further page belongs to the list already shown, and only a new
  // search or a choice makes it obsolete.
  const quint64 numero = _numeroClients;
  // The highest id shown is the cursor. After a first page that ends at id 120, the query returns
  // the next matches with an id above 120, so no customer is repeated.
  const qint64 dernier = _modeleClients->lignes().last().value(QStringLiteral("id")).toLongLong();
  _suiteClientsEnCours = true;
  Rows suite;
  try {
    suite = co_await caisseCaisseScreen::clientsSurFil(
        _texteClients, PreferencesStore::instance().texte(QStringLiteral("idm")), dernier);
  } catch (const std::exception& e) {
    qWarning().noquote() << QStringLiteral("[CAISSE] rechercherClients ERREUR: ") + texteErreur(e);
  }
  if (!self) co_return;
  // Cleared before the number is compared. In the other order, a page made obsolete by a keystroke
  // would leave the flag set, and the new list could not load further pages.
  _suiteClientsEnCours = false;
  // A keystroke meanwhile started another list.
  if (numero != _numeroClients) co_return;
  // Fewer than 50 rows mean the end was reached. After a failed read `suite` is empty, so the list
  // also counts as finished until the next search.
  _finClients = suite.size() < caissePanier::kPageClients;
  if (!suite.isEmpty()) _modeleClients->remplacer(_modeleClients->lignes() + suite);
}

const Rows& CaisseScreen::suggestionsClients() const { return _modeleClients->lignes(); }

void CaisseScreen::selectionnerClient(const Row& client) {
  // Raised around the two setText calls, so that the text handler of the client field does not
  // take them for typing.
  _selectionEnCours = true;
  ++_numeroClients;  // a search still under way must not bring the list back
  _clientController->setText(client.value(QStringLiteral("client")).toString());
  _telController->setText(client.value(QStringLiteral("tel")).toString());
  _selectionEnCours = false;
  // Cancels the search that the last keystroke may have scheduled; the number increased above
  // deals with one that is already running.
  _minuterieClients->arreter();
  _finClients = true;
  _modeleClients->remplacer({});
  _suggestions->hide();
  if (fid.fideliteClient)
    lancerTache(calculerSoldeClient(client.value(QStringLiteral("client")).toString()),
                QStringLiteral("Solde de fidélité"));
}

QCoro::Task<> CaisseScreen::calculerSoldeClient(QString client) {
  QPointer<CaisseScreen> self(this);
  // Each request takes its number before waiting, so that only the latest choice of client can
  // fill the balance.
  const quint64 n = ++_numeroSolde;
  DemandeSolde d;
  d.copie = CopiePoints::Caisse;
  d.client = client;
  // selectionnerClient has already written the chosen customer's number into this field, so it
  // belongs to the same client.
  d.telephone = _telController->text();
  d.fideliteClient = fid.fideliteClient;
  const SoldeCharge s = co_await fideliteVente::calculerSoldeClient(d);
  // When another client was chosen meanwhile, the older balance is dropped; otherwise the points
  // of one customer would appear under the name of another.
  if (!self || n != _numeroSolde) co_return;
  fideliteVente::appliquer(fid, s, CopiePoints::Caisse);
  _blocPointsCaisse();
}

void CaisseScreen::_blocPointsCaisse() {
  // Points are offered only when loyalty is on, fideliteReseau holds, and the client's balance has
  // both points and a value in money. If one of these fails the whole block is hidden and its
  // texts are left as they are.
  const bool visible =
      fid.fideliteClient && fid.fideliteReseau && fid.soldePoints > 0 && fid.valeurArgent > 0;
  _blocPoints->setVisible(visible);
  if (!visible) return;
  const QString ligne =
      QStringLiteral("🎁  ") + ::montants::formatQuantiteFr(fid.soldePoints) +
      QStringLiteral(" point(s), soit ") +
      ::montants::formatMontant(fideliteVente::pointVersTotal(fid, _r.devise, _r.taux, fid.valeurArgent),
                                _r.devise);
  _pointsSolde->setText(ligne);
  // Only the limits in force are listed: a ceiling of 50 with a threshold of 100 reads "au plus 50
  // % du total - a partir de 100 pts". With neither, the label is hidden so that it takes no room.
  QStringList conditions;
  if (fid.plafondActif)
    conditions << QStringLiteral("au plus ") + ::montants::formatQuantiteFr(fid.plafondPourcent) +
                      QStringLiteral(" % du total");
  if (fid.seuilMinimum > 0)
    conditions << QStringLiteral("a partir de ") + ::montants::formatQuantiteFr(fid.seuilMinimum) +
                      QStringLiteral(" pts");
  _pointsConditions->setText(conditions.join(QStringLiteral(" - ")));
  _pointsConditions->setVisible(!conditions.isEmpty());
  // remiseParPoints switches the block between two states: paid with points, with the note and the
  // button to withdraw, or not yet paid, with the button to pay.
  _pointsRegles->setVisible(fid.remiseParPoints);
  _pointsRetirer->setVisible(fid.remiseParPoints);
  _pointsPayer->setVisible(!fid.remiseParPoints);
}

QCoro::Task<> CaisseScreen::payerAvecLesPoints() {
  QPointer<CaisseScreen> self(this);
  // An empty basket is refused before the code is asked for, since no amount could be covered.
  if (_totalAPayer <= 0) {
    Avis::info(QStringLiteral("Le panier est vide."), 3000, window());
    co_return;
  }
  const bool autorise =
      co_await FideliteCodeGuard::autoriser(this, fid.compteFidelite, _clientController->text().trimmed());
  if (!self || !autorise) co_return;
  // The amount due is read after the authorisation, so a basket reloaded during that wait counts
  // with its new total.
  const PaiementPoints p = fideliteVente::payerCaisse(fid, _totalAPayer, _r.devise, _r.taux);
  // A refused payment shows the reason it was given and leaves the loyalty state and the discount
  // field untouched.
  if (!p.applique) {
    Avis::info(p.message, 3000, window());
    co_return;
  }
  fid.pointsUtilises = p.pointsUtilises;
  fid.remiseParPoints = true;
  {
    // Setting the text would start the field's handler. Blocked, the change is computed only once,
    // further down, when the loyalty state and the discount agree.
    const QSignalBlocker b(_remiseController);
    _remiseController->setText(::montants::formatFr(p.remise));
  }
  // Does by hand what the blocked signal would have done, so an error left from an earlier entry
  // does not stay beside the new amount.
  erreurChamp::effacer(_remiseController);
  calculerRendu();
  _blocPointsCaisse();
}

void CaisseScreen::retirerPaiementPoints() {
  // Undoes payerAvecLesPoints: the flag, the points used and the discount go together. It also
  // runs after each recorded sale, so a discount typed by hand is cleared then as well.
  fid.remiseParPoints = false;
  fid.pointsUtilises = 0;
  {
    const QSignalBlocker b(_remiseController);
    _remiseController->clear();
  }
  calculerRendu();
  _blocPointsCaisse();
}

void CaisseScreen::montrerAvisFidelite(const QList<AvisFidelite>& avis) {
  for (const AvisFidelite& a : avis) {
    if (a.erreur)
      Avis::erreur(a.texte, a.dureeMs, window());
    else
      Avis::attention(a.texte, a.dureeMs, window());
  }
}

void CaisseScreen::valider() {
  // The shortcuts come through the application's filter, so Shift+Enter still arrives while the
  // confirmation is open. This test keeps it from opening a second one or from starting again
  // during a write.
  if (_processingNotifier || _confirmation) return;
  // At a dollar till the francs field alone may pay the sale.
  const bool francs =
      _payerEnUSD && _blocFc->isVisibleTo(this) && !_montantFcController->text().trimmed().isEmpty();
  // At least one payment field must be filled in; a typed 0 counts as filled, which is how a sale
  // with nothing received gets past this point.
  if (_montantController->text().isEmpty() && !francs) {
    BarreMessage::montrer(this, QStringLiteral("Veuillez renseigner le montant reçu!"), 4000);
    return;
  }
  // Every field is marked at once; the bar repeats the first refusal.
  QString refus;
  // An empty amount is skipped here, because it gets this far only when the francs field pays the
  // sale.
  if (!_montantController->text().isEmpty())
    erreurChamp::lireMontant(_montantController, QStringLiteral("Montant reçu"),
                             lecteurNombre::ReglesMontant{}, &refus);
  // isVisibleTo asks whether the block would show with the screen, so the answer does not depend
  // on the screen itself being visible. A hidden francs field is not checked, whatever text it
  // still holds.
  if (_blocFc->isVisibleTo(this))
    erreurChamp::lireMontant(_montantFcController, QStringLiteral("Montant reçu FC"), &refus);
  erreurChamp::lireMontant(_remiseController, QStringLiteral("Remise"), &refus);
  if (!refus.isEmpty()) {
    BarreMessage::montrer(this, refus, 4000);
    return;
  }
  // A debt belongs to a client: refused here, before the confirmation, on both flavours.
  SaisieVente saisie;
  saisie.client = _clientController->text();
  saisie.montant = _montantController->text();
  saisie.montantFc = _montantFcController->text();
  saisie.remise = _remiseController->text();
  saisie.payerEnUSD = _payerEnUSD;
  // The amounts are worked out here only to decide whether the sale would leave a debt;
  // traiterEnregistrement reads the fields again for the write.
  const MontantsVente m = finalisationCaisse::montants(_totaux.totalTTC, saisie, _r,
                                                       PreferencesVente::depuisStore().secteurMajuscules());
  // An empty text means there is no objection. Otherwise the client field is marked, since naming
  // the client is what the refusal asks for.
  if (const QString credit = finalisationCaisse::refusCredit(m, saisie); !credit.isEmpty()) {
    erreurChamp::montrer(_clientController, credit);
    BarreMessage::montrer(this, credit, 4000);
    return;
  }
  montrerConfirmation();
}

void CaisseScreen::montrerConfirmation() {
  auto* d = new ConfirmationCaisse(this);
  d->setAttribute(Qt::WA_DeleteOnClose);
  // Kept so that valider can tell a confirmation is already open.
  _confirmation = d;
  // Only acceptance starts the sale. Answering no closes the dialog and leaves the basket and the
  // fields as they were.
  connect(d, &QDialog::accepted, this, [this] {
    lancerTache(traiterEnregistrement(_clientController->text(), _telController->text()),
                QStringLiteral("Validation caisse"));
  });
  poserVoile(d);
  d->open();
}

// ---------------------------------------------------------------------------------------------
// Finalisation

QCoro::Task<> CaisseScreen::traiterEnregistrement(QString client, QString telephone) {
  // valider tests the same flag, but this method may also be reached without it, and two runs at
  // once would write the sale twice.
  if (_processingNotifier) co_return;
  QPointer<CaisseScreen> self(this);
  setProcessing(true);
  qInfo().noquote() << QStringLiteral("[CAISSE] traiterEnregistrement client=\"") + client +
                           QStringLiteral("\" phone=\"") + telephone + QStringLiteral("\" mode=") +
                           _r.mode() + QStringLiteral(" fidelite=") +
                           (_r.fideliteClient ? QStringLiteral("true") : QStringLiteral("false")) +
                           QStringLiteral(" totalTTC=") + enTexte::decimal(_totaux.totalTTC);
  // The points are computed from the open basket, so this step comes before the write that
  // finishes the sale.
  if (fid.fideliteClient) {
    const quint64 n = ++_numeroPoints;
    EntreePoints e;
    e.copie = CopiePoints::Caisse;
    e.panier = {_r.idm, _r.idSuc, _r.idUser, false, {}};
    e.enLigne = _r.enLigne();
    e.taux = _r.tauxUSD;
    e.totalTTC = _totaux.totalTTC;
    e.remise = _remiseController->text();
    // The points per role from the previous computation go in as well, and the new result replaces
    // them below.
    e.rolesPrecedents = fid.pointsParRole;
    const ResultatPoints pts = co_await pointsPanier::calculer(e, pointsPanier::appelerApiFidelite);
    if (!self) co_return;
    // A newer computation keeps its own result. The sale goes on in both cases with the points
    // that fid then holds.
    if (n == _numeroPoints) {
      fid.totalPoint = pts.totalPoint;
      fid.pointsParRole = pts.roles;
    }
    qInfo().noquote() << QStringLiteral("[CAISSE] traiterEnregistrement points=") +
                             QString::number(fid.totalPoint) + QStringLiteral(" solde=") +
                             QString::number(fid.soldePoints) + QStringLiteral(" valeur=") +
                             QString::number(fid.valeurArgent) + QStringLiteral(" remiseParPoints=") +
                             (fid.remiseParPoints ? QStringLiteral("true") : QStringLiteral("false"));
  }
  // Read afresh for the sale, whereas _r still holds the settings from when the screen was opened.
  const PreferencesVente p = PreferencesVente::depuisStore();
  SaisieVente s;
  s.client = client;
  s.telephone = telephone;
  s.montant = _montantController->text();
  s.montantFc = _montantFcController->text();
  s.remise = _remiseController->text();
  s.modePaiement = _modePaiement;
  s.payerEnUSD = _payerEnUSD;
  const QDateTime quand = horloge::maintenant();
  ResultatVente r;
  if (_r.enLigne()) {
    r = co_await finaliserEnLigne(p, s);
    if (!self) co_return;
  } else {
    try {
      Executor* db = co_await DatabaseService::instance().database();
      if (!self) co_return;
      // The open lines are read before the sale is written and handed to stockVente::vendre
      // together with the function that writes it.
      const Rows panier = db->rawQuery(
          QStringLiteral("SELECT * FROM ventes WHERE status = 3 AND facture = ? AND idm = ? AND id_suc = ?"),
          {p.id, p.idm, p.idSuc});
      // Total and settings are copied, so a basket reload during the wait cannot change the sum
      // being recorded.
      const double total = _totaux.totalTTC;
      const ReglagesCaisse reglages = _r;
      // The lambda holds references to local variables. They live in the coroutine's frame until
      // the co_await below has finished, so the function must not be kept for later use.
      std::function<ResultatVente()> ecrire = [&] {
        return finalisationCaisse::enregistrerLocal(DatabaseService::instance(), reglages, p, total, s,
                                                    quand);
      };
      r = co_await stockVente::vendre(panier, p.idm, std::move(ecrire));
      if (!self) co_return;
      if (!r.enregistre) {
        erreurRouge(r.refus);
      } else {
        qInfo().noquote() << QStringLiteral(
                                 "[CAISSE] traiterEnregistrement SQLite ✅ vente finalisée facture=") +
                                 r.facture + QStringLiteral(" client=") + client;
      }
    } catch (const std::exception& e) {
      qWarning().noquote() << QStringLiteral("[CAISSE] traiterEnregistrement SQLite ERREUR: ") +
                                  texteErreur(e);
      erreurRouge(QStringLiteral("Erreur: ") + texteErreur(e));
    }
  }
  // Stays false after a refusal or an error. The basket and the payment fields are then left as
  // they are, so the cashier can correct them and try again.
  const bool enregistre = r.enregistre;
  if (enregistre) {
    // The ledger steps follow the recorded sale; none of them can undo it.
    VenteFidelite v = fideliteVente::venteEnregistree(r, p, client, telephone, quand, _r.enLigne());
    v.totalAPayer = _totalAPayer;
    if (fid.fideliteClient && !client.isEmpty() && !fid.remiseParPoints)
      qInfo().noquote() << QStringLiteral(
                               "[CAISSE] traiterEnregistrement fidélité → insertionfidelite points=") +
                               QString::number(fid.totalPoint);
    // apresVente needs fid as it stood during the sale, with its points and its remiseParPoints
    // flag. The points payment may therefore be withdrawn only after this call.
    const IssueFidelite issue =
        co_await fideliteVente::apresVente(CopiePoints::Caisse, fid, v, pointsPanier::appelerApiFidelite);
    // Written before the screen is tested, because the outcome of a recorded sale must be kept
    // even if the page was closed meanwhile.
    fideliteVente::ecrireCles(issue);
    if (!self) co_return;
    montrerAvisFidelite(issue.avis);
    fid.pointFacture = issue.etat.pointFacture;
    // The next sale starts without the points payment.
    retirerPaiementPoints();
  }
  // Released on success and on failure alike; left set, it would block the next sale.
  setProcessing(false);
  if (enregistre) {
    jouerSonClic();
    // The reload runs as its own task, so the receipt opens without waiting for the basket to be
    // refreshed.
    lancerTache(rechargerVentes(), QStringLiteral("Chargement du panier"));
    ouvrirReceipt();
  }
  // Sent with the outcome for failed sales too, so a listener hears of each run that reaches the
  // end with the screen still open.
  Q_EMIT finalisationTerminee(enregistre);
}

// Each path that fails returns `res` untouched, so the caller needs only `enregistre` to know
// whether the loyalty steps and the receipt follow.
QCoro::Task<ResultatVente> CaisseScreen::finaliserEnLigne(PreferencesVente p, SaisieVente s) {
  QPointer<CaisseScreen> self(this);
  ResultatVente res;
  const QDateTime quand = horloge::maintenant();
  // The invoice number and the sale's key come from the same clock reading, so both carry the same
  // moment.
  const QString facture = QStringLiteral("FS") + quand.toString(formatsDate::kHorodatage);
  const QString cle = finalisationCaisse::cleVente(p.id, quand);
  qInfo().noquote() << QStringLiteral("[CAISSE] traiterEnregistrement MySQL → POST valider_vente facture=") +
                           facture;
  ChampsFormulaire champs;
  QString illisible;
  try {
    // Building the fields reads the typed amounts and throws on text that is no number; the
    // message is kept and shown below.
    champs = finalisationCaisse::champsValiderVente(p, s, facture, cle);
  } catch (const ErreurMeruva& e) {
    illisible = e.message();
  }
  // A typed amount that is no number: nothing goes to the server.
  if (!illisible.isEmpty()) {
    erreurRouge(illisible);
    co_return res;
  }
  // Validation has its own time limit, separate from the one used for the product and customer
  // lookups.
  const ReponseCaisse r = co_await apiCaisse::poster(champs, apiCaisse::kDelaiValidationMs);
  if (!self) co_return res;
  qInfo().noquote() << QStringLiteral("[CAISSE] traiterEnregistrement MySQL HTTP ") +
                           QString::number(r.brute.statutHttp) + QStringLiteral(" body=") +
                           r.brute.texte().left(400);
  if (r.succes()) {
    qInfo().noquote() << QStringLiteral("[CAISSE] traiterEnregistrement MySQL ✅ vente validée facture=") +
                             facture;
    // Written only after the server has confirmed the sale. The points are "0" at this stage
    // because the loyalty steps run later, in traiterEnregistrement.
    TransmissionRecu h;
    h.facture = facture;
    h.client = s.client;
    h.telClient = s.telephone;
    h.modepai = s.modePaiement;
    h.pointFacture = QStringLiteral("0");
    h.soldePointsRestant = QStringLiteral("0");
    h.ecrire();
    res.enregistre = true;
    res.facture = facture;
    res.cleVente = cle;
  } else if (r.json) {
    qInfo().noquote() << QStringLiteral("[CAISSE] traiterEnregistrement MySQL ❌ status=") + r.statut() +
                             QStringLiteral(" message=") + r.message();
    erreurRouge(r.message().isEmpty() ? QStringLiteral("Erreur serveur") : r.message());
  } else if (r.brute.statutHttp != 0 && r.brute.statutHttp != 200) {
    qInfo().noquote() << QStringLiteral("[CAISSE] traiterEnregistrement MySQL HTTP ") +
                             QString::number(r.brute.statutHttp) + QStringLiteral(" inattendu");
  } else {
    // With the cases above ruled out, the status is 0 or 200: either the exchange failed, and its
    // own text is used, or a body came back that is not the expected JSON.
    const QString erreur = r.brute.ok() ? QStringLiteral("réponse illisible") : r.brute.texteEchec();
    qInfo().noquote() << QStringLiteral("[CAISSE] traiterEnregistrement MySQL ERREUR: ") + erreur;
    erreurRouge(QStringLiteral("Erreur réseau : ") + erreur);
  }
  co_return res;
}

void CaisseScreen::ouvrirReceipt() {
  // If the cashier has already moved to another page, the receipt is not opened over it. The sale
  // is recorded by then in any case.
  if (isVisible())
    if (auto* nav = Navigateur::de(this)) nav->push(QStringLiteral("ImprimerScreen"));
}

// ---------------------------------------------------------------------------------------------
// Sounds

void CaisseScreen::jouerSonClic() {
  // A sound that cannot be played is reported but goes no further: traiterEnregistrement calls
  // this right after a sale and must still reload the basket and open the receipt.
  try {
    LecteurSon::instance().jouer(sons::kClic);
  } catch (const std::exception& e) {
    Avis::erreur(QStringLiteral("Erreur son : ") + texteErreur(e), 4000, window());
  }
}

void CaisseScreen::jouerSonClic10() {
  // Handled in the same way for the sound played when a line's editor is opened, so a failure does
  // not stop the edit.
  try {
    LecteurSon::instance().jouer(sons::kTape);
  } catch (const std::exception& e) {
    Avis::erreur(QStringLiteral("Erreur son : ") + texteErreur(e), 4000, window());
  }
}
