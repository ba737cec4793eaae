/*
 * Runs one set of tests over the five list screens of the school's structure: years, sections,
 * options, classes and fees. ecrans() describes each screen by its table, push endpoint, texts and
 * a few lambdas that hide their different method signatures, so a test can loop over them.
 * Offline, a change is written to the device and the whole table is then pushed; online, it goes
 * to the server alone. Further tests cover pushes and loads that fail and rows with unusable ids.
 * Writes return before the screen is idle, so tests wait for calm before they count pushes or read
 * notices.
 */
#include <gtest/gtest.h>

#include <QLabel>
#include <QMenu>
#include <QRegularExpression>
#include <QTest>
#include <QToolButton>

#include "core/termes_secteur.h"
#include "secteurs/ecole/annees_screen.h"
#include "secteurs/ecole/classes_screen.h"
#include "secteurs/ecole/frais_screen.h"
#include "secteurs/ecole/options_screen.h"
#include "secteurs/ecole/sections_screen.h"
#include "secteurs/ecole/structure_ecole.h"
#include "serveur_essai/endpoint_auto_sync.h"
#include "structure_support.h"
#include "ui/carte_glissante.h"

namespace structureTest {

namespace {
// One list screen as the shared tests drive it.
struct Ecran {
  const char* classe;
  QString table;
  // Path that receives the pushed table; champ is the name of the field that carries its rows.
  QString chemin;
  QString champ;
  QString lien;  // the parent's code column, if any
  // Notice expected after a push the server accepts.
  QString succes;
  std::function<ListeEcoleScreen*()> creer;
  // Takes the name, the code and the parent's code, and yields false when the screen refuses the
  // entry. Screens without a parent ignore the last argument.
  std::function<QCoro::Task<bool>(ListeEcoleScreen*, QString, QString, QString)> ajouter;
  // Takes the row as the screen loaded it, because some screens need more of it than its id.
  std::function<QCoro::Task<>(ListeEcoleScreen*, Row, QString)> modifier;
  std::function<QCoro::Task<>(ListeEcoleScreen*, Row)> supprimer;
};

// A missing or non-numeric id gives 0, which is also what the empty row of parCode() leads to.
qint64 idLigne(const Row& l) { return l.value("id").toLongLong(); }

const std::vector<Ecran>& ecrans() {
  // Built once, so references to its entries stay valid. The order matters: one test takes the
  // classes by index and another pairs the entries with a list of messages.
  static const std::vector<Ecran> e{
      {"AnneesScreen", "anneescolaire", "/meruva/mob/sync_annees_scolaires.php", "annees_scolaires", "",
       "Années scolaires synchronisées en ligne avec succès !", [] { return new AnneesScreen; },
       [](ListeEcoleScreen* s, QString n, QString c, QString) {
         // The casts in these lambdas hold because a screen is always handed to the entry whose
         // creer made it.
         return static_cast<AnneesScreen*>(s)->addClass(n, c);
       },
       [](ListeEcoleScreen* s, Row l, QString n) {
         return static_cast<AnneesScreen*>(s)->updateClass(idLigne(l), n);
       },
       [](ListeEcoleScreen* s, Row l) { return s->supprimerParId(idLigne(l)); }},
      {"SectionsScreen", "sections", "/meruva/mob/sync_sections.php", "sections", "",
       "Sections synchronisées en ligne avec succès !", [] { return new SectionsScreen; },
       [](ListeEcoleScreen* s, QString n, QString c, QString) {
         return static_cast<SectionsScreen*>(s)->addClass(n, c);
       },
       [](ListeEcoleScreen* s, Row l, QString n) {
         // Sections pass the row's iu along with its id, for the change as for the deletion; the
         // other entries pass the id without it.
         return static_cast<SectionsScreen*>(s)->updateClass(idLigne(l), l.value("iu").toString(), n);
       },
       [](ListeEcoleScreen* s, Row l) { return s->supprimerParId(idLigne(l), l.value("iu").toString()); }},
      {"OptionsScreen", "optionsEcole", "/meruva/mob/sync_options_ecole.php", "options_ecole", "section",
       "Options école synchronisées en ligne avec succès !", [] { return new OptionsScreen; },
       [](ListeEcoleScreen* s, QString n, QString c, QString p) {
         return static_cast<OptionsScreen*>(s)->addFrais(n, c, p);
       },
       [](ListeEcoleScreen* s, Row l, QString n) {
         // The present section is passed back unchanged, so that the name is the one thing that
         // differs. Classes do the same with their option.
         return static_cast<OptionsScreen*>(s)->updateFrais(idLigne(l), n, l.value("section").toString());
       },
       [](ListeEcoleScreen* s, Row l) { return s->supprimerParId(idLigne(l)); }},
      {"ClassesScreen", "classes", "/meruva/mob/sync_classes.php", "classes", "optiona",
       "Classes synchronisées en ligne avec succès !", [] { return new ClassesScreen; },
       [](ListeEcoleScreen* s, QString n, QString c, QString p) {
         return static_cast<ClassesScreen*>(s)->addClass(n, c, p);
       },
       [](ListeEcoleScreen* s, Row l, QString n) {
         return static_cast<ClassesScreen*>(s)->updateClass(idLigne(l), n, l.value("optiona").toString());
       },
       [](ListeEcoleScreen* s, Row l) { return s->supprimerParId(idLigne(l)); }},
      {"FraisScreen", "fraisAutres", "/meruva/mob/sync_frais_autres.php", "frais_autres", "",
       "Frais autres synchronisés en ligne avec succès !", [] { return new FraisScreen; },
       [](ListeEcoleScreen* s, QString n, QString c, QString) {
         // Currency and amount are fixed, as the shared tests look at the name and the code.
         return static_cast<FraisScreen*>(s)->addFrais(n, c, "USD", "", "", 10);
       },
       [](ListeEcoleScreen* s, Row l, QString n) {
         return static_cast<FraisScreen*>(s)->updateFrais(idLigne(l), n, "USD", "", "", 10);
       },
       [](ListeEcoleScreen* s, Row l) { return s->supprimerParId(idLigne(l)); }},
  };
  return e;
}
}  // namespace

class StructureEcole : public TestStructureEcole {
 protected:
  ListeEcoleScreen* ouvrirEcran(const Ecran& c) {
    ListeEcoleScreen* e = c.creer();
    _nav->push(e);
    EXPECT_TRUE(attendrePret(e)) << c.classe;
    return e;
  }
  // Waits for the screen and its pushes to be over.
  static bool calme(ListeEcoleScreen* e) { return attendrePret(e); }
  Row ligne(const Ecran& c, const QString& nom, const QString& code, const QString& lien = {}) {
    Row r{{"nom", nom}, {"code", code}, {"iu", "IU-" + code}};
    // The parent column is added just for the screens that have one, which lets the tests seed the
    // five tables with the same call.
    if (!c.lien.isEmpty()) r.insert(c.lien, lien);
    return r;
  }
  void rechercher(ListeEcoleScreen* e, const QString& texte) {
    // The text stays in the field until it is replaced, so a test must search for "" to see the
    // whole list again.
    e->findChild<QLineEdit*>("recherche")->setText(texte);
    EXPECT_TRUE(attendrePret(e));
  }
  static Row parCode(ListeEcoleScreen* e, const QString& code) {
    // Looks through the rows the list holds at that moment: a row hidden by a search is not found
    // and an empty row comes back.
    for (const Row& l : e->lignes())
      if (l.value("code") == code) return l;
    return {};
  }
  static QStringList nomsTries(ListeEcoleScreen* e) {
    // Sorted without regard to case, so that a comparison does not depend on the order each screen
    // uses.
    QStringList n = noms(e->lignes());
    n.sort(Qt::CaseInsensitive);
    return n;
  }
  static int compte(const QString& sql, const QVariantList& args = {}) {
    // The query must name its count "n"; otherwise the value read is 0.
    return lignesLocales(sql, args).value(0).value("n").toInt();
  }
};

// Live rows of the firm and branch in both modes, searched in any case on each screen's columns,
// cards up to 819 px and the table from 820.
TEST_F(StructureEcole, ListesRechercheEtLargeurDesCinqEcrans) {
  for (const Ecran& c : ecrans()) {
    SCOPED_TRACE(c.classe);
    semer(c.table, ligne(c, "Alpha", "A1", "L1"));
    // The parent code BIO appears on this row alone and in neither its name nor its code, so a
    // search for it tells whether the parent column is looked at.
    semer(c.table, ligne(c, "beta", "b2", "BIO"));
    Row mort = ligne(c, "Gamma", "G3");
    // Three rows must stay out of the lists: this one marked deleted, one of another branch and
    // one of another firm.
    mort.insert("status", 1);
    semer(c.table, mort);
    Row autreSuc = ligne(c, "Delta", "D4");
    autreSuc.insert("id_suc", "S2");
    semer(c.table, autreSuc);
    Row autreFirme = ligne(c, "Epsilon", "E5");
    autreFirme.insert("idm", "M2");
    semer(c.table, autreFirme);
    for (const bool online : {false, true}) {
      SCOPED_TRACE(online ? "en ligne" : "local");
      enLigne(online);
      // The last width that shows cards; one pixel more must switch the open screen to the table.
      _nav->resize(819, 700);
      ListeEcoleScreen* e = ouvrirEcran(c);
      EXPECT_EQ(nomsTries(e), QStringList({"Alpha", "beta"}));
      EXPECT_EQ(e->page(), "cartes");
      EXPECT_EQ(e->findChildren<CarteGlissante*>("carte").size(), 2);
      _nav->resize(820, 700);
      // The switch follows the resize through the event loop, so pending events are run before the
      // page is read.
      epuiserEvenements();
      EXPECT_EQ(e->page(), "table");
      // The case is reversed on purpose: "ALP" has to find the name Alpha, and "B2" the code b2.
      rechercher(e, "ALP");
      EXPECT_EQ(noms(e->lignes()), QStringList({"Alpha"}));
      rechercher(e, "B2");
      EXPECT_EQ(noms(e->lignes()), QStringList({"beta"}));
      // Only the options search their parent's code.
      rechercher(e, "bio");
      // Classes hold BIO in their parent column too, yet they must find nothing.
      EXPECT_EQ(noms(e->lignes()), c.lien == "section" ? QStringList({"beta"}) : QStringList());
      if (c.lien != "section") {
        EXPECT_EQ(e->page(), "vide");
      }
      rechercher(e, "");
      EXPECT_EQ(e->lignes().size(), 2);
      _nav->back();
    }
    // Back to local mode before the next screen's rows are seeded.
    enLigne(false);
  }
}

// A local add, change and delete: the row written with the clock's key, the whole table pushed
// once per change with its deleted rows, the success text shown; a name or code already loaded
// (even hidden by the search) is refused; only an Admin deletes.
TEST_F(StructureEcole, EcrituresLocalesEtPousseeDeLaTable) {
  for (const Ecran& c : ecrans()) {
    SCOPED_TRACE(c.classe);
    serveurEssai().oublierRequetes();
    ListeEcoleScreen* e = ouvrirEcran(c);
    EXPECT_EQ(e->page(), "vide");
    ASSERT_TRUE(attendre(c.ajouter(e, "Alpha", "A1", "P1")));
    // The addition returns before its push is over, so the count and the notice below are read
    // once the screen is calm.
    ASSERT_TRUE(calme(e));
    EXPECT_EQ(poussees(c.chemin), 1);
    EXPECT_EQ(Avis::dernier(), c.succes);
    ASSERT_TRUE(attendre(c.ajouter(e, "Beta", "B2", "P1")));
    ASSERT_TRUE(calme(e));
    const Rows lues =
        lignesLocales("SELECT * FROM " + c.table + " WHERE idm='M1' AND id_suc='S1' ORDER BY id");
    ASSERT_EQ(lues.size(), 2);
    // The key is the clock's second, 20261217100000, followed by four letters or digits, which
    // keep apart two rows made in the same second.
    const QRegularExpression cle("^20261217100000[0-9A-Za-z]{4}$");
    EXPECT_TRUE(cle.match(lues[0].value("iu").toString()).hasMatch())
        << lues[0].value("iu").toString().toStdString();
    EXPECT_NE(lues[0].value("iu"), lues[1].value("iu"));  // same second, two keys
    // The row still reads "no" here, after a push that announced its success.
    EXPECT_EQ(lues[0].value("etat").toString(), "no");
    EXPECT_EQ(lues[0].value("status").toString(), "0");
    if (!c.lien.isEmpty()) {
      EXPECT_EQ(lues[0].value(c.lien).toString(), "P1");
    }

    // Hidden by the search, the taken code is still refused and nothing is pushed.
    rechercher(e, "zzz");
    // The two refusals are tested apart: first a new name with the taken code A1, then the taken
    // name Alpha with the free code N9.
    EXPECT_FALSE(attendre(c.ajouter(e, "Autre", "A1", "P1")));
    EXPECT_FALSE(attendre(c.ajouter(e, "Alpha", "N9", "P1")));
    // Cleared before going on, because parCode() below reads the filtered list.
    rechercher(e, "");
    EXPECT_EQ(compte("SELECT COUNT(*) n FROM " + c.table + " WHERE idm='M1'"), 2);
    EXPECT_EQ(poussees(c.chemin), 2);

    attendre(c.modifier(e, parCode(e, "A1"), "Alpha 2"));
    ASSERT_TRUE(calme(e));
    EXPECT_EQ(compte("SELECT COUNT(*) n FROM " + c.table + " WHERE nom='Alpha 2' AND code='A1'"), 1);
    EXPECT_EQ(poussees(c.chemin), 3);

    // The refused deletion must leave the table as it is and push nothing: the count goes from 3
    // after the change to 4 after the Admin's deletion.
    PreferencesStore::instance().setString("role", "User");
    attendre(c.supprimer(e, parCode(e, "A1")));
    EXPECT_EQ(Avis::dernier(), structureEcole::kRefusSuppression);
    EXPECT_EQ(compte("SELECT COUNT(*) n FROM " + c.table + " WHERE status='1'"), 0);
    PreferencesStore::instance().setString("role", "Admin");
    attendre(c.supprimer(e, parCode(e, "B2")));
    ASSERT_TRUE(calme(e));
    // A deletion keeps the row and sets its status to 1, which lets the next push carry it to the
    // server.
    EXPECT_EQ(compte("SELECT COUNT(*) n FROM " + c.table + " WHERE code='B2' AND status='1' AND etat='no'"),
              1);
    EXPECT_EQ(noms(e->lignes()), QStringList({"Alpha 2"}));
    EXPECT_EQ(poussees(c.chemin), 4);
    const QJsonArray envoyees = dernierePoussee(c.chemin, c.champ);
    // Both rows are sent, the renamed Alpha and the deleted B2, although the list now shows one.
    ASSERT_EQ(envoyees.size(), 2);
    bool supprimeeEnvoyee = false;
    // Going through a variant accepts the status whether it is sent as a number or as text.
    for (const QJsonValue& v : envoyees)
      if (v["code"] == "B2") supprimeeEnvoyee = v["status"].toVariant().toString() == "1";
    EXPECT_TRUE(supprimeeEnvoyee);
    const RequeteHttp derniere = serveurEssai().requetesRecues(c.chemin).last();
    EXPECT_EQ(derniere.valeur("idm"), "M1");
    EXPECT_EQ(derniere.valeur("idsuc"), "S1");
    // Each row sent is a row the firm's server holds under its key.
    for (const QJsonValue& v : envoyees)
      EXPECT_TRUE(auto_sync_essai::ligne(serveurEssai(), c.table, v["iu"].toString()))
          << v["code"].toString().toStdString();
    _nav->back();
  }
}

// Online: the server's rows change, never the device's tables, and no push is made; a row
// without `iu` is neither changed nor deleted on the server.
TEST_F(StructureEcole, EnLigneLeServeurSeulementChange) {
  enLigne(true);
  for (const Ecran& c : ecrans()) {
    SCOPED_TRACE(c.classe);
    serveurEssai().oublierRequetes();
    semerServeur(c.table, ligne(c, "Alpha", "A1", "P1"));
    Row sansIu = ligne(c, "Sans", "S9");
    // Replaces the key that ligne() gave, leaving a row the server lists but the screen cannot
    // address.
    sansIu.insert("iu", "");
    semerServeur(c.table, sansIu);
    // Counted before the screen does anything, and compared at the end to show that the device's
    // own table did not grow.
    const int locales = compte("SELECT COUNT(*) n FROM " + c.table);
    ListeEcoleScreen* e = ouvrirEcran(c);
    ASSERT_EQ(e->lignes().size(), 2);
    ASSERT_TRUE(attendre(c.ajouter(e, "Neuf", "N1", "P2")));
    ASSERT_TRUE(calme(e));
    // The test server's table has its own name, so it is looked up before any query on that side.
    const QString t = TestEcole::tableEssai(c.table);
    const Rows neuf = lignesServeur("SELECT * FROM " + t + " WHERE code='N1'");
    ASSERT_EQ(neuf.size(), 1);
    EXPECT_TRUE(neuf[0].value("iu").toString().startsWith("20261217100000"));
    EXPECT_EQ(e->lignes().size(), 3);
    const Row alpha = parCode(e, "A1"), sans = parCode(e, "S9");
    attendre(c.modifier(e, alpha, "Alpha 2"));
    ASSERT_TRUE(calme(e));
    EXPECT_EQ(lignesServeur("SELECT nom FROM " + t + " WHERE code='A1'").value(0).value("nom"), "Alpha 2");
    // Changes and reads share one endpoint, so requests are told apart by their action field.
    const auto actions = [this](const QString& a) {
      int n = 0;
      for (const RequeteHttp& r : serveurEssai().requetesRecues(EcoleDataService::kEndpoint))
        n += r.valeur("action") == a;
      return n;
    };
    // Renaming Alpha has already sent an update, so the row without a key is judged by the
    // difference from these counts and not by zero.
    const int avantMaj = actions("ref_update"), avantSuppr = actions("ref_delete");
    attendre(c.modifier(e, sans, "Sans 2"));
    attendre(c.supprimer(e, sans));
    ASSERT_TRUE(calme(e));
    EXPECT_EQ(actions("ref_update"), avantMaj);
    EXPECT_EQ(actions("ref_delete"), avantSuppr);
    // Written once online, the stand-in's row is a pushed one, under the id the lists now give it.
    attendre(c.supprimer(e, parCode(e, "A1")));
    ASSERT_TRUE(calme(e));
    EXPECT_EQ(lignesServeur("SELECT status FROM " + t + " WHERE code='A1'").value(0).value("status").toInt(),
              1);
    // The row without a key is still listed after its refused deletion, while Alpha is gone.
    EXPECT_EQ(nomsTries(e), (QStringList{"Neuf", "Sans"}));
    EXPECT_EQ(compte("SELECT COUNT(*) n FROM " + c.table), locales);
    EXPECT_EQ(poussees(c.chemin), 0);
    _nav->back();
  }
}

// A push the server refuses, fails or never answers shows nothing and leaves every row to send.
TEST_F(StructureEcole, PousseeEchoueeNeMontreRienEtNeMarqueRien) {
  struct Cas {
    const char* nom;
    ComportementEssai comportement;
  };
  // Each behaviour starts with its delay in milliseconds and its HTTP status. Two cases answer
  // 200, so a push must be judged by its body as well: one holds an error status, the other is not
  // JSON.
  const std::vector<Cas> cas{
      {"500", {0, 500, "panne", "text/plain", -1}},
      {"refus", {0, 200, R"({"status":"error","message":"Refusé"})", "application/json", -1}},
      {"illisible", {0, 200, "<html>", "text/html", -1}},
      {"sans réponse", {60000, 0, {}, {}, -1}},
  };
  // The classes, whose table is named outright in the queries below.
  const Ecran& c = ecrans()[3];
  const QString succes = c.succes;
  int n = 0;
  for (const Cas& k : cas) {
    SCOPED_TRACE(k.nom);
    const bool pend = k.comportement.delaiMs > 0;
    // Delays follow the simulated clock for the unanswered case alone, so its 10 s pass without
    // real waiting.
    horloge::simulerDelais(pend);
    serveurEssai().setComportement(c.chemin, k.comportement);
    ListeEcoleScreen* e = ouvrirEcran(c);
    // A marker notice: if it is still the last one after the push, the failure showed nothing to
    // the user.
    Avis::erreur("repère");
    // Rows of earlier cases stay in the table, so each case needs a fresh name and code, such as
    // Classe 0 with C0, then Classe 1 with C1, or it would be refused as a duplicate.
    ASSERT_TRUE(attendre(c.ajouter(e, QString("Classe %1").arg(n), QString("C%1").arg(n), "O1")));
    ++n;
    if (pend) {
      // The request must have reached the server before the clock moves, or there would be nothing
      // to expire.
      ASSERT_TRUE(attendreQue([&] { return !serveurEssai().requetesRecues(c.chemin).isEmpty(); }));
      ASSERT_TRUE(expirerRequetes(9999));
      epuiserEvenements();
      EXPECT_TRUE(e->occupe());  // still within its 10 s
      // The last millisecond, 9999 + 1, reaches the 10 s limit and frees the screen.
      horloge::avancer(1);
    }
    ASSERT_TRUE(calme(e));
    EXPECT_EQ(Avis::dernier(), "repère");
    EXPECT_EQ(compte("SELECT COUNT(*) n FROM classes WHERE etat<>'no'"), 0);
    serveurEssai().effacerComportements();
    serveurEssai().oublierRequetes();
    _nav->back();
  }
  // The clock's mode is shared, so it is put back before the rest of the test.
  horloge::simulerDelais(false);
  // No row of the firm and branch: nothing is posted.
  DatabaseService::instance().execute("UPDATE classes SET idm='M9'");
  CaptureJournal journal;
  auto* e = static_cast<ClassesScreen*>(ouvrirEcran(c));
  Avis::erreur("repère");
  attendre(e->envoyer());
  EXPECT_EQ(poussees(c.chemin), 0);
  EXPECT_TRUE(journal.contient(structureEcole::kAucuneDonnee));
  EXPECT_EQ(Avis::dernier(), "repère");
}

// A failed load keeps the rows and says so in each screen's words (the sections say nothing).
TEST_F(StructureEcole, EchecDeChargementDansLesMotsDeChaqueEcran) {
  // In the order of ecrans(); an empty text marks the screen that must stay silent.
  const QStringList prefixes{"Erreur lors du chargement : ", "", "Erreur de chargement : ",
                             "Erreur de chargement : ", "Erreur de chargement des frais : "};
  enLigne(true);
  for (size_t i = 0; i < ecrans().size(); ++i) {
    const Ecran& c = ecrans()[i];
    SCOPED_TRACE(c.classe);
    semerServeur(c.table, ligne(c, "Alpha", "A1"));
    ListeEcoleScreen* e = ouvrirEcran(c);
    ASSERT_EQ(e->lignes().size(), 1);
    Avis::info("repère");
    // Installed after the first load, so there is a row to keep. It answers the read actions with
    // an error, and returns nothing for other requests so that the server handles them as usual.
    serveurEssai().setIntercepteur([](const RequeteHttp& r) -> std::optional<ReponseHttp> {
      if (r.valeur("action").startsWith("get_"))
        return ReponseHttp::json(QJsonObject{{"status", "error"}, {"message", "Hors service"}});
      return std::nullopt;
    });
    attendre(e->recharger());
    // With an empty prefix the marker must still be the last notice; otherwise the server's own
    // message follows the screen's words.
    EXPECT_EQ(Avis::dernier(),
              prefixes[int(i)].isEmpty() ? QString("repère") : prefixes[int(i)] + "Hors service");
    EXPECT_EQ(e->lignes().size(), 1);
    // Without this the next screen's first load would fail too, and its row would be missing.
    serveurEssai().effacerComportements();
    _nav->back();
  }
}

// Online rows the screen could not edit or delete by their id are left out, with a console line.
TEST_F(StructureEcole, LigneDuServeurSansIdentifiantEntierIgnoree) {
  enLigne(true);
  // Set before the screen opens, as its first load is the one under test.
  serveurEssai().setIntercepteur([](const RequeteHttp& r) -> std::optional<ReponseHttp> {
    if (r.valeur("action") != "get_sections") return std::nullopt;
    // The number 7 and the text "8" are both whole ids and their rows are kept; "x9" and 2.5 are
    // not, so those rows are dropped. Cutting 2.5 down to 2 would aim a later change at another
    // row.
    QJsonArray lignes{QJsonObject{{"id", 7}, {"nom", "Bonne"}, {"code", "B"}, {"iu", "I7"}},
                      QJsonObject{{"id", "8"}, {"nom", "Texte"}, {"code", "T"}, {"iu", "I8"}},
                      QJsonObject{{"id", "x9"}, {"nom", "Mauvaise"}, {"code", "M"}, {"iu", "I9"}},
                      QJsonObject{{"id", 2.5}, {"nom", "Décimale"}, {"code", "D"}, {"iu", "I10"}}};
    return ReponseHttp::json(QJsonObject{{"status", "success"}, {"data", lignes}});
  });
  // Listening starts before the screen is opened, because the lines are written while it loads.
  CaptureJournal journal;
  auto* e = ouvrir<SectionsScreen>();
  EXPECT_EQ(nomsTries(e), QStringList({"Bonne", "Texte"}));
  EXPECT_TRUE(journal.contient("Ligne ignorée, identifiant non entier : x9 (Mauvaise)"));
  EXPECT_TRUE(journal.contient("Ligne ignorée, identifiant non entier : 2.5 (Décimale)"));
}

}  // namespace structureTest
