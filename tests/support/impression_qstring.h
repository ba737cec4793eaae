#pragma once

#include <QString>
#include <ostream>

// Readable texts in failure messages; every test file sees it first (forced include).
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }
