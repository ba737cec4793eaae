// One device of the firm 100 % internet, the other normal: a till entry written on either is listed on the
// other after one reception, its removal too, and the way back from all-online keeps it; what a normal
// device sends by the day's uploads reaches the others the same way.
#include <gtest/gtest.h>

#include <functional>

#include "core/formats_date.h"
#include "core/horloge.h"
#include "core/montants.h"
#include "depenses/approvision_caisse.h"
#include "depenses/entree_caisse_envoi.h"
#include "sync/deux_postes_cles.h"

namespace postesMixtesEntreesCaisseTest {

namespace ac = approvisionCaisse;

// The device's own rows of a table: "iu cents status".
QStringList locales(const QString& table) {
  QStringList l;
  for (const Row& r : DatabaseService::instance().rawQuery(
           QStringLiteral("SELECT iu, montant, status FROM %1 ORDER BY iu").arg(table)))
    l << QStringLiteral("%1 %2 %3")
             .arg(r.value(QStringLiteral("iu")).toString())
             .arg(montants::centimes(r.value(QStringLiteral("montant")).toDouble()))
             .arg(r.value(QStringLiteral("status")).toString());
  return l;
}

// The parameter: the entry is written on the all-online device (true) or on the normal one.
class PostesMixtesEntreesCaisse : public DeuxPostesCles, public ::testing::WithParamInterface<bool> {
 protected:
  void SetUp() override {
    DeuxPostesCles::SetUp();
    horloge::fixer(QDateTime(QDate(2025, 6, 2), QTime(9, 0)));
  }
  void TearDown() override {
    horloge::reinitialiser();
    DeuxPostesCles::TearDown();
  }
  static QString jour() { return horloge::maintenant().date().toString(formatsDate::kJourStocke); }
  static Row entree(const QString& iu, double montant) {
    const ContexteApprovision ctx = ContexteApprovision::lire();
    return {{QStringLiteral("date_operation"), jour()},
            {QStringLiteral("montant"), montant},
            {QStringLiteral("devise"), QStringLiteral("USD")},
            {QStringLiteral("caisse"), QStringLiteral("caisse@exemple.cd")},
            {QStringLiteral("nom_caissier"), ctx.nom},
            {QStringLiteral("libelle"), QStringLiteral("Apport associé")},
            {QStringLiteral("nom_provenance"), QStringLiteral("Apport associé")},
            {QStringLiteral("client"), QStringLiteral("Mme Bahati")},
            {QStringLiteral("idm"), ctx.idm},
            {QStringLiteral("id_suc"), ctx.idsuc},
            {QStringLiteral("iu"), iu},
            {QStringLiteral("mode_paiement"), QStringLiteral("Cash")},
            {QStringLiteral("status"), QStringLiteral("0")}};
  }
  // What the entries screen lists on the device in use, in either mode: "iu cents".
  static QStringList listees() {
    QStringList l;
    for (const EntreeCaisse& e : attendre(ac::_fetchApprovisionnements(ContexteApprovision::lire())))
      l << e.iu + QLatin1Char(' ') + QString::number(montants::centimes(e.montant.toDouble()));
    l.sort();
    return l;
  }
  // Removes the listed entry of that key as the screen does.
  static void supprimer(const QString& iu) {
    const ContexteApprovision ctx = ContexteApprovision::lire();
    for (const EntreeCaisse& e : attendre(ac::_fetchApprovisionnements(ctx)))
      if (e.iu == iu) {
        attendre(ac::supprimer(ctx, e.id));
        return;
      }
    ADD_FAILURE() << "absente : " << iu.toStdString();
  }
};

// The writer records 40,25 USD; the other device lists it after one reception and removes it; the writer
// holds it removed after its own reception, and A, back to normal, keeps it so.
TEST_P(PostesMixtesEntreesCaisse, UneEntreeEtSaSuppressionPassentDUnModeALAutre) {
  const bool ecritEnLigne = GetParam();
  const auto ecrivain = [&] { poste(ecritEnLigne, ecritEnLigne); };
  const auto autre = [&] { poste(!ecritEnLigne, !ecritEnLigne); };
  ecrivain();
  ASSERT_EQ(attendre(ac::enregistrer(ContexteApprovision::lire(), entree(QStringLiteral("E-7"), 40.25))),
            QString());
  synchroniser();

  autre();
  recevoir();
  EXPECT_EQ(listees(), QStringList{QStringLiteral("E-7 4025")});
  // Its origin is offered as the entries' suggestions are, online as on the device that holds the row.
  EXPECT_EQ(attendre(ac::_searchProvenances(QStringLiteral("apport"))),
            QStringList{QStringLiteral("Apport associé")});
  supprimer(QStringLiteral("E-7"));
  synchroniser();
  EXPECT_TRUE(listees().isEmpty());

  ecrivain();
  recevoir();
  EXPECT_TRUE(listees().isEmpty());
  posteB();
  recevoir();
  EXPECT_EQ(locales(ac::kTable), QStringList{QStringLiteral("E-7 4025 1")});

  posteA();
  synchroPostes::quitterToutEnLigne();
  EXPECT_EQ(locales(ac::kTable), QStringList{QStringLiteral("E-7 4025 1")});
}

INSTANTIATE_TEST_SUITE_P(Ordres, PostesMixtesEntreesCaisse, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& i) {
                           return i.param ? std::string("EcriteEnLigne")
                                          : std::string("EcriteSurLePosteNormal");
                         });

