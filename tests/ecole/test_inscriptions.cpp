/*
 * Runs the enrolment service through the same assertions in both storage modes, the test parameter
 * choosing between the device's table and the school endpoint's. A test acts through the service's
 * coroutines, with attendre waiting for the result, then checks what the service returns or what
 * the tables hold. lignes reads the tables without going through the service, which is how deleted
 * rows can be counted. The two tests at the end run outside the parameterised fixture: one forces
 * online mode to provoke a server error, the other looks at the sending marks of the local table.
 */
#include <gtest/gtest.h>

#include <QRegularExpression>

#include "ecole_support.h"
#include "secteurs/ecole/inscription_ecole_service.h"
#include "support/fixtures.h"
#include "support/semis_essai.h"

// Enrolments in both storage modes: the device's table, or the school endpoint's.
class Inscriptions : public TestEcole, public ::testing::WithParamInterface<bool> {
 protected:
  // The mode is chosen before the years are seeded. Both years carry a name and a code because a
  // pupil's entry year may be written either way.
  void SetUp() override {
    TestEcole::SetUp();
    enLigne(GetParam());
    semer("anneescolaire", {{"nom", "2026-2027"}, {"code", "A27"}});
    semer("anneescolaire", {{"nom", "2025-2026"}, {"code", "A26"}});
  }
  // Every row of the pupil, deleted ones too, oldest first.
  Rows lignes(const QString& matricule) {
    // Both tables share the matricule and id columns, so one query text serves both modes and just
    // the table name changes.
    const QString sql = QStringLiteral("SELECT * FROM %1 WHERE matricule=? ORDER BY id");
    return GetParam() ? lignesServeur(sql.arg("ecole_inscriptions"), {matricule})
                      : lignesLocales(sql.arg("inscriptions_ecole"), {matricule});
  }
  // A pupil as the entry form would give it. The total is text with a decimal comma, "150,5",
  // which must come out as 150.5. The default entry year, 2024-2025, differs from the current one,
  // so the enrolment counts as a "reinscription" unless a test passes another year.
  static Row eleve(const QString& code, const QString& entree = "2024-2025") {
    return {{"code", code},         {"nom", "Mbala"},   {"postnom", ""},
            {"prenom", "Ruth"},     {"sexe", "F"},      {"classe", "C5"},
            {"section", "SCI"},     {"optiona", "BIO"}, {"annee_entree", entree},
            {"tot_frais", "150,5"}, {"paye", 20}};
  }
  // The shape passageClasse and annulerPassage take: the key is matricule and the name is already
  // joined, unlike eleve with its code and separate name fields. C5 is the class being left.
  static Row passage(const QString& matricule) {
    return {{"matricule", matricule},
            {"nom_complet", "Mbala Ruth"},
            {"sexe", "F"},
            {"classe", "C5"},
            {"section", "SCI"},
            {"optiona", "BIO"}};
  }
  InscriptionEcoleService ins;
};

// The generator replaces the numeric suffixes, so a failure shows in its test name whether it came
// from Local or EnLigne.
INSTANTIATE_TEST_SUITE_P(Modes, Inscriptions, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "EnLigne" : "Local"; });

