/*
 * Runs the checkout against a database opened for each test, with the clock held at 14 March 2025,
 * 09:30:05. A test seeds open lines in ventes, loads them and their totals through panierCaisse,
 * then closes the sale with enregistrer or ignorer and reads the tables back. The fixture shares
 * the preferences p and the state etat between these calls, so tests that make several sales reset
 * etat and clear ventes in between. Pure functions for conversion and numbering are checked
 * directly, without rows. Several tests also check what a sale leaves outside the tables: the
 * stored invoice preference, the data handed to the receipt and the log.
 */
#include <cmath>
#include <random>

#include "caisse/finalisation_vente.h"
#include "caisse/panier_caisse.h"
#include "core/database_service.h"
#include "core/erreur.h"
#include "core/executor.h"
#include "core/horloge.h"
#include "core/montants.h"
#include "core/preferences_store.h"
#include "core/proprietaires.h"
#include "core/taux_change.h"
#include "core/transmission_recu.h"
#include "support/fixtures.h"
#include "support/semis_essai.h"

namespace {

class Caisse : public TestDonnees {
 protected:
  void SetUp() override {
    TestDonnees::SetUp();
    // The date shows up in expected values: F20250314093005 for an invoice without a prefix,
    // CU120250314093005 at the head of a sale key. Changing it means changing those strings.
    db = ouvrirBaseAu(QDateTime(QDate(2025, 3, 14), QTime(9, 30, 5)));
    p.idm = "M1";
    p.idSuc = "S1";
    p.id = "U1";
    p.nom = "Awa";
    p.email = "awa@x.cd";
    p.devise = "USD";
    // Francs for one dollar, so 10 USD count as 25 000 FC unless a test sets another rate.
    p.taux = 2500;
    p.tableIu = "T1";
    etat.numeroFacture = "FAC000001";
  }
  void TearDown() override {
    // The clock is process-wide state; left as set here it would leak into tests run afterwards.
    horloge::reinitialiser();
    TestDonnees::TearDown();
  }
  // An open line of the signed-in user (or of table T1).
  void ligne(double totPv, const QString& devise = "USD", const QVariantMap& plus = {}) {
    // While a line is open (status 3) its facture column holds the user's id, not an invoice
    // number; finalisation replaces it. tot_pv is stored as given and is not recomputed when a
    // test overrides qte.
    Row r{{"produit", "Riz"}, {"qte", 1},         {"pv", totPv},   {"tot_pv", totPv}, {"tva", 0},
          {"remise", 0},      {"devise", devise}, {"status", "3"}, {"idm", "M1"},     {"id_suc", "S1"},
          {"facture", "U1"},  {"tableid", "T1"},  {"etat", "ok"}};
    // Inserting an existing key replaces its value, so plus overrides the defaults above as well
    // as adding columns.
    for (auto it = plus.begin(); it != plus.end(); ++it) r.insert(it.key(), it.value());
    {
      const proprietaires::PorteeEssai essai;
      semis(db).insert("ventes", r);
    }
  }
  // Built afresh from p at each call, so a test changes p.secteur or p.devise before calling. The
  // result is a copy: editing it does not touch p.
  ContextePanier contexte() const {
    ContextePanier c;
    c.idm = p.idm;
    c.idSuc = p.idSuc;
    c.secteur = p.secteur;
    c.idUtilisateur = p.id;
    c.tableIu = p.tableIu;
    c.devise = p.devise;
    c.taux = p.taux;
    return c;
  }
  // Loads lines and totals the way the screen would before closing the sale, so both describe the
  // same moment. etat is passed on and updated by the sale, which lets a retry carry on from what
  // an earlier attempt left in it.
  ResultatVente finaliser(const SaisieVente& s) {
    const auto c = contexte();
    const Rows lignes = panierCaisse::chargerLignes(*db, c);
    const auto totaux = panierCaisse::chargerTotaux(*db, c, p.devise);
    return FinalisationVente(DatabaseService::instance()).enregistrer(p, lignes, totaux, s, etat, "FAC");
  }
  // Takes the state as a parameter, unlike finaliser, so that a test can close a second sale under
  // another invoice number. No lines are passed, only totals.
  ResultatVente ignorer(const SaisieVente& s, EtatFinalisation& e) {
    const auto totaux = panierCaisse::chargerTotaux(*db, contexte(), p.devise);
    return FinalisationVente(DatabaseService::instance()).ignorer(p, totaux, s, e, "FAC");
  }
  // Reads the first column of the first row, so the query must return at least one row; a COUNT(*)
  // does so even on an empty table.
  int n(const QString& sql, const QVariantList& args = {}) {
    return db->rawQuery(sql, args).first().first().toInt();
  }
  // Every row of the tables a sale writes, to compare before and after a failed attempt.
  QString instantane() {
    // Rows are read in id order and written out with their column names, so two equal strings mean
    // that no row was added, removed or altered in these tables.
    QString s;
    for (const QString t : {"ventes", "clients", "journaliers", "patients", "entre_sorties", "tbl"})
      for (const Row& r : db->rawQuery("SELECT * FROM " + t + " ORDER BY id"))
        s += t + QVariant(r).toString() + QString::number(r.size()) + QStringList(r.keys()).join(',') + [&] {
          QStringList v;
          for (const auto& x : r) v << x.toString();
          return v.join('|');
        }() + "\n";
    return s;
  }

