/*
 * Checks the transport trip journal at two levels. Plain tests cover its period, date, text and
 * distance rules, while a fixture seeds trips, sales and expenses and drives the real screen. The
 * screen tests run twice, on local data and through the test server, and must reach the same
 * figures in both. Loading is asynchronous, so each test waits for the screen to stop loading
 * before it reads labels or trips. The export test follows the same trips from report rows to PDF
 * text, then to the saved file handed to the reader page.
 */
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QToolButton>

#include "core/chemins.h"
#include "core/taches.h"
#include "fixture_accueil_transport.h"
#include "impression/aide_pdf.h"
#include "secteurs/transport/journal_course_screen.h"
#include "secteurs/transport/journal_courses_service.h"

using JCS = JournalCoursesService;

TEST(JournalCoursesRegles, PeriodesDistancesEtDates) {
  // Each entry holds a key, a reference day and the first and last day expected. Weeks run Monday
  // to Sunday, so Sunday 16 March 2025 still belongs to the week of the 10th. The month cases
  // cover the end of a year and the 29th of a leap February.
  const QList<std::tuple<const char*, QDate, QDate, QDate>> periodes = {
      {"jour", QDate(2025, 3, 14), QDate(2025, 3, 14), QDate(2025, 3, 14)},
      {"semaine", QDate(2025, 3, 16), QDate(2025, 3, 10), QDate(2025, 3, 16)},  // a Sunday
      {"semaine", QDate(2025, 3, 10), QDate(2025, 3, 10), QDate(2025, 3, 16)},
      {"mois", QDate(2025, 12, 10), QDate(2025, 12, 1), QDate(2025, 12, 31)},
      {"mois", QDate(2024, 2, 29), QDate(2024, 2, 1), QDate(2024, 2, 29)}};
  for (const auto& [cle, jour, debut, fin] : periodes) {
    EXPECT_EQ(JCS::periode(cle, jour), std::make_pair(debut, fin)) << cle << jour.toString().toStdString();
  }
  // An empty date becomes a dash, a readable one loses its year and seconds, and a text that is no
  // date comes back unchanged instead of vanishing.
  EXPECT_EQ(JCS::_fmtDt(""), "—");
  EXPECT_EQ(JCS::_fmtDt("2025-03-14 08:15:30"), "14/03 08:15");
  EXPECT_EQ(JCS::_fmtDt("hier soir"), "hier soir");
  // The bus symbol is dropped but the spaces around it stay, hence the two spaces in a row;
  // accented letters are kept.
  EXPECT_EQ(JCS::texteRapport("Kabeya 🚌 Ngoyi Éloi"), "Kabeya  Ngoyi Éloi");
}

// A trip's distance only when the return reading is above 0 and not below the departure.
TEST(JournalCoursesRegles, Distance) {
  CourseJournal c;
  c.kmDepart = 1200;
  // With a departure at 1200, a return at 1500.5 gives 300.5. A return of 0 stands for no reading,
  // and 1100 would be negative, so both give 0.
  for (const auto& [retour, distance] :
       QList<std::pair<double, double>>{{1500.5, 300.5}, {0, 0}, {1100, 0}}) {
    c.kmRetour = retour;
    EXPECT_EQ(c.distance(), distance);
  }
}

