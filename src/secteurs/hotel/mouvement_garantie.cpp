/*
 * Takes a deposit movement from its form to its receipt. lancer starts a coroutine that opens the
 * sheet, waits for it to be accepted, reads the fields, records the movement through HotelService,
 * then reloads the tenant's screen and asks for the receipt. Feuille only points at widgets that
 * belong to the dialog, so everything must be read from it before the dialog is deleted.
 */
#include "secteurs/hotel/mouvement_garantie.h"

#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <memory>

#include "core/bordereau.h"
#include "core/erreur.h"
#include "core/taches.h"
#include "secteurs/hotel/elements_hotel.h"
#include "secteurs/hotel/hotel_locataire_detail_screen.h"
#include "secteurs/hotel/saisie_locataires.h"
#include "ui/bouton.h"
#include "ui/champ_bordereau.h"
#include "ui/clavier.h"
#include "ui/disposition.h"
#include "ui/surface.h"

namespace mouvementGarantie {
namespace {
const QString kTache = QStringLiteral("Mouvement de garantie");

// The sheet's fields; the mode and the reference keep their values while a deduction hides them.
struct Feuille {
  QDialog* d = nullptr;
  QComboBox* type = nullptr;
  QLineEdit* montant = nullptr;
  QLineEdit* motif = nullptr;
  QLabel* note = nullptr;
  QWidget* blocMode = nullptr;
  QLabel* libelleMode = nullptr;
  QComboBox* mode = nullptr;
  ChampBordereau* bordereau = nullptr;
  QLabel* erreur = nullptr;

