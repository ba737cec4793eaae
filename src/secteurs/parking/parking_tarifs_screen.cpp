/*
 * Shows the parking tariffs as a table or as cards, depending on the screen's width, and lets the
 * user add, edit and delete them. _load hands the query and _tarifs to the base class, and
 * _afficher draws from _tarifs and the loading flag. Row buttons carry their own copy of the
 * tariff to the form or to the delete confirmation. The form checks its input, builds a Row and
 * passes it to _enregistrer, which calls saveTarif with an id for an edit and without one for a
 * creation.
 */
#include "secteurs/parking/parking_tarifs_screen.h"

#include <QComboBox>
#include <QDialog>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <QPainter>

#include "core/database_service.h"
#include "core/devises_entreprise.h"
#include "core/en_texte.h"
#include "core/erreur.h"
#include "core/executor.h"
#include "core/lecteur_nombre.h"
#include "core/montants.h"
#include "core/taches.h"
#include "secteurs/parking/elements_parking.h"
#include "tresorerie/elements_tresorerie.h"
#include "ui/bouton.h"
#include "ui/bouton_action.h"
#include "ui/bouton_occupe.h"
#include "ui/cadre_registre.h"
#include "ui/carte.h"
#include "ui/clavier.h"
#include "ui/dialogue_date.h"
#include "ui/disposition.h"
#include "ui/erreur_champ.h"
#include "ui/police.h"
#include "ui/suivi_reception.h"
#include "ui/theme.h"

namespace parkingTarifsScreen {
namespace {

// Serves as both stored value and label. "Autre" must stay in the list: the form falls back on it
// for a stored type that is not listed.
const QStringList kVehicules{"Moto", "Voiture", "Camion", "Bus", "Autre"};
// Stored values, in the order of the form's list. The first one is what a new tariff opens with,
// because liste() selects index 0 when its choice is not found.
const QStringList kModes{"horaire", "forfait_jour", "abonnement"};
const QStringList kUnites{"minute", "heure", "jour", "mois"};
// Highest number of minutes the form accepts, itself included: 100000 passes, 100001 is refused.
constexpr qint64 kMinutesMax = 100000;

// A missing or unknown mode reads as "horaire", so the table, the cards and the form treat such a
// row alike.
QString mode(const Row& r) {
  const QString m = enTexte::champ(r, "mode");
  return kModes.contains(m) ? m : QStringLiteral("horaire");
}

QString prix(const Row& r) { return montants::formatChamp(r, "prix"); }

// A missing or unreadable value gives "0 min".
QString minutes(const Row& r, const char* cle) {
  return QString::number(lecteurNombre::entierTronque(r.value(QLatin1String(cle))).value_or(0)) +
         QStringLiteral(" min");
}

}  // namespace
}  // namespace parkingTarifsScreen

QString ParkingTarifsScreen::libelleMode(const QString& mode) {
  if (mode == QLatin1String("forfait_jour")) return QStringLiteral("Forfait / jour");
  if (mode == QLatin1String("abonnement")) return QStringLiteral("Abonnement");
  return QStringLiteral("Horaire");
}