// Shared data for the screen tests: two trips on 14 March 2025, one earlier in the same week and
// one in branch S2. Sales and expenses are tied to a trip by its number, through tableid for sales
// and numero_course for expenses.
class JournalCourses : public FixtureAccueilTransport {
 protected:
  void SetUp() override {
    FixtureAccueilTransport::SetUp();
    // Saved reports go under the test's own folder, so the export test can check the exact path
    // and leaves the user's documents alone.
    chemins::setDossierDocuments(QDir(dossier()).filePath("docs"));
    // Stands in for the PDF reader page: it notes the path it was given and returns an empty
    // widget. The lambda holds this fixture, so the page must be withdrawn before the fixture goes
    // away.
    Pages::enregistrer("LirePDF", [this](const QVariantMap& a) {
      ouverts << a.value("chemin").toString();
      auto* w = new QWidget;
      w->setObjectName("LirePDF");
      return w;
    });
    course("T1", "20250314081530", "2025-03-14",
           {{"destination", "Kananga"},
            {"chauffeur", "Kabeya 🚌"},
            {"bus", "AB-123"},
            {"km_depart", 1200},
            {"km_retour", 1500.5},
            {"date_depart", "2025-03-14 08:15:30"},
            {"date_retour", "2025-03-14 17:40:00"},
            {"statut", "cloturee"},
            {"devise", "USD"}});
    // No destination, return or sales: this trip exercises the replacement title, the missing
    // distance and the notice for a trip without money.
    course("T2", "20250314120000", "2025-03-14",
           {{"devise", "FC"}, {"km_depart", 800}, {"date_depart", "2025-03-14 12:00:00"}});
    course("T3", "20250310070000", "2025-03-10",
           {{"destination", "Mbuji-Mayi"}, {"date_depart", "2025-03-10 07:00:00"}});
    // Same day as T1 and T2 but in branch S2; the day must still show two trips.
    course("T4", "20250314100000", "2025-03-14", {{"id_suc", "S2"}});
    // Status 0 gives 100 and status 5 gives 50 - 5 + 2 = 47, so T1's receipts are 147 USD. The 999
    // of status 1 and the 777 of status 3 must stay out.
    for (const auto& [status, total, remise, tva] : QList<std::tuple<QString, double, double, double>>{
             {"0", 100, 0, 0}, {"5", 50, 5, 2}, {"1", 999, 0, 0}, {"3", 777, 0, 0}})
      semer("ventes", {{"tableid", "20250314081530"},
                       {"status", status},
                       {"devise", "USD"},
                       {"tot_pv", total},
                       {"remise", remise},
                       {"tva", tva},
                       {"date_operation", "2025-03-14"}});
    // T3's money falls on 10 March: outside the day first shown, inside its week.
    semer("ventes", {{"tableid", "20250310070000"},
                     {"devise", "FC"},
                     {"tot_pv", 5000},
                     {"date_operation", "2025-03-10"}});
    semer("depenses", {{"numero_course", "20250314081530"}, {"devise", "FC"}, {"montant", 30000}});
    // A deleted expense on the same trip: if it were counted, T1's expenses would read 30999
    // instead of 30000.
    semer("depenses",
          {{"numero_course", "20250314081530"}, {"devise", "FC"}, {"montant", 999}, {"status", "1"}});
  }
  // Undoes the global settings of SetUp in reverse order, before the base fixture is taken down,
  // so that no later test meets this reader page or folder.
  void TearDown() override {
    Pages::retirer("LirePDF");
    chemins::setDossierDocuments({});
    FixtureAccueilTransport::TearDown();
  }
  void course(const QString& iu, const QString& numero, const QString& jour, Row r) {
    r.insert("iu", iu);
    r.insert("numero_course", numero);
    r.insert("date_operation", jour);
    semer("courses_transport", r);
  }
  // Opens the screen and waits for its first load. The check is an EXPECT because an ASSERT can't
  // be used in a function that returns a value.
  JournalCourseScreen* ouvrir() {
    auto* e = new JournalCourseScreen;
    _nav->push(e);
    EXPECT_TRUE(attendreQue([e] { return !e->chargement(); }));
    return e;
  }
  // A missing parent or label gives an empty string, so the caller's comparison fails with a
  // message instead of crashing on a null pointer.
  static QString texte(QWidget* w, const char* nom) {
    auto* l = w ? w->findChild<QLabel*>(nom) : nullptr;
    return l ? l->text() : QString();
  }
  QStringList ouverts;
};

INSTANTIATE_TEST_SUITE_P(Modes, JournalCourses, ::testing::Bool(),
                         [](const auto& i) { return i.param ? "EnLigne" : "Local"; });

