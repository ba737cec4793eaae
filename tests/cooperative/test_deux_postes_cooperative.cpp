#include <gtest/gtest.h>

#include <memory>

#include "core/horloge.h"
#include "core/montants.h"
#include "core/preferences_store.h"
#include "core/une_fois.h"
#include "ecran_operations_essai.h"
#include "secteurs/cooperative/membres_service.h"
#include "secteurs/cooperative/operations_cooperative.h"
#include "secteurs/cooperative/produits_cooperative.h"
#include "serveur_essai/endpoint_une_fois.h"
#include "serveur_essai/serveur_essai.h"
#include "support/semis_essai.h"
#include "sync/auto_sync_service.h"
#include "sync/deux_postes_cles.h"

namespace deuxPostesCooperativeTest {

class DeuxPostesCooperative : public DeuxPostesCles {
 protected:
  void SetUp() override {
    DeuxPostesCles::SetUp();
    if (HasFatalFailure()) return;
    secteur(QStringLiteral("EPARGNE ET CREDIT"));
  }
  static QStringList colonne(const QString& sql) {
    QStringList l;
    for (const Row& r : base().rawQuery(sql)) l << r.first().toString();
    return l;
  }
  // A line of the operations screen: what it writes for a loan and the interest it applies.
  static void operation(const QString& iu, const QString& membre, const QString& produit, const QString& op,
                        double montant) {
    semis(base()).insert(QStringLiteral("operations"), {{"iu_membre", membre},
                                                        {"iu_produit", produit},
                                                        {"nom_produit", "Crédit court"},
                                                        {"numero_compte", "2250601"},
                                                        {"type", "Credit"},
                                                        {"devise", "USD"},
                                                        {"operation", op},
                                                        {"montant", montant},
                                                        {"date_operation", "2025-06-02"},
                                                        {"idm", "M1"},
                                                        {"id_suc", "S1"},
                                                        {"iu", iu},
                                                        {"status", "0"}});
  }
};

// A co-operative's first device adds a member, a credit product and a loan of 500 USD at 2.5 %: the
// second device's next reception holds the member, the product and the loan with its interest.
TEST_F(DeuxPostesCooperative, MembresProduitsPretsEtInteretsArriventSurLAutrePoste) {
  const QString membre = membreEssai();
  const QString produit = produitsCooperative::addProduit(produitsCooperative::credit(),
                                                          {{"produit", "Crédit court"},
                                                           {"categorie", "CREDIT COURT TERME"},
                                                           {"taux", 2.5},
                                                           {"mode_remboursement", "CONSTANT"}},
                                                          {});
  ASSERT_FALSE(produit.isEmpty());
  operation(QStringLiteral("C2506021"), membre, produit, QStringLiteral("octroi"), 500);
  operation(QStringLiteral("I2506021"), membre, produit, QStringLiteral("Taux interet"), 12.5);
  synchroniser();

  posteB();
  secteur(QStringLiteral("EPARGNE ET CREDIT"));
  recevoir();
  EXPECT_EQ(colonne(QStringLiteral("SELECT prenom FROM membres_epargne WHERE status = '0'")),
            QStringList{"Grace"});
  EXPECT_EQ(colonne(QStringLiteral("SELECT produit FROM produit_credit WHERE status = '0'")),
            QStringList{"Crédit court"});
  const QList<StatCredit> prets = operationsCooperative::statsCreditLocales(membre);
  ASSERT_EQ(prets.size(), 1);
  EXPECT_EQ(montants::centimes(prets[0].total_octroi), 50000);
  EXPECT_EQ(montants::centimes(prets[0].total_interet), 1250);
}

// A member with 20 USD saved and a loan of 50 USD at 2.5 % (51,25 owed), made on A, known to the server
// and, after one reception, to B; each device records through the operations screen's state.
class PlafondsCooperative : public DeuxPostesCooperative {
 protected:
  void SetUp() override {
    DeuxPostesCooperative::SetUp();
    if (HasFatalFailure()) return;
    horloge::fixer(QDateTime(QDate(2025, 6, 2), QTime(9, 0)));
    _membre = membreEssai();
    _credit = produitsCooperative::addProduit(produitsCooperative::credit(),
                                              {{"produit", "Crédit court"},
                                               {"categorie", "CREDIT COURT TERME"},
                                               {"taux", 2.5},
                                               {"mode_remboursement", "CONSTANT"}},
                                              {});
    _epargne = produitsCooperative::addProduit(
        produitsCooperative::epargne(), {{"produit", "Epargne libre"}, {"categorie", "EPARGNE A VUE"}}, {});
    ASSERT_TRUE(saisir("Epargne", "depot", 20));
    ASSERT_TRUE(saisir("Credit", "octroi", 50));
    synchroniser();
    posteB();
    secteur(QStringLiteral("EPARGNE ET CREDIT"));
    recevoir();
  }
  void TearDown() override {
    horloge::reinitialiser();
    DeuxPostesCooperative::TearDown();
  }