ParkingTarifsScreen::ParkingTarifsScreen(QWidget* parent)
    : EcranParking(QStringLiteral("Grille tarifaire"), QStringLiteral("Grille tarifaire"), parent) {
  setObjectName(QStringLiteral("ParkingTarifsScreen"));
  _racine->addWidget(_barre);

  _pile = cadreRegistre::pileAttente(this);

  // Must end up as page 1 of the stack, behind the waiting page: _afficher switches between the
  // two by index.
  auto* contenu = new QWidget(_pile);
  auto* lc = disposition::colonne(contenu, {12, 12, 12, 0}, 10);
  auto* banniere = elementsParking::texte(
      QStringLiteral(
          "Horaire = facturation au temps (tranche + franchise + plafond/jour) · Forfait/jour = prix par "
          "journée · Abonnement = utilisé pour les abonnés."),
      contenu, 11);
  banniere->setObjectName(QStringLiteral("banniereTarifs"));
  banniere->setProperty("role", "encadre");
  banniere->setContentsMargins(10, 8, 10, 8);
  lc->addWidget(banniere);
  _vide =
      elementsParking::vide(QStringLiteral("Aucun tarif enregistré"), QStringLiteral("aucunTarif"), contenu);
  lc->addWidget(_vide, 1);

  _tableau = elementsParking::tableau(
      QStringLiteral("tableauTarifs"),
      {"Libellé", "Véhicule", "Mode", "Prix", "Unité", "Tranche", "Franchise", "Plafond/jour", "Actions"},
      90);
  // Wider than kLargeurTableau on purpose of layout: on a screen 850 pixels wide the table is
  // shown, but at 900, so it overflows its scroll area.
  _tableau->setMinimumWidth(900);
  _defileTableau = elementsParking::defilement(QStringLiteral("defileTableau"), contenu);
  _defileTableau->setWidget(_tableau);
  lc->addWidget(_defileTableau, 1);

  _defileCartes = elementsParking::defilement(QStringLiteral("listeCartes"), contenu);
  _cartes = elementsParking::colonneCartes(_defileCartes, QMargins(0, 0, 0, 80));
  lc->addWidget(_defileCartes, 1);
  _pile->addWidget(contenu);
  _racine->addWidget(_pile, 1);
  finir(QStringLiteral("Nouveau tarif"), [this] { return _openForm(); });
  suiviReception::suivre(this, {QStringLiteral("parking_tarifs")}, [this] { return recharger(); });
}

// The branch is read from _idSuc when the query runs, not when the screen is built, so a reload
// follows the branch chosen since.
QCoro::Task<> ParkingTarifsScreen::_load() {
  return charger([this] { return _service.getTarifs(_idSuc); }, &_tarifs);
}

// Shows one of four states: waiting, empty, table or cards. Only the view that fits the current
// width is rebuilt; the hidden one keeps its former rows, so a change of width needs another call
// here before the other view can be trusted to match _tarifs.
void ParkingTarifsScreen::_afficher() {
  if (_loading) {
    _pile->setCurrentIndex(0);
    return;
  }
  _pile->setCurrentIndex(1);
  const bool large = width() >= kLargeurTableau;
  _vide->setVisible(_tarifs.isEmpty());
  _defileTableau->setVisible(!_tarifs.isEmpty() && large);
  _defileCartes->setVisible(!_tarifs.isEmpty() && !large);
  if (_tarifs.isEmpty()) return;
  if (large) {
    _buildTable();
    return;
  }
  // Stops at one item because the layout's last item is not a card and has to stay at the bottom.
  // deleteLater lets a click handler still running in a card's button finish first; deleting the
  // layout item does not delete its widget.
  while (_cartes->count() > 1) {
    QLayoutItem* item = _cartes->takeAt(0);
    if (item->widget()) item->widget()->deleteLater();
    delete item;
  }
  // Inserting at i, rather than appending, keeps the cards in list order and ahead of the item
  // left at the end.
  for (int i = 0; i < _tarifs.size(); ++i) _cartes->insertWidget(i, _tarifCard(_tarifs[i]));
}

