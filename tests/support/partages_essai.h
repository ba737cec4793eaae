#pragma once

#include <QList>

#include "ui/partage.h"

// Every share a screen makes is kept in `partages`, as done.
inline void garderPartages(QList<Partage>& partages) {
  partage::setAction([&partages](const Partage& p) {
    partages << p;
    return true;
  });
}
