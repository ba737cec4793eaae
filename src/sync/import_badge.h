#pragma once

#include <QAbstractButton>
#include <QPoint>
#include <functional>
#include <optional>

class QPainter;
class QVariantAnimation;

// The cloud-download glyph of the initial import, drawn in `zone`.
void dessinerNuageImport(QPainter& p, const QRectF& zone, const QColor& couleur);

// The round button that floats over every page while the branch waits for its initial import: it
// pulses, the user drags it anywhere, and a tap runs the action (the offer).
class ImportBadge : public QAbstractButton {
  Q_OBJECT
 public:
  static constexpr int kTaille = 40;

  // Lives over `fenetre` until destroyed.
  ImportBadge(std::function<void()> action, QWidget* fenetre);

  // Where the badge stands in a window of that size: the dragged place, else 12 from the right and
  // 96 above the bottom inset, always kept inside.
  static QPoint position(const std::optional<QPoint>& glisse, const QSize& fenetre, int hautInset = 0,
                         int basInset = 0);
  void glisser(const QPoint& mouvement);
  double opacite() const;
  bool pulse() const;

 protected:
  void paintEvent(QPaintEvent*) override;
  void mousePressEvent(QMouseEvent* e) override;
  void mouseMoveEvent(QMouseEvent* e) override;
  bool eventFilter(QObject* o, QEvent* e) override;

 private:
  void placer();
  QVariantAnimation* _pulsation;
  std::optional<QPoint> _glisse;
  QPoint _dernier;
  QPoint _appui;
  bool _deplace = false;
};
