// The formulas screen's upload and fetch of the whole table on two normal devices of the firm: they
// carry the same rows as the engine's push and pulls.
#include <gtest/gtest.h>

#include "core/preferences_store.h"
#include "secteurs/abonnements/formule_screen.h"
#include "sync/deux_postes_cles.h"

namespace postesEnvoisFormulesTest {

class PostesEnvoisFormules : public DeuxPostesCles {
 protected:
  void SetUp() override {
    DeuxPostesCles::SetUp();
    if (HasFatalFailure()) return;
    secteur(QStringLiteral("SERVICE ABONNEMENT"));
  }
  static void ajouter(const QString& description, const QString& prix) {
    FormuleScreen f;
    ASSERT_TRUE(attendre(f._addFormule(description, prix, QStringLiteral("Mois"), QStringLiteral("USD"))));
  }
  // The device's formulas: "description price".
  static QStringList formules() {
    QStringList l;
    for (const Row& r :
         base().rawQuery(QStringLiteral("SELECT description, prix FROM formules ORDER BY description")))
      l << QStringLiteral("%1 %2")
               .arg(r.value(QStringLiteral("description")).toString())
               .arg(r.value(QStringLiteral("prix")).toDouble());
    return l;
  }
};

// A, its engine off, uploads its formulas, one new and an older copy of one B changed since: B
// receives the new one and keeps its change.
TEST_F(PostesEnvoisFormules, LEnvoiArriveSurLAutrePosteSansReprendreSonChangement) {
  posteA();
  ajouter(QStringLiteral("Fibre"), QStringLiteral("10"));
  synchroniser();
  posteB();
  recevoir();
  sansAvis([](Executor& e) {
    return e.rawUpdate(
        QStringLiteral("UPDATE formules SET prix = 12, etat = 'no' WHERE description = 'Fibre'"));
  });
  synchroniser();

  posteA();
  PreferencesStore::instance().setString(QStringLiteral("auto_sync_active"), QStringLiteral("non"));
  ajouter(QStringLiteral("Satellite"), QStringLiteral("30"));
  {
    FormuleScreen f;
    attendre(f.envoiFormules());
  }
  posteB();
  recevoir();
  EXPECT_EQ(formules(), (QStringList{QStringLiteral("Fibre 12"), QStringLiteral("Satellite 30")}));
}

// A's change, which only its engine pushed, is what B's fetch brings, before any reception.
TEST_F(PostesEnvoisFormules, LaRecuperationDonneCeQueLAutrePosteAPousse) {
  posteA();
  ajouter(QStringLiteral("Fibre"), QStringLiteral("10"));
  synchroniser();
  posteB();
  recevoir();
  posteA();
  sansAvis([](Executor& e) {
    return e.rawUpdate(
        QStringLiteral("UPDATE formules SET prix = 15, etat = 'no' WHERE description = 'Fibre'"));
  });
  synchroniser();
  posteB();
  {
    FormuleScreen f;
    attendre(f.synchroniserFormules());
  }
  EXPECT_EQ(formules(), QStringList{QStringLiteral("Fibre 15")});
}

}  // namespace postesEnvoisFormulesTest
