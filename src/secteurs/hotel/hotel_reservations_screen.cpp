/*
 * Lists reservations as cards and runs the actions started from them: booking, cancelling,
 * check-in, deposit receipt and deposit withdrawal. A load gathers its reads in one Lecture, which
 * _montrer moves into the screen's lists before rebuilding the occupation index and drawing the
 * cards. The booking sheet queries that index through _collision while it is open, so the index
 * has to match the lists in memory. Actions that change data end by loading again instead of
 * patching a card. They are coroutines, and after a wait they test a QPointer to the screen before
 * going on, since the screen may be closed meanwhile.
 */
#include "secteurs/hotel/hotel_reservations_screen.h"

#include <QDebug>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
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
#include "core/montants.h"
#include "core/preferences_store.h"
#include "core/taches.h"
#include "core/taux_change.h"
#include "secteurs/hotel/elements_hotel.h"
#include "secteurs/hotel/feuille_reservation.h"
#include "secteurs/hotel/hotel_calculs.h"
#include "secteurs/hotel/recus_hotel.h"
#include "tresorerie/payment_mode_service.h"
#include "ui/attente_page.h"
#include "ui/avis.h"
#include "ui/barre_titre.h"
#include "ui/bouton.h"
#include "ui/clavier.h"
#include "ui/navigateur.h"

namespace hotelReservationsScreen {
namespace {
const QString kTache = QStringLiteral("Réservations");

// Keeps what precedes the 'T' of an ISO date: "2024-05-03T14:00" gives "2024-05-03". A text
// without 'T' comes back whole.
QString partieDate(const QString& t) { return t.section(QLatin1Char('T'), 0, 0); }

QToolButton* boutonOutil(const QString& glyphe, const QString& aide, const char* nom, QWidget* parent) {
  auto* b = bouton::outil(glyphe, aide, parent, QString::fromLatin1(nom));
  // The button shows just a glyph, so the help text also serves as the name given to assistive
  // tools.
  b->setAccessibleName(aide);
  b->setAutoRaise(true);
  b->setFixedSize(40, 40);
  QFont f = b->font();
  f.setPixelSize(20);
  b->setFont(f);
  return b;
}

}  // namespace
}  // namespace hotelReservationsScreen

HotelReservationsScreen::HotelReservationsScreen(QWidget* parent)
    : EcranCartesHotel({.nom = QStringLiteral("HotelReservationsScreen"),
                        .titre = QStringLiteral("Réservations"),
                        .nomOutil = {},
                        .texteOutil = {},
                        .aideOutil = {},
                        .aideRecherche = QStringLiteral("Rechercher (nom, chambre, tél)"),
                        .champsRecherche = {QStringLiteral("client_nom"), QStringLiteral("chambre_numero"),
                                            QStringLiteral("client_tel")},
                        .onglets = {},
                        .texteVide = QStringLiteral("Aucune réservation active."),
                        .nomDefile = QStringLiteral("defileReservations"),
                        .texteBouton = QStringLiteral("Réserver"),
                        .nomBouton = QStringLiteral("boutonReserver"),
                        .tache = hotelReservationsScreen::kTache},
                       parent) {
  connect(_bouton, &QPushButton::clicked, this,
          [this] { lancerTache(_ajouter(), hotelReservationsScreen::kTache); });
  // The first load starts with the screen, which is why _loading is true from construction.
  lancerTache(_load(), hotelReservationsScreen::kTache);
}

// The role is the one copied at the last successful load. Before that it is empty, so the answer
// is no.
bool HotelReservationsScreen::isAdmin() const { return _role.toLower() == QLatin1String("admin"); }

