/*
 * Checks the loyalty service's read queries against rows seeded by hand: one account's history,
 * the points report, the totals per kind and the change kept between two dates. Sales go in
 * through vente and point lines through ligne, then results are flattened to text so that order
 * and content are compared together. The expected figures rest on the exact mix of dates, statuses
 * and keys, so changing one seeded row can alter several of them.
 */
#include "core/proprietaires.h"
#include "fidelite_fixture.h"
#include "support/semis_essai.h"

namespace {

using FS = FideliteService;

class FidRequetes : public FidTest {
 protected:
  // tel and nature are variants so that a test can pass an invalid one for a missing value, which
  // differs from an empty string.
  static void vente(const QString& facture, const QString& jour, const QVariant& tel, const QString& status,
                    double qte, double tot, double remise, const QVariant& nature = {},
                    const QString& client = QStringLiteral("Ana")) {
    const proprietaires::PorteeEssai essai;
    // The bound values follow the order of the question marks. 'M1' and 'FC' are fixed in the SQL,
    // so these sales share one idm and one currency.
    semis(base()).rawUpdate(
        QStringLiteral("INSERT INTO ventes (idm, facture, date_operation, client, tel_client, status, "
                       "devise, qte, tot_pv, remise, nature) VALUES ('M1', ?, ?, ?, ?, ?, 'FC', ?, ?, ?, ?)"),
        {facture, jour, client, tel, status, qte, tot, remise, nature});
  }
  // A column absent from a row gives an empty field rather than a failure, so a misspelt name
  // shows as a gap between two colons.
  static QString texteLignes(const QVariantList& l, const QStringList& colonnes) {
    QStringList out;
    for (const QVariant& v : l) {
      QStringList champs;
      for (const QString& c : colonnes) champs << v.toMap().value(c).toString();
      out << champs.join(QLatin1Char(':'));
    }
    return out.join(QLatin1Char(' '));
  }
  static QString rapport(const QString& debut, const QString& fin, const QString& suc) {
    QVariantList l;
    for (const Row& r : attendre(FS::rapportPoints(debut, fin, suc))) l << r;
    return texteLignes(l, {QStringLiteral("cle"), QStringLiteral("client"), QStringLiteral("accumule"),
                           QStringLiteral("utilise"), QStringLiteral("restant")});
  }
};

TEST_F(FidRequetes, HistoriqueDUnCompte) {
  CompteFidelite a = ouvrir(QStringLiteral("Ana"), QStringLiteral("0802"));
  // F1 spans three rows. Its total is 1000 + (500 - 50) - 100 = 1350 and its date is the earliest,
  // 2026-01-04. The Remise row lowers the total, but its quantity stays out of the 2 + 1 = 3
  // articles.
  vente(QStringLiteral("F1"), QStringLiteral("2026-01-05"), QStringLiteral("0802"), QStringLiteral("0"), 2,
        1000, 0);
  vente(QStringLiteral("F1"), QStringLiteral("2026-01-04"), QStringLiteral("0802"), QStringLiteral("0"), 1,
        500, 50);
  vente(QStringLiteral("F1"), QStringLiteral("2026-01-05"), QStringLiteral("0802"), QStringLiteral("0"), 1,
        -100, 0, QStringLiteral("Remise"));
  // With no telephone on the sale, the client's name is enough to link F2 to the account.
  vente(QStringLiteral("F2"), QStringLiteral("2026-02-01"), QVariant(), QStringLiteral("5"), 3, 900, 0);
  // The name matches but the telephone is another one, so F3 stays out while the account has a
  // telephone.
  vente(QStringLiteral("F3"), QStringLiteral("2026-03-01"), QStringLiteral("0899"), QStringLiteral("0"), 1,
        10, 0);
  // Status 3 keeps F4 out of both histories, with or without a telephone.
  vente(QStringLiteral("F4"), QStringLiteral("2026-03-02"), QVariant(), QStringLiteral("3"), 1, 10, 0);
  vente(QStringLiteral("F5"), QStringLiteral("2026-03-03"), QVariant(), QStringLiteral("0"), 1, 10, 0, {},
        QStringLiteral("Bo"));
  ligne(QStringLiteral("P1"), QStringLiteral("Ana"), a.iu, QStringLiteral("Entree"), 5,
        QStringLiteral("2026-01-05"));
  // P2 has no iu and is found by name; its "5" does not exclude it, whereas the "1" of P3 does.
  ligne(QStringLiteral("P2"), QStringLiteral("Ana"), QString(), QStringLiteral("Entree"), 3,
        QStringLiteral("2026-01-05"), QStringLiteral("5"));
  ligne(QStringLiteral("P3"), QStringLiteral("Ana"), a.iu, QStringLiteral("Entree"), 9,
        QStringLiteral("2026-02-01"), QStringLiteral("1"));
  // A different iu excludes P4 even though the name is the same.
  ligne(QStringLiteral("P4"), QStringLiteral("Ana"), QStringLiteral("AUTRE"), QStringLiteral("Entree"), 7);

  const QStringList colAchats{QStringLiteral("facture"), QStringLiteral("date_operation"),
                              QStringLiteral("articles"), QStringLiteral("total")};
  QVariantMap h = attendre(FS::historiqueCompte(a));
  EXPECT_EQ(texteLignes(h.value(QStringLiteral("achats")).toList(), colAchats),
            QStringLiteral("F2:2026-02-01:3:900 F1:2026-01-04:3:1350"));
  // Both lines bear the same date, and the one seeded later comes first.
  EXPECT_EQ(texteLignes(h.value(QStringLiteral("points")).toList(),
                        {QStringLiteral("date_operation"), QStringLiteral("point")}),
            QStringLiteral("2026-01-05:3 2026-01-05:5"));

  // Without a telephone every invoice of the name shows, another telephone's included.
  a.telephone = QStringLiteral(" ");
  // A telephone made of spaces counts as none. F4 is still held back by its status and F5 by its
  // name.
  h = attendre(FS::historiqueCompte(a));
  EXPECT_EQ(texteLignes(h.value(QStringLiteral("achats")).toList(), {QStringLiteral("facture")}),
            QStringLiteral("F3 F2 F1"));
}

TEST_F(FidRequetes, RapportTotauxEtMonnaie) {
  const CompteFidelite a = ouvrir(QStringLiteral("Ana"), QStringLiteral("0802"));
  ligne(QStringLiteral("A1"), QStringLiteral("Ana"), a.iu, QStringLiteral("Entree"), 10,
        QStringLiteral("2026-01-10"), QStringLiteral("0"), QStringLiteral("ACHETEUR"));
  ligne(QStringLiteral("A2"), QStringLiteral("Ana"), a.iu, QStringLiteral("Sortie"), 4,
        QStringLiteral("2026-02-10"));
  // The "1" removes this line everywhere: its 100 appears in no figure below.
  ligne(QStringLiteral("A3"), QStringLiteral("Ana"), a.iu, QStringLiteral("Entree"), 100,
        QStringLiteral("2026-02-10"), QStringLiteral("1"), QStringLiteral("ACHETEUR"));
  ligne(QStringLiteral("N1"), QStringLiteral("Ana"), QString(), QStringLiteral("Entree"), 2,
        QStringLiteral("2026-02-11"));  // under the name alone: a group of its own
  // The company's own line is absent from the report and shows only in the totals per kind.
  ligne(QStringLiteral("E1"), QStringLiteral("(entreprise)"), QString(), QStringLiteral("Entree"), 8,
        QStringLiteral("2026-01-10"), QStringLiteral("0"), QStringLiteral("ENTREPRISE"));
  ligne(QStringLiteral("M1"), QStringLiteral("Ana"), a.iu, QStringLiteral("Entree"), 1.5,
        QStringLiteral("2026-02-10"), QStringLiteral("0"), QStringLiteral("MONNAIE"));
  // These 6 points count in what Ana accumulated, 10 + 1.5 + 6 = 17.5, but not in her balance, 10
  // + 1.5 - 4 = 7.5, nor in the MONNAIE totals.
  ligne(QStringLiteral("M2"), QStringLiteral("Ana"), a.iu, QStringLiteral("Entree"), 6,
        QStringLiteral("2026-02-10"), QStringLiteral("5"), QStringLiteral("MONNAIE"));
  ligne(QStringLiteral("B1"), QStringLiteral("bob"), QString(), QStringLiteral("Entree"), 3,
        QStringLiteral("2026-02-10"));
  {
    const proprietaires::PorteeEssai essai;
    // Moving A2, N1 and B1 to S2 leaves S1 with Ana's entries and no exit, hence 17.5 accumulated
    // and 0 used under that filter.
    base().rawUpdate(
        QStringLiteral("UPDATE gestion_fidelite SET id_suc = 'S2' WHERE iu IN ('A2', 'N1', 'B1')"));
  }

  const QString compte = a.iu;
  // A group with an account is keyed by its iu, one without by NOM:: and the name, so Ana has two
  // rows. Rows follow the balance downwards: 7.5, 3, 2. For February the accumulated 1.5 + 6
  // equals the balance by coincidence.
  EXPECT_EQ(rapport({}, {}, {}),
            QStringLiteral("%1:Ana:17.5:4:7.5 NOM::bob:bob:3:0:3 NOM::Ana:Ana:2:0:2").arg(compte));
  // A scope keeps every client whose balance is not 0, with 0 outside it.
  EXPECT_EQ(rapport(QStringLiteral("2026-02-01"), QStringLiteral("2026-02-28"), {}),
            QStringLiteral("%1:Ana:7.5:4:7.5 NOM::bob:bob:3:0:3 NOM::Ana:Ana:2:0:2").arg(compte));
  EXPECT_EQ(rapport({}, {}, QStringLiteral("S1")),
            QStringLiteral("%1:Ana:17.5:0:7.5 NOM::bob:bob:0:0:3 NOM::Ana:Ana:0:0:2").arg(compte));
  // One day alone is no period.
  EXPECT_EQ(rapport(QStringLiteral("2026-03-01"), {}, {}), rapport({}, {}, {}));

  EXPECT_EQ(attendre(FS::totauxParNature({}, {}, {})),
            (QVariantMap{{QStringLiteral("ENTREPRISE"), 8.0}, {QStringLiteral("MONNAIE"), 1.5}}));
  // The company's 8 points date from January, so the period drops that key instead of showing it
  // with 0.
  EXPECT_EQ(attendre(FS::totauxParNature(QStringLiteral("2026-02-01"), QStringLiteral("2026-02-28"), {})),
            (QVariantMap{{QStringLiteral("MONNAIE"), 1.5}}));
  EXPECT_TRUE(attendre(FS::totauxParNature({}, {}, QStringLiteral("S2"))).isEmpty());

  // Both ends of the range are included: a range of one day finds that day's line.
  EXPECT_DOUBLE_EQ(
      attendre(FS::monnaieGardeeEntre(QStringLiteral("2026-02-10"), QStringLiteral("2026-02-10"))), 1.5);
  EXPECT_DOUBLE_EQ(
      attendre(FS::monnaieGardeeEntre(QStringLiteral("2026-02-11"), QStringLiteral("2026-02-28"))), 0);

  // With the idm preference empty the report is empty too, rather than covering the lines of all
  // owners.
  pref(QStringLiteral("idm"), QString());
  EXPECT_TRUE(attendre(FS::rapportPoints({}, {}, {})).isEmpty());
}

}  // namespace
