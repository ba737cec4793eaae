/*
 * Shows the hotel's current and closed stays as cards in two tabs and runs what can be done with
 * them: check-in, check-out, extension, cancellation and payment of consumptions. Data takes one
 * path: _load runs _lire, which gathers everything into one Lecture; _montrer moves it into the
 * members, and _afficher filters the list of the chosen tab and draws it. The actions are
 * coroutines started by lancerTache; they work on copies of the stay and test a QPointer to the
 * screen after their waits, since the screen can be destroyed while they are suspended. After an
 * action that may have changed data, _load runs again, so cards are redrawn from a fresh read and
 * not patched in place.
 */
#include "secteurs/hotel/hotel_sejours_screen.h"

#include <QComboBox>
#include <QDebug>
#include <QDialog>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QResizeEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include "core/bordereau.h"
#include "core/en_texte.h"
#include "core/erreur.h"
#include "core/formats_date.h"
#include "core/horloge.h"
#include "core/lecteur_nombre.h"
#include "core/libelles_codes.h"
#include "core/monnaie.h"
#include "core/montants.h"
#include "core/preferences_store.h"
#include "core/taches.h"
#include "core/taux_change.h"
#include "secteurs/hotel/actions_sejour.h"
#include "secteurs/hotel/dialogue_checkout.h"
#include "secteurs/hotel/elements_hotel.h"
#include "secteurs/hotel/feuille_checkin.h"
#include "secteurs/hotel/hotel_calculs.h"
#include "secteurs/hotel/recus_hotel.h"
#include "tresorerie/payment_mode_service.h"
#include "ui/attente_page.h"
#include "ui/avis.h"
#include "ui/barre_titre.h"
#include "ui/bouton.h"
#include "ui/champ_bordereau.h"
#include "ui/clavier.h"
#include "ui/dialogue_date.h"
#include "ui/navigateur.h"
#include "ui/police.h"
#include "ui/theme.h"
#include "ui/voile.h"

namespace hotelSejoursScreen {
namespace {
const QString kTache = QStringLiteral("Séjours");

// Keeps what stands before the T of an ISO date and time: "2024-05-03T14:00" gives "2024-05-03".
// Text without a T comes back whole, so a plain date passes through unchanged.
QString partieDate(const QString& t) { return t.section(QLatin1Char('T'), 0, 0); }

// Builds the round icon of a card: a radius of 20 on a fixed 40 by 40 label makes the circle, so
// the two sizes must change together. The colour is written with its alpha (HexArgb); the plain
// name() would drop it and turn the light tint opaque.
QLabel* pastille(const QString& glyphe, const QColor& fond, QWidget* parent) {
  auto* l = new QLabel(glyphe, parent);
  l->setObjectName(QStringLiteral("iconeSejour"));
  l->setAlignment(Qt::AlignCenter);
  l->setFixedSize(40, 40);
  l->setStyleSheet(QStringLiteral("background: %1; border-radius: 20px; font-size: 20px;")
                       .arg(fond.name(QColor::HexArgb)));
  return l;
}

// The money lines a receipt note lists: "Encaisse: <amount> <currency>" one per currency.
QString encaisse(const QList<QPair<QString, double>>& m, const QString& prefixe, const QString& joint) {
  QStringList l;
  for (const auto& [d, v] : m) l << prefixe + montants::formatMontant(v, d);
  return l.join(joint);
}
}  // namespace
}  // namespace hotelSejoursScreen

// The base class builds the search field, tabs, button and list from this description first, which
// is why the members after it can take the two tabs out of _onglets by position. The order of the
// names in .onglets therefore decides which tab is which.
HotelSejoursScreen::HotelSejoursScreen(Row reservation, QWidget* parent)
    : EcranCartesHotel({.nom = QStringLiteral("HotelSejoursScreen"),
                        .titre = QStringLiteral("Séjours"),
                        .nomOutil = QStringLiteral("boutonHistoriqueClients"),
                        .texteOutil = QStringLiteral("🕘"),
                        .aideOutil = QStringLiteral("Historique des clients"),
                        .aideRecherche = QStringLiteral("Rechercher (nom, chambre, société, tél)"),
                        .champsRecherche = {QStringLiteral("client_nom"), QStringLiteral("chambre_numero"),
                                            QStringLiteral("societe"), QStringLiteral("client_tel")},
                        .onglets = {QStringLiteral("ongletEnCours"), QStringLiteral("ongletClotures")},
                        .texteVide = {},
                        .nomDefile = QStringLiteral("defileSejours"),
                        .texteBouton = QStringLiteral("Check-in"),
                        .nomBouton = QStringLiteral("boutonCheckin"),
                        .tache = hotelSejoursScreen::kTache},
                       parent),
      _reservationInitiale(std::move(reservation)),
      _ongletEnCours(_onglets.at(0)),
      _ongletClotures(_onglets.at(1)) {
  _outil->setFixedSize(40, 40);
  connect(_outil, &QToolButton::clicked, this, [this] {
    if (auto* nav = Navigateur::de(this)) nav->push(QStringLiteral("HotelClientsScreen"));
  });
  connect(_ongletEnCours, &QPushButton::clicked, this, [this] { voirClotures(false); });
  connect(_ongletClotures, &QPushButton::clicked, this, [this] { voirClotures(true); });
  _bouton->setProperty("role", "succes-plein");
  _bouton->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: white; border: none; "
                                        "border-radius: 24px; padding: 0 26px; font-weight: bold; }"
                                        "QPushButton:focus { border: 2px solid white; }")
                             .arg(QColor(0x1b, 0x7f, 0x3a).name()));
  connect(_bouton, &QPushButton::clicked, this,
          [this] { lancerTache(_checkin(), hotelSejoursScreen::kTache); });
  // Sets the tabs, the button and the empty text before any data is there; the lists are still
  // empty at this point, and _montrer draws again once the first load has arrived.
  voirClotures(false);
  lancerTache(_load(), hotelSejoursScreen::kTache);
}

