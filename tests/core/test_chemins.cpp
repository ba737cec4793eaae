#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "core/chemins.h"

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
