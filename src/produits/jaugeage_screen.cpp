/*
 * Turns a height in centimetres into litres by interpolating in a fixed table chosen by the tank's
 * name. Each edit of the height and each change of tank runs recalculer, which reads the field,
 * keeps the height and the volume in two members and writes the label. enregistrer formats those
 * same members without reading the field again, so its message agrees with the label. The
 * constructor ends with one recalculation, so the label has text before anything is typed.
 */
#include "produits/jaugeage_screen.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "core/lecteur_nombre.h"
#include "core/montants.h"
#include "ui/avis.h"
#include "ui/bouton.h"
#include "ui/clavier.h"
#include "ui/disposition.h"
#include "ui/erreur_champ.h"
#include "ui/libelle.h"
#include "ui/navigateur.h"
#include "ui/saisie.h"
#include "ui/surface.h"

namespace {

using PointsJauge = std::vector<std::pair<double, double>>;

const PointsJauge& pointsJauge(const QString& citerne) {
  // Pairs of height in cm and litres. The heights differ within a table, so the interpolation
  // never divides by zero; a point added here must keep that.
  static const PointsJauge a{{0, 0},      {5.5, 100},  {8, 200},  {10.5, 300}, {12.5, 400}, {13.5, 500},
                             {15.8, 600}, {17.5, 700}, {19, 800}, {20.5, 900}, {22, 1000}};
  static const PointsJauge b{{0, 0}, {6, 100}, {9, 200}, {11, 300}};
  static const PointsJauge c{{0, 0}, {7, 100}, {10, 200}};
  if (citerne == QStringLiteral("Citerne B")) return b;
  if (citerne == QStringLiteral("Citerne C")) return c;
  // Any name other than the two tested above gets the first table, an empty or unknown one
  // included.
  return a;
}

}  // namespace

QStringList JaugeageScreen::citernes() {
  return {QStringLiteral("Citerne A"), QStringLiteral("Citerne B"), QStringLiteral("Citerne C")};
}

double JaugeageScreen::convertirEnLitres(const QString& citerne, double hauteurCm) {
  // Sorted in a copy, as the table itself is constant and shared by all calls. The two end tests
  // and the walk below need rising heights.
  PointsJauge points = pointsJauge(citerne);
  std::sort(points.begin(), points.end());
  // NaN makes each comparison below false, so it is answered here.
  if (std::isnan(hauteurCm)) return 0;
  if (hauteurCm <= points.front().first) return points.front().second;
  if (hauteurCm >= points.back().first) return points.back().second;
  for (size_t i = 0; i + 1 < points.size(); ++i) {
    const auto [l, vl] = points[i];
    const auto [u, vu] = points[i + 1];
    // For Citerne B at 7 cm the segment is (6, 100) to (9, 200): 100 + 1 * 100 / 3, about 133.3
    // litres. A height equal to a point gives that point's own volume, whichever of its two
    // segments is met first.
    if (l <= hauteurCm && hauteurCm <= u) return vl + (hauteurCm - l) * (vu - vl) / (u - l);
  }
  return 0;
}

double JaugeageScreen::convertirEnLitres(double hauteurCm) const {
  return convertirEnLitres(_citerne->currentText(), hauteurCm);
}

QString JaugeageScreen::texteVolume() const {
  return QStringLiteral("Volume estimé : ") + montants::formatQuantiteFr(_volume) + QStringLiteral(" litres");
}

