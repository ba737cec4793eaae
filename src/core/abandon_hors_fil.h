#pragma once

#include <QThreadPool>
#include <memory>
#include <utility>

// Lets go of a large value (a month of rows, a year of clients) on a pool thread: freeing tens of
// thousands of rows as a screen closed held the UI thread for tens of ms. Whoever still shares the
// value keeps it alive; the last reference frees it where it goes.
template <typename T>
void abandonnerHorsFil(T valeur) {
  QThreadPool::globalInstance()->start([v = std::make_shared<T>(std::move(valeur))]() mutable { v.reset(); });
}

// A value several owners share (a task's frame, a callback that keeps it) and whose last owner, wherever
// it lets go, has it freed on a pool thread: unmapping a hundred megabytes of documents takes tens of ms.
template <typename T>
std::shared_ptr<const T> partageLibereHorsFil(T valeur) {
  return std::shared_ptr<const T>(
      new T(std::move(valeur)), [](const T* v) { QThreadPool::globalInstance()->start([v] { delete v; }); });
}
