#include "ui/clic_relache.h"

#include <QEvent>
#include <QMouseEvent>
#include <QObject>

namespace {
class GuetteurRelache : public QObject {
 public:
  GuetteurRelache(QObject* parent, std::function<void()> action)
      : QObject(parent), _action(std::move(action)) {}
  bool eventFilter(QObject* o, QEvent* e) override {
    if (e->type() == QEvent::MouseButtonRelease && static_cast<QMouseEvent*>(e)->button() == Qt::LeftButton) {
      _action();
      return true;
    }
    return QObject::eventFilter(o, e);
  }

 private:
  std::function<void()> _action;
};
}  // namespace

namespace clicRelache {
void installer(QObject* carte, std::function<void()> action) {
  carte->installEventFilter(new GuetteurRelache(carte, std::move(action)));
}
}  // namespace clicRelache
