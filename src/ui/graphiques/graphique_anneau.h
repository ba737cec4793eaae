#pragma once

#include <QColor>
#include <QList>
#include <QPointF>
#include <QStringList>
#include <QWidget>

class QPainter;

namespace graphiques {
struct Part {
  double valeur = 0;
  QColor couleur;
};
// The share text of each slice: "42%" from 6 % of the total, empty below.
QStringList etiquettesAnneau(const QList<Part>& parts);
// A ring of slices clockwise from the top, `ecart` apart, each large enough slice with its share
// in small bold white text.
void peindreAnneau(QPainter& p, const QPointF& centre, double rayonExterieur, double rayonInterieur,
                   const QList<Part>& parts, double ecart = 2);
}  // namespace graphiques

// The ring as a widget, centred: outer radius 55 around a hole of 28.
class GraphiqueAnneau : public QWidget {
 public:
  explicit GraphiqueAnneau(QWidget* parent = nullptr);
  void setParts(const QList<graphiques::Part>& parts);
  const QList<graphiques::Part>& parts() const { return _parts; }
  QSize sizeHint() const override { return {120, 120}; }

 protected:
  void paintEvent(QPaintEvent*) override;

 private:
  QList<graphiques::Part> _parts;
};
