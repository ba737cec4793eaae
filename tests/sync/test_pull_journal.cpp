/*
 * Drives the delta pull of the journal: sales, movements and products come from the test server
 * page by page, are applied to the local base, and the stock of the products concerned is
 * recomputed. The tests follow a call through the time gates and back-off that may hold it, the
 * sentinel that may spare the download, the checks that reject rows or cursors, and the cursor
 * stored for the next call. The service is one shared instance read against a simulated clock, so
 * tests move time with avancer, force a pull or call reinitialiser to get past its gates.
 */
#include <QSignalSpy>

#include "core/signal_stock.h"
#include "pull_fixture.h"
#include "support/semis_essai.h"
#include "sync/pull_commun.h"

namespace {

using JournalPull = PullTest;

// Barcode 111.0 is normalised to 111 before it is stored, so both sales and the entry touch one
// product: 10 - 2 - 1 + 5 = 12, with a single barcode returned.
TEST_F(JournalPull, AppliqueLesLignesDuServeurEtRecalculeLeStock) {
  produitLocal(QStringLiteral("111"), 10);
  deposer(QStringLiteral("ventes"), {venteA("V1", "111", 2), venteA("V2", "111.0", 1)});
  deposer(QStringLiteral("entre_sorties"), {mouvementA("E1", "111", "Entree", 5)});
  const QStringList barcodes = pull();
  EXPECT_EQ(barcodes, QStringList{QStringLiteral("111")});
  EXPECT_DOUBLE_EQ(qteProduit(QStringLiteral("111")), 12);
  EXPECT_EQ(
      entier(QStringLiteral("SELECT COUNT(*) FROM ventes WHERE idm = 'M1' AND id_suc = 'S1' AND etat = 'ok' "
                            "AND barcode = '111'")),
      2);
  EXPECT_EQ(
      JournalPullService::instance().status(),
      QStringLiteral("réception delta : 2 vente(s), 1 mouvement(s), 0 produit(s) (0 nouveau(x)) · 1 stock(s) "
                     "recalculé(s)"));
  EXPECT_EQ(enAttente(), 0) << "pulled rows are never sent back";
}

TEST_F(JournalPull, CeQuUnAppareilPousseRevientSurUnAutre) {
  // Device A sends through the push endpoint, then this database plays device B, which lacks them.
  for (int i = 0; i < 5; ++i) vente({{"barcode", "777"}, {"nature", "Produit"}});
  ASSERT_EQ(envoyer(QStringLiteral("ventes")).acked, 5);
  // The identifiers are noted before the local sales are deleted, because they are the proof that
  // the rows coming back are the same ones.
  const QStringList ius = [] {
    QStringList l;
    for (const Row& r : base().rawQuery(QStringLiteral("SELECT iu FROM ventes ORDER BY iu")))
      l << r.value("iu").toString();
    return l;
  }();
  semis(base()).execute(QStringLiteral("DELETE FROM ventes"));
  produitLocal(QStringLiteral("777"), 20);
  EXPECT_EQ(pull(), QStringList{QStringLiteral("777")});
  QStringList recus;
  for (const Row& r : base().rawQuery(QStringLiteral("SELECT iu FROM ventes WHERE etat = 'ok' ORDER BY iu")))
    recus << r.value("iu").toString();
  EXPECT_EQ(recus, ius);
  // The product is created at 20 after the deletion, and the five returning sales take one each,
  // which leaves 15.
  EXPECT_DOUBLE_EQ(qteProduit(QStringLiteral("777")), 15);
  EXPECT_EQ(enAttente(), 0);
}

TEST_F(JournalPull, PortesDe15SecondesEtDe10Minutes) {
  pull();
  serveurEssai().oublierRequetes();
  // At 14 s the call is dropped before any request goes out, and the caller gets an empty list
  // rather than an error.
  avancer(14);
  EXPECT_TRUE(pull().isEmpty());
  EXPECT_TRUE(actionsRecues().isEmpty()) << "second call within 15 s";
  pull(true);
  EXPECT_EQ(actionsRecues(), QStringList{QStringLiteral("get_journal_depuis")}) << "forced";

  // 9 minutes after the last real download, back-off over: the sentinel is asked first.
  JournalPullService::instance().reinitialiser();
  // The reset above lets this unforced call through at once, although a forced pull has just run;
  // it starts the 10-minute count.
  pull();
  avancer(9 * 60);
  serveurEssai().oublierRequetes();
  // The sentinel needs something newer to announce. With nothing new it would spare the download,
  // and the second action expected below would not come.
  deposer(QStringLiteral("ventes"), {venteA("V1", "111", 1)});
  pull();
  EXPECT_EQ(actionsRecues(),
            (QStringList{QStringLiteral("sentinelle"), QStringLiteral("get_journal_depuis")}));
  // The download above restarted the count, so 11 more minutes put this call past the 10-minute
  // limit, where the journal is fetched without asking the sentinel.
  avancer(11 * 60);
  serveurEssai().oublierRequetes();
  pull();
  EXPECT_EQ(actionsRecues(), QStringList{QStringLiteral("get_journal_depuis")}) << "11 min: no sentinel";
}

// The sentinel gives the newest time of each table, compared with the stored cursor. A missing key
// counts as unknown and an equal time as possibly new, since the cursor also holds a number that
// the time alone cannot settle; both lead to a download. Three nulls, or three older times, spare
// it.
TEST_F(JournalPull, SentinelleEtReculs) {
  // Stored cursor: every table at the position 2024-03-01 12:00:00.
  PreferencesStore::instance().setString(
      JournalPullService::_cle(QStringLiteral("M1"), QStringLiteral("S1")),
      QStringLiteral(
          R"({"v":["2024-03-01 12:00:00",4],"e":["2024-03-01 12:00:00",2],"p":["2024-03-01 12:00:00",9]})"));
  const QString curseur = PreferencesStore::instance().texte(JournalPullService::_cle("M1", "S1"));
  struct Cas {
    const char* max;
    bool telecharge;
  } cas[] = {
      {R"({"v":null,"e":null})", true},                            // key missing
      {R"({"v":"2024-03-01 12:00:00","e":null,"p":null})", true},  // equal
      {R"({"v":"2024-03-02 00:00:00","e":null,"p":null})", true},  // newer
      {R"({"v":null,"e":null,"p":null})", false},                  // all null
      {R"({"v":"2024-02-01 00:00:00","e":"2023-12-31 23:59:59","p":"2024-03-01 11:59:59"})", false},  // older
  };
  for (const Cas& c : cas) {
    JournalPullService::instance().reinitialiser();
    pull(true);  // a real download just started: the next call asks the sentinel
    // The cursor is put back after the forced pull, as that pull may store one of its own and the
    // comparison would then use another date than the one in the cases.
    PreferencesStore::instance().setString(JournalPullService::_cle("M1", "S1"), curseur);
    repondre(QStringLiteral("sentinelle"), QByteArray(R"({"status":"success","max":)") + c.max + "}");
    serveurEssai().oublierRequetes();
    // The wait must also stay under 10 minutes, or the journal would be downloaded without asking
    // the sentinel and the cases would prove nothing.
    avancer(91);  // past the back-off of the empty download
    pull();
    EXPECT_EQ(actionsRecues().contains(QStringLiteral("get_journal_depuis")), c.telecharge) << c.max;
    serveurEssai().effacerComportements();
  }

  // Nothing new, again and again: 30 s each time.
  JournalPullService::instance().reinitialiser();
  repondre(QStringLiteral("sentinelle"), R"({"status":"success","max":{"v":null,"e":null,"p":null}})");
  pull(true);
  EXPECT_EQ(horloge::maintenant().secsTo(JournalPullService::instance().prochaineSonde()), 30);
  // The delay does not grow with repeated empty answers. Each turn moves the clock 31 s, one past
  // the next probe, so the three turns stay within the 10 minutes where the sentinel is asked.
  for (int attendu : {30, 30, 30}) {
    avancer(int(horloge::maintenant().secsTo(JournalPullService::instance().prochaineSonde())) + 1);
    pull();
    EXPECT_EQ(horloge::maintenant().secsTo(JournalPullService::instance().prochaineSonde()), attendu);
  }
}

// The reception timer has the back-off's period and may end a little early: a round 30 s after an
// empty one, or up to 2 s before, asks the server again; a screen's well before does not, the engine's
// own (coming at its period, whatever phase the back-off took from another pull) does.
TEST_F(JournalPull, LaReceptionSuivanteNeSautePasLeReculDUnTourVide) {
  const struct {
    int apres;
    bool moteur;
    bool demande;
  } cas[] = {{30, false, true}, {29, false, true}, {28, false, true}, {20, false, false}, {20, true, true}};
  // At 20 s the 15 s gate is already open, so what holds the screen's call is the 30 s back-off,
  // and what lets the engine's call through is its second argument. The 28 s case marks the 2 s of
  // tolerance.
  for (const auto& c : cas) {
    JournalPullService::instance().reinitialiser();
    pull(true);  // nothing new: the back-off
    serveurEssai().oublierRequetes();
    avancer(c.apres);
    attendre(JournalPullService::instance().pullDelta(false, c.moteur));
    EXPECT_EQ(!actionsRecues().isEmpty(), c.demande) << c.apres << " s, moteur " << c.moteur;
  }
}

// A call stops after 8 pages of 10, so 80 of the 100 sales arrive. The next call starts from the
// stored cursor and reads the last 20 in two pages, the second of them asked from position 90.
TEST_F(JournalPull, HuitPagesAuPlusPuisReprise) {
  pulls_essai::setTaillePage(serveurEssai(), 10);
  QList<QJsonObject> ventes;
  for (int i = 0; i < 100; ++i)
    ventes << venteA(QStringLiteral("V%1").arg(i), QStringLiteral("%1").arg(200 + i % 7), 1);
  deposer(QStringLiteral("ventes"), ventes);
  pull();
  EXPECT_EQ(actionsRecues().count(QStringLiteral("get_journal_depuis")), 8);
  EXPECT_EQ(entier(QStringLiteral("SELECT COUNT(*) FROM ventes")), 80);
  EXPECT_TRUE(JournalPullService::instance().status().endsWith(QStringLiteral(" · 8 pages")));
  serveurEssai().oublierRequetes();
  // A call that brought rows sets no 30 s back-off, so passing the 15 s gate is enough to fetch
  // the rest.
  avancer(16);
  pull();
  EXPECT_EQ(entier(QStringLiteral("SELECT COUNT(*) FROM ventes")), 100);
  EXPECT_EQ(entier(QStringLiteral("SELECT COUNT(DISTINCT iu) FROM ventes")), 100);
  const QList<RequeteHttp> r = serveurEssai().requetesRecues(kCheminImportEssai);
  ASSERT_FALSE(r.isEmpty());
  EXPECT_TRUE(r.last().champ(QStringLiteral("curseur")).contains(pulls_essai::position(90)));
}

TEST_F(JournalPull, CurseurGardeTelQueRecuEtMaintenantSansCurseur) {
  // The text must be stored byte for byte. Parsing and writing it again with Qt would turn 1.50
  // into 1.5 and sort the keys, and the server would get back a cursor it did not issue.
  const QByteArray curseur = R"({"v":["2024-01-01 00:00:00",1.50],"p":["2024-01-01 00:00:00",7],"e":[]})";
  repondre(QStringLiteral("get_journal_depuis"),
           QByteArray(R"({"status":"success","ventes":[],"curseur":)") + curseur + R"(,"tronque":false})");
  pull();
  EXPECT_EQ(PreferencesStore::instance().texte(JournalPullService::_cle("M1", "S1")).toUtf8(), curseur)
      << JournalPullService::instance().status().toStdString();

  // tronque without a cursor object: one page, and maintenant becomes the cursor.
  repondre(QStringLiteral("get_journal_depuis"),
           R"({"status":"success","ventes":[],"tronque":true,"maintenant":"2024-05-01 10:00:00"})");
  serveurEssai().oublierRequetes();
  pull(true);
  // Although tronque announces more, there is no position to ask the next page from, so the call
  // ends after one request.
  EXPECT_EQ(actionsRecues().size(), 1);
  EXPECT_EQ(PreferencesStore::instance().texte(JournalPullService::_cle("M1", "S1")),
            QStringLiteral("2024-05-01 10:00:00"));
  serveurEssai().oublierRequetes();
  pull(true);
  // The form of the stored value decides the field: a plain date goes out in depuis with curseur
  // empty, whereas a JSON cursor goes out in curseur.
  const RequeteHttp r = serveurEssai().requetesRecues(kCheminImportEssai).first();
  EXPECT_EQ(r.champ(QStringLiteral("depuis")), QStringLiteral("2024-05-01 10:00:00"));
  EXPECT_EQ(r.champ(QStringLiteral("curseur")), QString());
}

// motifRejet returns an empty string for an acceptable row, otherwise the column name and the
// reason. It looks at the columns in the given set, so produit may hold abc. Padded text, empty
// text, null and an absent column all pass.
TEST(PullNombres, ColonnesNumeriquesPrennentDesNombresFinis) {
  const QSet<QString> numeriques{QStringLiteral("qte")};
  const QList<QJsonValue> sains = {
      12, -3.5, QStringLiteral("12.5"), QStringLiteral(" 3 "), QString(), QJsonValue::Null, 1e12, -1e12};
  for (const QJsonValue& v : sains)
    EXPECT_EQ(pull::motifRejet(QStringLiteral("entre_sorties"), QJsonObject{{"qte", v}, {"produit", "abc"}},
                               numeriques),
              QString())
        << v.toVariant().toString().toStdString();
  EXPECT_EQ(pull::motifRejet(QStringLiteral("entre_sorties"), QJsonObject{{"produit", "abc"}}, numeriques),
            QString())
      << "absent";
  // Size matters as well as form: 1e12 passes above, while 999999999999999 is already refused,
  // even as text. A decimal comma, nan, inf and booleans are refused too, as none of them may
  // reach a sum of quantities.
  const QList<QJsonValue> refuses = {QStringLiteral("abc"),
                                     QJsonObject{{"a", 1}},
                                     QJsonArray{1, 2},
                                     1e300,
                                     QStringLiteral("1e300"),
                                     QStringLiteral("nan"),
                                     QStringLiteral("inf"),
                                     -2e15,
                                     QStringLiteral("12,5"),
                                     -1e15,
                                     QStringLiteral("-999999999999999"),
                                     true,
                                     false};
  for (const QJsonValue& v : refuses)
    EXPECT_TRUE(pull::motifRejet(QStringLiteral("entre_sorties"), QJsonObject{{"qte", v}}, numeriques)
                    .startsWith(QStringLiteral("qte : ")))
        << QJsonDocument(QJsonArray{v}).toJson().toStdString();
}

// V1 to V5 are refused one by one while the rest of the page is applied: V6, whose 2 comes as
// text, and V7 take 3 from 10, leaving 7. With product 222 that makes the 6 rejections in the
// status.
TEST_F(JournalPull, LignesAuxNombresIllisiblesRejeteesCommeDesRefus) {
  produitLocal(QStringLiteral("111"), 10);
  deposer(QStringLiteral("ventes"),
          {venteA("V1", "111", 0, {{"qte", "abc"}}), venteA("V2", "111", 0, {{"qte", QJsonObject{{"a", 1}}}}),
           venteA("V3", "111", 0, {{"qte", QJsonArray{1, 2}}}), venteA("V4", "111", 1e300),
           venteA("V5", "111", 1, {{"pv", "cher"}}), venteA("V6", "111", 0, {{"qte", "2"}}),
           venteA("V7", "111", 1)});
  deposer(QStringLiteral("produits"),
          {produitA("222", 5, {{"pv", "cher"}}), produitA("333", 4, {{"pv", "250"}})});
  CaptureJournal journal;
  pull();
  EXPECT_DOUBLE_EQ(qteProduit(QStringLiteral("111")), 7);
  EXPECT_EQ(entier(QStringLiteral("SELECT COUNT(*) FROM ventes WHERE iu IN ('V6', 'V7')")), 2);
  EXPECT_EQ(entier(QStringLiteral("SELECT COUNT(*) FROM ventes")), 2);
  // SQLite can keep text in a numeric column, so the stored type is checked as well: the 2 sent as
  // text must have become a number.
  EXPECT_EQ(entier(QStringLiteral("SELECT COUNT(*) FROM ventes WHERE typeof(qte) = 'text' OR typeof(pv) = "
                                  "'text'")),
            0);
  EXPECT_DOUBLE_EQ(qteProduit(QStringLiteral("222")), -1) << "product refused";
  EXPECT_EQ(entier(QStringLiteral("SELECT pv FROM produits WHERE barcode = '333'")), 250);
  EXPECT_TRUE(JournalPullService::instance().status().endsWith(QStringLiteral(" · 6 ligne(s) rejetée(s)")))
      << JournalPullService::instance().status().toStdString();
  // Rejections are logged in one line for each table, listing key and reason, not in one line for
  // each row.
  EXPECT_EQ(journal.compte(QStringLiteral("[JournalPull] ventes rejets: [")), 1);
  EXPECT_TRUE(
      journal.contient(QStringLiteral(R"x({"cle":"V5","reason":"pv : valeur non numérique (cher)")x")));
  EXPECT_EQ(journal.compte(QStringLiteral("[JournalPull] produits rejets: [")), 1);

  // The completion walk refuses them alike.
  semis(base()).execute(QStringLiteral("DELETE FROM ventes"));
  // With the sales deleted, V7 is missing again and is the one row added. V1 goes into rejets and
  // is left out of the returned count.
  pull::Rejets rejets;
  const QJsonArray lignes{venteA("V1", "111", 0, {{"qte", "abc"}}), venteA("V7", "111", 1)};
  EXPECT_EQ(base().transaction([&](Executor& e) {
    return JournalPullService::_completerTable(e, QStringLiteral("ventes"), lignes, "M1", "S1", &rejets);
  }),
            1);
  EXPECT_EQ(rejets.taille(), 1);
}

// A cursor of about 10000 characters is refused and one of about 3000 is kept. Storing an
// oversized one would replace a usable position, so the previous value stays and the call stops
// there, even when tronque announces more pages.
TEST_F(JournalPull, CurseurTropLongRefuseEtPrecedentGarde) {
  const QString cle = JournalPullService::_cle("M1", "S1");
  const QString avant = QStringLiteral(R"({"v":["2024-01-01 00:00:00",1]})");
  const auto reponse = [](qsizetype taille, const char* suite) {
    return QByteArray(R"({"status":"success","ventes":[],"curseur":{"v":[")") + QByteArray(taille, 'x') +
           R"(",1]},)" + suite + "}";
  };
  struct Cas {
    QByteArray corps;
    bool garde;
  };
  // The three bodies cover an oversized cursor object, an oversized maintenant, which is stored as
  // a cursor too, and a long cursor still within the limit.
  const QList<Cas> cas = {
      {reponse(10000, R"("tronque":true)"), true},
      {R"({"status":"success","ventes":[],"maintenant":")" + QByteArray(10000, '9') + R"("})", true},
      {reponse(3000, R"("tronque":false)"), false},
  };
  for (const Cas& c : cas) {
    PreferencesStore::instance().setString(cle, avant);
    repondre(QStringLiteral("get_journal_depuis"), c.corps);
    serveurEssai().oublierRequetes();
    CaptureJournal journal;
    pull(true);
    EXPECT_EQ(actionsRecues().size(), 1) << "no page after a refused cursor";
    EXPECT_EQ(PreferencesStore::instance().texte(cle) == avant, c.garde) << c.corps.left(60).toStdString();
    EXPECT_EQ(journal.contient(QStringLiteral("[JournalPull] curseur refusé (")), c.garde);
  }

  // The completion walk keeps its own cursor and reports the walk unfinished.
  const QString cleComplet = JournalPullService::_cleComplet("M1", "S1");
  PreferencesStore::instance().setString(cleComplet, avant);
  repondre(QStringLiteral("get_journal_depuis"), reponse(10000, R"("tronque":false)"));
  // The answer says there is nothing more, yet the walk returns nullopt: a refused cursor must not
  // pass for a completed walk.
  EXPECT_EQ(attendre(JournalPullService::instance().completerJournalLocal()), std::nullopt);
  EXPECT_EQ(PreferencesStore::instance().texte(cleComplet), avant);
}