// Reads one list after another into a local Lecture and leaves the screen's members alone, so a
// read that fails midway cannot leave new reservations beside old rooms. When the screen goes away
// during a wait, the partly filled Lecture is returned at once.
QCoro::Task<HotelReservationsScreen::Lecture> HotelReservationsScreen::_lire() {
  QPointer<HotelReservationsScreen> self(this);
  Lecture l;
  // The service is the screen's: once the screen is gone, no further read may start on it.
  l.reservations = co_await _service.getReservations();
  if (!self) co_return l;
  l.chambres = co_await _service.getChambres();
  if (!self) co_return l;
  l.tarifs = co_await _service.getTarifs();
  if (!self) co_return l;
  l.sejours = co_await _service.getSejours(QStringLiteral("en_cours"));
  if (!self) co_return l;
  // This read goes through a shared instance, not the screen's service, and nothing after it
  // touches the screen, so no further test of self is needed.
  l.modes = co_await PaymentModeService::instance().getPaymentModes(PaymentModeService::enLigne());
  co_return l;
}

// The loading stack runs _lire and hands its result to _montrer, which lowers _loading on success.
// Failure never reaches _montrer, so the flag is lowered here for that outcome.
QCoro::Task<> HotelReservationsScreen::_load() {
  _loading = true;
  const auto issue = co_await _pile->charger(_lire(), this, &HotelReservationsScreen::_montrer);
  if (issue == elementsHotel::PileChargement::Issue::echec) _loading = false;
}

// The order matters: _indexer stores positions in the lists and needs them in place first, and
// _afficher builds cards that depend on _role through isAdmin.
void HotelReservationsScreen::_montrer(Lecture l) {
  _reservations = std::move(l.reservations);
  _chambres = std::move(l.chambres);
  _tarifs = std::move(l.tarifs);
  _sejours = std::move(l.sejours);
  // With no payment mode configured, the booking sheet still gets one to offer.
  _modes = l.modes.isEmpty() ? QStringList{QStringLiteral("Cash")} : l.modes;
  _role = PreferencesStore::instance().texte(QStringLiteral("role"));
  _indexer();
  _loading = false;
  _afficher();
}

// Groups the held periods by room number. Each entry keeps its row's position rather than a copy,
// so this must run again whenever either list is replaced, or _collision would name the wrong
// client.
void HotelReservationsScreen::_indexer() {
  _occupations.clear();
  for (qsizetype i = 0; i < _reservations.size(); ++i) {
    const Row& r = _reservations.at(i);
    // A reservation without an identifier holds no room in the index, though it stays in the list
    // that is displayed.
    if (enTexte::champ(r, "iu").isEmpty()) continue;
    const auto d = hotelCalculs::lireDate(r.value(QStringLiteral("date_debut")));
    const auto f = hotelCalculs::lireDate(r.value(QStringLiteral("date_fin")));
    // Both ends must be readable. A row with a missing or invalid date adds no period.
    if (d && f) _occupations[enTexte::champ(r, "chambre_numero")].append({*d, *f, i, false});
  }
  // Stays are appended after the reservations, so when both overlap a request, _collision reports
  // the reservation.
  for (qsizetype i = 0; i < _sejours.size(); ++i) {
    const Row& s = _sejours.at(i);
    const auto d = hotelCalculs::lireDate(s.value(QStringLiteral("date_entree")));
    const auto f = hotelCalculs::lireDate(s.value(QStringLiteral("date_sortie_prevue")));
    if (d && f) _occupations[enTexte::champ(s, "chambre_numero")].append({*d, *f, i, true});
  }
}

