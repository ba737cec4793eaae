// An online trip closing killed while its call is on the wire: the server frees the seats and closes the
// trip row together, or does neither, and the closing asked again after the restart finds it done and
// does not do it again. The test binary runs itself as the device (ClotureEnfant), the stand-in stays in
// the parent.
#include <QProcess>

#include "core/formats_date.h"
#include "core/une_fois.h"
#include "fixture_accueil_transport.h"
#include "secteurs/transport/course_en_cours.h"
#include "secteurs/transport/vente_billet.h"

namespace {

constexpr char kVariableClotureEnfant[] = "MERUVA_CLOTURE_TUEE_ENFANT";
// The device closes the trip later than the parent's clock: a closing done again would show.
const QDateTime kMomentEnfant(QDate(2025, 3, 14), QTime(9, 0));

// The device: closes the running trip online. Skipped in an ordinary run.
TEST(ClotureEnfant, ClotureEnLigne) {
  if (qEnvironmentVariable(kVariableClotureEnfant) != QLatin1String("1"))
    GTEST_SKIP() << "lancé par ClotureTuee seulement";
  horloge::fixer(kMomentEnfant);
  ouvrirEnfant();
  raccorderTransport();
  attendre(venteBillet::cloturer(true, QStringLiteral("1250")));
}

class ClotureTuee : public FixtureAccueilTransport {
 protected:
  bool enLigne() const override { return true; }
  void SetUp() override {
    FixtureAccueilTransport::SetUp();
    reglerPreferences({"numero_course=20250314081530", "kilometre_depart=1200", "course_iu=ZEVCOURSE1"});
    semer("courses_transport",
          {{"iu", "ZEVCOURSE1"}, {"numero_course", "20250314081530"}, {"statut", "en_cours"}});
    semer("sieges_engins", {{"nom", "A2"}, {"etat", "Occupé"}, {"occupant", "Tshala"}, {"iu", "S-A2"}});
    // The device's own key exists before the cut, as it does after its first closing.
    uneFois::poste();
  }
  // The seat, the trip row and when the server closed it.
  QString etat() {
    const Row course = stockees("courses_transport").value(0);
    return QStringLiteral("A2 %1, course %2 à %3")
        .arg(stockees("sieges_engins").value(0).value("etat").toString(), course.value("statut").toString(),
             course.value("date_retour").toString());
  }
};

TEST_F(ClotureTuee, TueEnCoursDAppelRienDeMoitieEtLaRepriseLeTrouveFait) {
  const QString fermee = QStringLiteral("A2 Disponible, course cloturee à ") +
                         kMomentEnfant.toString(formatsDate::kMomentStocke);
  // The closing's call waits on the server until the device is gone.
  QProcess enfant;
  ASSERT_TRUE(tuerEnfantPendantEcriture(enfant, kVariableClotureEnfant, QStringLiteral("ClotureEnfant.*"),
                                        [](const QString& a) { return a != QLatin1String("operation"); }));

  // What reached the server is done whole.
  ASSERT_TRUE(attendreQue([&] { return etat() == fermee; })) << etat().toStdString();

  // The device starts again with the trip still its own, and the driver closes it again: the server
  // answers with the closing it holds, and the device lets the trip go.
  serveurEssai().setIntercepteur(nullptr);
  PreferencesStore::instance().ouvrir();
  ASSERT_TRUE(CourseEnCours::enCours());
  attendre(venteBillet::cloturer(true, QStringLiteral("1250")));
  EXPECT_EQ(etat(), fermee);
  EXPECT_FALSE(CourseEnCours::enCours());
}

}  // namespace
