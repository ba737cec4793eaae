#include <QDialog>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTableView>
#include <QTest>

#include <QJsonDocument>
#include <QJsonObject>

#include "core/copie_travail.h"
#include "core/horloge.h"
#include "core/preferences_store.h"
#include "core/serveur_client_suivi.h"
#include "paiements/passerelle_mobile_money.h"
#include "paiements/transaction_mobile_money_screen.h"
#include "serveur_essai/endpoint_session.h"
#include "serveur_essai/serveur_essai.h"
#include "support/ecran_essai.h"
#include "support/fixtures.h"
#include "support/page_pdf.h"
#include "support/serveur_essai_fixture.h"
#include "ui/navigateur.h"
#include "ui/theme.h"

namespace testTransactionsMobileMoney {

namespace {

const QString kListe = QStringLiteral("/prelk/mob/transactions_brivexpos.php");

void capturer(QWidget* w, const QString& nom) {
  if (w) capturerWidget(w->window(), QStringLiteral("transactions_mm_") + nom);
}

class TransactionsMobileMoney : public TestServeurEssai {
 protected:
  void SetUp() override {
    TestServeurEssai::SetUp();
    auto& p = PreferencesStore::instance();
    // Firm M1 and branch S1 must be set before the first payment, since the list is later asked
    // for under the same pair.
    reglerPreferences(
        {"idm=M1", "idsuc=S1", "nom=Awa", "entreprise=Kivu Change", "nomsuccursale=Goma centre"});
    // One payment of last month, then the three of this month through the checkout's gateway.
    horloge::fixer(QDateTime(QDate(2026, 11, 28), QTime(15, 0)));
    // Dated 28 November, so it falls outside the month's bounds and shows up only once the period
    // is "Tout".
    payer("accepte", "Ancien", "811111111", "MPESA", 10, "USD");
    horloge::fixer(QDateTime(QDate(2026, 12, 16), QTime(9, 30)));
    // The clock stands still for these three, so they share one date and one reference; the list
    // shows them in reverse order of payment.
    payer("accepte", "Jean", "812345678", "MPESA", 25, "USD");
    payer("refuse", "Marie", "998877665", "Orange Money", 1500, "CDF");
    payer("silence", "Paul", "823456789", "Airtel Money", 40, "USD");
    p.setString("idm", "M2");  // another firm's payment is never listed
    payer("accepte", "Autre", "800000000", "MPESA", 25, "USD");
    p.setString("idm", "M1");
    // The payments went through the same server, and the tests count requests from zero.
    serveurEssai().oublierRequetes();
    nav = std::make_unique<Navigateur>();
    nav->resize(1100, 700);
    // An empty page lies under the screen, so back() has a page to return to.
    nav->push(new QWidget);
    nav->show();
  }
  void TearDown() override {
    // The navigator goes first, with its screens, while the server and the fixed clock are still
    // in place.
    nav.reset();
    horloge::simulerDelais(false);
    horloge::reinitialiser();
    theme::appliquer(false);
    TestServeurEssai::TearDown();
  }
  void payer(const QString& issue, const QString& nom, const QString& tel, const QString& mode,
             double montant, const QString& devise) {
    // The outcome must be set before the request. Even "refuse" and "silence" give an accepted
    // request here, hence the ok() below; the refusal or the wait appears later, as the status in
    // the list.
    scenarioPaiementSms(serveurEssai(), issue, 0);
    passerelleMobileMoney::DemandePaiement d;
    d.montant = montant;
    d.montantTotal = montant;
    d.telephone = tel;  // the national number without its 0, as the payment screen sends it
    d.codeDevise = devise;
    d.nom = nom;
    d.modePaiement = mode;
    // Built from the fixed clock: 16 December 2026 at 09:30 gives FS20261216093000, which the
    // table is expected to show.
    d.reference = "FS" + horloge::maintenant().toString("yyyyMMddHHmmss");
    ASSERT_TRUE(attendre(passerelleMobileMoney::demander(d)).ok());
  }
  TransactionMobileMoneyScreen* ouvrir() {
    auto* e = new TransactionMobileMoneyScreen;
    nav->push(e);
    // EXPECT and not ASSERT, because ASSERT returns without a value and this method returns the
    // screen.
    EXPECT_TRUE(attendreQue([e] { return e->charge(); }));
    return e;
  }
  static QStringList clients(TransactionMobileMoneyScreen* e) {
    QStringList r;
    for (const auto& t : e->lignesAffichees()) r << t.client;
    return r;
  }
  static QString resume(QWidget* e) { return e->findChild<QLabel*>("resume_periode")->text(); }
  // Reads the text through the table's model, so the column formats are checked too, where
  // clients() reads the rows behind them.
  static QString cellule(QWidget* e, int ligne, int colonne) {
    auto* t = e->findChild<QTableView*>("tableTransactions");
    return t->model()->index(ligne, colonne).data().toString();
  }
  void taper(QWidget* e, const QString& texte) {
    auto* r = e->findChild<QLineEdit*>("recherche_periode");
    // Select all and Backspace clear the previous search, so an empty text simply leaves the field
    // empty. Real key events make the screen react to each character as it would for a user.
    r->selectAll();
    QTest::keyClick(r, Qt::Key_Backspace);
    QTest::keyClicks(r, texte);
    epuiserEvenements();
  }

