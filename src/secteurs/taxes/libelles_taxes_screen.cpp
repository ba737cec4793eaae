/*
 * Shows the tax labels as a grid of cards that can be searched and paid and, for an admin, added,
 * edited, deleted, imported and exported. The constructor builds the fixed parts, then _loadAll
 * fills the labels, services, currencies and modes. _filter narrows _toutes into _affichees,
 * dessiner makes the cards from that and disposer places them by width. A save or a deletion reads
 * the labels again before redrawing. Coroutines hold a QPointer to the screen, as it may be
 * destroyed while they wait.
 */
#include "secteurs/taxes/libelles_taxes_screen.h"

#include <QComboBox>
#include <QDebug>
#include <QDialog>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include "clients/feuilles_clients.h"
#include "core/en_texte.h"
#include "core/erreur.h"
#include "core/montants.h"
#include "core/preferences_store.h"
#include "core/taches.h"
#include "secteurs/taxes/ecran_taxes.h"
#include "secteurs/taxes/libelles_taxes_donnees.h"
#include "tresorerie/payment_mode_service.h"
#include "ui/anneau.h"
#include "ui/avis.h"
#include "ui/barre_titre.h"
#include "ui/bouton.h"
#include "ui/bouton_ajouter.h"
#include "ui/bouton_occupe.h"
#include "ui/carte.h"
#include "ui/clavier.h"
#include "ui/defilement.h"
#include "ui/disposition.h"
#include "ui/erreur_champ.h"
#include "ui/libelle.h"
#include "ui/saisie.h"
#include "ui/suivi_reception.h"
#include "ui/surface.h"
#include "ui/voile.h"

namespace libellesTaxesScreen {
namespace {
const QString kTache = QStringLiteral("Libellés taxes");
// Serves as the grid's spacing and in disposer's width sum; the two must agree or the card
// proportions drift.
constexpr int kEcart = 12;

// Outside the coroutine: GCC mishandles braced temporaries there.
FicheLibelle fiche(const QString& libelle, const QString& service, double montant, const QString& devise) {
  FicheLibelle f;
  f.libelle = libelle;
  f.iuService = service;
  f.montant = montant;
  f.devise = devise;
  return f;
}
}  // namespace
}  // namespace libellesTaxesScreen

namespace {
// A card that opens the payment wherever it is pressed.
class CarteLibelleTaxes : public QFrame {
 public:
  CarteLibelleTaxes(std::function<void()> clic, QWidget* parent) : QFrame(parent), _clic(std::move(clic)) {
    setCursor(Qt::PointingHandCursor);
  }

 protected:
  void mouseReleaseEvent(QMouseEvent* e) override {
    QFrame::mouseReleaseEvent(e);
    // Acts on release and inside the card, so sliding off before letting go cancels. A press on
    // one of the card's buttons is taken by that button and does not come through here.
    if (e->button() == Qt::LeftButton && rect().contains(e->position().toPoint())) _clic();
  }

 private:
  std::function<void()> _clic;
};
}  // namespace

