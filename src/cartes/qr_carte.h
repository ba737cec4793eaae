#pragma once

#include <QString>

struct DessinCode;

namespace qrCarte {
// The QR symbol of the last number asked, kept for the repaints of a card; null when it cannot be drawn.
const DessinCode* dernier(const QString& code);
}  // namespace qrCarte
