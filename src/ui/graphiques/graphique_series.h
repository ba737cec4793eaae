#pragma once

#include <QColor>
#include <QList>
#include <QPointF>
#include <QRectF>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <functional>

class QPainter;
class QVariantAnimation;

// Charts of series over labelled x positions (months), as lines or grouped bars, with a compact
// left axis and a bottom axis; painted the same on a widget and into a PDF.
namespace graphiques {

// The twelve series colours; series i takes colour i modulo 12.
QColor couleurPalette(int i);
// Compact axis numbers: 950, 1,2K, 3,5M, 2B.
QString compact(double v);

struct Serie {
  QString code;
  QColor couleur;
  QList<double> valeurs;  // one per x position
};

enum class TypeTrace { Courbe = 0, Ligne = 1, Aire = 2, Barres = 3, Pointille = 4 };

struct DonneesSeries {
  QList<Serie> series;
  QStringList etiquettesX;
  TypeTrace type = TypeTrace::Aire;
};

inline constexpr double kReserveGauche = 42;
inline constexpr double kReserveBas = 28;

// Where the plot lies inside `cadre`, and its value range.
struct EchelleSeries {
  QRectF zone;
  double min = 0;
  double max = 1;
  double pas = 1;
  double y(double v) const { return zone.bottom() - (v - min) / (max - min) * zone.height(); }
};
EchelleSeries echelle(const QRectF& cadre, const DonneesSeries& d);

// The bar of series s at position x, or the point of a line.
QRectF barre(const EchelleSeries& e, const DonneesSeries& d, int s, int x);
QPointF point(const EchelleSeries& e, const DonneesSeries& d, int s, int x);

// Grid, frame, axes and series. `sombre` picks the faint grid and the label colour.
void peindreSeries(QPainter& p, const QRectF& cadre, const DonneesSeries& d, bool sombre);

}  // namespace graphiques

// The series chart as a widget: the values glide over 150 ms when they change, and touching a
// point or a bar shows its value.
class GraphiqueSeries : public QWidget {
  Q_OBJECT
 public:
  explicit GraphiqueSeries(QWidget* parent = nullptr);
  void setDonnees(const graphiques::DonneesSeries& d);
  const graphiques::DonneesSeries& donnees() const { return _cible; }
  // How a touched value is written.
  void setFormat(std::function<QString(double)> format) { _format = std::move(format); }
  // The value shown after a touch, empty when none.
  QString infobulle() const { return _infobulle; }

 protected:
  void paintEvent(QPaintEvent*) override;
  void mousePressEvent(QMouseEvent* e) override;
  void mouseMoveEvent(QMouseEvent* e) override;
  void leaveEvent(QEvent*) override;

 private:
  void toucher(const QPointF& pos);
  graphiques::DonneesSeries affichees() const;

  graphiques::DonneesSeries _depart;
  graphiques::DonneesSeries _cible;
  double _avancement = 1;
  QVariantAnimation* _animation;
  std::function<QString(double)> _format;
  QString _infobulle;
  QPointF _ancre;
};
