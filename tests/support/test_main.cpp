#include <gtest/gtest.h>
#include <sys/stat.h>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "core/fin_processus.h"
#include "core/journal.h"
#include "support/fixtures.h"
#include "ui/clavier.h"
#include "ui/langue_qt.h"

namespace {
// `--partie=i/n`: this process runs every n-th test from the i-th (from 1), so that CTest runs the parts
// of a long program side by side. An argument rather than gtest's sharding variables: the tests that
// start their own program again would hand those on to the child, which would then skip its test.
bool testMainChoisirPartie(int argc, char** argv) {
  for (int a = 1; a < argc; ++a) {
    int i = 0, n = 0;
    if (std::sscanf(argv[a], "--partie=%d/%d", &i, &n) != 2) continue;
    if (n < 1 || i < 1 || i > n) {
      std::fprintf(stderr, "--partie=i/n attend 1 <= i <= n\n");
      return false;
    }
    std::string filtre;
    int k = 0;
    const auto* ut = ::testing::UnitTest::GetInstance();
    for (int s = 0; s < ut->total_test_suite_count(); ++s) {
      const auto* suite = ut->GetTestSuite(s);
      for (int t = 0; t < suite->total_test_count(); ++t, ++k) {
        if (k % n != i - 1) continue;
        if (!filtre.empty()) filtre += ':';
        filtre += std::string(suite->name()) + '.' + suite->GetTestInfo(t)->name();
      }
    }
    // A part without a test runs nothing rather than everything.
    GTEST_FLAG_SET(filter, filtre.empty() ? std::string("-*") : filtre);
  }
  return true;
}

// Each test program gets its own temporary folder: CTest runs programs side by side, and tests that
// count the files an export leaves in the temporary folder would otherwise count their neighbours'.
std::string testMainDossierTemporaire() {
  const QByteArray parent = qEnvironmentVariableIsEmpty("TMPDIR") ? QByteArray("/tmp") : qgetenv("TMPDIR");
  std::string modele = parent.toStdString() + "/meruva-tests-XXXXXX";
  if (!mkdtemp(modele.data())) return {};
  // Open like /tmp: a child that drops to another user and the print service's filters write there too.
  chmod(modele.c_str(), 01777);
  qputenv("TMPDIR", QByteArray::fromStdString(modele));
  return modele;
}

// The user's documents, downloads and pictures in the program's temporary folder, as the system's
// own user-dirs file names them: the reports and PDFs that tests save would otherwise pile up in the
// real folders. A program that a test starts again keeps its parent's, so that both see one folder.
void testMainDossiersUtilisateur(const std::string& temporaire) {
  if (temporaire.empty() || qEnvironmentVariableIsSet("MERUVA_TESTS_UTILISATEUR")) return;
  const QDir racine(QString::fromStdString(temporaire) + QStringLiteral("/utilisateur"));
  const QString config = racine.filePath(QStringLiteral("config"));
  QFile f(config + QStringLiteral("/user-dirs.dirs"));
  if (!QDir().mkpath(config) || !f.open(QIODevice::WriteOnly)) return;
  for (const auto& [cle, nom] : {std::pair{"DOCUMENTS", "Documents"},
                                 std::pair{"DOWNLOAD", "Telechargements"}, std::pair{"PICTURES", "Images"}}) {
    const QString dossier = racine.filePath(QString::fromLatin1(nom));
    QDir().mkpath(dossier);
    f.write(QByteArray("XDG_") + cle + "_DIR=\"" + QFile::encodeName(dossier) + "\"\n");
  }
  f.close();
  qputenv("XDG_CONFIG_HOME", QFile::encodeName(config));
  qputenv("MERUVA_TESTS_UTILISATEUR", QFile::encodeName(racine.path()));
}

// The account and help servers on a loopback port where nothing listens, unless a run names its own:
// their built-in addresses would send every screen's request to the machine's name server, whose
// silence on a loaded or cut machine holds a request without a time-out for as long as it lasts.
void testMainServeursInjoignables() {
  for (const char* variable : {"MERUVA_SERVEUR", "MERUVA_AIDE"})
    if (qEnvironmentVariableIsEmpty(variable)) qputenv(variable, "http://127.0.0.1:9");
}

// A part of a program ends sooner than the whole program did: what its last tests left under way
// (requests, a sync pass a test set off) is stopped and run to its end.
void testMainFinirRequetes() {
  finProcessus::terminer();
  epuiserEvenements();
}
}  // namespace

int main(int argc, char** argv) {
  // The offscreen platform always; its options (a screen of another size) are kept.
  if (!qEnvironmentVariable("QT_QPA_PLATFORM").startsWith(QLatin1String("offscreen:")))
    qputenv("QT_QPA_PLATFORM", "offscreen");
  const std::string temporaire = testMainDossierTemporaire();
  testMainDossiersUtilisateur(temporaire);
  testMainServeursInjoignables();
  journal::installer();
  QApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("MeruvaTests"));
  clavier::installerRegleMolette();
  langueQt::installerFrancais();
  ::testing::InitGoogleTest(&argc, argv);
  if (!testMainChoisirPartie(argc, argv)) return 2;
  const int resultat = RUN_ALL_TESTS();
  testMainFinirRequetes();
  if (!temporaire.empty()) QDir(QString::fromStdString(temporaire)).removeRecursively();
  return resultat;
}