JaugeageScreen::JaugeageScreen(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("JaugeageScreen"));
  setAutoFillBackground(true);
  auto* racine = disposition::colonne(this, {}, 0);

  auto* barre = surface::fondPeint(this, "barre", QStringLiteral("barreJaugeage"));
  auto* lb = disposition::ligne(barre, {8, 8, 16, 8});
  auto* retour = bouton::outil(QStringLiteral("←"), QStringLiteral("Retour"), barre,
                               QStringLiteral("retourJaugeage"), "retour");
  connect(retour, &QToolButton::clicked, this, [this] { Navigateur::de(this)->back(); });
  lb->addWidget(retour);
  auto* titre = libelle::simple(QStringLiteral("Jaugeage - Station Service"), barre, "titre",
                                QStringLiteral("titreJaugeage"));
  lb->addWidget(titre, 1);
  racine->addWidget(barre);

  auto* hote = new QWidget(this);
  hote->setMaximumWidth(560);
  auto* corps = disposition::colonne(hote, {24, 24, 24, 24}, 16);

  _citerne = new QComboBox(hote);
  _citerne->setObjectName(QStringLiteral("citerneJaugeage"));
  _citerne->addItems(citernes());
  _citerne->setAccessibleName(QStringLiteral("Citerne"));
  corps->addWidget(_citerne);

  auto* etiquette = new QLabel(QStringLiteral("Hauteur (cm)"), hote);
  corps->addWidget(etiquette);
  _hauteur = saisie::champ(hote, QStringLiteral("hauteurJaugeage"), QStringLiteral("Hauteur (cm)"));
  _hauteur->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
  etiquette->setBuddy(_hauteur);
  corps->addWidget(_hauteur);

  _resultat = new QLabel(hote);
  _resultat->setObjectName(QStringLiteral("volumeJaugeage"));
  _resultat->setTextFormat(Qt::PlainText);
  QFont f = _resultat->font();
  f.setBold(true);
  f.setPointSizeF(f.pointSizeF() * 1.5);
  _resultat->setFont(f);
  corps->addWidget(_resultat);
  corps->addStretch();

  _enregistrer = new QPushButton(style()->standardIcon(QStyle::SP_DialogSaveButton),
                                 QStringLiteral("Enregistrer jaugeage"), hote);
  _enregistrer->setObjectName(QStringLiteral("enregistrerJaugeage"));
  _enregistrer->setProperty("role", "primaire");
  corps->addWidget(_enregistrer);

  auto* centre = new QHBoxLayout;
  centre->addStretch();
  centre->addWidget(hote, 4);
  centre->addStretch();
  racine->addLayout(centre, 1);

  connect(_hauteur, &QLineEdit::textChanged, this, &JaugeageScreen::recalculer);
  // Connected after the list was filled: addItems changes the current index, and recalculer uses
  // the field and the label, which did not exist yet at that moment.
  connect(_citerne, &QComboBox::currentIndexChanged, this, &JaugeageScreen::recalculer);
  connect(_enregistrer, &QPushButton::clicked, this, &JaugeageScreen::enregistrer);
  clavier::premierFocus(this, _hauteur);
  clavier::actionPrincipale(this, _enregistrer);
  clavier::retour(this);
  recalculer();
}

void JaugeageScreen::recalculer() {
  const QString texte = _hauteur->text().trimmed();
  const std::optional<double> lu = lecteurNombre::lire(texte);
  // After the field's own clearing of its mark, which runs on the same edit.
  QMetaObject::invokeMethod(
      this,
      [this] {
        // Read again, since the text may have changed between the edit that queued this call and
        // its running.
        const QString t = _hauteur->text().trimmed();
        // An empty field is not an error: it only loses its mark.
        if (t.isEmpty() || lecteurNombre::lire(t)) {
          erreurChamp::effacer(_hauteur);
        } else if (!erreurChamp::etiquette(_hauteur)) {
          // Reached only when the field has no error label yet, so further wrong characters do not
          // add a second one.
          erreurChamp::montrer(_hauteur, lecteurNombre::messageInvalide());
        }
      },
      Qt::QueuedConnection);
  // Empty or unreadable text counts as 0 cm. The tables start at (0, 0), so the label then shows a
  // volume of 0 rather than the previous reading.
  _hauteurCm = lu.value_or(0);
  _volume = convertirEnLitres(_hauteurCm);
  _resultat->setText(texteVolume());
}

void JaugeageScreen::enregistrer() {
  Avis::succes(QStringLiteral("Jaugeage enregistré: ") + montants::formatQuantiteFr(_hauteurCm) +
                   QStringLiteral(" cm = ") + montants::formatQuantiteFr(_volume) + QStringLiteral(" litres"),
               3000, window());
}