TEST_P(Inscriptions, UneInscriptionCouranteParEleve) {
  // Called twice on purpose: the second call must find the first row and leave a single one for
  // the pupil and year.
  attendre(ins.assurerInscriptionCourante(eleve("M1")));
  attendre(ins.assurerInscriptionCourante(eleve("M1")));
  const Rows l = lignes("M1");
  ASSERT_EQ(l.size(), 1);
  const Row& r = l.first();
  EXPECT_EQ(r.value("annee_scolaire").toString(), "2026-2027");
  EXPECT_EQ(r.value("nom_complet").toString(), "Mbala Ruth");
  EXPECT_EQ(r.value("statut").toString(), "inscrit");
  EXPECT_EQ(r.value("type_inscription").toString(), "reinscription");
  EXPECT_EQ(r.value("source").toString(), "saisie");
  EXPECT_EQ(r.value("user").toString(), "Directrice");
  EXPECT_DOUBLE_EQ(r.value("frais_total").toDouble(), 150.5);
  EXPECT_DOUBLE_EQ(r.value("montant_paye").toDouble(), 20);
  EXPECT_EQ(r.value("date_inscription").toString(), "2026-12-17");
  // The iu is "INS", twelve digits, then four capitals or digits, 19 characters in all. The
  // anchors make any extra character fail.
  EXPECT_TRUE(QRegularExpression("^INS\\d{12}[A-Z0-9]{4}$").match(r.value("iu").toString()).hasMatch())
      << r.value("iu").toString().toStdString();

  // "nouveau" by the year's name or its code.
  attendre(ins.assurerInscriptionCourante(eleve("M2", "A27")));
  attendre(ins.assurerInscriptionCourante(eleve("M3", "2026-2027")));
  EXPECT_EQ(lignes("M2").value(0).value("type_inscription").toString(), "nouveau");
  EXPECT_EQ(lignes("M3").value(0).value("type_inscription").toString(), "nouveau");
  // Written in the same instant of the clock, each gets its own iu.
  EXPECT_NE(lignes("M2").value(0).value("iu"), lignes("M3").value(0).value("iu"));

  // No current year, or the literal placeholder: nothing.
  for (const char* annee : {"", "annee"}) {
    PreferencesStore::instance().setString("annee", annee);
    // A new service is built after the preference changes, so the result does not hinge on whether
    // the year is read at construction or at the call.
    InscriptionEcoleService autre;
    attendre(autre.assurerInscriptionCourante(eleve("M4")));
    EXPECT_TRUE(lignes("M4").isEmpty()) << annee;
  }
  // A missing year or matricule gives back an empty string and raises no error, so a caller has to
  // test the returned value.
  EXPECT_EQ(attendre(ins.upsertInscription("", "M5", "saisie")), "");
  EXPECT_EQ(attendre(ins.upsertInscription("2026-2027", "", "saisie")), "");
}

TEST_P(Inscriptions, PaiementSurUneLignePromue) {
  // The arrival year comes before the departure year in the arguments. The pupil has no row yet,
  // so the passage itself creates the departure row, with source "passage". The result is the
  // number of pupils handled.
  EXPECT_EQ(attendre(ins.passageClasse("2026-2027", "2025-2026", "C6", {passage("M1")}, {}, "", "", "promu")),
            1);
  // Recording a payment on a promoted row must change the amount alone: status "promu", class C5
  // and source stay as the passage left them.
  attendre(ins.majMontantPaye("2025-2026", "M1", 300));
  const auto depart = attendre(ins.getInscription("2025-2026", "M1"));
  ASSERT_TRUE(depart.has_value());
  EXPECT_EQ(depart->value("statut").toString(), "promu");
  EXPECT_EQ(depart->value("classe").toString(), "C5");
  EXPECT_EQ(depart->value("source").toString(), "passage");
  EXPECT_DOUBLE_EQ(depart->value("montant_paye").toDouble(), 300);
  // A pupil without a row for that year gets one.
  attendre(ins.majMontantPaye("2026-2027", "M9", 12.5));
  const auto nouvelle = attendre(ins.getInscription("2026-2027", "M9"));
  ASSERT_TRUE(nouvelle.has_value());
  EXPECT_EQ(nouvelle->value("statut").toString(), "inscrit");
  EXPECT_EQ(nouvelle->value("type_inscription").toString(), "reinscription");
  EXPECT_EQ(nouvelle->value("source").toString(), "paiement");
}

