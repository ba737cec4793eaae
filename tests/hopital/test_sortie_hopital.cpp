/*
 * Runs the functions of sortieHopital against the test database: discharge, voucher, open
 * balances, their payment and deletion, and the list of care to give. A discharge turns the stay's
 * live figures (days, bill lines, sales) into a row of litigeHopital, and the voucher, the list
 * and the payments then start from such a row. The sales in ventes, tied to the stay by
 * id_produit, remain the source of what has been paid. Rows are seeded in branches S1 and S2 to
 * tell which steps keep to the current branch. The rollback tests plant an SQLite trigger that
 * aborts one update.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QRegularExpression>

#include "core/database_service.h"
#include "core/horloge.h"
#include "core/lecteur_nombre.h"
#include "core/montants.h"
#include "core/preferences_store.h"
#include "impression/format_pdf.h"
#include "lignes_hopital.h"
#include "pdf_hopital.h"
#include "secteurs/hopital/soins_patient.h"
#include "secteurs/hopital/sortie_hopital.h"
#include "sejour_marie_fixture.h"
#include "support/ecran_essai.h"
#include "support/fixtures.h"
#include "support/semis_essai.h"

// Marie lies in bed L1 of room C1 (50 a day) since 7 March, stay UH1, seen on 10 March at 10:00; she
// also has a bed row in room C2, and care and bill lines of an older stay in another branch.
class SortieHopitalTest : public SejourMarieTest {
 protected:
  void SetUp() override {
    SejourMarieTest::SetUp();
    reglerPreferences({"meruva=oui"});
    auto& db = DatabaseService::instance();
    // Both beds carry patient P1 and stay UH1, so a discharge that freed beds by patient or by
    // stay would empty L5 as well.
    for (const auto& [code, chambre] : {std::pair{"L1", "C1"}, std::pair{"L5", "C2"}})
      essaiHopital::lit(code, chambre, "P1",
                        {{"nompatient", "Kabila Marie"},
                         {"date_debut", "2025-03-07"},
                         {"nombrejour", 5},
                         {"iu_hospital", "UH1"}});
    // One line has etat no, one has ok and one belongs to S2. After a discharge all three must be
    // archived with etat no; the ok line is the one that shows etat is really rewritten.
    for (const auto& [suc, etat] : {std::pair{"S1", "no"}, std::pair{"S1", "ok"}, std::pair{"S2", "no"}})
      semis(db).insert("soins", {{"description", "Perfusion"},
                                 {"idpatient", "P1"},
                                 {"codechambre", "C1"},
                                 {"codelit", "L1"},
                                 {"status", "no"},
                                 {"etat", etat},
                                 {"idm", "M1"},
                                 {"id_suc", suc}});
    // Two bill lines of 20, one for each branch: the 170 expected of the discharge holds 20 and
    // not 40.
    for (const char* suc : {"S1", "S2"})
      semis(db).insert("facturepatient", {{"idpatient", "P1"},
                                          {"prix", 20.0},
                                          {"status", "0"},
                                          {"idm", "M1"},
                                          {"id_suc", suc},
                                          {"designation", "Perfusion"}});
  }
  // Writes a payment as the sales table holds it: the product name marks it as a hospital payment
  // and id_produit ties it to the stay. Another status gives a sale of the same stay that must not
  // count.
  static void paiement(double pv, const QString& sejour = "UH1", const QString& status = "0") {
    semis(DatabaseService::instance())
        .insert("ventes", {{"produit", sejourHopital::kProduitPaiement},
                           {"id_produit", sejour},
                           {"pv", pv},
                           {"status", status},
                           {"idm", "M1"},
                           {"id_suc", "S1"}});
  }
  // Inserts a balance row directly, without a discharge, so that a test picks its own amounts.
  // nbrejours and user are left out unless given. Returns the id of the new row.
  static qint64 litige(double montant, double paye, const Row& autres = {}) {
    Row v{{"patient", "Kabila Marie"},
          {"idpatient", "P1"},
          {"iu_hospital", "UH1"},
          {"montant", montant},
          {"paye", paye},
          {"telephone", "0990"},
          {"date_debut", "2025-03-07"},
          {"date_sortie", "2025-03-09"},
          {"status", 0},
          {"idm", "M1"},
          {"id_suc", "S1"},
          {"iu", "BS20250309120000"}};
    // insert replaces the value of a key already present, so a column given in autres wins over
    // the default above: an iu of BS2 takes the place of BS20250309120000.
    for (auto it = autres.begin(); it != autres.end(); ++it) v.insert(it.key(), it.value());
    return semis(DatabaseService::instance()).insert("litigeHopital", v);
  }
};

// The balance row holds the figures of this moment, a payment made during the visit included; the
// patient is detached, every line of the patient archived, only the file's bed freed.
TEST_F(SortieHopitalTest, LaSortieEcritLeSoldeDetacheArchiveEtLibereLeLit) {
  // The 30 exists only as a sale when the discharge starts, so the paye checked below has to come
  // from adding up the stay's sales at that moment.
  paiement(30);
  const SortieEnregistree s = sortieHopital::sortir(lit(), horloge::maintenant());
  EXPECT_TRUE(QRegularExpression("^BS20250310100000.{4}$").match(s.iu).hasMatch());
  const Row l = essaiHopital::ligne("litigeHopital", "iu = ?", {s.iu});
  EXPECT_DOUBLE_EQ(l.value("montant").toDouble(), 170);  // 3 days at 50 and the branch's bill line
  EXPECT_DOUBLE_EQ(l.value("paye").toDouble(), 30);
  EXPECT_EQ(l.value("nbrejours").toInt(), 3);
  EXPECT_EQ(l.value("date_debut").toString(), "2025-03-07");
  EXPECT_EQ(l.value("date_sortie").toString(), "2025-03-10");
  EXPECT_EQ(l.value("patient").toString(), "Kabila Marie");
  EXPECT_EQ(l.value("telephone").toString(), "0990");
  EXPECT_EQ(l.value("iu_hospital").toString(), "UH1");
  EXPECT_EQ(l.value("user").toString(), "Agent");
  EXPECT_EQ(l.value("id_user").toString(), "agent@x.cd");
  EXPECT_EQ(l.value("status").toString(), "0");

  const Row p = essaiHopital::ligne("patients", "iu = 'P1'");
  EXPECT_EQ(p.value("code_chambre").toString(), "no");
  EXPECT_EQ(p.value("code_lit").toString(), "no");
  EXPECT_EQ(p.value("iu_hospital").toString(), "no");
  EXPECT_DOUBLE_EQ(p.value("total_hospit").toDouble(), 170);
  EXPECT_DOUBLE_EQ(p.value("total_paye_hospit").toDouble(), 30);
  // Both branches are read here: the S2 lines do not count in the amount, yet they are archived
  // with the rest. The bill goes by branch, the archiving by patient.
  for (const char* table : {"soins", "facturepatient"})
    for (const Row& r : essaiHopital::lignes(table)) {
      EXPECT_EQ(r.value("archive").toInt(), 1) << table;
      EXPECT_EQ(r.value("etat").toString(), "no") << table;  // the other devices take them out too
    }

  // The freed bed loses its patient and its day count but keeps iu_hospital, so UH1 is still
  // expected on it.
  const Row libre = essaiHopital::ligne("admissionHopital", "code = 'L1'");
  EXPECT_EQ(libre.value("codepatient").toString(), "no");
  EXPECT_EQ(libre.value("nompatient").toString(), "no");
  EXPECT_EQ(libre.value("nombrejour").toInt(), 0);
  EXPECT_EQ(libre.value("iu_hospital").toString(), "UH1");
  EXPECT_EQ(essaiHopital::ligne("admissionHopital", "code = 'L5'").value("codepatient").toString(), "P1");

  // A stay paid in full still leaves its row.
  paiement(500);
  semis(DatabaseService::instance()).update("patients", {{"date_debut", "2025-03-10"}}, "iu = 'P1'");
  const SortieEnregistree paye = sortieHopital::sortir(lit(), horloge::maintenant());
  // Both discharges fall in the same second, so only the four-character tail can keep their
  // identifiers apart.
  EXPECT_NE(paye.iu, s.iu);
  EXPECT_EQ(essaiHopital::lignes("litigeHopital").size(), 2);
}

// A step that fails takes every other back with it.
TEST_F(SortieHopitalTest, UneSortieQuiEchoueNeChangeRien) {
  // RAISE(ABORT) undoes only the statement that fired the trigger and leaves the transaction open.
  // Whatever the discharge wrote before reaching the bed disappears only if the whole transaction
  // is rolled back, which is what the checks on the other tables look for.
  semis(DatabaseService::instance())
      .execute(
          "CREATE TRIGGER panne_lit BEFORE UPDATE ON admissionHopital BEGIN SELECT RAISE(ABORT, 'disque "
          "plein'); "
          "END");
  EXPECT_TRUE(essaiHopital::refus([] {
                sortieHopital::sortir(lit(), horloge::maintenant());
              }).contains("disque plein"));
  EXPECT_TRUE(essaiHopital::lignes("litigeHopital").isEmpty());
  EXPECT_EQ(essaiHopital::ligne("patients", "iu = 'P1'").value("code_chambre").toString(), "C1");
  for (const char* table : {"soins", "facturepatient"})
    for (const Row& r : essaiHopital::lignes(table)) EXPECT_EQ(r.value("archive").toInt(), 0) << table;
}

// The discharge's voucher has the stay's length, the reprint has not; a patient or row gone prints
// nothing; NULL patient texts print empty.
TEST_F(SortieHopitalTest, BonDeSortie) {
  const qint64 id = litige(150, 0, {{"nbrejours", 3}});
  const QString iu = essaiHopital::ligne("litigeHopital", "id = ?", {id}).value("iu").toString();
  // The exit date printed is the one stored in the balance, 2025-03-09, and not the clock's 10
  // March. The amounts come from the same row: 150 - 0 = 150.
  const QByteArray sortie = attendre(sortieHopital::construireBon("P1", "UH1", iu, true, FormatPdf::a4()));
  const QString t = essaiHopital::textePdf(sortie);
  for (const char* attendu :
       {"Bon de Sortie", "Clinique Espoir", "Patient (e) : Kabila Marie", "Téléphone : 0990", "Genre : Mme",
        "Date de naissance : 1990-05-04", "Date de debut : 2025-03-07", "Date de Sortie : 2025-03-09",
        "Durée : 3 jour(s)", "Total Facture : 150,00 USD", "Total payé : 0,00 USD", "Solde : 150,00 USD",
        "par Quovane"})
    EXPECT_TRUE(t.contains(QString::fromUtf8(attendu))) << attendu;
  essaiHopital::capturerPdf(sortie, "bon_sortie");
  const QString reimpression =
      essaiHopital::textePdf(attendre(sortieHopital::construireBon("P1", "UH1", iu, false, FormatPdf::a5())));
  EXPECT_FALSE(reimpression.contains("Durée"));
  EXPECT_TRUE(reimpression.contains("Solde : 150,00 USD"));

  semis(DatabaseService::instance()).execute("UPDATE patients SET genre = NULL, date_naissance = NULL");
  const std::optional<BonSortie> b = sortieHopital::lireBon("P1", "UH1", iu, false, horloge::maintenant());
  ASSERT_TRUE(b);
  EXPECT_EQ(b->genre, "");
  EXPECT_EQ(b->dateNaissance, "");
  // lireBon answers an unknown patient or an unknown balance with an empty optional, where
  // construireBon refuses with a message.
  EXPECT_FALSE(sortieHopital::lireBon("P404", "UH1", iu, false, horloge::maintenant()));
  EXPECT_FALSE(sortieHopital::lireBon("P1", "UH1", "BS0", false, horloge::maintenant()));
  // Patient P1 and the balance iu both exist; the stay UH9 alone does not match, and that is
  // enough to refuse. The wait stays inside the lambda so that an error raised while the document
  // is built reaches refus too.
  EXPECT_EQ(essaiHopital::refus(
                [&] { attendre(sortieHopital::construireBon("P1", "UH9", iu, true, FormatPdf::a4())); }),
            "Dossier du patient introuvable.");
}

// Only balances above zero in cents are listed; the total counts every live row of the branch.
TEST_F(SortieHopitalTest, SoldesOuvertsEtTotal) {
  // The balances are 300 - 30 = 270, then 100 - 120 = -20, then 0.8 against 0.7 + 0.1, which in
  // binary leaves about 1e-16 and so 0 cents. Only the first can be listed. The last two rows, one
  // with status 1 and one of branch S2, count neither in the list nor in the total.
  litige(300, 30);
  litige(100, 120, {{"patient", "Mbuyi"}, {"iu", "BS2"}});
  litige(0.8, 0.7 + 0.1, {{"patient", "Ngoy"}, {"iu", "BS3"}});
  litige(500, 0, {{"patient", "Effacé"}, {"status", "1"}});
  litige(500, 0, {{"patient", "Ailleurs"}, {"id_suc", "S2"}});
  const Rows r = sortieHopital::litigesOuverts();
  ASSERT_EQ(r.size(), 1);
  EXPECT_EQ(r[0].value("patient").toString(), "Kabila Marie");
  // The overpaid row lowers the total: 270 - 20 + 0 = 250. The tolerance absorbs the binary
  // remainder of the third row.
  EXPECT_NEAR(sortieHopital::totalLitiges(), 250, 1e-9);

  const Rows tous = essaiHopital::lignes("litigeHopital");
  // The filter works on the rows it is given and looks at neither status nor branch, hence 5 for
  // BS. It ignores case (bs3, uh1) and finds the identifier, the patient, the exit date and the
  // stay. The phone 0990 is on all five rows and still finds none; an empty text keeps them all.
  const struct {
    const char* texte;
    int n;
  } cas[] = {{"BS", 5}, {"bs3", 1}, {"kabila", 1}, {"2025-03-09", 5}, {"uh1", 5}, {"0990", 0}, {"", 5}};
  for (const auto& k : cas) EXPECT_EQ(sortieHopital::filtrerLitiges(tous, k.texte).size(), k.n) << k.texte;

  const auto detail = sortieHopital::detailLitige(r[0].value("id").toLongLong());
  ASSERT_GE(detail.size(), 3);
  EXPECT_EQ(detail[0].first, "id");
  EXPECT_EQ(detail[1].first, "date_debut");
  bool nul = false;
  // litige gave no user, so the column is NULL and must read as the word null. The flag starts
  // false, so a detail without a user entry fails too.
  for (const auto& [c, v] : detail)
    if (c == "user") nul = v == "null";
  EXPECT_TRUE(nul);
}

// A payment is the stay's sale row; the row's paid total is the stay's live payments, those taken
// during the stay included; what is no amount above zero is refused.
TEST_F(SortieHopitalTest, PaiementDUnSolde) {
  // The row says 30 paid and one live sale of 30 backs it; the sale of 99 has status 3 and must
  // stay out of the sum.
  const qint64 id = litige(300, 30);
  paiement(30);
  paiement(99, "UH1", "3");  // a basket line, never paid
  const Row l = essaiHopital::ligne("litigeHopital", "id = ?", {id});
  for (const auto& [texte, message] :
       {std::pair{QString(""), QString("Montant : montant requis.")},
        std::pair{QString("0"), QString("Montant : le montant doit dépasser zéro.")},
        std::pair{QString("-5"), QString("Montant : un montant ne peut pas être négatif.")},
        std::pair{QString("abc"), QString("Montant : « abc » n'est pas un nombre.")}})
    EXPECT_EQ(essaiHopital::refus([&] { sortieHopital::payer(l, texte); }), message) << texte.toStdString();
  EXPECT_EQ(essaiHopital::lignes("ventes").size(), 2);

  const PaiementLitige r = sortieHopital::payer(l, "10,5");
  EXPECT_EQ(r.client, "Kabila Marie");
  const Row v = essaiHopital::ligne("ventes", "facture = ?", {r.facture});
  EXPECT_EQ(v.value("produit").toString(), "Paiement Litige hospitalisation");
  EXPECT_EQ(v.value("id_produit").toString(), "UH1");
  EXPECT_EQ(v.value("id_categorie").toString(), " HOSPITALISATION");
  EXPECT_DOUBLE_EQ(v.value("pv").toDouble(), 10.5);
  EXPECT_EQ(v.value("barcode").toString(), r.facture.mid(2));
  // 30 + 10.5 = 40.5; with the sale of 99 it would be 139.5. The amount due stays at 300.
  EXPECT_DOUBLE_EQ(essaiHopital::ligne("litigeHopital", "id = ?", {id}).value("paye").toDouble(), 40.5);
  EXPECT_DOUBLE_EQ(essaiHopital::ligne("litigeHopital", "id = ?", {id}).value("montant").toDouble(), 300);
  const Row p = essaiHopital::ligne("patients", "iu = 'P1'");
  EXPECT_DOUBLE_EQ(p.value("total_paye_hospit").toDouble(), 40.5);
  EXPECT_DOUBLE_EQ(p.value("total_hospit").toDouble(), 300);

  // Paid in full, the row leaves the list.
  sortieHopital::payer(essaiHopital::ligne("litigeHopital", "id = ?", {id}), "259.5");
  EXPECT_TRUE(sortieHopital::litigesOuverts().isEmpty());
}

// What a balance's payment leaves, as stored: its sale line, the patient's hospital totals and the
// balance row's paid total, nothing else. A balance whose patient is not in the branch still takes the
// payment, on a line naming no one.
TEST_F(SortieHopitalTest, LePaiementDUnSoldeColonneParColonne) {
  using lignesStockees::rangees;
  paiement(30);
  essaiHopital::heureDesLignes(horloge::maintenant());
  // Both balances claim 30 already paid, but only UH1 has a sale of 30 behind it. The new total is
  // summed from the sales and not added to the stored figure: 30 + 10.5 = 40.5 for UH1, 10.5 alone
  // for UH2. Expected values are written as SQL literals, so texts carry their quotes and NULL
  // stays distinct from an empty text.
  const struct {
    const char* cas;
    QString patient, sejour, client, telephone, paye;
  } cas[] = {{"inscrite", "P1", "UH1", "'Kabila Marie'", "'0990'", "40.5"},
             {"hors de la succursale", "P2", "UH2", "' '", "NULL", "10.5"}};
  for (const auto& k : cas) {
    SCOPED_TRACE(k.cas);
    const qint64 id = litige(300, 30, {{"idpatient", k.patient}, {"iu_hospital", k.sejour}});
    // The images are taken again for each case, because the first payment has already changed the
    // patient and added a sale.
    const auto patients = rangees("patients");
    const lignesStockees::Rangee solde = rangees("litigeHopital", "id = " + QString::number(id)).value(0);
    const int ventes = essaiHopital::nombre("ventes");
    const PaiementLitige r =
        sortieHopital::payer(essaiHopital::ligne("litigeHopital", "id = ?", {id}), "10,5");
    EXPECT_EQ(essaiHopital::nombre("ventes"), ventes + 1);
    const auto ligne = rangees("ventes", "facture = '" + r.facture + "'");
    ASSERT_EQ(ligne.size(), 1);
    const QString iu = "'" + r.facture.mid(2) + "'";
    lignesStockees::attendre(ligne[0], "ventes",
                             {{"produit", "'Paiement Litige hospitalisation'"},
                              {"id_produit", "'" + k.sejour + "'"},
                              {"qte", "1.0"},
                              {"pa", "0.0"},
                              {"pv", "10.5"},
                              {"mois", "'03'"},
                              {"annee", "'2025'"},
                              {"id_categorie", "' HOSPITALISATION'"},
                              {"facture", "'" + r.facture + "'"},
                              {"client", k.client},
                              {"date_operation", "'2025-03-10'"},
                              {"journee", "'2025-03-10'"},
                              {"heure", "'10:00'"},
                              {"remise", "0.0"},
                              {"tva", "0.0"},
                              {"user", "'Agent'"},
                              {"status", "'0'"},
                              {"idm", "'M1'"},
                              {"id_suc", "'S1'"},
                              {"tot_pa", "0.0"},
                              {"tot_pv", "10.5"},
                              {"mode_paiement", "'Cash'"},
                              {"tel_client", k.telephone},
                              {"operation", "'Sortie'"},
                              {"id_user", "'agent@x.cd'"},
                              {"iu", iu},
                              {"barcode", iu},
                              {"nature", "'HOSPITALISATION'"},
                              {"devise", "'USD'"}});
    // Rows are compared by position, so the sizes must agree first. Only P1 may differ, and only
    // in the first case: its totals follow the balance row and etat is no again. In the second
    // case each patient row must be identical to its earlier image.
    const auto apres = rangees("patients");
    ASSERT_EQ(apres.size(), patients.size());
    for (int i = 0; i < apres.size(); ++i)
      if (k.patient == "P1" && patients[i].value("iu") == "'P1'")
        lignesStockees::attendre(apres[i], "patients",
                                 {{"total_paye_hospit", k.paye}, {"total_hospit", "300.0"}, {"etat", "'no'"}},
                                 patients[i]);
      else
        EXPECT_EQ(apres[i], patients[i]);
    lignesStockees::attendre(rangees("litigeHopital", "id = " + QString::number(id)).value(0),
                             "litigeHopital", {{"paye", k.paye}, {"montant", "300.0"}, {"etat", "'no'"}},
                             solde);
  }
}

// Cut at its last row, the balance's paid total, the payment leaves neither its line nor the totals.
TEST_F(SortieHopitalTest, UnPaiementCoupeAuSoldeNeLaisseRien) {
  auto& db = DatabaseService::instance();
  const qint64 id = litige(300, 30);
  const auto patients = lignesStockees::rangees("patients");
  const auto soldes = lignesStockees::rangees("litigeHopital");
  // The trigger fires on updates only, so the balance had no trouble being inserted above. The
  // sale line and the patient's totals are written before the failing update and can vanish only
  // if the payment is one transaction.
  semis(db).execute(
      "CREATE TRIGGER panne BEFORE UPDATE ON litigeHopital BEGIN SELECT RAISE(ABORT, 'disque plein'); END");
  EXPECT_THROW(sortieHopital::payer(essaiHopital::ligne("litigeHopital", "id = ?", {id}), "10"),
               std::exception);
  EXPECT_EQ(essaiHopital::nombre("ventes"), 0);
  EXPECT_EQ(lignesStockees::rangees("patients"), patients);
  EXPECT_EQ(lignesStockees::rangees("litigeHopital"), soldes);
}

// Deletion only moves status from 0 to 1: the row stays in the table and drops out of the open
// balances. For another role the call returns false and leaves the status alone; it does not
// throw.
TEST_F(SortieHopitalTest, SeulUnAdminSupprimeUnSolde) {
  const qint64 id = litige(300, 30);
  EXPECT_FALSE(sortieHopital::supprimer(id, "Caissier"));
  EXPECT_EQ(essaiHopital::ligne("litigeHopital", "id = ?", {id}).value("status").toString(), "0");
  EXPECT_TRUE(sortieHopital::supprimer(id, "Admin"));
  EXPECT_EQ(essaiHopital::ligne("litigeHopital", "id = ?", {id}).value("status").toString(), "1");
  EXPECT_TRUE(sortieHopital::litigesOuverts().isEmpty());
}

// Running care of the branch, rooms in text order; ended, deleted and archived lines out; a line
// never given an end date in; A4 whatever the printer hands over.
TEST_F(SortieHopitalTest, ListeDesSoinsAAdministrer) {
  auto& db = DatabaseService::instance();
  semis(db).execute("DELETE FROM soins");
  {
    // With no care to list, the document still has its title and column headings. An A5 format
    // goes in, and the page measured is 595.28 by 841.89 points, that is 210 by 297 mm.
    QSizeF page;
    const QString vide =
        essaiHopital::textePdf(attendre(sortieHopital::construireListeSoins(FormatPdf::a5())), &page);
    EXPECT_TRUE(vide.contains("Liste des soins à administrer"));
    EXPECT_TRUE(vide.contains("Posologie"));
    EXPECT_NEAR(page.width(), 595.28, 1);
    EXPECT_NEAR(page.height(), 841.89, 1);
  }
  // A treatment ending on the day itself, 10 March, is still due; the one that ended on the 9th is
  // not. The text no in fin means that no end date was given, and etat ok does not keep a line
  // out. Room 10 comes before room 9 because the characters are compared, not the numbers.
  const struct {
    const char *description, *chambre, *fin, *status, *etat;
    int archive;
    const char* suc;
  } lignes[] = {{"Aujourdhui", "9", "2025-03-10", "no", "no", 0, "S1"},
                {"Hier", "9", "2025-03-09", "no", "no", 0, "S1"},
                {"Sans fin", "10", "no", "no", "ok", 0, "S1"},
                {"Annulee", "9", "2025-03-20", "1", "no", 0, "S1"},
                {"Archivee", "9", "2025-03-20", "no", "no", 1, "S1"},
                {"Ailleurs", "9", "2025-03-20", "no", "no", 0, "S2"}};
  for (const auto& l : lignes)
    semis(db).insert("soins", {{"description", l.description},
                               {"codechambre", l.chambre},
                               {"date_fin", l.fin},
                               {"status", l.status},
                               {"etat", l.etat},
                               {"archive", l.archive},
                               {"idm", "M1"},
                               {"id_suc", l.suc},
                               {"patient", "Kabila Marie"},
                               {"heures", "08:00\n20:00"},
                               {"dosage", "1 g"},
                               {"forme_pharmac", "Comprimé"}});
  QStringList vues;
  for (const Row& r : sortieHopital::soinsAAdministrer(QDate(2025, 3, 10)))
    vues << r.value("description").toString();
  EXPECT_EQ(vues, QStringList({"Sans fin", "Aujourdhui"}));
  const QByteArray pdf = attendre(sortieHopital::construireListeSoins(FormatPdf::a4()));
  const QString t = essaiHopital::textePdf(pdf);
  EXPECT_TRUE(t.contains("Établissement: Clinique Espoir"));
  EXPECT_TRUE(t.contains("Date: 2025-03-10 10:00:00"));
  EXPECT_FALSE(t.contains("Hier"));
  essaiHopital::capturerPdf(pdf, "liste_soins");
}

// A patient leaves owing the stay's balance and what the consultations still owe: the discharge
// and its voucher give both and their sum, one figure.
TEST_F(SortieHopitalTest, LaSortieCompteLesConsultationsNonSoldees) {
  auto& db = DatabaseService::instance();
  // Only the first consultation weighs: 7.5 - 2.5 = 5. The second is settled, the third belongs to
  // S2 and the fourth has status 1.
  const struct {
    double cout, paye;
    const char* suc;
    const char* status;
  } consultations[] = {{7.5, 2.5, "S1", "0"}, {10, 10, "S1", "0"}, {9, 0, "S2", "0"}, {4, 0, "S1", "1"}};
  for (const auto& c : consultations)
    semis(db).insert("consultations", {{"id_patient", "P1"},
                                       {"cout_consultation", c.cout},
                                       {"montant_paye", c.paye},
                                       {"idm", "M1"},
                                       {"id_suc", c.suc},
                                       {"status", c.status}});
  // The stay costs 170, that is 3 days at 50 and the bill line of 20, so paying 167.5 leaves 2.5.
  paiement(167.5);
  const DuSortie du = sortieHopital::duSortie(lit(), horloge::maintenant());
  EXPECT_EQ(montants::centimes(du.sejour.solde), 250);
  EXPECT_EQ(montants::centimes(du.consultations), 500);
  EXPECT_EQ(montants::centimes(du.total), 750);
  const SortieEnregistree s = sortieHopital::sortir(lit(), horloge::maintenant());
  // The discharge has already set the patient's own stay to no, so the voucher depends on the UH1
  // and s.iu passed in, and it must still find the consultation debt.
  const QString t = essaiHopital::textePdf(
      attendre(sortieHopital::construireBon("P1", "UH1", s.iu, true, FormatPdf::a4())));
  for (const char* attendu :
       {"Solde : 2,50 USD", "Consultations non soldées : 5,00 USD", "Reste à payer : 7,50 USD"})
    EXPECT_TRUE(t.contains(QString::fromUtf8(attendu))) << attendu << "\n" << t.toStdString();
}
