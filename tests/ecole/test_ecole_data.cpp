/*
 * Checks the school data service in its two storage modes, the local database and a test server
 * that answers as the school endpoint. Reads run once per mode on the same sown rows, while online
 * writes and server failures have a fixture that is always online. Calls return coroutines, which
 * attendre() runs to their end, giving back the result or letting the error through. The test
 * server is shared through serveurEssai(), so a test that counts requests has to mind those
 * already recorded, and a behaviour set on an endpoint holds until it is replaced or cleared.
 */
#include <gtest/gtest.h>

#include <tuple>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include "core/erreur.h"
#include "ecole_support.h"
#include "secteurs/ecole/ecole_data_service.h"
#include "support/fixtures.h"

namespace {
// Keeps the order of the rows, so comparing the list checks the sorting as well as the content. A
// row without the column adds an empty string and is not skipped.
QStringList noms(const Rows& lignes, const char* cle = "nom") {
  QStringList n;
  for (const Row& l : lignes) n << l.value(QString::fromLatin1(cle)).toString();
  return n;
}

// Takes the task by rvalue because a coroutine task can be moved but not copied. When nothing is
// thrown it returns a fixed text that matches no expected message, so a missing error shows up as
// a failed comparison. Exceptions of other types pass through.
QString erreurDe(QCoro::Task<QJsonObject>&& t) {
  try {
    attendre(std::move(t));
  } catch (const ErreurMeruva& e) {
    return e.message();
  }
  return QStringLiteral("(aucune erreur)");
}
}  // namespace

// The same reads in both storage modes: the local database and the school endpoint.
class EcoleDonnees : public TestEcole, public ::testing::WithParamInterface<bool> {
 protected:
  void SetUp() override {
    TestEcole::SetUp();
    enLigne(GetParam());
  }
  // 100 pupils "Eleve 001".. in two sections; pupil 7 of another branch, pupil 8 deleted.
  void semerEleves() {
    // Numbers are padded to three digits so that text order equals number order. Odd pupils are
    // SCI/BIO and even ones LIT/LAT; the class is C1 when i % 4 is 0 or 1, so pupils 4 and 5 are
    // in C1, 6 and 7 in C2. The counts in the tests below depend on these rules.
    for (int i = 1; i <= 100; ++i) {
      Row r{{"nom", QStringLiteral("Eleve %1").arg(i, 3, 10, QLatin1Char('0'))},
            {"postnom", "P"},
            {"prenom", "Jean"},
            {"code", QStringLiteral("MAT%1").arg(i)},
            {"section", i % 2 ? "SCI" : "LIT"},
            {"optiona", i % 2 ? "BIO" : "LAT"},
            {"classe", i % 4 < 2 ? "C1" : "C2"},
            {"annee_entree", i <= 10 ? "2026-2027" : "2025-2026"},
            {"tel_tutaire", i == 42 ? "0990000042" : "no"}};
      if (i == 7) r.insert("id_suc", "S2");
      if (i == 8) r.insert("status", 1);
      semer("apprenants", r);
    }
  }
  EcoleDataService ecole;
};

// Each test of the suite runs twice, and the suffix names the mode in the results: false is Local,
// true is EnLigne.
INSTANTIATE_TEST_SUITE_P(Modes, EcoleDonnees, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "EnLigne" : "Local"; });

