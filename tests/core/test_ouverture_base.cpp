// Openings of produits.db that used to go wrong: a file lost or emptied under kept preferences, a
// file that cannot be written, a first migration killed at random points. The child cases run
// this binary again (OuvertureEnfant) with a variable that says what to do.
#include <unistd.h>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QThread>
#include <cstdio>

#include "core/chemins.h"
#include "core/connexion_sqlite.h"
#include "core/database_service.h"
#include "core/erreur.h"
#include "core/journal.h"
#include "core/migration_service.h"
#include "core/preferences_store.h"
#include "core/proprietaires.h"
#include "core/schema/schema_base.h"
#include "core/une_fois_par_base.h"
#include "support/fixtures.h"
#include "support/semis_essai.h"

namespace {

// A child's start is seconds with the sanitizers, many more while the lots of this test and other
// programs start theirs on a loaded machine: the wait ends as soon as it is ready.
constexpr int kDemarrageEnfantOuvertureMs = 180000;

constexpr char kVariableEnfant[] = "MERUVA_OUVERTURE_ENFANT";
constexpr uid_t kPersonne = 65534;

TEST(OuvertureEnfant, Role) {
  const QString role = qEnvironmentVariable(kVariableEnfant);
  if (role.isEmpty()) GTEST_SKIP() << "lancé par OuvertureBase.* seulement";
  if (role == QLatin1String("migrer")) {
    // Each line of the migration a little later, so that its steps last longer than the parent takes to
    // see one: a kill then lands inside them on a fast machine too.
    journal::observer([](const QString&) { QThread::msleep(2); });
    PreferencesStore::instance().ouvrir();
    std::printf("PRET\n");
    std::fflush(stdout);
    attendre(DatabaseService::instance().init());
    return;
  }
  ASSERT_TRUE(role == QLatin1String("lecture_seule") || role == QLatin1String("dossier_lecture_seule"));
  // Root writes any file: take a user that may only read it.
  if (geteuid() == 0) {
    ASSERT_EQ(setgid(kPersonne), 0);
    ASSERT_EQ(setuid(kPersonne), 0);
  }
  try {
    attendre(DatabaseService::instance().init());
    ADD_FAILURE() << "opened without a word";
  } catch (const ErreurMeruva& e) {
    std::printf("ERREUR %s\n", e.what());
    if (role == QLatin1String("lecture_seule")) {
      EXPECT_TRUE(e.message().contains(QStringLiteral("lecture seule"))) << e.what();
    }
  }
  EXPECT_FALSE(DatabaseService::instance().estPrete());
}

class OuvertureBase : public TestDonnees {
 protected:
  void demarrerEnfant(QProcess& enfant, const QString& role) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QString::fromLatin1(kVariableEnfant), role);
    env.insert(QStringLiteral("MERUVA_DONNEES"), dossier());
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    enfant.setProcessEnvironment(env);
    enfant.setProcessChannelMode(QProcess::SeparateChannels);
    enfant.start(QCoreApplication::applicationFilePath(),
                 {QStringLiteral("--gtest_filter=OuvertureEnfant.*"), QStringLiteral("--gtest_brief=1")});
  }

  static QSet<QString> tables(Executor& db) {
    QSet<QString> t;
    for (const Row& r : db.rawQuery(QStringLiteral("SELECT name FROM sqlite_master WHERE type='table'")))
      t.insert(r.value(QStringLiteral("name")).toString());
    return t;
  }

  // integrity_check ok, every base table, the current version in the file and the preference.
  static void verifierBaseSaine() {
    Executor* db = attendre(DatabaseService::instance().database());
    EXPECT_EQ(db->rawQuery(QStringLiteral("PRAGMA integrity_check")).first().first().toString(),
              QStringLiteral("ok"));
    const QSet<QString> presentes = tables(*db);
    for (const auto* groupe : {&tablesBaseBoutique(), &tablesBaseCooperative(), &tablesBaseSecteurs()})
      for (const DefinitionTable& t : *groupe)
        EXPECT_TRUE(presentes.contains(QString::fromUtf8(t.table))) << t.table;
    EXPECT_EQ(MigrationService::lireVersionBase(*db), MigrationService::kVersionCible);
    EXPECT_EQ(PreferencesStore::instance().getInt(QStringLiteral("database_version")),
              MigrationService::kVersionCible);
  }
};

TEST_F(OuvertureBase, FichierPerduOuVideSousDesPreferencesGardees) {
  for (const bool vide : {true, false}) {
    SCOPED_TRACE(vide ? "emptied" : "deleted");
    ouvrirBasePrete();
    PreferencesStore::instance().setInt(QStringLiteral("database_version"), MigrationService::kVersionCible);
    DatabaseService::instance().close();
    const QString chemin = chemins::cheminBase();
    for (const char* ext : {"-wal", "-shm"}) QFile::remove(chemin + QLatin1String(ext));
    if (vide) {
      QFile f(chemin);
      ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    } else {
      ASSERT_TRUE(QFile::remove(chemin));
    }
    ouvrirBase();
    verifierBaseSaine();
    EXPECT_NO_THROW(DatabaseService::instance().query(QStringLiteral("produits")));
    DatabaseService::instance().close();
  }
}

