/*
 * Draws each icon as strokes in coordinates that are fractions of the side s, so one set of shapes
 * serves any size. recupDessiner only adds the strokes: the caller must first set the pen and an
 * empty brush. iconeRecuperation does so for a fixed colour and renders pixmaps, while
 * champRecuperation hands the same drawing to iconeTheme, which supplies size and colour when it
 * paints.
 */
#include "auth/recuperation_icones.h"

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QVBoxLayout>

#include "ui/disposition.h"
#include "ui/icone_theme.h"
#include "ui/theme.h"

namespace {
// The tail is merged into the rounded body with united, so the outline runs around both and no
// line crosses the bubble where they meet.
void recupBulle(QPainter& p, qreal s) {
  QPainterPath b;
  b.addRoundedRect(QRectF(0.12 * s, 0.16 * s, 0.76 * s, 0.54 * s), 0.12 * s, 0.12 * s);
  QPainterPath queue;
  queue.moveTo(0.3 * s, 0.68 * s);
  queue.lineTo(0.26 * s, 0.88 * s);
  queue.lineTo(0.48 * s, 0.69 * s);
  p.drawPath(b.united(queue));
}

// Points show as round dots because the callers' pens have round caps; with a flat cap they would
// lose that shape.
void recupDessiner(QPainter& p, IconeRecuperation type, qreal s) {
  switch (type) {
    case IconeRecuperation::Email: {
      const QRectF r(0.1 * s, 0.22 * s, 0.8 * s, 0.56 * s);
      p.drawRoundedRect(r, 0.06 * s, 0.06 * s);
      p.drawPolyline(QPolygonF{r.topLeft() + QPointF(0.04 * s, 0.05 * s), QPointF(0.5 * s, 0.52 * s),
                               r.topRight() + QPointF(-0.04 * s, 0.05 * s)});
      break;
    }
    case IconeRecuperation::Sms:
      recupBulle(p, s);
      // The three dots sit at 0.34, 0.50 and 0.66 of the width, centred in the bubble.
      for (int i = 0; i < 3; ++i) p.drawPoint(QPointF((0.34 + 0.16 * i) * s, 0.43 * s));
      break;
    case IconeRecuperation::SmsEchec:
      recupBulle(p, s);
      p.drawLine(QPointF(0.5 * s, 0.28 * s), QPointF(0.5 * s, 0.46 * s));
      p.drawPoint(QPointF(0.5 * s, 0.57 * s));
      break;
    case IconeRecuperation::Support:
      p.drawEllipse(QPointF(0.5 * s, 0.44 * s), 0.17 * s, 0.19 * s);
      // Qt counts arc angles in sixteenths of a degree, anticlockwise from three o'clock, so 0 to
      // 180 * 16 is the upper half of the ellipse.
      p.drawArc(QRectF(0.2 * s, 0.14 * s, 0.6 * s, 0.6 * s), 0, 180 * 16);
      p.drawRoundedRect(QRectF(0.15 * s, 0.4 * s, 0.1 * s, 0.18 * s), 0.03 * s, 0.03 * s);
      p.drawRoundedRect(QRectF(0.75 * s, 0.4 * s, 0.1 * s, 0.18 * s), 0.03 * s, 0.03 * s);
      // From 20 to 160 degrees: the shoulders stop short of the horizontal on both sides. The
      // lower half of the rectangle reaches 1.1 s, but nothing is drawn there.
      p.drawArc(QRectF(0.22 * s, 0.7 * s, 0.56 * s, 0.4 * s), 20 * 16, 140 * 16);
      break;
    case IconeRecuperation::Telephone:
      p.drawRoundedRect(QRectF(0.3 * s, 0.1 * s, 0.4 * s, 0.8 * s), 0.08 * s, 0.08 * s);
      p.drawLine(QPointF(0.44 * s, 0.78 * s), QPointF(0.56 * s, 0.78 * s));
      break;
    case IconeRecuperation::Personne:
      p.drawEllipse(QPointF(0.5 * s, 0.34 * s), 0.16 * s, 0.16 * s);
      p.drawArc(QRectF(0.2 * s, 0.58 * s, 0.6 * s, 0.5 * s), 0, 180 * 16);
      break;
    case IconeRecuperation::Entreprise:
      p.drawRect(QRectF(0.22 * s, 0.18 * s, 0.4 * s, 0.68 * s));
      p.drawRect(QRectF(0.62 * s, 0.42 * s, 0.18 * s, 0.44 * s));
      for (int i = 0; i < 3; ++i)
        p.drawLine(QPointF(0.32 * s, (0.32 + 0.15 * i) * s), QPointF(0.52 * s, (0.32 + 0.15 * i) * s));
      break;
    case IconeRecuperation::Code:
      p.drawRoundedRect(QRectF(0.1 * s, 0.28 * s, 0.8 * s, 0.44 * s), 0.08 * s, 0.08 * s);
      for (int i = 0; i < 3; ++i) p.drawPoint(QPointF((0.3 + 0.2 * i) * s, 0.5 * s));
      break;
    case IconeRecuperation::Envoyer: {
      QPainterPath a;
      a.moveTo(0.12 * s, 0.2 * s);
      a.lineTo(0.88 * s, 0.5 * s);
      a.lineTo(0.12 * s, 0.8 * s);
      a.lineTo(0.24 * s, 0.5 * s);
      a.closeSubpath();
      p.drawPath(a);
      p.drawLine(QPointF(0.24 * s, 0.5 * s), QPointF(0.52 * s, 0.5 * s));
      break;
    }
    case IconeRecuperation::Valider:
      p.drawPolyline(
          QPolygonF{QPointF(0.18 * s, 0.52 * s), QPointF(0.4 * s, 0.74 * s), QPointF(0.82 * s, 0.28 * s)});
      break;
    case IconeRecuperation::Info:
      p.drawEllipse(QPointF(0.5 * s, 0.5 * s), 0.38 * s, 0.38 * s);
      p.drawLine(QPointF(0.5 * s, 0.46 * s), QPointF(0.5 * s, 0.68 * s));
      p.drawPoint(QPointF(0.5 * s, 0.33 * s));
      break;
  }
}
}  // namespace

