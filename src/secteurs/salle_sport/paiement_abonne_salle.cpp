/*
 * Lets the user enter a gym member's payment, records it and opens its receipt.
 * FeuillePaiementSalle keeps the category, months and payment date, and redraws the preview from
 * them after a change; it records nothing itself and emits encaisser. AbonnesSalleScreen then
 * reads the sheet, prepares a PaiementSalle and closes the sheet. An ordinary payment is stored at
 * once, while a mobile one travels to another screen with a callback that stores it later. Both
 * paths meet in apresPaiement, which reloads the register before pushing the receipt.
 */
#include "secteurs/salle_sport/paiement_abonne_salle.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QStyle>
#include <QTimer>
#include <QVBoxLayout>

#include "core/erreur.h"
#include "core/formats_date.h"
#include "core/horloge.h"
#include "core/lecteur_nombre.h"
#include "core/montants.h"
#include "core/taches.h"
#include "paiements/action_paiement_mobile.h"
#include "secteurs/salle_sport/abonnes_salle_screen.h"
#include "secteurs/salle_sport/regles_salle.h"
#include "ui/avis.h"
#include "ui/bouton.h"
#include "ui/clavier.h"
#include "ui/dialogue_date.h"
#include "ui/disposition.h"
#include "ui/libelle.h"
#include "ui/navigateur.h"
#include "ui/police.h"

namespace paiementAbonneSalle {
namespace {
const QString kTache = QStringLiteral("Paiement abonnement salle");
}  // namespace
}  // namespace paiementAbonneSalle

namespace {
// Any category other than COACHING gets the access fee. A day pass does not reach this point,
// because syncMontant returns first.
QString feeCle(const QString& categorie) {
  return categorie == QLatin1String("COACHING") ? QStringLiteral("montant_coaching")
                                                : QStringLiteral("montant_acces");
}
}  // namespace

namespace paiementAbonneSalle {
namespace {
// Recorded from what the gateway took, even when the register closed meanwhile; a second try
// ("Finaliser à nouveau") records the same payment, never a second one.
QCoro::Task<bool> enregistrerMobile(QPointer<AbonnesSalleScreen> ecran, ContexteSalle c, PaiementSalle p,
                                    double montant, QString devise) {
  // The amount and currency passed to the callback replace those prepared from the sheet, so the
  // record and the receipt carry what was really paid.
  p.montant = montant;
  p.devise = devise;
  // A failure here leaves as an exception, so the register is not refreshed and no true is
  // returned.
  co_await SalleDonnees(c).enregistrerPaiement(p);
  // After the payment screen has gone back to the register.
  if (ecran)
    QTimer::singleShot(0, ecran, [ecran, p] {
      if (ecran) lancerTache(ecran->apresPaiement(p), kTache);
    });
  // Reached once the payment is stored, whether or not the register screen still exists.
  co_return true;
}

// The key must match the one that ImprimerAbonnementSalle::depuisArguments reads.
QVariantMap argumentsRecu(const PaiementSalle& p) { return {{QStringLiteral("paiement"), p.recu()}}; }

// The action travels inside the map as a QVariant under "onFinalize", so the receiving screen
// needs no link to the register.
QVariantMap argumentsMobile(const PaiementSalle& p, const ActionPaiementMobile& action) {
  return {{QStringLiteral("modePaiement"), p.mode},
          {QStringLiteral("nomClient"), salleSport::texte(p.abonne.value(QStringLiteral("nom")))},
          {QStringLiteral("telephone"), salleSport::texte(p.abonne.value(QStringLiteral("telephone")))},
          {QStringLiteral("montant"), p.montant},
          {QStringLiteral("devise"), p.devise},
          {QStringLiteral("libelle"), QStringLiteral("Abonnement salle - ") + p.categorie},
          {QStringLiteral("dateOperation"), p.date},
          {QStringLiteral("onFinalize"), QVariant::fromValue(action)}};
}
}  // namespace
}  // namespace paiementAbonneSalle

