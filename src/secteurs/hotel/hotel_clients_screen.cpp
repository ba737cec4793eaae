/*
 * Shows the hotel stays of a chosen period as touchable cards, narrowed by a search text. The
 * constructor sets a default period that ends now, builds the search row, the two date buttons and
 * the list body, then starts the first load. Searches, date choices and received changes of
 * hotel_sejours all lead to _load, which queries the service and passes the rows to _montrer; that
 * keeps them and has _afficher redraw. Queries and dialogs are awaited, so the screen may be gone
 * when one of them resumes.
 */
#include "secteurs/hotel/hotel_clients_screen.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include "core/en_texte.h"
#include "core/erreur.h"
#include "core/formats_date.h"
#include "core/horloge.h"
#include "core/taches.h"
#include "secteurs/hotel/elements_hotel.h"
#include "ui/barre_titre.h"
#include "ui/bouton.h"
#include "ui/carte_touchable.h"
#include "ui/clavier.h"
#include "ui/dialogue_date.h"
#include "ui/disposition.h"
#include "ui/navigateur.h"
#include "ui/police.h"
#include "ui/suivi_reception.h"
#include "ui/surface.h"

namespace hotelClientsScreen {
namespace {
const QString kTache = QStringLiteral("Historique clients");
// Seconds, as addSecs takes them: 30 × 86400 = 2592000.
constexpr qint64 kTrenteJours = 2592000;
// 365 days of 86400 seconds each; a leap day is not counted.
constexpr qint64 kUnAn = 31536000;

}  // namespace
}  // namespace hotelClientsScreen

HotelClientsScreen::HotelClientsScreen(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("HotelClientsScreen"));
  // The clock is read once and the start derived from that value, so the default period spans
  // exactly thirty days. Both must be set before _majDates and the first _load, which read them.
  _fin = horloge::maintenant();
  _debut = _fin.addSecs(-hotelClientsScreen::kTrenteJours);
  auto* racine = disposition::colonne(this, {}, 0);
  racine->addWidget(barreTitre(this, QStringLiteral("Historique clients"), nullptr, QSize(30, 30)));

  auto* haut = surface::fond(this, "transparent");
  auto* lh = disposition::colonne(haut, {12, 12, 12, 4}, 8);
  auto* ligne = new QHBoxLayout;
  _recherche = elementsHotel::champRecherche(QStringLiteral("Rechercher (nom, société, tél, chambre)"), haut);
  connect(_recherche, &QLineEdit::returnPressed, this,
          [this] { lancerTache(_load(), hotelClientsScreen::kTache); });
  ligne->addWidget(_recherche, 1);
  auto* chercher = bouton::simple(QStringLiteral("→"), haut, "secondaire", QStringLiteral("boutonChercher"));
  chercher->setAccessibleName(QStringLiteral("Rechercher"));
  chercher->setToolTip(chercher->accessibleName());
  connect(chercher, &QPushButton::clicked, this,
          [this] { lancerTache(_load(), hotelClientsScreen::kTache); });
  ligne->addWidget(chercher);
  lh->addLayout(ligne);
  auto* dates = new QHBoxLayout;
  _du = new QPushButton(haut);
  _du->setObjectName(QStringLiteral("boutonDu"));
  _au = new QPushButton(haut);
  _au->setObjectName(QStringLiteral("boutonAu"));
  connect(_du, &QPushButton::clicked, this,
          [this] { lancerTache(_pickDate(true), hotelClientsScreen::kTache); });
  connect(_au, &QPushButton::clicked, this,
          [this] { lancerTache(_pickDate(false), hotelClientsScreen::kTache); });
  dates->addWidget(_du, 1);
  dates->addWidget(_au, 1);
  lh->addLayout(dates);
  racine->addWidget(haut);
  // Gives the two buttons their first text, which they were created without.
  _majDates();

  auto* contenu = surface::fond(nullptr, "transparent");
  auto* lc = disposition::colonne(contenu, {12, 4, 12, 0});
  // Fills _vide, _defile, _cartes and _pile through the pointers passed. It has to run before the
  // first _load, since _load calls _pile and _afficher writes to the other three.
  elementsHotel::corpsListe(
      this, racine, contenu, lc, QStringLiteral("Aucun client sur cette période."),
      QStringLiteral("defileClients"), [this] { lancerTache(_load(), hotelClientsScreen::kTache); }, &_vide,
      &_defile, &_cartes, &_pile);
  clavier::retour(this);
  clavier::premierFocus(this, _recherche);
  lancerTache(_load(), hotelClientsScreen::kTache);
  suiviReception::suivre(this, {QStringLiteral("hotel_sejours")}, [this] { return _load(); });
}