// The schema checks of an opening screen run once per file opened; a file opened again, whether
// replaced or not, is checked again.
TEST_F(OuvertureBase, EtapesUneFoisParBaseOuverte) {
  ouvrirBasePrete();
  EXPECT_TRUE(premiereFoisParBase(QStringLiteral("colonnes")));
  EXPECT_FALSE(premiereFoisParBase(QStringLiteral("colonnes")));
  EXPECT_TRUE(premiereFoisParBase(QStringLiteral("index")));
  DatabaseService::instance().close();
  ouvrirBase();
  EXPECT_TRUE(premiereFoisParBase(QStringLiteral("colonnes")));
  EXPECT_FALSE(premiereFoisParBase(QStringLiteral("colonnes")));
  DatabaseService::instance().close();
}

TEST_F(OuvertureBase, FichierEnLectureSeuleRefuseALOuverture) {
  ouvrirBasePrete();
  DatabaseService::instance().close();
  const QString chemin = chemins::cheminBase();
  const auto lecture = QFileDevice::ReadOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther;
  ASSERT_TRUE(QFile::setPermissions(chemin, lecture));
  if (geteuid() == 0) {
    // The child runs as a user that may enter the folders and write the journal beside the file,
    // but not the file itself.
    const auto ouvert = lecture | QFileDevice::WriteOwner | QFileDevice::ExeOwner | QFileDevice::ExeGroup |
                        QFileDevice::ExeOther;
    ASSERT_TRUE(QFile::setPermissions(dossier(), ouvert));
    ASSERT_EQ(::chown(QFile::encodeName(chemins::dossierBases()).constData(), kPersonne, kPersonne), 0);
  }
  QProcess enfant;
  demarrerEnfant(enfant, QStringLiteral("lecture_seule"));
  ASSERT_TRUE(enfant.waitForFinished(60000));
  const QByteArray sortie = enfant.readAllStandardOutput();
  EXPECT_EQ(enfant.exitCode(), 0) << sortie.toStdString();
  EXPECT_TRUE(sortie.contains("ERREUR ")) << sortie.toStdString();
}

TEST_F(OuvertureBase, DossierEnLectureSeuleOuFichierEtrangerRefusesEnFrancais) {
  ouvrirBasePrete();
  DatabaseService::instance().close();
  const QString chemin = chemins::cheminBase();
  for (const char* ext : {"-wal", "-shm"}) QFile::remove(chemin + QLatin1String(ext));
  // The file may be written, its folder may not: the journal beside it cannot be made.
  const auto lecture = QFileDevice::ReadOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther;
  const auto passage = QFileDevice::ExeOwner | QFileDevice::ExeGroup | QFileDevice::ExeOther;
  ASSERT_TRUE(QFile::setPermissions(chemins::dossierBases(), lecture | passage));
  if (geteuid() == 0) {
    ASSERT_TRUE(QFile::setPermissions(dossier(), lecture | passage | QFileDevice::WriteOwner));
    ASSERT_EQ(::chown(QFile::encodeName(chemin).constData(), kPersonne, kPersonne), 0);
  }
  QProcess enfant;
  demarrerEnfant(enfant, QStringLiteral("dossier_lecture_seule"));
  ASSERT_TRUE(enfant.waitForFinished(60000));
  const QString sortie = QString::fromUtf8(enfant.readAllStandardOutput());
  ASSERT_TRUE(QFile::setPermissions(chemins::dossierBases(), lecture | passage | QFileDevice::WriteOwner));
  EXPECT_EQ(enfant.exitCode(), 0) << sortie.toStdString();
  const QString erreur = sortie.section(QStringLiteral("ERREUR "), 1).section(QLatin1Char('\n'), 0, 0);
  EXPECT_TRUE(erreur.contains(QStringLiteral("droit"))) << sortie.toStdString();
  EXPECT_FALSE(erreur.contains(QStringLiteral("readonly")) || erreur.contains(QStringLiteral("PRAGMA")))
      << erreur.toStdString();

  // A file of another kind under the database's name.
  for (const char* ext : {"", "-wal", "-shm"}) QFile::remove(chemin + QLatin1String(ext));
  {
    QFile f(chemin);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(QByteArray(4096, 'x'));
  }
  try {
    ouvrirBase();
    ADD_FAILURE() << "opened a file that is not a database";
  } catch (const ErreurMeruva& e) {
    EXPECT_EQ(e.message(), QStringLiteral("Le fichier %1 n'est pas une base de données lisible : il est "
                                          "endommagé ou d'un autre type.")
                               .arg(chemin));
  }
}

