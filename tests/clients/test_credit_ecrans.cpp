/*
 * Drives the client credit screens as a user would: listing unpaid invoices, taking a payment in
 * cash or by mobile money, viewing an invoice, taking an article back and printing. Cases seed
 * sales, payments and the client's card, open a screen through the navigator, wait for its loading
 * to end, then act on widgets found by object name. Results are checked on the widgets, in the
 * database, in the requests the server received and in the text of the generated PDFs. The fixture
 * replaces printing, sharing and the documents' folder, and undoes its process-wide settings
 * afterwards. Nearly every action ends asynchronously, so a check has to follow an attendreQue on
 * the state it depends on.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QTemporaryFile>
#include <QTest>
#include <QToolButton>

#include "accueil/dashboard_stats_service.h"
#include "clients/credit_documents.h"
#include "clients/credit_facture_detail_screen.h"
#include "clients/credit_factures_screen.h"
#include "clients/gestion_clients.h"
#include "clients/vente_comptoir.h"
#include "core/chemins.h"
#include "core/connexion_sqlite.h"
#include "core/database_service.h"
#include "core/horloge.h"
#include "core/montants.h"
#include "core/preferences_store.h"
#include "core/proprietaires.h"
#include "impression/imprimantes_choisies.h"
#include "impression/largeur_ticket.h"
#include "paiements/paiement_mobile_screen.h"
#include "paiements/passerelle_mobile_money.h"
#include "serveur_essai/endpoint_session.h"
#include "serveur_essai/serveur_essai.h"
#include "support/ecran_essai.h"
#include "support/page_pdf.h"
#include "support/semis_essai.h"
#include "support/serveur_essai_fixture.h"
#include "support/spool_impression.h"
#include "ui/erreur_champ.h"
#include "ui/navigateur.h"
#include "ui/partage.h"
#include "ui/theme.h"

namespace creditEcransTest {

namespace {
// Screenshots are taken only when this variable names a folder; otherwise capturer does nothing
// and the tests run the same.
QString captures() { return qEnvironmentVariable("MERUVA_CAPTURES"); }

// Saves the widget in both themes. Events are drained after each switch so the new style is
// applied before the grab, and the light theme is put back because it applies to the whole
// application.
void capturer(QWidget* w, const QString& nom) {
  if (captures().isEmpty()) return;
  QDir().mkpath(captures());
  for (bool sombre : {false, true}) {
    theme::appliquer(sombre);
    epuiserEvenements();
    w->grab().save(captures() + QLatin1Char('/') + nom + (sombre ? "_sombre.png" : "_clair.png"));
  }
  theme::appliquer(false);
}

// The first page on white, for review.
void capturerPdf(const QByteArray& pdf, const QString& nom) { capturerPagePdf(pdf, nom, 2.0); }

// Extracts the text with the pdftotext program. The flush matters, since another process reads the
// file. All white space goes, narrow and ordinary no-break spaces included, because layout and
// number formatting put it in unpredictable places. If nothing could be extracted the result is
// empty, so a check that some text is absent means little without another that finds text in the
// same document.
QString texte(const QByteArray& pdf) {
  QTemporaryFile f(QDir::temp().filePath(QStringLiteral("credit_XXXXXX.pdf")));
  if (!f.open()) return {};
  f.write(pdf);
  f.flush();
  QProcess p;
  p.start(QStringLiteral("pdftotext"), {QStringLiteral("-enc"), QStringLiteral("UTF-8"), f.fileName(), "-"});
  p.waitForFinished(30000);
  return QString::fromUtf8(p.readAllStandardOutput()).remove(QRegularExpression("[\\s\\x{202F}\\x{00A0}]"));
}
// Removes the same characters as texte(), so that an expected sentence can be searched for in what
// it returns.
QString sansBlancs(QString t) { return t.remove(QRegularExpression("[\\s\\x{202F}\\x{00A0}]")); }

// Tests visibility as well as the name, since a dialog already closed may still be among the
// top-level widgets.
QWidget* fenetreVisible(const QString& nom) {
  for (QWidget* w : QApplication::topLevelWidgets())
    if (w->objectName() == nom && w->isVisible()) return w;
  return nullptr;
}

// Waits for the dialog, then presses one of its buttons. It returns false when either is missing,
// so a caller's ASSERT_TRUE stops the case there instead of going on without the click.
bool cliquer(const QString& dialogue, const QString& bouton) {
  if (!attendreQue([&] { return fenetreVisible(dialogue) != nullptr; })) return false;
  auto* b = fenetreVisible(dialogue)->findChild<QAbstractButton*>(bouton);
  if (!b) return false;
  b->click();
  return true;
}

// One article line of an invoice, on credit by default. pv equals the total because the default
// quantity is 1; a caller that changes qte gives pv as well.
void vente(const QString& facture, double tot, const QVariantMap& champs = {}) {
  Row r{{"facture", facture},  {"idm", "M1"},    {"id_suc", "S1"},      {"status", "5"},
        {"client", "Kabila"},  {"tot_pv", tot},  {"pv", tot},           {"qte", 1},
        {"produit", "Ciment"}, {"devise", "FC"}, {"nature", "Produit"}, {"date_operation", "2026-12-01"}};
  for (auto it = champs.begin(); it != champs.end(); ++it) r[it.key()] = it.value();
  {
    // The inner braces end this scope right after the insert, so it does not extend to the code
    // the test exercises next.
    const proprietaires::PorteeEssai essai;
    semis(DatabaseService::instance()).insert("ventes", r);
  }
}

// A journal line that did not come from the screen. Its default date is fixed, and status "1"
// makes it a cancelled payment.
void paiement(const QString& facture, double montant, const QVariantMap& champs = {}) {
  Row r{{"facture", facture},
        {"montant", montant},
        {"devise", "FC"},
        {"status", "0"},
        {"idm", "M1"},
        {"client", "Kabila"},
        {"user", "Awa"},
        {"mode_paiement", "Cash"},
        {"date_operation", "2026-12-05"}};
  for (auto it = champs.begin(); it != champs.end(); ++it) r[it.key()] = it.value();
  {
    const proprietaires::PorteeEssai essai;
    DatabaseService::instance().insert("journaliers", r);
  }
}

// The client's card carries its own remaining debt, separate from the invoices. A case sets it
// equal to their sum, or higher when it wants a debt that no invoice explains.
void fiche(double restant) {
  const proprietaires::PorteeEssai essai;
  DatabaseService::instance().insert("clients", {{"client", "Kabila"},
                                                 {"idm", "M1"},
                                                 {"montant", restant},
                                                 {"montant_restant", restant},
                                                 {"devise", "FC"}});
}

// Adds up the recorded payments whose key begins with JCR. Amounts are added as stored, without
// conversion: 10 USD count as 10, not as 23000. With no such row the sum is 0.
double paye() {
  return DatabaseService::instance()
      .rawQuery("SELECT COALESCE(SUM(montant), 0) AS s FROM journaliers WHERE iu LIKE 'JCR%'")
      .first()["s"]
      .toDouble();
}

// Visibility is judged relative to w, so labels hidden inside it are skipped even when w itself is
// not on screen.
QString texteLabels(QWidget* w) {
  QStringList t;
  for (QLabel* l : w->findChildren<QLabel*>())
    if (l->isVisibleTo(w)) t << l->text();
  return t.join("\n");
}
}  // namespace

class EcransCredit : public TestServeurEssai {
 protected:
  // Order counts here: the database and preferences must be ready before a screen is built, and
  // the two pages must be registered before a screen asks for them by name.
  void SetUp() override {
    TestServeurEssai::SetUp();
    ouvrirBasePrete();
    // Shortens the application's delays to a twentieth, so that waits stay brief; TearDown sets
    // the factor back to 1.
    horloge::setFacteurDelais(0.05);
    reglerPreferences({"idm=M1", "idsuc=S1", "nom=Awa", "email=awa@x.cd", "entreprise=Quincaillerie Étoile",
                       "nomsuccursale=Gombe", "taux=2300", "role=Admin"});
    spool = SpoolImpression::installer();
    // The callback holds a pointer to this fixture, which is why TearDown has to replace it before
    // the object goes away.
    partage::setAction([this](const Partage& pa) {
      partages << pa.fichier;
      return true;
    });
    chemins::setDossierDocuments(documents.path());
    Pages::enregistrer("CreditFactureDetailScreen",
                       [](const QVariantMap& a) { return new CreditFactureDetailScreen(a); });
    Pages::enregistrer("PaiementMobileScreen",
                       [](const QVariantMap& a) { return new PaiementMobileScreen(a); });
    nav = std::make_unique<Navigateur>();
    nav->resize(1000, 700);
    // An empty page at the bottom of the stack, so that back() from the first screen of a case has
    // somewhere to go.
    nav->push(new QWidget);
    nav->show();
  }
  // Dialogs are closed first and the navigator destroyed next, while the pages, the sharing action
  // and the spool that its screens may use are still in place. The remaining lines restore global
  // choices, such as roll width and printers, that would otherwise leak into the next case.
  void TearDown() override {
    fermerDialogues();
    nav.reset();
    Pages::retirer("CreditFactureDetailScreen");
    Pages::retirer("PaiementMobileScreen");
    partage::setAction({});
    LargeurTicket::choisir(std::nullopt);
    ImprimantesChoisies::choisirRecu({});
    ImprimantesChoisies::choisirDocument({});
    spool.reset();
    theme::appliquer(false);
    horloge::setFacteurDelais(1);
    horloge::reinitialiser();
    TestServeurEssai::TearDown();
  }
  // Returns once the screen has loaded and its pending events are handled, so callers can read
  // lignes() at once. With encaissement set, the intake sheet opens without a click.
  CreditFacturesScreen* ouvrir(bool encaissement = false) {
    auto* e = new CreditFacturesScreen(
        {{"client", "Kabila"}, {"telephone", "0812345678"}, {"ouvrirEncaissement", encaissement}});
    nav->push(e);
    EXPECT_TRUE(attendreQue([e] { return !e->chargement(); }));
    epuiserEvenements();
    return e;
  }
  // Opens one invoice directly, without passing through the list. The admin flag decides whether
  // the buttons that take an article back are offered.
  CreditFactureDetailScreen* detail(const QString& facture, bool admin = true) {
    auto* e = new CreditFactureDetailScreen(
        {{"facture", facture}, {"client", "Kabila"}, {"administrateur", admin}});
    nav->push(e);
    EXPECT_TRUE(attendreQue([e] { return !e->chargement(); }));
    epuiserEvenements();
    return e;
  }
  // Opens the intake sheet from the screen and fills it.
  QDialog* feuille(CreditFacturesScreen* e) {
    // The button is pressed only when no sheet is showing, so a sheet that opened by itself, or
    // one already partly filled, is reused.
    if (!fenetreVisible("feuilleEncaissement")) e->findChild<QPushButton*>("encaisser")->click();
    EXPECT_TRUE(attendreQue([] { return fenetreVisible("feuilleEncaissement") != nullptr; }));
    return static_cast<QDialog*>(fenetreVisible("feuilleEncaissement"));
  }
  // Goes through feuille(), so choices made beforehand on an open sheet, such as the invoice to
  // settle, are kept. It returns right after the click: the caller waits for the outcome.
  void encaisser(CreditFacturesScreen* e, const QString& montant, const QString& devise,
                 const QString& mode) {
    QDialog* d = feuille(e);
    d->findChild<QLineEdit*>("montantRecu")->setText(montant);
    d->findChild<QComboBox*>("deviseRecue")->setCurrentText(devise);
    d->findChild<QComboBox*>("modePaiement")->setCurrentText(mode);
    d->findChild<QPushButton*>("confirmerEncaissement")->click();
  }

  // Stands in for the printer and keeps the print dialogs and jobs it was given, for the cases to
  // inspect.
  std::shared_ptr<SpoolImpression> spool;
  QStringList partages;
  // Receives the files that a case saves, and is deleted with the fixture.
  QTemporaryDir documents;
  std::unique_ptr<Navigateur> nav;
};

TEST_F(EcransCredit, DetteAnterieureAuSeuil) {
  struct Cas {
    double restant;
    int lignes;
  };
  // The invoice accounts for 100 of the debt on the card. A gap of exactly 0.50 is ignored; at
  // 0.51 the gap becomes a line of its own, giving two lines in all.
  for (const Cas& c : {Cas{100.5, 1}, Cas{100.51, 2}}) {
    {
      // Both passes use the same database, so the first one's invoice and card must go or the
      // second would count them too.
      const proprietaires::PorteeEssai essai;
      DatabaseService::instance().execute("DELETE FROM clients");
      semis(DatabaseService::instance()).execute("DELETE FROM ventes");
    }
    vente("F1", 100);
    fiche(c.restant);
    auto* e = ouvrir();
    ASSERT_EQ(e->lignes().size(), c.lignes) << c.restant;
    // The card for the older debt appears only in the second pass: 2 - 1 = 1, against 1 - 1 = 0.
    EXPECT_EQ(e->findChildren<QWidget*>("carteDetteAnterieure").size(), c.lignes - 1);
    if (c.lignes == 2) {
      EXPECT_NEAR(e->lignes().last()["reste"].toDouble(), 0.51, 1e-9);
      EXPECT_NEAR(e->totalDette(), 100.51, 1e-9);
      EXPECT_TRUE(texteLabels(e).contains("2 facture(s) non soldée(s)"));
      capturer(e, "credit_factures");
      // The sheet proposes the whole debt, 100 + 0.51, and not just what the invoices add up to.
      EXPECT_EQ(feuille(e)->findChild<QLineEdit*>("montantRecu")->text(), montants::formatFr(100.51, 2));
    }
    nav->back();
  }
}

TEST_F(EcransCredit, SaisieFiltreEtConversion) {
  vente("F1", 5000, {{"date_operation", "2026-11-02"}});
  vente("F2", 2500, {{"date_operation", "2026-12-02"}});
  // Equal to 5000 + 2500, so no older debt is added and the sheet is pre-filled with 7500.
  fiche(7500);
  auto* e = ouvrir(true);  // opens by itself once loaded
  QDialog* d = feuille(e);
  auto* montant = d->findChild<QLineEdit*>("montantRecu");
  EXPECT_EQ(montant->text(), montants::formatFr(7500, 2));
  // What is typed stays as typed and is refused by name: a letter is never dropped to leave the
  // pre-filled debt, which would then be recorded in full.
  const std::string prerempli = montants::formatFr(7500, 2).toStdString();
  const std::vector<std::pair<std::string, std::string>> cas = {
      {"abc", "Montant reçu : « " + prerempli + "abc » n'est pas un nombre."},
      {"", "Montant reçu : montant requis."},
      {"-5", "Montant reçu : un montant ne peut pas être négatif."},
      {"12,345", "Montant reçu : deux décimales au plus."},
      {"7a5", "Montant reçu : « 7a5 » n'est pas un nombre."}};
  for (const auto& [frappe, refus] : cas) {
    // Only "abc" is typed after the pre-filled amount, which is why its expected message quotes
    // both together. The other entries start from an empty field.
    if (frappe != "abc") montant->clear();
    montant->end(false);
    QTest::keyClicks(montant, QString::fromStdString(frappe));
    d->findChild<QPushButton*>("confirmerEncaissement")->click();
    epuiserEvenements();
    EXPECT_TRUE(d->isVisible()) << frappe;
    // Stops the case if no error label exists, since the next line reads its text.
    ASSERT_NE(erreurChamp::etiquette(montant), nullptr) << frappe;
    EXPECT_EQ(erreurChamp::etiquette(montant)->text(), QString::fromStdString(refus));
  }
  // None of the five refusals may have recorded a payment.
  EXPECT_DOUBLE_EQ(paye(), 0);
  auto* note = d->findChild<QLabel*>("noteConversion");
  auto* devise = d->findChild<QComboBox*>("deviseRecue");
  QStringList devises;
  for (int i = 0; i < devise->count(); ++i) devises << devise->itemText(i);
  EXPECT_EQ(devises, (QStringList{"FC", "USD", "FCFA"}));
  // The note depends on the currency received differing from that of the debt: it shows for USD
  // and goes again once FC is chosen.
  devise->setCurrentText("USD");
  EXPECT_TRUE(note->isVisible());
  EXPECT_EQ(note->text(), "Sera converti au taux courant vers FC avant imputation.");
  // The oldest invoice is settled first by default; unticking this reveals the list from which
  // another can be picked.
  d->findChild<QCheckBox*>("plusAncienne")->setChecked(false);
  EXPECT_TRUE(d->findChild<QComboBox*>("factureARegler")->isVisible());
  capturer(d, "credit_encaissement");
  devise->setCurrentText("FC");
  EXPECT_FALSE(note->isVisible());
  // Nothing to take: the sheet stays.
  montant->setText("0");
  d->findChild<QPushButton*>("confirmerEncaissement")->click();
  epuiserEvenements();
  EXPECT_TRUE(d->isVisible());
  d->reject();
  epuiserEvenements();
  EXPECT_DOUBLE_EQ(paye(), 0);
}

TEST_F(EcransCredit, CashEnregistreAussitotEtRecu) {
  vente("F1", 20000, {{"date_operation", "2026-11-02"}});
  vente("F2", 30000, {{"date_operation", "2026-12-02"}});
  fiche(50000);
  auto* e = ouvrir();
  // The newer invoice chosen first; 10 USD at 2300 lower it by 23000 FC and are kept as 10 USD.
  QDialog* d = feuille(e);
  d->findChild<QCheckBox*>("plusAncienne")->setChecked(false);
  auto* cible = d->findChild<QComboBox*>("factureARegler");
  // Selects by the invoice number stored with the entry, so the wording shown in the list does not
  // matter.
  cible->setCurrentIndex(cible->findData("F2"));
  encaisser(e, "10", "USD", "Cash");
  ASSERT_TRUE(attendreQue([] { return fenetreVisible("paiementEnregistre") != nullptr; }));
  auto* boite = static_cast<QMessageBox*>(fenetreVisible("paiementEnregistre"));
  EXPECT_EQ(boite->text(), QString("Affecté : ") + montants::formatMontant(10, "USD") + " (" +
                               montants::formatMontant(23000, "FC") + ")");
  // The journal line keeps what was handed over, 10 USD, while the message above also gives its
  // value in FC.
  const Row ligne = DatabaseService::instance().rawQuery("SELECT * FROM journaliers").first();
  EXPECT_EQ(ligne["facture"], "F2");
  EXPECT_DOUBLE_EQ(ligne["montant"].toDouble(), 10);
  EXPECT_EQ(ligne["devise"], "USD");
  ASSERT_EQ(e->lignes().size(), 2);  // reloaded
  // F1, being older, stays first, and F2 is left with 30000 - 23000 = 7000 FC.
  EXPECT_DOUBLE_EQ(e->lignes()[1]["reste"].toDouble(), 7000);

  // More than owed: the surplus is shown, and the receipt says all is settled.
  boite->findChild<QPushButton*>("fermer")->click();
  // 20000 on F1 and 7000 on F2 are still due, so of the 50000 FC received 27000 are used and 23000
  // are left over.
  encaisser(e, "50000", "FC", "Banque");
  ASSERT_TRUE(attendreQue([] { return fenetreVisible("paiementEnregistre") != nullptr; }));
  boite = static_cast<QMessageBox*>(fenetreVisible("paiementEnregistre"));
  EXPECT_TRUE(boite->text().endsWith(QString("Non affecté (dette soldée) : ") +
                                     montants::formatMontant(23000, "FC")));
  ASSERT_TRUE(cliquer("paiementEnregistre", "recu"));
  ASSERT_TRUE(attendreQue([] { return fenetreVisible("dialogueRecuGenere") != nullptr; }));
  const QString recu = texte(e->dernierRecu());
  EXPECT_TRUE(recu.contains("RECUDEPAIEMENTDEDETTE"));
  EXPECT_TRUE(recu.contains(sansBlancs("Aucune (dette soldee).")));
  EXPECT_TRUE(recu.contains(sansBlancs("Mode : Banque")));
  // The receipt shows the 27000 FC that reduced the debt.
  EXPECT_TRUE(recu.contains(sansBlancs(montants::formatFr(27000, 2) + " FC")));
  capturerPdf(e->dernierRecu(), "credit_recu_dette");
  ASSERT_TRUE(cliquer("dialogueRecuGenere", "optionImprimer"));
  ASSERT_TRUE(attendreQue([this] { return spool->dialogues.size() == 1; }));
  EXPECT_EQ(spool->dialogues[0].nomTache, "recu_dette");
  // No roll was chosen in this case, so the receipt takes the default width for credit documents.
  EXPECT_NEAR(spool->dialogues[0].format.largeur, kRouleauDefautCredit, 1e-6);
  ASSERT_TRUE(attendreQue([e] { return e->findChild<QPushButton*>("imprimerRecu")->isVisible(); }));
  EXPECT_TRUE(QFileInfo(e->dernierFichierRecu()).fileName().startsWith("recu_dette_"));
}

// Dollars on a franc debt: the debt falls by their value, the drawer holds dollars.
TEST_F(EcransCredit, DetteEnFrancsPayeeEnDollars) {
  PreferencesStore::instance().setString("taux", "2800");
  vente("F1", 28000);
  fiche(28000);
  auto* e = ouvrir();
  // 10 USD at 2800 are worth exactly 28000 FC, so the invoice leaves the list without any surplus.
  encaisser(e, "10", "USD", "Cash");
  ASSERT_TRUE(attendreQue([] { return fenetreVisible("paiementEnregistre") != nullptr; }));
  EXPECT_TRUE(e->lignes().isEmpty());
  const Rows lignes = DatabaseService::instance().rawQuery("SELECT montant, devise FROM journaliers");
  ASSERT_EQ(lignes.size(), 1);
  EXPECT_DOUBLE_EQ(lignes[0]["montant"].toDouble(), 10);
  EXPECT_EQ(lignes[0]["devise"], "USD");
  // The home page's cash total must follow the journal line: dollars alone, with no franc amount
  // made from the conversion.
  const DashboardStats accueil = DashboardStatsService::calculerLocal(
      *attendre(DatabaseService::instance().database()), "M1", "S1", "QUINCAILLERIE", "oui", "oui", "FC",
      horloge::maintenant().date().toString("yyyy-MM-dd"));
  EXPECT_EQ(accueil.totaux_tresorerie, "USD: " + montants::formatFr(10));
  ASSERT_TRUE(cliquer("paiementEnregistre", "recu"));
  ASSERT_TRUE(attendreQue([] { return fenetreVisible("dialogueRecuGenere") != nullptr; }));
  EXPECT_TRUE(texte(e->dernierRecu())
                  .contains(sansBlancs("Paye aujourd'hui : " + montants::formatFr(10, 2) + " USD")));
}

TEST_F(EcransCredit, PaiementMobileConfirmeOuNon) {
  vente("F1", 50000);
  fiche(50000);
  auto* e = ouvrir();
  // The same screen goes through a refusal and then an acceptance, which shows that a refused
  // attempt neither lowers the debt nor prevents another.
  for (const char* issue : {"refuse", "accepte"}) {
    encaisser(e, "10", "USD", "MPESA");
    ASSERT_TRUE(attendreQue([this] { return nav->courant()->objectName() == "PaiementMobileScreen"; }));
    auto* mobile = static_cast<PaiementMobileScreen*>(nav->courant());
    // The gateway's answer is prepared before the payment is confirmed, so that the confirmation
    // cannot run ahead of it.
    scenarioPaiementSms(serveurEssai(), issue, 1);
    mobile->_confirmerPaiement();
    // After a refusal the mobile page stays open in its failure phase and the test goes back
    // itself. After an acceptance the credit screen returns on its own and shows the confirmation.
    if (QString(issue) == "refuse") {
      ASSERT_TRUE(attendreQue([mobile] { return mobile->phase() == "echec"; }));
      EXPECT_DOUBLE_EQ(paye(), 0);
      nav->back();
      continue;
    }
    ASSERT_TRUE(attendreQue([this, e] { return nav->courant() == e; }));
    ASSERT_TRUE(attendreQue([] { return fenetreVisible("paiementEnregistre") != nullptr; }));
  }
  // The gateway took 10 USD, kept as such; the debt fell by 23000 FC.
  const QJsonObject demande =
      QJsonDocument::fromJson(
          serveurEssai().requetesRecues(passerelleMobileMoney::kCheminPaiement).last().corps)
          .object();
  EXPECT_DOUBLE_EQ(demande.value("Amount").toDouble(), 10);
  EXPECT_EQ(demande.value("CurrencyCode").toString(), "USD");
  EXPECT_DOUBLE_EQ(paye(), 10);
  const Row ligne =
      DatabaseService::instance().rawQuery("SELECT mode_paiement, devise FROM journaliers").first();
  EXPECT_EQ(ligne["mode_paiement"], "MPESA");
  EXPECT_EQ(ligne["devise"], "USD");
  // 50000 - 10 × 2300 = 27000: only the accepted attempt counts.
  EXPECT_DOUBLE_EQ(e->lignes()[0]["reste"].toDouble(), 27000);
}

TEST_F(EcransCredit, EchecsGardesEtReessayes) {
  // Online: a failed load shows its error, then its retry loads.
  PreferencesStore::instance().setString("internet_only", "oui");
  // Both server tables are filled: the invoice to list, and the client's card with the same
  // remaining debt of 1000, so no extra line appears.
  serveurEssai().avecBase([](ConnexionSqlite& b) {
    b.execute(
        "INSERT INTO ventes_essai (idm, facture, client, tot_pv, devise, status, date_operation) VALUES "
        "('M1', 'F1', 'Kabila', 1000, 'FC', '5', '2026-12-01')");
    b.execute(
        "INSERT INTO clients_essai (idm, client, montant, montant_restant) VALUES ('M1', 'Kabila', 1000, "
        "1000)");
  });
  serveurEssai().setComportement(CreditService::kCheminCredit, {0, 500, "panne"});
  auto* e = ouvrir();
  EXPECT_TRUE(e->findChild<QFrame*>("bandeauErreur")->isVisible());
  EXPECT_NE(e->findChild<QStackedWidget*>()->currentIndex(), 0);  // no endless spinner
  capturer(e, "credit_factures_erreur");
  // The fault has to be lifted before the button is pressed, or the retry would meet the same
  // error.
  serveurEssai().effacerComportements();
  e->findChild<QPushButton*>("reessayer")->click();
  ASSERT_TRUE(attendreQue([e] { return !e->chargement() && e->lignes().size() == 1; }));
  EXPECT_FALSE(e->findChild<QFrame*>("bandeauErreur")->isVisible());

  // A payment that fails keeps its reference; the retry records it once.
  serveurEssai().setComportement(CreditService::kCheminCredit, {0, 500, "panne", "text/plain", 1});
  encaisser(e, "400", "FC", "Cash");
  // Waits for both signs together: the payment is still held by the screen, and its error has been
  // set.
  ASSERT_TRUE(attendreQue([e] { return e->enAttente().has_value() && !e->erreur().isEmpty(); }));
  EXPECT_TRUE(e->findChild<QLabel*>("texteErreur")->text().contains("Paiement non enregistré"));
  EXPECT_EQ(fenetreVisible("paiementEnregistre"), nullptr);
  // Read before the retry, because the pending payment is emptied once it succeeds.
  const QString reference = e->enAttente()->reference;
  e->findChild<QPushButton*>("reessayer")->click();
  ASSERT_TRUE(attendreQue([] { return fenetreVisible("paiementEnregistre") != nullptr; }));
  EXPECT_FALSE(e->enAttente().has_value());
  QStringList refs;
  // Collects the reference of every payment request, failed one included. Finding the same one
  // twice is what lets the server recognise a repeat.
  for (const auto& r : serveurEssai().requetesRecues(CreditService::kCheminCredit))
    if (r.champs.contains({"action", "payer"}))
      for (const auto& c : r.champs)
        if (c.first == "ref") refs << c.second;
  EXPECT_EQ(refs, (QStringList{reference, reference}));
  // The sum is 400 and not 800: two requests were sent but one payment is stored.
  serveurEssai().avecBase([](ConnexionSqlite& b) {
    EXPECT_DOUBLE_EQ(b.rawQuery("SELECT SUM(json_extract(donnees, '$.montant')) AS s FROM auto_sync_lignes "
                                "WHERE tbl = 'journaliers'")
                         .first()["s"]
                         .toDouble(),
                     400);
  });

  // Local: a cash payment the database refuses shows its error too.
  PreferencesStore::instance().setString("internet_only", "non");
  // The local database has none of the server's rows, so this part needs its own invoice and card.
  vente("F9", 100);
  fiche(100);
  auto* local = ouvrir();
  // Makes any insert into the journal fail with a recognisable message, which must reach the
  // screen's error text.
  semis(DatabaseService::instance())
      .execute(
          "CREATE TRIGGER panne BEFORE INSERT ON journaliers BEGIN SELECT RAISE(ABORT, 'disque plein'); END");
  encaisser(local, "50", "FC", "Cash");
  ASSERT_TRUE(attendreQue([local] { return local->enAttente().has_value() && !local->erreur().isEmpty(); }));
  EXPECT_TRUE(local->erreur().contains("disque plein"));
  // With the trigger gone, the same button as online records the payment that was kept waiting.
  semis(DatabaseService::instance()).execute("DROP TRIGGER panne");
  local->findChild<QPushButton*>("reessayer")->click();
  ASSERT_TRUE(attendreQue([local] {
    return !local->enAttente().has_value() && fenetreVisible("paiementEnregistre") != nullptr;
  }));
  // Only the local payment is counted here; the 400 FC taken online went to the server's table.
  EXPECT_DOUBLE_EQ(paye(), 50);
}

TEST_F(EcransCredit, DetailSoldeeAnnuleesEtHorsFacture) {
  // The article lines that count come to 2.5 × 400 + 3 × 100 = 1300 FC. The cancelled line of 99
  // must stay out of the total and have no card.
  vente("F1", 1000, {{"produit", "Ciment gris"}, {"qte", 2.5}, {"pv", 400}, {"remise", 0}});
  vente("F1", 300, {{"produit", "Clous"}, {"qte", 3}, {"pv", 100}});
  vente("F1", 99, {{"produit", "Annulée"}, {"status", "1"}});
  paiement("F1", 0.1, {{"devise", "USD"}, {"date_operation", "2026-12-05T14:30:00"}});  // 230 FC
  paiement("F1", 500, {{"status", "1"}, {"devise", "fc"}});
  paiement("", 0.004);  // rounded to 0 by the service
  // What remains due: 1300 - 230 = 1070 FC. The cancelled 500 lowers nothing.
  fiche(1070);
  auto* e = detail("F1");
  EXPECT_FALSE(e->soldee());
  EXPECT_EQ(e->findChildren<QWidget*>("carteArticle").size(), 2);
  EXPECT_EQ(e->findChildren<QToolButton*>("retirerArticle").size(), 2);
  // One payment is counted, yet the cancelled one is still displayed, struck through.
  EXPECT_EQ(e->findChild<QLabel*>("nombreVersements")->text(), "1 versement(s)");
  EXPECT_EQ(e->findChildren<QWidget*>("paiementAnnule").size(), 1);
  EXPECT_TRUE(
      e->findChild<QWidget*>("paiementAnnule")->findChild<QLabel*>("montantPaiement")->font().strikeOut());
  EXPECT_EQ(e->findChildren<QLabel*>("conversionPaiement").size(), 1);  // not the lower-case "fc" line
  EXPECT_EQ(e->findChild<QLabel*>("totalEncaisse")->text(), montants::formatFr(230, 2) + " FC");
  EXPECT_EQ(e->findChild<QLabel*>("noteHorsFacture"), nullptr);
  EXPECT_TRUE(texteLabels(e).contains("05/12/2026 à 14:30 · Cash · par Awa"));
  EXPECT_TRUE(texteLabels(e).contains(QString("2,5 × ") + montants::formatFr(400, 2)));
  capturer(e, "credit_facture_detail");

  // The two layouts treat cancelled payments differently: the roll only states how many there are,
  // while A4 lists them with their amount and a mention.
  const QString roule = texte(pdfFactureCredit(e->document(), true));
  const QString a4 = texte(pdfFactureCredit(e->document(), false));
  EXPECT_TRUE(roule.contains(sansBlancs("1 paiement(s) annulé(s), non comptés.")));
  EXPECT_TRUE(roule.contains(sansBlancs("soit " + montants::formatFr(230, 2) + " FC")));
  EXPECT_FALSE(roule.contains(sansBlancs(montants::formatFr(500, 2))));
  EXPECT_TRUE(a4.contains(sansBlancs(montants::formatFr(500, 2) + " fc")));
  EXPECT_TRUE(a4.contains("Annulé"));
  EXPECT_TRUE(a4.contains(sansBlancs("1 paiement(s) annulé(s) : affiché(s) pour mémoire")));
  EXPECT_FALSE(roule.contains("Detteantérieure"));
  // The threshold itself, on both layouts: a whole cent, halves rounded up.
  for (const auto& [hors, note] : {std::pair{0.004, false}, std::pair{0.005, true}, std::pair{0.01, true}}) {
    // Works on a copy in which only the off-invoice amount changes. 0.004 rounds to 0 and prints
    // no note; 0.005 rounds up to 0.01 and prints one.
    FactureCreditDoc d = e->document();
    d.horsFacture = hors;
    EXPECT_EQ(texte(pdfFactureCredit(d, true)).contains("Detteantérieure"), note) << hors;
    EXPECT_EQ(texte(pdfFactureCredit(d, false)).contains("Ceclientaparailleurs"), note) << hors;
  }
  capturerPdf(pdfFactureCredit(e->document(), true), "credit_facture_rouleau");
  capturerPdf(pdfFactureCredit(e->document(), false), "credit_facture_a4");

  // 0.01 off-invoice shows the note; settled, the badge and a green zero; no date line.
  paiement("", 0.006);
  // Clears the 1070 FC still due on F1. The two payments without an invoice now add up to 0.004 +
  // 0.006 = 0.01, just enough for the note.
  paiement("F1", 1070);
  {
    const proprietaires::PorteeEssai essai;
    // The payments above were inserted directly, so the card has to be brought to zero by hand to
    // agree with them.
    DatabaseService::instance().execute("UPDATE clients SET montant_restant = 0");
  }
  nav->back();
  // Opened again without administrator rights: a note takes the place of the buttons for removing
  // articles.
  e = detail("F1", false);
  EXPECT_TRUE(e->soldee());
  EXPECT_NE(e->findChild<QWidget*>("badgeSoldee"), nullptr);
  EXPECT_EQ(e->findChild<QLabel*>("resteFacture")->text(),
            "Reste : " + montants::formatFr(0, 2) + "\u00a0FC");
  EXPECT_EQ(e->findChild<QLabel*>("resteFacture")->property("role").toString(), "succes");
  EXPECT_EQ(e->findChild<QLabel*>("totalFacture")->text(),
            "Total : " + montants::formatFr(1300, 2) + "\u00a0FC");
  EXPECT_NE(e->findChild<QLabel*>("noteHorsFacture"), nullptr);
  EXPECT_NE(e->findChild<QLabel*>("noteAdministrateur"), nullptr);
  EXPECT_TRUE(e->findChildren<QToolButton*>("retirerArticle").isEmpty());
  const QString roule2 = texte(pdfFactureCredit(e->document(), true));
  EXPECT_TRUE(roule2.contains(sansBlancs("Dette antérieure : " + montants::formatFr(0.01, 2) + " FC")));
  EXPECT_FALSE(roule2.contains("Datefacture"));
  EXPECT_TRUE(texte(pdfFactureCredit(e->document(), false)).contains("Cemontantnefigurepasdansletableau"));
  capturer(e, "credit_facture_soldee");
}

TEST_F(EcransCredit, RetourArticleDepuisLeDetail) {
  vente("F1", 1000, {{"produit", "Ciment"}, {"qte", 2}});
  vente("F1", 500, {{"produit", "Sable"}, {"qte", 1}});
  fiche(1500);
  auto* e = detail("F1");
  // The first card is that of Ciment, the first article inserted, as the text of the confirmation
  // then verifies.
  e->findChildren<QToolButton*>("retirerArticle").first()->click();
  ASSERT_TRUE(attendreQue([] { return fenetreVisible("confirmerRetrait") != nullptr; }));
  EXPECT_TRUE(static_cast<QMessageBox*>(fenetreVisible("confirmerRetrait"))
                  ->text()
                  .startsWith("Retirer « Ciment » (qté 2.0)"));
  ASSERT_TRUE(cliquer("confirmerRetrait", "confirmer"));
  // The reload rebuilds the cards, so the wait covers both the end of loading and the number of
  // cards left.
  ASSERT_TRUE(
      attendreQue([e] { return !e->chargement() && e->findChildren<QWidget*>("carteArticle").size() == 1; }));
  // Taking back the 1000 FC article lowers the client's card as well: 1500 - 1000 = 500.
  EXPECT_EQ(
      DatabaseService::instance().rawQuery("SELECT montant_restant FROM clients").first()["montant_restant"],
      500);
}

// 10 000 FC paid on a 29 795 FC credit invoice, then its 24 000 FC of hammers taken back: 4 205 FC are
// owed back to the client, on the invoice's screen, on both of its documents and on the client's card.
TEST_F(EcransCredit, UnRetourPartielDitCeQuIlFautRembourser) {
  // This case makes its sale through the counter instead of seeding it, and so sets further
  // preferences first.
  reglerPreferences({"id=U1", "devise=FC", "secteur=VENTE EN GROS ET DETAIL", "credit_backfill_v1=M1",
                     "journaliers_date_fix_v1=1"});
  const QString facture = vendreAuComptoir("Kabila", {{"Marteaux", 24000}, {"Clous", 5795}}, "FC", "10000");
  ASSERT_FALSE(facture.isEmpty());
  auto* e = detail(facture);
  QToolButton* retirer = nullptr;
  // Finds the card by the article's name instead of its position, so the case does not depend on
  // the order of the lines.
  for (QWidget* c : e->findChildren<QWidget*>("carteArticle"))
    for (QLabel* l : c->findChildren<QLabel*>())
      if (l->text().contains("Marteaux")) retirer = c->findChild<QToolButton*>("retirerArticle");
  ASSERT_TRUE(retirer);
  retirer->click();
  ASSERT_TRUE(attendreQue([] { return fenetreVisible("confirmerRetrait") != nullptr; }));
  ASSERT_TRUE(cliquer("confirmerRetrait", "confirmer"));
  ASSERT_TRUE(
      attendreQue([e] { return !e->chargement() && e->findChildren<QWidget*>("carteArticle").size() == 1; }));
  // A missing label becomes "(absent)", so the comparison fails with a readable value instead of
  // using a null pointer.
  const auto texteDe = [e](const char* nom) {
    auto* l = e->findChild<QLabel*>(nom);
    return l ? l->text() : QString("(absent)");
  };
  EXPECT_EQ(texteDe("totalFacture"), "Total : " + montants::formatMontant(5795, "FC"));
  EXPECT_EQ(texteDe("payeFacture"), "Payé : " + montants::formatMontant(10000, "FC"));
  EXPECT_EQ(texteDe("aRendreFacture"), "À rembourser au client : " + montants::formatMontant(4205, "FC"));
  // The text of a document reads its labels and amounts in its own order.
  const QString rendu = sansBlancs(montants::formatMontant(4205, "FC"));
  const QString rouleau = texte(pdfFactureCredit(e->document(), true));
  EXPECT_TRUE(rouleau.contains(sansBlancs("À REMBOURSER")) && rouleau.contains(rendu))
      << rouleau.toStdString();
  // The total from before the return, 24000 + 5795 = 29795, must no longer be printed.
  EXPECT_FALSE(rouleau.contains(sansBlancs(montants::formatMontant(29795, "FC")))) << rouleau.toStdString();
  const QString a4 = texte(pdfFactureCredit(e->document(), false));
  EXPECT_TRUE(a4.contains(sansBlancs("À rembourser au client")) && a4.contains(rendu)) << a4.toStdString();

  auto* g = new GestionClients;
  nav->push(g);
  // The client list loads and then reads credit figures separately; the card is complete only when
  // both have ended.
  ASSERT_TRUE(attendreQue([g] { return !g->chargement() && !g->creditEnLecture(); }));
  epuiserEvenements();
  auto* carte = g->findChild<QWidget*>("carteClient");
  ASSERT_TRUE(carte);
  auto* rendre = carte->findChild<QLabel*>("chiffreARendre");
  ASSERT_TRUE(rendre);
  EXPECT_EQ(rendre->text(), montants::formatMontant(4205, "FC"));
  // The balance stops at zero and does not go negative: the 4205 FC owed to the client have their
  // own figure.
  EXPECT_EQ(carte->findChild<QLabel*>("chiffreSolde")->text(), montants::formatMontant(0, "FC"));
}

TEST_F(EcransCredit, DocumentsLargeurHauteurEtImpression) {
  // Height fits the content; width follows the receipt roll chosen.
  FactureCreditDoc doc;
  doc.facture = "F1";
  doc.client = "Ngalula Mbuyi";
  QSizeF court, long_;
  // The third argument receives the page size. This first document, with no article, is the
  // reference for the comparisons below.
  pdfFactureCredit(doc, true, &court);
  for (int i = 0; i < 12; ++i)
    doc.articles << Row{{"produit", "Article"}, {"qte", 1}, {"pv", 10}, {"tot_pv", 10}};
  pdfFactureCredit(doc, true, &long_);
  EXPECT_NEAR(court.width(), std::round(kRouleauDefautCredit), 1);
  // Each of the twelve articles must add more than 10 points on average, which rules out a page of
  // fixed height.
  EXPECT_GT(long_.height(), court.height() + 12 * 10);
  LargeurTicket::choisir(LargeurTicket::de(80));
  QSizeF large;
  pdfFactureCredit(doc, true, &large);
  EXPECT_NEAR(large.width(), std::round(LargeurTicket::largeurPdfOu(kRouleauDefautCredit)), 1);
  EXPECT_GT(large.width(), court.width() + 20);
  // Goes back to no chosen roll, so the printing checks further down start from the default.
  LargeurTicket::choisir(std::nullopt);
  QSizeF a4;
  pdfFactureCredit(doc, false, &a4);
  // A4 is 210 mm wide, which is 595 points at 72 to the inch.
  EXPECT_NEAR(a4.width(), 595, 1);
  // An invoice with no article, on A4.
  doc.articles.clear();
  EXPECT_TRUE(texte(pdfFactureCredit(doc, false)).contains("Aucunarticle"));
  EXPECT_TRUE(texte(pdfFactureCredit(doc, false))
                  .contains(sansBlancs("Aucun paiement enregistré pour cette facture.")));
  EXPECT_TRUE(texte(pdfFactureCredit(doc, true)).contains(sansBlancs("Aucun paiement enregistré.")));

  // "Imprimer" reaches the printer of its usage.
  ImprimantesChoisies::choisirRecu("R-58mm");
  // Two different printers, so that a job sent to the wrong one is noticed.
  ImprimantesChoisies::choisirDocument("Bureau");
  vente("F1", 1000);
  fiche(1000);
  auto* e = detail("F1");
  // The roll is printed first and A4 second, the order in which the jobs are read below.
  for (bool thermique : {true, false}) {
    e->findChild<QToolButton*>("menuImprimer")
        ->menu()
        ->findChild<QAction*>(thermique ? "exporterThermique" : "exporterA4")
        ->trigger();
    ASSERT_TRUE(cliquer("dialogueExportFacture", "optionImprimer"));
  }
  ASSERT_TRUE(attendreQue([this] { return spool->travaux().size() == 2; }));
  EXPECT_EQ(spool->travaux()[0].value("imprimante").toString(), "R-58mm");
  EXPECT_EQ(spool->travaux()[1].value("imprimante").toString(), "Bureau");
  EXPECT_TRUE(QFileInfo(e->dernierExport()).fileName().startsWith("facture_credit_a4_"));
  // Saved in the documents' folder, then shown.
  e->findChild<QToolButton*>("menuImprimer")->menu()->findChild<QAction*>("exporterA4")->trigger();
  ASSERT_TRUE(cliquer("dialogueExportFacture", "optionSauvegarder"));
  ASSERT_TRUE(attendreQue([this] { return nav->courant()->objectName() == "LirePDF"; }));
  // A single A4 file is in the folder although A4 was exported twice: the copy made for printing
  // was not saved there.
  EXPECT_EQ(QDir(documents.path() + "/Quovane").entryList({"facture_credit_a4_*.pdf"}).size(), 1);
}

}  // namespace creditEcransTest