void HotelClientsScreen::_majDates() {
  _du->setText(QStringLiteral("📅  Du ") + _debut.toString(formatsDate::kJourCourt));
  _au->setText(QStringLiteral("📆  Au ") + _fin.toString(formatsDate::kJourCourt));
}

// Reads the two dates and the search text at the moment of the call, so every trigger queries with
// what the screen shows then. The rows arrive in _montrer, which also lowers _loading.
QCoro::Task<> HotelClientsScreen::_load() {
  _loading = true;
  co_await _pile->charger(_service.historiqueClients(_debut, _fin, _recherche->text()), this,
                          &HotelClientsScreen::_montrer);
}

void HotelClientsScreen::_montrer(Rows liste) {
  _sejours = std::move(liste);
  _loading = false;
  _afficher();
}

// Serves both buttons: debut selects the title, the date the picker opens on and the bound that is
// replaced. The choice runs from 1 January 2020 to one year after today, so coming stays can be
// included.
QCoro::Task<> HotelClientsScreen::_pickDate(bool debut) {
  QPointer<HotelClientsScreen> self(this);
  const QDateTime maintenant = horloge::maintenant();
  const std::optional<QDate> jour = co_await dialogueDate::choisir(
      this, debut ? QStringLiteral("Du") : QStringLiteral("Au"), (debut ? _debut : _fin).date(),
      QDate(2020, 1, 1), maintenant.addSecs(hotelClientsScreen::kUnAn).date());
  // A cancelled picker leaves the period as it was. The guard is tested before any member is
  // touched, because the screen can be destroyed while the dialog is awaited.
  if (!jour || !self) co_return;
  (debut ? _debut : _fin) = QDateTime(*jour, QTime(0, 0));
  _majDates();
  co_await _load();
}

// Rebuilds the whole list from _sejours. The old cards and the trailing stretch have to go first,
// or each reload would add to the previous one.
void HotelClientsScreen::_afficher() {
  elementsHotel::vider(_cartes);
  for (const Row& s : _sejours) {
    // The handler holds its own copy of the row, so a card keeps opening its stay whatever later
    // happens to _sejours.
    auto* carte = new CarteTouchable(
        [this, s] {
          if (auto* nav = Navigateur::de(this))
            nav->push(QStringLiteral("HotelFicheClientScreen"), {{QStringLiteral("sejour"), s}});
        },
        nullptr, CarteTouchable::Touches::EntreeEtEspace);
    carte->setObjectName(QStringLiteral("carteClient"));
    auto* l = disposition::ligne(carte, {12, 8, 12, 8});
    // Only the code "cloture" counts as closed; any other status, an empty one included, is shown
    // as in progress.
    const bool clos = enTexte::champ(s, "statut") == QLatin1String("cloture");
    auto* badge =
        elementsHotel::texte(clos ? QStringLiteral("✔") : QStringLiteral("🛏"), "badgeStatut", carte);
    badge->setFixedSize(36, 36);
    badge->setAlignment(Qt::AlignCenter);
    badge->setStyleSheet(clos ? QStringLiteral("border-radius: 18px; background: #E3EAF0; color: #546E7A;")
                              : QStringLiteral("border-radius: 18px; background: #E3F4E5; color: #2E7D32;"));
    l->addWidget(badge, 0, Qt::AlignTop);
    auto* textes = disposition::colonne(2);
    auto* titre = elementsHotel::texte(
        enTexte::champ(s, "client_nom") + QStringLiteral(" · Ch. ") + enTexte::champ(s, "chambre_numero"),
        "titreCarte", carte);
    police::gras(titre);
    textes->addWidget(titre);
    // Keeps what stands before the T of an ISO date: "2024-05-03T14:30" gives "2024-05-03". A text
    // without a T is kept whole.
    QString sous = QStringLiteral("Entrée ") +
                   enTexte::champ(s, "date_entree").section(QLatin1Char('T'), 0, 0) + QStringLiteral(" · ") +
                   (clos ? QStringLiteral("Clôturé") : QStringLiteral("En cours"));
    if (const QString so = enTexte::champ(s, "societe"); !so.isEmpty())
      sous += QStringLiteral("\nSociété : ") + so;
    if (const QString t = enTexte::champ(s, "client_tel"); !t.isEmpty())
      sous += QStringLiteral("\nTél : ") + t;
    textes->addWidget(elementsHotel::texte(sous, "sousTitreCarte", carte, "discret"));
    l->addLayout(textes, 1);
    elementsHotel::chevron(l, carte);
    _cartes->addWidget(carte);
  }
  // Takes up the spare height, so a few cards stay at the top instead of spreading out.
  _cartes->addStretch();
  _vide->setVisible(_sejours.isEmpty());
  _defile->setVisible(!_sejours.isEmpty());
}
