#pragma once

#include <QStringList>

// The professions a member's or subscriber's form offers, in the order they are shown.
namespace professions {
const QStringList& liste();
}  // namespace professions
