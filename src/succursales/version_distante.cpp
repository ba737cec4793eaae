#include "succursales/version_distante.h"

#include "core/lecteur_nombre.h"
#include "core/serveur_client.h"

bool VersionDistante::_bool(const QJsonValue& v) {
  if (v.isBool()) return v.toBool();
  if (v.isDouble()) return v.toDouble() == 1;
  if (v.isString()) {
    const QString t = v.toString();
    return t == QLatin1String("1") || t == QLatin1String("true") || t == QLatin1String("oui");
  }
  return false;
}

VersionDistante VersionDistante::fromJson(const QJsonObject& o) {
  VersionDistante v;
  v.version = serveur::texte(o.value(QStringLiteral("version")));
  v.build = lecteurNombre::entier(o.value(QStringLiteral("build"))).value_or(0);
  v.url = serveur::texte(o.value(QStringLiteral("url")));
  const QString h = serveur::texte(o.value(QStringLiteral("sha256"))).trimmed().toLower();
  if (h.size() == 64) v.sha256 = h;
  v.taille = lecteurNombre::entier(o.value(QStringLiteral("taille"))).value_or(0);
  v.notes = serveur::texte(o.value(QStringLiteral("notes")));
  v.obligatoire = _bool(o.value(QStringLiteral("obligatoire")));
  v.build_min = lecteurNombre::entier(o.value(QStringLiteral("build_min"))).value_or(0);
  v.date = serveur::texte(o.value(QStringLiteral("date")));
  const QJsonValue canal = o.value(QStringLiteral("canal"));
  v.canal = canal.isUndefined() || canal.isNull() ? QStringLiteral("stable") : serveur::texte(canal);
  return v;
}

QString VersionDistante::tailleLisible() const {
  if (taille < 1) return {};
  const double mo = double(taille) / 1048576.0;
  return QString::number(mo, 'f', mo < 10 ? 1 : 0) + QStringLiteral(" Mo");
}
