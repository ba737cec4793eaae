/*
 * Lists the subscribers of a car park, as a table or as cards depending on the width, and lets the
 * user add, edit and delete them. `_load` fills `_abonnes` and `_tarifs`, then `_afficher` chooses
 * the page of `_pile` to show. The buttons of a row lead to the form or to the deletion question,
 * and a successful save reloads the list. `_demande` numbers the loads, so that a late answer
 * cannot replace a newer one. The coroutines check a QPointer after their waits before they touch
 * the screen, which may have been closed meanwhile. A new paid subscription ends with its receipt.
 */
#include "secteurs/parking/parking_abonnes_screen.h"

#include <QComboBox>
#include <QDialog>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QResizeEvent>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include "core/database_service.h"
#include "core/devises_entreprise.h"
#include "core/en_texte.h"
#include "core/erreur.h"
#include "core/executor.h"
#include "core/formats_date.h"
#include "core/horloge.h"
#include "core/lecteur_nombre.h"
#include "core/montants.h"
#include "core/taches.h"
#include "secteurs/parking/elements_parking.h"
#include "secteurs/parking/feuille_document_parking.h"
#include "secteurs/parking/parking_pdf.h"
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
#include "ui/surface.h"
#include "ui/theme.h"

namespace parkingAbonnesScreen {
namespace {

// These texts are stored as they stand in `type_vehicule`. "Voiture" and "Autre" must stay in the
// list, as the form falls back on them.
const QStringList kVehicules{"Moto", "Voiture", "Camion", "Bus", "Autre"};
const auto kTache = "Abonnés";

// A text that is empty or in another format gives an invalid date, which the form replaces with a
// default.
QDate parseDate(const QString& t) { return QDate::fromString(t, formatsDate::kJourStocke); }

}  // namespace
}  // namespace parkingAbonnesScreen

// Gives the same day of the next month by counting from the first of that month, so 15 March gives
// 1 April plus 14 days, 15 April. A day the next month lacks runs over instead of being cut: 31
// January 2025 gives 1 February plus 30 days, 3 March.
QDate ParkingAbonnesScreen::finParDefaut(const QDate& j) {
  const QDate premier = QDate(j.year(), j.month(), 1).addMonths(1);
  return premier.addDays(j.day() - 1);
}

ParkingAbonnesScreen::ParkingAbonnesScreen(QWidget* parent)
    : EcranParking(QStringLiteral("Abonnés"), QString::fromUtf8(parkingAbonnesScreen::kTache), parent) {
  setObjectName(QStringLiteral("ParkingAbonnesScreen"));
  _racine->addWidget(_barre);

  _pile = cadreRegistre::pileAttente(this);
  auto* vide =
      elementsParking::vide(QStringLiteral("Aucun abonné enregistré"), QStringLiteral("aucunAbonne"), _pile);
  // The order of these insertions sets the page numbers `_afficher` uses: 1 for the empty notice,
  // 2 for the table, 3 for the cards. Page 0, shown during a load, comes with the stack.
  _pile->addWidget(vide);
  _tableau = elementsParking::tableau(
      QStringLiteral("tableauAbonnes"),
      {"Nom", "Téléphone", "Plaque", "Véhicule", "Validité", "Badge", "Actions"}, 90);
  _tableau->setMinimumWidth(900);
  auto* defileTableau = elementsParking::defilement(QStringLiteral("defileTableau"), _pile);
  defileTableau->setWidget(_tableau);
  _pile->addWidget(defileTableau);
  auto* defileCartes = elementsParking::defilement(QStringLiteral("listeCartes"), _pile);
  _cartes = elementsParking::colonneCartes(defileCartes, QMargins(12, 12, 12, 80));
  _pile->addWidget(defileCartes);
  _racine->addWidget(_pile, 1);
  // Must come after the pages are built: it starts the first load, and showing the result needs
  // `_pile`, `_tableau` and `_cartes`.
  finir(QStringLiteral("Abonné"), [this] { return _openForm(); });
  // Tariffs are followed as well as subscribers, because the form offers them from the copy held
  // in `_tarifs`.
  suiviReception::suivre(this, {QStringLiteral("parking_abonnes"), QStringLiteral("parking_tarifs")},
                         [this] { return recharger(); });
}

