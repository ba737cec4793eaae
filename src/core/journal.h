#pragma once

#include <QString>
#include <functional>

// Console lines are part of the behaviour: the handler prints the bare text, one line per message.
namespace journal {
void installer();
// Every line also goes to the observers (tests capture lines this way). Returns an id for retirer().
int observer(std::function<void(const QString&)> f);
void retirer(int id);
}  // namespace journal
