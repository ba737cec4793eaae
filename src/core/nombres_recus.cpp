#include "core/nombres_recus.h"

#include <QJsonValue>
#include <QVariant>

#include "core/lecteur_nombre.h"

namespace nombresRecus {

double exiger(const QJsonValue& v, const QString& champ) {
  return lecteurNombre::exiger(v.toVariant(), champ);
}

double champ(const QVariantMap& ligne, const char* cle) {
  const QString c = QString::fromLatin1(cle);
  return lecteurNombre::exiger(ligne.value(c), c);
}

void exigerLigne(QVariantMap& ligne, const QStringList& cles) {
  for (const QString& c : cles) {
    const auto it = ligne.find(c);
    if (it != ligne.end() && !it->isNull()) *it = lecteurNombre::exiger(*it, c);
  }
}

}  // namespace nombresRecus