// Keeps the tariffs whose mode is "abonnement". When there are none, it gives them all, so the
// form's list is empty only if no tariff was loaded.
Rows ParkingAbonnesScreen::_tarifsAbonnement() const {
  Rows r;
  for (const Row& t : _tarifs)
    if (enTexte::lisible(t, "mode") == QLatin1String("abonnement")) r << t;
  return r.isEmpty() ? _tarifs : r;
}

QCoro::Task<> ParkingAbonnesScreen::_load() {
  QPointer<ParkingAbonnesScreen> self(this);
  // The number is taken before the first wait. If load 4 is still waiting when load 5 starts, the
  // answer to 4 finds `_demande` at 5 and leaves without touching the rows or `_loading`; load 5
  // then ends the waiting page.
  const int demande = ++_demande;
  _loading = true;
  _afficher();
  try {
    Rows abonnes = co_await _service.getAbonnes(_idSuc);
    // The screen may be closed while the first answer comes.
    if (!self || demande != _demande) co_return;
    Rows tarifs = co_await _service.getTarifs(_idSuc);
    if (!self || demande != _demande) co_return;
    // Both lists are stored together once both have arrived, so a failure on the tariffs leaves
    // the former pair in place.
    _abonnes = std::move(abonnes);
    _tarifs = std::move(tarifs);
  } catch (const std::exception& e) {
    if (!self || demande != _demande) co_return;
    elementsParking::message(this, QStringLiteral("Erreur de chargement : ") + texteErreur(e), true);
  }
  // Reached after a reported failure too: the waiting page goes and the former rows come back.
  _loading = false;
  _afficher();
}

// Rebuilds the view from the fields alone, without asking the service. Loading is tested before
// emptiness, so that the first load does not announce an empty list.
void ParkingAbonnesScreen::_afficher() {
  if (_loading) {
    _pile->setCurrentIndex(0);
    return;
  }
  if (_abonnes.isEmpty()) {
    _pile->setCurrentIndex(1);
    return;
  }
  if (width() >= kLargeurTableau) {
    _table();
    _pile->setCurrentIndex(2);
    return;
  }
  // Stops at one item to keep the final stretch: three cards make four items and three turns.
  // takeAt frees neither the item nor its widget, so both are disposed of here, the widget by
  // deleteLater in case one of its own signals is still being handled.
  while (_cartes->count() > 1) {
    QLayoutItem* item = _cartes->takeAt(0);
    if (item->widget()) item->widget()->deleteLater();
    delete item;
  }
  // Inserting at `i` keeps the order of the rows and pushes the stretch back to the end.
  for (int i = 0; i < _abonnes.size(); ++i) _cartes->insertWidget(i, _card(_abonnes[i]));
  _pile->setCurrentIndex(3);
}

// Shared by the table and the cards, so both give the same verdict. It comes from `abonneValide`,
// and the end date is added as information only, when there is one.
QWidget* ParkingAbonnesScreen::_validiteChip(const Row& a, QWidget* parent) {
  auto* w = surface::fond(parent, "transparent", QStringLiteral("validite"));
  auto* v = disposition::colonne(w, {0, 2, 0, 2}, 1);
  const bool valide = ParkingService::abonneValide(a);
  auto* puce =
      elementsParking::texte(valide ? QStringLiteral("Actif") : QStringLiteral("Expiré"), w, 9, true);
  puce->setObjectName(QStringLiteral("puceValidite"));
  puce->setWordWrap(false);
  puce->setAlignment(Qt::AlignCenter);
  puce->setStyleSheet(
      QStringLiteral("QLabel { color: white; background: %1; border-radius: 9px; padding: 2px 10px; }")
          .arg(valide ? QStringLiteral("#16A34A") : QStringLiteral("#DC2626")));
  v->addWidget(puce, 0, Qt::AlignLeft);
  const QString fin = enTexte::lisible(a, "date_fin");
  if (!fin.isEmpty()) {
    auto* au = elementsParking::texte(QStringLiteral("au ") + fin, w, 8);
    au->setObjectName(QStringLiteral("finValidite"));
    au->setProperty("role", "discret");
    v->addWidget(au);
  }
  return w;
}

