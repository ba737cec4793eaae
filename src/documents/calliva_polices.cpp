/*
 * Describes the document fonts and registers their files with Qt on demand. The catalogue maps
 * each label to its family and its file names; `charger` takes one such name and gives the family
 * Qt registered for it. It looks in memory, then in the cache folder, then in the source folder,
 * copying what it finds there into the cache. The shared state sits behind one mutex, which is
 * released during disk reads.
 */
#include "documents/calliva_polices.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFontDatabase>
#include <QHash>
#include <QMutex>
#include <QRawFont>
#include <QSaveFile>
#include <stdexcept>

#include "core/chemins.h"

namespace {
// Builds the file names from one base: "OpenSans" gives "OpenSans-Regular.ttf",
// "OpenSans-Bold.ttf" and so on. A family without italics gets empty names for those two styles,
// and users of the entry must test for that.
calliva::PoliceDef entreePolice(const QString& libelle, const QString& famille, const QString& base,
                                bool italiques, const QString& ext = QStringLiteral(".ttf")) {
  return {libelle,
          famille,
          base + QStringLiteral("-Regular") + ext,
          base + QStringLiteral("-Bold") + ext,
          italiques ? base + QStringLiteral("-Italic") + ext : QString(),
          italiques ? base + QStringLiteral("-BoldItalic") + ext : QString()};
}

// `verrou` guards the other members. An empty `source` means the folder beside the executable.
struct EtatPolices {
  QMutex verrou;
  QString source;
  QHash<QString, QPair<int, QString>> charges;  // file -> (font id, family)
  // Counts the loads that had to go to disk and found the bytes; answers from `charges` do not add
  // to it.
  int lectures = 0;
};

// A local static is built on first use, whichever thread comes first, and does not depend on the
// initialisation order of other globals.
EtatPolices& etatPolices() {
  static EtatPolices e;
  return e;
}

// A file that is missing, cannot be opened or has no content gives the same empty array, which
// `charger` takes as "not here".
QByteArray lireFichierPolice(const QString& chemin) {
  QFile f(chemin);
  if (!f.open(QIODevice::ReadOnly)) return {};
  return f.readAll();
}
}  // namespace

