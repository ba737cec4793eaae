// An online new subscriber killed while its call is on the wire: the server holds the subscriber and its
// first payment, or neither, and the same form saved again after the restart records each once. The
// test binary runs itself as the device (ParkingAbonneEnfant), the stand-in stays in the parent.
#include <QProcess>

#include "parking_fixture.h"

namespace {

constexpr char kVariableAbonneEnfant[] = "MERUVA_PARKING_ABONNE_ENFANT";

// The subscription form as the cashier fills it, on both sides of the kill.
QCoro::Task<> abonner() {
  Row row{{"nom", "Mbuyi"},
          {"telephone", "0990001122"},
          {"plaque", "AB123"},
          {"type_vehicule", "Auto"},
          {"date_debut", "2025-03-07"},
          {"date_fin", "2025-04-06"},
          {"montant", 25000.0},
          {"devise", "FC"},
          {"statut", "actif"}};
  ParkingService s;
  co_await s.abonneEnLigne(std::move(row), QStringLiteral("Abonnement parking - Mbuyi"), 25000,
                           QStringLiteral("FC"));
}

// The device: one subscriber saved online. Skipped in an ordinary run.
TEST(ParkingAbonneEnfant, AbonneEnLigne) {
  if (qEnvironmentVariable(kVariableAbonneEnfant) != QLatin1String("1"))
    GTEST_SKIP() << "lancé par ParkingTest.AbonneTueEnCoursDAppel seulement";
  horloge::fixer(QDateTime(QDate(2025, 3, 7), QTime(11, 0)));
  ouvrirEnfant();
  attendre(abonner());
}

TEST_F(ParkingTest, AbonneTueEnCoursDAppelRienDeMoitieEtLaRepriseLeTrouveFait) {
  enLigne(true);
  const auto etat = [&] {
    return QStringLiteral("abonnés %1, encaissements %2")
        .arg(lignes("parking_abonnes", true).size())
        .arg(lignes("parking_encaissements", true).size());
  };
  // The subscriber's call waits on the server until the device is gone.
  QProcess enfant;
  ASSERT_TRUE(tuerEnfantPendantEcriture(enfant, kVariableAbonneEnfant,
                                        QStringLiteral("ParkingAbonneEnfant.*"),
                                        [](const QString& a) { return a != QLatin1String("operation"); }));

  // What reached the server is done whole.
  ASSERT_TRUE(attendreQue([&] { return etat() == "abonnés 1, encaissements 1"; })) << etat().toStdString();

  // The device starts again and the cashier saves the same form: the server has it, once.
  serveurEssai().setIntercepteur(nullptr);
  PreferencesStore::instance().ouvrir();
  attendre(abonner());
  EXPECT_EQ(etat(), "abonnés 1, encaissements 1");
}

}  // namespace
