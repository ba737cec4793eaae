#pragma once

#include <QFrame>
#include <QPointer>
#include <optional>

#include "succursales/version_distante.h"

class QLabel;
class QProgressBar;
class QVBoxLayout;

// The floating update card over the open screens. It follows AppUpdateService's banner state
// (or, for previews and tests, the states handed to `afficher`) and can be dragged out of the way;
// its dragged place lives as long as the card.
class MajBandeauVue : public QFrame {
  Q_OBJECT
 public:
  explicit MajBandeauVue(bool suivreService = true, QWidget* parent = nullptr);

  void afficher(const std::optional<MajBandeau>& b);
  // The card's place in a window of that size; `position` is the dragged top-left corner.
  static QRect placement(QSize fenetre, int hautInset, int basInset, std::optional<QPoint> position,
                         int hauteur);
  std::optional<QPoint> position() const { return _position; }
  void placer();

 protected:
  bool event(QEvent* e) override;
  bool eventFilter(QObject* o, QEvent* e) override;
  void mousePressEvent(QMouseEvent* e) override;
  void mouseMoveEvent(QMouseEvent* e) override;
  void mouseReleaseEvent(QMouseEvent* e) override;

 private:
  void reconstruire(const MajBandeau& b);
  void majProgres(const MajBandeau& b);
  void agir(bool installer);

  std::optional<QPoint> _position;
  std::optional<QPoint> _debutGlisse;
  QPoint _coinDebut;
  std::optional<MajBandeau> _etat;
  QPointer<QWidget> _hote;
  QWidget* _contenu = nullptr;
  QVBoxLayout* _disposition = nullptr;
  QProgressBar* _barre = nullptr;
  QLabel* _message = nullptr;
  QWidget* _rond = nullptr;
};
