/*
 * Shows the parking spaces as a grid of coloured tiles under a row of counters by status, and lets
 * the user add, edit, delete or re-mark a space. _load() fills _places for the current branch, and
 * _afficher() rebuilds the counters and the grid from that list, so tiles are never updated in
 * place. A click on a tile opens a sheet of actions whose choice comes back as a string key, which
 * _tileActions() routes to the form, the deletion or the status change. Dialogs and service calls
 * are awaited, so code that resumes after them must allow for the screen having been destroyed
 * meanwhile.
 */
#include "secteurs/parking/parking_places_screen.h"

#include <QComboBox>
#include <QDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QResizeEvent>
#include <QScrollArea>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include "core/en_texte.h"
#include "core/erreur.h"
#include "core/lecteur_nombre.h"
#include "core/taches.h"
#include "documents/icones_documents.h"
#include "secteurs/parking/elements_parking.h"
#include "tresorerie/elements_tresorerie.h"
#include "ui/bouton.h"
#include "ui/bouton_occupe.h"
#include "ui/cadre_registre.h"
#include "ui/clavier.h"
#include "ui/defilement.h"
#include "ui/dialogue_date.h"
#include "ui/disposition.h"
#include "ui/suivi_reception.h"
#include "ui/surface.h"

namespace parkingPlacesScreen {
namespace {

const QStringList kVehicules{"Moto", "Voiture", "Camion", "Bus", "Autre"};
const auto kTache = "Emplacements";

// A missing status reads "libre"; an empty or unknown one stays as it is.
QString statut(const Row& p) {
  const QVariant v = p.value(QStringLiteral("statut"));
  return v.isNull() ? QStringLiteral("libre") : enTexte::lisible(v);
}

}  // namespace
}  // namespace parkingPlacesScreen

// The order counts: counters, action buttons and the form's list follow it, and the form falls
// back on the first entry, so "libre" has to stay first.
const QStringList& ParkingPlacesScreen::statuts() {
  static const QStringList s{"libre", "occupe", "reserve", "hs"};
  return s;
}

// An unknown status is returned as it is, so its tile shows the raw value instead of a blank.
QString ParkingPlacesScreen::libelleStatut(const QString& statut) {
  if (statut == QLatin1String("libre")) return QStringLiteral("Libre");
  if (statut == QLatin1String("occupe")) return QStringLiteral("Occupé");
  if (statut == QLatin1String("reserve")) return QStringLiteral("Réservé");
  if (statut == QLatin1String("hs")) return QStringLiteral("Hors service");
  return statut;
}

// "libre" has no branch of its own: it shares the final green with any status not named above.
QColor ParkingPlacesScreen::couleurStatut(const QString& statut) {
  if (statut == QLatin1String("occupe")) return QColor(0xF5, 0x7C, 0x00);
  if (statut == QLatin1String("reserve")) return QColor(0x1E, 0x88, 0xE5);
  if (statut == QLatin1String("hs")) return QColor(0x78, 0x80, 0x8A);
  return QColor(0x22, 0xA5, 0x4E);
}

// Allows about 150 pixels for a column, within 2 to 8: a width of 1000 gives 6, 250 gives 1 raised
// to 2, and 1500 gives 10 cut to 8.
int ParkingPlacesScreen::colonnes(int largeur) { return std::clamp(largeur / 150, 2, 8); }

