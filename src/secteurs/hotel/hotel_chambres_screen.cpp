/*
 * Shows the branch's rooms and lets them be added, edited and deleted. _lire fills _chambres, and
 * _afficher builds both the cards and the table from that one list, with the same two actions on
 * each room. Those actions start _editer or _supprimer, coroutines that wait for a dialog, write
 * through _service and then load the list again instead of patching it. Each of them can outlive
 * the screen while suspended, so a QPointer to it is tested before its members are touched again.
 * The same load also runs at construction and when the followed tables change.
 */
#include "secteurs/hotel/hotel_chambres_screen.h"

#include <QComboBox>
#include <QDialog>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QResizeEvent>
#include <QScrollArea>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include "core/en_texte.h"
#include "core/erreur.h"
#include "core/libelles_codes.h"
#include "core/taches.h"
#include "secteurs/hotel/elements_hotel.h"
#include "secteurs/hotel/tables_hotel.h"
#include "ui/barre_titre.h"
#include "ui/bouton.h"
#include "ui/carte.h"
#include "ui/clavier.h"
#include "ui/dialogue_date.h"
#include "ui/disposition.h"
#include "ui/erreur_champ.h"
#include "ui/libelle.h"
#include "ui/navigateur.h"
#include "ui/police.h"
#include "ui/suivi_reception.h"

namespace hotelChambresScreen {
namespace {
// The badge, the chip, the card's text and the sheet take the state from here, so a room that has
// none reads "libre" in all four.
QString statut(const Row& c) { return enTexte::champOu(c, "statut", QStringLiteral("libre")); }
QString etage(const Row& c) { return enTexte::champOu(c, "etage", QStringLiteral("-")); }

// A round state badge: the room glyph on the state's colour.
QLabel* pastille(const QString& statut, QWidget* parent) {
  auto* l = libelle::simple(QStringLiteral("🛏"), parent, {}, QStringLiteral("pastilleStatut"));
  // The fixed 40 by 40 size and the 20 px radius below go together: the radius has to stay half
  // the side for the badge to be a circle.
  l->setFixedSize(40, 40);
  l->setAlignment(Qt::AlignCenter);
  // Keeps the colour as "#rrggbb" on the widget, where it can be read without parsing the style
  // sheet.
  l->setProperty("couleurStatut", elementsHotel::couleurStatut(statut).name());
  l->setStyleSheet(
      QStringLiteral("QLabel { background: %1; color: white; border-radius: 20px; font-size: 18px; }")
          .arg(elementsHotel::couleurStatut(statut).name()));
  return l;
}

// The state's label in a tinted chip, for the table. One colour gives all three tones: the
// background is the colour at alpha 40 of 255, about 16 %, while the text and the border use it
// darkened, darker(115) dividing its brightness by 1.15 (230 becomes 200).
QLabel* puce(const QString& statut, QWidget* parent) {
  auto* l = libelle::simple(libellesCodes::libelleCode(statut), parent, {}, QStringLiteral("puceStatut"));
  l->setAlignment(Qt::AlignCenter);
  const QColor c = elementsHotel::couleurStatut(statut);
  l->setProperty("couleurStatut", c.name());
  l->setStyleSheet(
      QStringLiteral("QLabel { background: rgba(%1, %2, %3, 40); color: %4; border: 1px solid %4; "
                     "border-radius: 10px; padding: 2px 10px; font-weight: 600; }")
          .arg(c.red())
          .arg(c.green())
          .arg(c.blue())
          .arg(c.darker(115).name()));
  return l;
}
}  // namespace
}  // namespace hotelChambresScreen

