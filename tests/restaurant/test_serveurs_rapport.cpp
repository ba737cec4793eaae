/*
 * Tests the waiters screen and the sales-by-waiter report through their real widgets, from local
 * data and from the test server. A first fixture starts the application on a fixed date, registers
 * stub pages that record how they are opened, and sets up a navigator. A second one adds sales
 * lines and helpers that open the report sheet, pick dates and generate. Loading is asynchronous,
 * so a test opens a screen, waits for its data, acts, then waits again before checking. The PDF
 * tests build documents directly, then go through the sheet's export and save buttons.
 */
#include <QApplication>
#include <QCalendarWidget>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QToolButton>
#include <tuple>

#include "bureau_restaurant_fixture.h"
#include "core/autorisations.h"
#include "core/chemins.h"
#include "core/connexion_sqlite.h"
#include "core/database_service.h"
#include "core/executor.h"
#include "core/horloge.h"
#include "core/montants.h"
#include "core/preferences_store.h"
#include "core/taches.h"
#include "secteurs/restaurant/raccordement_restaurant.h"
#include "secteurs/restaurant/rapport_ventes_serveur.h"
#include "secteurs/restaurant/serveurs_screen.h"
#include "serveur_essai/endpoint_restaurant.h"
#include "serveur_essai/serveur_essai.h"
#include "support/ecran_essai.h"
#include "support/fixtures.h"
#include "support/page_pdf.h"
#include "support/semis_essai.h"
#include "support/serveur_essai_fixture.h"
#include "ui/barre_message.h"
#include "ui/navigateur.h"
#include "ui/theme.h"