// _devises starts with the defaults, so a form opened before the loads are done already has
// currencies to offer. The loads themselves are put off to the event loop.
LibellesTaxesScreen::LibellesTaxesScreen(QWidget* parent)
    : QWidget(parent), _ctx(ContexteTaxes::lire()), _devises(libellesTaxes::devisesParDefaut()) {
  setObjectName(QStringLiteral("LibellesTaxesScreen"));
  const PreferencesStore& p = PreferencesStore::instance();
  _collecteur = {p.texte(QStringLiteral("email")), p.texte(QStringLiteral("nom"))};
  auto* racine = disposition::colonne(this, {}, 0);
  QHBoxLayout* droite = nullptr;
  racine->addWidget(barreTitre(this, QStringLiteral("Libellés"), &droite, QSize(35, 35)));
  if (_ctx.admin()) {
    QToolButton* menu = boutonMenu(this, QStringLiteral("menuLibelles"));
    auto* m = new QMenu(menu);
    m->addAction(QStringLiteral("Ajouter"), this, [this] { _showLibelleModal(); });
    m->addAction(QStringLiteral("Importer"), this,
                 [this] { lancerTache(_importFromServer(), libellesTaxesScreen::kTache); });
    m->addAction(QStringLiteral("Exporter"), this,
                 [this] { lancerTache(_exportToServer(), libellesTaxesScreen::kTache); });
    menu->setMenu(m);
    menu->setPopupMode(QToolButton::InstantPopup);
    droite->addWidget(menu);
  }

  auto* corps = new QWidget(this);
  auto* col = disposition::colonne(corps, {12, 12, 12, 12});
  _recherche = ecranTaxes::recherche(corps, QStringLiteral("Rechercher un libellé ou service..."));
  connect(_recherche, &QLineEdit::textChanged, this, &LibellesTaxesScreen::_filter);
  col->addWidget(_recherche);

  // The order in which pages are added is fixed by the setCurrentIndex calls: 0 is the waiting
  // ring, 1 the list, 2 the empty notice.
  _pile = ecranTaxes::pile(corps);
  _defile = defilement::zone(_pile, QStringLiteral("liste"));
  _defile->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  auto* porteur = surface::fond(_defile, "transparent");
  // The 80 px at the foot let the last cards scroll clear of the add button, which floats over the
  // list.
  auto* dansPorteur = disposition::colonne(porteur, {0, 8, 0, 80});
  _grille = new QGridLayout;
  _grille->setSpacing(libellesTaxesScreen::kEcart);
  dansPorteur->addLayout(_grille);
  // Takes up the spare height, so that a few cards stay at the top instead of spreading out.
  dansPorteur->addStretch(1);
  _defile->setWidget(porteur);
  _pile->addWidget(_defile);
  auto* vide = new QWidget(_pile);
  auto* lv = new QVBoxLayout(vide);
  lv->addStretch(1);
  auto* icone = libelle::simple(QStringLiteral("🏷"), vide);
  icone->setStyleSheet(QStringLiteral("font-size: 48px;"));
  lv->addWidget(icone, 0, Qt::AlignHCenter);
  auto* aucun = libelle::simple(QStringLiteral("Aucun libellé"), vide, "discret");
  aucun->setObjectName(QStringLiteral("vide"));
  lv->addWidget(aucun, 0, Qt::AlignHCenter);
  if (_ctx.admin()) {
    auto* b =
        bouton::simple(QStringLiteral("Ajouter un libellé"), vide, "primaire", QStringLiteral("ajouterVide"));
    connect(b, &QPushButton::clicked, this, [this] { _showLibelleModal(); });
    lv->addWidget(b, 0, Qt::AlignHCenter);
  }
  // One part of the spare height above and two below set the notice a little over the middle.
  lv->addStretch(2);
  _pile->addWidget(vide);
  col->addWidget(_pile, 1);
  racine->addWidget(corps, 1);

  // The layer covers the search and the list, not the title bar's menu.
  _voile = ecranTaxes::voile(corps, QStringLiteral("voileTaxes"));

  // Created for an admin alone, which is why resizeEvent and occuper test the pointer.
  if (_ctx.admin()) {
    _ajouter = creerBoutonAjouter(this, QStringLiteral("Ajouter un libellé"));
    connect(_ajouter, &QPushButton::clicked, this, [this] { _showLibelleModal(); });
  }
  clavier::premierFocus(this, _recherche);
  clavier::retour(this);
  QTimer::singleShot(0, this, [this] { lancerTache(_loadAll(), libellesTaxesScreen::kTache); });
  // This callback goes through _loadAll and rebuilds the cards; the one for compte_tresorerie
  // reads the modes alone and redraws nothing.
  suiviReception::suivre(
      this, {QStringLiteral("devises"), QStringLiteral("libelles_taxes"), QStringLiteral("services_taxes")},
      [this] { return _loadAll(); });
  suiviReception::suivre(this, {QStringLiteral("compte_tresorerie")}, [this] { return _loadModes(); });
}

