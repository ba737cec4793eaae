/*
 * Builds the new reservation sheet on top of FeuilleChambre, adding a start day and time, a
 * deposit with its currency, and a note. The period is derived from the chosen day, the rate's
 * unit and the quantity. Changes to the day, time, room, rate, deposit or currency lead to maj(),
 * which redraws the end, the availability, the recap and the button. The deposit's text is parsed
 * afresh at each use, by one set of rules for both its value and its refusal. _confirmer() repeats
 * the checks before it accepts.
 */
#include "secteurs/hotel/feuille_reservation.h"

#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimeEdit>
#include <QVBoxLayout>

#include "core/en_texte.h"
#include "core/formats_date.h"
#include "core/horloge.h"
#include "core/lecteur_nombre.h"
#include "core/montants.h"
#include "core/taches.h"
#include "secteurs/hotel/elements_hotel.h"
#include "secteurs/hotel/hotel_calculs.h"
#include "secteurs/hotel/hotel_client_autocomplete.h"
#include "ui/clavier.h"
#include "ui/dialogue_date.h"

namespace feuilleReservation {
namespace {
// The sheet can be destroyed while the date dialog is awaited, hence the QPointer tested again
// before setJour(). The choice runs from yesterday to 730 days ahead; when no day comes back, the
// present one is kept.
QCoro::Task<> choisirJour(QPointer<FeuilleReservation> f) {
  const QDateTime maintenant = horloge::maintenant();
  const std::optional<QDate> jour =
      co_await dialogueDate::choisir(f, QStringLiteral("Début du séjour"), f->jour(),
                                     maintenant.addDays(-1).date(), maintenant.addDays(730).date());
  if (f && jour) f->setJour(*jour);
}
}  // namespace
}  // namespace feuilleReservation

FeuilleReservation::FeuilleReservation(QWidget* ecran, Rows chambres, Rows tarifs, QStringList modes,
                                       Rows clients, Collision collision)
    : FeuilleChambre(ecran, QStringLiteral("feuilleReservation"), QStringLiteral("Nouvelle réservation"), 20,
                     std::move(chambres), std::move(tarifs), std::move(collision), 1),
      _jour(horloge::maintenant().date()) {
  _ajouterChambres(false, 0);
  // Without rates the rate box is never created and _tarif stays null, which is why its connection
  // below is guarded. unite() then gives "nuitee" and the booking is counted in nights.
  if (!_tarifs.isEmpty()) {
    _ajouterTarifs(QStringLiteral("Tarif à appliquer"), 0);
  } else {
    _colonne->addWidget(elementsHotel::texte(
        QStringLiteral("Aucun tarif défini : le reste à payer ne pourra pas être estimé."), "noteSansTarif",
        _corps, "attention"));
  }
  _ajouterClient(std::move(clients), QString(), QString());

  // The start row is built inside the duration block through this callback. It sets _debut and
  // _heure, which the connections below and periode() depend on.
  _ajouterDuree([this](QFrame* periode, QVBoxLayout* lp) {
    auto* rangeeDebut = new QHBoxLayout;
    _debut = new QPushButton(periode);
    _debut->setObjectName(QStringLiteral("boutonDebut"));
    _debut->setProperty("role", "secondaire");
    _heure = new QTimeEdit(horloge::maintenant().time(), periode);
    _heure->setObjectName(QStringLiteral("choixHeure"));
    _heure->setDisplayFormat(formatsDate::kHeure);
    rangeeDebut->addWidget(elementsHotel::texte(QStringLiteral("Début du séjour"), "libelleDebut", periode),
                           1);
    rangeeDebut->addWidget(_debut);
    rangeeDebut->addWidget(_heure);
    lp->addLayout(rangeeDebut);
  });

  auto* rangeeAcompte = new QHBoxLayout;
  _acompte = new QLineEdit(QStringLiteral("0"), _corps);
  _acompte->setObjectName(QStringLiteral("champAcompte"));
  _acompte->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
  _devise = new QComboBox(_corps);
  _devise->setObjectName(QStringLiteral("choixDevise"));
  _devise->addItems({QStringLiteral("FC"), QStringLiteral("USD"), QStringLiteral("FCFA")});
  rangeeAcompte->addWidget(elementsHotel::avecLibelle(QStringLiteral("Acompte"), _acompte, _corps), 2);
  rangeeAcompte->addWidget(elementsHotel::avecLibelle(QStringLiteral("Devise"), _devise, _corps), 1);
  _colonne->addLayout(rangeeAcompte);
  // Shown only by _confirmer() on a refused deposit, and hidden again by maj() as soon as the text
  // can be read, so no error appears while a number is half typed.
  _erreurAcompte = elementsHotel::texte(QString(), "erreurAcompte", _corps, "erreur");
  _erreurAcompte->hide();
  _colonne->addWidget(_erreurAcompte);

  _recap = recapPaiement::recap(QStringLiteral("Acompte"), _corps);
  _colonne->addWidget(_recap.boite);

  _paiement = recapPaiement::paiement(QStringLiteral("Mode de paiement (acompte)"), modes, _corps);
  _colonne->addWidget(_paiement.bloc);

  _note = new QLineEdit(_corps);
  _note->setObjectName(QStringLiteral("champNote"));
  _colonne->addWidget(elementsHotel::avecLibelle(QStringLiteral("Note"), _note, _corps));
  _ajouterValider(QStringLiteral("boutonConfirmerReservation"));

  // The currency is set before the redraw so that the recap uses the new rate's. Changing the
  // currency box already triggers maj(), but it emits nothing when the index stays the same, and a
  // new rate in the same currency still changes the price.
  if (_tarif)
    connect(_tarif, &QComboBox::currentIndexChanged, this, [this] {
      _choisirDevise();
      maj();
    });
  connect(_chambre, &QComboBox::currentIndexChanged, this, &FeuilleReservation::maj);
  connect(_heure, &QTimeEdit::timeChanged, this, &FeuilleReservation::maj);
  connect(_acompte, &QLineEdit::textChanged, this, &FeuilleReservation::maj);
  connect(_devise, &QComboBox::currentIndexChanged, this, &FeuilleReservation::maj);
  connect(_debut, &QPushButton::clicked, this,
          [this] { lancerTache(feuilleReservation::choisirJour(this), QStringLiteral("Début du séjour")); });
  // Aligns the deposit's currency with the preselected rate before the first full drawing.
  _choisirDevise();
  maj();
  clavier::retour(this);
  clavier::actionPrincipale(this, _valider);
  clavier::premierFocus(this, _nom->champ());
}

