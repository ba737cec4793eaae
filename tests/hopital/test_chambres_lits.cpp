/*
 * Drives the clinic's room list, bed list and bed grid through their widgets, then compares the
 * local tables, the last notice and the arguments handed to the next page. A test seeds its rows
 * first and opens the screen after, because opening waits for an exact number of loaded rows.
 * Dialogs are found by object name, and what a screen does after a click may end later, so results
 * are awaited before the tables are read. The tests share one fixture, which signs in as Admin of
 * firm M1, branch S1, and lets uploads finish before the server goes.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QListWidget>
#include <QPushButton>
#include <QTest>

#include "core/database_service.h"
#include "core/lecteur_nombre.h"
#include "core/preferences_store.h"
#include "core/proprietaires.h"
#include "core/taches.h"
#include "ecran_hopital_fixture.h"
#include "secteurs/hopital/chambres_lits.h"
#include "secteurs/hopital/chambres_lits_screen.h"
#include "secteurs/hopital/detail_lit.h"
#include "support/ecran_essai.h"
#include "support/semis_essai.h"
#include "support/serveur_essai_fixture.h"
#include "ui/avis.h"
#include "ui/navigateur.h"
#include "ui/theme.h"

namespace chambresLitsTest {

namespace {
void capturer(QWidget* w, const QString& nom) { capturerWidget(w, QStringLiteral("hopital_") + nom, 100); }

// Fills fields by object name, read-only ones included, since setText passes by the pickers a user
// would go through. Each name must exist in the dialog: the field found is used at once.
void remplir(QDialog* d, const QList<std::pair<const char*, QString>>& champs) {
  for (const auto& [nom, valeur] : champs) d->findChild<QLineEdit*>(nom)->setText(valeur);
}

// Drags a card sideways from x = 200 in two moves: with dx = -120 the pointer passes 140 and ends
// at 80. In these tests a drag to the right opens the edit dialog and one to the left asks to
// confirm a deletion. The height y picks the card, and 40 falls in the first one.
void glisser(QListView* v, int dx, int y = 40) {
  QWidget* vp = v->viewport();
  QTest::mousePress(vp, Qt::LeftButton, {}, QPoint(200, y));
  QTest::mouseMove(vp, QPoint(200 + dx / 2, y));
  QTest::mouseMove(vp, QPoint(200 + dx, y));
  QTest::mouseRelease(vp, Qt::LeftButton, {}, QPoint(200 + dx, y));
  epuiserEvenements();
}
}  // namespace

class ChambresLitsHopital : public EcranHopitalTest {
 protected:
  // The role counts: the deletion test changes it to Caisse and is refused.
  void SetUp() override { ouvrirEcrans({"idm=M1", "idsuc=S1", "role=Admin", "auto_sync_active=non"}); }
  // Takes the place of the parent's version to add one step. A test registers a page whose
  // function holds a reference to one of its local variables, so the page must be withdrawn before
  // another test can open it. Uploads end first, while their server still answers.
  void TearDown() override {
    attendreFinEnvoisHopital();
    fermer();
    Pages::retirer("Traitementpatient");
    TestServeurEssai::TearDown();
  }
  // Pushes a new screen and waits until it holds exactly `lignes` rows. A miss is recorded but the
  // screen is still returned, as a function with a result cannot use ASSERT. With 0 the wait can
  // hold before the rows are read, so the test of empty lists also waits for its label.
  template <typename T>
  T* ouvrir(int lignes = 0) {
    auto* e = new T;
    _nav->push(e);
    epuiserEvenements();
    EXPECT_TRUE(attendreQue([e, lignes] { return e->lignes().size() == lignes; }));
    return e;
  }
  // Adds firm, branch and status only where the row leaves them out, so a test can plant a row of
  // firm M2 or one with status 1 and keep its value.
  static void semer(const QString& table, Row v) {
    const proprietaires::PorteeEssai essai;
    for (const auto& [c, d] : {std::pair{"idm", "M1"}, std::pair{"id_suc", "S1"}})
      if (!v.contains(c)) v.insert(c, d);
    // 0 is a row in use; the lists leave out those with status 1.
    if (!v.contains("status")) v.insert("status", 0);
    semis(DatabaseService::instance()).insert(table, v);
  }
  // Plain SQL with no filter of its own: rows of other firms and rows with status 1 are read too
  // unless the query excludes them.
  static Rows lignes(const QString& sql) { return DatabaseService::instance().rawQuery(sql); }
  // The dialog is looked for straight after the click, without a wait; the result is null if none
  // is open.
  static QDialog* ajout(ListeCartesHopital* e) {
    e->findChild<QPushButton*>("ajouter")->click();
    return dialogueNomme("dialogueAjout");
  }
};

// One dialog is refused twice, corrected and then saved, which shows that a refusal over its
// fields keeps both the dialog and what was typed. Duplicate codes follow.
TEST_F(ChambresLitsHopital, AjoutDeChambreChampsTarifLimiteEtCode) {
  auto* e = ouvrir<ChambreHopitalScreen>();
  QDialog* d = ajout(e);
  ASSERT_TRUE(d);
  // The rate may stay empty; the other four are required.
  remplir(d, {{"description", "Aile nord"}, {"code", "C1"}, {"tarif", "1 500,50"}});
  // The category and the number of beds are still missing here.
  d->findChild<QPushButton*>("valider")->click();
  EXPECT_EQ(Avis::dernier(), "Tous les champs sont requis!");
  // The category is chosen from a sheet that a click on the field opens.
  QTest::mouseClick(d->findChild<QLineEdit*>("type"), Qt::LeftButton);
  ASSERT_TRUE(attendreQue([] { return dialogueNomme("feuilleCategorie") != nullptr; }));
  capturer(dialogueNomme("feuilleCategorie"), "chambre_categorie");
  dialogueNomme("feuilleCategorie")->findChild<QPushButton*>("categorieVIP")->click();
  EXPECT_EQ(d->findChild<QLineEdit*>("type")->text(), "VIP");
  // "abc" fills the field, so the check for missing values passes and the number reader is what
  // refuses it. Nothing may reach the table.
  remplir(d, {{"nombre_max", "abc"}});
  d->findChild<QPushButton*>("valider")->click();
  EXPECT_EQ(Avis::dernier(), lecteurNombre::messageInvalide());
  EXPECT_TRUE(d->isVisible());
  EXPECT_TRUE(lignes("SELECT * FROM chambresHopital").isEmpty());

  remplir(d, {{"nombre_max", "4"}});
  capturer(d, "chambre_ajout");
  d->findChild<QPushButton*>("valider")->click();
  ASSERT_TRUE(attendreQue([e] { return e->lignes().size() == 1; }));
  EXPECT_EQ(dialogueNomme("dialogueAjout"), nullptr);
  const Row r = lignes("SELECT * FROM chambresHopital").value(0);
  // "1 500,50" was typed: the space groups thousands and the comma marks the decimals, giving
  // 1500.5.
  EXPECT_DOUBLE_EQ(r.value("tarif").toDouble(), 1500.5);
  EXPECT_EQ(r.value("nombre_max").toInt(), 4);
  EXPECT_EQ(r.value("type").toString(), "VIP");
  EXPECT_EQ(r.value("idm").toString(), "M1");
  EXPECT_EQ(r.value("status").toString(), "0");
  EXPECT_EQ(r.value("etat").toString(), "no");
  EXPECT_TRUE(r.value("iu").toString().size() > 14) << "stamp with its random tail";

  // A code already shown is refused with a message and the dialog closes.
  d = ajout(e);
  remplir(d, {{"description", "Autre"}, {"code", "C1"}, {"nombre_max", "1"}, {"type", "Multiple"}});
  d->findChild<QPushButton*>("valider")->click();
  ASSERT_TRUE(attendreQue([] { return dialogueNomme("dialogueAjout") == nullptr; }));
  EXPECT_EQ(Avis::dernier(), "Le code saisi est déjà utilisé!");
  // The refusal came before the insert, so the first room is still alone.
  EXPECT_EQ(lignes("SELECT * FROM chambresHopital").size(), 1);
  // Empty rate saves 0; a code hidden by the search is no duplicate.
  e->findChild<QLineEdit*>()->setText("zzz");
  d = ajout(e);
  remplir(d, {{"description", "Autre"}, {"code", "C1"}, {"nombre_max", "1"}, {"type", "Multiple"}});
  d->findChild<QPushButton*>("valider")->click();
  // The wait is on the table and not on the list, because the search "zzz" still hides both rooms.
  ASSERT_TRUE(attendreQue([] { return lignes("SELECT * FROM chambresHopital").size() == 2; }));
  // The refused duplicate used up no id, so the second room has id 2.
  EXPECT_DOUBLE_EQ(
      lignes("SELECT tarif FROM chambresHopital WHERE id = 2").value(0).value("tarif").toDouble(), 0);
}

// Checks which rows count, then the search, then deletion under two roles. Three rooms must show:
// X has status 1 and Y belongs to firm M2.
TEST_F(ChambresLitsHopital, ListeRechercheOccupationEtSuppression) {
  semer("chambresHopital",
        {{"code", "V1"}, {"description", "Suite"}, {"type", "VIP"}, {"nombre_max", 4}, {"tarif", 25}});
  semer("chambresHopital",
        {{"code", "M1"}, {"description", "Commune"}, {"type", "Multiple"}, {"nombre_max", 8}});
  semer("chambresHopital", {{"code", "V2"}, {"description", "Grand VIP"}, {"type", "Individuelle"}});
  semer("chambresHopital", {{"code", "X"}, {"description", "Supprimée"}, {"type", "VIP"}, {"status", 1}});
  semer("chambresHopital", {{"code", "Y"}, {"description", "Ailleurs"}, {"type", "VIP"}, {"idm", "M2"}});
  // Five patients name room V1 but three count: "Sorti" has status 1 and the last belongs to
  // another firm.
  for (int i = 0; i < 3; ++i) semer("patients", {{"nom", QString("P%1").arg(i)}, {"code_chambre", "V1"}});
  semer("patients", {{"nom", "Sorti"}, {"code_chambre", "V1"}, {"status", 1}});
  semer("patients", {{"nom", "Autre firme"}, {"code_chambre", "V1"}, {"idm", "M2"}});

  auto* e = ouvrir<ChambreHopitalScreen>(3);
  ASSERT_EQ(e->occupation().size(), 3);
  EXPECT_EQ(e->occupation()[0].code, "V1");
  EXPECT_EQ(e->occupation()[0].count, 3);
  // A room without patients keeps its entry, with 0, so the entries stay level with the cards.
  EXPECT_EQ(e->occupation()[1].count, 0);
  const QAbstractItemModel* m = e->liste()->model();
  EXPECT_EQ(m->index(0, 0).data(Qt::AccessibleDescriptionRole).toString(), "3 Patient(s) / 4 lit(s)");
  // The flag says that somebody is in the room, not that it is full: V1 has it with 3 patients for
  // 4 beds, M1 with 0 does not.
  EXPECT_TRUE(m->index(0, 0).data(Qt::UserRole).toBool());
  EXPECT_EQ(m->index(1, 0).data(Qt::AccessibleDescriptionRole).toString(), "0 Patient(s) / 8 lit(s)");
  EXPECT_FALSE(m->index(1, 0).data(Qt::UserRole).toBool());
  // The grouped query gives what one count per room gives.
  for (const OccupationChambre& o : e->occupation())
    EXPECT_EQ(o.count,
              lignes("SELECT COUNT(*) AS n FROM patients WHERE status = 0 AND idm = 'M1' AND id_suc = 'S1' "
                     "AND code_chambre = '" +
                     o.code + "'")
                  .value(0)
                  .value("n")
                  .toInt());
  capturer(e, "chambres");

  // V1 matches by its category, V2 by its description "Grand VIP" although its category is
  // Individuelle; M1 matches by neither.
  e->findChild<QLineEdit*>()->setText("VIP");  // category or description
  ASSERT_EQ(e->lignes().size(), 2);
  EXPECT_EQ(e->lignes()[1].value("code").toString(), "V2");
  e->findChild<QLineEdit*>()->setText("rien");
  EXPECT_TRUE(e->lignes().isEmpty());
  e->findChild<QLineEdit*>()->clear();

  // The role is changed with the screen already open, so it must be read when the deletion is
  // asked for. The confirmation still appears, and the refusal comes after "oui".
  PreferencesStore::instance().setString("role", "Caisse");
  glisser(e->liste(), -120);
  ASSERT_TRUE(attendreQue([] { return dialogueNomme("confirmationSuppression") != nullptr; }));
  dialogueNomme("confirmationSuppression")->findChild<QPushButton*>("oui")->click();
  ASSERT_TRUE(attendreQue([] { return Avis::dernier().startsWith("Vous n'êtes pas autorisé"); }));
  EXPECT_EQ(e->lignes().size(), 3);
  PreferencesStore::instance().setString("role", "Admin");
  glisser(e->liste(), -120);
  ASSERT_TRUE(attendreQue([] { return dialogueNomme("confirmationSuppression") != nullptr; }));
  dialogueNomme("confirmationSuppression")->findChild<QPushButton*>("oui")->click();
  ASSERT_TRUE(attendreQue([e] { return e->lignes().size() == 2; }));
  // Deleting keeps the row and sets its status to 1, which is what takes it off the list.
  EXPECT_EQ(
      lignes("SELECT status FROM chambresHopital WHERE code = 'V1'").value(0).value("status").toString(),
      "1");
}

// Edits a room, then edits it again after its row has gone from the table.
TEST_F(ChambresLitsHopital, ModificationDeChambreEtLigneDisparue) {
  semer("chambresHopital",
        {{"code", "C1"}, {"description", "Nord"}, {"type", "VIP"}, {"nombre_max", 2}, {"tarif", 25}});
  auto* e = ouvrir<ChambreHopitalScreen>(1);
  glisser(e->liste(), 120);
  QDialog* d = dialogueNomme("dialogueModif");
  ASSERT_TRUE(d);
  // The rate was seeded as the whole number 25; the field shows it with a decimal.
  EXPECT_EQ(d->findChild<QLineEdit*>("tarif")->text(), "25.0");
  EXPECT_EQ(d->findChild<QLineEdit*>("code"), nullptr) << "the code cannot change";
  capturer(d, "chambre_modif");
  // An edit accepts an empty description, which the add dialog refuses.
  remplir(d, {{"description", ""}, {"tarif", "30,5"}, {"nombre_max", "3"}});
  d->findChild<QPushButton*>("valider")->click();
  ASSERT_TRUE(attendreQue([] { return dialogueNomme("dialogueModif") == nullptr; }));
  Row r = lignes("SELECT * FROM chambresHopital").value(0);
  EXPECT_EQ(r.value("description").toString(), "");
  EXPECT_DOUBLE_EQ(r.value("tarif").toDouble(), 30.5);
  EXPECT_EQ(r.value("nombre_max").toInt(), 3);

  // Lets the closed dialog and the list settle, so the next drag meets the updated card.
  epuiserEvenements();
  glisser(e->liste(), 120);
  d = dialogueNomme("dialogueModif");
  ASSERT_TRUE(d);
  // A real DELETE with the dialog open: the update then matches no row. The dialog must stay,
  // enabled, so that the input is not lost.
  semis(DatabaseService::instance()).execute("DELETE FROM chambresHopital");
  d->findChild<QPushButton*>("valider")->click();
  ASSERT_TRUE(attendreQue(
      [] { return Avis::dernier() == "Échec de la mise à jour : aucun enregistrement trouvé."; }));
  EXPECT_TRUE(dialogueNomme("dialogueModif"));
  EXPECT_TRUE(d->isEnabled());
}

// The limit of a room is checked when a bed is added, against the table as it is then. C2 allows
// two beds and already has L1 and L2; C0 allows none.
TEST_F(ChambresLitsHopital, AjoutDeLitLimitesEtRefus) {
  semer("chambresHopital", {{"code", "C2"}, {"description", "Deux"}, {"nombre_max", 2}});
  semer("chambresHopital", {{"code", "C0"}, {"description", "Zéro"}, {"nombre_max", 0}});
  semer("admissionHopital", {{"code", "L1"}, {"codechambre", "C2"}});
  semer("admissionHopital", {{"code", "L2"}, {"codechambre", "C2"}, {"status", 1}});
  // One card: L2 has status 1 and is not listed.
  auto* e = ouvrir<LitScreen>(1);

  struct Cas {
    const char* code;
    const char* chambre;
    const char* message;
  };
  // L2 counts against C2 even with status 1, so 1 + 1 reaches the limit of 2. In C0 a limit of 0
  // is reached with no bed at all. The last case breaks two rules, a code in use and a full room,
  // and must get the message about the code, so that check comes first.
  for (const Cas& c :
       {Cas{"L9", "C2", "Nombre de lits déjà atteint pour cette chambre!"},
        Cas{"L9", "C0", "Nombre de lits déjà atteint pour cette chambre!"},
        Cas{"L9", "C404", "Chambre inexistant!"}, Cas{"L1", "C0", "Le code saisi est déjà utilisé!"}}) {
    QDialog* d = ajout(e);
    ASSERT_TRUE(d);
    remplir(d, {{"description", "Lit"}, {"code", c.code}, {"codechambre", c.chambre}});
    d->findChild<QPushButton*>("valider")->click();
    ASSERT_TRUE(attendreQue([] { return dialogueNomme("dialogueAjout") == nullptr; })) << c.chambre;
    EXPECT_EQ(Avis::dernier(), c.message) << c.code << " " << c.chambre;
  }
  // Four refusals, and still just the two seeded beds.
  EXPECT_EQ(lignes("SELECT * FROM admissionHopital").size(), 2);

  QDialog* d = ajout(e);
  d->findChild<QPushButton*>("valider")->click();
  EXPECT_EQ(Avis::dernier(), "Tous les champs sont requis!");
  QTest::mouseClick(d->findChild<QLineEdit*>("codechambre"), Qt::LeftButton);
  ASSERT_TRUE(attendreQue([] { return dialogueNomme("choixChambre") != nullptr; }));
  auto* liste = dialogueNomme("choixChambre")->findChild<QListWidget*>("chambres");
  ASSERT_EQ(liste->count(), 2);
  EXPECT_EQ(liste->item(0)->text(), "C2 - Deux");
  capturer(dialogueNomme("choixChambre"), "lit_choix_chambre");
  // Both changes come while the picker is open, and it goes on showing the two rooms it read.
  semer("chambresHopital", {{"code", "C3"}, {"description", "Trois"}, {"nombre_max", 1}});
  semis(DatabaseService::instance()).execute("UPDATE chambresHopital SET nombre_max = 1 WHERE code = 'C0'");
  // C0 went from 0 to 1 bed since the picker was filled. The bed is accepted below, so the limit
  // is read on saving and not taken from the picker.
  Q_EMIT liste->itemClicked(liste->item(1));
  EXPECT_EQ(d->findChild<QLineEdit*>("codechambre")->text(), "C0");
  remplir(d, {{"description", "Fenêtre"}, {"code", "L3"}});
  capturer(d, "lit_ajout");
  d->findChild<QPushButton*>("valider")->click();
  ASSERT_TRUE(attendreQue([e] { return e->lignes().size() == 2; }));
  const Row r = lignes("SELECT * FROM admissionHopital WHERE code = 'L3'").value(0);
  // "no" in place of a patient's code marks a free bed.
  EXPECT_EQ(r.value("codepatient").toString(), "no");
  EXPECT_EQ(r.value("status").toString(), "0");
  capturer(e, "lits");

  // Moving a bed into a full room is accepted.
  glisser(e->liste(), 120, 96 + 40);
  d = dialogueNomme("dialogueModif");
  ASSERT_TRUE(d);
  remplir(d, {{"codechambre", "C2"}});
  d->findChild<QPushButton*>("valider")->click();
  ASSERT_TRUE(attendreQue([] { return dialogueNomme("dialogueModif") == nullptr; }));
  // L1, L2 and now L3 are in C2, three beds for a limit of 2: an edit does not apply the limit.
  EXPECT_EQ(lignes("SELECT COUNT(*) AS n FROM admissionHopital WHERE codechambre = 'C2'")
                .value(0)
                .value("n")
                .toInt(),
            3);

  // With no room left in use, the click gives a notice and opens no empty picker.
  semis(DatabaseService::instance()).execute("UPDATE chambresHopital SET status = 1");
  d = ajout(e);
  QTest::mouseClick(d->findChild<QLineEdit*>("codechambre"), Qt::LeftButton);
  EXPECT_EQ(Avis::dernier(), "Aucune chambre disponible.");
  EXPECT_EQ(dialogueNomme("choixChambre"), nullptr);
}

// Covers the bed grid of one room: the rows it takes, its columns by width, its search, and what
// it passes on when a bed is touched.
TEST_F(ChambresLitsHopital, DetailColonnesRechercheEtOuverture) {
  semer("admissionHopital", {{"code", "L1"},
                             {"codechambre", "C1"},
                             {"codepatient", "P2025ab"},
                             {"nompatient", "Kabila Alice"},
                             {"date_debut", "2025-03-14"},
                             {"iu_hospital", "UH1"}});
  semer("admissionHopital", {{"code", "L2"}, {"codechambre", "C1"}, {"status", 1}});
  semer("admissionHopital", {{"code", "L3"},
                             {"codechambre", "C1"},
                             {"idm", "M9"},
                             {"codepatient", "P77"},
                             {"nompatient", "Mbuyi Jo"},
                             {"date_debut", "2024-12-01"}});
  semer("admissionHopital", {{"code", "L4"}, {"codechambre", "C2"}});
  QVariantMap ouvert;
  // A bare widget under the page's name records the arguments it is opened with. It writes to a
  // variable of this test, hence the withdrawal in TearDown.
  Pages::enregistrer("Traitementpatient", [&ouvert](const QVariantMap& a) {
    ouvert = a;
    return new QWidget;
  });
  auto* e = new DetailLit("Aile nord", 25.5, "C1");
  _nav->push(e);
  // Beds are taken by room code: L2 with status 1 and L3 of firm M9 are there, and L4 stays out
  // because it is in C2.
  ASSERT_TRUE(attendreQue([&] { return e->lits().size() == 3; }));
  ASSERT_EQ(e->lits().size(), 3);
  for (const auto& [largeur, colonnes] : {std::pair{799, 3}, std::pair{1000, 6}, std::pair{1200, 8}}) {
    _nav->resize(largeur, 700);
    epuiserEvenements();
    EXPECT_EQ(e->colonnes(), colonnes) << largeur;
  }
  _nav->resize(430, 820);
  epuiserEvenements();
  capturer(e, "detail_lit");

  struct Cas {
    const char* texte;
    QStringList codes;
  };
  // The cases match, in turn, the start date, the patient's code "P2025ab" whatever the case, the
  // mark of a bed seeded without a patient, and the patient's name. An empty text brings back the
  // three beds.
  for (const Cas& c : {Cas{"2025-03", {"L1"}}, Cas{"025A", {"L1"}}, Cas{"no", {"L2"}}, Cas{"MBUYI", {"L3"}},
                       Cas{"", {"L1", "L2", "L3"}}}) {
    e->findChild<QLineEdit*>("recherche")->setText(c.texte);
    QStringList codes;
    for (const Row& r : e->affiches()) codes << r.value("code").toString();
    EXPECT_EQ(codes, c.codes) << c.texte;
  }

  // Index 1 is L2, which has no patient, so the page must not open.
  e->toucher(e->lits()[1]);
  EXPECT_EQ(Avis::dernier(), "Ce lit est vide! Il faut commencer par enregistrer un patient hospitalisé.");
  EXPECT_TRUE(ouvert.isEmpty());
  // A discharge meanwhile is not seen: the rows are read once.
  semis(DatabaseService::instance()).execute("UPDATE admissionHopital SET nompatient = 'no'");
  const QRect tuile = e->grille()->visualRect(e->grille()->model()->index(0, 0));
  QTest::mouseClick(e->grille()->viewport(), Qt::LeftButton, {}, tuile.center());
  ASSERT_TRUE(attendreQue([&ouvert] { return !ouvert.isEmpty(); }));
  // The name is the one read on opening, not the "no" written since. The rate 25.5 comes from the
  // constructor, as this test seeds no room.
  EXPECT_EQ(ouvert, (QVariantMap{{"codeLit", "L1"},
                                 {"codeChambre", "C1"},
                                 {"tarifJournalier", 25.5},
                                 {"idPatient", "P2025ab"},
                                 {"nomPatient", "Kabila Alice"},
                                 {"iuHospital", "UH1"}}));
}

// An empty list says so, in both themes, and gives way to its cards once one exists or a search finds one.
TEST_F(ChambresLitsHopital, ListesVidesLeDisent) {
  for (bool sombre : {false, true}) {
    theme::appliquer(sombre);
    const QString suffixe = "_vide";
    auto* c = ouvrir<ChambreHopitalScreen>(0);
    auto* vide = c->findChild<QLabel*>("aucunChambres");
    // The label is tested for null inside the wait, so a missing one fails the assertion instead
    // of crashing.
    ASSERT_TRUE(attendreQue([vide] { return vide && vide->isVisible(); }));
    EXPECT_EQ(vide->text(), "Aucune chambre trouvée");
    EXPECT_FALSE(c->liste()->isVisible());
    capturer(c, "chambres" + suffixe);
    auto* l = ouvrir<LitScreen>(0);
    auto* aucunLit = l->findChild<QLabel*>("aucunLits");
    ASSERT_TRUE(attendreQue([aucunLit] { return aucunLit && aucunLit->isVisible(); }));
    EXPECT_EQ(aucunLit->text(), "Aucun lit trouvé");
    capturer(l, "lits" + suffixe);
  }
  // The row is written behind the screens' back, so a new screen is opened to read it.
  semer("chambresHopital", {{"code", "V1"}, {"description", "Suite"}, {"type", "VIP"}, {"nombre_max", 4}});
  auto* c = ouvrir<ChambreHopitalScreen>(1);
  EXPECT_TRUE(c->liste()->isVisible());
  EXPECT_FALSE(c->findChild<QLabel*>("aucunChambres")->isVisible());
  c->findChild<QLineEdit*>()->setText("rien");
  ASSERT_TRUE(attendreQue([c] { return c->findChild<QLabel*>("aucunChambres")->isVisible(); }));
  c->findChild<QLineEdit*>()->clear();
  ASSERT_TRUE(attendreQue([c] { return c->liste()->isVisible(); }));
}

// Takes the images of the filled screens in the dark theme; the few checks make sure that the rows
// are loaded before an image is taken.
TEST_F(ChambresLitsHopital, CapturesSombres) {
  theme::appliquer(true);
  semer("chambresHopital",
        {{"code", "V1"}, {"description", "Suite"}, {"type", "VIP"}, {"nombre_max", 4}, {"tarif", 25}});
  semer("chambresHopital",
        {{"code", "M1"}, {"description", "Commune"}, {"type", "Multiple"}, {"nombre_max", 8}});
  semer("patients", {{"nom", "Kabila"}, {"code_chambre", "V1"}});
  semer("admissionHopital",
        {{"code", "L1"}, {"codechambre", "V1"}, {"nompatient", "Kabila Alice"}, {"description", "Fenêtre"}});
  semer("admissionHopital", {{"code", "L2"}, {"codechambre", "V1"}, {"description", "Porte"}});
  auto* c = ouvrir<ChambreHopitalScreen>(2);
  EXPECT_EQ(c->occupation().value(0).count, 1);
  capturer(c, "chambres");
  QDialog* d = ajout(c);
  capturer(d, "chambre_ajout");
  // Both screens name their dialog "dialogueAjout". This one must be closed, or the search by name
  // could find it in place of the bed's.
  d->reject();
  auto* l = ouvrir<LitScreen>(2);
  capturer(l, "lits");
  d = ajout(l);
  capturer(d, "lit_ajout");
  d->reject();
  auto* e = new DetailLit("Suite", 25, "V1");
  _nav->push(e);
  ASSERT_TRUE(attendreQue([&] { return e->affiches().size() == 2; }));
  EXPECT_EQ(e->affiches().size(), 2);
  capturer(e, "detail_lit");
  theme::appliquer(false);
}

}  // namespace chambresLitsTest
