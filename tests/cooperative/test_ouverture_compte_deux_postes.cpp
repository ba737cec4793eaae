// Two devices of one co-op open the same member's first account within one pull period: the firm keeps
// one account, whichever mode each device works in.
#include <gtest/gtest.h>

#include <QJsonObject>
#include <memory>
#include <string>

#include "core/evenement_refuse.h"
#include "core/horloge.h"
#include "core/montants.h"
#include "core/une_fois.h"
#include "ecran_operations_essai.h"
#include "secteurs/cooperative/membres_service.h"
#include "secteurs/cooperative/operations_cooperative.h"
#include "secteurs/cooperative/produits_cooperative.h"
#include "serveur_essai/endpoint_une_fois.h"
#include "serveur_essai/serveur_essai.h"
#include "sync/deux_postes_cles.h"
#include "sync/synchro_postes.h"

namespace ouvertureCompteDeuxPostesTest {

// A member without account and a savings and a credit product, made on A; B has received them.
class OuvertureCompteDeuxPostes : public DeuxPostesCles {
 protected:
  void SetUp() override {
    DeuxPostesCles::SetUp();
    if (HasFatalFailure()) return;
    horloge::fixer(QDateTime(QDate(2025, 6, 2), QTime(9, 0)));
    secteur(QStringLiteral("EPARGNE ET CREDIT"));
    _membre = membreEssai();
    _produits.insert(
        QStringLiteral("Epargne"),
        produitsCooperative::addProduit(produitsCooperative::epargne(),
                                        {{"produit", "Epargne libre"}, {"categorie", "EPARGNE A VUE"}}, {}));
    _produits.insert(QStringLiteral("Credit"),
                     produitsCooperative::addProduit(produitsCooperative::credit(),
                                                     {{"produit", "Crédit court"},
                                                      {"categorie", "CREDIT COURT TERME"},
                                                      {"mode_remboursement", "CONSTANT"}},
                                                     {}));
    synchroniser();
    posteB();
    secteur(QStringLiteral("EPARGNE ET CREDIT"));
    recevoir();
  }
  void TearDown() override {
    horloge::reinitialiser();
    DeuxPostesCles::TearDown();
  }

  // The device in use's screen records `montant` in `devise` on the member's account of `type` (a deposit or
  // a loan), whose number it proposes itself when it knows none; or, with `feuille`, opens that account from
  // the sheet. Whether it was done.
  bool ouvrir(const QString& type, double montant, bool feuille = false,
              const QString& devise = QStringLiteral("USD")) {
    const std::unique_ptr<OperationsScreenState> e = ecranOperationsEssai(_membre, _messages);
    e->_onTypeOperationChange(type);
    for (const Row& p : e->_getProduitsList())
      if (p.value(QStringLiteral("iu")).toString() == _produits.value(type)) e->choisirProduit(p);
    e->choisirDevise(devise);
    if (feuille) {
      const QString refus =
          attendre(e->creerCompte(type, e->_genererNumeroCompte(), e->_nomProduitChoisi.value_or(QString()),
                                  _produits.value(type), devise));
      if (!refus.isEmpty()) _messages << refus;
      return refus.isEmpty();
    }
    e->choisirOperation(type == QLatin1String("Credit") ? QStringLiteral("octroi") : QStringLiteral("depot"));
    e->_montantController = QString::number(montant, 'f', 2);
    return attendre(e->_enregistrerOperation());
  }
  static const char* table(const QString& type) {
    return type == QLatin1String("Credit") ? "comptes_credit" : "comptes_epargne";
  }
  // The device in use's live accounts of the member, and what its figures hold of `type` in cents: the
  // savings balance, or what was granted.
  int comptes(const QString& type, const QString& devise) const {
    return base()
        .rawQuery(QStringLiteral("SELECT COUNT(*) AS n FROM %1 WHERE iu_membre = ? AND devise = ? AND "
                                 "status = '0'")
                      .arg(QLatin1String(table(type))),
                  {_membre, devise})
        .value(0)
        .value(QStringLiteral("n"))
        .toInt();
  }
  qint64 solde(const QString& type, const QString& devise) const {
    const auto [epargne, credit] = operationsCooperative::statsLocales(_membre);
    for (const StatEpargne& s : epargne)
      if (type != QLatin1String("Credit") && s.devise == devise) return montants::centimes(s.solde);
    for (const StatCredit& s : credit)
      if (type == QLatin1String("Credit") && s.devise == devise) return montants::centimes(s.total_octroi);
    return 0;
  }
  // The same on the server: its live account rows, and its live operations of the member in cents.
  int comptesAuServeur(const QString& type, const QString& devise) {
    return serveurEssai().avecBase([&](ConnexionSqlite& b) {
      return b
          .rawQuery(
              QStringLiteral("SELECT COUNT(*) AS n FROM auto_sync_lignes WHERE tbl = ? AND "
                             "json_extract(donnees, '$.iu_membre') = ? AND json_extract(donnees, "
                             "'$.devise') = ? AND CAST(json_extract(donnees, '$.status') AS TEXT) = '0'"),
              {QString::fromLatin1(table(type)), _membre, devise})
          .value(0)
          .value(QStringLiteral("n"))
          .toInt();
    });
  }
  qint64 soldeAuServeur(const QString& type, const QString& devise) {
    return serveurEssai().avecBase([&](ConnexionSqlite& b) {
      return b
          .rawQuery(QStringLiteral("SELECT SUM(centimes(json_extract(donnees, '$.montant'))) AS c FROM "
                                   "auto_sync_lignes WHERE tbl = 'operations' AND json_extract(donnees, "
                                   "'$.iu_membre') = ? AND json_extract(donnees, '$.devise') = ? AND "
                                   "json_extract(donnees, '$.type') = ? AND "
                                   "COALESCE(CAST(json_extract(donnees, '$.status') AS "
                                   "TEXT), '0') = '0'"),
                    {_membre, devise, type})
          .value(0)
          .value(QStringLiteral("c"))
          .toLongLong();
    });
  }
  // Both devices, after a pass each, and the server hold one account of `type` with A's `centimes`.
  void unCompteAvec(const QString& type, qint64 centimes, const QString& devise = QStringLiteral("USD")) {
    posteA();
    synchroniser();
    posteB();
    synchroniser();
    EXPECT_EQ(comptes(type, devise), 1) << "B";
    EXPECT_EQ(solde(type, devise), centimes) << "B";
    posteA();
    synchroniser();
    EXPECT_EQ(comptes(type, devise), 1) << "A";
    EXPECT_EQ(solde(type, devise), centimes) << "A";
    EXPECT_EQ(comptesAuServeur(type, devise), 1);
    EXPECT_EQ(soldeAuServeur(type, devise), centimes);
  }
  QString dernierMessage() const { return _messages.value(_messages.size() - 1); }

