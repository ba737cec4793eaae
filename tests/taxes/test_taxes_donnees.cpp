/*
 * Tests the tax data functions without a screen: saving, deleting, loading, searching, exporting
 * and importing services, taxpayers and labels. The same calls take a context that says whether
 * they work on the device's database or on the server, and the fixture keeps one of each. Local
 * results are checked by direct SQL, online ones through the requests the test server received or
 * by loading again. Tasks are run to their end with attendre(), or with messageErreur() when the
 * error text is what matters.
 */
#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include "core/database_service.h"
#include "core/erreur.h"
#include "core/horloge.h"
#include "core/preferences_store.h"
#include "secteurs/taxes/taxes_donnees.h"
#include "serveur_essai/endpoint_taxes.h"
#include "serveur_essai/serveur_essai.h"
#include "support/erreur_essai.h"
#include "support/fixtures.h"
#include "support/semis_essai.h"
#include "support/serveur_essai_fixture.h"

namespace taxesDonneesTest {

using namespace taxesDonnees;

namespace {
const QString kCheminTaxes = QString::fromLatin1(kChemin);

}  // namespace

class TaxesDonneesTest : public TestServeurEssai {
 protected:
  void SetUp() override {
    TestServeurEssai::SetUp();
    ouvrirBasePrete();
    local.idm = "M1";
    local.idSuc = "S1";
    local.role = "Admin";
    // Copied once the local fields are filled, so the two contexts differ only by the online flag.
    enLigne = local;
    enLigne.enLigne = true;
    horloge::fixer(QDateTime(QDate(2026, 3, 4), QTime(9, 8, 7)));
  }
  void TearDown() override {
    horloge::reinitialiser();
    TestServeurEssai::TearDown();
  }
  static Rows lignes(const QString& sql, const QVariantList& args = {}) {
    return DatabaseService::instance().rawQuery(sql, args);
  }
  // The record is filled by position: name, category, code, phone, address.
  static FicheContribuable fiche(const QString& nom, const QString& code, const QString& tel = {}) {
    return {nom, QStringLiteral("Commerce"), code, tel, QStringLiteral("Av. 1")};
  }
  ContexteTaxes local, enLigne;
};

// With the clock frozen, the 14 leading digits of an iu (20260304090807) are the same for every
// call. The four remaining characters alone must keep 200 ids apart.
TEST_F(TaxesDonneesTest, IdentifiantsEtCodeParDefautSuiventLHorloge) {
  EXPECT_EQ(codeParDefaut(), "260304090807");
  QSet<QString> vus;
  for (int i = 0; i < 200; ++i) {
    const QString iu = nouvelIu();
    ASSERT_EQ(iu.size(), 18);
    EXPECT_TRUE(iu.startsWith("20260304090807")) << iu.toStdString();
    vus.insert(iu);
  }
  EXPECT_EQ(vus.size(), 200);
}

TEST_F(TaxesDonneesTest, ServicesLocauxAjoutRenommageSuppressionEtNotices) {
  QStringList notices;
  // Records the table name of each write, which shows that every change is announced, not only
  // additions.
  DatabaseService::instance().setNotifieurEcriture([&](const QString& t) { notices << t; });
  attendre(enregistrerService(local, std::nullopt, "Taxe de Marché"));
  attendre(enregistrerService(local, std::nullopt, "Voirie"));
  Rows rs = lignes("SELECT * FROM services_taxes ORDER BY id");
  ASSERT_EQ(rs.size(), 2);
  const QString iu = rs[0]["iu"].toString();
  // Same second, distinct rows: the second insert-or-replace did not erase the first.
  EXPECT_EQ(iu.left(14), rs[1]["iu"].toString().left(14));
  EXPECT_NE(iu, rs[1]["iu"].toString());
  EXPECT_EQ(notices, QStringList({"services_taxes", "services_taxes"}));

  // Sets both rows to 'ok' first, so that finding 'no' afterwards proves the edit and the deletion
  // put it back.
  DatabaseService::instance().execute("UPDATE services_taxes SET etat='ok'");
  notices.clear();
  attendre(enregistrerService(local, iu, "Marché central"));
  // A deletion keeps the row and sets its status to '1'; loading then leaves it out, so one
  // service remains.
  attendre(supprimer(kServices, local, rs[1]["iu"].toString()));
  EXPECT_EQ(notices, QStringList({"services_taxes", "services_taxes"}))
      << "an edit and a deletion mark are sent as an addition is";
  rs = lignes("SELECT * FROM services_taxes ORDER BY id");
  EXPECT_EQ(rs[0]["iu"].toString(), iu);
  EXPECT_EQ(rs[0]["nom_service"].toString(), "Marché central");
  EXPECT_EQ(rs[0]["etat"].toString(), "no");
  EXPECT_EQ(rs[1]["status"].toString(), "1");
  EXPECT_EQ(rs[1]["etat"].toString(), "no");

  const Rows vivants = attendre(charger(kServices, local));
  ASSERT_EQ(vivants.size(), 1);
  EXPECT_TRUE(attendre(charger(kServices, ContexteTaxes{})).isEmpty()) << "no firm id, nothing loaded";
}

TEST_F(TaxesDonneesTest, CodesContribuablesUniquesParmiLesVivants) {
  ASSERT_TRUE(attendre(enregistrerContribuable(local, std::nullopt, fiche("Kabila", "ABC"))));
  EXPECT_FALSE(attendre(enregistrerContribuable(local, std::nullopt, fiche("Autre", "ABC"))));
  EXPECT_EQ(lignes("SELECT * FROM contribuables").size(), 1) << "a refused code writes nothing";
  // On the device the comparison of codes is case-sensitive: "abc" is accepted beside "ABC".
  EXPECT_TRUE(attendre(enregistrerContribuable(local, std::nullopt, fiche("Minuscules", "abc"))));

  const QString iu = lignes("SELECT iu FROM contribuables WHERE code_contribuable='ABC'")[0]["iu"].toString();
  // Once its holder is marked deleted, a code can be taken again, even though the old row is still
  // in the table.
  attendre(supprimer(kContribuables, local, iu));
  EXPECT_TRUE(attendre(enregistrerContribuable(local, std::nullopt, fiche("Reprise", "ABC"))));

  // An edit keeps the code and the branch; the other fields may be emptied.
  const QString iu2 =
      lignes("SELECT iu FROM contribuables WHERE nom_contribuable='Reprise'")[0]["iu"].toString();
  ContexteTaxes ailleurs = local;
  ailleurs.idSuc = "S9";
  // The edit comes from branch S9 with code "ZZZ", yet the row must keep S1 and "ABC". The emptied
  // phone, however, is stored empty.
  attendre(enregistrerContribuable(ailleurs, iu2, {"Reprise SARL", "", "ZZZ", "", ""}));
  const Row r = lignes("SELECT * FROM contribuables WHERE iu=?", {iu2})[0];
  EXPECT_EQ(r["code_contribuable"].toString(), "ABC");
  EXPECT_EQ(r["id_suc"].toString(), "S1");
  EXPECT_EQ(r["nom_contribuable"].toString(), "Reprise SARL");
  EXPECT_EQ(r["telephone"].toString(), "");
}

// Case is ignored but accents count: "marché" finds "Taxe de Marché" and "marche" does not.
TEST_F(TaxesDonneesTest, RechercheCasseSansAccentsEtTelephoneTelQuel) {
  // The third row has no name at all; an empty search must still return it, hence 3.
  const Rows services{{{"nom_service", "Taxe de Marché"}}, {{"nom_service", "Voirie"}}, {{"iu", "X"}}};
  EXPECT_EQ(filtrer(kServices, services, "marché").size(), 1);
  EXPECT_EQ(filtrer(kServices, services, "marche").size(), 0);
  EXPECT_EQ(filtrer(kServices, services, "").size(), 3);
  const Rows gens{{{"nom_contribuable", "Éloi"}, {"code_contribuable", "ABC"}, {"telephone", "0812 345 678"}},
                  {{"nom_contribuable", "Zoé"}, {"code_contribuable", "abc1"}, {"telephone", "0990000000"}}};
  // The code is searched too, and a part of it is enough: "aBc" finds both "ABC" and "abc1".
  EXPECT_EQ(filtrer(kContribuables, gens, "aBc").size(), 2);
  EXPECT_EQ(filtrer(kContribuables, gens, "345 6").size(), 1);
  EXPECT_EQ(filtrer(kContribuables, gens, "345678").size(), 0);
  EXPECT_EQ(filtrer(kContribuables, gens, "éloi").size(), 1);
}

TEST_F(TaxesDonneesTest, ExportEnvoieToutesLesLignesDeLaFirme) {
  attendre(enregistrerService(local, std::nullopt, "A"));
  attendre(enregistrerService(local, std::nullopt, "B"));
  // The deleted service still counts in the export below: the server has to receive the deletion
  // mark as well.
  attendre(supprimer(kServices, local, lignes("SELECT iu FROM services_taxes LIMIT 1")[0]["iu"].toString()));
  // A row of another firm, which must not leave with those of M1: the export stays at 2.
  DatabaseService::instance().execute(
      "INSERT INTO services_taxes (nom_service, iu, idm) VALUES ('Autre firme', 'x1', 'M2')");
  DatabaseService::instance().execute(
      "INSERT INTO libelles_taxes (libelle, montant, iu, idm) VALUES ('Étal', 5000, 'L1', 'M1')");
  EXPECT_EQ(attendre(exporter(kServices, local)), 2);
  EXPECT_EQ(attendre(exporter(kLibelles, local)), 1);
  const auto recues = serveurEssai().requetesRecues(kCheminTaxes);
  ASSERT_EQ(recues.size(), 2);
  EXPECT_EQ(recues[0].valeur("action"), "sync_batch_services");
  // The rows travel as JSON text inside one field of the request, so that field is parsed on its
  // own.
  const QJsonArray envoyees = QJsonDocument::fromJson(recues[0].valeur("services").toUtf8()).array();
  EXPECT_EQ(envoyees.size(), 2);
  // Checked on the raw text, because parsing would make 5000 and 5000.0 equal.
  EXPECT_TRUE(recues[1].valeur("libelles").contains("\"montant\":5000.0"))
      << recues[1].valeur("libelles").toStdString();
}

TEST_F(TaxesDonneesTest, ImportRemplaceParIuGardeLesNonEnvoyesEtResteNo) {
  // I1 has already been sent ('ok') and may be replaced; I2 is still waiting ('no') and must
  // survive the import.
  DatabaseService::instance().execute(
      "INSERT INTO contribuables (nom_contribuable, code_contribuable, idm, iu, etat) VALUES "
      "('Ancien', 'C1', 'M1', 'I1', 'ok'), ('Local non envoyé', 'C2', 'M1', 'I2', 'no')");
  const QJsonArray recues = QJsonDocument::fromJson(R"([
      {"iu": "I1", "nom_contribuable": "Nouveau", "code_contribuable": "C1", "idm": "AUTRE", "id_suc": "S4", "status": 0},
      {"iu": "I2", "nom_contribuable": "Serveur"},
      {"iu": "I3", "nom_contribuable": "Ajouté"},
      {"nom_contribuable": "Sans iu"}])")
                                .array();
  // The result counts the rows received, not those stored: I2 is kept as it was and the row
  // without iu is left out, yet the answer is 4 while the table ends with 3 rows.
  EXPECT_EQ(attendre(importerLignes(kContribuables, "M1", recues)), 4);
  const Rows rs = lignes("SELECT * FROM contribuables ORDER BY iu");
  ASSERT_EQ(rs.size(), 3);
  EXPECT_EQ(rs[0]["nom_contribuable"].toString(), "Nouveau");
  // The firm is the one given to the import, not the "AUTRE" in the received row, whereas the
  // branch S4 is taken from it.
  EXPECT_EQ(rs[0]["idm"].toString(), "M1");
  EXPECT_EQ(rs[0]["id_suc"].toString(), "S4");
  EXPECT_EQ(rs[0]["status"].toString(), "0");
  EXPECT_EQ(rs[0]["etat"].toString(), "no");
  EXPECT_EQ(rs[1]["nom_contribuable"].toString(), "Local non envoyé");
  EXPECT_EQ(rs[2]["categorie"].toString(), "");

