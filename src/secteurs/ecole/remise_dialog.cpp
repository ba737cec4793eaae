/*
 * Builds a modal form that edits one fee line's reduction and shows the resulting net as the kind
 * or value changes, then saves it through the enrolment service. The chosen kind lives in `_type`,
 * while the value lives in two mirrored text fields, so either can be read whatever the kind.
 * Clicks go through `choix`, edits through the text handlers, and both end in `majAffichage`. The
 * coroutine at the end copies the accepted choices out of the dialog before it goes away, and only
 * then calls the service.
 */
#include "secteurs/ecole/remise_dialog.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "core/erreur.h"
#include "core/lecteur_nombre.h"
#include "core/montants.h"
#include "secteurs/ecole/frais_eleve.h"
#include "secteurs/ecole/inscription_ecole_service.h"
#include "ui/barre_message.h"
#include "ui/bouton.h"
#include "ui/clavier.h"
#include "ui/dialogue_date.h"
#include "ui/disposition.h"
#include "ui/erreur_champ.h"
#include "ui/libelle.h"
#include "ui/police.h"
#include "ui/surface.h"

namespace remiseDialog {
namespace {
QLineEdit* valeur(const QString& nom, const QString& suffixe, QWidget* bloc, QHBoxLayout* h) {
  auto* c = new QLineEdit(bloc);
  c->setObjectName(nom);
  c->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
  h->addWidget(c, 1);
  h->addWidget(libelle::enveloppe(suffixe, bloc, "discret"));
  return c;
}

// The index is the radio button's id, so this order must match the labels and object names listed
// in the constructor.
const char* const kTypes[] = {"", "pct", "montant", "gratuit"};
}  // namespace
}  // namespace remiseDialog

