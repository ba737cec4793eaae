/*
 * Deletes a product on the device or on the test server and checks what the deletion leaves
 * behind. Locally, infosLocales() gathers the stock, the counts and the basket state,
 * lignesConfirmation() turns them into the dialog's text, and supprimerLocal() takes the same
 * infos to write the stock movements and mark the product. Online, infos() and supprimerEnLigne()
 * do this on the pushed rows, and envoiProduits2() sends the device's copy afterwards. In both
 * cases the product's row stays and is marked, not removed.
 */
#include <gtest/gtest.h>

#include "core/database_service.h"
#include "core/erreur.h"
#include "core/horloge.h"
#include "core/preferences_store.h"
#include "core/proprietaires.h"
#include "produits/catalogue_service.h"
#include "produits/suppression_produit.h"
#include "serveur_essai/endpoint_auto_sync.h"
#include "serveur_essai/lignes_poussees_essai.h"
#include "serveur_essai/serveur_essai.h"
#include "support/lignes_poussees_semees.h"
#include "support/semis_essai.h"
#include "support/serveur_essai_fixture.h"

namespace {

// Runs on the device's base alone. _notices gathers the names of the tables the write layer
// reports, which shows whether a deletion would be announced to the push.
class SuppressionLocale : public TestDonnees {
 protected:
  void SetUp() override {
    TestDonnees::SetUp();
    ouvrirBasePrete();
    auto& p = PreferencesStore::instance();
    // The name and email end up in the movement's user and id_user.
    p.setString(QStringLiteral("nom"), QStringLiteral("Awa"));
    p.setString(QStringLiteral("email"), QStringLiteral("awa@x.cd"));
    // A fixed clock makes the movement's date_operation predictable and gives a lower bound for
    // its number.
    horloge::fixer(QDateTime(QDate(2026, 3, 14), QTime(10, 0)));
    // The push learns of the deletion from the write layer.
    DatabaseService::instance().setNotifieurEcriture([this](const QString& t) { _notices << t; });
  }
  // Inserts a live product (status 0, etat "ok") and returns its row id. Nothing is written to the
  // journal, so its quantity and its journal agree only if mouvement() was called with the same
  // figure.
  qint64 produit(const QString& code, double qte, const QString& nature = QStringLiteral("Produit")) {
    return DatabaseService::instance().insert(QStringLiteral("produits"), {{"produit", "Lait"},
                                                                           {"barcode", code},
                                                                           {"qte", qte},
                                                                           {"pa", 2.0},
                                                                           {"pv", 3.0},
                                                                           {"idm", "7"},
                                                                           {"id_suc", "S1"},
                                                                           {"status", 0},
                                                                           {"etat", "ok"},
                                                                           {"nature", nature}});
  }
  void mouvement(const QString& code, const QString& op, double qte) {
    // Writing to entre_sorties from a test is done under this guard, which lasts until the helper
    // returns.
    const proprietaires::PorteeEssai essai;
    DatabaseService::instance().insert(QStringLiteral("entre_sorties"), {{"barcode", code},
                                                                         {"operation", op},
                                                                         {"qte", qte},
                                                                         {"status", "0"},
                                                                         {"idm", "7"},
                                                                         {"id_suc", "S1"},
                                                                         {"date_operation", "2026-01-02"}});
  }
  Rows requete(const QString& sql) { return DatabaseService::instance().rawQuery(sql); }
  Executor& db() { return *attendre(DatabaseService::instance().database()); }