// The order of the headings fixes the column numbers that _afficher writes to: 0 to 3 are plain
// text, 4 is the state chip and 5 the buttons. A heading added or moved here has to be followed
// there.
HotelChambresScreen::HotelChambresScreen(QWidget* parent)
    : RegistreHotel(
          {.nom = QStringLiteral("HotelChambresScreen"),
           .titre = QStringLiteral("Chambres & biens"),
           .nomOutil = QStringLiteral("boutonRapportChambres"),
           .texteOutil = QStringLiteral("📊"),
           .aideOutil = QStringLiteral("État des chambres (PDF / Excel)"),
           .texteVide = QStringLiteral("Aucune chambre. Touchez « Ajouter »."),
           .nomTable = QStringLiteral("tableChambres"),
           .entetes = {QStringLiteral("Numéro"), QStringLiteral("Type"), QStringLiteral("Étage"),
                       QStringLiteral("Capacité"), QStringLiteral("Statut"), QStringLiteral("Actions")},
           .tache = QStringLiteral("Chambres")},
          parent) {
  connect(_outil, &QToolButton::clicked, this, [this] {
    if (auto* nav = Navigateur::de(this)) nav->push(QStringLiteral("HotelRapportChambresScreen"));
  });
  _table->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
  connect(_ajouter, &QPushButton::clicked, this,
          [this] { lancerTache(_editer({}), QStringLiteral("Chambre")); });
  // The first load starts here because _lire and _afficher are virtual: a call made while the
  // base's constructor runs would not reach this class's versions.
  lancerTache(_load(), QStringLiteral("Chambres"));
  // Rooms and the stays that occupy them, as the other devices change them.
  suiviReception::suivre(this, {tablesHotel::kChambres, tablesHotel::kSejours, tablesHotel::kReservations},
                         [this] { return _load(); });
}

// Returns true only when _chambres was replaced. During the wait the screen may be destroyed, or
// _demande may have moved on to a later request; in both cases the answer is dropped, so a slow
// old reply cannot overwrite a newer list.
QCoro::Task<bool> HotelChambresScreen::_lire(int demande) {
  QPointer<HotelChambresScreen> self(this);
  Rows r = co_await _service.getChambres();
  if (!self || demande != _demande) co_return false;
  _chambres = std::move(r);
  co_return true;
}

// The card starts without a parent and gets one when _afficher puts it in the list's layout. Its
// button handlers hold a copy of the row, since _chambres is replaced at the next load while they
// are still connected.
QWidget* HotelChambresScreen::_carte(const Row& c) {
  auto* carte = carte::cadre(nullptr, QStringLiteral("carteChambre"));
  auto* l = disposition::ligne(carte, {12, 8, 8, 8});
  l->addWidget(hotelChambresScreen::pastille(hotelChambresScreen::statut(c), carte));
  auto* textes = disposition::colonne(2);
  auto* titre =
      new QLabel(enTexte::champ(c, "numero") + QStringLiteral("  ·  ") + enTexte::champ(c, "type"), carte);
  titre->setObjectName(QStringLiteral("titreCarte"));
  // QLabel guesses rich text by default; plain text makes a room number that contains markup show
  // exactly as it was typed.
  titre->setTextFormat(Qt::PlainText);
  police::gras(titre);
  auto* sous =
      new QLabel(QStringLiteral("Étage ") + hotelChambresScreen::etage(c) + QStringLiteral(" · Cap. ") +
                     enTexte::champ(c, "capacite") + QStringLiteral(" · ") +
                     libellesCodes::libelleCode(hotelChambresScreen::statut(c)),
                 carte);
  sous->setObjectName(QStringLiteral("sousTitreCarte"));
  sous->setTextFormat(Qt::PlainText);
  sous->setProperty("role", "discret");
  textes->addWidget(titre);
  textes->addWidget(sous);
  l->addLayout(textes, 1);
  elementsHotel::ajouterActions(
      l, carte, [this, c] { lancerTache(_editer(c), QStringLiteral("Chambre")); },
      [this, c] { lancerTache(_supprimer(c), QStringLiteral("Chambre")); });
  return carte;
}

