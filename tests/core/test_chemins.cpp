#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QTemporaryDir>
#include <optional>

#include "core/chemins.h"
#include "core/copie_travail.h"

namespace {
// The runtime folder of the test, as a session would give it (the owner's only); the previous one
// comes back at the end.
class RuntimeEssai {
 public:
  RuntimeEssai() : _avant(qEnvironmentVariableIsSet("XDG_RUNTIME_DIR")), _valeur(qgetenv("XDG_RUNTIME_DIR")) {
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(_d.path()));
  }
  ~RuntimeEssai() {
    if (_avant)
      qputenv("XDG_RUNTIME_DIR", _valeur);
    else
      qunsetenv("XDG_RUNTIME_DIR");
  }
  QString documents() const { return _d.filePath(QStringLiteral("meruva-documents")); }

 private:
  QTemporaryDir _d;
  bool _avant;
  QByteArray _valeur;
};

int modeDe(const QString& chemin) {
  struct stat st {};
  return ::lstat(QFile::encodeName(chemin).constData(), &st) == 0 ? int(st.st_mode & 07777) : -1;
}
}  // namespace

// Documents shown on screen go to a folder of the user's own, never to one someone else put first.
TEST(DossierDocumentsEcran, PriveEtJamaisCeluiDUnAutre) {
  {
    RuntimeEssai r;
    EXPECT_EQ(chemins::dossierDocumentsEcran(), r.documents());
    EXPECT_EQ(modeDe(r.documents()), 0700);
  }
  {
    RuntimeEssai r;  // left open by an older version
    ASSERT_EQ(::mkdir(QFile::encodeName(r.documents()).constData(), 0755), 0);
    ASSERT_EQ(::chmod(QFile::encodeName(r.documents()).constData(), 0755), 0);
    EXPECT_EQ(chemins::dossierDocumentsEcran(), r.documents());
    EXPECT_EQ(modeDe(r.documents()), 0700);
  }
  {
    RuntimeEssai r;  // a link to a folder open to all
    QTemporaryDir ailleurs;
    ASSERT_EQ(::chmod(QFile::encodeName(ailleurs.path()).constData(), 0777), 0);
    ASSERT_TRUE(QFile::link(ailleurs.path(), r.documents()));
    EXPECT_EQ(chemins::dossierDocumentsEcran(), QString());
    EXPECT_EQ(modeDe(ailleurs.path()), 0777);
  }
  {
    RuntimeEssai r;  // a file of that name
    QFile f(r.documents());
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    EXPECT_EQ(chemins::dossierDocumentsEcran(), QString());
  }
  if (::geteuid() == 0) {
    RuntimeEssai r;  // another user's folder (only root can make one here)
    ASSERT_EQ(::mkdir(QFile::encodeName(r.documents()).constData(), 0700), 0);
    ASSERT_EQ(::chown(QFile::encodeName(r.documents()).constData(), 65534, 65534), 0);
    EXPECT_EQ(chemins::dossierDocumentsEcran(), QString());
  }
}

// Working copies asked together never share a file, are the owner's only, go to the user's private
// documents folder and never to the temporary folder every user shares, and a copy that cannot be
// written leaves nothing behind.
TEST(CopieTravail, UniquesPriveesEtRienEnCasDEchec) {
  QTemporaryDir tmp;
  const QByteArray tmpAvant = qgetenv("TMPDIR");
  qputenv("TMPDIR", QFile::encodeName(tmp.path()));
  std::optional<RuntimeEssai> r(std::in_place);
  const QString prive = r->documents();
  QStringList chemins;
  for (int i = 0; i < 5; ++i)
    chemins << copieTravail::ecrire(QByteArray("%PDF-") + QByteArray::number(i), "rapport");
  for (int i = 0; i < 5; ++i) {
    ASSERT_FALSE(chemins[i].isEmpty());
    EXPECT_EQ(QFileInfo(chemins[i]).dir().absolutePath(), QDir(prive).absolutePath());
    EXPECT_TRUE(QFileInfo(chemins[i]).fileName().startsWith(QStringLiteral("rapport_")));
    EXPECT_TRUE(chemins[i].endsWith(QStringLiteral(".pdf")));
    EXPECT_EQ(modeDe(chemins[i]), 0600);
    QFile f(chemins[i]);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("%PDF-") + QByteArray::number(i));
  }
  EXPECT_EQ(modeDe(prive), 0700);
  EXPECT_EQ(QSet<QString>(chemins.begin(), chemins.end()).size(), 5);
  EXPECT_TRUE(copieTravail::ecrire({}, "vide").isEmpty());
  EXPECT_EQ(copieTravail::ecrire("x", "../hors", "txt").section(QLatin1Char('/'), 0, -2),
            QDir(prive).absolutePath());

  // A fixed name: the later copy replaces the earlier one, and a link under that name is replaced,
  // never written through.
  const QString fixe = copieTravail::ecrireSous("un", "rapport_caisse.pdf");
  ASSERT_EQ(fixe, QDir(prive).filePath(QStringLiteral("rapport_caisse.pdf")));
  EXPECT_EQ(copieTravail::ecrireSous("deux", "rapport_caisse.pdf"), fixe);
  QFile lu(fixe);
  ASSERT_TRUE(lu.open(QIODevice::ReadOnly));
  EXPECT_EQ(lu.readAll(), QByteArray("deux"));
  EXPECT_EQ(modeDe(fixe), 0600);
  const QString victime = tmp.filePath(QStringLiteral("victime.txt"));
  QFile v(victime);
  ASSERT_TRUE(v.open(QIODevice::WriteOnly));
  v.write("intact");
  v.close();
  ASSERT_TRUE(QFile::link(victime, QDir(prive).filePath(QStringLiteral("piege.pdf"))));
  EXPECT_FALSE(copieTravail::ecrireSous("x", "piege.pdf").isEmpty());
  ASSERT_TRUE(v.open(QIODevice::ReadOnly));
  EXPECT_EQ(v.readAll(), QByteArray("intact"));
  EXPECT_FALSE(QFileInfo(QDir(prive).filePath(QStringLiteral("piege.pdf"))).isSymLink());
  // Nothing went to the shared temporary folder.
  EXPECT_EQ(QDir(tmp.path()).entryList(QDir::Files), QStringList{QStringLiteral("victime.txt")});

  // No private folder to be had (a link planted under its name): no path, no file anywhere.
  r.emplace();
  QTemporaryDir ouvert;
  ASSERT_TRUE(QFile::link(ouvert.path(), r->documents()));
  EXPECT_TRUE(copieTravail::ecrire("x", "rapport").isEmpty());
  EXPECT_TRUE(copieTravail::ecrireSous("x", "rapport.pdf").isEmpty());
  EXPECT_TRUE(QDir(ouvert.path()).entryList(QDir::Files).isEmpty());
  EXPECT_EQ(QDir(tmp.path()).entryList(QDir::Files), QStringList{QStringLiteral("victime.txt")});
  r.reset();
  if (tmpAvant.isEmpty())
    qunsetenv("TMPDIR");
  else
    qputenv("TMPDIR", tmpAvant);
}
