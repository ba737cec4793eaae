/*
 * Drives the consultation history screen end to end, from seeded rows in a test database to what
 * the list, the day's total, the notices, the printed PDFs and the test server show. The fixture
 * freezes the clock at 2 March 2025, fills the preferences and captures print jobs, so dates,
 * totals and report headers come out the same on every run. Tests seed rows first and then open
 * the screen, because a list already loaded does not show later direct writes. Actions run through
 * simulated clicks and drags, and their results arrive asynchronously, so most checks wait on a
 * condition before reading the database or the last notice. Reports are tested twice: through the
 * menu, and by calling the report functions with fixed periods.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QStackedWidget>
#include <QTest>
#include <QToolButton>

#include "core/database_service.h"
#include "core/horloge.h"
#include "core/lecteur_nombre.h"
#include "core/preferences_store.h"
#include "core/taches.h"
#include "ecran_hopital_fixture.h"
#include "impression/format_pdf.h"
#include "pdf_hopital.h"
#include "secteurs/hopital/dialogues_patient.h"
#include "secteurs/hopital/historique_consulations_screen.h"
#include "secteurs/hopital/historique_consultations.h"
#include "secteurs/hopital/raccordement_hopital.h"
#include "secteurs/hopital/rapports_consultations.h"
#include "serveur_essai/endpoint_hopital.h"
#include "serveur_essai/serveur_essai.h"
#include "support/ecran_essai.h"
#include "support/semis_essai.h"
#include "support/serveur_essai_fixture.h"
#include "support/spool_impression.h"
#include "ui/avis.h"
#include "ui/navigateur.h"
#include "ui/theme.h"

namespace historiqueConsultationsTest {

namespace {
// The ASSERT leaves this helper but not the test that called it, so after a missing button the
// caller carries on and the streamed name tells which button it was. click() runs the connected
// slots before it returns, which is why some callers read Avis::dernier() straight away.
void cliquer(QWidget* d, const char* nom) {
  QPushButton* b = d->findChild<QPushButton*>(nom);
  ASSERT_TRUE(b) << nom;
  b->click();
}

// Builds a live row (status "0") of firm M1, branch S1, the pair set in the fixture's preferences.
// Tests copy or alter single columns of the result to make a row that should be left out, so
// everything else about that row still qualifies.
Row consultation(const QString& iu, const QString& nom, const QString& jour, double cout, double paye) {
  return {{"iu", iu},
          {"nom", nom},
          {"prenom", "Marie"},
          {"telephone", "0990"},
          {"idm", "M1"},
          {"id_suc", "S1"},
          {"date_consultation", jour},
          {"motif_consultation", "Fièvre"},
          {"medecin", "Mbala Jean"},
          {"id_medecin", "D1"},
          {"cout_consultation", cout},
          {"montant_paye", paye},
          {"status", "0"}};
}

// Returns the row's numeric id, which ligne() takes; iu is a separate text key and may be shared
// by several rows.
qint64 semer(const Row& r) { return semis(DatabaseService::instance()).insert("consultations", r); }

// Reads the row afresh from the database, whatever its status. If the id matches nothing, value(0)
// gives an empty Row, so a comparison fails instead of the test crashing.
Row ligne(qint64 id) {
  return DatabaseService::instance().query("consultations", {{}, "id = ?", {id}}).value(0);
}

// The appointment dialog run as the patient register runs it.
QCoro::Task<> rendezVous(QWidget* ecran, bool* fini) {
  // The flag is raised after the awaited dialog has run its course, so a test can wait for the
  // whole booking and not just for the window to close. The bool must outlive the coroutine.
  co_await patientsHopital::rendezvous(ecran, "0990", "Kabila", "Marie", "P1");
  *fini = true;
}
}  // namespace

// Each test gets a prepared database, the hospital pages registered, one known doctor and a
// navigator holding a blank page.
class HistoriqueConsultations : public TestServeurEssai {
 protected:
  void SetUp() override {
    TestServeurEssai::SetUp();
    ouvrirBasePrete();
    // idm and idsuc must match the rows built by consultation(), or the screen would list nothing.
    // The firm, branch, address and agent names are read back from the printed report's header.
    reglerPreferences({"idm=M1", "idsuc=S1", "nom=Agent", "role=Admin", "email=agent@x.cd",
                       "entreprise=Clinique Espoir", "nomsuccursale=Goma", "adresse=Av. du Lac 3",
                       "telephone=0810", "secteur=HOPITAL", "auto_sync_active=non"});
    // "Today" for the day's total, the date picker and the print time all hang on this value:
    // 2025-03-02 09:05:03 is the exact text expected in the report.
    horloge::fixer(QDateTime(QDate(2025, 3, 2), QTime(9, 5, 3)));
    raccorderHopital();
    // Plain widgets stand in for these two pages. They keep the arguments they were opened with in
    // the "args" property, where the menu test reads initialTab.
    for (const char* nom : {"SyncStatsScreen", "Dashboard"})
      Pages::enregistrer(nom, [](const QVariantMap& a) {
        auto* w = new QWidget;
        w->setProperty("args", a);
        return w;
      });
    // Installed before a screen can print, so that documents end up in _spool for the tests to
    // read.
    _spool = SpoolImpression::installer();
    // The one doctor in the table, hence the entry "choix0" of the doctor sheet. The iu D1 is the
    // id_medecin of the seeded consultations, and the name is shown as nom then prenom, "Mbala
    // Jean".
    semis(DatabaseService::instance())
        .insert("medecins", {{"nom", "Mbala"},
                             {"prenom", "Jean"},
                             {"iu", "D1"},
                             {"idm", "M1"},
                             {"id_suc", "S1"},
                             {"status", "0"}});
    theme::appliquer(false);
    _nav = ouvrirNavigateur(430, 820);
    // The blank page stays under the screen under test, so back() has a page to return to.
    _nav->push(new QWidget);
  }
  // The order matters: sends still in progress are waited for while the server and database exist,
  // dialogs are closed before the navigator that may own them is deleted, and the base class is
  // torn down last. Pages and clock are global, so they are put back for the tests that follow.
  void TearDown() override {
    attendreFinEnvoisHopital();
    fermerDialogues();
    delete _nav;
    _spool.reset();
    for (const char* nom : {"SyncStatsScreen", "Dashboard"}) Pages::retirer(nom);
    horloge::reinitialiser();
    TestServeurEssai::TearDown();
  }
  // Opens the screen by its registered name and returns once its first load is over, so callers
  // may read the list at once. It cannot be used where the load is meant to fail. EXPECT is used
  // because a gtest ASSERT cannot stand in a function that returns a value.
  HistoriqueConsulationsScreen* ouvrir() {
    auto* e = qobject_cast<HistoriqueConsulationsScreen*>(_nav->push("HistoriqueConsulationsScreen"));
    EXPECT_TRUE(e);
    EXPECT_TRUE(attendreQue([e] { return !e->chargement(); }));
    epuiserEvenements();
    return e;
  }
  static QString total(HistoriqueConsulationsScreen* e) { return e->findChild<QLabel*>("totalJour")->text(); }
  // Keeps the rows' order, so comparing the result checks sorting as well as content.
  static QStringList ius(const Rows& r) {
    QStringList l;
    for (const Row& x : r) l << x.value("iu").toString();
    return l;
  }
  // A drag across the card of a shown row.
  static void glisser(HistoriqueConsulationsScreen* e, int rang, int dx) {
    // visualRect() is in viewport coordinates, so the mouse events go to the viewport and not to
    // the view. The tests drag by 120 to open the edit dialog and by -120 to ask for deletion.
    QWidget* v = e->vue()->viewport();
    const QPoint depart = e->vue()->visualRect(e->vue()->model()->index(rang, 0)).center();
    QTest::mousePress(v, Qt::LeftButton, {}, depart);
    QTest::mouseMove(v, depart + QPoint(dx, 0));
    QTest::mouseRelease(v, Qt::LeftButton, {}, depart + QPoint(dx, 0));
  }
  // Today's date, or the time, as the pickers give it.
  static void prendreDate(QDialog* d, const char* champ) {
    // Accepts the picker without touching it, so the field receives the day of the fixed clock; a
    // test that wants another day moves the clock first. Waiting for the picker to vanish keeps a
    // second call from finding the previous one, as both have the same name.
    QTest::mouseClick(d->findChild<QLineEdit*>(champ), Qt::LeftButton);
    ASSERT_TRUE(attendreQue([] { return dialogueNomme("selecteurDate") != nullptr; }));
    cliquer(dialogueNomme("selecteurDate"), "okDate");
    ASSERT_TRUE(attendreQue([] { return dialogueNomme("selecteurDate") == nullptr; }));
  }
  static void prendreMedecin(QDialog* d, const char* champ) {
    // Takes the first doctor of the sheet, which is the fixture's only one unless a test adds
    // others.
    QTest::mouseClick(d->findChild<QLineEdit*>(champ), Qt::LeftButton);
    ASSERT_TRUE(attendreQue([] { return dialogueNomme("feuilleMedecins") != nullptr; }));
    cliquer(dialogueNomme("feuilleMedecins"), "choix0");
  }
  Navigateur* _nav = nullptr;
  std::shared_ptr<SpoolImpression> _spool;
};

TEST_F(HistoriqueConsultations, TableVideEtTotalDuJour) {
  // Builds the page straight from the registry, without the navigator, to prove that the name
  // leads to the real screen class.
  std::unique_ptr<QWidget> page(Pages::creer("HistoriqueConsulationsScreen"));
  EXPECT_TRUE(qobject_cast<HistoriqueConsulationsScreen*>(page.get()));
  auto* e = ouvrir();
  EXPECT_TRUE(e->affichees().isEmpty());
  EXPECT_EQ(total(e), "Total : 0.00");
  // The empty screen is left before seeding; the second ouvrir() then loads the new rows from
  // scratch.
  _nav->back();

  // Only today's paid amounts count, summed on the stored reals; other firms, days and deleted rows do not.
  semer(consultation("A1", "Kabila", "2025-03-02", 1, 0.1));
  semer(consultation("A2", "Kabila", "2025-03-02", 1, 0.2));
  semer(consultation("A3", "Kabila", "2025-03-01", 50, 50));
  Row autre = consultation("A4", "Kabila", "2025-03-02", 9, 9);
  autre["idm"] = "M2";
  semer(autre);
  Row supprimee = consultation("A5", "Kabila", "2025-03-02", 7, 7);
  supprimee["status"] = "1";
  semer(supprimee);
  e = ouvrir();
  // 0.1 + 0.2 gives 0.30, the amounts paid; the costs of 1 each play no part. A3's 50 was paid the
  // day before, so it is listed but not summed.
  EXPECT_EQ(total(e), "Total : 0.30");
  // A3 comes first although its date is the oldest: it was inserted after A1 and A2, so the order
  // follows insertion and not the consultation date.
  EXPECT_EQ(ius(e->affichees()), (QStringList{"A3", "A2", "A1"}));  // newest first
  essaiHopital::capturer(e, "historique_consultations");
}

// The search text is looked for anywhere in the iu, ignoring case, and the patient's name is tried
// just for a row whose iu is empty.
TEST_F(HistoriqueConsultations, RechercheSurIuPuisNom) {
  semer(consultation("20250301120000", "Kabila", "2025-03-01", 10, 0));
  semer(consultation("20250302090503", "Ilunga", "2025-03-02", 10, 0));
  Row sansIu = consultation("SANS", "Kabila", "2025-03-02", 10, 0);
  semer(sansIu);
  // Stored before the write layer gave every row its key.
  semis(DatabaseService::instance()).rawUpdate("UPDATE consultations SET iu = '' WHERE iu = 'SANS'");
  semer(consultation("ABC7", "Mbuyi", "2025-03-02", 10, 0));
  auto* e = ouvrir();
  auto* champ = e->findChild<QLineEdit*>("recherche");
  // "0302" matches in the middle of 20250302090503. "Kabila" returns the row without iu but not
  // 20250301120000, which bears the same name, and "Ilunga" finds nothing because that patient's
  // row has an iu.
  const struct {
    const char* texte;
    QStringList attendus;
  } cas[] = {
      {"", {"ABC7", "", "20250302090503", "20250301120000"}},
      {"0302", {"20250302090503"}},
      {"2025030", {"20250302090503", "20250301120000"}},
      {"Kabila", {""}},  // a name only finds the row without iu
      {"KAB", {""}},
      {"abc", {"ABC7"}},
      {"Ilunga", {}},
  };
  for (const auto& k : cas) {
    SCOPED_TRACE(k.texte);
    champ->setText(k.texte);
    EXPECT_EQ(ius(e->affichees()), k.attendus);
    // The view's model is checked along with affichees(), so the filter is known to reach what the
    // user sees.
    EXPECT_EQ(e->vue()->model()->rowCount(), k.attendus.size());
  }
}

TEST_F(HistoriqueConsultations, ModificationParIuEtCoutLu) {
  // Two rows share the iu C1 on purpose: the edit is written by iu, so both must change together.
  const qint64 id = semer(consultation("C1", "Kabila", "2025-03-02", 10, 4));
  const qint64 jumeau = semer(consultation("C1", "Kabila", "2025-03-01", 10, 4));
  auto* e = ouvrir();
  // Index 1 is the first row inserted, since the newest is at index 0.
  glisser(e, 1, 120);
  ASSERT_TRUE(attendreQue([] { return dialogueNomme("dialogueModifConsultation") != nullptr; }));
  QDialog* d = dialogueNomme("dialogueModifConsultation");
  EXPECT_EQ(d->windowTitle(), "Consultation : Kabila Marie");
  // The stored 10 is shown with a decimal comma and two digits. The amount paid is greyed out, and
  // the later checks find it still at 4 after the cost has changed.
  EXPECT_EQ(d->findChild<QLineEdit*>("cout_consultation")->text(), "10,00");
  EXPECT_FALSE(d->findChild<QLineEdit*>("montant_paye")->isEnabled());
  EXPECT_EQ(e->lignes().size(), 2);  // the card stays
  essaiHopital::capturer(d, "historique_modification");

  // Unchanged: still reported as updated.
  cliquer(d, "modifier");
  ASSERT_TRUE(attendreQue([] { return dialogueNomme("dialogueModifConsultation") == nullptr; }));
  EXPECT_EQ(Avis::dernier(), "Consultation mise à jour");

  // A cost that is no number is refused and the dialog stays; "1 500,5" is read.
  d = e->showEditConsultationDialog(e, e->affichees().first());
  d->findChild<QPlainTextEdit*>("diagnostic")->setPlainText("Paludisme");
  d->findChild<QLineEdit*>("cout_consultation")->setText("abc");
  cliquer(d, "modifier");
  epuiserEvenements();
  EXPECT_EQ(Avis::dernier(), "Coût : « abc » n'est pas un nombre.");
  EXPECT_TRUE(dialogueNomme("dialogueModifConsultation"));
  // The seed gives no diagnostic and the column reads "no" until an edit is accepted. The refused
  // cost must hold back the whole form, including the valid diagnostic typed beside it.
  EXPECT_EQ(ligne(id).value("diagnostic").toString(), "no");
  // The space groups thousands and the comma marks decimals, so this is stored as 1500.5.
  d->findChild<QLineEdit*>("cout_consultation")->setText("1 500,5");
  prendreMedecin(d, "medecin");
  cliquer(d, "modifier");
  ASSERT_TRUE(attendreQue([] { return dialogueNomme("dialogueModifConsultation") == nullptr; }));
  for (qint64 i : {id, jumeau}) {
    const Row r = ligne(i);
    EXPECT_DOUBLE_EQ(r.value("cout_consultation").toDouble(), 1500.5);
    EXPECT_DOUBLE_EQ(r.value("montant_paye").toDouble(), 4);
    EXPECT_EQ(r.value("diagnostic").toString(), "Paludisme");
    EXPECT_EQ(r.value("medecin").toString(), "Mbala Jean");
    EXPECT_EQ(r.value("etat").toString(), "no");
  }
  // The list is reloaded after the save, so the new text is waited for. value(0) copes with a list
  // that is empty for the moment.
  ASSERT_TRUE(attendreQue([e] { return e->lignes().value(0).value("diagnostic") == "Paludisme"; }));

  // The row's iu gone meanwhile: nothing changed, and it says so.
  d = e->showEditConsultationDialog(e, e->affichees().first());
  // The open dialog still writes to the key C1, and once both rows are renamed to X the update
  // matches nothing.
  semis(DatabaseService::instance()).execute("UPDATE consultations SET iu = 'X'");
  cliquer(d, "modifier");
  ASSERT_TRUE(attendreQue([] { return dialogueNomme("dialogueModifConsultation") == nullptr; }));
  EXPECT_EQ(Avis::dernier(), "Échec de la mise à jour");
}

TEST_F(HistoriqueConsultations, SuppressionReserveeALAdmin) {
  const qint64 id = semer(consultation("C1", "Kabila", "2025-03-02", 10, 4));
  // The role is compared exactly: "admin" in lower case does not pass for "Admin".
  PreferencesStore::instance().setString("role", "admin");
  auto* e = ouvrir();
  EXPECT_EQ(total(e), "Total : 4.00");
  glisser(e, 0, -120);
  ASSERT_TRUE(attendreQue([] { return dialogueNomme("confirmationSuppression") != nullptr; }));
  essaiHopital::capturer(dialogueNomme("confirmationSuppression"), "historique_suppression");
  cliquer(dialogueNomme("confirmationSuppression"), "oui");
  // The question is put to everyone who drags the card; the role is judged after "oui", which is
  // why the refusal comes as a notice and not as a missing dialog.
  ASSERT_TRUE(attendreQue([] {
    return Avis::dernier() ==
           "Impossible de supprimer. Seul un utilisateur avec le rôle Admin peut supprimer";
  }));
  EXPECT_EQ(ligne(id).value("status").toString(), "0");
  EXPECT_EQ(e->affichees().size(), 1);

  // "Annuler" leaves everything; an Admin's confirmation removes today's only consultation.
  _nav->back();
  PreferencesStore::instance().setString("role", "Admin");
  e = ouvrir();
  glisser(e, 0, -120);
  ASSERT_TRUE(attendreQue([] { return dialogueNomme("confirmationSuppression") != nullptr; }));
  cliquer(dialogueNomme("confirmationSuppression"), "non");
  laisserPasserTempsReel(30);  // a deletion, were one made, would be written meanwhile
  EXPECT_EQ(ligne(id).value("status").toString(), "0");
  glisser(e, 0, -120);
  ASSERT_TRUE(attendreQue([] { return dialogueNomme("confirmationSuppression") != nullptr; }));
  cliquer(dialogueNomme("confirmationSuppression"), "oui");
  // List and total are waited for together, because both have to be refreshed after the deletion.
  ASSERT_TRUE(attendreQue([e] { return e->affichees().isEmpty() && total(e) == "Total : 0.00"; }));
  // Deleting sets status to "1" and keeps the row in the table, so it can still be read by its id.
  EXPECT_EQ(ligne(id).value("status").toString(), "1");
}

// A deletion that matches no live row (gone meanwhile, or never there) is not reported as done.
TEST_F(HistoriqueConsultations, SuppressionSansLigneLeDit) {
  const qint64 id = semer(consultation("C1", "Kabila", "2025-03-02", 10, 4));
  // supprimer() has three outcomes: true when a live row was marked, RefusHopital when an Admin
  // names a row that is gone or unknown, and false for another role. The role is judged first, so
  // "Caissier" gets false even for id + 99, which does not exist.
  EXPECT_TRUE(historiqueConsultations::supprimer(id, "Admin"));
  EXPECT_THROW(historiqueConsultations::supprimer(id, "Admin"), RefusHopital);
  EXPECT_THROW(historiqueConsultations::supprimer(id + 99, "Admin"), RefusHopital);
  EXPECT_FALSE(historiqueConsultations::supprimer(id + 99, "Caissier"));

  // On screen: the row removed elsewhere after the list was loaded is said gone and leaves the list.
  const qint64 autre = semer(consultation("C2", "Kabila", "2025-03-02", 10, 4));
  auto* e = ouvrir();
  ASSERT_EQ(e->affichees().size(), 1);
  // Writes behind the screen's back: the loaded list still shows C2 while its row is already
  // marked deleted.
  semis(DatabaseService::instance()).update("consultations", {{"status", "1"}}, "id = ?", {autre});
  glisser(e, 0, -120);
  ASSERT_TRUE(attendreQue([] { return dialogueNomme("confirmationSuppression") != nullptr; }));
  cliquer(dialogueNomme("confirmationSuppression"), "oui");
  ASSERT_TRUE(attendreQue([] { return Avis::dernier() == "Cette consultation n'existe plus."; }));
  // The refusal also reloads the list, otherwise the dead card would stay and could be dragged
  // again.
  EXPECT_TRUE(attendreQue([e] { return e->affichees().isEmpty(); }));
}

TEST_F(HistoriqueConsultations, ReimpressionMenuEtRetour) {
  semer(consultation("C1", "Kabila", "2025-03-02", 10, 4));
  auto* e = ouvrir();
  QListView* v = e->vue();
  // The click is aimed by pixels, 39 in from the card's right edge and 28 below its top. A change
  // to the card's margins or the button's size has to be carried over to these sums.
  const QRect carte = v->visualRect(v->model()->index(0, 0));
  // The print button sits at the top right of the card.
  QTest::mouseClick(v->viewport(), Qt::LeftButton, {},
                    QPoint(carte.right() - 12 - 12 - 15, carte.top() + 5 + 8 + 15));
  ASSERT_TRUE(attendreQue([this] { return _nav->courant()->objectName() == "ImprimerConsultationScreen"; }));
  // The print screen receives its subject through preferences: the consultation's iu as "facture"
  // and the patient's full name as "client".
  EXPECT_EQ(PreferencesStore::instance().texte("facture"), "C1");
  EXPECT_EQ(PreferencesStore::instance().texte("client"), "Kabila Marie");
  _nav->back();
  // The numbering is crossed: option1 opens tab 1 and option2 opens tab 0.
  for (const auto& [valeur, onglet] : {std::pair{"option1", 1}, std::pair{"option2", 0}}) {
    e->choisirMenu(valeur);
    EXPECT_EQ(_nav->courant()->property("args").toMap().value("initialTab").toInt(), onglet);
    _nav->back();
  }
  const int profondeur = _nav->profondeur();
  e->findChild<QToolButton*>("retour")->click();
  EXPECT_EQ(_nav->courant()->objectName(), "Dashboard");
  // An equal depth shows that the return button replaces the history screen with the dashboard; a
  // push would add one level and a plain back would remove one.
  EXPECT_EQ(_nav->profondeur(), profondeur);
}

TEST_F(HistoriqueConsultations, RendezVousChampsRequisPuisEcrit) {
  semis(DatabaseService::instance())
      .insert("patients",
              {{"iu", "P1"}, {"nom", "Kabila"}, {"prenom", "Marie"}, {"idm", "M1"}, {"id_suc", "S1"}});
  // The pickers offer the current day and time, so the clock is moved to the wanted appointment, 5
  // March at 09:05, while the form is filled in.
  horloge::fixer(QDateTime(QDate(2025, 3, 5), QTime(9, 5, 0)));
  bool fini = false;
  // The coroutine runs until it waits on the dialog and then hands control back here, so the test
  // can act as the user while it is suspended.
  auto t = rendezVous(_nav->courant(), &fini);
  ASSERT_TRUE(attendreQue([] { return dialogueNomme("dialogueRendezVous") != nullptr; }));
  QDialog* d = dialogueNomme("dialogueRendezVous");
  EXPECT_EQ(d->windowTitle(), "Rendez-vous pour Kabila Marie");
  d->findChild<QLineEdit*>("motif")->setText("   ");  // blanks count as typed
  cliquer(d, "confirmer");
  EXPECT_EQ(Avis::dernier(), "Tous les champs sont requis!");
  prendreDate(d, "dateRendezVous");
  QTest::mouseClick(d->findChild<QLineEdit*>("heureRendezVous"), Qt::LeftButton);
  ASSERT_TRUE(attendreQue([] { return dialogueNomme("selecteurHeure") != nullptr; }));
  cliquer(dialogueNomme("selecteurHeure"), "selecteurHeure_ok");
  ASSERT_TRUE(attendreQue([d] { return d->findChild<QLineEdit*>("heureRendezVous")->text() == "09:05"; }));
  EXPECT_EQ(d->findChild<QLineEdit*>("dateRendezVous")->text(), "2025-03-05");
  cliquer(d, "confirmer");
  EXPECT_EQ(Avis::dernier(), "Tous les champs sont requis!");  // no doctor yet
  // Two refusals have happened by now, and neither may have left a row behind.
  EXPECT_EQ(
      DatabaseService::instance().rawQuery("SELECT COUNT(*) AS n FROM consultations").value(0).value("n"), 0);
  prendreMedecin(d, "medecin");
  EXPECT_EQ(d->findChild<QLineEdit*>("idMedecin")->text(), "D1");
  essaiHopital::capturer(d, "rendez_vous");
  horloge::fixer(QDateTime(QDate(2025, 3, 2), QTime(9, 5, 0)));  // booked three days ahead
  cliquer(d, "confirmer");
  ASSERT_TRUE(attendreQue([&] { return fini; }));
  EXPECT_EQ(
      Avis::dernier(),
      "✅ Rendez-vous de Kabila programmé avec succès pour 2025-03-05 avec le Médecin : Mbala Jean à 09:05");
  const Rows r = DatabaseService::instance().query("consultations");
  ASSERT_EQ(r.size(), 1);
  const Row& l = r.first();
  // date_consultation is the day of booking, 2 March, while the appointment itself goes to
  // prochaine_consultation and heure_prochain. The three blanks of the motif are stored untrimmed.
  for (const auto& [col, val] :
       {std::pair{"catego", "RDV"}, std::pair{"statut_paiement", "Pas de paiement"},
        std::pair{"date_consultation", "2025-03-02"}, std::pair{"prochaine_consultation", "2025-03-05"},
        std::pair{"heure_prochain", "09:05"}, std::pair{"motif_consultation", "   "},
        std::pair{"id_patient", "P1"}, std::pair{"id_medecin", "D1"}, std::pair{"user", "Agent"},
        std::pair{"iduser", "agent@x.cd"}, std::pair{"status", "0"}})
    EXPECT_EQ(l.value(col).toString(), val) << col;
  EXPECT_DOUBLE_EQ(l.value("cout_consultation").toDouble(), 0);
  EXPECT_DOUBLE_EQ(l.value("montant_paye").toDouble(), 0);
  // The key starts with the clock's date and time at booking, 2025-03-02 09:05:00, written without
  // separators. A prefix is compared, which leaves room for what may follow it.
  EXPECT_TRUE(l.value("iu").toString().startsWith("20250302090500"));
  // Booking sends both the consultations and the patients for M1 and S1. The sends run on after
  // the dialog, hence the wait for each endpoint.
  for (const char* f : {"sync_consultations.php", "sync_patients.php"})
    EXPECT_TRUE(attendreQue([&] {
      return hopital_essai::dernierEnvoi(serveurEssai(), f, "M1", "S1").has_value();
    })) << f;
  // In the history: amounts at 0.00, dated the booking day.
  auto* e = ouvrir();
  ASSERT_EQ(e->affichees().size(), 1);
  EXPECT_EQ(total(e), "Total : 0.00");
}

TEST_F(HistoriqueConsultations, RapportDesConsultations) {
  semer(consultation("C1", "Kabila", "2025-03-01", 10, 4));
  semer(consultation("C2", "Ilunga", "2025-03-05", 0.1, 0.05));  // on the end date
  semer(consultation("C3", "Mbuyi", "2025-03-06", 99, 99));
  Row rdv = consultation("R1", "Kabila", "2025-03-02", 30, 30);
  rdv["catego"] = "RDV";
  semer(rdv);
  const QDate debut(2025, 3, 1), fin(2025, 3, 5);
  // Both ends of the period count: C1 is on the first day and C2 on the last. C3 is one day late,
  // and R1 falls inside but is an appointment, not a consultation. A period given backwards yields
  // no rows.
  EXPECT_EQ(ius(rapportsConsultations::consultations(debut, fin)), (QStringList{"C1", "C2"}));
  EXPECT_TRUE(rapportsConsultations::consultations(fin, debut).isEmpty());

  auto* e = ouvrir();
  e->choisirMenu("Rapport des Consulations");
  ASSERT_TRUE(attendreQue([] { return dialogueNomme("dialoguePeriode") != nullptr; }));
  QDialog* d = dialogueNomme("dialoguePeriode");
  // A missing date prints nothing and says nothing.
  prendreDate(d, "dateDebut");
  cliquer(d, "valider");
  laisserPasserTempsReel(50);  // a report, were one printed, would be spooled meanwhile
  EXPECT_TRUE(_spool->dialogues.empty());
  e->choisirMenu("Rapport des Consulations");
  ASSERT_TRUE(attendreQue([] { return dialogueNomme("dialoguePeriode") != nullptr; }));
  d = dialogueNomme("dialoguePeriode");
  prendreDate(d, "dateDebut");
  prendreDate(d, "dateFin");
  essaiHopital::capturer(d, "rapport_periode");
  cliquer(d, "valider");
  ASSERT_TRUE(attendreQue([this] { return !_spool->dialogues.empty(); }));
  // Both pickers gave the fixed day, so this document covers 2 March alone; its header is checked
  // here and the figures further down, with a wider period.
  const QString t = essaiHopital::pagesPdf(_spool->dialogues.front().pdf).join('\n');
  for (const char* attendu :
       {"Clinique Espoir", "Succursale : Goma", "Rapport des Consultations", "Adresse: Av. du Lac 3",
        "Agent: Agent", "Date: 2025-03-02 09:05:03", "Période: 2025-03-02 - 2025-03-02", "Total"})
    EXPECT_TRUE(t.contains(attendu)) << attendu;

  // The period's two ends, their sums and the empty period's zeros, in the document itself.
  const auto pdf = [](QDate a, QDate b) {
    // attendre() runs the asynchronous builder to its end, so the lambda can return the finished
    // bytes.
    return attendre(rapportsConsultations::construireConsultations(FormatPdf::a4(), a, b));
  };
  const QByteArray plein = pdf(debut, fin);
  essaiHopital::capturerPdf(plein, "rapport_consultations");
  const QString p = essaiHopital::pagesPdf(plein).join('\n');
  EXPECT_TRUE(p.contains("C1") && p.contains("C2"));
  EXPECT_FALSE(p.contains("C3") || p.contains("R1"));
  // Costs are 10 + 0.1 = 10,10 and payments 4 + 0.05 = 4,05, which leaves 6,05. The last two
  // values are what remains on each row: 10 - 4 = 6,00 and 0.1 - 0.05 = 0,05.
  for (const char* somme : {"10,10", "4,05", "6,05", "6,00", "0,05"}) EXPECT_TRUE(p.contains(somme)) << somme;
  const QString vide = essaiHopital::pagesPdf(pdf(QDate(2024, 1, 1), QDate(2024, 1, 2))).join('\n');
  // No seeded row falls in this period, and the three sums are still printed, each as 0,00.
  EXPECT_EQ(vide.count("0,00"), 3);
}

TEST_F(HistoriqueConsultations, DeuxCentsLignesSurPlusieursPagesEnTeteUneFois) {
  // The number is padded to three digits, N000 to N199, so the last row has a name that can be
  // looked for on the last page.
  for (int i = 0; i < 200; ++i)
    semer(consultation(QString("N%1").arg(i, 3, 10, QChar('0')), "Kabila", "2025-03-02", 10, 5));
  int pages = 0;
  const EnteteRapportConsultations e =
      rapportsConsultations::entete(QDate(2025, 3, 2), QDate(2025, 3, 2), horloge::maintenant());
  const QByteArray pdf = rapportsConsultations::pdfConsultations(
      e, rapportsConsultations::consultations(QDate(2025, 3, 2), QDate(2025, 3, 2)), FormatPdf::a4(), &pages);
  EXPECT_GT(pages, 1);
  const QStringList texte = essaiHopital::pagesPdf(pdf);
  // The page count reported by the builder must agree with the pages really found in the file.
  ASSERT_EQ(texte.size(), pages);
  EXPECT_EQ(texte.join('\n').count("Rapport des Consultations"), 1);
  // Rows are drawn as glyph runs: the text read back holds breaks between glyphs.
  const QString fin = QString(texte.last()).remove(QRegularExpression("\\s"));
  EXPECT_TRUE(fin.contains("N199"));
  // 200 rows at 10 each make 2000,00, printed on the same last page as N199.
  EXPECT_TRUE(fin.contains("2000,00"));
  EXPECT_EQ(rapportsConsultations::heureImpression(QDateTime(QDate(2025, 3, 2), QTime(19, 45, 13))),
            "2025-03-02 19:45:13");
}

TEST_F(HistoriqueConsultations, ListeDesRendezVousDUnMedecin) {
  Row rdv = consultation("R1", "Kabila", "2025-03-01", 0, 0);
  rdv["catego"] = "RDV";
  rdv["prochaine_consultation"] = "2025-03-10";
  rdv["heure_prochain"] = "09:05";
  semer(rdv);
  Row suite = consultation("C1", "Ilunga", "2025-03-01", 10, 10);  // a consultation setting a visit with him
  suite["prochaine_consultation"] = "2025-03-12";
  semer(suite);
  Row main = rdv;  // typed by hand: no doctor's iu
  main["iu"] = "R2";
  main["nom"] = "Mbuyi";
  main["id_medecin"] = "Mbala";
  semer(main);
  // One day after the period's end. Its date_consultation is still 1 March like the others, so
  // leaving it out proves that the filter uses the date of the next visit.
  Row hors = rdv;
  hors["iu"] = "R3";
  hors["prochaine_consultation"] = "2025-04-01";
  semer(hors);
  // R2 has the same dates as R1 and is left out for its id_medecin alone, which holds a name
  // instead of D1.
  EXPECT_EQ(ius(rapportsConsultations::rendezVous(QDate(2025, 3, 1), QDate(2025, 3, 31), "D1")),
            (QStringList{"R1", "C1"}));

  auto* e = ouvrir();
  e->choisirMenu("Liste rendez-vous");
  ASSERT_TRUE(attendreQue([] { return dialogueNomme("dialoguePeriodeMedecin") != nullptr; }));
  QDialog* d = dialogueNomme("dialoguePeriodeMedecin");
  prendreDate(d, "dateDebut");
  prendreDate(d, "dateFin");
  cliquer(d, "valider");
  // Without a doctor this dialog refuses with a notice and stays open, unlike the consultations
  // period dialog, which says nothing.
  EXPECT_EQ(Avis::dernier(), "Veuillez remplir tous les champs.");
  QTest::mouseClick(d->findChild<QLineEdit*>("medecin"), Qt::LeftButton);
  ASSERT_TRUE(attendreQue([] { return dialogueNomme("feuilleMedecins") != nullptr; }));
  EXPECT_EQ(dialogueNomme("feuilleMedecins")->findChild<QPushButton*>("choix0")->text(), "Mbala Jean");
  cliquer(dialogueNomme("feuilleMedecins"), "choix0");
  EXPECT_EQ(d->findChild<QLineEdit*>("idMedecin")->text(), "D1");
  // The code goes with the choice, the user sees the name only.
  EXPECT_FALSE(d->findChild<QLineEdit*>("idMedecin")->isVisible());
  // The caption is a widget of its own, so hiding the field would not be enough; it is searched
  // for by its text.
  for (QLabel* l : d->findChildren<QLabel*>())
    if (l->text() == "ID Médecin") {
      EXPECT_FALSE(l->isVisible());
    }
  essaiHopital::capturer(d, "rapport_rendez_vous");
  cliquer(d, "valider");
  ASSERT_TRUE(attendreQue([this] { return !_spool->dialogues.empty(); }));
  const QString t = essaiHopital::pagesPdf(_spool->dialogues.front().pdf).join('\n');
  EXPECT_TRUE(t.contains("Médecin : Mbala Jean"));
  EXPECT_TRUE(t.contains("Rendez-vous"));

  // The document printed from the menu covers 2 March alone and so has none of these visits. The
  // rows are checked on a second one, built for the whole of March.
  EnteteRapportConsultations en =
      rapportsConsultations::entete(QDate(2025, 3, 1), QDate(2025, 3, 31), horloge::maintenant());
  // entete() is given the dates and the time, not the doctor, so the name is filled in by hand.
  en.medecin = "Mbala Jean";
  const QByteArray pdf = rapportsConsultations::pdfRendezVous(
      en, rapportsConsultations::rendezVous(QDate(2025, 3, 1), QDate(2025, 3, 31), "D1"), FormatPdf::a4());
  essaiHopital::capturerPdf(pdf, "rapport_rendez_vous_pdf");
  const QString p = essaiHopital::pagesPdf(pdf).join('\n');
  EXPECT_TRUE(p.contains("2025-03-10") && p.contains("2025-03-12") && p.contains("09:05"));
  EXPECT_FALSE(p.contains("Mbuyi") || p.contains("2025-04-01") || p.contains("Total"));
}

TEST_F(HistoriqueConsultations, AucunMedecinLeDit) {
  semis(DatabaseService::instance()).execute("DELETE FROM medecins");
  auto* e = ouvrir();
  // Opens the dialog by its method, without going through the menu; the missing doctors matter
  // when the field is clicked, not before.
  QDialog* d = e->_selectDateRangeRDV();
  QTest::mouseClick(d->findChild<QLineEdit*>("medecin"), Qt::LeftButton);
  ASSERT_TRUE(attendreQue([] { return Avis::dernier() == "Aucun médecin disponible."; }));
  EXPECT_EQ(Avis::dernier(), "Aucun médecin disponible.");
  EXPECT_FALSE(dialogueNomme("feuilleMedecins"));
}

// A failed load is logged and the indicator stays; the total keeps its value.
TEST_F(HistoriqueConsultations, ChargementEchoueGardeLIndicateur) {
  // The table goes before the screen is opened, so its first queries fail. ouvrir() is avoided
  // because it waits for the load to finish, which does not happen here.
  semis(DatabaseService::instance()).execute("DROP TABLE consultations");
  CaptureJournal journal;
  auto* e = qobject_cast<HistoriqueConsulationsScreen*>(_nav->push("HistoriqueConsulationsScreen"));
  // The total and the list are read separately and each logs its own message, so both are waited
  // for, in whichever order they come.
  ASSERT_TRUE(attendreQue([&] { return journal.contient("Erreur lors du comptage des ventes : "); }));
  ASSERT_TRUE(
      attendreQue([&] { return journal.contient("Erreur lors de la récupération des consultations: "); }));
  EXPECT_TRUE(e->chargement());
  EXPECT_EQ(e->findChild<QStackedWidget*>()->currentIndex(), 0);
  EXPECT_EQ(total(e), "Total : 0.00");
}

}  // namespace historiqueConsultationsTest