// Rebuilds both views from nothing, whichever of them is showing, so a change of width needs no
// new read. The stretch goes in after the last card to keep the cards packed at the top.
void HotelChambresScreen::_afficher() {
  elementsHotel::vider(_listeCartes);
  for (const Row& c : _chambres) _listeCartes->addWidget(_carte(c));
  _listeCartes->addStretch();

  // Rows beyond the new count are removed with their contents. In the rows that remain, setItem
  // and setCellWidget delete what they replace, so the table needs no clearing first.
  _table->setRowCount(int(_chambres.size()));
  for (int i = 0; i < _chambres.size(); ++i) {
    const Row& c = _chambres.at(i);
    const QStringList cellules{enTexte::champ(c, "numero"), enTexte::champ(c, "type"),
                               hotelChambresScreen::etage(c), enTexte::champ(c, "capacite")};
    for (int j = 0; j < cellules.size(); ++j) _table->setItem(i, j, new QTableWidgetItem(cellules.at(j)));
    auto* statut = new QWidget;
    auto* ls = disposition::ligne(statut, {4, 4, 4, 4});
    ls->addWidget(hotelChambresScreen::puce(hotelChambresScreen::statut(c), statut));
    ls->addStretch();
    _table->setCellWidget(i, 4, statut);
    auto* actions = new QWidget;
    auto* la = disposition::ligne(actions, {4, 0, 4, 0});
    elementsHotel::ajouterActions(
        la, actions, [this, c] { lancerTache(_editer(c), QStringLiteral("Chambre")); },
        [this, c] { lancerTache(_supprimer(c), QStringLiteral("Chambre")); });
    la->addStretch();
    _table->setCellWidget(i, 5, actions);
  }
  _placerVue();
}