// Rows are reused from one call to the next: setItem and setCellWidget replace what the cell held,
// and setRowCount drops the surplus rows.
void ParkingTarifsScreen::_buildTable() {
  _tableau->setRowCount(int(_tarifs.size()));
  for (int i = 0; i < _tarifs.size(); ++i) {
    const Row& t = _tarifs[i];
    const bool horaire = parkingTarifsScreen::mode(t) == QLatin1String("horaire");
    // Unlike the two minute columns, the ceiling does not depend on the mode. The form saves 0 for
    // the other modes, and 0 shows as a dash.
    const double plafond = lecteurNombre::champ(t, "plafond_jour");
    const QString cellules[] = {
        enTexte::champ(t, "libelle"),
        enTexte::champOu(t, "type_vehicule", QStringLiteral("-")),
        libelleMode(parkingTarifsScreen::mode(t)),
        parkingTarifsScreen::prix(t),
        enTexte::champOu(t, "unite", QStringLiteral("-")),
        horaire ? parkingTarifsScreen::minutes(t, "tranche_minutes") : QStringLiteral("—"),
        horaire ? parkingTarifsScreen::minutes(t, "franchise_minutes") : QStringLiteral("—"),
        montants::centimes(plafond) > 0 ? montants::formatFr(plafond) : QStringLiteral("—")};
    // The bound must equal the number of texts above; the ninth column, index 8, takes the
    // buttons' widget instead of an item.
    for (int c = 0; c < 8; ++c) {
      auto* item = new QTableWidgetItem(cellules[c]);
      if (c == 0 || c == 3) {
        police::gras(item);
      }
      if (c == 3) item->setForeground(theme::couleurs().succes);
      _tableau->setItem(i, c, item);
    }
    auto* actions = new QWidget(_tableau);
    auto* la = disposition::ligne(actions, {2, 0, 2, 0});
    auto* modifier = boutonAction(ActionLigne::modifier, actions);
    auto* supprimer = boutonAction(ActionLigne::supprimer, actions);
    la->addWidget(modifier);
    la->addWidget(supprimer);
    // t is captured by value, although it is a reference here: the button must still have its row
    // after _tarifs has been reloaded.
    connect(modifier, &QPushButton::clicked, this,
            [this, t] { lancerTache(_openForm(t), QStringLiteral("Grille tarifaire")); });
    connect(supprimer, &QPushButton::clicked, this, [this, t] {
      lancerTache(demanderConfirmationSuppression(t), QStringLiteral("Grille tarifaire"));
    });
    _tableau->setCellWidget(i, 8, actions);
  }
  // Row heights must be final before the total is taken. The table is then as tall as its header
  // and all its rows, so vertical scrolling is left to the area around it.
  _tableau->resizeRowsToContents();
  _tableau->setFixedHeight(_tableau->horizontalHeader()->height() + _tableau->verticalHeader()->length() + 4);
}

// Builds the narrow-screen counterpart of one table row: label, vehicle and mode on the left,
// price, unit and buttons on the right. The card has no parent until _afficher inserts it in the
// column, which then adopts it.
QWidget* ParkingTarifsScreen::_tarifCard(const Row& t) {
  // The variable has the namespace's name; carte:: still resolves here, because a name before ::
  // is looked up among namespaces and types, not variables.
  auto* carte = carte::cadre(nullptr, QStringLiteral("carteTarif"));
  auto* l = disposition::ligne(carte, {12, 10, 8, 10});
  auto* gauche = new QVBoxLayout;
  gauche->addWidget(elementsParking::texte(enTexte::champ(t, "libelle"), carte, 0, true));
  gauche->addWidget(elementsParking::texte(enTexte::champOu(t, "type_vehicule", QStringLiteral("-")) +
                                               QStringLiteral(" · ") +
                                               libelleMode(parkingTarifsScreen::mode(t)),
                                           carte));
  // Slice, grace period and ceiling have a meaning for hourly billing alone, so other modes get no
  // detail line.
  if (parkingTarifsScreen::mode(t) == QLatin1String("horaire")) {
    QString detail = QStringLiteral("Tranche ") +
                     QString::number(lecteurNombre::entierTronque(t.value("tranche_minutes")).value_or(0)) +
                     QStringLiteral(" min · Franchise ") +
                     QString::number(lecteurNombre::entierTronque(t.value("franchise_minutes")).value_or(0)) +
                     QStringLiteral(" min");
    const double plafond = lecteurNombre::champ(t, "plafond_jour");
    if (montants::centimes(plafond) > 0)
      detail += QStringLiteral(" · Plafond ") + montants::formatFr(plafond, 0);
    auto* d = elementsParking::texte(detail, carte);
    d->setObjectName(QStringLiteral("detailHoraire"));
    gauche->addWidget(d);
  }
  l->addLayout(gauche, 1);
  auto* droite = new QVBoxLayout;
  auto* prix = elementsParking::texte(parkingTarifsScreen::prix(t), carte, 0, true);
  prix->setObjectName(QStringLiteral("prixTarif"));
  prix->setProperty("role", "succes");
  prix->setAlignment(Qt::AlignRight);
  droite->addWidget(prix);
  auto* unite =
      elementsParking::texte(QStringLiteral("/ ") + enTexte::champOu(t, "unite", QStringLiteral("-")), carte);
  unite->setAlignment(Qt::AlignRight);
  droite->addWidget(unite);
  auto* boutons = new QHBoxLayout;
  boutons->addStretch();
  auto* modifier = boutonAction(ActionLigne::modifier, carte);
  auto* supprimer = boutonAction(ActionLigne::supprimer, carte);
  boutons->addWidget(modifier);
  boutons->addWidget(supprimer);
  droite->addLayout(boutons);
  l->addLayout(droite);
  connect(modifier, &QPushButton::clicked, this,
          [this, t] { lancerTache(_openForm(t), QStringLiteral("Grille tarifaire")); });
  connect(supprimer, &QPushButton::clicked, this,
          [this, t] { lancerTache(demanderConfirmationSuppression(t), QStringLiteral("Grille tarifaire")); });
  return carte;
}