// Returns a text naming the client who holds the room at the first conflict, or nullopt when none
// is found. The room number must match the indexed one exactly, and a number with no entry counts
// as free.
std::optional<QString> HotelReservationsScreen::_collision(const QString& numero, const QDateTime& debut,
                                                           const QDateTime& fin) const {
  const auto it = _occupations.constFind(numero);
  if (it == _occupations.constEnd()) return std::nullopt;
  for (const Occupation& o : *it) {
    if (o.sejour) {
      // Touching periods do not overlap. Against a stay from 10:00 to 12:00, a request from 12:00
      // to 14:00 passes because 12:00 < 12:00 is false, while one from 11:00 to 13:00 conflicts.
      if (!(debut < o.fin && fin > o.debut)) continue;
      return QStringLiteral("Séjour en cours (") + enTexte::champ(_sejours.at(o.rang), "client_nom") +
             QLatin1Char(')');
    }
    // The hours, and the nights as the server counts them, so that what this sheet lets through it keeps.
    const Row& r = _reservations.at(o.rang);
    // A reservation is passed over when neither test matches. Periods whose hours do not meet can
    // still conflict by their nights, so the hour test alone would let them through.
    if (!(debut < o.fin && fin > o.debut) && !hotelCalculs::reservationSurNuits({r}, numero, debut, fin))
      continue;
    return QStringLiteral("Réservation ") + enTexte::champ(r, "client_nom") + QStringLiteral(" (") +
           _periodeCourte(r.value(QStringLiteral("date_debut")), r.value(QStringLiteral("date_fin"))) +
           QLatin1Char(')');
  }
  return std::nullopt;
}

// Shortens a period for messages. An unreadable end shows as "?", so the text can still be built.
QString HotelReservationsScreen::_periodeCourte(const QVariant& debut, const QVariant& fin) {
  const auto court = [](const QVariant& v) {
    const auto d = hotelCalculs::lireDate(v);
    if (!d) return QStringLiteral("?");
    // Midnight is taken as a date without an hour: 00:00 prints the day alone, whereas 00:30
    // prints the day and the hour.
    const bool minuit = d->time().hour() == 0 && d->time().minute() == 0;
    return d->toString(minuit ? formatsDate::kJourMois : formatsDate::kJourMoisHeure);
  };
  return court(debut) + QStringLiteral(" → ") + court(fin);
}

void HotelReservationsScreen::_afficher() { _montrerCartes(_filtrer(_reservations)); }

// Builds one card on the common client card: the dates and deposit go into the text column, the
// buttons into the row beside it. The actions capture the row by value, so they keep working on
// the reservation that was clicked even if a reload replaces _reservations.
QWidget* HotelReservationsScreen::_carte(const Row& r, int) {
  const auto [carte, l, textes] = _carteClient(r, QStringLiteral("carteReservation"), 8, [](QWidget* carte) {
    auto* icone = elementsHotel::texte(QStringLiteral("📅"), "iconeReservation", carte);
    icone->setFixedWidth(32);
    QFont fi = icone->font();
    fi.setPixelSize(22);
    icone->setFont(fi);
    return icone;
  });
  const double acompte = hotelCalculs::nombre(r.value(QStringLiteral("acompte")));
  QString sous = QStringLiteral("Du ") +
                 hotelReservationsScreen::partieDate(enTexte::champ(r, "date_debut")) +
                 QStringLiteral(" au ") + hotelReservationsScreen::partieDate(enTexte::champ(r, "date_fin"));
  if (montants::centimes(acompte) > 0)
    sous += QStringLiteral("\nAcompte : ") + montants::formatMontant(acompte, enTexte::champ(r, "devise"));
  textes->addWidget(elementsHotel::texte(sous, "sousTitreCarte", carte, "discret"));

  // The deposit is compared in cents, not as a raw double, and the menu appears under the same
  // condition as the deposit line above.
  if (montants::centimes(acompte) > 0) {
    auto* menu = hotelReservationsScreen::boutonOutil(QStringLiteral("💵"), QStringLiteral("Acompte"),
                                                      "menuAcompte", carte);
    menu->setPopupMode(QToolButton::InstantPopup);
    auto* m = new QMenu(menu);
    m->setObjectName(QStringLiteral("menuAcompteEntrees"));
    m->addAction(QStringLiteral("Reçu d'acompte"), this, [this, r] {
       lancerTache(_reimprimerRecu(r), hotelReservationsScreen::kTache);
     })->setData(QStringLiteral("recu"));
    // The role is tested when the card is built, so a changed role shows after the next load.
    if (isAdmin())
      m->addAction(QStringLiteral("Annuler l'acompte"), this, [this, r] {
         lancerTache(_annulerAcompte(r), hotelReservationsScreen::kTache);
       })->setData(QStringLiteral("annuler"));
    menu->setMenu(m);
    l->addWidget(menu);
  }
  auto* arrivee = hotelReservationsScreen::boutonOutil(
      QStringLiteral("🔑"), QStringLiteral("Arrivée (check-in)"), "boutonArrivee", carte);
  connect(arrivee, &QToolButton::clicked, this,
          [this, r] { lancerTache(_arrivee(r), hotelReservationsScreen::kTache); });
  l->addWidget(arrivee);
  auto* annuler = hotelReservationsScreen::boutonOutil(QStringLiteral("❌"), QStringLiteral("Annuler"),
                                                       "boutonAnnulerReservation", carte);
  connect(annuler, &QToolButton::clicked, this,
          [this, r] { lancerTache(_annuler(r), hotelReservationsScreen::kTache); });
  l->addWidget(annuler);
  return carte;
}

