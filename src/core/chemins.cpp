#include "core/chemins.h"

#include <QDir>
#include <QRegularExpression>
#include <QStandardPaths>

namespace chemins {
QString dossierDonnees() {
  const QString env = qEnvironmentVariable("MERUVA_DONNEES");
  QString d = env.isEmpty() ? QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation) : env;
  if (d.isEmpty()) d = QDir::home().filePath(QStringLiteral(".meruva"));
  QDir().mkpath(d);
  return d;
}

QString dossierBases() {
  const QString d = QDir(dossierDonnees()).filePath(QStringLiteral("databases"));
  QDir().mkpath(d);
  return d;
}

QString cheminBase() { return QDir(dossierBases()).filePath(QStringLiteral("produits.db")); }

QString cheminPreferences() { return QDir(dossierDonnees()).filePath(QStringLiteral("preferences.json")); }

QString nomFichierSur(const QString& nom) {
  QString s = nom;
  static const QRegularExpression interdits(QStringLiteral("[/\\\\:*?\"<>|\\x00-\\x1f]"));
  s.replace(interdits, QStringLiteral("_"));
  while (s.contains(QStringLiteral(".."))) s.replace(QStringLiteral(".."), QStringLiteral("."));
  s = s.trimmed();
  if (s.isEmpty() || s == QStringLiteral(".")) s = QStringLiteral("fichier");
  return s;
}
}  // namespace chemins