ParkingPlacesScreen::ParkingPlacesScreen(QWidget* parent)
    : EcranParking(QStringLiteral("Emplacements"), QString::fromUtf8(parkingPlacesScreen::kTache), parent) {
  setObjectName(QStringLiteral("ParkingPlacesScreen"));
  boutonRecharger(QStringLiteral("rafraichir"), QStringLiteral("Rafraîchir"));
  _racine->addWidget(_barre);

  // _afficher() relies on the page order: index 0 is the waiting page, and index 1 is the content
  // added at the end of this block.
  _pile = cadreRegistre::pileAttente(this);
  auto* contenu = new QWidget(_pile);
  auto* lc = disposition::colonne(contenu, {12, 12, 12, 0}, 10);
  auto* defilePuces = defilement::zone(contenu, QStringLiteral("barreStats"));
  // The strip has a fixed height, so on a narrow window the counters scroll sideways only.
  defilePuces->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  defilePuces->setFixedHeight(44);
  auto* puces = surface::fond(nullptr, "transparent");
  _puces = disposition::ligne(puces, {}, 8);
  for (const QString& s : statuts()) {
    // Created without text: _statsBar() finds the label again by its object name and fills it, so
    // the "puce_" prefix must be the same in both places.
    auto* puce = elementsParking::texte({}, puces, 0, true);
    puce->setObjectName(QStringLiteral("puce_") + s);
    const QColor c = couleurStatut(s);
    puce->setStyleSheet(
        QStringLiteral("QLabel { background: rgba(%1,%2,%3,0.16); border: 1px solid rgba(%1,%2,%3,0.6); "
                       "border-radius: 14px; padding: 4px 12px; }")
            .arg(c.red())
            .arg(c.green())
            .arg(c.blue()));
    puce->setWordWrap(false);
    _puces->addWidget(puce);
  }
  _puces->addStretch();
  defilePuces->setWidget(puces);
  lc->addWidget(defilePuces);
  // The empty notice and the grid share the same place in the column with equal stretch;
  // _afficher() shows one and hides the other.
  _vide = elementsParking::vide(QStringLiteral("Aucun emplacement enregistré"),
                                QStringLiteral("aucunEmplacement"), contenu);
  lc->addWidget(_vide, 1);
  _defile = elementsParking::defilement(QStringLiteral("grillePlaces"), contenu);
  auto* interieur = surface::fond(nullptr, "transparent");
  // The 80 pixels at the bottom let the last row of tiles scroll clear of the lower edge.
  auto* vi = disposition::colonne(interieur, {0, 0, 0, 80});
  _grille = new QGridLayout;
  _grille->setSpacing(10);
  vi->addLayout(_grille);
  // Takes the spare height, so that a few tiles stay at the top instead of spreading over the
  // page.
  vi->addStretch();
  _defile->setWidget(interieur);
  lc->addWidget(_defile, 1);
  _pile->addWidget(contenu);
  _racine->addWidget(_pile, 1);
  // Called without a row, _openForm() creates a new space.
  finir(QStringLiteral("Emplacement"), [this] { return _openForm(); });
  suiviReception::suivre(this, {QStringLiteral("parking_places")}, [this] { return recharger(); });
}

// Compares the normalised status, so a space without one counts as "libre". A space with an
// unknown status enters no counter, and the counters can then add up to less than the number of
// tiles.
int ParkingPlacesScreen::_count(const QString& statut) const {
  return int(std::count_if(_places.cbegin(), _places.cend(),
                           [&](const Row& p) { return parkingPlacesScreen::statut(p) == statut; }));
}

// Hands back the task of charger() without being a coroutine itself. The branch is read inside the
// function passed on, hence when the query is made, and _places is the list to be filled.
QCoro::Task<> ParkingPlacesScreen::_load() {
  return charger([this] { return _service.getPlaces(_idSuc); }, &_places);
}

void ParkingPlacesScreen::_statsBar() {
  for (const QString& s : statuts())
    if (auto* p = findChild<QLabel*>(QStringLiteral("puce_") + s))
      p->setText(libelleStatut(s) + QStringLiteral(" : ") + QString::number(_count(s)));
}

void ParkingPlacesScreen::_afficher() {
  // Returns before touching the grid, so the old tiles stay behind the waiting page until the next
  // drawing.
  if (_loading) {
    _pile->setCurrentIndex(0);
    return;
  }
  _pile->setCurrentIndex(1);
  _statsBar();
  _vide->setVisible(_places.isEmpty());
  _defile->setVisible(!_places.isEmpty());
  // takeAt() gives up the layout item but does not destroy the widget it holds, so both must be
  // released. The tile goes through deleteLater() because it may still have events being handled.
  while (QLayoutItem* item = _grille->takeAt(0)) {
    if (item->widget()) item->widget()->deleteLater();
    delete item;
  }
  if (_places.isEmpty()) return;
  // Before its first layout the viewport can report a width far too small; the screen's own width
  // less the two 12-pixel side margins then serves instead.
  const int largeur = std::max(_defile->viewport()->width(), width() - 24);
  _colonnes = colonnes(largeur);
  // The 10 repeats the grid's spacing and must change with it. For a width of 1000 there are 6
  // columns and 5 gaps: (1000 - 50) / 6 = 158 pixels for a tile, and a height of 126. The floor of
  // 40 keeps tiles from vanishing in a tiny window.
  const int w = std::max(40, (largeur - 10 * (_colonnes - 1)) / _colonnes);
  for (int i = 0; i < _places.size(); ++i) {
    QWidget* tuile = _placeTile(_places[i]);
    tuile->setFixedSize(w, qRound(w / 1.25));
    // Fills row by row: with 6 columns, index 7 lands in row 1, column 1.
    _grille->addWidget(tuile, i / _colonnes, i % _colonnes);
  }
}

