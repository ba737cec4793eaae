// Two devices of one counter cashier handing money back out of the same day's till inside one pull
// period: the till never hands back more than it holds in a currency, online by the server's grant
// before the write, offline by the push refusing the exchange that no longer fits, the whole exchange
// with it.
#include <gtest/gtest.h>

#include "core/horloge.h"
#include "core/montants.h"
#include "core/proprietaires.h"
#include "core/une_fois.h"
#include "secteurs/change/bureau_change.h"
#include "serveur_essai/endpoint_une_fois.h"
#include "serveur_essai/serveur_essai.h"
#include "sync/deux_postes_cles.h"

namespace caisseDuJourTest {

// The cashier Awa opened the day on A with 100 USD, known to the server and, after one reception, to
// B, where she is signed in too.
class CaisseDuJour : public DeuxPostesCles {
 protected:
  void SetUp() override {
    DeuxPostesCles::SetUp();
    if (HasFatalFailure()) return;
    secteur(QStringLiteral("CHANGE ET MOBILE MONEY"));
    horloge::fixer(QDateTime(QDate(2025, 6, 2), QTime(9, 0)));
    sur(true);
    {
      const proprietaires::PorteeEssai essai;
      base().execute(
          QStringLiteral(
              "INSERT INTO solde_caisse (montant, devise, caisse, date_operation, idm, id_suc, iu, "
              "status, etat) VALUES (100, 'USD', 'awa@exemple.cd', ?, 'M1', 'S1', 'SC1', '0', 'no')"),
          {kJour});
    }
    synchroniser();
    sur(false);
    recevoir();
  }
  void TearDown() override {
    horloge::reinitialiser();
    DeuxPostesCles::TearDown();
  }

  void sur(bool a) {
    a ? posteA() : posteB();
    auto& p = PreferencesStore::instance();
    p.setString(QStringLiteral("email"), QStringLiteral("awa@exemple.cd"));
    p.setString(QStringLiteral("chg_bloquer_solde"),
                _bloquer ? QStringLiteral("oui") : QStringLiteral("non"));
  }

  // 224 000 FC taken in, `usd` handed back, as the counter books it: the refusal, empty when booked.
  static QString changer(double usd) {
    ChangeComptoir c;
    c.date = kJour;
    c.provenance = QStringLiteral("FC");
    c.restitution = QStringLiteral("USD");
    c.montant = usd * 2800;
    c.taux = 2800;
    c.aRemettre = usd;
    c.client = QStringLiteral("Mme Bahati");
    try {
      attendre(bureauChange::enregistrer(c));
    } catch (const std::exception& e) {
      return texteErreur(e);
    }
    return {};
  }

  // What the counter handed back in USD and how many cash entries it took, live rows only: on the
  // device in use, on the server.
  static std::pair<qint64, int> changesLocaux() {
    const Row r =
        base()
            .rawQuery(QStringLiteral(
                "SELECT (SELECT COALESCE(SUM(centimes(montant)), 0) FROM depenses WHERE categorie = 'Change' "
                "AND devise = 'USD' AND status = '0') AS remis, (SELECT COUNT(*) FROM approvisionner_caisse "
                "WHERE status = '0') AS entrees"))
            .first();
    return {r.value(QStringLiteral("remis")).toLongLong(), r.value(QStringLiteral("entrees")).toInt()};
  }
  std::pair<qint64, int> changesServeur() {
    return serveurEssai().avecBase([](ConnexionSqlite& b) {
      const Row r =
          b
              .rawQuery(QStringLiteral(
                  "SELECT (SELECT COALESCE(SUM(centimes(json_extract(donnees, '$.montant'))), 0) FROM "
                  "auto_sync_lignes WHERE tbl = 'depenses' AND idm = 'M1' AND json_extract(donnees, "
                  "'$.categorie') = 'Change' AND CAST(json_extract(donnees, '$.status') AS TEXT) = '0') AS "
                  "remis, (SELECT COUNT(*) FROM auto_sync_lignes WHERE tbl = 'approvisionner_caisse' AND idm "
                  "= 'M1' AND CAST(json_extract(donnees, '$.status') AS TEXT) = '0') AS entrees"))
              .first();
      return std::pair{r.value(QStringLiteral("remis")).toLongLong(),
                       r.value(QStringLiteral("entrees")).toInt()};
    });
  }