  // One failing row leaves the table as it was.
  semis(DatabaseService::instance())
      .execute(
          "CREATE TRIGGER refus_td BEFORE INSERT ON contribuables WHEN NEW.iu = 'I9' BEGIN SELECT "
          "RAISE(ABORT, 'refus'); END");
  // The good row I8 comes before the refused I9. The table staying at 3 rows therefore proves that
  // I8 was undone with it.
  const QJsonArray mauvaises =
      QJsonDocument::fromJson(R"([{"iu": "I8", "nom_contribuable": "A"}, {"iu": "I9"}])").array();
  EXPECT_THROW(attendre(importerLignes(kContribuables, "M1", mauvaises)), std::exception);
  EXPECT_EQ(lignes("SELECT * FROM contribuables").size(), 3);
}

// A fee that is no number refuses the whole import, nothing stored; null is 0 and a comma is read.
TEST_F(TaxesDonneesTest, ImportDesLibellesExigeDesMontants) {
  // Each montant is a piece of raw JSON spliced into the received row, so text, object, null and
  // decimal comma can all be tried. A value with no text form, such as the object, is quoted as «
  // ? » in the error.
  const struct {
    const char* montant;
    const char* erreur;  // nullptr: stored as `attendu`
    double attendu;
  } cas[] = {
      {R"("abc")", "« montant » n'est pas un nombre : « abc »", 0},
      {R"({"v":1})", "« montant » n'est pas un nombre : « ? »", 0},
      {"null", nullptr, 0},
      {R"("12,5")", nullptr, 12.5},
  };
  for (const auto& c : cas) {
    SCOPED_TRACE(c.montant);
    // Emptied for each case, so rows of the previous one cannot pass for a result.
    DatabaseService::instance().execute("DELETE FROM libelles_taxes");
    // L1 is valid and comes first: an empty table after an error shows that it was not kept
    // either.
    const QJsonArray recues =
        QJsonDocument::fromJson(QByteArray(R"([{"iu":"L1","libelle":"Place","montant":5},)") +
                                R"({"iu":"L2","libelle":"Marché","montant":)" + c.montant + "}]")
            .array();
    QString erreur;
    try {
      attendre(importerLignes(kLibelles, "M1", recues));
    } catch (const ErreurMeruva& e) {
      erreur = e.message();
    }
    // On success both sides are empty strings, so this line also checks that no error was raised.
    EXPECT_EQ(erreur, c.erreur ? QString::fromUtf8(c.erreur) : QString());
    const Rows rs = lignes("SELECT iu, montant FROM libelles_taxes ORDER BY iu");
    if (c.erreur) {
      EXPECT_TRUE(rs.isEmpty());
      continue;
    }
    ASSERT_EQ(rs.size(), 2);
    // Sorted by iu, the second row is L2, the one carrying the tested amount.
    EXPECT_DOUBLE_EQ(rs[1]["montant"].toDouble(), c.attendu);
  }
}

