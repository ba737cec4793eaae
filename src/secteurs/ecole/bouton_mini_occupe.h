#pragma once

#include <qcoro/qcorotask.h>
#include <functional>

#include "ui/bouton_occupe.h"

// The small action button of the register's rows (`_AsyncMiniButton`): the kit's busy button on a
// coloured fill, white 12-point label. A press runs the action once; presses while it runs do nothing,
// and the button comes back when the action ends, whether it succeeded or failed.
class AsyncMiniButton : public BoutonOccupe {
  Q_OBJECT
 public:
  using Action = std::function<QCoro::Task<>()>;
  AsyncMiniButton(const QString& texte, const QColor& couleur, Action action, int hauteur = 30,
                  int marge = 10, QWidget* parent = nullptr);

 private:
  QCoro::Task<> executer();

  Action _action;
};