// Only an hourly rate uses the time field; other units start at midnight. Three hours from 14:30
// end at 17:30, while two nights from 10 March run from 10 March 00:00 to 12 March 00:00.
std::pair<QDateTime, QDateTime> FeuilleReservation::periode() const {
  const QString u = unite();
  const QDateTime debut = hotelCalculs::debutPeriode(_jour, _heure->time(), u);
  return {debut, hotelCalculs::finDepuisQuantite(debut, u, _quantite)};
}

namespace feuilleReservation {
// No deposit is a booking all the same.
lecteurNombre::MontantSaisi acompteSaisi(const QString& texte) {
  // acompte() and refusAcompte() both parse through here, so the value and the reason for refusing
  // it follow the same rules.
  lecteurNombre::ReglesMontant regles;
  regles.videVautZero = true;
  return lecteurNombre::montant(texte, QStringLiteral("Acompte"), regles);
}
}  // namespace feuilleReservation

std::optional<double> FeuilleReservation::acompte() const {
  return feuilleReservation::acompteSaisi(_acompte->text()).valeur;
}
QString FeuilleReservation::refusAcompte() const {
  return feuilleReservation::acompteSaisi(_acompte->text()).refus;
}

QString FeuilleReservation::client() const { return _nom->texte().trimmed(); }
QString FeuilleReservation::telephone() const { return _tel->text().trimmed(); }
QString FeuilleReservation::devise() const { return _devise->currentText(); }
// The stay is priced in the rate's currency, which can differ from the deposit's; the latter
// serves only when no rate names one.
QString FeuilleReservation::deviseSejour() const { return _deviseTarif(devise()); }
QString FeuilleReservation::note() const { return _note->text().trimmed(); }

// The day has no widget that emits a change, so the redraw is called from here.
void FeuilleReservation::setJour(const QDate& jour) {
  _jour = jour;
  maj();
}

// A rate that names no currency leaves the user's choice alone. Otherwise the exact text is looked
// up, and one the list does not hold selects the first entry, "FC".
void FeuilleReservation::_choisirDevise() {
  const QString d = enTexte::champ(tarif(), "devise");
  if (d.isEmpty()) return;
  const int i = _devise->findText(d);
  _devise->setCurrentIndex(i >= 0 ? i : 0);
}

// Needs every widget of the constructor in place. A deposit that cannot be read counts as 0 in the
// recap, without showing the error yet.
void FeuilleReservation::maj() {
  _debut->setText(_jour.toString(formatsDate::kJour));
  _heure->setVisible(unite() == QLatin1String("heure"));
  const std::optional<QString> pris = _majDuree(QStringLiteral("Fin prévue : "));
  const std::optional<double> montant = acompte();
  const double a = montant.value_or(0);
  _majRecap(a, devise());
  // The payment mode matters only when money changes hands. The test is on the amount in cents, so
  // a deposit that comes to 0 cents hides the block.
  _paiement.bloc->setVisible(montants::centimes(a) > 0);
  if (montant) _erreurAcompte->hide();
  // Here a taken period disables the button, whereas the check-in sheet leaves it enabled to
  // explain the conflict.
  _valider->setEnabled(!pris);
  _valider->setText(pris ? QStringLiteral("⛔  Créneau déjà pris") : QStringLiteral("Réserver"));
}

// Checks in order: the period, the deposit, then the name and the room. The conflict is asked
// again, as the button's state dates from the last maj(). A refused deposit shows its reason and
// keeps the sheet open.
void FeuilleReservation::_confirmer() {
  if (collision()) return;
  if (!acompte()) {
    _erreurAcompte->setText(refusAcompte());
    _erreurAcompte->show();
    return;
  }
  if (!client().isEmpty() && _chambre->currentIndex() >= 0) accept();
}
