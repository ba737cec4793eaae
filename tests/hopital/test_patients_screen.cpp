/*
 * Works the patients screen through its own widgets and compares what it lists with what the
 * patients table holds: search, empty list, adding with the duplicate question, editing, deletion
 * and dragged cards. Rows are seeded straight into the database, and the screen sees them when it
 * next loads or searches. Much of the work ends on the event loop, so the tests drain it or wait
 * for a condition before they look. The menu rule is tested apart, on hand-made rows and without a
 * screen.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QUrlQuery>

#include "core/database_service.h"
#include "core/preferences_store.h"
#include "core/taches.h"
#include "ecran_hopital_fixture.h"
#include "pdf_hopital.h"
#include "secteurs/hopital/patients_registre.h"
#include "secteurs/hopital/patients_screen.h"
#include "support/ecran_essai.h"
#include "support/semis_essai.h"
#include "support/serveur_essai_fixture.h"
#include "ui/avis.h"
#include "ui/navigateur.h"
#include "ui/theme.h"

namespace patientsScreenTest {

namespace {
// Sorted, so that a comparison does not depend on the order of the screen; expected lists must
// therefore be written in alphabetical order.
QStringList noms(const Rows& r) {
  QStringList n;
  for (const Row& l : r) n << l.value("nom").toString();
  n.sort();
  return n;
}
}  // namespace

class PatientsHopital : public EcranHopitalTest {
 protected:
  void SetUp() override { ouvrirEcrans({"idm=M1", "idsuc=S1", "secteur=HOPITAL", "auto_sync_active=non"}); }
  // Fills in only what the test left out. A row given id_suc "S2" or status "1" keeps it, which is
  // how rows of another branch and deleted rows are made.
  static void semer(Row r) {
    for (const char* c : {"idm", "id_suc"})
      if (!r.contains(c)) r.insert(c, QString(c) == "idm" ? "M1" : "S1");
    if (!r.contains("status")) r.insert("status", "0");
    semis(DatabaseService::instance()).insert("patients", r);
  }
  // Reads the table without regard to firm or status, so deleted rows are counted too. The order
  // by id makes index 0 the oldest row.
  static Rows patients(const QString& where = "1") {
    return DatabaseService::instance().rawQuery("SELECT * FROM patients WHERE " + where + " ORDER BY id");
  }
  // Rows meant for the first load must be seeded before this call; the events are drained so that
  // lignes() can be read on return.
  PatientsScreen* ouvrir() {
    auto* e = new PatientsScreen;
    _nav->push(e);
    epuiserEvenements();
    return e;
  }
  // Fills the add dialog's two names and saves.
  static void ajouter(const QString& nom, const QString& prenom) {
    QDialog* d = fenetreOuverte("dialogueAjoutPatient");
    // Leaves this helper only: the calling test goes on and fails at its next check.
    ASSERT_TRUE(d);
    d->findChild<QLineEdit*>("nom")->setText(nom);
    d->findChild<QLineEdit*>("prenom")->setText(prenom);
    d->findChild<QPushButton*>("enregistrer")->click();
    epuiserEvenements();
  }
};

// By name or first name only, the firm's branch and live rows, plain letters in any case.
TEST_F(PatientsHopital, RechercheEtLignesVivantes) {
  // Two rows should be listed; Kalala is marked deleted and Kasongo belongs to branch S2.
  semer({{"nom", "Kabila"}, {"prenom", "Alice"}, {"telephone", "0810001"}});
  semer({{"nom", "Mwamba"}, {"prenom", "Jean"}, {"telephone", "0990002"}});
  semer({{"nom", "Kalala"}, {"prenom", "Alain"}, {"status", "1"}});
  semer({{"nom", "Kasongo"}, {"prenom", "Ali"}, {"id_suc", "S2"}});
  PatientsScreen* e = ouvrir();
  EXPECT_EQ(noms(e->lignes()), (QStringList{"Kabila", "Mwamba"}));
  EXPECT_EQ(e->liste()->model()->rowCount(), 2);
  essaiHopital::capturer(e, "patients");
  struct Cas {
    QString recherche;
    QStringList attendus;
  };
  // "ALI" is also in Kasongo's first name Ali, yet only Kabila may come back. "0810" begins
  // Kabila's telephone and must find nothing, and the emptied search brings both live rows back.
  for (const Cas& c : {Cas{"ALI", {"Kabila"}}, Cas{"mwa", {"Mwamba"}}, Cas{"0810", {}}, Cas{"Kalala", {}},
                       Cas{"zzz", {}}, Cas{"", {"Kabila", "Mwamba"}}}) {
    e->findChild<QLineEdit*>()->setText(c.recherche);
    epuiserEvenements();
    EXPECT_EQ(noms(e->lignes()), c.attendus) << c.recherche.toStdString();
  }
}

// No patient, or none found: the list says so; a patient found takes its place again.
TEST_F(PatientsHopital, ListeVideLeDit) {
  PatientsScreen* e = ouvrir();
  auto* vide = e->findChild<QLabel*>("aucunPatient");
  // The null test turns a missing label into a failed wait instead of a crash.
  ASSERT_TRUE(attendreQue([vide] { return vide && vide->isVisible(); }));
  EXPECT_EQ(vide->text(), "Aucun patient trouvé");
  EXPECT_FALSE(e->liste()->isVisible());
  essaiHopital::capturer(e, "patients_vide");
  semer({{"nom", "Kabila"}, {"prenom", "Alice"}});
  // The row was written behind the screen's back; it is the changed search text that makes the
  // screen read the table again.
  e->findChild<QLineEdit*>()->setText("kab");
  ASSERT_TRUE(attendreQue([e] { return e->liste()->isVisible(); }));
  EXPECT_FALSE(vide->isVisible());
  e->findChild<QLineEdit*>()->setText("zzz");
  ASSERT_TRUE(attendreQue([vide] { return vide->isVisible(); }));
}

// A new patient: the typed values as they are, the room "no", its own key; the duplicate question only
// for exact names, and "Insérer quand même" a second row.
TEST_F(PatientsHopital, AjoutEtDoublon) {
  PatientsScreen* e = ouvrir();
  e->showAddDialog();
  essaiHopital::capturer(fenetreOuverte("dialogueAjoutPatient"), "patient_ajout");
  EXPECT_EQ(fenetreOuverte("dialogueAjoutPatient")->findChild<QComboBox*>("genre")->currentText(), "Mr.");
  // Filled by hand rather than through ajouter(), which drains the events after the click and
  // would let a later notice replace the one checked below.
  QDialog* d = fenetreOuverte("dialogueAjoutPatient");
  d->findChild<QLineEdit*>("nom")->setText("Kabila");
  d->findChild<QLineEdit*>("prenom")->setText("Alice");
  d->findChild<QPushButton*>("enregistrer")->click();
  EXPECT_EQ(Avis::dernier(), "✅ Patient ajouté avec succès !");  // before the upload's own notice
  epuiserEvenements();
  Rows r = patients();
  ASSERT_EQ(r.size(), 1);
  EXPECT_TRUE(r[0].value("iu").toString().startsWith("P20")) << r[0].value("iu").toString().toStdString();
  EXPECT_EQ(r[0].value("adresse").toString(), "");
  EXPECT_EQ(r[0].value("status").toString(), "0");
  EXPECT_EQ(r[0].value("genre").toString(), "Mr.");
  EXPECT_EQ(r[0].value("groupe_sanguin").toString(), "O+");
  // "no" stands for an absent value in these columns, and the menu offers "Hospitaliser" on a
  // code_chambre of "no".
  for (const char* c : {"code_chambre", "code_lit", "date_sortie"})
    EXPECT_EQ(r[0].value(c).toString(), "no") << c;
  EXPECT_EQ(e->lignes().size(), 1);

  // The same names: the question; "Annuler" writes nothing.
  e->showAddDialog();
  ajouter("Kabila", "Alice");
  ASSERT_TRUE(attendreQue([] { return fenetreOuverte("patientExistant") != nullptr; }));
  essaiHopital::capturer(fenetreOuverte("patientExistant"), "patient_doublon");
  fenetreOuverte("patientExistant")->findChild<QPushButton*>("non")->click();
  // That nothing happens cannot be waited for as a condition, so a fixed pause is given instead.
  laisserPasserTempsReel(30);  // a patient, were one added, would be written meanwhile
  EXPECT_EQ(patients().size(), 1);
  e->showAddDialog();
  ajouter("Kabila", "Alice");
  ASSERT_TRUE(attendreQue([] { return fenetreOuverte("patientExistant") != nullptr; }));
  fenetreOuverte("patientExistant")->findChild<QPushButton*>("oui")->click();
  ASSERT_TRUE(attendreQue([] { return patients().size() == 2; }));
  r = patients();
  // Two patients of the same names still get different keys, so the key cannot be made from the
  // names alone.
  EXPECT_NE(r[0].value("iu"), r[1].value("iu"));
  // Another case or a trailing blank is another patient: no question.
  for (const QString& prenom : {QString("alice"), QString("Alice ")}) {
    e->showAddDialog();
    ajouter("Kabila", prenom);
    epuiserEvenements();
    EXPECT_EQ(fenetreOuverte("patientExistant"), nullptr);
  }
  // Two rows named Alice, then "alice" and "Alice " added without a question.
  EXPECT_EQ(patients().size(), 4);
}

TEST(PatientsMenu, EntreesSelonLaLigne) {
  const Row neuf{
      {"code_chambre", "no"}, {"total_facture", 0.0}, {"total_paye", 0.0}, {"derniere_consultation", "no"}};
  EXPECT_EQ(patientsRegistre::entreesMenu(neuf),
            (QStringList{"Consultation", "Hospitaliser", "Rendez-vous", "Modifier"}));
  Row r = neuf;
  r["total_facture"] = 0.8;
  // As doubles the sum falls just below 0.8, so a bare "paid < billed" would offer a payment of
  // nothing; both sides are 80 cents.
  r["total_paye"] = 0.7 + 0.1;  // 0.7999999999999999: the same cents
  EXPECT_FALSE(patientsRegistre::entreesMenu(r).contains("Paiement"));
  r["total_paye"] = 0.5;
  EXPECT_TRUE(patientsRegistre::entreesMenu(r).contains("Paiement"));
  r["code_chambre"] = "C1";
  r["derniere_consultation"] = "FS2024";
  EXPECT_EQ(patientsRegistre::entreesMenu(r),
            (QStringList{"Consultation", "Paiement", "Rendez-vous", "Modifier", "Imprimer"}));
}

// The fourteen fields saved as typed, the bill read as a number; a deletion marks the row.
TEST_F(PatientsHopital, ModificationMenuEtSuppression) {
  // Starts in room C1 with an unpaid bill, so the menu below has the payment and lacks the
  // admission.
  semer({{"nom", "Kabila"}, {"prenom", "Alice"}, {"total_facture", 15000.0}, {"code_chambre", "C1"}});
  PatientsScreen* e = ouvrir();
  ASSERT_EQ(e->lignes().size(), 1);
  // The first entry is the patient's name, as a heading. The labels are longer than the words of
  // entreesMenu(): "Paiement" there is "Payer frais de Consultation" here.
  QMenu* m = e->menuPatient(e->lignes()[0]);
  QStringList libelles;
  for (QAction* a : m->actions())
    if (!a->isSeparator()) libelles << a->text();
  EXPECT_EQ(libelles, (QStringList{"Kabila Alice", "Nouvelle Consultation", "Payer frais de Consultation",
                                   "Programmer rendez-vous", "Modifier"}));
  delete m;

  e->showEditDialog(e->lignes()[0]);
  QDialog* d = fenetreOuverte("dialogueModifPatient");
  ASSERT_TRUE(d);
  EXPECT_EQ(d->findChild<QLineEdit*>("total_facture")->text(), "15000.0");
  essaiHopital::capturer(d, "patient_modification");
  // One unreadable amount must stop the whole save; the dialog stays open and is used again for
  // the valid try.
  d->findChild<QLineEdit*>("total_facture")->setText("abc");
  d->findChild<QPushButton*>("enregistrer")->click();
  epuiserEvenements();
  EXPECT_TRUE(d->isVisible());  // refused, nothing written
  EXPECT_EQ(patients()[0].value("total_facture").toDouble(), 15000.0);
  d->findChild<QLineEdit*>("total_facture")->setText("1 500,50");
  d->findChild<QLineEdit*>("code_chambre")->setText("no");
  // The blanks around L9 must survive the save, while the amount typed beside it is turned into a
  // number.
  d->findChild<QLineEdit*>("code_lit")->setText(" L9 ");
  d->findChild<QPushButton*>("enregistrer")->click();
  epuiserEvenements();
  Row r = patients()[0];
  EXPECT_DOUBLE_EQ(r.value("total_facture").toDouble(), 1500.5);
  EXPECT_EQ(r.value("code_lit").toString(), " L9 ");
  // The room given back by hand brings the admission back.
  EXPECT_TRUE(patientsRegistre::entreesMenu(e->lignes()[0]).contains("Hospitaliser"));

  // The deletion waits for the user's answer, so it is started as a task and the test goes on to
  // click "oui" itself.
  lancerTache(e->showDeleteDialog(r.value("id").toLongLong()), "test");
  ASSERT_TRUE(attendreQue([] { return fenetreOuverte("confirmationSuppression") != nullptr; }));
  fenetreOuverte("confirmationSuppression")->findChild<QPushButton*>("oui")->click();
  ASSERT_TRUE(attendreQue([e] { return e->lignes().isEmpty(); }));
  // The row has left the list but not the table; patients() still sees it because it does not
  // filter on status.
  EXPECT_EQ(patients()[0].value("status").toString(), "1");
  const QUrlQuery q(patientsRegistre::adresseMessages());
  EXPECT_EQ(q.queryItemValue("categorie"), "patients");
  EXPECT_EQ(q.queryItemValue("secteur"), "HOPITAL");
}

// A card dragged right asks for its edit, left for its deletion, and stays listed either way.
TEST_F(PatientsHopital, GlisserUneCarte) {
  semer({{"nom", "Kabila"}, {"prenom", "Alice"}, {"telephone", "0810001"}, {"iu_hospital", "UH1"}});
  PatientsScreen* e = ouvrir();
  QWidget* vp = e->liste()->viewport();
  // Drags from a fixed point of the viewport, where the only card lies, in two moves so that the
  // gesture passes through a middle position. The sign of dx gives the direction.
  const auto glisser = [vp](int dx) {
    QTest::mousePress(vp, Qt::LeftButton, {}, QPoint(200, 50));
    QTest::mouseMove(vp, QPoint(200 + dx / 2, 50));
    QTest::mouseMove(vp, QPoint(200 + dx, 50));
    QTest::mouseRelease(vp, Qt::LeftButton, {}, QPoint(200 + dx, 50));
    epuiserEvenements();
  };
  essaiHopital::capturer(e, "patients_hospitalise");
  glisser(120);
  ASSERT_TRUE(fenetreOuverte("dialogueModifPatient"));
  // The dialog has to be gone before the next gesture, and the last check relies on none being
  // left open.
  fenetreOuverte("dialogueModifPatient")->reject();
  epuiserEvenements();
  glisser(-120);
  ASSERT_TRUE(attendreQue([] { return fenetreOuverte("confirmationSuppression") != nullptr; }));
  fenetreOuverte("confirmationSuppression")->findChild<QPushButton*>("non")->click();
  epuiserEvenements();
  // A drag of 30 pixels must do nothing where 120 opened a dialog, so the threshold lies between
  // the two.
  glisser(30);  // too short: nothing
  EXPECT_EQ(fenetreOuverte("dialogueModifPatient"), nullptr);
  EXPECT_EQ(e->liste()->model()->rowCount(), 1);
  EXPECT_EQ(patients()[0].value("status").toString(), "0");
}

}  // namespace patientsScreenTest