QCoro::Task<> HotelReservationsScreen::_annuler(Row r) {
  QPointer<HotelReservationsScreen> self(this);
  QString iuChambre;
  // The room's identifier is looked up before the dialog opens, because _chambres may be replaced
  // while the user decides. If no room has this number, an empty identifier is sent.
  for (const Row& c : _chambres)
    if (enTexte::champ(c, "numero") == enTexte::champ(r, "chambre_numero")) {
      iuChambre = enTexte::champ(c, "iu");
      break;
    }
  const bool oui = co_await elementsHotel::confirmer(
      this, QStringLiteral("dialogueAnnulerReservation"), QStringLiteral("Annuler la réservation"),
      QStringLiteral("Annuler la réservation de ") + enTexte::champ(r, "client_nom") + QStringLiteral(" ?"),
      QStringLiteral("Non"), QStringLiteral("Oui"));
  if (!oui || !self) co_return;
  const bool fait = co_await elementsHotel::ecrire(
      this, _service.changerStatutReservation(enTexte::champ(r, "iu"), QStringLiteral("annulee"), iuChambre));
  // A write that did not succeed leaves the displayed list as it was.
  if (self && fait) co_await _load();
}

// Passes the whole reservation to the stays screen and waits for that page to end. The list is
// then read again whatever was done there, since a check-in may have changed the reservation.
QCoro::Task<> HotelReservationsScreen::_arrivee(Row r) {
  auto* nav = Navigateur::de(this);
  if (!nav) co_return;
  QWidget* page = nav->push(QStringLiteral("HotelSejoursScreen"), {{QStringLiteral("reservation"), r}});
  if (!page) co_return;
  const bool vivant = co_await attentePage::reprendreApres(this, page);
  if (vivant) co_await _load();
}

QCoro::Task<> HotelReservationsScreen::_annulerAcompte(Row r) {
  QPointer<HotelReservationsScreen> self(this);
  const bool oui = co_await elementsHotel::confirmer(
      this, QStringLiteral("dialogueAnnulerAcompte"), QStringLiteral("Annuler l'acompte"),
      QStringLiteral("Retirer l'acompte de ") + enTexte::champ(r, "client_nom") +
          QStringLiteral(
              " de la caisse du jour ?\n\nLa réservation est conservée. Cette action est réservée à "
              "l'Admin."),
      QStringLiteral("Non"), QStringLiteral("Oui, annuler"));
  if (!oui || !self) co_return;
  const bool fait =
      co_await elementsHotel::ecrire(this, _service.annulerAcompteVente(enTexte::champ(r, "iu"), r));
  if (!self || !fait) co_return;
  Avis::info(QStringLiteral("Acompte retiré de la caisse."), 4000, window());
  // The reservation no longer carries the deposit: its card drops it.
  co_await _load();
}