  QStringList _notices;
};

TEST_F(SuppressionLocale, CasDeStock) {
  struct Cas {
    const char* nom;
    QString code;
    // Quantity on the product's own row; it may differ from what the journal adds up to.
    double qte;
    QString nature;
    double journal;          // an "Entree" already in the journal (0: none)
    QString ligneStock;      // the dialog's stock line; empty: none
    QStringList mouvements;  // "operation qte" written by the deletion, in id order
  };
  // The deletion first aligns the journal with the product's quantity, then brings it to 0. For A6
  // the journal says 6 and the product 10, so a report of 4 comes before an exit of 10: 6 + 4 - 10
  // = 0. For A3 there is no journal: a report of -4, then an entry of 4. At 12 against 12 no
  // report is needed. A service, a product without barcode and a stock of 0 write no movement.
  const Cas cas[] = {
      {"stock 12",
       "A1",
       12,
       "Produit",
       12,
       QStringLiteral(
           "• Son stock actuel de 12 sera SORTI du stock par un mouvement tracé « Suppression du produit » "
           "(la valeur de votre inventaire baisse d'autant)."),
       {"Sortie 12"}},
      {"stock 7.5",
       "A2",
       7.5,
       "Produit",
       7.5,
       QStringLiteral("• Son stock actuel de 7,5 sera SORTI du stock par un mouvement tracé « Suppression du "
                      "produit » (la valeur de votre inventaire baisse d'autant)."),
       {"Sortie 7.5"}},
      {"stock -4",
       "A3",
       -4,
       "Produit",
       0,
       QStringLiteral("• Son stock est négatif (-4) : un mouvement de régularisation le ramènera à 0."),
       {"Report initial -4", "Entree 4"}},
      {"stock 0",
       "A4",
       0,
       "Produit",
       0,
       QStringLiteral("• Son stock est à 0 : aucune sortie ne sera enregistrée."),
       {}},
      {"service", "A5", 3, "Service", 0, {}, {}},
      {"sans code-barres",
       "",
       5,
       "Produit",
       0,
       QStringLiteral(
           "• Son stock actuel de 5 sera SORTI du stock par un mouvement tracé « Suppression du produit » "
           "(la valeur de votre inventaire baisse d'autant)."),
       {}},
      {"écart de report initial de 4",
       "A6",
       10,
       "Produit",
       6,
       QStringLiteral(
           "• Son stock actuel de 10 sera SORTI du stock par un mouvement tracé « Suppression du produit » "
           "(la valeur de votre inventaire baisse d'autant)."),
       {"Report initial 4", "Sortie 10"}},
  };
  for (const Cas& c : cas) {
    SCOPED_TRACE(c.nom);
    // A journal of 0 means no row at all, not a row with quantity 0.
    if (c.journal != 0) mouvement(c.code, QStringLiteral("Entree"), c.journal);
    const qint64 id = produit(c.code, c.qte, c.nature);
    // Marks where the journal ends before the deletion, so that the seeded entry is not taken for
    // one the deletion wrote. COALESCE gives 0 while the table is still empty.
    const qint64 dernier =
        requete("SELECT COALESCE(MAX(id), 0) FROM entre_sorties").first().first().toLongLong();
    // Read before the deletion and handed to it, so the dialog and the written movements rest on
    // the same figures.
    const InfosSuppression infos = SuppressionProduit::infosLocales(db(), id, c.code, "7", "S1");
    EXPECT_FALSE(infos.enPanier);
    const QStringList lignes = SuppressionProduit::lignesConfirmation(infos);
    EXPECT_EQ(lignes.first(), QStringLiteral("« Lait »"));
    // Six lines are fixed; the stock line, when there is one, comes third. A service has none, and
    // a stock of 0 still gets one saying that nothing will be recorded.
    EXPECT_EQ(lignes.size(), c.ligneStock.isEmpty() ? 6 : 7);
    if (!c.ligneStock.isEmpty()) {
      EXPECT_EQ(lignes[2], c.ligneStock);
    }

    // Seeding wrote through the same service, so its notices must go before the deletion's are
    // looked at.
    _notices.clear();
    SuppressionProduit::supprimerLocal(DatabaseService::instance(), id, c.code, infos, "7", "S1");
    EXPECT_TRUE(_notices.contains(QStringLiteral("produits")));
    // Checked both ways: a deletion without movement must not announce the journal either.
    EXPECT_EQ(_notices.contains(QStringLiteral("entre_sorties")), !c.mouvements.isEmpty());
    const Rows p = requete(QStringLiteral("SELECT status, etat, qte FROM produits WHERE id = %1").arg(id));
    EXPECT_EQ(p.first().value("status").toString(), QStringLiteral("1"));
    EXPECT_EQ(p.first().value("etat").toString(), QStringLiteral("no"));
    QStringList ecrits;
    // Ordered by id, so the comparison also fixes the order of writing: the report comes before
    // the exit or entry that clears the stock.
    for (const Row& m :
         requete(QStringLiteral("SELECT operation, qte FROM entre_sorties WHERE id > %1 ORDER BY id")
                     .arg(dernier)))
      ecrits << m.value("operation").toString() + " " + QString::number(m.value("qte").toDouble());
    EXPECT_EQ(ecrits, c.mouvements);
    if (!c.mouvements.isEmpty()) {
      EXPECT_EQ(p.first().value("qte").toDouble(), 0.0);
    }
    // Without a movement to bring it down, the quantity stays as it was: 3 for the service, 5 for
    // the product without barcode.
    if (c.nature == QLatin1String("Service") || c.code.isEmpty()) {
      EXPECT_EQ(p.first().value("qte").toDouble(), c.qte);  // the stock engine leaves it alone
    }
  }
}

TEST_F(SuppressionLocale, LeMouvementPorteChaqueChamp) {
  mouvement(QStringLiteral("B1"), QStringLiteral("Entree"), 3);
  const qint64 id = produit(QStringLiteral(" B1 "), 3);
  DatabaseService::instance().execute(QStringLiteral("UPDATE produits SET barcode = 'B1'"));
  const InfosSuppression infos = SuppressionProduit::infosLocales(db(), id, "B1", "7", "S1");
  SuppressionProduit::supprimerLocal(DatabaseService::instance(), id, "B1", infos, "7", "S1");
  // A second local deletion with the same infos writes a second row. That gives two numbers made
  // almost at the same moment to compare.
  SuppressionProduit::supprimerLocal(DatabaseService::instance(), id, "B1", infos, "7", "S1");
  const Rows m = requete("SELECT * FROM entre_sorties WHERE motif LIKE 'Suppression%' ORDER BY id");
  ASSERT_EQ(m.size(), 2);
  const Row& r = m.first();
  EXPECT_EQ(r.value("motif").toString(), SuppressionProduit::kMotif);
  EXPECT_EQ(r.value("user").toString(), QStringLiteral("Awa"));
  EXPECT_EQ(r.value("id_user").toString(), QStringLiteral("awa@x.cd"));
  // The movement keeps the product's row id as well as its barcode, stored as text.
  EXPECT_EQ(r.value("id_produit").toString(), QString::number(id));
  EXPECT_EQ(r.value("date_operation").toString(), QStringLiteral("2026-03-14"));
  EXPECT_EQ(r.value("etat").toString(), QStringLiteral("no"));
  // The exit carries a purchase price of 0, although the product was seeded with 2.0.
  EXPECT_EQ(r.value("pa").toDouble(), 0.0);
  const QString num = r.value("num").toString();
  // Has to hold before the number is cut out below, since the cut relies on the length of both
  // ends.
  ASSERT_TRUE(num.startsWith(QStringLiteral("SUPPR")) && num.endsWith(QStringLiteral("_B1")));
  // Drops the 5 characters of "SUPPR" and the 3 of "_B1": from a num of 21 characters, mid(5, 13)
  // leaves the 13 digits. The bound is not an equality because the number may run ahead of the
  // clock to stay unique.
  EXPECT_GE(num.mid(5, num.size() - 8).toLongLong(), horloge::epochMs());
  EXPECT_TRUE(r.value("iu").toString().startsWith(num));
  // The iu is the num with something added, so it must be strictly longer.
  EXPECT_GT(r.value("iu").toString().size(), num.size());
  // Two deletions within one millisecond still get two numbers.
  EXPECT_NE(m[1].value("num").toString(), num);
  EXPECT_NE(m[1].value("iu").toString(), r.value("iu").toString());
}

TEST_F(SuppressionLocale, PanierOuvertEtComptes) {
  const qint64 id = produit(QStringLiteral("C1"), 2);
  const qint64 autre = produit(QStringLiteral("C2"), 2);
  auto& d = DatabaseService::instance();
  {
    const proprietaires::PorteeEssai essai;
    // Three sales with status '0', '1' and '2'. Two are expected in the count; 3 would mean that
    // the one with status '1' had been let in.
    semis(d).execute(
        QStringLiteral("INSERT INTO ventes (barcode, id_produit, status, idm, id_suc) VALUES ('C1', '', '0', "
                       "'7', 'S1'), ('C1', '', '1', '7', 'S1'), ('C1', '', '2', '7', 'S1')"));
    // Same idea for the journal: three rows, one with status '1', and two expected.
    d.execute(QStringLiteral(
        "INSERT INTO entre_sorties (barcode, operation, status, idm, id_suc) VALUES ('C1', "
        "'Report initial', '0', '7', 'S1'), ('C1', 'Entree', '1', '7', 'S1'), ('C1', 'Sortie', "
        "'0', '7', 'S1')"));
  }
  InfosSuppression i = SuppressionProduit::infosLocales(db(), id, "C1", "7", "S1");
  EXPECT_EQ(i.nbVentes, 2);
  EXPECT_EQ(i.nbMouvements, 2);
  // None of the statuses seeded so far makes an open basket; it takes a sale with status '3'.
  EXPECT_FALSE(i.enPanier);
  // In a basket by barcode, or by product id.
  {
    const proprietaires::PorteeEssai essai;
    // The first line names C1 by barcode and has no id. The second has an empty barcode and holds
    // the id of C2, so C2 can be found through its id alone.
    semis(d).execute(
        QStringLiteral("INSERT INTO ventes (barcode, id_produit, status, idm, id_suc) VALUES ('C1', '', '3', "
                       "'7', 'S1'), ('', '%1', '3', '7', 'S1')")
            .arg(autre));
  }
  EXPECT_TRUE(SuppressionProduit::infosLocales(db(), id, "C1", "7", "S1").enPanier);
  EXPECT_TRUE(SuppressionProduit::infosLocales(db(), autre, "C2", "7", "S1").enPanier);
  // The basket line belongs to S1, so the same product asked for in S2 is free.
  EXPECT_FALSE(SuppressionProduit::infosLocales(db(), autre, "C2", "7", "S2").enPanier);
}

TEST_F(SuppressionLocale, UnEchecAnnuleToutEtNeNotifieRien) {
  mouvement(QStringLiteral("D1"), QStringLiteral("Entree"), 5);
  const qint64 id = produit(QStringLiteral("D1"), 5);
  const InfosSuppression infos = SuppressionProduit::infosLocales(db(), id, "D1", "7", "S1");
  // Makes the step that marks the product fail inside SQLite. A TEMP trigger exists only on the
  // connection that created it, so it works here because the deletion runs on the same one, and it
  // vanishes when that connection closes.
  semis(DatabaseService::instance())
      .execute(QStringLiteral("CREATE TEMP TRIGGER panne BEFORE UPDATE OF status ON produits BEGIN SELECT "
                              "RAISE(ABORT, 'disque plein'); END"));
  // Taken after the seeding, so an unchanged count means that the movement of the failed deletion
  // was undone along with the rest.
  const int avant = requete("SELECT COUNT(*) FROM entre_sorties").first().first().toInt();
  _notices.clear();
  EXPECT_THROW(SuppressionProduit::supprimerLocal(DatabaseService::instance(), id, "D1", infos, "7", "S1"),
               std::exception);
  EXPECT_EQ(requete("SELECT COUNT(*) FROM entre_sorties").first().first().toInt(), avant);
  EXPECT_EQ(
      requete(QStringLiteral("SELECT status FROM produits WHERE id = %1").arg(id)).first().first().toInt(),
      0);
  // Notices may go out only once the writes are kept; one sent earlier would announce rows that
  // the rollback has just removed.
  EXPECT_TRUE(_notices.isEmpty());
}

// ---------------------------------------------------------------------------------------------

class SuppressionEnLigne : public TestServeurEssai {
 protected:
  void SetUp() override {
    TestServeurEssai::SetUp();
    ouvrirBasePrete();
    _c.idm = QStringLiteral("7");
    _c.idSuc = QStringLiteral("S1");
    _c.internetOnly = QStringLiteral("oui");
    // A product a device pushed, one of its sales and one entry.
    _id = serveurEssai().avecBase([](ConnexionSqlite& b) {
      // The product's row says 6.5 while its entry less its sale makes 8 - 1 = 7. The test can
      // then tell which figure the deletion takes out: the 6.5 of the row.
      lignesPousseesSemees::produit(b, QStringLiteral("7"), QStringLiteral("S1"), QStringLiteral("Huile"),
                                    QStringLiteral("H1"), 6.5, {{"pv", 2}});
      lignesPousseesSemees::pousser(b, QStringLiteral("ventes"), QStringLiteral("7"), QStringLiteral("S1"),
                                    {{"barcode", "H1"},
                                     {"qte", 1},
                                     {"status", "0"},
                                     {"nature", "Produit"},
                                     {"date_operation", "2026-01-01"},
                                     {"iu", "VH1"}});
      lignesPousseesSemees::pousser(b, QStringLiteral("entre_sorties"), QStringLiteral("7"),
                                    QStringLiteral("S1"),
                                    {{"barcode", "H1"},
                                     {"operation", "Entree"},
                                     {"qte", 8},
                                     {"status", "0"},
                                     {"date_operation", "2026-01-01"},
                                     {"iu", "EH1"}});
      // Finds the seeded product by the key PRS1_H1. The device's copy inserted later carries the
      // same iu, which is what ties the two together.
      return *lignes_poussees_essai::idProduit(b, QStringLiteral("7"), QStringLiteral("PRS1_H1"));
    });
  }
  // A row that is not there gives an empty object, so a check on its values fails instead of
  // reading a missing optional.
  QJsonObject pousse(const QString& table, const QString& iu) {
    return auto_sync_essai::ligne(serveurEssai(), table, iu).value_or(QJsonObject());
  }
  // Selects by the deletion's motif, which leaves out the seeded entry EH1. The fields are read
  // from the JSON that the device pushed, not from columns of their own.
  Rows sortiesPoussees() {
    return serveurEssai().avecBase([](ConnexionSqlite& b) {
      return b.rawQuery(
          QStringLiteral("SELECT json_extract(donnees, '$.operation') AS operation, "
                         "json_extract(donnees, '$.qte') AS qte FROM auto_sync_lignes WHERE tbl = "
                         "'entre_sorties' AND json_extract(donnees, '$.motif') = ?"),
          {SuppressionProduit::kMotif});
    });
  }
  ContexteCatalogue _c;
  // Id on the server's side, as the online calls expect it; it is not a row id of the device's
  // base.
  qint64 _id = 0;
};

// The deletion reads and marks the pushed product, as a device's deletion pushed would: its stock leaves
// by one journal row, sent again nothing more; the device's copy sent afterwards does not bring it back.
TEST_F(SuppressionEnLigne, InfosSuppressionPuisEnvoiDeLaCopieLocale) {
  const InfosSuppression i = attendre(SuppressionProduit::infos(_c, _id, QStringLiteral("H1")));
  EXPECT_EQ(i.produit, QStringLiteral("Huile"));
  EXPECT_DOUBLE_EQ(i.qte, 6.5);
  EXPECT_EQ(i.nbVentes, 1);
  EXPECT_EQ(i.nbMouvements, 1);
  EXPECT_FALSE(i.enPanier);
  // A line of the online checkout's open basket.
  serveurEssai().avecBase([this](ConnexionSqlite& b) {
    // An online basket line uses status '3' as a local one does, but sits in caisse_ventes and is
    // tied to the product by id, here bound as text.
    b.execute(QStringLiteral("INSERT INTO caisse_ventes (iu, id_produit, idm, id_suc, status) VALUES ('L1', "
                             "?, '7', 'S1', '3')"),
              {QString::number(_id)});
  });
  EXPECT_TRUE(attendre(SuppressionProduit::infos(_c, _id, QStringLiteral("H1"))).enPanier);

  attendre(SuppressionProduit::supprimerEnLigne(_c, _id));
  // Sent again as after a lost answer: it must succeed without a second exit, whereas a repeated
  // local deletion writes another row.
  attendre(SuppressionProduit::supprimerEnLigne(_c, _id));
  EXPECT_EQ(
      pousse(QStringLiteral("produits"), QStringLiteral("PRS1_H1")).value("status").toVariant().toString(),
      QStringLiteral("1"));
  const Rows sorties = sortiesPoussees();
  ASSERT_EQ(sorties.size(), 1);
  EXPECT_EQ(sorties.first().value("operation").toString(), QStringLiteral("Sortie"));
  EXPECT_DOUBLE_EQ(sorties.first().value("qte").toDouble(), 6.5);
  // An id that matches no product is an error for the caller, whether positive or negative, and
  // not a deletion that quietly did nothing.
  EXPECT_THROW(attendre(SuppressionProduit::supprimerEnLigne(_c, 999)), ErreurMeruva);
  EXPECT_THROW(attendre(SuppressionProduit::supprimerEnLigne(_c, -999)), ErreurMeruva);

  // The device's live copy goes up with update_produit: its price is kept, its status and stock are not.
  DatabaseService::instance().insert(QStringLiteral("produits"), {{"produit", "Huile"},
                                                                  {"barcode", "H1"},
                                                                  {"idm", "7"},
                                                                  {"id_suc", "S1"},
                                                                  {"iu", "PRS1_H1"},
                                                                  {"pv", 3},
                                                                  {"qte", 6.5},
                                                                  {"status", 0}});
  attendre(SuppressionProduit::envoiProduits2(_c, QStringLiteral("H1")));
  // No product on the device has this barcode; the call must still end without throwing.
  attendre(SuppressionProduit::envoiProduits2(_c, QStringLiteral("ABSENT")));
  // The copy carried pv 3, status 0 and qte 6.5. The server takes the 3 over its own 2, but keeps
  // status 1 and a stock of 0, so a device that still has the product alive cannot undo the
  // deletion.
  const QJsonObject apres = pousse(QStringLiteral("produits"), QStringLiteral("PRS1_H1"));
  EXPECT_EQ(apres.value("pv").toDouble(), 3);
  EXPECT_EQ(apres.value("status").toVariant().toString(), QStringLiteral("1"));
  EXPECT_EQ(apres.value("qte").toDouble(), 0);

  // A refusal is only logged.
  serveurEssai().setComportement(CatalogueService::kChemin, {0, 500, {}});
  // Has to exist before the call, since the log line is the sole trace the failure leaves.
  CaptureJournal journal;
  // Must return normally despite the HTTP 500, unlike supprimerEnLigne(), which throws on failure.
  attendre(SuppressionProduit::envoiProduits2(_c, QStringLiteral("H1")));
  EXPECT_TRUE(journal.contient(QStringLiteral("envoiProduits2 échec (H1): HTTP 500")));
}

}  // namespace