QWidget* ParkingPlacesScreen::_placeTile(const Row& p) {
  const QString statut = parkingPlacesScreen::statut(p);
  const QColor c = couleurStatut(statut);
  // Has no parent yet; the caller must add it to the grid's layout, which gives it one.
  auto* t = new QPushButton;
  t->setObjectName(QStringLiteral("tuilePlace"));
  t->setProperty("statut", statut);
  t->setAccessibleName(enTexte::lisible(p, "code_place", QStringLiteral("—")));
  t->setStyleSheet(QStringLiteral("QPushButton { background: rgba(%1,%2,%3,0.15); border: 1.5px solid %4; "
                                  "border-radius: 12px; }")
                       .arg(c.red())
                       .arg(c.green())
                       .arg(c.blue())
                       .arg(c.name()));
  auto* v = disposition::colonne(t, {6, 6, 6, 6}, 2);
  auto* code = elementsParking::texte(enTexte::lisible(p, "code_place", QStringLiteral("—")), t, 16, true);
  code->setObjectName(QStringLiteral("codeTuile"));
  code->setWordWrap(false);
  auto* type = elementsParking::texte(enTexte::lisible(p, "type_vehicule"), t, 9);
  auto* label = elementsParking::texte(libelleStatut(statut), t, 9, true);
  label->setObjectName(QStringLiteral("statutTuile"));
  label->setStyleSheet(QStringLiteral("color: %1;").arg(c.name()));
  for (QLabel* l : {code, type, label}) {
    l->setAlignment(Qt::AlignCenter);
    // The labels cover the button, so without this they would receive the mouse in its place and
    // the tile would miss clicks.
    l->setAttribute(Qt::WA_TransparentForMouseEvents);
    v->addWidget(l);
  }
  // The row is captured by copy, so a click stays valid even if _places has since been replaced by
  // a reload.
  connect(t, &QPushButton::clicked, this,
          [this, p] { lancerTache(_tileActions(p), QString::fromUtf8(parkingPlacesScreen::kTache)); });
  return t;
}

// Builds the sheet without showing it. The key of the chosen action is written to `choix`, which
// must outlive the sheet; closing it otherwise leaves the string untouched.
QDialog* ParkingPlacesScreen::_feuilleActions(const Row& p, QString* choix) {
  QDialog* d = elementsTreso::feuille(
      this, QStringLiteral("actionsPlace"),
      QStringLiteral("Emplacement ") + enTexte::lisible(p, "code_place", QStringLiteral("—")), 60);
  auto* champs = d->findChild<QVBoxLayout*>(QStringLiteral("champsFeuille"));
  // Widgets are inserted at a running rank rather than appended, which keeps them in order ahead
  // of whatever the sheet's layout already holds.
  int rang = 0;
  const auto regle = [&] {
    auto* r = new QFrame(d);
    r->setFrameShape(QFrame::HLine);
    champs->insertWidget(rang++, r);
  };
  const auto entree = [&](const QString& nom, const QString& texte, const QString& cle) {
    auto* b = bouton::simple(texte, d, "secondaire", nom, 40);
    // The key is written before accept(), so it is already there when the code awaiting the sheet
    // resumes.
    connect(b, &QPushButton::clicked, d, [d, choix, cle] {
      *choix = cle;
      d->accept();
    });
    champs->insertWidget(rang++, b);
    return b;
  };
  regle();
  const QString actuel = parkingPlacesScreen::statut(p);
  // The current status is only ticked, not disabled; choosing it again sends the same status to
  // the service.
  for (const QString& s : statuts()) {
    auto* b = entree(QStringLiteral("marquer_") + s,
                     QStringLiteral("Marquer « ") + libelleStatut(s) + QStringLiteral(" »") +
                         (s == actuel ? QStringLiteral("   ✓") : QString()),
                     s);
    const QColor c = couleurStatut(s);
    b->setStyleSheet(
        QStringLiteral("QPushButton { text-align: left; padding-left: 34px; border-left: 8px solid %1; }")
            .arg(c.name()));
  }
  regle();
  entree(QStringLiteral("modifierPlace"), QStringLiteral("Modifier"), QStringLiteral("modifier"));
  entree(QStringLiteral("supprimerPlace"), QStringLiteral("Supprimer"), QStringLiteral("supprimer"));
  return d;
}

