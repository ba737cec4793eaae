#include "core/iu_util.h"

#include <QRandomGenerator>

#include "core/horloge.h"

namespace {
QString _rand4() {
  static const char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  QString s;
  s.reserve(4);
  for (int i = 0; i < 4; ++i) s += QLatin1Char(kAlphabet[QRandomGenerator::system()->bounded(36)]);
  return s;
}
}  // namespace

QString newIu(const QString& prefix) {
  return QStringLiteral("ZEV") + prefix + QString::number(horloge::epochMs()) + _rand4();
}
