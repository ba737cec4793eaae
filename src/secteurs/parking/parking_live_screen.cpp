/*
 * Runs the gate of the car park: lists the vehicles present, records entries and exits, and cashes
 * in penalties for lost tickets. _loadAll fills _tickets, _tarifs and _comptes, and _afficher
 * shows the tickets that match the search as a table or as cards. Dialogs are built by one method
 * and read back by a recording coroutine that finds the fields by object name, so a name changed
 * on one side must change on the other. The recorders write through _service, to the server or the
 * local database, then start a reload and print. Screen and dialog can both disappear during a
 * co_await, hence the QPointer checks after the waits.
 */
#include "secteurs/parking/parking_live_screen.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScrollArea>
#include <QSignalBlocker>
#include <QStackedWidget>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>
#include "core/preference.h"

#include "core/database_service.h"
#include "core/en_texte.h"
#include "core/erreur.h"
#include "core/executor.h"
#include "core/formats_date.h"
#include "core/horloge.h"
#include "core/lecteur_nombre.h"
#include "core/montants.h"
#include "core/reglement_du.h"
#include "core/taches.h"
#include "core/une_fois.h"
#include "secteurs/parking/elements_parking.h"
#include "secteurs/parking/feuille_document_parking.h"
#include "secteurs/parking/parking_pdf.h"
#include "secteurs/parking/sortie_mobile_money_parking.h"
#include "tresorerie/elements_tresorerie.h"
#include "ui/attente_page.h"
#include "ui/barre_titre.h"
#include "ui/bouton.h"
#include "ui/bouton_occupe.h"
#include "ui/cadre_registre.h"
#include "ui/carte.h"
#include "ui/clavier.h"
#include "ui/confirmation_exces.h"
#include "ui/dialogue_date.h"
#include "ui/disposition.h"
#include "ui/erreur_champ.h"
#include "ui/navigateur.h"
#include "ui/police.h"
#include "ui/saisie.h"
#include "ui/suivi_reception.h"
#include "ui/surface.h"
#include "ui/theme.h"

namespace parkingLiveScreen {
namespace {

// Choices of the entry form. _tarifsPourEntree compares the chosen text with a tariff's
// type_vehicule, so these words must match the stored ones, letter case aside.
const QStringList kVehicules{"Voiture", "Moto", "Camion", "Bus", "Autre"};
const auto kTache = "Parking en direct";

// Now, as text in the stored moment format, so that it can be set against heure_entree in
// dureeMinutes and recorded as the exit time.
QString maintenant() { return horloge::maintenant().toString(formatsDate::kMomentStocke); }

bool abonne(const Row& t) { return !enTexte::lisible(t, "abonne_id").isEmpty(); }
// True when something was paid at entry on a ticket that has no subscriber. The subscriber test
// comes first, so a ticket carrying both an abonne_id and a paid amount counts as a subscriber's.
// The amount is tested in centimes rather than as a raw double.
bool forfaitPaye(const Row& t) {
  return !abonne(t) && montants::centimes(lecteurNombre::champ(t, "montant_paye")) > 0;
}

// Payment choices under the object name by which the recorder finds them again. An empty list
// becomes a single "Cash", so currentText() has an account to return even before the accounts are
// loaded.
QComboBox* listeComptes(const QStringList& comptes, const QString& nom, QWidget* parent) {
  auto* c = new QComboBox(parent);
  c->setObjectName(nom);
  c->addItems(comptes.isEmpty() ? QStringList{QStringLiteral("Cash")} : comptes);
  return c;
}

// A number field followed by its currency.
QWidget* champMontant(QLineEdit* champ, const QString& devise, QWidget* parent) {
  auto* w = surface::fond(parent, "transparent");
  auto* l = disposition::ligne(w, {});
  champ->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
  l->addWidget(champ, 1);
  auto* d = elementsParking::texte(devise, w, 0, true);
  // The currency label is named after its field: "champForfait" gives "champForfaitDevise", the
  // name _feuilleEntree looks up to change the currency with the tariff.
  d->setObjectName(champ->objectName() + QStringLiteral("Devise"));
  l->addWidget(d);
  return w;
}

// Typed text shown in capitals as it is typed.
void majuscules(QLineEdit* e) {
  // textEdited fires for typing but not for setText(), so rewriting the text inside the handler
  // does not call it again.
  QObject::connect(e, &QLineEdit::textEdited, e, [e](const QString& t) {
    // setText() sends the cursor to the end. Putting it back lets a letter be corrected in the
    // middle of a plate: after typing the second character of six, the cursor stays at 2.
    const int pos = e->cursorPosition();
    e->setText(t.toUpper());
    e->setCursorPosition(pos);
  });
}

// An amount typed by the cashier, read by the one reader; a refusal marks the field and is said, in
// the form's own words when it has some.
std::optional<double> montantSaisi(QWidget* ecran, QLineEdit* e, const QString& champ,
                                   const lecteurNombre::ReglesMontant& regles, const QString& texte = {}) {
  // An empty result means the refusal has already been shown, so callers simply stop. The form's
  // own words, when given, are joined with the reader's reason.
  QString refus;
  const std::optional<double> m = erreurChamp::lireMontant(e, champ, regles, &refus);
  if (!m)
    elementsParking::message(ecran, texte.isEmpty() ? refus : lecteurNombre::refusAvecRaison(texte, refus),
                             true);
  return m;
}

}  // namespace
}  // namespace parkingLiveScreen

// The payment modes that send an exit through the mobile payment page. _validerSortie compares the
// chosen account's text exactly, letter case included; an account spelled otherwise is recorded
// directly like cash.
const QStringList& ParkingLiveScreen::modesMobileMoney() {
  static const QStringList m{"MPESA", "Orange Money", "Airtel Money", "AfriMoney"};
  return m;
}

