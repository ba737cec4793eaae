#include "ui/icone_theme.h"

#include <QIconEngine>
#include <QPainter>

#include "ui/theme.h"

namespace {
class MoteurIconeTheme : public QIconEngine {
 public:
  MoteurIconeTheme(DessinIcone dessin, std::function<QColor()> couleur)
      : _dessin(std::move(dessin)), _couleur(std::move(couleur)) {}

  void paint(QPainter* p, const QRect& r, QIcon::Mode mode, QIcon::State) override {
    QColor c = _couleur ? _couleur() : theme::texteDiscret();
    if (mode == QIcon::Disabled) c = theme::couleurs().desactive;
    p->save();
    p->setRenderHint(QPainter::Antialiasing);
    p->translate(r.topLeft());
    _dessin(*p, QSizeF(r.size()), c);
    p->restore();
  }
  QPixmap pixmap(const QSize& taille, QIcon::Mode mode, QIcon::State etat) override {
    QPixmap pm(taille);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    paint(&p, QRect(QPoint(0, 0), taille), mode, etat);
    return pm;
  }
  QIconEngine* clone() const override { return new MoteurIconeTheme(_dessin, _couleur); }

 private:
  DessinIcone _dessin;
  std::function<QColor()> _couleur;
};
}  // namespace

QIcon iconeTheme(DessinIcone dessin, std::function<QColor()> couleur) {
  return QIcon(new MoteurIconeTheme(std::move(dessin), std::move(couleur)));
}