// None of these rows may change the base or report a barcode: a sale with status 3, one whose
// identifier is the text null, one that is here unsent (4 stays, not 9), and a baseline movement,
// which belongs to the device that made it.
TEST_F(JournalPull, LignesIgnorees) {
  const qint64 locale = inserer(QStringLiteral("ventes"), {{"iu", "VL"},
                                                           {"barcode", "111"},
                                                           {"qte", 4},
                                                           {"idm", "M1"},
                                                           {"id_suc", "S1"},
                                                           {"etat", "no"},
                                                           {"status", "0"}});
  deposer(QStringLiteral("ventes"),
          {venteA("VP", "111", 1, {{"status", "3"}}), venteA("null", "112", 1), venteA("VL", "111", 9)});
  deposer(QStringLiteral("entre_sorties"), {mouvementA("RI", "113", "Report initial", 50)});
  EXPECT_TRUE(pull().isEmpty());
  EXPECT_EQ(entier(QStringLiteral("SELECT COUNT(*) FROM ventes")), 1);
  EXPECT_EQ(entier(QStringLiteral("SELECT COUNT(*) FROM entre_sorties")), 0);
  EXPECT_EQ(entier(QStringLiteral("SELECT qte FROM ventes WHERE id = ?"), {locale}), 4);
}

