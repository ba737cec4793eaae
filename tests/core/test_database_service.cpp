#include <sqlite3.h>

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <cstdio>
#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include "core/avis_ecriture.h"
#include "core/connexion_sqlite.h"
#include "core/database_service.h"
#include "core/erreur.h"
#include "core/horloge.h"
#include "core/iu_util.h"
#include "core/migration.h"
#include "core/migration_service.h"
#include "core/preferences_store.h"
#include "core/proprietaires.h"
#include "core/schema/etape_schema.h"
#include "core/travailleur_base.h"
#include "support/fixtures.h"
#include "support/semis_essai.h"

namespace {

// A step that creates one table; counts its runs.
class EtapeTable : public Migration {
 public:
  EtapeTable(int v, QString table, std::shared_ptr<int> compteur = {})
      : _v(v), _table(std::move(table)), _compteur(std::move(compteur)) {}
  int version() const override { return _v; }
  QString description() const override { return QStringLiteral("Étape %1").arg(_v); }
  void upgrade(Executor& db, PreferencesStore&) override {
    if (_compteur) ++*_compteur;
    creerTableSchema(
        db,
        QStringLiteral(
            "(id INTEGER PRIMARY KEY AUTOINCREMENT, nom TEXT, status TEXT, etat TEXT, etat_sync TEXT)"),
        _table);
  }