// The layer and the add button are placed by hand, outside any layout's care, so they have to
// follow the new size here. disposer may also change the number of columns.
void LibellesTaxesScreen::resizeEvent(QResizeEvent* e) {
  QWidget::resizeEvent(e);
  if (_voile->parentWidget()) _voile->setGeometry(_voile->parentWidget()->rect());
  if (_ajouter) ecranTaxes::placerAjouter(_ajouter, this);
  disposer();
}

// The four loads run side by side; each one keeps its own failure to itself.
QCoro::Task<> LibellesTaxesScreen::_loadAll() {
  if (_ctx.idm.isEmpty()) co_return;  // the ring stays, as nothing can be read
  QPointer<LibellesTaxesScreen> self(this);
  _chargement = true;
  _pile->setCurrentIndex(0);
  // A QCoro task starts when its function is called, so all four are under way before the first
  // co_await. Awaiting each call directly would run them one after the other.
  QCoro::Task<> libelles = _loadLibelles();
  QCoro::Task<> services = _loadServices();
  QCoro::Task<> devises = _loadDevises();
  QCoro::Task<> modes = _loadModes();
  co_await libelles;
  co_await services;
  co_await devises;
  co_await modes;
  // The tasks are locals, so the waits above read no member of a screen that may be gone.
  if (!self) co_return;
  // Until this is false _filter updates _affichees without drawing, which keeps the ring on show
  // while the user types.
  _chargement = false;
  dessiner();
}

QCoro::Task<> LibellesTaxesScreen::_loadLibelles() {
  QPointer<LibellesTaxesScreen> self(this);
  // Loads can overlap, for instance after a save and a reception. With loads 1 and 2 both waiting,
  // the answer to 1 finds _generation at 2 and is dropped, so the latest request wins whatever the
  // order of the answers.
  const int demande = ++_generation;
  try {
    Rows lignes = co_await libellesTaxes::chargerLibelles(_ctx);
    if (!self || demande != _generation) co_return;
    _toutes = std::move(lignes);
    _affichees = _toutes;
  } catch (const std::exception& e) {
    // The failure ends here: _toutes keeps its earlier rows and the caller goes on to redraw
    // those.
    qWarning().noquote() << QStringLiteral("Erreur chargement libelles: ") + texteErreur(e);
  }
}

QCoro::Task<> LibellesTaxesScreen::_loadServices() {
  QPointer<LibellesTaxesScreen> self(this);
  try {
    Rows lignes = co_await libellesTaxes::chargerServices(_ctx);
    if (self) _services = std::move(lignes);
  } catch (const std::exception& e) {
    qWarning().noquote() << QStringLiteral("Erreur chargement services: ") + texteErreur(e);
  }
}

QCoro::Task<> LibellesTaxesScreen::_loadDevises() {
  QPointer<LibellesTaxesScreen> self(this);
  // No try is needed, as chargerDevises turns a failed read into the default currencies.
  QStringList d = co_await libellesTaxes::chargerDevises(_ctx);
  if (self) _devises = std::move(d);
}

QCoro::Task<> LibellesTaxesScreen::_loadModes() {
  QPointer<LibellesTaxesScreen> self(this);
  QStringList m;
  try {
    m = co_await PaymentModeService::instance().getPaymentModes(_ctx.enLigne);
  } catch (const std::exception& e) {
    qWarning().noquote() << QStringLiteral("Erreur chargement modes paiement: ") + texteErreur(e);
    // A failure replaces the modes with the fallback ones, unlike the labels and services, which
    // keep what they had.
    m = paiementTaxes::modesDeSecours();
  }
  if (self) _modes = m;
}

// Starts from _toutes each time, not from the last result, so that deleting a letter brings rows
// back. Either the label or the service name may match, whatever the case.
void LibellesTaxesScreen::_filter(const QString& texte) {
  if (texte.isEmpty()) {
    _affichees = _toutes;
  } else {
    _affichees.clear();
    for (const Row& l : _toutes)
      if (enTexte::champ(l, "libelle").contains(texte, Qt::CaseInsensitive) ||
          enTexte::champ(l, "nom_service").contains(texte, Qt::CaseInsensitive))
        _affichees << l;
  }
  if (!_chargement) dessiner();
}

