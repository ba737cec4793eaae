/*
 * Exercises the nth-purchase reward, from the bare calculation up to the verdict given for a
 * client. The calculation gets plain numbers; the other tests store settings and sales lines
 * first, then read the rules, the count of qualifying purchases or the whole verdict back through
 * the service. The same sales can go into the device's table or the test server's, so one set of
 * expectations holds for both modes. Settings and sales must be in place before the call, since
 * the verdict depends on both.
 */
#include "fidelite/fidelite_recompense.h"
#include "fidelite_fixture.h"
#include "support/delai_depasse.h"
#include "support/ecran_essai.h"
#include "support/semis_essai.h"

namespace {

using FRe = FideliteRecompense;

// Flattens a verdict into one line, so a table row can state the whole result and a failure shows
// each field at once. Numbers print with six significant digits, which is just enough for a
// discount such as 1234.57.
QString verdictTexte(const ResultatRecompense& v) {
  return QStringLiteral("%1 atteint=%2 rang=%3 pct=%4 remise=%5 %6 restants=%7")
      .arg(v.accordee ? "oui" : "non")
      .arg(v.rangAtteint)
      .arg(v.rang)
      .arg(v.pourcent)
      .arg(v.remise)
      .arg(v.devise)
      .arg(v.achatsRestants);
}

TEST(FidRecompenseCalcul, Verdicts) {
  struct Cas {
    const char* nom;
    int n;
    bool qualifie;
    double montant;
    bool repeter;
    const char* attendu;
  };
  // n counts the earlier qualifying purchases and the current one adds 1 only if it qualifies: 9
  // gives atteint=10, and 10 % of 20000 is 2000. restants is measured from the earlier ones, so 8
  // leaves 2 (10 - 8) whether or not this purchase qualifies. Without repetition, 19 earlier
  // purchases give -1, as no further reward is due. A discount that rounds to zero, 0.004 here, is
  // not granted even at the right rank.
  const Cas cas[] = {
      {"dixieme achat", 9, true, 20000, true, "oui atteint=10 rang=10 pct=10 remise=2000 FC restants=0"},
      {"vingtieme, repete", 19, true, 20000, true, "oui atteint=20 rang=10 pct=10 remise=2000 FC restants=0"},
      {"vingtieme, une fois", 19, true, 20000, false,
       "non atteint=20 rang=10 pct=10 remise=0 FC restants=-1"},
      {"sous le minimum", 3, false, 100, true, "non atteint=0 rang=10 pct=10 remise=0 FC restants=7"},
      {"neuvieme", 8, true, 20000, true, "non atteint=9 rang=10 pct=10 remise=0 FC restants=2"},
      {"sous le minimum au neuvieme", 8, false, 10, true,
       "non atteint=0 rang=10 pct=10 remise=0 FC restants=2"},
      {"remise arrondie a zero", 9, true, 0.04, true, "non atteint=10 rang=10 pct=10 remise=0 FC restants=0"},
      {"remise au centime", 9, true, 12345.67, true,
       "oui atteint=10 rang=10 pct=10 remise=1234.57 FC restants=0"},
  };
  for (const Cas& c : cas) {
    SCOPED_TRACE(c.nom);
    EXPECT_EQ(verdictTexte(FRe::verdict(c.n, c.qualifie, c.montant, 10, 10, QStringLiteral("FC"), c.repeter)),
              QString::fromUtf8(c.attendu));
  }
}

class FidRecompense : public FidTest {
 protected:
  void SetUp() override {
    FidTest::SetUp();
    // A rank of 3 is low enough for the rows of remplir to reach and pass it. These values go in
    // after the base set-up, so they are the ones in force when a test starts.
    reglerPreferences({"fidelite_recompense_active=oui", "fid_recomp_pct=10", "fid_recomp_rang=3",
                       "fid_recomp_min=5000.0", "fid_recomp_devise=FC"});
  }
  // One sale line (invoice, client, telephone, status, currency, total, discount) on the device or the
  // stand-in.
  void vente(bool serveur, const QString& facture, const QString& client, const QVariant& tel,
             const QVariant& status, const QString& devise, double tot, double remise = 0) {
    // Only the table name is spliced into the statement; the values are bound. An empty QVariant
    // is therefore stored as NULL, which lets the rows tell a missing telephone or status from an
    // empty one.
    const QString sql =
        QStringLiteral(
            "INSERT INTO %1 (idm, facture, client, tel_client, status, devise, tot_pv, remise, qte, "
            "date_operation) VALUES ('M1', ?, ?, ?, ?, ?, ?, ?, 1, '2026-01-01')")
            .arg(serveur ? "ventes_fidelite_essai" : "ventes");
    const QVariantList args{facture, client, tel, status, devise, tot, remise};
    if (serveur)
      serveurEssai().avecBase([&](ConnexionSqlite& b) { b.rawUpdate(sql, args); });
    else
      semis(base()).rawUpdate(sql, args);
  }
  // With a minimum of 5000, Ana in FC and telephone 0810, three invoices count: F1, F2 and F8. F1
  // passes only as the sum of its two lines, and lines without a telephone still count for a
  // client who has one. Each other row breaks a single condition, so a change in the count points
  // to the rule that moved.
  void remplir(bool serveur) {
    vente(serveur, "F1", "Ana", QVariant(), "0", "FC", 3000);
    vente(serveur, "F1", "Ana", QVariant(), "0", "FC", 3000);  // two lines: 6000
    vente(serveur, "F2", "Ana", "0810", "5", "FC", 9000, 1000);
    vente(serveur, "F3", "Ana", "0899", "0", "FC", 9000);     // another telephone
    vente(serveur, "F4", "Ana", "", "0", "USD", 9000);        // another currency
    vente(serveur, "F5", "Ana", "", "0", "FC", 4000);         // below the minimum
    vente(serveur, "F6", "Ana", "", "3", "FC", 9000);         // open basket
    vente(serveur, "", "Ana", "", "0", "FC", 9000);           // no invoice
    vente(serveur, "F7", "ana", "", "0", "FC", 9000);         // another name
    vente(serveur, "F8", "Ana", "", QVariant(), "FC", 6000);  // missing status counts as paid
  }
};

TEST_F(FidRecompense, ReglesEtLibelle) {
  struct Cas {
    const char *cle, *valeur;
    std::function<QString()> lire;
    const char* attendu;
  };
  // Each row stores a raw text and reads it back through its rule. A rank is rounded (2.5 gives 3)
  // and falls back to 10 when zero or negative; the percentage stops at 100 and takes a decimal
  // comma; a negative minimum becomes 0; a blank currency becomes FC.
  const Cas cas[] = {
      {"fid_recomp_rang", "2.5", [] { return QString::number(FRe::rang()); }, "3"},
      {"fid_recomp_rang", "0", [] { return QString::number(FRe::rang()); }, "10"},
      {"fid_recomp_rang", "-4", [] { return QString::number(FRe::rang()); }, "10"},
      {"fid_recomp_pct", "150", [] { return QString::number(FRe::pourcent()); }, "100"},
      {"fid_recomp_pct", "12,5", [] { return QString::number(FRe::pourcent()); }, "12.5"},
      {"fid_recomp_min", "-1", [] { return QString::number(FRe::minimum()); }, "0"},
      {"fid_recomp_repete", "oui", [] { return QString::number(FRe::repeter()); }, "1"},
      {"fid_recomp_repete", "non", [] { return QString::number(FRe::repeter()); }, "0"},
      {"fid_recomp_devise", " ", [] { return FRe::devise(); }, "FC"},
  };
  for (const Cas& c : cas) {
    SCOPED_TRACE(std::string(c.cle) + "=" + c.valeur);
    pref(QString::fromUtf8(c.cle), QString::fromUtf8(c.valeur));
    EXPECT_EQ(c.lire(), QString::fromUtf8(c.attendu));
  }
  // The loop above leaves its last values behind, so the label's settings are written afresh. With
  // a minimum of 0 the label leaves out the "à partir de" part.
  reglerPreferences({"fid_recomp_pct=10", "fid_recomp_rang=1", "fid_recomp_min=0"});
  EXPECT_EQ(FRe::libelle(), QStringLiteral("10 % de réduction au 1er achat"));
  reglerPreferences(
      {"fid_recomp_pct=7.5", "fid_recomp_rang=5", "fid_recomp_min=2500.5", "fid_recomp_devise=FC"});
  // The amount has two decimals, a narrow no-break space between thousands and a no-break space
  // before the currency. The escapes keep those characters visible in the source; a plain space
  // would not match.
  EXPECT_EQ(FRe::libelle(),
            QStringLiteral("7.5 % de réduction au 5e achat à partir de 2\u202F500,50\u00a0FC"));
  // A percentage of 0 means there is nothing to announce, so the label is empty.
  pref(QStringLiteral("fid_recomp_pct"), QStringLiteral("0"));
  EXPECT_EQ(FRe::libelle(), QString());
}

TEST_F(FidRecompense, AchatsComptesSurLAppareilEtLeServeur) {
  for (bool serveur : {false, true}) {
    SCOPED_TRACE(serveur ? "en ligne" : "local");
    enLigne(serveur);
    remplir(serveur);
    // F1, F2 (8000 after discount), F8; F3 only without a telephone.
    EXPECT_EQ(attendre(FRe::achatsComptes(QStringLiteral("Ana"), QStringLiteral("FC"), QStringLiteral("0810"),
                                          5000)),
              3);
    EXPECT_EQ(attendre(FRe::achatsComptes(QStringLiteral("Ana"), QStringLiteral("FC"), QString(), 5000)), 4);
    // The third qualifying purchase is rewarded; the verdict's rank counts from those.
    const ResultatRecompense v =
        attendre(FRe::pour(QStringLiteral(" Ana "), QStringLiteral("FC"), QStringLiteral("0810"), 20000));
    // Three earlier purchases plus this one make 4, which is not a multiple of 3. The next reward
    // falls on the 6th, hence restants=3 (6 - 3).
    EXPECT_EQ(verdictTexte(v), QStringLiteral("non atteint=4 rang=3 pct=10 remise=0 FC restants=3"));
  }
  // The online pass of the loop runs last, so this is its final request. The name was given as "
  // Ana " and leaves without its spaces, and the minimum travels as text with a decimal.
  const auto recue = serveurEssai().requetesRecues(kCheminFidEssai).last();
  EXPECT_EQ(recue.valeur(QStringLiteral("action")), QStringLiteral("recompense_achats"));
  EXPECT_EQ(recue.valeur(QStringLiteral("minimum")), QStringLiteral("5000.0"));
  EXPECT_EQ(recue.valeur(QStringLiteral("client")), QStringLiteral("Ana"));

  // Failures count 0, logged where the Part says.
  CaptureJournal journal;
  {
    DelaiDepasse pendu(serveurEssai(), kCheminFidEssai);
    EXPECT_EQ(attendre(FRe::achatsComptes(QStringLiteral("Ana"), QStringLiteral("FC"), QString(), 5000)), 0);
  }
  EXPECT_TRUE(journal.contient(QStringLiteral("FideliteRecompense._enLigne : ")));
  serveurEssai().setComportement(kCheminFidEssai, {.statut = 500, .fois = 1});
  EXPECT_EQ(attendre(FRe::achatsComptes(QStringLiteral("Ana"), QStringLiteral("FC"), QString(), 5000)), 0);
  enLigne(false);
  // Renaming the table makes the local query fail. The device is taken offline first, so that the
  // count reads this table and not the server.
  semis(base()).execute(QStringLiteral("ALTER TABLE ventes RENAME TO ventes_cachees"));
  EXPECT_EQ(attendre(FRe::achatsComptes(QStringLiteral("Ana"), QStringLiteral("FC"), QString(), 5000)), 0);
  EXPECT_TRUE(journal.contient(QStringLiteral("FideliteRecompense._local : ")));
}

TEST_F(FidRecompense, VerdictsNeutres) {
  remplir(false);
  // A neutral verdict has rank 0, unlike an ordinary refusal, which still carries the rank and the
  // purchases left.
  auto neutre = [](const ResultatRecompense& v) {
    return v.rang == 0 && v.achatsRestants == -1 && !v.accordee;
  };
  // Each cause is tried alone: another currency, a blank name, a zero percentage, the reward
  // switched off. The setting changed for one is put back before the next, or the earlier cause
  // would hide the later one.
  EXPECT_TRUE(neutre(attendre(FRe::pour(QStringLiteral("Ana"), QStringLiteral("USD"), {}, 20000))));
  EXPECT_TRUE(neutre(attendre(FRe::pour(QStringLiteral("  "), QStringLiteral("FC"), {}, 20000))));
  pref(QStringLiteral("fid_recomp_pct"), QStringLiteral("0"));
  EXPECT_TRUE(neutre(attendre(FRe::pour(QStringLiteral("Ana"), QStringLiteral("FC"), {}, 20000))));
  pref(QStringLiteral("fid_recomp_pct"), QStringLiteral("10"));
  pref(QStringLiteral("fidelite_recompense_active"), QStringLiteral("non"));
  EXPECT_TRUE(neutre(attendre(FRe::pour(QStringLiteral("Ana"), QStringLiteral("FC"), {}, 20000))));
  pref(QStringLiteral("fidelite_recompense_active"), QStringLiteral("oui"));
  pref(QStringLiteral("fid_recomp_rang"), QStringLiteral("5"));
  // Four earlier qualifying purchases without telephone: the fifth is rewarded.
  EXPECT_EQ(verdictTexte(attendre(FRe::pour(QStringLiteral("Ana"), QStringLiteral("FC"), {}, 20000))),
            QStringLiteral("oui atteint=5 rang=5 pct=10 remise=2000 FC restants=0"));
}

}  // namespace
