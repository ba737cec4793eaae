#pragma once

#include <QDateTime>
#include <QPoint>
#include <QWidget>
#include <optional>

// The pill that floats over the window while a background import runs: the step under way and a
// chronometer, bound to the engine's import progress; the user drags it anywhere on the window.
class ImportProgressBanner : public QWidget {
  Q_OBJECT
 public:
  static constexpr int kLargeur = 230;
  static constexpr int kHauteur = 30;

  // Lives over `fenetre` until destroyed.
  explicit ImportProgressBanner(QWidget* fenetre);
  ~ImportProgressBanner() override;

  static QString _formatChrono(qint64 secondes);
  // What the pill says (empty when nothing is shown).
  QString texte() const;
  qint64 ecoule() const { return _ecoule; }
  // The position rule, for the window's size; insets are those of the platform (none here).
  static QPoint position(const std::optional<QPoint>& glisse, const QSize& fenetre, int hautInset = 0,
                         int basInset = 0);
  void glisser(const QPoint& mouvement);
  void _onProgress();

 protected:
  void paintEvent(QPaintEvent*) override;
  void mousePressEvent(QMouseEvent* e) override;
  void mouseMoveEvent(QMouseEvent* e) override;
  bool eventFilter(QObject* o, QEvent* e) override;

 private:
  void placer();
  void tic();

  std::optional<QPoint> _glisse;
  QPoint _dernier;
  class Minuterie* _minuteur = nullptr;
  std::optional<QDateTime> _debut;
  qint64 _ecoule = 0;
};
