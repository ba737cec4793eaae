/*
 * Checks expense rows at table level: the schema step that completes an older depenses table, the
 * filter that fits a row to the columns that exist, and the triggers that assign the business day.
 * The tests write to the fixture's SQLite database and read the outcome back with plain SQL. The
 * triggers take their settings and their clock from rows of _meruva_meta, so those rows must be
 * written before the expense is inserted.
 */
#include <gtest/gtest.h>

#include "core/journee_commerciale.h"
#include "core/preferences_store.h"
#include "core/schema/etapes_120_a_124.h"
#include "depenses/depense_ligne.h"
#include "depenses_fixture.h"
#include "support/semis_essai.h"

namespace {

class DepenseLigneTest : public DepensesTest {
 protected:
  static QStringList colonnes() {
    QStringList c;
    for (const Row& r : base().rawQuery(QStringLiteral("PRAGMA table_info(depenses)")))
      c << r.value(QStringLiteral("name")).toString();
    return c;
  }
  static void meta(const QString& cle, const QString& valeur) {
    base().execute(QStringLiteral("INSERT OR REPLACE INTO _meruva_meta (cle, valeur) VALUES (?, ?)"),
                   {cle, valeur});
  }
};

TEST_F(DepenseLigneTest, UpkeepChangesNothingOnAMigratedTable) {
  Row sansMode = depense(QStringLiteral("B1"), 10);
  sansMode.remove(QStringLiteral("mode_paiement"));
  semis().insert(QStringLiteral("depenses"), sansMode);
  // The row counts as already sent before the step runs. If the step refilled the missing mode or
  // reset etat, the final count would drop from 1 to 0.
  semis().execute(QStringLiteral("UPDATE depenses SET etat = 'ok'"));
  const QStringList avant = colonnes();
  etapeSeule(MigrationV122(), *attendre(DatabaseService::instance().database()),
             PreferencesStore::instance());
  EXPECT_EQ(colonnes(), avant);
  EXPECT_EQ(
      entier(QStringLiteral("SELECT COUNT(*) FROM depenses WHERE etat = 'ok' AND mode_paiement IS NULL")), 1);
}

TEST_F(DepenseLigneTest, LegacyTableGainsTypeAndModeFilledAndMarkedToSend) {
  semis(base()).execute(QStringLiteral("DROP TABLE depenses"));
  semis(base()).execute(QStringLiteral(
      "CREATE TABLE depenses (id INTEGER PRIMARY KEY AUTOINCREMENT, motif TEXT, montant REAL, idm TEXT, "
      "status TEXT, etat TEXT DEFAULT 'no', iu TEXT)"));
  // The table was dropped and recreated by direct SQL, so a cached column list would still
  // describe the previous one.
  DatabaseService::viderCacheColonnes();
  // Both rows start at 'ok', so the 'no' found at the end comes from the step and not from the
  // column's default.
  semis().execute(
      QStringLiteral("INSERT INTO depenses (motif, montant, idm, status, etat, iu) VALUES "
                     "('Eau', 5, 'M1', '0', 'ok', 'A'), ('Loyer', 50, 'M1', '0', 'ok', 'B')"));
  etapeSeule(MigrationV122(), *attendre(DatabaseService::instance().database()),
             PreferencesStore::instance());
  const QStringList c = colonnes();
  for (const char* nom : {"type_depense", "mode_paiement", "delete_user", "delete_time", "devise"})
    EXPECT_TRUE(c.contains(QLatin1String(nom))) << nom;
  EXPECT_EQ(entier(QStringLiteral("SELECT COUNT(*) FROM depenses WHERE mode_paiement = 'Cash' AND "
                                  "type_depense = 'Charge' AND etat = 'no'")),
            2);
}

TEST_F(DepenseLigneTest, KnownColumnsDropUnknownKeysAndKeepTheRowWithoutATable) {
  Row r = depense(QStringLiteral("B2"), 3);
  r.insert(QStringLiteral("colonne_inconnue"), 1);
  const Row f = base().transaction([&](Executor& ex) { return depenseLigne::_colonnesConnues(ex, r); });
  EXPECT_FALSE(f.contains(QStringLiteral("colonne_inconnue")));
  EXPECT_EQ(f.value(QStringLiteral("iu")), QStringLiteral("B2"));
  // The row still holds the unknown key here. SQLite rejects an INSERT that names a missing
  // column, so inserer has to filter the row itself.
  depenseLigne::inserer(r);
  EXPECT_EQ(entier(QStringLiteral("SELECT COUNT(*) FROM depenses WHERE iu = 'B2'")), 1);

  semis(base()).execute(QStringLiteral("DROP TABLE depenses"));
  // With no table there are no columns to compare with, and the row comes back whole, unknown key
  // included, instead of empty.
  const Row brut = base().transaction([&](Executor& ex) { return depenseLigne::_colonnesConnues(ex, r); });
  EXPECT_EQ(brut, r);
}

// With the cut-off at 6, a row of today inserted at 05:59 belongs to yesterday; at 06:00 to today.
TEST_F(DepenseLigneTest, BusinessDayTriggersAroundTheCutOff) {
  meta(QStringLiteral("jc_actif"), QStringLiteral("oui"));
  meta(QStringLiteral("jc_heure"), QStringLiteral("6"));
  meta(QStringLiteral("jc_depuis"), QStringLiteral("2024-01-01"));
  const struct {
    const char* horloge;
    const char* iu;
    const char* journee;
    const char* mois;
  } cas[] = {{"2024-03-01 05:59:00", "T1", "2024-02-29", "02"},
             {"2024-03-01 06:00:00", "T2", "2024-03-01", "03"}};
  for (const auto& c : cas) {
    // The clock is set before the insert because the day is computed at that moment. At 05:59 on
    // 2024-03-01 the day goes back to 2024-02-29, a leap day, so mois changes from 03 to 02 as
    // well.
    meta(QStringLiteral("jc_horloge_test"), QString::fromLatin1(c.horloge));
    depenseLigne::inserer(depense(QString::fromLatin1(c.iu), 1, QStringLiteral("2024-03-01")));
    const Row r = base()
                      .rawQuery(QStringLiteral("SELECT journee, mois, heure FROM depenses WHERE iu = ?"),
                                {QString::fromLatin1(c.iu)})
                      .value(0);
    EXPECT_EQ(r.value(QStringLiteral("journee")).toString(), QLatin1String(c.journee)) << c.horloge;
    EXPECT_EQ(r.value(QStringLiteral("mois")).toString(), QLatin1String(c.mois)) << c.horloge;
    // Characters 11 to 15 of "2024-03-01 05:59:00" are "05:59": heure keeps the real time even
    // when the day moves back.
    EXPECT_EQ(r.value(QStringLiteral("heure")).toString(), QString::fromLatin1(c.horloge).mid(11, 5));
  }
}

}  // namespace
