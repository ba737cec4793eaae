/*
 * Checks how a pupil's fee scale is discounted, merged, encoded, filtered and stored. The first
 * tests call static functions of InscriptionEcoleService on values held in memory. The
 * BaremesFiges tests enrol pupils in the local tables, then read back the frais_detail text of the
 * enrolment and, for discounts, tot_frais of the pupil, which has to follow the current year. The
 * etat column is the witness of a write: a test sets it to "ok" and looks whether it has gone back
 * to "no".
 */
#include <gtest/gtest.h>

#include "ecole_support.h"
#include "secteurs/ecole/inscription_ecole_service.h"
#include "support/fixtures.h"
#include "support/semis_essai.h"
#include "sync/auto_sync_service.h"

using IES = InscriptionEcoleService;

// The value is clamped, so the net stays between 0 and the full amount: 150 % of 100 gives 0, and
// -10 % gives 100, not 110. A type that is empty or unknown leaves the amount whole, and "gratuit"
// gives 0 whatever the value.
TEST(BaremeRemises, MontantNet) {
  struct Cas {
    const char* type;
    double plein, valeur, attendu;
  };
  // 0.125 is exact in binary, so it is a true tie and goes up to 0.13. 1.005 and 2.675 are stored
  // slightly below what is written and go down to 1.00 and 2.67, while 0.115 is stored slightly
  // above and goes up to 0.12.
  const QList<Cas> cas{
      {"pct", 100, 150, 0},
      {"pct", 100, -10, 100},
      {"pct", 100, 33.333, 66.67},
      {"montant", 50, 80, 0},
      {"montant", 50, 12.5, 37.5},
      {"gratuit", 120, 35, 0},
      {"", 80, 10, 80},
      {"autre", 80, 10, 80},
      // Rounded on the exact binary value, exact ties up.
      {"", 0.125, 0, 0.13},
      {"", 1.005, 0, 1.00},
      {"", 2.675, 0, 2.67},
      {"", 0.115, 0, 0.12},
      {"", 1234.565, 0, 1234.57},
      {"montant", 10, 10.004, 0},
  };
  // The comparison has no tolerance: the function must return the very double that the two-decimal
  // literal denotes.
  for (const Cas& c : cas)
    EXPECT_EQ(IES::netApresRemise(c.type, c.plein, c.valeur), c.attendu)
        << c.type << " " << c.plein << " " << c.valeur;
}

// A percentage is shown with no needless decimals (10, 12.5), an amount with a comma, two decimals
// and a no-break space before the currency. A row without a known type gives an empty label.
TEST(BaremeRemises, Libelles) {
  const QList<std::pair<Row, QString>> cas{
      {{{"remise_type", "pct"}, {"remise_val", 10}}, "Bourse 10 %"},
      {{{"remise_type", "pct"}, {"remise_val", 12.5}}, "Bourse 12.5 %"},
      {{{"remise_type", "montant"}, {"remise_val", 5}, {"devise", "USD"}}, "Réduction 5,00\u00a0USD"},
      {{{"remise_type", "gratuit"}, {"remise_val", 0}}, "Gratuité"},
      {{{"remise_type", ""}}, ""},
      {{{"remise_type", "inconnu"}}, ""},
      {{}, ""},
  };
  for (const auto& [ligne, attendu] : cas) EXPECT_EQ(IES::libelleRemise(ligne), attendu);
}

TEST(BaremeRegles, FraisConcernantUnEleve) {
  const Row deuxClasses{{"code", "LAB"}, {"portee_classes", "C5, C6"}};
  // Padding and capitals in public_cible must not matter: " Nouveaux " has to act like "nouveaux".
  const Row nouveaux{{"code", "ACC"}, {"public_cible", " Nouveaux "}};
  const Row anciens{{"code", "REI"}, {"public_cible", "anciens"}};
  const Row parNom{{"code", "SORT"}, {"portee_classes", "6e Scientifique"}};
  // Splits into blank parts only, which counts as no restriction: the fee applies even in strict
  // mode.
  const Row virgules{{"code", "X"}, {"portee_classes", " , ,"}};
  struct Cas {
    Row frais;
    // Other names of the pupil's class. With "6e Scientifique" among them, a scope written by name
    // matches a pupil of class C6.
    QSet<QString> alias;
    QString classe;
    // strict settles the unknown class: with an empty class, a fee limited to C5 and C6 applies
    // when strict is false and is refused when it is true.
    bool nouveau, strict, attendu;
  };
  const QList<Cas> cas{
      {deuxClasses, {}, "C6", false, false, true},
      {deuxClasses, {}, "C4", false, false, false},
      {deuxClasses, {}, "", false, false, true},
      {deuxClasses, {}, "no", false, true, false},
      {deuxClasses, {}, "", false, true, false},
      {nouveaux, {}, "C6", false, false, false},
      {nouveaux, {}, "C6", true, false, true},
      {anciens, {}, "C6", true, false, false},
      {parNom, {"C6", "6e Scientifique"}, "C6", false, true, true},
      {virgules, {}, "C6", false, true, true},
  };
  int i = 0;
  for (const Cas& c : cas)
    EXPECT_EQ(IES::fraisConcerne(c.frais, c.alias, c.classe, c.nouveau, c.strict), c.attendu) << i++;
}