void LibellesTaxesScreen::dessiner() {
  while (QLayoutItem* item = _grille->takeAt(0)) {
    // takeAt takes the item out of the layout, but the item does not own its widget: both have to
    // be deleted.
    delete item->widget();
    delete item;
  }
  for (const Row& l : _affichees) {
    // The row is copied into the closures, since _affichees can be replaced while the card still
    // stands. The null parent is temporary: adding the card to the grid gives it one.
    auto* carte = new CarteLibelleTaxes([this, l] { _showPaymentSheet(l); }, nullptr);
    carte->setObjectName(QStringLiteral("carteLibelle"));
    carte->setProperty("role", "carte");
    auto* lc = disposition::colonne(carte, {12, 10, 12, 12}, 6);
    auto* haut = new QHBoxLayout;
    const QString service = enTexte::champ(l, "nom_service");
    if (!service.isEmpty()) {
      auto* puce = libelle::simple(service, carte);
      puce->setObjectName(QStringLiteral("puceService"));
      puce->setStyleSheet(
          QStringLiteral("background: rgba(90, 130, 220, 0.22); border-radius: 8px; padding: 2px 8px; "
                         "font-size: 11px;"));
      puce->setMaximumWidth(180);
      haut->addWidget(puce);
    }
    haut->addStretch(1);
    if (_ctx.admin()) {
      auto* modifier =
          bouton::outil(QStringLiteral("✎"), QStringLiteral("Modifier"), carte, QStringLiteral("modifier"));
      connect(modifier, &QToolButton::clicked, this, [this, l] { _showLibelleModal(l); });
      auto* suppr = bouton::outil(QStringLiteral("🗑"), QStringLiteral("Supprimer"), carte,
                                  QStringLiteral("supprimer"));
      suppr->setStyleSheet(QStringLiteral("color: #d32f2f;"));
      const QString iu = enTexte::champ(l, "iu");
      connect(suppr, &QToolButton::clicked, this,
              [this, iu] { lancerTache(_delete(iu), libellesTaxesScreen::kTache); });
      haut->addWidget(modifier);
      haut->addWidget(suppr);
    }
    lc->addLayout(haut);
    auto* titre = libelle::simple(enTexte::champ(l, "libelle"), carte);
    titre->setObjectName(QStringLiteral("titreLibelle"));
    titre->setWordWrap(true);
    QFont ft = titre->font();
    ft.setBold(true);
    ft.setPixelSize(15);
    titre->setFont(ft);
    titre->setMaximumHeight(QFontMetrics(ft).lineSpacing() * 3 + 2);  // three lines at most
    lc->addWidget(titre);
    lc->addStretch(1);
    auto* montant = libelle::simple(
        libellesTaxes::montantAffiche(l.value(QStringLiteral("montant")), l.value(QStringLiteral("devise"))),
        carte);
    montant->setObjectName(QStringLiteral("montantLibelle"));
    montant->setStyleSheet(
        QStringLiteral("background: #2e7d32; color: white; border-radius: 10px; padding: 3px 10px; "
                       "font-weight: bold;"));
    lc->addWidget(montant, 0, Qt::AlignLeft);
    auto* payer = bouton::simple(QStringLiteral("Payer"), carte, "succes", QStringLiteral("payer"));
    connect(payer, &QPushButton::clicked, this, [this, l] { _showPaymentSheet(l); });
    lc->addWidget(payer);
    // Added without a cell of its own; disposer gives each card its row and column afterwards.
    _grille->addWidget(carte);
  }
  _pile->setCurrentIndex(_affichees.isEmpty() ? 2 : 1);
  // No layout has 0 columns, so disposer sees a change and places the new cards even when the
  // width is the same.
  _colonnes = 0;  // placed anew
  disposer();
}