// For a product already here, the price follows the server but the quantity stays at 3, because
// stock comes from the local journal.
TEST_F(JournalPull, ProduitsNouveauxEtExistants) {
  produitLocal(QStringLiteral("500"), 3);
  deposer(QStringLiteral("produits"), {produitA("500", 99, {{"pv", 250}}), produitA("501", 40)});
  pull();
  EXPECT_DOUBLE_EQ(qteProduit(QStringLiteral("500")), 3) << "an existing product keeps its own quantity";
  EXPECT_EQ(entier(QStringLiteral("SELECT pv FROM produits WHERE barcode = '500'")), 250);
  EXPECT_DOUBLE_EQ(qteProduit(QStringLiteral("501")), 40);
  // A new product gets a baseline row of 40 along with its quantity. Later recomputation starts
  // from that row, which is how the sale of 5 below leads to 35.
  EXPECT_EQ(entier(QStringLiteral(
                "SELECT SUM(qte) FROM entre_sorties WHERE barcode = '501' AND operation = 'Report "
                "initial' AND status = '0'")),
            40);
  EXPECT_TRUE(
      JournalPullService::instance().status().contains(QStringLiteral("2 produit(s) (1 nouveau(x))")));
  // The new product's stock then follows the journal.
  deposer(QStringLiteral("ventes"), {venteA("V1", "501", 5)});
  pull(true);
  EXPECT_DOUBLE_EQ(qteProduit(QStringLiteral("501")), 35);
}