// Second way into the reservation's check-in: when the first load ends while the screen is hidden,
// the request stays pending and is taken up here.
void HotelSejoursScreen::showEvent(QShowEvent* e) {
  EcranCartesHotel::showEvent(e);
  _ouvrirCheckinInitial();
}

// Opens the guest's page on a left click released over a card. The card carries only its rank in
// _filtrees, put there by _carte, so the rank is checked against the list's present size before
// use. Objects without the property fall through to the default handling, and the buttons on a
// card consume their own clicks.
bool HotelSejoursScreen::eventFilter(QObject* objet, QEvent* e) {
  if (e->type() == QEvent::MouseButtonRelease && static_cast<QMouseEvent*>(e)->button() == Qt::LeftButton) {
    const QVariant rang = objet->property("rangSejour");
    if (rang.isValid() && rang.toInt() < _filtrees.size()) {
      _ficheClient(_filtrees.at(rang.toInt()));
      return true;
    }
  }
  return QWidget::eventFilter(objet, e);
}

bool HotelSejoursScreen::_isAdmin() const { return _role.toLower() == QLatin1String("admin"); }

// Switches the tab and redraws from the lists already in memory, without a new read. The check-in
// button is shown only beside the current stays.
void HotelSejoursScreen::voirClotures(bool oui) {
  _voirClotures = oui;
  _ongletEnCours->setChecked(!oui);
  _ongletClotures->setChecked(oui);
  _bouton->setVisible(!oui);
  _afficher();
}

// Reads everything the screen needs, one request after the other, and touches no displayed state:
// the result goes into a local Lecture that _montrer applies in one go. If the screen disappears
// on the way, a partly filled Lecture is returned, which is harmless only as long as nobody
// displays it.
QCoro::Task<HotelSejoursScreen::Lecture> HotelSejoursScreen::_lire() {
  QPointer<HotelSejoursScreen> self(this);
  Lecture l;
  // The service is the screen's: once the screen is gone, no further read may start on it.
  l.enCours = co_await _service.getSejours(QStringLiteral("en_cours"));
  if (!self) co_return l;
  // Thousands of closed stays: locally each card reads its stay whole and what it owes when made.
  l.clotures = co_await _service.sejoursAbreges(QStringLiteral("cloture"));
  if (!self) co_return l;
  // Online, the amounts owed are asked for the closed stays just read, so that list must come
  // first; offline, comptesSejours supplies the accounts and _preparerCartes completes them page
  // by page.
  if (_service.online())
    l.dus = co_await _service.dusSejours(l.clotures);
  else
    l.dus = co_await _service.comptesSejours();
  if (!self) co_return l;
  l.chambres = co_await _service.getChambres();
  if (!self) co_return l;
  l.tarifs = co_await _service.getTarifs();
  if (!self) co_return l;
  l.reservations = co_await _service.getReservations();
  if (!self) co_return l;
  // The dues may already bring the configuration with them; it is read separately only when they
  // do not, which saves a request.
  if (l.dus.config.isEmpty())
    l.config = co_await _service.getConfig();
  else
    l.config = l.dus.config;
  if (!self) co_return l;
  // No screen test is needed after this last wait, because only the local l is used from here on.
  l.modes = co_await PaymentModeService::instance().getPaymentModes(PaymentModeService::enLigne());
  co_return l;
}

// Hands the read to _pile together with _montrer, which displays the result. _loading is cleared
// by _montrer on success and here on failure; with any other outcome it is left as it stands.
QCoro::Task<> HotelSejoursScreen::_load() {
  _loading = true;
  const auto issue = co_await _pile->charger(_lire(), this, &HotelSejoursScreen::_montrer);
  if (issue == elementsHotel::PileChargement::Issue::echec) _loading = false;
  if (issue != elementsHotel::PileChargement::Issue::affiche) co_return;
  // The reservation's guest arrives: its check-in opens once, after the first load, over the shown screen.
  if (!_reservationInitiale.isEmpty() && !_checkinFait) {
    // _checkinFait is set for good, so the reloads that follow each action do not open the sheet
    // again. A failed first load leaves it false, and the next load that succeeds opens the
    // check-in.
    _checkinFait = true;
    _checkinEnAttente = true;
    if (isVisible()) _ouvrirCheckinInitial();
  }
}

// Replaces the whole state at once and then redraws. The role must be set before _afficher,
// because _carteEnCours asks _isAdmin while it builds the menu.
void HotelSejoursScreen::_montrer(Lecture l) {
  _enCours = std::move(l.enCours);
  _clotures = std::move(l.clotures);
  _dus = std::move(l.dus);
  // The whole stays kept here were read for the previous lists; without this they would hide
  // changes made since then.
  _sejoursEntiers.clear();
  _chambres = std::move(l.chambres);
  _tarifs = std::move(l.tarifs);
  _reservations = std::move(l.reservations);
  _config = std::move(l.config);
  // Guarantees at least one payment mode, so the lists offered at check-in, at check-out and for
  // consumptions are not empty.
  _modes = l.modes.isEmpty() ? QStringList{QStringLiteral("Cash")} : l.modes;
  _role = PreferencesStore::instance().texte(QStringLiteral("role"));
  _loading = false;
  _afficher();
}

void HotelSejoursScreen::_ouvrirCheckinInitial() {
  if (!_checkinEnAttente) return;
  // Cleared before the timer is set: both showEvent and _load may come here, and only the first
  // call must open the sheet.
  _checkinEnAttente = false;
  // A zero delay opens the sheet once control is back in the event loop, after the show event or
  // the load has finished. With the screen as context, the call is dropped if the screen is
  // destroyed first.
  QTimer::singleShot(0, this,
                     [this] { lancerTache(_checkin(_reservationInitiale), hotelSejoursScreen::kTache); });
}

