/*
 * Lets the user pick a period, and an administrator a branch, then builds the parking cash report
 * as a PDF and opens it in the document sheet. The constructor lays out a waiting page and a
 * content page, then starts _init, which loads the user's rights and makes the content visible.
 * The state lives in _debut, _fin, _idSuc and _nomSuc; whatever changes it calls _montrer to bring
 * the widgets up to date. _generer works on copies of that state and brackets its work with
 * _occuper.
 */
#include "secteurs/parking/parking_rapport_caisse_screen.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>
#include "core/preference.h"

#include <QStyle>

#include "core/database_service.h"
#include "core/erreur.h"
#include "core/formats_date.h"
#include "core/horloge.h"
#include "core/taches.h"
#include "documents/icones_documents.h"
#include "secteurs/parking/elements_parking.h"
#include "secteurs/parking/feuille_document_parking.h"
#include "secteurs/parking/rapport_caisse_parking.h"
#include "tresorerie/elements_tresorerie.h"
#include "ui/anneau.h"
#include "ui/barre_titre.h"
#include "ui/choix_succursale.h"
#include "ui/clavier.h"
#include "ui/dialogue_date.h"
#include "ui/disposition.h"

namespace parkingRapportCaisseScreen {
namespace {
const QString kContexte = QStringLiteral("Rapport de caisse parking");
}  // namespace
}  // namespace parkingRapportCaisseScreen

// The period starts as the current month up to today: opened on 15 March it runs from 1 to 15
// March, and on the first of a month both ends are the same day.
ParkingRapportCaisseScreen::ParkingRapportCaisseScreen(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("ParkingRapportCaisseScreen"));
  const QDate aujourdhui = horloge::maintenant().date();
  _debut = QDate(aujourdhui.year(), aujourdhui.month(), 1);
  _fin = aujourdhui;
  auto* racine = disposition::colonne(this, {}, 0);
  racine->addWidget(barreTitre(this, QStringLiteral("Rapport de caisse — Parking")));

  _pile = new QStackedWidget(this);
  auto* attente = new QWidget(_pile);
  (new QVBoxLayout(attente))->addWidget(new Anneau(36, attente), 0, Qt::AlignCenter);
  // Added first, so it is page 0 of the stack; the content added last is page 1. _montrer relies
  // on these two numbers.
  _pile->addWidget(attente);
  auto* contenu = new QWidget(_pile);
  auto* l = disposition::colonne(contenu, {16, 16, 16, 16}, 14);
  auto* dates = disposition::ligne(12);
  // One pass builds both date fields. The click handler captures estDebut by value, since the loop
  // variable is gone by the time a click comes.
  for (bool estDebut : {true, false}) {
    auto* col = new QVBoxLayout;
    QLineEdit* champ = elementsTreso::champCliquable(
        col, contenu, estDebut ? QStringLiteral("Du") : QStringLiteral("Au"),
        estDebut ? QStringLiteral("champDu") : QStringLiteral("champAu"),
        style()->standardIcon(QStyle::SP_FileDialogDetailedView),
        [this, estDebut] { lancerTache(_pickDate(estDebut), parkingRapportCaisseScreen::kContexte); });
    (estDebut ? _champDebut : _champFin) = champ;
    dates->addLayout(col, 1);
  }
  l->addLayout(dates);

  _carteSuc = elementsTreso::carte(contenu, QStringLiteral("carteSuccursale"));
  auto* lc = disposition::ligne(_carteSuc, {12, 8, 12, 8});
  auto* icone = elementsParking::texte(QStringLiteral("🏬"), _carteSuc, 16);
  lc->addWidget(icone);
  auto* textes = new QVBoxLayout;
  textes->addWidget(elementsParking::texte(QStringLiteral("Succursale"), _carteSuc, 0, true));
  _boutonSuc = new QPushButton(_carteSuc);
  _boutonSuc->setObjectName(QStringLiteral("choixSuccursale"));
  _boutonSuc->setFlat(true);
  _boutonSuc->setProperty("role", "lien");
  _boutonSuc->setStyleSheet(QStringLiteral("text-align: left;"));
  connect(_boutonSuc, &QPushButton::clicked, this,
          [this] { lancerTache(_chooseSuccursale(), parkingRapportCaisseScreen::kContexte); });
  textes->addWidget(_boutonSuc);
  lc->addLayout(textes, 1);
  lc->addWidget(elementsParking::texte(QStringLiteral("▾"), _carteSuc));
  l->addWidget(_carteSuc);

  auto* rangee = new QHBoxLayout;
  _generer_ = new QPushButton(iconeDocumentBlanche(IconeDocument::pdf), QStringLiteral("Générer le rapport"),
                              contenu);
  _generer_->setObjectName(QStringLiteral("genererRapport"));
  _generer_->setProperty("role", "primaire");
  _generer_->setMinimumHeight(46);
  connect(_generer_, &QPushButton::clicked, this,
          [this] { lancerTache(_generer(), parkingRapportCaisseScreen::kContexte); });
  _anneau = new Anneau(20, contenu);
  _anneau->hide();
  rangee->addWidget(_anneau);
  rangee->addWidget(_generer_, 1);
  l->addLayout(rangee);
  auto* note = elementsParking::texte(
      QStringLiteral(
          "Le rapport combine les encaissements du parking (entrées) et les dépenses (sorties) sur la "
          "période choisie, réparti par devise."),
      contenu, 9);
  note->setProperty("role", "discret");
  l->addWidget(note);
  l->addStretch(1);
  _pile->addWidget(contenu);
  racine->addWidget(_pile, 1);
  clavier::retour(this);
  clavier::actionPrincipale(this, _generer_);
  clavier::premierFocus(this, _generer_);
  // Shows the waiting page and the initial dates before the task starts, because _ready is still
  // false here.
  _montrer();
  lancerTache(_init(), parkingRapportCaisseScreen::kContexte);
}