// A received movement names its product by the sender's id: it is pointed at this device's product of
// its barcode as soon as that product is here, whether it already was or comes in a later pull.
TEST_F(JournalPull, UnMouvementRecuPointeLeProduitDeCePoste) {
  produitLocal(QStringLiteral("111"), 10);
  deposer(QStringLiteral("entre_sorties"), {mouvementA("E1", "111", "Entree", 5, {{"id_produit", 7}}),
                                            mouvementA("E2", "222", "Entree", 3, {{"id_produit", 8}})});
  pull(true);
  const auto produitDe = [](const char* iu) {
    return base()
        .rawQuery(QStringLiteral("SELECT id_produit FROM entre_sorties WHERE iu = ?"),
                  {QString::fromLatin1(iu)})
        .value(0)
        .value(QStringLiteral("id_produit"))
        .toString();
  };
  const auto idLocal = [](const char* bc) {
    return QString::number(entier(QStringLiteral("SELECT id FROM produits WHERE barcode = ?"), {bc}));
  };
  EXPECT_EQ(produitDe("E1"), idLocal("111"));
  // The sender's 8 is stored as No8, which cannot be mistaken for the id of a local product, and
  // it stays so until barcode 222 exists here.
  EXPECT_EQ(produitDe("E2"), QStringLiteral("No8")) << "its product is not on this device yet";
  deposer(QStringLiteral("produits"), {produitA("222", 3)});
  deposer(QStringLiteral("ventes"), {venteA("V1", "111", 1, {{"id_produit", 9}})});
  pull(true);
  // E2 was received in the earlier pull and is not sent again; the arrival of its product is what
  // repoints it. E1, already resolved, must not move.
  EXPECT_EQ(produitDe("E2"), idLocal("222"));
  EXPECT_EQ(produitDe("E1"), idLocal("111"));
}