TEST_P(EcoleDonnees, ListesDeReferenceFiltreesEtOrdonnees) {
  struct Cas {
    const char* table;
    const char* colonne;  // the ordering column sown
    QStringList valeurs;  // sown in this order
    QStringList attendu;
    std::function<QCoro::Task<Rows>(EcoleDataService&)> lire;
  };
  // Names are expected in alphabetical order whatever their case: "maternelle" comes before
  // "Primaire", which a plain byte comparison would reverse. School years, holidays and vacations
  // come latest first.
  const QList<Cas> cas{
      {"sections",
       "nom",
       {"maternelle", "Primaire", "Humanités"},
       {"Humanités", "maternelle", "Primaire"},
       [](EcoleDataService& e) { return e.getSections(); }},
      {"optionsEcole",
       "nom",
       {"Latin", "biologie"},
       {"biologie", "Latin"},
       [](EcoleDataService& e) { return e.getOptions(); }},
      {"classes",
       "nom",
       {"6e", "1re", "3e"},
       {"1re", "3e", "6e"},
       [](EcoleDataService& e) { return e.getClasses(); }},
      {"anneescolaire",
       "nom",
       {"2024-2025", "2026-2027", "2025-2026"},
       {"2026-2027", "2025-2026", "2024-2025"},
       [](EcoleDataService& e) { return e.getAnnees(); }},
      {"fraisAutres",
       "nom",
       {"Uniforme", "bulletin"},
       {"bulletin", "Uniforme"},
       [](EcoleDataService& e) { return e.getFrais(); }},
      {"horaires_classe",
       "nom",
       {"Soir", "matin"},
       {"matin", "Soir"},
       [](EcoleDataService& e) { return e.getHorairesClasse(); }},
      {"jours_feries",
       "date_ferie",
       {"2026-06-30", "2027-01-04", "2026-12-25"},
       {"2027-01-04", "2026-12-25", "2026-06-30"},
       [](EcoleDataService& e) { return e.getJoursFeries(); }},
      {"vacances_ecole",
       "date_debut",
       {"2026-12-20", "2027-03-28"},
       {"2027-03-28", "2026-12-20"},
       [](EcoleDataService& e) { return e.getVacancesEcole(); }},
  };
  for (const Cas& c : cas) {
    for (const QString& v : c.valeurs) semer(c.table, {{c.colonne, v}, {"code", v}});
    // Three rows that must stay hidden: one of another branch, one of another firm and one
    // deleted. Each is sown in the ordering column, so a lost filter adds a visible extra entry to
    // the compared list.
    semer(c.table, {{c.colonne, "0 autre branche"}, {"id_suc", "S2"}});
    semer(c.table, {{c.colonne, "0 autre firme"}, {"idm", "M2"}});
    semer(c.table, {{c.colonne, "0 supprimée"}, {"status", 1}});
    EXPECT_EQ(noms(attendre(c.lire(ecole)), c.colonne), c.attendu) << c.table;
  }
}

TEST_P(EcoleDonnees, ElevesFiltresRechercheEtPages) {
  semerEleves();
  // Blank q and empty filters: every live pupil of the branch (98).
  const Rows tous = attendre(ecole.getApprenants({}, {}, {}, "   "));
  // Fatal on a wrong size, because first() on an empty list is not allowed.
  ASSERT_EQ(tous.size(), 98);
  EXPECT_EQ(tous.first().value("nom").toString(), "Eleve 001");
  // Limit 30 at offset 60: the third page, pupils 61 to 90 in name order (7 and 8 are not listed).
  const Rows page = attendre(ecole.getApprenants({}, {}, {}, {}, 30, 60));
  ASSERT_EQ(page.size(), 30);
  EXPECT_EQ(page.first().value("nom").toString(), "Eleve 063");
  EXPECT_EQ(page.last().value("nom").toString(), "Eleve 092");
  // A limit of 0 turns paging off altogether: the offset of 60 is ignored too and the full 98 come
  // back.
  EXPECT_EQ(attendre(ecole.getApprenants({}, {}, {}, {}, 0, 60)).size(), 98);

  // C1 together with SCI leaves the pupils where i % 4 is 1, that is 1, 5, 9 up to 97, hence 25.
  // Pupil 7, of the other branch, would have been in C2 anyway.
  EXPECT_EQ(attendre(ecole.getApprenants("C1", "BIO", "SCI")).size(), 25);
  EXPECT_EQ(attendre(ecole.getApprenants({}, {}, "LIT")).size(), 49);
  // The search text is trimmed and also matches the pupil's code, not just the name.
  EXPECT_EQ(noms(attendre(ecole.getApprenants({}, {}, {}, " MAT99 "))), QStringList{"Eleve 099"});
  if (!GetParam()) {  // the guardian's telephone is searched on the device
    EXPECT_EQ(noms(attendre(ecole.getApprenants({}, {}, {}, "0990000042"))), QStringList{"Eleve 042"});
    return;
  }
  // Online: empty filters and a blank q are not sent; a limit of 0 sends no page.
  serveurEssai().oublierRequetes();
  attendre(ecole.getApprenants({}, "", {}, "  "));
  attendre(ecole.getApprenants("C1", {}, {}, "x", 30, 60));
  const auto req = serveurEssai().requetesRecues(EcoleDataService::kEndpoint);
  ASSERT_EQ(req.size(), 2);
  for (const char* absent : {"classe", "optiona", "section", "q", "limit", "offset"})
    EXPECT_FALSE(req[0].aChamp(absent)) << absent;
  EXPECT_EQ(req[1].champ("classe"), "C1");
  EXPECT_EQ(req[1].champ("q"), "x");
  EXPECT_EQ(req[1].champ("limit"), "30");
  EXPECT_EQ(req[1].champ("offset"), "60");
  EXPECT_FALSE(req[1].aChamp("section"));
}

