#include <gtest/gtest.h>

#include "core/horloge.h"
#include "secteurs/salle_sport/salle_donnees.h"
#include "sync/second_poste_entier.h"

namespace secondPosteSalleTest {

// What the second device must show as the first did: each member's due dates, the day's check-ins,
// the coaches' and a member's level tests.
struct VueSalle {
  salleSport::Echeances echeances;
  int presences = 0;
  int presencesCoach = 0;
  int tests = 0;
  int paiements = 0;
};

VueSalle vue() {
  const SalleDonnees d(ContexteSalle::lire());
  VueSalle v;
  v.echeances = attendre(d.echeances());
  const QDate jour = horloge::maintenant().date();
  v.presences = attendre(d.presences(jour)).size();
  v.presencesCoach = attendre(d.presencesCoach(jour, jour)).size();
  for (const Row& a : attendre(d.abonnes())) {
    v.tests += attendre(d.tests(a.value("iu").toString())).size();
    v.paiements += attendre(d.paiements(a.value("iu").toString())).size();
  }
  return v;
}

// Two members, an access and a coaching payment, a member's and a coach's check-in and a level test
// on the first device: the second, after one reception, holds the same due dates and lists.
TEST_F(SecondPosteEntier, SalleAbonnesPaiementsPresencesEtTestsArriventSurLeSecondPoste) {
  VueSalle surA;
  ecrireSurA(QStringLiteral("SALLE DE SPORT"), [&] {
    auto& p = PreferencesStore::instance();
    p.setString(QStringLiteral("email"), QStringLiteral("caisse@gym.cd"));
    const ContexteSalle c = ContexteSalle::lire();
    const SalleDonnees d(c);
    FicheAbonneSalle f;
    f.nom = "Amani";
    f.telephone = "0990000001";
    f.devise = "USD";
    f.coaching = true;
    f.montantAcces = 25;
    f.montantCoaching = 15;
    const Row amani = attendre(d.ajouterAbonne(f));
    f.nom = "Bahati";
    f.telephone = "0990000002";
    f.coaching = false;
    attendre(d.ajouterAbonne(f));
    const QDateTime maintenant = horloge::maintenant();
    attendre(d.enregistrerPaiement(
        PaiementSalle::preparer(amani, "ACCES", maintenant, "USD", "Cash", 25, 2, {}, c)));
    attendre(d.enregistrerPaiement(
        PaiementSalle::preparer(amani, "COACHING", maintenant, "USD", "Cash", 15, 1, {}, c)));
    const SalleDonnees::Pointage pa = attendre(d.ajouterPresence(amani, "manuel"));
    ASSERT_TRUE(pa.refus.isEmpty()) << pa.refus.toStdString();
    FicheCoachSalle fc;
    fc.nom = "Jean";
    fc.telephone = "0990000003";
    fc.devise = "USD";
    fc.salaire = 300;
    const Row jean = attendre(d.ajouterCoach(fc));
    const SalleDonnees::Pointage pc = attendre(d.ajouterPresenceCoach(jean, "manuel"));
    ASSERT_TRUE(pc.refus.isEmpty()) << pc.refus.toStdString();
    attendre(d.ajouterTest(amani, "Jean", maintenant.date().toString(Qt::ISODate),
                           jean.value("iu").toString(), "Endurance", 14));
    surA = vue();
  });
  for (const char* t : {"abonnes_salle", "abonnements_salle", "ventes", "presences_gym", "coachs_salle",
                        "presences_coach", "tests_niveau_salle"})
    EXPECT_TRUE(tablesEcrites().contains(QLatin1String(t))) << t;
  ASSERT_EQ(surA.echeances.size(), 1);
  ASSERT_EQ(surA.paiements, 2);
  verifierSurB();
  const VueSalle surB = vue();
  EXPECT_EQ(surB.echeances, surA.echeances);
  EXPECT_EQ(surB.paiements, surA.paiements);
  EXPECT_EQ(surB.presences, 1);
  EXPECT_EQ(surB.presencesCoach, 1);
  EXPECT_EQ(surB.tests, 1);
}

}  // namespace secondPosteSalleTest
