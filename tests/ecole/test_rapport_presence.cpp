/*
 * Checks the attendance report from its arithmetic to the finished PDF. The RapportPresenceCalculs
 * tests call the calculation functions directly with rows built by hand: gaps to the official
 * times, rates, working days, column widths. The RapportPresence tests drive the real screen
 * instead: they seed rows, choose a class, generate, then read the text back out of the file. The
 * same screen is run on the local database and on the test server.
 */
#include <QDir>
#include <QRegularExpression>

#include "core/autorisations.h"
#include "core/chemins.h"
#include "core/taches.h"
#include "impression/rapport_pdf.h"
#include "presence_ecrans_fixture.h"
#include "secteurs/ecole/presence_config.h"
#include "secteurs/ecole/rapport_presence_ecole.h"
#include "secteurs/ecole/rapport_presence_ecole_screen.h"
#include "support/ecran_essai.h"
#include "support/page_pdf.h"

namespace rapportPresenceTest {

namespace {
// What the tests need from a PDF: the text of each page and the size of the first, in points. With
// no page the size stays invalid, as a default QSizeF is.
struct PdfRapport {
  QStringList pages;
  QSizeF taille;
};
PdfRapport lirePdf(const QString& chemin) {
  const PdfLu lu(chemin);
  PdfRapport r;
  r.pages = lu.textes();
  if (lu.pages() > 0) r.taille = lu.taille(0);
  return r;
}
// The first page on white, for review when MERUVA_CAPTURES is set.
void capturerPdf(const QString& chemin, const QString& nom) {
  capturerPagePdf(octetsFichier(chemin), "presence_pdf_" + nom, 1.5);
}
// Text read from a PDF may break or space words differently from the source, so all whitespace
// goes before comparing. Neighbouring cells then run together, which is why expected rows look
// like "P1Absent-10:00".
QString compact(QString s) { return s.remove(QRegularExpression(QStringLiteral("\\s+"))); }
// Figures are QVariant so that a test can pass numbers or texts, the two forms a server may send.
Row ligneEleve(const QString& m, const QVariant& present, const QVariant& arr = 0, const QVariant& sortie = 0,
               const QVariant& ancien = 0) {
  return {{"matricule", m},           {"nom_complet", "Nom " + m}, {"ancien", ancien},
          {"jours_present", present}, {"retard_arrivee_min", arr}, {"retard_sortie_min", sortie}};
}
}  // namespace

TEST(RapportPresenceCalculs, TempsEtEcarts) {
  using namespace rapportPresence;
  struct {
    QString texte;
    std::optional<int> minutes;
  } lus[] = {
      {"07:45", 465}, {"08:00:30", 480}, {"8h00", std::nullopt}, {" ", std::nullopt}, {"9", std::nullopt}};
  // 07:45 is 7 × 60 + 45 = 465. Seconds are ignored, and a text without a colon gives no value
  // rather than 0, which would read as midnight.
  for (const auto& c : lus) EXPECT_EQ(_minutes(c.texte), c.minutes) << c.texte.toStdString();
  struct {
    std::optional<int> v, ref;
    QString texte;
  } ecarts[] = {{487, 480, "+0h07"}, {405, 480, "-1h15"},      {960, 960, "à l'heure"}, {481, 480, "+0h01"},
                {605, 480, "+2h05"}, {std::nullopt, 480, "-"}, {480, std::nullopt, "-"}};
  // 605 against 480 is 125 minutes late, "+2h05". A missing time on either side gives "-",
  // distinct from "à l'heure" for a gap of zero.
  for (const auto& c : ecarts) EXPECT_EQ(_fmtEcart(c.v, c.ref), c.texte);
  EXPECT_EQ(_fmtCumul(0), "0h00");
  EXPECT_EQ(_fmtCumul(135), "2h15");
  // The minus sign has to be written separately from the hours: -20 minutes is zero hours, and a
  // zero would lose it. Unlike a gap, a positive total has no plus sign.
  EXPECT_EQ(_fmtCumul(-20), "-0h20");
  EXPECT_EQ(_sucLabel("", "S1"), "Succursale S1");
  // Server numbers: numbers, numeric texts, reals by their integer part, anything else 0.
  EXPECT_EQ(entier(15), 15);
  EXPECT_EQ(entier("15"), 15);
  EXPECT_EQ(entier(" -30 "), -30);
  EXPECT_EQ(entier(12.7), 12);
  // The text of a decimal is not treated like a real: 12.7 gives 12, but "12.5" gives 0.
  EXPECT_EQ(entier("12.5"), 0);
  EXPECT_EQ(entier("3,0"), 3);
  EXPECT_EQ(entier("1 000"), 1000);
  EXPECT_EQ(entier("abc"), 0);
  EXPECT_EQ(entier(QVariant()), 0);
}

TEST(RapportPresenceCalculs, LignesDuJour) {
  // The default context supplies the official times the gaps are measured against, 08:00 and
  // 16:00.
  rapportPresence::Contexte ctx;
  const Rows lignes{
      {{"matricule", "A"}, {"nom_complet", "Alpha"}, {"heure_arrivee", "08:07"}, {"heure_sortie", "16:00"}},
      {{"matricule", "B"},
       {"nom_complet", "Beta"},
       {"heure_arrivee", "06:45"},
       {"sortie_prematuree", "oui"},
       {"motif_sortie", "no"},
       {"heure_sortie", "11:00"}},
      {{"matricule", "C"}, {"nom_complet", "Gamma"}, {"heure_sortie", "15:00"}},
      {{"matricule", "D"},
       {"nom_complet", "Delta"},
       {"ancien", "1"},
       {"heure_arrivee", "x"},
       {"sortie_prematuree", "oui"},
       {"motif_sortie", "Maladie"}}};
  const auto t = rapportPresence::tableauJour(lignes, ctx);
  // A, B and D have an arrival. C has only a departure and is not counted as present.
  EXPECT_EQ(t.presents, 3);  // an arrival text of any value counts
  EXPECT_EQ(t.total, 4);
  EXPECT_EQ(t.lignes[0], QStringList({"1", "Alpha", "A", "08:07", "+0h07", "16:00", "à l'heure", "-"}));
  // 11:00 against 16:00 is -5h00. The motive "no" stands for none, so the early-departure column
  // falls back to "Oui".
  EXPECT_EQ(t.lignes[1], QStringList({"2", "Beta", "B", "06:45", "-1h15", "11:00", "-5h00", "Oui"}));
  // An absent pupil still shows the departure and its gap, so a missed arrival mark does not hide
  // the rest.
  EXPECT_EQ(t.lignes[2], QStringList({"3", "Gamma", "C", "Absent", "-", "15:00", "-1h00", "-"}));
  // The flag "1" adds "(hist.)" to the name. The unreadable arrival is printed as it stands, with
  // no gap, and the motive takes the place of "Oui".
  EXPECT_EQ(t.lignes[3], QStringList({"4", "Delta (hist.)", "D", "x", "-", "-", "-", "Maladie"}));
  ctx.heureDebut = "8h";
  // An official time that can't be read costs the gap, not the row: 08:07 gets "-" here.
  EXPECT_EQ(rapportPresence::tableauJour(lignes, ctx).lignes[0][4], "-");
}

TEST(RapportPresenceCalculs, TauxEtAbsences) {
  using rapportPresence::tableauAnalyse;
  const Rows rows{ligneEleve("P", 15, 25, -30), ligneEleve("Q", "22", "-30", 0, "1"),
                  ligneEleve("R", 12.9, "x")};
  auto t = tableauAnalyse(rows, 20);
  // 15 days out of 20 is 75%, with 5 absences. The lateness totals may have opposite signs in one
  // row.
  EXPECT_EQ(t.lignes[0], QStringList({"1", "Nom P", "P", "20", "15", "5", "75%", "0h25", "-0h30"}));
  // More days present than working days: absences stop at 0, but the rate is not capped, and 22
  // out of 20 shows as 110%.
  EXPECT_EQ(t.lignes[1], QStringList({"2", "Nom Q (hist.)", "Q", "20", "22", "0", "110%", "-0h30", "0h00"}));
  // 12.9 days are read as 12, leaving 8 absences, and the unreadable lateness "x" counts as 0.
  EXPECT_EQ(t.lignes[2].mid(4, 4), QStringList({"12", "8", "60%", "0h00"}));
  // The class average is the mean of the pupils' rates, each pupil weighing the same.
  EXPECT_DOUBLE_EQ(t.moyenne, (75.0 + 110 + 60) / 3);
  // 15 out of 24 is exactly 62.5%, the case that tells rounding up from rounding to even.
  t = tableauAnalyse({ligneEleve("P", 15)}, 24);
  EXPECT_EQ(t.lignes[0].mid(5, 2), QStringList({"9", "63%"}));  // 62.5 rounds up
  // With no working day the rate is set to 0, which avoids a division by zero, and absences do not
  // go below 0.
  t = tableauAnalyse(rows, 0);
  EXPECT_EQ(t.lignes[0].mid(3, 4), QStringList({"0", "15", "0", "0%"}));
  EXPECT_EQ(rapportPresence::texteMoyenne(t.moyenne), "0.0%");
  // 62.25 is exact in binary, so this tests the rounding itself: half to even would print 62.2.
  EXPECT_EQ(rapportPresence::texteMoyenne(62.25), "62.3%");
}

TEST(RapportPresenceCalculs, JoursOuvresDeLAnalyse) {
  using namespace rapportPresence;
  Contexte ctx;
  const QDate lundi(2026, 11, 30), dimanche(2026, 12, 27);  // four whole weeks
  // 30 November 2026 is a Monday and 27 December a Sunday: 28 days, four weeks of five working
  // days. Saturdays add four more below.
  EXPECT_EQ(_joursOuvres(PresenceConfig(), "6A", lundi, dimanche, ctx), 20);
  ctx.samediOuvre = true;
  EXPECT_EQ(_joursOuvres(PresenceConfig(), "6A", lundi, dimanche, ctx), 24);
  // Reversed dates count as an empty period, not as a negative one.
  EXPECT_EQ(_joursOuvres(PresenceConfig(), "6A", dimanche, lundi, ctx), 0);
  // Both ends are included, so a single Monday is one day.
  EXPECT_EQ(_joursOuvres(PresenceConfig(), "6A", lundi, lundi, ctx), 1);

  // A general profile first, then one naming the class among others, spaced, with a trailing comma.
  const QString lunMer = R"({"lundi":{"actif":true},"mercredi":{"actif":true},"mardi":{"actif":"true"}})";
  const Row general{{"iu", "G"}, {"portee", "toutes"}, {"grille", R"({"samedi":{"actif":true}})"}};
  const Row classe{{"iu", "C"}, {"portee", "selection"}, {"classes", " 5B , 6A ,"}, {"grille", lunMer}};
  // The profile naming the class wins although the general one comes first in the list. The names
  // are trimmed, so " 6A " matches.
  EXPECT_EQ(_profilPourClasse({general, classe}, "6A")->value("iu"), "C");
  // The comparison is case-sensitive: "6a" is in no selection and gets the general profile.
  EXPECT_EQ(_profilPourClasse({general, classe}, "6a")->value("iu"), "G");
  // An empty scope is a class profile here, though the school calendar reads it as general.
  const Row vide{{"iu", "V"}, {"portee", ""}, {"classes", "6A"}, {"grille", lunMer}};
  EXPECT_EQ(_profilPourClasse({vide}, "6B"), std::nullopt);
  EXPECT_EQ(PresenceConfig({vide}, {}, {}, {}).profilPourClasse("6B")->value("iu"), "V");
  // A profile's grid wins over the Saturday setting; no active day falls back to Monday-Friday alone.
  EXPECT_EQ(_joursActifs(classe, true), QSet<int>({1, 3}));
  EXPECT_EQ(_joursActifs(Row{{"grille", "pas du json"}}, true), QSet<int>({1, 2, 3, 4, 5}));
  // The holiday of 2 December is a Wednesday, an active day for 6A. The vacation of 7 to 13
  // December covers one Monday and one Wednesday.
  const PresenceConfig avecProfils(
      {general, classe}, {{{"date_ferie", "2026-12-02"}, {"annuel", "0"}}},
      {{{"annee_scolaire", "2025-2026"}, {"date_debut", "2026-12-07"}, {"date_fin", "2026-12-13"}}}, {});
  ctx.annee = "";  // every vacation counts, whatever its year
  // Four Mondays and four Wednesdays make 8, less the holiday and the two vacation days: 5.
  EXPECT_EQ(_joursOuvres(avecProfils, "6A", lundi, dimanche, ctx), 8 - 1 - 2);
  ctx.annee = "2026-2027";
  // The vacation belongs to 2025-2026, so naming another year leaves it out and only the holiday
  // is taken off.
  EXPECT_EQ(_joursOuvres(avecProfils, "6A", lundi, dimanche, ctx), 8 - 1);
}

class RapportPresence : public TestPresenceEcrans {
 protected:
  void SetUp() override {
    TestPresenceEcrans::SetUp();
    // The process id in the name keeps test programs running at the same time out of each other's
    // folder.
    chemins::setDossierDocuments(
        QDir::temp().filePath("meruva_rpt_docs_" + QString::number(QCoreApplication::applicationPid())));
    reglerPreferences(
        {"entreprise=Complexe Scolaire Lumière", "adresse=12 av. du Lac", "telephone=+243 81 000 0000"});
    semer("classes", {{"code", "6A"}, {"nom", "Sixième A"}});
    // The lambda captures this fixture, so TearDown has to remove the page before the fixture is
    // destroyed.
    Pages::enregistrer("LirePDF", [this](const QVariantMap& a) {
      vus << a.value("chemin").toString();
      return new QWidget;
    });
  }
  void TearDown() override {
    // Deleted before the setting is cleared, because the path is read from that setting.
    QDir(chemins::dossierDocuments()).removeRecursively();
    chemins::setDossierDocuments({});
    Autorisations::setPlateforme({});
    TestPresenceEcrans::TearDown();
    Pages::retirer("LirePDF");
  }
  RapportPresenceEcoleScreen* ouvrir() {
    auto* e = new RapportPresenceEcoleScreen;
    nav->push(e);
    // EXPECT and not ASSERT, since ASSERT returns without a value and can only be used in a void
    // function.
    EXPECT_TRUE(attendreQue([&] { return e->initialise(); }));
    epuiserEvenements();
    return e;
  }
  // Runs the report; gives the document read back and closes the offer dialog.
  PdfRapport generer(RapportPresenceEcoleScreen* e, bool fermer = true) {
    // The previous path is kept so that the wait ends on a new document: right after the click the
    // screen could still look idle with the old one.
    const QString avant = e->dernierPdf();
    cliquer(e, "genererRapport");
    EXPECT_TRUE(attendreQue([&] { return !e->occupe() && e->dernierPdf() != avant; }));
    QDialog* d = attendreDialogue("RapportGenere");
    EXPECT_TRUE(d);
    // With fermer false the dialog stays open, for tests that go on to press its buttons.
    if (d && fermer) d->reject();
    epuiserEvenements();
    return lirePdf(e->dernierPdf());
  }
  // Puts the same row in the local table and in the server's, so a test can run in either mode on
  // the same data. The server's copy goes through avecFirme.
  void presence(const QString& m, const QString& jour, const QString& arrivee, const QString& sortie = {},
                const QString& annee = "2026-2027", const QString& classe = "6A") {
    Row r{{"matricule", m},
          {"nom_complet", "Nom " + m},
          {"classe", classe},
          {"date_presence", jour},
          {"annee_scolaire", annee}};
    // An empty time is left out of the row altogether, so the column is not given an empty text.
    if (!arrivee.isEmpty()) r.insert("heure_arrivee", arrivee);
    if (!sortie.isEmpty()) r.insert("heure_sortie", sortie);
    semerLocal("presences_ecole", r);
    serveurEssai().avecBase([&](ConnexionSqlite& b) { b.insert("ecole_presences", avecFirme(r)); });
  }
  QStringList vus;  // the documents the viewer opened
  // Fills the class up to n pupils: the fixture's P1 to P3 are there already, so numbering starts
  // at 4. The zero padding makes the names sort in numeric order.
  void effectif(int n) {
    for (int i = 4; i <= n; ++i)
      eleve(QString("E%1").arg(i, 2, 10, QChar('0')), QString("Eleve%1").arg(i, 2, 10, QChar('0')), "", "X",
            "6A");
  }
};

TEST_F(RapportPresence, RapportDuJourLocal) {
  effectif(30);  // P1-P3 and E04-E30
  for (int i = 4; i <= 30; ++i) presence(QString("E%1").arg(i, 2, 10, QChar('0')), "2026-12-17", "08:00");
  presence("P7", "2026-12-17", "07:50");          // a former pupil of the class: listed after, as history
  presence("P1", "2026-12-17", "", "10:00", "");  // a row without a year still counts
  presence("P2", "2026-12-17", "08:07", {}, "2025-2026");  // another year's row is left out
  auto* e = ouvrir();
  EXPECT_EQ(e->annees(), QStringList({"2026-2027"}));
  capturer("rapport_jour");
  cliquer(e, "genererRapport");
  // Without a class the screen answers with a message and starts no report.
  EXPECT_EQ(BarreMessage::dernier(), "Choisissez une classe.");
  e->choisirClasse("6A");
  // The dialog is left open because the saving steps further down use it.
  const PdfRapport pdf = generer(e, false);
  capturerPdf(e->dernierPdf(), "jour");
  ASSERT_EQ(pdf.pages.size(), 1);
  const QString texte = compact(pdf.pages[0]);
  EXPECT_TRUE(texte.contains("PRESENCE-SIXIÈMEA-2026-12-17")) << pdf.pages[0].toStdString();
  // P1 has no arrival and P2's row belongs to another year, so both are absent. The 31 rows are
  // the 30 pupils and P7.
  EXPECT_TRUE(texte.contains("Présents:28/31"));  // 27 + the former pupil, out of 31 rows
  EXPECT_TRUE(texte.contains(compact("Horaire officiel: 08:00 – 16:00")));
  EXPECT_TRUE(texte.contains("NomP7(hist.)"));
  EXPECT_TRUE(texte.contains("P1Absent-10:00-6h00-")) << texte.toStdString();  // P1: no arrival, a departure
  EXPECT_TRUE(texte.contains("MERUVAparQuovane-Page1/1"));
  EXPECT_TRUE(
      QFileInfo(e->dernierPdf()).fileName().contains(QRegularExpression("^presence_classe_\\d{13}\\.pdf$")));
  // 595 points is the width of an A4 page held upright.
  EXPECT_NEAR(pdf.taille.width(), 595, 1);

  // Saving: refused, nothing; granted, a dated copy in Quovane, shown.
  QDialog* d = dialogue("RapportGenere");
  // Both functions answer Refusee, so the save is refused whichever of them the screen consults.
  Autorisations::setPlateforme(
      {[](Permission) -> QCoro::Task<StatutAutorisation> { co_return StatutAutorisation::Refusee; },
       [](Permission) -> QCoro::Task<StatutAutorisation> { co_return StatutAutorisation::Refusee; },
       {}});
  capturer("rapport_genere", d);
  cliquer(d, "sauvegarder");
  laisserPasserTempsReel(50);  // a file, were one saved, would be written meanwhile
  const QDir quovane(chemins::dossierDocuments() + "/Quovane");
  EXPECT_TRUE(quovane.entryList(QDir::Files).isEmpty());
  Autorisations::setPlateforme({});
  generer(e, false);
  cliquer(dialogue("RapportGenere"), "sauvegarder");
  ASSERT_TRUE(attendreQue([&] { return !quovane.entryList(QDir::Files).isEmpty(); }));
  // The copy gets a name of its own: two groups of six digits, where the generated file has
  // thirteen digits in a row.
  EXPECT_TRUE(quovane.entryList(QDir::Files)[0].contains(
      QRegularExpression("^presence_classe_\\d{6}_\\d{6}\\.pdf$")));
  ASSERT_TRUE(attendreQue([&] { return !vus.isEmpty(); }));
  // The viewer must open the saved copy, not the generated file.
  EXPECT_EQ(vus, QStringList({quovane.filePath(quovane.entryList(QDir::Files)[0])}));
}

TEST_F(RapportPresence, PiedSurChaquePageEtClasseVide) {
  effectif(60);
  auto* e = ouvrir();
  e->choisirClasse("6A");
  const PdfRapport pdf = generer(e);
  // Sixty pupils do not fit on one page, which brings out the page total in the footer and the
  // repeated table header.
  ASSERT_EQ(pdf.pages.size(), 2);
  EXPECT_TRUE(compact(pdf.pages[0]).contains("Page1/2"));
  EXPECT_TRUE(compact(pdf.pages[1]).contains("Page2/2"));
  EXPECT_TRUE(compact(pdf.pages[1]).contains("Retardarr."))
      << pdf.pages[1].toStdString();  // the header again
  e->choisirClasse("9Z");
  // Clicked directly, since generer() waits for a new document and a class without pupils produces
  // none.
  cliquer(e, "genererRapport");
  EXPECT_TRUE(attendreQue([] { return BarreMessage::dernier() == "Aucun apprenant dans cette classe."; }));
}

TEST_F(RapportPresence, AnalyseLocale) {
  // P1: 10 minutes late on three days, 5 early on one; P2: 10 minutes early on three; P3 never.
  const QStringList jours{"2026-12-14", "2026-12-15", "2026-12-16", "2026-12-17"};
  // Arrival gaps add up with their signs: 3 × 10 minutes late less 5 early is 25, printed 0h25.
  // All four departures are on time.
  for (int i = 0; i < 4; ++i) presence("P1", jours[i], i < 3 ? "08:10" : "07:55", "16:00");
  for (int i = 0; i < 3; ++i) presence("P2", jours[i], "07:50", "15:45");
  // P2 then has four arrivals 10 minutes early, -0h40, and three departures 15 minutes early,
  // -0h45, but still three days present.
  presence("P2", jours[0], "07:50", {}, "");  // a second row the same day: one day, both in the sums
  presence("P3", jours[3], "", "15:00");      // a departure alone is no day present
  // Set before the screen opens. It makes the period from Monday 14 to Saturday 19 December six
  // working days instead of five.
  PreferencesStore::instance().setString("ecole_samedi_ouvre", "oui");
  auto* e = ouvrir();
  // Mode 1 is the analysis over a period, mode 0 the report of one day.
  e->setMode(1);
  e->choisirClasse("6A");
  e->setDates({}, QDate(2026, 12, 14), QDate(2026, 12, 13));
  capturer("rapport_analyse");
  cliquer(e, "genererRapport");
  EXPECT_EQ(BarreMessage::dernier(), "La date de fin précède la date de début.");
  e->setDates({}, QDate(2026, 12, 14), QDate(2026, 12, 19));  // Monday to Saturday
  const PdfRapport pdf = generer(e);
  capturerPdf(e->dernierPdf(), "analyse");
  ASSERT_EQ(pdf.pages.size(), 1);
  EXPECT_GT(pdf.taille.width(), pdf.taille.height());  // landscape
  const QString t = compact(pdf.pages[0]);
  EXPECT_TRUE(t.contains("ANALYSEPRESENCE-SIXIÈMEA")) << pdf.pages[0].toStdString();
  EXPECT_TRUE(t.contains("Période:2026-12-14au2026-12-19"));
  EXPECT_TRUE(t.contains("Joursouvrés:6"));
  EXPECT_TRUE(t.contains("Samediouvré:Oui"));
  // The cells read 6 working days, 4 present, 2 absent, 67%, 0h25 and 0h00; 4 out of 6 is 66.67,
  // rounded up.
  EXPECT_TRUE(
      t.contains("1KabilanoAlineP16426"
                 "7%0h250h00"))
      << t.toStdString();
  EXPECT_TRUE(
      t.contains("2MbuyiTshalaBeaP26335"
                 "0%-0h40-0h45"));
  // Zero days present, yet the 15:00 departure still counts in the last column as one hour early.
  EXPECT_TRUE(t.contains("3NgoyChrisP36060%0h00-1h00"));
  EXPECT_TRUE(t.contains("Tauxmoyenclasse:38.9%"));  // (66.67 + 50 + 0) / 3
}

TEST_F(RapportPresence, EnLigne) {
  enLigne(true);
  presence("P1", "2026-12-17", "08:07");
  presence("P2", "2026-12-17", "08:00", {}, "2025-2026");
  auto* e = ouvrir();
  e->choisirClasse("6A");
  PdfRapport pdf = generer(e);
  const RequeteHttp jour = requetesPresence().last();
  EXPECT_EQ(jour.valeur("action"), "get_presences_classe");
  EXPECT_EQ(jour.valeur("annee_scolaire"), "2026-2027");
  // The field is missing altogether, not sent empty: the report is for the whole class.
  EXPECT_FALSE(jour.aChamp("section"));
  // P2's row carries another year and is left out, so only P1 is present among three pupils.
  EXPECT_TRUE(compact(pdf.pages.value(0)).contains("Présents:1/3"));

  // The analysis with the server's figures (numbers as text) and the device's working days.
  e->setMode(1);
  e->setDates({}, QDate(2026, 11, 30), QDate(2026, 12, 27));
  pdf = generer(e);
  const RequeteHttp analyse = requetesPresence().last();
  EXPECT_EQ(analyse.valeur("action"), "get_analyse");
  EXPECT_EQ(analyse.valeur("date_debut"), "2026-11-30");
  EXPECT_EQ(analyse.valeur("heure_fin"), "16:00");
  // Reads as P1, 20 working days, 1 present, 19 absent, 5%, 0h07 late. The four weeks from 30
  // November give the 20.
  EXPECT_TRUE(compact(pdf.pages.value(0)).contains("P1201195%0h07")) << pdf.pages.value(0).toStdString();

  // Failures of the frame reach the screen with their prefix, a hang included.
  struct {
    int statut;
    QByteArray corps;
    QString message;
  } cas[] = {{500, "{}", "Erreur : HTTP 500"},
             {200, R"({"status":"error","message":"Classe fermée"})", "Erreur : Classe fermée"},
             {200, R"({"status":"success","data":{"a":1}})", "Aucun apprenant dans cette classe."}};
  // Back to the daily report, which all the failures below go through.
  e->setMode(0);
  for (const auto& c : cas) {
    reponse(c.statut, c.corps);
    cliquer(e, "genererRapport");
    // Waiting for the idle state too matters, because the next click has to find the screen ready.
    EXPECT_TRUE(attendreQue([&] { return !e->occupe() && BarreMessage::dernier() == c.message; }))
        << BarreMessage::dernier().toStdString();
  }
  reponse(200, "<html>", 0);
  cliquer(e, "genererRapport");
  EXPECT_TRUE(attendreQue([&] { return BarreMessage::dernier().startsWith("Erreur : Réponse illisible"); }));
  reponse(200, R"({"status":"success"})", 60000);
  // Switched on before the click, so that the request's limit runs on the fake clock. The reply is
  // set for 60000 ms, so the 25000 ms limit comes first.
  horloge::simulerDelais(true);
  cliquer(e, "genererRapport");
  ASSERT_TRUE(expirerRequetes(25000));
  EXPECT_TRUE(attendreQue([&] { return !e->occupe() && BarreMessage::dernier().contains("Délai"); }))
      << BarreMessage::dernier().toStdString();
  horloge::simulerDelais(false);
  serveurEssai().effacerComportements();
}

// The school's tables give each column the width of its text: a two-word name and matricules that
// share their first digits print whole while the page has room, and a column too long for the page
// is the only one shortened.
TEST(RapportPresenceCalculs, ColonnesALaMesureDuContenu) {
  rapportPresence::Jour jour;
  const QStringList noms{"Ngalula Mwamba Kabeya", "Kalonji Tshiyombo"};
  for (int i = 0; i < noms.size(); ++i)
    jour.lignes << QStringList{QString::number(i + 1),
                               noms[i],
                               QStringLiteral("26122813230%1").arg(i),
                               "08:07",
                               "+0h07",
                               "16:00",
                               "à l'heure",
                               "-"};
  jour.total = 2;
  // Built without the screen, from rows alone, so nothing but the column layout is under test.
  const QByteArray pdf = rapportPresence::pdfJour({}, "6e A", QDate(2026, 12, 28), jour);
  const QString texte = PdfLu(pdf).texte(0);
  // The two matricules differ in their last digit only, so cutting them short would make the
  // pupils look alike.
  for (const QString& attendu : noms + QStringList{"261228132300", "261228132301", "Retour prématuré"})
    EXPECT_TRUE(texte.contains(attendu)) << attendu.toStdString() << "\n" << texte.toStdString();
  // U+2026 is the ellipsis, the sign of a shortened cell.
  EXPECT_FALSE(texte.contains(QChar(0x2026))) << texte.toStdString();

  using rapportPdf::largeursSelonContenu;
  // Room to spare: every text whole, the rest shared by the weights; too narrow: only the widest gives way.
  EXPECT_EQ(largeursSelonContenu({1, 1}, {40, 60}, 200, true), QList<double>({90, 110}));
  // Without the last flag the weights share the whole width: 200 split 1 to 3 gives 50 and 150,
  // each wide enough for its text. Sharing only the spare 100 would give 65 and 135.
  EXPECT_EQ(largeursSelonContenu({1, 3}, {40, 60}, 200, false), QList<double>({50, 150}));
  // The two short columns keep 20 and 30, and the long one takes the 150 that remain.
  EXPECT_EQ(largeursSelonContenu({1, 1, 1}, {20, 30, 400}, 200, true), QList<double>({20, 30, 150}));
  // An equal share is 100 each. The first column needs just that, and the other two are both
  // brought down to it.
  EXPECT_EQ(largeursSelonContenu({1, 1, 1}, {100, 300, 400}, 300, true), QList<double>({100, 100, 100}));
}

}  // namespace rapportPresenceTest
