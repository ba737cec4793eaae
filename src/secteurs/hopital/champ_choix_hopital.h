#pragma once

#include <QObject>
#include <functional>

class QLineEdit;

// Opens a picker from a read-only field: a click on it, and with `clavier` Enter or Space too.
// Lives as long as the field.
class ChampChoixHopital : public QObject {
 public:
  ChampChoixHopital(QLineEdit* champ, std::function<void()> action, bool clavier = false);
  // A field that stands for a drop-down list: it shows a chevron, and a click, Enter, Space, Alt+Down
  // or a typed letter opens the picker (typing is never silently dropped).
  static ChampChoixHopital* commeUneListe(QLineEdit* champ, std::function<void()> action);
  bool eventFilter(QObject*, QEvent* e) override;

 private:
  std::function<void()> _action;
  bool _clavier;
  bool _liste = false;
};