QCoro::Task<> ParkingPlacesScreen::_tileActions(Row place) {
  QPointer<ParkingPlacesScreen> self(this);
  // The sheet keeps only a raw pointer to this string; held by the coroutine, it lives across the
  // wait.
  auto choix = std::make_shared<QString>();
  co_await dialogueDate::attendre(_feuilleActions(place, choix.get()));
  // The screen is tested first, since it may be gone after the wait. An empty choice means the
  // sheet was dismissed, and nothing happens.
  if (!self || choix->isEmpty()) co_return;
  // Actions and statuses travel in the same string: whatever is neither "modifier" nor "supprimer"
  // is taken as a status, so no status may bear those names.
  if (*choix == QLatin1String("modifier"))
    co_await _openForm(place);
  else if (*choix == QLatin1String("supprimer"))
    co_await demanderConfirmationSuppression(place);
  else
    co_await _changerStatut(place, *choix);
}

// The subscriber linked to the space is sent along with the new status. The list is reloaded only
// after success; on failure a message is shown, provided the screen still exists.
QCoro::Task<> ParkingPlacesScreen::_changerStatut(Row place, QString statut) {
  QPointer<ParkingPlacesScreen> self(this);
  try {
    co_await _service.setPlaceStatut(
        lecteurNombre::entierTronque(place.value(QStringLiteral("id"))).value_or(0), statut,
        enTexte::lisible(place, "abonne_id"));
  } catch (const std::exception& e) {
    if (self) elementsParking::message(this, QStringLiteral("Erreur : ") + texteErreur(e), true);
    co_return;
  }
  if (self) co_await _load();
}

QCoro::Task<> ParkingPlacesScreen::demanderConfirmationSuppression(Row place) {
  // Read before the task is built, so the deletion carries just the number and does not depend on
  // the row.
  const qint64 id = lecteurNombre::entierTronque(place.value(QStringLiteral("id"))).value_or(0);
  return supprimerApres(
      QStringLiteral("Supprimer l'emplacement « ") + enTexte::lisible(place, "code_place") +
          QStringLiteral(" » ?"),
      [this, id] { return _service.deletePlace(id); }, QStringLiteral("Erreur : "));
}

QCoro::Task<> ParkingPlacesScreen::_openForm(std::optional<Row> place) {
  co_await dialogueDate::attendre(_formulaire(std::move(place)));
}

