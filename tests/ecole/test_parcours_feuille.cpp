/*
 * Tests the sheet that shows a pupil's school path year by year, and the PDFs made from it. The
 * fixture seeds one enrolled year and one known from payments alone; ouvrirFeuille pushes the
 * sheet and waits until its loading and its statistics are both done. The document helper starts
 * an export, closes its final dialog and returns the bytes, which are read back as text. Other
 * tests compare rendered pages with and without a photo, close the sheet while requests are still
 * running, and take screen captures on demand.
 */
#include <gtest/gtest.h>

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>

#include "core/horloge.h"
#include "core/serveur_client_suivi.h"
#include "core/taches.h"
#include "rapports_frais_support.h"
#include "secteurs/ecole/inscription_ecole_service.h"
#include "secteurs/ecole/parcours_eleve_ecole.h"
#include "secteurs/ecole/parcours_eleve_pdf.h"
#include "serveur_essai/endpoint_ecole.h"
#include "structure_support.h"
#include "ui/barre_message.h"

namespace parcoursFeuilleTest {

namespace {
QByteArray photoPng() {
  QImage i(40, 50, QImage::Format_RGB32);
  i.fill(Qt::darkCyan);
  QByteArray o;
  QBuffer b(&o);
  b.open(QIODevice::WriteOnly);
  i.save(&b, "PNG");
  return o;
}
}  // namespace

// A pupil with two years: the current one (its scale completed from the catalogue) and a past one
// without a stored scale, known from its payments in two currencies.
class ParcoursFeuille : public TestStructureEcole {
 protected:
  void SetUp() override {
    TestStructureEcole::SetUp();
    semer("classes", {{"code", "C3"}, {"nom", "3ème A"}});
    semer("fraisAutres", {{"code", "LAB"}, {"nom", "Laboratoire"}, {"montant", 50.0}, {"devise", "USD"}});
    semer("inscriptions_ecole", {{"iu", "I27"},
                                 {"matricule", "EL/1"},
                                 {"annee_scolaire", "2026-2027"},
                                 {"classe", "C3"},
                                 {"statut", "inscrit"},
                                 {"frais_total", 300.0}});
    // The past year is written with a slash and the matricule has one too, so the file name checks
    // below can show that a slash becomes an underscore. That year gets sales rows but no
    // enrolment row.
    for (const auto& [annee, code, pv, devise] :
         std::vector<std::tuple<const char*, const char*, double, const char*>>{
             {"2026-2027", "FRSC", 300, "USD"},
             {"2025/2026", "FRSC", 80, "USD"},
             {"2025/2026", "BUS", 20, "FC"}})
      semer("ventes", {{"barcode", "EL/1"},
                       {"id_categorie", code},
                       {"id_produit", code},
                       {"produit", code},
                       {"operation", annee},
                       {"pv", pv},
                       {"devise", devise},
                       {"status", "0"},
                       {"nature", "PAIEMENT FRAIS"},
                       {"date_operation", "2026-01-10"}});
    // "inconnu" and "no" are fillers for a missing value: the pupil sheet must leave such fields
    // out, and a photo of "no" means no picture.
    _eleve = {{"code", "EL/1"},     {"nom", "Kabongo"}, {"prenom", "Esther"},          {"classe", "C3"},
              {"tot_frais", 300.0}, {"sexe", "F"},      {"lieu_naissance", "inconnu"}, {"tel_pere", "no"},
              {"photo", "no"}};
  }
  // Returns a pointer, so the wait is checked with EXPECT: the ASSERT macros need a function
  // returning void.
  ParcoursEleveSheet* ouvrirFeuille(const Row& eleve) {
    auto* f = new ParcoursEleveSheet({{"apprenant", eleve}});
    _nav->push(f);
    EXPECT_TRUE(attendreQue([f] { return !f->chargement() && f->statsPretes(); }));
    return f;
  }
  // Runs a document up to the "Rapport généré" dialog; gives its PDF.
  template <typename F>
  QByteArray document(F lancer) {
    QByteArray pdf;
    bool fini = false;
    // The lambda captures nothing and receives its state as parameters, since a coroutine copies
    // parameters into its frame while captures stay in the lambda object, which dies at the end of
    // this statement. The two references still point at locals of this method, hence the wait for
    // fini before returning.
    lancerTache(
        [](QCoro::Task<QByteArray> t, QByteArray& p, bool& f) -> QCoro::Task<> {
          p = co_await std::move(t);
          f = true;
        }(lancer(), pdf, fini),
        "document");
    EXPECT_TRUE(fermerRapportGenere());
    EXPECT_TRUE(attendreQue([&] { return fini; }, 30000));
    EXPECT_FALSE(chargementPdfOuvert());
    return pdf;
  }
  Row _eleve;
};

TEST_F(ParcoursFeuille, OngletsTableauxEtDocuments) {
  PreferencesStore::instance().setString("entreprise", "");
  // The PDFs print the time they were made, so the clock is fixed; 9:05:07 also shows that hours
  // and minutes are padded to two digits.
  horloge::fixer(QDateTime(QDate(2026, 12, 17), QTime(9, 5, 7)));
  auto* f = ouvrirFeuille(_eleve);
  QTabWidget* o = f->onglets();
  // One tab for each of the two years, newest first, then the grand total.
  ASSERT_EQ(o->count(), 3);
  EXPECT_EQ(o->tabText(0), "2026-2027");
  EXPECT_EQ(o->tabText(1), "2025/2026");
  EXPECT_EQ(o->tabText(2), "TOTAL GÉNÉRAL");
  EXPECT_EQ(o->currentIndex(), 0);
  // The past year: no stored scale, lines without an amount to pay, one total per currency.
  QWidget* passe = o->widget(1);
  // The note tells the reader that the year has no stored scale, so the current year and the total
  // tab must be without it.
  EXPECT_NE(passe->findChild<QLabel*>("noteBareme"), nullptr);
  QStringList totaux;
  for (QLabel* l : passe->findChildren<QLabel*>("totalFrais")) totaux << l->text();
  EXPECT_EQ(totaux, QStringList({"TOTAL FC", "TOTAL USD"}));  // the newest payment first
  // One balance for each of the two fees paid. With no amount to pay there is nothing to subtract
  // from, so a dash in a muted role stands in place of a figure.
  const QList<QLabel*> soldes = passe->findChildren<QLabel*>("soldeLigne");
  ASSERT_EQ(soldes.size(), 2);
  EXPECT_EQ(soldes.at(0)->text(), "—");
  EXPECT_EQ(soldes.at(0)->property("role").toString(), "discret");
  EXPECT_EQ(o->widget(0)->findChild<QLabel*>("noteBareme"), nullptr);
  EXPECT_TRUE(
      o->widget(2)->findChild<QLabel*>("cumulAnnees")->text().startsWith("Cumul de 2 année scolaire(s) : "));
  EXPECT_EQ(o->widget(2)->findChild<QLabel*>("noteBareme"), nullptr);
  // No recorded day: the text instead of the tiles.
  EXPECT_TRUE(o->widget(0)
                  ->findChild<QWidget*>("blocPresence")
                  ->findChildren<QLabel*>()
                  .last()
                  ->text()
                  .startsWith("Aucune présence enregistrée pour cette classe"));

  // The year statement: safe name, "09:05:07", "MERUVA", no note for a stored scale; the all-years one.
  const auto& annees = f->parcours().annees();
  const QByteArray an = document([&] { return f->_exporterFrais(&annees.at(1)); });
  // Runs of spaces and line breaks are collapsed, so an expected text matches however the page
  // lays it out. For FC, 20 was paid with nothing to pay, and the balance is expected at 0,00
  // rather than -20,00.
  QString t = lirePdfRapportFrais(an).pages.value(0).simplified();
  for (const char* attendu :
       {"MERUVA", "FRAIS - 2025/2026", "Date: 2026-12-17 09:05:07", "Jours de présence: 0",
        "Statut: Non clôturée", "TOTAL FC 0,00 20,00 0,00", "Bareme non enregistre"})
    EXPECT_TRUE(t.contains(QString::fromUtf8(attendu))) << attendu << "\n" << t.toStdString();
  EXPECT_EQ(parcoursEleve::nomFrais(&annees.at(1)), "frais_2025_2026");
  capturerPdfRapportFrais(lirePdfRapportFrais(an), "parcours_frais");
  // A null year asks for the statement over all years, where a pointer to a year gives that
  // year's.
  t = lirePdfRapportFrais(document([&] { return f->_exporterFrais(nullptr); })).pages.value(0).simplified();
  EXPECT_TRUE(t.contains("FRAIS - TOTAL GENERAL")) << t.toStdString();
  EXPECT_TRUE(t.contains("Années: 2026-2027, 2025/2026")) << t.toStdString();
  // The pupil sheet: "09:05:07", "no" and "inconnu" left out, no photo for "no".
  const QByteArray fiche = document([&] { return f->_genererFiche(annees.at(0)); });
  t = lirePdfRapportFrais(fiche).pages.value(0).simplified();
  EXPECT_TRUE(t.contains("Fiche générée le 2026-12-17 09:05:07")) << t.toStdString();
  EXPECT_FALSE(t.contains("inconnu"));
  EXPECT_FALSE(t.contains("Tél père"));
  EXPECT_EQ(parcoursEleve::nomFiche("EL/1", annees.at(0)), "fiche_EL_1_2026-2027");
  capturerPdfRapportFrais(lirePdfRapportFrais(fiche), "parcours_fiche");
}

// The photo: a web address answering a picture, a 404, no answer in time, a non-web address.
TEST_F(ParcoursFeuille, PhotoDeLaFiche) {
  // Written into the folder from which the test server answers picture requests, so the address
  // built below finds it.
  QFile png(QDir(dossierPhotosEcoleEssai(serveurEssai())).filePath("ph_a.png"));
  ASSERT_TRUE(png.open(QIODevice::WriteOnly));
  png.write(photoPng());
  png.close();
  const QString base = serveurEssai().adresse() + "/meruva/images_apprenants/";
  Row e = _eleve;
  e.insert("photo_url", base + "ph_a.png");
  const QByteArray photo = attendre(parcoursEleve::lirePhoto(e));
  EXPECT_FALSE(photo.isEmpty());
  // The sheet carries it in its frame: a page painted darker than the one without.
  parcoursEleve::Parcours p(e);
  attendre(p._charger());
  // Counts pixels with a grey value under 200, looking at every second one in both directions, so
  // about a quarter of the page. The photo's dark cyan (0, 128, 128) has a qGray of 84 and
  // therefore counts.
  const auto sombre = [](const QImage& i) {
    qint64 n = 0;
    for (int y = 0; y < i.height(); y += 2)
      for (int x = 0; x < i.width(); x += 2) n += qGray(i.pixel(x, y)) < 200;
    return n;
  };
  // Both pages come from the same pupil and year and differ just by the photo argument, so the
  // extra dark pixels come from the picture.
  const QImage avec = lirePdfRapportFrais(parcoursEleve::fichePdf(p, p.annees().at(0), photo)).premiere;
  const QImage sans = lirePdfRapportFrais(parcoursEleve::fichePdf(p, p.annees().at(0), {})).premiere;
  EXPECT_GT(sombre(avec), sombre(sans) + 500);
  e.insert("photo_url", base + "absente.png");
  EXPECT_TRUE(attendre(parcoursEleve::lirePhoto(e)).isEmpty());
  e.insert("photo_url", png.fileName());  // a server value naming a file is never read
  EXPECT_TRUE(attendre(parcoursEleve::lirePhoto(e)).isEmpty());
  // With no web address the reader turns to the photo field, where a local path is accepted,
  // although the same path was refused in photo_url.
  e.insert("photo_url", "");
  e.insert("photo", png.fileName());
  EXPECT_FALSE(attendre(parcoursEleve::lirePhoto(e)).isEmpty());
  horloge::simulerDelais(true);
  serveurEssai().setComportement("/meruva/images_apprenants/:nom", {60000, 0, {}, {}, 1});
  e.insert("photo_url", base + "ph_a.png");
  bool fini = false;
  // Starts non-empty, so that an empty value at the end shows the task stored its result.
  QByteArray octets("x");
  // The row is taken by value and so lives in the coroutine's frame for as long as the request
  // runs.
  lancerTache(
      [](Row e, QByteArray& o, bool& f) -> QCoro::Task<> {
        o = co_await parcoursEleve::lirePhoto(e);
        f = true;
      }(e, octets, fini),
      "photo");
  ASSERT_TRUE(expirerRequetes(15000));
  ASSERT_TRUE(attendreQue([&] { return fini; }));
  EXPECT_TRUE(octets.isEmpty());
}

// Closed while loading or computing: nothing lands on the closed sheet.
TEST_F(ParcoursFeuille, FermeePendantLeChargement) {
  enLigne(true);
  serveurEssai().setComportement(EcoleDataService::kEndpoint, {300, 0, {}, {}, 2});
  _nav->push(new QWidget);  // the register, below
  auto* f = new ParcoursEleveSheet({{"apprenant", _eleve}});
  // Becomes null when the sheet is destroyed, which is how the test sees that the object is really
  // gone.
  QPointer<ParcoursEleveSheet> garde(f);
  _nav->push(f);
  // Closing has to wait until a request has reached the server; otherwise the sheet could close
  // before any loading had begun.
  ASSERT_TRUE(
      attendreQue([this] { return !serveurEssai().requetesRecues(EcoleDataService::kEndpoint).isEmpty(); }));
  _nav->back();
  // Deferred deletions can stay pending while events are processed from inside a test, so they are
  // delivered explicitly at each turn of the wait.
  ASSERT_TRUE(attendreQue([&] {
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return garde.isNull();
  }));
  // The late answers land on the closed sheet.
  ASSERT_TRUE(attendreQue([] { return serveurClientSuivi::requetesEnCours() == 0; }));
  // Lets the continuations of the late answers run. The test succeeds by getting through them
  // without touching the destroyed sheet.
  epuiserEvenements();
  SUCCEED();
}

TEST_F(ParcoursFeuille, Captures) {
  if (qEnvironmentVariable("MERUVA_CAPTURES").isEmpty()) GTEST_SKIP() << "sans MERUVA_CAPTURES";
  auto* f = ouvrirFeuille(_eleve);
  epuiserEvenements();
  capturer(_nav, "parcours_annee");
  f->onglets()->widget(0)->findChild<QPushButton*>("ouvrirDetails")->click();
  epuiserEvenements();
  capturer(_nav, "parcours_details");
  f->onglets()->setCurrentIndex(2);
  epuiserEvenements();
  capturer(_nav, "parcours_total");
}

}  // namespace parcoursFeuilleTest