// Builds the page once, then starts the first load. The stacked pages are reached by number in
// _afficher, so their order here is part of the contract: 0 waiting, 1 empty, 2 table, 3 cards.
ParkingLiveScreen::ParkingLiveScreen(QWidget* parent)
    : EcranParking(QStringLiteral("Parking en direct"), QString::fromUtf8(parkingLiveScreen::kTache), parent,
                   preference::nomSuccursale()) {
  setObjectName(QStringLiteral("ParkingLiveScreen"));
  // Refresh before the logo, the menu after it.
  boutonRecharger(QStringLiteral("actualiser"), QStringLiteral("Actualiser"), _barre->layout()->count() - 1);
  _menu = boutonMenu(_barre, QStringLiteral("menuLive"));
  connect(_menu, &QToolButton::clicked, this, [this] { ouvrirMenu(); });
  _barre->layout()->addWidget(_menu);
  _racine->addWidget(_barre);

  auto* contenu = surface::fond(this, "transparent");
  auto* col = disposition::colonne(contenu, {12, 12, 12, 0}, 10);
  auto* boutons = disposition::ligne(12);
  // Large button for the two main actions; the equal stretch of 1 gives both the same share of the
  // row.
  const auto gros = [&](const QString& nom, const QString& texte, const char* role) {
    auto* b = bouton::simple(texte, contenu, role, nom);
    b->setMinimumHeight(64);
    QFont f = b->font();
    f.setBold(true);
    f.setPointSizeF(f.pointSizeF() * 1.2);
    b->setFont(f);
    boutons->addWidget(b, 1);
    return b;
  };
  auto* entree = gros(QStringLiteral("boutonEntree"), QStringLiteral("ENTRÉE"), "primaire");
  auto* sortie = gros(QStringLiteral("boutonSortie"), QStringLiteral("SORTIE (scan)"), "secondaire");
  connect(entree, &QPushButton::clicked, this,
          [this] { lancerTache(_nouvelleEntree(), QString::fromUtf8(parkingLiveScreen::kTache)); });
  connect(sortie, &QPushButton::clicked, this,
          [this] { lancerTache(_scannerSortie(), QString::fromUtf8(parkingLiveScreen::kTache)); });
  col->addLayout(boutons);
  _champRecherche =
      saisie::champ(contenu, QStringLiteral("rechercheLive"), QStringLiteral("Rechercher plaque ou ticket…"));
  _champRecherche->setClearButtonEnabled(true);
  // Searching only filters the tickets already in memory; no read is started. During a load the
  // waiting page stays up and the text applies once the load ends.
  connect(_champRecherche, &QLineEdit::textChanged, this, [this](const QString& t) {
    _recherche = t;
    _afficher();
  });
  col->addWidget(_champRecherche);
  _compte = elementsParking::texte({}, contenu, 0, true);
  _compte->setObjectName(QStringLiteral("compteVehicules"));
  col->addWidget(_compte);

  // Starts the stack with its waiting page at index 0; the pages added below take 1, 2 and 3 in
  // the order of the addWidget calls.
  _pile = cadreRegistre::pileAttente(contenu);
  auto* vide = elementsParking::vide(QStringLiteral("Aucun véhicule en stationnement."),
                                     QStringLiteral("aucunVehicule"), _pile);
  _pile->addWidget(vide);
  _tableau = elementsParking::tableau(QStringLiteral("tableauLive"),
                                      {"Plaque", "Véhicule", "Ticket", "Entrée", "Durée", "Action"}, 110);
  // Rows of one height: measuring 300 rows with their buttons costs more than the whole read.
  _tableau->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  _tableau->verticalHeader()->setDefaultSectionSize(40);
  // Kept under the width at which the table is chosen, so that the table fits inside the page
  // margins when it first appears.
  _tableau->setMinimumWidth(kLargeurTableau - 30);
  _tableau->setCursor(Qt::PointingHandCursor);
  // Only the last column acts. The row is looked up in _lignesTableau, the list the table was
  // filled from, because with a search active row 0 of the table need not be the first of
  // _tickets.
  connect(_tableau, &QTableWidget::cellClicked, this, [this](int rang, int colonne) {
    if (colonne == 5 && rang >= 0 && rang < _lignesTableau.size())
      lancerTache(_sortie(_lignesTableau[rang]), QString::fromUtf8(parkingLiveScreen::kTache));
  });
  auto* defileTableau = elementsParking::defilement(QStringLiteral("defileTableau"), _pile);
  defileTableau->setWidget(_tableau);
  _pile->addWidget(defileTableau);
  _defileCartes = elementsParking::defilement(QStringLiteral("listeCartes"), _pile);
  _cartes = elementsParking::colonneCartes(_defileCartes, QMargins(0, 0, 0, 16));
  _pile->addWidget(_defileCartes);
  col->addWidget(_pile, 1);
  _racine->addWidget(contenu, 1);

  clavier::retour(this);
  clavier::premierFocus(this, entree);
  _afficher();
  lancerTache(_loadAll(), QString::fromUtf8(parkingLiveScreen::kTache));
  // Ties a reload to the three tables this screen reads: tariffs, tickets and treasury accounts.
  suiviReception::suivre(this,
                         {QStringLiteral("parking_tarifs"), QStringLiteral("parking_tickets"),
                          QStringLiteral("compte_tresorerie")},
                         [this] { return recharger(); });
}

// Rebuilds the rows only when the width crosses kLargeurTableau, not at each pixel of a drag.
// While loading nothing is done, since the end of the load chooses the layout from the width of
// that moment.
void ParkingLiveScreen::resizeEvent(QResizeEvent* e) {
  QWidget::resizeEvent(e);
  // The rows do not depend on the width, only the layout does.
  const int mode = width() >= kLargeurTableau ? 2 : 3;
  // On the empty page _mode is 1, which matches neither layout, so _afficher runs again and merely
  // lands on the same page.
  if (!_loading && mode != _mode) _afficher();
}

// Finishes what _afficher put off while the screen was hidden, marked by _mode at -1. If a load is
// still running, its end displays the rows instead.
void ParkingLiveScreen::showEvent(QShowEvent* e) {
  QWidget::showEvent(e);
  if (!_loading && _mode < 0) _afficher();
}

// Below an hour the minutes stand alone; from 60 on they are padded to two digits. 59 gives "59
// min", 60 gives "1h 00" and 125 gives "2h 05".
QString ParkingLiveScreen::_fmtDuree(int minutes) {
  if (minutes < 60) return QString::number(minutes) + QStringLiteral(" min");
  return QString::number(minutes / 60) + QStringLiteral("h ") +
         QStringLiteral("%1").arg(minutes % 60, 2, 10, QLatin1Char('0'));
}

// Counts up to the moment the row is built, so the duration on screen stays as it was until the
// next _afficher.
QString ParkingLiveScreen::_elapsed(const Row& t) const {
  return _fmtDuree(
      ParkingService::dureeMinutes(enTexte::lisible(t, "heure_entree"), parkingLiveScreen::maintenant()));
}

// Keeps the tickets whose plate or code contains the search text, ignoring case and outer spaces:
// "12a" finds the plate "AB12A". A blank search returns the whole list, and the order of _tickets
// is kept.
Rows ParkingLiveScreen::_filtered() const {
  const QString q = _recherche.trimmed().toLower();
  if (q.isEmpty()) return _tickets;
  Rows r;
  for (const Row& t : _tickets)
    if (enTexte::lisible(t, "plaque").toLower().contains(q) ||
        enTexte::lisible(t, "code_ticket").toLower().contains(q))
      r << t;
  return r;
}

// Tariffs offered at entry for a vehicle. Subscription tariffs are left out, and one without a
// vehicle type suits them all. The order of _tarifs is kept, which matters because the entry form
// preselects the first result.
Rows ParkingLiveScreen::_tarifsPourEntree(const QString& vehicule) const {
  Rows r;
  for (const Row& t : _tarifs) {
    if (enTexte::lisible(t, "mode") == QLatin1String("abonnement")) continue;
    const QString type = enTexte::lisible(t, "type_vehicule").trimmed();
    if (vehicule.isEmpty() || type.isEmpty() || type.compare(vehicule, Qt::CaseInsensitive) == 0) r << t;
  }
  return r;
}

// The first tariff with a positive penalty decides, not the highest: penalties of 0, 5 and 10 give
// 5. With none the field starts at 0, and the cashier has to type an amount since
// _encaisserPenalite asks for a non-zero one.
double ParkingLiveScreen::_penaliteDefaut() const {
  for (const Row& t : _tarifs) {
    const double p = lecteurNombre::champ(t, "penalite_perte");
    if (montants::centimes(p) > 0) return p;
  }
  return 0;
}

