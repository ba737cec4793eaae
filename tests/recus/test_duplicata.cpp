/*
 * Checks the duplicate of an invoice from its sale lines to the printed page. The screen tests
 * load lines from the local database or the test server, then drive saving, sharing and printing,
 * with the print spool and the share action replaced by recorders. The page tests skip the screen:
 * they build EntreesDuplicata by hand and search the text of the roll and A4 PDFs. The clock is
 * fixed and, where a delay matters, moved by the test itself. Screenshots are written only when
 * MERUVA_CAPTURES is set.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QImage>
#include <QPushButton>
#include <QRegularExpression>

#include "core/chemins.h"
#include "core/copie_travail.h"
#include "core/database_service.h"
#include "core/horloge.h"
#include "core/montants.h"
#include "core/preferences_store.h"
#include "core/proprietaires.h"
#include "core/taches.h"
#include "impression/aide_pdf.h"
#include "impression/imprimantes_choisies.h"
#include "impression/ticket_en_attente.h"
#include "impression/ticket_en_attente_rappel.h"
#include "recus/duplicata_pdf.h"
#include "recus/imprimer_ventes_encore_screen.h"
#include "serveur_essai/serveur_essai.h"
#include "support/ecran_essai.h"
#include "support/fixtures.h"
#include "support/page_pdf.h"
#include "support/semis_essai.h"
#include "support/serveur_essai_fixture.h"
#include "support/spool_impression.h"
#include "ui/barre_message.h"
#include "ui/navigateur.h"
#include "ui/partage.h"
#include "ui/theme.h"

namespace {
// Inserts a sale line of invoice F7 in branch S1. Values in champs replace the defaults, so a test
// states only what sets its line apart.
qint64 ligneDuplicata(const QVariantMap& champs) {
  Row r{{"facture", "F7"},    {"idm", "M1"}, {"id_suc", "S1"},     {"status", "0"},
        {"produit", "Savon"}, {"qte", 1},    {"pv", 10},           {"devise", "USD"},
        {"remise", 0},        {"tva", 0},    {"client", "Kabila"}, {"date_operation", "2026-12-10"}};
  for (auto it = champs.begin(); it != champs.end(); ++it) r[it.key()] = it.value();
  {
    const proprietaires::PorteeEssai essai;
    return semis(DatabaseService::instance()).insert("ventes", r);
  }
}

// Makes PDF text comparable when a narrow column has broken a label over several lines; both sides
// of a comparison must go through it.
QString sansBlancs(QString t) { return t.remove(QRegularExpression("\\s")); }

// Finds the options dialog, or returns null when none is showing. The visibility test matters
// because Qt also lists hidden top-level widgets, such as a dialog already closed but not yet
// deleted.
QDialog* dialogueDuplicata() {
  for (QWidget* w : QApplication::topLevelWidgets())
    if (auto* d = qobject_cast<QDialog*>(w); d && d->objectName() == "optionsDuplicata" && d->isVisible())
      return d;
  return nullptr;
}

// Builds the page inputs without screen or database. The totals come from the same lines and rate
// as the page, so the two cannot disagree.
EntreesDuplicata entrees(const Rows& lignes, bool convertir = false, double taux = 2300) {
  EntreesDuplicata e;
  e.facture = "F7";
  e.date = "2026-12-10";
  e.client = "Kabila";
  e.secteur = "BOUTIQUE";
  e.lignes = lignes;
  e.taux = taux;
  e.totaux = TotauxFacture::depuisLignes(lignes, "USD", convertir, taux);
  e.entreprise = "Kivu Market";
  e.nomSuccursale = "Kivu Market";
  // The word "null" as text, as a badly filled field would hold it; the A4 page must not print it.
  e.mention = "null";
  return e;
}

// The total is worked out here because the pages receive lines already computed: 2.5 x 10 gives
// 25.
Row ligne(const QString& produit, double qte, double pv, const QString& devise) {
  return Row{{"produit", produit}, {"qte", qte}, {"pv", pv},         {"devise", devise},
             {"remise", 0},        {"tva", 0},   {"total", qte * pv}};
}
}  // namespace

// Fixture that keeps the effects of the screen inside the test: documents go to a folder under the
// test's own, print jobs to spool and shares to partages.
class DuplicataTest : public TestServeurEssai {
 protected:
  void SetUp() override {
    TestServeurEssai::SetUp();
    ouvrirBasePrete();
    // The seconds count: the saved file's name ends in 20261217_100005.
    horloge::fixer(QDateTime(QDate(2026, 12, 17), QTime(10, 0, 5)));
    reglerPreferences({"idm=M1", "idsuc=S1", "entreprise=Kivu Market"});
    chemins::setDossierDocuments(QDir(dossier()).filePath("docs"));
    spool = SpoolImpression::installer();
    // Returning true reports the share as done. The function holds this, so TearDown must remove
    // it before the fixture is gone.
    partage::setAction([this](const Partage& p) {
      partages << p;
      return true;
    });
  }
  // Googletest runs this even after a failed ASSERT, so the global settings are put back here
  // rather than at the end of a test.
  void TearDown() override {
    partage::setAction({});
    ImprimantesChoisies::choisirRecu({});
    ServiceImpression::definir(nullptr);
    chemins::setDossierDocuments({});
    horloge::setFacteurDelais(1);
    horloge::reinitialiser();
    TestServeurEssai::TearDown();
  }
  // expirerMs: the clock then moves by that much once the request is under way.
  ImprimerVentesEncoreScreen* ouvrir(Navigateur& nav, const QString& succursale = {}, qint64 expirerMs = 0) {
    nav.resize(800, 600);
    nav.show();
    auto* e = new ImprimerVentesEncoreScreen("F7", "2026-12-10", "Kabila", succursale);
    nav.push(e);
    // Has to come before the wait below, since a request the server leaves hanging ends only when
    // the clock moves.
    if (expirerMs > 0) {
      EXPECT_TRUE(expirerRequetes(expirerMs));
    }
    EXPECT_TRUE(attendreQue([&] { return e->charge(); }));
    return e;
  }
  std::shared_ptr<SpoolImpression> spool;
  QList<Partage> partages;
};

TEST_F(DuplicataTest, LignesPayeesEtACreditDeLaSuccursale) {
  // "qte_vente" takes precedence over "qte", so the total is 3 x 4 = 12.
  ligneDuplicata({{"produit", "Payee"}, {"qte", 1}, {"qte_vente", 3}, {"pv", 4}});
  // Status 5 is a credit sale and belongs on the duplicate. A sold quantity of 0 counts as not
  // given: "qte" is used, 2 x 10 = 20.
  ligneDuplicata({{"produit", "Credit"}, {"status", 5}, {"qte_vente", 0}, {"qte", 2}});
  // Status as a number, where the default is the text "0"; both forms must be accepted.
  ligneDuplicata({{"produit", "Entier"}, {"status", 0}});
  // From here on the lines must stay out, one reason at a time: status 3, status 1, another
  // branch, another invoice.
  ligneDuplicata({{"produit", "Panier"}, {"status", "3"}});
  ligneDuplicata({{"produit", "Supprimee"}, {"status", "1"}});
  ligneDuplicata({{"produit", "AutreSuccursale"}, {"id_suc", "S2"}});
  ligneDuplicata({{"produit", "AutreFacture"}, {"facture", "F8"}});
  Navigateur nav;
  ImprimerVentesEncoreScreen* e = ouvrir(nav);
  QStringList produits;
  for (const Row& l : e->entrees().lignes) produits << l.value("produit").toString();
  // Compares the order as well: the lines come back as they were inserted.
  EXPECT_EQ(produits, (QStringList{"Payee", "Credit", "Entier"}));
  EXPECT_DOUBLE_EQ(e->entrees().lignes[0].value("qte").toDouble(), 3);
  EXPECT_DOUBLE_EQ(e->entrees().lignes[0].value("total").toDouble(), 12);
  EXPECT_DOUBLE_EQ(e->entrees().lignes[1].value("total").toDouble(), 20);
  EXPECT_TRUE(e->findChild<QPushButton*>("imprimer")->isEnabled());

  // The other branch's invoice of the same number stays apart.
  Navigateur autre;
  ImprimerVentesEncoreScreen* s2 = ouvrir(autre, "S2");
  ASSERT_EQ(s2->entrees().lignes.size(), 1);
  EXPECT_EQ(s2->entrees().lignes[0].value("produit"), "AutreSuccursale");
}

TEST_F(DuplicataTest, ChargementEnLigne) {
  PreferencesStore::instance().setString("internet_only", "oui");
  horloge::simulerDelais(true);  // the 15 s give-up comes when the test moves the clock
  struct Cas {
    const char* titre;
    int statut;
    QByteArray corps;
    int delaiMs;
    QString message;  // empty: loaded
  };
  // Failures first, then one success that mixes number forms: "2" as text, " 12,5 " with blanks
  // and a comma, and a null price. The hanging server is given 60 s, well beyond the 15 s limit.
  const std::vector<Cas> cas{
      {"HTTP 500", 500, "panne", 0, "Erreur de chargement: HTTP 500"},
      {"pas du JSON", 200, "<html>", 0, "Erreur de chargement: Reponse serveur invalide"},
      {"refus sans message", 200, R"({"status":"error"})", 0, "Erreur de chargement: Erreur API"},
      {"refus avec message", 200, R"({"status":"error","message":"Facture inconnue"})", 0,
       "Erreur de chargement: Facture inconnue"},
      {"serveur pendu", 0, {}, 60000, "Erreur de chargement: Délai"},
      {"montant illisible", 200,
       R"({"status":"success","produits":[{"produit":"B","qte":1,"pv":"abc","devise":"USD"}]})", 0,
       "Erreur de chargement: « pv » n'est pas un nombre : « abc »"},
      {"succès",
       200,
       R"({"status":"success","produits":[{"produit":"A","qte":"2","pv":" 12,5 ","devise":"USD"},)"
       R"({"produit":"B","qte":1,"pv":null,"devise":"USD","tva":"1,5"}]})",
       0,
       {}},
  };
  for (const Cas& c : cas) {
    SCOPED_TRACE(c.titre);
    ComportementEssai comportement;
    comportement.statut = c.statut;
    comportement.corps = c.corps;
    comportement.delaiMs = c.delaiMs;
    comportement.typeContenu = "application/json";
    serveurEssai().setComportement("/meruva/mob/api_imprimer_encore.php", comportement);
    Navigateur nav;
    // The clock is moved only for the hanging case; the others answer at once.
    ImprimerVentesEncoreScreen* e = ouvrir(nav, {}, c.delaiMs > 0 ? 15000 : 0);
    const bool echec = !c.message.isEmpty();
    // Printing is offered only after a successful load, so that an empty duplicate cannot be
    // printed.
    EXPECT_EQ(e->findChild<QPushButton*>("imprimer")->isEnabled(), !echec);
    if (echec) {
      // Only the beginning is compared, because the table gives just the first word of the
      // time-out text.
      EXPECT_TRUE(BarreMessage::dernier().startsWith(c.message)) << BarreMessage::dernier().toStdString();
      EXPECT_TRUE(e->entrees().lignes.isEmpty());
    } else {
      ASSERT_EQ(e->entrees().lignes.size(), 2);
      EXPECT_DOUBLE_EQ(e->entrees().lignes[0].value("pv").toDouble(), 12.5);
      // A null price reads as 0, whereas the unreadable "abc" above makes the load fail and leaves
      // no lines.
      EXPECT_DOUBLE_EQ(e->entrees().lignes[1].value("pv").toDouble(), 0);
      // A tax missing from the answer stays missing instead of becoming 0.
      EXPECT_FALSE(e->entrees().lignes[0].contains("tva"));
      // The tax is an amount and not a rate: it adds 1.5 although the price of that line is 0.
      EXPECT_DOUBLE_EQ(e->entrees().totaux.tvas.value("USD"), 1.5);
    }
  }
  // value(0) yields an empty request when none was received, so the checks fail instead of reading
  // out of bounds.
  const RequeteHttp r = serveurEssai().requetesRecues("/meruva/mob/api_imprimer_encore.php").value(0);
  EXPECT_EQ(r.valeur("action"), "get_produits_facture");
  EXPECT_EQ(r.valeur("id_suc"), "S1");
  EXPECT_EQ(r.valeur("facture"), "F7");
}

TEST_F(DuplicataTest, PagesDuDuplicata) {
  const QString vingt = "Lait concentre 400gX";      // 20 characters
  const QString vingtEtUn = "Huile de palme 1 lit";  // 20
  ASSERT_EQ(vingt.size(), 20);
  // The only label of 21 characters, one over the roll's limit; vingtEtUn itself has 20 despite
  // its name.
  const QString long21 = vingtEtUn + "r";
  {
    SCOPED_TRACE("une devise, dollars en francs");
    const EntreesDuplicata e =
        entrees({ligne(vingt, 2.5, 10, "USD"), ligne(long21, 3, 12.5, "USD")}, true, 2500);
    const QString roule = texteDuPdf(DuplicataPdf::thermique(e));
    const QString a4 = texteDuPdf(DuplicataPdf::a4(e));
    // The roll's narrow column wraps labels: compared without blanks.
    EXPECT_TRUE(sansBlancs(roule).contains(sansBlancs(vingt)));
    // Cut to 17 characters plus three dots, which makes 20 again. A label of exactly 20 is printed
    // whole.
    EXPECT_TRUE(sansBlancs(roule).contains(sansBlancs(long21.left(17) + "...")));
    EXPECT_FALSE(sansBlancs(roule).contains(sansBlancs(long21)));
    EXPECT_TRUE(sansBlancs(a4).contains(sansBlancs(long21)));
    for (const QString& t : {roule, a4}) EXPECT_TRUE(t.contains("DUPLICATA"));
    EXPECT_TRUE(a4.contains("Ce document est un duplicata"));
    // The quantity in its French writing, no longer 2.50.
    EXPECT_FALSE(roule.contains("2.50"));
    EXPECT_EQ(montants::formatQuantiteFr(2.5), QStringLiteral("2,5"));
    EXPECT_EQ(montants::formatQuantiteFr(3), QStringLiteral("3"));
    EXPECT_TRUE(a4.contains("Soit USD"));
    // The sum in dollars stays visible beside the converted total: 2.5 x 10 + 3 x 12.5 = 62.5.
    EXPECT_TRUE(roule.contains("Soit USD : 62,50"));
    // Company and branch have the same name in these inputs, and the page shows no branch label.
    EXPECT_FALSE(a4.contains("Succursale"));
    EXPECT_FALSE(a4.contains("null"));
  }
  {
    SCOPED_TRACE("francs seuls");
    const EntreesDuplicata e = entrees({ligne("Sucre", 1, 23000, "FC")});
    // Francs are turned into dollars at the default rate: 23000 / 2300 = 10.
    EXPECT_TRUE(texteDuPdf(DuplicataPdf::thermique(e)).contains("Equiv. USD : 10"));
    EXPECT_TRUE(texteDuPdf(DuplicataPdf::a4(e)).contains("10 $"));
  }
  {
    SCOPED_TRACE("dollars et francs, puis une troisième devise");
    // Dollars and francs can be joined in a general total because the inputs carry the rate
    // between them. Euros have none, so adding the third line must remove that total.
    const Rows deux{ligne("Sucre", 1, 12.5, "USD"), ligne("Sel", 1, 2300, "FC")};
    const QString roule = texteDuPdf(DuplicataPdf::thermique(entrees(deux)));
    EXPECT_TRUE(roule.contains("12,50 $"));
    EXPECT_TRUE(roule.contains("TOTAL GENERAL"));
    EXPECT_TRUE(texteDuPdf(DuplicataPdf::a4(entrees(deux))).contains("TOTAL GENERAL"));
    const Rows trois = deux + Rows{ligne("Thé", 1, 5, "EUR")};
    EXPECT_FALSE(texteDuPdf(DuplicataPdf::thermique(entrees(trois))).contains("TOTAL GENERAL"));
    EXPECT_FALSE(texteDuPdf(DuplicataPdf::a4(entrees(trois))).contains("TOTAL GENERAL"));
  }
  {
    SCOPED_TRACE("école et santé");
    EntreesDuplicata e = entrees({ligne("Minerval", 1, 50, "USD")});
    e.secteur = "ECOLE";
    const QString a4 = texteDuPdf(DuplicataPdf::a4(e));
    EXPECT_TRUE(a4.contains("DÉTAIL DES FRAIS"));
    EXPECT_FALSE(a4.contains("Total TTC"));
    // The same inputs are reused with another sector, so the change of headings comes from the
    // sector alone.
    e.secteur = "HOPITAL";
    EXPECT_TRUE(texteDuPdf(DuplicataPdf::a4(e)).contains("INFORMATIONS PATIENT"));
    EXPECT_TRUE(texteDuPdf(DuplicataPdf::thermique(e)).contains("Reçu de paiement"));
  }
  // A long invoice flows onto a second A4 page.
  Rows beaucoup;
  // Sixty lines are too many for one page; finding the last label, "Article 59", shows that the
  // end of the list is not cut off.
  for (int i = 0; i < 60; ++i) beaucoup << ligne(QString("Article %1").arg(i), 1, 1, "USD");
  const QByteArray long_ = DuplicataPdf::a4(entrees(beaucoup));
  EXPECT_GE(nombrePagesPdf(long_), 2);
  EXPECT_TRUE(texteDuPdf(long_).contains("Article 59"));

  const QString captures = qEnvironmentVariable("MERUVA_CAPTURES");
  if (!captures.isEmpty()) {
    QDir().mkpath(captures);
    const EntreesDuplicata e = entrees({ligne(vingt, 2.5, 10, "USD"), ligne("Sel", 1, 2300, "FC")});
    for (auto [nom, pdf] :
         {std::pair{"duplicata_a4", DuplicataPdf::a4(e)}, {"duplicata_roule", DuplicataPdf::thermique(e)}}) {
      const QImage blanc = premierePagePdf(pdf, 1.5);
      // The height is capped because copying beyond the image would add blank rows.
      blanc.copy(0, 0, blanc.width(), qMin(blanc.height(), 1300))
          .save(QDir(captures).filePath(QString(nom) + ".png"));
    }
  }
}

TEST_F(DuplicataTest, ActionsEtOffreDuTicketEnAttente) {
  // The invoice number contains path separators. It must appear as it is in the shared text, yet
  // the PDF must land directly in the documents folder, as the file count below checks.
  ligneDuplicata({{"facture", "F7/../x"}});
  PreferencesStore::instance().setString("idm", "M1");
  Navigateur nav;
  nav.resize(800, 600);
  nav.show();
  auto* e = new ImprimerVentesEncoreScreen("F7/../x", "2026-12-10", "Kabila");
  nav.push(e);
  ASSERT_TRUE(attendreQue([&] { return e->charge(); }));
  attendre(e->enregistrerPdf());
  const QStringList fichiers = QDir(QDir(dossier()).filePath("docs/Quovane")).entryList(QDir::Files);
  ASSERT_EQ(fichiers.size(), 1);
  EXPECT_TRUE(fichiers[0].startsWith("Facture_") && fichiers[0].endsWith("_20261217_100005.pdf"));
  EXPECT_EQ(nav.courant()->objectName(), "LirePDF");
  // Saving opens the PDF viewer on top, so it is closed to bring the duplicate screen back.
  nav.back();
  attendre(e->partagerLePdf());
  ASSERT_EQ(partages.size(), 1);
  EXPECT_EQ(partages[0].sujet, "Facture F7/../x - Duplicata");
  EXPECT_EQ(partages[0].texte, "Facture F7/../x du 2026-12-10\nClient: Kabila");
  // The shared file is a working copy, separate from the one saved among the documents.
  EXPECT_EQ(QFileInfo(partages[0].fichier).dir(), QDir(copieTravail::dossier()));

  // A roll printer that refuses: the system dialog gets the same duplicate, built once.
  ImprimantesChoisies::choisirRecu("Ticket 80");
  // A refusal by the chosen printer is what leads to the system dialog.
  spool->refusent << "Ticket 80";
  e->findChild<QPushButton*>("imprimer")->click();
  ASSERT_TRUE(attendreQue([] { return dialogueDuplicata() != nullptr; }));
  dialogueDuplicata()->findChild<QPushButton*>("impressionThermique")->click();
  // Waits for the end of the action too: the dialog is recorded while the screen may still be
  // busy.
  ASSERT_TRUE(attendreQue([&] { return spool->dialogues.size() == 1 && !e->occupe(); }));
  EXPECT_EQ(e->constructions(), 1);
  EXPECT_TRUE(texteDuPdf(spool->dialogues[0].pdf).contains("DUPLICATA"));

  // A file action chosen in the options leaves the dialog 100 ms to close first.
  horloge::simulerDelais(true);
  e->findChild<QPushButton*>("imprimer")->click();
  ASSERT_TRUE(attendreQue([] { return dialogueDuplicata() != nullptr; }));
  dialogueDuplicata()->findChild<QPushButton*>("partager")->click();
  // One millisecond short of the delay nothing may be shared yet; the next one triggers it.
  avancerHorloge(99);
  EXPECT_EQ(partages.size(), 1);
  avancerHorloge(1);
  ASSERT_TRUE(attendreQue([&] { return partages.size() == 2 && !e->occupe(); }));
  EXPECT_EQ(partages[1].sujet, partages[0].sujet);
  horloge::simulerDelais(false);

  // The pending-receipt offer opens the duplicate and waits for it to close.
  bool fini = false;
  // The flag is a parameter and nothing is captured, so the suspended coroutine does not depend on
  // the lambda object.
  auto attente = [](QWidget* ecran, bool& f) -> QCoro::Task<> {
    co_await ImprimerVentesEncoreScreen::ouvrirEtAttendre(ecran, "F7", "2026-12-10", "Kabila");
    f = true;
  };
  // Started without waiting for it, since it finishes only after the test has gone back.
  auto tache = attente(nav.courant(), fini);
  // Depth 2 is the first duplicate screen with the one just opened above it.
  ASSERT_TRUE(attendreQue([&] { return nav.profondeur() == 2; }));
  EXPECT_EQ(nav.courant()->objectName(), "ImprimerVentesEncoreScreen");
  // Pending events are run first, so that a task ending too early would be noticed.
  epuiserEvenements();
  EXPECT_FALSE(fini);
  nav.back();
  EXPECT_TRUE(attendreQue([&] {
    // Qt holds back objects given to deleteLater until an event loop takes over; the test delivers
    // those deletions itself while it waits for the task to end.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return fini;
  }));

  const QString captures = qEnvironmentVariable("MERUVA_CAPTURES");
  // What follows only produces pictures, so an ordinary run stops here.
  if (captures.isEmpty()) return;
  for (bool sombre : {false, true}) {
    theme::appliquer(sombre);
    epuiserEvenements();
    nav.grab().save(captures + QString("/duplicata_screen_%1.png").arg(sombre ? "sombre" : "clair"));
    e->findChild<QPushButton*>("imprimer")->click();
    ASSERT_TRUE(attendreQue([] { return dialogueDuplicata() != nullptr; }));
    epuiserEvenements();
    dialogueDuplicata()->grab().save(captures +
                                     QString("/duplicata_options_%1.png").arg(sombre ? "sombre" : "clair"));
    // Closed before the next turn, otherwise dialogueDuplicata could find the old dialog again.
    dialogueDuplicata()->findChild<QPushButton*>("annuler")->click();
    epuiserEvenements();
  }
  // The theme is global, so the light one is put back.
  theme::appliquer(false);
}
