/*
 * Checks the points ledger, table gestion_fidelite, by calling the service and then reading
 * balances and rows: crediting, paying, validity, cancelling, buying and product repair. The tests
 * rely on the status of a row: 0 counts towards the balance, 1 is cancelled and 5 is closed by a
 * payment. A payment takes out the whole balance and writes what remains back as a new entry, so
 * the rows left at 0 give the new balance. Amounts turn into points by one of two settings,
 * depending on whether network mode is on.
 */
#include "core/proprietaires.h"
#include "fidelite/fidelite_reglages_service.h"
#include "fidelite_fixture.h"
#include "support/ecran_essai.h"
#include "support/semis_essai.h"

namespace {

using FS = FideliteService;

class FidPoints : public FidTest {
 protected:
  void TearDown() override {
    // The validity test fixes the clock, which must be released before another test runs.
    horloge::reinitialiser();
    FidTest::TearDown();
  }
  static double solde(const QString& client, const QString& tel = {}) {
    return attendre(FS::soldeDuClient(client, tel)).solde();
  }
  // "role:client:source_nom:point:status" of the rows of a sale key.
  static QStringList vente(const QString& cle) {
    QStringList l;
    // The telephone follows as a sixth part. Rows come in id order, which lets a test take the
    // last one as the latest added to the sale.
    for (const Row& r : base().rawQuery(
             QStringLiteral(
                 "SELECT role || ':' || client || ':' || source_nom || ':' || point || ':' || status || "
                 "':' || telephone FROM gestion_fidelite WHERE iu LIKE ? ORDER BY id"),
             {QStringLiteral("FID_") + cle + QStringLiteral("_%")}))
      l << r.first().toString();
    return l;
  }
};

TEST_F(FidPoints, AchatCrediteDeuxFoisGardeUneLigneParRole) {
  const CompteFidelite x = ouvrir(QStringLiteral("Xavier"), QStringLiteral("0800"));
  const CompteFidelite p = ouvrir(QStringLiteral("Paul"), QStringLiteral("0801"), x);
  const CompteFidelite a = ouvrir(QStringLiteral("Ana"), QStringLiteral("0802"), p);
  const QString jour = QStringLiteral("2026-03-01");
  // 100 points without a given split: 80 to the buyer, 12 to the sponsor and 8 to the sponsor's
  // sponsor. The value returned is the buyer's share.
  EXPECT_DOUBLE_EQ(
      attendre(FS::crediterAchat(a, jour, QStringLiteral("F1"), QStringLiteral("CU7A"), std::nullopt, 100)),
      80);
  {
    // Direct updates and deletes on the ledger in these tests are made while this object lives;
    // the braces end it before the service is called again.
    const proprietaires::PorteeEssai essai;
    // Marks the rows as closed and already ok, so that the second credit has something to put
    // back.
    base().rawUpdate(QStringLiteral("UPDATE gestion_fidelite SET status = '5', etat = 'ok'"));
  }
  EXPECT_DOUBLE_EQ(
      attendre(FS::crediterAchat(a, jour, QStringLiteral("F1"), QStringLiteral("CU7A"), std::nullopt, 100)),
      80);
  // Three rows and not six: the second credit rewrites the row of each role under the same key and
  // sets its status back to 0.
  EXPECT_EQ(vente(QStringLiteral("CU7A")), (QStringList{QStringLiteral("ACHETEUR:Ana::80.0:0:0802"),
                                                        QStringLiteral("PARRAIN:Paul:Ana:12.0:0:"),
                                                        QStringLiteral("PARRAIN2:Xavier:Ana:8.0:0:")}));
  EXPECT_EQ(
      entier(QStringLiteral("SELECT COUNT(*) FROM gestion_fidelite WHERE etat = 'no' AND idm = 'M1' AND "
                            "id_suc = 'S1' AND user = 'Awa' AND date_operation = ? AND facture = 'F1'"),
             {jour}),
      3);

  // A sponsor whose account is gone leaves its share to the firm; per-role totals are taken as given.
  base().rawUpdate(QStringLiteral("DELETE FROM fidelite_comptes WHERE iu = ?"), {x.iu});
  // 5, 2 and 1 are used as they stand and 999 plays no part; the 1 meant for Xavier goes to the
  // firm.
  EXPECT_DOUBLE_EQ(attendre(FS::crediterAchat(a, jour, QStringLiteral("F2"), QStringLiteral("CU7B"),
                                              PointsParRole{5, 2, 1}, 999)),
                   5);
  EXPECT_EQ(
      vente(QStringLiteral("CU7B")),
      (QStringList{QStringLiteral("ACHETEUR:Ana::5.0:0:0802"), QStringLiteral("PARRAIN:Paul:Ana:2.0:0:"),
                   QStringLiteral("ENTREPRISE:(entreprise):Ana:1.0:0:")}));
  EXPECT_DOUBLE_EQ(attendre(FS::crediterAchat(a, jour, QStringLiteral("F3"), QStringLiteral("CU7C"),
                                              std::nullopt, 0.00004)),
                   0);
  EXPECT_DOUBLE_EQ(attendre(FS::crediterMonnaie(a, jour, QStringLiteral("F2"), QStringLiteral("CU7B"), 2.5)),
                   2.5);
  EXPECT_EQ(vente(QStringLiteral("CU7B")).last(), QStringLiteral("MONNAIE:Ana:Ana:2.5:0:"));
  EXPECT_DOUBLE_EQ(attendre(FS::crediterMonnaie(a, jour, QStringLiteral("F2"), QStringLiteral("CU7B"), 0)),
                   0);
}

TEST_F(FidPoints, PaiementEnPointsReseau) {
  pref(QStringLiteral("fid_valeur_point"), QStringLiteral("10"));
  const CompteFidelite a = ouvrir(QStringLiteral("Ana"), QStringLiteral("0802"));
  ligne(QStringLiteral("G1"), QStringLiteral("Ana"), a.iu, QStringLiteral("Entree"), 60);
  ligne(QStringLiteral("G2"), QStringLiteral("Ana"), QString(), QStringLiteral("Entree"),
        40);  // under the name
  ligne(QStringLiteral("MON"), QStringLiteral("Ana"), a.iu, QStringLiteral("Entree"), 5,
        QStringLiteral("2026-01-10"), QStringLiteral("0"), QStringLiteral("MONNAIE"));
  ligne(QStringLiteral("AUTRE"), QStringLiteral("Bo"), QStringLiteral("B"), QStringLiteral("Entree"), 9);
  // The invoice had earned shares already: cancelled before the payment.
  {
    const proprietaires::PorteeEssai essai;
    // This row is tied to the paid invoice but holds change, not a gain, so the payment closes it
    // with the others instead of cancelling it.
    base().rawUpdate(QStringLiteral("UPDATE gestion_fidelite SET facture = 'F9' WHERE iu = 'MON'"));
  }
  ligne(QStringLiteral("FID_K_ACHETEUR"), QStringLiteral("Ana"), a.iu, QStringLiteral("Entree"), 5,
        QStringLiteral("2026-01-10"), QStringLiteral("0"), QStringLiteral("ACHETEUR"));
  {
    const proprietaires::PorteeEssai essai;
    base().rawUpdate(
        QStringLiteral("UPDATE gestion_fidelite SET facture = 'F9' WHERE iu = 'FID_K_ACHETEUR'"));
  }
  const SoldeFidelite s = attendre(FS::soldeDuClient(QStringLiteral("Ana"), QStringLiteral("0802")));
  // 60, 5 and 5 are found by the account and 40 by the name alone; at 10 a point the 110 are worth
  // 1100.
  EXPECT_DOUBLE_EQ(s.solde(), 110);
  EXPECT_EQ(s.compteIu, a.iu);
  EXPECT_DOUBLE_EQ(s.valeurArgent, 1100);

  // The balance passed is 105, the 110 less the 5 points of F9 that the payment cancels. 300 at 10
  // a point uses 30, so 105 go out and 75 come back in.
  const double utilises = attendre(
      FS::payerAvecPoints(QStringLiteral("Ana"), a.iu, QStringLiteral("2026-03-02"), QStringLiteral("F9"),
                          QStringLiteral("K"), QStringLiteral("0802"), 300, 105, 1000, 1050));
  EXPECT_DOUBLE_EQ(utilises, 30);
  EXPECT_EQ(
      grandLivre(),
      (QStringList{QStringLiteral("G1:Entree:5:60.0"), QStringLiteral("G2:Entree:5:40.0"),
                   QStringLiteral("MON:Entree:5:5.0"), QStringLiteral("AUTRE:Entree:0:9.0"),
                   QStringLiteral("FID_K_ACHETEUR:Entree:1:5.0"), QStringLiteral("FID_K_SOR:Sortie:5:105.0"),
                   QStringLiteral("FID_K_SLD:Entree:0:75.0")}));
  EXPECT_DOUBLE_EQ(solde(QStringLiteral("Ana"), QStringLiteral("0802")), 75);

  // Refusals write nothing.
  const QStringList avant = grandLivre();
  // First a blank invoice number, then a balance of 0.
  EXPECT_DOUBLE_EQ(attendre(FS::payerAvecPoints(QStringLiteral("Ana"), a.iu, {}, QStringLiteral(" "),
                                                QStringLiteral("L"), {}, 10, 75, 10, 750)),
                   0);
  EXPECT_DOUBLE_EQ(attendre(FS::payerAvecPoints(QStringLiteral("Ana"), a.iu, {}, QStringLiteral("F10"),
                                                QStringLiteral("L"), {}, 10, 0, 10, 0)),
                   0);
  EXPECT_EQ(grandLivre(), avant);
}

TEST_F(FidPoints, PaiementEnPointsSimples) {
  reseau(false);
  // A point is worth 1000 here, and 0 days removes the age limit, so the entry counts whatever its
  // date.
  reglerPreferences({"points_fidelite=1", "montant_points=1000", "nombre_jour_point=0"});
  struct Cas {
    double facture;
    double utilises;
    QStringList lignes;
    double solde;
  };
  // 30000 at 1000 a point uses 30 of the 50 points and brings 20 back. 60000 would need 60, so all
  // 50 go, and with nothing left no FID_K_SLD row is written.
  const Cas cas[] = {
      {30000, 30, {"E:Entree:5:50.0", "FID_K_SOR:Sortie:5:50.0", "FID_K_SLD:Entree:0:20.0"}, 20},
      // Never more points than the balance holds.
      {60000, 50, {"E:Entree:5:50.0", "FID_K_SOR:Sortie:5:50.0"}, 0},
  };
  for (const Cas& c : cas) {
    SCOPED_TRACE(c.facture);
    {
      const proprietaires::PorteeEssai essai;
      base().rawUpdate(QStringLiteral("DELETE FROM gestion_fidelite"));
    }
    ligne(QStringLiteral("E"), QStringLiteral("Zoe"), QString(), QStringLiteral("Entree"), 50);
    const SoldeFidelite s = attendre(FS::soldeDuClient(QStringLiteral("Zoe"), QString()));
    EXPECT_DOUBLE_EQ(s.valeurArgent, 50000);
    // The amount to settle in points is passed as 0: in this mode the invoice total decides how
    // many are used.
    EXPECT_DOUBLE_EQ(attendre(FS::payerAvecPoints(
                         QStringLiteral("Zoe"), QString(), QStringLiteral("2026-03-02"), QStringLiteral("F1"),
                         QStringLiteral("K"), QString(), 0, 50, c.facture, s.valeurArgent)),
                     c.utilises);
    EXPECT_EQ(grandLivre(), c.lignes);
    EXPECT_DOUBLE_EQ(solde(QStringLiteral("Zoe")), c.solde);
  }
}

TEST_F(FidPoints, EchecAuMilieuDuPaiementLaisseLeGrandLivreIntact) {
  pref(QStringLiteral("fid_valeur_point"), QStringLiteral("10"));
  const CompteFidelite a = ouvrir(QStringLiteral("Ana"), QStringLiteral("0802"));
  ligne(QStringLiteral("G1"), QStringLiteral("Ana"), a.iu, QStringLiteral("Entree"), 100);
  ligne(QStringLiteral("FID_K_ACHETEUR"), QStringLiteral("Ana"), a.iu, QStringLiteral("Entree"), 8,
        QStringLiteral("2026-01-10"), QStringLiteral("0"), QStringLiteral("ACHETEUR"));
  {
    const proprietaires::PorteeEssai essai;
    base().rawUpdate(QStringLiteral("UPDATE gestion_fidelite SET facture = 'F1'"));
  }
  const QStringList avant = grandLivre();
  // The closing of the counting rows (third step) fails.
  semis(base()).execute(
      QStringLiteral("CREATE TRIGGER panne_cloture BEFORE UPDATE OF status ON gestion_fidelite "
                     "WHEN NEW.status = '5' BEGIN SELECT RAISE(ABORT, 'panne'); END"));
  // The trigger reacts to updates only, so a row inserted with status 5 does not set it off. The
  // failure comes when earlier steps have already written, and the exception must reach the
  // caller.
  EXPECT_ANY_THROW(
      attendre(FS::payerAvecPoints(QStringLiteral("Ana"), a.iu, QStringLiteral("2026-03-02"),
                                   QStringLiteral("F1"), QStringLiteral("K"), {}, 300, 108, 1000, 1080)));
  EXPECT_EQ(grandLivre(), avant);
  // 100 plus the 8 earned on F1: the cancellation of that gain was undone with the rest.
  EXPECT_DOUBLE_EQ(solde(QStringLiteral("Ana"), QStringLiteral("0802")), 108);
}

TEST_F(FidPoints, FenetreDeValiditeEtSolde) {
  horloge::fixer(QDateTime(QDate(2026, 3, 20), QTime(10, 0)));
  ligne(QStringLiteral("E1"), QStringLiteral("Zoe"), QString(), QStringLiteral("Entree"), 10,
        QStringLiteral("2026-03-04"));
  ligne(QStringLiteral("E2"), QStringLiteral("Zoe"), QString(), QStringLiteral("Entree"), 7,
        QStringLiteral("2026-03-05"));
  ligne(QStringLiteral("S1"), QStringLiteral("Zoe"), QString(), QStringLiteral("Sortie"), 2,
        QStringLiteral("2025-01-01"));
  ligne(QStringLiteral("X1"), QStringLiteral("Zoe"), QString(), QStringLiteral("Entree"), 50,
        QStringLiteral("2026-03-19"), QStringLiteral("1"));
  struct Cas {
    bool reseau;
    const char* jours;  // nullptr: missing
    double entree;
  };
  // On 20 March, 15 days reach back to the 5th, that day included: 7 counts and the 10 of the 4th
  // does not. 0 lifts the limit, while unreadable or missing text acts like 15. In network mode
  // the setting is ignored, so 1 day still gives 17. X1, at status 1, is left out throughout.
  const Cas cas[] = {
      {false, "15", 7}, {false, "0", 17}, {false, "abc", 7}, {false, nullptr, 7}, {true, "1", 17}};
  for (const Cas& c : cas) {
    SCOPED_TRACE(c.jours ? c.jours : "absent");
    reseau(c.reseau);
    if (c.jours)
      pref(QStringLiteral("nombre_jour_point"), QString::fromUtf8(c.jours));
    else
      PreferencesStore::instance().remove(QStringLiteral("nombre_jour_point"));
    const SoldeFidelite s = attendre(FS::soldeDuClient(QStringLiteral("Zoe"), QString()));
    EXPECT_DOUBLE_EQ(s.entree, c.entree);
    // Spent points have no age limit: this row of January 2025 counts in each case.
    EXPECT_DOUBLE_EQ(s.sortie, 2);
  }
  // More spent than earned: 0, worth 0.
  ligne(QStringLiteral("S2"), QStringLiteral("Zoe"), QString(), QStringLiteral("Sortie"), 40);
  // The last case leaves network mode on: 17 earned against 42 spent would be 25 below zero, and 0
  // is given instead.
  const SoldeFidelite s = attendre(FS::soldeDuClient(QStringLiteral("Zoe"), QString()));
  EXPECT_DOUBLE_EQ(s.solde(), 0);
  EXPECT_DOUBLE_EQ(s.valeurArgent, 0);
  EXPECT_EQ(attendre(FS::soldeDuClient(QStringLiteral("  "), QString())).devise, QString());
}

TEST_F(FidPoints, AnnulationAchatDePointsEtReparation) {
  const CompteFidelite a = ouvrir(QStringLiteral("Ana"), QStringLiteral("0802"));
  for (const char* role : {"ACHETEUR", "PARRAIN", "PARRAIN2", "ENTREPRISE", "MONNAIE", ""})
    ligne(QStringLiteral("R_%1").arg(QLatin1String(role)), QStringLiteral("Ana"), a.iu,
          QStringLiteral("Entree"), 1, QStringLiteral("2026-01-10"), QStringLiteral("0"),
          QString::fromUtf8(role));
  {
    const proprietaires::PorteeEssai essai;
    base().rawUpdate(QStringLiteral("UPDATE gestion_fidelite SET facture = 'F1'"));
  }
  // The buyer's, the two sponsors' and the firm's rows are cancelled; the change and the row
  // without a role stay. Spaces around the invoice number are ignored.
  EXPECT_EQ(attendre(FS::annulerGainsFacture(QStringLiteral(" F1 "))), 4);
  EXPECT_EQ(attendre(FS::annulerGainsFacture(QStringLiteral(" "))), 0);
  EXPECT_EQ(entier(QStringLiteral("SELECT COUNT(*) FROM gestion_fidelite WHERE status = '0'")), 2);

  pref(QStringLiteral("fid_valeur_point"), QStringLiteral("100"));
  EXPECT_EQ(attendre(FS::acheterPoints(a, QStringLiteral("Cash"), 0)).message,
            QStringLiteral("Saisissez le montant versé."));
  // At 100 a point, 0.001 buys a hundred-thousandth of a point, which is refused rather than
  // recorded as 0.
  EXPECT_EQ(attendre(FS::acheterPoints(a, QStringLiteral("Cash"), 0.001)).message,
            QStringLiteral("Ce montant ne représente pas un seul point."));
  // 5000 at 100 a point is 50; the payment mode is stored without its outer spaces.
  const ResultatAchatPoints r = attendre(FS::acheterPoints(a, QStringLiteral(" MPESA "), 5000));
  EXPECT_FALSE(r.message);
  EXPECT_DOUBLE_EQ(r.points, 50);
  EXPECT_EQ(
      entier(QStringLiteral("SELECT COUNT(*) FROM gestion_fidelite WHERE role = 'ACHAT' AND point = 50 AND "
                            "montant = 5000 AND mode_paiement = 'MPESA' AND facture = '' AND compte_iu = ? "
                            "AND iu LIKE 'ZEVU7%'"),
             {a.iu}),
      1);

  // P1 and P2 have points but no buyer's share, 0 or NULL, and get repaired. P3 has a share of its
  // own, P4 has no points to copy, and P5 belongs to another idm than M1.
  base().rawUpdate(
      QStringLiteral("INSERT INTO produits (produit, idm, point, point_acheteur, etat) VALUES "
                     "('P1', 'M1', 3, 0, 'ok'), ('P2', 'M1', 4, NULL, 'ok'), ('P3', 'M1', 5, 2, 'ok'), "
                     "('P4', 'M1', 0, 0, 'ok'), ('P5', 'M2', 6, 0, 'ok')"));
  reseau(false);
  // Outside network mode nothing is repaired, so both rows are still waiting for the next call.
  EXPECT_EQ(attendre(FS::reparerPointsProduit()), 0);
  reseau(true);
  EXPECT_EQ(attendre(FS::reparerPointsProduit()), 2);
  // P4 also has equal values, 0 and 0, but its etat is still ok, so only the two repaired rows are
  // counted.
  EXPECT_EQ(
      entier(QStringLiteral("SELECT COUNT(*) FROM produits WHERE point_acheteur = point AND etat = 'no'")),
      2);
  // The repair can be run again: once filled, a share is no longer taken as missing.
  EXPECT_EQ(attendre(FS::reparerPointsProduit()), 0);
}

}  // namespace