 private:
  int _v;
  QString _table;
  std::shared_ptr<int> _compteur;
};

class DatabaseServiceTest : public TestDonnees {
 protected:
  void SetUp() override {
    TestDonnees::SetUp();
    compteur = std::make_shared<int>(0);
    auto c = compteur;
    MigrationService::setFabriqueEtapes([c] {
      return MigrationService::ListeEtapes{std::make_shared<EtapeTable>(1, QStringLiteral("ventes"), c),
                                           std::make_shared<EtapeTable>(2, QStringLiteral("parking_tickets")),
                                           std::make_shared<EtapeTable>(3, QStringLiteral("login"))};
    });
    DatabaseService::instance().setNotifieurEcriture([this](const QString& t) { notices << t; });
  }
  std::shared_ptr<int> compteur;
  QStringList notices;
};

TEST_F(DatabaseServiceTest, DeuxAppelantsPartagentUneOuvertureEtUneMigration) {
  auto& db = DatabaseService::instance();
  auto t1 = db.database();
  auto t2 = db.init();
  Executor* a = attendre(std::move(t1));
  Executor* b = attendre(std::move(t2));
  EXPECT_EQ(a, b);
  EXPECT_EQ(*compteur, 1);
  EXPECT_TRUE(QFile::exists(db.cheminFichier()));
  EXPECT_TRUE(db.cheminFichier().endsWith(QStringLiteral("/databases/produits.db")));
  // After close the next table operation opens the file again; the runner runs and finds nothing
  // to do (these three steps stop short of the current version).
  semis(db).insert(QStringLiteral("ventes"), {{QStringLiteral("nom"), QStringLiteral("a")}});
  db.close();
  EXPECT_FALSE(db.estPrete());
  CaptureJournal j;
  EXPECT_EQ(db.query(QStringLiteral("ventes")).size(), 1);
  EXPECT_TRUE(db.estPrete());
  EXPECT_EQ(*compteur, 1);
  EXPECT_EQ(j.compte(QStringLiteral("ℹ️ Migration partielle : base en v3")), 1)
      << j.lignes().join('\n').toStdString();
  db.close();
  CaptureJournal j2;
  attendre(db.database());
  EXPECT_EQ(j2.compte(QStringLiteral("ℹ️ Migration partielle : base en v3")), 1);
}

TEST_F(DatabaseServiceTest, OuvertureEchoueePuisReussie) {
  // A folder in the file's place cannot be opened as a database.
  const QString chemin = DatabaseService::instance().cheminFichier();
  QDir().mkpath(chemin);
  EXPECT_THROW(attendre(DatabaseService::instance().init()), ErreurMeruva);
  EXPECT_FALSE(DatabaseService::instance().estPrete());
  QDir(chemin).removeRecursively();
  EXPECT_NO_THROW(attendre(DatabaseService::instance().init()));
  EXPECT_TRUE(DatabaseService::instance().estPrete());
}

TEST_F(DatabaseServiceTest, UpdateMarqueLaColonneDEtatSelonLeRegistre) {
  ouvrirBase();
  // Owned tables stand here for any table of their kind.
  const proprietaires::PorteeEssai essai;
  auto& db = DatabaseService::instance();
  struct Cas {
    QString table;
    Row valeurs;
    QString colonne;
    QVariant attendu;
  };
  const QList<Cas> cas = {
      {QStringLiteral("ventes"),
       {{QStringLiteral("nom"), QStringLiteral("a")}},
       QStringLiteral("etat"),
       QStringLiteral("no")},
      {QStringLiteral("ventes"),
       {{QStringLiteral("nom"), QStringLiteral("a")}, {QStringLiteral("etat"), QStringLiteral("ok")}},
       QStringLiteral("etat"),
       QStringLiteral("ok")},
      {QStringLiteral("parking_tickets"),
       {{QStringLiteral("nom"), QStringLiteral("a")}},
       QStringLiteral("etat_sync"),
       QStringLiteral("no")},
      {QStringLiteral("parking_tickets"),
       {{QStringLiteral("nom"), QStringLiteral("a")}},
       QStringLiteral("etat"),
       QStringLiteral("metier")},
      {QStringLiteral("login"),
       {{QStringLiteral("nom"), QStringLiteral("a")}},
       QStringLiteral("etat"),
       QStringLiteral("metier")},
  };
  for (const auto& c : cas) {
    db.execute(QStringLiteral("DELETE FROM ") + c.table);
    db.insert(c.table, {{QStringLiteral("nom"), QStringLiteral("x")},
                        {QStringLiteral("etat"), QStringLiteral("metier")},
                        {QStringLiteral("etat_sync"), QStringLiteral("metier")}});
    Row copie = c.valeurs;
    EXPECT_EQ(db.update(c.table, c.valeurs, QStringLiteral("nom = ?"), {QStringLiteral("x")}), 1);
    EXPECT_EQ(copie, c.valeurs) << "la map de l'appelant reste inchangée";
    EXPECT_EQ(db.query(c.table).first().value(c.colonne), c.attendu)
        << c.table.toStdString() << "." << c.colonne.toStdString();
  }
}

TEST_F(DatabaseServiceTest, ColonneInconnueIgnoreeAvecUnSeulAvertissement) {
  ouvrirBase();
  auto& db = DatabaseService::instance();
  CaptureJournal j;
  semis(db).insert(QStringLiteral("ventes"),
                   {{QStringLiteral("nom"), QStringLiteral("a")}, {QStringLiteral("fantome"), 1}});
  semis(db).update(QStringLiteral("ventes"), {{QStringLiteral("fantome"), 2}});
  db.insert(QStringLiteral("login"), {{QStringLiteral("fantome"), 3}});
  EXPECT_EQ(db.query(QStringLiteral("ventes")).size(), 1);
  EXPECT_EQ(j.compte(QStringLiteral(
                "⚠️ [DB] colonne inconnue ignorée : ventes.fantome (schéma local en retard)")),
            1);
  EXPECT_EQ(j.compte(QStringLiteral("login.fantome")), 1);
  // A column added meanwhile is found without a restart.
  semis(db).execute(QStringLiteral("ALTER TABLE ventes ADD COLUMN nouvelle TEXT"));
  semis(db).insert(QStringLiteral("ventes"), {{QStringLiteral("nouvelle"), QStringLiteral("v")}});
  EXPECT_EQ(db.rawQuery(QStringLiteral("SELECT COUNT(*) n FROM ventes WHERE nouvelle = 'v'"))
                .first()
                .value("n")
                .toInt(),
            1);
  // A table that does not exist: values pass unfiltered and the binding's error comes through.
  EXPECT_THROW(db.insert(QStringLiteral("absente"), {{QStringLiteral("a"), 1}}), ErreurMeruva);
}

TEST_F(DatabaseServiceTest, NoticesDEcriture) {
  ouvrirBase();
  // Owned tables stand here for any table.
  const proprietaires::PorteeEssai essai;
  auto& db = DatabaseService::instance();
  QStringList avis;
  QObject ecoute;
  QObject::connect(&AvisEcriture::instance(), &AvisEcriture::ecriture, &ecoute,
                   [&](const QString& t) { avis << t; });
  notices.clear();
  // Each write path names the tables whose rows it changed; a statement that changed none says nothing.
  semis(db).insert(QStringLiteral("ventes"), {{QStringLiteral("nom"), QStringLiteral("a")}});
  db.update(QStringLiteral("login"), {{QStringLiteral("nom"), QStringLiteral("b")}});
  semis(db).rawUpdate(QStringLiteral("UPDATE ventes SET nom = ?"), {QStringLiteral("c")});
  db.execute(QStringLiteral("INSERT INTO login (nom) VALUES ('x')"));
  db.supprimerLignes(QStringLiteral("login"), QStringLiteral("nom = ?"), {QStringLiteral("x")});
  EXPECT_EQ(notices, (QStringList{"ventes", "ventes", "login", "login"}));

  // A transaction tells once committed, each table once, in the order first written.
  notices.clear();
  db.transaction([&](Executor& e) {
    e.insert(QStringLiteral("parking_tickets"), {{QStringLiteral("nom"), QStringLiteral("t")}});
    semis(e).insert(QStringLiteral("ventes"), {{QStringLiteral("nom"), QStringLiteral("t")}});
    dansTransaction(e, [&] { e.rawUpdate(QStringLiteral("UPDATE parking_tickets SET nom = 'u'")); });
    semis(e).insert(QStringLiteral("ventes"), {{QStringLiteral("nom"), QStringLiteral("t2")}});
    EXPECT_TRUE(notices.isEmpty()) << "nothing before the commit";
  });
  EXPECT_EQ(notices, (QStringList{"parking_tickets", "ventes"}));

  // Undone, it says nothing: neither the rolled-back transaction nor a failed statement.
  notices.clear();
  EXPECT_THROW(db.transaction([](Executor& e) {
    semis(e).insert(QStringLiteral("ventes"), {{QStringLiteral("nom"), QStringLiteral("perdu")}});
    throw ErreurMeruva(QStringLiteral("stop"));
  }),
               ErreurMeruva);
  semis(db).execute(
      QStringLiteral("CREATE TRIGGER refus BEFORE INSERT ON login WHEN NEW.nom = 'non' BEGIN "
                     "SELECT RAISE(ABORT, 'refus'); END"));
  semis(db).execute(
      QStringLiteral("CREATE TRIGGER suite AFTER INSERT ON ventes BEGIN INSERT INTO login (nom) "
                     "VALUES (NEW.nom); END"));
  EXPECT_THROW(semis(db).insert(QStringLiteral("ventes"), {{QStringLiteral("nom"), QStringLiteral("non")}}),
               ErreurMeruva);
  EXPECT_TRUE(notices.isEmpty()) << notices.join(' ').toStdString();
  // A trigger's rows are the statement's rows.
  semis(db).insert(QStringLiteral("ventes"), {{QStringLiteral("nom"), QStringLiteral("oui")}});
  EXPECT_EQ(notices, (QStringList{"ventes", "login"}));

  // A worker's connection tells through AvisEcriture, on the UI thread, once its job committed.
  TravailleurBase fil;
  attendre(fil.executer([](ConnexionSqlite& c) {
    const proprietaires::PorteeEssai essaiDuFil;
    dansTransaction(c, [&] { c.insert(QStringLiteral("parking_tickets"), {{QStringLiteral("nom"), "w"}}); });
  }));
  ASSERT_TRUE(attendreQue([&] { return !avis.isEmpty(); }));
  EXPECT_EQ(avis, QStringList{"parking_tickets"});
  TravailleurBase muet(TravailleurBase::Avis::aucun);
  attendre(muet.executer([](ConnexionSqlite& c) {
    semis(c).insert(QStringLiteral("ventes"), {{"nom", "m"}});
  }));
  epuiserEvenements();
  EXPECT_EQ(avis, QStringList{"parking_tickets"}) << "the sync engine's own work";
}

TEST_F(DatabaseServiceTest, TransactionAnnuleeSurErreurEtLot) {
  ouvrirBase();
  auto& db = DatabaseService::instance();
  EXPECT_THROW(db.transaction([](Executor& e) {
    semis(e).insert(QStringLiteral("ventes"), {{QStringLiteral("nom"), QStringLiteral("perdu")}});
    throw ErreurMeruva(QStringLiteral("stop"));
  }),
               ErreurMeruva);
  EXPECT_TRUE(db.query(QStringLiteral("ventes")).isEmpty());
  const qint64 id = db.transaction([](Executor& e) {
    return semis(e).insert(QStringLiteral("ventes"), {{QStringLiteral("nom"), QStringLiteral("garde")}});
  });
  EXPECT_GT(id, 0);
  Lot lot = db.batch();
  lot.insert(QStringLiteral("ventes"), {{QStringLiteral("nom"), QStringLiteral("l1")}});
  lot.rawUpdate(QStringLiteral("UPDATE ventes SET status = '0'"));
  // The batch's statements run at its commit.
  const auto r = [&] {
    const proprietaires::PorteeEssai essai;
    return lot.commit();
  }();
  ASSERT_EQ(r.size(), 2);
  EXPECT_EQ(r.at(1), 2);
  // A table name that is not an identifier never reaches SQL text.
  EXPECT_THROW(db.query(QStringLiteral("ventes; DROP TABLE ventes")), ErreurMeruva);
  const Row piege{{QStringLiteral("nom) VALUES ('x'); --"), 1}};
  EXPECT_THROW(db.transaction([&](Executor& e) { semis(e).insert(QStringLiteral("ventes"), piege); }),
               ErreurMeruva);
  // The service drops it as an unknown column before any SQL is written.
  const int avant = db.query(QStringLiteral("ventes")).size();
  semis(db).insert(QStringLiteral("ventes"), piege);
  EXPECT_EQ(db.query(QStringLiteral("ventes")).size(), avant + 1);
}

#ifdef Q_OS_UNIX
// Whether another process sees this one's read lock on the database file: the lock that keeps a
// second program (a backup, the sqlite3 shell) from taking the file as unused and deleting its
// journal with the writes not yet copied in.
bool verrouVuDUnAutreProcessus(const QString& chemin) {
  const QByteArray c = QFile::encodeName(chemin);
  const pid_t enfant = fork();
  if (enfant == 0) {
    const int fd = ::open(c.constData(), O_RDWR);
    struct flock l {};
    l.l_type = F_WRLCK;
    l.l_whence = SEEK_SET;
    l.l_start = 0x40000000 + 2;  // SQLite's shared range, past its pending and reserved bytes
    l.l_len = 510;
    _exit(fd >= 0 && fcntl(fd, F_GETLK, &l) == 0 && l.l_type != F_UNLCK ? 0 : 1);
  }
  int etat = 0;
  waitpid(enfant, &etat, 0);
  return WIFEXITED(etat) && WEXITSTATUS(etat) == 0;
}

// The check that the file under the open database is still its own reads the header at every
// commit: reading it by opening the file again, then closing it, dropped every lock of the process.
TEST_F(DatabaseServiceTest, LaVerificationDuFichierGardeLesVerrousDeLaBase) {
  ouvrirBase();
  auto& db = DatabaseService::instance();
  db.transaction([](Executor& e) {
    semis(e).insert(QStringLiteral("ventes"), {{QStringLiteral("nom"), QStringLiteral("a")}});
  });
  semis(db).insert(QStringLiteral("ventes"), {{QStringLiteral("nom"), QStringLiteral("b")}});
  EXPECT_TRUE(verrouVuDUnAutreProcessus(db.cheminFichier()));
}
#endif

// Another database moved (a new file) or copied (the same file rewritten) over the open one:
// payments then went on "succeeding" into a file nobody would read again.
TEST_F(DatabaseServiceTest, FichierRemplaceSousLaBaseOuverteArreteLesEcritures) {
  for (const bool copie : {false, true}) {
    SCOPED_TRACE(copie ? "copied over" : "moved over");
    ouvrirBase();
    auto& db = DatabaseService::instance();
    QStringList avis;
    const auto lien = QObject::connect(&db, &DatabaseService::fichierRemplace,
                                       [&](const QString& message) { avis << message; });
    const auto payer = [&db](const QString& nom) {
      db.transaction([&](Executor& e) {
        semis(e).insert(QStringLiteral("ventes"), {{QStringLiteral("nom"), nom}});
        semis(e).rawUpdate(QStringLiteral("UPDATE ventes SET status = '1' WHERE nom = ?"), {nom});
      });
    };
    payer(QStringLiteral("avant"));
    const QString chemin = db.cheminFichier();
    const QString autre = dossier() + QStringLiteral("/autre.db");
    {
      ConnexionSqlite c;
      c.ouvrir(autre);
      semis(c).execute(QStringLiteral("CREATE TABLE ventes (id INTEGER PRIMARY KEY, nom TEXT, status TEXT)"));
    }
    if (copie) {
      QFile source(autre), cible(chemin);
      ASSERT_TRUE(source.open(QIODevice::ReadOnly) && cible.open(QIODevice::WriteOnly | QIODevice::Truncate));
      cible.write(source.readAll());
    } else {
      ASSERT_EQ(std::rename(QFile::encodeName(autre).constData(), QFile::encodeName(chemin).constData()), 0);
    }
    int acceptes = 0;
    for (int i = 0; i < 20; ++i) {
      try {
        payer(QStringLiteral("après %1").arg(i));
        ++acceptes;
      } catch (const ErreurMeruva& e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("a été remplacée ou déplacée"))) << e.what();
      }
    }
    EXPECT_EQ(acceptes, 0);
    EXPECT_THROW(semis(db).rawUpdate(QStringLiteral("UPDATE ventes SET nom = 'x'")), ErreurMeruva);
    EXPECT_THROW(
        semis(db).insert(QStringLiteral("ventes"), {{QStringLiteral("nom"), QStringLiteral("seul")}}),
        ErreurMeruva);
    epuiserEvenements();
    ASSERT_EQ(avis.size(), 1);
    EXPECT_TRUE(avis.first().contains(chemin));
    // The next opening takes what lies there now, and writes again.
    attendre(db.init());
    payer(QStringLiteral("rouverte"));
    EXPECT_EQ(db.rawQuery(QStringLiteral("SELECT nom FROM ventes")).size(), 1);
    QObject::disconnect(lien);
    db.close();
    for (const char* ext : {"", "-wal", "-shm"}) QFile::remove(chemin + QLatin1String(ext));
  }
}