TEST_P(EcoleDonnees, MatriculeDeToutesLesBranchesJamaisSupprime) {
  semerEleves();
  // Pupil 7 belongs to branch S2 and is missing from the lists, yet the lookup by code finds it. A
  // deleted pupil and an unknown code both give an empty optional, not an error.
  const auto autreBranche = attendre(ecole.getApprenantByMatricule("MAT7"));
  ASSERT_TRUE(autreBranche.has_value());
  EXPECT_EQ(autreBranche->value("nom").toString(), "Eleve 007");
  EXPECT_FALSE(attendre(ecole.getApprenantByMatricule("MAT8")).has_value());
  EXPECT_FALSE(attendre(ecole.getApprenantByMatricule("INCONNU")).has_value());
}

TEST_P(EcoleDonnees, ComptesParGroupe) {
  semerEleves();
  // A pupil without a section is counted under the empty key. It has no entry year either, so it
  // does not change the count for 2026-2027 below.
  semer("apprenants", {{"nom", "Sans section"}, {"code", "X1"}, {"section", ""}});
  const auto sections = attendre(ecole.countApprenantsBySection());
  EXPECT_EQ(sections.value("SCI"), 49);  // 7 is in another branch
  EXPECT_EQ(sections.value("LIT"), 49);  // 8 is deleted
  EXPECT_EQ(sections.value(""), 1);
  const auto annees = attendre(ecole.countApprenantsByAnnee());
  EXPECT_EQ(annees.value("2026-2027"), 8);  // 7 and 8 are not counted
  EXPECT_EQ(attendre(ecole.countApprenantsByOption()).value("BIO"), 49);
}