namespace testServeursRapport {

namespace {

// Includes the dialogs open over the window in the picture, and takes it in both themes.
void capturer(QWidget* fenetre, const QString& nom) {
  capturerImageDeuxThemes([fenetre] { return imageAvec(fenetre, dialoguesOuverts(fenetre)); },
                          QStringLiteral("restaurant_") + nom, 150);
}

// Returns the text of all pages joined by line breaks, so a check does not depend on which page
// holds a word. The page count is written only when the caller passes a pointer.
QString textePdfCapture(const QByteArray& pdf, const QString& capture, int* pages = nullptr) {
  const PdfLu lu(pdf);
  if (pages) *pages = lu.pages();
  capturerPagePdf(pdf, "restaurant_" + capture, QSize(1190, 1684));
  return lu.toutLeTexte(QStringLiteral("\n"));
}

class ServeursEtRapport : public EcranRestaurantEssai {
 protected:
  void SetUp() override {
    TestServeurEssai::SetUp();
    demarrer(QDateTime(QDate(2025, 3, 15), QTime(10, 0, 0)));
    reglerPreferences(
        {"idm=M1", "idsuc=S1", "role=Admin", "nom=Awa", "nomsuccursale=Gombe", "secteur=RESTAURANT"});
    raccorderRestaurant({});
    // Stub pages: each opening is recorded with its arguments in `ouvertes`, and an empty widget
    // takes the page's place. `nom` is copied as a pointer, which stays valid because it points to
    // a string literal.
    for (const char* nom : {"Dashboard", "SyncStatsScreen", "LirePDF"})
      Pages::enregistrer(nom, [this, nom](const QVariantMap& a) {
        ouvertes << QPair<QString, QVariantMap>{QLatin1String(nom), a};
        auto* w = new QWidget;
        w->setObjectName(QLatin1String(nom));
        return w;
      });
    nav = new Navigateur;
    nav->resize(1100, 720);
    // An empty first page, so that the screens under test are pushed on top of something and
    // `courant()` has a widget to give to the report.
    nav->push(new QWidget);
    nav->show();
  }
  // Dialogs are closed and pending events drained before the parent fixture is torn down, so that
  // no late event runs on what it releases. The permission handlers are reset here too, since one
  // test replaces them.
  void TearDown() override {
    fermerDialogues();
    epuiserEvenements();
    Autorisations::setPlateforme({});
    EcranRestaurantEssai::TearDown();
  }
  // Inserts directly into the table, past the screen's duplicate check, which lets a test prepare
  // names the screen would refuse. Status "0" is a living waiter, "1" a deleted one. Returns the
  // id of the new row.
  qint64 serveur(const QString& nom, const QString& suc = "S1", const QString& status = "0") {
    return db->insert("serveurs", Row{{"nom", nom}, {"idm", "M1"}, {"id_suc", suc}, {"status", status}});
  }
  // Gives null if the page pushed is not a ServeursScreen. The list may still be loading on
  // return, so callers wait for the expected number of waiters.
  ServeursScreen* ouvrirServeurs() {
    auto* e = qobject_cast<ServeursScreen*>(nav->push(QStringLiteral("ServeursScreen")));
    epuiserEvenements();
    return e;
  }
  QList<QPair<QString, QVariantMap>> ouvertes;
};

// ---- waiters ----

TEST_F(ServeursEtRapport, ServeursAjoutEtDoublons) {
  serveur("Marc");
  serveur("Parti", "S1", "1");
  serveur("Lointain", "S2");
  auto* e = ouvrirServeurs();
  // Only Marc is listed: Parti is deleted and Lointain belongs to S2. Both still count in the
  // duplicate check below.
  ASSERT_TRUE(attendreQue([e] { return e->serveurs().size() == 1; }));
  EXPECT_EQ(e->findChild<QLabel*>("succursaleServeurs")->text(), " Gombe");
  struct Cas {
    QString nom;
    bool refuse;
  };
  // Every stored name counts, deleted ones and other branches' included; the case tells names apart.
  for (const Cas& c : {Cas{"Parti", true}, Cas{"Lointain", true}, Cas{"Marc", true}, Cas{"marc", false}}) {
    // Overwrites the last message before each try. Without it "marc", which is accepted, would
    // still find the refusal left by "Marc" and the check would fail.
    BarreMessage::montrer(e, "-", 10);
    attendre(e->_addServeur(c.nom));
    EXPECT_EQ(BarreMessage::dernier() == "Serveur déjà existant", c.refuse) << c.nom.toStdString();
  }
  // The refused add neither inserted a second row nor touched the deleted one's place: there is
  // still one "Parti".
  EXPECT_EQ(
      db->rawQuery("SELECT COUNT(*) AS n FROM serveurs WHERE nom = 'Parti'").value(0).value("n").toInt(), 1);
  // Marc and the accepted "marc".
  ASSERT_EQ(e->serveurs().size(), 2);

  // Through the dialog, the name as typed.
  e->_showAddServeurDialog();
  QDialog* d = attendreFenetre("ajouterServeurDialogue");
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(d->windowTitle(), "Ajouter ");
  d->findChild<QLineEdit*>("nomServeur")->setText(" Awa ");
  d->findChild<QPushButton*>("confirmerServeur")->click();
  ASSERT_TRUE(attendreQue([e] { return e->serveurs().size() == 3; }));
  // The query looks for the name with its blanks, since the dialog does not trim what was typed.
  const Row awa = db->rawQuery("SELECT * FROM serveurs WHERE nom = ' Awa '").value(0);
  EXPECT_EQ(awa.value("status").toString(), "0");
  EXPECT_EQ(awa.value("etat").toString(), "no");
  EXPECT_EQ(awa.value("id_suc").toString(), "S1");
}

TEST_F(ServeursEtRapport, ServeursRenommageSuppressionEtRecherche) {
  serveur("Marc");
  const qint64 awa = serveur("Awa");
  auto* e = ouvrirServeurs();
  ASSERT_TRUE(attendreQue([e] { return e->serveurs().size() == 2; }));
  capturer(nav, "serveurs");
  auto* recherche = e->findChild<QLineEdit*>("rechercheServeurs");
  // The search ignores case: "AR" finds "Marc" but not "Awa".
  recherche->setText("AR");
  ASSERT_EQ(e->serveursAffiches().size(), 1);
  EXPECT_EQ(e->serveursAffiches()[0].value("nom").toString(), "Marc");

  // A rename to a used name is accepted; after it the list shows everyone despite the search.
  e->findChild<QPushButton*>("serveur_0")->click();
  QDialog* m = attendreFenetre("modifierServeurDialogue");
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(m->findChild<QLineEdit*>("nomServeur")->text(), "Marc");
  m->findChild<QLineEdit*>("nomServeur")->setText("Awa");
  m->findChild<QPushButton*>("confirmerServeur")->click();
  // The write is awaited in the database first, then the refreshed list on the screen, as the two
  // do not finish together. Two rows named "Awa" prove that the rename skips the duplicate check
  // applied to an add.
  ASSERT_TRUE(attendreQue([this] {
    return db->rawQuery("SELECT COUNT(*) AS n FROM serveurs WHERE nom = 'Awa'").value(0).value("n") == 2;
  }));
  attendreQue([e] { return e->serveursAffiches().size() == 2; });
  EXPECT_EQ(e->serveursAffiches().size(), 2);
  // The field still reads "AR", which neither "Awa" contains, while both rows are shown: the
  // reload does not apply the search again.
  EXPECT_EQ(recherche->text(), "AR");

  // Deleted: the row stays, marked, and leaves the list.
  db->rawUpdate("UPDATE serveurs SET etat = 'ok'");
  e->_showDeleteConfirmationDialog(QString::number(awa));
  QDialog* s = attendreFenetre("supprimerServeurDialogue");
  ASSERT_NE(s, nullptr);
  s->findChild<QPushButton*>("confirmerServeur")->click();
  ASSERT_TRUE(attendreQue([e] { return e->serveurs().size() == 1; }));
  const Row r = db->rawQuery("SELECT status, etat FROM serveurs WHERE id = ?", {awa}).value(0);
  EXPECT_EQ(r.value("status").toString(), "1");
  // `etat` was set to 'ok' on every row just before the deletion, so this "no" can only come from
  // the deletion itself.
  EXPECT_EQ(r.value("etat").toString(), "no");

  // The menu leads to the synchronisation screen's tabs.
  ASSERT_EQ(e->menu()->actions().size(), 2);
  e->menu()->actions()[0]->trigger();
  // `value(0)` yields an empty pair when no page was opened, so the comparison fails instead of
  // reading past the end of the list.
  EXPECT_EQ(ouvertes.value(0), (QPair<QString, QVariantMap>{"SyncStatsScreen", {{"initialTab", 1}}}));
}

// ---- sales-by-waiter report ----

class RapportServeur : public ServeursEtRapport {
 protected:
  void SetUp() override {
    ServeursEtRapport::SetUp();
    reglerPreferences({"devise=FC", "entreprise=", "adresse=", "telephone=0990000000"});
  }
  // `tot_pv` is stored as plain quantity times price, without `remise` or `qte_vente`. Awa's first
  // line therefore holds 50 there while the report must find 9, which shows that the amount is
  // worked out again. `qteVente` left out is stored as null.
  void vente(const QString& serveur, const QString& date, double qte, double pv,
             const QVariant& devise = "FC", const QString& status = "0", double remise = 0,
             const QVariant& qteVente = {}) {
    semis(db).insert("ventes", Row{{"produit", "Plat " + date},
                                   {"qte", qte},
                                   {"qte_vente", qteVente},
                                   {"pv", pv},
                                   {"remise", remise},
                                   {"tot_pv", qte * pv},
                                   {"devise", devise},
                                   {"serveur", serveur},
                                   {"date_operation", date},
                                   {"status", status},
                                   {"idm", "M1"},
                                   {"id_suc", "S1"}});
  }
  // Paid, credit, open and deleted lines around the period of March.
  void fixture() {
    // With the period running from 1 to 15 March, Marc's counted lines are 2 × 1000 + 500 + 250 =
    // 2750 FC over 3 sales. The lines dated on the two bounds are part of it.
    vente("Marc", "2025-03-15", 2, 1000);
    vente("Marc", "2025-03-10", 1, 500, QVariant());  // no currency: the default one
    vente(" Marc ", "2025-03-01", 1, 250, "  ");      // a waiter and a currency of blanks merge too
    vente("Marc", "2025-03-16", 1, 9999);             // the day after the period
    vente("Marc", "2025-02-28", 1, 9999);
    // Right date and waiter, but a status other than "0": any of these three getting through would
    // add 9999 to Marc's total.
    vente("Marc", "2025-03-12", 1, 9999, "FC", "5");
    vente("Marc", "2025-03-12", 1, 9999, "FC", "3");
    vente("Marc", "2025-03-12", 1, 9999, "FC", "1");
    vente("Awa", "2025-03-14", 10, 5, "USD", "0", 1, 2);  // 2 × 5 − 1
    // A `qte_vente` of 0 counts as not given, so `qte` is used, whereas the 2 of the line above
    // takes precedence over its 10.
    vente("Awa", "2025-03-13", 10, 5, "USD", "0", 1, 0);  // 10 × 5 − 1
    vente("no", "2025-03-13", 1, 77);
    vente("", "2025-03-13", 1, 77);
    vente(QString(), "2025-03-13", 1, 77);
  }
  // `show` is launched as a task and not awaited, so that the test can go on and work with the
  // open sheet. The check is an EXPECT because GoogleTest's ASSERT macros cannot be used in a
  // function that returns a value.
  RapportVentesServeur* ouvrirRapport() {
    lancerTache(RapportVentesServeur::show(nav->courant()), "essai");
    auto* d = qobject_cast<RapportVentesServeur*>(attendreFenetre("RapportVentesServeur"));
    EXPECT_NE(d, nullptr);
    epuiserEvenements();
    return d;
  }
  // Goes through the date picker as a user would, so the rule that keeps the two bounds in order
  // is applied. `champ` is the object name of the button, "du" or "au".
  void choisirJour(RapportVentesServeur* d, const char* champ, const QDate& jour) {
    d->findChild<QPushButton*>(champ)->click();
    QDialog* c = attendreFenetre("selecteurDate");
    ASSERT_NE(c, nullptr);
    c->findChild<QCalendarWidget*>("calendrier")->setSelectedDate(jour);
    c->findChild<QPushButton*>("okDate")->click();
    epuiserEvenements();
  }
  // Returns once loading is over, whether it succeeded or failed, so callers look at the result or
  // at the last message to tell which.
  void generer(RapportVentesServeur* d) {
    d->findChild<QPushButton*>("generer")->click();
    attendreQue([d] { return !d->loading(); });
    epuiserEvenements();
  }
};

TEST_F(RapportServeur, OuvertureEtNomsDesServeurs) {
  for (const char* n : {"zoe", "Zacharie", " Marc ", "Marc", "no", "", "   "}) serveur(n);
  serveur("Autre", "S2");
  serveur("Parti", "S1", "1");
  auto* d = ouvrirRapport();
  ASSERT_TRUE(attendreQue([d] { return !d->nomsServeurs().isEmpty(); }));
  // Seven names of this branch give three: " Marc " and "Marc" merge once trimmed, while "no" and
  // the blank ones are dropped. The other branch's waiter and the deleted one are left out, and
  // the rest is sorted.
  EXPECT_EQ(d->nomsServeurs(), (QStringList{"Marc", "Zacharie", "zoe"}));
  auto* choix = d->findChild<QComboBox*>("serveur");
  // The three names plus the "Tous les serveurs" entry at index 0.
  EXPECT_EQ(choix->count(), 4);
  EXPECT_EQ(choix->itemText(0), "Tous les serveurs");
  // The sheet opens on the first of the month up to today, which the fixture's clock puts at 15
  // March 2025.
  EXPECT_EQ(d->_startDate, QDate(2025, 3, 1));
  EXPECT_EQ(d->_endDate, QDate(2025, 3, 15));
  EXPECT_FALSE(d->generated());
  EXPECT_FALSE(d->findChild<QWidget*>("piedRapport")->isVisible());

  // Each bound pushes the other so that the start never falls after the end.
  choisirJour(d, "du", QDate(2025, 3, 20));
  // 20 March is after the end of 15 March, so the end moves to the 20th. Next, an end of 10
  // February falls before that start and pulls the start back with it.
  EXPECT_EQ(d->_endDate, QDate(2025, 3, 20));
  choisirJour(d, "au", QDate(2025, 2, 10));
  EXPECT_EQ(d->_startDate, QDate(2025, 2, 10));
  EXPECT_EQ(d->findChild<QPushButton*>("du")->text(), "📅  Du\n10/02/2025");
}

TEST_F(RapportServeur, SyntheseEtDetailLocaux) {
  fixture();
  // Only Awa is registered as a waiter. Marc must still appear in the summary, whose names come
  // from the sales lines and not from the waiters table.
  serveur("Awa");
  auto* d = ouvrirRapport();
  ASSERT_TRUE(attendreQue([d] { return d->nomsServeurs() == QStringList{"Awa"}; }));
  generer(d);
  const auto& r = d->resultat();
  ASSERT_EQ(r.synthese.keys(), (QStringList{"Awa", "Marc"}));
  EXPECT_EQ(r.synthese["Marc"].keys(), QStringList{"FC"});
  EXPECT_EQ(r.synthese["Marc"]["FC"].nb, 3);
  // Amounts are compared in hundredths, as whole numbers, to keep floating-point noise out: 2750
  // FC gives 275000.
  EXPECT_EQ(montants::centimes(r.synthese["Marc"]["FC"].total), 275000);
  EXPECT_EQ(montants::centimes(r.synthese["Awa"]["USD"].total), 5800);  // 9 + 49
  EXPECT_EQ(montants::centimes(r.totaux["FC"]), 275000);
  // Waiters are in alphabetical order, so card 0 is Awa's; her two USD sales share one line.
  EXPECT_EQ(d->findChild<QFrame*>("carteServeur_0")->findChildren<QLabel*>().value(1)->text(),
            "2 vente(s) — USD");
  EXPECT_TRUE(d->findChild<QWidget*>("piedRapport")->isVisible());
  EXPECT_FALSE(d->findChild<QLabel*>("compte")->isVisible());
  capturer(nav, "rapport_serveur_synthese");

  // One waiter: exact name, newest first, each amount by the quantity rule.
  d->findChild<QComboBox*>("serveur")->setCurrentText("Awa");
  // Changing the choice alone keeps showing the last generation.
  EXPECT_EQ(d->resultat().serveur, "Tous les serveurs");
  EXPECT_TRUE(d->findChild<QWidget*>("defileSynthese")->isVisible());
  // The detail appears only with this new generation, which also fixes the waiter kept in the
  // result.
  generer(d);
  ASSERT_EQ(d->resultat().lignes.size(), 2);
  EXPECT_EQ(d->resultat().lignes[0].value("date_operation").toString(), "2025-03-14");
  // (2 × 5 − 1) = 9, then (10 × 5 − 1) = 49 for the older line; together they make the 58 USD
  // checked below.
  EXPECT_EQ(montants::centimes(d->resultat().lignes[0].value("total_pv").toDouble()), 900);
  EXPECT_EQ(montants::centimes(d->resultat().lignes[1].value("total_pv").toDouble()), 4900);
  EXPECT_EQ(d->findChild<QLabel*>("compte")->text(), "2 vente(s)");
  EXPECT_EQ(d->findChild<QWidget*>("total_USD")->findChildren<QLabel*>().value(1)->text(),
            montants::formatFr(58) + "\u00a0USD");
  capturer(nav, "rapport_serveur_detail");

  // Empty results say so and show no footer.
  struct Cas {
    QString serveur;
    QString message;
  };
  for (const Cas& c : {Cas{"Tous les serveurs", "Aucune vente avec serveur sur cette période."},
                       Cas{"Awa", "Aucune vente pour ce serveur sur cette période."}}) {
    // Start first, then end: 1 January is before the current end and 31 January after the new
    // start, so neither choice moves the other bound.
    choisirJour(d, "du", QDate(2024, 1, 1));
    choisirJour(d, "au", QDate(2024, 1, 31));
    d->findChild<QComboBox*>("serveur")->setCurrentText(c.serveur);
    generer(d);
    EXPECT_EQ(BarreMessage::dernier(), c.message);
    EXPECT_FALSE(d->findChild<QWidget*>("piedRapport")->isVisible());
  }
  // The last case was a single waiter, hence the count label, which the summary hides.
  EXPECT_EQ(d->findChild<QLabel*>("compte")->text(), "0 vente(s)");
  attendre(d->_exportPdf());
  EXPECT_EQ(BarreMessage::dernier(), "Aucune donnée à exporter.");
}

TEST_F(RapportServeur, EnLigneLesMemesChiffresEtLesRefus) {
  fixture();
  // From here on names and sales are read from the test server. That is why the local lines are
  // copied there and Awa is added to its own waiters table.
  pref("internet_only", "oui");
  // The stand-in's copy of the lines, selected as the device does and sent back as text.
  serveurEssai().avecBase([](ConnexionSqlite& b) {
    semis(b).execute(
        "CREATE TABLE IF NOT EXISTS ventes (produit TEXT, qte REAL, qte_vente REAL, pv REAL, remise REAL, "
        "tot_pv REAL, devise TEXT, serveur TEXT, date_operation TEXT, status TEXT, idm TEXT, id_suc TEXT)");
  });
  for (const Row& l : db->rawQuery("SELECT produit, qte, qte_vente, pv, remise, tot_pv, devise, serveur, "
                                   "date_operation, status, idm, id_suc FROM ventes"))
    serveurEssai().avecBase([&](ConnexionSqlite& b) { semis(b).insert("ventes", l); });
  restaurant_essai::ajouter(serveurEssai(), "restaurant_serveurs",
                            {{"nom", "Awa"}, {"idm", "M1"}, {"id_suc", "S1"}});
  auto* d = ouvrirRapport();
  // The names must be in before one is chosen: on a combo box that cannot be edited,
  // `setCurrentText` does nothing when the text is not in the list.
  ASSERT_TRUE(attendreQue([d] { return d->nomsServeurs() == QStringList{"Awa"}; }));
  generer(d);
  // Same totals as in the local test, from the same lines.
  EXPECT_EQ(montants::centimes(d->resultat().totaux["FC"]), 275000);
  EXPECT_EQ(montants::centimes(d->resultat().totaux["USD"]), 5800);
  const auto envoi = serveurEssai().requetesRecues("/meruva/mob/api_rapport_ventes.php").value(0);
  EXPECT_EQ(envoi.valeur("action"), "ventes_par_serveur");
  // The upper bound sent is the day after the chosen end and is exclusive: the 9999 FC line dated
  // 16 March is not in the total.
  EXPECT_EQ(envoi.valeur("date_fin"), "2025-03-16");

  // One waiter: the server's numbers come as text and are read as numbers.
  d->findChild<QComboBox*>("serveur")->setCurrentText("Awa");
  generer(d);
  ASSERT_EQ(d->resultat().lignes.size(), 2);
  EXPECT_EQ(montants::centimes(d->resultat().lignes[1].value("total_pv").toDouble()), 4900);
  EXPECT_EQ(serveurEssai().requetesRecues("/meruva/mob/api_rapport_ventes.php").last().valeur("serveur"),
            "Awa");
  // Back to all waiters and generated once more, so that the last good result is the summary
  // holding the FC total. Awa's detail has only USD, and the checks after each failure compare
  // that FC total.
  d->findChild<QComboBox*>("serveur")->setCurrentIndex(0);
  generer(d);

  // A refusal without a message, then a failure: the last result stays.
  serveurEssai().setComportement("/meruva/mob/api_rapport_ventes.php",
                                 {0, 200, R"({"status":"error"})", "application/json", 1});
  generer(d);
  EXPECT_EQ(BarreMessage::dernier(), "Erreur: Erreur requête");
  serveurEssai().setComportement("/meruva/mob/api_rapport_ventes.php", {0, 500, "panne", "text/plain", 1});
  generer(d);
  EXPECT_TRUE(BarreMessage::dernier().startsWith("Erreur: ")) << BarreMessage::dernier().toStdString();
  EXPECT_EQ(montants::centimes(d->resultat().totaux["FC"]), 275000);
  EXPECT_TRUE(d->findChild<QWidget*>("piedRapport")->isVisible());
  // An amount that is no number, in either shape of the answer, is refused: never a 0 in the totals.
  for (const auto& [serveur, corps, attendu] :
       {std::tuple{0, R"({"status":"success","data":[{"serveur":"Awa","devise":"FC","total":"abc","nb":2}]})",
                   "Erreur: « total » n'est pas un nombre : « abc »"},
        std::tuple{1, R"({"status":"success","data":[{"produit":"A","qte":1,"pv":{"v":1},"devise":"FC"}]})",
                   "Erreur: « pv » n'est pas un nombre : « ? »"}}) {
    d->findChild<QComboBox*>("serveur")->setCurrentIndex(serveur);
    serveurEssai().setComportement("/meruva/mob/api_rapport_ventes.php",
                                   {0, 200, corps, "application/json", 1});
    generer(d);
    EXPECT_EQ(BarreMessage::dernier(), QString::fromUtf8(attendu));
  }
  // Still 2750 FC after two failed requests and two refused answers: a result is replaced only by
  // one read in full.
  EXPECT_EQ(montants::centimes(d->resultat().totaux["FC"]), 275000);
  d->findChild<QComboBox*>("serveur")->setCurrentIndex(0);
  // Waiter names that cannot be read leave "Tous les serveurs" alone.
  CaptureJournal journal;
  // The log capture has to exist before `_init()` runs, as the failure to load names is reported
  // there.
  serveurEssai().setComportement("/meruva/mob/api_caisse_rired.php", {0, 200, "<html>", "text/html", 1});
  // Built directly and not through `show`, so `_init()` can be awaited and the failed load is over
  // when the checks run. It is deleted here, ahead of its parent.
  auto* autre = new RapportVentesServeur(nav->courant());
  attendre(autre->_init());
  EXPECT_TRUE(journal.contient("rapport_ventes_serveur _loadServeurs: "));
  EXPECT_EQ(autre->findChild<QComboBox*>("serveur")->count(), 1);
  delete autre;
}

TEST_F(RapportServeur, PdfEntreesPagesEtSauvegarde) {
  rapportVentesServeur::Resultat r;
  r.serveur = "Awa";
  r.debut = QDate(2025, 3, 1);
  r.fin = QDate(2025, 3, 15);
  // Ninety lines are enough to spill onto three pages. Odd ones are in USD and the others fall
  // under FC, so there are two totals to print.
  for (int i = 0; i < 90; ++i)
    r.lignes << Row{{"produit", QString("Plat %1").arg(i)},
                    {"qte", 2},
                    {"pv", 1500},
                    {"remise", 0},
                    {"total_pv", 3000},
                    {"devise", i % 2 ? "USD" : ""},
                    {"date_operation", "2025-03-14"}};
  r.totaux = rapportVentesServeur::totauxDetail(r.lignes, "FC");
  rapportVentesServeur::EntetePdf e{
      "", "Gombe", "", "0990000000", "Awa", "FC", QDateTime(QDate(2025, 3, 15), QTime(10, 5))};
  int pages = 0;
  const QString t = textePdfCapture(rapportVentesServeur::pdf(e, r), "pdf_serveur_detail", &pages);
  EXPECT_EQ(pages, 3);
  for (const char* attendu : {"MERUVA", "Gombe", "RAPPORT DES VENTES PAR SERVEUR", "Tél", "0990000000",
                              "Agent", "15/03/2025 10:05", "Serveur", "Période", "01/03/2025", "15/03/2025",
                              "Ventes", "90", "Page 1/3", "Page 2/3", "Page 3/3", "Total FC", "Total USD"})
    EXPECT_TRUE(t.contains(QString::fromUtf8(attendu))) << attendu;
  EXPECT_FALSE(t.contains("Adresse"));
  // All waiters: no "Ventes" entry; a branch named like the firm is not repeated.
  rapportVentesServeur::Resultat tous;
  tous.serveur = rapportVentesServeur::kTous;
  tous.debut = r.debut;
  tous.fin = r.fin;
  // Two sales for a total of 3000.
  tous.synthese["Awa"]["FC"] = {2, 3000};
  tous.totaux["FC"] = 3000;
  e.entreprise = "Gombe";
  const QString t2 = textePdfCapture(rapportVentesServeur::pdf(e, tous), "pdf_serveur_synthese");
  // The colon matters: the search is case-sensitive and the summary has a "Nb ventes" column, so
  // only the heading's entry would match "Ventes:".
  EXPECT_FALSE(t2.contains("Ventes:"));
  EXPECT_FALSE(t2.contains("MERUVA"));
  // Firm and branch are both "Gombe" here, yet the name is printed once.
  EXPECT_EQ(t2.count("Gombe"), 1);
  EXPECT_TRUE(t2.contains("Nb ventes"));

  // From the sheet: a refused storage permission saves nothing and opens no viewer.
  QTemporaryDir documents;
  // Saved copies go to a temporary folder that disappears with the test, and the setting is
  // cleared again at the end.
  chemins::setDossierDocuments(documents.path());
  // Both permission handlers answer with a refusal, so no path through the permission request can
  // end in a grant.
  Autorisations::setPlateforme(
      {[](Permission) -> QCoro::Task<StatutAutorisation> { co_return StatutAutorisation::Refusee; },
       [](Permission) -> QCoro::Task<StatutAutorisation> { co_return StatutAutorisation::Refusee; },
       {}});
  fixture();
  auto* d = ouvrirRapport();
  // Becomes null if the sheet is deleted, which lets the last check accept a sheet that is either
  // destroyed or merely hidden.
  QPointer<QDialog> feuille(d);
  generer(d);
  d->findChild<QPushButton*>("exporterPdf")->click();
  QDialog* genere = attendreFenetre("RapportGenere");
  ASSERT_NE(genere, nullptr);
  genere->findChild<QPushButton*>("sauvegarder")->click();
  laisserPasserTempsReel(200);  // a copy, were one saved or shown, would be made meanwhile
  // Nothing can be awaited for something that must not happen, hence the fixed pause before
  // looking at the folder and at the pages opened.
  EXPECT_TRUE(QDir(documents.path() + "/Quovane").entryList(QDir::Files).isEmpty());
  EXPECT_TRUE(ouvertes.isEmpty());
  // Granted: the copy is saved and shown.
  Autorisations::setPlateforme({});
  d->findChild<QPushButton*>("exporterPdf")->click();
  attendreFenetre("RapportGenere")->findChild<QPushButton*>("sauvegarder")->click();
  ASSERT_TRUE(attendreQue([this] { return !ouvertes.isEmpty(); }));
  EXPECT_EQ(ouvertes[0].first, "LirePDF");
  EXPECT_TRUE(ouvertes[0].second.value("chemin").toString().contains("rapportVentesServeur_"));
  // Exactly one file: the copy just granted, with nothing left over from the refused attempt.
  EXPECT_EQ(QDir(documents.path() + "/Quovane").entryList(QDir::Files).size(), 1);
  // The viewer is not left under the report's sheet.
  EXPECT_TRUE(attendreQue([feuille] { return !feuille || !feuille->isVisible(); }));
  chemins::setDossierDocuments({});
}

}  // namespace

}  // namespace testServeursRapport