// The swap is seen while the till runs; a crash before any clean close must not leave the old
// journal beside the new file, where the next opening would read one through the other.
TEST_F(DatabaseServiceTest, FichierRemplaceLacheSonJournalDesQuIlEstVu) {
  ouvrirBase();
  auto& db = DatabaseService::instance();
  const QString chemin = db.cheminFichier();
  // Journal frames not yet in the file: what a crash would leave.
  for (int i = 0; i < 50; ++i)
    semis(db).insert(QStringLiteral("ventes"), {{QStringLiteral("nom"), QString::number(i)}});
  ASSERT_GT(QFileInfo(chemin + QStringLiteral("-wal")).size(), 0);
  const QString autre = dossier() + QStringLiteral("/autre.db");
  {
    ConnexionSqlite c;
    c.ouvrir(autre);
    semis(c).execute(QStringLiteral("CREATE TABLE ventes (id INTEGER PRIMARY KEY, nom TEXT, status TEXT)"));
    semis(c).execute(QStringLiteral("INSERT INTO ventes (nom) VALUES ('nouvelle')"));
  }
  ASSERT_EQ(std::rename(QFile::encodeName(autre).constData(), QFile::encodeName(chemin).constData()), 0);
  EXPECT_THROW(
      semis(db).insert(QStringLiteral("ventes"), {{QStringLiteral("nom"), QStringLiteral("refusée")}}),
      ErreurMeruva);
  // No close yet: the state a crash would leave.
  EXPECT_FALSE(QFile::exists(chemin + QStringLiteral("-wal")));
  EXPECT_TRUE(QFile::exists(chemin + QStringLiteral("-wal.remplacee")));
  try {
    db.rawQuery(QStringLiteral("SELECT nom FROM ventes"));
    ADD_FAILURE() << "read through the released connection";
  } catch (const ErreurMeruva& e) {
    EXPECT_TRUE(e.message().contains(QStringLiteral("a été remplacée ou déplacée"))) << e.what();
  }
  {
    ConnexionSqlite apresCrash;
    apresCrash.ouvrir(chemin);
    EXPECT_EQ(apresCrash.rawQuery(QStringLiteral("PRAGMA integrity_check")).first().first().toString(),
              QStringLiteral("ok"));
    const Rows lignes = apresCrash.rawQuery(QStringLiteral("SELECT nom FROM ventes"));
    ASSERT_EQ(lignes.size(), 1);
    EXPECT_EQ(lignes.first().value(QStringLiteral("nom")).toString(), QStringLiteral("nouvelle"));
  }
  epuiserEvenements();
  db.close();
  for (const char* ext : {"", "-wal", "-shm", "-wal.remplacee"}) QFile::remove(chemin + QLatin1String(ext));
}