// The base class is initialised before the members, so the title reads the name from abonne before
// the row is moved into _abonne. The body must use _abonne, as the parameter is empty by then.
FeuillePaiementSalle::FeuillePaiementSalle(QWidget* ecran, Row abonne, QString deviseFirme,
                                           std::function<QString(const QString&)> echeance)
    : FeuilleSalle(ecran, QStringLiteral("paiementAbonne"),
                   QStringLiteral("Paiement — ") + salleSport::texte(abonne.value(QStringLiteral("nom")))),
      _abonne(std::move(abonne)),
      _echeance(std::move(echeance)),
      _moment(horloge::maintenant()) {
  QVBoxLayout* corps = this->corps();
  QWidget* p = corps->parentWidget();
  auto* puces = new QHBoxLayout;
  for (const QString& cat : salleSport::kCategories) {
    auto* b =
        bouton::simple(salleSport::libelleChipCategorie(cat), p, "puce", QStringLiteral("categorie_") + cat);
    b->setCheckable(true);
    // A click on the chip already selected unchecks it, since it is checkable; the redraw in
    // choisirCategorie checks it again, so one chip stays lit.
    connect(b, &QPushButton::clicked, this, [this, cat] { choisirCategorie(cat); });
    _puces << b;
    puces->addWidget(b);
  }
  puces->addStretch(1);
  corps->addLayout(puces);

  auto* ligneMontant = new QHBoxLayout;
  auto* colMontant = new QVBoxLayout;
  colMontant->addWidget(libelle::enveloppe(QStringLiteral("Montant"), p));
  _montant = new QLineEdit(p);
  _montant->setObjectName(QStringLiteral("montant"));
  _montant->setAccessibleName(QStringLiteral("Montant"));
  _montant->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
  colMontant->addWidget(_montant);
  ligneMontant->addLayout(colMontant, 2);
  auto* colDevise = new QVBoxLayout;
  colDevise->addWidget(libelle::enveloppe(QStringLiteral("Devise"), p));
  _devise = new QComboBox(p);
  _devise->setObjectName(QStringLiteral("devise"));
  _devise->setAccessibleName(QStringLiteral("Devise"));
  _devise->addItems(salleSport::kDevises);
  const QString deviseAbonne = salleSport::texte(_abonne.value(QStringLiteral("devise")));
  // The member's own currency comes first, then the firm's. If the text is not in the list, a
  // combo box that is not editable keeps its current entry.
  _devise->setCurrentText(deviseAbonne.isEmpty() ? deviseFirme : deviseAbonne);
  colDevise->addWidget(_devise);
  ligneMontant->addLayout(colDevise, 1);
  corps->addLayout(ligneMontant);

  corps->addWidget(libelle::enveloppe(QStringLiteral("Mode de paiement"), p));
  _mode = new QComboBox(p);
  _mode->setObjectName(QStringLiteral("mode"));
  _mode->setAccessibleName(QStringLiteral("Mode de paiement"));
  _mode->addItems(salleSport::kModes);
  corps->addWidget(_mode);

  _blocMois = new QWidget(p);
  auto* lm = disposition::ligne(_blocMois, {});
  lm->addWidget(libelle::enveloppe(QStringLiteral("Nombre de mois payés"), _blocMois), 1);
  _moins = bouton::simple(QStringLiteral("−"), _blocMois, {}, QStringLiteral("moinsMois"));
  _moins->setAccessibleName(QStringLiteral("Un mois de moins"));
  _moins->setFixedWidth(40);
  _texteMois = libelle::enveloppe({}, _blocMois);
  _texteMois->setObjectName(QStringLiteral("nombreMois"));
  _texteMois->setMinimumWidth(64);
  _texteMois->setAlignment(Qt::AlignCenter);
  _plus = bouton::simple(QStringLiteral("+"), _blocMois, {}, QStringLiteral("plusMois"));
  _plus->setAccessibleName(QStringLiteral("Un mois de plus"));
  _plus->setFixedWidth(40);
  connect(_moins, &QPushButton::clicked, this, [this] { changerMois(-1); });
  connect(_plus, &QPushButton::clicked, this, [this] { changerMois(1); });
  lm->addWidget(_moins);
  lm->addWidget(_texteMois);
  lm->addWidget(_plus);
  corps->addWidget(_blocMois);

  auto* ligneDate = new QHBoxLayout;
  ligneDate->addWidget(libelle::enveloppe(QStringLiteral("Date de paiement"), p), 1);
  _date = new QPushButton(p);
  _date->setObjectName(QStringLiteral("datePaiement"));
  _date->setAccessibleName(QStringLiteral("Date de paiement"));
  connect(_date, &QPushButton::clicked, this,
          [this] { lancerTache(choisirDate(), paiementAbonneSalle::kTache); });
  ligneDate->addWidget(_date);
  corps->addLayout(ligneDate);

  _apercu = libelle::enveloppe({}, p);
  _apercu->setObjectName(QStringLiteral("apercuEcheance"));
  police::gras(_apercu);
  corps->addWidget(_apercu);
  _note = libelle::enveloppe({}, p);
  _note->setObjectName(QStringLiteral("noteEcheance"));
  corps->addWidget(_note);

  auto* ok = bouton::simple(QStringLiteral("Encaisser"), p, "succes", QStringLiteral("encaisser"), 46);
  connect(ok, &QPushButton::clicked, this, &FeuillePaiementSalle::encaisser);
  corps->addSpacing(4);
  corps->addWidget(ok);
  clavier::actionPrincipale(this, ok);
  clavier::premierFocus(this, _montant);
  // Both calls write to widgets created above, so they must stay at the end of the constructor.
  syncMontant();
  redessiner();
}

