/*
 * Exercises the destination data functions from save to delete, running each scenario once against
 * the local table and once against the test server. Writes take the mode from the test parameter,
 * while reads ask the data module for its own mode, so the two must agree before results mean
 * anything. Rows saved through the module are loaded back, filtered, edited and removed, and the
 * expected lists are the same in both modes. Separate cases cover rows belonging to another firm
 * or branch and a server error during a save.
 */
#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonObject>

#include "core/database_service.h"
#include "core/erreur.h"
#include "core/horloge.h"
#include "core/preferences_store.h"
#include "donnees_transport_fixture.h"
#include "secteurs/transport/destinations_donnees.h"
#include "secteurs/transport/transport_api.h"
#include "serveur_essai/endpoint_transport.h"
#include "serveur_essai/serveur_essai.h"
#include "support/ecran_essai.h"
#include "support/semis_essai.h"
#include "support/serveur_essai_fixture.h"

namespace dd = destinationsDonnees;

// One case table, run on the local table and on the server's: the same outcomes either way.
class DestinationsDonneesTest : public DonneesTransportTest {
 protected:
  Rows charger() { return attendre(dd::charger(dd::enLigne())); }
  // Joins the labels with commas in row order, so comparing the result checks the sort order as
  // well as the content.
  static QString libelles(const Rows& r) { return colonne(r, "libelle"); }
};

TEST_P(DestinationsDonneesTest, AjoutRechercheModificationSuppression) {
  // Stops here if the module's mode differs from the parameter: charger() would then read a
  // different store from the one being written.
  ASSERT_EQ(dd::enLigne(), enLigne());
  const QList<std::tuple<QString, QString, std::optional<QString>>> formulaires = {
      {"Kinshasa", "12,5", std::nullopt},
      {"   ", "15", std::nullopt},
      {"Matadi", "abc", "Veuillez entrer un montant valide — Montant : « abc » n'est pas un nombre."},
      {"Matadi", "-25000",
       "Veuillez entrer un montant valide — Montant : un montant ne peut pas être négatif."},
      {"", "10", "Le libellé de la destination est requis"},
      {"Boma", "", "Le montant est requis"},
  };
  // A label of three spaces passes while an empty one is refused, and "12,5" is accepted with a
  // decimal comma.
  for (const auto& [libelle, montant, refus] : formulaires) EXPECT_EQ(dd::refus(libelle, montant), refus);
  attendre(dd::enregistrer(enLigne(), "Kinshasa", 12.5, "USD", std::nullopt));
  attendre(dd::enregistrer(enLigne(), "   ", 15, "FC", std::nullopt));
  attendre(dd::enregistrer(enLigne(), "Gare 1500", 1500, "FCFA", std::nullopt));
  attendre(dd::enregistrer(enLigne(), "Mbanza", 150, "EURO", std::nullopt));

  Rows tout = charger();
  ASSERT_EQ(tout.size(), 4);
  const auto kin =
      std::find_if(tout.begin(), tout.end(), [](const Row& r) { return r.value("libelle") == "Kinshasa"; });
  EXPECT_EQ(TransportApi::nombre(kin->value("montant")), 12.5);
  const QString iu = kin->value("iu").toString();
  EXPECT_EQ(iu.size(), 18);
  EXPECT_TRUE(iu.startsWith(horloge::maintenant().toString("yyyyMMdd")));

  EXPECT_EQ(libelles(dd::filtrer(tout, "uSd")), "Kinshasa");
  // Amounts match as substrings: "15" finds 15, 1500 and 150 but not 12.5. The blank label sorts
  // first.
  EXPECT_EQ(libelles(dd::filtrer(tout, "15")), "   ,Gare 1500,Mbanza");
  EXPECT_EQ(libelles(dd::filtrer(tout, "12.5")), "Kinshasa");
  EXPECT_EQ(libelles(dd::filtrer(tout, "")), "   ,Gare 1500,Kinshasa,Mbanza");

  // Copy id and sys now, because reassigning tout below invalidates kin.
  const qint64 id = kin->value("id").toLongLong();
  const QVariant sys = kin->value("sys");
  // Passing an id updates that row instead of adding one; iu and sys must survive the edit.
  attendre(dd::enregistrer(enLigne(), "Kinshasa Centre", 20, "FC", id));
  tout = charger();
  const auto modifiee =
      std::find_if(tout.begin(), tout.end(), [&](const Row& r) { return r.value("id").toLongLong() == id; });
  ASSERT_NE(modifiee, tout.end());
  EXPECT_EQ(modifiee->value("libelle").toString(), "Kinshasa Centre");
  EXPECT_EQ(modifiee->value("iu").toString(), iu);
  EXPECT_EQ(modifiee->value("sys"), sys);

  attendre(dd::supprimer(enLigne(), id));
  EXPECT_EQ(libelles(charger()), "   ,Gare 1500,Mbanza");
  // A local delete keeps the row, marked status "1" and etat "no", and only hides it from the
  // list. Online, the local table must hold nothing at all, which shows that no write went there.
  if (enLigne()) {
    EXPECT_TRUE(DatabaseService::instance().rawQuery("SELECT * FROM destination_libelle").isEmpty());
  } else {
    const Rows r = DatabaseService::instance().rawQuery(
        "SELECT status, etat FROM destination_libelle WHERE id = ?", {id});
    ASSERT_EQ(r.size(), 1);
    EXPECT_EQ(r[0].value("status").toString(), "1");
    EXPECT_EQ(r[0].value("etat").toString(), "no");
  }
}

TEST_P(DestinationsDonneesTest, AutresSuccursalesJamaisListees) {
  if (enLigne()) {
    attendre(TransportApi::upsert("M1",
                                  {{"iu", "X"}, {"libelle", "Ailleurs"}, {"id_suc", "S2"}, {"status", "0"}},
                                  "destination_libelle"));
  } else {
    // Each row differs in one key only: X has another id_suc, Y another idm. Both carry status
    // "0", unlike a deleted row, so it isn't a deletion mark that keeps them out of the list.
    semis(DatabaseService::instance())
        .insert("destination_libelle",
                {{"iu", "X"}, {"libelle", "Ailleurs"}, {"idm", "M1"}, {"id_suc", "S2"}, {"status", "0"}});
    semis(DatabaseService::instance())
        .insert("destination_libelle",
                {{"iu", "Y"}, {"libelle", "Autre firme"}, {"idm", "M2"}, {"id_suc", "S1"}, {"status", "0"}});
  }
  EXPECT_TRUE(charger().isEmpty());
}

// A server answering 500 with an error body: the text the screens put after "Erreur lors de la
// sauvegarde: ".
TEST_P(DestinationsDonneesTest, Serveur500EnLigne) {
  // The save below passes true for the mode, so the local run has nothing to check.
  if (!enLigne()) GTEST_SKIP() << "online-only mode only";
  ComportementEssai c;
  c.statut = 500;
  c.corps = R"({"status":"error"})";
  serveurEssai().setComportement(QString::fromLatin1(TransportApi::kChemin), c);
  try {
    attendre(dd::enregistrer(true, "Kinshasa", 10, "USD", std::nullopt));
    ADD_FAILURE() << "no failure";
  } catch (const ErreurMeruva& e) {
    EXPECT_EQ(e.message(), "Exception: Erreur serveur");
  }
}

INSTANTIATE_TEST_SUITE_P(LocalEtEnLigne, DestinationsDonneesTest, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& i) {
                           // Becomes the suffix of the test name, where googletest accepts no
                           // spaces or punctuation.
                           return i.param ? "EnLigne" : "Local";
                         });