DialogueRemise::DialogueRemise(const Row& ligne, QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("dialogueRemise"));
  setMinimumWidth(480);
  setModal(true);
  _devise = ligne.value(QStringLiteral("devise")).toString();
  // The presence of the key decides, not its content: a line with `plein` 100 and `montant` 60
  // gives 100, and one without `plein` gives 60.
  _plein =
      fraisEleve::nombre(ligne.contains(QStringLiteral("plein")) ? ligne.value(QStringLiteral("plein"))
                                                                 : ligne.value(QStringLiteral("montant")));
  _type = ligne.value(QStringLiteral("remise_type")).toString();
  // A stored value counts only with a stored kind; otherwise both fields start empty.
  const QString valeur = !_type.isEmpty() && ligne.contains(QStringLiteral("remise_val"))
                             ? ligne.value(QStringLiteral("remise_val")).toString()
                             : QString();
  QString libelle = ligne.value(QStringLiteral("libelle")).toString();
  if (libelle.isEmpty()) libelle = ligne.value(QStringLiteral("code")).toString();
  setWindowTitle(QStringLiteral("Bourse / réduction"));

  auto* l = disposition::colonne(this, {20, 16, 20, 16});
  l->addWidget(libelle::enveloppe(QStringLiteral("Bourse / réduction — ") + libelle, this, "titre"));
  l->addWidget(libelle::enveloppe(
      QStringLiteral("Prix plein (payé par les autres) : ") + montants::formatMontant(_plein, _devise), this,
      "discret"));
  _types = new QButtonGroup(this);
  const QStringList libelles{QStringLiteral("Aucune (plein tarif)"), QStringLiteral("Pourcentage (%)"),
                             QStringLiteral("Montant fixe déduit"), QStringLiteral("Gratuité totale")};
  const QStringList noms{QStringLiteral("remiseAucune"), QStringLiteral("remisePct"),
                         QStringLiteral("remiseMontant"), QStringLiteral("remiseGratuit")};
  for (int i = 0; i < 4; ++i) {
    auto* b = new QRadioButton(libelles.at(i), this);
    b->setObjectName(noms.at(i));
    _types->addButton(b, i);
    l->addWidget(b);
    if (i == 1) {
      _blocPct = new QWidget(this);
      auto* h = disposition::ligne(_blocPct, {24, 0, 0, 0});
      // The namespace is spelled out because the local string `valeur` would hide the helper.
      _valeurPct = remiseDialog::valeur(QStringLiteral("valeurPct"), QStringLiteral("%"), _blocPct, h);
      auto* moitie =
          bouton::simple(QStringLiteral("½ (50 %)"), _blocPct, "secondaire", QStringLiteral("moitie"));
      connect(moitie, &QPushButton::clicked, this, [this] { _valeurPct->setText(QStringLiteral("50")); });
      h->addWidget(moitie);
      l->addWidget(_blocPct);
    }
    if (i == 2) {
      _blocMontant = new QWidget(this);
      auto* h = disposition::ligne(_blocMontant, {24, 0, 0, 0});
      _valeurMontant = remiseDialog::valeur(QStringLiteral("valeurMontant"), _devise, _blocMontant, h);
      l->addWidget(_blocMontant);
    }
  }
  // One value text behind both fields: it stays when the kind changes.
  _valeurPct->setText(valeur);
  // Both fields are filled before their signals are connected: the handlers call `majAffichage`,
  // which needs `_net`, and that label is created further down.
  _valeurMontant->setText(valeur);
  // Each field copies its text to the other. The comparison ends the exchange: typing 25 here sets
  // 25 in the amount field, whose handler finds the texts equal and stops.
  connect(_valeurPct, &QLineEdit::textChanged, this, [this](const QString& t) {
    if (_valeurMontant->text() != t) _valeurMontant->setText(t);
    majAffichage();
  });
  connect(_valeurMontant, &QLineEdit::textChanged, this, [this](const QString& t) {
    if (_valeurPct->text() != t) _valeurPct->setText(t);
    majAffichage();
  });
  // `idClicked` answers user clicks only, so the `setChecked` calls in `choix` and in this
  // constructor do not come back through here.
  connect(_types, &QButtonGroup::idClicked, this,
          [this](int id) { choix(QString::fromLatin1(remiseDialog::kTypes[id])); });

  l->addWidget(libelle::enveloppe(QStringLiteral("Motif (ex. Enfant du personnel, bourse…)"), this));
  _motif = new QLineEdit(ligne.value(QStringLiteral("motif")).toString(), this);
  _motif->setObjectName(QStringLiteral("motifRemise"));
  l->addWidget(_motif);
  auto* boite = surface::cadre(this, "panneau");
  auto* hb = new QHBoxLayout(boite);
  _net = libelle::enveloppe(QString(), boite);
  _net->setObjectName(QStringLiteral("netAPayer"));
  police::gras(_net);
  hb->addWidget(_net);
  l->addWidget(boite);
  auto* pied = new QHBoxLayout;
  pied->addStretch();
  auto* annuler = bouton::simple(QStringLiteral("Annuler"), this, "discret", QStringLiteral("annulerRemise"));
  connect(annuler, &QPushButton::clicked, this, &QDialog::reject);
  pied->addWidget(annuler);
  auto* appliquer =
      bouton::simple(QStringLiteral("Appliquer"), this, "primaire", QStringLiteral("appliquerRemise"));
  connect(appliquer, &QPushButton::clicked, this, &DialogueRemise::appliquer);
  pied->addWidget(appliquer);
  l->addLayout(pied);
  clavier::premierFocus(this, _types->button(0));
  // The first button is the fallback when the stored kind matches no entry. Checking it directly
  // rather than through `choix` keeps an empty stored percentage empty instead of turning it into
  // 50.
  int id = 0;
  for (int i = 0; i < 4; ++i)
    if (_type == QLatin1String(remiseDialog::kTypes[i])) id = i;
  _types->button(id)->setChecked(true);
  majAffichage();
}