// Room amount of a closed stay: unit price times units, less the discount, and never below zero.
// Price 50 for 3 units with a discount of 20 gives 130; 50 for 1 unit with a discount of 60 gives
// -10, shown as 0. The sign is tested on the amount in centimes, so a tiny rounding residue does
// not count as money.
double HotelSejoursScreen::_montantCloture(const Row& s) {
  const double m = hotelCalculs::nombre(s.value(QStringLiteral("prix_unitaire"))) *
                       hotelCalculs::nombre(s.value(QStringLiteral("nb_unites"))) -
                   hotelCalculs::nombre(s.value(QStringLiteral("remise")));
  return montants::centimes(m) > 0 ? m : 0.0;
}

void HotelSejoursScreen::_afficher() {
  // The tab counts are those of the full lists, so they do not move when the search narrows the
  // cards.
  _ongletEnCours->setText(QStringLiteral("En cours (") + QString::number(_enCours.size()) + QLatin1Char(')'));
  _ongletClotures->setText(QStringLiteral("Clôturés (") + QString::number(_clotures.size()) +
                           QLatin1Char(')'));
  _vide->setText(_voirClotures ? QStringLiteral("Aucun séjour clôturé.")
                               : QStringLiteral("Aucun séjour en cours. Touchez « Check-in »."));
  _montrerCartes(_filtrer(_voirClotures ? _clotures : _enCours));
}

// Builds the card for the tab in view and ties it to eventFilter: the rank must be the stay's
// position in _filtrees, as the click looks the stay up there.
QWidget* HotelSejoursScreen::_carte(const Row& s, int rang) {
  QWidget* c = _voirClotures ? _carteCloture(s) : _carteEnCours(s);
  c->setProperty("rangSejour", rang);
  c->setCursor(Qt::PointingHandCursor);
  c->installEventFilter(this);
  return c;
}

// Makes the closed stays from debut up to, but not including, fin ready to be drawn: abridged ones
// are replaced by whole ones and their dues are completed. Current stays need nothing and return
// true at once. The reads are synchronous, so the interface waits for them; false means they
// failed and the user has been told.
bool HotelSejoursScreen::_preparerCartes(int debut, int fin) {
  if (!_voirClotures) return true;
  QList<qint64> manquants;
  for (int i = debut; i < fin; ++i)
    if (const Row& s = _filtrees.at(i); HotelService::sejourAbrege(s)) {
      const qint64 id = s.value(QStringLiteral("id")).toLongLong();
      // Stays already fetched since the last load are served from _sejoursEntiers, so going over
      // the same cards again does not read them twice.
      if (!_sejoursEntiers.contains(id)) manquants << id;
    }
  try {
    _sejoursEntiers.insert(_service.sejoursEntiers(manquants));
    Rows page;
    for (int i = debut; i < fin; ++i) {
      Row& s = _filtrees[i];
      if (HotelService::sejourAbrege(s))
        if (const auto it = _sejoursEntiers.constFind(s.value(QStringLiteral("id")).toLongLong());
            it != _sejoursEntiers.cend())
          s = *it;
      page << s;
    }
    // Must follow the replacement above, since page holds the rows that the dues are worked out
    // from.
    _service.completerDus(_dus, page);
  } catch (const std::exception& e) {
    Avis::erreur(QStringLiteral("Séjours illisibles : ") + texteErreur(e), Avis::kDureeLongueMs, window());
    return false;
  }
  return true;
}

// Text of the overrun for a current stay, computed with the configuration already loaded and so
// without a request. An empty string means there is no overrun, and the caller then adds no line.
QString HotelSejoursScreen::ligneDepassement(const Row& s) const {
  const Row info = HotelService::checkoutInfoAvecConfig(s, _config);
  const double dep = lecteurNombre::champ(info, "depassement");
  // Written as a negation so that a value that is not a number also counts as no overrun.
  if (!(dep > 0)) return QString();
  return QStringLiteral("⚠ Dépassé de +") +
         libellesCodes::quantiteUnites(dep, enTexte::champ(s, "mode_tarif")) + QStringLiteral(" (+") +
         montants::formatMontant(lecteurNombre::champ(info, "supplement"), enTexte::champ(s, "devise")) +
         QLatin1Char(')');
}

