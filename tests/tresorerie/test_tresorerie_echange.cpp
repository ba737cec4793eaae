/*
 * Drives the treasury page's export and import against the test server, from the period picker to
 * the message shown. A test seeds the local database, opens the page, starts a transfer through
 * lancer, then answers the picker with choisirMars. When the server must give set answers,
 * repondre queues them and armer installs the queue, in that order and before the transfer starts.
 * Checks then read the message, the requests the server received and the rows left in the
 * database. Transfers run as coroutines beside the test body, so TearDown waits for each of them
 * before the base fixture is taken down.
 */
#include <QCalendarWidget>
#include <QJsonArray>
#include <QJsonDocument>

#include "page_fixture.h"
#include "support/delai_depasse.h"
#include "support/semis_essai.h"
#include "tresorerie/tresorerie_comptes_page.h"

namespace {

using TS = TresorerieService;

// A fresh fixture object is built for each test, so _transferts starts empty every time, while the
// static intercepteur keeps its last value from one test to the next.
class TresoEchange : public TresoPageTest {
 protected:
  // Writes a live incoming FC movement on account CTX straight into the table, bypassing the
  // service. Only the iu, the date and the amount vary, so a test's totals depend on those three
  // alone.
  static void mouvement(const QString& iu, const QString& date, double montant = 1) {
    semis(base()).insert(QStringLiteral("mouvements_tresorerie"),
                         {{QStringLiteral("iu"), iu},
                          {QStringLiteral("compte_iu"), QStringLiteral("CTX")},
                          {QStringLiteral("devise"), QStringLiteral("FC")},
                          {QStringLiteral("sens"), QStringLiteral("entree")},
                          {QStringLiteral("montant"), montant},
                          {QStringLiteral("date_operation"), date},
                          {QStringLiteral("idm"), QStringLiteral("M1")},
                          {QStringLiteral("status"), QStringLiteral("0")}});
  }
  // Answers the period picker with March 2024.
  static void choisirMars() {
    // An ASSERT here leaves this helper only, not the calling test, which then goes on to its own
    // checks and fails there too.
    QDialog* d = attendreDialogue(QStringLiteral("selecteurPeriode"));
    ASSERT_TRUE(d);
    auto* cal = d->findChild<QCalendarWidget*>();
    // The picker takes a range as two clicks, first day then last day. The signals are emitted
    // directly, so no mouse position or visible month matters.
    Q_EMIT cal->clicked(QDate(2024, 3, 1));
    Q_EMIT cal->clicked(QDate(2024, 3, 31));
    cliquer(d, QStringLiteral("okDate"));
  }
  // List fields travel as JSON text inside a form value. Text that is no JSON array gives an empty
  // array here, so a size check fails rather than crashes.
  static QJsonArray tableau(const RequeteHttp& r, const char* champ) {
    return QJsonDocument::fromJson(r.valeur(QString::fromLatin1(champ)).toUtf8()).array();
  }
  // Queues the answers, one per request, in order. The queue sits behind a shared_ptr because a
  // std::function may be copied: all copies then draw from the same list, and an answer is never
  // given twice. This only assigns the member; armer must follow for the server to use it.
  static void repondre(QList<QJsonObject> reponses) {
    auto file = std::make_shared<QList<QJsonObject>>(std::move(reponses));
    intercepteur = [file](const RequeteHttp&) -> std::optional<ReponseHttp> {
      // Once the queue is empty the interceptor gives no answer of its own.
      if (file->isEmpty()) return std::nullopt;
      return ReponseHttp::json(file->takeFirst());
    };
  }
  void armer() { serveurEssai().setIntercepteur(intercepteur); }
  static inline ServeurEssai::Intercepteur intercepteur;

