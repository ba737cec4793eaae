#pragma once

#include <QString>
#include <functional>

// Console lines are part of the behaviour: the handler prints the bare text, one line per message.
namespace journal {
void installer();
// Every line also goes to the observers (tests capture lines this way). Returns an id for retirer().
int observer(std::function<void(const QString&)> f);
void retirer(int id);

// While one lives, the lines written by its thread are dropped: work done only to be looked at.
class Silence {
 public:
  Silence();
  ~Silence();
  Silence(const Silence&) = delete;
  Silence& operator=(const Silence&) = delete;
};
}  // namespace journal