TEST(BaremeRegles, FusionEtOrdreDesCles) {
  // Code A comes twice: the merged line keeps the first position but takes the last amount, hence
  // "A=3" at the head of both results.
  const Rows stockees{
      {{"code", "A"}, {"montant", 1}}, {{"code", "B"}, {"montant", 2}}, {{"code", "A"}, {"montant", 3}}};
  const Rows ajoutees{
      {{"code", "B"}, {"montant", 20}}, {{"code", ""}, {"montant", 9}}, {{"code", "C"}, {"montant", 4}}};
  const auto montants = [](const Rows& l) {
    QStringList s;
    for (const Row& r : l) s << r.value("code").toString() + "=" + r.value("montant").toString();
    return s.join(',');
  };
  // The flag decides who wins on a shared code: false keeps the stored B=2, true takes the added
  // B=20. New codes go to the end, and the added line with an empty code is dropped.
  EXPECT_EQ(montants(IES::fusionnerBareme(stockees, ajoutees, false)), "A=3,B=2,C=4");
  EXPECT_EQ(montants(IES::fusionnerBareme(stockees, ajoutees, true)), "A=3,B=20,C=4");

  const Rows lignes{{{"motif", "Orphelin"},
                     {"remise_val", 50},
                     {"remise_type", "pct"},
                     {"plein", 200.0},
                     {"devise", "USD"},
                     {"montant", 100.0},
                     {"libelle", "Frais scolaire"},
                     {"code", "FRSC"}},
                    {{"code", "UNIF"}, {"montant", "15,5"}}};
  // The key order is the encoder's own, whatever order the rows were given in. Numbers are
  // normalised too (50 becomes 50.0, "15,5" becomes 15.5), a missing label or currency is written
  // as an empty string, and the discount keys appear just on the line that has a discount. Other
  // tests compare stored scales as text, so a change of order or number format breaks them.
  EXPECT_EQ(IES::encoderBareme(lignes),
            R"([{"code":"FRSC","libelle":"Frais scolaire","montant":100.0,"devise":"USD","plein":200.0,)"
            R"("remise_type":"pct","remise_val":50.0,"motif":"Orphelin"},)"
            R"({"code":"UNIF","libelle":"","montant":15.5,"devise":""}])");
  EXPECT_EQ(IES::decoderBareme(IES::encoderBareme(lignes)).size(), 2);
  // Text that cannot be read gives an empty scale, not an error. That covers valid JSON of the
  // wrong shape: an object at the root, or an array whose elements are not objects.
  for (const char* illisible : {"", "no", "{", "{\"code\":1}", "[1,\"x\"]"})
    EXPECT_TRUE(IES::decoderBareme(illisible).isEmpty()) << illisible;
}

TEST(BaremeRegles, LignesAMontrer) {
  const Rows bareme{
      {{"code", "FRSC"}}, {{"code", "OLD"}}, {{"code", "PAYE"}}, {{"code", "LAB"}}, {{"code", ""}}};
  // LAB is limited to C9 and the calls below ask for C5, so it is missing from both results, as is
  // the line with an empty code. FRSC stays although it is neither in this catalogue nor paid.
  const Rows catalogue{{{"code", "LAB"}, {"portee_classes", "C9"}}};
  const auto codes = [](const Rows& l) {
    QStringList s;
    for (const Row& r : l) s << r.value("code").toString();
    return s;
  };
  const QMap<QString, double> payes{{"PAYE", 5}};
  // A fee gone from the catalogue stays shown when something was paid on it, hidden otherwise in the fee
  // screens.
  EXPECT_EQ(codes(IES::filtrerBaremeAffichage(bareme, {}, "C5", catalogue, false, payes, true)),
            (QStringList{"FRSC", "PAYE"}));
  // With the last flag false, OLD stays as well, though nothing was paid on it.
  EXPECT_EQ(codes(IES::filtrerBaremeAffichage(bareme, {}, "C5", catalogue, false, payes, false)),
            (QStringList{"FRSC", "OLD", "PAYE"}));
}

