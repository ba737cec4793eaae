/*
 * Checks the duplicate of a pro forma at three levels: the PDF text for one or several currencies,
 * the loading of the lines with its error messages, and the screen that prints on opening. The
 * document tests build an invoice by hand and compare the totals at a rate of 2 500 francs per
 * dollar. The screen test goes the whole way, from rows in the local table or on the test server
 * to the PDF files caught by a print spool. Its fixture registers the pages and installs the spool
 * before a page opens, then undoes both.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QTest>

#include "base_proforma.h"
#include "core/erreur.h"
#include "core/executor.h"
#include "core/horloge.h"
#include "core/preferences_store.h"
#include "impression/aide_pdf.h"
#include "impression/imprimantes_choisies.h"
#include "proforma/imprimer_proforma_encore_document.h"
#include "proforma/imprimer_proforma_encore_screen.h"
#include "proforma/pages_proforma.h"
#include "serveur_essai/serveur_essai.h"
#include "support/ecran_essai.h"
#include "support/semis_essai.h"
#include "support/spool_impression.h"
#include "ui/navigateur.h"
#include "ui/theme.h"

namespace testDuplicataProforma {

namespace {

void capturerEcran(QWidget* w, const QString& nom) {
  capturerDeuxThemes(w, QStringLiteral("proforma_") + nom, 150);
}

// The cells of a table row end up one space apart, so a whole row can be searched for as one
// string, such as "Ciment 2 10,00 20,00".
QString aplati(QString t) {
  t.replace(QChar(0x202F), QLatin1Char(' '));
  return t.simplified();
}

// `nature` comes last here because it is optional, but it is the first field of the line. The
// total is quantity × price, before discount and VAT.
LigneDocumentProforma ligneDuplicata(const QString& produit, double qte, double pv, const QString& devise,
                                     double remise = 0, double tva = 0, const QString& nature = {}) {
  return {nature, produit, qte, pv, qte * pv, remise, tva, devise};
}

class DuplicataProformaTest : public BaseProforma {
 protected:
  // The rate of 2 500 is the one behind every conversion expected below. The conversion and
  // quantity switches are left for each test to set.
  EnteteDuplicataProforma entete() {
    EnteteDuplicataProforma e;
    e.nomSuccursale = "Dépôt Kinshasa";
    e.info = "Matériaux";
    e.adresse = "Av. du Port 3";
    e.telephone = "0810000000";
    e.agent = "Amani";
    e.numero = "P-7";
    e.client = "Mbuyi";
    e.taux = 2500;
    return e;
  }
  QByteArray pdf(const EnteteDuplicataProforma& e, const FactureProforma& f) {
    return duplicataProforma::construire(e, f, FormatPdf::a4(), "2026-12-17 09:05:03");
  }
  QString texte(const EnteteDuplicataProforma& e, const FactureProforma& f) {
    return aplati(texteDuPdf(pdf(e, f)));
  }
  // Each missing or unwanted string is reported with the full page text, so one run shows all the
  // differences.
  void verifier(const QString& t, std::initializer_list<const char*> presents,
                std::initializer_list<const char*> absents = {}) {
    for (const char* p : presents)
      EXPECT_TRUE(t.contains(QString::fromUtf8(p))) << p << " / " << t.toStdString();
    for (const char* a : absents)
      EXPECT_FALSE(t.contains(QString::fromUtf8(a))) << a << " / " << t.toStdString();
  }
};

TEST_F(DuplicataProformaTest, TotauxParDevise) {
  if (!pdftotextDisponible()) GTEST_SKIP() << "pdftotext absent";
  EnteteDuplicataProforma e = entete();

  // Dollars shown in francs: rows and totals in FC, then the dollar amount.
  e.convertirEnFc = true;
  FactureProforma usd;
  // In francs, Ciment is 10 × 2 500 = 25 000 each, 50 000 for two, and Tôle 2.5 × 10 000 = 25 000,
  // so 75 000. Less the discount of 1 USD (2 500) and plus the VAT of 0.5 USD (1 250), that makes
  // 73 750, or 29,50 USD. "usd" and "USD" count as one currency, hence no "Devise:" block.
  usd.lignes << ligneDuplicata("Ciment", 2, 10, "USD", 1, 0.5) << ligneDuplicata("Tôle", 2.5, 4, "usd");
  QString t = texte(e, usd);
  verifier(t,
           {"Dépôt Kinshasa",
            "Facture",
            "Matériaux",
            "Adresse : Av. du Port 3",
            "Téléphone : 0810000000",
            "Agent : Amani",
            "Client : Mbuyi",
            "Date : 2026-12-17 09:05:03",
            "Numéro : P-7",
            "Duplicata",
            "Article",
            "Qté",
            "P.U",
            "Total",
            "Ciment 2 25 000,00FC 50 000,00FC",
            "Tôle 2.5 10 000,00FC 25 000,00FC",
            "Total Hors Taxe: 75 000,00 FC",
            "Remise: 2 500,00 FC",
            "Total Après Remise: 72 500,00 FC",
            "TVA: 1 250,00 FC",
            "Total TTC: 73 750,00 FC",
            "Soit USD : 29,50"},
           {"Devise:", "TOTAL GENERAL", "Equiv."});
  capturer(rendrePagesPdf(pdf(e, usd), 110).at(0), "proforma_duplicata_une_devise");

  // The same lines without conversion: dollars without suffix in the rows, the franc equivalent.
  e.convertirEnFc = false;
  // The same sum in dollars: 20 + 10 - 1 + 0.5 = 29,50, and × 2 500 gives back the 73 750 francs.
  verifier(texte(e, usd), {"Ciment 2 10,00 20,00", "Total TTC: 29,50 $", "Equiv. FC : 73 750,00"},
           {"Soit USD"});

  // Dollars and francs: a block per currency, then the recap at the rate.
  FactureProforma mixte;
  // Gravier has no currency and is counted in francs. Dollars come to 20 - 2 = 18 and francs to 5
  // 000 + 2 500 + 500 of VAT = 8 000. The recap converts the net totals both ways: 18 + 8 000 / 2
  // 500 = 21,20 USD, and 18 × 2 500 + 8 000 = 53 000 FC.
  mixte.lignes << ligneDuplicata("Ciment", 2, 10, "USD", 2) << ligneDuplicata("Sable", 1, 5000, "FC", 0, 500)
               << ligneDuplicata("Gravier", 1, 2500, "");
  t = texte(e, mixte);
  verifier(t,
           {"Ciment 2 10,00$ 20,00$", "Sable 1 5 000,00FC 5 000,00FC", "Gravier 1 2 500,00FC 2 500,00FC",
            "Devise: USD", "Total Hors Taxe: 20,00 $", "Remise: 2,00 $", "Total Après Remise: 18,00 $",
            "TVA: 0,00 $", "Total TTC: 18,00 $", "Devise: FC", "Total Hors Taxe: 7 500,00 FC",
            "TVA: 500,00 FC", "Total TTC: 8 000,00 FC", "TOTAL GENERAL (taux 2 500)", "Equiv. USD : 21,20 $",
            "Equiv. FC : 53 000,00 FC"},
           {"Soit USD"});
  capturer(rendrePagesPdf(pdf(e, mixte), 110).at(0), "proforma_duplicata_deux_devises");

  // A third currency: its block, no recap.
  FactureProforma euro;
  euro.lignes << ligneDuplicata("Ciment", 1, 10, "USD") << ligneDuplicata("Vis", 3, 2, "EURO");
  verifier(texte(e, euro), {"Devise: USD", "Devise: EURO", "Total TTC: 6,00 FC", "Vis 3 2,00FC 6,00FC"},
           {"TOTAL GENERAL", "Equiv."});

  // Francs only: the dollar equivalent at the rate.
  FactureProforma fc;
  fc.lignes << ligneDuplicata("Sable", 1, 5000, "FC");
  // 5 000 / 2 500 = 2,00. A single currency gets its equivalent right under the total, without the
  // recap block.
  verifier(texte(e, fc), {"Total TTC: 5 000,00 FC", "Equiv. USD : 2,00"});
}

TEST_F(DuplicataProformaTest, SansLigneEtObservation) {
  if (!pdftotextDisponible()) GTEST_SKIP() << "pdftotext absent";
  EnteteDuplicataProforma e = entete();
  // An invoice without lines still prints the column headings and every total at 0,00, but no
  // equivalent in another currency.
  verifier(texte(e, {}),
           {"Numéro : P-7", "Article", "Total Hors Taxe: 0,00", "Remise: 0,00", "Total Après Remise: 0,00",
            "TVA: 0,00", "Total TTC: 0,00"},
           {"Equiv.", "Soit"});

  // Only the stored sums know the discount and VAT of an older pro-forma.
  FactureProforma f;
  f.lignes << ligneDuplicata("Pose", 1, 100, "USD", 0, 0, "Main d'œuvre")
           << ligneDuplicata("Conseil", 1, 50, "USD");
  // The lines carry no discount or VAT of their own, so these sums must be used instead: 150 - 15
  // + 8 = 143,00.
  f.totalRemise = 15;
  f.totalTva = 8;
  // Without quantities the table shrinks to name, total and observation, the last one filled from
  // the line's `nature`.
  e.qteDansProforma = false;
  verifier(texte(e, f),
           {"Désignation Total Observation", "Pose 100,00 Main d'œuvre", "Conseil 50,00", "Remise: 15,00 $",
            "TVA: 8,00 $", "Total TTC: 143,00 $"},
           {"P.U", "Qté"});
}

TEST_F(DuplicataProformaTest, LectureLocaleEtEnLigne) {
  const qint64 a = produit("Ciment");
  struct L {
    const char* facture;
    const char* idSuc;
    const char* status;
    const char* devise;
  };
  // The first two rows are the ones to find. The third has the same number in another branch and
  // the fourth another number in the same branch, so each would reveal a missing filter.
  for (const L& l : {L{"P-1", "S1", "0", "USD"}, L{"P-1", "S1", "1", nullptr}, L{"P-1", "S2", "0", "FC"},
                     L{"P-2", "S1", "0", "FC"}}) {
    Row r{{"produit", "Ciment"},  {"id_produit", QString::number(a)},
          {"qte", 2.0},           {"pv", 5.0},
          {"remise", 1.0},        {"tva", 0.5},
          {"facture", l.facture}, {"status", l.status},
          {"idm", "M1"},          {"id_suc", l.idSuc},
          {"nature", "Gris"}};
    // A null pointer becomes an SQL NULL, to check that such a row is still read.
    r["devise"] = l.devise ? QVariant(l.devise) : QVariant();
    semis(db).insert("proforma", r);
  }
  // Every status of the number in this branch; a missing currency reads empty.
  FactureProforma f = attendre(factureProforma::_loadProformaFacture("P-1", "M1", "S1", false));
  ASSERT_EQ(f.lignes.size(), 2);
  EXPECT_EQ(f.lignes[0].devise, "USD");
  EXPECT_EQ(f.lignes[1].devise, "");
  // No stored total is inserted, so the 10 is worked out as 2 × 5.
  EXPECT_DOUBLE_EQ(f.lignes[0].total, 10);
  EXPECT_DOUBLE_EQ(f.lignes[0].remise, 1);
  EXPECT_EQ(f.lignes[0].nature, "Gris");
  EXPECT_DOUBLE_EQ(f.totalRemise, 2);
  EXPECT_DOUBLE_EQ(f.totalTva, 1);
  f = attendre(factureProforma::_loadProformaFacture("P-404", "M1", "S1", false));
  EXPECT_TRUE(f.lignes.isEmpty());
  EXPECT_DOUBLE_EQ(f.totalTva, 0);

  serveurEssai().avecBase([](ConnexionSqlite& b) {
    b.execute(
        "INSERT INTO proforma_essai (idm, id_suc, facture, produit, qte, pv, remise, tva, devise, status) "
        "VALUES "
        "('M1', 'S1', 'P-1', 'Tôle', 3, 4, 1, 2, 'USD', '0'), ('M1', 'S1', 'P-1', 'Sable', 1, 900, 0, 0, "
        "'FC', "
        "'0')");
  });
  // Product, price and currencies differ from the local rows, so these values can only come from
  // the server: 3 × 4 = 12, with discount and VAT summed over both lines.
  f = attendre(factureProforma::_loadProformaFacture("P-1", "M1", "S1", true));
  ASSERT_EQ(f.lignes.size(), 2);
  EXPECT_DOUBLE_EQ(f.lignes[0].total, 12);
  EXPECT_EQ(f.lignes[0].devise, "USD");
  EXPECT_EQ(f.lignes[1].devise, "FC");
  EXPECT_DOUBLE_EQ(f.totalRemise, 1);
  EXPECT_DOUBLE_EQ(f.totalTva, 2);
  // Every failure must throw. An HTTP error gives its status; an error in the JSON body gives the
  // server's message, or "Erreur API" when it sends none. For the body that is not JSON only the
  // exception is required, not its wording.
  for (const auto& [statut, corps, attendu] :
       {std::tuple{200, QByteArray("pas du json"), ""}, std::tuple{500, QByteArray(), "HTTP 500"},
        std::tuple{200, QByteArray(R"({"status":"error","message":"Refusé"})"), "Refusé"},
        std::tuple{200, QByteArray(R"({"status":"error"})"), "Erreur API"}}) {
    ComportementEssai k;
    k.statut = statut;
    k.corps = corps;
    k.typeContenu = "application/json";
    serveurEssai().setComportement("/meruva/mob/api_proforma.php", k);
    try {
      attendre(factureProforma::_loadProformaFacture("P-1", "M1", "S1", true));
      ADD_FAILURE() << "accepté : " << corps.toStdString();
    } catch (const std::exception& ex) {
      if (*attendu) {
        EXPECT_EQ(texteErreur(ex), QString::fromUtf8(attendu));
      }
    }
  }
}

class EcranDuplicataProforma : public BaseProforma {
 protected:
  void SetUp() override {
    BaseProforma::SetUp();
    enregistrerPagesProforma();
    spool = SpoolImpression::installer();
    // The "client" preference is a decoy: the duplicate must name the client handed to the page,
    // not this one.
    reglerPreferences({"nomsuccursale=Dépôt Kinshasa", "client=Dernier client", "taux=2500"});
  }
  void TearDown() override {
    // The page registry and the printer choice outlast a test, so both are put back before the
    // base fixture is torn down.
    for (const char* n : {"ProformaScreen", "AppercuProformaVentes", "ImprimerProformaScreen",
                          "HistoriqueProformaScreen", "ImprimerProformaEncoreScreen"})
      Pages::retirer(n);
    ImprimantesChoisies::choisirDocument({});
    spool.reset();
    BaseProforma::TearDown();
  }
  // Jobs are numbered from 1 in the spool's folder. A file that cannot be opened gives an empty
  // array.
  QByteArray imprime(int rang) {
    QFile f(QDir(spool->dossier()).filePath(QString::number(rang) + ".pdf"));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
  }
  std::shared_ptr<SpoolImpression> spool;
};

TEST_F(EcranDuplicataProforma, ImprimeAOuvertureEtRetour) {
  const qint64 a = produit("Ciment");
  semis(db).insert("proforma", {{"produit", "Ciment"},
                                {"id_produit", QString::number(a)},
                                {"qte", 2.0},
                                {"pv", 10.0},
                                {"facture", "P-3"},
                                {"client", "Kalala"},
                                {"status", "0"},
                                {"idm", "M1"},
                                {"id_suc", "S1"},
                                {"devise", "USD"}});
  // The printer must be chosen before the page is pushed, because the page prints as soon as it
  // opens.
  ImprimantesChoisies::choisirDocument("Bureau D-A5");
  Navigateur nav;
  nav.resize(900, 680);
  nav.show();
  nav.push("HistoriqueProformaScreen");
  auto* e = qobject_cast<ImprimerProformaEncoreScreen*>(
      nav.push("ImprimerProformaEncoreScreen", {{"facture", "P-3"}, {"client", "Kalala"}}));
  ASSERT_NE(e, nullptr);
  // Printing is asynchronous, so the test waits for the page's counter before it looks at the
  // spool.
  ASSERT_TRUE(attendreQue([&] { return e->impressionsTerminees() == 1; }));
  ASSERT_EQ(spool->travaux().size(), 1u);
  EXPECT_EQ(spool->travaux()[0].value("imprimante").toString(), "Bureau D-A5");
  // The page follows the chosen printer's format: an A5 sheet is 148 mm wide, about 419.5 points,
  // whereas the document tests above ask for A4.
  EXPECT_NEAR(taillesPagesPdf(imprime(1)).at(0).width(), 420, 1.5);
  if (pdftotextDisponible()) {
    const QString t = aplati(texteDuPdf(imprime(1)));
    EXPECT_TRUE(t.contains("Client : Kalala")) << t.toStdString();
    EXPECT_FALSE(t.contains("Dernier client"));
    EXPECT_TRUE(t.contains("Ciment 2 10,00 20,00")) << t.toStdString();
  }
  capturerEcran(&nav, "duplicata");

  // A failing read ends that print quietly; "Imprimer" tries again.
  enLigne();
  ComportementEssai panne;
  panne.statut = 500;
  serveurEssai().setComportement("/meruva/mob/api_proforma.php", panne);
  auto* seconde = qobject_cast<ImprimerProformaEncoreScreen*>(
      nav.push("ImprimerProformaEncoreScreen", {{"facture", "P-3"}, {"client", "Kalala"}}));
  // The counter belongs to the page and counts prints that have ended, failed ones included. It
  // reaches 1 here while the spool still holds only the first page's job.
  ASSERT_TRUE(attendreQue([&] { return seconde->impressionsTerminees() == 1; }));
  EXPECT_EQ(spool->travaux().size(), 1u);
  serveurEssai().effacerComportements();
  // Tôle exists only on the server, so finding it in the second PDF shows that the retry read the
  // lines again.
  serveurEssai().avecBase([](ConnexionSqlite& b) {
    b.execute(
        "INSERT INTO proforma_essai (idm, id_suc, facture, produit, qte, pv, devise, status) VALUES "
        "('M1', 'S1', 'P-3', 'Tôle', 1, 7, 'USD', '0')");
  });
  auto* imprimer = seconde->findChild<QPushButton*>("imprimerProformaEncore");
  // The button must be usable again after a failure, or the user could not retry from this page.
  EXPECT_TRUE(imprimer->isEnabled());
  QTest::mouseClick(imprimer, Qt::LeftButton);
  ASSERT_TRUE(attendreQue([&] { return seconde->impressionsTerminees() == 2; }));
  ASSERT_EQ(spool->travaux().size(), 2u);
  if (pdftotextDisponible()) {
    EXPECT_TRUE(texteDuPdf(imprime(2)).contains("Tôle"));
  }

  QTest::mouseClick(seconde->findChild<QPushButton*>("retourImprimerProformaEncore"), Qt::LeftButton);
  // Going back does not step to the page below: the history and both duplicates leave the stack,
  // and the sales screen remains alone.
  ASSERT_TRUE(attendreQue([&] { return nav.courant() && nav.courant()->objectName() == "VentesScreen"; }));
  EXPECT_EQ(nav.profondeur(), 1);
}

}  // namespace

}  // namespace testDuplicataProforma