QWidget* HotelSejoursScreen::_carteEnCours(const Row& s) {
  const auto [carte, l, textes] = _carteClient(s, QStringLiteral("carteSejour"), 8, [](QWidget* carte) {
    return hotelSejoursScreen::pastille(QStringLiteral("🏨"), QColor(0x2e, 0x7d, 0x32, 0x38), carte);
  });
  textes->addWidget(elementsHotel::texte(
      QStringLiteral("Depuis ") + hotelSejoursScreen::partieDate(enTexte::champ(s, "date_entree")) +
          QStringLiteral(" · ") + libellesCodes::libelleCode(enTexte::champ(s, "mode_tarif")) +
          QStringLiteral(" · ") +
          montants::formatMontant(hotelCalculs::nombre(s.value(QStringLiteral("prix_unitaire"))),
                                  enTexte::champ(s, "devise")),
      "sousTitreCarte", carte, "discret"));
  if (const QString soc = enTexte::champ(s, "societe"); !soc.isEmpty())
    textes->addWidget(
        elementsHotel::texte(QStringLiteral("Société : ") + soc, "texteSociete", carte, "discret"));
  if (const QString dep = ligneDepassement(s); !dep.isEmpty()) {
    auto* d = elementsHotel::texte(dep, "texteDepassement", carte, "erreur");
    police::gras(d);
    textes->addWidget(d);
  }

  auto* menu = boutonMenu(carte, QStringLiteral("menuActions"), QStringLiteral("Actions"));
  menu->setFixedSize(40, 40);
  menu->setPopupMode(QToolButton::InstantPopup);
  auto* m = new QMenu(menu);
  m->setObjectName(QStringLiteral("menuActionsEntrees"));
  QPointer<HotelSejoursScreen> self(this);
  // The menu entries capture the stay by value, because a reload can replace the list and the
  // cards while an action is still running. The data set on each entry is a key that does not
  // depend on the displayed label.
  m->addAction(QStringLiteral("Prolonger le séjour"), this, [this, s] {
     lancerTache(_apresAction(actionsSejour::_prolonger(this, s)), hotelSejoursScreen::kTache);
   })->setData(QStringLiteral("prolonger"));
  // Not wrapped in _apresAction: _payerConso, _consommations and _checkout see to their own
  // reload, while the stay voucher is started without one.
  m->addAction(QStringLiteral("Payer les consommations"), this, [this, s] {
     lancerTache(_payerConso(s), hotelSejoursScreen::kTache);
   })->setData(QStringLiteral("payerconso"));
  m->addAction(QStringLiteral("Bon de séjour"), this, [this, s] {
     lancerTache(recusHotel::_bonSejour(this, s), hotelSejoursScreen::kTache);
   })->setData(QStringLiteral("bon"));
  m->addAction(QStringLiteral("Consommations"), this, [this, s] {
     lancerTache(_consommations(s), hotelSejoursScreen::kTache);
   })->setData(QStringLiteral("conso"));
  // Decided when the card is built, from the role read at the last load; a change of role shows in
  // the menu only after the next one.
  if (_isAdmin())
    m->addAction(QStringLiteral("Annuler / Libérer"), this, [this, s] {
       lancerTache(_apresAction(actionsSejour::_annulerSejour(this, s, _chambres)),
                   hotelSejoursScreen::kTache);
     })->setData(QStringLiteral("annuler"));
  menu->setMenu(m);
  l->addWidget(menu);
  auto* depart =
      bouton::simple(QStringLiteral("Départ"), carte, "secondaire", QStringLiteral("boutonDepart"));
  connect(depart, &QPushButton::clicked, this,
          [this, s] { lancerTache(_checkout(s), hotelSejoursScreen::kTache); });
  l->addWidget(depart);
  return carte;
}

QWidget* HotelSejoursScreen::_carteCloture(const Row& s) {
  const auto [carte, l, textes] =
      _carteClient(s, QStringLiteral("carteSejourCloture"), 12, [](QWidget* carte) {
        return hotelSejoursScreen::pastille(QStringLiteral("✔"), QColor(0x54, 0x6e, 0x7a, 0x38), carte);
      });
  textes->addWidget(elementsHotel::texte(
      hotelSejoursScreen::partieDate(enTexte::champ(s, "date_entree")) + QStringLiteral(" → ") +
          hotelSejoursScreen::partieDate(enTexte::champ(s, "date_sortie_reelle")) + QStringLiteral(" · ") +
          libellesCodes::quantiteUnites(hotelCalculs::nombre(s.value(QStringLiteral("nb_unites"))),
                                        enTexte::champ(s, "mode_tarif")) +
          QStringLiteral("\nToucher pour la fiche client"),
      "sousTitreCarte", carte, "discret"));
  // The room billed, then what the stay still owes, read where every screen reads it.
  const QString devise = enTexte::champ(s, "devise");
  QString texteMontant = montants::formatMontant(_montantCloture(s), devise);
  const DuSejourHotel du = _dus.du(s);
  // A stay with nothing left to pay still gets its line, with zero in its own currency; otherwise
  // there is one line per currency still owed, as amounts in different currencies are not added
  // together.
  if (du.resteParDevise.isEmpty())
    texteMontant += QStringLiteral("\nReste : ") + montants::formatMontant(0, devise);
  for (const auto& [d, v] : du.resteParDevise)
    texteMontant += QStringLiteral("\nReste : ") + montants::formatMontant(v, d);
  auto* montant = elementsHotel::texte(texteMontant, "texteMontantCloture", carte);
  montant->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  police::gras(montant);
  // Without wrapping, each amount stays on its own line, and the line breaks are only those put in
  // the text.
  montant->setWordWrap(false);
  l->addWidget(montant);
  return carte;
}

void HotelSejoursScreen::_ficheClient(const Row& s) {
  if (auto* nav = Navigateur::de(this))
    nav->push(QStringLiteral("HotelFicheClientScreen"), {{QStringLiteral("sejour"), s}});
}

// Waits for an action that answers whether it changed anything, and reloads only if it did; a
// cancelled dialog costs no read. The task is moved because a QCoro task cannot be copied.
QCoro::Task<> HotelSejoursScreen::_apresAction(QCoro::Task<bool> action) {
  QPointer<HotelSejoursScreen> self(this);
  const bool change = co_await std::move(action);
  if (self && change) co_await _load();
}

// Opens the consumptions page and waits for it to close. No result is read from it, so the reload
// takes place whether or not something was added there.
QCoro::Task<> HotelSejoursScreen::_consommations(Row s) {
  QPointer<HotelSejoursScreen> self(this);
  QVariantMap args;
  args.insert(QStringLiteral("sejour"), s);
  co_await attentePage::pousserEtAttendre(Navigateur::de(this), QStringLiteral("HotelConsommationsScreen"),
                                          args);
  if (self) co_await _load();
}

// Looks for a conflict on the room between debut and fin, among the loaded reservations and
// current stays; no value means the room is free as far as these lists know. The reservation being
// checked in is left out by its iu, otherwise it would block its own guest.
std::optional<QString> HotelSejoursScreen::_collision(const QString& numero, const QDateTime& debut,
                                                      const QDateTime& fin,
                                                      const QString& iuReservation) const {
  Rows reservations;
  for (const Row& r : _reservations)
    if (enTexte::champ(r, "iu") != iuReservation) reservations << r;
  return hotelCalculs::conflitChambre(reservations, _enCours, numero, debut, fin, horloge::maintenant());
}

// ---- check-in ------------------------------------------------------------------------------------

