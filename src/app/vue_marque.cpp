/*
 * Paints the logo, the background and the footer directly, with the optional ring as the one child
 * widget. zoneLogo() computes the logo's place from the current size, and both painting and ring
 * placement use it, so they stay aligned.
 */
#include "app/vue_marque.h"

#include <QPainter>

#include "core/horloge.h"
#include "ui/anneau.h"
#include "ui/images.h"
#include "ui/theme.h"

VueMarque::VueMarque(bool avecAnneau, QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("vue_marque"));
  if (avecAnneau) {
    _anneau = new Anneau(26, this);
    _anneau->setObjectName(QStringLiteral("vue_marque_anneau"));
  }
}

int VueMarque::currentYear() { return horloge::maintenant().toLocalTime().date().year(); }

QString VueMarque::ligneAuteur() { return QStringLiteral("© MERUVA ") + QString::number(currentYear()); }

QRect VueMarque::zoneLogo() const {
  // The side is 28% of the shorter dimension, kept within 120 to 240: an 800 x 600 page gives 168,
  // and a 1000 x 900 page gives 240 instead of 252.
  const int cote = qBound(120, qMin(width(), height()) * 28 / 100, 240);
  const QSize s = images::tailleNaturelle(QStringLiteral("assets/images/logomeruva.png"))
                      .scaled(cote, cote, Qt::KeepAspectRatio)
                      .toSize();
  return QRect((width() - s.width()) / 2, (height() - s.height()) / 2 - 30, s.width(), s.height());
}

void VueMarque::resizeEvent(QResizeEvent*) {
  if (_anneau) {
    const QRect z = zoneLogo();
    _anneau->move((width() - _anneau->width()) / 2, z.bottom() + 36);
  }
}

void VueMarque::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.fillRect(rect(), theme::estSombre() ? QColor(0x1C, 0x1C, 0x1E) : QColor(Qt::white));
  const QRect z = zoneLogo();
  const qreal dpr = devicePixelRatioF();
  const QString cle =
      QStringLiteral("%1x%2@%3%4").arg(z.width()).arg(z.height()).arg(dpr).arg(theme::estSombre());
  // The scaled logo is reloaded only when its size, the pixel ratio or the theme changes; other
  // repaints reuse it.
  if (cle != _cleLogo) {
    _logo = images::pixmap(QStringLiteral("assets/images/logomeruva.png"), z.size(), dpr);
    _cleLogo = cle;
  }
  p.drawPixmap(z.topLeft(), _logo);

  QFont f = font();
  f.setPointSizeF(f.pointSizeF() * 0.95);
  p.setFont(f);
  const int h = QFontMetrics(f).height();
  p.setPen(theme::texte());
  // With a height of 600 and h = 16, the lines start at 540 and 560, leaving 4 pixels between them
  // and 24 below.
  p.drawText(QRect(0, height() - 28 - 2 * h, width(), h), Qt::AlignCenter, ligneAuteur());
  p.setPen(theme::texteDiscret());
  p.drawText(QRect(0, height() - 24 - h, width(), h), Qt::AlignCenter,
             QStringLiteral("Gestion d'entreprise, en ligne et hors ligne"));
}
