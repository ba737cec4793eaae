/*
 * Follows one trip from end to end in local mode. The fixture seeds a destination, a driver, three
 * seats and two services, the trip is opened from the home page, and three seats are sold. The
 * stored sale lines, the requests sent to the server and the print jobs are then compared. Closing
 * the trip must free the seats and write the return kilometres, and the trip log must add up the
 * same sales. The steps depend on one another, so their order can't change.
 */
#include <QCheckBox>
#include <QComboBox>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QSignalSpy>

#include "core/taches.h"
#include "fixture_accueil_transport.h"
#include "impression/imprimantes_choisies.h"
#include "secteurs/transport/course_en_cours.h"
#include "secteurs/transport/courses_page.h"
#include "secteurs/transport/journal_course_screen.h"
#include "secteurs/transport/nouvelle_course_sheet.h"
#include "secteurs/transport/transport_logistique_dashboard.h"
#include "support/fixtures.h"
#include "support/spool_impression.h"

// A trip's whole road on the device: opened from the home, three tickets sold and printed, closed,
// then read in the trip log.
class ParcoursCourse : public FixtureAccueilTransport {
 protected:
  bool enLigne() const override { return false; }
  // The base set-up runs first because the seeding below needs its database. The spool and the
  // receipt printer are in place before any sale, since vendre() waits for a new print job.
  void SetUp() override {
    FixtureAccueilTransport::SetUp();
    spool = SpoolImpression::installer();
    ImprimantesChoisies::choisirRecu("Ticket 80");
    PreferencesStore::instance().setString("email", "agent@trans.cd");
    semer("destination_libelle", {{"iu", "D1"}, {"libelle", "Kananga"}, {"montant", 1500}, {"devise", "FC"}});
    semer("chauffeurs", {{"iu", "C1"}, {"nom", "Kabeya"}});
    for (const char* s : {"A1", "A2", "A3"})
      semer("sieges_engins",
            {{"nom", s}, {"etat", "Disponible"}, {"occupant", ""}, {"iu", QString("S-") + s}});
    semer("services_transport", {{"iu", "SV1"}, {"libelle", "Bagage"}, {"montant", 2000}, {"devise", "FC"}});
    // This service has its amount as text with a comma and no currency. Its sale line is expected
    // at 1500.5 in FC, so both the reading of the comma and the default currency are covered.
    semer("services_transport", {{"iu", "SV2"}, {"libelle", "Colis"}, {"montant", "1500,5"}, {"devise", ""}});
  }
  // The printer choice and the print service are set through static calls and would outlast this
  // fixture, so they are undone before the base tears down.
  void TearDown() override {
    ImprimantesChoisies::choisirRecu({});
    ServiceImpression::definir(nullptr);
    FixtureAccueilTransport::TearDown();
  }
  // Opens the trip as a user would: home button, dialog, then the trip page. The button is clicked
  // once the home has no load running, and the page is returned when its own load has ended.
  CoursesPage* ouvrirCourse() {
    auto* accueil = new TransportLogistiqueDashboard;
    _nav->push(accueil);
    EXPECT_TRUE(attendreQue([accueil] { return accueil->chargementsEnCours() == 0; }));
    accueil->findChild<QPushButton*>("boutonCourse")->click();
    EXPECT_TRUE(attendreQue([] { return dialogue("nouvelleCourse") != nullptr; }));
    auto* f = qobject_cast<NouvelleCourseSheet*>(dialogue("nouvelleCourse"));
    // The combos are chosen by the iu kept as item data, not by the name displayed.
    for (const auto& [champ, iu] : {std::pair{"destination", "D1"}, std::pair{"chauffeur", "C1"}}) {
      auto* c = f->findChild<QComboBox*>(champ);
      c->setCurrentIndex(c->findData(iu));
    }
    f->findChild<QLineEdit*>("kilometrage")->setText("1200");
    f->findChild<QPushButton*>("commencer")->click();
    EXPECT_TRUE(attendreQue([this] { return _nav->courant()->objectName() == "CoursesPage"; }));
    auto* page = qobject_cast<CoursesPage*>(_nav->courant());
    // The test on page keeps a failed cast from being dereferenced; the wait then fails and the
    // caller's ASSERT stops the test.
    EXPECT_TRUE(attendreQue([page] { return page && !page->chargement(); }));
    return page;
  }
  // Sells on a seat, waits for the ticket screen and its print, then goes back to the trip page.
  void vendre(CoursesPage* page, const QString& siege, const QString& nom, const QStringList& services) {
    for (const Row& s : page->tousSieges())
      if (s.value("nom").toString() == siege) lancerTache(page->_showPassengerForm(s), "test");
    // The form's task was started without waiting for it, because the dialog has to be filled
    // while that task is still running.
    ASSERT_TRUE(attendreQue([page] { return page->formulaire() != nullptr; }));
    QDialog* f = page->formulaire();
    f->findChild<QLineEdit*>("nomPassager")->setText(nom);
    for (const QString& s : services) f->findChild<QCheckBox*>("service_" + s)->setChecked(true);
    // Counted before the click, so that this sale's own job is recognised however many were
    // printed earlier.
    const size_t avant = spool->travaux().size();
    f->findChild<QPushButton*>("ajouterPassager")->click();
    // Both signs are needed: the ticket screen may be current before its job reaches the spool.
    ASSERT_TRUE(attendreQue([&] {
      return _nav->courant()->objectName() == "ImpressionTransactionTransport" &&
             spool->travaux().size() == avant + 1;
    }));
    _nav->back();
    ASSERT_TRUE(attendreQue([page] { return !page->chargement(); }));
    // Moves the clock on before the next sale, as the ids of a sale carry the time.
    horloge::avancer(1000);
  }
  std::shared_ptr<SpoolImpression> spool;
};