// Reloads tickets, tariffs and accounts as a block. The new lists replace the old ones only when
// the three reads succeed; otherwise the previous lists come back on screen with the error
// message.
QCoro::Task<> ParkingLiveScreen::_loadAll() {
  QPointer<ParkingLiveScreen> self(this);
  // Numbers the loads so that only the latest may write. If load 4 is still waiting when load 5
  // starts, 4 resumes, finds _demande at 5 and leaves without touching the lists or _loading,
  // which 5 will clear.
  const int demande = ++_demande;
  _loading = true;
  _afficher();
  // The three reads run together; each is awaited even when another failed.
  auto tickets = _service.getTicketsEnCours(_idSuc);
  // A QCoro task starts when it is called, not when it is awaited, so the calls must stay ahead of
  // the first co_await for the reads to overlap.
  auto tarifs = _service.getTarifs(_idSuc);
  auto comptes = _service.getComptes();
  // Holds the first failure in the order of the awaits, so that several failed reads give one
  // message.
  QString erreur;
  Rows t, tf;
  QStringList c;
  try {
    t = co_await std::move(tickets);
  } catch (const std::exception& e) {
    erreur = texteErreur(e);
  }
  try {
    tf = co_await std::move(tarifs);
  } catch (const std::exception& e) {
    if (erreur.isEmpty()) erreur = texteErreur(e);
  }
  try {
    c = co_await std::move(comptes);
  } catch (const std::exception& e) {
    if (erreur.isEmpty()) erreur = texteErreur(e);
  }
  // The screen may have been destroyed during the waits: self is tested first, before _demande or
  // another member is read.
  if (!self || demande != _demande) co_return;
  if (erreur.isEmpty()) {
    _tickets = std::move(t);
    _tarifs = std::move(tf);
    _comptes = c.isEmpty() ? QStringList{QStringLiteral("Cash")} : std::move(c);
  } else {
    elementsParking::message(this, QStringLiteral("Erreur de chargement : ") + erreur, true);
  }
  // Must be cleared before _afficher, which otherwise stops at the waiting page.
  _loading = false;
  _afficher();
}

// Chooses the page from the state of the screen. _mode remembers the outcome: -1 rows waiting for
// the first show, 1 empty, 2 table, 3 cards. A load in progress leaves _mode unchanged.
void ParkingLiveScreen::_afficher() {
  const Rows lignes = _filtered();
  // Counts the rows after the search: with 40 vehicles present and a search that matches 2, it
  // says 2.
  _compte->setText(QString::number(lignes.size()) + QStringLiteral(" véhicule(s) présent(s)"));
  if (_loading) {
    _pile->setCurrentIndex(0);
    return;
  }
  // Handled before the visibility test because this page does not depend on the width.
  if (lignes.isEmpty()) {
    _pile->setCurrentIndex(1);
    _mode = 1;
    return;
  }
  // Not shown yet, the width is not known: the rows wait for the first show.
  if (!isVisible()) {
    _mode = -1;
    return;
  }
  if (width() >= kLargeurTableau) {
    _table(lignes);
    _pile->setCurrentIndex(2);
    _mode = 2;
    return;
  }
  // Empties the column except for its last item, which stays at the end while the cards are
  // inserted ahead of it.
  while (_cartes->count() > 1) {
    QLayoutItem* item = _cartes->takeAt(0);
    // Deferred deletion: the card's button may be the very one whose click led here, and its
    // signal must finish first. The layout item itself belongs to the caller of takeAt() and is
    // deleted at once.
    if (item->widget()) item->widget()->deleteLater();
    delete item;
  }
  for (int i = 0; i < lignes.size(); ++i) _cartes->insertWidget(i, _card(lignes[i]));
  _pile->setCurrentIndex(3);
  _mode = 3;
}

// Fills the table and keeps the same rows for the click handler, so both must be updated together.
// setItem() hands the item to the table, which deletes the one it replaces; earlier rows need no
// clearing.
void ParkingLiveScreen::_table(const Rows& lignes) {
  _lignesTableau = lignes;
  _tableau->setRowCount(int(lignes.size()));
  for (int i = 0; i < lignes.size(); ++i) {
    const Row& t = lignes[i];
    QString vehicule = enTexte::lisible(t, "type_vehicule");
    if (parkingLiveScreen::abonne(t))
      vehicule += QStringLiteral(" (Abonné)");
    else if (parkingLiveScreen::forfaitPaye(t))
      vehicule += QStringLiteral(" (Forfait payé)");
    // In the order of the first five column headings; the sixth column, index 5, is the exit
    // action added below.
    const QString cellules[] = {enTexte::lisible(t, "plaque", QStringLiteral("-")), vehicule,
                                enTexte::lisible(t, "code_ticket"), enTexte::lisible(t, "heure_entree"),
                                _elapsed(t)};
    for (int c = 0; c < 5; ++c) {
      auto* item = new QTableWidgetItem(cellules[c]);
      if (c == 0) {
        police::gras(item);
      }
      _tableau->setItem(i, c, item);
    }
    // A drawn action rather than 300 buttons: a widget per row costs more than the whole read.
    auto* action = new QTableWidgetItem(QStringLiteral("Sortie ›"));
    police::gras(action);
    action->setTextAlignment(Qt::AlignCenter);
    action->setForeground(theme::couleurs().accent);
    action->setToolTip(QStringLiteral("Sortie"));
    _tableau->setItem(i, 5, action);
  }
}

// The narrow-screen counterpart of a table row. It is created without a parent and gets one when
// _afficher inserts it into the column.
QWidget* ParkingLiveScreen::_card(const Row& t) {
  auto* carte = carte::cadre(nullptr, QStringLiteral("carteTicket"));
  auto* l = disposition::ligne(carte, {12, 10, 10, 10});
  auto* icone = elementsParking::texte(QStringLiteral("🚗"), carte, 20);
  l->addWidget(icone, 0, Qt::AlignTop);
  auto* v = disposition::colonne(2);
  v->addWidget(elementsParking::texte(enTexte::lisible(t, "plaque", QStringLiteral("-")), carte, 0, true));
  v->addWidget(elementsParking::texte(
      enTexte::lisible(t, "type_vehicule") + QStringLiteral(" · ") + enTexte::lisible(t, "code_ticket"),
      carte));
  auto* entre = elementsParking::texte(QStringLiteral("Entré : ") + enTexte::lisible(t, "heure_entree") +
                                           QStringLiteral("  ·  ") + _elapsed(t),
                                       carte, 9);
  entre->setProperty("role", "discret");
  v->addWidget(entre);
  if (parkingLiveScreen::abonne(t) || parkingLiveScreen::forfaitPaye(t)) {
    auto* s =
        elementsParking::texte(parkingLiveScreen::abonne(t) ? QStringLiteral("Abonné")
                                                            : QStringLiteral("Forfait payé — sortie libre"),
                               carte, 0, true);
    s->setObjectName(QStringLiteral("statutTicket"));
    s->setProperty("role", "succes");
    v->addWidget(s);
  }
  l->addLayout(v, 1);
  auto* b = bouton::simple(QStringLiteral("Sortie"), carte, "primaire", QStringLiteral("sortieTicket"));
  // The ticket is captured by value: a reload may replace _tickets while the card is still on
  // screen, and the button must act on the vehicle it shows.
  connect(b, &QPushButton::clicked, this,
          [this, t] { lancerTache(_sortie(t), QString::fromUtf8(parkingLiveScreen::kTache)); });
  l->addWidget(b, 0, Qt::AlignVCenter);
  return carte;
}

