// An online exchange is its row and the till's two movements: a cut on the way, or a device killed while
// its call is on the wire, leaves the server with all of it or none of it, and the retry does it once.
// The kill test runs this binary as the device (OperationChangeEnfant), the stand-in stays in the parent.
#include <gtest/gtest.h>

#include <QProcess>
#include <cstdio>

#include "core/database_service.h"
#include "core/erreur.h"
#include "core/operation_unique.h"
#include "core/preferences_store.h"
#include "secteurs/change/services_change.h"
#include "serveur_essai/serveur_essai.h"
#include "support/fixtures.h"
#include "support/serveur_essai_fixture.h"

namespace testOperationChangeCoupee {
namespace {

constexpr char kVariableEnfant[] = "MERUVA_CHANGE_COUPE_ENFANT";

QVariantMap paire() {
  return {{"provenance", "USD"},  {"restituer", "FC"},         {"taux_achat", 2800.0},
          {"taux_vente", 2850.0}, {"operation", "multiplier"}, {"type_taux", "achat"}};
}

// As the page does it: the receipt shown, the exchange is done on the device.
ServicesChange::Operation changer() {
  const ServicesChange::Operation op =
      attendre(ServicesChange::enregistrerOperation(paire(), 100, QStringLiteral("Mme Bahati"), {}));
  operationUnique::faite(op.empreinte);
  return op;
}

void reglerPoste() {
  reglerPreferences({"idm=M1", "idsuc=S1", "email=awa@exemple.cd", "nom=Awa", "role=Admin",
                     "internet_only=oui", "gestion_solde_caisse=oui"});
}

// The device: one exchange online. Skipped in an ordinary run.
TEST(OperationChangeEnfant, ChangeEnLigne) {
  if (qEnvironmentVariable(kVariableEnfant) != QLatin1String("1"))
    GTEST_SKIP() << "lancé par OperationChangeCoupee seulement";
  ouvrirEnfant();
  changer();
}

class OperationChangeCoupee : public TestServeurEssai {
 protected:
  void SetUp() override {
    TestServeurEssai::SetUp();
    reglerPoste();
    ouvrirBasePrete();
  }
  // What the server holds: the exchanges and the till's movements of them.
  struct Etat {
    int operations = 0, mouvements = 0;
    QString iu;
  };
  Etat etat() {
    return serveurEssai().avecBase([](ConnexionSqlite& b) {
      Etat e;
      // An exchange written online is a pushed row, which the other devices receive.
      const Rows ops =
          b.rawQuery(QStringLiteral("SELECT iu FROM auto_sync_lignes WHERE tbl = 'operations_changes' AND "
                                    "CAST(json_extract(donnees, '$.status') AS TEXT) = '0'"));
      e.operations = int(ops.size());
      e.iu = ops.value(0).value(QStringLiteral("iu")).toString();
      // So are its till movements.
      e.mouvements =
          b.rawQuery(
               QStringLiteral("SELECT COUNT(*) AS n FROM auto_sync_lignes WHERE tbl = 'caisse_change' AND "
                              "CAST(json_extract(donnees, '$.status') AS TEXT) = '0' AND "
                              "json_extract(donnees, '$.type') IN ('CHANGE_IN', 'CHANGE_OUT')"))
              .value(0)
              .value(QStringLiteral("n"))
              .toInt();
      return e;
    });
  }
};

// The first write of the exchange loses its answer: done by the server or not, once or on every try.
TEST_F(OperationChangeCoupee, UneReponsePerdueNeLaisseRienDeMoitieEtLaRepriseLeFaitUneFois) {
  const QList<CoupureReponse> cas = coupuresReponse();
  for (const auto& c : cas) {
    SCOPED_TRACE(c.nom);
    serveurEssai().avecBase([](ConnexionSqlite& b) {
      b.execute(QStringLiteral(
          "DELETE FROM auto_sync_lignes WHERE tbl IN ('operations_changes', 'caisse_change')"));
    });
    // "insert": the exchange's first post, before it was one call.
    perdreReponses({QStringLiteral("insert"), QStringLiteral("operation")}, c.perdues, c.faite);
    if (c.perdues > 1) {
      try {
        changer();
        ADD_FAILURE() << "a lost answer taken for a success";
      } catch (const ErreurMeruva& e) {
        EXPECT_EQ(e.message(), QString::fromUtf8(operationUnique::kSansReponse));
      }
      const Etat e = etat();
      EXPECT_EQ(e.operations, c.faite ? 1 : 0);
      EXPECT_EQ(e.mouvements, c.faite ? 2 : 0);
      serveurEssai().effacerComportements();
    }
    // Asked again, by the device itself after one lost answer, else by the cashier.
    const ServicesChange::Operation op = changer();
    serveurEssai().effacerComportements();
    ASSERT_TRUE(op.refus.isEmpty());
    const Etat e = etat();
    EXPECT_EQ(e.operations, 1);
    EXPECT_EQ(e.mouvements, 2);
    // The receipt names the row the server holds.
    EXPECT_EQ(op.ligne.value(QStringLiteral("iu")).toString(), e.iu);
  }
  // Answered, the same exchange again is a new one.
  changer();
  EXPECT_EQ(etat().operations, 2);
  EXPECT_EQ(etat().mouvements, 4);
}

// The answer read, the device killed before its receipt showed: the same exchange typed after the restart
// is the one the server holds, and says so.
TEST_F(OperationChangeCoupee, TueApresLaReponseLaRepriseLeTrouveFaitEtLeDit) {
  const ServicesChange::Operation premier =
      attendre(ServicesChange::enregistrerOperation(paire(), 100, QStringLiteral("Mme Bahati"), {}));
  EXPECT_FALSE(premier.dejaFaite);
  PreferencesStore::instance().ouvrir();
  const ServicesChange::Operation op = changer();
  EXPECT_TRUE(op.dejaFaite);
  EXPECT_EQ(etat().operations, 1);
  EXPECT_EQ(etat().mouvements, 2);
  EXPECT_EQ(op.ligne.value(QStringLiteral("iu")).toString(), etat().iu);
}

// Its cancellation takes the till's movements with it in the same call.
TEST_F(OperationChangeCoupee, UneAnnulationCoupeeRetireLOperationEtSesMouvementsEnsemble) {
  const ServicesChange::Operation op = changer();
  // Its id as the online list gives it.
  const qint64 id = attendre(ServicesChange::chargerOperations({}, {}, true))
                        .value(0)
                        .value(QStringLiteral("id"))
                        .toLongLong();
  ASSERT_NE(id, 0);
  perdreReponses({QStringLiteral("update_status"), QStringLiteral("operation")}, 2, true);
  EXPECT_THROW(attendre(ServicesChange::supprimerOperation(id, op.ligne.value("iu").toString(), true)),
               ErreurMeruva);
  EXPECT_EQ(etat().operations, 0);
  EXPECT_EQ(etat().mouvements, 0);
  serveurEssai().effacerComportements();
  attendre(ServicesChange::supprimerOperation(id, op.ligne.value("iu").toString(), true));
  EXPECT_EQ(etat().operations, 0);
}

TEST_F(OperationChangeCoupee, TueEnCoursDAppelRienDeMoitieEtLaRepriseLeTrouveFait) {
  // The exchange's writes wait on the server until the device is gone.
  QProcess enfant;
  ASSERT_TRUE(tuerEnfantPendantEcriture(
      enfant, kVariableEnfant, QStringLiteral("OperationChangeEnfant.*"),
      [](const QString& a) { return a.startsWith(QLatin1String("get_")) || a == QLatin1String("list"); }));

  // What reached the server is done whole.
  ASSERT_TRUE(attendreQue([&] { return etat().operations == 1; }));
  EXPECT_EQ(etat().mouvements, 2);

  // The device starts again and the cashier enters the same exchange: the server has it, once.
  serveurEssai().effacerComportements();
  PreferencesStore::instance().ouvrir();
  const ServicesChange::Operation op = changer();
  ASSERT_TRUE(op.refus.isEmpty());
  const Etat e = etat();
  EXPECT_EQ(e.operations, 1);
  EXPECT_EQ(e.mouvements, 2);
  EXPECT_EQ(op.ligne.value(QStringLiteral("iu")).toString(), e.iu);
}

}  // namespace
}  // namespace testOperationChangeCoupee