#ifdef Q_OS_UNIX
// A till and its local-network server each hold connections on the database when the file is swapped:
// the server's writer finds it first and writes its basket lines into the new file. Every other
// connection of the process lets the old file go with it (a reader no longer serves the old file's
// rows), and none sets the new file's live journal aside: the lines answered survive a kill -9.
TEST_F(DatabaseServiceTest, UnRemplacementVuUneFoisGardeLesEcrituresDuNouveauFichierApresUnKill9) {
  const QString chemin = dossier() + QStringLiteral("/poste.db");
  const QString autre = dossier() + QStringLiteral("/nouvelle.db");
  for (const QString& f : {chemin, autre}) {
    ConnexionSqlite c;
    c.ouvrir(f);
    semis(c).execute(QStringLiteral("CREATE TABLE ventes (id INTEGER PRIMARY KEY, nom TEXT)"));
    semis(c).execute(QStringLiteral("INSERT INTO ventes (nom) VALUES (?)"),
                     {f == chemin ? QStringLiteral("ancienne") : QStringLiteral("nouvelle")});
  }
  int tube[2];
  ASSERT_EQ(pipe(tube), 0);
  const pid_t enfant = fork();
  if (enfant == 0) {
    // 0: every step as it should; other codes tell which step went wrong.
    const auto finir = [&](char code) {
      [[maybe_unused]] const auto n = ::write(tube[1], &code, 1);
      for (;;) pause();
    };
    ConnexionSqlite caisse, lecteur, ecrivain;
    for (ConnexionSqlite* c : {&caisse, &lecteur, &ecrivain}) c->ouvrir(chemin);
    for (int i = 0; i < 20; ++i)
      semis(caisse).execute(QStringLiteral("INSERT INTO ventes (nom) VALUES ('caisse')"));
    lecteur.rawQuery(QStringLiteral("SELECT COUNT(*) FROM ventes"));
    if (std::rename(QFile::encodeName(autre).constData(), QFile::encodeName(chemin).constData()) != 0)
      finir(1);
    try {
      semis(ecrivain).execute(QStringLiteral("INSERT INTO ventes (nom) VALUES ('perdue')"));
      finir(2);
    } catch (const ErreurMeruva&) {
    }
    // The server opens the file that lies there now and answers six basket lines.
    ConnexionSqlite nouvelle;
    nouvelle.ouvrir(chemin);
    for (int i = 0; i < 6; ++i)
      semis(nouvelle).execute(QStringLiteral("INSERT INTO ventes (nom) VALUES ('ligne')"));
    // The till's next write, and the server's reader: both on the old file.
    try {
      semis(caisse).execute(QStringLiteral("INSERT INTO ventes (nom) VALUES ('refusee')"));
      finir(3);
    } catch (const ErreurMeruva&) {
    }
    try {
      lecteur.rawQuery(QStringLiteral("SELECT COUNT(*) FROM ventes"));
      finir(4);  // the old file's rows served after the swap was seen
    } catch (const ErreurMeruva&) {
    }
    finir(0);
  }
  close(tube[1]);
  char code = 'x';
  ASSERT_EQ(::read(tube[0], &code, 1), 1);
  close(tube[0]);
  kill(enfant, SIGKILL);
  int etat = 0;
  waitpid(enfant, &etat, 0);
  EXPECT_EQ(int(code), 0);
  ConnexionSqlite apres;
  apres.ouvrir(chemin);
  EXPECT_EQ(apres.rawQuery(QStringLiteral("PRAGMA integrity_check")).first().first().toString(), "ok");
  QStringList noms;
  for (const Row& r : apres.rawQuery(QStringLiteral("SELECT nom FROM ventes ORDER BY id")))
    noms << r.value(QStringLiteral("nom")).toString();
  EXPECT_EQ(noms, QStringList({"nouvelle", "ligne", "ligne", "ligne", "ligne", "ligne", "ligne"}));
}
#endif

