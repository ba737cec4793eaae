/*
 * Checks the pro-forma history in its two modes: entries read from the local database, and entries
 * fetched from a test server. Lines are seeded with a status, a branch and a device, then read
 * through the historiqueProforma functions or the screen, where they can be searched, deleted or
 * opened as a duplicate to print. Each load or upload the screen ends raises a counter, failures
 * included, and the tests wait on those counters before looking at rows, requests or notices. The
 * online test also replaces the server's answers, to cover late, odd and failed replies.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QStackedWidget>
#include <QTest>

#include "base_proforma.h"
#include "core/executor.h"
#include "core/horloge.h"
#include "core/preferences_store.h"
#include "core/serveur_client.h"
#include "proforma/historique_proforma.h"
#include "proforma/imprimer_proforma_encore_screen.h"
#include "proforma/pages_proforma.h"
#include "serveur_essai/serveur_essai.h"
#include "support/delai_depasse.h"
#include "support/ecran_essai.h"
#include "support/semis_essai.h"
#include "support/spool_impression.h"
#include "ui/avis.h"
#include "ui/barre_message.h"
#include "ui/navigateur.h"
#include "ui/theme.h"

namespace testHistoriqueProforma {

namespace {

void capturerEcran(QWidget* w, const QString& nom) {
  capturerDeuxThemes(w, QStringLiteral("proforma_") + nom, 150);
}

// Number and day are joined because one number can have an entry for each of several days; the
// number alone would not tell them apart.
QStringList numeros(const QList<EntreeHistoriqueProforma>& entrees) {
  QStringList n;
  for (const auto& e : entrees) n << e.facture + "|" + e.dateOperation;
  return n;
}

class HistoriqueProformaTest : public BaseProforma {
 protected:
  void SetUp() override {
    BaseProforma::SetUp();
    enregistrerPagesProforma();
    spool = SpoolImpression::installer();
  }
  void TearDown() override {
    // The history can open the duplicate page and the others of the flow, so all five names are
    // taken out of the registry.
    for (const char* n : {"ProformaScreen", "AppercuProformaVentes", "ImprimerProformaScreen",
                          "HistoriqueProformaScreen", "ImprimerProformaEncoreScreen"})
      Pages::retirer(n);
    spool.reset();
    // The delay factor is global; back at 1, a wait shortened by one test does not carry over to
    // the next.
    horloge::setFacteurDelais(1);
    BaseProforma::TearDown();
  }
  void valide(const char* facture, const char* client, const char* date, double qte, double pv,
              double remise = 0, double tva = 0, const char* status = "0", const char* idSuc = "S1",
              const char* idm = "M1") {
    // Rows start with etat "ok", so a "no" found later was written by the code under test. In the
    // status column, "0" is a validated line, "1" a deleted one and "3" one still in the basket.
    semis(db).insert("proforma", {{"produit", "Ciment"},
                                  {"qte", qte},
                                  {"pv", pv},
                                  {"remise", remise},
                                  {"tva", tva},
                                  {"facture", facture},
                                  {"client", client},
                                  {"date_operation", date},
                                  {"status", status},
                                  {"idm", idm},
                                  {"id_suc", idSuc},
                                  {"etat", "ok"}});
  }
  // Two days of P-1, one of P-2, and lines that never make an entry.
  void jeu() {
    valide("P-1", "Mbuyi", "2026-11-03", 2, 10, 1, 0.5);
    valide("P-1", "Mbuyi", "2026-11-04", 1, 4);
    valide("P-2", "Kalala", "2026-12-01", 3, 5);
    valide("42", "", "2026-12-02", 9, 9, 0, 0, "3");         // still in the basket
    valide("P-3", "Tshala", "2026-12-02", 1, 7, 0, 0, "1");  // deleted
    // This row and the next share the day of P-1 but belong to another branch and another device,
    // so a read without both filters would change the entries or their totals.
    valide("P-1", "Mbuyi", "2026-11-03", 5, 5, 0, 0, "0", "S2");
    valide("P-4", "Autre", "2026-11-03", 5, 5, 0, 0, "0", "S1", "M2");
  }
  HistoriqueProformaScreen* ouvrir(Navigateur& nav) {
    nav.resize(760, 640);
    nav.show();
    auto* e = qobject_cast<HistoriqueProformaScreen*>(nav.push("HistoriqueProformaScreen"));
    EXPECT_NE(e, nullptr);
    // A screen that has just opened counts its first load, so later waits start from 1: one reload
    // brings the counter to 2.
    EXPECT_TRUE(attendreQue([&] { return e->chargementsTermines() >= 1; }));
    epuiserEvenements();
    return e;
  }
  void cliquer(HistoriqueProformaScreen* e, int rang, bool supprimer) {
    const QRect cellule = e->liste()->visualRect(e->liste()->model()->index(rang, 0));
    // The zones come from the screen's own functions, so the click stays on target if the card's
    // layout changes. The row is counted in the list as filtered at that moment.
    const QRect zone = supprimer ? HistoriqueProformaScreen::zoneSuppression(cellule)
                                 : HistoriqueProformaScreen::zoneImpression(cellule);
    QTest::mouseClick(e->liste()->viewport(), Qt::LeftButton, {}, zone.center());
  }
  std::shared_ptr<SpoolImpression> spool;
};

TEST_F(HistoriqueProformaTest, ListeLocaleEtRecherche) {
  jeu();
  const auto entrees = historiqueProforma::lireLocal(*db, "M1", "S1");
  // Seven lines give three entries, oldest first.
  EXPECT_EQ(numeros(entrees), QStringList({"P-1|2026-11-03", "P-1|2026-11-04", "P-2|2026-12-01"}));
  // Both days of P-1 carry its whole total: 20 + 4 - 1 + 0.5.
  EXPECT_EQ(entrees[0].totalTexte(), "23,50\u00a0FC");
  EXPECT_EQ(entrees[1].totalTexte(), "23,50\u00a0FC");
  EXPECT_EQ(entrees[2].totalTexte(), "15,00\u00a0FC");
  EXPECT_EQ(entrees[2].client, "Kalala");

  // Dollars and francs in one pro-forma: in the client's currency at the firm's rate, as its document
  // prints it, or each currency apart when none was chosen.
  PreferencesStore::instance().setString("taux", "2800");
  // The first case converts: 2800 / 2800 + 10 = 11 dollars. The second has no chosen currency, so
  // 2800 francs and 10 dollars stay side by side.
  for (const auto& [facture, operation, attendu] :
       {std::tuple<const char*, const char*, QString>{"P-5", "USD", "11,00\u00a0USD"},
        std::tuple<const char*, const char*, QString>{
            "P-6", "", QString::fromUtf8("2\u202f800,00\u00a0FC · 10,00\u00a0USD")}}) {
    // The price doubles as a marker: the update below gives dollars to the line priced 10 and
    // francs to the other.
    valide(facture, "Ilunga", "2026-12-05", 1, 2800);
    valide(facture, "Ilunga", "2026-12-05", 1, 10);
    semis(db).execute(
        "UPDATE proforma SET operation = ?, devise = CASE WHEN pv = 10 THEN 'USD' ELSE 'FC' END "
        "WHERE facture = ?",
        {operation, facture});
    const auto lues = historiqueProforma::lireLocal(*db, "M1", "S1");
    // These lines carry the latest date so far, so the entry just added has to be the last one.
    ASSERT_EQ(lues.last().facture, facture);
    EXPECT_EQ(lues.last().totalTexte(), attendu) << facture;
  }

  struct Cas {
    const char* texte;
    QStringList attendus;
  };
  // The text is searched anywhere in the number, the client or the date, whatever its case:
  // "12-01" finds 2026-12-01. An empty text keeps all entries. The list filtered here was read
  // before P-5 and P-6 were added.
  for (const Cas& c : {Cas{"", {"P-1|2026-11-03", "P-1|2026-11-04", "P-2|2026-12-01"}},
                       Cas{"2026-11", {"P-1|2026-11-03", "P-1|2026-11-04"}}, Cas{"kaLA", {"P-2|2026-12-01"}},
                       Cas{"p-2", {"P-2|2026-12-01"}}, Cas{"12-01", {"P-2|2026-12-01"}}, Cas{"zzz", {}}})
    EXPECT_EQ(numeros(historiqueProforma::filtrer(entrees, c.texte)), c.attendus) << c.texte;
}

TEST_F(HistoriqueProformaTest, EcranLocalSuppressionEtEnvoi) {
  Navigateur nav;
  {
    HistoriqueProformaScreen* e = ouvrir(nav);
    auto* vide = e->findChild<QLabel*>("videHistoriqueProforma");
    EXPECT_TRUE(vide->isVisible());
    EXPECT_EQ(vide->text(), "Aucun pro forma trouvé");
    capturerEcran(&nav, "historique_vide");
    // Going back leaves the page, and the block keeps its pointer from being used afterwards; the
    // history is opened anew below to load the seeded lines.
    nav.back();
  }
  jeu();
  // A date that cannot be parsed still makes an entry, shown with its text as it stands: three
  // entries from the set plus this one make four.
  valide("P-5", "Ngoy", "date inconnue", 1, 2);
  HistoriqueProformaScreen* e = ouvrir(nav);
  ASSERT_EQ(e->affichees().size(), 4);
  EXPECT_FALSE(e->findChild<QLabel*>("videHistoriqueProforma")->isVisible());
  capturerEcran(&nav, "historique");

  // The search keeps the month's entries; a deletion reloads the whole list.
  auto* recherche = e->findChild<QLineEdit*>("rechercheHistoriqueProforma");
  QTest::keyClicks(recherche, "2026-11");
  EXPECT_EQ(e->affichees().size(), 2);
  ASSERT_EQ(e->liste()->model()->rowCount(), 2);
  // The click is on a single day of P-1, but deletion goes by number, so both of its days
  // disappear.
  cliquer(e, 0, true);
  ASSERT_TRUE(attendreQue([&] { return e->chargementsTermines() == 2 && e->envoisTermines() == 1; }));
  // The reload shows entries outside the searched month although the search field keeps its text,
  // as the next check confirms.
  EXPECT_EQ(numeros(e->affichees()), QStringList({"P-2|2026-12-01", "P-5|date inconnue"}));
  EXPECT_EQ(recherche->text(), "2026-11");

  // Only this branch's lines of that number, kept and marked to send; the upload took a copy, and they
  // stay to send for the engine, whose copy the other devices pull.
  for (const Row& l : lignes("facture = 'P-1' AND id_suc = 'S1'")) EXPECT_EQ(l["status"], "1");
  EXPECT_EQ(lignes("facture = 'P-1' AND id_suc = 'S2'")[0]["status"], "0");
  // Both lines of the number travel in one request, not one request per line.
  const auto posts = serveurEssai().requetesRecues("/meruva/mob/sync_proformas.php");
  ASSERT_EQ(posts.size(), 1);
  EXPECT_TRUE(posts[0].valeur("proformas").contains("P-1"));
  for (const Row& l : lignes("facture = 'P-1' AND id_suc = 'S1'")) EXPECT_EQ(l["etat"], "no");
  EXPECT_EQ(BarreMessage::dernier(), "Proformas synchronisées en ligne avec succès !");

  // A refused upload is silent and the lines stay to send.
  ComportementEssai refus;
  refus.statut = 503;
  serveurEssai().setComportement("/meruva/mob/sync_proformas.php", refus);
  recherche->clear();
  cliquer(e, 0, true);
  // The upload counter rises for a refused upload too, which makes it possible to wait for the end
  // of a failure.
  ASSERT_TRUE(attendreQue([&] { return e->chargementsTermines() == 3 && e->envoisTermines() == 2; }));
  EXPECT_EQ(numeros(e->affichees()), QStringList({"P-5|date inconnue"}));
  EXPECT_EQ(lignes("facture = 'P-2'")[0]["etat"], "no");
}

TEST_F(HistoriqueProformaTest, OuvertureDuDuplicata) {
  valide("P-2", "Kalala", "2026-12-01", 3, 5);
  // A line without a number still gets an entry; the screen has to refuse to print it.
  valide("", "Sans numéro", "2026-12-02", 1, 1);
  // This stored name is a decoy: the duplicate must take the client from the entry that was
  // clicked.
  PreferencesStore::instance().setString("client", "Dernier client");
  Navigateur nav;
  HistoriqueProformaScreen* e = ouvrir(nav);
  ASSERT_EQ(e->affichees().size(), 2);
  const int profondeur = nav.profondeur();
  cliquer(e, 1, false);
  EXPECT_EQ(Avis::dernier(), "Le numéro de facture est vide.");
  // An unchanged depth proves that the notice came instead of a page, not on top of one.
  EXPECT_EQ(nav.profondeur(), profondeur);

  cliquer(e, 0, false);
  auto* d = qobject_cast<ImprimerProformaEncoreScreen*>(nav.courant());
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(d->facture(), "P-2");
  EXPECT_EQ(d->client(), "Kalala");
  // The duplicate prints by itself on opening. Waiting for the end keeps the page from being left
  // while its print is still running.
  ASSERT_TRUE(attendreQue([&] { return d->impressionsTerminees() == 1; }));

  // The same from the keyboard, then Delete on the focused card.
  nav.back();
  // Keys reach the list only if it has the focus, and they act on the current index, so both are
  // set before Return is sent.
  e->liste()->setFocus();
  e->liste()->setCurrentIndex(e->liste()->model()->index(0, 0));
  QTest::keyClick(e->liste(), Qt::Key_Return);
  d = qobject_cast<ImprimerProformaEncoreScreen*>(nav.courant());
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(d->facture(), "P-2");
  ASSERT_TRUE(attendreQue([&] { return d->impressionsTerminees() == 1; }));
  nav.back();
  // The current card is still the one chosen before the duplicate was opened, so Delete applies to
  // P-2.
  QTest::keyClick(e->liste(), Qt::Key_Delete);
  ASSERT_TRUE(attendreQue([&] { return e->affichees().size() == 1 && e->envoisTermines() == 1; }));
  EXPECT_EQ(lignes("facture = 'P-2'")[0]["status"], "1");
}

TEST_F(HistoriqueProformaTest, EnLigne) {
  enLigne();
  // The lines go straight into the server's own database, so what the screen shows can only come
  // through the request. The line of branch S2 must not come back.
  serveurEssai().avecBase([](ConnexionSqlite& b) {
    b.execute(
        "INSERT INTO proforma_essai (idm, id_suc, facture, client, date_operation, qte, pv, remise, tva, "
        "status) "
        "VALUES ('M1', 'S1', 'P-1', 'Mbuyi', '2026-11-03', 2, 10, 1, 0.5, '0'), "
        "('M1', 'S1', 'P-2', 'Kalala', '2026-12-01', 3, 5, 0, 0, '0'), "
        "('M1', 'S2', 'P-9', 'Ailleurs', '2026-12-01', 3, 5, 0, 0, '0')");
  });
  Navigateur nav;
  HistoriqueProformaScreen* e = ouvrir(nav);
  // Online, the newest entry comes first, the reverse of the local list, so row 1 is P-1 in the
  // deletion below.
  EXPECT_EQ(numeros(e->affichees()), QStringList({"P-2|2026-12-01", "P-1|2026-11-03"}));
  // 2 × 10 - 1 + 0.5 = 19.50, shown without a currency, unlike the totals read locally.
  EXPECT_EQ(e->affichees()[1].totalTexte(), "19,50");
  const RequeteHttp premiere = serveurEssai().requetesRecues("/meruva/mob/api_proforma.php").last();
  EXPECT_EQ(premiere.valeur("action"), "get_proforma_historique");
  EXPECT_EQ(premiere.valeur("id_suc"), "S1");

  // The online deletion, then one the server refuses: its message, and the list reloaded anyway.
  cliquer(e, 1, true);
  ASSERT_TRUE(attendreQue([&] { return e->chargementsTermines() == 2; }));
  EXPECT_EQ(numeros(e->affichees()), QStringList({"P-2|2026-12-01"}));
  const int avant = e->chargementsTermines();
  // No card has this number, so the deletion is called directly to reach the server's refusal.
  attendre(e->_deleteBon("P-404"));
  EXPECT_EQ(Avis::dernier(), "Erreur suppression : Pro forma introuvable");
  EXPECT_EQ(e->chargementsTermines(), avant + 1);

  // A slow answer to an older request never replaces the latest one.
  ComportementEssai lent;
  lent.retenue = std::make_shared<std::atomic<bool>>(true);  // until the latest one is in
  // Only the first request gets the held answer; the second one goes through to the server's
  // normal reply.
  lent.fois = 1;
  lent.statut = 200;
  lent.typeContenu = "application/json";
  lent.corps = R"({"status":"success","data":[{"facture":"ANCIEN"}]})";
  serveurEssai().setComportement("/meruva/mob/api_proforma.php", lent);
  // The task runs as soon as it is created, so this request leaves without being awaited.
  auto ancien = e->_loadBons();
  // The server must already hold the first request; otherwise the second could take the held
  // answer and the order would be reversed.
  ASSERT_TRUE(attendreQue([this] { return serveurEssai().retenuesEnCours() == 1; }));
  attendre(e->_loadBons());
  lent.retenue->store(false);
  // The held answer is released only now and the older load runs to its end; "ANCIEN" would be on
  // the list if it had been applied.
  attendre(std::move(ancien));
  EXPECT_EQ(numeros(e->affichees()), QStringList({"P-2|2026-12-01"}));

  // Totals read leniently; a failed load keeps the previous lists.
  ComportementEssai k;
  k.statut = 200;
  k.typeContenu = "application/json";
  // One reply mixes the forms a total can take: text "12.5" gives 12,50, the number 3 gives 3,00
  // and null gives 0,00. A numeric invoice becomes the text "7", and a missing client an empty
  // one.
  k.corps = R"({"status":"success","data":[{"facture":"A","total":"12.5"},{"facture":"B","total":3},)"
            R"({"facture":7,"total":null,"client":"X","date_operation":"2026-01-02"}]})";
  serveurEssai().setComportement("/meruva/mob/api_proforma.php", k);
  attendre(e->_loadBons());
  ASSERT_EQ(e->affichees().size(), 3);
  EXPECT_EQ(e->affichees()[0].totalTexte(), "12,50");
  EXPECT_EQ(e->affichees()[1].totalTexte(), "3,00");
  EXPECT_EQ(e->affichees()[2].facture, "7");
  EXPECT_EQ(e->affichees()[2].totalTexte(), "0,00");
  EXPECT_EQ(e->affichees()[0].client, "");

  struct Panne {
    int statut;
    QByteArray corps;
    bool pendu;  // the server never answers
    QString texte;
  };
  const QString prefixe = "Erreur lors du chargement des proformas : ";
  // In turn: an HTTP error, a body that is not JSON, an error reported inside a 200 reply, and no
  // reply at all. For the last one the status and body of the row are not used.
  for (const Panne& p :
       {Panne{500, "", false, prefixe + "HTTP 500"},
        Panne{200, "pas du json", false, prefixe + texteEchecServeur(EchecServeur::ReponseIllisible)},
        Panne{200, R"({"status":"error","message":"Firme inconnue"})", false, prefixe + "Firme inconnue"},
        Panne{0, "", true, prefixe + texteEchecServeur(EchecServeur::DelaiDepasse)}}) {
    // Built only for the case without an answer and destroyed at the end of that turn, so its
    // delay setting covers a single load.
    std::optional<DelaiDepasse> pendu;
    if (p.pendu) pendu.emplace(serveurEssai(), QString(), 0.02);
    ComportementEssai c;
    c.statut = p.statut;
    c.corps = p.corps;
    c.typeContenu = "application/json";
    serveurEssai().setComportement("/meruva/mob/api_proforma.php", pendu ? pendu->comportement() : c);
    // A neutral notice replaces the previous one, so the check below cannot pass on a message left
    // by an earlier turn.
    Avis::info("-");
    attendre(e->_loadBons());
    EXPECT_EQ(Avis::dernier(), p.texte);
    // The three entries of the last successful load are still displayed after each failure.
    EXPECT_EQ(e->affichees().size(), 3) << p.texte.toStdString();
  }
}

}  // namespace

}  // namespace testHistoriqueProforma
