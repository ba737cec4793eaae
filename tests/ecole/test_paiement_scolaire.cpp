/*
 * Follows a school fee payment from the desk's entry to its sale row, the paid totals it moves,
 * the preferences read by the receipt and the notice sent to the parent. A payment is first
 * stamped by horodater, then written by enregistrerCaisse, and its invoice is handed to the
 * preferences only once the sale stands. Offline the checks read the local tables; online they
 * read the rows kept by the test server. Clock, preferences, database and server are shared
 * objects, so a test sets what it needs before it pays. The notice tests skip the desk and call
 * notifierPaiementParentEcole on a notice built by hand, with earlier payments seeded by payer.
 */
#include <gtest/gtest.h>

#include <QSet>

#include "core/horloge.h"
#include "core/montants.h"
#include "paiement_scolaire_support.h"
#include "secteurs/ecole/ecole_data_service.h"
#include "secteurs/ecole/inscription_ecole_service.h"
#include "secteurs/ecole/notif_paiement_ecole.h"
#include "secteurs/ecole/registre_local_service.h"
#include "support/chemins_essai.h"
#include "support/fixtures.h"
#include "support/lignes_stockees.h"
#include "support/semis_essai.h"

namespace paiementScolaireTest {

namespace {
const QString kSms = QStringLiteral("/meruva/mob/sms.php");
}  // namespace

class PaiementScolaireTest : public TestPaiementEcole {
 protected:
  // Takes one payment as the desk does: stamps it with the test clock, waits for the write and
  // keeps only the sale row. A failed write comes out as an exception, which the failure tests
  // rely on. The warning is dropped here, so a test that needs it calls enregistrerCaisse itself.
  Row enregistrer(const PaiementScolaire::Saisie& s) {
    EcoleDataService ecole;
    InscriptionEcoleService ins;
    return attendre(PaiementScolaire::enregistrerCaisse(ecole, ins, s,
                                                        PaiementScolaire::horodater(horloge::maintenant())))
        .ligne;
  }
};

TEST_F(PaiementScolaireTest, PaiementEnEspecesEcritLesVingtNeufColonnes) {
  CaptureJournal journal;
  // The invoice and the iu are built from this time: 10:04:05 on 17 December gives the digits
  // 20261217100405 expected below.
  horloge::fixer(QDateTime(QDate(2026, 12, 17), QTime(10, 4, 5)));
  // These 20 are in the table before the payment of 30, so the enrolment's total must come to 50,
  // not 30.
  payer("TEN", 20, "USD");
  PaiementScolaire::Saisie s = saisie("TEN", 30, "USD");
  s.date = "2026-11-20";  // back-dated: month and year still of today
  const Row ligne = enregistrer(s);

  EXPECT_EQ(ligne.size(), 29);
  const Row v = lignesLocales("SELECT * FROM ventes WHERE facture = ?", {ligne.value("facture")}).value(0);
  const QString iu = v.value("iu").toString();
  EXPECT_TRUE(iu.startsWith("20261217100405")) << iu.toStdString();
  EXPECT_EQ(iu.size(), 18);  // the clock's digits and the random tail of newIu
  EXPECT_EQ(v.value("facture"), "FS20261217100405");
  EXPECT_EQ(v.value("cle_evenement").toString(), iu);  // the payment is its own event
  // These 26 columns, with facture, iu and cle_evenement checked above, make up the 29 of the row.
  const QList<QPair<const char*, QVariant>> attendus{{"produit", "Tenue"},
                                                     {"id_produit", "TEN"},
                                                     {"id_categorie", "TEN"},
                                                     {"mois", "12"},
                                                     {"annee", "2026"},
                                                     {"qte", 1},
                                                     {"pa", 0},
                                                     {"pv", 30.0},
                                                     {"tot_pv", 30.0},
                                                     {"tot_pa", 0},
                                                     {"date_operation", "2026-11-20"},
                                                     {"idm", "M1"},
                                                     {"id_suc", "S1"},
                                                     {"status", 0},
                                                     {"devise", "USD"},
                                                     {"operation", "2026-2027"},
                                                     {"id_user", "caisse@ecole.cd"},
                                                     {"barcode", "EL1"},
                                                     {"tableid", "SA"},
                                                     {"serveur", "Mbuyi"},
                                                     {"print_rired", "C1"},
                                                     {"nature", "PAIEMENT FRAIS"},
                                                     {"client", "Ilunga Kabeya Marie"},
                                                     {"tel_client", "0812345678"},
                                                     {"mode_paiement", "Cash"},
                                                     {"user", "Directrice"}};
  // Compared as text, so a number passes whether the column gives it back as an integer or a real:
  // 1 and 1.0 both read "1".
  for (const auto& [col, val] : attendus) EXPECT_EQ(v.value(col).toString(), val.toString()) << col;

  // The enrolment's total adds every fee of the year; the receipt knows what to print.
  EXPECT_DOUBLE_EQ(lignesLocales("SELECT montant_paye FROM inscriptions_ecole WHERE iu = 'INS1'")
                       .value(0)
                       .value("montant_paye")
                       .toDouble(),
                   50);
  auto& p = PreferencesStore::instance();
  EXPECT_EQ(p.texte("facture"), "FS20261217100405");
  EXPECT_EQ(p.texte("modepai"), "Cash");
  EXPECT_EQ(p.texte("client"), "Ilunga Kabeya Marie");
  EXPECT_EQ(p.texte("ann"), "2026-2027");
  // The pupil's first payment puts the barcode in produits_attente. The second, for another fee,
  // finds it there and only logs so, which keeps the count at one.
  EXPECT_TRUE(journal.contient("Barcode inséré avec succès"));
  enregistrer(saisie("FRSC", 5, "USD"));  // the uniform is paid in full now
  EXPECT_TRUE(journal.contient("Barcode existe déjà ou erreur"));
  EXPECT_EQ(lignesLocales("SELECT COUNT(*) AS n FROM produits_attente").value(0).value("n").toInt(), 1);
  // The notice was started and ran on its own.
  EXPECT_TRUE(attendreQue([&] { return serveurEssai().requetesRecues(cheminsEssai::kPush).size() >= 2; }));
}

// The desk's payment column by column as SQLite keeps it, and the two paid totals it moves; cut at
// the last of them it leaves nothing.
TEST_F(PaiementScolaireTest, LaLigneEtLesTotauxColonneParColonne) {
  namespace cs = lignesStockees;
  horloge::fixer(QDateTime(QDate(2026, 12, 17), QTime(10, 4, 5)));
  // The column heure follows this time, set apart from the clock. Both are given the same moment
  // here, so the row must read '10:04'.
  cs::heureDesDeclencheurs(horloge::maintenant());
  // Whole rows are copied before the payment. The end of the test changes in them only the columns
  // a payment may move and compares the rest as it was, so a stray write to another column shows
  // up.
  const auto eleveAvant = cs::rangees("apprenants", "1");
  const auto inscriptionsAvant = cs::rangees("inscriptions_ecole", "1");
  PaiementScolaire::Saisie s = saisie("FRSC", 120.5, "USD");
  s.date = "2026-11-20";
  // The enrolment is the last of the writes, so by the time this trigger aborts it the sale and
  // the pupil's total have been written. Both must be undone with it.
  semis(DatabaseService::instance())
      .execute(
          "CREATE TRIGGER panne_inscriptions BEFORE UPDATE ON inscriptions_ecole BEGIN "
          "SELECT RAISE(ABORT, 'disque plein'); END");
  EXPECT_ANY_THROW(enregistrer(s));
  EXPECT_TRUE(cs::rangees("ventes", "1").isEmpty());
  EXPECT_EQ(cs::rangees("apprenants", "1"), eleveAvant);
  // With the trigger gone the same entry is taken again, and exactly one sale must result: the
  // failed try may leave neither a row nor anything that blocks the next.
  semis(DatabaseService::instance()).execute("DROP TRIGGER panne_inscriptions");

  const Row ligne = enregistrer(s);
  const auto v = cs::rangees("ventes", "1");
  ASSERT_EQ(v.size(), 1);
  // Values are held as SQL literals, so the kind of storage is checked too: '0' is text, 1.0 a
  // real. cs::texte puts a plain string in that quoted form.
  EXPECT_EQ(v[0].value("facture"), cs::texte(ligne.value("facture").toString()));
  // Dated as typed, in the month it was taken; the school year stands for the operation, the class,
  // the section and the payer in columns of their own.
  cs::attendre(v[0], "ventes",
               {{"produit", "'Frais Scolaire'"},
                {"id_produit", "'FRSC'"},
                {"id_categorie", "'FRSC'"},
                {"barcode", "'EL1'"},
                {"qte", "1.0"},
                {"pv", "120.5"},
                {"tot_pv", "120.5"},
                {"facture", v[0].value("facture")},
                {"iu", cs::texte(ligne.value("iu").toString())},
                {"cle_evenement", cs::texte(ligne.value("iu").toString())},
                {"client", "'Ilunga Kabeya Marie'"},
                {"tel_client", "'0812345678'"},
                {"serveur", "'Mbuyi'"},
                {"tableid", "'SA'"},
                {"print_rired", "'C1'"},
                {"date_operation", "'2026-11-20'"},
                {"journee", "'2026-11-20'"},
                {"heure", "'10:04'"},
                {"mois", "'12'"},
                {"annee", "'2026'"},
                {"operation", "'2026-2027'"},
                {"user", "'Directrice'"},
                {"id_user", "'caisse@ecole.cd'"},
                {"idm", "'M1'"},
                {"id_suc", "'S1'"},
                {"status", "'0'"},
                {"devise", "'USD'"},
                {"nature", "'PAIEMENT FRAIS'"}});
  // On the pupil's row only paye and etat may differ from the copy taken before.
  auto eleve = eleveAvant.value(0);
  eleve.insert("paye", "120.5");
  eleve.insert("etat", "'no'");
  EXPECT_EQ(cs::rangees("apprenants", "1"), QList<cs::Rangee>{eleve});
  auto inscription = inscriptionsAvant.value(0);
  inscription.insert("montant_paye", "120.5");
  inscription.insert("devise", "'USD'");
  inscription.insert("source", "'paiement'");
  inscription.insert("user", "'Directrice'");
  EXPECT_EQ(cs::rangees("inscriptions_ecole", "1").value(0), inscription);
  // The second enrolment belongs to another year and must come out exactly as it went in.
  EXPECT_EQ(cs::rangees("inscriptions_ecole", "1").value(1), inscriptionsAvant.value(1));
}

// A client post's body that names only some columns leaves the others to the table: a payment sent
// without an invoice number counts as no invoice.
TEST_F(PaiementScolaireTest, UnCorpsPartielLaisseLeResteALaTable) {
  namespace cs = lignesStockees;
  cs::heureDesDeclencheurs(QDateTime(QDate(2026, 12, 17), QTime(11, 0)));
  // Goes straight to the insert, past horodater and the desk, with eight columns and the school
  // year. The hour is not among them, yet the row must hold '11:00', the time set just above.
  ASSERT_TRUE(registreLocal::insererVente({{"iu", "P1"},
                                           {"pv", 25},
                                           {"qte", 1},
                                           {"barcode", "EL1"},
                                           {"id_categorie", "TEN"},
                                           {"operation", "2026-2027"},
                                           {"idm", "M1"},
                                           {"id_suc", "S1"}},
                                          "2026-2027"));
  const auto v = cs::rangees("ventes", "1");
  ASSERT_EQ(v.size(), 1);
  cs::attendre(v[0], "ventes",
               {{"iu", "'P1'"},
                {"heure", "'11:00'"},
                {"pv", "25.0"},
                {"qte", "1.0"},
                {"barcode", "'EL1'"},
                {"id_categorie", "'TEN'"},
                {"operation", "'2026-2027'"},
                {"idm", "'M1'"},
                {"id_suc", "'S1'"}});
  EXPECT_TRUE(lignesLocales("SELECT * FROM _meruva_factures WHERE n > 0").isEmpty());
}

TEST_F(PaiementScolaireTest, ClasseEtSectionSelonLAnneeDuPaiement) {
  // An enrolment with a section but no class shows that the two fall back separately: for
  // 2024-2025 the class is the pupil's C1 while the section stays the enrolment's SX.
  semerLocal("inscriptions_ecole", {{"iu", "INS9"},
                                    {"matricule", "EL1"},
                                    {"annee_scolaire", "2024-2025"},
                                    {"classe", ""},
                                    {"section", "SX"}});
  const struct {
    const char* annee;
    const char* classe;
    const char* section;
  } cas[] = {{"2026-2027", "C1", "SA"},   // current year: the pupil's own
             {"2025-2026", "C0", "SB"},   // that year's enrolment
             {"2024-2025", "C1", "SX"},   // an enrolment without class keeps the pupil's
             {"2023-2024", "C1", "SA"}};  // no enrolment
  InscriptionEcoleService ins;
  for (const auto& c : cas) {
    const auto [classe, section] = attendre(PaiementScolaire::classeEtSection(ins, eleve, c.annee));
    EXPECT_EQ(classe, c.classe) << c.annee;
    EXPECT_EQ(section, c.section) << c.annee;
  }
}

// Online, a payment whose answer was lost, the server having recorded it, is typed again: its new key,
// invoice and event key make it no new operation.
TEST_F(PaiementScolaireTest, EnLigneUnPaiementRetapeApresUneCoupureNEstPasDouble) {
  enLigne(true);
  perdreReponses({"operation"}, 2, true);
  EXPECT_ANY_THROW(enregistrer(saisie("FRSC", 100, "USD")));
  // Moves the clock so that horodater gives the second try another invoice and iu. With the same
  // stamp, a single row would only show that equal keys meet.
  horloge::avancer(2000);
  enregistrer(saisie("FRSC", 100, "USD"));
  // Counted by fee code and not by invoice, since the retyped payment carries an invoice of its
  // own and a duplicate would be missed.
  EXPECT_EQ(lignesServeur("SELECT 1 FROM auto_sync_lignes WHERE tbl = 'ventes' AND "
                          "json_extract(donnees, '$.id_categorie') = 'FRSC'")
                .size(),
            1);
}

TEST_F(PaiementScolaireTest, EnLigneRienDeLocalEtEchecSansTrace) {
  enLigne(true);
  const Row ligne = enregistrer(saisie("FRSC", 100, "USD"));
  // Online the sale is kept by the server alone; a local copy would be a second record of the same
  // payment.
  EXPECT_TRUE(lignesLocales("SELECT * FROM ventes").isEmpty());
  const Rows serveur = lignesServeur(
      "SELECT json_extract(donnees, '$.nature') AS nature, json_extract(donnees, "
      "'$.mode_paiement') AS mode_paiement FROM auto_sync_lignes WHERE tbl = 'ventes' AND "
      "json_extract(donnees, '$.facture') = ?",
      {ligne.value("facture")});
  ASSERT_EQ(serveur.size(), 1);
  EXPECT_EQ(serveur.first().value("nature"), "PAIEMENT FRAIS");
  EXPECT_EQ(serveur.first().value("mode_paiement"), "Cash");

  // A refusal: nothing recorded, no hand-over, the text reaches the caller.
  PreferencesStore::instance().setString("facture", "");
  // The refusal comes with HTTP status 200, so it can be known only from the status in the JSON
  // body. Its message must reach the caller inside the exception.
  serveurEssai().setComportement(
      EcoleDataService::kEndpoint,
      {0, 200, R"({"status":"error","message":"Base indisponible"})", "application/json"});
  try {
    enregistrer(saisie("FRSC", 10, "USD"));
    ADD_FAILURE() << "pas d'erreur";
  } catch (const std::exception& e) {
    EXPECT_NE(QString::fromUtf8(e.what()).indexOf("Base indisponible"), -1) << e.what();
  }
  // Emptied before the refused payment, so a value here would mean the receipt was given an
  // invoice that was never recorded.
  EXPECT_EQ(PreferencesStore::instance().texte("facture"), "");
}

TEST_F(PaiementScolaireTest, EchecDEcritureLocaleNeRemetRien) {
  // Here the insert of the sale itself fails, the first step, where other tests break the update
  // of the enrolment. The total must stay at 0 and no invoice may be handed over.
  semis(DatabaseService::instance())
      .execute(
          "CREATE TRIGGER panne_ventes BEFORE INSERT ON ventes BEGIN SELECT RAISE(ABORT, 'disque plein'); "
          "END");
  EXPECT_ANY_THROW(enregistrer(saisie("TEN", 10, "USD")));
  EXPECT_EQ(PreferencesStore::instance().texte("facture"), "");
  EXPECT_DOUBLE_EQ(lignesLocales("SELECT montant_paye FROM inscriptions_ecole WHERE iu = 'INS1'")
                       .value(0)
                       .value("montant_paye")
                       .toDouble(),
                   0);
}

// The enrolment's total counts in its own currency: a fee paid in francs is never added to dollars.
TEST_F(PaiementScolaireTest, TotalDeLInscriptionDansSaDevise) {
  // Reads the enrolment again at each call, so every check sees the total left by the latest
  // payment.
  const auto paye = [&] {
    return lignesLocales("SELECT montant_paye, devise FROM inscriptions_ecole WHERE iu = 'INS1'").value(0);
  };
  payer("TEN", 20, "USD");
  payer("BUS", 4000, "FC");
  payer("FRSC", 70, "", "2026-2027");      // no currency: the firm's (USD)
  payer("FRSC", 500, "USD", "2025-2026");  // another year
  // A payment in francs adds nothing to a total in dollars but still has it worked out anew from
  // the rows: 20 + 70 = 90. The 6000 FC and last year's 500 USD stay out.
  enregistrer(saisie("BUS", 2000, "FC"));
  EXPECT_DOUBLE_EQ(paye().value("montant_paye").toDouble(), 90);
  EXPECT_EQ(paye().value("devise").toString(), "USD");
  enregistrer(saisie("TEN", 10.5, "USD"));
  EXPECT_DOUBLE_EQ(paye().value("montant_paye").toDouble(), 100.5);

  // An enrolment that names its currency counts in it.
  semis(DatabaseService::instance())
      .rawUpdate("UPDATE inscriptions_ecole SET devise = 'FC' WHERE iu = 'INS1'");
  // The total is summed again in the new currency, 4000 + 2000 + 1000 = 7000 FC. Adding to the
  // figure already stored would give 1100.5.
  enregistrer(saisie("BUS", 1000, "FC"));
  EXPECT_DOUBLE_EQ(paye().value("montant_paye").toDouble(), 7000);
}

// Locally the row and the total are one write: when the total cannot be written, neither is.
TEST_F(PaiementScolaireTest, LigneEtTotalEnUneTransaction) {
  semis(DatabaseService::instance())
      .execute(
          "CREATE TRIGGER panne_inscriptions BEFORE UPDATE ON inscriptions_ecole BEGIN "
          "SELECT RAISE(ABORT, 'disque plein'); END");
  EXPECT_ANY_THROW(enregistrer(saisie("TEN", 10, "USD")));
  EXPECT_TRUE(lignesLocales("SELECT * FROM ventes").isEmpty());
  // The hand-over to the receipt comes after the transaction, so a payment rolled back leaves no
  // invoice behind.
  EXPECT_EQ(PreferencesStore::instance().texte("facture"), "");
}

// Online the payment stands when only the total fails, and the desk is told so.
TEST_F(PaiementScolaireTest, EnLigneTotalNonEcritEstDit) {
  enLigne(true);
  // Fails only the request that writes the enrolment's total. Returning nullopt lets the others,
  // the sale among them, get their usual answer.
  serveurEssai().setIntercepteur([](const RequeteHttp& r) -> std::optional<ReponseHttp> {
    if (r.valeur("action") == "upsert_inscription") return ReponseHttp::texte("panne", 500);
    return std::nullopt;
  });
  EcoleDataService ecole;
  InscriptionEcoleService ins;
  // Called directly because enregistrer returns the row alone, and the warning is what this test
  // is about.
  const auto e = attendre(PaiementScolaire::enregistrerCaisse(
      ecole, ins, saisie("TEN", 10, "USD"), PaiementScolaire::horodater(horloge::maintenant())));
  serveurEssai().setIntercepteur(nullptr);
  EXPECT_TRUE(e.avertissement.startsWith("Paiement enregistré, mais le total payé"))
      << e.avertissement.toStdString();
  EXPECT_EQ(lignesServeur("SELECT 1 FROM auto_sync_lignes WHERE tbl = 'ventes' AND json_extract(donnees, "
                          "'$.facture') = ?",
                          {e.ligne.value("facture")})
                .size(),
            1);
  // The invoice is handed over in spite of the warning: the sale is recorded, so its receipt must
  // be printable.
  EXPECT_EQ(PreferencesStore::instance().texte("facture"), e.ligne.value("facture").toString());
}

TEST_F(PaiementScolaireTest, HorodatageUniqueSurLAppareil) {
  // One fixed time for three calls: the clock cannot tell the stamps apart, so horodater has to do
  // it by itself. The next second's invoice is already in the table and must be skipped as well.
  const QDateTime t(QDate(2026, 12, 17), QTime(10, 0, 0));
  semerLocal("ventes", {{"iu", "X"}, {"facture", "FS20261217100001"}});
  QSet<QString> factures, ius;
  for (int i = 0; i < 3; ++i) {
    const auto h = PaiementScolaire::horodater(t);
    EXPECT_EQ(h.mois, "12");
    EXPECT_EQ(h.annee, "2026");
    // "FS" and fourteen digits of date and time make 16 characters. The iu begins with the same
    // fourteen digits, so when the invoice is shifted to avoid a duplicate the iu must shift with
    // it.
    EXPECT_EQ(h.facture.size(), 16);
    EXPECT_EQ(h.iu.left(14), h.facture.mid(2));
    factures << h.facture;
    ius << h.iu;
  }
  // A set drops duplicates, so three entries after three calls prove that no two stamps were
  // equal.
  EXPECT_EQ(factures.size(), 3);
  EXPECT_EQ(ius.size(), 3);
  EXPECT_FALSE(factures.contains("FS20261217100001"));  // already taken in the table
}

TEST_F(PaiementScolaireTest, ModesMobileMoney) {
  // Case, spaces, hyphens and added words must not matter: "m-pesa pro" and "M Pesa" both count.
  // "Illico Cash" counts too although plain "Cash" does not, so the word cash cannot be used to
  // rule a mode out.
  for (const char* m : {"MPESA", "Orange Money", "Airtel Money", "AfriMoney", "m-pesa pro", "MoMo",
                        "Illico Cash", "MOOV", "Africell", "mobile money", "MobileMoney", "M Pesa"})
    EXPECT_TRUE(PaiementScolaire::estModeMobileMoney(m)) << m;
  for (const char* m : {"Cash", "Carte bancaire", "Banque", ""})
    EXPECT_FALSE(PaiementScolaire::estModeMobileMoney(m)) << m;
}

TEST_F(PaiementScolaireTest, PayeALOuvertureLimiteALaFirmeEtALaSuccursale) {
  // A pupil of the same code in another firm. A refresh that looked for the code alone would
  // overwrite these 7 with the other pupil's 120.
  semerLocal("apprenants", {{"code", "EL1"}, {"nom", "Autre"}, {"idm", "M2"}, {"paye", 7}});
  payer("FRSC", 120, "USD");
  payer("FRSC", 30, "USD", "2025-2026");
  EcoleDataService ecole;
  // Works out paye again from the sales of the given year: the 120 count, the 30 of 2025-2026 do
  // not.
  attendre(PaiementScolaire::rafraichirPaye(ecole, "EL1", "2026-2027"));
  EXPECT_DOUBLE_EQ(
      lignesLocales("SELECT paye FROM apprenants WHERE idm = 'M1'").value(0).value("paye").toDouble(), 120);
  EXPECT_DOUBLE_EQ(
      lignesLocales("SELECT paye FROM apprenants WHERE idm = 'M2'").value(0).value("paye").toDouble(), 7);
  // Online the local row is left alone.
  enLigne(true);
  payer("FRSC", 10, "USD");
  attendre(PaiementScolaire::rafraichirPaye(ecole, "EL1", "2026-2027"));
  EXPECT_DOUBLE_EQ(
      lignesLocales("SELECT paye FROM apprenants WHERE idm = 'M1'").value(0).value("paye").toDouble(), 120);
}

// The parent notice.
class NoticeParentTest : public TestPaiementEcole {
 protected:
  // Builds a notice for pupil EL1 with enLigne left at its default. Any code but FRSC gets the
  // label "Tenue", so a test using another code must set the label if it matters. The phone is
  // written with signs and spaces on purpose, to exercise the clean-up of numbers.
  AvisPaiementEcole avis(const QString& code, double montant, const QString& devise) {
    AvisPaiementEcole a;
    a.matricule = "EL1";
    a.nomEleve = "Ilunga Kabeya Marie";
    a.devise = devise;
    a.facture = "FS20261217100000";
    a.codeFrais = code;
    a.libelleFrais = code == "FRSC" ? "Frais Scolaire" : "Tenue";
    a.montant = montant;
    a.idm = "M1";
    a.idSuc = "S1";
    a.anneeScolaire = "2026-2027";
    a.telephone = "+243 (0)81 234-5678";
    a.totFrais = "300";
    return a;
  }
  // Ordered by id, so first() is the oldest push and last() the one just sent.
  Rows pushs() { return lignesServeur("SELECT * FROM push_paiements_ecole_essai ORDER BY id"); }
  Rows sms() { return lignesServeur("SELECT * FROM sms_essai ORDER BY id"); }
};

TEST_F(NoticeParentTest, PushEtSmsEnModeLocal) {
  // The SMS goes out only with this preference; the push does not depend on it.
  PreferencesStore::instance().setString("envoyer_sms", "oui");
  horloge::fixer(QDateTime(QDate(2026, 12, 7), QTime(9, 5)));
  payer("TEN", 20, "USD");
  payer("TEN", 5000, "FC");   // another currency: no part of the USD total paid
  payer("TEN", 12.5, "USD");  // the payment being announced, already in the table
  CaptureJournal journal;
  attendre(notifierPaiementParentEcole(avis("TEN", 12.5, "USD")));

  ASSERT_EQ(pushs().size(), 1);
  const Row p = pushs().first();
  EXPECT_EQ(p.value("action"), "push_tel");
  EXPECT_EQ(p.value("tel"), "243812345678");  // last nine of the digits typed
  // Due 50, paid 20 + 12.50 = 32.50, left 17.50. The payment announced is already in the table and
  // must not be added a second time.
  EXPECT_EQ(p.value("message").toString(),
            "Paiement enregistre pour Ilunga Kabeya Marie. Montant paye: 12.50 USD, le 07/12/2026 a 09:05. "
            "Total a payer: 50.00 USD | Total paye: 32.50 USD | Solde: 17.50 USD.");
  EXPECT_EQ(serveurEssai().requetesRecues(cheminsEssai::kPush).first().champ("route"), "notifications");
  ASSERT_EQ(sms().size(), 1);
  EXPECT_EQ(sms().first().value("telephone"), "2430812345678");  // every digit, as typed
  // The total is the 50 of the uniform, not the 300 that the notice carries in totFrais. The name
  // is put in capitals and whole amounts lose their decimals.
  EXPECT_EQ(
      sms().first().value("message").toString(),
      "ILUNGA KABEYA MARIE: paiement de 12.50 USD recu. Tenue: total 50, deja paye 32.50, reste 17.50 USD.");
  EXPECT_TRUE(journal.contient(
      "PAIEMENT ▶ notif parent (avant impression) facture=FS20261217100000 enLigne=false tuteur=+243 (0)81 "
      "234-5678"));
  EXPECT_TRUE(journal.contient("PAIEMENT ▶ notif offline reponse: {\"status\":\"success\"}"));
  EXPECT_TRUE(journal.contient("PAIEMENT ▶ SMS parent envoye → 2430812345678"));
}

TEST_F(NoticeParentTest, NumeroDuTuteurEnRepliEtAbandon) {
  PreferencesStore::instance().setString("envoyer_sms", "oui");
  // Another firm's pupil of the same code must not be notified.
  semerLocal("apprenants", {{"code", "EL2"}, {"nom", "Autre"}, {"idm", "M2"}, {"tel_tutaire", "0899999999"}});
  AvisPaiementEcole a = avis("FRSC", 50, "USD");
  // Without a phone in the notice the number is looked up on the pupil's row of the same firm.
  a.telephone = "";
  a.totFrais = "";  // the SMS total then comes from the pupil row
  attendre(notifierPaiementParentEcole(a));
  ASSERT_EQ(pushs().size(), 1);
  EXPECT_EQ(pushs().first().value("tel"), "243812345678");
  // No sale was seeded, yet the 50 being announced count as paid: 300 - 50 = 250.
  EXPECT_EQ(sms().first().value("message").toString(),
            "ILUNGA KABEYA MARIE: paiement de 50 USD recu. Frais Scolaire: total 300, deja paye 50, reste "
            "250 USD.");

  CaptureJournal journal;
  // EL2 exists only in firm M2 while the notice still names M1, so no number is found. Offline
  // nothing more may leave, neither push nor SMS.
  a.matricule = "EL2";
  attendre(notifierPaiementParentEcole(a));
  EXPECT_TRUE(journal.contient("PAIEMENT ▶ notif ANNULÉE : numéro tuteur introuvable."));
  EXPECT_EQ(pushs().size(), 1);
  EXPECT_EQ(sms().size(), 1);

  // Online the server is still asked; only the SMS part gives up.
  a.enLigne = true;
  attendre(notifierPaiementParentEcole(a));
  EXPECT_EQ(pushs().size(), 2);
  // Offline the push carries the phone and the finished text; online it is another action, which
  // names the payment by its invoice.
  EXPECT_EQ(pushs().last().value("action"), "notifier_paiement");
  EXPECT_EQ(pushs().last().value("facture"), "FS20261217100000");
  EXPECT_TRUE(journal.contient("PAIEMENT ▶ notif serveur reponse: {\"status\":\"success\"}"));
  EXPECT_TRUE(journal.contient("PAIEMENT ▶ SMS parent ANNULE : numero responsable introuvable."));
  EXPECT_EQ(sms().size(), 1);
}

TEST_F(NoticeParentTest, SansSmsLePushPartQuandMeme) {
  CaptureJournal journal;
  AvisPaiementEcole a = avis("XYZ", 5, "FC");  // not in the catalogue: due 0, negative balance
  attendre(notifierPaiementParentEcole(a));
  ASSERT_EQ(pushs().size(), 1);
  EXPECT_TRUE(pushs().first().value("message").toString().endsWith(
      "Total a payer: 0.00 FC | Total paye: 0.00 FC | Solde: 0.00 FC."));
  EXPECT_TRUE(sms().isEmpty());

  PreferencesStore::instance().setString("envoyer_sms", "oui");
  payer("XYZ", 5, "FC");
  a.libelleFrais = "";
  attendre(notifierPaiementParentEcole(a));
  // One sale of 5 against a due of 0: the push shows the balance as it is, -5.00, while the SMS
  // stops at 0. With an empty label the SMS names the fee by its code.
  EXPECT_TRUE(pushs().last().value("message").toString().endsWith("Solde: -5.00 FC."));
  EXPECT_EQ(sms().first().value("message").toString(),
            "ILUNGA KABEYA MARIE: paiement de 5 FC recu. XYZ: total 0, deja paye 5, reste 0 FC.");
}

TEST_F(NoticeParentTest, PushSansReponsePasDeSms) {
  PreferencesStore::instance().setString("envoyer_sms", "oui");
  horloge::simulerDelais(true);
  serveurEssai().setComportement(cheminsEssai::kPush, {60000, 0, {}, {}, 1});
  CaptureJournal journal;
  bool fini = false;
  // The coroutine outlives this statement but the lambda object does not, so it captures nothing.
  // The notice is passed by value and kept in the coroutine's frame; the flag is a reference to
  // fini, which must stay alive until the task ends.
  auto tache = [](AvisPaiementEcole a, bool& f) -> QCoro::Task<> {
    co_await notifierPaiementParentEcole(a);
    f = true;
  }(avis("TEN", 10, "USD"), fini);
  // Time may be moved only once the request has gone out; before that there is no pending request
  // to expire.
  ASSERT_TRUE(attendreQue([&] { return !serveurEssai().requetesRecues(cheminsEssai::kPush).isEmpty(); }));
  EXPECT_FALSE(fini);
  // One millisecond past the notice's own limit, enough to end the wait without spending that
  // time.
  expirerRequetes(notifPaiementEcole::kDelaiMs + 1);
  ASSERT_TRUE(attendreQue([&] { return fini; }));
  horloge::simulerDelais(false);
  // The timeout is logged and swallowed: the task ends normally, and the SMS, which follows the
  // push, is not tried.
  EXPECT_TRUE(journal.contient("PAIEMENT ▶ notif parent echec (ignoré): "));
  EXPECT_TRUE(serveurEssai().requetesRecues(kSms).isEmpty());
}

TEST(NoticeFormats, MontantsDuSms) {
  // Amounts are rounded to cents first, and the decimals are dropped only if they are then zero:
  // 1234.999 becomes 1235.00 and prints "1235", while 12.5 keeps both digits as "12.50".
  const struct {
    double v;
    const char* texte;
  } cas[] = {{50, "50"},         {50.0000001, "50"}, {12.5, "12.50"}, {0.1 + 0.2, "0.30"},
             {1234.999, "1235"}, {0, "0"},           {29.995, "30"},  {7.04, "7.04"}};
  for (const auto& c : cas) EXPECT_EQ(montants::formatSms(c.v), c.texte) << c.v;
  EXPECT_EQ(notifPaiementEcole::chiffres("+243 81-234.5678"), "243812345678");
}

}  // namespace paiementScolaireTest