TEST_F(OuvertureBase, TableDisparueSousSaVersionRecreeeParSesEtapes) {
  ouvrirBasePrete();
  Executor* db = attendre(DatabaseService::instance().database());
  // Each lost table's columns, indexes and triggers, as the schema made them.
  const auto forme = [](Executor& e, const QString& table) {
    QStringList l;
    for (const Row& r : e.rawQuery(QStringLiteral("PRAGMA table_info(") + table + QLatin1Char(')')))
      l << r.value("name").toString() + QLatin1Char(' ') + r.value("type").toString();
    for (const Row& r : e.rawQuery(
             QStringLiteral("SELECT type || ' ' || name FROM sqlite_master WHERE tbl_name = ? AND type <> "
                            "'table' ORDER BY name"),
             {table}))
      l << r.first().toString();
    return l;
  };
  const QStringList perdues = {QStringLiteral("clients"), QStringLiteral("courses_transport")};
  QHash<QString, QStringList> avant;
  for (const QString& t : perdues) avant.insert(t, forme(*db, t));
  db->execute(QStringLiteral("INSERT INTO produits (barcode, produit, qte) VALUES ('111', 'Savon', 4)"));
  PreferencesStore::instance().setBool(QStringLiteral("stock_rebase_requis"), false);
  for (const QString& t : perdues) semis(db).execute(QStringLiteral("DROP TABLE ") + t);
  DatabaseService::instance().close();

  CaptureJournal journal;
  ouvrirBase();
  db = attendre(DatabaseService::instance().database());
  for (const QString& t : perdues) EXPECT_EQ(forme(*db, t), avant.value(t)) << t.toStdString();
  EXPECT_EQ(db->rawQuery(QStringLiteral("SELECT qte FROM produits WHERE barcode = '111'")).first().first(),
            4);
  EXPECT_EQ(PreferencesStore::instance().getBool(QStringLiteral("stock_rebase_requis")), false)
      << "the steps' trial run leaves the device's preferences alone";
  EXPECT_TRUE(journal.contient(
      QStringLiteral("ℹ️ Table(s) absente(s) du schéma v%1 : clients, courses_transport — "
                     "recréée(s) par les étapes v1, v19, v31, v44")
          .arg(MigrationService::kVersionCible)));
  EXPECT_EQ(db->rawQuery(QStringLiteral("PRAGMA integrity_check")).first().first().toString(),
            QStringLiteral("ok"));

  // Whole again: the next start has nothing to do.
  DatabaseService::instance().close();
  CaptureJournal suivant;
  ouvrirBase();
  EXPECT_FALSE(suivant.contient(QStringLiteral("absente(s)")));
  EXPECT_TRUE(suivant.contient(
      QStringLiteral("✅ Base de données déjà à jour (v%1)").arg(MigrationService::kVersionCible)));
}

// Twenty killed migrations in four lots of five, each a test on its own folder, so that the lots (a
// child start is seconds with the sanitizers) run side by side in separate parts.
class OuvertureBaseTuee : public OuvertureBase, public ::testing::WithParamInterface<int> {};

TEST_P(OuvertureBaseTuee, PremiereMigrationTueeAuHasardPuisRepriseSaine) {
  const quint32 graine = QRandomGenerator::global()->generate();
  SCOPED_TRACE(testing::Message() << "lot " << GetParam() << ", graine " << graine);
  QRandomGenerator alea(graine);
  constexpr int kTours = 5;
  int tuees = 0;
  for (int tour = 0; tour < kTours; ++tour) {
    QProcess enfant;
    enfant.setStandardErrorFile(QProcess::nullDevice());
    demarrerEnfant(enfant, QStringLiteral("migrer"));
    ASSERT_TRUE(attendreEnfantPret(enfant, kDemarrageEnfantOuvertureMs) ||
                enfant.state() == QProcess::NotRunning);
    // Some way into a step of what the rounds before left, spread so that each round has steps to cut.
    const QByteArray marque = "📋 Migration v";
    int vue = -1, cible = -1;
    const auto etape = [&] {
      while (enfant.canReadLine()) {
        const QByteArray ligne = enfant.readLine();
        const qsizetype i = ligne.indexOf(marque);
        if (i < 0) continue;
        vue = ligne.mid(i + marque.size()).split(':').first().toInt();
        const int restantes = MigrationService::kVersionCible - vue + 1;
        if (cible < 0) cible = vue + int(alea.bounded(0, qMax(1, restantes / (kTours - tour))));
      }
      return cible >= 0 && vue >= cible;
    };
    if (tuerEnfantA(enfant, etape, int(alea.bounded(0, 5)))) ++tuees;
    ASSERT_TRUE(enfantTermine(enfant, 30000));
  }
  EXPECT_GT(tuees, kTours / 2) << "most runs must be cut short to test anything";

  // The restart: what the children left is read again and the migration ends.
  PreferencesStore::instance().ouvrir();
  verifierBaseSaine();
}

INSTANTIATE_TEST_SUITE_P(Lots, OuvertureBaseTuee, ::testing::Range(0, 4));

}  // namespace
