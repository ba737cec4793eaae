#pragma once

#include <QObject>
#include <functional>

class QLineEdit;

// Opens a picker from a read-only field: a click on it, and with `clavier` Enter or Space too.
// Lives as long as the field.
class ChampChoixHopital : public QObject {
 public:
  ChampChoixHopital(QLineEdit* champ, std::function<void()> action, bool clavier = false);
  bool eventFilter(QObject*, QEvent* e) override;

 private:
  std::function<void()> _action;
  bool _clavier;
};
