/*
 * Drives the stay module against a seeded database, from care lines and their administration to
 * payments, stay figures and printed documents. The fixture helpers write rows straight into the
 * tables, so a test chooses exactly what the module finds; the test then calls sejourHopital or
 * documentsSejour and checks the returned values or the rows read back. Refusals are compared by
 * their full message, so a reworded message breaks a test. Expected dates, identifiers and day
 * counts rest on the fixed clock, and the bed, patient and stay come from lit().
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QRegularExpression>

#include "core/database_service.h"
#include "core/horloge.h"
#include "core/lecteur_nombre.h"
#include "core/preferences_store.h"
#include "impression/format_pdf.h"
#include "lignes_hopital.h"
#include "pdf_hopital.h"
#include "secteurs/hopital/documents_sejour.h"
#include "secteurs/hopital/sejour_hopital.h"
#include "secteurs/hopital/soins_patient.h"
#include "sejour_marie_fixture.h"
#include "support/ecran_essai.h"
#include "support/fixtures.h"
#include "support/page_pdf.h"
#include "support/semis_essai.h"

// One clinic on 10 March 2025 at 10:00: Marie lies in bed L1 of room C1 (50 a day) since 7 March,
// stay UH1; room C2 also has a bed L1.
class SejourHopitalTest : public SejourMarieTest {
 protected:
  // Seeds a care line for P1 in bed L1 of room C1, running from 8 to 12 March and neither deleted
  // nor sent, and returns the insert's result, which tests use as the row id. It bypasses
  // ajouterSoin, so prices, quantity and last administration stay at the table's defaults unless
  // given in autres.
  static qint64 soin(const QString& description, const Row& autres = {}) {
    Row v{
        {"description", description}, {"codechambre", "C1"}, {"codelit", "L1"}, {"idpatient", "P1"},
        {"patient", "Kabila Marie"},  {"status", "no"},      {"etat", "no"},    {"date_debut", "2025-03-08"},
        {"date_fin", "2025-03-12"},   {"idm", "M1"},         {"id_suc", "S1"}};
    // Inserting under an existing key replaces its value, so {"codelit", "L2"} moves the line to
    // another bed, while a key without a default here, such as archive, is added.
    for (auto it = autres.begin(); it != autres.end(); ++it) v.insert(it.key(), it.value());
    return semis(DatabaseService::instance()).insert("soins", v);
  }
  // A sale row counts as a payment of a stay through two columns: produit holds the module's
  // payment label and id_produit the stay's identifier. Passing "UH0" therefore makes a payment
  // that UH1 must ignore. The patient's stored totals are not touched.
  static void paiement(double pv, const QString& sejour = "UH1") {
    semis(DatabaseService::instance())
        .insert("ventes", {{"produit", sejourHopital::kProduitPaiement},
                           {"id_produit", sejour},
                           {"pv", pv},
                           {"status", "0"},
                           {"date_operation", "2025-03-09"},
                           {"idm", "M1"},
                           {"id_suc", "S1"}});
  }
  // The bill line carries the patient but no stay identifier, so the archive flag is what keeps a
  // line out of the running stay's figures. The patient's stored totals are left as they were.
  static void ligneFacture(double prix, bool archivee = false) {
    semis(DatabaseService::instance())
        .insert("facturepatient", {{"idpatient", "P1"},
                                   {"designation", "Perfusion"},
                                   {"date_operation", "2025-03-08"},
                                   {"prix", prix},
                                   {"status", "0"},
                                   {"archive", archivee ? 1 : 0},
                                   {"idm", "M1"},
                                   {"id_suc", "S1"}});
  }
  // A complete entry that both adding and editing accept; tests clear or spoil one field of a
  // fresh copy to reach one refusal. The price has a blank and a decimal comma on purpose, to
  // exercise the reading of typed numbers.
  static SaisieSoin saisie() {
    SaisieSoin s;
    s.description = "Paracétamol";
    s.prix = "1 250,50";
    s.quantite = "3";
    s.jours = "5";
    s.forme = "Comprimé";
    s.dosage = "500 mg";
    s.posologie = "3 fois par jour";
    s.dateDebut = "2025-03-20";
    s.infirmier = "Mbala Jean";
    s.idInfirmier = "I1";
    s.heures = "08:00\n14:00";
    return s;
  }
};

// Only this bed's lines of the current stay: a sent line ("ok") stays, archived and deleted ones,
// another bed of the room and the same bed code in another room do not.
TEST_F(SejourHopitalTest, LeDossierNeLitQueLesLignesCourantesDuLit) {
  // Apart from the description, the seeded lines after this one differ from the defaults by a
  // single field, so an unexpected name in the result points at the filter that failed.
  soin("Courante");
  soin("Envoyée", {{"etat", "ok"}});
  soin("Archivée", {{"archive", 1}});
  soin("Supprimée", {{"status", "1"}});
  soin("Autre lit", {{"codelit", "L2"}});
  soin("Autre chambre", {{"codechambre", "C2"}});
  QStringList vues;
  for (const Row& r : sejourHopital::soinsDuLit("C1", "L1")) vues << r.value("description").toString();
  // Comparing whole lists also fixes the order: the lines come back in the order they were
  // inserted.
  EXPECT_EQ(vues, QStringList({"Courante", "Envoyée"}));
}

// The search reads description, posology, dosage and dates in any case; never the nurse or the hours.
TEST_F(SejourHopitalTest, LaRechercheIgnoreLaCasseEtNeLitNiLInfirmierNiLesHeures) {
  // The nurse's name and the hour are placed in fields the search must skip, and occur nowhere
  // else, so a hit on "tshala" or "07:30" would mean that one of those fields is being read.
  soin("Amoxicilline", {{"frequence", "sirop matin"}, {"medecin", "Tshala"}, {"heures", "07:30"}});
  soin("Quinine", {{"dosage", "250 mg"}});
  const Rows tous = sejourHopital::soinsDuLit("C1", "L1");
  const struct {
    const char* texte;
    int n;
  } cas[] = {{"SIROP", 1}, {"tshala", 0}, {"07:30", 0}, {"250 MG", 1}, {"2025-03-12", 2}, {"", 2}};
  // "2025-03-12" finds both lines because both inherit the helper's end date, and an empty text
  // filters nothing out. "SIROP" finds "sirop matin" through the posology.
  for (const auto& k : cas) EXPECT_EQ(sejourHopital::filtrerSoins(tous, k.texte).size(), k.n) << k.texte;
}

// A line reads "administré" when its last administration is the day asked about and that day lies
// between start and end, both included. On 10 March, a line given that day but ended on the 9th is
// still "en attente", and so is one whose start is empty.
TEST_F(SejourHopitalTest, StatutDUneLigneSelonSaDerniereAdministrationEtSesDates) {
  // The day is passed in rather than read from the clock, and statutSoin gets a row built by hand,
  // so these cases need no seeded care line.
  const QDate jour(2025, 3, 10);
  const struct {
    const char *admi, *debut, *fin, *statut;
  } cas[] = {
      {"no", "2025-03-08", "2025-03-12", "en attente"},
      {"2025-03-10", "2025-03-08", "2025-03-12", "administré"},
      {"2025-03-09", "2025-03-08", "2025-03-12", "en attente"},  // given yesterday
      {"2025-03-10", "2025-03-08", "2025-03-09", "en attente"},  // ended yesterday
      {"2025-03-10", "2025-03-10", "2025-03-10", "administré"},  // one-day line, bounds included
      {"2025-03-10", "2025-03-11", "2025-03-09", "en attente"},  // ends before it starts
      {"2025-03-10", "", "2025-03-12", "en attente"},            // start never given
  };
  for (const auto& k : cas)
    EXPECT_EQ(sejourHopital::statutSoin({{"date_admi", k.admi}, {"date_debut", k.debut}, {"date_fin", k.fin}},
                                        jour),
              k.statut)
        << k.admi << " " << k.debut << " " << k.fin;
}

// Lodging counts whole days since admission; bill lines and payments of the stay count, archived
// lines and other stays' payments do not; a missing patient leaves every figure at 0.
TEST_F(SejourHopitalTest, ChiffresDuSejour) {
  // From 7 to 10 March is 3 days, so lodging is 3 x 50 = 150; with nothing billed or paid, that is
  // also the balance.
  ChiffresSejour c = sejourHopital::infoPatient(lit(), horloge::maintenant());
  EXPECT_TRUE(c.trouve);
  EXPECT_EQ(c.nbreJours, 3);
  EXPECT_DOUBLE_EQ(c.solde, 150);
  EXPECT_EQ(c.deviseFirme, "USD");
  EXPECT_EQ(c.telephonePatient, "0990");

  // To pay: 150 of lodging + 15.5 billed = 165.5, without the archived 40. Paid: 20, without the
  // 99 of stay UH0. The balance is 165.5 - 20 = 145.5.
  ligneFacture(15.5);
  ligneFacture(40, true);
  paiement(20);
  paiement(99, "UH0");
  c = sejourHopital::infoPatient(lit(), horloge::maintenant());
  EXPECT_DOUBLE_EQ(c.totalAPayer, 165.5);
  EXPECT_DOUBLE_EQ(c.totalPaye, 20);
  EXPECT_DOUBLE_EQ(c.solde, 145.5);

  // Admitted today: no lodging yet.
  semis(DatabaseService::instance()).update("patients", {{"date_debut", "2025-03-10"}}, "iu = 'P1'");
  c = sejourHopital::infoPatient(lit(), horloge::maintenant());
  EXPECT_EQ(c.nbreJours, 0);
  // With no lodging, 15.5 billed less 20 paid gives -4.5: an overpaid stay keeps a negative
  // balance instead of being brought up to 0.
  EXPECT_DOUBLE_EQ(c.solde, -4.5);

  // An admission date that cannot be read counts as no stay found. The bill line and the payment
  // are still stored, yet the balance is 0 and the date comes back empty, so callers must look at
  // trouve before they use the figures.
  for (const char* date : {"pas une date", "no"}) {
    semis(DatabaseService::instance()).update("patients", {{"date_debut", date}}, "iu = 'P1'");
    c = sejourHopital::infoPatient(lit(), horloge::maintenant());
    EXPECT_FALSE(c.trouve);
    EXPECT_DOUBLE_EQ(c.solde, 0);
    EXPECT_TRUE(c.dateDebut.isEmpty());
  }
  LitSejour autre = lit();
  autre.idPatient = "P404";
  EXPECT_FALSE(sejourHopital::infoPatient(autre, horloge::maintenant()).trouve);
}

// The price is read with its blanks and decimal comma; the end date counts from the start date when
// it is one, else from today; the identifier is the clock's with a unique tail.
TEST_F(SejourHopitalTest, AjoutDUneLigneDeSoin) {
  // "1 250,50" is stored as 1250.5, and the cost is price x quantity, 1250.5 x 3 = 3751.5. The 5
  // days do not multiply it; they serve to set the end date, 20 March + 5 = 25 March.
  const qint64 id = sejourHopital::ajouterSoin(lit(), saisie());
  const Row r = essaiHopital::ligne("soins", "id = ?", {id});
  EXPECT_DOUBLE_EQ(r.value("prix_unitaire").toDouble(), 1250.5);
  EXPECT_DOUBLE_EQ(r.value("cout").toDouble(), 3751.5);
  EXPECT_DOUBLE_EQ(r.value("sous_total").toDouble(), 3751.5);
  EXPECT_EQ(r.value("quantite").toInt(), 3);
  EXPECT_EQ(r.value("date_fin").toString(), "2025-03-25");
  EXPECT_EQ(r.value("heures").toString(), "08:00\n14:00");
  EXPECT_EQ(r.value("medecin").toString(), "Mbala Jean");
  EXPECT_EQ(r.value("idmedecin").toString(), "I1");
  EXPECT_EQ(r.value("patient").toString(), "Kabila Marie");
  EXPECT_EQ(r.value("type").toString(), "Traitement");
  // A new line starts with "no" in three columns that mean different things: status "no" is a live
  // line, where "1" is a deleted one; etat "no" is a line not yet sent; date_admi "no" is a line
  // never given.
  EXPECT_EQ(r.value("status").toString(), "no");
  EXPECT_EQ(r.value("etat").toString(), "no");
  EXPECT_EQ(r.value("date_admi").toString(), "no");
  // The clock's date and time to the second, then four characters. Both lines of this test are
  // added at the same clock time, so the tail alone keeps their identifiers apart, as checked
  // further down.
  EXPECT_TRUE(QRegularExpression("^20250310100000.{4}$").match(r.value("iu").toString()).hasMatch());

  // Adding accepts these blanks: no start date means today, no days and no quantity count as 0.
  // The line then ends on 10 March + 0 days and costs 1250.5 x 0 = 0.
  SaisieSoin s = saisie();
  s.dateDebut.clear();
  s.jours.clear();
  s.quantite.clear();
  s.dosage.clear();  // the add dialog does not want a dosage
  const Row vide = essaiHopital::ligne("soins", "id = ?", {sejourHopital::ajouterSoin(lit(), s)});
  EXPECT_EQ(vide.value("duree").toInt(), 0);
  EXPECT_EQ(vide.value("date_fin").toString(), "2025-03-10");
  EXPECT_DOUBLE_EQ(vide.value("cout").toDouble(), 0);
  EXPECT_NE(vide.value("iu"), r.value("iu"));

  // Unlike the dosage, the form is required when adding.
  s = saisie();
  s.forme.clear();
  EXPECT_EQ(essaiHopital::refus([&] { sejourHopital::ajouterSoin(lit(), s); }),
            "Tous les champs sont requis!");
  s = saisie();
  s.prix = "douze";
  EXPECT_EQ(essaiHopital::refus([&] { sejourHopital::ajouterSoin(lit(), s); }),
            "Prix unitaire : « douze » n'est pas un nombre.");
  // The two refused entries wrote nothing: the two rows are the accepted ones.
  EXPECT_EQ(essaiHopital::lignes("soins").size(), 2);
}

// An edit rewrites the line (paye back to 0) but keeps its identifier and last administration;
// it wants the start date, posology and dosage. A deletion only sets the status.
TEST_F(SejourHopitalTest, ModificationEtSuppressionDUneLigne) {
  // Seeded with values that differ from a fresh line, so the test can tell what an edit resets
  // (paye 9 to 0, etat "ok" to "no") from what it must keep (date_admi and iu).
  const qint64 id = soin("Ancien", {{"date_admi", "2025-03-10"}, {"iu", "X1"}, {"paye", 9}, {"etat", "ok"}});
  SaisieSoin s = saisie();
  // A start that is not empty passes the required check even when it is no date; the end then
  // counts from today, 10 March + 5 days = 15 March.
  s.dateDebut = "pas une date";
  sejourHopital::modifierSoin(id, lit(), s);
  const Row r = essaiHopital::ligne("soins", "id = ?", {id});
  EXPECT_EQ(r.value("description").toString(), "Paracétamol");
  EXPECT_EQ(r.value("date_fin").toString(), "2025-03-15");
  EXPECT_EQ(r.value("date_admi").toString(), "2025-03-10");
  EXPECT_EQ(r.value("iu").toString(), "X1");
  EXPECT_DOUBLE_EQ(r.value("paye").toDouble(), 0);
  // An edited line goes back to waiting for the push, otherwise the change would stay on this
  // device.
  EXPECT_EQ(r.value("etat").toString(), "no");

  // Goes through pointers to members so that each pass blanks one field of a fresh entry; reusing
  // one entry would leave earlier fields empty and hide which one is refused. Dosage and start
  // date are required here although adding does without them.
  for (QString SaisieSoin::*champ :
       {&SaisieSoin::dosage, &SaisieSoin::dateDebut, &SaisieSoin::posologie, &SaisieSoin::description}) {
    SaisieSoin v = saisie();
    v.*champ = QString();
    EXPECT_EQ(essaiHopital::refus([&] { sejourHopital::modifierSoin(id, lit(), v); }),
              "Tous les champs sont requis!");
  }
  // An id that matches no row is refused: an update that changes nothing must not pass for a saved
  // edit.
  EXPECT_EQ(essaiHopital::refus([&] { sejourHopital::modifierSoin(id + 99, lit(), saisie()); }),
            "❌ Échec de l'insertion dans soins.");

  // The row stays in the table with status "1", and soinsDuLit leaves it out.
  sejourHopital::supprimerSoin(id);
  EXPECT_EQ(essaiHopital::ligne("soins", "id = ?", {id}).value("status").toString(), "1");
  EXPECT_TRUE(sejourHopital::soinsDuLit("C1", "L1").isEmpty());
}

// The catalogue search matches the product's name or its category in any case, within branch S1
// and among products not deleted. "sirop" finds "Sirop toux" by name and "Quinine" through its
// category "SIROPS"; the deleted product and the one of branch S2 stay out, even for an empty
// search.
TEST_F(SejourHopitalTest, RechercheDesMedicamentsDansLeCatalogueDeLaSuccursale) {
  auto& db = DatabaseService::instance();
  for (const auto& [nom, cat, suc, status] :
       {std::tuple{"Sirop toux", "12", "S1", "0"}, std::tuple{"Quinine", "SIROPS", "S1", "0"},
        std::tuple{"Sirop ancien", "12", "S1", "1"}, std::tuple{"Sirop ailleurs", "12", "S2", "0"}})
    semis(db).insert("produits", {{"produit", nom},
                                  {"id_categorie", cat},
                                  {"pv", 1500},
                                  {"idm", "M1"},
                                  {"id_suc", suc},
                                  {"status", status}});
  EXPECT_EQ(sejourHopital::rechercherProduits("sirop").size(), 2);
  EXPECT_EQ(sejourHopital::rechercherProduits("").size(), 2);
  EXPECT_EQ(sejourHopital::rechercherProduits("quin").value(0).pv, 1500);
}

// The day's share goes on the bill ("Externe": nothing), the totals hold the care charges only, and
// the line is marked given today; twice a day gives two bill lines.
TEST_F(SejourHopitalTest, AdministrationDuJour) {
  // Seeded as already sent ("ok"), so that the return to "no" after an administration can be seen.
  const qint64 id =
      soin("Perfusion", {{"prix_unitaire", 10.0}, {"quantite", 3}, {"duree", 2}, {"etat", "ok"}});
  SoinAdministre s{id, "Perfusion", "P1", "Kabila Marie", "Mbala Jean", 10.0, 3, 2};
  // The daily share is price x quantity / days: 10 x 3 / 2 = 15.
  EXPECT_DOUBLE_EQ(sejourHopital::fraisJournalier(10.0, 3, 2), 15.0);
  // The amount arrives as typed text, and both the point and the comma are read as the decimal
  // mark. Giving the same line twice in a day is allowed and bills it twice.
  sejourHopital::administrer(s, "UH1", sejourHopital::kAjouterFacture, "15.0");
  sejourHopital::administrer(s, "UH1", sejourHopital::kAjouterFacture, "15,0");
  sejourHopital::administrer(s, "UH1", sejourHopital::kExterne, "15.0");
  const Rows f = essaiHopital::lignes("facturepatient");
  ASSERT_EQ(f.size(), 3);
  for (int i : {0, 1}) {
    EXPECT_DOUBLE_EQ(f[i].value("prix").toDouble(), 15.0);
    EXPECT_DOUBLE_EQ(f[i].value("paye").toDouble(), 15.0);
  }
  // An "Externe" administration still leaves its bill line, as a trace of the care, but at 0
  // whatever amount was typed.
  EXPECT_DOUBLE_EQ(f[2].value("prix").toDouble(), 0);
  EXPECT_DOUBLE_EQ(f[2].value("paye").toDouble(), 0);
  EXPECT_EQ(f[0].value("date_operation").toString(), "2025-03-10");
  EXPECT_EQ(f[0].value("designation").toString(), "Perfusion");
  EXPECT_EQ(f[0].value("medecin").toString(), "Mbala Jean");
  EXPECT_EQ(f[0].value("etat").toString(), "no");  // waits for the push, like its care line
  const Row p = essaiHopital::ligne("patients", "iu = 'P1'", {});
  // 15 + 15 + 0 = 30. The 150 of lodging depends on the current day, so it is worked out when the
  // figures are read and is not in this stored total.
  EXPECT_DOUBLE_EQ(p.value("total_hospit").toDouble(), 30.0);  // no lodging in it
  const Row l = essaiHopital::ligne("soins", "id = ?", {id});
  EXPECT_EQ(l.value("date_admi").toString(), "2025-03-10");
  EXPECT_EQ(l.value("etat").toString(), "no");
  // The stored row goes through the same status rule as the screen's lines: given today, with
  // today between 8 and 12 March.
  EXPECT_EQ(sejourHopital::statutSoin(l, QDate(2025, 3, 10)), "administré");

  // A line of no days counts one: no division by zero.
  EXPECT_DOUBLE_EQ(sejourHopital::fraisJournalier(10.0, 3, 0), 30.0);
  EXPECT_DOUBLE_EQ(sejourHopital::fraisJournalier(10.0, 3, -2), 30.0);

  // Both the choice of billing and the amount are required, the amount even for "Externe", where
  // the bill line is 0 anyway.
  EXPECT_EQ(essaiHopital::refus([&] { sejourHopital::administrer(s, "UH1", {}, "15"); }),
            "Tous les champs sont requis!");
  EXPECT_EQ(essaiHopital::refus([&] { sejourHopital::administrer(s, "UH1", sejourHopital::kExterne, ""); }),
            "Tous les champs sont requis!");
  EXPECT_EQ(essaiHopital::refus(
                [&] { sejourHopital::administrer(s, "UH1", sejourHopital::kAjouterFacture, "abc"); }),
            "Montant à payer : « abc » n'est pas un nombre.");
  // Still the three lines from above: the refused calls billed nothing.
  EXPECT_EQ(essaiHopital::lignes("facturepatient").size(), 3);
}

// A patient or a line gone leaves nothing behind: the bill line goes with the transaction.
TEST_F(SejourHopitalTest, UneAdministrationQuiNeTrouvePasSaLigneNeLaisseRien) {
  // Two failures are tried in turn, first an unknown care line with a good patient, then a good
  // care line with an unknown patient, so that each lookup is seen to fail by itself.
  const qint64 id = soin("Perfusion", {{"prix_unitaire", 10.0}, {"quantite", 1}, {"duree", 1}});
  SoinAdministre s{id + 50, "Perfusion", "P1", "Kabila Marie", "", 10.0, 1, 1};
  EXPECT_EQ(essaiHopital::refus(
                [&] { sejourHopital::administrer(s, "UH1", sejourHopital::kAjouterFacture, "10"); }),
            "Ligne de soin introuvable.");
  s.id = id;
  s.idPatient = "P404";
  EXPECT_EQ(essaiHopital::refus(
                [&] { sejourHopital::administrer(s, "UH1", sejourHopital::kAjouterFacture, "10"); }),
            "Dossier du patient introuvable.");
  // Bill line, patient's total and care line must change together. After both refusals there is no
  // bill, the total is 0 and the care line still reads as never given, so a retry would not bill
  // twice.
  EXPECT_TRUE(essaiHopital::lignes("facturepatient").isEmpty());
  EXPECT_DOUBLE_EQ(essaiHopital::ligne("patients", "iu = 'P1'", {}).value("total_hospit").toDouble(), 0);
  EXPECT_EQ(essaiHopital::ligne("soins", "id = ?", {id}).value("date_admi").toString(), "no");
}

// One payment becomes one sale row, found again through the identifier that payer returns; the
// same identifier serves as barcode and, after "FS", as invoice number.
TEST_F(SejourHopitalTest, PaiementDuSejour) {
  paiement(30);
  const PaiementSejour r = sejourHopital::payer(lit(), sejourHopital::lireMontantPaiement("12,5"));
  const Row v = essaiHopital::ligne("ventes", "iu = ?", {r.iu});
  EXPECT_TRUE(QRegularExpression("^20250310100000.{4}$").match(r.iu).hasMatch());
  // The category is stored with a leading blank and the month as two digits of text, "03". These
  // are exact stored values, so trimming or reformatting them breaks the match.
  const QVariantMap attendu{{"produit", "Paiement frais hospitalisation"},
                            {"id_produit", "UH1"},
                            {"qte", 1},
                            {"pa", 0},
                            {"pv", 12.5},
                            {"tot_pv", 12.5},
                            {"tot_pa", 0},
                            {"mois", "03"},
                            {"annee", "2025"},
                            {"id_categorie", " HOSPITALISATION"},
                            {"facture", "FS" + r.iu},
                            {"barcode", r.iu},
                            {"client", "Kabila Marie"},
                            {"tel_client", "0990"},
                            {"date_operation", "2025-03-10"},
                            {"user", "Agent"},
                            {"id_user", "agent@x.cd"},
                            {"status", "0"},
                            {"idm", "M1"},
                            {"id_suc", "S1"},
                            {"mode_paiement", "Cash"},
                            {"operation", "Sortie"},
                            {"nature", "HOSPITALISATION"},
                            {"etat", "no"}};
  // Values are compared as text, so an expected 1 matches a quantity stored as 1.0.
  for (auto it = attendu.begin(); it != attendu.end(); ++it)
    EXPECT_EQ(v.value(it.key()).toString(), it.value().toString()) << it.key().toStdString();
  // The seeded 30 went into the sales table alone, so 30 + 12.5 = 42.5 shows that the patient's
  // total is summed again from the stay's payments, not increased by the last one.
  EXPECT_DOUBLE_EQ(essaiHopital::ligne("patients", "iu = 'P1'", {}).value("total_paye_hospit").toDouble(),
                   42.5);

  // Each text reaches a different refusal. "0,001" is refused for its decimals rather than rounded
  // to 0. Blanks may group digits, so "1 000 000 000 001" is read as a number and stopped by the
  // ceiling, whereas the same digits grouped by commas are no number at all.
  for (const auto& [t, refus] :
       {std::pair{"", "Montant : montant requis."},
        std::pair{"0", "Montant : le montant doit dépasser zéro."},
        std::pair{"-5000", "Montant : un montant ne peut pas être négatif."},
        std::pair{"0,001", "Montant : deux décimales au plus."},
        std::pair{"1,000,000,000,001", "Montant : « 1,000,000,000,001 » n'est pas un nombre."},
        std::pair{"1 000 000 000 001", "Montant : le montant est trop élevé."},
        std::pair{"12;5", "Montant : « 12;5 » n'est pas un nombre."}})
    EXPECT_EQ(essaiHopital::refus([&] { sejourHopital::lireMontantPaiement(t); }), refus) << t;

  LitSejour absent = lit();
  absent.idPatient = "P404";
  EXPECT_EQ(essaiHopital::refus([&] { sejourHopital::payer(absent, 10); }),
            "Dossier du patient introuvable.");
  // The seeded payment and the accepted one; the refused payment for the unknown patient left no
  // row.
  EXPECT_EQ(essaiHopital::lignes("ventes").size(), 2);
}

// What a payment against the stay leaves, as stored: its sale line and the patient's hospital totals,
// nothing else; a patient without a phone and a session without a name leave '' and "no" as before.
TEST_F(SejourHopitalTest, LePaiementColonneParColonne) {
  using lignesStockees::rangees;
  ligneFacture(15);
  paiement(30);
  essaiHopital::heureDesLignes(horloge::maintenant());
  auto& prefs = PreferencesStore::instance();
  const struct {
    const char* cas;
    QString telephone, user, idUser, devise;
  } cas[] = {{"inscrit", "'0990'", "'Agent'", "'agent@x.cd'", "'USD'"},
             {"sans téléphone ni session", "''", "'no'", "'no'", "'FC'"}};
  // Running total of the stay's payments, 30 seeded, then 42.5 and 55 after the two passes: the
  // second case pays on top of the first.
  double paye = 30;
  for (const auto& k : cas) {
    SCOPED_TRACE(k.cas);
    // The second case empties the phone and the session's preferences. The sale then stores '' for
    // the phone, "no" for the user's name and address, and 'FC' as the currency.
    if (k.telephone == "''") {
      semis(DatabaseService::instance()).execute("UPDATE patients SET telephone = '' WHERE iu = 'P1'");
      for (const char* c : {"nom", "email", "devise"}) prefs.remove(c);
    }
    // Taken after the phone was cleared, so the comparison below sees the payment's changes and
    // not the test's own.
    const lignesStockees::Rangee avant = rangees("patients", "iu = 'P1'").value(0);
    const int ventes = essaiHopital::nombre("ventes");
    const PaiementSejour r = sejourHopital::payer(lit(), 12.5);
    paye += 12.5;
    EXPECT_EQ(essaiHopital::nombre("ventes"), ventes + 1);
    const auto ligne = rangees("ventes", "iu = '" + r.iu + "'");
    ASSERT_EQ(ligne.size(), 1);
    const QString iu = "'" + r.iu + "'";
    // Expected values are written as stored, text in quotes and numbers bare, so '0' as text and
    // 0.0 as a number are not the same thing here.
    lignesStockees::attendre(ligne[0], "ventes",
                             {{"produit", "'Paiement frais hospitalisation'"},
                              {"id_produit", "'UH1'"},
                              {"qte", "1.0"},
                              {"pa", "0.0"},
                              {"pv", "12.5"},
                              {"mois", "'03'"},
                              {"annee", "'2025'"},
                              {"id_categorie", "' HOSPITALISATION'"},
                              {"facture", "'FS" + r.iu + "'"},
                              {"client", "'Kabila Marie'"},
                              {"date_operation", "'2025-03-10'"},
                              {"journee", "'2025-03-10'"},
                              {"heure", "'10:00'"},
                              {"remise", "0.0"},
                              {"tva", "0.0"},
                              {"user", k.user},
                              {"status", "'0'"},
                              {"idm", "'M1'"},
                              {"id_suc", "'S1'"},
                              {"tot_pa", "0.0"},
                              {"tot_pv", "12.5"},
                              {"mode_paiement", "'Cash'"},
                              {"tel_client", k.telephone},
                              {"operation", "'Sortie'"},
                              {"id_user", k.idUser},
                              {"iu", iu},
                              {"barcode", iu},
                              {"nature", "'HOSPITALISATION'"},
                              {"devise", k.devise}});
    // The payment adds no bill line, yet total_hospit becomes 15.0 from the seeded one: paying
    // works out both stored totals again. The row also goes back to "no" so that it is sent.
    lignesStockees::attendre(
        rangees("patients", "iu = 'P1'").value(0), "patients",
        {{"total_hospit", "15.0"}, {"total_paye_hospit", QString::number(paye, 'f', 1)}, {"etat", "'no'"}},
        avant);
  }
}

// Cut at its last row, the patient's totals, the payment leaves no sale line behind.
TEST_F(SejourHopitalTest, UnPaiementCoupeAuxTotauxNeLaisseRien) {
  auto& db = DatabaseService::instance();
  const auto avant = lignesStockees::rangees("patients");
  // From here on, an update of patients aborts, which stands for a failure in the middle of the
  // payment. The sale row must be undone with it; otherwise money would be recorded that the
  // patient's totals do not show.
  semis(db).execute(
      "CREATE TRIGGER panne BEFORE UPDATE ON patients BEGIN SELECT RAISE(ABORT, 'disque plein'); END");
  EXPECT_THROW(sejourHopital::payer(lit(), 12.5), std::exception);
  EXPECT_EQ(essaiHopital::nombre("ventes"), 0);
  EXPECT_EQ(lignesStockees::rangees("patients"), avant);
}

// The bill's cells: lodging of the day, amounts with two decimals and their unit, payments plain;
// with conversion every amount is in francs at the rate.
TEST_F(SejourHopitalTest, CellulesDeLaFacture) {
  // The figures behind the cells: 15 billed + 3 days x 50 = 165 to pay, less 150 paid, leaves 15.
  // The archived 99 must not appear.
  ligneFacture(15);
  ligneFacture(99, true);
  paiement(150);
  std::optional<FactureSejour> f = documentsSejour::lireFacture(lit(), horloge::maintenant());
  ASSERT_TRUE(f);
  EXPECT_EQ(f->patient, "Mme Kabila Marie");
  ASSERT_EQ(f->soins.size(), 3);
  // The unit follows a no-break space (U+00A0), and thousands are grouped further down with a
  // narrow one (U+202F). Ordinary blanks look the same on screen but fail the comparison.
  EXPECT_EQ(f->soins[0], QStringList({"1", "2025-03-08", "Perfusion", "15,00\u00a0USD"}));
  // The lodging row is computed, not stored: it has no row number and is dated today, not the day
  // of admission.
  EXPECT_EQ(f->soins[1], QStringList({"", "2025-03-10", "Frais d'hébergement 3 jours", "150,00\u00a0USD"}));
  EXPECT_EQ(f->soins[2], QStringList({"", "", "Total à payer", "165,00\u00a0USD"}));
  EXPECT_EQ(f->paiements[0], QStringList({"1", "2025-03-09", "Paiement frais hospitalisation", "150"}));
  EXPECT_EQ(f->paiements[1], QStringList({"", "", "Total payé", "150,00\u00a0USD"}));
  EXPECT_EQ(f->solde, "15,00\u00a0USD");

  auto& p = PreferencesStore::instance();
  // At a rate of 2000, 15 becomes 30 000 and 150 becomes 300 000. Payments are converted as well;
  // otherwise the balance would mix two currencies.
  p.setString("convertir_enfc", "OUI");
  p.setString("taux", "2000");
  f = documentsSejour::lireFacture(lit(), horloge::maintenant());
  EXPECT_EQ(f->soins[0].last(), "30\u202F000,00\u00a0FC");
  EXPECT_EQ(f->soins[1].last(), "300\u202F000,00\u00a0FC");
  EXPECT_EQ(f->paiements[0].last(), "300\u202F000");
  EXPECT_EQ(f->solde, "30\u202F000,00\u00a0FC");

  // A rate that is no number counts 1; a rate of 0 turns the conversion off.
  p.setString("taux", "beaucoup");
  // Counting the rate as 1 leaves the amount at 15, but the unit still changes to FC. With a rate
  // of 0, both amount and unit stay in dollars.
  EXPECT_EQ(documentsSejour::lireFacture(lit(), horloge::maintenant())->soins[0].last(), "15,00\u00a0FC");
  p.setString("taux", "0");
  EXPECT_EQ(documentsSejour::lireFacture(lit(), horloge::maintenant())->soins[0].last(), "15,00\u00a0USD");

  // Admitted today, nothing billed or paid: the lodging row reads 0 days and the balance is 0.
  semis(DatabaseService::instance()).execute("DELETE FROM facturepatient");
  semis(DatabaseService::instance()).execute("DELETE FROM ventes");
  semis(DatabaseService::instance()).update("patients", {{"date_debut", "2025-03-10"}}, "iu = 'P1'");
  p.setString("convertir_enfc", "non");
  f = documentsSejour::lireFacture(lit(), horloge::maintenant());
  // With no bill line left, the lodging row and the total remain, so the care table is not empty
  // even on the day of admission.
  EXPECT_EQ(f->soins.size(), 2);
  EXPECT_EQ(f->soins[0], QStringList({"", "2025-03-10", "Frais d'hébergement 0 jours", "0,00\u00a0USD"}));
  EXPECT_EQ(f->paiements, QList<QStringList>({{"", "", "Total payé", "0,00\u00a0USD"}}));
  EXPECT_EQ(f->solde, "0,00\u00a0USD");

  LitSejour absent = lit();
  absent.idPatient = "P404";
  // An unknown patient gives an empty optional here, while the PDF builders turn the same case
  // into a refusal.
  EXPECT_FALSE(documentsSejour::lireFacture(absent, horloge::maintenant()));
}

// The three PDFs: header, the care detail's three-line duration, the footer only when the firm
// shows it (never on the care detail), on the page format printing hands over.
TEST_F(SejourHopitalTest, LesTroisDocumentsEnPdf) {
  // Dates of another year, so that finding 2024-03-05 in the detail proves it was read from this
  // line and not from the clock or the helper's defaults.
  soin("Amoxicilline", {{"forme_pharmac", "Gélule"},
                        {"dosage", "500 mg"},
                        {"quantite", 2},
                        {"duree", 5},
                        {"date_debut", "2024-03-01"},
                        {"date_fin", "2024-03-05"},
                        {"frequence", "2 fois par jour"},
                        {"medecin", "Mbala Jean"},
                        {"heures", "08:00\n20:00"}});
  soin("Archivée", {{"archive", 1}});
  // The prescription is given the doctor's identifier alone; the speciality it prints is looked up
  // in this row.
  semis(DatabaseService::instance())
      .insert("medecins", {{"iu", "D1"},
                           {"nom", "Lukusa"},
                           {"prenom", "Paul"},
                           {"specialisation", "Pédiatrie"},
                           {"email", "pl@x.cd"},
                           {"idm", "M1"},
                           {"id_suc", "S1"},
                           {"status", "0"}});
  // Pays exactly the 3 x 50 = 150 of lodging, hence the balance of 0,00 expected on the invoice.
  paiement(150);
  // Runs the three documents with the firm's footer on and then off; the care detail must come out
  // without it both times.
  for (const char* pied : {"oui", "non"}) {
    SCOPED_TRACE(pied);
    PreferencesStore::instance().setString("meruva", pied);
    const bool avec = QString(pied) == "oui";
    const QByteArray facture = attendre(documentsSejour::construireFacture(lit(), FormatPdf::a5()));
    const QByteArray detail = attendre(documentsSejour::construireDetail(lit(), FormatPdf::a4()));
    const QByteArray ordonnance =
        attendre(documentsSejour::construireOrdonnance(lit(), "D1", FormatPdf::a4()));
    const QString tf = essaiHopital::textePdf(facture), td = essaiHopital::textePdf(detail),
                  to = essaiHopital::textePdf(ordonnance);
    for (const QString& t : {tf, td, to}) {
      EXPECT_TRUE(t.contains("Clinique Espoir"));
      EXPECT_TRUE(t.contains("Adresse : Av. du Fleuve 12"));
      EXPECT_TRUE(t.contains("Date : 2025-03-10 10:00:00"));
    }
    EXPECT_TRUE(tf.contains("Facture"));
    EXPECT_TRUE(tf.contains("Paiements Effectués"));
    EXPECT_TRUE(tf.contains("150"));
    EXPECT_TRUE(tf.contains("Solde restant : 0,00 USD"));
    EXPECT_TRUE(td.contains("Détail de traitement et prise en charge"));
    // "au" and the date touch because they sit on separate lines of the duration cell and the
    // extracted text joins them without a blank.
    EXPECT_TRUE(td.contains("au2024-03-05"));
    EXPECT_TRUE(td.contains("5 jour(s)"));
    EXPECT_FALSE(td.contains("Archivée"));
    EXPECT_TRUE(to.contains("Ordonnance Médicale"));
    EXPECT_TRUE(to.contains("Spécialisation médecin: Pédiatrie"));
    EXPECT_TRUE(to.contains("Signature du Médecin"));
    EXPECT_TRUE(to.contains("2 fois par jour"));
    EXPECT_EQ(tf.contains("par Quovane"), avec);
    EXPECT_EQ(to.contains("par Quovane"), avec);
    EXPECT_FALSE(td.contains("par Quovane"));
    // Captured on one pass, so that the second does not write over the same names.
    if (avec) {
      essaiHopital::capturerPdf(facture, "facture_sejour");
      essaiHopital::capturerPdf(detail, "detail_traitement");
      essaiHopital::capturerPdf(ordonnance, "ordonnance");
    }
    // The invoice was asked for in A5, 148 mm wide, and the page size is read in points; the
    // margin of 1.5 absorbs rounding.
    EXPECT_NEAR(PdfLu(facture).taille(0).width(), 148 * kPointsParMm, 1.5);  // A5
  }

  LitSejour absent = lit();
  absent.idPatient = "P404";
  EXPECT_EQ(
      essaiHopital::refus([&] { attendre(documentsSejour::construireFacture(absent, FormatPdf::a4())); }),
      "Dossier du patient introuvable.");
  EXPECT_EQ(
      essaiHopital::refus([&] { attendre(documentsSejour::construireDetail(absent, FormatPdf::a4())); }),
      "Dossier du patient introuvable.");
  // Here the patient exists and the doctor does not, so the prescription has its own refusal.
  EXPECT_EQ(essaiHopital::refus(
                [&] { attendre(documentsSejour::construireOrdonnance(lit(), "D9", FormatPdf::a4())); }),
            "Médecin introuvable.");
}