  // Reads the item's data, not its label, so the wording in the list can change without touching
  // the comparisons with "deduction" and "restitution".
  QString typeChoisi() const { return type->currentData().toString(); }
  void maj() {
    const QString t = typeChoisi();
    const bool deduction = t == QLatin1String("deduction");
    note->setVisible(deduction);
    blocMode->setVisible(!deduction);
    libelleMode->setText(t == QLatin1String("restitution")
                             ? QStringLiteral("Mode de paiement (sortie caisse)")
                             : QStringLiteral("Mode de paiement (entrée caisse)"));
    // Comes last, once it is settled which rows are visible.
    saisieLocataires::ajuster(d);
  }
  // Only an amount above 0 goes on; any refusal says why.
  bool valider() {
    // v tests true when the amount is accepted; the message is then hidden, whatever text it was
    // given.
    const lecteurNombre::MontantSaisi v =
        saisieLocataires::montant(montant->text(), QStringLiteral("Montant"), true);
    erreur->setText(v.refus);
    erreur->setVisible(!v);
    return bool(v);
  }
};

std::shared_ptr<Feuille> feuille(HotelLocataireDetailScreen* ecran) {
  auto f = std::make_shared<Feuille>();
  QVBoxLayout* bas = nullptr;
  QDialog* d = elementsHotel::feuille(ecran, QStringLiteral("feuilleGarantie"),
                                      QStringLiteral("Mouvement de garantie"), &bas);
  f->d = d;
  QVBoxLayout* l = saisieLocataires::corps(d, bas);
  f->type = new QComboBox(d);
  f->type->setObjectName(QStringLiteral("choixType"));
  f->type->addItem(QStringLiteral("Dépôt (+)"), QStringLiteral("depot"));
  f->type->addItem(QStringLiteral("Déduction (-)"), QStringLiteral("deduction"));
  f->type->addItem(QStringLiteral("Restitution (-)"), QStringLiteral("restitution"));
  l->addWidget(elementsHotel::avecLibelle(QStringLiteral("Type"), f->type, d));
  f->montant = new QLineEdit(d);
  f->montant->setObjectName(QStringLiteral("champMontant"));
  f->montant->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
  l->addWidget(elementsHotel::avecLibelle(QStringLiteral("Montant *"), f->montant, d));
  f->motif = new QLineEdit(d);
  f->motif->setObjectName(QStringLiteral("champMotif"));
  l->addWidget(elementsHotel::avecLibelle(QStringLiteral("Motif"), f->motif, d));
  f->note = elementsHotel::texte(
      QStringLiteral("Déduction : réglée sur la garantie déjà en caisse — aucun mouvement de caisse."),
      "noteDeduction", d, "discret");
  l->addWidget(f->note);

  f->blocMode = surface::fond(d, "transparent");
  auto* lm = disposition::colonne(f->blocMode, {}, 3);
  f->libelleMode = elementsHotel::texte(QString(), "libelleMode", f->blocMode, "discret");
  lm->addWidget(f->libelleMode);
  const QStringList modes = ecran->modesPaiement();
  f->mode = new QComboBox(f->blocMode);
  f->mode->setObjectName(QStringLiteral("choixMode"));
  f->mode->addItems(modes);
  // indexOf gives -1 when "Cash" is not among the modes, and max turns that into the first entry.
  f->mode->setCurrentIndex(std::max(0, int(modes.indexOf(QStringLiteral("Cash")))));
  f->libelleMode->setBuddy(f->mode);
  lm->addWidget(f->mode);
  f->bordereau = new ChampBordereau(true, true, f->blocMode);
  f->bordereau->setObjectName(QStringLiteral("champBordereau"));
  // Set by hand because the combo's signal is connected further down and has not carried the
  // initial choice.
  f->bordereau->setMode(f->mode->currentText());
  lm->addWidget(f->bordereau);
  l->addWidget(f->blocMode);

  f->erreur = elementsHotel::texte(QString(), "erreurGarantie", d, "erreur");
  f->erreur->hide();
  bas->addWidget(f->erreur);
  auto* enregistrer = bouton::simple(QStringLiteral("Enregistrer"), d, "primaire",
                                     QStringLiteral("boutonEnregistrerGarantie"), 44);
  bas->addWidget(enregistrer);

  // The handlers hold a weak pointer, so the connections do not prolong the life of Feuille; once
  // the coroutine has let go of it, they do nothing.
  std::weak_ptr<Feuille> w = f;
  QObject::connect(f->type, &QComboBox::currentIndexChanged, d, [w] {
    if (auto s = w.lock()) s->maj();
  });
  QObject::connect(f->mode, &QComboBox::currentTextChanged, f->bordereau, &ChampBordereau::setMode);
  // Connected after setMode on purpose: Qt calls slots in connection order, so the dialog is
  // adjusted when the reference field has already taken the new mode.
  QObject::connect(f->mode, &QComboBox::currentTextChanged, d, [d] { saisieLocataires::ajuster(d); });
  QObject::connect(f->montant, &QLineEdit::textChanged, d, [w] {
    if (auto s = w.lock()) s->erreur->hide();
  });
  // The only acceptance made here goes through valider, so a refused amount keeps the sheet open
  // with its message.
  QObject::connect(enregistrer, &QPushButton::clicked, d, [w, d] {
    if (auto s = w.lock(); s && s->valider()) d->accept();
  });
  clavier::actionPrincipale(d, enregistrer);
  clavier::premierFocus(d, f->montant);
  // Puts the note, the mode block and its label in line with the initial type before the sheet
  // opens, as no change signal has done it yet.
  f->maj();
  elementsHotel::ouvrir(d, ecran);
  return f;
}

QCoro::Task<> mouvement(QPointer<HotelLocataireDetailScreen> ecran) {
  if (!ecran) co_return;
  const std::shared_ptr<Feuille> f = mouvementGarantie::feuille(ecran);
  QPointer<QDialog> d = f->d;
  if (!co_await elementsHotel::accepte(d, ecran.data())) co_return;
  const QString type = f->typeChoisi();
  // Parsed again with the same function and flag as in valider, so the accepted text gives the
  // amount that was checked.
  const double montant = saisieLocataires::montant(f->montant->text(), QString(), true).valeur.value_or(0);
  const QString motif = f->motif->text().trimmed();
  const QString mode = f->mode->currentText();
  const bool deduction = type == QLatin1String("deduction");
  // A deduction moves no money: a reference typed before switching to it is not used.
  HotelService::OptionsGarantie o;
  // This is what marks a deduction as staying out of the till; the mode is still passed along with
  // it.
  o.enCaisse = !deduction;
  o.clientNom = ecran->_clientNom();
  o.clientTel = ecran->_clientTel();
  o.modePaiement = mode;
  o.numBordereau =
      !deduction && Bordereau::pertinent(mode) ? Bordereau::propre(f->bordereau->champ()->text()) : QString();
  // Only after the last field has been read: the pointers in f dangle once the dialog is gone.
  d->deleteLater();

  // Named first: GCC 12 destroys the temporaries of an awaited call twice.
  const QString iu = ecran->_iu();
  const QString devise = ecran->_devise();
  HotelService service;
  // The failure is carried out of the handler as text because co_await is not allowed inside a
  // catch block. It stays empty on success, and recharger is awaited in both cases.
  QString echec;
  try {
    co_await service.addGarantie(iu, type, devise, motif, montant, o);
  } catch (const std::exception& e) {
    echec = texteErreur(e);
  }
  // A false result ends here, without a receipt.
  if (!co_await saisieLocataires::recharger(ecran, echec)) co_return;
  co_await ecran->_recuGarantie(motif, type, montant);
}
}  // namespace
}  // namespace mouvementGarantie

namespace mouvementGarantie {

QCoro::Task<> _mouvementGarantie(QPointer<HotelLocataireDetailScreen> ecran) { return mouvement(ecran); }

// The raw pointer becomes a QPointer in the call, so the coroutine can tell if the screen has been
// destroyed.
void lancer(HotelLocataireDetailScreen* ecran) { lancerTache(_mouvementGarantie(ecran), kTache); }

}  // namespace mouvementGarantie