  // The operation as the screen records it on the device in use: whether it was recorded.
  bool saisir(const QString& type, const QString& operation, double montant) {
    OperationsScreenState e(QVariantMap{{"iu", _membre},
                                        {"telephone", "0990"},
                                        {"nom", "Mwamba Grace"},
                                        {"type_membre", "Physique"},
                                        {"id_suc", "S1"},
                                        {"nom_succursal", "Goma"}});
    QObject::connect(&e, &OperationsScreenState::message, &e,
                     [this](const QString& t, OperationsScreenState::Genre) { _messages << t; });
    attendre(e._initApp());
    e._onTypeOperationChange(type);
    for (const Row& p : e._getProduitsList())
      if (p.value(QStringLiteral("iu")).toString() == (type == QLatin1String("Credit") ? _credit : _epargne))
        e.choisirProduit(p);
    e.choisirOperation(operation);
    e.choisirDevise(QStringLiteral("USD"));
    e._montantController = QString::number(montant, 'f', 2);
    return attendre(e._enregistrerOperation());
  }
  // What the device in use, and the server, hold of the operation on the member's accounts, in cents.
  qint64 localement(const QString& operation) const {
    return base()
        .rawQuery(QStringLiteral("SELECT SUM(centimes(montant)) AS c FROM operations WHERE iu_membre = ? AND "
                                 "operation = ? AND status = '0'"),
                  {_membre, operation})
        .value(0)
        .value(QStringLiteral("c"))
        .toLongLong();
  }
  qint64 auServeur(const QString& operation) {
    return serveurEssai().avecBase([&](ConnexionSqlite& b) {
      return b
          .rawQuery(QStringLiteral("SELECT SUM(centimes(json_extract(donnees, '$.montant'))) AS c FROM "
                                   "auto_sync_lignes WHERE tbl = 'operations' AND json_extract(donnees, "
                                   "'$.iu_membre') = ? AND json_extract(donnees, '$.operation') = ?"),
                    {_membre, operation})
          .value(0)
          .value(QStringLiteral("c"))
          .toLongLong();
    });
  }

