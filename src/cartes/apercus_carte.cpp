/*
 * Shows the two faces of a card on screen. The face widget has a fixed size, paints its shadow and
 * then hands its card rectangle to a stored drawing function; the parent widget places two of them
 * under their titles. A single function works out the arrangement from the available width, and
 * both the height reported to the layout and the placement on resize go through it with the same
 * title height, so the two agree. Setting new drawings schedules a repaint and leaves the geometry
 * alone.
 */
#include "cartes/apercus_carte.h"

#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <cmath>

#include "cartes/faces_carte.h"
#include "ui/police.h"

FaceCarte::FaceCarte(QWidget* parent) : QWidget(parent) {
  setAttribute(Qt::WA_TranslucentBackground);
  setLargeurFace(_largeur);
}

void FaceCarte::setDessin(DessinFace dessin) {
  _dessin = std::move(dessin);
  update();
}

void FaceCarte::setLargeurFace(double largeur) {
  // Kept at 1 or more, so a zero or negative width still gives a real rectangle.
  _largeur = std::max(1.0, largeur);
  // Rounded up so that a fractional card still fits between its margins: a width of 380 makes a
  // widget of 380 + 20 = 400. The size is fixed, so a layout cannot stretch the face out of its
  // ratio.
  setFixedSize(int(std::ceil(_largeur)) + 2 * kMarge,
               int(std::ceil(_largeur / cartes::kRatioCarte)) + 2 * kMarge);
  update();
}

QRectF FaceCarte::rectFace() const {
  return QRectF(kMarge, kMarge, _largeur, _largeur / cartes::kRatioCarte);
}

void FaceCarte::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const QRectF face = rectFace();
  // A blur of 8 approximated by rings of falling opacity around the card moved 3 down.
  p.setPen(Qt::NoPen);
  const QRectF ombre = face.translated(0, 3);
  for (int i = 4; i >= 1; --i) {
    const double e = i * 2.0;
    // The weights 1 to 4 add up to 10, so the stacked rings come near the full 18 %: the widest
    // gets int(4.59) = 4 of alpha, the narrowest int(18.36) = 18.
    p.setBrush(QColor(0, 0, 0, int(0.18 * 255 * (5 - i) / 10.0)));
    // The widest ring reaches 4 beyond the card and sits 3 lower, so 7 below it at most, within
    // the margin of 10.
    p.drawRoundedRect(ombre.adjusted(-e / 2, -e / 2, e / 2, e / 2), 10 + e / 2, 10 + e / 2);
  }
  if (_dessin) _dessin(p, face);
}

ApercusCarte::ApercusCarte(QWidget* parent)
    : QWidget(parent),
      _recto(new FaceCarte(this)),
      _verso(new FaceCarte(this)),
      _titreRecto(new QLabel(QStringLiteral("Aperçu recto"), this)),
      _titreVerso(new QLabel(QStringLiteral("Aperçu verso"), this)) {
  _recto->setObjectName(QStringLiteral("apercuRecto"));
  _verso->setObjectName(QStringLiteral("apercuVerso"));
  for (QLabel* t : {_titreRecto, _titreVerso}) {
    police::gras(t);
  }
  setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
}

void ApercusCarte::setFaces(DessinFace recto, DessinFace verso) {
  _recto->setDessin(std::move(recto));
  _verso->setDessin(std::move(verso));
}

namespace {
struct DispositionApercus {
  double largeur;
  bool coteACote;
  QPointF recto, verso;  // top left of each block (title first)
  double hauteur;
};

DispositionApercus disposerApercus(int disponible, double hauteurTitre) {
  DispositionApercus d;
  d.largeur = std::max(1.0, std::min<double>(disponible, ApercusCarte::kLargeurMax));
  const double hFace = d.largeur / cartes::kRatioCarte;
  const double hBloc = hauteurTitre + 6 + hFace;
  // Both tests must hold. At 784 the pair takes 2 x 380 + 24 = 784 and starts at x = 0; at 783 the
  // faces are stacked.
  d.coteACote = disponible >= ApercusCarte::kCoteACote && 2 * d.largeur + 24 <= disponible;
  if (d.coteACote) {
    const double x = (disponible - (2 * d.largeur + 24)) / 2;
    d.recto = {x, 0};
    d.verso = {x + d.largeur + 24, 0};
    d.hauteur = hBloc;
  } else {
    const double x = (disponible - d.largeur) / 2;
    d.recto = {x, 0};
    d.verso = {x, hBloc + 16};
    d.hauteur = 2 * hBloc + 16;
  }
  return d;
}
}  // namespace

int ApercusCarte::heightForWidth(int largeur) const {
  // The extra margins leave room for the face widgets, which extend past their cards by the
  // shadow's margin.
  return int(std::ceil(disposerApercus(largeur, _titreRecto->sizeHint().height()).hauteur)) +
         2 * FaceCarte::kMarge;
}

QSize ApercusCarte::sizeHint() const { return {int(kCoteACote), heightForWidth(int(kCoteACote))}; }

void ApercusCarte::resizeEvent(QResizeEvent*) { disposer(width()); }

void ApercusCarte::disposer(int largeur) {
  const double hTitre = _titreRecto->sizeHint().height();
  const DispositionApercus d = disposerApercus(largeur, hTitre);
  const auto placer = [&](QLabel* titre, FaceCarte* face, QPointF coin) {
    titre->setGeometry(int(coin.x()), int(coin.y()), int(d.largeur), int(hTitre));
    face->setLargeurFace(d.largeur);
    // The face widget starts one margin before its card; taking that margin off aligns the card
    // itself, not its shadow, with the title.
    face->move(int(std::round(coin.x())) - FaceCarte::kMarge,
               int(std::round(coin.y() + hTitre + 6)) - FaceCarte::kMarge);
  };
  placer(_titreRecto, _recto, d.recto);
  placer(_titreVerso, _verso, d.verso);
}

// rectFace is in the face widget's own coordinates; adding the widget's position brings it into
// this one's.
QRectF ApercusCarte::rectRecto() const { return _recto->rectFace().translated(_recto->pos()); }
QRectF ApercusCarte::rectVerso() const { return _verso->rectFace().translated(_verso->pos()); }