// Opens the menu without blocking. The returned pointer is good only until the menu closes and is
// deleted.
QMenu* ParkingLiveScreen::ouvrirMenu() {
  auto* menu = new QMenu(this);
  menu->setObjectName(QStringLiteral("menuLiveOuvert"));
  // A new menu is made at each opening; without this attribute the closed ones would pile up as
  // children of the screen.
  menu->setAttribute(Qt::WA_DeleteOnClose);
  QAction* perdu = menu->addAction(QStringLiteral("Ticket perdu (pénalité)"));
  perdu->setObjectName(QStringLiteral("ticketPerdu"));
  connect(perdu, &QAction::triggered, this,
          [this] { lancerTache(_ticketPerdu(), QString::fromUtf8(parkingLiveScreen::kTache)); });
  // Aligns the menu's right edge with the button's, just beneath it. With the button ending at x =
  // 800 and a menu 220 wide, it opens at x = 580.
  const QPoint bas = _menu->mapToGlobal(QPoint(_menu->width(), _menu->height()));
  menu->popup(QPoint(bas.x() - menu->sizeHint().width(), bas.y()));
  return menu;
}

// ---- entry --------------------------------------------------------------------------------------

QCoro::Task<> ParkingLiveScreen::_nouvelleEntree() { co_await dialogueDate::attendre(_feuilleEntree()); }

// Builds the entry form and its reactions; nothing is recorded until the button starts
// _enregistrerEntree, which reads the fields back by object name.
QDialog* ParkingLiveScreen::_feuilleEntree() {
  QDialog* d =
      elementsTreso::feuille(this, QStringLiteral("feuilleEntree"), QStringLiteral("Nouvelle entrée"));
  auto* champs = d->findChild<QVBoxLayout*>(QStringLiteral("champsFeuille"));
  // Insertion index: fields go in from the top of the sheet's layout in the order of the calls,
  // ahead of what the layout already holds.
  int rang = 0;
  const auto ajouter = [&](QWidget* w) { champs->insertWidget(rang++, w); };
  auto* plaque = new QLineEdit(d);
  plaque->setObjectName(QStringLiteral("champPlaque"));
  parkingLiveScreen::majuscules(plaque);
  ajouter(elementsParking::avecLibelle(QStringLiteral("Plaque / Immatriculation"), plaque, d));
  auto* vehicule = new QComboBox(d);
  vehicule->setObjectName(QStringLiteral("choixVehicule"));
  vehicule->addItems(parkingLiveScreen::kVehicules);
  ajouter(elementsParking::avecLibelle(QStringLiteral("Type de véhicule"), vehicule, d));
  auto* tarif = new QComboBox(d);
  tarif->setObjectName(QStringLiteral("choixTarif"));
  // A car is never billed the motorbike rate: the list follows the vehicle chosen.
  const auto remplirTarifs = [this, tarif](const QString& type) {
    // Clearing and refilling the list would otherwise fire currentIndexChanged on a half-built
    // list and could overwrite the flat-rate amount. As the signal is held back, the vehicle
    // handler refreshes currency and price itself.
    const QSignalBlocker bloque(tarif);
    tarif->clear();
    // Carries no data, so toMap() yields an empty row: that is how the rest of the form recognises
    // the absence of a tariff.
    tarif->addItem(QStringLiteral("Aucun (gratuit)"), QVariant());
    for (const Row& t : _tarifsPourEntree(type))
      tarif->addItem(
          enTexte::lisible(t, "libelle") + QStringLiteral(" — ") +
              montants::formatMontant(lecteurNombre::champ(t, "prix"), enTexte::lisible(t, "devise")),
          QVariant(t));
    // The first tariff that suits the vehicle is proposed; with none, the list holds only the free
    // entry at index 0.
    tarif->setCurrentIndex(tarif->count() > 1 ? 1 : 0);
  };
  remplirTarifs(vehicule->currentText());
  ajouter(elementsParking::avecLibelle(QStringLiteral("Tarif appliqué"), tarif, d));
  auto* place = new QLineEdit(d);
  place->setObjectName(QStringLiteral("champPlace"));
  ajouter(elementsParking::avecLibelle(QStringLiteral("Place (facultatif)"), place, d));
  auto* forfait = new QCheckBox(QStringLiteral("Encaisser maintenant (forfait)"), d);
  forfait->setObjectName(QStringLiteral("interrupteurForfait"));
  ajouter(forfait);
  auto* note = elementsParking::texte(
      QStringLiteral(
          "Paiement unique à l'entrée : l'engin sort à n'importe quel moment, sans payer par heure ni "
          "abonnement."),
      d, 9);
  note->setProperty("role", "discret");
  ajouter(note);
  auto* zone = new QWidget(d);
  zone->setObjectName(QStringLiteral("zoneForfait"));
  auto* lz = disposition::colonne(zone, {});
  auto* montant = new QLineEdit(zone);
  montant->setObjectName(QStringLiteral("champForfait"));
  lz->addWidget(elementsParking::avecLibelle(QStringLiteral("Montant du forfait"),
                                             parkingLiveScreen::champMontant(montant, {}, zone), zone));
  auto* mode = parkingLiveScreen::listeComptes(_comptes, QStringLiteral("choixMode"), zone);
  lz->addWidget(elementsParking::avecLibelle(QStringLiteral("Moyen de paiement"), mode, zone));
  ajouter(zone);
  auto* valider = bouton::regle(new BoutonOccupe(QStringLiteral("Valider l'entrée && imprimer le ticket"), d),
                                "primaire", QStringLiteral("validerEntree"), 44);
  ajouter(valider);
  auto* note2 = elementsParking::texte(
      QStringLiteral("Un ticket avec QR sera généré. Le véhicule apparaîtra dans les présents."), d, 9);
  note2->setProperty("role", "discret");
  ajouter(note2);

  // This label was created without a currency; majDevise below gives it one.
  auto* deviseForfait = zone->findChild<QLabel*>(QStringLiteral("champForfaitDevise"));
  const QString deviseService = _service.devise();
  // The currency follows the tariff, or the service when the tariff names none or no tariff is
  // chosen. _enregistrerEntree applies the same rule to what it records.
  const auto majDevise = [tarif, deviseForfait, deviseService] {
    const QString dv = enTexte::lisible(tarif->currentData().toMap(), "devise");
    deviseForfait->setText(dv.isEmpty() ? deviseService : dv);
  };
  // Choosing no tariff leaves the amount as typed instead of clearing it.
  const auto prixChoisi = [tarif, montant] {
    const Row t = tarif->currentData().toMap();
    if (!t.isEmpty()) montant->setText(enTexte::lisible(t, "prix"));
  };
  // Ticking the box fills in the tariff's price only if the field is empty, so an amount typed
  // before unticking survives. Changing the tariff or the vehicle while the box is ticked does
  // replace it.
  connect(forfait, &QCheckBox::toggled, d, [zone, montant, tarif](bool oui) {
    zone->setVisible(oui);
    if (oui && montant->text().isEmpty() && !tarif->currentData().toMap().isEmpty())
      montant->setText(enTexte::lisible(tarif->currentData().toMap(), "prix"));
  });
  connect(tarif, &QComboBox::currentIndexChanged, d, [=] {
    majDevise();
    if (forfait->isChecked()) prixChoisi();
  });
  // Order counts: the tariff list is refilled first, because currency and price are then read from
  // its current item.
  connect(vehicule, &QComboBox::currentTextChanged, d, [=](const QString& type) {
    remplirTarifs(type);
    majDevise();
    if (forfait->isChecked()) prixChoisi();
  });
  majDevise();
  // The box starts unticked and toggled has not fired, so the zone has to be hidden by hand.
  zone->setVisible(false);
  QPointer<QDialog> feuille(d);
  connect(valider, &QPushButton::clicked, d, [this, feuille] {
    lancerTache(_enregistrerEntree(feuille), QString::fromUtf8(parkingLiveScreen::kTache));
  });
  clavier::premierFocus(d, plaque);
  return d;
}

