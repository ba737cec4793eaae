/*
 * Follows the opening of a trip from the home board to the trip page, locally and online. Pressing
 * the trip button opens a sheet, or shows a refusal when destinations or drivers are missing. The
 * sheet checks what was typed, stores the journal row, then writes the preference keys that mark
 * the trip as running, and the trip page replaces the board. The keys depend on the row: when it
 * cannot be stored, no key may exist. A new board reads those keys to resume the trip.
 */
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>

#include "core/taches.h"
#include "fixture_accueil_transport.h"
#include "secteurs/transport/course_en_cours.h"
#include "secteurs/transport/nouvelle_course_sheet.h"
#include "secteurs/transport/transport_logistique_dashboard.h"
#include "support/semis_essai.h"

namespace courseEnCoursTest {

namespace {
using Saisie = CourseEnCours::Saisie;

QString pref(const char* cle) { return PreferencesStore::instance().texte(cle); }
}  // namespace

// The sheet's checks, in their order: the amount comes before the odometer, and an amount is read with
// a decimal comma.
TEST(CourseEnCoursRegles, ControlesDansLOrdre) {
  // Each entry holds the destination, driver, vehicle, amount and odometer as typed, then the
  // refusal expected, empty when all is accepted. The vehicle is empty throughout and never
  // refused. Several entries have more than one fault, which fixes the order: with amount and
  // odometer both empty, the amount is named. In the odometer, "45 230" passes with its space,
  // while words or a minus sign do not.
  const QList<std::pair<Saisie, QString>> cas = {
      {{"", "", "", "", ""}, "Veuillez choisir une destination"},
      {{"D1", "", "", "10", "5"}, "Veuillez choisir un chauffeur"},
      {{"D1", "C1", "", "", ""}, "Veuillez saisir un montant"},
      {{"D1", "C1", "", "10", ""}, "Veuillez saisir le kilométrage de départ"},
      {{"D1", "C1", "", "abc", "5"}, "Montant invalide — Montant : « abc » n'est pas un nombre."},
      {{"D1", "C1", "", "-25000", "5"}, "Montant invalide — Montant : un montant ne peut pas être négatif."},
      {{"D1", "C1", "", "1000000000001", "5"}, "Montant invalide — Montant : le montant est trop élevé."},
      {{"D1", "C1", "", "1500,50", "env. 45000 km"},
       "Kilométrage de départ : Veuillez saisir un nombre valide"},
      {{"D1", "C1", "", "1500,50", "-5"}, "Kilométrage de départ : Veuillez saisir un nombre valide"},
      {{"D1", "C1", "", "1500,50", "45 230"}, ""},
  };
  for (const auto& [s, attendu] : cas)
    EXPECT_EQ(CourseEnCours::refus(s).value_or(QString()), attendu) << attendu.toStdString();
  EXPECT_EQ(CourseEnCours::montant({"D1", "C1", "", "1500,50", "1"}), 1500.5);
  EXPECT_EQ(CourseEnCours::numero(QDateTime(QDate(2025, 3, 14), QTime(8, 15, 30))), "20250314081530");
}

class CourseTransport : public FixtureAccueilTransport {
 protected:
  // Gives the board once none of its loadings is still running.
  TransportLogistiqueDashboard* accueil() {
    auto* e = new TransportLogistiqueDashboard;
    _nav->push(e);
    EXPECT_TRUE(attendreQue([e] { return e->chargementsEnCours() == 0; }));
    return e;
  }
  // Presses the trip button and gives the sheet, or null when none opened.
  NouvelleCourseSheet* feuille(TransportLogistiqueDashboard* e) {
    // The press either opens the sheet or says why not.
    const QString avant = message(e).texte;
    // A refusal is noticed by the message changing. The same refusal twice in a row would not be
    // noticed: the wait would run to its limit and null would be returned.
    e->findChild<QPushButton*>("boutonCourse")->click();
    attendreQue([&] { return dialogue("nouvelleCourse") != nullptr || message(e).texte != avant; }, 1500);
    return qobject_cast<NouvelleCourseSheet*>(dialogue("nouvelleCourse"));
  }
  // Chooses by key, not by position. A key absent from the list gives index -1, which leaves the
  // box with no choice.
  static void choisir(NouvelleCourseSheet* f, const char* champ, const QString& iu) {
    auto* c = f->findChild<QComboBox*>(champ);
    c->setCurrentIndex(c->findData(iu));
  }
  static void commencer(NouvelleCourseSheet* f) {
    // The spy is set before the click, or a signal sent during the click would be missed. The
    // signal also ends a refused attempt, so the tests use this helper for both outcomes.
    QSignalSpy fin(f, &NouvelleCourseSheet::commencementTermine);
    f->findChild<QPushButton*>("commencer")->click();
    attendreQue([&] { return !fin.isEmpty(); });
  }
  // D1 has a null currency and D2 an empty one, because the two are treated differently: null
  // becomes USD and empty stays empty. B2 has neither make nor seats, to check a label with parts
  // missing.
  void semerListes(bool avecBus) {
    semer("destination_libelle",
          {{"iu", "D1"}, {"libelle", "Kananga"}, {"montant", 1500}, {"devise", QVariant()}});
    semer("destination_libelle", {{"iu", "D2"}, {"libelle", "Mbuji-Mayi"}, {"montant", 80}, {"devise", ""}});
    semer("chauffeurs", {{"iu", "C1"}, {"nom", "Kabeya"}});
    if (avecBus) {
      semer("bus", {{"iu", "B1"}, {"immatriculation", "KN-4521"}, {"marque", "Toyota"}, {"nb_places", 30}});
      semer("bus", {{"iu", "B2"}, {"immatriculation", "KN-0007"}});
    }
  }
};

INSTANTIATE_TEST_SUITE_P(Modes, CourseTransport, ::testing::Bool(),
                         [](const auto& i) { return i.param ? "EnLigne" : "Local"; });

TEST_P(CourseTransport, SansDestinationOuSansChauffeurPasDeFeuille) {
  auto* e = accueil();
  EXPECT_EQ(e->findChild<QPushButton*>("boutonCourse")->text(), "🛣  Créer une course");
  EXPECT_FALSE(feuille(e));
  EXPECT_EQ(message(e).texte, "Aucune destination disponible. Veuillez d'abord créer des destinations.");
  EXPECT_EQ(message(e).couleur, elementsTransport::couleur(elementsTransport::Ton::Refus));
  semer("destination_libelle", {{"iu", "D1"}, {"libelle", "Kananga"}, {"montant", 1500}});
  // This driver belongs to branch S2 while the device works for S1, so the list still counts as
  // empty.
  semer("chauffeurs", {{"iu", "C9"}, {"nom", "Autre"}, {"id_suc", "S2"}});
  EXPECT_FALSE(feuille(e));
  EXPECT_EQ(message(e).texte, "Aucun chauffeur disponible. Veuillez d'abord créer des chauffeurs.");
}

// Fare filled from the destination and changed, amount with a comma, odometer kept as typed, a null
// currency read as dollars, no vehicle list: the row, then the keys, then the trip page.
TEST_P(CourseTransport, OuvertureDUneCourse) {
  semerListes(false);
  auto* e = accueil();
  NouvelleCourseSheet* f = feuille(e);
  ASSERT_TRUE(f);
  // Without any vehicle the sheet has no vehicle box at all, and the trip is stored with empty
  // vehicle fields.
  EXPECT_FALSE(f->findChild<QComboBox*>("vehicule"));
  capturer(f, "nouvelle_course_" + mode());
  // An attempt with nothing chosen is refused and leaves the sheet open for the rest of the test.
  commencer(f);
  EXPECT_EQ(message(f).texte, "Veuillez choisir une destination");
  choisir(f, "destination", "D1");
  EXPECT_EQ(f->findChild<QLineEdit*>("montant")->text(), "1500");
  // The fare filled in from the destination is only a proposal: the row and the key both take the
  // 1500.5 typed over it.
  f->findChild<QLineEdit*>("montant")->setText("1500,50");
  choisir(f, "chauffeur", "C1");
  f->findChild<QLineEdit*>("kilometrage")->setText("12,5");
  capturer(f, "nouvelle_course_remplie_" + mode());
  commencer(f);
  ASSERT_TRUE(attendreQue([this] { return _nav->courant()->objectName() == "CoursesPage"; }));
  // A depth of 1 means that the trip page took the board's place instead of being stacked on it.
  EXPECT_EQ(_nav->profondeur(), 1);
  EXPECT_FALSE(dialogue("nouvelleCourse"));

  const Rows lignes = stockees("courses_transport");
  ASSERT_EQ(lignes.size(), 1);
  const Row& r = lignes.first();
  EXPECT_EQ(r.value("numero_course").toString(), "20250314081530");
  EXPECT_EQ(r.value("date_depart").toString(), "2025-03-14 08:15:30");
  EXPECT_EQ(r.value("date_operation").toString(), "2025-03-14");
  EXPECT_EQ(r.value("tarif").toDouble(), 1500.5);
  EXPECT_EQ(r.value("devise").toString(), "USD");
  EXPECT_EQ(r.value("km_depart").toDouble(), 12.5);
  EXPECT_EQ(r.value("destination").toString(), "Kananga");
  EXPECT_EQ(r.value("chauffeur").toString(), "Kabeya");
  EXPECT_EQ(r.value("bus_iu").toString(), "");
  EXPECT_EQ(r.value("bus").toString(), "");
  EXPECT_EQ(r.value("statut").toString(), "en_cours");
  EXPECT_EQ(r.value("user").toString(), "Mbuyi");
  EXPECT_EQ(r.value("id_suc").toString(), "S1");
  EXPECT_TRUE(r.value("iu").toString().startsWith("ZEVU7")) << r.value("iu").toString().toStdString();

  EXPECT_EQ(pref("numero_course"), "20250314081530");
  EXPECT_EQ(pref("destination_iu"), "D1");
  EXPECT_EQ(pref("destination_libelle"), "Kananga");
  EXPECT_EQ(PreferencesStore::instance().getDouble("destination_montant").value_or(0), 1500.5);
  EXPECT_EQ(pref("destination_devise"), "USD");
  EXPECT_EQ(pref("chauffeur_iu"), "C1");
  EXPECT_EQ(pref("chauffeur"), "Kabeya");
  // The row holds the number 12.5, while the key keeps the text with its comma.
  EXPECT_EQ(pref("kilometre_depart"), "12,5");
  EXPECT_EQ(pref("course_iu"), r.value("iu").toString());
  // Presence is tested, not content, since a key may rightly hold an empty text.
  for (const QString& k : CourseEnCours::cles())
    EXPECT_TRUE(PreferencesStore::instance().containsKey(k)) << k.toStdString();
  EXPECT_EQ(CourseEnCours::cles().last(), "course_iu");

  // After a restart the running trip is resumed at once, without the sheet.
  auto* apres = new TransportLogistiqueDashboard;
  // A new board on the same preferences plays the restart. It knows of the trip at once: no
  // loading is waited for before the check.
  _nav->replaceAll(apres);
  EXPECT_TRUE(apres->courseEnCours());
  EXPECT_EQ(apres->findChild<QPushButton*>("boutonCourse")->text(), "🚗  Continuer la course");
  capturer(apres, "accueil_course_en_cours_" + mode());
  apres->findChild<QPushButton*>("boutonCourse")->click();
  ASSERT_TRUE(attendreQue([this] { return _nav->courant()->objectName() == "CoursesPage"; }));
  EXPECT_FALSE(dialogue("nouvelleCourse"));
}

TEST_P(CourseTransport, VehiculeEtDeviseVide) {
  semerListes(true);
  auto* e = accueil();
  NouvelleCourseSheet* f = feuille(e);
  ASSERT_TRUE(f);
  auto* v = f->findChild<QComboBox*>("vehicule");
  ASSERT_TRUE(v);
  // The label joins only the parts the vehicle has, so B2 shows its plate alone.
  EXPECT_EQ(v->itemText(v->findData("B1")), "KN-4521  ·  Toyota  ·  30 pl.");
  EXPECT_EQ(v->itemText(v->findData("B2")), "KN-0007");
  choisir(f, "destination", "D2");
  EXPECT_EQ(f->findChild<QLabel*>("deviseMontant")->text(), "");
  choisir(f, "destination", "D1");
  // Going back to the empty choice clears the fare, so D1's 1500 cannot linger.
  choisir(f, "destination", "");
  EXPECT_EQ(f->findChild<QLineEdit*>("montant")->text(), "");
  choisir(f, "destination", "D2");
  choisir(f, "chauffeur", "C1");
  choisir(f, "vehicule", "B1");
  // "env. 45000 km" is no reading: refused by name, never stored as 0.
  f->findChild<QLineEdit*>("kilometrage")->setText("env. 45000 km");
  commencer(f);
  EXPECT_EQ(message(f).texte, "Kilométrage de départ : Veuillez saisir un nombre valide");
  EXPECT_TRUE(stockees("courses_transport").isEmpty());
  // Corrected on the same sheet; the space is dropped for the row, 45230, and kept in the key.
  f->findChild<QLineEdit*>("kilometrage")->setText("45 230");
  commencer(f);
  ASSERT_TRUE(attendreQue([this] { return _nav->courant()->objectName() == "CoursesPage"; }));
  const Row r = stockees("courses_transport").first();
  EXPECT_EQ(r.value("devise").toString(), "");
  EXPECT_EQ(r.value("bus_iu").toString(), "B1");
  EXPECT_EQ(r.value("bus").toString(), "KN-4521");
  EXPECT_EQ(r.value("km_depart").toDouble(), 45230);
  EXPECT_EQ(r.value("tarif").toDouble(), 80);
  EXPECT_EQ(pref("destination_devise"), "");
  EXPECT_EQ(pref("kilometre_depart"), "45 230");
}

// The journal row not stored: no key, the sheet stays open with what was typed.
TEST_P(CourseTransport, JournalEnEchecAucuneCle) {
  semerListes(false);
  if (enLigne()) {
    ComportementEssai refus;
    refus.statut = 200;
    refus.typeContenu = "application/json";
    refus.corps = R"({"status":"error","message":"Quota atteint"})";
    // The refusal serves one request only, and is set once the sheet is open so that it meets the
    // saving and not the loading of the lists.
    refus.fois = 1;
    auto* e = accueil();
    NouvelleCourseSheet* f = feuille(e);
    ASSERT_TRUE(f);
    serveurEssai().setComportement(TransportApi::kChemin, refus);
    choisir(f, "destination", "D1");
    choisir(f, "chauffeur", "C1");
    f->findChild<QLineEdit*>("kilometrage")->setText("10");
    commencer(f);
    EXPECT_EQ(message(f).texte, "Erreur: Exception: Quota atteint");
  } else {
    // The trigger blocks only new trip rows, so the board and the sheet's lists still load
    // normally.
    semis(DatabaseService::instance())
        .execute(
            "CREATE TRIGGER plein BEFORE INSERT ON courses_transport BEGIN SELECT RAISE(ABORT, 'disque "
            "plein'); "
            "END");
    auto* e = accueil();
    NouvelleCourseSheet* f = feuille(e);
    ASSERT_TRUE(f);
    choisir(f, "destination", "D1");
    choisir(f, "chauffeur", "C1");
    f->findChild<QLineEdit*>("kilometrage")->setText("10");
    // Capture starts before the attempt, so that the line logged for the failure is caught.
    CaptureJournal journal;
    commencer(f);
    EXPECT_TRUE(message(f).texte.startsWith("Erreur: ")) << message(f).texte.toStdString();
    EXPECT_TRUE(message(f).texte.contains("disque plein"));
    EXPECT_TRUE(journal.contient("Course non ouverte : "));
  }
  EXPECT_TRUE(dialogue("nouvelleCourse"));
  EXPECT_EQ(dialogue("nouvelleCourse")->findChild<QLineEdit*>("kilometrage")->text(), "10");
  // A key left behind would make the next start resume a trip that has no row.
  for (const QString& k : CourseEnCours::cles())
    EXPECT_FALSE(PreferencesStore::instance().containsKey(k)) << k.toStdString();
  EXPECT_FALSE(CourseEnCours::enCours());
  EXPECT_TRUE(stockees("courses_transport").isEmpty());
}

}  // namespace courseEnCoursTest