// Scales frozen on the device's enrolments.
class BaremesFiges : public TestEcole {
 protected:
  // tot_frais starts at 200, the FRSC amount of kBareme, so a later difference shows that a
  // discount reached the pupil.
  void SetUp() override {
    TestEcole::SetUp();
    semerLocal("classes", {{"code", "C6"}, {"nom", "6e Scientifique"}});
    semerLocal("apprenants", {{"code", "M1"}, {"nom", "Mbala"}, {"tot_frais", 200.0}});
  }
  // A null bareme leaves fraisDetail unset, so the enrolment carries no scale. The test is on
  // null, not on empty: an empty string that is not null would still be passed on.
  void inscrire(const QString& annee, const QString& matricule, const QString& bareme,
                const QString& classe = "C6") {
    IES::Champs c;
    c.classe = classe;
    if (!bareme.isNull()) c.fraisDetail = bareme;
    attendre(ins.upsertInscription(annee, matricule, "saisie", c));
  }
  // When no live row matches, value(0) gives an empty Row, so fields read as empty text instead of
  // the helper failing.
  Row inscription(const QString& annee, const QString& matricule = "M1") {
    return lignesLocales(
               "SELECT * FROM inscriptions_ecole WHERE annee_scolaire=? AND matricule=? AND status='0'",
               {annee, matricule})
        .value(0);
  }
  double totFrais() {
    return lignesLocales("SELECT tot_frais FROM apprenants WHERE code='M1'")
        .value(0)
        .value("tot_frais")
        .toDouble();
  }
  // Both tables are marked, so that an etat of "no" seen afterwards can come only from a later
  // write.
  static void marquerEnvoye() {
    semis(DatabaseService::instance()).rawUpdate("UPDATE inscriptions_ecole SET etat='ok'");
    DatabaseService::instance().rawUpdate("UPDATE apprenants SET etat='ok'");
  }
  // Spelled exactly as encoderBareme writes it, key order and "200.0" included, because the tests
  // compare it with the stored text.
  const QString kBareme = R"([{"code":"FRSC","libelle":"Frais scolaire","montant":200.0,"devise":"USD"},)"
                          R"({"code":"UNIF","libelle":"Uniforme","montant":30.0,"devise":"USD"}])";
  IES ins;
};

TEST_F(BaremesFiges, RemisesSurUneLigne) {
  inscrire("2026-2027", "M1", kBareme);
  // Taken before the discount, so that the increase checked below belongs to that call.
  const int passes = AutoSyncService::instance().passesLancees();
  auto l = attendre(
      ins.appliquerRemiseLigne("2026-2027", {}, "FRSC", "M1", "Orphelin", 50, QStringLiteral("pct")));
  ASSERT_TRUE(l.has_value());
  EXPECT_DOUBLE_EQ(IES::netDansBareme(*l, "FRSC").value(), 100);
  // tot_frais follows the FRSC net alone: 100, not 130 with the uniform added.
  EXPECT_DOUBLE_EQ(totFrais(), 100);
  EXPECT_EQ(lignesLocales("SELECT etat FROM apprenants WHERE code='M1'").value(0).value("etat").toString(),
            "no");
  EXPECT_GT(AutoSyncService::instance().passesLancees(), passes);  // an immediate pass asked for
  // A second discount starts from the full amount.
  l = attendre(
      ins.appliquerRemiseLigne("2026-2027", {}, "FRSC", "M1", "Bourse", 25, QStringLiteral("montant")));
  // 200 - 25 = 175; starting from the discounted 100 would give 75.
  EXPECT_DOUBLE_EQ(IES::netDansBareme(*l, "FRSC").value(), 175);
  EXPECT_EQ(inscription("2026-2027").value("frais_detail").toString(),
            R"([{"code":"FRSC","libelle":"Frais scolaire","montant":175.0,"devise":"USD","plein":200.0,)"
            R"("remise_type":"montant","remise_val":25.0,"motif":"Bourse"},)"
            R"({"code":"UNIF","libelle":"Uniforme","montant":30.0,"devise":"USD"}])");
  // Cleared: the full amount back, the discount keys gone.
  l = attendre(ins.appliquerRemiseLigne("2026-2027", {}, "FRSC", "M1", "", 0, std::nullopt));
  // The text must be identical to the one first stored, which also proves that plein, remise_type,
  // remise_val and motif are gone.
  EXPECT_EQ(inscription("2026-2027").value("frais_detail").toString(), kBareme);
  EXPECT_DOUBLE_EQ(totFrais(), 200);
  // Clearing a line that never had one still writes the scale.
  marquerEnvoye();
  l = attendre(ins.appliquerRemiseLigne("2026-2027", {}, "UNIF", "M1", "", 0, QString()));
  ASSERT_TRUE(l.has_value());
  EXPECT_EQ(inscription("2026-2027").value("frais_detail").toString(), kBareme);
  EXPECT_EQ(inscription("2026-2027").value("etat").toString(), "no");

  // Nothing written without an enrolment or without that fee.
  EXPECT_FALSE(
      attendre(ins.appliquerRemiseLigne("2026-2027", {}, "ASSU", "M1", "", 10, QStringLiteral("pct"))));
  EXPECT_FALSE(
      attendre(ins.appliquerRemiseLigne("2020-2021", {}, "FRSC", "M1", "", 10, QStringLiteral("pct"))));
}

