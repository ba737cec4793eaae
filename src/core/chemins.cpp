/*
 * Works out where the program keeps its data, documents and downloads, and creates most of those
 * folders as they are asked for, so a path getter here can write to the disk. The data paths build
 * on one another: cheminBase goes through dossierBases, then dossierDonnees, and asking for the
 * first makes both folders. Documents and downloads can be redirected through function-local
 * statics that the setters and getters share with no lock, so a redirect belongs before other
 * threads read them.
 */
#include "core/chemins.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStandardPaths>

#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#endif

namespace {
// Made, or kept, the owner's only. The checks are made on the folder opened without following a
// link, so another user's folder or link put there first is never written into.
bool cheminsDossierPriveSur(const QString& d) {
#ifdef Q_OS_UNIX
  const QByteArray c = QFile::encodeName(d);
  // EEXIST is no failure here: the folder may remain from an earlier run, and the checks on the
  // descriptor below judge it.
  if (::mkdir(c.constData(), 0700) != 0 && errno != EEXIST) return false;
  // O_DIRECTORY refuses a plain file. The checks then use this descriptor, not the name, so
  // renaming or swapping the folder meanwhile cannot change what they judge.
  const int fd = ::open(c.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat st {};
  // Mode 0755 gives 0755 & 077 = 055, so fchmod narrows it to 0700; mode 0700 gives 0 and is left
  // as it is.
  const bool sur = ::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::geteuid() &&
                   ((st.st_mode & 077) == 0 || ::fchmod(fd, 0700) == 0);
  ::close(fd);
  return sur;
#else
  return QDir().mkpath(d);
#endif
}
}  // namespace

namespace chemins {
// The data holds the firm's accounts and keys: other users of the machine get no access to it.
void creerDossierPrive(const QString& d) {
  if (QFileInfo::exists(d)) return;
  QDir().mkpath(d);
  QFile::setPermissions(d, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

QString dossierDonnees() {
  const QString env = qEnvironmentVariable("MERUVA_DONNEES");
  QString d = env.isEmpty() ? QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation) : env;
  if (d.isEmpty()) d = QDir::home().filePath(QStringLiteral(".meruva"));
  creerDossierPrive(d);
  return d;
}

QString dossierDocumentsEcran() {
  QString base = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
  if (base.isEmpty()) base = QStandardPaths::writableLocation(QStandardPaths::CacheLocation);
  // The base must exist first: the private folder is made by a mkdir that creates one level only.
  if (base.isEmpty() || !QDir().mkpath(base)) return {};
  const QString d = QDir(base).filePath(QStringLiteral("meruva-documents"));
  return cheminsDossierPriveSur(d) ? d : QString();
}

namespace {
QString& dossierDocumentsForce() {
  static QString d;
  return d;
}
}  // namespace

QString dossierDocuments() {
  if (!dossierDocumentsForce().isEmpty()) return dossierDocumentsForce();
  const QString d = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
  return d.isEmpty() ? QDir::homePath() : d;
}

void setDossierDocuments(const QString& dossier) { dossierDocumentsForce() = dossier; }

namespace {
std::optional<QString>& dossierTelechargementsForce() {
  static std::optional<QString> d;
  return d;
}
}  // namespace

QString dossierTelechargements() {
  // The optional is tested, not its text: a forced empty text is returned as it is.
  if (dossierTelechargementsForce()) return *dossierTelechargementsForce();
  return QStandardPaths::writableLocation(QStandardPaths::DownloadLocation);
}

void setDossierTelechargements(std::optional<QString> dossier) {
  dossierTelechargementsForce() = std::move(dossier);
}

QString dossierDocuments(const QString& sousDossier) {
  const QString d = QDir(dossierDocuments()).filePath(sousDossier);
  return QDir().mkpath(d) ? d : QString();
}

QString dossierBases() {
  const QString d = QDir(dossierDonnees()).filePath(QStringLiteral("databases"));
  creerDossierPrive(d);
  return d;
}

QString cheminBase() { return QDir(dossierBases()).filePath(QStringLiteral("produits.db")); }

QString cheminPreferences() { return QDir(dossierDonnees()).filePath(QStringLiteral("preferences.json")); }

bool creerFichierPrive(const QString& chemin) {
  if (QFileInfo::exists(chemin)) return true;
  QFile f(chemin);
  // NewOnly fails if the file appeared since the test above, and the permissions go in with the
  // creation, leaving no moment when they are wider.
  return f.open(QIODevice::WriteOnly | QIODevice::NewOnly, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

QString nomFichierSur(const QString& nom) {
  QString s = nom;
  static const QRegularExpression interdits(QStringLiteral("[/\\\\:*?\"<>|\\x00-\\x1f]"));
  s.replace(interdits, QStringLiteral("_"));
  while (s.contains(QStringLiteral(".."))) s.replace(QStringLiteral(".."), QStringLiteral("."));
  // Trimmed after the dots are collapsed: " .. " becomes " . ", then ".", which the next line
  // turns into "fichier".
  s = s.trimmed();
  if (s.isEmpty() || s == QStringLiteral(".")) s = QStringLiteral("fichier");
  return s;
}
}  // namespace chemins
