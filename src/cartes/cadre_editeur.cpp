/*
 * Builds the modal frame of the card editors and holds what goes with it: the width rules, a
 * scaled face drawing and three line icons. The constructor measures the window once, then stacks
 * the title, a scroll area with both previews and the two buttons. The caller adds its controls to
 * the scrolled column, calls ajusterHauteur once they are there, and awaits attendre for the
 * answer. The buttons only set the dialog's result, which attendre turns into a boolean.
 */
#include "cartes/cadre_editeur.h"

#include <QBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPen>
#include <QPolygonF>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QStyle>
#include <algorithm>
#include <memory>

#include "cartes/faces_carte.h"
#include "core/taches.h"
#include "ui/bouton.h"
#include "ui/dialogue_date.h"
#include "ui/disposition.h"
#include "ui/icone_theme.h"
#include "ui/police.h"

namespace cartes {
// A 560 window gives 520, a 500 one gives 460, which is the narrowest width at which
// facesCoteACote still puts the faces side by side.
double largeurEditeur(double fenetre) { return fenetre >= 560 ? 520.0 : fenetre * 0.92; }

bool facesCoteACote(double largeur) { return largeur >= 460; }

// The painter is scaled rather than the rectangle, so text and strokes shrink with the rest: at
// 210 wide the factor is 210 / 380, about 0.55. The width sets both axes, which keeps the ratio
// and leaves the height of the given rectangle unused.
DessinFace reduire(DessinFace dessin) {
  return [dessin = std::move(dessin)](QPainter& p, const QRectF& r) {
    constexpr double kReference = 380;
    p.save();
    // Moved before scaling, so the offset stays in the caller's units; the other way round it
    // would be shrunk too.
    p.translate(r.topLeft());
    p.scale(r.width() / kReference, r.width() / kReference);
    dessin(p, QRectF(0, 0, kReference, kReference / kRatioCarte));
    p.restore();
  };
}

QIcon iconeReinitialiser() {
  return iconeTheme([](QPainter& p, const QSizeF& t, const QColor& c) {
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(c, t.width() / 10, Qt::SolidLine, Qt::RoundCap));
    const QRectF r(t.width() * 0.2, t.height() * 0.2, t.width() * 0.6, t.height() * 0.6);
    // Qt counts arc angles in sixteenths of a degree, anticlockwise from three o'clock. The arc
    // starts at the top and runs 300 degrees, leaving a gap at the upper right into which the
    // arrow head at its start points.
    p.drawArc(r, 90 * 16, 300 * 16);
    const QPointF bout(r.center().x(), r.top());
    p.drawLine(bout, bout + QPointF(-t.width() * 0.12, -t.height() * 0.1));
    p.drawLine(bout, bout + QPointF(-t.width() * 0.12, t.height() * 0.1));
  });
}

QIcon iconeGalerie() {
  return iconeTheme([](QPainter& p, const QSizeF& t, const QColor& c) {
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(c, t.width() / 12));
    const QRectF r(t.width() * 0.15, t.height() * 0.2, t.width() * 0.7, t.height() * 0.6);
    p.drawRoundedRect(r, 2, 2);
    QPolygonF mont;
    mont << QPointF(r.left() + 2, r.bottom() - 2) << QPointF(r.left() + r.width() * 0.4, r.center().y())
         << QPointF(r.right() - 2, r.bottom() - 2);
    p.drawPolyline(mont);
    p.drawEllipse(QPointF(r.right() - r.width() * 0.25, r.top() + r.height() * 0.3), 1.5, 1.5);
  });
}

QIcon iconeRetirer() {
  return iconeTheme([](QPainter& p, const QSizeF& t, const QColor& c) {
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(c, t.width() / 10, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(t.width() * 0.28, t.height() * 0.28), QPointF(t.width() * 0.72, t.height() * 0.72));
    p.drawLine(QPointF(t.width() * 0.72, t.height() * 0.28), QPointF(t.width() * 0.28, t.height() * 0.72));
  });
}
}  // namespace cartes