TEST_P(EcoleDonnees, PaiementsFRSCVivantsSeulement) {
  // Lines are sown without a currency, so they count in whichever one is asked for. The defaults
  // describe a live payment by MAT1, and each call overrides only what its case needs.
  const auto vente = [&](const char* code, const char* annee, double pv, const char* status = "0",
                         const char* matricule = "MAT1", const char* date = "2026-11-01") {
    semer("ventes", {{"barcode", matricule},
                     {"id_categorie", code},
                     {"id_produit", code},
                     {"operation", annee},
                     {"pv", pv},
                     {"status", status},
                     {"nature", "PAIEMENT FRAIS"},
                     {"date_operation", date}});
  };
  vente("FRSC", "2026-2027", 100);
  vente("FRSC", "2026-2027", 50.5, "0", "MAT1", "2026-12-01");
  vente("FRSC", "2026-2027", 1000, "1");  // cancelled
  vente("UNIF", "2026-2027", 30);
  vente("FRSC", "2025-2026", 70);
  vente("FRSC", "2026-2027", 20, "0", "MAT2");
  // Only 100 and 50.5 add up here. Left out are the cancelled 1000, the 30 of another fee, the 70
  // of another year and the 20 paid by MAT2. A pupil with no payment gives 0.
  EXPECT_DOUBLE_EQ(attendre(ecole.getPayeEleve("MAT1", "2026-2027", "FC")), 150.5);
  EXPECT_DOUBLE_EQ(attendre(ecole.getPayeEleve("MAT9", "2026-2027", "FC")), 0);
  const auto resume = attendre(ecole.getPayeResume("FRSC", "2026-2027"));
  EXPECT_EQ(resume.size(), 2);
  EXPECT_DOUBLE_EQ(EcoleDataService::payeEn(resume, "MAT1", "FC"), 150.5);
  EXPECT_DOUBLE_EQ(EcoleDataService::payeEn(resume, "MAT2", "FC"), 20);
  const Rows paiements = attendre(ecole.getPaiementsEleve("MAT1"));
  // The history is wider than the totals: of MAT1's five lines only the cancelled one is missing,
  // while the other fee and the previous year are listed. The latest date comes first.
  ASSERT_EQ(paiements.size(), 4);
  EXPECT_EQ(paiements.first().value("date_operation").toString(), "2026-12-01");

  // Has to exist before the call, since it is the log written during that call that is examined.
  CaptureJournal journal;
  const auto parCategorie = attendre(ecole.getPayesParCategorie("MAT1", "2026-2027", "FC"));
  EXPECT_EQ(parCategorie.keys(), (QStringList{"FRSC", "UNIF"}));
  EXPECT_DOUBLE_EQ(parCategorie.value("FRSC"), 150.5);
  // One line is logged, for the 70 paid under 2025-2026. The cancelled payment is left out of the
  // sums without a line of its own.
  EXPECT_EQ(journal.compte("[SOLDE-DIAG]"), 1);
  EXPECT_TRUE(journal.contient(
      "[SOLDE-DIAG] paiement NON compté : operation_paiement=\"2025-2026\" ≠ annee_calcul=\"2026-2027\" | "
      "frais=FRSC | montant=70 | barcode=MAT1"))
      << journal.lignes().join('\n').toStdString();
}

// Online-only writes and the failure texts of the school endpoint.
class EcoleEnLigne : public TestEcole {
 protected:
  void SetUp() override {
    TestEcole::SetUp();
    enLigne(true);
  }
  EcoleDataService ecole;
};

// A fee's paid figure counts its own currency and lines without one, never another currency.
TEST_F(TestEcole, PayeDUnFraisParDevise) {
  EcoleDataService ecole;
  ecole.refresh();
  // The " fc " value checks that spaces and case are ignored when currencies are compared.
  for (const auto& [pv, devise, matricule] :
       {std::tuple{100.0, "", "MAT1"}, std::tuple{40.0, "USD", "MAT1"}, std::tuple{9000.0, " fc ", "MAT1"},
        std::tuple{25.0, "USD", "MAT2"}})
    semerLocal("ventes", {{"barcode", matricule},
                          {"id_categorie", "FRSC"},
                          {"operation", "2026-2027"},
                          {"pv", pv},
                          {"devise", devise}});
  // The 100 without a currency counts in both figures: 100 + 9000 = 9100 in FC and 100 + 40 = 140
  // in USD. The two totals therefore overlap and can't be converted and added together.
  EXPECT_DOUBLE_EQ(attendre(ecole.getPayeEleve("MAT1", "2026-2027", "FC")), 9100);
  EXPECT_DOUBLE_EQ(attendre(ecole.getPayeEleve("MAT1", "2026-2027", "USD")), 140);
  EXPECT_DOUBLE_EQ(attendre(ecole.getPayeEleve("MAT2", "2026-2027", "FC")), 0);
  const auto resume = attendre(ecole.getPayeResume("FRSC", "2026-2027"));
  EXPECT_DOUBLE_EQ(EcoleDataService::payeEn(resume, "MAT1", "FC"), 9100);
  EXPECT_DOUBLE_EQ(EcoleDataService::payeEn(resume, "MAT1", "usd"), 140);
  EXPECT_DOUBLE_EQ(EcoleDataService::payeEn(resume, "MAT2", "FC"), 0);
  EXPECT_DOUBLE_EQ(EcoleDataService::payeEn(resume, "MAT2", "USD"), 25);
}