// Takes the tariff by value because a coroutine keeps its parameters across the wait, whereas a
// reference could outlive the caller's row. The form does its own saving, so nothing is returned.
QCoro::Task<> ParkingTarifsScreen::_openForm(std::optional<Row> tarif) {
  co_await dialogueDate::attendre(_formulaire(std::move(tarif)));
}

// One builder for both uses. Without a tariff the fields start at Moto, Horaire, 60 minutes of
// slice, zero for grace, ceiling and penalty, and a blank price; with one they start from the row.
QDialog* ParkingTarifsScreen::_formulaire(std::optional<Row> tarif) {
  QDialog* d =
      elementsTreso::feuille(this, QStringLiteral("formulaireTarif"),
                             tarif ? QStringLiteral("Modifier le tarif") : QStringLiteral("Nouveau tarif"));
  auto* champs = d->findChild<QVBoxLayout*>(QStringLiteral("champsFeuille"));
  int rang = 0;
  // The running index puts the fields in the order of the calls and ahead of whatever the sheet's
  // layout already holds.
  const auto ajouter = [&](QWidget* w) { champs->insertWidget(rang++, w); };
  const auto ligneTexte = [&](const QString& nom, const QString& valeur) {
    auto* e = new QLineEdit(valeur, d);
    e->setObjectName(nom);
    return e;
  };
  // The item's text is the label and its data the stored value; saving reads the data. A choice
  // that is not in the list gives indexOf -1, raised to 0, hence the first item.
  const auto liste = [&](const QString& nom, const QStringList& elements, const QStringList& libelles,
                         const QString& choisi) {
    auto* c = new QComboBox(d);
    c->setObjectName(nom);
    for (int i = 0; i < elements.size(); ++i) c->addItem(libelles[i], elements[i]);
    c->setCurrentIndex(std::max<int>(0, int(elements.indexOf(choisi))));
    return c;
  };
  const Row t = tarif.value_or(Row());
  // Blank for a new tariff, so the required price cannot be saved unnoticed as 0. Ceiling and
  // penalty, which are optional, pass "0" themselves in that case.
  const auto nombre = [&](const char* cle) {
    return tarif ? montants::formatSimple(lecteurNombre::valeur(t.value(QLatin1String(cle))).value_or(0))
                 : QString();
  };
  // No type opens as Moto, an unlisted one such as "Tracteur" as Autre. A later save writes the
  // type then selected.
  const QString vehicule = enTexte::champ(t, "type_vehicule").isEmpty() ? QStringLiteral("Moto")
                           : parkingTarifsScreen::kVehicules.contains(enTexte::champ(t, "type_vehicule"))
                               ? enTexte::champ(t, "type_vehicule")
                               : QStringLiteral("Autre");
  const QString unite = parkingTarifsScreen::kUnites.contains(enTexte::champ(t, "unite"))
                            ? enTexte::champ(t, "unite")
                            : QStringLiteral("heure");

  auto* libelle = ligneTexte(QStringLiteral("champLibelle"), enTexte::champ(t, "libelle"));
  ajouter(elementsParking::avecLibelle(QStringLiteral("Libellé *"), libelle, d));
  auto* typeVehicule = liste(QStringLiteral("choixVehicule"), parkingTarifsScreen::kVehicules,
                             parkingTarifsScreen::kVehicules, vehicule);
  ajouter(elementsParking::avecLibelle(QStringLiteral("Type de véhicule"), typeVehicule, d));
  QStringList libellesModes;
  for (const QString& m : parkingTarifsScreen::kModes) libellesModes << libelleMode(m);
  // The empty choice of a new tariff is in no list, so liste() settles on "horaire".
  auto* mode = liste(QStringLiteral("choixMode"), parkingTarifsScreen::kModes, libellesModes,
                     tarif ? parkingTarifsScreen::mode(t) : QString());
  ajouter(elementsParking::avecLibelle(QStringLiteral("Mode de facturation"), mode, d));
  auto* rangPrix = new QWidget(d);
  auto* lp = disposition::ligne(rangPrix, {});
  auto* prix = ligneTexte(QStringLiteral("champPrix"), nombre("prix"));
  // A hint for on-screen keyboards that blocks nothing: letters can still be typed, and the save
  // handler does the checking.
  prix->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
  // One of the firm's currencies: a typed "fc" would be a third currency on the home and its charts.
  auto* devise = new QComboBox(d);
  devise->setObjectName(QStringLiteral("choixDevise"));
  devise->addItems(DatabaseService::instance().transaction(
      [this](Executor& ex) { return devisesEntreprise::liste(ex, _service.idm(), _service.devise()); }));
  // The tariff's own currency is added when the firm's list lacks it, and this must precede
  // setCurrentText, which ignores a text absent from a list that is not editable. Otherwise an
  // edit would open on another currency and save it.
  const QString deviseTarif = devisesEntreprise::normaliser(enTexte::champ(t, "devise"));
  if (!deviseTarif.isEmpty() && devise->findText(deviseTarif) < 0) devise->addItem(deviseTarif);
  if (!deviseTarif.isEmpty()) devise->setCurrentText(deviseTarif);
  lp->addWidget(elementsParking::avecLibelle(QStringLiteral("Prix *"), prix, rangPrix), 2);
  lp->addWidget(elementsParking::avecLibelle(QStringLiteral("Devise"), devise, rangPrix), 1);
  ajouter(rangPrix);
  auto* choixUnite =
      liste(QStringLiteral("choixUnite"), parkingTarifsScreen::kUnites, parkingTarifsScreen::kUnites, unite);
  ajouter(elementsParking::avecLibelle(QStringLiteral("Unité"), choixUnite, d));
  // Groups the fields proper to hourly billing in one widget, so that a single setVisible hides or
  // shows them all.
  auto* zoneHoraire = new QWidget(d);
  zoneHoraire->setObjectName(QStringLiteral("zoneHoraire"));
  auto* lh = disposition::colonne(zoneHoraire, {});
  auto* rangTranche = new QHBoxLayout;
  auto* tranche = ligneTexte(
      QStringLiteral("champTranche"),
      tarif ? QString::number(lecteurNombre::entierTronque(t.value("tranche_minutes")).value_or(0)) : "60");
  auto* franchise = ligneTexte(
      QStringLiteral("champFranchise"),
      tarif ? QString::number(lecteurNombre::entierTronque(t.value("franchise_minutes")).value_or(0)) : "0");
  rangTranche->addWidget(elementsParking::avecLibelle(QStringLiteral("Tranche (min)"), tranche, zoneHoraire));
  rangTranche->addWidget(
      elementsParking::avecLibelle(QStringLiteral("Franchise (min)"), franchise, zoneHoraire));
  lh->addLayout(rangTranche);
  auto* plafond = ligneTexte(QStringLiteral("champPlafond"), tarif ? nombre("plafond_jour") : "0");
  lh->addWidget(
      elementsParking::avecLibelle(QStringLiteral("Plafond par jour (0 = aucun)"), plafond, zoneHoraire));
  ajouter(zoneHoraire);
  auto* penalite = ligneTexte(QStringLiteral("champPenalite"), tarif ? nombre("penalite_perte") : "0");
  ajouter(elementsParking::avecLibelle(QStringLiteral("Pénalité perte de ticket (0 = aucune)"), penalite, d));
  auto* enregistrer = bouton::regle(new BoutonOccupe(QStringLiteral("Enregistrer"), d), "primaire",
                                    QStringLiteral("enregistrerTarif"), 44);
  ajouter(enregistrer);
  const auto montrerHoraire = [zoneHoraire, mode] {
    zoneHoraire->setVisible(mode->currentData().toString() == QLatin1String("horaire"));
  };
  // Connected after the lists have received the tariff's values, so opening the form triggers
  // neither handler: a flat rate stored with the unit "heure" keeps it until the user changes the
  // mode.
  connect(mode, &QComboBox::currentIndexChanged, zoneHoraire, montrerHoraire);
  // A daily flat rate is priced per day, a subscription per month, by default.
  connect(mode, &QComboBox::currentIndexChanged, choixUnite, [mode, choixUnite] {
    // The index found in kUnites is valid for choixUnite because the list was filled in that
    // order: "heure" is 1, "jour" 2, "mois" 3.
    const QString m = mode->currentData().toString();
    choixUnite->setCurrentIndex(int(
        parkingTarifsScreen::kUnites.indexOf(m == QLatin1String("forfait_jour") ? QStringLiteral("jour")
                                             : m == QLatin1String("abonnement") ? QStringLiteral("mois")
                                                                                : QStringLiteral("heure"))));
  });
  // Needed once by hand, since the initial mode was set before the connection existed.
  montrerHoraire();

  // The presence of an id is what tells saveTarif an edit from a creation.
  const std::optional<qint64> id =
      tarif ? std::optional<qint64>(lecteurNombre::entierTronque(t.value(QStringLiteral("id"))).value_or(0))
            : std::nullopt;
  // The save may finish after the sheet has been closed; the guarded pointer then reads null
  // instead of dangling.
  QPointer<QWidget> feuille(d);
  // Everything local is captured by value, since _formulaire has returned long before the click.
  // With d as context, the connection ends with the sheet.
  connect(enregistrer, &QPushButton::clicked, d, [=, this] {
    // A second click during a save is dropped. The busy state is set further down, after all
    // checks, so a refused form leaves the button usable.
    if (enregistrer->estOccupe()) return;
    const QString nom = libelle->text().trimmed();
    if (nom.isEmpty() || prix->text().trimmed().isEmpty()) {
      elementsParking::message(this, QStringLiteral("Libellé et prix sont obligatoires"), true);
      return;
    }
    // Each number is read or refused by its field's name, never taken as 0.
    for (QLineEdit* e : {prix, tranche, franchise, plafond, penalite}) erreurChamp::effacer(e);
    // Holds the message for the user and doubles as the verdict: still empty at the end means that
    // all fields were accepted. refuser marks its field each time but keeps the first message.
    QString refus;
    const auto refuser = [&refus](QLineEdit* e, const QString& message) {
      erreurChamp::montrer(e, message);
      if (refus.isEmpty()) refus = message;
    };
    // A blank field takes the default given. For unreadable text the 0 is a mere placeholder: the
    // save relies on lireMontant filling refus, which stops it before the row is built.
    const auto montant = [&refus](QLineEdit* e, const QString& champ, double vide) -> double {
      if (e->text().trimmed().isEmpty()) return vide;
      return erreurChamp::lireMontant(e, champ, &refus).value_or(0);
    };
    // The price is required: its refusal is the form's own, with the reason after it.
    const double p = montant(prix, QStringLiteral("Prix"), 0);
    // Must directly follow the reading of the price, while refus can hold no other field's reason;
    // refusals that come later keep their own wording.
    if (!refus.isEmpty())
      refus = lecteurNombre::refusAvecRaison(QStringLiteral("Libellé et prix sont obligatoires"), refus);
    // Two tests with two messages. For the slice, blank gives 60, "-5" or "100001" is refused as
    // not a valid number of minutes, and "0" passes the range but fails the minimum of 1. As
    // above, the value returned after a refusal is not used.
    const auto minutes = [&refuser](QLineEdit* e, const QString& champ, qint64 vide,
                                    qint64 minimum) -> qint64 {
      const QString texte = e->text().trimmed();
      if (texte.isEmpty()) return vide;
      const std::optional<qint64> v = lecteurNombre::lireEntier(texte);
      if (!v || *v < 0 || *v > parkingTarifsScreen::kMinutesMax)
        refuser(e, champ + QStringLiteral(" : saisissez un nombre entier de minutes."));
      else if (*v < minimum)
        refuser(e, champ + QStringLiteral(" : au moins %1 minute.").arg(minimum));
      return v.value_or(0);
    };
    // Hidden fields are not read outside hourly billing, so a wrong text left in them cannot block
    // the save; the row then gets 60, 0 and 0. The penalty is read in all modes.
    const bool horaire = mode->currentData().toString() == QLatin1String("horaire");
    // A slice of 0 minutes would bill every minute at the slice's price.
    const qint64 tr = horaire ? minutes(tranche, QStringLiteral("Tranche"), 60, 1) : 60;
    const qint64 fr = horaire ? minutes(franchise, QStringLiteral("Franchise"), 0, 0) : 0;
    const double pl = horaire ? montant(plafond, QStringLiteral("Plafond par jour"), 0) : 0;
    const double pe = montant(penalite, QStringLiteral("Pénalité perte de ticket"), 0);
    // Tested after the last field, so that one click marks all the wrong fields, not just the
    // first.
    if (!refus.isEmpty()) {
      elementsParking::message(this, refus, true);
      return;
    }
    Row row{{"libelle", nom},
            {"type_vehicule", typeVehicule->currentData()},
            {"mode", mode->currentData()},
            {"unite", choixUnite->currentData()},
            {"prix", p},
            {"devise", devise->currentText()},
            {"tranche_minutes", tr},
            {"franchise_minutes", fr},
            {"plafond_jour", pl},
            {"penalite_perte", pe}};
    // An edited tariff stays filed under its own branch, whichever branch the list shows.
    if (tarif) row.insert(QStringLiteral("id_suc"), enTexte::champ(t, "id_suc"));
    // Set before the task starts, to leave no moment in which another click could launch a second
    // save.
    enregistrer->setOccupe(true);
    lancerTache(_enregistrer(feuille, id, row), QStringLiteral("Grille tarifaire"));
  });
  clavier::premierFocus(d, libelle);
  return d;
}

// A plain function that returns the base class's task, not a coroutine: its parameters are gone
// when the task runs, hence the copies of row and id in the lambda. The name is the one given to
// the save button in _formulaire; change both together.
QCoro::Task<> ParkingTarifsScreen::_enregistrer(QPointer<QWidget> feuille, std::optional<qint64> id,
                                                Row row) {
  return enregistrerPuis(feuille, QStringLiteral("enregistrerTarif"),
                         [this, row, id] { return _service.saveTarif(row, id); });
}

// As in _enregistrer, the parameter does not outlive the call, so the id is extracted first and
// the lambda keeps that alone. The deletion is handed over as a callback, not run here.
QCoro::Task<> ParkingTarifsScreen::demanderConfirmationSuppression(Row tarif) {
  const qint64 id = lecteurNombre::entierTronque(tarif.value(QStringLiteral("id"))).value_or(0);
  return supprimerApres(
      QStringLiteral("Supprimer le tarif « ") + enTexte::champ(tarif, "libelle") + QStringLiteral(" » ?"),
      [this, id] { return _service.deleteTarif(id); }, QStringLiteral("Erreur : "));
}
