#include <QJsonArray>
#include <QJsonDocument>

#include "core/registre_sync.h"
#include "epargne_fixture.h"
#include "serveur_essai/endpoint_auto_sync.h"
#include "support/semis_essai.h"

namespace {
// Text that is missing or is not a JSON array parses to an empty array, so 0 does not tell "[]"
// from a bad field; only a count above 0 proves content.
int tailleJson(const QString& texte) { return int(QJsonDocument::fromJson(texte.toUtf8()).array().size()); }
}  // namespace

TEST_F(EpargneTest, ExportSansCartesEnvoieChaqueMembre) {
  membre(QStringLiteral("Kabongo"));
  const QString supprime = membre(QStringLiteral("Zola"));
  attendre(service().deleteMembre(supprime));
  // A card outside the period stays home.
  const QString horsPeriode = carte(membre(QStringLiteral("Kalala")));
  // The date is written straight into the table: 2024-12-01 lies before the exported range of
  // March 2025.
  semis(DatabaseService::instance())
      .execute(QStringLiteral("UPDATE cartes_membres SET date_operation = '2024-12-01' WHERE iu = ?"),
               {horsPeriode});

  const int n = attendre(service().exportVersServeur("2025-03-01", "2025-03-31"));
  const RequeteHttp r = requetes().last();
  EXPECT_EQ(r.valeur("action"), "sync_import");
  // Kabongo, Zola and Kalala: a deleted member is still a row and must travel, or the server would
  // not learn of the deletion.
  EXPECT_EQ(tailleJson(r.valeur("membres")), 3);
  EXPECT_EQ(tailleJson(r.valeur("cartes")), 0);
  EXPECT_EQ(tailleJson(r.valeur("operations")), 0);
  EXPECT_TRUE(r.valeur("membres").contains(QStringLiteral("\"etat\":\"no\"")));
  EXPECT_EQ(n, 3);  // what the server wrote
  // The local rows are left as they were.
  EXPECT_EQ(compte(false, "SELECT COUNT(*) FROM membres_epargnes_cartes WHERE etat = 'no'"), 3);

  // The count is read leniently from the answer or its data.
  for (const auto& [corps, attendu] :
       {std::pair<QByteArray, int>{R"({"status":"success","data":{"count":"7"}})", 7},
        {R"({"status":"success"})", 0},
        {R"({"count":"douze"})", 0}}) {
    comportement(200, corps);
    EXPECT_EQ(attendre(service().exportVersServeur("2025-03-01", "2025-03-31")), attendu)
        << corps.constData();
  }
}

TEST_F(EpargneTest, ImportDeuxFoisUneSeuleCopie) {
  // The period on the server, written online.
  enLigne(true);
  // Online, these three calls write to the server and leave the local tables without the rows.
  const QString m = membre(QStringLiteral("Mukendi"));
  const QString c = carte(m, 500, QStringLiteral("FC"), 1000);
  depot(c, 3);
  enLigne(false);

  // A member changed here and not sent yet keeps its local values.
  semis(DatabaseService::instance())
      .insert(QStringLiteral("membres_epargnes_cartes"),
              Row{{"iu", m}, {"idm", "M1"}, {"id_suc", "S1"}, {"nom", "Mukendi (local)"}});
  const int premier = attendre(service().importerDepuisServeur("2025-03-01", "2025-03-31"));
  EXPECT_EQ(premier, 4);  // card, sale, deposit, fee; the unsent member is kept
  // The second run writes the same 4 rows again over the first ones; the counts below would double
  // if `iu` were not used to find them.
  EXPECT_EQ(attendre(service().importerDepuisServeur("2025-03-01", "2025-03-31")), 4);
  for (const char* table : {"membres_epargnes_cartes", "cartes_membres"})
    EXPECT_EQ(compte(false, QStringLiteral("SELECT COUNT(*) FROM ") + table), 1) << table;
  EXPECT_EQ(compte(false, "SELECT COUNT(*) FROM operations_epargne_carte"), 3);
  EXPECT_EQ(sql(false, "SELECT nom FROM membres_epargnes_cartes").first().value("nom").toString(),
            "Mukendi (local)");
  // Imported rows must not be marked as unsent, or the next sync would send them back.
  EXPECT_EQ(compte(false, "SELECT COUNT(*) FROM operations_epargne_carte WHERE etat = 'no'"), 0);
  // Three squares of 500 make 1500, less one square of 500 as the fee.
  EXPECT_EQ(attendre(service().getSolde(c)).value(QStringLiteral("solde")).toDouble(), 1000);
}

