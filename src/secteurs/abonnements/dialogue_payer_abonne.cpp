/*
 * Shows what a subscriber owes in each currency and collects how much is paid and by which mode.
 * The constructor sums the services into _dus, while _devises keeps the currencies in order of
 * first appearance and _champs their inputs; display, checks and result all walk _devises and so
 * share one order. The pay button runs valider(), which accepts the dialog only once the amounts
 * pass. montants() reads the fields afresh at each call, so nothing typed is stored elsewhere.
 */
#include "secteurs/abonnements/dialogue_payer_abonne.h"

#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QStyle>
#include <QVBoxLayout>

#include "core/erreur.h"
#include "core/lecteur_nombre.h"
#include "core/montants.h"
#include "core/reglement_du.h"
#include "ui/avis.h"
#include "ui/bouton.h"
#include "ui/clavier.h"
#include "ui/defilement.h"
#include "ui/disposition.h"
#include "ui/erreur_champ.h"
#include "ui/libelle.h"

// The dues are summed once, here, from the rows as given; a service added later does not reach a
// dialog already open.
DialoguePayerAbonne::DialoguePayerAbonne(Row abonne, Rows services, paiementsAbonnes::Contexte c,
                                         QWidget* parent)
    : QDialog(parent) {
  setObjectName(QStringLiteral("dialoguePayerAbonne"));
  setWindowTitle(QStringLiteral("Confirmer le paiement"));
  setModal(true);
  setMinimumWidth(460);
  auto* l = new QVBoxLayout(this);
  l->addWidget(libelle::enveloppe(QStringLiteral("Confirmer le paiement"), this, "titre"));
  l->addWidget(libelle::enveloppe(abonne.value(QStringLiteral("nom")).toString(), this, "sous-titre"));

  auto* liste = new QWidget;
  auto* ll = disposition::colonne(liste, {});
  int n = 0;
  for (const Row& s : services) {
    const QString d = paiementsAbonnes::deviseDe(s, c);
    // Must come before the sum below: operator[] inserts the key, after which the currency would
    // look already known and never reach _devises.
    if (!_dus.contains(d)) _devises << d;
    // Adds in whole cents so that binary rounding cannot build up over many services: 0.1 then 0.2
    // is 10 + 20 = 30 cents, kept as 0.3. A currency met for the first time starts from 0.
    _dus[d] =
        double(montants::centimes(_dus.value(d)) + montants::centimes(lecteurNombre::champ(s, "montant"))) /
        100;
    // The three texts go through a single arg() call, which fills %2 to %4 at once; a percent sign
    // inside a value is therefore not taken for a marker.
    auto* ligne = libelle::enveloppe(
        QStringLiteral("%1. %2 %3 — %4")
            .arg(++n)
            .arg(s.value(QStringLiteral("date_operation")).toString(),
                 s.value(QStringLiteral("heure_operation")).toString(), montants::formatChamp(s, "montant")),
        liste);
    ll->addWidget(ligne);
  }
  auto* defile = defilement::zone(this);
  defile->setWidget(liste);
  defile->setMaximumHeight(180);
  l->addWidget(defile);

  l->addWidget(libelle::enveloppe(QStringLiteral("Mode de paiement"), this));
  _mode = new QComboBox(this);
  _mode->setObjectName(QStringLiteral("modePaiement"));
  _mode->addItems({QStringLiteral("Cash"), QStringLiteral("MPESA"), QStringLiteral("Orange Money"),
                   QStringLiteral("Airtel Money"), QStringLiteral("AfriMoney")});
  // Takes the focus by Tab or click but not by the mouse wheel, which a combo box accepts by
  // default.
  _mode->setFocusPolicy(Qt::StrongFocus);
  l->addWidget(_mode);

  auto* grille = new QGridLayout;
  // Each currency takes two grid rows, its due and then its input; r moves on with the second cell
  // of a row.
  int r = 0;
  for (const QString& d : _devises) {
    grille->addWidget(libelle::enveloppe(QStringLiteral("Total à payer (") + d + QLatin1Char(')'), this), r,
                      0);
    auto* du = libelle::enveloppe(montants::formatMontant(_dus.value(d), d), this, "accent");
    du->setObjectName(QStringLiteral("du_") + d);
    grille->addWidget(du, r++, 1, Qt::AlignRight);
    grille->addWidget(libelle::enveloppe(QStringLiteral("Montant payé (") + d + QLatin1Char(')'), this), r,
                      0);
    // Filled with the whole due, so confirming without typing settles everything in that currency.
    auto* champ = new QLineEdit(paiementsAbonnes::_plain(_dus.value(d)), this);
    champ->setObjectName(QStringLiteral("montant_") + d);
    champ->setAccessibleName(QStringLiteral("Montant payé (") + d + QLatin1Char(')'));
    champ->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    grille->addWidget(champ, r++, 1);
    _champs.insert(d, champ);
  }
  l->addLayout(grille);
  _note = libelle::enveloppe(QString(), this, "discret");
  _note->setObjectName(QStringLiteral("notePaiement"));
  l->addWidget(_note);

  auto* rangee = new QHBoxLayout;
  rangee->addStretch(1);
  auto* annuler = bouton::simple(QStringLiteral("Annuler"), this, "discret", QStringLiteral("annuler"));
  _ok = new QPushButton(this);
  _ok->setObjectName(QStringLiteral("payer"));
  // Enter in an amount field presses the default button, and so runs the same checks as a click.
  _ok->setDefault(true);
  rangee->addWidget(annuler);
  rangee->addWidget(_ok);
  l->addLayout(rangee);
  connect(annuler, &QPushButton::clicked, this, &QDialog::reject);
  connect(_ok, &QPushButton::clicked, this, &DialoguePayerAbonne::valider);
  connect(_mode, &QComboBox::currentTextChanged, this, &DialoguePayerAbonne::majMode);
  // The signal fires only when the mode changes, so the first note and the button's text have to
  // be set by a direct call.
  majMode();
  if (!_devises.isEmpty()) clavier::premierFocus(this, _champs.value(_devises.first()));
}