QWidget* ParkingAbonnesScreen::_actions(const Row& a, QWidget* parent) {
  auto* w = surface::fond(parent, "transparent");
  auto* l = disposition::ligne(w, {2, 0, 2, 0});
  auto* modifier = boutonAction(ActionLigne::modifier, w);
  auto* supprimer = boutonAction(ActionLigne::supprimer, w);
  l->addWidget(modifier);
  l->addWidget(supprimer);
  // Each button holds its own copy of the row, so it still acts on the subscriber it was drawn for
  // if `_abonnes` is replaced.
  connect(modifier, &QPushButton::clicked, this,
          [this, a] { lancerTache(_openForm(a), QString::fromUtf8(parkingAbonnesScreen::kTache)); });
  connect(supprimer, &QPushButton::clicked, this, [this, a] {
    lancerTache(demanderConfirmationSuppression(a), QString::fromUtf8(parkingAbonnesScreen::kTache));
  });
  return w;
}

void ParkingAbonnesScreen::_table() {
  // Rows beyond the new count are removed; those kept have their cells replaced below, and the
  // table destroys the former items and widgets.
  _tableau->setRowCount(int(_abonnes.size()));
  for (int i = 0; i < _abonnes.size(); ++i) {
    const Row& a = _abonnes[i];
    const QString cellules[] = {enTexte::lisible(a, "nom"),
                                enTexte::lisible(a, "telephone", QStringLiteral("—")),
                                enTexte::lisible(a, "plaque", QStringLiteral("—")),
                                enTexte::lisible(a, "type_vehicule", QStringLiteral("—")),
                                QString(),
                                enTexte::lisible(a, "badge", QStringLiteral("—"))};
    // Column 4 has an empty text in `cellules` only to keep text and column numbers aligned. It
    // receives the validity chip, and column 6 the buttons.
    for (int c = 0; c < 6; ++c) {
      if (c == 4) continue;
      auto* item = new QTableWidgetItem(cellules[c]);
      if (c == 0) {
        police::gras(item);
      }
      _tableau->setItem(i, c, item);
    }
    _tableau->setCellWidget(i, 4, _validiteChip(a, _tableau));
    _tableau->setCellWidget(i, 6, _actions(a, _tableau));
  }
  // Heights are computed last, once the cells have their texts and widgets.
  _tableau->resizeRowsToContents();
}

QWidget* ParkingAbonnesScreen::_card(const Row& a) {
  // The card starts without a parent and gets one when `_afficher` inserts it in the column.
  auto* carte = carte::cadre(nullptr, QStringLiteral("carteAbonne"));
  auto* l = disposition::ligne(carte, {12, 10, 8, 10});
  l->addWidget(elementsParking::texte(QStringLiteral("🪪"), carte, 20), 0, Qt::AlignTop);
  auto* v = disposition::colonne(2);
  v->addWidget(elementsParking::texte(enTexte::lisible(a, "nom"), carte, 0, true));
  v->addWidget(elementsParking::texte(enTexte::lisible(a, "type_vehicule") + QStringLiteral(" • ") +
                                          enTexte::lisible(a, "plaque", QStringLiteral("—")),
                                      carte));
  // A missing telephone removes the whole line, whereas a missing plate or badge shows a dash.
  if (!enTexte::lisible(a, "telephone").isEmpty())
    v->addWidget(elementsParking::texte(QStringLiteral("Tél: ") + enTexte::lisible(a, "telephone"), carte));
  v->addWidget(elementsParking::texte(
      QStringLiteral("Badge: ") + enTexte::lisible(a, "badge", QStringLiteral("—")), carte, 9));
  l->addLayout(v, 1);
  auto* droite = new QVBoxLayout;
  droite->addWidget(_validiteChip(a, carte), 0, Qt::AlignRight);
  droite->addWidget(_actions(a, carte), 0, Qt::AlignRight);
  l->addLayout(droite);
  return carte;
}

