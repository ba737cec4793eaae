/*
 * Paints a figure card by hand over QAbstractButton, which brings the click and the keyboard
 * activation. All that is drawn comes from the card copied at construction, so new figures need a
 * new widget. The vertical offsets are constants that fit the fixed height of 90; they change
 * together.
 */
#include "accueil/carte_chiffre.h"

#include <QPainter>
#include <QPainterPath>

CarteChiffre::CarteChiffre(const CarteDashboard& carte, QWidget* parent)
    : QAbstractButton(parent), _carte(carte) {
  setObjectName(QStringLiteral("carte_") + carte.titre);
  setAccessibleName(carte.titre);
  setFocusPolicy(Qt::StrongFocus);
  setCursor(Qt::PointingHandCursor);
  setFixedHeight(90);
  setMinimumWidth(120);
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

QSize CarteChiffre::sizeHint() const { return {200, 90}; }

void CarteChiffre::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const QRectF r = QRectF(rect()).adjusted(1, 1, -1, -1);
  QPainterPath forme;
  forme.addRoundedRect(r, 14, 14);
  p.fillPath(forme, _carte.couleur);
  // The icon's box runs 26 px past the right edge and 32 px past the bottom one; the clip cuts it
  // along the rounded corners.
  p.setClipPath(forme);

  QFont fi = font();
  fi.setPixelSize(76);
  p.setFont(fi);
  p.setPen(QColor(255, 255, 255, 38));
  p.drawText(QRectF(r.right() - 84, r.bottom() - 78, 110, 110), Qt::AlignLeft | Qt::AlignTop,
             QString(_carte.icone));

  const qreal gauche = 14, largeur = r.width() * 0.72;
  QFont ft = font();
  ft.setPixelSize(11);
  ft.setBold(true);
  p.setFont(ft);
  p.setPen(QColor(255, 255, 255, 200));
  const QFontMetrics mt(ft);
  // Text drawn at a point sits on its baseline, so the ascent is added to the wanted top.
  p.drawText(QPointF(gauche, 12 + mt.ascent()),
             mt.elidedText(_carte.titre.toUpper(), Qt::ElideRight, int(largeur)));

  QFont fc = font();
  fc.setPixelSize(16);
  fc.setBold(true);
  p.setFont(fc);
  p.setPen(Qt::white);
  const QFontMetrics mc(fc);
  const QStringList lignes = _carte.chiffre.split(QLatin1Char('\n'));
  qreal y = 32;
  for (int i = 0; i < qMin(2, lignes.size()); ++i) {
    QString l = lignes[i];
    // At most two lines are drawn: "A\nB\nC" shows as "A" then "B …".
    if (i == 1 && lignes.size() > 2) l += QStringLiteral(" …");
    p.drawText(QPointF(gauche, y + mc.ascent()), mc.elidedText(l, Qt::ElideRight, int(largeur)));
    y += mc.height();
  }
  if (!_carte.sousTitre.isEmpty()) {
    QFont fs = font();
    fs.setPixelSize(10);
    p.setFont(fs);
    p.setPen(QColor(255, 255, 255, 200));
    const QFontMetrics ms(fs);
    p.drawText(QPointF(gauche, r.bottom() - 8),
               ms.elidedText(_carte.sousTitre, Qt::ElideRight, int(largeur)));
  }
  if (hasFocus()) {
    p.setClipping(false);
    p.setPen(QPen(Qt::white, 3));
    // Inset by 2 px, the ring takes radius 12 instead of 14 to follow the corner.
    p.drawRoundedRect(r.adjusted(2, 2, -2, -2), 12, 12);
  }
}
