#include <gtest/gtest.h>

#include "core/database_service.h"
#include "core/executor.h"
#include "secteurs/transport/location_bus_sql.h"
#include "support/fixtures.h"
#include "support/semis_essai.h"

namespace rechercheFacturesPayeesTest {

namespace {
const PorteeLocationBus kPortee{QStringLiteral("M1"), QStringLiteral("S1")};

QStringList texte(const Rows& rows) {
  QStringList l;
  for (const Row& r : rows)
    l << QStringList{r.value("facture").toString(),
                     r.value("client").toString(),
                     QString::number(r.value("total").toDouble(), 'g', 17),
                     r.value("devise").toString(),
                     r.value("date_expiration").isNull() ? "<null>" : r.value("date_expiration").toString(),
                     r.value("client_iu").toString()}
             .join('|');
  return l;
}
}  // namespace

// The collected invoices read through the numbers' index and by the walk of every line, on a branch
// whose numbers and amounts make a difference show: case, accents, typed wildcards, totals whose last
// digit depends on the order of the lines, lines of one group with different client keys, numbers
// without a pay date, another branch and other statuses under the same numbers.
class RechercheFacturesPayees : public TestDonnees {
 protected:
  void SetUp() override {
    TestDonnees::SetUp();
    ouvrirBasePrete();
    _ex = attendre(DatabaseService::instance().database());
    for (int i = 0; i < 40; ++i)
      ligne(QStringLiteral("FACT2024%1").arg(i, 4, 10, QLatin1Char('0')), 10 + i,
            QStringLiteral("2024-03-%1").arg(1 + i % 28, 2, 10, QLatin1Char('0')));
    // 0.3 + 0.2 + 0.1 is not 0.1 + 0.2 + 0.3 in binary: the order the lines are added in shows.
    ligne("FaCt-Ab-0307", 0.1, "2024-04-01", "0", "USD", "C1");
    ligne("FaCt-Ab-0307", 0.3, "2024-04-01", "0", "USD", "C2");
    ligne("FaCt-Ab-0307", 0.2, "2024-04-01", "0", "USD", "C3");
    ligne("FaCt-Ab-0307", 700, "2024-04-01", "0", "FC");
    ligne("FACTÉ-0307", 5, "2024-04-02");
    ligne("RECU_0307%", 6, "2024-04-03");
    ligne("SANSDATE-0307", 7, "");
    ligne("NULLE-0307", 8, QString());
    ligne("FACT-0307-1", 9, "2024-04-04", "1");
    ligne("LB0307", 11, "", "6");
    ligne("FACT-0307-S2", 12, "2024-04-05", "0", "USD", "C1", "S2");
  }
  void ligne(const QString& facture, double montant, const QString& paye, const QString& status = "0",
             const QString& devise = "USD", const QString& iuClient = "C1",
             const QString& succursale = "S1") {
    semis(DatabaseService::instance())
        .insert("ventes", {{"produit", "Navette"},
                           {"client", "Acme"},
                           {"id_produit", iuClient},
                           {"devise", devise},
                           {"tot_pv", montant},
                           {"status", status},
                           {"idm", "M1"},
                           {"id_suc", succursale},
                           {"facture", facture},
                           {"date_expiration", paye.isNull() ? QVariant() : QVariant(paye)}});
  }
  Rows choisie(const QString& recherche, int decalage = 0, int limite = -1, const QString& debut = {},
               const QString& fin = {}) {
    return locationBusSql::facturesPayees(*_ex, {}, kPortee, debut, fin, recherche, decalage, limite);
  }
  std::optional<Rows> parIndex(const QString& recherche, int decalage = 0, int limite = -1,
                               const QString& debut = {}, const QString& fin = {}) {
    return locationBusSql::facturesPayeesParNumeros(*_ex, kPortee, debut, fin, recherche, decalage, limite);
  }
  // The list as it was read before the index: without it, every search walks the lines.
  Rows sansIndex(const QString& recherche, int decalage = 0, int limite = -1, const QString& debut = {},
                 const QString& fin = {}) {
    _ex->execute("SAVEPOINT sans_index");
    semis(_ex).execute("DROP TABLE factures_recherche");
    Rows r = choisie(recherche, decalage, limite, debut, fin);
    _ex->execute("ROLLBACK TO sans_index");
    _ex->execute("RELEASE sans_index");
    return r;
  }
  Executor* _ex = nullptr;
};

TEST_F(RechercheFacturesPayees, MemesFacturesDansLeMemeOrdreAvecOuSansIndex) {
  struct Cas {
    const char* recherche;
    int decalage, limite;
    const char* debut;
    const char* fin;
    int attendues;  // groups found without the index
  };
  const Cas cas[] = {
      {"0307", 0, -1, "", "", 6},
      {"0307", 1, 2, "", "", 2},
      {"0307", 0, 0, "", "", 0},
      {"ab-0307", 0, -1, "", "", 2},
      {"AB-03", 0, -1, "", "", 2},
      {"cté-0", 0, -1, "", "", 0},
      {"CTÉ-0", 0, -1, "", "", 1},
      {"U_0307%", 0, -1, "", "", 1},
      {"T_0", 0, -1, "", "", 0},
      {"E-0307", 0, -1, "", "", 2},
      {"zzz", 0, -1, "", "", 0},
      {"FACT2024", 5, 10, "", "", 10},
      {"0307", 0, -1, "2024-04-01", "2024-04-02", 3},
      {"03", 0, -1, "", "", 17},
      {"0", 0, 3, "", "", 3},
      {"", 0, 4, "", "", 4},
  };
  for (const Cas& c : cas) {
    const QString r = QString::fromUtf8(c.recherche);
    const Rows avant = sansIndex(r, c.decalage, c.limite, c.debut, c.fin);
    EXPECT_EQ(avant.size(), c.attendues) << c.recherche;
    EXPECT_EQ(texte(choisie(r, c.decalage, c.limite, c.debut, c.fin)), texte(avant)) << c.recherche;
    const std::optional<Rows> index = parIndex(r, c.decalage, c.limite, c.debut, c.fin);
    // Under three characters the index cannot narrow the search.
    ASSERT_EQ(index.has_value(), r.toUcs4().size() >= 3) << c.recherche;
    if (index) {
      EXPECT_EQ(texte(*index), texte(avant)) << c.recherche;
    }
  }
  // The totals are those of the walk to the last digit, the client key that of its first line.
  EXPECT_EQ(texte(parIndex("ab-0307").value()),
            (QStringList{"FaCt-Ab-0307|Acme|0.59999999999999998|USD|2024-04-01|C2",
                         "FaCt-Ab-0307|Acme|700|FC|2024-04-01|C1"}));
}

// Every write of ventes keeps the numbers: a line added, its number changed as a collection does, moved
// to another branch, replaced in place as a pull writes it, deleted one by one, purged.
TEST_F(RechercheFacturesPayees, LesNumerosSuiventLesEcritures) {
  auto numeros = [&](const QString& recherche) {
    QStringList l;
    const std::optional<Rows> lues = parIndex(recherche);
    for (const Row& r : lues.value()) l << r.value("facture").toString();
    return l;
  };
  auto entrees = [&](const QString& facture) {
    return _ex->rawQuery("SELECT COUNT(*) AS n FROM _meruva_numeros_factures WHERE facture = ?", {facture})
        .first()
        .value("n")
        .toInt();
  };
  ligne("LB9001", 20, "", "6");
  ligne("LB9001", 21, "", "6");
  EXPECT_EQ(entrees("LB9001"), 1);
  // Collected: the lines take the collection's number and date.
  semis(_ex).rawUpdate(
      "UPDATE ventes SET facture = 'FACT-9001', status = '0', date_expiration = '2024-05-01' WHERE facture = "
      "'LB9001'");
  EXPECT_EQ(entrees("LB9001"), 0);
  EXPECT_EQ(numeros("9001"), QStringList{"FACT-9001"});
  // A line moved to another branch leaves the number to the branch's other line, then takes it along.
  const QVariant id =
      _ex->rawQuery("SELECT MIN(id) AS id FROM ventes WHERE facture = 'FACT-9001'").first().value("id");
  semis(_ex).rawUpdate("UPDATE ventes SET id_suc = 'S2' WHERE id = ?", {id});
  EXPECT_EQ(numeros("9001"), QStringList{"FACT-9001"});
  semis(_ex).rawUpdate("UPDATE ventes SET id_suc = 'S2' WHERE facture = 'FACT-9001'");
  EXPECT_TRUE(numeros("9001").isEmpty());
  EXPECT_EQ(entrees("FACT-9001"), 1);
  // Replaced in place under another number, as a pull merges a line by its id.
  semis(_ex).execute(
      "INSERT OR REPLACE INTO ventes (id, produit, client, id_produit, devise, tot_pv, status, idm, id_suc, "
      "facture, date_expiration) VALUES (?, 'Navette', 'Acme', 'C1', 'USD', 20, '0', 'M1', 'S1', "
      "'FACT-9002', "
      "'2024-05-02')",
      {id});
  EXPECT_EQ(numeros("900"), QStringList{"FACT-9002"});
  semis(_ex).execute(
      "INSERT OR IGNORE INTO ventes (produit, client, id_produit, devise, tot_pv, status, idm, id_suc, "
      "facture, "
      "date_expiration) VALUES ('Navette', 'Acme', 'C1', 'FC', 30, '0', 'M1', 'S1', 'FACT-9002', "
      "'2024-05-02')");
  EXPECT_EQ(numeros("900"), (QStringList{"FACT-9002", "FACT-9002"}));
  EXPECT_EQ(entrees("FACT-9002"), 1);
  // Deleted line by line, then a purge of the branch.
  semis(_ex).rawUpdate("DELETE FROM ventes WHERE id = ?", {id});
  EXPECT_EQ(entrees("FACT-9002"), 1);
  semis(_ex).rawUpdate("DELETE FROM ventes WHERE facture = 'FACT-9002'");
  EXPECT_EQ(entrees("FACT-9002"), 0);
  EXPECT_TRUE(numeros("900").isEmpty());
  semis(_ex).rawUpdate("DELETE FROM ventes WHERE id_suc = 'S1'");
  EXPECT_TRUE(parIndex("0307").value().isEmpty());
  EXPECT_EQ(_ex->rawQuery("SELECT COUNT(*) AS n FROM _meruva_numeros_factures WHERE id_suc = 'S1'")
                .first()
                .value("n")
                .toInt(),
            0);
  EXPECT_EQ(_ex->rawQuery("SELECT COUNT(*) AS n FROM factures_recherche").first().value("n").toInt(),
            _ex->rawQuery("SELECT COUNT(*) AS n FROM _meruva_numeros_factures").first().value("n").toInt());
}

}  // namespace rechercheFacturesPayeesTest