  // A transfer keeps working after its message shows (the page reloads): each is waited for before the
  // server and the page go, so none is left travelling.
  void lancer(TresorerieComptesPage* page, bool importer) {
    // The flag is shared between the coroutine and _transferts, so it stays valid whichever of the
    // two ends first.
    auto fini = std::make_shared<bool>(false);
    // The lambda captures nothing and takes all it needs as parameters: a coroutine copies its
    // parameters into its frame, whereas captures would die with the closure when lancer returns.
    // The QPointer turns null if the page is destroyed first, and then the flag is raised without
    // touching it.
    auto tache = [](QPointer<TresorerieComptesPage> p, bool imp, std::shared_ptr<bool> f) -> QCoro::Task<> {
      if (p && imp)
        co_await p->_importer();
      else if (p)
        co_await p->_exporter();
      *f = true;
    };
    // Registered before the launch, so TearDown knows of the transfer even if the test body stops
    // at a failed ASSERT.
    _transferts << fini;
    lancerTache(tache(page, importer, fini), QStringLiteral("test"));
  }
  void TearDown() override {
    // Must come before the base TearDown, since a running transfer still uses the page and the
    // server.
    for (const auto& f : _transferts) attendreQue([&] { return *f; }, 30000);
    TresoPageTest::TearDown();
  }
  QList<std::shared_ptr<bool>> _transferts;
};

// An export goes out in batches of 400 movements. With 1 account and 401 movements in March, the
// first request carries the account and E0 to E399, the second an empty account list and E400. The
// message adds both: 1 + 401 = 402.
TEST_F(TresoEchange, ExportParLotsDeQuatreCents) {
  attendre(TS::enregistrerCompte({}, QStringLiteral("Coffre"), {}, {}, {}, {}, {}, {}, {}, {}));
  for (int i = 0; i < 401; ++i) mouvement(QStringLiteral("E%1").arg(i), QStringLiteral("2024-03-15"));
  // One day before the period, so it must be missing from the 402.
  mouvement(QStringLiteral("AVANT"), QStringLiteral("2024-02-29"));
  TresorerieComptesPage* page = ouvrir<TresorerieComptesPage>();
  lancer(page, false);
  capturer(attendreDialogue(QStringLiteral("selecteurPeriode")), QStringLiteral("periode"));
  choisirMars();
  // Waits on the prefix alone, then compares the whole text, so a wrong count shows up in the
  // failure output instead of as a bare timeout.
  ASSERT_TRUE(attendreQue([] { return message().startsWith(QStringLiteral("Export")); }));
  EXPECT_EQ(message(), QStringLiteral("Export terminé : 402 ajout(s), 0 mise(s) à jour"));
  const QList<RequeteHttp> posts = serveurEssai().requetesRecues(kCheminTresoEssai);
  ASSERT_EQ(posts.size(), 2);
  EXPECT_EQ(tableau(posts.at(0), "comptes").size(), 1);
  EXPECT_EQ(tableau(posts.at(0), "mouvements").size(), 400);
  EXPECT_EQ(posts.at(1).valeur(QStringLiteral("comptes")), QStringLiteral("[]"));
  EXPECT_EQ(tableau(posts.at(1), "mouvements").size(), 1);
  EXPECT_EQ(tableau(posts.at(1), "mouvements").first().toObject().value("iu").toString(),
            QStringLiteral("E400"));
  EXPECT_FALSE(dialogue(QStringLiteral("attenteTresorerie")));

  // The answers' counts, as text or number; a count that is no whole number counts 0.
  serveurEssai().oublierRequetes();
  // Two answers because the same 401 movements again make two requests. Added: 12 from the text, 0
  // from 12.5; updated: 0 from the missing field, then 3.
  repondre({QJsonObject{{"status", "success"}, {"inserted", "12"}},
            QJsonObject{{"status", "success"}, {"inserted", 12.5}, {"updated", 3}}});
  armer();
  lancer(page, false);
  choisirMars();
  EXPECT_TRUE(attendreQue(
      [] { return message() == QStringLiteral("Export terminé : 12 ajout(s), 3 mise(s) à jour"); }));

  // A refusal keeps its "Exception: " prefix.
  repondre({QJsonObject{{"status", "error"}, {"message", "Quota atteint"}}});
  // The previous queue is used up, and repondre has built a new one that the server gets only
  // through this call.
  armer();
  lancer(page, false);
  choisirMars();
  EXPECT_TRUE(
      attendreQue([] { return message() == QStringLiteral("Erreur export : Exception: Quota atteint"); }));
}

// With an empty database the export stops before any request. An account alone is enough to send
// one, with an empty movement list, as accounts are not tied to the period.
TEST_F(TresoEchange, ExportSansDonneeEtSansMouvement) {
  TresorerieComptesPage* page = ouvrir<TresorerieComptesPage>();
  lancer(page, false);
  choisirMars();
  EXPECT_TRUE(
      attendreQue([] { return message() == QStringLiteral("Aucune donnée à exporter sur cette période"); }));
  EXPECT_TRUE(serveurEssai().requetesRecues(kCheminTresoEssai).isEmpty());

  attendre(TS::enregistrerCompte({}, QStringLiteral("Coffre"), {}, {}, {}, {}, {}, {}, {}, {}));
  lancer(page, false);
  choisirMars();
  EXPECT_TRUE(attendreQue([] { return message().startsWith(QStringLiteral("Export terminé")); }));
  // The size of 1 counts from the start of the test, which also confirms that the first export
  // sent nothing.
  const QList<RequeteHttp> posts = serveurEssai().requetesRecues(kCheminTresoEssai);
  ASSERT_EQ(posts.size(), 1);
  EXPECT_EQ(posts.first().valeur(QStringLiteral("mouvements")), QStringLiteral("[]"));

  // Cancelling the picker sends nothing.
  lancer(page, false);
  cliquer(attendreDialogue(QStringLiteral("selecteurPeriode")), QStringLiteral("annulerDate"));
  laisserPasserTempsReel(50);  // a request, were one sent, would reach the stand-in meanwhile
  EXPECT_EQ(serveurEssai().requetesRecues(kCheminTresoEssai).size(), 1);
}

// An import matches rows by iu. A known iu updates the local row and keeps its id, a new one is
// inserted, and an entry with an empty iu is skipped and left out of the count, hence 2 movements
// out of 3 received.
TEST_F(TresoEchange, ImportFusionneParIuEtEntreprise) {
  mouvement(QStringLiteral("M-EXISTE"), QStringLiteral("2024-03-02"), 5);
  const qint64 idLocal =
      base().rawQuery("SELECT id FROM mouvements_tresorerie").first().value("id").toLongLong();
  // Sets etat to 'no' beforehand, so that finding 'ok' later proves the import wrote it.
  semis(base()).rawUpdate(QStringLiteral("UPDATE mouvements_tresorerie SET etat = 'no', libelle = 'local'"));
  TresorerieComptesPage* page = ouvrir<TresorerieComptesPage>();
  // Each field tries one rule: the id 999 and the idm M9 must not replace the local ones, the
  // unknown column must not break the update, and the amount must go from 5 to 77.
  const QJsonObject existe{{"id", 999},         {"iu", "M-EXISTE"}, {"montant", 77},
                           {"idm", "M9"},       {"inconnu", "x"},   {"libelle", QJsonValue::Null},
                           {"compte_iu", "CTX"}};
  const QJsonObject neuf{{"iu", "M-NEUF"},
                         {"montant", "3.5"},
                         {"idm", "M9"},
                         {"compte_iu", "CTX"},
                         {"devise", "FC"},
                         {"sens", "entree"},
                         {"date_operation", "2024-03-04"},
                         {"status", "0"}};
  repondre({QJsonObject{{"status", "success"},
                        {"mouvements", QJsonArray{existe, QJsonObject{{"iu", ""}}, neuf}}}});
  armer();
  lancer(page, true);
  choisirMars();
  ASSERT_TRUE(attendreQue(
      [] { return message() == QStringLiteral("Import terminé : 0 compte(s), 2 mouvement(s)"); }));
  const RequeteHttp q = serveurEssai().requetesRecues(kCheminTresoEssai).first();
  EXPECT_EQ(q.valeur(QStringLiteral("action")), QStringLiteral("sync_import"));
  EXPECT_EQ(q.valeur(QStringLiteral("date_debut")), QStringLiteral("2024-03-01"));
  EXPECT_EQ(q.valeur(QStringLiteral("date_fin")), QStringLiteral("2024-03-31"));
  const Rows m = mouvements();
  ASSERT_EQ(m.size(), 2);
  EXPECT_EQ(m.at(0).value("id").toLongLong(), idLocal);
  EXPECT_EQ(m.at(0).value("montant").toDouble(), 77.0);
  EXPECT_EQ(m.at(0).value("libelle"), QStringLiteral("local"));  // a received null clears nothing
  for (const Row& r : m) {
    EXPECT_EQ(r.value("idm"), QStringLiteral("M1"));
    EXPECT_EQ(r.value("etat"), QStringLiteral("ok"));
  }
  EXPECT_EQ(m.at(1).value("iu"), QStringLiteral("M-NEUF"));
  // The page reloads its balances after the import: 77 from the updated row plus 3.5, received as
  // text, gives 80.5.
  EXPECT_TRUE(attendreQue([&] { return page->soldes().value("CTX").value("FC") == 80.5; }));
}

// Each table is imported on its own. The trigger refuses the second movement, so the first one,
// BON, is rolled back with it, while the account written earlier stays.
TEST_F(TresoEchange, UneErreurDeBaseAnnuleLaTableEnCours) {
  semis(base()).execute(
      QStringLiteral("CREATE TRIGGER echec_essai BEFORE INSERT ON mouvements_tresorerie WHEN NEW.montant = "
                     "666 BEGIN SELECT RAISE(ABORT, 'refus de test'); END"));
  TresorerieComptesPage* page = ouvrir<TresorerieComptesPage>();
  repondre(
      {QJsonObject{{"status", "success"},
                   {"comptes", QJsonArray{QJsonObject{{"iu", "CT1"}, {"nom", "Coffre"}, {"status", "0"}}}},
                   {"mouvements", QJsonArray{QJsonObject{{"iu", "BON"}, {"montant", 1}},
                                             QJsonObject{{"iu", "MAUVAIS"}, {"montant", 666}}}}}});
  armer();
  lancer(page, true);
  choisirMars();
  ASSERT_TRUE(attendreQue([] { return message().startsWith(QStringLiteral("Erreur import : ")); }));
  EXPECT_TRUE(message().contains(QStringLiteral("refus de test")));
  EXPECT_EQ(
      entier(QStringLiteral("SELECT COUNT(*) FROM comptes_tresorerie WHERE iu = 'CT1' AND etat = 'ok'")), 1);
  EXPECT_EQ(mouvements().size(), 0);

  // A list that is no list, and an HTML page.
  repondre({QJsonObject{{"status", "success"}, {"comptes", "rien"}}});
  armer();
  lancer(page, true);
  choisirMars();
  EXPECT_TRUE(attendreQue(
      [] { return message().startsWith(QStringLiteral("Erreur import : Exception: « comptes »")); }));
  serveurEssai().effacerComportements();
  ComportementEssai html;
  // Status 200 makes the request succeed as HTTP, so the body alone causes the error, and its
  // beginning is quoted in the message.
  html.statut = 200;
  html.corps = "<html>maintenance</html>";
  serveurEssai().setComportement(kCheminTresoEssai, html);
  lancer(page, true);
  choisirMars();
  EXPECT_TRUE(attendreQue([] {
    return message() ==
           QStringLiteral(
               "Erreur import : Exception: Reponse non-JSON du serveur (api_tresorerie.php absent "
               "ou en erreur). Debut de la reponse : <html>maintenance</html>");
  }));
}

// A server that does not answer in time must end in an import error rather than a page left
// waiting.
TEST_F(TresoEchange, DelaiDepasseSurLImport) {
  DelaiDepasse pendu(serveurEssai(), kCheminTresoEssai, 0.002);  // 120 s become a quarter of a second
  TresorerieComptesPage* page = ouvrir<TresorerieComptesPage>();
  lancer(page, true);
  choisirMars();
  EXPECT_TRUE(attendreQue([] { return message().startsWith(QStringLiteral("Erreur import : ")); }));
}

}  // namespace
