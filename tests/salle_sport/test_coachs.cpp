/*
 * Exercises the coach screen, its check-ins and its printed documents, from the form down to the
 * text of the PDF. The fixture stores one active and one inactive coach and replaces the share
 * action, so a report that is shared ends up in a list where the tests can open its file. Actions
 * that stop on a dialog are launched, then the dialog is awaited and clicked; the others are
 * awaited directly. The last test needs no fixture, as it builds a web address and a poster from
 * plain values.
 */
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>

#include "core/taches.h"
#include "impression/aide_pdf.h"
#include "salle_support.h"
#include "secteurs/salle_sport/coachs_salle_screen.h"
#include "secteurs/salle_sport/dialogue_qr_salle.h"
#include "secteurs/salle_sport/documents_salle_pdf.h"
#include "secteurs/salle_sport/feuille_salle.h"
#include "support/semis_essai.h"
#include "ui/avis.h"
#include "ui/partage.h"

// Both lists of expected counts start from these two coaches, and the 8:30 clock of 5 March 2025
// gives the hire date and the day of the check-ins.
class CoachsSalle : public TestSalle {
 protected:
  void SetUp() override {
    TestSalle::SetUp();
    horloge::fixer(QDateTime(QDate(2025, 3, 5), QTime(8, 30)));
    // Returning true reports the share as done, while the file stays available for the test to
    // read.
    partage::setAction([this](const Partage& p) {
      partages << p;
      return true;
    });
    const SalleDonnees d(ContexteSalle::lire());
    FicheCoachSalle f;
    f.nom = "Jean Boxe";
    f.telephone = "0811";
    f.specialite = "Kick-boxing";
    f.salaire = 1500;
    f.devise = "USD";
    jean = attendre(d.ajouterCoach(f));
    // The same record is reused, so the second coach keeps the phone, salary and currency of the
    // first; only the name, speciality and active flag change.
    f.nom = "Aline";
    f.specialite = "Yoga";
    f.actif = false;
    aline = attendre(d.ajouterCoach(f));
  }
  void TearDown() override {
    // The action holds a pointer to this fixture and must be removed before the object goes, or a
    // later share would call into a destroyed test.
    partage::setAction({});
    TestSalle::TearDown();
  }
  CoachsSalleScreen* ouvrir() {
    auto* e = new CoachsSalleScreen;
    _nav->push(e);
    // Waiting for a non-empty list as well as for the end of loading protects the tests that index
    // into coachs() straight away.
    EXPECT_TRUE(attendreQue([e] { return !e->chargement() && !e->coachs().isEmpty(); }));
    return e;
  }
  QList<Partage> partages;
  Row jean, aline;
};