TEST_P(Inscriptions, LesQuatreDecisions) {
  struct Cas {
    const char* decision;
    const char* classeArrivee;  // expected; "" = no arrival row
  };
  // C6 is requested in all four cases, but just "promu" uses it. "redoublant" gets a row in the
  // new year with the old class C5, while the last two decisions close the old year without
  // opening a new one.
  const QList<Cas> cas{{"promu", "C6"}, {"redoublant", "C5"}, {"parti", ""}, {"diplome", ""}};
  int n = 0;
  for (const Cas& c : cas) {
    // A separate matricule for each decision, P1 to P4, keeps the rows of one case out of the
    // next.
    const QString m = QStringLiteral("P%1").arg(++n);
    // The second row has no matricule and must be skipped without stopping the batch, so the count
    // stays at 1.
    EXPECT_EQ(
        attendre(ins.passageClasse("2026-2027", "2025-2026", "C6", {passage(m), Row{{"nom_complet", "Sans"}}},
                                   {}, "LAT", "", c.decision)),
        1)
        << c.decision;
    const auto depart = attendre(ins.getInscription("2025-2026", m));
    ASSERT_TRUE(depart.has_value());
    EXPECT_EQ(depart->value("statut").toString(), c.decision);
    const auto arrivee = attendre(ins.getInscription("2026-2027", m));
    // Compares the presence of a row with the first character of the expected class: an empty
    // string starts with the terminator, which means no arrival is expected.
    EXPECT_EQ(arrivee.has_value(), *c.classeArrivee != 0) << c.decision;
    if (!arrivee) continue;
    EXPECT_EQ(arrivee->value("classe").toString(), c.classeArrivee);
    // The option given to the passage, LAT, replaces the pupil's BIO, while the section, for which
    // nothing was given, stays SCI.
    EXPECT_EQ(arrivee->value("optiona").toString(), "LAT");
    EXPECT_EQ(arrivee->value("section").toString(), "SCI");
    EXPECT_EQ(arrivee->value("statut").toString(), "inscrit");
    EXPECT_EQ(arrivee->value("type_inscription").toString(), "reinscription");
  }
}

TEST_P(Inscriptions, AnnulationPuisNouvellePromotion) {
  attendre(ins.passageClasse("2026-2027", "2025-2026", "C6", {passage("M1")}, {}, "", "", "promu"));
  // Kept to prove later that the second promotion did not bring this row back to life.
  const QString premierIu = attendre(ins.getInscription("2026-2027", "M1"))->value("iu").toString();
  // Cancelling hides the arrival row and puts the departure row back to "inscrit". The pupil's
  // history then shows one entry, since it leaves deleted rows out.
  EXPECT_EQ(attendre(ins.annulerPassage("2026-2027", "2025-2026", {passage("M1")})), 1);
  EXPECT_FALSE(attendre(ins.getInscription("2026-2027", "M1")).has_value());
  EXPECT_EQ(attendre(ins.getParcours("M1")).size(), 1);
  EXPECT_EQ(attendre(ins.getInscription("2025-2026", "M1"))->value("statut").toString(), "inscrit");

  // Moves the clock so that the second passage is not written at the same instant as the first.
  horloge::avancer(1);
  attendre(ins.passageClasse("2026-2027", "2025-2026", "C6", {passage("M1")}, {}, "", "", "promu"));
  // The three rows are the departure row, reused by both passages, the cancelled arrival and the
  // new arrival.
  const Rows toutes = lignes("M1");
  ASSERT_EQ(toutes.size(), 3);  // the deleted row stays deleted, a new one is made
  int supprimees = 0;
  for (const Row& r : toutes)
    if (r.value("status").toString() == "1") {
      ++supprimees;
      EXPECT_EQ(r.value("iu").toString(), premierIu);
    }
  EXPECT_EQ(supprimees, 1);
  const QString nouvelIu = attendre(ins.getInscription("2026-2027", "M1"))->value("iu").toString();
  EXPECT_NE(nouvelIu, premierIu);
  EXPECT_FALSE(nouvelIu.isEmpty());
}