void DialogueRemise::choix(const QString& type) {
  _type = type;
  for (int i = 0; i < 4; ++i)
    if (type == QLatin1String(remiseDialog::kTypes[i])) _types->button(i)->setChecked(true);
  // The default fills an empty field only. Since the text is shared, 30 typed as a fixed amount
  // becomes 30 % on switching kind.
  if (type == QLatin1String("pct") && _valeurPct->text().isEmpty()) _valeurPct->setText(QStringLiteral("50"));
  majAffichage();
}

// Reading the percentage field also serves the fixed amount, because the two texts are kept equal.
double DialogueRemise::valeur() const { return lecteurNombre::lire(_valeurPct->text()).value_or(0); }

double DialogueRemise::apercu() const {
  return InscriptionEcoleService::netApresRemise(_type, _plein, valeur());
}

QString DialogueRemise::motif() const { return _motif->text().trimmed(); }

// Only the kind in force is checked, so text left over from another kind cannot block "none" or
// "gratuit". A failed check returns before `accept`, leaving the dialog open for correction.
void DialogueRemise::appliquer() {
  lecteurNombre::ReglesMontant regles;
  if (_type == QLatin1String("pct")) {
    // The ceiling is for percentages alone: a fixed deduction of 150 does not meet it.
    regles.maximum = 100;
    if (!erreurChamp::lireMontant(_valeurPct, QStringLiteral("Pourcentage (%)"), regles)) return;
  } else if (_type == QLatin1String("montant")) {
    // A negative deduction would raise the fee above its full price.
    if (!erreurChamp::lireMontant(_valeurMontant, QStringLiteral("Montant fixe déduit"), regles)) return;
  }
  accept();
}

void DialogueRemise::majAffichage() {
  _blocPct->setVisible(_type == QLatin1String("pct"));
  _blocMontant->setVisible(_type == QLatin1String("montant"));
  _net->setText(QStringLiteral("Net à payer : ") + montants::formatMontant(apercu(), _devise));
}

// The arguments are taken by value because the coroutine suspends while the dialog is open and
// uses them afterwards.
QCoro::Task<std::optional<Rows>> _dialogRemise(QWidget* parent, QString matricule, QString annee, Row ligne,
                                               Rows bareme) {
  const QString code = ligne.value(QStringLiteral("code")).toString();
  if (code.isEmpty()) co_return std::nullopt;
  // The screen may be destroyed during either wait, so it is tested again before each message.
  QPointer<QWidget> ecran(parent);
  auto* d = new DialogueRemise(ligne, parent);
  d->setAttribute(Qt::WA_DeleteOnClose);
  std::optional<QString> type;
  double valeur = 0;
  QString motif;
  bool applique = false;
  // The dialog deletes itself on closing, so its choices are copied here, while it still exists.
  // The captured locals live in the coroutine's frame, which outlasts the wait. An empty kind
  // becomes `nullopt`, which is how the service is told of no reduction.
  QObject::connect(d, &QDialog::accepted, d, [&, d] {
    applique = true;
    type = d->type().isEmpty() ? std::nullopt : std::optional<QString>(d->type());
    valeur = d->valeur();
    motif = d->motif();
  });
  co_await dialogueDate::attendre(d);
  // Cancelling or closing the window never emits `accepted`, so the flag stays false and the
  // service is not called.
  if (!applique) co_return std::nullopt;
  InscriptionEcoleService inscriptions;
  inscriptions.refresh();
  std::optional<Rows> nouveau;
  try {
    nouveau = co_await inscriptions.appliquerRemiseLigne(annee, bareme, code, matricule, motif, valeur, type);
  } catch (const std::exception& e) {
    if (ecran) BarreMessage::montrer(ecran, QStringLiteral("Erreur : ") + texteErreur(e));
    co_return std::nullopt;
  }
  // An empty result without an exception is the not-enrolled case. If the screen has gone, the
  // message is skipped but the result is still returned.
  if (!nouveau && ecran)
    BarreMessage::montrer(ecran,
                          QStringLiteral("Réduction impossible : élève non inscrit pour cette année."));
  co_return nouveau;
}