TEST_F(ParcoursCourse, OuvrirVendreTroisBilletsCloturerEtLireLeJournal) {
  CoursesPage* page = ouvrirCourse();
  ASSERT_TRUE(page);
  // Taken before the first sale, because vendre() advances the clock and a number computed later
  // would differ.
  const QString numero = CourseEnCours::numero(horloge::maintenant());
  vendre(page, "A1", "Ilunga", {"SV1", "SV2"});
  vendre(page, "A2", "Tshala", {});
  vendre(page, "A3", "Kalala", {});

  // The names stand in the same order as the values built by ligne(), since rows are compared by
  // position. A column added to one must be added at the same place in the other.
  const QStringList colonnes = {"produit",        "id_produit", "qte",     "pa",          "pv",
                                "tot_pa",         "tot_pv",     "client",  "operation",   "id_categorie",
                                "devise",         "status",     "nature",  "user",        "id_user",
                                "tableid",        "barcode",    "serveur", "print_rired", "date_expiration",
                                "date_operation", "mois",       "annee"};
  // Builds the expected line for a quantity of one, so the amount fills both unit prices and both
  // totals. Some columns hold trip data whatever their names say: serveur has the driver's name,
  // print_rired the driver's iu and date_expiration the starting kilometres. tableid and barcode
  // keep the trip's number on all lines, although the clock moves between sales.
  const auto ligne = [](const QString& produit, const QString& id, double montant, const QString& client) {
    return QStringList{produit,
                       id,
                       "1",
                       QString::number(montant),
                       QString::number(montant),
                       QString::number(montant),
                       QString::number(montant),
                       client,
                       "Sortie",
                       id,
                       "FC",
                       "0",
                       "Service",
                       "Mbuyi",
                       "agent@trans.cd",
                       "20250314081530",
                       "20250314081530",
                       "Kabeya",
                       "C1",
                       "1200",
                       "2025-03-14",
                       "03",
                       "2025"};
  };
  // The first sale gives three lines, the ticket then its two services; the other two give one
  // line each, hence five.
  const QList<QStringList> attendu = {
      ligne("Kananga", "D1", 1500, "Ilunga"), ligne("Bagage", "SV1", 2000, "Ilunga"),
      ligne("Colis", "SV2", 1500.5, "Ilunga"), ligne("Kananga", "D1", 1500, "Tshala"),
      ligne("Kananga", "D1", 1500, "Kalala")};
  // Ordering by id gives the order of insertion, which the indexes used below rely on.
  const Rows ventes = DatabaseService::instance().rawQuery("SELECT * FROM ventes ORDER BY id");
  QList<QStringList> lu;
  for (const Row& v : ventes) {
    QStringList l;
    for (const QString& c : colonnes) l << v.value(c).toString();
    lu << l;
  }
  EXPECT_EQ(lu, attendu);
  ASSERT_EQ(ventes.size(), 5);
  // A ticket's iu is ZEV, the 14 digits of the time, three more digits and four capitals or
  // digits. The service lines reuse it with S1 and S2 added, which keeps them distinct yet tied to
  // their ticket.
  const QRegularExpression forme("^ZEV20250314081530\\d{3}[A-Z0-9]{4}$");
  const QString base = ventes[0].value("iu").toString();
  EXPECT_TRUE(forme.match(base).hasMatch()) << base.toStdString();
  EXPECT_EQ(ventes[1].value("iu").toString(), base + "S1");
  EXPECT_EQ(ventes[2].value("iu").toString(), base + "S2");
  // The lines of one sale share a facture, and the next sale has its own.
  for (int i = 0; i < 3; ++i) EXPECT_EQ(ventes[i].value("facture"), ventes[0].value("facture"));
  EXPECT_NE(ventes[3].value("facture"), ventes[0].value("facture"));
  EXPECT_EQ(numero, "20250314081530");

  // Three passengers, three seats taken and to send, each line pushed whole.
  EXPECT_EQ(stockees("passagers").size(), 3);
  for (const Row& s : stockees("sieges_engins")) {
    EXPECT_EQ(s.value("etat").toString(), "Occupé");
    EXPECT_EQ(s.value("etat_sync").toString(), "no");
  }
  // One request goes out per sale line, in the order of the stored rows, so five lines give five
  // requests.
  const auto envois = serveurEssai().requetesRecues("/meruva/mob/sync_ventes.php");
  ASSERT_EQ(envois.size(), 5);
  for (int i = 0; i < 5; ++i) {
    // The fallback "absent" tells a missing field from an empty one: the field must be sent, with
    // no value.
    EXPECT_EQ(envois[i].champ("vendre_sans_stock", "absent"), "");
    const QJsonObject o =
        QJsonDocument::fromJson(envois[i].champ("ventes").toUtf8()).array().at(0).toObject();
    EXPECT_EQ(o.value("iu").toString(), ventes[i].value("iu").toString());
    EXPECT_EQ(o.size(), ventes[i].size());  // every column of the stored row
  }
  EXPECT_EQ(spool->travaux().size(), 3u);

  // Closing: the seats free and to send, the kilometres on the lines, the home offers a new trip.
  lancerTache(page->_cloturerCourse(QString("1212,5")), "test");
  // The closing task isn't awaited; the return to the home page is the sign that it has ended.
  ASSERT_TRUE(
      attendreQue([this] { return _nav->courant()->objectName() == "TransportLogistiqueDashboard"; }));
  auto* accueil = qobject_cast<TransportLogistiqueDashboard*>(_nav->courant());
  EXPECT_EQ(accueil->findChild<QPushButton*>("boutonCourse")->text(), "🛣  Créer une course");
  for (const Row& s : stockees("sieges_engins")) {
    EXPECT_EQ(s.value("etat").toString(), "Disponible");
    EXPECT_EQ(s.value("occupant").toString(), "");
  }
  // The kilometres are kept on the sale lines as typed, comma included, while the trip's km_retour
  // below holds the number 1212.5.
  EXPECT_EQ(DatabaseService::instance()
                .rawQuery("SELECT COUNT(*) AS n FROM ventes WHERE numero_lot = '1212,5'")
                .value(0)
                .value("n")
                .toInt(),
            5);
  EXPECT_EQ(stockees("courses_transport").value(0).value("km_retour").toDouble(), 1212.5);

  // This task is awaited to its end, so the log is already the current page on the next line.
  attendre(accueil->_onMenu("Journal de course"));
  auto* journal = qobject_cast<JournalCourseScreen*>(_nav->courant());
  ASSERT_TRUE(journal);
  ASSERT_TRUE(attendreQue([journal] { return !journal->chargement(); }));
  ASSERT_EQ(journal->courses().size(), 1);
  const CourseJournal& c = journal->courses()[0];
  EXPECT_TRUE(c.cloturee());
  // Three tickets at 1500, one service at 2000 and one at 1500.5 make 8000.5. The service seeded
  // without a currency is counted under FC, so the map has a single key.
  EXPECT_EQ(c.recettes, (QMap<QString, double>{{"FC", 8000.5}}));
  EXPECT_TRUE(c.depenses.isEmpty());
}
