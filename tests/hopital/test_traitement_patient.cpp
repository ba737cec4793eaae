/*
 * Plays a user at the screen of one patient's bed: opens it from the room detail, clicks and types
 * in its dialogs, then checks notices, database rows, uploads received by the test server and
 * printed PDFs. SetUp seeds one patient, one bed and one care line, fixes the clock and leaves the
 * open screen in _ecran, which each test asserts before use. Dialogs, uploads and print jobs may
 * come later through the event loop, so they are waited for. Dialogs and fields are found by
 * object name, so renaming one in the screens breaks these tests.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTimeEdit>
#include <QToolButton>
#include <QWidgetAction>

#include "core/database_service.h"
#include "core/horloge.h"
#include "core/lecteur_nombre.h"
#include "core/preferences_store.h"
#include "dossier_lit_fixture.h"
#include "impression/imprimantes_choisies.h"
#include "lignes_hopital.h"
#include "pdf_hopital.h"
#include "secteurs/hopital/detail_lit.h"
#include "secteurs/hopital/raccordement_hopital.h"
#include "secteurs/hopital/traitement_patient.h"
#include "serveur_essai/serveur_essai.h"
#include "support/ecran_essai.h"
#include "support/page_pdf.h"
#include "support/semis_essai.h"
#include "support/serveur_essai_fixture.h"
#include "support/spool_impression.h"
#include "ui/avis.h"
#include "ui/erreur_champ.h"
#include "ui/lecteur_son.h"
#include "ui/navigateur.h"
#include "ui/theme.h"

namespace traitementPatientTest {

namespace {
// Polls until a dialog of that name is open and returns it, or null if the wait runs out; callers
// assert the result before using it.
QDialog* attendreDialogue(const QString& nom) {
  QDialog* d = nullptr;
  attendreQue([&] { return (d = dialogueNomme(nom)) != nullptr; });
  return d;
}

// ASSERT leaves this helper only and not the calling test: a missing button is reported and the
// test goes on.
void cliquer(QWidget* d, const char* nom) {
  auto* b = d->findChild<QAbstractButton*>(nom);
  ASSERT_TRUE(b) << nom;
  b->click();
}

// A read-only picker field opens on a click.
void toucher(QWidget* d, const char* nom) {
  auto* e = d->findChild<QLineEdit*>(nom);
  ASSERT_TRUE(e) << nom;
  QTest::mouseClick(e, Qt::LeftButton);
}

// A missing field gives a text that no expected value matches, so the test fails on the comparison
// and does not dereference null.
QString champ(QWidget* d, const char* nom) {
  auto* e = d->findChild<QLineEdit*>(nom);
  return e ? e->text() : QStringLiteral("<absent>");
}

// setText works on a read-only field too, which lets a test fill a picker without opening it. It
// emits textChanged but not textEdited, so a dialog that listened to the latter would not notice
// the entry.
void saisir(QWidget* d, const char* nom, const QString& texte) {
  auto* e = d->findChild<QLineEdit*>(nom);
  ASSERT_TRUE(e) << nom;
  e->setText(texte);
}
}  // namespace

// The stay of Marie in bed L1 of room C1 (50 a day) since 7 March, seen on 10 March at 10:00,
// opened from the room detail as a user does.
class TraitementPatientTest : public DossierLitTest {
 protected:
  void SetUp() override {
    DossierLitTest::SetUp();
    reglerPreferences({"meruva=oui"});
    // The clock and the rows have to be in place before the screen opens below, since the stay's
    // length and the list come from them: 7 to 10 March makes 3 days.
    horloge::fixer(QDateTime(QDate(2025, 3, 10), QTime(10, 0, 0)));
    raccorder();
    auto& db = DatabaseService::instance();
    essaiHopital::marie({{"date_debut", "2025-03-07"}, {"iu_hospital", "UH1"}, {"historique", ""}});
    essaiHopital::lit("L1", "C1", "P1",
                      {{"description", "Lit 1"}, {"nompatient", "Kabila Marie"}, {"iu_hospital", "UH1"}});
    // The tests count on these figures: 3 × 10 = 30 over 2 days gives 15 a day, and 10 March lies
    // between the start and end dates.
    semis(db).insert("soins", {{"description", "Perfusion"},
                               {"codechambre", "C1"},
                               {"codelit", "L1"},
                               {"idpatient", "P1"},
                               {"patient", "Kabila Marie"},
                               {"prix_unitaire", 10.0},
                               {"quantite", 3},
                               {"duree", 2},
                               {"cout", 30.0},
                               {"status", "no"},
                               {"date_debut", "2025-03-08"},
                               {"date_fin", "2025-03-12"},
                               {"frequence", "2 fois par jour"},
                               {"dosage", "500 ml"},
                               {"forme_pharmac", "Injection"},
                               {"heures", "08:00\n20:00"},
                               {"medecin", "Mbala Jean"},
                               {"idm", "M1"},
                               {"id_suc", "S1"}});
    theme::appliquer(false);
    _nav = ouvrirNavigateur(430, 820);
    _ecran = ouvrirDossier();
    EXPECT_TRUE(_ecran);
    epuiserEvenements();
  }
  // True as soon as one request for that path has arrived since the last oublierRequetes, so an
  // earlier upload of the same table satisfies it too.
  bool envoye(const QString& chemin) {
    return attendreQue([&] { return !serveurEssai().requetesRecues("/meruva/mob/" + chemin).isEmpty(); });
  }
  Traitementpatient* _ecran = nullptr;
};

// The room detail opens the bed's file with its six values; the file lists the bed's line and builds
// its menu with the stay's balance each time it opens.
TEST_F(TraitementPatientTest, OuvertureDepuisLeLitEtMenu) {
  ASSERT_TRUE(_ecran);
  EXPECT_EQ(_ecran->lit().iuHospital, "UH1");
  EXPECT_DOUBLE_EQ(_ecran->lit().tarifJournalier, 50);
  ASSERT_EQ(_ecran->soinsAffiches().size(), 1);
  essaiHopital::capturer(_nav, "dossier_patient");

  // The last entry carries the balance: 3 days at 50, with no bill line and no sale, make 150.
  QMenu* m = _ecran->construireMenu();
  QStringList entrees;
  for (QAction* a : m->actions()) entrees << a->text();
  EXPECT_EQ(entrees, QStringList({"Exporter les Soins", "Importer les Soins", "Générer Ordonnance",
                                  "Détail Traitement", "Imprimer Facture", "Payer",
                                  "Marquer la Sortie\nSolde : 150,00\u00a0USD"}));
  // Conversion never changes what the file shows.
  PreferencesStore::instance().setString("convertir_enfc", "oui");
  PreferencesStore::instance().setString("taux", "2000");
  // The menu is built anew so that it reads the preferences just set. At a rate of 2000 a
  // converted balance would be 300000.
  m = _ecran->construireMenu();
  EXPECT_EQ(m->findChild<QLabel*>("soldeMenu")->text(), "Solde : 150,00\u00a0USD");
  // A consultation still owed leaves with the patient: the menu says what the discharge collects.
  semis(DatabaseService::instance())
      .insert("consultations", {{"id_patient", "P1"},
                                {"cout_consultation", 7.5},
                                {"montant_paye", 2.5},
                                {"idm", "M1"},
                                {"id_suc", "S1"},
                                {"status", "0"}});
  m = _ecran->construireMenu();
  // 150 for the stay and 7.5 - 2.5 = 5 for the consultation; the discharge dialog opened next must
  // show the same 155.
  EXPECT_EQ(m->findChild<QLabel*>("soldeMenu")->text(), "Solde : 155,00\u00a0USD");
  QDialog* sortie = _ecran->_openSortie();
  EXPECT_EQ(sortie->findChild<QLabel*>("resteSortie")->text(), "Reste à payer : 155,00\u00a0USD");
  sortie->close();
  // Action 1, the import, leads to another screen, so it comes after the checks on this one.
  m->actions().at(1)->trigger();
  EXPECT_EQ(_nav->courant()->objectName(), "SyncStatsScreen");
}

// Searching filters the list; a reload shows every line again until the text changes.
TEST_F(TraitementPatientTest, RechercheDansLaListe) {
  ASSERT_TRUE(_ecran);
  auto* r = _ecran->findChild<QLineEdit*>("recherche");
  r->setText("INJECT");  // the form is not searched
  EXPECT_EQ(_ecran->soinsAffiches().size(), 0);
  // Matches the frequency, 2 fois par jour, whatever the case.
  r->setText("2 FOIS");
  EXPECT_EQ(_ecran->soinsAffiches().size(), 1);
  r->setText("zzz");
  _ecran->_loadSoins();
  EXPECT_EQ(_ecran->soinsAffiches().size(), 1);
}

// The add dialog: a suggestion fills the name and "1500.0", the form picker has its 25 forms, the
// nurse picker its staff, times are appended; the saved line is uploaded and the dialog keeps it.
TEST_F(TraitementPatientTest, AjoutDUnTraitement) {
  ASSERT_TRUE(_ecran);
  semis(DatabaseService::instance())
      .insert("produits", {{"produit", "Paracétamol"},
                           {"id_categorie", "7"},
                           {"pv", 1500},
                           {"idm", "M1"},
                           {"id_suc", "S1"},
                           {"status", "0"}});
  QDialog* d = _ecran->montrerFenetre();
  ASSERT_TRUE(attendreDialogue("dialogueAjoutSoin"));
  auto* suggestions = d->findChild<QListView*>("suggestions");
  EXPECT_FALSE(suggestions->isVisible());
  // Typing is what opens the list, which was hidden when the dialog appeared; the start of the
  // name in small letters is enough.
  saisir(d, "description", "para");
  ASSERT_TRUE(suggestions->isVisible());
  ASSERT_EQ(suggestions->model()->rowCount(), 1);
  EXPECT_EQ(suggestions->model()->index(0, 0).data().toString(), "Paracétamol\n1\u202F500");
  saisir(d, "description", "");  // an empty text lists every product
  EXPECT_EQ(_ecran->suggestions().size(), 1);
  // Emits the view's signal directly. Thousands are separated by a narrow no-break space, in the
  // suggestion as in the price field, so an ordinary space in the expected text would fail.
  suggestions->clicked(suggestions->model()->index(0, 0));
  EXPECT_EQ(champ(d, "description"), "Paracétamol");
  EXPECT_EQ(champ(d, "prix"), "1\u202f500,00");
  EXPECT_FALSE(suggestions->isVisible());

  cliquer(d, "enregistrer");
  EXPECT_EQ(Avis::dernier(), "Tous les champs sont requis!");  // no form yet

  toucher(d, "forme");
  QDialog* formes = attendreDialogue("selecteurForme");
  ASSERT_TRUE(formes);
  auto* liste = formes->findChild<QListWidget*>("choix");
  ASSERT_EQ(liste->count(), 25);
  EXPECT_EQ(liste->item(24)->text(), "Autre");
  liste->itemClicked(liste->item(2));
  EXPECT_EQ(champ(d, "forme"), "Sirop");

  // The staff is read at each click: nobody at first, then one person once the row is in. A
  // Chauffeur is offered too, so the job title does not filter the list.
  cliquer(d, "choisirInfirmier");
  EXPECT_EQ(Avis::dernier(), "Aucun infirmier disponible.");
  semis(DatabaseService::instance())
      .insert("personnelsHopital", {{"nom", "Mbala"},
                                    {"prenom", "Jean"},
                                    {"iu", "I1"},
                                    {"fonction", "Chauffeur"},
                                    {"idm", "M1"},
                                    {"id_suc", "S1"},
                                    {"status", "0"}});
  cliquer(d, "choisirInfirmier");
  QDialog* infirmiers = attendreDialogue("selecteurInfirmier");
  ASSERT_TRUE(infirmiers);
  auto* li = infirmiers->findChild<QListWidget*>("choix");
  EXPECT_EQ(li->item(0)->text(), "Mbala - Jean");
  li->itemClicked(li->item(0));
  // The list puts a dash between the two names and the field does not; the person's iu goes into a
  // field of its own.
  EXPECT_EQ(champ(d, "infirmier"), "Mbala Jean");
  EXPECT_EQ(champ(d, "idInfirmier"), "I1");

  for (const QTime& t : {QTime(8, 5), QTime(14, 30)}) {
    cliquer(d, "ajouterHeure");
    QDialog* h = attendreDialogue("selecteurHeure");
    ASSERT_TRUE(h);
    h->findChild<QTimeEdit*>("selecteurHeure_champ")->setTime(t);
    cliquer(h, "selecteurHeure_ok");
    // Lets the closed picker go before the next turn waits for a dialog of the same name.
    epuiserEvenements();
  }
  EXPECT_EQ(d->findChild<QPlainTextEdit*>("heures")->toPlainText(), "08:05\n14:30");
  saisir(d, "quantite", "3");
  saisir(d, "jours", "4");
  saisir(d, "dateDebut", "2025-03-11");
  essaiHopital::capturer(d, "ajout_traitement");

  cliquer(d, "enregistrer");
  EXPECT_EQ(Avis::dernier(), "✅ Traitement ajouté avec succès !");
  EXPECT_TRUE(attendreQue([&] { return !dialogueNomme("dialogueAjoutSoin"); }));
  const Rows s = essaiHopital::lignes("soins", "description = 'Paracétamol'");
  ASSERT_EQ(s.size(), 1);
  // 3 × 1500 = 4500: the number of days is not part of the cost. It sets the end date instead, 11
  // March plus 4 days giving the 15th.
  EXPECT_DOUBLE_EQ(s[0].value("cout").toDouble(), 4500);
  EXPECT_EQ(s[0].value("date_fin").toString(), "2025-03-15");
  EXPECT_EQ(s[0].value("forme_pharmac").toString(), "Sirop");
  EXPECT_EQ(_ecran->soinsAffiches().size(), 2);
  EXPECT_TRUE(envoye("sync_soins.php"));

  // The next opening shows the previous entry.
  d = _ecran->montrerFenetre();
  ASSERT_TRUE(attendreDialogue("dialogueAjoutSoin"));
  EXPECT_EQ(champ(d, "description"), "Paracétamol");
  EXPECT_EQ(champ(d, "forme"), "Sirop");
  EXPECT_EQ(d->findChild<QPlainTextEdit*>("heures")->toPlainText(), "08:05\n14:30");
}

// The edit dialog opens on the line ("1500.0" style price) and wants its dosage; the delete button of
// the card asks first, then sets the status and uploads.
TEST_F(TraitementPatientTest, ModificationPuisSuppressionDepuisLaCarte) {
  ASSERT_TRUE(_ecran);
  // F2 acts on the current row, so one is chosen first.
  _ecran->liste()->setCurrentIndex(_ecran->liste()->model()->index(0, 0));
  QTest::keyClick(_ecran->liste(), Qt::Key_F2);
  QDialog* d = attendreDialogue("dialogueModifSoin");
  ASSERT_TRUE(d);
  EXPECT_EQ(champ(d, "prix"), "10,00");
  EXPECT_EQ(champ(d, "dateDebut"), "2025-03-08");
  EXPECT_TRUE(d->findChild<QLineEdit*>("dateDebut")->isReadOnly());
  essaiHopital::capturer(d, "modifier_traitement");
  saisir(d, "dosage", "");
  cliquer(d, "enregistrer");
  EXPECT_EQ(Avis::dernier(), "Tous les champs sont requis!");
  saisir(d, "dosage", "250 ml");
  cliquer(d, "enregistrer");
  EXPECT_EQ(Avis::dernier(), "✅ Modification réussie dans soins !");
  EXPECT_EQ(essaiHopital::lignes("soins").value(0).value("dosage").toString(), "250 ml");
  EXPECT_TRUE(envoye("sync_soins.php"));
  // Forgets the upload made by the edit; otherwise the last check would be met by it and say
  // nothing about the deletion.
  serveurEssai().oublierRequetes();

  // rectBouton takes the row and the button number, 0 for delete and 2 for the check mark of the
  // next test. The click goes to the viewport because the area is in its coordinates.
  const QRect poubelle = _ecran->rectBouton(0, 0);
  QTest::mouseClick(_ecran->liste()->viewport(), Qt::LeftButton, {}, poubelle.center());
  QDialog* q = attendreDialogue("confirmerSuppression");
  ASSERT_TRUE(q);
  cliquer(q, "oui");
  EXPECT_TRUE(attendreQue([&] { return _ecran->soinsAffiches().isEmpty(); }));
  // The line is still in soins, now with status 1; only the screen's list drops it.
  EXPECT_EQ(essaiHopital::lignes("soins").value(0).value("status").toString(), "1");
  EXPECT_TRUE(envoye("sync_soins.php"));
}

// The check mark of a card: 3 × 10.0 over 2 days proposes 15.0; the payment choice is required; the
// bill line is written, the card turns "administré" and the three tables are uploaded.
TEST_F(TraitementPatientTest, AdministrationDepuisLaCarte) {
  ASSERT_TRUE(_ecran);
  QTest::mouseClick(_ecran->liste()->viewport(), Qt::LeftButton, {}, _ecran->rectBouton(0, 2).center());
  QDialog* d = attendreDialogue("dialogueAdministration");
  ASSERT_TRUE(d);
  // The label writes the amount without decimals, the field with two.
  EXPECT_EQ(d->findChild<QLabel*>("frais")->text(), "Frais : 15");
  EXPECT_EQ(champ(d, "montant"), "15,00");
  cliquer(d, "enregistrer");
  // The proposed amount is not enough: the way of paying starts empty and has to be chosen.
  EXPECT_EQ(Avis::dernier(), "Tous les champs sont requis!");
  toucher(d, "paiement");
  QDialog* f = attendreDialogue("feuillePaiement");
  ASSERT_TRUE(f);
  cliquer(f, "choix0");
  EXPECT_EQ(champ(d, "paiement"), "Ajouter à la facture");
  essaiHopital::capturer(d, "traitement_journalier");
  cliquer(d, "enregistrer");
  EXPECT_EQ(Avis::dernier(), "✅ Enregistré avec succès (paiement ajouté à la facture)");
  const Rows fa = essaiHopital::lignes("facturepatient");
  ASSERT_EQ(fa.size(), 1);
  EXPECT_DOUBLE_EQ(fa[0].value("prix").toDouble(), 15);
  EXPECT_EQ(sejourHopital::statutSoin(_ecran->soinsAffiches().value(0), QDate(2025, 3, 10)), "administré");
  for (const char* c : {"sync_factures_patient.php", "sync_soins.php", "sync_patients.php"})
    EXPECT_TRUE(envoye(c)) << c;

  // A forced failure (the patient gone) leaves nothing and keeps the dialog.
  semis(DatabaseService::instance()).execute("UPDATE patients SET iu = 'P2'");
  // Return on the current card opens the same dialog as its check mark.
  QTest::keyClick(_ecran->liste(), Qt::Key_Return);
  d = attendreDialogue("dialogueAdministration");
  ASSERT_TRUE(d);
  saisir(d, "paiement", "Externe");
  cliquer(d, "enregistrer");
  EXPECT_EQ(Avis::dernier(), "erreur : Dossier du patient introuvable.");
  EXPECT_TRUE(dialogueNomme("dialogueAdministration"));
  // Still the one bill line of the first entry: the refused one added none, and its dialog stays
  // open with what was typed.
  EXPECT_EQ(essaiHopital::lignes("facturepatient").size(), 1);
}

// A payment: the dialog offers the balance, refuses what is no amount, writes the sale row, plays
// the sound, prints the bill with the payment, and the next dialog offers the new balance.
TEST_F(TraitementPatientTest, PaiementEtFactureImprimee) {
  ASSERT_TRUE(_ecran);
  QDialog* d = _ecran->_openPayer();
  ASSERT_TRUE(attendreDialogue("dialoguePayer"));
  EXPECT_EQ(d->findChild<QLabel*>("jours")->text(), "Nombre de Jours : 3");
  EXPECT_EQ(d->findChild<QLabel*>("solde")->text(), "Solde : 150,00\u00a0USD");
  EXPECT_EQ(champ(d, "montant"), "150,00");
  essaiHopital::capturer(d, "payer_frais");
  // Each text breaks a different rule: missing, zero, negative, above the ceiling, more than two
  // decimals, not a number. The message must appear both as a notice and on the field's own error
  // label, and the dialog stays open with nothing sent to print.
  for (const auto& [texte, message] : {std::pair{"", "Montant : montant requis."},
                                       std::pair{"0", "Montant : le montant doit dépasser zéro."},
                                       std::pair{"-5000", "Montant : un montant ne peut pas être négatif."},
                                       std::pair{"1000000000001", "Montant : le montant est trop élevé."},
                                       std::pair{"0,001", "Montant : deux décimales au plus."},
                                       std::pair{"douze", "Montant : « douze » n'est pas un nombre."}}) {
    saisir(d, "montant", texte);
    cliquer(d, "valider");
    EXPECT_EQ(Avis::dernier(), message) << texte;
    EXPECT_EQ(erreurChamp::etiquette(d->findChild<QLineEdit*>("montant"))->text(), message) << texte;
    EXPECT_TRUE(d->isVisible());
  }
  EXPECT_EQ(_spool->dialogues.size(), 0u);
  saisir(d, "montant", "50,5");
  cliquer(d, "valider");
  // Printing may come after the click returns, so it is awaited. The bill must already count the
  // new payment: 150 - 50.5 = 99.50.
  ASSERT_TRUE(attendreQue([this] { return _spool->dialogues.size() == 1; }));
  const QString facture = essaiHopital::textePdf(_spool->dialogues.front().pdf);
  EXPECT_TRUE(facture.contains("50,50"));
  EXPECT_TRUE(facture.contains("Solde restant : 99,50 USD"));
  EXPECT_EQ(_sons->sons(), QStringList({"livechat"}));
  const Rows v = essaiHopital::lignes("ventes");
  ASSERT_EQ(v.size(), 1);
  EXPECT_DOUBLE_EQ(v[0].value("pv").toDouble(), 50.5);
  EXPECT_DOUBLE_EQ(essaiHopital::lignes("patients").value(0).value("total_paye_hospit").toDouble(), 50.5);
  EXPECT_TRUE(envoye("sync_patients.php"));

  d = _ecran->_openPayer();
  ASSERT_TRUE(attendreDialogue("dialoguePayer"));
  EXPECT_EQ(champ(d, "montant"), "99,50");

  // A sound refused is only shown; the payment stands.
  d->reject();
  _sons->refuser("Pas de sortie audio");
  // Pays without going through the dialog, with the sound set to fail. The second sale and the
  // second upload show that the payment does not depend on the sound.
  attendre(_ecran->_openSalesPaiement(10));
  EXPECT_EQ(essaiHopital::lignes("ventes").size(), 2);
  EXPECT_EQ(Avis::dernier().left(12), "Erreur son :");
  // Two requests in all, one for each payment of this test.
  EXPECT_TRUE(attendreQue(
      [this] { return serveurEssai().requetesRecues("/meruva/mob/sync_patients.php").size() == 2; }));
}

// A document printer set for A5 gets the bill on an A5 page.
TEST_F(TraitementPatientTest, FactureSurImprimanteA5) {
  ASSERT_TRUE(_ecran);
  // With a document printer chosen, the job is looked for in travaux and its PDF in the spool's
  // folder, where the payment test finds its own in dialogues.
  ImprimantesChoisies::choisirDocument("BrivexPrinter D-A5");
  attendre(_ecran->_openSalesReportFacture());
  ASSERT_EQ(_spool->travaux().size(), 1u);
  const PdfLu doc(QDir(_spool->dossier()).filePath("1.pdf"));
  ASSERT_TRUE(doc.ouvert());
  // 148 by 210 mm turned into points, at 72 to the inch of 25.4 mm: about 419.5 by 595.3.
  EXPECT_NEAR(doc.taille(0).width(), 148 * 72 / 25.4, 1.5);
  EXPECT_NEAR(doc.taille(0).height(), 210 * 72 / 25.4, 1.5);
}

// The doctor picker: its messages, then the prescription for the chosen doctor; a patient gone
// prints nothing and says so.
TEST_F(TraitementPatientTest, OrdonnanceDuMedecinChoisi) {
  ASSERT_TRUE(_ecran);
  QDialog* d = _ecran->_selectDateRangeRDV();
  ASSERT_TRUE(attendreDialogue("dialogueMedecin"));
  cliquer(d, "valider");
  EXPECT_EQ(Avis::dernier(), "Veuillez remplir tous les champs.");
  toucher(d, "medecin");
  // The doctors are read at each click, so the one added next is offered without opening the
  // dialog again.
  EXPECT_EQ(Avis::dernier(), "Aucun médecin disponible.");
  semis(DatabaseService::instance())
      .insert("medecins", {{"iu", "D1"},
                           {"nom", "Lukusa"},
                           {"prenom", "Paul"},
                           {"idm", "M1"},
                           {"id_suc", "S1"},
                           {"status", "0"}});
  toucher(d, "medecin");
  QDialog* f = attendreDialogue("feuilleMedecins");
  ASSERT_TRUE(f);
  cliquer(f, "choix0");
  EXPECT_EQ(champ(d, "medecin"), "Lukusa Paul");
  EXPECT_EQ(champ(d, "idMedecin"), "D1");
  // The doctor's identifier travels in a hidden field beside the visible name.
  EXPECT_FALSE(d->findChild<QLineEdit*>("idMedecin")->isVisible());
  essaiHopital::capturer(d, "choix_medecin");
  cliquer(d, "valider");
  ASSERT_TRUE(attendreQue([this] { return _spool->dialogues.size() == 1; }));
  EXPECT_TRUE(essaiHopital::textePdf(_spool->dialogues.front().pdf).contains("Ordonnance Médicale"));

  semis(DatabaseService::instance()).execute("UPDATE patients SET iu = 'P2'");
  // Called straight on the screen after the patient's iu has changed beneath it: the screen still
  // stands for P1, which no row carries any more.
  attendre(_ecran->_openSalesReportRDV10());
  EXPECT_EQ(Avis::dernier(), "Dossier du patient introuvable.");
  EXPECT_EQ(_spool->dialogues.size(), 1u);
}

}  // namespace traitementPatientTest
