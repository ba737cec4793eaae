/*
 * Runs the clinic's consultation, payment and admission dialogs over the patients screen, with a
 * test server and a print queue that record what reaches them. The tests fill widgets by object
 * name, choose from the sheets that read-only fields open, and confirm. They then wait for the
 * next screen, or for the dialog's task to end, and read the local rows, the preferences left for
 * the receipt and the uploads received. The fixture gives them one patient, one doctor and three
 * beds, of which one is taken.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

#include "core/database_service.h"
#include "core/horloge.h"
#include "core/lecteur_nombre.h"
#include "core/montants.h"
#include "core/preferences_store.h"
#include "ecran_hopital_fixture.h"
#include "lignes_hopital.h"
#include "pdf_hopital.h"
#include "secteurs/hopital/dialogues_patient.h"
#include "secteurs/hopital/raccordement_hopital.h"
#include "secteurs/hopital/soins_patient.h"
#include "serveur_essai/endpoint_hopital.h"
#include "serveur_essai/serveur_essai.h"
#include "support/ecran_essai.h"
#include "support/semis_essai.h"
#include "support/serveur_essai_fixture.h"
#include "support/spool_impression.h"
#include "ui/avis.h"
#include "ui/erreur_champ.h"
#include "ui/lecteur_son.h"
#include "ui/navigateur.h"
#include "ui/theme.h"

namespace dialoguesPatientTest {

namespace {
QString pref(const char* cle) { return PreferencesStore::instance().texte(cle); }

// The dialogs run as the register runs them, their end recorded.
QCoro::Task<> payer(QWidget* ecran, QString consultation, bool* fini) {
  // 100 is the cost and 40 what has been paid so far, so the dialog has 60 left to propose. The
  // consultation's id is taken by value because the task outlives the call that starts it, and
  // `fini` must stay valid until then.
  co_await patientsHopital::paiement(ecran, "Kabila", "Marie", consultation, "P1", 100, 40);
  *fini = true;
}
// `admis` stays empty as long as the dialog is open, which lets a test tell "not finished" from an
// admission that did not go through.
QCoro::Task<> hospitaliser(QWidget* ecran, std::optional<bool>* admis) {
  *admis = co_await patientsHopital::hospitaliser(ecran, "Kabila", "Marie", "P1");
}
}  // namespace

class DialoguesPatient : public TestServeurEssai {
 protected:
  // The order matters: preferences come before the sector's pages are registered, and those before
  // the patients screen is opened by its name. The rows are written before that screen opens.
  void SetUp() override {
    TestServeurEssai::SetUp();
    ouvrirBasePrete();
    reglerPreferences({"idm=M1", "idsuc=S1", "nom=Agent", "secteur=HOPITAL", "auto_sync_active=non"});
    raccorderHopital();
    // Installed before a screen that prints can open.
    _spool = SpoolImpression::installer();
    auto& db = DatabaseService::instance();
    essaiHopital::marie({{"historique", ""}});
    semis(db).insert("medecins", {{"nom", "Mbala"},
                                  {"prenom", "Jean"},
                                  {"iu", "D1"},
                                  {"idm", "M1"},
                                  {"id_suc", "S1"},
                                  {"status", "0"}});
    for (const char* code : {"C1", "C2"}) essaiHopital::chambre(code, QString("Salle ") + code, 25);
    // L1 and L3 are free, one in each room; L2 is held by P9 and must not be offered.
    for (const auto& [code, chambre, occupant] :
         {std::tuple{"L1", "C1", "no"}, std::tuple{"L2", "C1", "P9"}, std::tuple{"L3", "C2", "no"}})
      essaiHopital::lit(code, chambre, occupant, {{"description", QString("Lit ") + code}});
    theme::appliquer(false);
    _nav = ouvrirNavigateur(430, 820);
    _nav->push("PatientsScreen");
  }
  // Uploads end while the server is there, and the dialogs close before the screens under them are
  // deleted. The print queue goes after the screens that use it.
  void TearDown() override {
    attendreFinEnvoisHopital();
    fermerDialogues();
    delete _nav;
    _spool.reset();
    TestServeurEssai::TearDown();
  }
  // Read afresh at each call: once a form is saved, the current screen is the receipt and no
  // longer the patients list.
  QWidget* ecran() const { return _nav->courant(); }
  // A missing button fails the test but ends this helper only; the calling test goes on to its
  // next line.
  static void cliquer(QWidget* d, const char* nom) {
    QPushButton* b = d->findChild<QPushButton*>(nom);
    ASSERT_TRUE(b) << nom;
    b->click();
  }
  // A tap on a read-only field, then a line of the sheet it opens.
  static void choisir(QDialog* d, const char* champ, const char* feuille, int ligne) {
    // The sheet's buttons are named "choix" and a rank from 0 in the order shown. With no room
    // chosen, rank 1 of the beds is L3, since L2 is taken.
    QTest::mouseClick(d->findChild<QLineEdit*>(champ), Qt::LeftButton);
    ASSERT_TRUE(attendreQue([feuille] { return dialogueNomme(feuille) != nullptr; })) << feuille;
    cliquer(dialogueNomme(feuille), ("choix" + std::to_string(ligne)).c_str());
  }
  // The text of each button of the sheet, or an empty list when the sheet is not open.
  static QStringList lignesFeuille(const char* feuille) {
    QStringList l;
    if (QDialog* f = dialogueNomme(feuille))
      for (QPushButton* b : f->findChildren<QPushButton*>()) l << b->text();
    return l;
  }
  // Waits until the server holds an upload of this kind for firm M1 and branch S1. It does not
  // tell which change sent it.
  bool recu(const QString& fichier) {
    return attendreQue(
        [&] { return hopital_essai::dernierEnvoi(serveurEssai(), fichier, "M1", "S1").has_value(); });
  }
  Navigateur* _nav = nullptr;
  std::shared_ptr<SpoolImpression> _spool;
};

// The suggestions of a note: bounded however many consultations hold the text, and the list shows the
// answer to the text as it stands, never an older keystroke's that comes back later.
TEST_F(DialoguesPatient, SuggestionsBorneesEtDerniereFrappe) {
  // Thirty more matches than the list may show, and one diagnosis that shares no beginning with
  // them. A single transaction writes them all.
  DatabaseService::instance().transaction([](Executor& x) {
    const proprietaires::PorteeEssai essai;
    for (int i = 0; i < soinsPatient::kSuggestionsMax + 30; ++i)
      x.insert("consultations", {{"diagnostic", QStringLiteral("Paludisme %1").arg(i)}, {"idm", "M1"}});
    x.insert("consultations", {{"diagnostic", "Typhoïde"}, {"idm", "M1"}});
  });
  patientsHopital::AlertConsultations(ecran(), "P1", "Kabila", "Marie", "0990");
  QDialog* d = nullptr;
  ASSERT_TRUE(attendreQue([&] { return (d = dialogueNomme("dialogueConsultation")) != nullptr; }));
  auto* note = d->findChild<QPlainTextEdit*>("diagnostic");
  auto* suggestions = d->findChild<QListWidget*>("suggestions_diagnostic");
  note->setPlainText("Palu");
  ASSERT_TRUE(attendreQue([&] { return suggestions->count() > 0; }));
  // Every "Paludisme" row matches "Palu", so only the bound can bring the count down to this.
  EXPECT_EQ(suggestions->count(), soinsPatient::kSuggestionsMax);
  // Two keystrokes before either answer is back: the last one's list stays.
  note->setPlainText("Pa");
  note->setPlainText("Typh");
  // The list is still full from "Palu", and the answer to "Pa" would fill it again, so a count of
  // 1 can come only from "Typh".
  ASSERT_TRUE(attendreQue([&] { return suggestions->count() == 1; }));
  laisserPasserTempsReel(100);  // the first keystroke's answer, were it taken, would land meanwhile
  ASSERT_EQ(suggestions->count(), 1);
  EXPECT_EQ(suggestions->item(0)->text(), "Typhoïde");
  d->close();
}

// The whole form through its widgets: notes with suggestions, the stay, the doctor, a first payment;
// a second click while it saves writes nothing more; the receipt screen opens by name.
TEST_F(DialoguesPatient, ConsultationPayeeJusquAuRecu) {
  // Written for firm M2 while the user belongs to M1: it is still suggested, and it counts in the
  // total of consultations below.
  semis(DatabaseService::instance())
      .insert("consultations", {{"diagnostic", "Paludisme grave"}, {"idm", "M2"}});
  EnregistreurSons sons;
  QDialog* d = patientsHopital::AlertConsultations(ecran(), "P1", "Kabila", "Marie", "0990");
  ASSERT_TRUE(attendreQue([] { return dialogueNomme("dialogueConsultation") != nullptr; }));
  const auto note = [d](const char* col) { return d->findChild<QPlainTextEdit*>(col); };
  note("motif_consultation")->setPlainText("Fièvre");
  note("diagnostic")->setPlainText("palu");
  auto* suggestions = d->findChild<QListWidget*>("suggestions_diagnostic");
  // Typed in lower case, "palu" finds "Paludisme grave".
  ASSERT_TRUE(attendreQue([&] { return suggestions->count() == 1; }));
  EXPECT_TRUE(suggestions->isVisible());
  // Choosing a suggestion replaces the whole note, and the change of text must not bring the list
  // back.
  Q_EMIT suggestions->itemClicked(suggestions->item(0));
  EXPECT_EQ(note("diagnostic")->toPlainText(), "Paludisme grave");
  EXPECT_FALSE(suggestions->isVisible());
  note("traitement")->setPlainText("Coartem");
  note("observations")->setPlainText("RAS");

  auto* sejour = d->findChild<QWidget*>("blocSejour");
  // The room, bed and length of stay concern "Hospitalisé" alone, so their block is hidden until
  // that type is chosen.
  EXPECT_FALSE(sejour->isVisible());
  d->findChild<QComboBox*>("typePatient")->setCurrentText("Hospitalisé");
  EXPECT_TRUE(sejour->isVisible());
  // A bed first, then a room: choosing the room empties the bed; then only its free beds show.
  choisir(d, "lit", "feuilleLits", 1);
  EXPECT_EQ(d->findChild<QLineEdit*>("lit")->text(), "L3");
  choisir(d, "chambre", "feuilleChambres", 0);
  EXPECT_EQ(d->findChild<QLineEdit*>("chambre")->text(), "C1");
  EXPECT_EQ(d->findChild<QLineEdit*>("lit")->text(), "");
  QTest::mouseClick(d->findChild<QLineEdit*>("lit"), Qt::LeftButton);
  ASSERT_TRUE(attendreQue([] { return dialogueNomme("feuilleLits") != nullptr; }));
  // C1 has L1 and L2, and P9 holds L2, which leaves one line.
  EXPECT_EQ(lignesFeuille("feuilleLits"), QStringList{"L1 - Lit L1"});
  essaiHopital::capturer(dialogueNomme("feuilleLits"), "feuille_lits");
  cliquer(dialogueNomme("feuilleLits"), "choix0");
  choisir(d, "medecin", "feuilleMedecins", 0);
  EXPECT_EQ(d->findChild<QLineEdit*>("medecin")->text(), "Mbala Jean");
  // The doctor's name is what the user reads; the identifier is kept in a field of its own.
  EXPECT_EQ(d->findChild<QLineEdit*>("idMedecin")->text(), "D1");
  d->findChild<QLineEdit*>("jours")->setText("3");
  d->findChild<QLineEdit*>("cout")->setText("100");
  d->findChild<QLineEdit*>("montantPaye")->setText("40");
  d->findChild<QComboBox*>("modePaiement")->setCurrentText("Orange Money");
  essaiHopital::capturer(d, "consultation");
  // Scrolling down and opening the doctors' sheet again serve the images only, so they are skipped
  // without a capture folder. The sheet is rejected, which leaves the doctor already chosen.
  if (!qEnvironmentVariable("MERUVA_CAPTURES").isEmpty()) {
    QScrollBar* barre = d->findChild<QScrollArea*>()->verticalScrollBar();
    barre->setValue(barre->maximum() * 2 / 3);
    essaiHopital::capturer(d, "consultation_sejour");
    QTest::mouseClick(d->findChild<QLineEdit*>("medecin"), Qt::LeftButton);
    ASSERT_TRUE(attendreQue([] { return dialogueNomme("feuilleMedecins") != nullptr; }));
    essaiHopital::capturer(dialogueNomme("feuilleMedecins"), "feuille_medecins");
    dialogueNomme("feuilleMedecins")->reject();
  }

  auto* enregistrer = d->findChild<QPushButton*>("enregistrer");
  enregistrer->click();
  enregistrer->click();
  // A payment leads to this receipt. With nothing paid, another screen opens, as the next test
  // shows.
  ASSERT_TRUE(attendreQue([this] { return ecran()->objectName() == "ImprimerScreen"; }));
  epuiserEvenements();
  // One consultation was seeded and one is new: had the second click been taken, there would be
  // three, and two sales.
  EXPECT_EQ(essaiHopital::nombre("consultations"), 2);
  EXPECT_EQ(essaiHopital::nombre("ventes"), 1);
  const Row c = essaiHopital::ligne("consultations", "id_patient = ?", {"P1"});
  EXPECT_EQ(c.value("medecin").toString(), "Mbala Jean");
  // 40 paid out of 100.
  EXPECT_EQ(c.value("statut_paiement").toString(), "Incomplet");
  // Saving the stay also gives the bed to the patient, so it is no longer offered as free.
  EXPECT_EQ(essaiHopital::ligne("admissionHopital", "code = 'L1'", {}).value("codepatient").toString(), "P1");
  // The receipt's details are left in the preferences. The invoice number is "FS" followed by the
  // consultation's identifier.
  EXPECT_EQ(pref("facture"), "FS" + c.value("iu").toString());
  EXPECT_EQ(pref("client"), "Kabila Marie");
  EXPECT_EQ(pref("modepai"), "Orange Money");
  EXPECT_EQ(pref("iup"), "P1");
  EXPECT_EQ(sons.sons(), QStringList{sons::kLivechat});
  EXPECT_TRUE(recu("sync_consultations.php"));
  EXPECT_TRUE(recu("sync_patients.php"));
  EXPECT_FALSE(dialogueNomme("dialogueConsultation"));
}

// Goes from missing notes to a cost that is not a number, then to a consultation saved with
// nothing paid, and ends with a sound that cannot be played.
TEST_F(DialoguesPatient, ConsultationNonPayeeOuvreLaFicheEtUnSonRefuseNArretePas) {
  QDialog* d = patientsHopital::AlertConsultations(ecran(), "P1", "Kabila", "Marie", "0990");
  cliquer(d, "enregistrer");
  EXPECT_EQ(Avis::dernier(), "Veuillez remplir les champs obligatoires.");
  EXPECT_EQ(essaiHopital::nombre("consultations"), 0);
  // These three notes are required; "observations" is left empty and the form is still saved.
  for (const char* col : {"motif_consultation", "diagnostic", "traitement"})
    d->findChild<QPlainTextEdit*>(col)->setPlainText("x");
  d->findChild<QLineEdit*>("cout")->setText("cent");
  d->findChild<QLineEdit*>("montantPaye")->setText("0");
  cliquer(d, "enregistrer");
  EXPECT_EQ(essaiHopital::nombre("consultations"), 0);
  // A bad number is reported beside its own field and not in a notice. The "0" paid is valid, so
  // that field gets no message.
  ASSERT_TRUE(erreurChamp::etiquette(d->findChild<QLineEdit*>("cout")));
  EXPECT_EQ(erreurChamp::etiquette(d->findChild<QLineEdit*>("cout"))->text(),
            "Coût de la consultation : « cent » n'est pas un nombre.");
  EXPECT_FALSE(erreurChamp::etiquette(d->findChild<QLineEdit*>("montantPaye")));
  EXPECT_TRUE(d->isVisible());
  // The same dialog is corrected and sent again; its notes were kept.
  d->findChild<QLineEdit*>("cout")->setText("100");
  cliquer(d, "enregistrer");
  ASSERT_TRUE(attendreQue([this] { return ecran()->objectName() == "ImprimerConsultationScreen"; }));
  const QString iu = essaiHopital::ligne("consultations", "id_patient = ?", {"P1"}).value("iu").toString();
  // Without a payment the number is the bare identifier, with no "FS" before it.
  EXPECT_EQ(pref("facture"), iu);
  // The print dialog comes up without a click on the new screen.
  ASSERT_TRUE(attendreQue([this] { return _spool->dialogues.size() == 1; }));

  EnregistreurSons sons;
  // A refused sound must end in a notice, and the call must return normally.
  sons.refuser("pas de sortie audio");
  patientsHopital::jouerSonClic(ecran());
  EXPECT_EQ(Avis::dernier(), "Erreur son : pas de sortie audio");
}

// 30 paid on a consultation of 25: recorded as such once the 5 above the cost are named and confirmed.
TEST_F(DialoguesPatient, UnPaiementAuDelaDuCoutSeConfirmeEnNommantLExcedent) {
  QDialog* d = patientsHopital::AlertConsultations(ecran(), "P1", "Kabila", "Marie", "0990");
  ASSERT_TRUE(attendreQue([] { return dialogueNomme("dialogueConsultation") != nullptr; }));
  for (const char* col : {"motif_consultation", "diagnostic", "traitement"})
    d->findChild<QPlainTextEdit*>(col)->setPlainText("x");
  d->findChild<QLineEdit*>("cout")->setText("25");
  d->findChild<QLineEdit*>("montantPaye")->setText("30");
  // The same form is sent twice. "non" must write nothing and leave the form open, which is what
  // makes the second round possible.
  for (const char* reponse : {"non", "oui"}) {
    cliquer(d, "enregistrer");
    QDialog* q = nullptr;
    ASSERT_TRUE(attendreQue([&] { return (q = dialogueNomme("dialogueExces")) != nullptr; }));
    QStringList textes;
    for (QLabel* l : q->findChildren<QLabel*>()) textes << l->text();
    // 30 - 25 = 5, written with two decimals and a comma.
    EXPECT_TRUE(textes.join('|').contains("dépasse de 5,00")) << textes.join('|').toStdString();
    cliquer(q, reponse);
    epuiserEvenements();
    if (QString(reponse) == "non") {
      EXPECT_EQ(essaiHopital::nombre("consultations"), 0);
      EXPECT_TRUE(d->isVisible());
    }
  }
  ASSERT_TRUE(attendreQue([this] { return ecran()->objectName() == "ImprimerScreen"; }));
  const Row c = essaiHopital::ligne("consultations", "id_patient = ?", {"P1"});
  // The amount is kept whole, not cut down to the cost of 25. It is compared in hundredths, as
  // integers, to avoid comparing decimals: 30 gives 3000.
  EXPECT_EQ(montants::centimes(c.value("montant_paye").toDouble()), 3000);
  EXPECT_EQ(c.value("statut_paiement").toString(), "Payé");
}

// Pays off a consultation that already has 40 of its 100. Here an amount above what is left is
// refused outright, unlike in the consultation form, where it can be confirmed.
TEST_F(DialoguesPatient, PaiementPreRempliDuResteJusquAuRecu) {
  // The fixture sets no currency, and the labels below show one.
  PreferencesStore::instance().setString("devise", "USD");
  SaisieConsultation s;
  s.iuPatient = "P1";
  s.nom = "Kabila";
  s.prenom = "Marie";
  s.motif = s.diagnostic = s.traitement = "x";
  s.cout = "100";
  s.paye = "40";
  // Saved through the service without a dialog; its first payment already writes one sale.
  const QString consultation = attendre(soinsPatient::enregistrerConsultation(s)).iu;
  EnregistreurSons sons;
  bool fini = false;
  // The task is kept in a variable while the dialog runs; `fini` turns true when the dialog has
  // ended.
  auto t = payer(ecran(), consultation, &fini);
  ASSERT_TRUE(attendreQue([] { return dialogueNomme("dialoguePaiement") != nullptr; }));
  QDialog* d = dialogueNomme("dialoguePaiement");
  // The amount and the currency are joined by a non-breaking space, so a plain space here would
  // not match.
  EXPECT_EQ(d->findChild<QLabel*>("totalAPayer")->text(), "Total à payer : 100,00\u00a0USD");
  EXPECT_EQ(d->findChild<QLabel*>("totalPaye")->text(), "Total Payé : 40,00\u00a0USD");
  EXPECT_EQ(d->findChild<QLabel*>("reste")->text(), "Reste : 60,00\u00a0USD");
  // 100 - 40 = 60, filled in beforehand as a number with its decimal.
  EXPECT_EQ(d->findChild<QLineEdit*>("montant")->text(), "60.0");
  d->findChild<QComboBox*>("modePaiement")->setCurrentText("Orange Money");
  essaiHopital::capturer(d, "paiement");
  // One more than the 60 left. The dialog stays open, and the only sale is still the one of the
  // first 40.
  d->findChild<QLineEdit*>("montant")->setText("61");
  cliquer(d, "confirmer");
  EXPECT_TRUE(attendreQue([] {
    return Avis::dernier() == "Le montant payé ne peut pas dépasser le coût de la consultation (reste : 60).";
  })) << Avis::dernier().toStdString();
  EXPECT_EQ(essaiHopital::nombre("ventes"), 1);
  // Exactly what is left is accepted: 40 + 60 = 100 makes the consultation "Payé", with a second
  // sale.
  d->findChild<QLineEdit*>("montant")->setText("60.0");
  cliquer(d, "confirmer");
  ASSERT_TRUE(attendreQue([&] { return fini; }));
  EXPECT_EQ(ecran()->objectName(), "ImprimerScreen");
  EXPECT_EQ(essaiHopital::nombre("ventes"), 2);
  EXPECT_EQ(
      essaiHopital::ligne("consultations", "iu = ?", {consultation}).value("statut_paiement").toString(),
      "Payé");
  EXPECT_EQ(pref("modepai"), "Orange Money");
  EXPECT_TRUE(pref("facture").startsWith("FS"));
  EXPECT_EQ(sons.sons(), QStringList{sons::kLivechat});
  EXPECT_TRUE(recu("sync_consultations.php"));
}

// Admits the patient through the room, bed and date pickers. The clock is set near the end of a
// month so that the discharge date falls in the next.
TEST_F(DialoguesPatient, AdmissionParLesPickersEtLesDeuxEnvois) {
  horloge::fixer(QDateTime(QDate(2025, 1, 30), QTime(10, 0, 0)));
  std::optional<bool> admis;
  auto t = hospitaliser(ecran(), &admis);
  ASSERT_TRUE(attendreQue([] { return dialogueNomme("dialogueHospitaliser") != nullptr; }));
  QDialog* d = dialogueNomme("dialogueHospitaliser");
  QTest::mouseClick(d->findChild<QLineEdit*>("chambre"), Qt::LeftButton);
  ASSERT_TRUE(attendreQue([] { return dialogueNomme("feuilleChambres") != nullptr; }));
  // This sheet shows the daily rate after the room's name, and both rooms are listed.
  EXPECT_EQ(lignesFeuille("feuilleChambres"),
            (QStringList{"C1 - Salle C1 (25/jr)", "C2 - Salle C2 (25/jr)"}));
  essaiHopital::capturer(dialogueNomme("feuilleChambres"), "feuille_chambres");
  cliquer(dialogueNomme("feuilleChambres"), "choix0");
  choisir(d, "lit", "feuilleLits", 0);
  d->findChild<QLineEdit*>("jours")->setText("3");
  // The start date is still empty, and it is required like the rest.
  cliquer(d, "enregistrer");
  EXPECT_EQ(Avis::dernier(), "Tous les champs sont requis!");
  QTest::mouseClick(d->findChild<QLineEdit*>("dateDebut"), Qt::LeftButton);
  ASSERT_TRUE(attendreQue([] { return dialogueNomme("selecteurDate") != nullptr; }));
  // Accepted untouched, the date picker gives the day of the fixed clock.
  cliquer(dialogueNomme("selecteurDate"), "okDate");
  ASSERT_TRUE(attendreQue([d] { return d->findChild<QLineEdit*>("dateDebut")->text() == "2025-01-30"; }));
  essaiHopital::capturer(d, "hospitaliser");
  cliquer(d, "enregistrer");
  ASSERT_TRUE(attendreQue([&] { return admis.has_value(); }));
  EXPECT_TRUE(*admis);
  EXPECT_EQ(Avis::dernier(), "✅ Patient(e) hospitalisé(e) avec succès");
  // Three days from 30 January: 31 January, 1 February, 2 February.
  EXPECT_EQ(essaiHopital::ligne("patients", "iu = 'P1'", {}).value("date_sortie").toString(), "2025-02-02");
  EXPECT_EQ(essaiHopital::ligne("admissionHopital", "code = 'L1'", {}).value("codepatient").toString(), "P1");
  // An admission changes both the patient and the bed, and each has its own upload.
  EXPECT_TRUE(recu("sync_patients.php"));
  EXPECT_TRUE(recu("sync_admissions_hopital.php"));
}

// Rooms and doctors are put out of use, whereas the beds stay in use but are all held by P8: a bed
// must be free to be offered.
TEST_F(DialoguesPatient, SansChambreNiMedecinLesAvisLeDisent) {
  semis(DatabaseService::instance()).execute("UPDATE chambresHopital SET status = '1'");
  semis(DatabaseService::instance()).execute("UPDATE medecins SET status = '1'");
  semis(DatabaseService::instance()).execute("UPDATE admissionHopital SET codepatient = 'P8'");
  QDialog* d = patientsHopital::AlertConsultations(ecran(), "P1", "Kabila", "Marie", "0990");
  d->findChild<QComboBox*>("typePatient")->setCurrentText("Hospitalisé");
  for (const auto& [champ, avis] :
       {std::pair{"chambre", "Aucune chambre disponible."}, std::pair{"lit", "Aucun lit disponible."},
        std::pair{"medecin", "Aucun médecin disponible."}}) {
    // The notice is read right after the click, so it must be given without waiting.
    QTest::mouseClick(d->findChild<QLineEdit*>(champ), Qt::LeftButton);
    EXPECT_EQ(Avis::dernier(), avis);
  }
  EXPECT_FALSE(dialogueNomme("feuilleChambres"));
}

}  // namespace dialoguesPatientTest