// Each card 0.85 as wide as it is tall.
void LibellesTaxesScreen::disposer() {
  // The viewport's width leaves out the vertical scroll bar, which the screen's own width would
  // include.
  const int largeur = _defile->viewport()->width();
  const int colonnes = colonnesPour(largeur);
  // Gathered before any removal, because removeWidget shifts the indices that itemAt uses.
  QList<QWidget*> cartes;
  for (int i = 0; i < _grille->count(); ++i)
    if (QWidget* w = _grille->itemAt(i)->widget()) cartes << w;
  if (colonnes != _colonnes) {
    for (QWidget* w : cartes) _grille->removeWidget(w);
    // Fills row by row: with 3 columns, index 4 goes to row 1, column 1.
    for (int i = 0; i < cartes.size(); ++i) _grille->addWidget(cartes[i], i / colonnes, i % colonnes);
    // Columns no longer in use go back to 0; after a change from 3 to 2 the third would otherwise
    // keep its share of the width.
    for (int c = 0; c < 3; ++c) _grille->setColumnStretch(c, c < colonnes ? 1 : 0);
    _colonnes = colonnes;
  }
  // A width of 720 with 3 columns gives (720 - 24) / 3 = 232, hence a height of 272. The floor of
  // 120 acts on the height alone, as the grid sets the real width.
  const int largeurCarte = std::max(120, (largeur - libellesTaxesScreen::kEcart * (colonnes - 1)) / colonnes);
  // Done even when the columns are unchanged, because the card width still follows each resize.
  for (QWidget* w : cartes) w->setFixedHeight(static_cast<int>(largeurCarte / 0.85));
}

// The one switch for the busy state: it sets the flag that _save and _processPayment test, then
// shows it on the layer and on the buttons of the form and the payment sheet. Those buttons are
// tested first, as neither has to exist.
void LibellesTaxesScreen::setOccupe(bool oui) {
  _occupe = oui;
  ecranTaxes::occuper(_voile, _ajouter, oui);
  if (_formBouton) _formBouton->setOccupe(oui);
  if (_boutonPaiement) _boutonPaiement->setOccupe(oui);
}