TEST_F(BaremesFiges, RemiseSurUneAnneePasseeLaisseLeFraisCourant) {
  inscrire("2025-2026", "M1", QString());  // no stored scale: the lines shown are used
  // With nothing stored for that year, these lines become the base of the discount and are then
  // written to the enrolment.
  const Rows affichees{
      {{"code", "FRSC"}, {"libelle", "Frais scolaire"}, {"montant", 180.0}, {"devise", "USD"}}};
  const auto l = attendre(
      ins.appliquerRemiseLigne("2025-2026", affichees, "FRSC", "M1", "", 0, QStringLiteral("gratuit")));
  ASSERT_TRUE(l.has_value());
  EXPECT_DOUBLE_EQ(IES::netDansBareme(*l, "FRSC").value(), 0);
  // Read again from the database, since the returned list alone would not prove that the scale was
  // stored.
  EXPECT_DOUBLE_EQ(IES::netDansBareme(
                       IES::decoderBareme(inscription("2025-2026").value("frais_detail").toString()), "FRSC")
                       .value(),
                   0);
  EXPECT_EQ(inscription("2025-2026").value("source").toString(), "saisie");
  // The pupil's total belongs to the current year, so a fee made free in 2025-2026 leaves it at
  // 200.
  EXPECT_DOUBLE_EQ(totFrais(), 200);
}

TEST_F(BaremesFiges, BaremeDeLAnneeGranditSansChangerLeFige) {
  inscrire("2026-2027", "M1", kBareme);
  inscrire("2025-2026", "M1", kBareme);
  marquerEnvoye();
  // UNIF now costs 45 against 30 in the frozen scale, LAB names the class instead of giving its
  // code, and ACC is meant for new pupils, so it must not be added for M1, who already has a
  // 2025-2026 enrolment.
  const Rows catalogue{{{"code", "UNIF"}, {"nom", "Uniforme"}, {"montant", 45.0}, {"devise", "USD"}},
                       {{"code", "LAB"},
                        {"nom", "Laboratoire"},
                        {"montant", "12,5"},
                        {"devise", "USD"},
                        {"portee_classes", "C5, 6e Scientifique"}},
                       {{"code", "ACC"}, {"nom", "Accueil"}, {"montant", 5.0}, {"public_cible", "nouveaux"}}};
  // A past year is read as frozen and never written.
  EXPECT_EQ(attendre(ins.baremeAnnee("2025-2026", catalogue, "M1", 250)).size(), 2);
  EXPECT_EQ(inscription("2025-2026").value("etat").toString(), "ok");
  // The current year gains the laboratory (by the class's name), keeps the frozen uniform.
  const Rows l = attendre(ins.baremeAnnee("2026-2027", catalogue, "M1", 250));
  ASSERT_EQ(l.size(), 3);
  EXPECT_EQ(l.at(2).value("code").toString(), "LAB");
  EXPECT_DOUBLE_EQ(IES::netDansBareme(l, "UNIF").value(), 30);
  // The 250 passed to the call does not replace the frozen 200.
  EXPECT_DOUBLE_EQ(IES::netDansBareme(l, "FRSC").value(), 200);
  EXPECT_EQ(inscription("2026-2027").value("etat").toString(), "no");
  EXPECT_DOUBLE_EQ(
      IES::netDansBareme(IES::decoderBareme(inscription("2026-2027").value("frais_detail").toString()), "LAB")
          .value(),
      12.5);
  // Unchanged catalogue: no write.
  marquerEnvoye();
  EXPECT_EQ(attendre(ins.baremeAnnee("2026-2027", catalogue, "M1", 250)).size(), 3);
  EXPECT_EQ(inscription("2026-2027").value("etat").toString(), "ok");
  // Without a catalogue the stored scale comes back.
  EXPECT_EQ(attendre(ins.baremeAnnee("2026-2027", std::nullopt, "M1", 250)).size(), 3);
}

