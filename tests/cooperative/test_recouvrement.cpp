/*
 * Checks the recovery report at two levels. The first fixture feeds hand-made rows through
 * calculer and document, then reads the text back out of the PDF, so that columns, totals and file
 * names are tested without a screen. The second seeds one member in both the local database and
 * the test server, then drives the real screen through its currency, product and report dialogs.
 * Text is compared with blanks removed, which is why some expected strings are written without
 * spaces.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>

#include "cooperative_support.h"
#include "core/copie_travail.h"
#include "core/erreur.h"
#include "impression/blocs_pdf.h"
#include "secteurs/cooperative/produits_cooperative.h"
#include "secteurs/cooperative/raccordement_cooperative.h"
#include "secteurs/cooperative/rapport_recouvrement_pdf.h"
#include "secteurs/cooperative/recouvrement_membres_screen.h"
#include "support/ecran_essai.h"
#include "support/fixtures.h"
#include "support/page_pdf.h"
#include "support/semis_essai.h"
#include "ui/barre_message.h"
#include "ui/navigateur.h"
#include "ui/theme.h"

namespace recouvrementTest {

namespace rr = rapportRecouvrement;

namespace {
// The cast to bool lets a condition return a pointer, such as the dialog found by fenetreOuverte,
// as well as a plain truth value.
template <class F>
bool attendreCondition(F condition) {
  return attendreQue([&] { return bool(condition()); });
}

void capturer(QWidget* w, const QString& nom) {
  capturerWidget(w, QStringLiteral("cooperative_") + nom, 150);
}

// Strips whitespace from the expected text because the pages are read with BlancsPdf::Otes: "1
// 234,60" is searched as "1234,60". The text passed in must already be without blanks.
bool contientTexte(const QString& texte, const char* attendu) {
  return texte.contains(QString::fromUtf8(attendu).remove(QRegularExpression(QStringLiteral("\\s"))));
}

// Builds a member row from defaults. The given values are inserted last, so they replace a default
// of the same key; that is how a test makes postnom null.
Row ligne(const QString& nom, std::initializer_list<std::pair<const char*, QVariant>> valeurs) {
  Row r{{"nom", nom}, {"postnom", "P"}, {"prenom", "Jean"}, {"telephone", "0990"}, {"civilite", "Mr."}};
  for (const auto& [k, v] : valeurs) r.insert(k, v);
  return r;
}
}  // namespace

class RapportRecouvrementPdf : public TestCooperative {
 protected:
  // Renders with a fixed company and a fixed time, so the header can be compared exactly. Note the
  // order: this helper takes the product before the sector, while document takes the sector first;
  // both are strings, so a swap would compile unnoticed.
  static QString texte(const rr::Donnees& d, const QString& type, const QString& produit,
                       const QString& secteur = {}) {
    return textesPagesPdf(rr::document(d, type, secteur, "FC", produit, {"Coop Kivu", "Av. 12", "0812"},
                                       QDateTime(QDate(2027, 3, 5), QTime(9, 4))),
                          BlancsPdf::Otes)
        .join('\n');
  }
};

TEST_F(RapportRecouvrementPdf, LesQuatreVariantesEtLeursCellules) {
  // The figures agree with each other: 1234.6 - 20 leaves 1214.6, 100 - 20 leaves 80, and 80 -
  // 1214.6 gives the negative -1134.6. The second member has no amounts and a null postnom, so
  // empty cells are rendered too.
  const Rows epargne{ligne("Bora", {{"total_depot", 1234.6},
                                    {"total_retrait", 20.0},
                                    {"solde", 1214.6},
                                    {"montant_cotisation", 100.0},
                                    {"reste_apres_retrait", 80.0},
                                    {"reste_total", -1134.6}}),
                     ligne("Amani", {{"postnom", QVariant()}})};
  rr::Donnees d = rr::calculer(epargne, rr::kEpargne, {}, false, 0);
  // The "ONG" sector turns the title into "Cotisation"; the later call without a sector expects
  // "Épargne" for the same rows.
  QString t = texte(d, rr::kEpargne, {}, "ONG");
  for (const char* attendu : {"Coop Kivu", "Av. 12", "Tél: 0812", "SITUATION - Cotisation", "Devise: FC",
                              "Tous les produits / Catégories", "Date: 05/03/2027 09:04", "Total Dépôt",
                              "Total Retrait", "Solde", "1 234,60", "Amani  Jean", "TOTAUX"})
    EXPECT_TRUE(contientTexte(t, attendu)) << attendu << "\n" << t.toStdString();
  // Searched without its space, since the extracted text has none. This column belongs to the
  // single-product variant below.
  EXPECT_FALSE(t.contains("ResteTotal"));

  // With a product, the flag set and an amount of 100, the contribution and remainder columns
  // appear.
  d = rr::calculer(epargne, rr::kEpargne, "P1", true, 100);
  t = texte(d, rr::kEpargne, "Cotisation annuelle");
  for (const char* attendu : {"Montant Cotisation", "Reste après Retrait", "Reste Total", "-1 134,60",
                              "Cotisation annuelle", "SITUATION - Épargne"})
    EXPECT_TRUE(contientTexte(t, attendu)) << attendu;

  // Three rates: a whole one, a fractional one that must keep its decimal, and a row with no
  // values whatsoever. For Bora the expected balance is 1000 + 100.5 - 300 = 800.5, not the 700
  // stored in solde.
  const Rows credit{ligne("Bora", {{"total_octroi", 1000.0},
                                   {"total_rembours", 300.0},
                                   {"taux", 10.0},
                                   {"interet", 100.5},
                                   {"solde", 700.0}}),
                    ligne("Chance", {{"taux", 2.5}}), ligne("Dodo", {})};
  t = texte(rr::calculer(credit, rr::kCredit, {}, false, 0), rr::kCredit, {});
  // The balance carries the booked interest, printed beside it to the cent (100,50 is not 101), so
  // that granted + interest - repaid is the balance for a reader.
  for (const char* attendu : {"Taux %", "10 %", "2,5 %", "0 %", "1 000,00", "Intérêts", "100,50", "800,50"})
    EXPECT_TRUE(contientTexte(t, attendu)) << attendu;

  // One product: the same balance under "Solde", every figure from the unrounded values.
  t = texte(rr::calculer(credit, rr::kCredit, "PC", false, 0), rr::kCredit, "Credit scolaire");
  // "Total Crédit" is the grant plus its interest, 1000 + 100.5 = 1100.5; taking off the 300
  // repaid gives 800.5.
  for (const char* attendu : {"Valeur Taux", "Total Crédit", "100,50", "1 100,50", "800,50"})
    EXPECT_TRUE(contientTexte(t, attendu)) << attendu;
  EXPECT_FALSE(t.contains("Taux%"));
  // 700 is the stored balance before interest. Finding it here would mean the raw solde had been
  // printed instead of the computed one.
  EXPECT_FALSE(t.contains("700"));

  // No members: titles and a totals row of zeros.
  t = texte(rr::calculer({}, rr::kCredit, {}, false, 0), rr::kCredit, {});
  EXPECT_TRUE(t.contains("TOTAUX"));
  EXPECT_TRUE(t.contains("TotalOctroi"));
}

// Uses enough members to spill over several pages, then separates what repeats (the title and
// company header) from what appears once (the column titles) and what closes the table (the
// totals).
TEST_F(RapportRecouvrementPdf, EnteteSurChaquePageTitresUneFois) {
  Rows lignes;
  // Names run from M000 to M119, padded to three digits. With a deposit of 1 each, the grand total
  // is 120, the figure looked for on the last page.
  for (int i = 0; i < 120; ++i)
    lignes << ligne(QString("M%1").arg(i, 3, 10, QChar('0')), {{"total_depot", 1.0}});
  const QStringList pages =
      textesPagesPdf(rr::document(rr::calculer(lignes, rr::kEpargne, {}, false, 0), rr::kEpargne, {}, "FC",
                                  {}, {}, QDateTime(QDate(2027, 3, 5), QTime(9, 4))),
                     BlancsPdf::Otes);
  // Stops the test here if the table did not spill over, since the checks on repeated headers
  // would then prove little and last() needs a non-empty list.
  ASSERT_GT(pages.size(), 2);
  for (const QString& p : pages) {
    EXPECT_TRUE(p.contains("SITUATION-Épargne"));
    // The company passed above is empty, so the header falls back to this word.
    EXPECT_TRUE(p.contains("Entreprise"));
  }
  EXPECT_EQ(pages.join('\n').count("TotalDépôt"), 1);
  EXPECT_TRUE(pages.last().contains("TOTAUX"));
  EXPECT_TRUE(pages.last().contains("120"));
}

TEST_F(RapportRecouvrementPdf, NomsDeFichiersNettoyes) {
  // The cases cover a space turned into an underscore, an empty product written as "tous", and
  // separators in both the currency and the product: "a/b" becomes "a_b", and "../x" becomes
  // "._x".
  const struct {
    const char* type;
    const char* devise;
    const char* produit;
    const char* attendu;
  } cas[] = {{"Crédit", "FC", "Credit scolaire", "recouvrement_crédit_FC_Credit_scolaire.pdf"},
             {"Épargne", "USD", "", "recouvrement_épargne_USD_tous.pdf"},
             {"Crédit", "../x", "a/b", "recouvrement_crédit_._x_a_b.pdf"}};
  for (const auto& c : cas)
    EXPECT_EQ(rr::nomFichier(QString::fromUtf8(c.type), c.devise, c.produit), QString::fromUtf8(c.attendu));

  // A server-given currency cannot move the file out of the temporary folder, nor fail the run.
  const QString f =
      rr::_generatePdf(rr::calculer({}, rr::kCredit, {}, false, 0), rr::kCredit, {}, "../x", "a/b", {});
  EXPECT_EQ(QFileInfo(f).absolutePath(), QFileInfo(copieTravail::dossier()).absoluteFilePath());
  ASSERT_TRUE(QFile::exists(f));

  // The title is given without an extension; the copy gets ".pdf" and its full path is returned.
  const QString copie = rr::_savePdfToAppDirectory(f, "Rapport_Crédit_-_FC_-_Credit_scolaire");
  EXPECT_EQ(copie,
            QDir(chemins::dossierDocuments("Quovane")).filePath("Rapport_Crédit_-_FC_-_Credit_scolaire.pdf"));
  EXPECT_TRUE(QFile::exists(copie));
  // A title holding "../" must still land directly in the documents folder, so the parent folder
  // is compared rather than the file name.
  const QString evadee = rr::_savePdfToAppDirectory(f, "../x");
  EXPECT_EQ(QFileInfo(evadee).absolutePath(),
            QFileInfo(chemins::dossierDocuments("Quovane")).absoluteFilePath());
  // A missing source file must raise an error instead of returning the path of a copy that does
  // not exist.
  EXPECT_THROW(rr::_savePdfToAppDirectory(QDir(copieTravail::dossier()).filePath("absent.pdf"), "y"),
               ErreurMeruva);
}

class EcranRecouvrement : public TestCooperative {
 protected:
  void SetUp() override {
    TestCooperative::SetUp();
    theme::appliquer(false);
    raccorderCooperative();
    _nav = ouvrirNavigateur(480, 760);
  }
  // Closes the screen while the base fixture is still in place, the reverse of the set-up order.
  void TearDown() override {
    fermerEcran(_nav);
    TestCooperative::TearDown();
  }
  // Both paths hold one member, one credit product at 10 % and a grant of 1 000 with 300 repaid.
  void semer() {
    const Row m = membre("Bora", {{"iu", "A"}, {"telephone", "0990"}});
    semerLocal(m);
    semerServeur(m);
    // The iu values tie the rows together: operations name member "A" and product "PC", so
    // changing one here without the other would detach the amounts from the report.
    const Row p{{"produit", "Credit scolaire"},
                {"iu", "PC"},
                {"taux", 10.0},
                {"idm", "M1"},
                {"id_suc", "S1"},
                {"status", "0"}};
    DatabaseService::instance().insert("produit_credit", p);
    serveurEssai().avecBase([&](ConnexionSqlite& b) { b.insert("cooperative_produits_credit", p); });
    // The grant books its 10 % interest beside it, as the operations screen records it.
    for (const auto& [op, montant] :
         {std::pair{"octroi", 1000.0}, {"Taux interet", 100.0}, {"rembours", 300.0}}) {
      const Row o{{"iu_membre", "A"}, {"iu_produit", "PC"}, {"operation", op}, {"montant", montant},
                  {"devise", "FC"},   {"idm", "M1"},        {"id_suc", "S1"},  {"status", "0"}};
      semis(DatabaseService::instance()).insert("operations", o);
      serveurEssai().avecBase([&](ConnexionSqlite& b) { b.insert("cooperative_operations_membres", o); });
    }
  }
  // Waits for both the currencies and the credit products to load, because the dialogs opened next
  // offer choices from them. A timeout is recorded as a failure but the screen is still returned.
  RecouvrementMembresScreen* ouvrir() {
    _nav->push("RecouvrementMembresScreen");
    auto* e = _nav->findChild<RecouvrementMembresScreen*>();
    EXPECT_TRUE(attendreCondition([e] { return !e->devises().isEmpty() && !e->produitsCredit().isEmpty(); }));
    return e;
  }
  // Credit, the first currency, the first product: the dialog offered once the file is written.
  QDialog* rapportCredit(RecouvrementMembresScreen* e, bool captures = false) {
    e->findChild<QPushButton*>("credit")->click();
    QDialog* d = fenetreOuverte("dialogueDevises");
    EXPECT_TRUE(d);
    if (!d) return nullptr;
    if (captures) capturer(d, "recouvrement_devises");
    d->findChild<QPushButton*>("devise_0")->click();
    EXPECT_TRUE(attendreCondition([] { return fenetreOuverte("dialogueProduits"); }));
    QDialog* p = fenetreOuverte("dialogueProduits");
    if (captures) capturer(p, "recouvrement_produits");
    p->findChild<QPushButton*>("produit_0")->click();
    // Waits for either outcome, the report dialog or a message, so a refusal ends the wait as soon
    // as it is shown. The result is then null, which callers test themselves.
    attendreCondition([] { return fenetreOuverte("RapportGenere") || !BarreMessage::dernier().isEmpty(); });
    return fenetreOuverte("RapportGenere");
  }
  Navigateur* _nav = nullptr;
};

// Goes through the whole offline path once in the light theme and once in the dark one.
TEST_F(EcranRecouvrement, LocalChoixRapportEtCaptures) {
  semer();
  for (bool sombre : {false, true}) {
    theme::appliquer(sombre);
    RecouvrementMembresScreen* e = ouvrir();
    EXPECT_EQ(e->devises(), QStringList{"FC"});
    // The button text has several lines; only the first, its title, is compared.
    EXPECT_EQ(e->findChild<QPushButton*>("epargne")->text().section('\n', 0, 0), "Épargnes");
    QDialog* d = rapportCredit(e, true);
    ASSERT_TRUE(d) << BarreMessage::dernier().toStdString();
    // The screen stays busy for as long as the report dialog is open, which keeps a second report
    // from being started; closing the dialog releases it.
    EXPECT_TRUE(e->occupe());
    EXPECT_FALSE(e->findChild<QPushButton*>("credit")->isEnabled());
    EXPECT_EQ(d->findChild<QLabel*>("titreRapport")->text(), "Rapport Crédit - FC - Credit scolaire");
    QStringList ordre;
    for (auto* b : d->findChildren<QPushButton*>()) ordre << b->text();
    EXPECT_EQ(ordre, (QStringList{"Sauvegarder", "Afficher", "Partager", "Annuler"}));
    capturer(d, "recouvrement_options");
    const QString f = QDir(copieTravail::dossier()).filePath("recouvrement_crédit_FC_Credit_scolaire.pdf");
    const PdfLu lu(f);
    ASSERT_TRUE(lu.ouvert());
    const QString t = lu.textes(BlancsPdf::Otes).join('\n');
    // The seeded amounts traced through: 1000 granted, 1000 + 100 = 1100 with interest, and 1100 -
    // 300 = 800 still due.
    for (const char* attendu : {"Bora P Jean", "1 000", "1 100", "800", "Credit scolaire"})
      EXPECT_TRUE(contientTexte(t, attendu)) << attendu;
    // The page is captured in the light pass only, so the second pass does not capture it again.
    if (!sombre) capturerPagePdf(octetsFichier(f), "cooperative_recouvrement_page", QSize(1190, 842));
    d->findChild<QPushButton*>("fermer")->click();
    ASSERT_TRUE(attendreCondition([e] { return !e->occupe(); }));
    EXPECT_TRUE(e->findChild<QPushButton*>("credit")->isEnabled());
    EXPECT_EQ(e->findChild<QLabel*>("libelleProduit")->isVisible(), true);
    // Deferred deletions wait for an event loop, which the test does not run.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // Looks through the whole window for overlays still visible after the dialogs closed. Each one
    // found is reported by name without stopping the loop.
    for (QWidget* w : _nav->window()->findChildren<QWidget*>())
      if (w->objectName().startsWith("voile") && w->isVisible())
        ADD_FAILURE() << "voile restant: " << w->objectName().toStdString();
    capturer(_nav, "recouvrement");
    // Drops the navigator with its screens so that findChild in the next pass cannot return the
    // earlier screen. The replacement also leaves TearDown one to close after the last pass.
    delete _nav;
    _nav = ouvrirNavigateur(480, 760);
  }
}

TEST_F(EcranRecouvrement, EnLigneOngEtRefus) {
  semer();
  // The online mode and the sector are set before the screen opens, as its button labels and data
  // are read right after.
  enLigne(true);
  PreferencesStore::instance().setString("secteur", "ONG");
  RecouvrementMembresScreen* e = ouvrir();
  EXPECT_EQ(e->findChild<QPushButton*>("epargne")->text().section('\n', 0, 0), "Cotisations");
  e->findChild<QPushButton*>("epargne")->click();
  QDialog* d = fenetreOuverte("dialogueDevises");
  ASSERT_TRUE(d);
  EXPECT_EQ(d->windowTitle(), "Sélectionner la devise - Rapport Cotisation");
  d->findChild<QPushButton*>("annuler")->click();
  // Lets the cancelled dialog finish closing; rapportCredit looks up a dialog of the same name
  // next and could otherwise pick up this one.
  epuiserEvenements();

  QDialog* options = rapportCredit(e);
  ASSERT_TRUE(options) << BarreMessage::dernier().toStdString();
  options->findChild<QPushButton*>("fermer")->click();
  ASSERT_TRUE(attendreCondition([e] { return !e->occupe(); }));

  // The refusal comes with HTTP status 200 and is carried only by the body, so the error must be
  // detected from "status" in the JSON.
  serveurEssai().setComportement("/meruva/mob/api_epargne_credit_mobile.php",
                                 {0, 200, R"({"status":"error","message":"Refusé"})"});
  EXPECT_FALSE(rapportCredit(e));
  EXPECT_EQ(BarreMessage::dernier(), "Erreur: Exception: Refusé");
  // A failed report must release the screen just as a closed dialog does, or its buttons would
  // stay disabled.
  EXPECT_TRUE(attendreCondition([e] { return !e->occupe(); }));
}

}  // namespace recouvrementTest