// Rebuilds the deposit receipt from the stored money lines, falling back on the reservation's own
// amount and currency when those lines are absent or in mixed currencies.
QCoro::Task<> HotelReservationsScreen::_reimprimerRecu(Row r) {
  QPointer<HotelReservationsScreen> self(this);
  const double acompte = hotelCalculs::nombre(r.value(QStringLiteral("acompte")));
  QString devise = enTexte::champ(r, "devise");
  if (devise.isEmpty()) devise = QStringLiteral("FC");
  const double prix = hotelCalculs::nombre(r.value(QStringLiteral("prix_unitaire")));
  QString mode = enTexte::champ(r, "mode_tarif");
  if (mode.isEmpty()) mode = QStringLiteral("nuitee");
  const auto debut = hotelCalculs::lireDate(r.value(QStringLiteral("date_debut")));
  const auto fin = hotelCalculs::lireDate(r.value(QStringLiteral("date_fin")));
  QString note;
  // What was received, in its currency and by its mode, as its money lines hold it; the reservation
  // keeps the deposit converted into the stay's currency only.
  const Rows recus = co_await _service.acomptesRecus(enTexte::champ(r, "iu"));
  if (!self) co_return;
  double montantRecu = acompte;
  QString deviseRecue = devise, modeRecu = QStringLiteral("Cash"), reference = enTexte::champ(r, "iu"),
          bordereau;
  // Amounts are added up only when every line shares one currency. Lines of 30 and 20 in the same
  // currency give a receipt of 50; lines in two currencies have no meaningful sum, so the defaults
  // above stand.
  if (!recus.isEmpty() && std::all_of(recus.cbegin(), recus.cend(), [&](const Row& v) {
        return enTexte::champ(v, "devise") == enTexte::champ(recus.first(), "devise");
      })) {
    montantRecu = 0;
    for (const Row& v : recus)
      montantRecu = montants::arrondi(montantRecu + lecteurNombre::champ(v, "tot_pv"));
    deviseRecue = enTexte::champOu(recus.first(), "devise", devise);
    // With several lines, the receipt takes the mode, reference and slip number of the last one.
    modeRecu = enTexte::champOu(recus.last(), "mode_paiement", modeRecu);
    reference = enTexte::champ(recus.last(), "iu");
    bordereau = enTexte::champ(recus.last(), "num_bordereau");
  }
  // An estimate needs a price and both dates. Without them the note stays empty and the receipt is
  // still opened.
  if (montants::centimes(prix) > 0 && debut && fin)
    note = co_await recusHotel::noteEstimation(*debut, *fin, mode, prix, acompte, devise, deviseRecue);
  if (!self) co_return;
  if (!bordereau.isEmpty())
    note = note.isEmpty() ? Bordereau::ligneRecu(bordereau)
                          : note + QLatin1Char('\n') + Bordereau::ligneRecu(bordereau);
  recusHotel::_ouvrirRecuAcompte(this, enTexte::champ(r, "chambre_numero"), enTexte::champ(r, "client_nom"),
                                 enTexte::champ(r, "client_tel"), deviseRecue, note, montantRecu, reference,
                                 modeRecu);
}

// ---- the booking sheet ---------------------------------------------------------------------------