QDialog* ParkingPlacesScreen::_formulaire(std::optional<Row> place) {
  QDialog* d = elementsTreso::feuille(
      this, QStringLiteral("formulairePlace"),
      place ? QStringLiteral("Modifier l'emplacement") : QStringLiteral("Nouvel emplacement"), 70);
  auto* champs = d->findChild<QVBoxLayout*>(QStringLiteral("champsFeuille"));
  int rang = 0;
  // For a new space an empty row stands in, so the same lookups below give blank fields without
  // separate cases.
  const Row p = place.value_or(Row());
  auto* code = new QLineEdit(enTexte::lisible(p, "code_place"), d);
  code->setObjectName(QStringLiteral("champCode"));
  champs->insertWidget(rang++, elementsParking::avecLibelle(QStringLiteral("Code (ex: A-01) *"), code, d));
  auto* rangee = surface::fond(d, "transparent");
  auto* lr = disposition::ligne(rangee, {});
  auto* zone = new QLineEdit(enTexte::lisible(p, "zone"), rangee);
  zone->setObjectName(QStringLiteral("champZone"));
  auto* niveau = new QLineEdit(enTexte::lisible(p, "niveau"), rangee);
  niveau->setObjectName(QStringLiteral("champNiveau"));
  lr->addWidget(elementsParking::avecLibelle(QStringLiteral("Zone"), zone, rangee));
  lr->addWidget(elementsParking::avecLibelle(QStringLiteral("Niveau"), niveau, rangee));
  champs->insertWidget(rang++, rangee);
  auto* vehicule = new QComboBox(d);
  vehicule->setObjectName(QStringLiteral("choixVehicule"));
  vehicule->addItems(parkingPlacesScreen::kVehicules);
  const QString v = enTexte::lisible(p, "type_vehicule");
  // A new space, or a type outside the list, starts on "Voiture".
  vehicule->setCurrentText(parkingPlacesScreen::kVehicules.contains(v) ? v : QStringLiteral("Voiture"));
  champs->insertWidget(rang++, elementsParking::avecLibelle(QStringLiteral("Type de véhicule"), vehicule, d));
  auto* statut = new QComboBox(d);
  statut->setObjectName(QStringLiteral("choixStatut"));
  // The label is displayed and the key is attached as data; saving reads the key back with
  // currentData(), so labels can be reworded freely.
  for (const QString& s : statuts()) statut->addItem(libelleStatut(s), s);
  const QString st = enTexte::lisible(p, "statut");
  // indexOf() gives -1 for a missing or unknown status, which max() turns into 0, that is "libre".
  statut->setCurrentIndex(std::max<int>(0, int(statuts().indexOf(st))));
  champs->insertWidget(rang++, elementsParking::avecLibelle(QStringLiteral("Statut"), statut, d));
  auto* enregistrer = new BoutonOccupe(QStringLiteral("Enregistrer"), d);
  enregistrer->setObjectName(QStringLiteral("enregistrerPlace"));
  enregistrer->setIcon(iconeDocumentBlanche(IconeDocument::pdf));
  enregistrer->setProperty("role", "primaire");
  enregistrer->setMinimumHeight(44);
  champs->insertWidget(rang++, enregistrer);

  // An absent id marks a new space all the way to savePlace(); an edited one always passes a
  // number, 0 if its id cannot be read.
  const std::optional<qint64> id =
      place ? std::optional<qint64>(lecteurNombre::entierTronque(p.value(QStringLiteral("id"))).value_or(0))
            : std::nullopt;
  // Guarded, because the sheet may be closed and destroyed while the save is still running.
  QPointer<QWidget> feuille(d);
  connect(enregistrer, &QPushButton::clicked, d, [=, this] {
    // A second click during a save is ignored, so one form does not start two.
    if (enregistrer->estOccupe()) return;
    if (code->text().trimmed().isEmpty()) {
      elementsParking::message(this, QStringLiteral("Le code est obligatoire"), true);
      return;
    }
    // The text fields are stored trimmed. The subscriber cannot be edited here, so it is copied
    // from the original row; leaving it out would lose it from what is sent.
    Row row{{"code_place", code->text().trimmed()}, {"zone", zone->text().trimmed()},
            {"niveau", niveau->text().trimmed()},   {"type_vehicule", vehicule->currentText()},
            {"statut", statut->currentData()},      {"abonne_id", enTexte::lisible(p, "abonne_id")}};
    // An edited place stays filed under its own branch, whichever branch the list shows.
    if (place) row.insert(QStringLiteral("id_suc"), enTexte::lisible(p, "id_suc"));
    // Set before the task starts, so that the test at the top of this handler already holds when
    // the next click comes.
    enregistrer->setOccupe(true);
    lancerTache(_enregistrer(feuille, id, row), QString::fromUtf8(parkingPlacesScreen::kTache));
  });
  clavier::premierFocus(d, code);
  return d;
}

QCoro::Task<> ParkingPlacesScreen::_enregistrer(QPointer<QWidget> feuille, std::optional<qint64> id,
                                                Row row) {
  // The name must match the object name given to the button in _formulaire(), since the button
  // itself is not passed. The row and id are captured by copy because the save outlasts this call.
  return enregistrerPuis(feuille, QStringLiteral("enregistrerPlace"),
                         [this, row, id] { return _service.savePlace(row, id); });
}