// Records an entry, with its flat-rate payment if ticked. The form stays open on a refusal or an
// error so that the cashier can try again; on success it closes, a reload starts and the ticket is
// offered for printing.
QCoro::Task<> ParkingLiveScreen::_enregistrerEntree(QPointer<QDialog> d) {
  QPointer<ParkingLiveScreen> self(this);
  if (!d) co_return;
  auto* valider = d->findChild<BoutonOccupe*>(QStringLiteral("validerEntree"));
  // A second click while the first is still being recorded is ignored; it could otherwise create a
  // second ticket for the same vehicle.
  if (valider->estOccupe()) co_return;
  const QString plaque = d->findChild<QLineEdit*>(QStringLiteral("champPlaque"))->text().trimmed().toUpper();
  if (plaque.isEmpty()) {
    elementsParking::message(this, QStringLiteral("Saisissez la plaque."), true);
    co_return;
  }
  const bool forfait = d->findChild<QCheckBox*>(QStringLiteral("interrupteurForfait"))->isChecked();
  double montant = 0;
  if (forfait) {
    const std::optional<double> m = parkingLiveScreen::montantSaisi(
        this, d->findChild<QLineEdit*>(QStringLiteral("champForfait")), QStringLiteral("Montant du forfait"),
        {}, QStringLiteral("Saisissez le montant du forfait."));
    if (!m) co_return;
    // A readable amount of zero is turned away too: a ticket without a paid amount would not count
    // as a flat rate in forfaitPaye and would be treated as unpaid at the exit.
    if (montants::centimes(*m) <= 0) {
      elementsParking::message(this, QStringLiteral("Saisissez le montant du forfait."), true);
      co_return;
    }
    montant = *m;
  }
  // Set only after the checks, so a refused field leaves the button usable. From here to the first
  // co_await the remaining fields are copied out, since the form may be gone afterwards.
  valider->setOccupe(true);
  const Row tarif = d->findChild<QComboBox*>(QStringLiteral("choixTarif"))->currentData().toMap();
  const QString devise = enTexte::lisible(tarif, "devise", _service.devise());
  const QString mode =
      forfait ? d->findChild<QComboBox*>(QStringLiteral("choixMode"))->currentText() : QString();
  const QString place = d->findChild<QLineEdit*>(QStringLiteral("champPlace"))->text().trimmed();
  const QString tarifId = enTexte::lisible(tarif, "id");
  const QString vehicule = d->findChild<QComboBox*>(QStringLiteral("choixVehicule"))->currentText();
  const QString libelle = (QStringLiteral("Stationnement forfait ") + plaque).trimmed();
  Row ticket;
  try {
    if (_service.online()) {
      // A ticket the server already holds is not posted again: a retry sends only the cash-in.
      ticket = d->property("ticketCree").toMap();
      if (ticket.isEmpty()) {
        ticket = co_await _service.creerEntree(devise, mode, place, plaque, tarifId, montant, vehicule);
        // Kept on the dialog, so it lasts as long as this form and a newly opened one starts
        // without it. If the cash-in then fails, the next click finds the ticket here and goes
        // straight to the cash-in.
        if (d) d->setProperty("ticketCree", QVariant(ticket));
      }
      if (forfait)
        co_await _service.enregistrerEncaissement(libelle, mode, plaque, QStringLiteral("ticket"), montant,
                                                  enTexte::lisible(ticket, "code_ticket"), devise,
                                                  enTexte::lisible(ticket, "id"));
    } else {
      // The database is awaited first because the transaction itself runs synchronously, without a
      // co_await inside.
      co_await DatabaseService::instance().database();
      // The ticket and its flat-rate cash-in stand or fall together.
      ticket = DatabaseService::instance().transaction([&](Executor& tx) {
        // Passing tx puts both writes in the same transaction, and the cash-in needs the id and
        // code of the ticket just created.
        Row t = _service.creerEntree(tx, devise, mode, place, plaque, tarifId, montant, vehicule);
        if (forfait)
          _service.enregistrerEncaissement(tx, libelle, mode, plaque, QStringLiteral("ticket"), montant,
                                           enTexte::lisible(t, "code_ticket"), devise,
                                           enTexte::lisible(t, "id"));
        return t;
      });
    }
  } catch (const std::exception& e) {
    // The button is a child of the dialog, so testing d also tells whether the button still
    // exists.
    if (d) valider->setOccupe(false);
    if (self) elementsParking::message(this, QStringLiteral("Erreur : ") + texteErreur(e), true);
    co_return;
  }
  if (d) d->accept();
  if (!self) co_return;
  // Started without being awaited: the list refreshes while the cashier deals with the print
  // options.
  lancerTache(_loadAll(), QString::fromUtf8(parkingLiveScreen::kTache));
  co_await _imprimerTicket(ticket);
}

// Takes the ticket by value because the coroutine may outlive its caller. The ticket is already
// recorded at this point, so a failure here concerns the printing alone, and the message says so.
QCoro::Task<> ParkingLiveScreen::_imprimerTicket(Row ticket) {
  QPointer<ParkingLiveScreen> self(this);
  QByteArray octets;
  try {
    octets = ParkingPdf::genererTicketEntree(ticket);
  } catch (const std::exception& e) {
    if (self)
      elementsParking::message(
          this, QStringLiteral("Ticket créé mais impression impossible : ") + texteErreur(e), true);
    co_return;
  }
  if (self)
    co_await feuilleDocumentParking::showOptions(QPointer<QWidget>(this), octets,
                                                 QStringLiteral("ticket_parking"));
}

// ---- exit ---------------------------------------------------------------------------------------

