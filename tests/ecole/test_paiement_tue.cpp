// A fee payment killed at any moment leaves the enrolment's paid total equal to the pupil's rows: the
// test binary runs itself as the child that takes payments (PaiementEcoleEnfant).
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QProcess>
#include <QRandomGenerator>
#include <cstdio>

#include "core/executor.h"
#include "core/montants.h"
#include "paiement_scolaire_support.h"
#include "secteurs/ecole/ecole_data_service.h"
#include "secteurs/ecole/inscription_ecole_service.h"
#include "support/fixtures.h"

namespace {

// A child's start is seconds with the sanitizers, many more on a loaded machine.
constexpr int kDemarrageEnfantEcoleMs = 180000;
constexpr char kEnfantEcole[] = "MERUVA_PAIEMENT_ECOLE_ENFANT";
constexpr int kPaiementsParEnfant = 3000;

// The child: the desk's cash payments of 10 USD one after the other, until it is killed.
TEST(PaiementEcoleEnfant, PaieJusquAEtreTue) {
  if (qEnvironmentVariable(kEnfantEcole).isEmpty()) GTEST_SKIP() << "lancé par PaiementEcoleTue.* seulement";
  auto& p = PreferencesStore::instance();
  p.ouvrir();
  for (const auto& [cle, valeur] : {std::pair{"idm", "M1"},
                                    {"idsuc", "S1"},
                                    {"annee", "2026-2027"},
                                    {"devise", "USD"},
                                    {"internet_only", "non"},
                                    {"auto_sync_active", "non"}})
    p.setString(QString::fromLatin1(cle), QString::fromLatin1(valeur));
  attendre(DatabaseService::instance().init());
  const Row eleve{{"code", "EL1"}, {"nom", "Ilunga"}, {"classe", "C1"}, {"section", "SA"}};
  std::printf("PRET\n");
  std::fflush(stdout);
  EcoleDataService ecole;
  InscriptionEcoleService inscriptions;
  for (int i = 0; i < kPaiementsParEnfant; ++i) {
    PaiementScolaire::Saisie s;
    s.apprenant = eleve;
    s.codeFrais = "TEN";
    s.libelleFrais = "Tenue";
    s.montant = 10;
    s.devise = "USD";
    s.date = "2026-12-17";
    s.anneeScolaire = "2026-2027";
    s.idm = "M1";
    s.idSuc = "S1";
    // Far beyond what the uniform owes: each one stands, as the rows are what is counted here.
    s.excesConfirme = true;
    const auto h = PaiementScolaire::horodater(QDateTime::currentDateTime());
    attendre(PaiementScolaire::ecrireAvecTotal(
        ecole, inscriptions, PaiementScolaire::ligneVente(s, h, "C1", "SA"), "EL1", "2026-2027"));
    std::printf("PAYE\n");
    std::fflush(stdout);
  }
}

// Twenty killed children in four lots of five, each lot a test of its own so that the lots run side
// by side in separate parts. After every kill the paid total must equal the rows, in cents.
class PaiementEcoleTue : public TestPaiementEcole, public ::testing::WithParamInterface<int> {};

TEST_P(PaiementEcoleTue, TotalPayeEgalAuxLignesApresChaqueArret) {
  const quint32 graine = QRandomGenerator::global()->generate();
  SCOPED_TRACE(testing::Message() << "lot " << GetParam() << ", graine " << graine);
  QRandomGenerator alea(graine);
  constexpr int kTours = 5;
  int tuees = 0, ecarts = 0;
  qint64 lignes = 0;
  for (int tour = 0; tour < kTours; ++tour) {
    DatabaseService::instance().close();
    QProcess enfant;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QString::fromLatin1(kEnfantEcole), QStringLiteral("1"));
    env.insert(QStringLiteral("MERUVA_DONNEES"), dossier());
    enfant.setProcessEnvironment(env);
    enfant.setStandardErrorFile(QProcess::nullDevice());
    enfant.start(QCoreApplication::applicationFilePath(),
                 {QStringLiteral("--gtest_filter=PaiementEcoleEnfant.*"), QStringLiteral("--gtest_brief=1")});
    ASSERT_TRUE(attendreEnfantPret(enfant, kDemarrageEnfantEcoleMs) ||
                enfant.state() == QProcess::NotRunning);
    // Some way into one of its first payments.
    const int etape = int(alea.bounded(0, 40));
    int faits = 0;
    if (tuerEnfantA(
            enfant, [&] { return (faits += lignesEnfant(enfant, "PAYE")) >= etape; },
            int(alea.bounded(0, 10))))
      ++tuees;
    ASSERT_TRUE(enfant.waitForFinished(30000));

    Executor* db = attendre(DatabaseService::instance().database());
    const Row somme = db->rawQuery(
                            "SELECT COUNT(*) AS n, COALESCE(SUM(pv), 0) AS t FROM ventes WHERE "
                            "barcode = 'EL1' AND operation = '2026-2027' AND devise = 'USD'")
                          .value(0);
    const double paye = db->rawQuery("SELECT montant_paye FROM inscriptions_ecole WHERE iu = 'INS1'")
                            .value(0)
                            .value("montant_paye")
                            .toDouble();
    lignes = somme.value("n").toLongLong();
    if (montants::centimes(paye) != montants::centimes(somme.value("t").toDouble())) ++ecarts;
    EXPECT_EQ(montants::centimes(paye), montants::centimes(somme.value("t").toDouble()))
        << "tour " << tour << ", " << lignes << " ligne(s)";
  }
  std::printf("[paiement tué] lot %d : %d arrêt(s) sur %d, %lld ligne(s), %d écart(s)\n", GetParam(), tuees,
              kTours, static_cast<long long>(lignes), ecarts);
  EXPECT_GT(tuees, kTours / 2) << "most runs must be cut short to test anything";
  EXPECT_GT(lignes, 0);
}

INSTANTIATE_TEST_SUITE_P(Lots, PaiementEcoleTue, ::testing::Range(0, 4));

}  // namespace