// An administrator starts on all branches, which an empty _idSuc stands for. Any other user is
// tied to their own branch, and _montrer hides the card that would change it. _ready comes last,
// once the branch is settled, as _generer refuses to run before it.
QCoro::Task<> ParkingRapportCaisseScreen::_init() {
  _service.refresh();
  _admin = _service.isAdmin();
  if (_admin) {
    _idSuc.clear();
    _nomSuc = QString::fromUtf8(succursales::kToutes);
  } else {
    _idSuc = _service.idSuc();
    _nomSuc = preference::nomSuccursale();
  }
  _ready = true;
  _montrer();
  co_return;
}

void ParkingRapportCaisseScreen::_montrer() {
  _pile->setCurrentIndex(_ready ? 1 : 0);
  _champDebut->setText(_debut.toString(formatsDate::kJourStocke));
  _champFin->setText(_fin.toString(formatsDate::kJourStocke));
  _carteSuc->setVisible(_admin);
  // The label follows the id and not the name: an empty id shows the text for all branches
  // whatever _nomSuc holds. _generer applies the same rule to the report's heading.
  _boutonSuc->setText(_idSuc.isEmpty() ? QString::fromUtf8(succursales::kToutes) : _nomSuc);
}

// Keeps _debut at or before _fin by moving the other end. With 1 to 15 March, choosing 20 March as
// the start gives 20 to 20 March; choosing 25 February as the end of the first period gives 25 to
// 25 February.
void ParkingRapportCaisseScreen::choisirDate(bool debut, const QDate& date) {
  if (debut) {
    _debut = date;
    if (_debut > _fin) _fin = _debut;
  } else {
    _fin = date;
    if (_fin < _debut) _debut = _fin;
  }
  _montrer();
}

QCoro::Task<> ParkingRapportCaisseScreen::_pickDate(bool debut) {
  // The screen may be destroyed while the dialog is open. self is tested before members are
  // touched, and a dialog that ends without a date changes nothing.
  QPointer<ParkingRapportCaisseScreen> self(this);
  const auto date =
      co_await dialogueDate::choisir(this, debut ? QStringLiteral("Du") : QStringLiteral("Au"),
                                     debut ? _debut : _fin, QDate(2018, 1, 1), QDate(2100, 1, 1));
  if (!self || !date) co_return;
  choisirDate(debut, *date);
}

QCoro::Task<> ParkingRapportCaisseScreen::_chooseSuccursale() {
  QPointer<ParkingRapportCaisseScreen> self(this);
  const auto choix = co_await montrerChoixSuccursale(QPointer<QWidget>(this), &DatabaseService::instance(),
                                                     _service.idm(), _service.online());
  if (!self || !choix) co_return;
  // Id and name are replaced together, so the label and heading always describe the branch being
  // queried.
  _idSuc = choix->id;
  _nomSuc = choix->nom;
  _montrer();
}

// Only the generate button is disabled; the dates and the branch can still be changed while a
// report is being made.
void ParkingRapportCaisseScreen::_occuper(bool oui) {
  _busy = oui;
  _generer_->setEnabled(!oui);
  _generer_->setText(oui ? QStringLiteral("Génération en cours...") : QStringLiteral("Générer le rapport"));
  _anneau->setVisible(oui);
}

QCoro::Task<> ParkingRapportCaisseScreen::_generer() {
  // Covers calls that do not come from the button, which is disabled during the work: a second run
  // would share the same busy flag and spinner.
  if (_busy || !_ready) co_return;
  QPointer<ParkingRapportCaisseScreen> self(this);
  _occuper(true);
  // Copied before the first wait, so both queries and the heading speak of one period and one
  // branch even if the user changes the fields meanwhile.
  const QString debut = _debut.toString(formatsDate::kJourStocke),
                fin = _fin.toString(formatsDate::kJourStocke);
  const QString idSuc = _idSuc;
  const QString nomSuc = _idSuc.isEmpty() ? QString::fromUtf8(succursales::kToutes) : _nomSuc;
  try {
    const Rows encaissements = co_await _service.getEncaissements(debut, fin, idSuc);
    const Rows depenses = co_await _service.getDepenses(debut, fin, idSuc);
    const auto rapport = rapportCaisseParking::construire(encaissements, depenses, _service.devise());
    const QByteArray pdf =
        rapportCaisseParking::_buildPdf(rapport, rapportCaisseParking::entete(debut, fin, nomSuc));
    // A screen that was closed or left during the queries gets no sheet opened over whatever is
    // shown now.
    if (self && self->isVisible()) {
      co_await feuilleDocumentParking::showOptions(QPointer<QWidget>(this), pdf,
                                                   QStringLiteral("rapport_caisse_parking"));
    }
  } catch (const std::exception& e) {
    if (self)
      elementsParking::message(this, QStringLiteral("Erreur lors de la génération : ") + texteErreur(e),
                               true);
  }
  // Placed after the try block, so it runs on success and on a caught error alike. On success that
  // is after the sheet's task has ended, so the button stays disabled until then.
  if (self) _occuper(false);
}
