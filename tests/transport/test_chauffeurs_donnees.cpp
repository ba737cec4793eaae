#include <gtest/gtest.h>

#include "core/database_service.h"
#include "core/erreur.h"
#include "core/horloge.h"
#include "core/preferences_store.h"
#include "donnees_transport_fixture.h"
#include "secteurs/transport/chauffeurs_donnees.h"
#include "serveur_essai/serveur_essai.h"
#include "support/ecran_essai.h"
#include "support/serveur_essai_fixture.h"

namespace cd = chauffeursDonnees;

class ChauffeursDonneesTest : public DonneesTransportTest {
 protected:
  Rows charger() { return attendre(cd::charger(cd::enLigne())); }
  static QString noms(const Rows& r) { return colonne(r, "nom"); }
  // Runs the task to its end and gives the message of the ErreurMeruva it throws. A task that ends
  // normally gives the marker text, so a missing failure shows up as a plain text mismatch.
  static QString echec(QCoro::Task<>&& t) {
    try {
      attendre(std::move(t));
    } catch (const ErreurMeruva& e) {
      return e.message();
    }
    return "<aucun échec>";
  }
};

TEST_P(ChauffeursDonneesTest, AjoutRechercheModificationSuppression) {
  attendre(cd::enregistrer(enLigne(), "KABILA Jean", std::nullopt));
  // A name of two spaces is stored as typed, neither trimmed nor refused: the last list reads "
  // ,Mputu".
  attendre(cd::enregistrer(enLigne(), "  ", std::nullopt));
  attendre(cd::enregistrer(enLigne(), "Mputu", std::nullopt));
  Rows tout = charger();
  ASSERT_EQ(tout.size(), 3);
  const auto jean =
      std::find_if(tout.begin(), tout.end(), [](const Row& r) { return r.value("nom") == "KABILA Jean"; });
  // Copied out of the row, because tout is reassigned after the renaming and jean then points at
  // nothing valid.
  const QString iu = jean->value("iu").toString();
  EXPECT_EQ(iu.size(), 18);
  // Two drivers added in the same second still get distinct keys.
  QSet<QString> ius;
  for (const Row& r : tout) ius << r.value("iu").toString();
  EXPECT_EQ(ius.size(), 3);

  EXPECT_EQ(noms(cd::filtrer(tout, "kabila")), "KABILA Jean");
  // The key is searched too: mid(14) leaves the last 4 of its 18 characters, enough to single out
  // one driver.
  EXPECT_EQ(noms(cd::filtrer(tout, iu.mid(14))), "KABILA Jean");
  EXPECT_EQ(noms(cd::filtrer(tout, "zzz")), "");

  const qint64 id = jean->value("id").toLongLong();
  attendre(cd::enregistrer(enLigne(), "KABILA Jean-Pierre", id));
  tout = charger();
  const auto renomme =
      std::find_if(tout.begin(), tout.end(), [&](const Row& r) { return r.value("id").toLongLong() == id; });
  ASSERT_NE(renomme, tout.end());
  EXPECT_EQ(renomme->value("nom").toString(), "KABILA Jean-Pierre");
  EXPECT_EQ(renomme->value("iu").toString(), iu);

  attendre(cd::supprimer(enLigne(), id));
  EXPECT_EQ(noms(charger()), "  ,Mputu");
  // Locally the removal keeps the row and marks it; online the device's own table stays empty.
  if (!enLigne()) {
    const Rows r =
        DatabaseService::instance().rawQuery("SELECT status, etat FROM chauffeurs WHERE id = ?", {id});
    EXPECT_EQ(r[0].value("status").toString(), "1");
    EXPECT_EQ(r[0].value("etat").toString(), "no");
  } else {
    EXPECT_TRUE(DatabaseService::instance().rawQuery("SELECT * FROM chauffeurs").isEmpty());
  }
}

TEST_P(ChauffeursDonneesTest, Serveur500) {
  if (!enLigne()) GTEST_SKIP() << "online-only mode only";
  ComportementEssai c;
  c.statut = 500;
  // The body claims success, so the 500 alone must cause the failure.
  c.corps = R"({"status":"success","data":[]})";
  serveurEssai().setComportement(cd::kChemin, c);
  EXPECT_EQ(echec(cd::enregistrer(true, "Jean", std::nullopt)), "Exception: Erreur serveur");
  try {
    attendre(cd::charger(true));
    ADD_FAILURE() << "no failure";
  } catch (const ErreurMeruva& e) {
    EXPECT_EQ(e.message(), "Exception: Erreur serveur (500)");
  }
  // The reverse case: the status is good and the body refuses.
  c.statut = 200;
  c.corps = R"({"status":"error"})";
  serveurEssai().setComportement(cd::kChemin, c);
  EXPECT_EQ(echec(cd::supprimer(true, 3)), "Exception: Erreur serveur");
  const RequeteHttp r = serveurEssai().requetesRecues(cd::kChemin).constLast();
  EXPECT_EQ(r.valeur("action"), "update_status");
  EXPECT_EQ(r.valeur("id"), "3");
  // The firm is named, so that the server strikes off only a line of the sender's firm.
  EXPECT_EQ(r.valeur("idm"), "M1");
}

INSTANTIATE_TEST_SUITE_P(LocalEtEnLigne, ChauffeursDonneesTest, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& i) {
                           return i.param ? "EnLigne" : "Local";
                         });