TEST_F(CoachsSalle, RegistreRechercheFormulaireEtSuppression) {
  auto* e = ouvrir();
  EXPECT_EQ(e->coachs().size(), 2);
  EXPECT_EQ(jean.value("iu"), jean.value("qr_token"));
  capturerSalle(e, "coachs_tableau");
  auto* recherche = e->findChild<QLineEdit*>("rechercheCoachs");
  // A search made of blanks counts as no search and keeps both coaches.
  recherche->setText("   ");
  EXPECT_EQ(e->filtres().size(), 2);
  // The search also looks at the speciality, whatever the case, and still lists inactive coaches.
  recherche->setText("YOGA");
  ASSERT_EQ(e->filtres().size(), 1);
  EXPECT_EQ(e->findChild<QTableWidget*>("tableauCoachs")->item(0, 5)->text(), "Inactif");
  recherche->setText("personne");
  EXPECT_TRUE(e->findChild<QLabel*>("aucunCoach")->isVisible());
  recherche->clear();

  // A speciality outside the list opens under "Autre"; an untouched 1500 and its text stay.
  const Row jeanLu = e->coachs()[1].value("nom") == "Jean Boxe" ? e->coachs()[1] : e->coachs()[0];
  FeuilleSalle* f = e->_showCoachForm(jeanLu);
  EXPECT_EQ(f->findChild<QComboBox*>("specialite")->currentText(), "Autre");
  EXPECT_EQ(f->findChild<QLineEdit*>("autreSpecialite")->text(), "Kick-boxing");
  EXPECT_EQ(f->findChild<QLineEdit*>("salaire")->text(), "1\u202F500,00");
  EXPECT_TRUE(f->findChild<QCheckBox*>("actif")->isChecked());
  capturerSalle(f, "formulaire_coach");
  // Nothing was edited, so this save checks the round trip: "1 500,00" must be read back as 1500
  // and the free speciality must not turn into "Autre".
  cliquer(f, "enregistrerCoach");
  ASSERT_TRUE(attendreQue([] { return Avis::dernier() == "Coach modifié."; }));
  Row lu = DatabaseService::instance()
               .rawQuery("SELECT * FROM coachs_salle WHERE iu=?", {jean.value("iu")})
               .value(0);
  EXPECT_DOUBLE_EQ(lu.value("montant_salaire").toDouble(), 1500);
  EXPECT_EQ(lu.value("specialite"), "Kick-boxing");

  f = e->_showCoachForm();
  f->findChild<QLineEdit*>("nom")->setText("   ");
  cliquer(f, "enregistrerCoach");
  EXPECT_EQ(Avis::dernier(), "Le nom est obligatoire.");
  EXPECT_TRUE(f->isVisible());
  // The refused sheet is still usable, and the name is corrected in place.
  f->findChild<QLineEdit*>("nom")->setText("Marc");
  f->findChild<QLineEdit*>("salaire")->setText("250,5");
  // Choosing "Autre" without filling in the free field stores an empty speciality, never the word
  // "Autre" itself.
  f->findChild<QComboBox*>("specialite")->setCurrentText("Autre");
  cliquer(f, "enregistrerCoach");
  ASSERT_TRUE(attendreQue([] { return Avis::dernier() == "Coach ajouté."; }));
  lu = DatabaseService::instance().rawQuery("SELECT * FROM coachs_salle WHERE nom='Marc'").value(0);
  EXPECT_DOUBLE_EQ(lu.value("montant_salaire").toDouble(), 250.5);
  EXPECT_EQ(lu.value("specialite"), "");
  // With no hire date entered, the form takes the day of the fixed clock.
  EXPECT_EQ(lu.value("date_embauche"), "2025-03-05");
  ASSERT_TRUE(attendreQue([e] { return e->coachs().size() == 3; }));

  lancerTache(e->_deleteCoach(lu), "essai");
  QDialog* q = nullptr;
  ASSERT_TRUE(attendreQue([&] { return (q = fenetreOuverte("confirmerSuppressionCoach")) != nullptr; }));
  cliquer(q, "oui");
  ASSERT_TRUE(attendreQue([] { return Avis::dernier() == "Coach supprimé."; }));
  ASSERT_TRUE(attendreQue([e] { return e->coachs().size() == 2; }));
  // Deletion keeps the row and sets its status to 1, while the list on screen is back to two
  // coaches.
  EXPECT_EQ(nombre("coachs_salle", "status='1' AND nom='Marc'"), 1);

  // The list report covers every loaded coach, whatever the search.
  recherche->setText("aline");
  lancerTache(e->_reportCoachs(), "essai");
  QDialog* d = nullptr;
  ASSERT_TRUE(attendreQue([&] { return (d = fenetreOuverte("RapportGenere")) != nullptr; }));
  // Sharing goes through the action set in SetUp, which is how the file's path becomes known here.
  cliquer(d, "partager");
  ASSERT_TRUE(attendreQue([&] { return partages.size() == 1; }));
  QFile fichier(partages[0].fichier);
  ASSERT_TRUE(fichier.open(QIODevice::ReadOnly));
  EXPECT_TRUE(QFileInfo(fichier).fileName().startsWith("coachs_liste_"));
  // The text checks depend on an external tool and are skipped where it is absent; the file and
  // its name are checked regardless.
  if (pdftotextDisponible()) {
    const QString t = texteDuPdf(fichier.readAll());
    EXPECT_TRUE(t.contains("Jean Boxe"));
    EXPECT_TRUE(t.contains("2 coach(s)"));
    EXPECT_TRUE(t.contains("LISTE DES COACHS"));
  }
}