  QString _membre;
  QMap<QString, QString> _produits;
  QStringList _messages;
};

// Each in its own currency: the member has no account for it yet.
struct Cas {
  const char* type;
  bool feuille;
  const char* devise;
  const char* refus;
};
const Cas kCas[] = {
    {"Epargne", false, "USD", "Compte d'épargne déjà ouvert pour ce produit et cette devise"},
    {"Credit", false, "USD", "Compte de crédit déjà ouvert pour ce produit et cette devise"},
    {"Epargne", true, "FC", "Compte d'épargne déjà ouvert pour ce produit et cette devise"},
};

// A opens the account (a first deposit, a first loan, or the sheet); B, 2 s later and before its pull,
// is refused by the server, saying where and when, and writes nothing: one account everywhere.
TEST_F(OuvertureCompteDeuxPostes, EnLigneLeSecondPosteEstRefuseEtNEcritRien) {
  for (const Cas& c : kCas) {
    const QString type = QString::fromLatin1(c.type), devise = QString::fromLatin1(c.devise);
    SCOPED_TRACE(std::string(c.type) + (c.feuille ? " (feuille)" : ""));
    posteA();
    ASSERT_TRUE(ouvrir(type, 20, c.feuille, devise)) << dernierMessage().toStdString();
    const QString heure = horloge::maintenant().toString(QStringLiteral("HH:mm"));
    posteB();
    horloge::avancer(2000);
    EXPECT_FALSE(ouvrir(type, 30, c.feuille, devise));
    EXPECT_EQ(dernierMessage(), QString::fromUtf8(c.refus) + QStringLiteral(" sur un autre poste à ") +
                                    heure + QStringLiteral(" (Caissier 1)."));
    EXPECT_EQ(comptes(type, devise), 0) << "B writes no account";
    EXPECT_EQ(solde(type, devise), 0) << "nor its operation";
    unCompteAvec(type, c.feuille ? 0 : 2000, devise);
  }
  EXPECT_EQ(une_fois_essai::conflitsOuverts(serveurEssai(), QStringLiteral("M1")), 0);
}

// Offline each device opens its own account with a deposit, and B deposits again on its own. At the
// push the server keeps A's; B's account, the deposit written with it and the later one made on it are
// set aside whole on B and the server, and listed with the money to give back. A deposit then made on
// the account the firm kept stands.
TEST_F(OuvertureCompteDeuxPostes, HorsLigneLeCompteDuSecondEtSesOperationsSontMisDeCote) {
  const QString epargne = QStringLiteral("Epargne");
  horsLigne(true);
  posteA();
  ASSERT_TRUE(ouvrir(epargne, 20));
  posteB();
  horloge::avancer(2000);
  ASSERT_TRUE(ouvrir(epargne, 30)) << "offline each device acts alone";
  horloge::avancer(2000);
  ASSERT_TRUE(ouvrir(epargne, 15)) << "on B's own account";
  horsLigne(false);
  unCompteAvec(epargne, 2000);

  posteB();
  const Rows refuses = base().rawQuery(QStringLiteral(
      "SELECT 'compte' AS o, NULL AS m FROM comptes_epargne WHERE status = 'refuse' UNION ALL "
      "SELECT operation, centimes(montant) FROM operations WHERE status = 'refuse' ORDER BY m"));
  ASSERT_EQ(refuses.size(), 3) << "B's account and both its deposits stay, marked refused";
  EXPECT_EQ(refuses[1].value(QStringLiteral("m")).toLongLong(), 1500);
  EXPECT_EQ(refuses[2].value(QStringLiteral("m")).toLongLong(), 3000);
  const QList<QJsonObject> conflits = attendre(uneFois::conflits());
  ASSERT_EQ(conflits.size(), 1);
  EXPECT_EQ(conflits[0].value(QStringLiteral("libelle")).toString(),
            QStringLiteral("Ouverture d'un compte d'épargne"));
  EXPECT_EQ(montants::centimes(conflits[0].value(QStringLiteral("montant")).toDouble()), 4500)
      << "both deposits are given back";
  EXPECT_EQ(conflits[0].value(QStringLiteral("devise")).toString(), QStringLiteral("USD"));

  // B's next deposit goes on A's account, under A's opening's key, which the firm has kept.
  horloge::avancer(2000);
  ASSERT_TRUE(ouvrir(epargne, 5));
  const Rows depot = base().rawQuery(QStringLiteral(
      "SELECT o.cle_evenement AS o, c.cle_evenement AS c FROM operations o JOIN comptes_epargne c "
      "ON c.numero_compte = o.numero_compte AND c.status = '0' WHERE o.status = '0' AND "
      "centimes(o.montant) = 500"));
  ASSERT_EQ(depot.size(), 1);
  const std::string cle = depot[0].value(QStringLiteral("o")).toString().toStdString(),
                    cleCompte = depot[0].value(QStringLiteral("c")).toString().toStdString();
  EXPECT_TRUE(evenementRefuse::appartient(QString::fromStdString(cle), QString::fromStdString(cleCompte)))
      << cle << " / " << cleCompte;
  EXPECT_NE(cle, cleCompte) << "a key under the opening's, so that a ceiling may refuse it alone";
  unCompteAvec(epargne, 2500);
  posteB();
  EXPECT_EQ(attendre(uneFois::conflits()).size(), 1) << "nothing more refused";
}

// One device 100 % internet (its route opens the account), the other normal, each way: the second,
// before its pull, is refused by the first one's account and writes nothing.
class OuvertureComptePostesMixtes : public OuvertureCompteDeuxPostes {
 protected:
  void premierPuisSecond(bool premierEnLigne) {
    const QString type = QStringLiteral("Epargne");
    posteB();
    synchroPostes::toutEnLigne(!premierEnLigne);
    posteA();
    synchroPostes::toutEnLigne(premierEnLigne);
    ASSERT_TRUE(ouvrir(type, 20)) << dernierMessage().toStdString();
    posteB();
    horloge::avancer(2000);
    EXPECT_FALSE(ouvrir(type, 30));
    EXPECT_EQ(dernierMessage(),
              QStringLiteral("Compte d'épargne déjà ouvert pour ce produit et cette devise sur "
                             "un autre poste à 09:00 (Caissier 1)."));
    if (premierEnLigne) {
      EXPECT_EQ(comptes(type, QStringLiteral("USD")), 0) << "the normal device writes nothing";
    } else {
      synchroPostes::quitterToutEnLigne();
    }
    posteA();
    if (premierEnLigne) synchroPostes::quitterToutEnLigne();
    unCompteAvec(type, 2000);
  }
};

TEST_F(OuvertureComptePostesMixtes, LePosteToutEnLigneDAbordPuisLePosteNormal) { premierPuisSecond(true); }
TEST_F(OuvertureComptePostesMixtes, LePosteNormalDAbordPuisLePosteToutEnLigne) { premierPuisSecond(false); }

}  // namespace ouvertureCompteDeuxPostesTest
