/*
 * Paints one sale as a rounded card and tells the view how tall it is. sizeHint and paint add up
 * the same margins, line heights and gaps on their own, so a change to the layout in one must be
 * made in the other. The texts come from the model at each call, and the delegate keeps nothing
 * but its style.
 */
#include "clients/carte_vente.h"

#include <QPainter>
#include <QPainterPath>
#include <algorithm>

#include "ui/theme.h"

namespace carteVente {
namespace {
constexpr int kMarge = 12, kMargeV = 8, kEcart = 6;

QFont petite(const QFont& base) {
  QFont f = base;
  f.setPixelSize(11);
  return f;
}
}  // namespace
}  // namespace carteVente

CarteVente::CarteVente(QObject* parent, Style style) : QStyledItemDelegate(parent), _style(style) {}

QSize CarteVente::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const {
  const int p = QFontMetrics(carteVente::petite(option.font)).height();
  const bool date = !index.data(DateRole).toString().isEmpty();
  // With a font 16 high and small type 13 high, this gives 16 + 16 + 2 + 13 + 2 + 6 = 55, and 15
  // more when there is a date.
  return {0, 2 * carteVente::kMargeV + QFontMetrics(option.font).height() + 2 + p + (date ? 2 + p : 0) + 2 +
                 carteVente::kEcart};
}

void CarteVente::paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const {
  const theme::Couleurs& c = theme::couleurs();
  p->save();
  p->setRenderHint(QPainter::Antialiasing);
  // The gap between cards is taken from the bottom of the item's own rectangle.
  const QRect carte = option.rect.adjusted(0, 0, 0, -carteVente::kEcart);
  QPainterPath chemin;
  // The half-pixel inset centres the one-pixel outline on whole pixels, which keeps it sharp.
  chemin.addRoundedRect(QRectF(carte).adjusted(0.5, 0.5, -0.5, -0.5), _style.rayon, _style.rayon);
  p->fillPath(chemin, c.surface);
  p->setPen(QPen((option.state & QStyle::State_Selected) ? c.anneau : c.separateur, 1));
  p->drawPath(chemin);
  const QRect dedans =
      carte.adjusted(carteVente::kMarge, carteVente::kMargeV, -carteVente::kMarge, -carteVente::kMargeV);
  QFont fort = option.font;
  fort.setWeight(_style.poidsTotal);
  const QString total = index.data(TotalRole).toString();
  const QFont& policeNom = _style.nomFort ? fort : option.font;
  const QFontMetrics fmn(policeNom), fmf(fort);
  const int largeurTotal = fmf.horizontalAdvance(total);
  // The total is served first and the name gets the rest: 400 inside, a total of 80 and a gap of 8
  // leave 312. With 500 inside, the 412 left are capped at 320.
  int largeurNom = dedans.width() - largeurTotal - _style.ecartNom;
  if (_style.largeurNomMax > 0) largeurNom = std::min(_style.largeurNomMax, largeurNom);
  p->setFont(policeNom);
  p->setPen(c.texte);
  p->drawText(QRect(dedans.left(), dedans.top(), largeurNom, fmn.height()), Qt::AlignLeft | Qt::AlignVCenter,
              fmn.elidedText(index.data().toString(), Qt::ElideRight, largeurNom));
  p->setFont(fort);
  p->setPen(c.succes);
  p->drawText(QRect(dedans.right() - largeurTotal, dedans.top(), largeurTotal + 1, fmn.height()),
              Qt::AlignRight | Qt::AlignVCenter, total);
  const QFont fp = carteVente::petite(option.font);
  const int hp = QFontMetrics(fp).height();
  p->setFont(fp);
  p->setPen(c.discret);
  int y = dedans.top() + fmn.height() + 2;
  for (const int role : {int(DetailRole), int(DateRole)}) {
    const QString t = index.data(role).toString();
    // An empty detail takes no height, so the date moves up into its place.
    if (t.isEmpty()) continue;
    p->drawText(QRect(dedans.left(), y, dedans.width(), hp), Qt::AlignLeft | Qt::AlignVCenter, t);
    y += hp + 2;
  }
  p->restore();
}
