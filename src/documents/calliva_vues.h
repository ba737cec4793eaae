#pragma once

#include <QDialog>
#include <QImage>
#include <QList>
#include <QPointF>
#include <QRectF>
#include <QWidget>
#include <functional>
#include <optional>

#include "documents/editeur_modele.h"

class QPushButton;
class QToolButton;

// One element as the page view draws it, on a page shown W x H pixels: where its box lies and how
// it paints, the same in the editable and the read-only view.
struct CallivaElementView {
  const calliva::Elem& e;
  double W;
  double H;
  QString familleDefaut;

  QFont font() const;
  QRectF boite() const;    // the element with its margin
  QRectF poignee() const;  // the resize disc over the bottom-right corner
  bool redimensionnable() const { return e.type != QLatin1String("text"); }
  void peindre(QPainter& p, bool cadre) const;
};

// A page of the document with its elements, fitted to the space, zoomed from 1 to 6 and panned up to
// 60 pixels past each edge. Editable: a press selects the element under it, a drag moves it, a drag
// of the selected element's corner disc resizes it (movements in page units).
class CallivaPageCanvas : public QWidget {
  Q_OBJECT
 public:
  struct Rappels {
    std::function<void(int)> selectionner;
    std::function<void(int, double, double)> deplacer;
    std::function<void(int, double, double)> redimensionner;
  };
  CallivaPageCanvas(bool editable, QWidget* parent = nullptr);

  void setDonnees(std::optional<calliva::DocPage> page, QList<calliva::Elem> elems, QList<int> elemsPage,
                  std::optional<int> selection, QString familleDefaut);
  void setRappels(Rappels r) { _rappels = std::move(r); }
  void _zoom(double facteur);
  void ajuster();
  double zoom() const { return _echelle; }
  bool editable() const { return _editable; }
  // The page's box at zoom 1, centred in the view.
  QRectF boitePage() const;
  QSizeF taillePage() const { return boitePage().size(); }
  // Where a point of the page (in page units) lies in the widget, zoom and pan included.
  QPointF versEcran(QPointF unites) const;

 protected:
  void paintEvent(QPaintEvent*) override;
  void resizeEvent(QResizeEvent*) override;
  void mousePressEvent(QMouseEvent* e) override;
  void mouseMoveEvent(QMouseEvent* e) override;
  void mouseReleaseEvent(QMouseEvent* e) override;
  void wheelEvent(QWheelEvent* e) override;

 private:
  QTransform transformation() const;
  void limiterPan();
  void placerBoutons();

  bool _editable;
  std::optional<calliva::DocPage> _page;
  QList<calliva::Elem> _elems;
  QList<int> _elemsPage;
  std::optional<int> _selection;
  QString _familleDefaut;
  QByteArray _clePage;
  QImage _imagePage;
  double _echelle = 1;
  QPointF _pan;
  enum class Geste { aucun, deplacer, redimensionner, panoramique } _geste = Geste::aucun;
  int _cible = -1;
  QPointF _dernier;
  QList<QToolButton*> _boutons;
  Rappels _rappels;
};

// The "Signer" pad: strokes drawn with the mouse, captured at three pixels per point on transparent.
class CallivaSignaturePad : public QDialog {
  Q_OBJECT
 public:
  explicit CallivaSignaturePad(QWidget* parent = nullptr);
  const QList<QList<QPointF>>& traits() const { return _traits; }
  QWidget* zone() const { return _zone; }
  QPushButton* valider() const { return _valider; }
  QPushButton* effacer() const { return _effacer; }
  // The PNG once "Valider" closed the dialog.
  QByteArray resultat() const { return _resultat; }
  // The strokes on a transparent picture `echelle` times the drawing area.
  QImage capturer(double echelle) const;

 protected:
  bool eventFilter(QObject* o, QEvent* e) override;

 private:
  void majBoutons();
  QList<QList<QPointF>> _traits;
  QWidget* _zone;
  QPushButton* _valider;
  QPushButton* _effacer;
  QByteArray _resultat;
};

// The zone dialog: the page picture and the rectangle dragged over it.
class CallivaZoneSelector : public QDialog {
  Q_OBJECT
 public:
  CallivaZoneSelector(const QByteArray& image, double ratio, QWidget* parent = nullptr);
  QWidget* zone() const { return _zone; }
  std::optional<QRectF> resultat() const { return _resultat; }
  QSizeF tailleAffichee() const { return {_W, _H}; }
  void _valider();

 protected:
  bool eventFilter(QObject* o, QEvent* e) override;

 private:
  QImage _image;
  double _ratio;
  QWidget* _zone;
  std::optional<QPointF> _debut;
  std::optional<QPointF> _fin;
  double _W = 0;
  double _H = 0;
  std::optional<QRectF> _resultat;
};
