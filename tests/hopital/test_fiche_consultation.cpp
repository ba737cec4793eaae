/*
 * Follows a consultation sheet from stored rows to printed page: its lines, its amounts in either
 * currency, the text of its PDF, and the screen that prints it. The first fixture seeds one
 * patient, one consultation and the preferences, and the second adds a navigator and a recording
 * print spool on top. The "facture" preference picks the consultation, so changing a preference or
 * a row between two calls changes what the next reading or printing shows. PDFs are checked
 * through their extracted text.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QPushButton>

#include "core/database_service.h"
#include "core/horloge.h"
#include "core/preferences_store.h"
#include "impression/format_pdf.h"
#include "lignes_hopital.h"
#include "pdf_hopital.h"
#include "secteurs/hopital/fiche_consultation.h"
#include "secteurs/hopital/imprimer_consultation_screen.h"
#include "secteurs/hopital/raccordement_hopital.h"
#include "support/ecran_essai.h"
#include "support/fixtures.h"
#include "support/semis_essai.h"
#include "support/spool_impression.h"
#include "ui/avis.h"
#include "ui/navigateur.h"
#include "ui/theme.h"

// Base for the reading, conversion and PDF tests. The clock is fixed, which makes the printed date
// predictable.
class FicheConsultationTest : public TestDonnees {
 protected:
  void SetUp() override {
    TestDonnees::SetUp();
    ouvrirBasePrete();
    // "facture" must equal the iu of the consultation seeded below, or no sheet is found.
    reglerPreferences({"idm=M1", "idsuc=S1", "facture=20250302090503", "nom=Agent",
                       "entreprise=Clinique Espoir", "nomsuccursale=Clinique Espoir", "adresse=Av. du Lac 3",
                       "telephone=0810", "info=RCCM 123", "devise=USD", "auto_sync_active=non"});
    horloge::fixer(QDateTime(QDate(2025, 3, 2), QTime(9, 5, 3)));
    auto& db = DatabaseService::instance();
    // The helper's patient supplies the name and telephone expected later; only the title and
    // birth date are given here.
    essaiHopital::marie({{"genre", "Mme"}, {"date_naissance", "1990-04-01"}});
    semis(db).insert("consultations", {{"iu", "20250302090503"},
                                       {"id_patient", "P1"},
                                       {"idm", "M1"},
                                       {"id_suc", "S1"},
                                       {"date_consultation", "2025-03-02"},
                                       {"motif_consultation", "Fièvre"},
                                       {"antecedents", "Asthme"},
                                       {"symptomes", "Frissons"},
                                       {"examens_cliniques", "GE+"},
                                       {"examens_physique", "T 39"},
                                       {"diagnostic", "Paludisme"},
                                       {"traitement", "Coartem"},
                                       {"examens_complementaires", "NFS"},
                                       {"type_consultation", "Ambulatoire"},
                                       {"observations", "RAS"},
                                       {"prochaine_consultation", "2025-03-09"},
                                       {"heure_prochain", "08:30"},
                                       {"cout_consultation", 10},
                                       {"montant_paye", 4},
                                       {"statut_paiement", "Incomplet"},
                                       {"mode_paiement", "Cash"},
                                       {"medecin", "Dr Mbala"}});
  }
  void TearDown() override {
    // The fixed time would otherwise carry over into later tests.
    horloge::reinitialiser();
    TestDonnees::TearDown();
  }
};

// List equality covers order, labels and values, so the uneven colons and trailing spaces in the
// labels are part of what is checked. The remainder is not seeded: cost 10 less paid 4 gives 6,00.
// A no-break space separates amount and currency.
TEST_F(FicheConsultationTest, LesVingtDeuxLignesEtLEnTete) {
  const std::optional<FicheConsultation> f = ficheConsultation::lire(horloge::maintenant());
  ASSERT_TRUE(f);
  EXPECT_EQ(f->date, "2025-03-02 09:05:03");
  EXPECT_EQ(f->numero, "20250302090503");
  EXPECT_EQ(f->agent, "Agent");
  EXPECT_EQ(f->medecin, "Dr Mbala");
  const QList<std::pair<QString, QString>> attendues = {
      {"Patient(e) : ", "Kabila Marie"},
      {"Civilité : ", "Mme"},
      {"Date de naissance : ", "1990-04-01"},
      {"Téléphone : ", "0990"},
      {"Date de la Consultation: ", "2025-03-02"},
      {"Motif de la Consultation : ", "Fièvre"},
      {"Antécédents Médicaux : ", "Asthme"},
      {"Symptômes Actuels: ", "Frissons"},
      {"Examens Cliniques", "GE+"},
      {"Examens Physique", "T 39"},
      {"Diagnostic", "Paludisme"},
      {"Traitement proposé", "Coartem"},
      {"Examens Complémentaires", "NFS"},
      {"Type de Consultation", "Ambulatoire"},
      {"Observations", "RAS"},
      {"Date de Prochaine Consultation", "2025-03-09"},
      {"Heure de Prochain RDV", "08:30"},
      {"Coût de consultation ", "10,00\u00a0USD"},
      {"Total payé ", "4,00\u00a0USD"},
      {"Reste à payer ", "6,00\u00a0USD"},
      {"Statut de Paiement", "Incomplet"},
      {"Mode de Paiement", "Cash"},
  };
  EXPECT_EQ(f->lignes, attendues);

  // Without its patient there is nothing to print.
  semis(DatabaseService::instance()).execute("DELETE FROM patients");
  // The consultation row still exists here; the missing patient alone makes the result empty.
  EXPECT_FALSE(ficheConsultation::lire(horloge::maintenant()));
}

// An empty rate, "0" and "1" all fall back to 2300: 10 becomes 23000, 4 becomes 9200, and the
// remainder 13800. The currency is matched without regard to case or surrounding spaces, so " usd
// " converts, yet it comes back unchanged when conversion is off. Amounts already in FC are left
// alone even with "oui".
TEST_F(FicheConsultationTest, ConversionEnFrancsAuTauxUtilisable) {
  const struct {
    const char* devise;
    const char* convertir;
    const char* taux;
    double cout, paye, reste;
    const char* monnaie;
  } cas[] = {
      {"USD", "oui", "2500", 25000, 10000, 15000, "FC"},
      {"USD", "oui", "", 23000, 9200, 13800, "FC"},
      {"USD", "oui", "0", 23000, 9200, 13800, "FC"},
      {"USD", "oui", "1", 23000, 9200, 13800, "FC"},
      {" usd ", "oui", "2500", 25000, 10000, 15000, "FC"},
      {" usd ", "non", "2500", 10, 4, 6, " usd "},
      {"FC", "oui", "2500", 10, 4, 6, "FC"},
  };
  for (const auto& k : cas) {
    SCOPED_TRACE(std::string(k.devise) + k.convertir + k.taux);
    const ficheConsultation::Montants m = ficheConsultation::montants(10, 4, k.devise, k.convertir, k.taux);
    EXPECT_DOUBLE_EQ(m.cout, k.cout);
    EXPECT_DOUBLE_EQ(m.paye, k.paye);
    EXPECT_DOUBLE_EQ(m.reste, k.reste);
    EXPECT_EQ(m.devise, k.monnaie);
  }
  // The same conversion, now reached through the stored preferences: USD from the fixture, 10 ×
  // 2500 = 25000.
  PreferencesStore::instance().setString("convertir_enfc", "oui");
  PreferencesStore::instance().setString("taux", "2500");
  const std::optional<FicheConsultation> f = ficheConsultation::lire(horloge::maintenant());
  ASSERT_TRUE(f);
  // Indexes 17 and 19 are the cost and remainder lines, counted from zero in the list above.
  // Thousands are split by a narrow no-break space.
  EXPECT_EQ(f->lignes.at(17).second, "25\u202F000,00\u00a0FC");
  EXPECT_EQ(f->lignes.at(19).second, "15\u202F000,00\u00a0FC");
}

// The branch line only when its name differs from the firm's (an empty one too); the footer only for "oui".
TEST_F(FicheConsultationTest, LigneDeSuccursaleEtPiedDansLePdf) {
  auto& p = PreferencesStore::instance();
  // Expected presence of the branch line and of the footer for each pair of preferences. An empty
  // or "non" value for meruva gives no footer.
  const struct {
    const char* succursale;
    const char* meruva;
    bool ligne, pied;
  } cas[] = {{"Clinique Espoir", "", false, false}, {"Goma", "oui", true, true}, {"", "non", true, false}};
  for (const auto& k : cas) {
    SCOPED_TRACE(k.succursale);
    p.setString("nomsuccursale", k.succursale);
    p.setString("meruva", k.meruva);
    const QByteArray pdf = attendre(ficheConsultation::construire(FormatPdf::a4()));
    // Pages are joined so that a text is found whichever page it falls on.
    const QString t = essaiHopital::pagesPdf(pdf).join('\n');
    EXPECT_EQ(t.contains("Succursale :"), k.ligne);
    EXPECT_EQ(t.contains("Application: MERUVA"), k.pied);
    EXPECT_TRUE(t.contains("Fiche de Consultation"));
    EXPECT_TRUE(t.contains("Date : 2025-03-02 09:05:03"));
    EXPECT_TRUE(t.contains("Signature du Médecin"));
    EXPECT_TRUE(t.contains("Reste à payer"));
    // Only the Goma case qualifies, the one that carries both the branch line and the footer.
    if (k.pied) essaiHopital::capturerPdf(pdf, "fiche_consultation");
  }
}

class EcranFicheConsultation : public FicheConsultationTest {
 protected:
  void SetUp() override {
    FicheConsultationTest::SetUp();
    raccorderHopital();
    // Installed before any screen opens, because the screen under test prints as soon as it is
    // pushed.
    _spool = SpoolImpression::installer();
    theme::appliquer(false);
    _nav = ouvrirNavigateur(430, 820);
  }
  void TearDown() override {
    // The screens go first, while the spool and the database they use still exist.
    delete _nav;
    _spool.reset();
    FicheConsultationTest::TearDown();
  }
  // Owned by the fixture and deleted in TearDown.
  Navigateur* _nav = nullptr;
  std::shared_ptr<SpoolImpression> _spool;
};

TEST_F(EcranFicheConsultation, ImprimeALOuvertureEtAChaqueAppuiPuisRetourAuRegistre) {
  _nav->push("Dashboard");
  auto* e = qobject_cast<ImprimerConsultationScreen*>(_nav->push("ImprimerConsultationScreen"));
  ASSERT_TRUE(e);
  // No button has been pressed yet: this first dialogue comes from opening the screen.
  ASSERT_TRUE(attendreQue([this] { return _spool->dialogues.size() == 1; }));
  EXPECT_TRUE(essaiHopital::pagesPdf(_spool->dialogues.front().pdf).join('\n').contains("Kabila Marie"));
  // Both themes are applied on every run, but images are saved only when MERUVA_CAPTURES names a
  // folder. Pending events are processed first so that the grab shows the new theme.
  for (bool sombre : {false, true}) {
    theme::appliquer(sombre);
    epuiserEvenements();
    const QString dossier = qEnvironmentVariable("MERUVA_CAPTURES");
    if (!dossier.isEmpty())
      _nav->grab().save(dossier + "/hopital_fiche_ecran" + (sombre ? "_sombre" : "_clair") + ".png");
  }
  // A change made in between shows on the next printing.
  semis(DatabaseService::instance()).execute("UPDATE consultations SET diagnostic = 'Typhoïde'");
  e->findChild<QPushButton*>("imprimer")->click();
  ASSERT_TRUE(attendreQue([this] { return _spool->dialogues.size() == 2; }));
  EXPECT_TRUE(essaiHopital::pagesPdf(_spool->dialogues.back().pdf).join('\n').contains("Typhoïde"));

  // No consultation has this number, so the press must end in a notice. Waiting for that notice
  // before counting makes sure the attempt has run its course; the count stays at two.
  PreferencesStore::instance().setString("facture", "inconnue");
  e->findChild<QPushButton*>("imprimer")->click();
  ASSERT_TRUE(attendreQue([] { return Avis::dernier() == "Consultation introuvable."; }));
  EXPECT_EQ(_spool->dialogues.size(), 2u);

  e->findChild<QPushButton*>("retour")->click();
  // Going back does not uncover the Dashboard pushed at the start: the stack ends at depth 1 with
  // PatientsScreen on top.
  EXPECT_EQ(_nav->profondeur(), 1);
  EXPECT_EQ(_nav->courant()->objectName(), "PatientsScreen");
}