QCoro::Task<> ParkingLiveScreen::_sortie(Row ticket) {
  // Prepares an exit, whether it comes from the table, a card or the scanner: duration, tariff and
  // fee are worked out here, then the dialog takes over.
  QPointer<ParkingLiveScreen> self(this);
  // Read once and passed along, so that duration, fee, dialog, record and receipt agree. A dialog
  // opened at 14:30 and confirmed at 14:35 records an exit at 14:30.
  const QString maintenant = parkingLiveScreen::maintenant();
  const int minutes = ParkingService::dureeMinutes(enTexte::lisible(ticket, "heure_entree"), maintenant);
  const QString tarifId = enTexte::lisible(ticket, "tarif_id");
  std::optional<Row> tarif;
  for (const Row& t : _tarifs)
    if (!tarifId.isEmpty() && enTexte::lisible(t, "id") == tarifId) {
      // A copy, not a pointer into _tarifs, which a reload may replace while the dialog is open.
      tarif = t;
      break;
    }
  const bool abonne = parkingLiveScreen::abonne(ticket);
  const bool forfaitPaye = parkingLiveScreen::forfaitPaye(ticket);
  // A ticket of another branch, or whose tariff left the list, is still priced from its own.
  if (!tarif && !tarifId.isEmpty() && !abonne && !forfaitPaye) {
    try {
      tarif = co_await _service.tarifDuTicket(ticket);
    } catch (const std::exception&) {
      tarif.reset();  // priced at 0, which the cashier may overwrite
    }
    if (!self) co_return;
  }
  // Nothing is charged to a subscriber, on a flat rate already paid, or on a ticket without a
  // tariff. Only in the last case does the dialog still offer an amount field, prefilled with 0.
  const double montant =
      abonne || forfaitPaye || !tarif ? 0 : ParkingService::computeMontant(*tarif, minutes);
  const QString devise = enTexte::lisible(ticket, "devise", _service.devise());

  co_await dialogueDate::attendre(
      _dialogueSortie(ticket, minutes, maintenant, montant, devise, abonne, forfaitPaye));
}

// Builds the exit dialog in one of two forms. A subscriber or a paid flat rate gets a notice and
// no amount field; other tickets get an amount and a payment mode. _validerSortie tells them apart
// by whether the amount field exists.
QDialog* ParkingLiveScreen::_dialogueSortie(const Row& ticket, int minutes, const QString& maintenant,
                                            double montant, const QString& devise, bool abonne,
                                            bool forfaitPaye) {
  const double paye = lecteurNombre::champ(ticket, "montant_paye");
  QDialog* d = elementsTreso::feuille(this, QStringLiteral("dialogueSortie"),
                                      QStringLiteral("Sortie du véhicule"), 70);
  auto* champs = d->findChild<QVBoxLayout*>(QStringLiteral("champsFeuille"));
  int rang = 0;
  const auto ajouter = [&](QWidget* w) { champs->insertWidget(rang++, w); };
  const auto ligne = [&](const QString& cle, const QString& valeur) {
    auto* w = surface::fond(d, "transparent");
    auto* l = disposition::ligne(w, {});
    l->addWidget(elementsParking::texte(cle, w));
    auto* v = elementsParking::texte(valeur, w, 0, true);
    v->setAlignment(Qt::AlignRight);
    l->addWidget(v, 1);
    ajouter(w);
  };
  ligne(QStringLiteral("Plaque"), enTexte::lisible(ticket, "plaque", QStringLiteral("-")));
  ligne(QStringLiteral("Ticket"), enTexte::lisible(ticket, "code_ticket", QStringLiteral("-")));
  ligne(QStringLiteral("Entrée"), enTexte::lisible(ticket, "heure_entree", QStringLiteral("-")));
  ligne(QStringLiteral("Sortie"), maintenant);
  ligne(QStringLiteral("Durée"), _fmtDuree(minutes));
  if (abonne || forfaitPaye) {
    auto* info = elementsParking::texte(abonne ? QStringLiteral("Abonné — sortie gratuite")
                                               : QStringLiteral("Forfait déjà payé à l'entrée (") +
                                                     montants::formatMontant(paye, devise) +
                                                     QStringLiteral(") — sortie libre"),
                                        d, 0, true);
    info->setObjectName(QStringLiteral("sortieLibre"));
    info->setProperty("role", "succes");
    ajouter(info);
  } else {
    // The fee as computed: what is typed is set against it.
    d->setProperty("fraisSortie", montant);
    // Prefilled with the fee but open to change; the fee itself stays in the property, since this
    // text can be overwritten.
    auto* champ = new QLineEdit(montants::formatFixe(montant), d);
    champ->setObjectName(QStringLiteral("champMontantSortie"));
    ajouter(elementsParking::avecLibelle(QStringLiteral("Montant à payer"),
                                         parkingLiveScreen::champMontant(champ, devise, d), d));
    ajouter(elementsParking::avecLibelle(
        QStringLiteral("Moyen de paiement"),
        parkingLiveScreen::listeComptes(_comptes, QStringLiteral("choixModeSortie"), d), d));
  }
  auto* rangee = surface::fond(d, "transparent");
  auto* lr = disposition::ligne(rangee, {0, 6, 0, 0});
  auto* annuler =
      bouton::simple(QStringLiteral("Annuler"), rangee, "secondaire", QStringLiteral("annulerSortie"));
  auto* valider = new BoutonOccupe(
      abonne || forfaitPaye ? QStringLiteral("Valider la sortie") : QStringLiteral("Encaisser && sortir"),
      rangee);
  valider->setObjectName(QStringLiteral("validerSortie"));
  valider->setProperty("role", "primaire");
  lr->addWidget(annuler, 1);
  lr->addWidget(valider, 1);
  ajouter(rangee);
  connect(annuler, &QPushButton::clicked, d, &QDialog::reject);
  QPointer<QDialog> dialogue(d);
  // Capturing by value copies the ticket and the texts behind the reference parameters, so they
  // remain valid after this method returns.
  connect(valider, &QPushButton::clicked, d, [=, this] {
    lancerTache(_validerSortie(dialogue, ticket, minutes, maintenant, devise, abonne, forfaitPaye),
                QString::fromUtf8(parkingLiveScreen::kTache));
  });
  return d;
}