// USD receipts and FC expenses give two rows; deleted lines and open baskets are left out, credit
// lines count; a trip without money says so; the footer sums per currency.
TEST_P(JournalCourses, JourneeParDevise) {
  auto* e = ouvrir();
  ASSERT_FALSE(e->erreur()) << e->erreur()->toStdString();
  ASSERT_EQ(e->courses().size(), 2);
  EXPECT_EQ(texte(e, "legende"), "Du 14/03/2025 au 14/03/2025 · 2 courses");
  // Finds T1 by its number, so the money checks don't depend on the sort order, which has its own
  // check on the next line.
  const CourseJournal& t1 = e->courses()[1].numero == "20250314081530" ? e->courses()[1] : e->courses()[0];
  EXPECT_EQ(e->courses()[0].numero, "20250314120000");  // latest departure first
  EXPECT_EQ(t1.recettes, (QMap<QString, double>{{"USD", 147}}));
  EXPECT_EQ(t1.depenses, (QMap<QString, double>{{"FC", 30000}}));
  QWidget* c1 = e->findChild<QWidget*>("course_20250314081530");
  ASSERT_TRUE(c1);
  EXPECT_EQ(texte(c1, "titreCourse"), "Kananga");
  EXPECT_EQ(texte(c1, "statutCourse"), "Clôturée");
  // Thousands are split by U+202F, the narrow no-break space, and the decimal sign is a comma; an
  // ordinary space in the expected text would not match.
  EXPECT_EQ(texte(c1, "kmCourse"), QStringLiteral("Km départ : 1") + QChar(0x202F) + "200   Km retour : 1" +
                                       QChar(0x202F) + "500,5   Distance : 300,5 km");
  auto* resteFc = c1->findChild<QLabel*>("reste_FC");
  ASSERT_TRUE(resteFc);
  // FC has expenses and no receipts: 0 - 30000 is negative and takes the error role, while USD
  // keeps 147 and takes the success role. Currencies are never offset against each other.
  EXPECT_EQ(resteFc->text(), "-30\u202F000,00");
  EXPECT_EQ(resteFc->property("role").toString(), "erreur");
  EXPECT_EQ(c1->findChild<QLabel*>("reste_USD")->property("role").toString(), "succes");
  QWidget* c2 = e->findChild<QWidget*>("course_20250314120000");
  ASSERT_TRUE(c2);
  EXPECT_EQ(texte(c2, "titreCourse"), "Course 20250314120000");
  EXPECT_EQ(texte(c2, "statutCourse"), "En cours");
  EXPECT_TRUE(c2->findChild<QLabel*>("sansMontants"));
  // Without a return reading the label shows a dash and leaves the distance out altogether, rather
  // than showing 0 km.
  EXPECT_EQ(texte(c2, "kmCourse"), "Km départ : 800   Km retour : —");
  QWidget* pied = e->findChild<QWidget*>("totauxPeriode");
  ASSERT_TRUE(pied);
  EXPECT_EQ(texte(pied, "reste_USD"), "147,00");
  EXPECT_TRUE(e->findChild<QToolButton*>("exporterPdf")->isEnabled());
  capturer(e, "journal_" + mode());
}

TEST_P(JournalCourses, SemaineEtEntreDeuxDates) {
  auto* e = ouvrir();
  e->findChild<QPushButton*>("puce_semaine")->click();
  // Waits for the new key as well as for the end of loading, since the idle state from before the
  // click could satisfy the second condition alone.
  ASSERT_TRUE(attendreQue([e] { return !e->chargement() && e->cle() == "semaine"; }));
  EXPECT_EQ(e->courses().size(), 3);
  EXPECT_EQ(texte(e, "legende"), "Du 10/03/2025 au 16/03/2025 · 3 courses");
  // Both bounds are included: a range from the 10th to the 10th still finds the trip of that day.
  lancerTache(e->_choisir("dates", std::make_pair(QDate(2025, 3, 10), QDate(2025, 3, 10))), "test");
  ASSERT_TRUE(attendreQue([e] { return !e->chargement() && e->cle() == "dates"; }));
  ASSERT_EQ(e->courses().size(), 1);
  EXPECT_EQ(texte(e, "legende"), "Du 10/03/2025 au 10/03/2025 · 1 course");
  EXPECT_EQ(e->courses()[0].recettes.value("FC"), 5000);
  lancerTache(e->_choisir("dates", std::make_pair(QDate(2024, 1, 1), QDate(2024, 1, 2))), "test");
  // The key is already "dates" from the previous choice, so the empty list is what shows that the
  // new range has been loaded.
  ASSERT_TRUE(attendreQue([e] { return !e->chargement() && e->courses().isEmpty(); }));
  EXPECT_EQ(texte(e, "legende"), "Du 01/01/2024 au 02/01/2024 · 0 course");
  EXPECT_TRUE(e->findChild<QLabel*>("aucuneCourse"));
  EXPECT_FALSE(e->findChild<QToolButton*>("exporterPdf")->isEnabled());
  EXPECT_FALSE(e->findChild<QWidget*>("totauxPeriode"));
}

// A failed load keeps the trips held with the period they were loaded for.
TEST_P(JournalCourses, EchecGardeLesCoursesEtLeurPeriode) {
  if (!enLigne()) GTEST_SKIP() << "panne du serveur";
  auto* e = ouvrir();
  ASSERT_EQ(e->courses().size(), 2);
  // The server answers 500 from here on, after a good first load, so the screen has trips to lose
  // when the month is asked for.
  serveurEssai().setComportement(TransportApi::kChemin, {0, 500, "oops"});
  e->findChild<QPushButton*>("puce_mois")->click();
  ASSERT_TRUE(attendreQue([e] { return !e->chargement() && e->erreur(); }));
  EXPECT_TRUE(texte(e, "erreurJournal").startsWith("Erreur : "));
  EXPECT_EQ(e->courses().size(), 2);
  // The period held is still the single day, not the month just requested; the legend, the footer
  // and an export therefore describe the trips really shown.
  EXPECT_EQ(e->periodeChargee(), std::make_pair(QDate(2025, 3, 14), QDate(2025, 3, 14)));
  EXPECT_EQ(texte(e, "legende"), "Du 14/03/2025 au 14/03/2025 · 2 courses");
  EXPECT_TRUE(e->findChild<QWidget*>("totauxPeriode"));
  EXPECT_TRUE(e->findChild<QToolButton*>("exporterPdf")->isEnabled());
  serveurEssai().effacerComportements();
}