TEST_F(EpargneTest, ImportSansTableauDeCartes) {
  comportement(200, R"({"status":"success","data":{
      "membres":[{"id":99,"iu":"MX","idm":"M1","id_suc":"S1","nom":"Ilunga","colonne_inconnue":"x"}],
      "operations":[{"iu":"OX","idm":"M1","id_suc":"S1","operation":"depot","montant":500,"iu_carte":"CX"}]}})");
  // One member and one operation: a missing "cartes" array counts as empty, and the unknown column
  // does not stop the insert.
  EXPECT_EQ(attendre(service().importerDepuisServeur("2025-03-01", "2025-03-31")), 2);
  const Row m = sql(false, "SELECT * FROM membres_epargnes_cartes").first();
  EXPECT_EQ(m.value("nom").toString(), "Ilunga");
  // The server's `id` is dropped, since each database numbers its own rows; `iu` is the shared
  // key.
  EXPECT_NE(m.value("id").toInt(), 99);
  EXPECT_EQ(m.value("etat").toString(), "no");  // no etat received: the row is to send
  // The operation names card CX, yet no card row is made up for it.
  EXPECT_EQ(compte(false, "SELECT COUNT(*) FROM cartes_membres"), 0);

  // A row that is not an object ends the import and writes nothing.
  comportement(200, R"({"membres":[{"iu":"MY","nom":"A"}, 3]})");
  EXPECT_FALSE(echec([&] { attendre(service().importerDepuisServeur("2025-03-01", "2025-03-31")); }) ==
               "<réussi>");
  // "MY" is valid and comes before the bad element, so the count staying at 1 (MX) shows that the
  // import is all or nothing.
  EXPECT_EQ(compte(false, "SELECT COUNT(*) FROM membres_epargnes_cartes"), 1);
}

TEST_F(EpargneTest, LignesLocalesEnvoyeesParLeMoteur) {
  const QString m = membre(QStringLiteral("Mukendi"));
  const QString c = carte(m, 500, QStringLiteral("FC"), 1000);
  depot(c, 3);
  // The fee's key is built from the deposit's, so the deposit's `iu` is needed to find the fee on
  // the server.
  const QString iuDepot = sql(false, "SELECT iu FROM operations_epargne_carte WHERE operation = 'depot'")
                              .first()
                              .value("iu")
                              .toString();
  for (const FicheSync& s : registreSync::specs())
    if (s.table.startsWith(QStringLiteral("membres_epargnes")) ||
        s.table == QStringLiteral("cartes_membres") || s.table == QStringLiteral("operations_epargne_carte"))
      attendre(AutoSyncService::instance()._syncTable(s, QStringLiteral("M1"), QStringLiteral("S1")));
  EXPECT_EQ(auto_sync_essai::lignes(serveurEssai(), QStringLiteral("membres_epargnes_cartes")), 1);
  EXPECT_EQ(auto_sync_essai::lignes(serveurEssai(), QStringLiteral("cartes_membres")), 1);
  // The sale of the card, the deposit and its fee.
  EXPECT_EQ(auto_sync_essai::lignes(serveurEssai(), QStringLiteral("operations_epargne_carte")), 3);
  const auto frais =
      auto_sync_essai::ligne(serveurEssai(), QStringLiteral("operations_epargne_carte"), iuDepot + "F");
  // The value is dereferenced below, so the test has to stop here when the fee is absent.
  ASSERT_TRUE(frais.has_value());
  EXPECT_EQ(frais->value(QStringLiteral("operation")).toString(), "frais");
  // Unlike the export by period, the engine marks what it has sent.
  EXPECT_EQ(compte(false, "SELECT COUNT(*) FROM operations_epargne_carte WHERE etat = 'no'"), 0);
}