TEST_F(CoachsSalle, PresencesDesCoachsEtRapportDePeriode) {
  auto* e = ouvrir();
  // The floating button follows the open tab, and its label changes with it.
  e->onglets()->setCurrentIndex(1);
  EXPECT_EQ(e->findChild<QPushButton*>("boutonFlottant")->text(), "⌗  Scanner un coach");
  // An inactive coach, found by its iu when its token is empty.
  semis(DatabaseService::instance()).rawUpdate("UPDATE coachs_salle SET qr_token=''");
  // The screen works on the rows it has loaded, so they are read again after the direct change in
  // the database.
  attendre(e->_fetchCoachs());
  attendre(e->_checkinScanne(aline.value("iu").toString()));
  EXPECT_EQ(Avis::dernier(), "Présence enregistrée : Aline ✔");
  ASSERT_TRUE(attendreQue([e] { return e->presences().size() == 1; }));
  // One check-in a day per coach, whatever its source: the manual one is refused because the scan
  // already counted.
  attendre(e->_addPresence(aline, "manuel"));
  EXPECT_EQ(Avis::dernier(), "Aline a déjà pointé aujourd'hui.");
  attendre(e->_checkinScanne("inconnu"));
  EXPECT_EQ(Avis::dernier(), "Aucun coach ne correspond à ce QR.");
  EXPECT_EQ(nombre("presences_coach", "source='qr_coach'"), 1);
  capturerSalle(e, "coachs_presences");

  // 5, 3 and 3 check-ins: ranked 5 first, the two 3s in the order they first come.
  Rows lignes;
  const auto ajout = [&](const char* iu, const char* nom, const char* jour) {
    lignes << Row{{"iu_coach", iu}, {"nom_coach", nom}, {"date_presence", jour}};
  };
  ajout("B", "Bea", "2025-03-04");
  ajout("A", "Ali", "2025-03-04");
  for (const char* j : {"2025-03-03", "2025-03-02", "2025-03-01", "2025-02-28", "2025-02-27"})
    ajout("C", "Carl", j);
  ajout("A", "Ali", "2025-03-01");
  ajout("B", "Bea", "2025-03-01");
  // A check-in without a name still counts for its iu, and the group keeps the name it already
  // had.
  ajout("B", "", "2025-03-02");
  ajout("A", "Ali", "2025-02-01");
  const auto groupes = CoachsSalleScreen::classer(lignes);
  ASSERT_EQ(groupes.size(), 3);
  EXPECT_EQ(groupes[0].nom, "Carl");
  EXPECT_EQ(groupes[0].nombre, 5);
  EXPECT_EQ(groupes[1].nom, "Bea");
  EXPECT_EQ(groupes[1].derniere, "2025-03-04");
  EXPECT_EQ(groupes[2].nom, "Ali");
  // Rows without an iu fall into a single group, named after the first of them.
  const auto sansIu =
      CoachsSalleScreen::classer({Row{{"nom_coach", "Premier"}}, Row{{"nom_coach", "Second"}}});
  ASSERT_EQ(sansIu.size(), 1);
  EXPECT_EQ(sansIu[0].nom, "Premier");

  // Both ends of the period are included: the only stored check-in is from 5 March, the last day.
  // The rows ranked above never reached the database, so the report counts one coach.
  lancerTache(e->_rapportPeriode(QDate(2025, 2, 4), QDate(2025, 3, 5)), "essai");
  QDialog* d = nullptr;
  ASSERT_TRUE(attendreQue([&] { return (d = fenetreOuverte("RapportGenere")) != nullptr; }));
  cliquer(d, "partager");
  ASSERT_TRUE(attendreQue([&] { return partages.size() == 1; }));
  QFile f(partages[0].fichier);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  if (pdftotextDisponible()) {
    const QString t = texteDuPdf(f.readAll());
    // The extracted text may keep or merge the double blanks around the arrow, so both forms are
    // accepted.
    EXPECT_TRUE(t.contains("04/02/2025  →  05/03/2025") || t.contains("04/02/2025 → 05/03/2025"));
    EXPECT_TRUE(t.contains("Coachs concernés: 1"));
    EXPECT_FALSE(t.contains("Adresse"));
  }
  // With nothing to report no dialog opens, so the call ends on its own and can be awaited
  // directly.
  attendre(e->_rapportPeriode(QDate(2024, 1, 1), QDate(2024, 1, 31)));
  EXPECT_EQ(Avis::dernier(), "Aucune présence coach sur la période.");

  // The coaches' web code: no model, no time, a branch id with a space.
  DialogueQrSalle* q = e->_showCoachWebQr();
  EXPECT_TRUE(q->_buildUrl().endsWith("/meruva/mob/salle_checkin_coach.php?idm=M1&suc=S1"));
  EXPECT_TRUE(q->findChild<QPushButton*>("pdfPartager"));
  capturerSalle(q, "qr_coachs");
  q->reject();
}

TEST(CoachsAffiches, BadgeEtAfficheDuPointageWeb) {
  // The absent model and time add no parameter to the address, and the blank in the branch id is
  // encoded as %20.
  EXPECT_EQ(DialogueQrSalle::urlPointage("https://x.cd/meruva/mob/salle_checkin_coach.php", "M1", "Suc 2", {},
                                         std::nullopt),
            "https://x.cd/meruva/mob/salle_checkin_coach.php?idm=M1&suc=Suc%202");
  documentsSalle::PageQrSalle q;
  q.entreprise = "Gym Olympe";
  q.succursale = "Gym Olympe";  // a branch named as the firm shows once
  q.titreBande = "Pointage des coachs";
  q.accroche = "Scannez pour pointer votre présence";
  q.tailleAccroche = 18;
  q.code = "https://x.cd/c?idm=M1&suc=S1";
  q.cote = 320;
  q.consigne = "Coach : ouvrez l'appareil photo de votre smartphone.";
  q.pied = "MERUVA par Quovane";
  const QByteArray pdf = documentsSalle::pdfPageQr(q);
  const std::vector<QImage> pages = rendrePagesPdf(pdf, 100);
  ASSERT_EQ(pages.size(), 1u);
  // The code is decoded from the rendered page, which proves that the printed QR can be read, not
  // merely that it was drawn.
  EXPECT_EQ(lireCodes(pages[0]).value(0), "https://x.cd/c?idm=M1&suc=S1");
  if (pdftotextDisponible()) {
    const QString t = texteDuPdf(pdf);
    // The firm and the branch share one name, so the heading must print it a single time.
    EXPECT_EQ(t.count("Gym Olympe"), 1);
    EXPECT_TRUE(t.contains("POINTAGE DES COACHS"));
    EXPECT_TRUE(t.contains("MERUVA par Quovane"));
  }
  capturer(pages[0], "salle_affiche_coachs");
}