TEST_P(JournalCourses, RapportPdfSauvegardeEtOuvert) {
  if (enLigne()) GTEST_SKIP() << "le rapport est le même dans les deux modes";
  auto* e = ouvrir();
  const QByteArray pdf =
      JCS::pdf(e->courses(), "Trans Kasaï ✈", QDate(2025, 3, 14), QDate(2025, 3, 14), horloge::maintenant());
  capturerPdf(pdf, "transport_journal");
  for (const QImage& p : rendrePagesPdf(pdf, 60)) ::capturer(p, "transport_journal_pdf");
  // The text checks need the pdftotext tool; without it the PDF is still built and rendered, and
  // the row checks below still run.
  if (pdftotextDisponible()) {
    const QString t = texteDuPdf(pdf);
    for (const char* titre : {"Depart",
                              "Retour",
                              "Destination",
                              "Chauffeur",
                              "Statut",
                              "Km dep.",
                              "Km ret.",
                              "Distance",
                              "Devise",
                              "Recette",
                              "Depenses",
                              "Reste",
                              "TOTAUX PAR DEVISE",
                              "Chiffre d'affaires",
                              "Total depenses",
                              "Genere le 14/03/2025 08:15",
                              "Du 14/03/2025 au 14/03/2025",
                              "2 course(s)",
                              "Cloturee",
                              "En cours",
                              "Course 20250314120000",
                              "Trans Kasaï"})
      EXPECT_TRUE(t.contains(QString::fromUtf8(titre))) << titre;
    EXPECT_FALSE(t.contains("✈"));
    EXPECT_FALSE(t.contains("🚌"));
    // The group separator may come out of the PDF as a no-break, ordinary or narrow space, so each
    // form is accepted.
    EXPECT_TRUE(t.contains("-30\u00A0000,00") || t.contains("-30 000,00") || t.contains("-30\u202F000,00"));
  }
  // The trip without money: one row in its fare currency at zero; names lose what lies outside
  // the two kept ranges.
  const QList<QStringList> lignes = JCS::lignesRapport(e->courses());
  ASSERT_EQ(lignes.size(), 3);
  EXPECT_EQ(lignes[0], (QStringList{"14/03 12:00", "-", "Course 20250314120000", "", "En cours", "800", "-",
                                    "-", "FC", "0,00", "0,00", "0,00"}));
  EXPECT_EQ(lignes[1],
            (QStringList{"14/03 08:15", "14/03 17:40", "Kananga", "Kabeya ", "Cloturee", "1\u202F200",
                         "1\u202F500,5", "300,5", "FC", "0,00", "30\u202F000,00", "-30\u202F000,00"}));
  // The first eight columns describe the trip; from index 8 come currency, receipts, expenses and
  // remainder.
  EXPECT_EQ(lignes[2].mid(8), (QStringList{"USD", "147,00", "0,00", "147,00"}));
  // The export is started without waiting for its end, because it pauses on the dialog that the
  // test has to answer.
  lancerTache(e->_exporterPdf(), "test");
  QDialog* d = nullptr;
  ASSERT_TRUE(attendreQue([&] { return (d = dialogue("RapportGenere")) != nullptr; }));
  EXPECT_EQ(d->windowTitle(), "Journal généré");
  capturer(d, "journal_choix");
  d->findChild<QPushButton*>("sauvegarder")->click();
  // The path reaches this list through the reader page registered in SetUp, so a filled list
  // proves that the file was saved and then opened.
  ASSERT_TRUE(attendreQue([&] { return !ouverts.isEmpty(); }));
  const QFileInfo f(ouverts[0]);
  EXPECT_EQ(f.absolutePath(), QDir(dossier()).filePath("docs/Quovane"));
  EXPECT_TRUE(QRegularExpression("^journal_course_\\d{6}_\\d{6}\\.pdf$").match(f.fileName()).hasMatch())
      << f.fileName().toStdString();
  EXPECT_TRUE(f.exists());
}