TEST_F(JournalPull, CodeBarreChangeSurAGardeUneSeuleLigne) {
  produitLocal(QStringLiteral("111"), 10);
  produitLocal(QStringLiteral("222"), 10);
  deposer(QStringLiteral("ventes"), {venteA("VX", "111", 2)});
  pull();
  deposer(QStringLiteral("ventes"), {venteA("VX", "222", 2)});
  pull(true);
  // The row is found by its iu, not by its barcode, so the second answer updates it instead of
  // adding another. Product 222 then bears the sale: 10 - 2 = 8.
  EXPECT_EQ(entier(QStringLiteral("SELECT COUNT(*) FROM ventes WHERE iu = 'VX'")), 1);
  EXPECT_EQ(
      base().rawQuery(QStringLiteral("SELECT barcode FROM ventes WHERE iu = 'VX'")).first().value("barcode"),
      QStringLiteral("222"));
  EXPECT_DOUBLE_EQ(qteProduit(QStringLiteral("222")), 8);
}

// Rows of one answer wait to be written together: a row met again in the same answer updates the
// first, and the rows keep the server's order whatever their columns.
TEST_F(JournalPull, UneLigneRevueDansLaMemeReponseModifieLaPremiere) {
  // V2 has one more column than its neighbours, so writing rows grouped by their columns could put
  // it after V3. V3 comes twice, and its second version must reach the first, still waiting to be
  // written, or there would be four rows.
  const QJsonArray lignes{venteA("V1", "111", 2), venteA("V2", "111", 1, {{"client", "Awa"}}),
                          venteA("V3", "111", 1), venteA("V3", "111", 5)};
  base().transaction([&](Executor& e) {
    JournalPullService::_appliquerJournal(e, QStringLiteral("ventes"), lignes, "M1", "S1", nullptr);
  });
  const Rows r = base().rawQuery(QStringLiteral("SELECT iu, qte, client FROM ventes ORDER BY id"));
  ASSERT_EQ(r.size(), 3);
  EXPECT_EQ(r[0].value("iu"), QStringLiteral("V1"));
  EXPECT_EQ(r[1].value("client"), QStringLiteral("Awa"));
  EXPECT_EQ(r[2].value("iu"), QStringLiteral("V3"));
  EXPECT_EQ(r[2].value("qte").toInt(), 5);
}