  Executor* db = nullptr;
  PreferencesVente p;
  EtatFinalisation etat;
};

TEST_F(Caisse, TotauxEtConversion) {
  struct Cas {
    QList<QPair<QString, QVariant>> lignes;
    QString deviseTravail;
    double convertedTotal;
    QString affichage;
    QString libelleConverti;
    double valeurConvertie;
  };
  // Euros enter no conversion: 7 EURO with 5000 FC give 5000 FC, or 2 USD. Amounts may come as
  // padded text: 10 USD and " 5000 " FC make 25 000 + 5 000 = 30 000 FC, or 12 USD. Text that is
  // no number counts as 0.
  const QList<Cas> cas = {
      {{{"USD", 10.0}}, "FC", 25000, "USD", "Total converti (FC)", 25000},
      {{{"USD", 10.0}, {"FC", QString(" 5000 ")}}, "FC", 30000, "FC", "Total converti (USD)", 12},
      {{{"EURO", 7.0}, {"FC", 5000}}, "FC", 5000, "FC", "Total converti (USD)", 2},
      {{{"FC", 5000}, {"FC", "abc"}}, "USD", 0, "FC", "Total converti (USD)", 0},  // a later row replaces
      {{{"EURO", 7.0}}, "USD", 0, "EURO", "", 0},
  };
  for (const Cas& c : cas) {
    SCOPED_TRACE((c.libelleConverti + c.deviseTravail).toStdString());
    const auto t = panierCaisse::convertir(c.lignes, c.deviseTravail, 2500);
    EXPECT_DOUBLE_EQ(t.convertedTotal, c.convertedTotal);
    // The preference passed is FC in every case, yet a basket holding only dollars shows USD and
    // one holding only euros shows EURO: what the basket contains comes first.
    EXPECT_EQ(panierCaisse::deviseAffichage(t, "FC"), c.affichage);
    const auto row = panierCaisse::ligneTotalConverti(t, 2500);
    // No converted line is returned for a basket of euros alone; the empty label in the table
    // stands for that.
    EXPECT_EQ(row ? row->libelle : QString(), c.libelleConverti);
    if (row) {
      EXPECT_DOUBLE_EQ(row->valeur, c.valeurConvertie);
    }
  }
  // A missing, unreadable, zero or unit rate falls back to 2300, whether it arrives as a number or
  // as text.
  for (const QVariant& taux : {QVariant(), QVariant("abc"), QVariant("0"), QVariant(1), QVariant("1")})
    EXPECT_EQ(tauxChange::effectif(taux), 2300) << taux.toString().toStdString();
  EXPECT_EQ(tauxChange::effectif(" 2500 "), 2500);
  // A rate of 1 is no rate: the cart's converted line and the finalisation both take the default.
  const auto usd = panierCaisse::convertir({{"USD", 10.0}}, "FC", 1);
  const auto ligne = panierCaisse::ligneTotalConverti(usd, 1);
  ASSERT_TRUE(ligne);
  // 10 x 2300; taking the rate of 1 literally would have given 10.
  EXPECT_DOUBLE_EQ(ligne->valeur, 23000);
  EXPECT_DOUBLE_EQ(ligne->valeur, usd.convertedTotal);
}

TEST_F(Caisse, PanierParUtilisateurOuParTableEtMontantAPayer) {
  // Due on this line: 10 + 1.5 of tax - 0.5 of discount = 11. Its qte_vente of 2.5 is what the
  // basket shows as quantity, in place of the 3 in qte.
  ligne(10, "USD", {{"qte", 3}, {"qte_vente", 2.5}, {"tva", 1.5}, {"remise", 0.5}});
  ligne(5000, "FC", {{"qte", 3}, {"qte_vente", 0}, {"facture", "U2"}});  // another user, same table
  ligne(99, "USD", {{"status", "0"}});                                   // already sold
  p.secteur = "PHARMACIE";
  auto c = contexte();
  // In this sector the basket belongs to the user, so the line of U2 stays out even though it sits
  // on the same table.
  Rows l = panierCaisse::chargerLignes(*db, c);
  ASSERT_EQ(l.size(), 1);
  EXPECT_DOUBLE_EQ(l.first()["qte"].toDouble(), 2.5);
  auto t = panierCaisse::chargerTotaux(*db, c, "FC");
  // With a single currency the amount stays in that currency: 11 USD, not 27 500 FC, although the
  // totals were asked for in FC.
  EXPECT_DOUBLE_EQ(panierCaisse::montantAPayer(l, t), 11);
  EXPECT_EQ(panierCaisse::deviseAffichage(t, "FC"), "USD");

  // Here the basket belongs to the table: both users' lines come in, and only the sold one is left
  // out. The change is made in c alone; p keeps its sector.
  c.secteur = "RESTAURANT";
  l = panierCaisse::chargerLignes(*db, c);
  ASSERT_EQ(l.size(), 2);
  t = panierCaisse::chargerTotaux(*db, c, "FC");
  // Two currencies: the converted total in the working currency.
  EXPECT_DOUBLE_EQ(panierCaisse::montantAPayer(l, t), 5000 + 11 * 2500);
  for (const Row& r : l)
    if (r["devise"] == "FC") {
      // A qte_vente of 0 means no separate sale quantity, so qte stands.
      EXPECT_DOUBLE_EQ(r["qte"].toDouble(), 3);
    }
}

TEST_F(Caisse, OuvertureDonneSaDeviseALaLigneSansDeviseEtRienSansUtilisateur) {
  auto& prefs = PreferencesStore::instance();
  prefs.setString("idm", "M1");
  prefs.setString("devise", "FC");
  p.secteur = "PME";
  ligne(10, "FC");
  ligne(5, "");
  ligne(7, "", {{"idm", "M2"}, {"facture", "U1"}});  // another firm keeps its rows as they are
  auto c = contexte();
  // Opening first writes the working currency onto the lines that have none, then totals: 10 + 5 =
  // 15 FC under one currency. In the other order the line of 5 would form a group of its own.
  auto o = panierCaisse::ouvrir(DatabaseService::instance(), *db, c, "FC", "", horloge::maintenant());
  ASSERT_EQ(o.totaux.totalsByCurrency.size(), 1);
  EXPECT_DOUBLE_EQ(o.totaux.totalDe("FC"), 15);
  EXPECT_EQ(o.numeroFacture, "F20250314093005");
  // That line carries the same user id U1, so the firm is the only thing keeping it out of the
  // update.
  EXPECT_EQ(n("SELECT COUNT(*) FROM ventes WHERE idm = 'M2' AND devise = ''"), 1);

  // Without a user id the basket opens empty instead of falling back to a wider selection of
  // lines.
  c.idUtilisateur.clear();
  o = panierCaisse::ouvrir(DatabaseService::instance(), *db, c, "FC", "", horloge::maintenant());
  EXPECT_TRUE(o.lignes.isEmpty());
  EXPECT_TRUE(o.totaux.totalsByCurrency.isEmpty());
}

TEST_F(Caisse, NumeroDeFacture) {
  const QDateTime m(QDate(2025, 3, 14), QTime(9, 30, 5));
  // The number is the count of existing invoices plus one, padded to six digits. Longer counts
  // keep all their digits, and an empty prefix switches to F followed by the date and time.
  EXPECT_EQ(panierCaisse::numeroFacture("FAC", 41, m), "FAC000042");
  EXPECT_EQ(panierCaisse::numeroFacture("FAC", 1234567, m), "FAC1234568");
  EXPECT_EQ(panierCaisse::numeroFacture("", 41, m), "F20250314093005");
  {
    const proprietaires::PorteeEssai essai;
    // Forty-one distinct numbers, X0 to X40, so the next invoice is the 42nd. Both statuses 1 and
    // 5 count.
    for (int i = 0; i < 41; ++i)
      semis(db).insert("ventes", {{"facture", QString("X%1").arg(i % 41)},
                                  {"status", i % 2 ? "5" : "1"},
                                  {"idm", "M1"},
                                  {"id_suc", "S1"}});
    // A second line of X0 adds nothing, since invoices are counted and not lines.
    semis(db).insert("ventes", {{"facture", "X0"}, {"status", "0"}, {"idm", "M1"}, {"id_suc", "S1"}});
    // An open line holds a user id in facture and must not be taken for an invoice.
    semis(db).insert("ventes", {{"facture", "U1"}, {"status", "3"}, {"idm", "M1"}, {"id_suc", "S1"}});
    // Another branch has its own numbering.
    semis(db).insert("ventes", {{"facture", "Y"}, {"status", "0"}, {"idm", "M1"}, {"id_suc", "S2"}});
  }
  EXPECT_EQ(panierCaisse::genererNumeroFacture(*db, "FAC", "M1", "S1", m), "FAC000042");
  // Without the table the count fails; the number then falls back to the date form, so a sale can
  // still be given one.
  semis(db).execute("DROP TABLE ventes");
  EXPECT_EQ(panierCaisse::genererNumeroFacture(*db, "FAC", "M1", "S1", m), "F20250314093005");
}

// The kept count of invoices equals the count over every line after any mix of the writes the
// application makes: inserts, REPLACE over an existing id, finalisation of basket lines, deletions of
// lines or of a sale, moves between branches and rows without a number.
TEST_F(Caisse, CompteDesFacturesTenuEgalAuCompteDesLignes) {
  // The seed is constant, the generator's output is laid down by the C++ standard, and the modulo
  // below avoids the library-dependent distributions. The same writes therefore come in the same
  // order on every platform, and a failing step can be replayed.
  std::mt19937 alea(67);
  const auto au = [&](int n) { return int(alea() % unsigned(n)); };
  // The reference value, recounted from the lines. COUNT(DISTINCT) skips NULL, so rows without a
  // number count for nothing, and open lines are excluded by their status.
  const auto compte = [&](const char* suc) {
    return db
        ->rawQuery(QStringLiteral("SELECT COUNT(DISTINCT facture) AS n FROM ventes WHERE idm = 'M1' AND "
                                  "id_suc = ? AND status != '3'"),
                   {QString::fromLatin1(suc)})
        .first()
        .value("n")
        .toInt();
  };
  const char* const statuts[] = {"0", "1", "3", "5"};
  const char* const succursales[] = {"S1", "S2"};
  for (int i = 0; i < 600; ++i) {
    // About one row in eight has no number. The others share only 25 numbers, so many invoices
    // have several lines, and removing one line often must not lower the count.
    const QVariant facture = au(8) == 0 ? QVariant() : QVariant(QStringLiteral("F%1").arg(au(25)));
    const QString statut = QString::fromLatin1(statuts[au(4)]);
    const QString suc = QString::fromLatin1(succursales[au(2)]);
    // An id from 1 to i. Fewer rows than that may exist, so some updates and deletions match
    // nothing and must leave the count alone. The max avoids a modulo by zero on the first turn.
    const int id = 1 + au(std::max(1, i));
    {
      const proprietaires::PorteeEssai essai;
      switch (au(6)) {
        case 0:
        case 1:
          semis(db).insert("ventes",
                           {{"facture", facture}, {"status", statut}, {"idm", "M1"}, {"id_suc", suc}});
          break;
        case 2:
          // REPLACE removes the old row and writes a new one, so the count may have to lose one
          // invoice and gain another, possibly in different branches, within a single statement.
          semis(db).insert(
              "ventes",
              {{"id", id}, {"facture", facture}, {"status", statut}, {"idm", "M1"}, {"id_suc", suc}},
              Conflit::Replace);
          break;
        case 3:
          // Closes all open lines of a branch under one number, as a sale does. Several rows
          // change at once but at most one invoice is gained.
          semis(db).execute("UPDATE ventes SET status = '0', facture = ? WHERE status = '3' AND id_suc = ?",
                            {facture, suc});
          break;
        case 4:
          // May move a line between branches, and in or out of status 3, in one update.
          semis(db).execute("UPDATE ventes SET status = ?, id_suc = ? WHERE id = ?", {statut, suc, id});
          break;
        default:
          // Removes one line, or every line sharing its number, in both branches. If the id is
          // missing or its facture is NULL, the comparison with NULL matches no row.
          db->execute(au(2) ? "DELETE FROM ventes WHERE id = ?"
                            : "DELETE FROM ventes WHERE facture = (SELECT "
                              "facture FROM ventes WHERE id = ?)",
                      {id});
      }
    }
    // Both branches are compared after every write, so the first wrong step is the one reported,
    // not a later consequence of it.
    for (const char* s : succursales)
      ASSERT_EQ(panierCaisse::compteFactures(*db, "M1", QString::fromLatin1(s)), compte(s))
          << "écriture " << i;
  }
  // Makes sure the run ended with real invoices to count; comparing zeros would prove little.
  EXPECT_GT(compte("S1"), 3);
}

TEST_F(Caisse, UnNumeroDejaPrisCedeLaPlaceAuSuivantDeSaForme) {
  {
    const proprietaires::PorteeEssai essai;
    for (const QString f : {"FAC000001", "FAC000002", "F20250314093005"})
      semis(db).insert("ventes", {{"facture", f}, {"status", "0"}, {"idm", "M1"}, {"id_suc", "S1"}});
    // Number 3 is taken in branch S9 only, so it stays free for S1.
    semis(db).insert("ventes", {{"facture", "FAC000003"}, {"status", "0"}, {"idm", "M1"}, {"id_suc", "S9"}});
  }
  // FAC000001 and FAC000002 are both taken, so the search goes on to the third. The date form
  // below moves on in the same way, from ...05 to ...06.
  EXPECT_EQ(panierCaisse::numeroFactureLibre(*db, "FAC000001", "FAC", "M1", "S1"), "FAC000003");
  EXPECT_EQ(panierCaisse::numeroFactureLibre(*db, "F20250314093005", "", "M1", "S1"), "F20250314093006");

  p.secteur = "PME";
  ligne(10);
  // etat still proposes FAC000001 from SetUp. The sale itself looks for a free number and puts the
  // one it found in the result, on the lines and in the preferences.
  const auto r = finaliser({.montant = "10"});
  EXPECT_EQ(r.facture, "FAC000003");
  EXPECT_EQ(n("SELECT COUNT(*) FROM ventes WHERE facture = 'FAC000003' AND id_suc = 'S1' AND status = '0'"),
            1);
  EXPECT_EQ(PreferencesStore::instance().texte("facture"), "FAC000003");
}

// One sale of 100 USD paid 60, in each family of sectors.
TEST_F(Caisse, FinalisationSelonLeSecteur) {
  struct Cas {
    QString secteur;
    QString statut;  // of the basket lines afterwards
    int journaliers;
    int clients;
    QString etatCommande;
    double restant;
  };
  // 60 paid on 100 leaves the lines at status 5 with 40 owed where client records are kept.
  // SUPERMARCHE writes the payment line but no client record; PME and ECOLE close the lines at
  // status 0 and write neither.
  const QList<Cas> cas = {
      {"PHARMACIE", "5", 1, 1, "encours", 40},
      {"RESTAURANT", "5", 1, 1, "encours", 40},
      {"SUPERMARCHE", "5", 1, 0, "", 0},
      {"PME", "0", 0, 0, "", 0},
      {"ECOLE", "0", 0, 0, "", 0},
  };
  for (const Cas& c : cas) {
    SCOPED_TRACE(c.secteur.toStdString());
    {
      const proprietaires::PorteeEssai essai;
      for (const QString t : {"ventes", "clients", "journaliers", "tbl"}) db->execute("DELETE FROM " + t);
    }
    db->insert("tbl", {{"iu", "T1"}, {"serveur", "Jo"}, {"idm", "M1"}, {"id_suc", "S1"}, {"etat", "ok"}});
    p.secteur = c.secteur;
    // A fresh state also clears the mark of a discount already written, not just the number.
    etat = {.numeroFacture = "FAC000001"};
    // For RESTAURANT the line belongs to another user, so it can only be found through table T1.
    ligne(100, "USD", {{"facture", c.secteur == "RESTAURANT" ? "U9" : "U1"}});
    const auto r =
        finaliser({.client = "Bea", .telephone = "0810", .montant = "60", .modePaiement = "Airtel"});
    ASSERT_TRUE(r.enregistre);
    const Row v = db->rawQuery("SELECT * FROM ventes WHERE produit = 'Riz'").first();
    EXPECT_EQ(v["status"].toString(), c.statut);
    EXPECT_EQ(v["facture"].toString(), "FAC000001");
    EXPECT_EQ(v["mode_paiement"].toString(), "Airtel");
    // The seeded line had etat 'ok'; the sale turns it to 'no', as it does on the payment line
    // checked next.
    EXPECT_EQ(v["etat"].toString(), "no");
    EXPECT_EQ(
        n("SELECT COUNT(*) FROM journaliers WHERE montant = 60 AND facture = 'FAC000001' AND etat = 'no'"),
        c.journaliers);
    EXPECT_EQ(n("SELECT COUNT(*) FROM clients"), c.clients);
    if (c.clients) {
      const Row cl = db->rawQuery("SELECT * FROM clients").first();
      EXPECT_EQ(cl["status_commande"].toString(), c.etatCommande);
      EXPECT_DOUBLE_EQ(cl["montant_restant"].toDouble(), c.restant);
      // The client record and the result carry the same sale key, which is what ties the record to
      // the sale.
      EXPECT_EQ(cl["iu"].toString(), r.cleVente);
    }
    // User and time alone would give two sales of one user within the same second the same key, so
    // something must follow them.
    EXPECT_TRUE(r.cleVente.startsWith("CU120250314093005")) << r.cleVente.toStdString();
    EXPECT_GT(r.cleVente.size(), QString("CU120250314093005").size());
    // Closing a restaurant sale releases the table by setting its server to 'no'; other sectors
    // leave the table alone, even when a table id is set.
    EXPECT_EQ(db->rawQuery("SELECT serveur FROM tbl").first()["serveur"].toString(),
              c.secteur == "RESTAURANT" ? "no" : "Jo");
  }
}

TEST_F(Caisse, SeuilDuCentimeRemiseEtFicheClient) {
  struct Cas {
    QString montant;
    QString remise;
    QString statut;
    int remises;  // discount lines
    double montantClient, payeClient, restantClient;
  };
  // One cent short keeps the sale open: 99.99 on 100 gives status 5 with 0.01 left. With a
  // discount of 10 the sale counts for 90, so 80 paid leaves 10, while 90 settles it.
  const QList<Cas> cas = {
      {"100,00", "", "0", 0, 0, 0, 0},  // a decimal comma
      {"99.99", "", "5", 0, 100, 99.99, 0.01},
      {"150", "", "0", 0, 100, 100, 0},  // the change handed back is no payment
      // A new client's record counts the sale net of its discount: paid exactly that, it keeps nothing.
      {"", "100", "0", 1, 0, 0, 0},      // a discount reaching the total
      {"90", "10", "0", 1, 0, 0, 0},     // paid in full after the discount
      {"100", "10", "0", 1, 90, 90, 0},  // paid the total before the discount
      {"80", "10", "5", 1, 90, 80, 10},
  };
  for (const Cas& c : cas) {
    SCOPED_TRACE((c.montant + "/" + c.remise).toStdString());
    {
      const proprietaires::PorteeEssai essai;
      for (const QString t : {"ventes", "clients", "journaliers"}) db->execute("DELETE FROM " + t);
    }
    etat = {.numeroFacture = "FAC000001"};
    p.secteur = "PHARMACIE";
    ligne(100);
    ASSERT_TRUE(finaliser({.client = "Bea", .montant = c.montant, .remise = c.remise}).enregistre);
    // The filter on the product matters, because a discount adds a second line to ventes.
    EXPECT_EQ(db->rawQuery("SELECT status FROM ventes WHERE produit = 'Riz'").first()["status"].toString(),
              c.statut);
    // The discount line is closed at status 0 even when the sale itself stays at 5, and its iu
    // starts with the sale key.
    EXPECT_EQ(n("SELECT COUNT(*) FROM ventes WHERE produit = 'Remise' AND iu LIKE 'CU1%' AND status = '0'"),
              c.remises);
    const Row cl = db->rawQuery("SELECT * FROM clients").first();
    EXPECT_DOUBLE_EQ(cl["montant"].toDouble(), c.montantClient);
    EXPECT_DOUBLE_EQ(cl["montant_paye"].toDouble(), c.payeClient);
    EXPECT_DOUBLE_EQ(cl["montant_restant"].toDouble(), c.restantClient);
  }
  // A credit sale with nothing received still writes its payment line.
  {
    const proprietaires::PorteeEssai essai;
    semis(db).execute("DELETE FROM ventes");
  }
  // The payment lines of the loop are still in the table, so a number of its own keeps this sale
  // apart in the count below.
  etat = {.numeroFacture = "FAC000009"};
  ligne(100);
  ASSERT_TRUE(finaliser({.client = "Bea"}).enregistre);
  EXPECT_EQ(n("SELECT COUNT(*) FROM journaliers WHERE facture = 'FAC000009' AND montant = 0"), 1);
}

TEST_F(Caisse, ClientExistantMisAJourParmiLesFichesVivantesSeulement) {
  p.secteur = "PHARMACIE";
  {
    const proprietaires::PorteeEssai essai;
    // Two records share the name; status 0 is the live one and status 1 the deleted one.
    db->insert("clients",
               {{"client", "Bea"}, {"montant", 50}, {"montant_paye", 20}, {"status", 0}, {"iu", "vif"}});
    db->insert("clients",
               {{"client", "Bea"}, {"montant", 7}, {"montant_paye", 7}, {"status", 1}, {"iu", "mort"}});
  }
  ligne(100);
  // Net sale 100 - 10 = 90. The live record goes from 50 to 140 and its payments from 20 to 80,
  // which leaves 60.
  ASSERT_TRUE(finaliser({.client = "Bea", .montant = "60", .remise = "10"}).enregistre);
  const Row vif = db->rawQuery("SELECT * FROM clients WHERE iu = 'vif'").first();
  EXPECT_DOUBLE_EQ(vif["montant"].toDouble(), 140);  // the net total this time
  EXPECT_DOUBLE_EQ(vif["montant_paye"].toDouble(), 80);
  EXPECT_DOUBLE_EQ(vif["montant_restant"].toDouble(), 60);
  EXPECT_EQ(vif["etat"].toString(), "no");
  EXPECT_DOUBLE_EQ(
      db->rawQuery("SELECT montant FROM clients WHERE iu = 'mort'").first()["montant"].toDouble(), 7);

  // A name never seen, with the sector keeping a client record in its own currency.
  {
    const proprietaires::PorteeEssai essai;
    semis(db).execute("DELETE FROM ventes");
  }
  etat = {.numeroFacture = "FAC000005"};
  p.devise = "FC";
  ligne(10);
  // The basket holds only dollars, so the 4 is read as dollars, while the record is kept in FC: 10
  // x 2500 = 25 000 due, 4 x 2500 = 10 000 paid, 15 000 left. An empty name still gets a record.
  ASSERT_TRUE(finaliser({.client = "", .montant = "4"}).enregistre);
  const Row neuf = db->rawQuery("SELECT * FROM clients WHERE client = ''").first();
  EXPECT_DOUBLE_EQ(neuf["montant"].toDouble(), 25000);
  EXPECT_DOUBLE_EQ(neuf["montant_paye"].toDouble(), 10000);
  EXPECT_DOUBLE_EQ(neuf["montant_restant"].toDouble(), 15000);
}

// 30 000 FC tendered on 28 300: the shop hands 1 700 back, so the client owes nothing and is owed
// nothing; a later short payment still counts in full.
TEST_F(Caisse, LaMonnaieRendueNeDevientPasUneDette) {
  p.secteur = "VENTE EN GROS ET DETAIL";
  p.devise = "FC";
  {
    const proprietaires::PorteeEssai essai;
    db->insert("clients",
               {{"client", "Bea"}, {"montant", 0}, {"montant_paye", 0}, {"status", 0}, {"iu", "c1"}});
  }
  // The totals run on, since the client is not recreated between turns: 28 300, then 56 600, then
  // 76 600 paid against 3 x 28 300 = 84 900, leaving 8 300. The second amount also covers a space
  // between thousands and a decimal comma.
  const struct {
    const char* montant;
    double paye, restant;
  } cas[] = {{"30000", 28300, 0}, {"30 000,00", 56600, 0}, {"20000", 76600, 8300}};
  for (const auto& c : cas) {
    SCOPED_TRACE(c.montant);
    {
      const proprietaires::PorteeEssai essai;
      semis(db).execute("DELETE FROM ventes");
    }
    etat = {.numeroFacture = QStringLiteral("FAC%1").arg(c.paye)};
    ligne(28300, "FC");
    ASSERT_TRUE(finaliser({.client = "Bea", .montant = c.montant}).enregistre);
    const Row cl = db->rawQuery("SELECT * FROM clients WHERE iu = 'c1'").first();
    EXPECT_DOUBLE_EQ(cl["montant_paye"].toDouble(), c.paye);
    EXPECT_DOUBLE_EQ(cl["montant_restant"].toDouble(), c.restant);
  }
  // A first sale to a new client, overpaid: settled, nothing owed either way.
  {
    const proprietaires::PorteeEssai essai;
    semis(db).execute("DELETE FROM ventes");
  }
  etat = {.numeroFacture = "FAC000077"};
  ligne(28300, "FC");
  ASSERT_TRUE(finaliser({.client = "Eli", .montant = "30000"}).enregistre);
  const Row eli = db->rawQuery("SELECT * FROM clients WHERE client = 'Eli'").first();
  // Only the balance is pinned down: a record of 0 and 0 would do as well as 28 300 and 28 300.
  EXPECT_DOUBLE_EQ(eli["montant"].toDouble() - eli["montant_paye"].toDouble(), 0);
  EXPECT_DOUBLE_EQ(eli["montant_restant"].toDouble(), 0);
}

TEST_F(Caisse, RefusOuErreurNeLaissentRienEcrit) {
  p.secteur = "RESTAURANT";
  // With this setting a sale is accepted only for a client already on record.
  p.clientsPre = "oui";
  db->insert("tbl", {{"iu", "T1"}, {"serveur", "Jo"}, {"idm", "M1"}, {"id_suc", "S1"}, {"etat", "ok"}});
  {
    const proprietaires::PorteeEssai essai;
    db->insert("clients", {{"client", "Bea"}, {"status", 1}});  // deleted: does not count
    ligne(100);
  }
  // Taken after the seeding, so that any difference later comes from the attempts alone.
  const QString avant = instantane();
  PreferencesStore::instance().setString("facture", "ancienne");

  // A refusal comes back as a message in the result, not as an exception, and leaves the invoice
  // preference as it was.
  auto r = finaliser({.client = "Bea", .montant = "50", .remise = "10"});
  EXPECT_FALSE(r.enregistre);
  EXPECT_EQ(r.refus, "Le client n'existe pas");
  EXPECT_EQ(instantane(), avant);
  EXPECT_EQ(PreferencesStore::instance().texte("facture"), "ancienne");

  // An error at the status step undoes the discount line and the client record written before it.
  p.clientsPre = "";
  // The trigger fires on updates of status only, so earlier inserts go through first. ABORT undoes
  // just the failing statement, so the snapshot matches only if the whole sale runs in one
  // transaction.
  semis(db).execute(
      "CREATE TRIGGER panne BEFORE UPDATE OF status ON ventes BEGIN SELECT RAISE(ABORT, 'disque plein'); "
      "END");
  EXPECT_THROW(finaliser({.client = "Bea", .montant = "50", .remise = "10"}), std::exception);
  EXPECT_EQ(instantane(), avant);
  // The state in memory must fall back together with the rows. The mark equals the invoice number
  // once a discount is really written, as the last check shows; kept after a failure, it would
  // speak of a line that no longer exists.
  EXPECT_TRUE(etat.factureRemiseEcrite.isEmpty());

  // The retry records the sale once, with one discount line.
  semis(db).execute("DROP TRIGGER panne");
  // Uses the same etat as the failed attempt, as a cashier pressing the button again would.
  r = finaliser({.client = "Bea", .montant = "50", .remise = "10"});
  ASSERT_TRUE(r.enregistre);
  EXPECT_EQ(n("SELECT COUNT(*) FROM ventes WHERE produit = 'Remise'"), 1);
  EXPECT_EQ(n("SELECT COUNT(*) FROM journaliers"), 1);
  EXPECT_EQ(etat.factureRemiseEcrite, r.facture);
}

TEST_F(Caisse, MontantQuiNEstPasUnNombreRefuse) {
  p.secteur = "PME";
  ligne(10);
  EXPECT_THROW(finaliser({.montant = "dix"}), ErreurMeruva);
  EXPECT_THROW(finaliser({.montant = "10", .remise = "1,2,3"}), ErreurMeruva);
  // Both bad entries, the amount and the discount, leave the line open, so the basket can still be
  // sold.
  EXPECT_EQ(n("SELECT COUNT(*) FROM ventes WHERE status = '3'"), 1);
}

TEST_F(Caisse, ConsultationMedicalePuisIgnorerSansPatientPerime) {
  p.secteur = "HOPITAL";
  p.devise = "";
  // The stocked article that the first basket line refers to by barcode 111.
  db->insert("produits", {{"produit", "Gants"},
                          {"barcode", "111"},
                          {"qte", 10},
                          {"nature", "Produit"},
                          {"idm", "M1"},
                          {"id_suc", "S1"}});
  ligne(5, "USD", {{"produit", "Gants"}, {"barcode", "111"}, {"qte", 2}, {"nature", "Produit"}});
  ligne(20, "USD", {{"produit", "Visite"}, {"barcode", "222"}, {"nature", "Service"}});
  ligne(1, "USD", {{"produit", "Divers"}, {"barcode", ""}});
  // This sector replaces the three basket lines with a single one that joins their names and adds
  // their prices: 5 + 20 + 1 = 26. The dateRetrait field ends up as the patient's date of birth.
  const auto r =
      finaliser({.client = "Eli", .telephone = "099", .montant = "30", .dateRetrait = "1990-01-01"});
  ASSERT_TRUE(r.enregistre);
  EXPECT_EQ(n("SELECT COUNT(*) FROM ventes WHERE status = '3'"), 0);
  const Rows v = db->rawQuery("SELECT * FROM ventes");
  ASSERT_EQ(v.size(), 1);
  EXPECT_EQ(v.first()["produit"].toString(), "Gants,Visite,Divers");
  EXPECT_DOUBLE_EQ(v.first()["tot_pv"].toDouble(), 26);  // the basket's price: the 4 over it are change
  EXPECT_EQ(v.first()["status"].toString(), "0");
  EXPECT_EQ(v.first()["iu"].toString(), r.iup);
  EXPECT_TRUE(r.iup.startsWith("PMRVU120250314093005"));
  // A stock movement is written for the article only; neither the service nor the line without a
  // barcode gives one. The number joins the invoice and the barcode.
  const Rows es = db->rawQuery("SELECT * FROM entre_sorties WHERE num LIKE 'CONS_%'");
  ASSERT_EQ(es.size(), 1);
  EXPECT_EQ(es.first()["num"].toString(), "CONS_FAC000001_111");
  EXPECT_EQ(n("SELECT COUNT(*) FROM patients WHERE iu = ? AND date_naissance = '1990-01-01'", {r.iup}), 1);
  EXPECT_EQ(TransmissionRecu::lire().iup, r.iup);

  // A second sale, closed the quick way and with no patient. The receipt data must be rewritten
  // whole, or the next receipt would carry the previous patient's key.
  ligne(7);
  EtatFinalisation autre{.numeroFacture = "FAC000002"};
  const auto ig = ignorer({.client = " Eli "}, autre);
  const auto h = TransmissionRecu::lire();
  EXPECT_EQ(h.facture, ig.facture);
  EXPECT_EQ(h.iup, "");
  EXPECT_EQ(h.pointFacture, "0");
  EXPECT_EQ(h.soldePointsRestant, "0");
}

TEST_F(Caisse, IgnorerFermeLePanierCommePaye) {
  struct Cas {
    QString secteur;
    QString client;
    int clients;
  };
  // A name of blanks gives no client record, while " Bea " is trimmed before it is stored and
  // looked up.
  for (const Cas& c :
       QList<Cas>{{"PHARMACIE", "  ", 0}, {"PHARMACIE", " Bea ", 1}, {"RESTAURANT", "Bea", 1}}) {
    SCOPED_TRACE((c.secteur + c.client).toStdString());
    {
      const proprietaires::PorteeEssai essai;
      for (const QString t : {"ventes", "clients", "tbl"}) db->execute("DELETE FROM " + t);
    }
    db->insert("tbl", {{"iu", "T1"}, {"serveur", "Jo"}, {"idm", "M1"}, {"id_suc", "S1"}});
    p.secteur = c.secteur;
    p.clientsPre = "oui";  // plays no part here
    ligne(100, "USD", {{"mode_paiement", "Cheque"}});
    etat = {.numeroFacture = "FAC000001"};
    ignorer({.client = c.client, .modePaiement = "Cash"}, etat);
    const Row v = db->rawQuery("SELECT * FROM ventes").first();
    EXPECT_EQ(v["status"].toString(), "0");
    // The payment mode already on the line wins over the one passed in.
    EXPECT_EQ(v["mode_paiement"].toString(), "Cheque");
    EXPECT_EQ(v["client"].toString(), c.client.trimmed());
    EXPECT_EQ(n("SELECT COUNT(*) FROM clients WHERE client = 'Bea' AND status_commande = 'clos'"), c.clients);
    EXPECT_EQ(db->rawQuery("SELECT serveur FROM tbl").first()["serveur"].toString(),
              c.secteur == "RESTAURANT" ? "no" : "Jo");
  }
}

// A basket of francs and dollars is booked in the one currency the money came in, whichever button
// closes it: the drawer counts what was received, every line written in it with all its amounts. A
// sheet that does not know which currency came is refused, nothing written.
TEST_F(Caisse, UnPanierEnDeuxDevisesEstRegleDansLaDeviseRecue) {
  struct Cas {
    bool rapide;  // "Ignorer"
    QString secteur;
    SaisieVente saisie;
    QString devise;  // empty: refused
    double total;
    double pvHuile;
  };
  // At 2800, the basket is 12 000 + 45.5 x 2800 = 139 400 FC. In dollars the first line is 12 000
  // / 2800, rounded to 4.29, and 4.29 + 45.5 = 49.79.
  const QList<Cas> cas{
      {false,
       "PHARMACIE",
       {.client = "Bea", .montant = "139400", .deviseReglement = "FC"},
       "FC",
       139400,
       127400},
      {true, "PHARMACIE", {.client = "Bea", .deviseReglement = "FC"}, "FC", 139400, 127400},
      {true, "PHARMACIE", {.client = "Bea", .deviseReglement = "USD"}, "USD", 49.79, 45.5},
      // The amount field counts in the display currency: 139 400 FC are the 49,79 USD due.
      {false,
       "PHARMACIE",
       {.client = "Bea", .montant = "139400", .deviseReglement = "USD"},
       "USD",
       49.79,
       45.5},
      // The currency chosen beside the amount says it.
      {true, "SUPERMARCHE", {.client = "Bea", .deviseMontant = "USD"}, "USD", 49.79, 45.5},
      {false, "PHARMACIE", {.client = "Bea", .montant = "139400"}, "", 0, 0},
      {true, "PHARMACIE", {.client = "Bea"}, "", 0, 0},
  };
  p.devise = "FC";
  p.taux = 2800;
  for (const Cas& c : cas) {
    SCOPED_TRACE((c.secteur + (c.rapide ? " ignorer " : " enregistrer ") + c.saisie.deviseReglement +
                  c.saisie.deviseMontant)
                     .toStdString());
    {
      const proprietaires::PorteeEssai essai;
      for (const QString t : {"ventes", "clients"}) db->execute("DELETE FROM " + t);
    }
    p.secteur = c.secteur;
    etat = {.numeroFacture = "FAC000001"};
    ligne(12000, "FC", {{"produit", "Marteau"}});
    // pv_gros starts equal to pv and must be converted along with it; a price left in dollars on a
    // line marked FC would be off by the rate.
    ligne(45.5, "USD", {{"produit", "Huile"}, {"pa", 30}, {"tot_pa", 30}, {"pv_gros", 45.5}});
    SaisieVente s = c.saisie;
    s.telephone = "0810";
    // An empty expected currency marks the refused cases, which must throw and leave the tables as
    // they were.
    if (c.devise.isEmpty()) {
      const QString avant = instantane();
      EXPECT_THROW(c.rapide ? ignorer(s, etat) : finaliser(s), ErreurMeruva);
      EXPECT_EQ(instantane(), avant);
      continue;
    }
    ASSERT_TRUE((c.rapide ? ignorer(s, etat) : finaliser(s)).enregistre);
    const Rows parDevise = db->rawQuery(
        "SELECT devise, SUM(tot_pv + tva - remise) AS total FROM ventes WHERE status = 0 GROUP BY devise");
    // A single group means that no line was left in the other currency.
    ASSERT_EQ(parDevise.size(), 1);
    EXPECT_EQ(parDevise[0]["devise"].toString(), c.devise);
    // Compared in whole cents, because a sum such as 4.29 + 45.5 is not exact in floating point.
    EXPECT_EQ(montants::centimes(parDevise[0]["total"].toDouble()), montants::centimes(c.total));
    const Row huile = db->rawQuery("SELECT * FROM ventes WHERE produit = 'Huile'").first();
    EXPECT_DOUBLE_EQ(huile["pv"].toDouble(), c.pvHuile);
    EXPECT_DOUBLE_EQ(huile["pv_gros"].toDouble(), c.pvHuile);
    // Received and due amounts are the same money in two currencies, so conversion and rounding
    // must not leave a small debt behind.
    EXPECT_EQ(n("SELECT COUNT(*) FROM clients WHERE montant_restant != 0"), 0);
  }
}

// A table's sale hands the receipt its table and server, whichever way the checkout closes it.
TEST_F(Caisse, LaTableEtSonServeurRestentPourLaFacture) {
  p.secteur = "RESTAURANT";
  for (const bool rapide : {false, true}) {
    SCOPED_TRACE(rapide ? "ignorer" : "enregistrer");
    {
      const proprietaires::PorteeEssai essai;
      semis(db).execute("DELETE FROM ventes");
    }
    ligne(100);
    // Retained before the sale is closed, and again at each turn, so each way of closing is
    // checked on its own for keeping the table while it writes the rest of the receipt data.
    TransmissionRecu::retenirTable("Jo", QStringLiteral("Table 4"));
    etat = {.numeroFacture = "FAC000001"};
    if (rapide)
      ignorer({.client = "Bea"}, etat);
    else
      ASSERT_TRUE(finaliser({.client = "Bea", .telephone = "0810", .montant = "100"}).enregistre);
    const TransmissionRecu h = TransmissionRecu::lire();
    EXPECT_EQ(h.facture, "FAC000001");
    EXPECT_EQ(h.serveur, "Jo");
    EXPECT_EQ(h.tab, "Table 4");
  }
}

TEST_F(Caisse, ApresLaVenteBordereauEtRegistreDuJour) {
  PreferencesStore::instance().setString("idm", "M1");
  PreferencesStore::instance().setString("idsuc", "S1");
  p.secteur = "PME";
  ligne(10);
  ligne(5);
  // Must exist before the sale, so that it sees the message logged afterwards.
  CaptureJournal journal;
  // The slip number is stored with its outer blanks removed and inner runs reduced to one space,
  // on both lines of the sale.
  finaliser({.client = "Bea", .montant = "15", .modePaiement = "Banque", .bordereau = "  BR   42 "});
  EXPECT_EQ(n("SELECT COUNT(*) FROM ventes WHERE num_bordereau = 'BR 42'"), 2);
  // The entry in the day's register may land after finaliser has returned. Waiting for the log
  // message first keeps the count below from running too early.
  EXPECT_TRUE(attendreQue([&] { return journal.contient("Barcode inséré avec succès"); }));
  // For this entry the barcode column holds the client's name.
  EXPECT_EQ(
      n("SELECT COUNT(*) FROM produits_attente WHERE barcode = 'Bea' AND date_operation = '2025-03-14'"), 1);
  {
    const proprietaires::PorteeEssai essai;
    semis(db).execute("DELETE FROM ventes");
  }
  etat = {.numeroFacture = "FAC000002"};
  ligne(10);
  // Paid in cash, so the slip number is dropped even though one was typed.
  finaliser({.montant = "10", .modePaiement = "Cash", .bordereau = "BR 43"});
  EXPECT_EQ(n("SELECT COUNT(*) FROM ventes WHERE num_bordereau = 'BR 43'"), 0);
}

}  // namespace
