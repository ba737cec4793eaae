#include "core/en_texte.h"

#include <QLocale>
#include <QVariant>
#include <cmath>

#include "core/ecrivain_json.h"
#include "core/lecteur_nombre.h"

namespace enTexte {

QString valeur(const QVariant& v) { return v.isNull() ? QString() : v.toString(); }

QString champ(const QVariantMap& ligne, const char* cle) { return valeur(ligne.value(QLatin1String(cle))); }
QString champ(const QVariantMap& ligne, const QString& cle) { return valeur(ligne.value(cle)); }
QString champOu(const QVariantMap& ligne, const char* cle, const QString& defaut) {
  const QString t = champ(ligne, cle);
  return t.isEmpty() ? defaut : t;
}

QString lisible(const QVariant& v) {
  return v.typeId() == QMetaType::Double ? QString::number(v.toDouble(), 'g', 15) : valeur(v);
}
QString lisible(const QVariantMap& ligne, const char* cle, const QString& defaut) {
  const QString t = lisible(ligne.value(QLatin1String(cle)));
  return t.isEmpty() ? defaut : t;
}

QString decimal(double d) {
  if (!std::isfinite(d)) return QStringLiteral("null");
  QString t = QString::number(d, 'f', QLocale::FloatingPointShortest);
  if (!t.contains(QLatin1Char('.'))) t += QStringLiteral(".0");
  return t;
}

QString reel(const QVariant& v, const QString& siNul) {
  if (!v.isValid() || v.isNull()) return siNul;
  if (const auto n = lecteurNombre::valeur(v)) return decimal(*n);
  return v.toString();
}

QString formulaire(const QVariant& v, const QString& siNul) {
  if (!v.isValid() || v.isNull()) return siNul;
  switch (v.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
      return QString::fromUtf8(EcrivainJson().reel(v.toDouble()).texte());
    case QMetaType::Bool:
      return v.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    default:
      return v.toString();
  }
}

}  // namespace enTexte