// Each unusable answer gives an empty list and a status that names the cause. Text that does not
// start like JSON is told apart from JSON that fails to parse, and a server message is passed on
// as it stands.
TEST_F(JournalPull, ReponsesInutilisables) {
  horloge::simulerDelais(true);  // the silent server's page gives up when the test moves the clock
  struct Cas {
    ComportementEssai comportement;
    const char* statut;
  } cas[] = {
      {{.statut = 200, .corps = "OK"}, "réception delta : réponse non JSON (serveur non migré ?)"},
      {{.statut = 200, .corps = R"({"status":"error","message":"Compte bloqué"})"},
       "réception delta : Compte bloqué"},
      {{.statut = 200, .corps = "{pas du json"}, "réception delta : réponse invalide"},
      {{.statut = 500, .corps = "Erreur interne"},
       "réception delta : réponse non JSON (serveur non migré ?)"},
      {{.delaiMs = 120000}, "réception delta : "},
  };
  for (const Cas& c : cas) {
    serveurEssai().setComportement(kCheminImportEssai, c.comportement);
    // The pull is started but not awaited yet: the silent case ends when the clock moves, so
    // waiting here first would leave its request pending.
    auto reception = JournalPullService::instance().pullDelta(true);
    if (c.comportement.delaiMs > 0) {
      EXPECT_TRUE(expirerRequetes(60000));
    }
    EXPECT_TRUE(attendre(std::move(reception)).isEmpty());
    EXPECT_TRUE(JournalPullService::instance().status().startsWith(QString::fromUtf8(c.statut)))
        << JournalPullService::instance().status().toStdString();
    // A failure is not an empty round. Counting it as one would delay the next attempt as if the
    // server had answered that nothing was new.
    EXPECT_EQ(JournalPullService::instance().vides(), 0) << "no back-off change";
    serveurEssai().effacerComportements();
  }
  // White space before the brace is still accepted as JSON, and tables absent from the answer
  // count as zero rows.
  repondre(QStringLiteral("get_journal_depuis"), " \n\t{\"status\":\"success\",\"tronque\":false}");
  pull(true);
  EXPECT_TRUE(
      JournalPullService::instance().status().startsWith(QStringLiteral("réception delta : 0 vente(s)")));
}

TEST_F(JournalPull, SignalDeStockSeulementPourLeTick) {
  QSignalSpy spy(&SignalStock::instance(), &SignalStock::change);
  deposer(QStringLiteral("ventes"), {venteA("V1", "111", 1)});
  attendre(JournalPullService::instance().pullDelta(true, true));
  EXPECT_EQ(spy.count(), 0) << "a forced pull raises nothing";
  deposer(QStringLiteral("ventes"), {venteA("V2", "111", 1)});
  // At 700 s, past the 10-minute limit, the journal is downloaded without the sentinel. The last
  // call therefore reaches the server too, and raises nothing because it applied nothing.
  avancer(700);
  attendre(JournalPullService::instance().pullDelta(false, true));
  EXPECT_EQ(spy.count(), 1);
  avancer(700);
  attendre(JournalPullService::instance().pullDelta(false, true));
  EXPECT_EQ(spy.count(), 1) << "nothing applied, nothing raised";
}

}  // namespace
