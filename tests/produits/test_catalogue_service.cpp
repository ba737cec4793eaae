/*
 * Checks the product catalogue from both sides: calls to a test HTTP server, and queries on the
 * local SQLite base, including the schema step that brings an old products table up to date. The
 * server tests set a behaviour or seed rows, run the awaited call, then read the requests the
 * server recorded. The local tests open a prepared base, insert rows and compare names in order,
 * with the search index and then without it. The upgrade tests build an old table by hand, run
 * single schema steps on it and look at rows, columns and log lines. Base, preferences and delay
 * factor are shared state, so fixtures set them up and restore the delay.
 */
#include <gtest/gtest.h>

#include "core/database_service.h"
#include "core/erreur.h"
#include "core/horloge.h"
#include "core/preferences_store.h"
#include "core/proprietaires.h"
#include "core/recherche_trigrammes.h"
#include "core/schema/etapes_120_a_124.h"
#include "core/schema/etapes_125_a_126.h"
#include "produits/catalogue_service.h"
#include "serveur_essai/serveur_essai.h"
#include "support/delai_depasse.h"
#include "support/lignes_poussees_semees.h"
#include "support/semis_essai.h"
#include "support/serveur_essai_fixture.h"

namespace {

// Has to equal the path the service calls. Otherwise the behaviours set on it would have no
// effect, and the check that no request arrived would pass whatever happened.
const QString kCheminCat = QStringLiteral("/meruva/mob/api_produits.php");

// Runs the task to its end and turns its exception into text. A task that succeeds gives the
// marker "(aucune erreur)", so comparing with an expected message also fails when nothing was
// thrown.
QString erreurDe(QCoro::Task<QJsonObject>&& t) {
  try {
    attendre(std::move(t));
  } catch (const std::exception& e) {
    return texteErreur(e);
  }
  return QStringLiteral("(aucune erreur)");
}

class AppelCatalogue : public TestServeurEssai {
 protected:
  // The delay factor is set through a free function, outside the fixture, so a shortened value
  // would carry over into later tests if it were not put back to 1.0 here.
  void TearDown() override {
    horloge::setFacteurDelais(1.0);
    TestServeurEssai::TearDown();
  }
};

TEST_F(AppelCatalogue, ModeLocalRefuseSansToucherLeReseau) {
  // The mode is compared exactly: "OUI" in capitals and a null string are refused just like "non",
  // while the tests below go online with "oui".
  for (const QString& mode : {QStringLiteral("non"), QString(), QStringLiteral("OUI")})
    EXPECT_EQ(erreurDe(CatalogueService::appelerLeServeur(mode, QStringLiteral("get_produits"), {})),
              QStringLiteral("Mode hors ligne"));
  // The right message is not enough: an empty request list shows that the refusal came before any
  // request was sent.
  EXPECT_TRUE(serveurEssai().requetesRecues(kCheminCat).isEmpty());
}

TEST_F(AppelCatalogue, EchecsDuServeur) {
  struct Cas {
    const char* nom;
    ComportementEssai comportement;
    // The text is compared whole when given, so "Refusé" must come through without a prefix.
    QString attendu;  // empty: any non-empty text
  };
  // The first case pairs status 500 with a body that says success: the HTTP status must win over
  // the body. The third has an error status but no message, which calls for the fallback text
  // "Erreur API".
  const Cas cas[] = {
      {"HTTP 500", {0, 500, "{\"status\":\"success\"}"}, QStringLiteral("HTTP 500")},
      {"refus avec message",
       {0, 200, "{\"status\":\"error\",\"message\":\"Refusé\"}"},
       QStringLiteral("Refusé")},
      {"refus sans message", {0, 200, "{\"status\":\"error\"}"}, QStringLiteral("Erreur API")},
      {"corps illisible", {0, 200, "<html>oups"}, {}},
  };
  for (const Cas& c : cas) {
    serveurEssai().setComportement(kCheminCat, c.comportement);
    const QString e =
        erreurDe(CatalogueService::appelerLeServeur(QStringLiteral("oui"), QStringLiteral("get_produits"),
                                                    {{QStringLiteral("idm"), QStringLiteral("7")}}));
    if (c.attendu.isEmpty()) {
      EXPECT_FALSE(e.isEmpty()) << c.nom;
      // The marker for "no error" is itself a non-empty text, so the check above would accept a
      // call that wrongly succeeded. This one rules that out.
      EXPECT_NE(e, QStringLiteral("(aucune erreur)")) << c.nom;
    } else {
      EXPECT_EQ(e, c.attendu) << c.nom;
    }
  }
  // A server that never answers: the 15 s limit (shortened here) ends the call.
  DelaiDepasse pendu(serveurEssai(), kCheminCat);
  // Matches one word of the message, so the rest of its wording can change without breaking the
  // test.
  EXPECT_TRUE(
      erreurDe(CatalogueService::appelerLeServeur(QStringLiteral("oui"), QStringLiteral("get_produits"), {}))
          .contains(QStringLiteral("Délai")));
}

TEST_F(AppelCatalogue, SuccesRendLaReponseEntiereEtLesChampsEnTexte) {
  serveurEssai().avecBase([](ConnexionSqlite& b) {
    // Two products in branch S1 and one in S2. With a page size of 1, the total, the page and the
    // branch filter each give a different count from the three rows seeded.
    lignesPousseesSemees::produit(b, "7", "S1", "Riz", "R1", 4);
    lignesPousseesSemees::produit(b, "7", "S1", "Sel", "S1", 2);
    lignesPousseesSemees::produit(b, "7", "S2", "Thé", "T", 1);
  });
  const QJsonObject rep =
      attendre(CatalogueService::appelerLeServeur(QStringLiteral("oui"), QStringLiteral("get_produits"),
                                                  {{QStringLiteral("idm"), QStringLiteral("7")},
                                                   {QStringLiteral("id_suc"), QStringLiteral("S1")},
                                                   {QStringLiteral("page"), QStringLiteral("0")},
                                                   {QStringLiteral("pageSize"), QStringLiteral("1")}}));
  // The total counts the rows that pass the filter, not those on the page: 3 seeded, 2 in S1, 1
  // returned.
  EXPECT_EQ(rep.value(QStringLiteral("total")).toInt(), 2);
  EXPECT_EQ(CatalogueService::lignesJson(rep.value(QStringLiteral("data"))).size(), 1);
  // The last recorded request is the call just made; its fields are read back as text, the page
  // size as "1".
  const RequeteHttp r = serveurEssai().requetesRecues(kCheminCat).last();
  EXPECT_EQ(r.valeur(QStringLiteral("action")), QStringLiteral("get_produits"));
  EXPECT_EQ(r.valeur(QStringLiteral("pageSize")), QStringLiteral("1"));
}

TEST_F(AppelCatalogue, SuccursalesEnLigneEtLocales) {
  serveurEssai().avecBase([](ConnexionSqlite& b) {
    // The row of firm 8 must be filtered out. This server table uses idsuc and nomsuccursale, yet
    // the rows are read below under id_suc and nom_succursal, the names of the local table.
    b.execute(
        QStringLiteral("INSERT INTO succursales (idm, idsuc, nomsuccursale) VALUES ('7', 1, 'Centre'), "
                       "('7', 2, 'Marché'), ('8', 9, 'Ailleurs')"));
  });
  ContexteCatalogue c;
  c.idm = QStringLiteral("7");
  c.internetOnly = QStringLiteral("oui");
  const Rows enLigne = attendre(CatalogueService::_loadSuccursals(c));
  ASSERT_EQ(enLigne.size(), 2);
  EXPECT_EQ(enLigne[0].value(QStringLiteral("id_suc")).toString(), QStringLiteral("1"));
  EXPECT_EQ(enLigne[1].value(QStringLiteral("nom_succursal")).toString(), QStringLiteral("Marché"));

  ouvrirBasePrete();
  // B with S2 goes in before A with S1, and B is expected first below. Sorting by name or by
  // branch id would put A first and fail the test.
  DatabaseService::instance().execute(QStringLiteral(
      "INSERT INTO succursal (nom_succursal, secteur, idm, id_suc) VALUES ('B', 'BOUTIQUE', '7', "
      "'S2'), ('A', 'BOUTIQUE', '7', 'S1'), ('X', 'BOUTIQUE', '8', 'S9')"));
  c.internetOnly = QStringLiteral("non");
  const Rows locales = attendre(CatalogueService::_loadSuccursals(c));
  ASSERT_EQ(locales.size(), 2);
  EXPECT_EQ(locales[0].value(QStringLiteral("nom_succursal")).toString(), QStringLiteral("B"));
  // The online load accounts for the single request, so the local load must have added none.
  EXPECT_TRUE(serveurEssai().requetesRecues(kCheminCat).size() == 1);
}

// ---------------------------------------------------------------------------------------------

class ListeLocale : public TestDonnees {
 protected:
  void SetUp() override {
    TestDonnees::SetUp();
    ouvrirBasePrete();
  }
  // Inserts one product of firm 7 and returns its row id, which the rename and replace steps need.
  // Status 0 makes a row visible in the lists; status 1 hides it.
  qint64 produit(const QString& nom, const QString& code, double qte,
                 const QString& suc = QStringLiteral("S1"), int status = 0) {
    return DatabaseService::instance().insert(QStringLiteral("produits"), {{"produit", nom},
                                                                           {"barcode", code},
                                                                           {"qte", qte},
                                                                           {"pv", 10.0},
                                                                           {"idm", "7"},
                                                                           {"id_suc", suc},
                                                                           {"status", status},
                                                                           {"nature", "Produit"}});
  }
  // Keeps the order of the rows, so comparing the lists checks the sorting as well as the content.
  QStringList noms(const Rows& rows) {
    QStringList n;
    for (const Row& r : rows) n << r.value(QStringLiteral("produit")).toString();
    return n;
  }
  Executor& db() { return *attendre(DatabaseService::instance().database()); }
};

TEST_F(ListeLocale, PagesDeVingtParStockPuisNomPuisId) {
  // Twenty rows fill page 0 exactly, so page 1 must be empty rather than repeat or overrun.
  for (int i = 0; i < 20; ++i)
    produit(QStringLiteral("P%1").arg(i, 2, 10, QLatin1Char('0')), QString::number(i), 1);
  // This row and the next have a stock of 99 against 1 for the others. If the branch or status
  // filter let them in, they would change the count and head the list.
  produit(QStringLiteral("Ailleurs"), QStringLiteral("X"), 99, QStringLiteral("S2"));
  produit(QStringLiteral("Supprimé"), QStringLiteral("Y"), 99, QStringLiteral("S1"), 1);
  EXPECT_EQ(CatalogueService::compterLocal(db(), "7", "S1"), 20);
  EXPECT_EQ(CatalogueService::pageLocale(db(), "7", "S1", 0).size(), 20);
  EXPECT_TRUE(CatalogueService::pageLocale(db(), "7", "S1", 1).isEmpty());

  DatabaseService::instance().execute(QStringLiteral("DELETE FROM produits"));
  produit(QStringLiteral("banane"), QStringLiteral("1"), 5);
  produit(QStringLiteral("Ananas"), QStringLiteral("2"), 5);
  produit(QStringLiteral("Citron"), QStringLiteral("3"), 9);
  produit(QStringLiteral("ananas"), QStringLiteral("4"), 5);
  // Citron leads with a stock of 9. The three rows at 5 follow by name, and the two spellings of
  // ananas come in the order they were inserted.
  EXPECT_EQ(noms(CatalogueService::pageLocale(db(), "7", "S1", 0)),
            (QStringList{"Citron", "Ananas", "ananas", "banane"}));
}

TEST_F(ListeLocale, RechercheLitteraleEtSansCasse) {
  // Each row serves a search case below. This one matches "eau" inside its name, the next at the
  // start of its name, and Coca by its barcode 12eau34.
  produit(QStringLiteral("Jus d'eau"), QStringLiteral("EAU123"), 1);
  produit(QStringLiteral("Eau minérale"), QStringLiteral("111"), 1);
  produit(QStringLiteral("Coca"), QStringLiteral("12eau34"), 1);
  produit(QStringLiteral("Riz"), QStringLiteral("999"), 1);
  produit(QStringLiteral("Remise 50%"), QStringLiteral("R50"), 1);
  produit(QStringLiteral("Savon 50 g"), QStringLiteral("S_1"), 1);
  produit(QStringLiteral("École ÉTÉ"), QStringLiteral("ECO"), 1);
  produit(QStringLiteral("Eau ailleurs"), QStringLiteral("E2"), 1, QStringLiteral("S2"));
  produit(QStringLiteral("Câble \"USB\" 2 m"), QStringLiteral("C2"), 1);
  const qint64 renomme = produit(QStringLiteral("Savonnette"), QStringLiteral("SV1"), 1);
  // Renaming goes through an update, so the index must drop "Savonnette" and take in "Sucre roux".
  DatabaseService::instance().rawUpdate(
      QStringLiteral("UPDATE produits SET produit = 'Sucre roux' WHERE id = ?"), {renomme});
  DatabaseService::instance().rawUpdate(QStringLiteral("DELETE FROM produits WHERE produit = 'Riz'"));
  produit(QStringLiteral("Riz parfumé"), QStringLiteral("998"), 1);
  // Replaced in place: SQLite deletes the old row without firing the delete trigger.
  const qint64 remplace = produit(QStringLiteral("Farine"), QStringLiteral("F1"), 1);
  // Reusing the id makes the insert collide on the primary key, so the row is swapped rather than
  // added. "farine" must then find nothing and "SEL" must find the new row.
  DatabaseService::instance().insert(QStringLiteral("produits"),
                                     {{"id", remplace},
                                      {"produit", "Sel fin"},
                                      {"barcode", "SF1"},
                                      {"idm", "7"},
                                      {"id_suc", "S1"},
                                      {"status", 0},
                                      {"nature", "Produit"}},
                                     Conflit::Replace);
  struct Cas {
    QString texte;
    QStringList attendus;
  };
  // The order counts too: for "eau" the name starting with the text comes first and the barcode
  // match last, which is not alphabetical. "%" and "_" are plain characters, so "_" finds Savon 50
  // g through its barcode S_1. "école été" needs case folding beyond ASCII, which SQLite's
  // built-in lower() and LIKE do not do by default.
  const Cas cas[] = {
      {QStringLiteral("eau"), {"Eau minérale", "Jus d'eau", "Coca"}},
      {QStringLiteral("EAU"), {"Eau minérale", "Jus d'eau", "Coca"}},
      {QStringLiteral("%"), {"Remise 50%"}},
      {QStringLiteral("_"), {"Savon 50 g"}},
      {QStringLiteral("école été"), {"École ÉTÉ"}},
      {QStringLiteral("ÉT"), {"École ÉTÉ"}},
      {QStringLiteral(" min"), {"Eau minérale"}},  // not trimmed
      {QStringLiteral("zzz"), {}},
      {QStringLiteral("\"usb\""), {"Câble \"USB\" 2 m"}},
      {QStringLiteral("savon"), {"Savon 50 g"}},  // renamed: no longer found under its old name
      {QStringLiteral("roux"), {"Sucre roux"}},
      {QStringLiteral("riz"), {"Riz parfumé"}},  // deleted, then another one added
      {QStringLiteral("farine"), {}},
      {QStringLiteral("SEL"), {"Sel fin"}},
      {QStringLiteral("IN"), {"Eau minérale", "Sel fin"}},  // too short for the index
  };
  // The index is really there and in step with the table, replaced row included.
  EXPECT_EQ(db().rawQuery(QStringLiteral("INSERT INTO produits_recherche(produits_recherche) "
                                         "VALUES ('integrity-check')")),
            Rows{});
  // The inner double quotes make MATCH take "sel fin" as one phrase, space included.
  EXPECT_EQ(db().rawQuery(QStringLiteral("SELECT rowid FROM produits_recherche WHERE produits_recherche "
                                         "MATCH '\"sel fin\"'"))
                .size(),
            1);
  // The text is wrapped in double quotes and inner ones are doubled, so a"b becomes "a""b". Three
  // characters give a pattern and two give none. With the last argument true, "50%" gives none
  // either, though it is long enough.
  ASSERT_EQ(rechercheTrigrammes::motif(db(), QStringLiteral("a\"b"), false), QStringLiteral("\"a\"\"b\""));
  EXPECT_EQ(rechercheTrigrammes::motif(db(), QStringLiteral("ab"), false), std::nullopt);
  EXPECT_EQ(rechercheTrigrammes::motif(db(), QStringLiteral("50%"), true), std::nullopt);
  EXPECT_TRUE(rechercheTrigrammes::motif(db(), QStringLiteral("50%"), false));
  // The same rows, in the same order, with the index as without it.
  for (const bool index : {true, false}) {
    SCOPED_TRACE(index ? "index" : "sans index");
    // The index is dropped for good, so the pass that uses it has to come first. No product is
    // written after this point.
    if (!index) semis(DatabaseService::instance()).execute(QStringLiteral("DROP TABLE produits_recherche"));
    for (const Cas& c : cas)
      EXPECT_EQ(noms(CatalogueService::rechercheLocale(db(), "7", "S1", c.texte)), c.attendus)
          << c.texte.toStdString();
  }
  // Long enough for a pattern, but the index table is gone, so there is none and the search has to
  // manage without it.
  EXPECT_EQ(rechercheTrigrammes::motif(db(), QStringLiteral("eau"), false), std::nullopt);
  const Rows r = CatalogueService::rechercheLocale(db(), "7", "S1", QStringLiteral("riz"));
  ASSERT_EQ(r.size(), 1);
  // The rows handed to the caller must not carry the _nom_bas key.
  EXPECT_FALSE(r.first().contains(QStringLiteral("_nom_bas")));
}

TEST_F(ListeLocale, RechercheLimiteeADeuxCents) {
  // All 210 names match "article", ten more than the search may return.
  for (int i = 0; i < 210; ++i) produit(QStringLiteral("Article %1").arg(i), QString::number(i), 1);
  EXPECT_EQ(CatalogueService::rechercheLocale(db(), "7", "S1", QStringLiteral("article")).size(), 200);
}

// ---------------------------------------------------------------------------------------------

class MiseANiveau : public TestDonnees {
 protected:
  void SetUp() override {
    TestDonnees::SetUp();
    ouvrirBasePrete();
    auto& p = PreferencesStore::instance();
    // The schema step relies on these two preferences: it fills the currency USD in rows of firm 7
    // and leaves those of other firms alone.
    p.setString(QStringLiteral("idm"), QStringLiteral("7"));
    p.setString(QStringLiteral("devise"), QStringLiteral("USD"));
    auto& db = DatabaseService::instance();
    // A products table from before these columns existed, brought up by the schema step.
    semis(db).execute(QStringLiteral("DROP TABLE produits"));
    semis(db).execute(
        QStringLiteral("CREATE TABLE produits (id INTEGER PRIMARY KEY AUTOINCREMENT, produit TEXT, barcode "
                       "TEXT, pv REAL, qte REAL, idm TEXT, id_suc TEXT, status INTEGER, etat TEXT)"));
    // The table was rebuilt with other columns, so column lists cached from the dropped one would
    // no longer fit it.
    DatabaseService::viderCacheColonnes();
    db.execute(
        QStringLiteral("INSERT INTO produits (produit, barcode, pv, qte, idm, id_suc, status, etat) VALUES "
                       "('Riz', 'R', 12.5, 1, '7', 'S1', 0, 'ok'), ('Sel', 'S', 3, 1, '8', 'S1', 0, 'ok')"));
    // Runs before the sales below are inserted, so it cannot alter those four rows.
    etapeSeule(MigrationV120(), *attendre(DatabaseService::instance().database()), p);
    semis(db).execute(QStringLiteral("UPDATE ventes SET devise = NULL"));
    // One sale per case: a has no currency and b an empty one, so both are to be filled; c belongs
    // to another firm; d already has FC and must keep it.
    semis(db).execute(
        QStringLiteral("INSERT INTO ventes (produit, idm, devise, etat) VALUES ('a', '7', NULL, 'ok'), "
                       "('b', '7', '', 'ok'), ('c', '8', NULL, 'ok'), ('d', '7', 'FC', 'ok')"));
  }
  QStringList colonnes(const QString& table) {
    QStringList c;
    for (const Row& r :
         DatabaseService::instance().rawQuery(QStringLiteral("PRAGMA table_info(") + table + ")"))
      c << r.value(QStringLiteral("name")).toString();
    return c;
  }
  // Returns the first value of the first row as text. No row and a NULL both give an empty string,
  // so use it with queries that select a single column.
  QString valeur(const QString& sql) {
    const Rows r = DatabaseService::instance().rawQuery(sql);
    return r.isEmpty() ? QString() : r.first().first().toString();
  }
};

TEST_F(MiseANiveau, VieilleBaseMiseAJourUneSeuleFois) {
  // Created before the step runs, so that the step's log lines are captured.
  CaptureJournal journal;
  etapeSeule(MigrationV125(), *attendre(DatabaseService::instance().database()),
             PreferencesStore::instance());
  // The new wholesale price column starts from the existing price, 12.5, and the discount from 0.
  EXPECT_EQ(valeur("SELECT prix_gros FROM produits WHERE produit = 'Riz'"), QStringLiteral("12.5"));
  EXPECT_EQ(valeur("SELECT remise FROM produits WHERE produit = 'Riz'"), QStringLiteral("0"));
  for (const char* c :
       {"devise", "fournisseur", "point", "unite_base", "emplacement", "unite_gros", "qte_par_gros"})
    EXPECT_TRUE(colonnes("produits").contains(QLatin1String(c))) << c;
  // Only the signed-in firm's rows take its currency, and go to be sent.
  EXPECT_EQ(valeur("SELECT COUNT(*) FROM ventes WHERE devise = 'USD' AND etat = 'no'"), QStringLiteral("2"));
  EXPECT_EQ(valeur("SELECT COUNT(*) FROM ventes WHERE idm = '8' AND devise IS NULL AND etat = 'ok'"),
            QStringLiteral("1"));
  // A currency already set is not overwritten by the one in the preferences.
  EXPECT_EQ(valeur("SELECT devise FROM ventes WHERE produit = 'd'"), QStringLiteral("FC"));
  EXPECT_EQ(valeur("SELECT devise FROM produits WHERE produit = 'Riz'"), QStringLiteral("USD"));
  EXPECT_EQ(valeur("SELECT devise FROM produits WHERE produit = 'Sel'"), QString());
  // Only the currency backfill's count lines, nothing else (no failure) is logged.
  QStringList autres;
  for (const QString& l : journal.lignes())
    if (!l.contains(QStringLiteral(" enregistrements mis à jour dans "))) autres << l;
  EXPECT_TRUE(autres.isEmpty()) << autres.join('\n').toStdString();

  // A second opening changes nothing.
  {
    const proprietaires::PorteeEssai essai;
    // Sets every sale to 'ok' so that a row touched by the second run would stand out. The
    // products get the same treatment below.
    semis(DatabaseService::instance()).execute(QStringLiteral("UPDATE ventes SET etat = 'ok'"));
  }
  DatabaseService::instance().execute(QStringLiteral("UPDATE produits SET etat = 'ok'"));
  const QStringList avant = colonnes("produits");
  etapeSeule(MigrationV125(), *attendre(DatabaseService::instance().database()),
             PreferencesStore::instance());
  // The step has to recognise columns that are already there: the list must be identical, with
  // nothing added twice.
  EXPECT_EQ(colonnes("produits"), avant);
  EXPECT_EQ(valeur("SELECT COUNT(*) FROM ventes WHERE etat <> 'ok'"), QStringLiteral("0"));
  EXPECT_EQ(valeur("SELECT COUNT(*) FROM produits WHERE etat <> 'ok'"), QStringLiteral("0"));
}

TEST_F(MiseANiveau, SansDeviseRienNestRempli) {
  PreferencesStore::instance().remove(QStringLiteral("devise"));
  // With this table missing as well, the step must still finish, and the empty log checked below
  // shows that it reports nothing about it.
  semis(DatabaseService::instance()).execute(QStringLiteral("DROP TABLE journaliers"));
  CaptureJournal journal;
  etapeSeule(MigrationV125(), *attendre(DatabaseService::instance().database()),
             PreferencesStore::instance());
  // Sales a, b and c stay unfilled, whichever firm they belong to; d has FC and is not counted.
  EXPECT_EQ(valeur("SELECT COUNT(*) FROM ventes WHERE devise IS NULL OR devise = ''"), QStringLiteral("3"));
  EXPECT_TRUE(journal.lignes().isEmpty()) << journal.lignes().join('\n').toStdString();
}

}  // namespace