QCoro::Task<> HotelReservationsScreen::_ajouter() {
  // Books in this order: sheet, room checks, write, receipt, reload. Each early return before the
  // write leaves nothing recorded.
  QPointer<HotelReservationsScreen> self(this);
  if (_sansChambre()) co_return;
  const Rows clients = co_await _clientsConnus();
  if (!self) co_return;

  QPointer<FeuilleReservation> d = new FeuilleReservation(
      this, _chambres, _tarifs, _modes, clients,
      [self](const QString& numero, const QDateTime& debut, const QDateTime& fin) -> std::optional<QString> {
        // The sheet holds this function while it is open, so it goes through the guarded pointer
        // and answers "no conflict" if the screen is gone.
        return self ? self->_collision(numero, debut, fin) : std::nullopt;
      });
  elementsHotel::ouvrir(d, this);
  if (!co_await elementsHotel::accepte(d.data(), this)) co_return;
  // What the sheet holds, read before it goes.
  const Row ch = d->chambre();
  const Row t = d->tarif();
  const QString unite = d->unite();
  const auto [debut, fin] = d->periode();
  const QString client = d->client();
  const QString telephone = d->telephone();
  const QString dev = d->devise();
  const QString deviseSejour = d->deviseSejour();
  const QString texteNote = d->note();
  const double montant = d->acompte().value_or(0);
  const QString modeChoisi = d->modePaiement();
  const QString numBordereau = d->numBordereau();
  d->deleteLater();
  if (!_chambreConnue(ch)) co_return;
  const QString numero = enTexte::champ(ch, "numero");
  // The sheet checked the period against the lists in memory. The room is asked for again after it
  // closes and before anything is written, since time has passed meanwhile.
  if (!co_await _chambreLibre(
          numero, debut, fin, QString(), QStringLiteral("Créneau déjà pris ("),
          QStringLiteral(
              "). Annulez la réservation ou l'occupation existante (Admin) pour libérer la chambre.")))
    co_return;
  const double prix = hotelCalculs::nombre(t.value(QStringLiteral("prix")));
  // The identifier is made before the write, so it is also at hand as the receipt's reference.
  const QString iu = HotelService::_iu(QStringLiteral("HRE"));
  const Row reservation{{QStringLiteral("iu"), iu},
                        {QStringLiteral("id_chambre"), _idChambre(ch)},
                        {QStringLiteral("chambre_numero"), numero},
                        {QStringLiteral("chambre_iu"), enTexte::champ(ch, "iu")},
                        {QStringLiteral("client_nom"), client},
                        {QStringLiteral("client_tel"), telephone},
                        {QStringLiteral("date_debut"), hotelCalculs::ecrireDate(debut)},
                        {QStringLiteral("date_fin"), hotelCalculs::ecrireDate(fin)},
                        {QStringLiteral("acompte"), montant},
                        {QStringLiteral("devise"), deviseSejour},
                        {QStringLiteral("statut"), QStringLiteral("reservee")},
                        {QStringLiteral("note"), texteNote},
                        {QStringLiteral("mode_tarif"), unite},
                        {QStringLiteral("prix_unitaire"), prix},
                        {QStringLiteral("tarif_iu"), enTexte::champ(t, "iu")}};
  HotelService::Acompte a;
  a.modePaiement = modeChoisi;
  a.montant = montant;
  a.numBordereau = numBordereau;
  // The deposit carries the currency it was paid in, which may differ from the stay's currency put
  // in the reservation.
  a.devise = dev;
  QString iuVente;
  try {
    iuVente = co_await _service.reserver(reservation, a);
  } catch (const std::exception& e) {
    // On failure the error is shown and the function ends, so no receipt is opened for a booking
    // that was not saved.
    if (self) elementsHotel::echecEnregistrement(this, texteErreur(e));
    co_return;
  }
  if (!self) co_return;
  // Without a deposit there is no receipt, and the booking goes straight to the reload.
  if (montants::centimes(montant) > 0) {
    QString texte;
    // The estimate is the stay's currency; the receipt says what was paid, as paid.
    const double enSejour =
        hotelCalculs::convertir(montant, dev, deviseSejour, tauxChange::preference()).value_or(montant);
    if (montants::centimes(prix) > 0)
      texte = co_await recusHotel::noteEstimation(debut, fin, unite, prix, enSejour, deviseSejour, dev);
    if (!self) co_return;
    // The slip line goes below the estimate, or stands alone without a leading line break when
    // there is no estimate.
    if (!numBordereau.isEmpty())
      texte = texte.isEmpty() ? Bordereau::ligneRecu(numBordereau)
                              : texte + QLatin1Char('\n') + Bordereau::ligneRecu(numBordereau);
    // The receipt refers to the sale recorded for the deposit, or to the reservation when the
    // service returned no sale identifier.
    recusHotel::_ouvrirRecuAcompte(this, numero, client, telephone, dev, texte, montant,
                                   iuVente.isEmpty() ? iu : iuVente, modeChoisi);
  }
  co_await _load();
}