QCoro::Task<> HotelSejoursScreen::_checkin(Row reservation) {
  QPointer<HotelSejoursScreen> self(this);
  if (_sansChambre()) co_return;
  if (_tarifs.isEmpty()) {
    Avis::info(QStringLiteral("Créez d'abord au moins un tarif (Configuration)."), 4000, window());
    co_return;
  }
  const Rows clients = co_await _clientsConnus();
  if (!self) co_return;
  // The sheet starts at one unit. A reservation with two readable dates, the end after the start,
  // replaces this by the estimated number of units, rounded to the nearest: 2.6 gives 3, while 0
  // leaves 1. A failed estimate is only logged, since the user can still set the quantity by hand.
  int quantite = 1;
  const auto debutRes = hotelCalculs::lireDate(reservation.value(QStringLiteral("date_debut")));
  const auto finRes = hotelCalculs::lireDate(reservation.value(QStringLiteral("date_fin")));
  if (!reservation.isEmpty() && debutRes && finRes && *finRes > *debutRes) {
    try {
      const Row e = co_await _service.estimerSejour(
          *debutRes, *finRes, enTexte::champOu(reservation, "mode_tarif", QStringLiteral("nuitee")), 1);
      const long n = std::lround(lecteurNombre::champ(e, "unites"));
      if (n > 0) quantite = int(n);
    } catch (const std::exception& e) {
      qWarning().noquote() << QStringLiteral("Estimation du séjour : ") + texteErreur(e);
    }
    if (!self) co_return;
  }
  const QString iuRes = enTexte::champ(reservation, "iu");
  QPointer<FeuilleCheckin> d =
      new FeuilleCheckin(this, _chambres, _tarifs, _modes, clients, reservation, quantite,
                         [self, iuRes](const QString& numero, const QDateTime& debut,
                                       const QDateTime& fin) -> std::optional<QString> {
                           // The sheet may ask while the screen is already gone, hence the guarded
                           // pointer; in that case it reports no conflict.
                           return self ? self->_collision(numero, debut, fin, iuRes) : std::nullopt;
                         });
  elementsHotel::ouvrir(d, this);
  if (!co_await elementsHotel::accepte(d.data(), this)) co_return;
  // Everything is copied out of the sheet before deleteLater, because the waits further down let
  // the event loop delete it.
  const Row ch = d->chambre();
  const Row t = d->tarif();
  const int n = d->quantite();
  const QString timing = d->timing();
  const QString mode = d->modePaiement();
  const QString numBordereau = d->numBordereau();
  const QString type = d->clientType();
  const QString nom = d->nom();
  const QString tel = d->telephone();
  const QString societe = d->societe();
  const QString infos = HotelService::infosJson(type, d->identite());
  d->deleteLater();
  if (!_chambreConnue(ch)) co_return;

  // The stay starts now, whatever start the reservation had, and its planned end follows from the
  // quantity chosen in the sheet.
  const QDateTime arrivee = horloge::maintenant();
  const QString unite = enTexte::champOu(t, "mode", QStringLiteral("nuitee"));
  const QDateTime depart = hotelCalculs::finDepuisQuantite(arrivee, unite, n);
  const QString numero = enTexte::champ(ch, "numero");
  // The room is tested again with the final arrival and departure, since time has passed and the
  // dates are only fixed at this point. The reservation being honoured is again left out through
  // iuRes.
  if (!co_await _chambreLibre(
          numero, arrivee, depart, iuRes, QStringLiteral("Chambre déjà occupée/réservée ("),
          QStringLiteral("). Libérez-la (Admin : annuler la réservation ou l'occupation) d'abord.")))
    co_return;
  const double prix = hotelCalculs::nombre(t.value(QStringLiteral("prix")));
  const double base = n * prix;
  const QString devise = enTexte::champOu(t, "devise", QStringLiteral("FC"));
  // The deposit was taken in the reservation's currency; the stay counts in its rate's.
  const std::optional<double> enDevise =
      hotelCalculs::acompteEn(reservation, devise, tauxChange::preference());
  // Without a rate the deposit cannot be set against the price, so the check-in stops here instead
  // of counting it as zero or in the wrong currency.
  if (!enDevise) {
    Avis::erreur(QStringLiteral("Acompte en ") + enTexte::champ(reservation, "devise") +
                     QStringLiteral(" : aucun taux ne le convertit en ") + devise + QLatin1Char('.'),
                 4000, window());
    co_return;
  }
  const double acompte = *enDevise;
  // With 3 units at 100 and a deposit of 80, base is 300 and due is 220; paye is 300 when the
  // guest pays on arrival, 80 otherwise. With a deposit of 350, due is 0 and paye stays 350 in
  // both cases, so the excess is not lost.
  const double due = std::max(0.0, base - acompte);
  const bool arriveePayee = timing == QLatin1String("checkin");
  const double paye = arriveePayee ? std::max(base, acompte) : acompte;
  const Row valeurs{{QStringLiteral("id_chambre"), _idChambre(ch)},
                    {QStringLiteral("chambre_numero"), numero},
                    {QStringLiteral("client_type"), type},
                    {QStringLiteral("client_nom"), nom},
                    {QStringLiteral("client_tel"), tel},
                    {QStringLiteral("societe"), societe},
                    {QStringLiteral("date_entree"), hotelCalculs::ecrireDate(arrivee)},
                    {QStringLiteral("date_sortie_prevue"), hotelCalculs::ecrireDate(depart)},
                    {QStringLiteral("mode_tarif"), unite},
                    {QStringLiteral("prix_unitaire"), prix},
                    {QStringLiteral("devise"), devise},
                    {QStringLiteral("infos_json"), infos},
                    {QStringLiteral("acompte"), acompte},
                    {QStringLiteral("montant_paye"), paye},
                    {QStringLiteral("paiement_timing"), timing}};
  PaiementCheckinHotel paiement;
  paiement.modePaiement = mode;
  paiement.numBordereau = numBordereau;
  // The payment carries only what is cashed now; the deposit was received earlier and is passed in
  // the stay's own values.
  if (arriveePayee) paiement.montant = due;
  CheckinHotel fait;
  // A flag is needed because C++ does not allow co_await inside a catch block: the reload after a
  // failure has to wait until the handler is left.
  bool echec = false;
  try {
    fait = co_await _service.checkin(valeurs, enTexte::champ(ch, "iu"), iuRes, paiement);
  } catch (const std::exception& e) {
    echec = true;
    if (self) elementsHotel::echecEnregistrement(this, texteErreur(e));
  }
  if (echec) {
    if (self) co_await _load();
    co_return;
  }
  if (!self) co_return;
  // A receipt is made only if money changes hands now. Payment on departure, or a deposit that
  // already covers the base, leads to the stay voucher instead.
  if (arriveePayee && monnaie::positif(due)) {
    QString note =
        QStringLiteral("Paiement a l'arrivee (base sejour).\n") +
        HotelService::lignesPeriode(hotelCalculs::ecrireDate(arrivee), hotelCalculs::ecrireDate(depart)) +
        QStringLiteral("Total base: ") + montants::formatMontant(base, devise);
    if (monnaie::positif(acompte))
      note += QStringLiteral("\nAcompte deja verse: ") + montants::formatMontant(acompte, devise);
    note += QStringLiteral("\nEncaisse: ") + montants::formatMontant(due, devise);
    if (!numBordereau.isEmpty()) note += QLatin1Char('\n') + Bordereau::ligneRecu(numBordereau);
    note += QStringLiteral("\nEventuel depassement facture a la sortie.");
    recusHotel::_recuPaiement(this, numero, nom, tel, devise, note, due,
                              fait.iuPaiement.isEmpty() ? fait.iuSejour : fait.iuPaiement, mode);
  } else {
    // The voucher needs the stay as a row; the values just sent serve for that, completed with the
    // identifier given by the service.
    Row bon = valeurs;
    bon.insert(QStringLiteral("iu"), fait.iuSejour);
    co_await recusHotel::_bonSejour(this, bon);
    if (!self) co_return;
  }
  co_await _load();
}