TEST(NewIu, FormeDocumentee) {
  horloge::fixer(QDateTime::fromMSecsSinceEpoch(1765000000123));
  const QString a = newIu(QStringLiteral("12"));
  const QString b = newIu(QStringLiteral("12"));
  horloge::reinitialiser();
  static const QRegularExpression forme(QStringLiteral("^ZEV121765000000123[A-Z0-9]{4}$"));
  EXPECT_TRUE(forme.match(a).hasMatch()) << a.toStdString();
  EXPECT_TRUE(forme.match(b).hasMatch());
  EXPECT_EQ(a.left(a.size() - 4), b.left(b.size() - 4));
  EXPECT_TRUE(newIu().startsWith(QStringLiteral("ZEV")));
  // Within one millisecond the device never gives the same identifier twice.
  horloge::fixer(QDateTime::fromMSecsSinceEpoch(1765000000999));
  QSet<QString> memeMs;
  for (int i = 0; i < 20000; ++i) memeMs.insert(newIu(QStringLiteral("7")));
  horloge::reinitialiser();
  EXPECT_EQ(memeMs.size(), 20000);
  // The tail spreads over the whole alphabet.
  QSet<QChar> vus;
  for (int i = 0; i < 400; ++i) vus.insert(newIu().back());
  EXPECT_GT(vus.size(), 30);
}

}  // namespace