// Records the exit by one of three paths: a free closing, a mobile payment that is finalised by
// its own page, or a direct cash-in online or locally. A refusal or a declined question leaves the
// dialog open.
QCoro::Task<> ParkingLiveScreen::_validerSortie(QPointer<QDialog> d, Row ticket, int minutes,
                                                QString maintenant, QString devise, bool abonne,
                                                bool forfaitPaye) {
  QPointer<ParkingLiveScreen> self(this);
  if (!d) co_return;
  auto* valider = d->findChild<BoutonOccupe*>(QStringLiteral("validerSortie"));
  auto* annuler = d->findChild<QPushButton*>(QStringLiteral("annulerSortie"));
  if (valider->estOccupe()) co_return;
  double montant = 0;
  // Stays empty when the dialog has no amount field, which separates "no fee applies" from a fee
  // of 0.
  std::optional<double> du;
  QString mode;
  if (auto* champ = d->findChild<QLineEdit*>(QStringLiteral("champMontantSortie"))) {
    // Left empty, the exit is free.
    lecteurNombre::ReglesMontant regles;
    regles.videVautZero = true;
    const std::optional<double> m =
        parkingLiveScreen::montantSaisi(this, champ, QStringLiteral("Montant à payer"), regles);
    if (!m) co_return;
    montant = *m;
    mode = d->findChild<QComboBox*>(QStringLiteral("choixModeSortie"))->currentText();
    // Above the fee, or below it with its rest left owed on the ticket, once the cashier has read it;
    // nothing typed is a free exit.
    du = d->property("fraisSortie").toDouble();
    // Sets the typed amount against the fee. For a fee of 1000, typing 1200 is 200 above and has
    // to be confirmed; typing 700 leaves 300 owed, which the second question covers.
    const reglementDu::Issue issue =
        reglementDu::verifier(montant, *du, devise, reglementDu::Exces::aConfirmer);
    bool oui = co_await confirmationExces::accepter(d, issue, devise);
    // The screen or the dialog may have closed while the question was open; both are tested before
    // either is used again.
    if (!self || !d || !oui) co_return;
    // Skipped at zero: that is a free exit, so no remainder is put to the cashier.
    if (montants::centimes(montant) > 0) {
      oui = co_await confirmationExces::accepterReste(d, issue, *du, devise);
      if (!self || !d || !oui) co_return;
    }
  }
  const qint64 id = lecteurNombre::entierTronque(ticket.value(QStringLiteral("id"))).value_or(0);
  const QString plaque = enTexte::lisible(ticket, "plaque");
  const QString code = enTexte::lisible(ticket, "code_ticket");
  // An amount of zero joins the free exits whatever mode is selected, so neither the payment page
  // nor the receipt comes into play.
  const bool libre = abonne || forfaitPaye || montants::centimes(montant) <= 0;
  if (!libre && modesMobileMoney().contains(mode)) {
    d->accept();
    // Filled by position, so the values must follow the order of the struct's fields.
    SortieMobileParking s{
        mode, id, code, plaque, devise, minutes, maintenant, du, enTexte::champ(ticket, "iu")};
    QVariantMap args{{"modePaiement", mode},
                     {"nomClient", plaque},
                     {"telephone", QString()},
                     {"montant", montant},
                     {"libelle", QStringLiteral("Stationnement")},
                     {"dateOperation", horloge::maintenant().toString(formatsDate::kJourStocke)},
                     {"remise", QStringLiteral("0")},
                     {"devise", devise},
                     {"ouvrirRecu", true},
                     {"parking", true},
                     {"ticketId", id},
                     {"codeTicket", code},
                     {"plaque", plaque},
                     {"deviseSortie", devise},
                     {"dureeMinutes", minutes}};
    // The payment page receives the recording of the exit as an action. This method writes nothing
    // on this path and returns after the reload below.
    args.insert(QStringLiteral("onFinalize"),
                QVariant::fromValue(sortieMobileParking::action(QPointer<QWidget>(this), s)));
    co_await attentePage::pousserEtAttendre(Navigateur::de(this), QStringLiteral("PaiementMobileScreen"),
                                            args);
    // Reloads however the payment page ended, so the list shows whether the ticket is still open.
    if (self) co_await _loadAll();
    co_return;
  }
  // Locked once the questions are answered and until the write ends; "Annuler" goes with it so
  // that the dialog is not dismissed by that button halfway through a recording.
  valider->setOccupe(true);
  annuler->setEnabled(false);
  const double paye = lecteurNombre::champ(ticket, "montant_paye");
  // The mode written for a free exit: "Abonnement" for a subscriber, the mode used at entry for a
  // flat rate ("Forfait" if none was stored), otherwise the one selected in the dialog.
  const QString modeLibre = abonne ? QStringLiteral("Abonnement")
                            : forfaitPaye
                                ? enTexte::lisible(ticket, "mode_paiement", QStringLiteral("Forfait"))
                                : mode;
  const QString libelle = (QStringLiteral("Stationnement ") + plaque).trimmed();
  try {
    if (libre) {
      // A flat rate keeps the amount paid at entry on the closed ticket; the other free exits
      // record 0. The fee goes along when there was one, so an exit let out for nothing still
      // carries what was due.
      co_await _service.cloturerSortie(minutes, modeLibre, id, forfaitPaye ? paye : 0, maintenant, du);
    } else {
      // The same values serve both the online and the local exit, so the two paths record the same
      // sale.
      ParkingService::SortieEnLigne s;
      s.minutes = minutes;
      s.modePaiement = mode;
      s.heureSortie = maintenant;
      s.libelle = libelle;
      s.plaque = plaque;
      s.codeTicket = code;
      s.devise = devise;
      s.ticketId = id;
      s.montant = montant;
      s.du = du;
      if (_service.online())
        co_await _service.sortieEnLigne(s);
      else
        co_await _service.sortieLocale(s, enTexte::champ(ticket, "iu"));
    }
  } catch (const std::exception& e) {
    // Gives both buttons back for another attempt, provided the dialog that owns them still
    // exists.
    if (d) {
      valider->setOccupe(false);
      annuler->setEnabled(true);
    }
    if (self) elementsParking::message(this, QStringLiteral("Erreur : ") + texteErreur(e), true);
    co_return;
  }
  if (d) d->accept();
  if (!self) co_return;
  // A free exit has no receipt to show for it, so a message confirms it; a paid one goes on to the
  // receipt below.
  if (libre) elementsParking::message(this, QStringLiteral("Sortie enregistrée."));
  lancerTache(_loadAll(), QString::fromUtf8(parkingLiveScreen::kTache));
  if (libre) co_return;
  try {
    OptionsRecuParking o;
    o.codeTicket = code;
    o.entree = enTexte::lisible(ticket, "heure_entree");
    o.sortie = maintenant;
    o.dureeMinutes = minutes;
    o.du = du;
    const QByteArray recu =
        ParkingPdf::genererRecu(devise, QStringLiteral("Stationnement"), mode, plaque, montant, o);
    if (self)
      co_await feuilleDocumentParking::showOptions(QPointer<QWidget>(this), recu,
                                                   QStringLiteral("recu_parking"));
  } catch (const std::exception&) {
    // The exit is recorded; a receipt that cannot be made shows nothing.
  }
}

// ---- scan and lost ticket -----------------------------------------------------------------------

QCoro::Task<> ParkingLiveScreen::_scannerSortie() {
  // Goes from a scanned code to the same _sortie as the buttons of the list, once the ticket is
  // known to be open.
  QPointer<ParkingLiveScreen> self(this);
  const QVariant lu =
      co_await attentePage::pousserEtAttendreReponse(Navigateur::de(this), QStringLiteral("ScannerScreen"));
  const QString code = lu.toString().trimmed();
  // Covers a scanner that gave nothing back: no message, as there is no ticket to speak of.
  if (!self || code.isEmpty()) co_return;
  std::optional<Row> ticket;
  try {
    // Asks the service rather than searching _tickets, which holds only the tickets loaded for
    // this screen.
    ticket = co_await _service.getTicketByCode(code);
  } catch (const std::exception& e) {
    if (self) elementsParking::message(this, QStringLiteral("Erreur : ") + texteErreur(e), true);
    co_return;
  }
  if (!self) co_return;
  if (!ticket) {
    elementsParking::message(
        this, QStringLiteral("Ticket introuvable. Utilisez « Ticket perdu » si nécessaire."), true);
    co_return;
  }
  const QString etat = enTexte::lisible(*ticket, "etat");
  // Only a ticket in progress may leave; without this test a ticket scanned a second time would
  // open the exit dialog and could be charged again.
  if (etat != QLatin1String("en_cours")) {
    elementsParking::message(
        this, QStringLiteral("Ce ticket est déjà clôturé (") + etat + QStringLiteral(")."), true);
    co_return;
  }
  co_await _sortie(*ticket);
}

QCoro::Task<> ParkingLiveScreen::_ticketPerdu() { co_await dialogueDate::attendre(_dialoguePenalite()); }