QString FeuillePaiementSalle::devise() const { return _devise->currentText(); }
QString FeuillePaiementSalle::mode() const { return _mode->currentText(); }
QString FeuillePaiementSalle::montantSaisi() const { return _montant->text(); }

// A new category starts again at one month and drops an amount typed by hand. A day pass leaves
// the field blank for the user to fill; the others get their fee back.
void FeuillePaiementSalle::choisirCategorie(const QString& categorie) {
  _categorie = categorie;
  _mois = 1;
  if (categorie == QLatin1String("JOUR"))
    _montant->clear();
  else
    syncMontant();
  redessiner();
}

void FeuillePaiementSalle::changerMois(int pas) {
  // Keeps the count between 1 and 36 for the steps of one that the buttons send. At 1, a step down
  // is refused because 1 < 2; at 35, a step up gives 36, and the next is refused because 36 > 35.
  // The enabled states set in redessiner follow the same limits.
  if ((pas < 0 && _mois < 2) || (pas > 0 && _mois > 35)) return;
  _mois += pas;
  syncMontant();
  redessiner();
}

// The amount is left alone, since the fee depends on the category and the months but not on the
// date.
void FeuillePaiementSalle::setMoment(const QDateTime& moment) {
  _moment = moment;
  redessiner();
}

void FeuillePaiementSalle::syncMontant() {
  if (_categorie == QLatin1String("JOUR")) return;
  // With a monthly fee of 20000 and 3 months the field shows 60000 as formatted by formatFr. The
  // result is text, which AbonnesSalleScreen::encaisser parses again, so the user may change it in
  // between.
  const double fee = salleSport::montantValeur(_abonne.value(feeCle(_categorie)));
  _montant->setText(montants::formatFr(fee * _mois));
}

// Starts from the member's current due date in the chosen category, so the result can differ
// between categories for the same day and months.
QDate FeuillePaiementSalle::echeancePrevue() const {
  return salleSport::calculerEcheance(_echeance(_categorie), _categorie, _moment, _mois);
}

void FeuillePaiementSalle::redessiner() {
  // Chips are recognised by the object name given in the constructor; changing that prefix in one
  // place alone would leave them all unchecked.
  for (QPushButton* b : _puces) b->setChecked(b->objectName() == QStringLiteral("categorie_") + _categorie);
  const bool jour = _categorie == QLatin1String("JOUR");
  _blocMois->setVisible(!jour);
  _texteMois->setText(QString::number(_mois) + QStringLiteral(" mois"));
  _moins->setEnabled(_mois >= 2);
  _plus->setEnabled(_mois <= 35);
  _date->setText(_moment.date().toString(formatsDate::kJour));
  const QString echeance = echeancePrevue().toString(formatsDate::kJour);
  if (jour) {
    _apercu->setText(QStringLiteral("Valable le ") + echeance + QStringLiteral(" uniquement"));
    _note->setText(QStringLiteral("Accès du jour : l'abonnement prend fin dès le lendemain."));
    _note->setProperty("role", "attention");
  } else {
    _apercu->setText(QStringLiteral("Nouvelle échéance : ") + echeance);
    const QString actuelle = _echeance(_categorie);
    const bool prolonge = salleSport::prolonge(actuelle, _moment);
    _note->setText(prolonge ? QStringLiteral("Jours restants conservés (prolongé depuis le ") +
                                  salleSport::lireDateHeure(actuelle)->date().toString(formatsDate::kJour) +
                                  QStringLiteral(").")
                            : QString());
    _note->setProperty("role", "succes");
    _note->setVisible(prolonge);
  }
  // The other branch may have hidden the note on an earlier redraw, so a day pass must show it
  // again.
  if (jour) _note->setVisible(true);
  // A style sheet does not follow a changed dynamic property by itself; unpolish then polish makes
  // the new "role" take effect.
  _note->style()->unpolish(_note);
  _note->style()->polish(_note);
  // The call made by the constructor comes before the sheet is shown, so it skips this placement.
  if (isVisible()) replacer();
}

