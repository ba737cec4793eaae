#pragma once

#include <QFrame>
#include <QString>
#include <functional>

class QHBoxLayout;
class QStackedWidget;
class QToolButton;
class QVBoxLayout;
class QWidget;

// The brand bar at the top of a notification screen: back arrow, then the bold title. The screen
// adds its own buttons to `ligne`, then the logo.
struct BarreNotifs {
  QVBoxLayout* racine;
  QFrame* barre;
  QHBoxLayout* ligne;
  QToolButton* retour;
};
BarreNotifs barreNotifs(QWidget* ecran, const QString& nomBarre, const QString& titre);
// The firm's logo at the end of the bar, `hauteur` pixels high.
void logoBarreNotifs(const BarreNotifs& barre, int hauteur);

// A scrolling page of `corps` whose cards stand in a centred column at most `largeurMax` wide.
QVBoxLayout* colonneCentreeNotifs(QStackedWidget* corps, const QString& nom, int largeurMax, int espacement);

// A card a click, Enter or Space acts on.
class CarteActionNotifs : public QFrame {
 public:
  CarteActionNotifs(std::function<void()> action, QWidget* parent);

 protected:
  void mouseReleaseEvent(QMouseEvent*) override;
  void keyPressEvent(QKeyEvent* e) override;

 private:
  std::function<void()> _action;
};