// Builds the penalty form. As with the other sheets, its button only starts the recorder, here
// _encaisserPenalite, which looks the fields up by name.
QDialog* ParkingLiveScreen::_dialoguePenalite() {
  QDialog* d = elementsTreso::feuille(this, QStringLiteral("dialoguePenalite"),
                                      QStringLiteral("Ticket perdu — pénalité"), 60);
  auto* champs = d->findChild<QVBoxLayout*>(QStringLiteral("champsFeuille"));
  int rang = 0;
  const auto ajouter = [&](QWidget* w) { champs->insertWidget(rang++, w); };
  auto* plaque = new QLineEdit(d);
  plaque->setObjectName(QStringLiteral("champPlaquePerdu"));
  parkingLiveScreen::majuscules(plaque);
  ajouter(elementsParking::avecLibelle(QStringLiteral("Plaque"), plaque, d));
  // A proposal taken from the tariffs, which the cashier may change before cashing in.
  auto* penalite = new QLineEdit(montants::formatFixe(_penaliteDefaut()), d);
  penalite->setObjectName(QStringLiteral("champPenalite"));
  ajouter(elementsParking::avecLibelle(QStringLiteral("Pénalité"),
                                       parkingLiveScreen::champMontant(penalite, _service.devise(), d), d));
  ajouter(elementsParking::avecLibelle(
      QStringLiteral("Moyen de paiement"),
      parkingLiveScreen::listeComptes(_comptes, QStringLiteral("choixModePenalite"), d), d));
  auto* rangee = surface::fond(d, "transparent");
  auto* lr = disposition::ligne(rangee, {0, 6, 0, 0});
  auto* annuler =
      bouton::simple(QStringLiteral("Annuler"), rangee, "secondaire", QStringLiteral("annulerPenalite"));
  auto* encaisser = bouton::regle(new BoutonOccupe(QStringLiteral("Encaisser"), rangee), "primaire",
                                  QStringLiteral("encaisserPenalite"));
  lr->addWidget(annuler, 1);
  lr->addWidget(encaisser, 1);
  ajouter(rangee);
  connect(annuler, &QPushButton::clicked, d, &QDialog::reject);
  QPointer<QDialog> dialogue(d);
  connect(encaisser, &QPushButton::clicked, d, [this, dialogue] {
    lancerTache(_encaisserPenalite(dialogue), QString::fromUtf8(parkingLiveScreen::kTache));
  });
  clavier::premierFocus(d, plaque);
  return d;
}

// Cashes in the penalty and closes the open ticket of the plate when there is one. Without an open
// ticket the penalty is still cashed in, on its own.
QCoro::Task<> ParkingLiveScreen::_encaisserPenalite(QPointer<QDialog> d) {
  QPointer<ParkingLiveScreen> self(this);
  if (!d) co_return;
  auto* encaisser = d->findChild<BoutonOccupe*>(QStringLiteral("encaisserPenalite"));
  auto* annuler = d->findChild<QPushButton*>(QStringLiteral("annulerPenalite"));
  if (encaisser->estOccupe()) co_return;
  lecteurNombre::ReglesMontant regles;
  // Zero is refused here, unlike at the exit, where it stands for a free departure.
  regles.nonNul = true;
  const std::optional<double> lu = parkingLiveScreen::montantSaisi(
      this, d->findChild<QLineEdit*>(QStringLiteral("champPenalite")), QStringLiteral("Pénalité"), regles,
      QStringLiteral("Montant invalide."));
  if (!lu) co_return;
  const double montant = *lu;
  const QString plaque = d->findChild<QLineEdit*>(QStringLiteral("champPlaquePerdu"))->text().trimmed();
  const QString mode = d->findChild<QComboBox*>(QStringLiteral("choixModePenalite"))->currentText();
  encaisser->setOccupe(true);
  annuler->setEnabled(false);
  // Trimmed so that a blank plate does not leave a space at the end of the label.
  const QString libelle = (QStringLiteral("Pénalité ticket perdu ") + plaque).trimmed();
  // Taken before the waits, so the time spent looking up the ticket does not lengthen the stay.
  const QString maintenant = parkingLiveScreen::maintenant();
  // The penalty stands for the lost ticket: the vehicle it names leaves with it, or neither is written.
  try {
    if (_service.online()) {
      const std::optional<Row> t = co_await _service.ticketEnCoursDe(plaque);
      if (t) {
        // The penalty and the exit it pays for: one call, done once.
        ParkingService::SortieEnLigne s;
        // The stay is measured for the record only; the amount charged is the penalty, not a fee
        // computed from these minutes.
        s.minutes = ParkingService::dureeMinutes(enTexte::lisible(*t, "heure_entree"), maintenant);
        s.modePaiement = mode;
        s.libelle = libelle;
        s.plaque = plaque;
        s.codeTicket = enTexte::lisible(*t, "code_ticket");
        s.ticketId = lecteurNombre::entierTronque(t->value(QStringLiteral("id"))).value_or(0);
        s.montant = montant;
        // Marks the cash-in as a penalty, the same type the other branches give to
        // enregistrerEncaissement.
        s.type = QStringLiteral("penalite");
        co_await _service.sortieEnLigne(s);
      } else {
        co_await _service.enregistrerEncaissement(libelle, mode, plaque, QStringLiteral("penalite"), montant,
                                                  QString(), QString(), QString());
      }
    } else {
      co_await DatabaseService::instance().database();
      DatabaseService::instance().transaction([&](Executor& tx) {
        // Looked up inside the transaction, so the ticket found is the one closed a few steps
        // below.
        const std::optional<Row> t = _service.ticketEnCoursDe(tx, plaque);
        // Comes before the closing because its result is passed to cloturerSortie, which ties the
        // exit to this cash-in.
        const QString encaissement =
            _service.enregistrerEncaissement(tx, libelle, mode, plaque, QStringLiteral("penalite"), montant,
                                             t ? enTexte::lisible(*t, "code_ticket") : QString(), QString(),
                                             t ? enTexte::lisible(*t, "id") : QString());
        if (t)
          _service.cloturerSortie(
              tx, ParkingService::dureeMinutes(enTexte::lisible(*t, "heure_entree"), maintenant), mode,
              lecteurNombre::entierTronque(t->value(QStringLiteral("id"))).value_or(0), montant, {}, {},
              encaissement);
      });
    }
  } catch (const std::exception& e) {
    // The form stays open with its values, so the cashier can try again without typing them anew.
    if (d) {
      encaisser->setOccupe(false);
      annuler->setEnabled(true);
    }
    if (self) elementsParking::message(this, QStringLiteral("Erreur : ") + texteErreur(e), true);
    co_return;
  }
  if (d) d->accept();
  if (!self) co_return;
  // Refreshes the list on its own while the receipt is prepared, so the vehicle that left with the
  // penalty drops out without waiting for the print sheet.
  lancerTache(_loadAll(), QString::fromUtf8(parkingLiveScreen::kTache));
  elementsParking::message(this, QStringLiteral("Pénalité encaissée."));
  try {
    // Made without the ticket options used at a normal exit: the receipt is given no ticket code,
    // times or duration, only the plate, mode and amount.
    const QByteArray recu = ParkingPdf::genererRecu(
        _service.devise(), QStringLiteral("Pénalité ticket perdu"), mode, plaque, montant);
    if (self)
      co_await feuilleDocumentParking::showOptions(QPointer<QWidget>(this), recu,
                                                   QStringLiteral("recu_penalite"));
  } catch (const std::exception&) {
    // The penalty is recorded; a receipt that cannot be made shows nothing.
  }
}
