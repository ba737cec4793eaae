#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>

#include "core/database_service.h"
#include "core/erreur.h"
#include "core/horloge.h"
#include "core/preferences_store.h"
#include "secteurs/change/caisse_change_service.h"
#include "secteurs/change/services_change.h"
#include "serveur_essai/serveur_essai.h"
#include "support/ecran_essai.h"
#include "support/semis_essai.h"
#include "support/serveur_essai_fixture.h"

namespace {

// Firm M1, branch S1, on 16 March 2024; the stand-in holds the firm's operations.
class TransfertOperationsTest : public TestServeurEssai {
 protected:
  // With the clock inside March, moisCourant() gives the March bounds that several cases rely on.
  // internet_only=non keeps the starting point local; the online case switches it itself.
  void SetUp() override {
    TestServeurEssai::SetUp();
    reglerPreferences({"idm=M1", "idsuc=S1", "role=User", "email=awa@exemple.cd", "internet_only=non",
                       "gestion_solde_caisse=oui"});
    horloge::fixer(QDateTime(QDate(2024, 3, 16), QTime(9, 0)));
    ouvrirBasePrete();
  }
  // The fixed clock lives outside the fixture object, so without this reset it would still be in
  // force for whatever test runs next in the same process.
  void TearDown() override {
    horloge::reinitialiser();
    TestServeurEssai::TearDown();
  }
  static void pref(const char* cle, const QString& valeur) {
    PreferencesStore::instance().setString(QString::fromLatin1(cle), valeur);
  }
  static DatabaseService& base() { return DatabaseService::instance(); }
  // A local exchange of 10 USD against 28000 FC. Callers vary only what the loader filters on:
  // key, date, branch and status.
  static void locale(const QString& iu, const QString& date, const QString& suc = QStringLiteral("S1"),
                     const QString& status = QStringLiteral("0")) {
    base().execute(
        QStringLiteral("INSERT INTO operations_changes (iu, date_operation, provenance, restituer, "
                       "montant_recu, montant_remis, idm, id_suc, status) VALUES (?, ?, 'USD', 'FC', "
                       "10, 28000, 'M1', ?, ?)"),
        {iu, date, suc, status});
  }
  // Writes into the server's own table, so the row reaches the local database only through an
  // import. The amount is passed as text, which lets a caller store something that is not a
  // number.
  void serveur(const QString& iu, const QString& date, const QString& status = QStringLiteral("0"),
               const QString& montant = QStringLiteral("10")) {
    serveurEssai().avecBase([&](ConnexionSqlite& b) {
      b.rawUpdate(
          QStringLiteral("INSERT INTO operations_changes_essai (iu, date_operation, provenance, restituer, "
                         "montant_recu, idm, id_suc, status) VALUES (?, ?, 'USD', 'FC', ?, 'M1', 'S1', ?)"),
          {iu, date, montant, status});
      return 0;
    });
  }
  // Keeps the order of the rows, so comparing the result with a list checks the sorting as well as
  // the selection.
  static QStringList ius(const QList<QVariantMap>& ops) {
    QStringList r;
    for (const auto& o : ops) r << o.value(QStringLiteral("iu")).toString();
    return r;
  }
};

TEST_F(TransfertOperationsTest, TheLoaderCoversTheMonthOrEveryDayAndItsOwnBranch) {
  // A and D sit one second outside March, B and C on its first and last seconds. E belongs to
  // another branch and F has status 1, so neither may appear, whatever the dates asked for.
  locale("A", "2024-02-29 23:59:59");
  locale("B", "2024-03-01 00:00:00");
  locale("C", "2024-03-31 23:59:59");
  locale("D", "2024-04-01 00:00:00");
  locale("E", "2024-03-10 10:00:00", "S2");
  locale("F", "2024-03-11 10:00:00", "S1", "1");
  const auto [debut, fin] = ServicesChange::moisCourant();
  // C before B: the newest operation comes first.
  EXPECT_EQ(ius(attendre(ServicesChange::chargerOperations(debut, fin, false))), (QStringList{"C", "B"}));
  // Null dates lift the date limit only. A and D come back, while E and F are still left out.
  EXPECT_EQ(ius(attendre(ServicesChange::chargerOperations({}, {}, false))),
            (QStringList{"D", "C", "B", "A"}));
  // A start later than the end yields an empty list; the two dates are not swapped, otherwise B,
  // dated 1 March, would be returned.
  EXPECT_EQ(ius(attendre(ServicesChange::chargerOperations(QDate(2024, 3, 5), QDate(2024, 3, 1), false))),
            QStringList{});
}

TEST_F(TransfertOperationsTest, OnlineLoadsAskForTheAdminsWholeFirmAndTheUsersBranch) {
  pref("internet_only", QStringLiteral("oui"));
  // The amount "abc" must come through as 0 below without making the whole load fail.
  serveur("S", "2024-03-02 10:00:00", "0", "abc");
  // The order of the roles matters: the first recorded request is the Admin's and the second the
  // User's, and the checks on requetes depend on it.
  for (const char* role : {"Admin", "User"}) {
    pref("role", QString::fromLatin1(role));
    const auto ops = attendre(ServicesChange::chargerOperations({}, {}, true));
    ASSERT_EQ(ops.size(), 1);
    EXPECT_DOUBLE_EQ(ops[0].value(QStringLiteral("montant_recu")).toDouble(), 0);
  }
  const auto requetes = serveurEssai().requetesRecues(ServicesChange::kCheminOperations);
  ASSERT_EQ(requetes.size(), 2);
  // An empty id_suc is how the whole firm is asked for, and an empty date_debut is how no start
  // date is asked for. The User's request names S1 instead.
  EXPECT_EQ(requetes[0].champ(QStringLiteral("id_suc")), QString());
  EXPECT_EQ(requetes[0].champ(QStringLiteral("date_debut")), QString());
  EXPECT_EQ(requetes[1].champ(QStringLiteral("id_suc")), QStringLiteral("S1"));
}

TEST_F(TransfertOperationsTest, ASecondImportOnlyUpdatesAndAFailureUndoesTheWholeRun) {
  serveur("I1", "2024-03-02 10:00:00");
  serveur("I2", "2024-03-03 10:00:00");
  // A row without a key cannot be matched with a local one, which is what makes the counts of the
  // second import differ from a plain repeat.
  serveur("", "2024-03-04 10:00:00");
  const auto premier = attendre(ServicesChange::importerOperations(QDate(2024, 3, 1), QDate(2024, 3, 31)));
  EXPECT_EQ(premier.ajouts, 3);
  EXPECT_EQ(premier.misesAJour, 0);
  // What came from the server is not queued to go back to it.
  EXPECT_TRUE(
      base().rawQuery(QStringLiteral("SELECT * FROM operations_changes WHERE etat <> 'ok'")).isEmpty());
  // The change is made on the server side only, so I2 can disappear from the local list only if
  // the second import carries the new status over.
  serveurEssai().avecBase([](ConnexionSqlite& b) {
    return b.rawUpdate(QStringLiteral("UPDATE operations_changes_essai SET status = '1' WHERE iu = 'I2'"));
  });
  const auto second = attendre(ServicesChange::importerOperations(QDate(2024, 3, 1), QDate(2024, 3, 31)));
  // A row without iu is always new, and gets its own key from the write layer.
  EXPECT_EQ(second.ajouts, 1);
  // I1 and I2 are found by their key and updated. The table now holds four rows: I1, I2 and two
  // copies of the keyless one.
  EXPECT_EQ(second.misesAJour, 2);
  const auto [debut, fin] = ServicesChange::moisCourant();
  const QStringList lus = ius(attendre(ServicesChange::chargerOperations(debut, fin, false)));
  // Three of the four are listed, since I2 now has status 1. The two generated keys, dated 4
  // March, come before I1 of 2 March, and they must differ from each other.
  ASSERT_EQ(lus.size(), 3);
  EXPECT_TRUE(lus[0].startsWith("ZEV") && lus[1].startsWith("ZEV") && lus[0] != lus[1])
      << lus.join(' ').toStdString();
  EXPECT_EQ(lus[2], "I1");

  // The trigger refuses I3 alone, so the run breaks on one row while the others could be written.
  serveur("I3", "2024-03-05 10:00:00");
  semis(base()).execute(
      QStringLiteral("CREATE TRIGGER panne_import BEFORE INSERT ON operations_changes WHEN NEW.iu = 'I3' "
                     "BEGIN SELECT RAISE(ABORT, 'disque plein'); END"));
  EXPECT_THROW(attendre(ServicesChange::importerOperations(QDate(2024, 3, 1), QDate(2024, 3, 31))),
               std::exception);
  // Still the four rows of before. A run that kept its work up to the failure could leave a third
  // ZEV row, giving five here and three below.
  EXPECT_EQ(base().rawQuery(QStringLiteral("SELECT * FROM operations_changes")).size(), 4);
  EXPECT_EQ(base().rawQuery(QStringLiteral("SELECT * FROM operations_changes WHERE iu LIKE 'ZEV%'")).size(),
            2);
}

TEST_F(TransfertOperationsTest, AnExportSendsEveryRowOfTheDaysInBatchesOf400) {
  // 401 is one more than a full batch, so the split has to show. Rows alternate between S1 and S2
  // and row 7 has status 1: an export takes them all, unlike the loader. Their time, noon on 31
  // March, also shows that the last day is included whole.
  base().transaction([](Executor& ex) {
    for (int i = 0; i < 401; ++i)
      ex.rawUpdate(
          QStringLiteral("INSERT INTO operations_changes (iu, date_operation, idm, id_suc, status) VALUES "
                         "(?, '2024-03-31 12:00:00', 'M1', ?, ?)"),
          {QStringLiteral("X%1").arg(i), i % 2 ? QStringLiteral("S2") : QStringLiteral("S1"),
           i == 7 ? QStringLiteral("1") : QStringLiteral("0")});
  });
  // Midnight on 1 April is the first moment outside the range; were it sent, the count would be
  // 402.
  locale("HORS", "2024-04-01 00:00:00");
  const auto t = attendre(ServicesChange::exporterOperations(QDate(2024, 3, 1), QDate(2024, 3, 31)));
  EXPECT_EQ(t.lignes, 401);
  EXPECT_EQ(t.ajouts, 401);
  EXPECT_EQ(t.misesAJour, 0);
  const auto envois = serveurEssai().requetesRecues(ServicesChange::kCheminOperations);
  ASSERT_EQ(envois.size(), 2);
  EXPECT_EQ(QJsonDocument::fromJson(envois[0].champ(QStringLiteral("operations")).toUtf8()).array().size(),
            400);
  EXPECT_EQ(QJsonDocument::fromJson(envois[1].champ(QStringLiteral("operations")).toUtf8()).array().size(),
            1);
  // The updated count comes as text from the server: still counted.
  const auto encore = attendre(ServicesChange::exporterOperations(QDate(2024, 3, 31), QDate(2024, 3, 31)));
  // Every exported row is dated 31 March, so a range of that single day sends the same 401 again,
  // and the server now knows them all.
  EXPECT_EQ(encore.misesAJour, 401);

  // Forgets the exports above, so that the empty list checked below speaks for the reversed range
  // alone.
  serveurEssai().oublierRequetes();
  const auto vide = attendre(ServicesChange::exporterOperations(QDate(2024, 3, 5), QDate(2024, 3, 1)));
  EXPECT_EQ(vide.lignes + vide.ajouts + vide.misesAJour, 0);
  EXPECT_TRUE(serveurEssai().requetesRecues(ServicesChange::kCheminOperations).isEmpty());
}

TEST_F(TransfertOperationsTest, ADeletedOperationGivesItsMoneyBackToTheTill) {
  // The till opens with 500000 FC, the currency that the exchange is going to hand out.
  semis(base()).execute(
      QStringLiteral("INSERT INTO caisse_change (iu, idm, id_suc, caissier_iu, devise, sens, montant, "
                     "type, status) VALUES ('F1', 'M1', 'S1', 'awa@exemple.cd', 'FC', 'entree', 500000, "
                     "'INITIAL', '0')"));
  base().execute(
      QStringLiteral("INSERT INTO produits_change (provenance, restituer, taux_achat, taux_vente, idm, "
                     "id_suc, type_taux, operation, status) VALUES ('USD', 'FC', 2800, 2850, 'M1', 'S1', "
                     "'achat', 'multiplier', '0')"));
  const QVariantMap paire = attendre(ServicesChange::chargerPaires(false)).value(0);
  // 100 USD at the buying rate of 2800 cost 280000 FC, so 500000 - 280000 = 220000 FC are left in
  // the till.
  const auto op = attendre(ServicesChange::enregistrerOperation(paire, 100, {}, {}));
  EXPECT_DOUBLE_EQ(attendre(CaisseChangeService::soldeDisponible(QStringLiteral("FC"))), 220000);
  // The deletion takes both the local row id, read back through the loader, and the key returned
  // when the operation was recorded.
  const QVariantMap ligne = attendre(ServicesChange::chargerOperations({}, {}, false)).value(0);
  attendre(ServicesChange::supprimerOperation(ligne.value("id").toLongLong(), op.ligne.value("iu").toString(),
                                              false));
  // Both sides are undone: the 280000 FC return to the till, and no dollars from the cancelled
  // exchange may stay in it.
  EXPECT_DOUBLE_EQ(attendre(CaisseChangeService::soldeDisponible(QStringLiteral("FC"))), 500000);
  EXPECT_DOUBLE_EQ(attendre(CaisseChangeService::soldeDisponible(QStringLiteral("USD"))), 0);
  EXPECT_TRUE(attendre(ServicesChange::chargerOperations({}, {}, false)).isEmpty());
}

}  // namespace