namespace calliva {

// Built once and kept until the program ends, so references to its entries stay valid. The first
// entry doubles as the fallback of `policeDef`, so moving it changes the default font.
const QList<PoliceDef>& catalogue() {
  // Families Debian does not package ship as the npm font packages' WOFF files.
  static const QString kWoff = QStringLiteral(".woff");
  static const QList<PoliceDef> c = {
      entreePolice(QStringLiteral("Arial (Arimo)"), QStringLiteral("Arimo"), QStringLiteral("Arimo"), true),
      entreePolice(QStringLiteral("Times New Roman (Tinos)"), QStringLiteral("Tinos"),
                   QStringLiteral("Tinos"), true),
      entreePolice(QStringLiteral("Calibri (Carlito)"), QStringLiteral("Carlito"), QStringLiteral("Carlito"),
                   true),
      entreePolice(QStringLiteral("Courier New (Cousine)"), QStringLiteral("Cousine"),
                   QStringLiteral("Cousine"), true),
      entreePolice(QStringLiteral("Roboto"), QStringLiteral("Roboto"), QStringLiteral("Roboto"), true),
      entreePolice(QStringLiteral("Open Sans"), QStringLiteral("Open Sans"), QStringLiteral("OpenSans"),
                   true),
      entreePolice(QStringLiteral("Lato"), QStringLiteral("Lato"), QStringLiteral("Lato"), true),
      entreePolice(QStringLiteral("Montserrat"), QStringLiteral("Montserrat"), QStringLiteral("Montserrat"),
                   true, kWoff),
      entreePolice(QStringLiteral("Merriweather"), QStringLiteral("Merriweather"),
                   QStringLiteral("Merriweather"), true, kWoff),
      entreePolice(QStringLiteral("Noto Sans"), QStringLiteral("Noto Sans"), QStringLiteral("NotoSans"),
                   true),
      entreePolice(QStringLiteral("Nunito"), QStringLiteral("Nunito"), QStringLiteral("Nunito"), true, kWoff),
      entreePolice(QStringLiteral("Raleway"), QStringLiteral("Raleway"), QStringLiteral("Raleway"), true,
                   kWoff),
      entreePolice(QStringLiteral("Oswald"), QStringLiteral("Oswald"), QStringLiteral("Oswald"), false,
                   kWoff),
      entreePolice(QStringLiteral("Poppins"), QStringLiteral("Poppins"), QStringLiteral("Poppins"), true,
                   kWoff),
      entreePolice(QStringLiteral("Lora"), QStringLiteral("Lora"), QStringLiteral("Lora"), true, kWoff),
      entreePolice(QStringLiteral("Playfair Display"), QStringLiteral("Playfair Display"),
                   QStringLiteral("PlayfairDisplay"), true, kWoff),
      // Debian ships this family in OpenType form only.
      entreePolice(QStringLiteral("Roboto Slab"), QStringLiteral("Roboto Slab"), QStringLiteral("RobotoSlab"),
                   false, QStringLiteral(".otf")),
      entreePolice(QStringLiteral("Roboto Mono"), QStringLiteral("Roboto Mono"), QStringLiteral("RobotoMono"),
                   true, kWoff),
      entreePolice(QStringLiteral("Source Code Pro"), QStringLiteral("Source Code Pro"),
                   QStringLiteral("SourceCodePro"), true, kWoff),
      entreePolice(QStringLiteral("Ubuntu"), QStringLiteral("Ubuntu"), QStringLiteral("Ubuntu"), true, kWoff),
  };
  return c;
}

// An unknown or empty label gives the first entry, "Arial (Arimo)", so the caller always gets a
// usable definition.
const PoliceDef& policeDef(const QString& libelle) {
  for (const PoliceDef& p : catalogue())
    if (p.libelle == libelle) return p;
  return catalogue().constFirst();
}

// The empty italic names are left out, since `charger` throws on an empty name. With 18 families
// of four styles and two of two, the list has 76 names.
QStringList fichiersCatalogue() {
  QStringList l;
  for (const PoliceDef& p : catalogue()) {
    l << p.normale << p.grasse;
    if (!p.italique.isEmpty()) l << p.italique;
    if (!p.grasseItalique.isEmpty()) l << p.grasseItalique;
  }
  return l;
}

namespace polices {
// Affects later reads from the source folder only: fonts already registered or present in the
// cache are still served from there. An empty string brings back the default folder.
void setDossierSource(const QString& dossier) {
  QMutexLocker l(&etatPolices().verrou);
  etatPolices().source = dossier;
}

// Takes the mutex itself, and QMutex is not recursive by default: calling this while already
// holding the lock would block for ever.
QString dossierSource() {
  QMutexLocker l(&etatPolices().verrou);
  if (!etatPolices().source.isEmpty()) return etatPolices().source;
  return QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("polices"));
}

QString dossierCache() { return QDir(chemins::dossierDonnees()).filePath(QStringLiteral("polices")); }

// Gives the family name as Qt reports it, which is the one to use in a QFont. Throws when the name
// is empty, the file is in neither folder, or its content is not a font.
QString charger(const QString& fichier) {
  EtatPolices& e = etatPolices();
  {
    // The inner block releases the lock before the disk is read, so a slow file does not hold up
    // other threads.
    QMutexLocker l(&e.verrou);
    if (const auto it = e.charges.constFind(fichier); it != e.charges.constEnd()) return it->second;
  }
  if (fichier.isEmpty()) throw std::runtime_error("police absente");
  const QString cache = QDir(dossierCache()).filePath(fichier);
  QByteArray octets = lireFichierPolice(cache);
  if (octets.isEmpty()) {
    octets = lireFichierPolice(QDir(dossierSource()).filePath(fichier));
    if (octets.isEmpty()) throw std::runtime_error(("police absente : " + fichier).toStdString());
    // Checked before the copy is made, so an unreadable source file never enters the cache.
    if (!QRawFont(octets, 12).isValid())
      throw std::runtime_error(("police illisible : " + fichier).toStdString());
    // The cache is a convenience: a font that cannot be kept still serves this run.
    if (QDir().mkpath(dossierCache())) {
      // QSaveFile writes to a temporary file and replaces the target only on `commit`. After a
      // short write, the commit is skipped and the partial file is discarded.
      QSaveFile f(cache);
      if (f.open(QIODevice::WriteOnly) && f.write(octets) == octets.size()) f.commit();
    }
  }
  QMutexLocker l(&e.verrou);
  ++e.lectures;
  // Looked up again because another thread may have registered the same file while the lock was
  // free. Otherwise the font would be registered twice and `insert` would overwrite the first id,
  // which `oublier` could then no longer remove.
  if (const auto it = e.charges.constFind(fichier); it != e.charges.constEnd()) return it->second;
  const int id = QFontDatabase::addApplicationFontFromData(octets);
  const QStringList familles = QFontDatabase::applicationFontFamilies(id);
  // Qt gives -1 for data it rejects. Nothing is stored in that case, so a later call tries again.
  if (id < 0 || familles.isEmpty()) throw std::runtime_error(("police illisible : " + fichier).toStdString());
  e.charges.insert(fichier, {id, familles.constFirst()});
  return familles.constFirst();
}

int lectures() {
  QMutexLocker l(&etatPolices().verrou);
  return etatPolices().lectures;
}

// Unregisters what `charger` added and resets the counter. The source folder setting and the files
// in the cache stay, so the next `charger` reads from disk again.
void oublier() {
  QMutexLocker l(&etatPolices().verrou);
  for (const auto& v : std::as_const(etatPolices().charges)) QFontDatabase::removeApplicationFont(v.first);
  etatPolices().charges.clear();
  etatPolices().lectures = 0;
}
}  // namespace polices

}  // namespace calliva