QCoro::Task<> ParkingAbonnesScreen::demanderConfirmationSuppression(Row a) {
  // Only the id is kept for the deletion, not the row; an id that cannot be read counts as 0.
  const qint64 id = lecteurNombre::entierTronque(a.value(QStringLiteral("id"))).value_or(0);
  return supprimerApres(
      QStringLiteral("Supprimer l'abonné « ") + enTexte::lisible(a, "nom") + QStringLiteral(" » ?"),
      [this, id] { return _service.deleteAbonne(id); }, QStringLiteral("Erreur suppression : "));
}

// Completes when the form closes. The save is a separate task, started by the form's own button.
QCoro::Task<> ParkingAbonnesScreen::_openForm(std::optional<Row> abonne) {
  co_await dialogueDate::attendre(_formulaire(std::move(abonne)));
}

// Builds one form for both uses: with a row it edits that subscriber, without one it creates a
// subscriber. Nothing is written until the save button passes its checks.
QDialog* ParkingAbonnesScreen::_formulaire(std::optional<Row> abonne) {
  QDialog* d =
      elementsTreso::feuille(this, QStringLiteral("formulaireAbonne"),
                             abonne ? QStringLiteral("Modifier l'abonné") : QStringLiteral("Nouvel abonné"));
  auto* champs = d->findChild<QVBoxLayout*>(QStringLiteral("champsFeuille"));
  int rang = 0;
  // `rang` grows with each call, so the fields appear in the order of the calls, ahead of what the
  // sheet's column already holds.
  const auto ajouter = [&](QWidget* w) { champs->insertWidget(rang++, w); };
  // A new subscriber reads from an empty row, so the fields below take their defaults without a
  // separate branch.
  const Row a = abonne.value_or(Row());
  const auto ligne = [&](const QString& nom, const QString& valeur) {
    auto* e = new QLineEdit(valeur, d);
    e->setObjectName(nom);
    return e;
  };
  auto* nom = ligne(QStringLiteral("champNom"), enTexte::lisible(a, "nom"));
  ajouter(elementsParking::avecLibelle(QStringLiteral("Nom *"), nom, d));
  auto* telephone = ligne(QStringLiteral("champTelephone"), enTexte::lisible(a, "telephone"));
  telephone->setInputMethodHints(Qt::ImhDialableCharactersOnly);
  ajouter(elementsParking::avecLibelle(QStringLiteral("Téléphone"), telephone, d));
  auto* plaque = ligne(QStringLiteral("champPlaque"), enTexte::lisible(a, "plaque"));
  // textEdited reports the user's typing and not setText, so the handler does not call itself.
  // setText sends the cursor to the end, hence the saved position: typing "b" after the "A" of
  // "A12" gives "AB12" with the cursor still at 2.
  connect(plaque, &QLineEdit::textEdited, plaque, [plaque](const QString& t) {
    const int pos = plaque->cursorPosition();
    plaque->setText(t.toUpper());
    plaque->setCursorPosition(pos);
  });
  ajouter(elementsParking::avecLibelle(QStringLiteral("Plaque"), plaque, d));
  auto* vehicule = new QComboBox(d);
  vehicule->setObjectName(QStringLiteral("choixVehicule"));
  vehicule->addItems(parkingAbonnesScreen::kVehicules);
  // No type gives "Voiture"; a stored type outside the list is shown as "Autre".
  const QString v = enTexte::lisible(a, "type_vehicule");
  vehicule->setCurrentText(v.isEmpty()                                    ? QStringLiteral("Voiture")
                           : parkingAbonnesScreen::kVehicules.contains(v) ? v
                                                                          : QStringLiteral("Autre"));
  ajouter(elementsParking::avecLibelle(QStringLiteral("Type de véhicule"), vehicule, d));
  auto* tarif = new QComboBox(d);
  tarif->setObjectName(QStringLiteral("choixTarif"));
  for (const Row& t : _tarifsAbonnement()) {
    const QString dv = enTexte::lisible(t, "devise");
    // The whole tariff travels as the entry's data: its id is matched and saved further down, and
    // its price and currency fill the amount when it is picked.
    tarif->addItem(enTexte::lisible(t, "libelle", QStringLiteral("Tarif")) + QStringLiteral(" — ") +
                       montants::formatFixe(lecteurNombre::champ(t, "prix"), 0) +
                       (dv.isEmpty() ? QString() : QStringLiteral(" ") + dv),
                   QVariant(t));
  }
  const QString tarifId = enTexte::lisible(a, "tarif_id");
  int choisi = -1;
  for (int i = 0; i < tarif->count(); ++i)
    if (!tarifId.isEmpty() && enTexte::lisible(tarif->itemData(i).toMap(), "id") == tarifId) choisi = i;
  // Set even when nothing matched, since a combo box selects its first entry by itself. With -1 it
  // stays blank, and its data reads as an empty row.
  tarif->setCurrentIndex(choisi);
  ajouter(elementsParking::avecLibelle(QStringLiteral("Tarif d'abonnement"), tarif, d));

  const QDate aujourdhui = horloge::maintenant().date();
  const QDate debut0 = parkingAbonnesScreen::parseDate(enTexte::lisible(a, "date_debut"));
  const QDate fin0 = parkingAbonnesScreen::parseDate(enTexte::lisible(a, "date_fin"));
  // The two dates live in properties of the dialog, which the date buttons and the save both use.
  // A new form opened on 10 May starts with 10 May and 10 June; a stored date that cannot be read
  // gets the same defaults.
  d->setProperty("debut", debut0.isValid() ? debut0 : aujourdhui);
  d->setProperty("fin", fin0.isValid() ? fin0 : finParDefaut(aujourdhui));
  auto* dates = surface::fond(d, "transparent");
  auto* ld = disposition::ligne(dates, {});
  const auto boutonDate = [&](const QString& nomB, const QString& prefixe, const char* cle) {
    auto* b = bouton::simple(prefixe + d->property(cle).toDate().toString(formatsDate::kJourStocke), dates,
                             "secondaire", nomB);
    const QString propriete = QLatin1String(cle);
    connect(b, &QPushButton::clicked, d, [d, b, prefixe, propriete] {
      QPointer<QDialog> feuille(d);
      QPointer<QPushButton> bouton(b);
      // The coroutine captures nothing and receives everything as parameters: these are kept in
      // its frame across the wait, whereas captures would vanish with the temporary lambda.
      lancerTache(
          [](QPointer<QDialog> f, QPointer<QPushButton> bt, QString pre, QString prop) -> QCoro::Task<> {
            // Opens on the date currently chosen, between 1 January 2020 and 1 January 2100.
            const auto date = co_await dialogueDate::choisir(f, QStringLiteral("Choisir une date"),
                                                             f->property(prop.toLatin1()).toDate(),
                                                             QDate(2020, 1, 1), QDate(2100, 1, 1));
            // Leaves when the form was destroyed during the wait or the picker gave no date.
            if (!f || !date) co_return;
            // Property and button text change together, since the save reads the property and the
            // user sees the text.
            f->setProperty(prop.toLatin1(), *date);
            if (bt) bt->setText(pre + date->toString(formatsDate::kJourStocke));
          }(feuille, bouton, prefixe, propriete),
          QString::fromUtf8(parkingAbonnesScreen::kTache));
    });
    ld->addWidget(b, 1);
  };
  boutonDate(QStringLiteral("boutonDebut"), QStringLiteral("Début: "), "debut");
  boutonDate(QStringLiteral("boutonFin"), QStringLiteral("Fin: "), "fin");
  ajouter(dates);

  auto* rangee = surface::fond(d, "transparent");
  auto* lr = disposition::ligne(rangee, {});
  auto* montant =
      ligne(QStringLiteral("champMontant"),
            abonne && a.contains(QStringLiteral("montant")) ? enTexte::lisible(a, "montant") : QString());
  montant->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
  // One of the firm's currencies, as for the tariffs.
  auto* devise = new QComboBox(d);
  devise->setObjectName(QStringLiteral("choixDevise"));
  devise->addItems(DatabaseService::instance().transaction(
      [this](Executor& ex) { return devisesEntreprise::liste(ex, _service.idm(), _service.devise()); }));
  // Selects a currency for the stored subscriber or a picked tariff. An empty one leaves the
  // selection alone. One missing from the list is added first: with EUR and USD listed, a
  // subscriber in XOF adds a third entry and keeps its currency.
  const auto choisirDevise = [devise](const QString& texte) {
    const QString dv = devisesEntreprise::normaliser(texte);
    if (dv.isEmpty()) return;
    if (devise->findText(dv) < 0) devise->addItem(dv);
    devise->setCurrentText(dv);
  };
  choisirDevise(enTexte::lisible(a, "devise"));
  lr->addWidget(elementsParking::avecLibelle(QStringLiteral("Montant"), montant, rangee), 1);
  lr->addWidget(elementsParking::avecLibelle(QStringLiteral("Devise"), devise, rangee));
  ajouter(rangee);
  // activated fires on the user's choice and not on setCurrentIndex, so opening a subscriber keeps
  // its stored amount. Picking a tariff replaces the amount, even one typed by hand.
  connect(tarif, &QComboBox::activated, d, [tarif, montant, choisirDevise] {
    const Row t = tarif->currentData().toMap();
    montant->setText(montants::formatFixe(lecteurNombre::champ(t, "prix"), 0));
    choisirDevise(enTexte::lisible(t, "devise"));
  });
  auto* statut = new QComboBox(d);
  statut->setObjectName(QStringLiteral("choixStatut"));
  statut->addItem(QStringLiteral("Actif"), QStringLiteral("actif"));
  statut->addItem(QStringLiteral("Suspendu"), QStringLiteral("suspendu"));
  // A status other than "suspendu", or none, shows as "Actif".
  statut->setCurrentIndex(enTexte::lisible(a, "statut") == QLatin1String("suspendu") ? 1 : 0);
  ajouter(elementsParking::avecLibelle(QStringLiteral("Statut"), statut, d));
  // The badge is displayed for information and cannot be typed, so a new subscriber has no such
  // field.
  if (abonne && !enTexte::lisible(a, "badge").isEmpty()) {
    auto* badge = ligne(QStringLiteral("champBadge"), enTexte::lisible(a, "badge"));
    badge->setReadOnly(true);
    ajouter(elementsParking::avecLibelle(QStringLiteral("Badge (QR)"), badge, d));
  }
  auto* enregistrer = bouton::regle(new BoutonOccupe(QStringLiteral("Enregistrer"), d), "primaire",
                                    QStringLiteral("enregistrerAbonne"), 44);
  ajouter(enregistrer);

  // The presence of an id, not its value, tells `_enregistrer` that this is an edit.
  const std::optional<qint64> id =
      abonne ? std::optional<qint64>(lecteurNombre::entierTronque(a.value(QStringLiteral("id"))).value_or(0))
             : std::nullopt;
  QPointer<QDialog> feuille(d);
  // The field pointers are copied into the handler. They stay valid because the fields belong to
  // `d`, which is also the context of the connection.
  connect(enregistrer, &QPushButton::clicked, d, [=, this] {
    // Ignores a second click while a save is running, which could otherwise create the subscriber
    // twice.
    if (enregistrer->estOccupe()) return;
    const QString n = nom->text().trimmed();
    if (n.isEmpty()) {
      elementsParking::message(this, QStringLiteral("Le nom est requis"), true);
      return;
    }
    QString refus;
    const std::optional<double> m = erreurChamp::lireMontant(montant, QStringLiteral("Montant"), &refus);
    if (!m) {
      elementsParking::message(this, refus, true);
      return;
    }
    Row row{{"nom", n},
            {"telephone", telephone->text().trimmed()},
            {"plaque", plaque->text().trimmed().toUpper()},
            {"type_vehicule", vehicule->currentText()},
            {"tarif_id", enTexte::lisible(tarif->currentData().toMap(), "id")},
            {"date_debut", d->property("debut").toDate().toString(formatsDate::kJourStocke)},
            {"date_fin", d->property("fin").toDate().toString(formatsDate::kJourStocke)},
            {"montant", *m},
            {"devise", devise->currentText()},
            {"statut", statut->currentData()},
            {"photo", enTexte::lisible(a, "photo", QStringLiteral("no"))}};
    // The saved row is built anew from the fields, so what the form does not let the user change
    // has to be carried over from the original.
    if (abonne) {
      row.insert(QStringLiteral("badge"), enTexte::lisible(a, "badge"));
      // An edited subscriber stays filed under its own branch, whichever branch the list shows.
      row.insert(QStringLiteral("id_suc"), enTexte::lisible(a, "id_suc"));
    }
    // Set after the checks, so a refused entry leaves the button usable; a failed save frees it in
    // `_enregistrer`.
    enregistrer->setOccupe(true);
    lancerTache(_enregistrer(feuille, id, row), QString::fromUtf8(parkingAbonnesScreen::kTache));
  });
  clavier::premierFocus(d, nom);
  return d;
}