namespace {
TEST(ConnexionSqliteTest, SelectEnCacheVoitLaColonneAjoutee) {
  QTemporaryDir d;
  ConnexionSqlite c;
  c.ouvrir(d.filePath(QStringLiteral("t.db")));
  semis(c).execute(QStringLiteral("CREATE TABLE t (a TEXT)"));
  c.execute(QStringLiteral("INSERT INTO t (a) VALUES ('x')"));
  EXPECT_EQ(c.rawQuery(QStringLiteral("SELECT * FROM t")).first().size(), 1);
  semis(c).execute(QStringLiteral("ALTER TABLE t ADD COLUMN b TEXT DEFAULT 'y'"));
  const Row r = c.rawQuery(QStringLiteral("SELECT * FROM t")).first();
  EXPECT_EQ(r.value(QStringLiteral("b")).toString(), QStringLiteral("y"));
}

// A write prepared outside the lock judges for itself whether what it read still holds: another
// connection's commit elsewhere does not stop it, its own check refusing writes nothing; inside a
// transaction both run as they come.
TEST(ConnexionSqliteTest, UneEcriturePrepareeHorsVerrouNeSeFaitQueSurCeQuElleALu) {
  QTemporaryDir d;
  const QString chemin = d.filePath(QStringLiteral("t.db"));
  ConnexionSqlite c, caisse;
  c.ouvrir(chemin);
  caisse.ouvrir(chemin);
  semis(c).execute(QStringLiteral("CREATE TABLE t (a INTEGER)"));
  semis(c).execute(QStringLiteral("CREATE TABLE autre (b INTEGER)"));
  c.execute(QStringLiteral("INSERT INTO t (a) VALUES (1)"));
  const auto somme = [](ConnexionSqlite& x) {
    return x.rawQuery(QStringLiteral("SELECT SUM(a) AS s FROM t")).first().value(QStringLiteral("s")).toInt();
  };
  const struct {
    const char* caisseEcrit;
    bool fait;
  } cas[] = {
      {nullptr, true},
      {"INSERT INTO autre (b) VALUES (7)", true},  // elsewhere: the read still holds
      {"INSERT INTO t (a) VALUES (10)", false},    // what was read moved
  };
  for (const auto& k : cas) {
    SCOPED_TRACE(k.caisseEcrit ? k.caisseEcrit : "rien");
    int lu = 0;
    bool ecrit = false;
    const int avant = somme(caisse);
    const bool fait = c.ecrireApresLecture(
        [&] {
          lu = somme(c);
          if (k.caisseEcrit) caisse.execute(QString::fromLatin1(k.caisseEcrit));
        },
        [&] {
          // The check runs under the lock: the cashier's commit is seen.
          if (somme(c) != lu) return false;
          ecrit = true;
          c.execute(QStringLiteral("INSERT INTO t (a) VALUES (?)"), {lu});
          return true;
        });
    EXPECT_EQ(fait, k.fait);
    EXPECT_EQ(ecrit, k.fait);
    EXPECT_FALSE(c.dansTransaction());
    EXPECT_EQ(somme(caisse), k.fait ? 2 * avant : avant + 10);
  }
  // Inside a caller's transaction the caller holds the lock already.
  c.commencer();
  int n = 0;
  EXPECT_TRUE(c.ecrireApresLecture([&] { ++n; }, [&] { return ++n > 0; }));
  EXPECT_TRUE(c.dansTransaction());
  c.annuler();
  EXPECT_EQ(n, 2);
  // A read or a write that throws leaves no transaction open: the next write takes the lock.
  EXPECT_THROW(c.ecrireApresLecture([] { throw ErreurMeruva(QStringLiteral("x")); }, [] { return true; }),
               ErreurMeruva);
  EXPECT_FALSE(c.dansTransaction());
  EXPECT_THROW(c.ecrireApresLecture([] {},
                                    [&]() -> bool {
                                      c.execute(QStringLiteral("INSERT INTO t (a) VALUES (100)"));
                                      throw ErreurMeruva(QStringLiteral("x"));
                                    }),
               ErreurMeruva);
  EXPECT_FALSE(c.dansTransaction());
  caisse.execute(QStringLiteral("INSERT INTO t (a) VALUES (0)"));
  EXPECT_LT(somme(caisse), 100);
}

// What a user can meet reads in French, extended codes with their family; the program's own
// faults keep SQLite's words for the log.
TEST(ConnexionSqliteTest, ErreursDeLUtilisateurEnFrancaisParUneTraduction) {
  const QList<std::pair<int, const char*>> cas = {
      {SQLITE_FULL, "Espace disque insuffisant"},
      {SQLITE_READONLY, "lecture seule"},
      {SQLITE_READONLY_DBMOVED, "lecture seule"},
      {SQLITE_PERM, "lecture seule"},
      {SQLITE_BUSY, "occupée"},
      {SQLITE_BUSY_SNAPSHOT, "occupée"},
      {SQLITE_LOCKED, "occupée"},
      {SQLITE_IOERR, "Erreur de lecture ou d'écriture du disque"},
      {SQLITE_IOERR_WRITE, "Erreur de lecture ou d'écriture du disque"},
      {SQLITE_IOERR_FSYNC, "Erreur de lecture ou d'écriture du disque"},
      {SQLITE_CORRUPT, "endommagé"},
      {SQLITE_NOTADB, "endommagé"},
      {SQLITE_CANTOPEN, "ne peut pas être ouverte"},
      {SQLITE_ERROR, nullptr},
      {SQLITE_CONSTRAINT_UNIQUE, nullptr},
  };
  for (const auto& [code, mot] : cas) {
    const QString texte = texteErreurSqlite(code, QStringLiteral("/d/produits.db"));
    if (!mot) {
      EXPECT_TRUE(texte.isEmpty()) << code;
      continue;
    }
    EXPECT_TRUE(texte.contains(QString::fromUtf8(mot))) << code << " " << texte.toStdString();
    EXPECT_FALSE(texte.contains(QString::fromUtf8(sqlite3_errstr(code)))) << code;
  }

  // Met for real on each path a write takes: a full disk (the file may not grow) and a file that
  // may only be read.
  QTemporaryDir d;
  ConnexionSqlite c;
  c.ouvrir(d.filePath(QStringLiteral("t.db")));
  semis(c).execute(QStringLiteral("CREATE TABLE t (a BLOB)"));
  const QByteArray gros(64 * 1024, 'x');
  const QList<std::pair<const char*, std::function<void()>>> chemins = {
      {"rawUpdate", [&] { c.rawUpdate(QStringLiteral("INSERT INTO t (a) VALUES (?)"), {gros}); }},
      {"execute", [&] { c.execute(QStringLiteral("INSERT INTO t (a) VALUES (zeroblob(65536))")); }},
      {"insertionEnBloc",
       [&] { c.insertionEnBloc(QStringLiteral("t"), {QStringLiteral("a")})->ajouter({gros}); }},
      {"transaction",
       [&] {
         c.commencer();
         try {
           c.rawUpdate(QStringLiteral("INSERT INTO t (a) VALUES (?)"), {gros});
           c.valider();
         } catch (...) {
           c.annuler();
           throw;
         }
       }},
  };
  for (const auto& [pragma, attendu] : {std::pair{"PRAGMA max_page_count = 8", SQLITE_FULL},
                                        std::pair{"PRAGMA query_only = 1", SQLITE_READONLY}}) {
    c.rawQuery(QString::fromLatin1(pragma));
    for (const auto& [nom, ecrire] : chemins) {
      try {
        ecrire();
        ADD_FAILURE() << nom << " wrote past " << pragma;
      } catch (const ErreurMeruva& e) {
        EXPECT_EQ(e.message(), texteErreurSqlite(attendu, c.chemin())) << nom << " " << pragma;
      }
    }
    c.rawQuery(QStringLiteral("PRAGMA query_only = 0"));
  }
}
}  // namespace