  static inline const QString kJour = QStringLiteral("2025-06-02");
  bool _bloquer = true;
};

// A hands 80 USD back; B, 2 s later and before its pull, is refused by the server saying what is left,
// where and when, and writes nothing; what is left still goes, and then nothing more.
TEST_F(CaisseDuJour, UnChangeNePrendPasDeuxFoisLaCaisseEnLigne) {
  sur(true);
  ASSERT_EQ(changer(80), QString());
  sur(false);
  horloge::avancer(2000);
  EXPECT_EQ(changer(80),
            QStringLiteral("Change refusé : il dépasse le solde de la caisse du jour (reste : ") +
                montants::formatMontant(20, QStringLiteral("USD")) +
                QStringLiteral(") ; dernier enregistré sur un autre poste à 09:00 (Caissier 1)."));
  EXPECT_EQ(changesLocaux(), std::pair(qint64(0), 0)) << "refused online, B writes neither row";
  EXPECT_EQ(changer(20), QString());
  EXPECT_TRUE(changer(0.01).startsWith(QStringLiteral("Change refusé : "))) << "the till is empty";
  synchroniser();
  sur(true);
  synchroniser();
  EXPECT_EQ(changesServeur(), std::pair(qint64(10000), 2));
  EXPECT_EQ(changesLocaux(), std::pair(qint64(10000), 2));
  EXPECT_EQ(une_fois_essai::conflitsOuverts(serveurEssai(), QStringLiteral("M1")), 0);
}

// Offline both devices hand 80 USD back out of 100: each acts alone; at the push the server keeps A's
// and lists B's, and B's whole exchange, its cash entry too, leaves every device's figures.
TEST_F(CaisseDuJour, HorsLigneLeSecondChangeEstUnConflitEtSortEntier) {
  horsLigne(true);
  sur(true);
  ASSERT_EQ(changer(80), QString());
  sur(false);
  horloge::avancer(2000);
  ASSERT_EQ(changer(80), QString()) << "offline each device acts alone";
  horsLigne(false);
  sur(true);
  synchroniser();
  sur(false);
  synchroniser();
  EXPECT_EQ(changesServeur(), std::pair(qint64(8000), 1));
  EXPECT_EQ(changesLocaux(), std::pair(qint64(8000), 1)) << "B counts the winner's exchange, not its own";
  EXPECT_EQ(base()
                .rawQuery(QStringLiteral("SELECT COUNT(*) FROM depenses WHERE status = 'refuse'"))
                .first()
                .first()
                .toInt(),
            1)
      << "the loser's hand-back stays readable, marked";
  QStringList libelles;
  for (const QJsonObject& c : attendre(uneFois::conflits()))
    libelles << c.value(QStringLiteral("libelle")).toString();
  EXPECT_EQ(libelles, QStringList{QStringLiteral("Remise d'un change au comptoir")});
  sur(true);
  synchroniser();
  EXPECT_EQ(changesLocaux(), std::pair(qint64(8000), 1));
}

// Where the firm lets the till go short, both exchanges stand, online and at the push: the ceiling
// counts them and refuses neither.
TEST_F(CaisseDuJour, SansBlocageLesDeuxChangesRestent) {
  _bloquer = false;
  for (const bool hors : {false, true}) {
    SCOPED_TRACE(hors ? "hors ligne" : "en ligne");
    horsLigne(hors);
    sur(true);
    ASSERT_EQ(changer(80), QString());
    sur(false);
    ASSERT_EQ(changer(80), QString());
  }
  horsLigne(false);
  sur(true);
  synchroniser();
  sur(false);
  synchroniser();
  EXPECT_EQ(changesServeur(), std::pair(qint64(32000), 4));
  EXPECT_EQ(une_fois_essai::conflitsOuverts(serveurEssai(), QStringLiteral("M1")), 0);
}

}  // namespace caisseDuJourTest