TEST_F(EcoleEnLigne, EcrituresDeReferenceEtEleves) {
  // The identifier returned by the insert is the handle for the update and the delete that follow.
  const QString iu =
      attendre(ecole.addRefOnline("sections", {{"nom", "Primaire"}, {"code", "PRI"}, {"idm", "M1"}}));
  EXPECT_FALSE(iu.isEmpty());
  // The column "inconnue" does not make the update fail: the new name is still written.
  attendre(ecole.updateRefOnline("sections", iu, {{"nom", "Primaire (EP)"}, {"inconnue", "x"}}));
  EXPECT_EQ(noms(attendre(ecole.getSections())), QStringList{"Primaire (EP)"});
  attendre(ecole.deleteRefOnline("sections", iu));
  EXPECT_TRUE(attendre(ecole.getSections()).isEmpty());
  try {
    // The generic write accepts only certain tables, and pupils go through their own methods.
    // ADD_FAILURE is reached only if nothing was thrown.
    attendre(ecole.addRefOnline("apprenants", {{"nom", "X"}}));
    ADD_FAILURE() << "table hors école acceptée";
  } catch (const ErreurMeruva& e) {
    EXPECT_EQ(e.message(), "Table non autorisée");
  }

  // No code is sent: it comes back in the reply, and the calls below need it to find the pupil,
  // hence the fatal check.
  const Row rep = attendre(
      ecole.addApprenantOnline({{"nom", "Kalala"}, {"tot_frais", 150.0}, {"annee_entree", "2026-2027"}}));
  const QString code = rep.value("code").toString();
  ASSERT_FALSE(code.isEmpty());
  // A partial update: only the first name is sent, and the fee of 150 has to survive it.
  attendre(ecole.updateApprenantOnline(code, {{"prenom", "Marie"}}));
  const auto eleve = attendre(ecole.getApprenantByMatricule(code));
  ASSERT_TRUE(eleve.has_value());
  EXPECT_EQ(eleve->value("prenom").toString(), "Marie");
  EXPECT_DOUBLE_EQ(eleve->value("tot_frais").toDouble(), 150);
  attendre(ecole.deleteApprenantOnline(code));
  EXPECT_FALSE(attendre(ecole.getApprenantByMatricule(code)).has_value());

  attendre(ecole.addPaiementScolaireOnline({{"barcode", "M9"},
                                            {"id_categorie", "FRSC"},
                                            {"operation", "2026-2027"},
                                            {"pv", 25.5},
                                            {"status", "0"}}));
  EXPECT_DOUBLE_EQ(attendre(ecole.getPayeEleve("M9", "2026-2027", "FC")), 25.5);
}

TEST_F(EcoleEnLigne, EchecsDuServeur) {
  const QString chemin = EcoleDataService::kEndpoint;
  const auto poser = [&](int statut, const QByteArray& corps) {
    ComportementEssai c;
    c.statut = statut;
    c.corps = corps;
    c.typeContenu = "application/json";
    serveurEssai().setComportement(chemin, c);
  };
  const ChampsFormulaire champs{{"action", "get_sections"}};
  // The HTTP status is judged first: a 500 fails even though its body claims success.
  poser(500, R"({"status":"success"})");
  EXPECT_EQ(erreurDe(ecole.postRaw(champs)), "HTTP 500");
  poser(200, R"({"status":"error","message":"Compte suspendu"})");
  EXPECT_EQ(erreurDe(ecole.postRaw(champs)), "Compte suspendu");
  // Without a message from the server the error falls back on a fixed text, the same as for valid
  // JSON that is not an object.
  poser(200, R"({"status":"error"})");
  EXPECT_EQ(erreurDe(ecole.postRaw(champs)), "Réponse invalide");
  poser(200, R"([1,2])");
  EXPECT_EQ(erreurDe(ecole.postRaw(champs)), "Réponse invalide");
  poser(200, "<html>panne</html>");
  // Only the beginning is compared, as what follows the colon is not fixed by this test.
  EXPECT_TRUE(erreurDe(ecole.postRaw(champs)).startsWith("Réponse illisible : "));
  // A success without data is an empty list.
  poser(200, R"({"status":"success"})");
  EXPECT_TRUE(attendre(ecole.getClasses()).isEmpty());

  serveurEssai().effacerComportements();
  ComportementEssai lent;
  lent.delaiMs = 600000;
  serveurEssai().setComportement(chemin, lent);
  // On the fake clock: a real shortened limit raced the delayed answer on a loaded machine.
  horloge::simulerDelais(true);
  // The task starts running as soon as it is created, so the request is already pending when the
  // clock is pushed to the limit. Awaiting it before expirerRequetes() would block on an answer
  // that is held back. The simulated delays must already be on at this point.
  auto lecture = ecole.postRaw(champs);
  EXPECT_TRUE(expirerRequetes(EcoleDataService::kDelaiMs));
  EXPECT_TRUE(erreurDe(std::move(lecture)).contains("Délai")) << "time-out";
  horloge::simulerDelais(false);
}