// One form serves both cases. _formIu carries the choice over to _save: reset for an add, set for
// an edit. The service and currency are kept in members as they are picked, while the label and
// amount are read from their fields at the save.
void LibellesTaxesScreen::_showLibelleModal(const std::optional<Row>& libelle) {
  // Tested here as well as where the buttons are made, so no path opens the form for anyone else.
  if (!_ctx.admin()) return;
  const Row l = libelle.value_or(Row());
  if (libelle) {
    _formIu = enTexte::champ(l, "iu");
    _formService = enTexte::champ(l, "iu_service_taxe");
    const QString d = enTexte::champ(l, "devise");
    _formDevise = d.isEmpty() ? QStringLiteral("FC") : d;
  } else {
    _formIu.reset();
    _formService.clear();
    _formDevise = QStringLiteral("FC");
  }
  QVBoxLayout* corps = nullptr;
  QDialog* f = feuillesClients::feuille(this, QStringLiteral("formulaireLibelle"), &corps);
  _formulaire = f;
  QWidget* p = corps->parentWidget();
  auto* titre = libelle::simple(
      libelle ? QStringLiteral("Modifier le libellé") : QStringLiteral("Ajouter un libellé"), p, "titre");
  corps->addWidget(titre);

  corps->addWidget(libelle::simple(QStringLiteral("Service de taxe"), p));
  auto* service = new QComboBox(p);
  service->setObjectName(QStringLiteral("service"));
  service->setAccessibleName(QStringLiteral("Service de taxe"));
  // The name is shown and the iu goes along as item data, which is what findData and the save work
  // with.
  for (const Row& s : _services) service->addItem(enTexte::champ(s, "nom_service"), enTexte::champ(s, "iu"));
  // Shown only when a loaded service has the label's iu; the iu is kept either way.
  service->setCurrentIndex(_formService.isEmpty() ? -1 : service->findData(_formService));
  // activated is not emitted by setCurrentIndex, so a label whose service is not in the list keeps
  // its iu unless the user picks another.
  connect(service, &QComboBox::activated, this,
          [this, service](int i) { _formService = service->itemData(i).toString(); });
  corps->addWidget(service);

  _formLibelle = feuillesClients::champ(p, corps, QStringLiteral("Libellé *"), QStringLiteral("libelle"));
  _formLibelle->setText(enTexte::champ(l, "libelle"));

  auto* rangee = new QHBoxLayout;
  auto* gauche = new QVBoxLayout;
  gauche->addWidget(libelle::simple(QStringLiteral("Montant"), p));
  _formMontant = new QLineEdit(p);
  _formMontant->setObjectName(QStringLiteral("montant"));
  _formMontant->setAccessibleName(QStringLiteral("Montant"));
  _formMontant->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
  const QVariant m = l.value(QStringLiteral("montant"));
  // An amount stored as text is read by montantDe before it is formatted; a new label starts at 0.
  _formMontant->setText(montants::formatFr(libelle ? libellesTaxes::montantDe(m) : 0));
  gauche->addWidget(_formMontant);
  auto* droite = new QVBoxLayout;
  droite->addWidget(libelle::simple(QStringLiteral("Devise"), p));
  auto* devise = new QComboBox(p);
  devise->setObjectName(QStringLiteral("devise"));
  devise->setAccessibleName(QStringLiteral("Devise"));
  // The list always holds, and shows, the currency that will be saved.
  QStringList devises = _devises;
  if (!devises.contains(_formDevise)) devises << _formDevise;
  devise->addItems(devises);
  devise->setCurrentText(_formDevise);
  connect(devise, &QComboBox::activated, this, [this, devise](int i) { _formDevise = devise->itemText(i); });
  droite->addWidget(devise);
  rangee->addLayout(gauche, 2);
  rangee->addLayout(droite, 1);
  corps->addLayout(rangee);

  _formBouton =
      bouton::regle(new BoutonOccupe(libelle ? QStringLiteral("Modifier") : QStringLiteral("Enregistrer"), p),
                    "succes", QStringLiteral("enregistrer"));
  // The form can be opened during a run, so its button takes the current state at once.
  _formBouton->setOccupe(_occupe);
  corps->addWidget(_formBouton);
  connect(_formBouton, &QPushButton::clicked, this,
          [this] { lancerTache(_save(), libellesTaxesScreen::kTache); });
  clavier::premierFocus(f, _formLibelle);
  clavier::actionPrincipale(f, _formBouton);
  poserVoile(f);
  feuillesClients::montrer(f, this);
}

// Checks the fields, writes the label, closes the form, then reloads and redraws. A refused value
// returns before the busy state is set, with the form left open.
QCoro::Task<> LibellesTaxesScreen::_save() {
  // The fields go with the form, and _occupe turns away a second click while the first save is
  // running.
  if (_occupe || !_formLibelle || !_formMontant) co_return;
  const QString libelle = _formLibelle->text().trimmed();
  if (libelle.isEmpty()) {
    Avis::erreur(QStringLiteral("Libellé requis"), Avis::kDureeCourteMs, window());
    co_return;
  }
  // As the shop's money fields: text that is no number, a negative or absurd amount is named.
  QString refus;
  // An empty field never reaches lireMontant, so refus stays empty and the general "Montant
  // invalide" is told; a refused text can bring its own message.
  const std::optional<double> montant =
      _formMontant->text().trimmed().isEmpty()
          ? std::nullopt
          : erreurChamp::lireMontant(_formMontant, QStringLiteral("Montant"), &refus);
  if (!montant) {
    Avis::erreur(refus.isEmpty() ? QStringLiteral("Montant invalide") : refus, Avis::kDureeCourteMs,
                 window());
    co_return;
  }
  QPointer<LibellesTaxesScreen> self(this);
  // Taken before the wait: another form opened meanwhile would change these members, while the
  // write, the closing and the toast must go by the one being saved.
  const std::optional<QString> iu = _formIu;
  const FicheLibelle fiche = libellesTaxesScreen::fiche(libelle, _formService, *montant, _formDevise);
  const QPointer<QDialog> formulaire = _formulaire;
  setOccupe(true);
  try {
    co_await libellesTaxes::enregistrer(_ctx, iu, fiche);
    if (!self) co_return;
    if (formulaire) formulaire->close();
    // _loadLibelles keeps its failures to itself, so a save that worked is not reported as an
    // error when the reload fails.
    co_await _loadLibelles();
    if (!self) co_return;
    dessiner();
    Avis::succes(iu ? QStringLiteral("Libellé modifié") : QStringLiteral("Libellé ajouté"),
                 Avis::kDureeCourteMs, window());
  } catch (const std::exception& e) {
    if (!self) co_return;
    Avis::erreur(QStringLiteral("Erreur: ") + texteErreur(e), Avis::kDureeCourteMs, window());
  }
  // Success and failure both end here; the early returns since setOccupe(true) are for a destroyed
  // screen, which has no state left to reset.
  setOccupe(false);
}

