#include "core/motif_like.h"

namespace motifLike {

QString contient(const QString& texte) {
  QString e;
  e.reserve(texte.size() + 2);
  e += QLatin1Char('%');
  for (const QChar c : texte) {
    if (c == QLatin1Char('\\') || c == QLatin1Char('%') || c == QLatin1Char('_')) e += QLatin1Char('\\');
    e += c;
  }
  e += QLatin1Char('%');
  return e;
}

}  // namespace motifLike