TEST_F(EcoleEnLigne, ModelesDeCartes) {
  EXPECT_EQ(attendre(ecole.downloadCardTemplates()), "");
  const QString bundle = R"({"modeles":[{"nom":"Carte élève","largeur":85.6}]})";
  attendre(ecole.uploadCardTemplates(bundle));
  // The second bundle is stored under "service" and must leave the first one untouched, which the
  // two downloads below confirm.
  attendre(ecole.uploadCardTemplates("{}", "service"));
  EXPECT_EQ(attendre(ecole.downloadCardTemplates()), bundle);
  EXPECT_EQ(attendre(ecole.downloadCardTemplates("service")), "{}");
  const auto req = serveurEssai().requetesRecues(EcoleDataService::kEndpointCartes);
  ASSERT_GE(req.size(), 2);
  // Index 0 is the first download and index 1 the first upload, so the order of the calls above
  // matters to these checks.
  ASSERT_EQ(req[1].fichiers.size(), 1);
  EXPECT_EQ(req[1].fichiers[0].nomFichier, "bundle.json");
  EXPECT_TRUE(req[1].fichiers[0].typeMime.startsWith("text/plain"));

  ComportementEssai c;
  c.statut = 500;
  c.corps = R"({"status":"error","message":"Quota dépassé"})";
  serveurEssai().setComportement(EcoleDataService::kEndpointCartes, c);
  // Generic because downloads and uploads return tasks of different types. An empty string means
  // that no error was thrown.
  const auto erreur = [&](auto&& tache) {
    try {
      attendre(std::move(tache));
    } catch (const ErreurMeruva& e) {
      return e.message();
    }
    return QString();
  };
  EXPECT_EQ(erreur(ecole.downloadCardTemplates()), "Quota dépassé");  // read whatever the status
  c.corps = "pas du json";
  serveurEssai().setComportement(EcoleDataService::kEndpointCartes, c);
  // With an unreadable body there is no server message to show, so each direction has its own
  // fallback text.
  EXPECT_EQ(erreur(ecole.downloadCardTemplates()), "Récupération échouée");
  EXPECT_EQ(erreur(ecole.uploadCardTemplates("{}")), "Envoi échoué");
}

TEST(EcoleNombres, LectureDesValeurs) {
  // Reading is lenient: a comma works as a decimal point, so "7,25" gives 7.25, and surrounding
  // spaces are ignored. Text that is not a number, an empty string and a null value all give 0
  // without an error, so a caller can't tell them from a real zero.
  const QList<std::pair<QVariant, double>> cas{
      {QVariant(12), 12},     {QVariant(2.5), 2.5}, {QVariant("7.25"), 7.25}, {QVariant("7,25"), 7.25},
      {QVariant(" 40 "), 40}, {QVariant("abc"), 0}, {QVariant(), 0},          {QVariant(""), 0},
  };
  for (const auto& [v, attendu] : cas)
    EXPECT_DOUBLE_EQ(EcoleDataService::_d(v), attendu) << v.toString().toStdString();
}