// ---- check-out -----------------------------------------------------------------------------------

QCoro::Task<> HotelSejoursScreen::_checkout(Row s) {
  QPointer<HotelSejoursScreen> self(this);
  Row info;
  try {
    info = co_await _service.checkoutInfo(s);
  } catch (const std::exception& e) {
    if (self) elementsHotel::echecEnregistrement(this, texteErreur(e));
    co_return;
  }
  if (!self) co_return;
  QPointer<DialogueCheckout> d = new DialogueCheckout(this, s, info, _modes, _isAdmin());
  poserVoile(d);
  d->open();
  if (!co_await elementsHotel::accepte(d.data(), this)) co_return;
  const QString reponse = d->reponse();
  const double remise = d->remise();
  const QString mode = d->modePaiement();
  const QString numBordereau = d->numBordereau();
  // What remains per currency once the discount typed in the dialog is taken off; it serves both
  // as the payments recorded and as the amounts on the receipt.
  const DialogueCheckout::Montants reste = d->resteApresRemise();
  d->deleteLater();
  // An empty answer means that no way of closing was chosen, so the stay remains open.
  if (reponse.isEmpty()) co_return;

  // The room is found by its number in the loaded list, first match first; the identifier stays
  // empty if no room has that number.
  QString iuChambre;
  for (const Row& c : _chambres)
    if (enTexte::champ(c, "numero") == enTexte::champ(s, "chambre_numero")) {
      iuChambre = enTexte::champ(c, "iu");
      break;
    }
  const double trop = lecteurNombre::champ(info, "trop_percu");
  const QString devise = info.value(QStringLiteral("devise")).toString();
  const QString modeTarif = info.value(QStringLiteral("mode")).toString();
  // The answer alone is not enough: collecting needs a remainder and refunding needs an
  // overpayment. When neither holds, the stay is still closed, without money, and only the notice
  // that the room is free appears.
  const bool encaisser = reponse == QLatin1String("encaisser") && !reste.isEmpty();
  const bool rembourser = reponse == QLatin1String("rembourser") && monnaie::positif(trop);
  ArgentCheckoutHotel argent;
  argent.modePaiement = mode;
  argent.numBordereau = numBordereau;
  if (encaisser) argent.paiements = reste;
  // Collecting and refunding can meet in one closing, for instance when consumptions are due in
  // one currency and too much was paid in that of the room. With both set, the overpayment goes
  // back along with the payments taken in.
  if ((encaisser || rembourser) && monnaie::positif(trop)) argent.remboursement = trop;
  Row fait;
  // Same pattern as in _checkin: the error is shown in the handler, and the reload, which must
  // wait, comes after it.
  bool echec = false;
  try {
    fait = co_await _service.cloturerSejour(s, iuChambre, remise, argent);
  } catch (const std::exception& e) {
    echec = true;
    if (self) elementsHotel::echecEnregistrement(this, texteErreur(e));
  }
  if (echec) {
    if (self) co_await _load();
    co_return;
  }
  if (!self) co_return;
  const QString numero = enTexte::champ(s, "chambre_numero");
  const QString nom = enTexte::champ(s, "client_nom");
  const QString tel = enTexte::champ(s, "client_tel");
  const QString iu = enTexte::champ(s, "iu");
  const double reel = lecteurNombre::champ(info, "unites_reel");
  const double depassement = lecteurNombre::champ(info, "depassement");
  const double dejaPaye = lecteurNombre::champ(info, "deja_paye");
  if (rembourser) {
    Avis::attention(QStringLiteral("Remboursé ") + montants::formatMontant(trop, devise) +
                        QStringLiteral(" (sortie caisse) · chambre libérée."),
                    4000, window());
    const QString note = QStringLiteral("Remboursement pour depart anticipe.\nDuree reelle facturee: ") +
                         montants::formatQuantiteFr(reel) + QLatin1Char(' ') + modeTarif +
                         QStringLiteral("\nDeja paye: ") + montants::formatMontant(dejaPaye, devise) +
                         QStringLiteral("\nRembourse: ") + montants::formatMontant(trop, devise);
    // The refund is printed as cash whatever mode was chosen in the dialog, in keeping with the
    // notice that speaks of money leaving the till.
    recusHotel::_recuPaiement(this, numero, nom, tel, devise, note, trop, iu, QStringLiteral("Cash"),
                              QStringLiteral("REÇU DE REMBOURSEMENT"));
  } else if (encaisser) {
    QString note = QStringLiteral("Solde au depart.\n") +
                   HotelService::lignesPeriode(s.value(QStringLiteral("date_entree")),
                                               hotelCalculs::ecrireDate(horloge::maintenant()),
                                               QStringLiteral("Entree"), QStringLiteral("Sortie")) +
                   QStringLiteral("Duree facturee: ") +
                   libellesCodes::quantiteUnites(lecteurNombre::champ(fait, "nb_unites"), modeTarif);
    if (depassement > 0)
      note +=
          QStringLiteral(" (dont depassement +") + montants::formatQuantiteFr(depassement) + QLatin1Char(')');
    // What the guest pays for: the room's nights and the consumptions, per currency.
    note += QStringLiteral("\nChambre: ") +
            montants::formatMontant(lecteurNombre::champ(info, "montant_chambre"), devise);
    // Each entry is a pair of currency and amount. One of another size counts as 0 and is skipped,
    // so dv.at(0) is read only when it exists.
    for (const QVariant& c : info.value(QStringLiteral("conso_par_devise")).toList()) {
      const QVariantList dv = c.toList();
      const double conso = dv.size() == 2 ? lecteurNombre::valeur(dv.at(1)).value_or(0) : 0.0;
      if (monnaie::positif(conso))
        note += QStringLiteral("\nConsommations: ") + montants::formatMontant(conso, dv.at(0).toString());
    }
    note += QLatin1Char('\n');
    // The receipt's lines add up: every discount granted and everything paid before come off.
    const double remises = remise + lecteurNombre::champ(info, "remise_factures");
    if (monnaie::positif(remises))
      note +=
          QStringLiteral("Remise accordee: ") + montants::formatMontant(remises, devise) + QLatin1Char('\n');
    for (const QVariant& p : info.value(QStringLiteral("deja_paye_par_devise")).toList()) {
      const QVariantList dv = p.toList();
      if (dv.size() == 2)
        note += QStringLiteral("Deja paye: ") +
                montants::formatMontant(lecteurNombre::valeur(dv.at(1)).value_or(0), dv.at(0).toString()) +
                QLatin1Char('\n');
    }
    if (!numBordereau.isEmpty()) note += Bordereau::ligneRecu(numBordereau) + QLatin1Char('\n');
    // The collected amounts are joined without a final line break, which is why the refund line
    // below starts with one.
    note += hotelSejoursScreen::encaisse(reste, QStringLiteral("Encaisse: "), QStringLiteral("\n"));
    if (monnaie::positif(trop))
      note += QStringLiteral("\nTrop-percu rembourse: ") + montants::formatMontant(trop, devise);
    _recuPaiementMulti(this, numero, nom, tel, mode, reste, note,
                       fait.value(QStringLiteral("reference")).toString());
  } else {
    Avis::info(QStringLiteral("Chambre libérée."), 4000, window());
  }
  co_await _load();
}