// Takes the iu by value, so it stays valid through the waits even if the card it came from is
// rebuilt meanwhile.
QCoro::Task<> LibellesTaxesScreen::_delete(QString iu) {
  QPointer<LibellesTaxesScreen> self(this);
  const bool oui = co_await feuillesClients::confirmer(
      this, QStringLiteral("dialogueSupprimer"), QStringLiteral("Supprimer"),
      QStringLiteral("Supprimer ce libellé de taxe ?"), QStringLiteral("Annuler"),
      QStringLiteral("Supprimer"), "danger");
  // The screen can go while the question is open, so it is tested together with the answer.
  if (!oui || !self) co_return;
  try {
    co_await taxesDonnees::supprimer(taxesDonnees::kLibelles, _ctx, iu);
    if (!self) co_return;
    // Read again before redrawing, since dessiner works from _affichees, where the deleted label
    // still stands.
    co_await _loadLibelles();
    if (!self) co_return;
    dessiner();
    Avis::succes(QStringLiteral("Libellé supprimé"), Avis::kDureeCourteMs, window());
  } catch (const std::exception& e) {
    if (self) Avis::erreur(QStringLiteral("Erreur: ") + texteErreur(e), Avis::kDureeCourteMs, window());
  }
}

// Not a coroutine: it returns transferer's task, whose frame holds the Transfert and its lambdas
// for the whole run. They use this directly because transferer calls them only after testing its
// pointer to the screen. The empty last entry means that the list is not read again.
QCoro::Task<> LibellesTaxesScreen::_exportToServer() {
  return ecranTaxes::transferer(this, _ctx.enLigne,
                                {QStringLiteral("Déjà en mode en ligne"),
                                 QStringLiteral(" libellé(s) exporté(s)"),
                                 QStringLiteral("Erreur export: "),
                                 [this](bool oui) { setOccupe(oui); },
                                 [this] { return taxesDonnees::exporter(taxesDonnees::kLibelles, _ctx); },
                                 {}});
}

// Same run as the export, with a reload added. transferer awaits it before the toast, so the cards
// are already redrawn when the count is told.
QCoro::Task<> LibellesTaxesScreen::_importFromServer() {
  return ecranTaxes::transferer(
      this, _ctx.enLigne,
      {QStringLiteral("Déjà en mode en ligne"), QStringLiteral(" libellé(s) importé(s)"),
       QStringLiteral("Erreur import: "), [this](bool oui) { setOccupe(oui); },
       [this] { return taxesDonnees::importer(taxesDonnees::kLibelles, _ctx); },
       [this]() -> QCoro::Task<> {
         // The reload waits too, so the screen is tested once more before it is drawn on.
         QPointer<LibellesTaxesScreen> self(this);
         co_await _loadLibelles();
         if (self) dessiner();
       }});
}
