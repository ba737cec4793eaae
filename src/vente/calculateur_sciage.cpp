/*
 * Computes a log's volume and price from two sides and a length, and shows them live in a dialog.
 * Every text change or toggle of the fuel box runs calculerTotaux, which rereads all the fields,
 * passes them to the static calculer and rewrites both labels. The last result stays in _totaux,
 * so a caller can still read it after the dialog closes.
 */
#include "vente/calculateur_sciage.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <cmath>

#include "core/lecteur_nombre.h"
#include "core/montants.h"
#include "ui/bouton.h"
#include "ui/carte.h"
#include "ui/clavier.h"
#include "ui/disposition.h"
#include "ui/erreur_champ.h"
#include "ui/libelle.h"

// Rounding to nine decimals drops the binary noise before the ceiling is taken: 20.2 gives 21,
// while 25.000000000000004 gives 25.
double CalculateurSciage::arrondirValeurIntermediaire(double v) {
  // Sums of decimal sides land a hair above a whole number (25.000000000000004): that is the whole number.
  return std::ceil(std::round(v * 1e9) / 1e9);
}

CalculateurSciage::Totaux CalculateurSciage::calculer(double a, double b, double l, double pv,
                                                      bool carburant) {
  // Sides under 5 cm leave no usable wood rather than a negative diameter squared back to a positive one.
  const double d = std::max(0.0, arrondirValeurIntermediaire((a + b) / 2 - 5));
  Totaux t;
  // Sides 30 and 32 give d = 31 - 5 = 26; with a length of 4 the volume is 26 * 26 * 7854 * 4 /
  // 1e8 = 0.21237216. At a unit price of 100 the total is 21.237216, or 26.237216 with fuel.
  t.volume = d * d * 7854 * l / 1e8;
  t.total = t.volume * pv + (carburant ? kSupplementCarburant : 0);
  // Huge inputs can overflow to infinity or NaN; both figures then fall back to zero, the
  // surcharge included.
  if (!std::isfinite(t.volume) || !std::isfinite(t.total)) t = {};
  return t;
}

CalculateurSciage::CalculateurSciage(const QString& produit, double pv, QWidget* parent)
    : QDialog(parent), _pv(pv) {
  setObjectName(QStringLiteral("CalculateurSciage"));
  setWindowTitle(produit.isEmpty() ? QStringLiteral("Sciage") : produit);
  setMinimumWidth(380);
  auto* l = disposition::colonne(this, {22, 18, 22, 18}, 12);
  auto* titre = libelle::enveloppe(produit.isEmpty() ? QStringLiteral("Sciage") : produit, this, "titre",
                                   QStringLiteral("titreSciage"));
  l->addWidget(titre);

  // Must exist before the first call to champ, which adds its row to it.
  _formulaire = new QFormLayout;
  _formulaire->setSpacing(8);
  _cote1 = champ(QStringLiteral("Côté 1"), "cote1");
  _cote2 = champ(QStringLiteral("Côté 2"), "cote2");
  _metre = champ(QStringLiteral("Mètre"), "metre");
  l->addLayout(_formulaire);

  _carburant = new QCheckBox(QStringLiteral("+5$ carburant"), this);
  _carburant->setObjectName(QStringLiteral("carburantSciage"));
  connect(_carburant, &QCheckBox::toggled, this, &CalculateurSciage::calculerTotaux);
  l->addWidget(_carburant);

  auto* cadre = carte::cadre(this);
  auto* lc = new QVBoxLayout(cadre);
  _volume = new QLabel(cadre);
  _volume->setObjectName(QStringLiteral("volumeSciage"));
  _total = new QLabel(cadre);
  _total->setObjectName(QStringLiteral("totalSciage"));
  for (QLabel* e : {_volume, _total}) {
    QFont f = e->font();
    f.setBold(true);
    f.setPointSize(f.pointSize() + 2);
    e->setFont(f);
    lc->addWidget(e);
  }
  l->addWidget(cadre);

  auto* boutons = new QHBoxLayout;
  boutons->addStretch(1);
  auto* annuler = bouton::simple(QStringLiteral("Annuler"), this, "discret", QStringLiteral("annulerSciage"));
  connect(annuler, &QPushButton::clicked, this, &QDialog::reject);
  boutons->addWidget(annuler);
  // Only shows the figures: recording a cut is not this dialog's job.
  auto* valider =
      bouton::simple(QStringLiteral("Valider"), this, "primaire", QStringLiteral("validerSciage"));
  connect(valider, &QPushButton::clicked, this, &QDialog::accept);
  boutons->addWidget(valider);
  l->addLayout(boutons);

  clavier::premierFocus(this, _cote1);
  clavier::actionPrincipale(this, valider);
  clavier::retour(this);
  // Fills the labels once before any input: empty fields count as 0.
  calculerTotaux();
}

QLineEdit* CalculateurSciage::champ(const QString& libelle, const char* nom) {
  auto* c = new QLineEdit(this);
  c->setObjectName(QLatin1String(nom));
  c->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
  connect(c, &QLineEdit::textChanged, this, &CalculateurSciage::calculerTotaux);
  _formulaire->addRow(libelle, c);
  return c;
}

// Clears the field's earlier error first, so a corrected entry loses its mark. An empty field is 0
// without complaint; unreadable text shows a message and also counts as 0, so the totals keep
// updating.
double CalculateurSciage::lireChamp(QLineEdit* c) {
  erreurChamp::effacer(c);
  if (c->text().trimmed().isEmpty()) return 0;
  const std::optional<double> v = lecteurNombre::lire(c->text());
  if (!v) {
    erreurChamp::montrer(c, lecteurNombre::messageInvalide());
    return 0;
  }
  return *v;
}

void CalculateurSciage::calculerTotaux() {
  // _total is the last created of the widgets used here, so once it is set the others exist too.
  if (!_total) return;
  _totaux = calculer(lireChamp(_cote1), lireChamp(_cote2), lireChamp(_metre), _pv, _carburant->isChecked());
  _volume->setText(QStringLiteral("Volume: ") + montants::formatQuantiteFr(_totaux.volume) +
                   QStringLiteral(" m3"));
  _total->setText(QStringLiteral("Total: ") + montants::formatFr(_totaux.total));
}