QIcon iconeRecuperation(IconeRecuperation type, const QColor& couleur, int taille) {
  QIcon icone;
  // One pixmap per pixel density lets the icon stay sharp on high-density screens. For a size of
  // 20 they measure 20 and 40 pixels, yet both are drawn in coordinates from 0 to 20 because the
  // ratio is set before the painter opens.
  for (qreal dpr : {1.0, 2.0}) {
    QPixmap pm(QSize(taille, taille) * dpr);
    pm.setDevicePixelRatio(dpr);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    // The stroke grows with the icon but never gets thinner than 1.6: size 20 gives about 1.82,
    // while size 16 would give 1.45 and is raised to 1.6.
    QPen pen(couleur, qMax(1.6, taille / 11.0), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    recupDessiner(p, type, taille);
    // Painting must end before the pixmap is handed to the icon.
    p.end();
    icone.addPixmap(pm);
  }
  return icone;
}

QLineEdit* champRecuperation(QWidget* parent, const QString& libelle, IconeRecuperation icone,
                             const QString& aide) {
  auto* bloc = new QWidget(parent);
  auto* col = disposition::colonne(bloc, {}, 5);
  auto* etiquette = new QLabel(libelle, bloc);
  QFont f = etiquette->font();
  f.setWeight(QFont::DemiBold);
  etiquette->setFont(f);
  col->addWidget(etiquette);
  auto* champ = new QLineEdit(bloc);
  champ->setMinimumHeight(44);
  // The lambda captures the icon type by value, as it can run long after this function has
  // returned.
  champ->addAction(iconeTheme([icone](QPainter& p, const QSizeF& taille, const QColor& couleur) {
                     const qreal s = taille.width();
                     p.setPen(QPen(couleur, qMax(1.6, s / 11.0), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
                     p.setBrush(Qt::NoBrush);
                     recupDessiner(p, icone, s);
                   }),
                   QLineEdit::LeadingPosition);
  champ->setProperty("taille", "grand");
  col->addWidget(champ);
  if (!aide.isEmpty()) {
    auto* l = new QLabel(aide, bloc);
    l->setWordWrap(true);
    l->setProperty("role", "petit");
    col->addWidget(l);
  }
  // The block is not placed in any layout here; the caller reaches it through the field's
  // parentWidget().
  return champ;
}