// Fee lines merge by code. REI exists at 10 and is replaced by 25 in its own place, not added up
// to 35. ASSU is unknown and goes to the end, and FRSC and UNIF are untouched.
TEST_P(Inscriptions, FraisDeReinscriptionFusionnes) {
  InscriptionEcoleService::Champs c;
  c.fraisDetail = R"([{"code":"FRSC","libelle":"Frais scolaire","montant":100.0,"devise":"USD"},)"
                  R"({"code":"REI","libelle":"Réinscription","montant":10.0,"devise":"USD"},)"
                  R"({"code":"UNIF","libelle":"Uniforme","montant":15.0,"devise":"USD"}])";
  attendre(ins.upsertInscription("2026-2027", "M1", "saisie", c));
  const Rows lignesFrais{
      {{"code", "REI"}, {"libelle", "Réinscription"}, {"montant", 25.0}, {"devise", "USD"}},
      {{"code", "ASSU"}, {"libelle", "Assurance"}, {"montant", 5.0}, {"devise", "USD"}}};
  attendre(ins.passageClasse("2026-2027", "2025-2026", "C6", {passage("M1")}, lignesFrais, "", "", "promu"));
  const auto arrivee = attendre(ins.getInscription("2026-2027", "M1"));
  ASSERT_TRUE(arrivee.has_value());
  // Compared as text, so the order of the lines, the order of the keys and the "100.0" form of
  // whole amounts are part of what is checked, in both modes.
  EXPECT_EQ(arrivee->value("frais_detail").toString(),
            R"([{"code":"FRSC","libelle":"Frais scolaire","montant":100.0,"devise":"USD"},)"
            R"({"code":"REI","libelle":"Réinscription","montant":25.0,"devise":"USD"},)"
            R"({"code":"UNIF","libelle":"Uniforme","montant":15.0,"devise":"USD"},)"
            R"({"code":"ASSU","libelle":"Assurance","montant":5.0,"devise":"USD"}])");
  EXPECT_EQ(arrivee->value("source").toString(), "saisie");  // an existing source is kept
}

TEST_F(TestEcole, MajMontantPayeDitSonEchec) {
  enLigne(true);
  ComportementEssai panne;
  panne.statut = 500;
  // Makes the endpoint answer 500. Both writes must throw, because a quiet return would let the
  // caller believe the payment was stored.
  serveurEssai().setComportement("/meruva/mob/api_ecole_mobile.php", panne);
  InscriptionEcoleService ins;
  EXPECT_THROW(attendre(ins.majMontantPaye("2026-2027", "M1", 10)), ErreurMeruva);
  EXPECT_THROW(attendre(ins.upsertInscription("2026-2027", "M1", "saisie")), ErreurMeruva);
}

TEST_F(TestEcole, InscriptionLocaleMarqueeAEnvoyer) {
  InscriptionEcoleService ins;
  attendre(ins.upsertInscription("2026-2027", "M1", "saisie"));
  // Puts the row in the state "ok" by hand, so that the "no" read afterwards can only come from
  // the payment update.
  semis(DatabaseService::instance()).rawUpdate("UPDATE inscriptions_ecole SET etat='ok'");
  attendre(ins.majMontantPaye("2026-2027", "M1", 40));
  const Row r = lignesLocales("SELECT * FROM inscriptions_ecole WHERE matricule='M1'").value(0);
  EXPECT_EQ(r.value("etat").toString(), "no");
  EXPECT_EQ(r.value("id_enligne").toInt(), 0);
  // Compared by its beginning because the stored date may go on after the seconds.
  EXPECT_TRUE(r.value("date_creation").toString().startsWith("2026-12-17T10:00:00"));
  attendre(ins.deleteInscription("2026-2027", "M1"));
  EXPECT_TRUE(attendre(ins.getInscriptions()).isEmpty());
}
