/*
 * Renders a pro forma to PDF and reads the text back with pdftotext, so the printed headings,
 * totals and currency conversions are checked as a reader sees them. The other tests check what
 * feeds that document: the offered currencies, the preferences behind the heading, and the loading
 * of an invoice's lines from the local table or from the test server. The last one drives the
 * manual send through its nothing-to-send, refused and accepted outcomes. Clock, preferences and
 * server behaviours are shared state that a test sets before calling the code, so their order
 * within a test matters.
 */
#include <gtest/gtest.h>

#include <QDateTime>
#include <QFile>

#include "base_proforma.h"
#include "core/database_service.h"
#include "core/executor.h"
#include "core/horloge.h"
#include "core/montants.h"
#include "core/preferences_store.h"
#include "impression/aide_pdf.h"
#include "impression/format_pdf.h"
#include "proforma/document_proforma.h"
#include "proforma/envoi_proformas.h"
#include "proforma/totaux_proforma.h"
#include "serveur_essai/serveur_essai.h"
#include "support/semis_essai.h"
#include "sync/envoi_en_pause.h"

namespace testDocument {

namespace {

// Lets a test start the send and carry on while it is in flight. The result is written before the
// flag, so a true `*fini` means `*r` is complete; both pointers must outlive the coroutine.
QCoro::Task<> envoyer(ResultatEnvoiManuel* r, bool* fini) {
  *r = co_await envoiProformas::envoiProformas();
  *fini = true;
}

// Blanks of any kind as one plain space, so that pdftotext's layout does not matter.
QString aplati(QString t) {
  t.replace(QChar(0x202F), QLatin1Char(' '));
  // simplified() also turns line breaks into single spaces, so expected strings are written with
  // plain spaces whatever the page layout.
  return t.simplified();
}

class DocumentProformaTest : public BaseProforma {
 protected:
  // Leaves the client's phone and email and the note unset, which is what lets Contenu expect no
  // "Email:" row.
  EnteteProforma entete() {
    EnteteProforma e;
    e.nomSuccursale = "Dépôt Kinshasa";
    e.info = "Matériaux";
    e.adresse = "Av. du Port 3";
    e.telephone = "0810000000";
    e.agent = "Amani";
    e.numero = "P-7";
    e.client = "Mbuyi";
    e.devise = "USD";
    return e;
  }
  // One line of 2 × 6.25 = 12.50. The discount and VAT go into the invoice's totals only; the
  // line's own stay at 0.
  FactureProforma facture(double remise = 0, double tva = 0) {
    FactureProforma f;
    f.lignes << LigneDocumentProforma{"Gris", "Ciment", 2, 6.25, 12.5, 0, 0, "USD"};
    f.totalRemise = remise;
    f.totalTva = tva;
    return f;
  }
  // The print date is passed in as text, so the output does not depend on the clock.
  QString texte(const EnteteProforma& e, const FactureProforma& f) {
    return aplati(texteDuPdf(documentProforma::construire(e, f, FormatPdf::a4(), "17/12/2026 09:05")));
  }
};

TEST_F(DocumentProformaTest, Contenu) {
  if (!pdftotextDisponible()) GTEST_SKIP() << "pdftotext absent";
  EnteteProforma e = entete();
  QString t = texte(e, facture());
  for (const char* attendu :
       {"DÉPÔT KINSHASA", "FACTURE PROFORMA", "N°: P-7", "Date: 17/12/2026 09:05", "Agent: Amani",
        "Tél: 0810000000", "CLIENT", "Mbuyi", "Désignation", "Qté", "P.U", "Ciment", "2.0", "6,25", "12,50",
        "Total HT: 12,50 USD", "Total TTC: 12,50 USD"})
    EXPECT_TRUE(t.contains(QString::fromUtf8(attendu))) << attendu << " / " << t.toStdString();
  // A zero discount or VAT prints no row at all, rather than a row at 0,00.
  for (const char* absent : {"Remise:", "TVA:", "Email:", "Observation"})
    EXPECT_FALSE(t.contains(QString::fromUtf8(absent))) << absent;

  // Three columns, discount and VAT rows, title, client lines, note.
  e.qteDansProforma = false;
  e.titreFacture = true;
  e.phoneClient = "0991";
  e.emailClient = "m@x.cd";
  e.mention = "Valable 30 jours";
  e.devise.clear();
  // 12.50 less the discount of 2 gives 10,50, and the VAT of 1.50 brings the total to 12,00: VAT
  // is added after the discount.
  t = texte(e, facture(2, 1.5));
  for (const char* attendu : {"Observation", "Gris", "Remise: 2,00", "Total après remise: 10,50", "TVA: 1,50",
                              "Total TTC: 12,00", "Tél: 0991", "Email: m@x.cd", "Valable 30 jours"})
    EXPECT_TRUE(t.contains(QString::fromUtf8(attendu))) << attendu << " / " << t.toStdString();
  // The search is case-sensitive. With titreFacture set, the word must vanish from the title, and
  // without quantities the unit price column goes too, its place taken by the observation
  // ("Gris").
  EXPECT_FALSE(t.contains("PROFORMA"));
  EXPECT_FALSE(t.contains("P.U"));

  // An empty pro-forma: the header row and zero totals.
  t = texte(entete(), FactureProforma{});
  // With no line to take a currency from, the USD here comes from the heading.
  EXPECT_TRUE(t.contains("Total HT: 0,00 USD"));
  EXPECT_TRUE(t.contains("Total TTC: 0,00 USD"));
  EnteteProforma complet = entete();
  complet.phoneClient = "0991";
  complet.emailClient = "m@x.cd";
  complet.mention = "Valable 30 jours";
  const QByteArray pdf =
      documentProforma::construire(complet, facture(2, 1.5), FormatPdf::a4(), "17/12/2026 09:05");
  capturer(rendrePagesPdf(pdf, 110).at(0), "proforma_document");
}

// Lines of several currencies are never added as they stand: the client's currency converts them at
// the firm's rate, or each currency keeps its own totals when one cannot convert.
TEST_F(DocumentProformaTest, DevisesDesLignes) {
  if (!pdftotextDisponible()) GTEST_SKIP() << "pdftotext absent";
  // The line total is always derived as quantity × price, so a case cannot hold an inconsistent
  // line.
  const auto l = [](const char* produit, double qte, double pv, const char* devise, double remise = 0) {
    return LigneDocumentProforma{"", produit, qte, pv, qte * pv, remise, 0, devise};
  };
  struct Cas {
    const char* devise;
    QList<LigneDocumentProforma> lignes;
    QStringList attendus, absents;
  };
  // At 2 800 FC per dollar, the first case gives 5 × 600 = 3 000 FC plus 2 500 USD × 2 800 = 7 000
  // 000, so 7 003 000; "5 500" would be the raw sum. In the second, a line without currency counts
  // in the firm's francs: 11 000 / 2 800 = 3,93 USD. The third matches "usd" to USD, so no rate is
  // printed. In the fourth the euro has no rate, so 3 000 FC and 100 EURO stay apart. In the last,
  // the line's own currency is used.
  const QList<Cas> cas{
      {"FC",
       {l("Sable", 5, 600, "FC"), l("Tôle", 1, 2500, "USD")},
       {"Total HT: 7 003 000,00 FC", "Total TTC: 7 003 000,00 FC", "Taux: 1 USD = 2 800 FC", "7 000 000,00"},
       {"5 500", "2 500,00"}},
      {"USD",
       {l("Sable", 5, 2200, "")},
       {"Total HT: 3,93 USD", "Total TTC: 3,93 USD", "Taux: 1 USD = 2 800 FC"},
       {"11 000"}},
      {"USD",
       {l("Ciment", 2, 6.25, "usd", 0.5)},
       {"Total HT: 12,50 USD", "Remise: 0,50 USD", "Total TTC: 12,00 USD"},
       {"Taux"}},
      {"FC",
       {l("Sable", 5, 600, "FC"), l("Vis", 2, 50, "EURO")},
       {"Total HT: 3 000,00 FC", "Total TTC: 100,00 EURO", "50,00 EURO", "600,00 FC"},
       {"3 100", "Taux"}},
      {"", {l("Sable", 5, 600, "FC")}, {"Total TTC: 3 000,00 FC"}, {}},
  };
  EnteteProforma e = entete();
  e.deviseFirme = "FC";
  e.taux = 2800;
  for (const Cas& c : cas) {
    e.devise = c.devise;
    FactureProforma f;
    // Only the lines are filled in, not the invoice's totals, so the "Remise: 0,50 USD" of the
    // third case can only come from the line.
    f.lignes = c.lignes;
    const QString t = texte(e, f);
    for (const QString& a : c.attendus)
      EXPECT_TRUE(t.contains(a)) << c.devise << " " << a.toStdString() << " / " << t.toStdString();
    for (const QString& a : c.absents)
      EXPECT_FALSE(t.contains(a)) << a.toStdString() << " / " << t.toStdString();
  }
}

// Francs and dollars convert into each other, so a line in either offers both. Euros alone offer
// only euros, euros mixed with francs offer nothing, and an invoice without lines offers the full
// list.
TEST(TotauxProforma, DevisesOffertes) {
  struct Cas {
    QStringList lignes, offertes;
  };
  for (const Cas& c :
       {Cas{{"FC", "USD"}, {"FC", "USD"}}, Cas{{"USD"}, {"FC", "USD"}}, Cas{{"EURO"}, {"EURO"}},
        Cas{{"EURO", "FC"}, {}}, Cas{{}, {"FC", "USD", "EURO", "FCFA"}}})
    EXPECT_EQ(totauxProforma::devisesOffertes(c.lignes), c.offertes) << c.lignes.join(',').toStdString();
}

// A note setting of "null", "no" or "non" means no note, just like an empty one; other text such
// as "Merci" is printed.
TEST_F(DocumentProformaTest, ReglagesLusEtDates) {
  auto& p = PreferencesStore::instance();
  struct Cas {
    const char* mention;
    bool note;
  };
  for (const Cas& c :
       {Cas{"", false}, Cas{"null", false}, Cas{"no", false}, Cas{"non", false}, Cas{"Merci", true}}) {
    p.setString("mention_proforma", c.mention);
    EXPECT_EQ(!EnteteProforma::depuisPreferences().mention.isEmpty(), c.note) << c.mention;
  }
  // Read before this test writes either setting; the opposite values set just after must flip both
  // results.
  EXPECT_TRUE(EnteteProforma::depuisPreferences().qteDansProforma);
  EXPECT_FALSE(EnteteProforma::depuisPreferences().titreFacture);
  p.setString("qte_dans_proforma", "non");
  p.setString("proforma_titre_facture", "oui");
  EXPECT_FALSE(EnteteProforma::depuisPreferences().qteDansProforma);
  EXPECT_TRUE(EnteteProforma::depuisPreferences().titreFacture);

  // The same instant has two forms: day first without seconds for printing, year first with
  // seconds for sharing. The clock is released afterwards so that it does not stay fixed for later
  // tests.
  horloge::fixer(QDateTime(QDate(2026, 3, 4), QTime(7, 5, 9)));
  EXPECT_EQ(documentProforma::dateImpression(), "04/03/2026 07:05");
  EXPECT_EQ(documentProforma::datePartage(), "2026-03-04 07:05:09");
  horloge::reinitialiser();
  // The kind of blank matters here, unlike in the PDF tests that flatten it: a narrow no-break
  // space between thousands and a no-break space before the currency.
  EXPECT_EQ(montants::formatMontant(1234.5, "USD"), QString("1") + QChar(0x202F) + "234,50\u00a0USD");
}

TEST_F(DocumentProformaTest, LectureLocaleEtEnLigne) {
  const qint64 a = produit("Ciment");
  for (const auto& [facture, status, qte] :
       {std::tuple{"P-1", "0", 2.0}, std::tuple{"P-1", "1", 1.0}, std::tuple{"P-2", "0", 9.0}})
    semis(db).insert("proforma", {{"produit", "Ciment"},
                                  {"id_produit", QString::number(a)},
                                  {"qte", qte},
                                  {"pv", 5.0},
                                  {"remise", 1.0},
                                  {"tva", 0.5},
                                  {"facture", facture},
                                  {"status", status},
                                  {"idm", "M1"},
                                  {"id_suc", "S1"}});
  // Both P-1 rows are read whatever their status, and P-2 is left out. The first total is 2 × 5 =
  // 10, while discounts add up to 1 + 1 and VAT to 0.5 + 0.5.
  FactureProforma f = attendre(factureProforma::_loadProformaFacture("P-1", "M1", "S1", false));
  ASSERT_EQ(f.lignes.size(), 2);
  EXPECT_DOUBLE_EQ(f.lignes[0].total, 10);
  EXPECT_DOUBLE_EQ(f.totalRemise, 2);
  EXPECT_DOUBLE_EQ(f.totalTva, 1);
  // An unknown number is not an error: it gives an invoice with no lines and zero totals.
  f = attendre(factureProforma::_loadProformaFacture("P-404", "M1", "S1", false));
  EXPECT_TRUE(f.lignes.isEmpty());
  EXPECT_DOUBLE_EQ(f.totalRemise, 0);

  serveurEssai().avecBase([](ConnexionSqlite& b) {
    b.execute(
        "INSERT INTO proforma_essai (idm, id_suc, facture, produit, qte, pv, remise, tva, status) VALUES "
        "('M1', 'S1', 'P-1', 'Tôle', 3, 4, 1, 2, '0')");
  });
  // The last argument selects the server. A single line of 3 × 4 = 12 shows that the two local P-1
  // rows are not mixed in.
  f = attendre(factureProforma::_loadProformaFacture("P-1", "M1", "S1", true));
  ASSERT_EQ(f.lignes.size(), 1);
  EXPECT_DOUBLE_EQ(f.lignes[0].total, 12);
  EXPECT_DOUBLE_EQ(f.totalTva, 2);
  ComportementEssai k;
  k.statut = 200;
  k.corps = "pas du json";
  serveurEssai().setComportement("/meruva/mob/api_proforma.php", k);
  // A reply that is not JSON must throw even with status 200; an empty invoice would pass for a
  // number without lines.
  EXPECT_THROW(attendre(factureProforma::_loadProformaFacture("P-1", "M1", "S1", true)), std::exception);
}

TEST_F(DocumentProformaTest, EnvoiDesLignes) {
  // The push engine would send the changed line itself and mark it: this test is about the manual send.
  const EnvoiEnPause pause;
  const qint64 a = produit("Ciment");
  ligne(a, 1);              // open
  ligne(a, 2, "P-1");       // validated elsewhere
  ligne(a, 3, "42", "S2");  // another branch: not sent
  semis(db).execute("UPDATE proforma SET etat = 'ok' WHERE qte = 2");

  // Nothing to send: nothing posted.
  semis(db).execute("UPDATE proforma SET etat = 'ok'");
  {
    CaptureJournal j;
    EXPECT_EQ(attendre(envoiProformas::envoiProformas()).issue, ResultatEnvoiManuel::Issue::Rien);
    EXPECT_TRUE(j.contient("Aucune donnée à synchroniser !"));
    EXPECT_TRUE(serveurEssai().requetesRecues("/meruva/mob/sync_proformas.php").isEmpty());
  }
  semis(db).execute("UPDATE proforma SET etat = 'no'");

  // Refused: every row stays to send.
  ComportementEssai refus;
  refus.statut = 503;
  serveurEssai().setComportement("/meruva/mob/sync_proformas.php", refus);
  {
    CaptureJournal j;
    EXPECT_EQ(attendre(envoiProformas::envoiProformas()).issue, ResultatEnvoiManuel::Issue::Refuse);
    EXPECT_TRUE(j.contient("Erreur serveur : 503"));
  }
  // A refusal marks nothing, so the same rows can be sent again.
  EXPECT_EQ(lignes("etat = 'no'").size(), 3);
  serveurEssai().effacerComportements();

  // Accepted, while one line changes during the post: every line stays to send, for the engine.
  ComportementEssai lent;
  // The delay keeps the post open long enough to change a row before the reply arrives.
  lent.delaiMs = 400;
  lent.fois = 1;
  serveurEssai().setComportement("/meruva/mob/sync_proformas.php", lent);
  bool fini = false;
  ResultatEnvoiManuel r;
  auto t = envoyer(&r, &fini);
  // Waits until the server holds the request, so the change below comes after the sent lines were
  // read.
  ASSERT_TRUE(attendreQue(
      [&] { return !serveurEssai().requetesRecues("/meruva/mob/sync_proformas.php").isEmpty(); }));
  semis(db).execute("UPDATE proforma SET qte = 5 WHERE facture = 'P-1'");
  ASSERT_TRUE(attendreQue([&] { return fini; }));
  EXPECT_TRUE(r.envoye());
  // The refused post is in the list too, hence last().
  const auto post = serveurEssai().requetesRecues("/meruva/mob/sync_proformas.php").last();
  EXPECT_EQ(post.valeur("idsuc"), "S1");
  EXPECT_EQ(post.valeur("idm"), "M1");
  EXPECT_TRUE(post.valeur("proformas").startsWith("[{"));
  EXPECT_EQ(lignes("etat = 'ok'").size(), 0);
  EXPECT_EQ(r.marquees, 0);
  EXPECT_EQ(lignes("id_suc = 'S2'")[0]["etat"], "no");
}

}  // namespace

}  // namespace testDocument
