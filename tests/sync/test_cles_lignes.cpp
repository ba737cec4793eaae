#include <QMap>
#include <QRegularExpression>
#include <memory>

#include "auth/connexion_service.h"
#include "core/taches.h"
#include "serveur_essai/endpoint_utilisateurs_base.h"

#include "core/cle_ligne.h"
#include "core/connexion_sqlite.h"
#include "core/proprietaires.h"
#include "core/registre_sync.h"
#include "core/schema/etape_76.h"
#include "core/serveur_client.h"
#include "deux_postes_cles.h"
#include "support/semis_essai.h"
#include "sync/journal_pull_service.h"
#include "sync/pull_commun.h"
#include "sync/pull_registry.h"
#include "sync/refs_pull_service.h"

namespace {

// A sector each entry of the registry applies to.
QString secteurDe(const FicheSync& s) {
  static const QStringList secteurs{QStringLiteral("VENTE EN GROS ET DETAIL"),
                                    QStringLiteral("RESTAURANT"),
                                    QStringLiteral("ECOLE"),
                                    QStringLiteral("HOPITAL"),
                                    QStringLiteral("SALLE DE SPORT"),
                                    QStringLiteral("PARKING"),
                                    QStringLiteral("COLLECTE DES TAXES / PAIEMENTS"),
                                    QStringLiteral("CHANGE ET MOBILE MONEY"),
                                    QStringLiteral("EPARGNE A LA CARTE"),
                                    QStringLiteral("TRANSPORT ET LOGISTIQUE"),
                                    QStringLiteral("SERVICE ABONNEMENT"),
                                    QStringLiteral("EPARGNE ET CREDIT"),
                                    QStringLiteral("SALON DE COIFFURE MIXTE"),
                                    QStringLiteral("DorvelBank")};
  for (const QString& secteur : secteurs)
    if (s.applicable(secteur)) return secteur;
  return {};
}

bool recuParLesPulls(const QString& table) {
  for (const PullSpec& p : PullRegistry::journalPour(QString()))
    if (p.table == table) return true;
  for (const PullSpec& p : PullRegistry::_references())
    if (p.table == table) return true;
  return false;
}

class ClesDesLignes : public DeuxPostesCles {
 public:
  static QStringList cles(const QString& table) { return clesDe(table); }
  static QStringList clesDe(const QString& table) {
    QStringList l;
    for (const Row& r :
         base().rawQuery(QStringLiteral("SELECT iu FROM ") + table + QStringLiteral(" ORDER BY iu")))
      l << r.value(QStringLiteral("iu")).toString();
    return l;
  }
};

// Every synchronised table, both ways a row is written without a key (the write layer with none given,
// plain SQL with "no"): two keys of their own, and two rows on the firm's other device. The tables go
// by sector, each with the first sector it applies to.
TEST_F(ClesDesLignes, ChaqueTableSynchroniseeDonneDeuxClesEtDeuxLignesSurLAutrePoste) {
  QMap<QString, QList<FicheSync>> parSecteur;
  for (const FicheSync& s : registreSync::specs()) parSecteur[secteurDe(s)] << s;
  QStringList absentes;
  for (auto groupe = parSecteur.cbegin(); groupe != parSecteur.cend(); ++groupe) {
    SCOPED_TRACE(groupe.key().toStdString());
    posteA();
    secteur(groupe.key());
    QHash<QString, QStringList> attendues;
    for (const FicheSync& s : *groupe) {
      SCOPED_TRACE(s.table.toStdString());
      if (!DatabaseService::colonnesDe(ex(), s.table)) {
        absentes << s.table;
        continue;
      }
      auto essai = std::make_unique<proprietaires::PorteeEssai>();
      base().insert(s.table, ligneSansCle(s.table, s.etatCol, 1));
      Row brute = ligneSansCle(s.table, s.etatCol, 2);
      brute.insert(QStringLiteral("iu"), QStringLiteral("no"));
      QStringList cols, marques;
      QVariantList valeurs;
      for (auto it = brute.cbegin(); it != brute.cend(); ++it) {
        cols << it.key();
        marques << QStringLiteral("?");
        valeurs << it.value();
      }
      ex().rawInsert(QStringLiteral("INSERT INTO ") + s.table + QStringLiteral(" (") + cols.join(',') +
                         QStringLiteral(") VALUES (") + marques.join(',') + QLatin1Char(')'),
                     valeurs);
      essai.reset();
      const QStringList a = cles(s.table);
      ASSERT_EQ(a.size(), 2);
      EXPECT_NE(a[0], a[1]);
      for (const QString& cle : a) EXPECT_TRUE(cleLigne::reelle(cle)) << cle.toStdString();
      // Sent by this call or by the pass the write woke, whichever comes first.
      envoyer(s.table);
      attendreRepos();
      EXPECT_EQ(entier(QStringLiteral("SELECT COUNT(*) FROM ") + s.table + QStringLiteral(" WHERE \"") +
                       s.etatCol + QStringLiteral("\" = 'no'")),
                0);
      if (recuParLesPulls(s.table)) attendues.insert(s.table, a);  // the inventories stay on their device
    }
    posteB();
    secteur(groupe.key());
    recevoir();
    for (auto it = attendues.cbegin(); it != attendues.cend(); ++it)
      EXPECT_EQ(cles(it.key()), *it) << it.key().toStdString();
  }
  EXPECT_TRUE(absentes.isEmpty()) << absentes.join(' ').toStdString();
}

// Rows stored before the keys were given: those without one, and all but the first of one firm's rows
// sharing one, get their own and go to the server again; another firm's row under the same key, and
// the rows already keyed, are left alone.
TEST_F(ClesDesLignes, LEtapeDeSchemaDonneUneCleAuxLignesQuiNEnOntPasEnPropre) {
  for (const auto& [client, idm] : {std::pair{"Amani", "M1"},
                                    {"Bahati", "M1"},
                                    {"Chance", "M1"},
                                    {"Dorcas", "M1"},
                                    {"Esther", "M2"},
                                    {"Fiston", "M1"}})
    inserer(QStringLiteral("clients"), {{"client", client}, {"idm", idm}, {"id_suc", "S1"}, {"etat", "ok"}});
  const auto poser = [](const char* client, const char* iu) {
    const proprietaires::PorteeEssai essai;
    base().rawUpdate(QStringLiteral("UPDATE clients SET iu = ? WHERE client = ?"),
                     {QString::fromLatin1(iu), QString::fromLatin1(client)});
  };
  poser("Amani", "C1");
  poser("Bahati", "C1");
  poser("Chance", "no");
  poser("Dorcas", "");
  poser("Esther", "C1");
  poser("Fiston", "C2");
  PreferencesStore& prefs = PreferencesStore::instance();
  etapeSeule(MigrationV76(), ex(), prefs);

  QHash<QString, std::pair<QString, QString>> apres;  // client -> iu, etat
  for (const Row& r : base().rawQuery(QStringLiteral("SELECT client, iu, etat FROM clients")))
    apres.insert(r.value("client").toString(), {r.value("iu").toString(), r.value("etat").toString()});
  EXPECT_EQ(apres.value("Amani"), (std::pair{QStringLiteral("C1"), QStringLiteral("ok")}));
  EXPECT_EQ(apres.value("Esther"), (std::pair{QStringLiteral("C1"), QStringLiteral("ok")}));
  EXPECT_EQ(apres.value("Fiston"), (std::pair{QStringLiteral("C2"), QStringLiteral("ok")}));
  QSet<QString> nouvelles;
  for (const char* client : {"Bahati", "Chance", "Dorcas"}) {
    const auto& [iu, etat] = apres.value(QString::fromLatin1(client));
    EXPECT_TRUE(iu.startsWith(QStringLiteral("ZEV"))) << client << " " << iu.toStdString();
    EXPECT_EQ(etat, QStringLiteral("no")) << client;
    nouvelles.insert(iu);
  }
  EXPECT_EQ(nouvelles.size(), 3);
}

// A reception never writes an older copy over a newer local row: one still to send is kept, and one
// the push acknowledged after the page was asked for (the page may carry the server's copy from before)
// is kept and sent again. A row acknowledged before the page was asked for takes the server's copy.
TEST_F(ClesDesLignes, UneReceptionNeDefaitPasUneEcritureLocalePlusRecente) {
  const auto client = [](const char* iu, const char* nom) {
    return inserer(QStringLiteral("clients"),
                   {{"iu", iu}, {"client", nom}, {"idm", "M1"}, {"id_suc", "S1"}, {"etat", "no"}});
  };
  const qint64 avant = client("C1", "Amani v1");
  const qint64 pendant = client("C2", "Bahati v1");
  const qint64 enAttente = client("C3", "Chance v1");
  envoyer(QStringLiteral("clients"));
  {
    const proprietaires::PorteeEssai essai;
    base().rawUpdate(QStringLiteral("UPDATE clients SET client = 'Amani v2', etat = 'no' WHERE id = ?"),
                     {avant});
  }
  envoyer(QStringLiteral("clients"));
  const quint64 depuis = pull::sequenceAcquittements();  // the page is asked for here
  {
    const proprietaires::PorteeEssai essai;
    base().rawUpdate(QStringLiteral("UPDATE clients SET client = 'Bahati v2', etat = 'no' WHERE id = ?"),
                     {pendant});
  }
  envoyer(QStringLiteral("clients"));
  {
    const proprietaires::PorteeEssai essai;
    base().rawUpdate(QStringLiteral("UPDATE clients SET client = 'Chance v2', etat = 'no' WHERE id = ?"),
                     {enAttente});
  }

  // The page: every row as the server held it when asked, before the last two writes; C1 changed since
  // by another device.
  const QJsonArray page{QJsonObject{{"iu", "C1"}, {"client", "Amani v3"}},
                        QJsonObject{{"iu", "C2"}, {"client", "Bahati v1"}},
                        QJsonObject{{"iu", "C3"}, {"client", "Chance v1"}}};
  PullSpec regleClients;
  for (const PullSpec& p : PullRegistry::_references())
    if (p.table == QLatin1String("clients")) regleClients = p;
  sansAvis([&](Executor& e) {
    return RefsPullService::_appliquer(e, regleClients, {QStringLiteral("iu")}, page, "M1", "S1", nullptr,
                                       depuis);
  });
  const auto ligne = [](qint64 id) {
    const Row r =
        base().rawQuery(QStringLiteral("SELECT client, etat FROM clients WHERE id = ?"), {id}).value(0);
    return r.value("client").toString() + QLatin1Char('/') + r.value("etat").toString();
  };
  EXPECT_EQ(ligne(avant), QStringLiteral("Amani v3/ok"));
  EXPECT_EQ(ligne(pendant), QStringLiteral("Bahati v2/no"));
  EXPECT_EQ(ligne(enAttente), QStringLiteral("Chance v2/no"));
  envoyer(QStringLiteral("clients"));
  EXPECT_EQ(
      serveur::texte(auto_sync_essai::ligne(serveurEssai(), QStringLiteral("clients"), QStringLiteral("C2"))
                         ->value(QStringLiteral("client"))),
      QStringLiteral("Bahati v2"));
}

// The journal pull keeps the same rule: a sale line deleted here and a product's price changed here,
// both acknowledged after the page was asked for, are not undone by that page's older copies; a stock
// movement still to send is kept as well.
TEST_F(ClesDesLignes, UneReceptionDuJournalNeDefaitPasUneEcritureLocalePlusRecente) {
  const Row commun{{"barcode", "111"}, {"produit", "Savon"}, {"idm", "M1"}, {"id_suc", "S1"}, {"etat", "no"}};
  const auto avec = [&](Row r) {
    for (auto it = commun.cbegin(); it != commun.cend(); ++it) r.insert(it.key(), it.value());
    return r;
  };
  const qint64 ligne = inserer(QStringLiteral("ventes"), avec({{"iu", "V1"},
                                                               {"qte", 1.0},
                                                               {"pv", 500.0},
                                                               {"tot_pv", 500.0},
                                                               {"status", "0"},
                                                               {"date_operation", "2024-03-15 09:00:00"}}));
  const qint64 produit =
      inserer(QStringLiteral("produits"), avec({{"iu", "P1"}, {"pv", 500.0}, {"qte", 5.0}}));
  const qint64 mouvement = inserer(QStringLiteral("entre_sorties"), avec({{"iu", "E1"},
                                                                          {"operation", "Entree"},
                                                                          {"qte", 2.0},
                                                                          {"status", "0"},
                                                                          {"date_operation", "2024-03-15"}}));
  for (const char* t : {"ventes", "produits", "entre_sorties"}) envoyer(QLatin1String(t));
  const quint64 depuis = pull::sequenceAcquittements();  // the page is asked for here
  semis(base()).rawUpdate(QStringLiteral("UPDATE ventes SET status = '1', etat = 'no' WHERE id = ?"),
                          {ligne});
  base().rawUpdate(QStringLiteral("UPDATE produits SET pv = 650, etat = 'no' WHERE id = ?"), {produit});
  for (const char* t : {"ventes", "produits"}) envoyer(QLatin1String(t));
  semis(base()).rawUpdate(QStringLiteral("UPDATE entre_sorties SET qte = 3, etat = 'no' WHERE id = ?"),
                          {mouvement});

  const QJsonObject copie{{"barcode", "111"}, {"produit", "Savon"}, {"idm", "M1"}, {"id_suc", "S1"}};
  const auto page = [&](QJsonObject o) {
    for (auto it = copie.begin(); it != copie.end(); ++it) o.insert(it.key(), it.value());
    return QJsonArray{o};
  };
  sansAvis([&](Executor& e) {
    JournalPullService::_appliquerJournal(e, QStringLiteral("ventes"),
                                          page({{"iu", "V1"}, {"qte", 1}, {"pv", 500}, {"status", "0"}}),
                                          "M1", "S1", nullptr, depuis);
    JournalPullService::_appliquerJournal(
        e, QStringLiteral("entre_sorties"),
        page({{"iu", "E1"}, {"operation", "Entree"}, {"qte", 2}, {"status", "0"}}), "M1", "S1", nullptr,
        depuis);
    JournalPullService::_appliquerProduits(e, page({{"iu", "P1"}, {"pv", 500}, {"qte", 5}}), "M1", "S1",
                                           false, nullptr, depuis);
    return 0;
  });
  const auto lue = [](const QString& sql, qint64 id) {
    const Row r = base().rawQuery(sql, {id}).value(0);
    return r.value("v").toString() + QLatin1Char('/') + r.value("etat").toString();
  };
  EXPECT_EQ(lue(QStringLiteral("SELECT status AS v, etat FROM ventes WHERE id = ?"), ligne),
            QStringLiteral("1/no"));
  EXPECT_EQ(lue(QStringLiteral("SELECT pv AS v, etat FROM produits WHERE id = ?"), produit),
            QStringLiteral("650/no"));
  EXPECT_EQ(lue(QStringLiteral("SELECT qte AS v, etat FROM entre_sorties WHERE id = ?"), mouvement),
            QStringLiteral("3/no"));
  for (const char* t : {"ventes", "produits"}) envoyer(QLatin1String(t));
  EXPECT_EQ(
      serveur::texte(auto_sync_essai::ligne(serveurEssai(), QStringLiteral("ventes"), QStringLiteral("V1"))
                         ->value(QStringLiteral("status"))),
      QStringLiteral("1"));
}

// A firm of each sector: its first device writes two rows in every synchronised table of the sector,
// and a second device, its data folder new, signs in for the first time. What the sign-in sets off
// (the first import, then the pulls that take over) leaves it holding every one of those rows.
class PremiereConnexionSecteur : public ClesDesLignes, public ::testing::WithParamInterface<QString> {
 protected:
  void TearDown() override {
    EXPECT_TRUE(attendreQue([] { return !moteur().importEnCours() && !moteur().passeEnCours(); }, 60000));
    ConnexionService::setApresConnexion({});
    moteur().setImportProgress(std::nullopt);
    ClesDesLignes::TearDown();
  }
};

TEST_P(PremiereConnexionSecteur, LePremierPosteEstEntierSurLeSecond) {
  const QString secteurEssai = GetParam();
  const auto [idm, idSuc] = serveurEssai().avecBase([&](ConnexionSqlite& b) {
    UtilisateurEssai u;
    u.email = QStringLiteral("second@exemple.cd");
    u.motDePasse = QStringLiteral("secret2");
    u.entreprise = QStringLiteral("Entreprise Essai");
    u.secteur = secteurEssai;
    utilisateurs_essai::creerUtilisateur(b, u);
    const Row r = utilisateurs_essai::parEmail(b, u.email).value();
    return std::pair{r.value(QStringLiteral("idm")).toString(), r.value(QStringLiteral("idsuc")).toString()};
  });
  auto& p = PreferencesStore::instance();
  p.setString(QStringLiteral("idm"), idm);
  p.setString(QStringLiteral("idsuc"), idSuc);
  secteur(secteurEssai);
  QHash<QString, QStringList> attendues;
  for (const FicheSync& s : registreSync::pourSecteur(secteurEssai)) {
    if (!recuParLesPulls(s.table) || !DatabaseService::colonnesDe(ex(), s.table)) continue;
    for (int n = 1; n <= 2; ++n) {
      const proprietaires::PorteeEssai essai;
      base().insert(s.table, ligneSansCle(s.table, s.etatCol, n, idm, idSuc));
    }
    attendues.insert(s.table, clesDe(s.table));
  }
  synchroniser();

  attendreRepos();
  DatabaseService::instance().close();
  qputenv("MERUVA_DONNEES", _dossierB.path().toUtf8());
  PreferencesStore::instance().ouvrir();
  ouvrirBasePrete();
  moteur().reinitialiser();
  JournalPullService::instance().reinitialiser();
  RefsPullService::instance().reinitialiser();
  PreferencesStore::instance().setString(QStringLiteral("internet_only"), QStringLiteral("non"));
  int lances = 0, finis = 0;
  ConnexionService::setApresConnexion([&] {
    ++lances;
    lancerTache(
        [](int* f) -> QCoro::Task<> {
          co_await moteur().importPremiereConnexion();
          ++*f;
        }(&finis),
        QStringLiteral("import initial"));
  });
  horloge::setFacteurDelais(1);  // the sign-in's time-outs at their length, on a loaded machine too
  RetoursConnexion r;
  r.chargement = [](bool) {};
  r.barre = [](const QString& texte, int) { ADD_FAILURE() << texte.toStdString(); };
  r.toast = [](const QString&) {};
  r.reussite = [] {};
  attendre(ConnexionService::connecterEtAttendre(QStringLiteral("second@exemple.cd"),
                                                 QStringLiteral("secret2"), VarianteLogin::Portrait, r));
  ASSERT_EQ(lances, 1);
  ASSERT_TRUE(attendreQue([&] { return finis == 1; }, 120000));
  recevoir();
  for (auto it = attendues.cbegin(); it != attendues.cend(); ++it)
    EXPECT_EQ(clesDe(it.key()), *it) << it.key().toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Secteurs, PremiereConnexionSecteur,
    ::testing::Values(QStringLiteral("VENTE EN GROS ET DETAIL"), QStringLiteral("RESTAURANT"),
                      QStringLiteral("ECOLE"), QStringLiteral("HOPITAL"), QStringLiteral("SALLE DE SPORT"),
                      QStringLiteral("PARKING"), QStringLiteral("COLLECTE DES TAXES / PAIEMENTS"),
                      QStringLiteral("CHANGE ET MOBILE MONEY"), QStringLiteral("EPARGNE A LA CARTE"),
                      QStringLiteral("TRANSPORT ET LOGISTIQUE"), QStringLiteral("SERVICE ABONNEMENT"),
                      QStringLiteral("EPARGNE ET CREDIT"), QStringLiteral("SALON DE COIFFURE MIXTE"),
                      QStringLiteral("HOTEL"), QStringLiteral("DorvelBank")),
    [](const ::testing::TestParamInfo<QString>& i) {
      QString n = i.param;
      n.replace(QRegularExpression(QStringLiteral("[^A-Za-z]")), QString());
      return n.toStdString();
    });

// Every reception period gets its reception, whatever pulled just before it: over two minutes, a pull
// of another caller at 10 s (the tick's, a screen's) and one reception in each of the four periods
// that start at 30, 60, 90 and 120 s.
TEST_F(ClesDesLignes, ChaquePeriodeDeReceptionASaReception) {
  RefsPullService::instance().reinitialiser();  // no pull of an earlier test spaces this one's
  simulerTemps();
  moteur().brancherTick();
  moteur().start();
  const auto receptions = [this] {
    return serveurEssai().requetesRecues(QStringLiteral("/meruva/mob/api_refs_sync.php")).size();
  };
  // The pulls seen at each 5 s step; a reception's requests go over loopback in real time and may show
  // a step or two after its period starts, so each period counts what came in its own 30 s.
  QMap<int, qsizetype> vues{{0, 0}};
  for (int s = 5; s <= 145; s += 5) {
    avancerMs(5000);
    attendreRepos();
    if (s == 10) attendre(RefsPullService::instance().pull());
    attendreQue([&] { return receptions() > vues.last(); }, 300);
    vues.insert(s, receptions());
  }
  EXPECT_EQ(vues.value(25), 1);  // the other caller's pull
  QList<qsizetype> parPeriode;
  for (int debut : {30, 60, 90, 120}) parPeriode << vues.value(debut + 25) - vues.value(debut - 5);
  EXPECT_EQ(parPeriode, (QList<qsizetype>{1, 1, 1, 1}));
  // A pull of another caller within the period is spaced out.
  const qsizetype avant = receptions();
  attendre(RefsPullService::instance().pull());
  EXPECT_EQ(receptions(), avant);
}

TEST(CleLigne, UneCleReelleEstPropreALaLigne) {
  for (const char* vide : {"", " ", "no", "NO", "0", "null", "inconnu"})
    EXPECT_FALSE(cleLigne::reelle(QString::fromLatin1(vide))) << vide;
  EXPECT_FALSE(cleLigne::reelle(QVariant()));
  EXPECT_TRUE(cleLigne::reelle(QStringLiteral("ZEV1718000000000ABCD")));
}

// The SQL test and the layer's agree on every value, padded and in any case, keys starting on either
// side of each letter the SQL test looks at, in a column of any affinity; a trigger the file holds from
// an earlier text gives way to the current one, which keys a row written in plain SQL, and the current
// one is left as it is.
TEST(CleLigne, LeDeclencheurDitSansCleCommeLaCoucheEtRemplaceUnAncien) {
  ConnexionSqlite c;
  c.ouvrir(QStringLiteral(":memory:"));
  const QVariantList valeurs{QVariant(),    "",
                             " ",           "no",
                             "NO",          "  no  ",
                             "0",           "null",
                             "Null   ",     "inconnu",
                             "INCONNU",     "          inconnu          ",
                             "no         ", "         null",
                             "non",         "nul",
                             "inconnus",    "00",
                             "n o",         "ZEV1718000000000ABCD",
                             "Inconnu",     "  NULL",
                             "nO",          "1",
                             "/no",         "O12",
                             "o",           "i",
                             "j",           "J",
                             "I",           "N",
                             "M",           "h",
                             "LEG12",       "B0",
                             "\u00e9no",    qint64(0),
                             qint64(42),    QByteArray("no")};
  semis(c).execute(
      QStringLiteral("CREATE TABLE affinites (texte TEXT, nombre NUMERIC, entier INTEGER, aucune)"));
  for (const QVariant& v : valeurs) {
    c.rawUpdate(QStringLiteral("DELETE FROM affinites"));
    c.rawUpdate(QStringLiteral("INSERT INTO affinites VALUES (?, ?, ?, ?)"), {v, v, v, v});
    for (const char* colonne : {"texte", "nombre", "entier", "aucune"}) {
      const QString col = QString::fromLatin1(colonne);
      const Row r =
          c.rawQuery(
               QStringLiteral("SELECT %1 AS v, %2 AS n FROM affinites").arg(col, cleLigne::sansCleSql(col)))
              .first();
      EXPECT_EQ(r.value(QStringLiteral("n")).toInt(), cleLigne::reelle(r.value(QStringLiteral("v"))) ? 0 : 1)
          << v.toString().toStdString() << " in " << colonne;
    }
  }

  semis(c).execute(QStringLiteral("CREATE TABLE ventes (id INTEGER PRIMARY KEY, iu TEXT)"));
  semis(c).execute(
      QStringLiteral("CREATE TRIGGER trg_ventes_cle AFTER INSERT ON ventes WHEN 0 BEGIN SELECT 1; END"));
  const auto texte = [&c] {
    return c.rawQuery(QStringLiteral("SELECT sql FROM sqlite_master WHERE name = 'trg_ventes_cle'"))
        .first()
        .value(QStringLiteral("sql"))
        .toString();
  };
  cleLigne::tenirDeclencheur(c, QStringLiteral("ventes"), true);
  EXPECT_TRUE(texte().contains(QStringLiteral("SET iu = ")));
  semis(c).rawUpdate(QStringLiteral("INSERT INTO ventes (iu) VALUES (' No ')"));
  EXPECT_TRUE(cleLigne::reelle(
      c.rawQuery(QStringLiteral("SELECT iu FROM ventes")).first().value(QStringLiteral("iu"))));
  const auto version = [&c] {
    return c.rawQuery(QStringLiteral("PRAGMA schema_version"))
        .first()
        .value(QStringLiteral("schema_version"));
  };
  const QVariant avant = version();
  cleLigne::tenirDeclencheur(c, QStringLiteral("ventes"), true);
  EXPECT_EQ(version(), avant);
}

// The layer's bulk insertion keys each row that comes without a key, whether the writer names no key
// column or gives an empty one, and leaves a real key and every other value as written, row after row.
TEST(CleLigne, LInsertionEnBlocDonneSaCleAChaqueLigneSansCle) {
  ConnexionSqlite c;
  c.ouvrir(QStringLiteral(":memory:"));
  semis(c).execute(
      QStringLiteral("CREATE TABLE clients (id INTEGER PRIMARY KEY, client TEXT, tel TEXT, iu TEXT)"));
  {
    const auto bloc = c.insertionEnBloc(QStringLiteral("clients"), {"client", "tel"});
    bloc->ajouter({"A", "1"});
    bloc->ajouter({"B", "2"});
  }
  {
    const auto bloc = c.insertionEnBloc(QStringLiteral("clients"), {"client", "iu", "tel"});
    bloc->ajouter({"C", "no", "3"});
    bloc->ajouter({"D", "ZEVDONNEE0001", "4"});
    bloc->ajouter({"E", QVariant(), "5"});
  }
  QStringList lignes;
  QSet<QString> cles;
  for (const Row& r : c.rawQuery(QStringLiteral("SELECT client, tel, iu FROM clients ORDER BY id"))) {
    const QString iu = r.value(QStringLiteral("iu")).toString();
    lignes << r.value(QStringLiteral("client")).toString() + r.value(QStringLiteral("tel")).toString();
    EXPECT_TRUE(cleLigne::reelle(iu)) << iu.toStdString();
    cles.insert(iu);
  }
  EXPECT_EQ(lignes, QStringList({"A1", "B2", "C3", "D4", "E5"}));
  EXPECT_EQ(cles.size(), 5);
  EXPECT_TRUE(cles.contains(QStringLiteral("ZEVDONNEE0001")));
}

}  // namespace
