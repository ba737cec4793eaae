// One device of the firm 100 % internet, the other normal: an expense of the day written on either counts in
// the transport home's figures of the other after one reception; a trip, its ticket and its expense in
// the trip log and the home of both.
#include <gtest/gtest.h>

#include "core/formats_date.h"
#include "core/horloge.h"
#include "core/montants.h"
#include "depenses/depenses_service.h"
#include "secteurs/transport/accueil_transport_donnees.h"
#include "secteurs/transport/chauffeurs_donnees.h"
#include "secteurs/transport/course_en_cours.h"
#include "secteurs/transport/destinations_donnees.h"
#include "secteurs/transport/journal_courses_service.h"
#include "secteurs/transport/sieges_donnees.h"
#include "secteurs/transport/vente_billet.h"
#include "support/depense_saisie.h"
#include "sync/deux_postes_cles.h"

namespace postesMixtesAccueilTransportTest {

// The parameter: the expense is written on the all-online device (true) or on the normal one.
class PostesMixtesAccueilTransport : public DeuxPostesCles, public ::testing::WithParamInterface<bool> {
 protected:
  void SetUp() override {
    DeuxPostesCles::SetUp();
    horloge::fixer(QDateTime(QDate(2025, 6, 2), QTime(9, 0)));
  }
  void TearDown() override {
    horloge::reinitialiser();
    DeuxPostesCles::TearDown();
  }
  static Row depense(const QString& iu, double montant) {
    return depenseSaisie(iu, montant, QStringLiteral("Carburant bus"), QStringLiteral("Carburant"));
  }
  // The home's expenses and balance in USD on the device in use, in cents.
  static std::pair<qint64, qint64> accueil(bool enLigne) {
    const accueilTransport::Chiffres c = attendre(accueilTransport::charger(
        enLigne, QStringLiteral("M1"), QStringLiteral("S1"), horloge::maintenant().date()));
    return {montants::centimes(accueilTransport::montant(c.depenses, QStringLiteral("USD"))),
            montants::centimes(accueilTransport::montant(c.solde, QStringLiteral("USD")))};
  }
};

TEST_P(PostesMixtesAccueilTransport, UneDepenseDuJourCompteSurLAccueilDeLAutrePoste) {
  const bool ecritEnLigne = GetParam();
  poste(ecritEnLigne, ecritEnLigne);
  ASSERT_TRUE(attendre(depensesService::_saveDepense(depense(QStringLiteral("DT-1"), 12.5), {})).ok());
  synchroniser();

  poste(!ecritEnLigne, !ecritEnLigne);
  recevoir();
  EXPECT_EQ(accueil(!ecritEnLigne), std::make_pair(qint64(1250), qint64(-1250)));
}

// A trip opened, a 30 USD ticket sold on it and a 12.50 USD expense charged to it, on the device in use
// and in its mode, as the trip sheet, the ticket sheet and the expense form write them; the trip's number.
QString vendreSurUneCourse(bool enLigne) {
  attendre(destinationsDonnees::enregistrer(enLigne, QStringLiteral("Goma"), 30, QStringLiteral("USD"),
                                            std::nullopt));
  attendre(chauffeursDonnees::enregistrer(enLigne, QStringLiteral("Kasereka"), std::nullopt));
  attendre(
      siegesDonnees::enregistrer(enLigne, QStringLiteral("A1"), QStringLiteral("Disponible"), std::nullopt));
  const Row course = attendre(CourseEnCours::ouvrir(
      enLigne, attendre(destinationsDonnees::charger(enLigne)).value(0),
      attendre(chauffeursDonnees::charger(enLigne)).value(0), std::nullopt, 30, QStringLiteral("1000")));
  const Row siege = attendre(venteBillet::chargerSieges(enLigne)).value(0);
  venteBillet::Vente v = venteBillet::construire({QStringLiteral("Paul"), "0990", "", 30, siege, {}},
                                                 horloge::maintenant(), horloge::maintenant());
  attendre(enLigne ? venteBillet::enregistrerEnLigne(v, siege) : venteBillet::enregistrerLocal(v, siege));
  const QString numero = course.value(QStringLiteral("numero_course")).toString();
  Row d = depenseSaisie(QStringLiteral("DT-C1"), 12.5, QStringLiteral("Péage"), QStringLiteral("Route"));
  d.insert(QStringLiteral("numero_course"), numero);
  EXPECT_TRUE(attendre(depensesService::_saveDepense(d, {})).ok());
  return numero;
}

// "trip receipts expenses" for each trip of the day's log, then the home's sales and expenses, USD in
// cents, on the device in use.
QString journalEtAccueil(bool enLigne) {
  const QDate jour = horloge::maintenant().date();
  QStringList l;
  for (const CourseJournal& c : attendre(
           JournalCoursesService::charger(enLigne, QStringLiteral("M1"), QStringLiteral("S1"), jour, jour)))
    l << QStringLiteral("%1 %2 %3")
             .arg(c.numero)
             .arg(montants::centimes(c.recettes.value(QStringLiteral("USD"))))
             .arg(montants::centimes(c.depenses.value(QStringLiteral("USD"))));
  const accueilTransport::Chiffres a =
      attendre(accueilTransport::charger(enLigne, QStringLiteral("M1"), QStringLiteral("S1"), jour));
  l << QStringLiteral("accueil %1 %2")
           .arg(montants::centimes(accueilTransport::montant(a.ventes, QStringLiteral("USD"))))
           .arg(montants::centimes(accueilTransport::montant(a.depenses, QStringLiteral("USD"))));
  return l.join(QStringLiteral(" | "));
}

TEST_P(PostesMixtesAccueilTransport, LaCourseSonBilletEtSaDepenseComptentSurLesDeuxPostes) {
  const bool ecritEnLigne = GetParam();
  poste(ecritEnLigne, ecritEnLigne);
  secteur(QStringLiteral("TRANSPORT ET LOGISTIQUE"));
  const QString numero = vendreSurUneCourse(ecritEnLigne);
  const QString attendu = numero + QStringLiteral(" 3000 1250 | accueil 3000 1250");
  EXPECT_EQ(journalEtAccueil(ecritEnLigne), attendu);
  synchroniser();

  poste(!ecritEnLigne, !ecritEnLigne);
  secteur(QStringLiteral("TRANSPORT ET LOGISTIQUE"));
  recevoir();
  EXPECT_EQ(journalEtAccueil(!ecritEnLigne), attendu);
}

INSTANTIATE_TEST_SUITE_P(Ordres, PostesMixtesAccueilTransport, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& i) {
                           return i.param ? std::string("EcriteEnLigne")
                                          : std::string("EcriteSurLePosteNormal");
                         });
}  // namespace postesMixtesAccueilTransportTest
