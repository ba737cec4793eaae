// One device of the firm 100 % internet, the other normal: an expense written on either is on the other
// after one reception, its cancellation too, and the way back from all-online keeps both.
#include <gtest/gtest.h>

#include "core/en_texte.h"
#include "core/formats_date.h"
#include "core/horloge.h"
#include "core/montants.h"
#include "depenses/depenses_service.h"
#include "support/depense_saisie.h"
#include "sync/deux_postes_cles.h"

namespace postesMixtesDepensesTest {

namespace ds = depensesService;

// The parameter: the expense is written on the all-online device (true) or on the normal one.
class PostesMixtesDepenses : public DeuxPostesCles, public ::testing::WithParamInterface<bool> {
 protected:
  static Row depense(const QString& iu, double montant) {
    return depenseSaisie(iu, montant, QStringLiteral("Carburant groupe"),
                         QStringLiteral("Energie - Courant"));
  }
  // What the expenses screen lists on the device in use, in either mode: "iu cents".
  static QStringList listees() {
    QStringList l;
    for (const Row& r :
         attendre(ds::fetchDepenses({}, horloge::maintenant().date(), horloge::maintenant().date())))
      l << enTexte::champ(r, "iu") + QLatin1Char(' ') +
               QString::number(montants::centimes(enTexte::champ(r, "montant").toDouble()));
    l.sort();
    return l;
  }
  // The device's own rows: "iu cents status".
  static QStringList locales() {
    QStringList l;
    for (const Row& r :
         base().rawQuery(QStringLiteral("SELECT iu, montant, status FROM depenses ORDER BY iu")))
      l << QStringLiteral("%1 %2 %3")
               .arg(enTexte::champ(r, "iu"))
               .arg(montants::centimes(r.value(QStringLiteral("montant")).toDouble()))
               .arg(enTexte::champ(r, "status"));
    return l;
  }
  // Cancels the listed expense of that key as the screen does.
  static void annuler(const QString& iu) {
    const Rows charges =
        attendre(ds::fetchDepenses({}, horloge::maintenant().date(), horloge::maintenant().date()));
    for (const Row& r : charges)
      if (enTexte::champ(r, "iu") == iu) {
        attendre(ds::changeDepenseStatus(enTexte::champ(r, "id").toLongLong(), charges));
        return;
      }
    ADD_FAILURE() << "absente : " << iu.toStdString();
  }
};

// The writer saves 12,50 USD; the other device lists it after one reception and cancels it; the writer
// holds it cancelled after its own reception, and A, back to normal, keeps it so.
TEST_P(PostesMixtesDepenses, UneDepenseEtSonAnnulationPassentDUnModeALAutre) {
  const bool ecritEnLigne = GetParam();
  horloge::fixer(QDateTime(QDate(2025, 6, 2), QTime(9, 0)));
  poste(false, false);
  poste(true, true);

  const auto ecrivain = [&] { poste(ecritEnLigne, ecritEnLigne); };
  const auto autre = [&] { poste(!ecritEnLigne, !ecritEnLigne); };
  ecrivain();
  const IssueDepense ok = attendre(ds::_saveDepense(depense(QStringLiteral("D1"), 12.5), {}));
  ASSERT_TRUE(ok.ok()) << ok.message.toStdString();
  // Sent again after a lost answer: still one expense.
  if (ecritEnLigne) {
    ASSERT_TRUE(attendre(ds::_saveDepense(depense(QStringLiteral("D1"), 12.5), {})).ok());
  }
  synchroniser();

  autre();
  recevoir();
  EXPECT_EQ(listees(), QStringList{QStringLiteral("D1 1250")});
  annuler(QStringLiteral("D1"));
  synchroniser();
  EXPECT_TRUE(listees().isEmpty());

  ecrivain();
  recevoir();
  EXPECT_TRUE(listees().isEmpty());
  // B, normal, holds the row itself; A's all-online screens hold none.
  posteB();
  recevoir();
  EXPECT_EQ(locales(), QStringList{QStringLiteral("D1 1250 1")});

  posteA();
  synchroPostes::quitterToutEnLigne();
  EXPECT_EQ(locales(), QStringList{QStringLiteral("D1 1250 1")});
  horloge::reinitialiser();
}

INSTANTIATE_TEST_SUITE_P(Ordres, PostesMixtesDepenses, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& i) {
                           return i.param ? std::string("EcriteEnLigne")
                                          : std::string("EcriteSurLePosteNormal");
                         });
}  // namespace postesMixtesDepensesTest
