#pragma once

#include <QRectF>
#include <QString>
#include <functional>

class QPainter;
struct DessinCode;

// What the card faces and the template faces draw alike.
namespace dessinsCarte {
// The QR symbol of the last number asked, kept for the repaints of a card; null when it cannot be drawn.
const DessinCode* qrDernier(const QString& code);
// The logo's white disc, `remplir` drawing the picture clipped to it.
void disqueLogo(QPainter& p, const QRectF& disque, const std::function<void()>& remplir);
}  // namespace dessinsCarte