  struct Cas {
    const char* type;
    const char* operation;
    double montant;
    const char* refus;
    const char* libelle;
  };
  static QList<Cas> cas() {
    return {{"Credit", "rembours", 51.25, "Remboursement refusé : il dépasse ce qui reste dû sur le prêt",
             "Remboursement d'un prêt"},
            {"Epargne", "retrait", 20, "Retrait refusé : il dépasse le solde du compte d'épargne",
             "Retrait d'épargne"}};
  }
  QString _membre, _credit, _epargne;
  QStringList _messages;
};

// A repays the loan and empties the savings; B, 2 s later and before its pull, is refused by the
// server, saying what is left, where and when, and writes nothing.
TEST_F(PlafondsCooperative, LePretEtLEpargneNeSontPasPrisDeuxFoisEnLigne) {
  for (const Cas& c : cas()) {
    SCOPED_TRACE(c.operation);
    posteA();
    ASSERT_TRUE(saisir(c.type, c.operation, c.montant));
    posteB();
    horloge::avancer(2000);
    EXPECT_FALSE(saisir(c.type, c.operation, c.montant));
    EXPECT_EQ(_messages.value(_messages.size() - 1),
              QString::fromUtf8(c.refus) + QStringLiteral(" (reste : ") +
                  montants::formatMontant(0, QStringLiteral("USD")) +
                  QStringLiteral(") ; dernier enregistré sur un autre poste à 09:00 (Caissier 1)."));
    EXPECT_EQ(localement(QString::fromLatin1(c.operation)), 0) << "refused online, B writes nothing";
  }
  synchroniser();
  posteA();
  synchroniser();
  EXPECT_EQ(auServeur(QStringLiteral("rembours")), 5125);
  EXPECT_EQ(auServeur(QStringLiteral("retrait")), 2000);
  EXPECT_EQ(une_fois_essai::conflitsOuverts(serveurEssai(), QStringLiteral("M1")), 0);
}

// Offline both devices repay the loan and empty the savings: at the push the server keeps A's, refuses
// B's and lists each with its ceiling's label.
TEST_F(PlafondsCooperative, HorsLigneLeSecondRetraitEtLeSecondRemboursementSontListes) {
  horsLigne(true);
  for (const Cas& c : cas()) {
    SCOPED_TRACE(c.operation);
    posteA();
    ASSERT_TRUE(saisir(c.type, c.operation, c.montant));
    posteB();
    horloge::avancer(2000);
    ASSERT_TRUE(saisir(c.type, c.operation, c.montant)) << "offline each device acts alone";
  }
  horsLigne(false);
  posteA();
  synchroniser();
  posteB();
  synchroniser();
  EXPECT_EQ(auServeur(QStringLiteral("rembours")), 5125);
  EXPECT_EQ(auServeur(QStringLiteral("retrait")), 2000);
  EXPECT_EQ(localement(QStringLiteral("rembours")), 5125) << "B's repayment is set aside on B";
  EXPECT_EQ(localement(QStringLiteral("retrait")), 2000) << "B's withdrawal too";
  EXPECT_EQ(localement(QStringLiteral("depot")), 2000) << "alone: the account's opening stands";
  EXPECT_EQ(localement(QStringLiteral("octroi")), 5000);
  QStringList libelles;
  for (const QJsonObject& l : attendre(uneFois::conflits()))
    libelles << l.value(QStringLiteral("libelle")).toString();
  libelles.sort();
  EXPECT_EQ(libelles, (QStringList{"Remboursement d'un prêt", "Retrait d'épargne"}));
}

// The same ceilings with one device 100 % internet (A), each way: the device that writes second, before
// its pull, is refused by the first one's draw, whichever mode made it; after one reception B holds
// both operations, and A, back to normal, imports them.
class PlafondsCooperativeEnLigne : public PlafondsCooperative {
 protected:
  void premierPuisSecond(bool premierEnLigne) {
    posteA();
    PreferencesStore::instance().setString(QStringLiteral("internet_only"), QStringLiteral("oui"));
    for (const Cas& c : cas()) {
      SCOPED_TRACE(c.operation);
      premierEnLigne ? posteA() : posteB();
      ASSERT_TRUE(saisir(c.type, c.operation, c.montant));
      premierEnLigne ? posteB() : posteA();
      horloge::avancer(2000);
      _messages.clear();
      EXPECT_FALSE(saisir(c.type, c.operation, c.montant));
      // The online screen words a withdrawal's refusal itself, from the balance the server gives.
      const QString refus = !premierEnLigne && c.operation == QLatin1String("retrait")
                                ? QStringLiteral("Solde insuffisant ! Solde actuel: 0.0 USD")
                                : QString::fromUtf8(c.refus);
      EXPECT_TRUE(_messages.join(u'|').startsWith(refus)) << _messages.join(u'|').toStdString();
      EXPECT_EQ(localement(QString::fromLatin1(c.operation)), 0) << "the second device writes nothing";
    }
    posteB();
    synchroniser();
    EXPECT_EQ(localement(QStringLiteral("rembours")), 5125);
    EXPECT_EQ(localement(QStringLiteral("retrait")), 2000);
    EXPECT_EQ(auServeur(QStringLiteral("rembours")), 5125);
    EXPECT_EQ(auServeur(QStringLiteral("retrait")), 2000);
    posteA();
    PreferencesStore::instance().setString(QStringLiteral("internet_only"), QStringLiteral("non"));
    attendre(AutoSyncService::instance().importerManuel(QDateTime(QDate(2020, 1, 1), QTime(0, 0)),
                                                        horloge::maintenant()));
    EXPECT_EQ(localement(QStringLiteral("rembours")), 5125);
    EXPECT_EQ(localement(QStringLiteral("retrait")), 2000);
  }
};

TEST_F(PlafondsCooperativeEnLigne, LePosteToutEnLigneDAbordPuisLePosteNormal) { premierPuisSecond(true); }
TEST_F(PlafondsCooperativeEnLigne, LePosteNormalDAbordPuisLePosteToutEnLigne) { premierPuisSecond(false); }

}  // namespace deuxPostesCooperativeTest