TEST_F(TaxesDonneesTest, EnLigneAllerRetourParLeServeurEssai) {
  attendre(enregistrerService(enLigne, std::nullopt, "Parking"));
  // The last request received is the save itself, read before the load below adds another.
  const auto req = serveurEssai().requetesRecues(kCheminTaxes).last();
  EXPECT_EQ(req.valeur("action"), "save_service");
  const Rows rs = attendre(charger(kServices, enLigne));
  ASSERT_EQ(rs.size(), 1);
  EXPECT_EQ(rs[0]["nom_service"].toString(), "Parking");
  EXPECT_TRUE(lignes("SELECT * FROM services_taxes").isEmpty()) << "online keeps nothing locally";

  attendre(enregistrerContribuable(enLigne, std::nullopt, fiche("Mbala", "K1")));
  // A code already held is refused by the device even when the server would take it.
  EXPECT_FALSE(attendre(enregistrerContribuable(enLigne, std::nullopt, fiche("Autre", " k1 "))));
  // The refused " k1 " left one taxpayer on the server. Online, the check against "K1" thus
  // ignores case and outer spaces, unlike the local one, which accepted "abc" beside "ABC".
  EXPECT_EQ(attendre(charger(kContribuables, enLigne)).size(), 1);
  // From here the server enforces unique codes itself, and a new code must still pass.
  taxes_essai::setCodesUniques(serveurEssai(), true);
  EXPECT_TRUE(attendre(enregistrerContribuable(enLigne, std::nullopt, fiche("Autre", "K2"))));

  // Imported from the server, stored locally.
  EXPECT_EQ(attendre(importer(kServices, local)), 1);
  EXPECT_EQ(lignes("SELECT nom_service FROM services_taxes")[0]["nom_service"].toString(), "Parking");
}