struct EnvoiDuJour {
  const char* nom;
  const char* table;
  std::function<ResultatEnvoiManuel(QDate)> envoyer;
};

void PrintTo(const EnvoiDuJour& e, std::ostream* os) { *os << e.nom; }

const EnvoiDuJour kEnvois[] = {
    {"Entrees", "approvisionner_caisse",
     [](QDate j) { return attendre(entreeCaisseEnvoi::envoiEntreecaisse(j, j)); }},
    {"Soldes", "solde_caisse", [](QDate j) { return attendre(entreeCaisseEnvoi::envoiSoldeCaisse(j, j)); }},
};

class EnvoisDuJourDeuxPostes : public DeuxPostesCles, public ::testing::WithParamInterface<EnvoiDuJour> {};

// A normal device's row sent by the day's upload alone (the push never saw it) is on the other device after
// one reception.
TEST_P(EnvoisDuJourDeuxPostes, LaLigneEnvoyeeParLEnvoiDuJourArriveSurLAutrePoste) {
  const EnvoiDuJour& e = GetParam();
  const QDate j(2025, 6, 2);
  posteA();
  inserer(QLatin1String(e.table), {{QStringLiteral("montant"), 125.5},
                                   {QStringLiteral("devise"), QStringLiteral("USD")},
                                   {QStringLiteral("caisse"), QStringLiteral("caisse@exemple.cd")},
                                   {QStringLiteral("date_operation"), j.toString(formatsDate::kJourStocke)},
                                   {QStringLiteral("idm"), QStringLiteral("M1")},
                                   {QStringLiteral("id_suc"), QStringLiteral("S1")},
                                   {QStringLiteral("iu"), QStringLiteral("J-1")},
                                   {QStringLiteral("status"), QStringLiteral("0")},
                                   {QStringLiteral("etat"), QStringLiteral("no")},
                                   {QStringLiteral("mode_paiement"), QStringLiteral("Cash")}});
  ASSERT_TRUE(e.envoyer(j).envoye());
  // Sent again: still one row.
  sansAvis([&](Executor& x) {
    return x.rawUpdate(QStringLiteral("UPDATE %1 SET etat = 'no'").arg(QLatin1String(e.table)));
  });
  ASSERT_TRUE(e.envoyer(j).envoye());

  posteB();
  recevoir();
  EXPECT_EQ(locales(QLatin1String(e.table)), QStringList{QStringLiteral("J-1 12550 0")});
}

INSTANTIATE_TEST_SUITE_P(Envois, EnvoisDuJourDeuxPostes, ::testing::ValuesIn(kEnvois),
                         [](const ::testing::TestParamInfo<EnvoiDuJour>& i) {
                           return std::string(i.param.nom);
                         });
}  // namespace postesMixtesEntreesCaisseTest
