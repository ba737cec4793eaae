// Two devices of the firm give the same voucher number within one pull period: an expense's, a
// withdrawal's (one space with the expenses'), a till top-up's. The number is the firm's: one voucher
// under it everywhere.
#include <gtest/gtest.h>

#include <QJsonObject>
#include <functional>
#include <ostream>

#include "core/horloge.h"
#include "core/montants.h"
#include "core/preferences_store.h"
#include "core/une_fois.h"
#include "depenses/approvision_caisse.h"
#include "depenses/depenses_service.h"
#include "depenses/retrait_service.h"
#include "serveur_essai/endpoint_une_fois.h"
#include "sync/deux_postes_cles.h"

namespace deuxPostesBonsTest {

struct Bon {
  const char* nom;
  std::function<QString(const QString&, double)> ecrire;
  const char* table;
  const char* dejaFait;
  const char* libelle;  // of the conflict
};

void PrintTo(const Bon& b, std::ostream* os) { *os << b.nom; }

namespace {
QString utilisateur() { return PreferencesStore::instance().texte(QStringLiteral("nom")); }

// Each writer as its sheet calls it, under the number and amount given: its refusal, empty once written.
QString depense(const QString& numero, double montant) {
  const Row l{{QStringLiteral("motif"), QStringLiteral("Carburant")},
              {QStringLiteral("categorie"), QStringLiteral("Energie - Courant")},
              {QStringLiteral("montant"), montant},
              {QStringLiteral("date_operation"), QStringLiteral("2027-01-02")},
              {QStringLiteral("beneficiaire"), QStringLiteral("Station Kivu")},
              {QStringLiteral("mois"), QStringLiteral("01")},
              {QStringLiteral("annee"), QStringLiteral("2027")},
              {QStringLiteral("user"), utilisateur()},
              {QStringLiteral("idm"), QStringLiteral("M1")},
              {QStringLiteral("id_suc"), QStringLiteral("S1")},
              {QStringLiteral("iu"), numero},
              {QStringLiteral("status"), QStringLiteral("0")},
              {QStringLiteral("devise"), QStringLiteral("USD")},
              {QStringLiteral("type_depense"), QStringLiteral("Charge")},
              {QStringLiteral("mode_paiement"), QStringLiteral("Cash")}};
  const IssueDepense issue = attendre(depensesService::_saveDepense(l, {}));
  return issue.ok() ? QString() : issue.message;
}

QString retrait(const QString& numero, double montant) {
  retraitService::SaisieRetrait s;
  s.date = QStringLiteral("2027-01-02");
  s.numero = numero;
  s.motif = QStringLiteral("Retrait client");
  s.reseau = QStringLiteral("M-Pesa");
  s.montant = QString::number(montant).replace(QLatin1Char('.'), QLatin1Char(','));
  s.devise = QStringLiteral("USD");
  s.beneficiaire = QStringLiteral("Mbuyi");
  s.nom = utilisateur();
  s.idm = QStringLiteral("M1");
  s.idSuc = QStringLiteral("S1");
  const retraitService::IssueRetrait issue = attendre(retraitService::enregistrer(s));
  return issue.nature == retraitService::IssueRetrait::Nature::Enregistre ? QString() : issue.refus;
}

QString entree(const QString& numero, double montant) {
  const ContexteApprovision ctx = ContexteApprovision::lire();
  const Row l{{QStringLiteral("date_operation"), QStringLiteral("2027-01-02")},
              {QStringLiteral("montant"), montant},
              {QStringLiteral("devise"), QStringLiteral("USD")},
              {QStringLiteral("caisse"), QStringLiteral("caisse@exemple.cd")},
              {QStringLiteral("nom_caissier"), ctx.nom},
              {QStringLiteral("libelle"), QStringLiteral("Apport associé")},
              {QStringLiteral("nom_provenance"), QStringLiteral("Apport associé")},
              {QStringLiteral("client"), QString()},
              {QStringLiteral("idm"), ctx.idm},
              {QStringLiteral("id_suc"), ctx.idsuc},
              {QStringLiteral("iu"), numero},
              {QStringLiteral("mode_paiement"), QStringLiteral("Cash")},
              {QStringLiteral("status"), QStringLiteral("0")}};
  return attendre(approvisionCaisse::enregistrer(ctx, l));
}

const Bon kBons[] = {
    {"Depense", depense, "depenses", "Numéro de bon de sortie déjà utilisé", "Bon de sortie de caisse"},
    {"Retrait", retrait, "depenses", "Numéro de bon de sortie déjà utilisé", "Bon de sortie de caisse"},
    {"Entree", entree, "approvisionner_caisse", "Numéro de bon d'entrée déjà utilisé",
     "Bon d'entrée en caisse"},
};
}  // namespace

class BonsDeuxPostes : public DeuxPostesCles, public ::testing::WithParamInterface<Bon> {
 protected:
  void SetUp() override {
    DeuxPostesCles::SetUp();
    horloge::fixer(QDateTime(QDate(2027, 1, 2), QTime(9, 0)));
  }
  void TearDown() override {
    horloge::reinitialiser();
    DeuxPostesCles::TearDown();
  }
  static QString ecrire(double montant) { return GetParam().ecrire(QStringLiteral("B-1"), montant); }
  // The device in use's rows of the number, "cents status", sorted.
  static QStringList sous() {
    QStringList l;
    for (const Row& r : base().rawQuery(QStringLiteral("SELECT montant, status FROM %1 WHERE iu = 'B-1'")
                                            .arg(QLatin1String(GetParam().table))))
      l << QStringLiteral("%1 %2")
               .arg(montants::centimes(r.value(QStringLiteral("montant")).toDouble()))
               .arg(r.value(QStringLiteral("status")).toString());
    l.sort();
    return l;
  }
  static QStringList vivantes() {
    QStringList l;
    for (const QString& s : sous())
      if (s.endsWith(QLatin1String(" 0"))) l << s;
    return l;
  }
  // After a pass each, both devices count A's voucher alone under the number.
  void seulementCeluiDeA(const QString& attendu) {
    unePasseChacun();
    EXPECT_EQ(vivantes(), QStringList{attendu}) << "A";
    posteB();
    recevoir();
    EXPECT_EQ(vivantes(), QStringList{attendu}) << "B";
  }
  static QString refusVenuDe(const char* qui) {
    return QString::fromUtf8(GetParam().dejaFait) + QStringLiteral(" sur un autre poste à 09:00 (") +
           QLatin1String(qui) + QStringLiteral(").");
  }
};

// A gives the number; B, 2 s later and before its pull, is refused by the server saying where and when,
// and writes nothing.
TEST_P(BonsDeuxPostes, EnLigneLeSecondPosteEstRefuseEtNEcritRien) {
  posteA();
  ASSERT_EQ(ecrire(10), QString());
  posteB();
  horloge::avancer(2000);
  EXPECT_EQ(ecrire(25), refusVenuDe("Caissier 1"));
  EXPECT_TRUE(sous().isEmpty());
  seulementCeluiDeA(QStringLiteral("1000 0"));
  EXPECT_EQ(une_fois_essai::conflitsOuverts(serveurEssai(), QStringLiteral("M1")), 0);
}

// Offline each device gives the number alone. At the push the server keeps A's and refuses B's, listed
// once with B's money to give back; the number being the row's key with the server, B's row then takes
// the firm's copy, A's, at its reception.
TEST_P(BonsDeuxPostes, HorsLigneLeServeurGardeLePremierEtRefuseLAutre) {
  horsLigne(true);
  posteA();
  ASSERT_EQ(ecrire(10), QString());
  posteB();
  horloge::avancer(2000);
  ASSERT_EQ(ecrire(25), QString()) << "offline each device acts alone";
  horsLigne(false);
  seulementCeluiDeA(QStringLiteral("1000 0"));
  EXPECT_EQ(sous(), QStringList{QStringLiteral("1000 0")}) << "B counts A's voucher alone";

  const QList<QJsonObject> conflits = attendre(uneFois::conflits());
  ASSERT_EQ(conflits.size(), 1);
  const QJsonObject& c = conflits[0];
  EXPECT_EQ(c.value(QStringLiteral("libelle")).toString(), QString::fromUtf8(GetParam().libelle));
  EXPECT_EQ(montants::centimes(c.value(QStringLiteral("montant")).toVariant().toDouble()), 2500);
  EXPECT_EQ(c.value(QStringLiteral("devise")).toString(), QStringLiteral("USD"));
  EXPECT_EQ(c.value(QStringLiteral("utilisateur")).toString(), QStringLiteral("Caissier 2"));
  EXPECT_TRUE(c.value(QStringLiteral("chose_en_mots")).toString().startsWith(QStringLiteral("Bon n° B-1")))
      << c.value(QStringLiteral("chose_en_mots")).toString().toStdString();
}

// A works 100 % internet, B normally: whichever gives the number first, the other is refused before its
// pull, saying by whom.
TEST_P(BonsDeuxPostes, EnModesMixtesLeSecondEstRefuse) {
  for (const bool aEnLigne : {true, false}) {
    SCOPED_TRACE(aEnLigne ? "A 100 % internet first" : "B normal first");
    const QString numero = aEnLigne ? QStringLiteral("M-1") : QStringLiteral("M-2");
    const auto poste = [this](bool a) {
      a ? posteA() : posteB();
      synchroPostes::toutEnLigne(a);
    };
    poste(aEnLigne);
    ASSERT_EQ(GetParam().ecrire(numero, 10), QString());
    poste(!aEnLigne);
    EXPECT_EQ(GetParam().ecrire(numero, 25), refusVenuDe(aEnLigne ? "Caissier 1" : "Caissier 2"));
    const Rows ecrites = base().rawQuery(
        QStringLiteral("SELECT 1 FROM %1 WHERE iu = ? AND montant = 25").arg(QLatin1String(GetParam().table)),
        {numero});
    EXPECT_TRUE(ecrites.isEmpty()) << "the refused device writes nothing";
  }
}

INSTANTIATE_TEST_SUITE_P(Bons, BonsDeuxPostes, ::testing::ValuesIn(kBons),
                         [](const ::testing::TestParamInfo<Bon>& i) { return std::string(i.param.nom); });

}  // namespace deuxPostesBonsTest