  std::unique_ptr<Navigateur> nav;
};

TEST_F(TransactionsMobileMoney, StatutsPeriodeEtRechercheSansRequete) {
  // The whole path runs once per theme, on a new screen each time; forgetting the requests at each
  // pass keeps the counts of 1 and 2 valid for both.
  for (bool sombre : {false, true}) {
    SCOPED_TRACE(sombre);
    theme::appliquer(sombre);
    serveurEssai().oublierRequetes();
    auto* e = ouvrir();
    // "Ce mois" sends its bounds with the firm and the branch.
    ASSERT_EQ(serveurEssai().requetesRecues(kListe).size(), 1);
    const RequeteHttp q = serveurEssai().requetesRecues(kListe).first();
    EXPECT_EQ(q.champ("idm"), "M1");
    EXPECT_EQ(q.champ("idsuc"), "S1");
    EXPECT_EQ(q.champ("date_debut"), "2026-12-01");
    // The month ends at today's fixed date, not on the 31st.
    EXPECT_EQ(q.champ("date_fin"), "2026-12-16");
    EXPECT_EQ(clients(e), (QStringList{"Paul", "Marie", "Jean"}));
    EXPECT_EQ(cellule(e, 0, 7), "En attente");
    EXPECT_EQ(cellule(e, 1, 7), "Échoué");
    EXPECT_EQ(cellule(e, 2, 7), "Payé");
    const QStringList jean{cellule(e, 2, 0), cellule(e, 2, 1), cellule(e, 2, 2), cellule(e, 2, 3),
                           cellule(e, 2, 4), cellule(e, 2, 5), cellule(e, 2, 6)};
    // The payment was sent with 812345678; the list shows the national form, with its leading 0.
    EXPECT_EQ(jean, (QStringList{"16/12/2026 09:30", "Jean", "0812345678", "MPESA", "25,00", "USD",
                                 "FS20261216093000"}));
    // Thousands are split by U+202F, a narrow no-break space, so a plain space here would not
    // match.
    EXPECT_EQ(cellule(e, 1, 4), QStringLiteral("1\u202f500,00"));
    EXPECT_EQ(resume(e), "du 01/12/2026 au 16/12/2026 · 3 lignes");
    capturer(e, "mois");

    struct Cas {
      QString recherche;
      QStringList attendus;
      QString fin;
    };
    // Each search hits through another value: "orange" the network, "0812" the national number,
    // "25" the amount, "MARIE" the name whatever its case, "243998" the number with its country
    // prefix. Blanks alone filter nothing and are not quoted in the summary.
    const QList<Cas> cas{
        {"orange", {"Marie"}, " · « orange » · 1 ligne"}, {"0812", {"Jean"}, " · « 0812 » · 1 ligne"},
        {"25", {"Jean"}, " · « 25 » · 1 ligne"},          {"MARIE", {"Marie"}, " · « MARIE » · 1 ligne"},
        {"243998", {"Marie"}, " · « 243998 » · 1 ligne"}, {"   ", {"Paul", "Marie", "Jean"}, " · 3 lignes"}};
    for (const Cas& c : cas) {
      SCOPED_TRACE(c.recherche.toStdString());
      taper(e, c.recherche);
      EXPECT_EQ(clients(e), c.attendus);
      EXPECT_EQ(resume(e), "du 01/12/2026 au 16/12/2026" + c.fin);
    }
    taper(e, "orange");
    capturer(e, "recherche");
    taper(e, "zzz");
    // With no row left, the empty notice shows and there is nothing to put in a PDF.
    EXPECT_TRUE(e->findChild<QLabel*>("aucuneTransaction")->isVisible());
    EXPECT_FALSE(e->findChild<QPushButton*>("boutonPdf")->isEnabled());
    EXPECT_EQ(serveurEssai().requetesRecues(kListe).size(), 1);  // typing never asks again

    // "Tout" asks without bounds; the search stays applied to the new rows.
    taper(e, "");
    e->findChild<QPushButton*>("puce_periode_0")->click();
    // Waiting for the second request as well as charge() ties the rows below to the new answer,
    // not to the first load.
    ASSERT_TRUE(
        attendreQue([&] { return serveurEssai().requetesRecues(kListe).size() == 2 && e->charge(); }));
    const RequeteHttp tout = serveurEssai().requetesRecues(kListe).last();
    EXPECT_FALSE(tout.aChamp("date_debut"));
    EXPECT_FALSE(tout.aChamp("date_fin"));
    EXPECT_EQ(clients(e), (QStringList{"Paul", "Marie", "Jean", "Ancien"}));
    EXPECT_EQ(resume(e), "Toutes les périodes · 4 lignes");
    nav->back();
  }
}

TEST_F(TransactionsMobileMoney, EchecMontreSonMessageEtGardeLesLignes) {
  horloge::simulerDelais(true);
  auto* e = ouvrir();
  ASSERT_EQ(e->lignesAffichees().size(), 3);
  struct Cas {
    ComportementEssai comportement;
    QString message;
  };
  // Each answer is served once. The first message comes back trimmed, the second case has none and
  // gets the general text, then come an HTTP error, a body that is not JSON and an answer slower
  // than the timeout.
  const QList<Cas> cas{
      {{.statut = 200, .corps = R"({"status":"error","message":" Abonnement expiré "})", .fois = 1},
       "Abonnement expiré"},
      {{.statut = 200, .corps = R"({"status":"error"})", .fois = 1},
       "Impossible de charger les transactions."},
      {{.statut = 500, .corps = "panne", .fois = 1}, "Serveur indisponible (HTTP 500)."},
      {{.statut = 200, .corps = "<html>", .fois = 1},
       "Réponse du serveur invalide. Réessayez dans un instant ou contactez le support."},
      {{.delaiMs = 60000, .fois = 1}, QStringLiteral("Délai d’attente de la requête dépassé")}};
  bool mois = true;
  for (const Cas& c : cas) {
    SCOPED_TRACE(c.message.toStdString());
    serveurEssai().setComportement(kListe, c.comportement);
    // Starts on the month already shown, so the first pass asks for the week, the second for the
    // month, and so on: each pass changes the period.
    mois = !mois;
    e->filtrer(e->filtre().copie(mois ? Periode::mois : Periode::semaine));
    if (c.comportement.delaiMs > 0) {
      // The answer would take 60000 ms; the request is run into its own timeout instead.
      ASSERT_TRUE(expirerRequetes(transactionsMobileMoney::kDelaiMs));
    }
    ASSERT_TRUE(attendreQue([e] { return e->charge(); }));
    EXPECT_EQ(e->erreur(), c.message);
    EXPECT_TRUE(e->findChild<QLabel*>("messageErreur")->isVisible());
    EXPECT_EQ(e->findChild<QLabel*>("messageErreur")->text(),
              c.message + "\nLes transactions affichées sont celles du chargement précédent.");
    // A failed load leaves the three rows of the first one in place, as the message says.
    EXPECT_EQ(e->lignesAffichees().size(), 3);
  }
  capturer(e, "erreur");
  serveurEssai().effacerComportements();
  // A third period, different from the last one asked; its success must clear both the error and
  // its label.
  e->filtrer(e->filtre().copie(Periode::aujourdhui));
  ASSERT_TRUE(attendreQue([e] { return e->charge(); }));
  EXPECT_TRUE(e->erreur().isEmpty());
  EXPECT_FALSE(e->findChild<QLabel*>("messageErreur")->isVisible());
}

// A period answered late must not replace the rows of the period chosen after it.
TEST_F(TransactionsMobileMoney, SeuleLaDerniereDemandeCompte) {
  auto* e = ouvrir();
  // Shared with the server's behaviour, which holds its answer back as long as the flag is true.
  auto retenue = std::make_shared<std::atomic<bool>>(true);
  serveurEssai().setComportement(
      kListe, {.statut = 200, .corps = R"({"status":"success","data":[]})", .fois = 1, .retenue = retenue});
  e->filtrer(e->filtre().copie(Periode::semaine));
  // The held answer serves one request only, so the week's must have reached the server before
  // "Tout" is asked; otherwise "Tout" could receive it.
  ASSERT_TRUE(attendreQue([&] { return serveurEssai().requetesRecues(kListe).size() == 2; }));
  e->filtrer(e->filtre().copie(Periode::tout));
  ASSERT_TRUE(attendreQue([&] { return e->charge(); }));
  EXPECT_EQ(e->lignesAffichees().size(), 4);
  retenue->store(false);  // the late, empty answer of "Cette semaine" arrives
  // Without this wait the checks below could pass before the late answer came in. Had it been
  // applied, its empty list would leave 0 rows instead of 4.
  ASSERT_TRUE(attendreQue([] { return serveurClientSuivi::requetesEnCours() == 0; }));
  epuiserEvenements();
  EXPECT_EQ(serveurEssai().requetesRecues(kListe).size(), 3);
  EXPECT_EQ(e->lignesAffichees().size(), 4);
  EXPECT_TRUE(e->erreur().isEmpty());
}

TEST_F(TransactionsMobileMoney, PdfDesLignesAffichees) {
  auto* e = ouvrir();
  taper(e, "money");  // the networks "Airtel Money" and "Orange Money", not "MPESA"
  ASSERT_EQ(clients(e), (QStringList{"Paul", "Marie"}));
  // Real time, because the file's modification date comes from the system while horloge stands in
  // December 2026.
  const qint64 avant = QDateTime::currentMSecsSinceEpoch();
  e->findChild<QPushButton*>("boutonPdf")->click();
  QDialog* d = nullptr;
  ASSERT_TRUE(
      attendreQue([&] { return (d = e->window()->findChild<QDialog*>("RapportGenere")) != nullptr; }));
  QFileInfo copie;
  // Sorted newest first; the first file written since the click, give or take 1000 ms, is the
  // report, and older ones are passed over.
  for (const QFileInfo& f : QDir(copieTravail::dossier())
                                .entryInfoList({"transactions_mobile_money_*.pdf"}, QDir::Files, QDir::Time))
    if (f.lastModified().toMSecsSinceEpoch() >= avant - 1000) {
      copie = f;
      break;
    }
  ASSERT_TRUE(copie.exists());
  const PdfLu doc(copie.filePath());
  ASSERT_TRUE(doc.ouvert());
  // Blanks are removed, so the expected texts are written without any: "Airtel Money" is sought as
  // "AirtelMoney".
  const QString texte = doc.toutLeTexte(BlancsPdf::Otes);
  for (const char* attendu :
       {"KivuChange", "Gomacentre", "TRANSACTIONSMOBILEMONEY", "«money»", "Paul", "AirtelMoney", "40,00",
        "Marie", "OrangeMoney", "1500,00", "CDF", "Échoué", "Enattente"})
    EXPECT_TRUE(texte.contains(QString::fromUtf8(attendu))) << attendu;
  // Jean's row is the only paid one, so neither his name nor "Payé" may appear once the search has
  // left it out.
  EXPECT_FALSE(texte.contains("Jean"));
  EXPECT_FALSE(texte.contains("Payé"));
  d->reject();
  // The copy lies in the working folder and would otherwise stay there after the test.
  QFile::remove(copie.filePath());
}

// Rows flattened once at reading must match exactly as `correspond` would on every keystroke.
TEST(TransactionsMobileMoneyLecture, RechercheAplatieCommeCorrespond) {
  const QJsonObject reponse = QJsonDocument::fromJson(R"({"status":"success","data":[
      {"TransactionID":"A","nomClient":"Élodie","Telephone":"243812345678","modePaiement":"Orange Money",
       "Amount":1500,"CurrencyCode":"CDF","code":"0"},
      {"TransactionID":"B","nomClient":"Garçon","Telephone":"243998877665","modePaiement":"MPESA",
       "Amount":"12,5","CurrencyCode":"USD","code":1},
      {"TransactionID":"C","nomClient":null,"Telephone":"0811","modePaiement":"Airtel Money",
       "Amount":1000000,"CurrencyCode":"USD"}]})")
                                  .object();
  const auto c = transactionsMobileMoney::lire(reponse);
  ASSERT_TRUE(c.ok());
  ASSERT_EQ(c.lignes.size(), 3);
  EXPECT_DOUBLE_EQ(c.lignes[1].montant, 12.5);  // a text amount with a decimal comma is read
  EXPECT_EQ(c.lignes[1].statut(), "Échoué");    // a numeric code reads as its text
  EXPECT_EQ(c.lignes[2].statut(), "En attente");
  // A number that already starts with 0 is kept as it is.
  EXPECT_EQ(c.lignes[2].telephoneNational(), "0811");
  // Covers accents, case, outer blanks, a search without a hit, and amounts in several spellings:
  // 1000000 may be sought as "1e+06".
  for (const char* q : {"ELODIE", "garcon", "1500", "1500.0", "12.5", "1e+06", "0812", "243998", "money",
                        "  ", "xyz", " orange "}) {
    SCOPED_TRACE(q);
    const FiltrePeriode f(Periode::tout, {}, {}, QString::fromUtf8(q));
    // Twelve searches on three rows: both ways must agree, whether they find the row or not.
    for (const auto& t : c.lignes)
      EXPECT_EQ(t.trouve(FiltrePeriode::_plat(f.recherche())), f.correspond(t.valeursRecherche()))
          << t.id.toStdString();
  }
  // Agreement alone would also hold if both ways refused everything, so one hit and one miss are
  // fixed here.
  EXPECT_TRUE(c.lignes[0].trouve(FiltrePeriode::_plat("ELODIE")));
  EXPECT_FALSE(c.lignes[1].trouve(FiltrePeriode::_plat("ELODIE")));
}

}  // namespace

}  // namespace testTransactionsMobileMoney