QCoro::Task<> FeuillePaiementSalle::choisirDate() {
  QPointer<FeuillePaiementSalle> self(this);
  const std::optional<QDate> d = co_await dialogueDate::choisir(
      this, QStringLiteral("Date de paiement"), _moment.date(), QDate(2020, 1, 1), QDate(2100, 1, 1));
  // Cancelling leaves the date as it was. The sheet is tested too, as it may have closed while the
  // date dialog was open.
  if (!self || !d) co_return;
  // A picked day counts from midnight, whereas the initial moment carries the current time. Opened
  // at 15:20 on the 14th, the sheet holds the 10th at 00:00 once that day is picked.
  setMoment(QDateTime(*d, QTime(0, 0)));
}

FeuilleSalle* AbonnesSalleScreen::_showPaiement(const Row& abonne) {
  QPointer<AbonnesSalleScreen> self(this);
  auto* f = new FeuillePaiementSalle(this, abonne, _c.devise, [self, abonne](const QString& categorie) {
    // The due date is asked of the screen at each redraw rather than stored; an empty string is
    // returned once the screen has gone.
    return self ? self->echeance(abonne, categorie) : QString();
  });
  connect(f, &FeuillePaiementSalle::encaisser, this,
          [this, f, abonne] { lancerTache(encaisser(f, abonne), paiementAbonneSalle::kTache); });
  f->montrer();
  return f;
}

// The sheet is read and closed before the first co_await, and f is not used after accept(). Keep
// that order, because the sheet may no longer exist when the coroutine resumes.
QCoro::Task<> AbonnesSalleScreen::encaisser(FeuillePaiementSalle* f, Row abonne) {
  QPointer<AbonnesSalleScreen> self(this);
  lecteurNombre::ReglesMontant regles;
  regles.nonNul = true;
  const lecteurNombre::MontantSaisi lu =
      lecteurNombre::montant(f->montantSaisi(), QStringLiteral("Montant"), regles);
  // Returning before accept() keeps the sheet open, with the typed amount still there to correct.
  if (!lu) {
    Avis::attention(lecteurNombre::refusAvecRaison(QStringLiteral("Montant invalide."), lu.refus), 3000, f);
    co_return;
  }
  const double montant = *lu;
  const QString categorie = f->categorie();
  const PaiementSalle p =
      PaiementSalle::preparer(abonne, categorie, f->moment(), f->devise(), f->mode(),
                              montants::arrondi(montant), f->mois(), echeance(abonne, categorie), _c);
  f->accept();
  // Nothing is stored on this path; the payment is written when the action runs.
  if (salleSport::estMobileMoney(p.mode)) {
    const ContexteSalle c = _c;
    // The context and payment are captured by value so the action can still record after the
    // register closes. The lambda is not a coroutine itself: it passes copies to
    // enregistrerMobile, whose frame owns them, so the task does not depend on the lambda staying
    // alive.
    const ActionPaiementMobile action = [self, c, p](double m, QString devise) -> QCoro::Task<bool> {
      return paiementAbonneSalle::enregistrerMobile(self, c, p, m, devise);
    };
    if (auto* nav = Navigateur::de(this))
      nav->push(QStringLiteral("PaiementMobileAbonne"), paiementAbonneSalle::argumentsMobile(p, action));
    co_return;
  }
  try {
    co_await SalleDonnees(_c).enregistrerPaiement(p);
  } catch (const std::exception& e) {
    if (self)
      Avis::erreur(QStringLiteral("Erreur d'encaissement : ") + texteErreur(e), Avis::kDureeLongueMs,
                   window());
    // A failed record stops here, so no success notice or receipt follows.
    co_return;
  }
  if (self) co_await apresPaiement(p);
}

QCoro::Task<> AbonnesSalleScreen::apresPaiement(PaiementSalle p) {
  QPointer<AbonnesSalleScreen> self(this);
  Avis::succes(QStringLiteral("Paiement enregistré ✔"), 3000, window());
  Q_EMIT paiementEnregistre();
  // The register is reloaded before the receipt covers it, so it already shows the new state when
  // the user comes back. The screen may close during this wait, hence the test that follows.
  co_await _fetch();
  if (!self) co_return;
  if (auto* nav = Navigateur::de(this))
    nav->push(QStringLiteral("ImprimerAbonnementSalle"), paiementAbonneSalle::argumentsRecu(p));
}