// Opens one receipt for a payment made in several currencies: one line per currency, all with the
// same reference. The time is read once, so the lines cannot carry different times.
void HotelSejoursScreen::_recuPaiementMulti(QWidget* ecran, const QString& chambreNumero, const QString& nom,
                                            const QString& telephone, const QString& modePaiement,
                                            const QList<QPair<QString, double>>& montants,
                                            const QString& note, const QString& reference,
                                            const QString& titre) {
  const QDateTime maintenant = horloge::maintenant();
  QVariantList lignes;
  for (const auto& [d, v] : montants)
    lignes << QVariant(
        Row{{QStringLiteral("date_operation"), maintenant.date().toString(formatsDate::kJourStocke)},
            {QStringLiteral("heure_operation"), maintenant.time().toString(formatsDate::kHeure)},
            {QStringLiteral("montant"), v},
            {QStringLiteral("devise"), d},
            {QStringLiteral("nom_user"), QString()},
            {QStringLiteral("iu"), reference}});
  const Row payeur =
      recusHotel::lignePayeur(nom, reference, QStringLiteral("Chambre ") + chambreNumero, telephone);
  recusHotel::ouvrir(ecran, {{QStringLiteral("abonne"), payeur},
                             {QStringLiteral("lignes"), lignes},
                             {QStringLiteral("iu"), reference},
                             {QStringLiteral("titre"), titre},
                             {QStringLiteral("modePaiement"), modePaiement},
                             {QStringLiteral("note"), note}});
}

// ---- consumptions paid during the stay -----------------------------------------------------------