// Whatever fails, an HTTP status, a refusal or an unreadable body, the message begins with
// "Exception: " exactly once.
TEST_F(TaxesDonneesTest, EchecsDuPostEnveloppesUneFois) {
  struct Cas {
    int statut;
    QByteArray corps;
    QString attendu;
  };
  // A refusal's own message wins when there is one; otherwise the fallback text "Erreur" is used.
  const Cas cas[] = {
      {500, "oops", "Exception: HTTP 500"},
      {200, R"({"status":"error"})", "Exception: Erreur"},
      {200, R"({"status":"error","message":"Refusé"})", "Exception: Refusé"},
  };
  for (const Cas& c : cas) {
    serveurEssai().setComportement(kCheminTaxes, {0, c.statut, c.corps, "application/json"});
    EXPECT_EQ(messageErreur(enregistrerService(enLigne, std::nullopt, "X")), c.attendu);
  }
  serveurEssai().setComportement(kCheminTaxes, {0, 200, R"({"status":"error"})", "application/json"});
  // The fallback text is chosen by the caller: the one set for labels gives "Erreur serveur" for
  // the same body.
  EXPECT_EQ(messageErreur(post("list_libelles", {}, QString::fromLatin1(kLibelles.refusSansMessage))),
            "Exception: Erreur serveur");
  serveurEssai().setComportement(kCheminTaxes, {0, 200, "pas du json", "text/html"});
  const QString illisible = messageErreur(enregistrerService(enLigne, std::nullopt, "X"));
  // The rest of the text is left open; "Exception: " is 11 characters long, so a greater size
  // means that some explanation follows.
  EXPECT_TRUE(illisible.startsWith("Exception: ") && illisible.size() > 11) << illisible.toStdString();
  EXPECT_FALSE(illisible.startsWith("Exception: Exception"));
}

}  // namespace taxesDonneesTest