// Saves by one of three ways: an edit through `saveAbonne`, a new subscriber online through a
// single call that carries the payment too, and offline through a local transaction. The three
// share the same failure handling and the same ending.
QCoro::Task<> ParkingAbonnesScreen::_enregistrer(QPointer<QDialog> d, std::optional<qint64> id, Row row) {
  QPointer<ParkingAbonnesScreen> self(this);
  const QString nom = row.value(QStringLiteral("nom")).toString();
  const QString plaque = row.value(QStringLiteral("plaque")).toString();
  const QString devise = row.value(QStringLiteral("devise")).toString();
  const double montant = row.value(QStringLiteral("montant")).toDouble();
  // Only a new paid subscription is cashed in; an edit never is.
  const bool encaisser = !id && montants::centimes(montant) > 0;
  const QString libelle = QStringLiteral("Abonnement parking - ") + nom;
  try {
    if (id) {
      co_await _service.saveAbonne(row, id);
    } else if (_service.online()) {
      // An amount of 0 tells that there is nothing to cash in.
      co_await _service.abonneEnLigne(row, libelle, encaisser ? montant : 0, devise);
    } else {
      // This wait comes before the transaction, whose body is an ordinary function and cannot
      // suspend.
      co_await DatabaseService::instance().database();
      // The subscriber and its cash-in stand or fall together.
      DatabaseService::instance().transaction([&](Executor& tx) {
        _service.saveAbonne(tx, row);
        if (encaisser)
          _service.enregistrerEncaissement(tx, libelle, QStringLiteral("Cash"), plaque,
                                           QStringLiteral("abonnement"), montant, {}, devise);
      });
    }
  } catch (const std::exception& e) {
    // The form stays open with its entries so the user can try again. Form and screen are tested
    // separately, as either may have gone during the save.
    if (d)
      if (auto* b = d->findChild<BoutonOccupe*>(QStringLiteral("enregistrerAbonne"))) b->setOccupe(false);
    if (self) elementsParking::message(this, QStringLiteral("Erreur : ") + texteErreur(e), true);
    co_return;
  }
  if (d) d->accept();
  if (!self) co_return;
  elementsParking::message(this,
                           id ? QStringLiteral("Abonné mis à jour") : QStringLiteral("Abonné enregistré"));
  // The reload runs on its own, so the list is refreshed while the receipt sheet is still open.
  lancerTache(_load(), QString::fromUtf8(parkingAbonnesScreen::kTache));
  if (encaisser) co_await _recu(nom, plaque, devise, montant);
}

// Has its own error handling because the payment is already recorded: a receipt that fails must
// not be reported as a failed save, which would invite the user to enter the subscriber again.
QCoro::Task<> ParkingAbonnesScreen::_recu(QString nom, QString plaque, QString devise, double montant) {
  QPointer<ParkingAbonnesScreen> self(this);
  try {
    OptionsRecuParking o;
    o.client = nom;
    const QByteArray recu = ParkingPdf::genererRecu(devise, QStringLiteral("Abonnement - ") + nom,
                                                    QStringLiteral("Cash"), plaque, montant, o);
    // When the screen has been closed meanwhile, no sheet is offered.
    if (self)
      co_await feuilleDocumentParking::showOptions(QPointer<QWidget>(this), recu,
                                                   QStringLiteral("recu_abonnement"));
  } catch (const std::exception& e) {
    if (self)
      elementsParking::message(
          this, QStringLiteral("Encaissement enregistré, reçu indisponible : ") + texteErreur(e), true);
  }
}