QString DialoguePayerAbonne::mode() const { return _mode->currentText(); }

// Anything but Cash counts as mobile money: a mode added to the list falls under the one-currency
// rule unless this test changes too.
bool DialoguePayerAbonne::mobileMoney() const { return mode() != QLatin1String("Cash"); }

void DialoguePayerAbonne::majMode() {
  if (mobileMoney()) {
    _note->setText(
        QStringLiteral("Paiement mobile money : une seule devise à la fois. Le reliquat reste dû."));
    _ok->setText(QStringLiteral("Payer via ") + mode());
    _ok->setProperty("role", "primaire");
  } else {
    _note->setText(QStringLiteral("Vous pouvez payer la totalité ou une partie. Le reliquat reste dû."));
    _ok->setText(QStringLiteral("Enregistrer le paiement"));
    _ok->setProperty("role", "succes");
  }
  // Qt does not re-evaluate style sheet rules when a property they select on changes; unpolishing
  // and polishing again applies the look of the new role.
  _ok->style()->unpolish(_ok);
  _ok->style()->polish(_ok);
}

namespace dialoguePayerAbonne {
// Each currency's field is optional: empty pays nothing in it.
lecteurNombre::MontantSaisi lireSaisi(const QLineEdit* champ, const QString& devise) {
  lecteurNombre::ReglesMontant regles;
  regles.videVautZero = true;
  return lecteurNombre::montant(champ->text(), QStringLiteral("Montant payé (") + devise + QLatin1Char(')'),
                                regles);
}
}  // namespace dialoguePayerAbonne

// Gives one pair per currency, those at 0 included. Text that cannot be read also comes out as 0,
// so the result means what was typed only after the checks of valider() on each field.
QList<QPair<QString, double>> DialoguePayerAbonne::montants() const {
  QList<QPair<QString, double>> r;
  for (const QString& d : _devises) {
    // `valider` refused an amount above the due: what is paid is what was typed.
    r.append({d, dialoguePayerAbonne::lireSaisi(_champs.value(d), d).valeur.value_or(0)});
  }
  return r;
}

// Goes from the single field to the whole: each amount on its own, then something to pay, then the
// limit of the mode. The first refusal ends the run and leaves the dialog open.
void DialoguePayerAbonne::valider() {
  // Text that is no amount is named, never paid as 0.
  for (const QString& d : _devises) {
    QLineEdit* champ = _champs.value(d);
    // Removes the mark of an earlier try before the field is judged again.
    erreurChamp::effacer(champ);
    const lecteurNombre::MontantSaisi lu = dialoguePayerAbonne::lireSaisi(champ, d);
    QString refus = lu.refus;
    // Above what the services owe is refused, never cut down to it in silence.
    if (lu) try {
        reglementDu::verifier(*lu, _dus.value(d), d, reglementDu::Exces::refuse,
                              QStringLiteral("Montant payé (") + d + QLatin1Char(')'));
      } catch (const ErreurMeruva& e) {
        refus = e.message();
      }
    // A text that could not be read and an amount above the due meet here, so both mark the field,
    // show the same message and bring the cursor back.
    if (!refus.isEmpty()) {
      erreurChamp::montrer(champ, refus);
      Avis::attention(refus, 3000, this);
      champ->setFocus();
      return;
    }
  }
  // Currencies are counted, never added: something to pay is one of them above 0.
  int devises = 0;
  for (const auto& [d, m] : montants())
    if (montants::centimes(m) > 0) ++devises;
  if (devises == 0) {
    Avis::attention(QStringLiteral("Saisissez un montant à payer."), 3000, this);
    return;
  }
  // As the fields start at their dues, a subscriber owing in two currencies has devises = 2 here
  // and must empty one field, or set it to 0, before a mobile payment passes. In Cash the same two
  // amounts go through together.
  if (mobileMoney() && devises > 1) {
    Avis::attention(QStringLiteral("Pour le mobile money, payez une seule devise à la fois."), 3000, this);
    return;
  }
  accept();
}