QCoro::Task<> HotelSejoursScreen::_payerConso(Row s) {
  QPointer<HotelSejoursScreen> self(this);
  const QString devSejour = enTexte::champOu(s, "devise", QStringLiteral("FC"));
  Rows consos;
  try {
    consos = co_await _service.getConsommations(enTexte::champ(s, "iu"));
  } catch (const std::exception& e) {
    if (self) elementsHotel::echecEnregistrement(this, texteErreur(e));
    co_return;
  }
  if (!self) co_return;
  const QList<QPair<QString, double>> dues = HotelService::consoDuesParDevise(consos, devSejour);
  if (dues.isEmpty()) {
    Avis::info(QStringLiteral("Aucune consommation en attente de paiement."), 4000, window());
    co_return;
  }
  // Counted before the payment, while the lines are still unsettled; the same figure is printed on
  // the receipt afterwards.
  int attente = 0;
  for (const Row& c : consos)
    if (!HotelService::consoReglee(c)) ++attente;

  // The dialog's parent is the window and not the screen, so it can outlive the screen; it is
  // therefore released below before the screen is tested.
  QPointer<QDialog> d = new QDialog(window());
  d->setObjectName(QStringLiteral("dialoguePayerConso"));
  d->setWindowTitle(QStringLiteral("Payer les consommations"));
  d->setMinimumWidth(400);
  auto* l = new QVBoxLayout(d.data());
  auto* titre = elementsHotel::texte(QStringLiteral("Payer les consommations"), "titreDialogue", d, "titre");
  l->addWidget(titre);
  l->addWidget(elementsHotel::titreClient(s, "texteClient", d));
  l->addWidget(elementsHotel::texte(QString::number(attente) + QStringLiteral(" ligne(s) en attente"),
                                    "texteAttente", d, "discret"));
  auto* filet = new QFrame(d);
  filet->setFrameShape(QFrame::HLine);
  l->addWidget(filet);
  for (const auto& [dev, v] : dues) {
    auto* rangee = new QHBoxLayout;
    auto* g =
        elementsHotel::texte(dues.size() == 1 ? QStringLiteral("À ENCAISSER")
                                              : QStringLiteral("À encaisser (") + dev + QLatin1Char(')'),
                             "libelleAEncaisser", d, "succes");
    auto* val = elementsHotel::texte(montants::formatMontant(v, dev), "texteAEncaisser", d, "succes");
    val->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    for (QLabel* x : {g, val}) {
      QFont fx = x->font();
      fx.setPixelSize(15);
      fx.setBold(true);
      x->setFont(fx);
    }
    rangee->addWidget(g, 1);
    rangee->addWidget(val);
    l->addLayout(rangee);
  }
  auto* mode = new QComboBox(d);
  mode->setObjectName(QStringLiteral("choixMode"));
  mode->addItems(_modes);
  // Preselects Cash; when it is not in the list, indexOf gives -1 and max brings that back to 0,
  // the first mode.
  mode->setCurrentIndex(std::max(0, int(_modes.indexOf(QStringLiteral("Cash")))));
  l->addWidget(elementsHotel::avecLibelle(QStringLiteral("Mode de paiement"), mode, d));
  auto* bordereau = new ChampBordereau(true, true, d);
  bordereau->setObjectName(QStringLiteral("champBordereau"));
  // The signal only reports later changes, so the mode selected at the start has to be passed on
  // by hand.
  bordereau->setMode(mode->currentText());
  connect(mode, &QComboBox::currentTextChanged, bordereau, &ChampBordereau::setMode);
  l->addWidget(bordereau);
  l->addWidget(elementsHotel::texte(
      QStringLiteral("Ces lignes ne seront plus redemandées au départ. La chambre, elle, reste due."),
      "texteNote", d, "discret"));
  auto* boutons = new QHBoxLayout;
  boutons->addStretch();
  auto* fermer = bouton::simple(QStringLiteral("Fermer"), d, "discret", QStringLiteral("boutonFermer"));
  auto* encaisser =
      bouton::simple(QStringLiteral("Encaisser"), d, "primaire", QStringLiteral("boutonEncaisser"));
  connect(fermer, &QPushButton::clicked, d, &QDialog::reject);
  connect(encaisser, &QPushButton::clicked, d, &QDialog::accept);
  boutons->addWidget(fermer);
  boutons->addWidget(encaisser);
  l->addLayout(boutons);
  clavier::retour(d);
  clavier::actionPrincipale(d, encaisser);
  clavier::premierFocus(d, mode);
  poserVoile(d);
  d->open();
  const bool oui = co_await dialogueDate::attendreOuvert(d) == QDialog::Accepted;
  // mode and bordereau belong to the dialog and vanish with it, so d is tested before either is
  // read. They are read before deleteLater for the same reason.
  const QString modeChoisi =
      d ? (mode->currentText().isEmpty() ? QStringLiteral("Cash") : mode->currentText()) : QString();
  const QString ref = d ? bordereau->numero() : QString();
  if (d) d->deleteLater();
  if (!oui || !self || _reglementEnCours) co_return;
  // Raised before the wait so that a second settlement on this screen stops at the test above
  // while the first is running. It is lowered on both the failure and the success path; any new
  // exit after this point must lower it too.
  _reglementEnCours = true;
  ReglementConsoHotel r;
  try {
    r = co_await _service.payerConsommations(modeChoisi, ref, s);
  } catch (const std::exception& e) {
    if (self) {
      _reglementEnCours = false;
      Avis::erreur(QStringLiteral("Encaissement impossible : ") + texteErreur(e), Avis::kDureeLongueMs,
                   window());
    }
    co_return;
  }
  if (!self) co_return;
  _reglementEnCours = false;
  // The service may settle nothing even without an error; then there is no receipt, only a
  // warning, and the reload below shows the actual state.
  if (r.encaisse.isEmpty()) {
    Avis::attention(QStringLiteral("Rien n'a été encaissé."), 4000, window());
  } else {
    Avis::succes(QStringLiteral("Consommations encaissées : ") +
                     hotelSejoursScreen::encaisse(r.encaisse, QString(), QStringLiteral(" + ")),
                 4000, window());
    QString note = QStringLiteral("Consommations reglees en cours de sejour.\n") + QString::number(attente) +
                   QStringLiteral(" ligne(s)\n");
    if (!ref.isEmpty()) note += Bordereau::ligneRecu(ref) + QLatin1Char('\n');
    note += QStringLiteral("La chambre reste due au depart.");
    // The reference is that of the stay, and the explicit title sets this receipt apart from the
    // one given at check-out, which uses the default title.
    _recuPaiementMulti(this, enTexte::champ(s, "chambre_numero"), enTexte::champ(s, "client_nom"),
                       enTexte::champ(s, "client_tel"), modeChoisi, r.encaisse, note, enTexte::champ(s, "iu"),
                       QStringLiteral("RECU DE CONSOMMATIONS"));
  }
  co_await _load();
}