TEST_F(BaremesFiges, ApplicationEnMasseSansEcraser) {
  inscrire("2026-2027", "M1", kBareme);
  inscrire("2026-2027", "M2", QString());
  inscrire("2026-2027", "M3", "no", "C5");
  inscrire("2025-2026", "M4", QString());
  const Rows lignes{{{"code", "FRSC"}, {"libelle", "Frais scolaire"}, {"montant", 300.0}, {"devise", "USD"}}};
  // An empty year matches nothing; it does not mean every year.
  EXPECT_EQ(attendre(ins.appliquerBareme("", "", false, lignes)), 0);
  // M1 is in C6 too but already has a scale, so it is passed over and not counted.
  EXPECT_EQ(attendre(ins.appliquerBareme("2026-2027", "C6", false, lignes)), 1);  // M2
  // An empty class means the whole year. M1 and M2 have a scale by now, and the "no" stored for M3
  // counts as none.
  EXPECT_EQ(attendre(ins.appliquerBareme("2026-2027", "", false, lignes)), 1);    // M3
  EXPECT_EQ(inscription("2026-2027", "M1").value("frais_detail").toString(), kBareme);
  EXPECT_EQ(inscription("2026-2027", "M3").value("frais_detail").toString(), IES::encoderBareme(lignes));
  // Overwriting reaches M1, M2 and M3; M4 belongs to another year and stays empty.
  EXPECT_EQ(attendre(ins.appliquerBareme("2026-2027", "", true, lignes)), 3);
  EXPECT_TRUE(inscription("2025-2026", "M4").value("frais_detail").toString().isEmpty());
}

TEST_F(BaremesFiges, ApplicationEnLigneRenvoieTouches) {
  enLigne(true);
  IES enLigneIns;
  IES::Champs c;
  c.classe = "C6";
  attendre(enLigneIns.upsertInscription("2026-2027", "M1", "saisie", c));
  attendre(enLigneIns.upsertInscription("2026-2027", "M2", "saisie", c));
  const Rows lignes{{{"code", "FRSC"}, {"montant", 10.0}}};
  EXPECT_EQ(attendre(enLigneIns.appliquerBareme("2026-2027", "C6", false, lignes)), 2);
  // The first call gave both pupils a scale, so the same call without overwriting now touches
  // nobody.
  EXPECT_EQ(attendre(enLigneIns.appliquerBareme("2026-2027", "C6", false, lignes)), 0);
  const auto req = serveurEssai().requetesRecues(EcoleDataService::kEndpoint).last();
  EXPECT_EQ(req.champ("ecraser"), "0");
  EXPECT_EQ(req.champ("frais_detail"), IES::encoderBareme(lignes));
  // A reply that reports success but whose touches is not a number counts as 0 instead of failing.
  ComportementEssai sans;
  sans.statut = 200;
  sans.corps = R"({"status":"success","touches":"beaucoup"})";
  serveurEssai().setComportement(EcoleDataService::kEndpoint, sans);
  EXPECT_EQ(attendre(enLigneIns.appliquerBareme("2026-2027", "", true, lignes)), 0);
}

// 55 % off 200 leaves 90, which the repair copies into tot_frais. The pupil's etat stays "ok", so
// the correction is not marked for sending.
TEST_F(BaremesFiges, ReparationDuFraisNetUneSeuleFois) {
  inscrire(
      "2026-2027", "M1",
      R"([{"code":"FRSC","libelle":"Frais scolaire","montant":90.0,"devise":"USD","plein":200.0,"remise_type":"pct","remise_val":55.0,"motif":"x"}])");
  marquerEnvoye();
  attendre(ins.backfillTotFraisNet());
  EXPECT_DOUBLE_EQ(totFrais(), 90);
  EXPECT_EQ(lignesLocales("SELECT etat FROM apprenants WHERE code='M1'").value(0).value("etat").toString(),
            "ok");
  EXPECT_TRUE(PreferencesStore::instance().getBool("backfill_totfrais_net_v1").value_or(false));
  // Put back to 200 by hand: a second run that did any work would bring it down to 90 again.
  DatabaseService::instance().rawUpdate("UPDATE apprenants SET tot_frais=200");
  attendre(ins.backfillTotFraisNet());
  EXPECT_DOUBLE_EQ(totFrais(), 200);  // ran once
}