// `ecran` must not be null, as its window is read in the initialisers. The window's size is taken
// here once, so resizing it later does not change this dialog's limits.
CadreEditeurCarte::CadreEditeurCarte(QWidget* ecran, const QString& nom, const QString& titre,
                                     const QString& confirmer, const QString& nomConfirmer)
    : QDialog(ecran->window()),
      _largeur(cartes::largeurEditeur(ecran->window()->width())),
      _hautFenetre(ecran->window()->height()) {
  setObjectName(nom);
  setWindowTitle(titre);
  setModal(true);
  auto* l = disposition::colonne(this, {12, 18, 12, 14});
  auto* etiquette = new QLabel(titre, this);
  etiquette->setObjectName(QStringLiteral("titreEditeur"));
  etiquette->setProperty("role", "titre");
  etiquette->setWordWrap(true);
  l->addWidget(etiquette);

  auto* defile = _defile = new QScrollArea(this);
  defile->setObjectName(QStringLiteral("defilementEditeur"));
  // The content follows the width of the viewport, so the horizontal bar can be switched off
  // without hiding a column that fits.
  defile->setWidgetResizable(true);
  defile->setFrameShape(QFrame::NoFrame);
  defile->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  auto* contenu = new QWidget(defile);
  _corps = disposition::colonne(contenu, {}, 6);

  _recto = new FaceCarte(contenu);
  _verso = new FaceCarte(contenu);
  _recto->setObjectName(QStringLiteral("apercuRecto"));
  _verso->setObjectName(QStringLiteral("apercuVerso"));
  for (FaceCarte* f : {_recto, _verso}) f->setLargeurFace(cartes::kLargeurApercuEditeur);
  // The faces' frames carry their shadows' margins, which already part the cards by more than 12.
  const int ecart = std::max(0, 12 - 2 * FaceCarte::kMarge);
  // Each framed preview is 210 + 2 x 10 = 230 wide, so a pair needs exactly the 460 from which
  // they go side by side. Both layouts are handled as a QBoxLayout, which lets the lines below
  // serve the two cases.
  QBoxLayout* faces =
      cartes::facesCoteACote(_largeur) ? static_cast<QBoxLayout*>(new QHBoxLayout) : new QVBoxLayout;
  faces->setSpacing(ecart);
  faces->addStretch(1);
  faces->addWidget(_recto, 0, Qt::AlignCenter);
  faces->addWidget(_verso, 0, Qt::AlignCenter);
  faces->addStretch(1);
  _corps->addLayout(faces);
  defile->setWidget(contenu);
  // The stretch gives spare height to the scroll area alone, so the title and the buttons stay in
  // view while the content scrolls.
  l->addWidget(defile, 1);

  auto* actions = new QHBoxLayout;
  actions->addStretch(1);
  auto* annuler = bouton::simple(QStringLiteral("Annuler"), this, "discret", QStringLiteral("annuler"));
  auto* ok = bouton::simple(confirmer, this, {}, nomConfirmer);
  // Enter confirms the dialog, from a text field as well.
  ok->setDefault(true);
  ok->setStyleSheet(
      QStringLiteral("QPushButton{background:#002060;color:white;border:none;border-radius:6px;"
                     "padding:8px 18px;font-weight:bold}QPushButton:focus{outline:2px solid "
                     "#7fa6ff}"));
  actions->addWidget(annuler);
  actions->addWidget(ok);
  l->addLayout(actions);
  connect(annuler, &QPushButton::clicked, this, &QDialog::reject);
  connect(ok, &QPushButton::clicked, this, &QDialog::accept);

  // The content is the width asked for; the frame and the scroll bar come around it.
  const int barre = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, defile);
  // The 24 is for the side margins of 12. With the width fixed, ajusterHauteur has only the height
  // to set.
  setFixedWidth(int(_largeur) + 24 + barre);
  const int haut = ecran->window()->height();
  // A first height, for a caller that does not fit it to the content. Both bounds stay at 240 or
  // more, so the maximum never falls below the height asked for.
  resize(width(), std::max(240, int(haut * 0.9)));
  setMaximumHeight(std::max(240, haut));
}

// What surrounds the scroll area is the whole layout's hint less the area's own hint; adding the
// real content's height gives the height at which nothing scrolls. The upper bound is raised to
// 240 for a low window, since std::clamp needs its bounds in order: a window of 200 would
// otherwise give 180 as the maximum.
void CadreEditeurCarte::ajusterHauteur() {
  const int contenu = _defile->widget()->sizeHint().height();
  const int autour = layout()->sizeHint().height() - _defile->sizeHint().height();
  resize(width(), std::clamp(contenu + autour + 8, 240, std::max(240, int(_hautFenetre * 0.9))));
}

QLabel* CadreEditeurCarte::titreSection(const QString& texte) {
  auto* t = new QLabel(texte);
  police::gras(t);
  t->setContentsMargins(0, 8, 0, 0);
  // The label is made without a parent; adding it to the column hands it to the scrolled content,
  // which then owns it.
  _corps->addWidget(t);
  return t;
}

QLabel* CadreEditeurCarte::note(const QString& texte) {
  auto* t = new QLabel(texte);
  t->setWordWrap(true);
  t->setProperty("role", "discret");
  _corps->addWidget(t);
  return t;
}

// Taken as a QPointer by value, so it lives in the coroutine and turns null if the dialog is
// destroyed. A dialog already gone counts as a refusal.
QCoro::Task<bool> CadreEditeurCarte::attendre(QPointer<CadreEditeurCarte> d) {
  if (!d) co_return false;
  // Escape and the window's close button end in Rejected, so they give false just as "Annuler"
  // does.
  co_return co_await dialogueDate::attendre(d) == QDialog::Accepted;
}