// The row is taken by value because the coroutine goes on after its caller has returned, and the
// final reload destroys the very button whose handler held the original. An empty row means a new
// room.
QCoro::Task<> HotelChambresScreen::_editer(Row chambre) {
  QPointer<HotelChambresScreen> self(this);
  const bool nouvelle = enTexte::champ(chambre, "iu").isEmpty() && chambre.isEmpty();
  QVBoxLayout* l = nullptr;
  QPointer<QDialog> d = elementsHotel::feuille(
      this, QStringLiteral("feuilleChambre"),
      nouvelle ? QStringLiteral("Nouvelle chambre") : QStringLiteral("Modifier la chambre"), &l);
  auto* numero = new QLineEdit(enTexte::champ(chambre, "numero"), d);
  numero->setObjectName(QStringLiteral("champNumero"));
  l->addWidget(elementsHotel::avecLibelle(QStringLiteral("Numéro / nom *"), numero, d));
  auto* type = new QComboBox(d);
  type->setObjectName(QStringLiteral("choixType"));
  type->addItems({QStringLiteral("chambre"), QStringLiteral("appartement"), QStringLiteral("bien")});
  const QString typeActuel = enTexte::champ(chambre, "type");
  // setCurrentText on a list that is not editable selects only an entry that exists. A stored type
  // outside the three, say "studio", is therefore appended first; otherwise the sheet would show
  // "chambre" and saving would change the type.
  if (!typeActuel.isEmpty() && type->findText(typeActuel) < 0) type->addItem(typeActuel);
  type->setCurrentText(typeActuel.isEmpty() ? QStringLiteral("chambre") : typeActuel);
  l->addWidget(elementsHotel::avecLibelle(QStringLiteral("Type"), type, d));
  auto* rangee = new QHBoxLayout;
  auto* etage = new QLineEdit(enTexte::champ(chambre, "etage"), d);
  etage->setObjectName(QStringLiteral("champEtage"));
  const QString cap = enTexte::champ(chambre, "capacite");
  auto* capacite = new QLineEdit(nouvelle || cap.isEmpty() ? QStringLiteral("1") : cap, d);
  capacite->setObjectName(QStringLiteral("champCapacite"));
  // This is only a hint to on-screen keyboards: other characters can still be typed, which is why
  // the text is checked again when it is read.
  capacite->setInputMethodHints(Qt::ImhDigitsOnly);
  rangee->addWidget(elementsHotel::avecLibelle(QStringLiteral("Étage"), etage, d));
  rangee->addWidget(elementsHotel::avecLibelle(QStringLiteral("Capacité"), capacite, d));
  l->addLayout(rangee);
  auto* statut = new QComboBox(d);
  statut->setObjectName(QStringLiteral("choixStatut"));
  statut->addItems({QStringLiteral("libre"), QStringLiteral("occupee"), QStringLiteral("reservee"),
                    QStringLiteral("maintenance")});
  const QString statutActuel = hotelChambresScreen::statut(chambre);
  // Same care as for the type: an unlisted state is added so that saving keeps it. A new room
  // starts on "libre".
  if (statut->findText(statutActuel) < 0) statut->addItem(statutActuel);
  statut->setCurrentText(statutActuel);
  l->addWidget(elementsHotel::avecLibelle(QStringLiteral("Statut"), statut, d));
  auto* description = new QPlainTextEdit(enTexte::champ(chambre, "description"), d);
  description->setObjectName(QStringLiteral("champDescription"));
  // Room for two lines of text plus 16 px for the margins: a line spacing of 18 gives 52.
  description->setFixedHeight(description->fontMetrics().lineSpacing() * 2 + 16);
  l->addWidget(elementsHotel::avecLibelle(QStringLiteral("Description"), description, d));
  auto* enregistrer =
      bouton::simple(QStringLiteral("Enregistrer"), d, "primaire", QStringLiteral("boutonEnregistrer"), 44);
  l->addWidget(enregistrer);
  // An empty number, or one another room has, keeps the sheet open.
  connect(enregistrer, &QPushButton::clicked, d, [this, d, numero, iu = enTexte::champ(chambre, "iu")] {
    // Spaces alone count as empty, as the number is trimmed when it is saved.
    if (numero->text().trimmed().isEmpty()) return;
    // _chambres is read at the moment of the click, so a list reloaded while the sheet was open is
    // the one compared.
    if (HotelService::chambreDeNumero(_chambres, numero->text(), iu)) {
      erreurChamp::montrer(numero, QStringLiteral("Une chambre porte déjà ce numéro."));
      return;
    }
    d->accept();
  });
  clavier::actionPrincipale(d, enregistrer);
  clavier::premierFocus(d, numero);
  elementsHotel::ouvrir(d, this);

  const bool accepte = co_await dialogueDate::attendreOuvert(d) == QDialog::Accepted;
  // The sheet itself may have gone during the wait, hence the test. deleteLater acts only once
  // control is back in the event loop, so the fields can still be read below, but they must all be
  // read before the next co_await.
  if (d) d->deleteLater();
  if (!accepte || !self) co_return;
  bool ok = false;
  int cap2 = capacite->text().trimmed().toInt(&ok);
  // Text that is no whole number, or is too large for an int, gives 1: "", "abc" and "2,5" all do.
  if (!ok) cap2 = 1;
  // The sheet has no field for id_tarif_defaut, so the room's own value is carried over, or 0 when
  // it has none; left out, it would not be part of what is saved.
  const Row valeurs{
      {QStringLiteral("iu"), enTexte::champ(chambre, "iu")},
      {QStringLiteral("numero"), numero->text().trimmed()},
      {QStringLiteral("type"), type->currentText()},
      {QStringLiteral("etage"), etage->text().trimmed()},
      {QStringLiteral("capacite"), cap2},
      {QStringLiteral("statut"), statut->currentText()},
      {QStringLiteral("description"), description->toPlainText().trimmed()},
      {QStringLiteral("id_tarif_defaut"), chambre.value(QStringLiteral("id_tarif_defaut")).isNull()
                                              ? QVariant(0)
                                              : chambre.value(QStringLiteral("id_tarif_defaut"))},
  };
  co_await elementsHotel::ecrire(this, _service.saveChambre(valeurs));
  // The write was another wait, so the screen is tested once more before the reload.
  if (self) co_await _load();
}

// Like _editer, it keeps its own copy of the row across the waits. A refusal leaves before
// anything is written or reloaded.
QCoro::Task<> HotelChambresScreen::_supprimer(Row chambre) {
  QPointer<HotelChambresScreen> self(this);
  const QString question =
      QStringLiteral("Supprimer « ") + enTexte::champ(chambre, "numero") + QStringLiteral(" » ?");
  const bool oui = co_await elementsHotel::confirmerSuppression(this, question);
  if (!oui || !self) co_return;
  const QString iu = enTexte::champ(chambre, "iu");
  co_await elementsHotel::ecrire(this, _service.deleteChambre(iu));
  if (self) co_await _load();
}
