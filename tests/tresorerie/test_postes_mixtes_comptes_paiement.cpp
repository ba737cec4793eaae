// One device of the firm 100 % internet, the other normal: a payment account added or removed on either is
// offered or withdrawn by the other's cash screens and report filters after one reception, the defaults
// both seed stay one account each, and the way back from all-online keeps them.
#include <gtest/gtest.h>

#include "core/database_service.h"
#include "sync/deux_postes_cles.h"
#include "tresorerie/payment_mode_service.h"
#include "tresorerie/rapport_caisse_donnees.h"
#include "tresorerie/rapport_caisse_finances.h"

namespace postesMixtesComptesPaiementTest {

class PostesMixtesComptesPaiement : public DeuxPostesCles {
 protected:
  void poste(bool a, bool enLigne) {
    a ? posteA() : posteB();
    synchroPostes::toutEnLigne(enLigne);
  }
  static bool enLigne() { return PaymentModeService::enLigne(); }
  // What the cash screens offer in the device's mode, sorted.
  static QStringList modes() {
    QStringList m = attendre(PaymentModeService::instance().getPaymentModes(enLigne()));
    m.sort();
    return m;
  }
  static qint64 idDe(const QString& nom) {
    for (const Row& c : attendre(PaymentModeService::instance().comptes(QStringLiteral("M1"), enLigne())))
      if (c.value(QStringLiteral("compte")).toString() == nom)
        return c.value(QStringLiteral("id")).toLongLong();
    ADD_FAILURE() << "pas de compte " << nom.toStdString();
    return 0;
  }
  // The device's own rows of the firm, removed ones too: "name status", sorted.
  static QStringList locales() {
    QStringList l;
    for (const Row& r :
         base().rawQuery(QStringLiteral("SELECT compte, status FROM compte_tresorerie WHERE idm = 'M1'")))
      l << r.value(QStringLiteral("compte")).toString() + QLatin1Char(' ') +
               r.value(QStringLiteral("status")).toString();
    l.sort();
    return l;
  }
  static QStringList avec(QStringList l, const QStringList& plus, const QStringList& moins = {}) {
    l << plus;
    for (const QString& m : moins) l.removeAll(m);
    l.sort();
    return l;
  }
};

// A and B, normal, each seed the defaults and B adds Wave; A, 100 % internet, offers each once, removes MPESA
// and adds Equity: B, after one reception, offers the same, one row each, and so does A back to normal.
TEST_F(PostesMixtesComptesPaiement, UnCompteDUnPosteArriveALAutreDansLesDeuxModes) {
  const QStringList defauts = PaymentModeService::defauts();
  // Each seeds the defaults at start-up, as the home screen does.
  poste(true, false);
  attendre(PaymentModeService::instance().seedDefaults());
  synchroniser();
  poste(false, false);
  attendre(PaymentModeService::instance().seedDefaults());
  EXPECT_EQ(attendre(PaymentModeService::instance().ajouterCompte(QStringLiteral("Wave"),
                                                                  QStringLiteral("M1"), false)),
            std::nullopt);
  synchroniser();

  poste(true, true);
  EXPECT_EQ(modes(), avec(defauts, {"Wave"}));
  EXPECT_EQ(attendre(PaymentModeService::instance().supprimerCompte(
                idDe(QStringLiteral("MPESA")), QStringLiteral("M1"), true, QStringLiteral("MPESA"))),
            std::nullopt);
  EXPECT_EQ(attendre(PaymentModeService::instance().ajouterCompte(QStringLiteral("Equity"),
                                                                  QStringLiteral("M1"), true)),
            std::nullopt);
  const QStringList offerts = avec(defauts, {"Wave", "Equity"}, {"MPESA"});
  EXPECT_EQ(modes(), offerts);

  poste(false, false);
  recevoir();
  EXPECT_EQ(modes(), offerts);
  QStringList lignes;
  for (const QString& c : avec(defauts, {"Wave", "Equity"}))
    lignes << c + (c == QLatin1String("MPESA") ? QStringLiteral(" 1") : QStringLiteral(" 0"));
  lignes.sort();
  EXPECT_EQ(locales(), lignes);

  poste(true, true);
  synchroPostes::quitterToutEnLigne();
  EXPECT_EQ(locales(), lignes);
}

// The cash reports' account filters, online, offer the accounts a normal device made and not one it removed.
TEST_F(PostesMixtesComptesPaiement, LesFiltresDesRapportsEnLigneOffrentLesComptesDUnPosteNormal) {
  poste(true, false);
  attendre(PaymentModeService::instance().seedDefaults());
  EXPECT_EQ(attendre(PaymentModeService::instance().ajouterCompte(QStringLiteral("Wave"),
                                                                  QStringLiteral("M1"), false)),
            std::nullopt);
  EXPECT_EQ(attendre(PaymentModeService::instance().supprimerCompte(
                idDe(QStringLiteral("MPESA")), QStringLiteral("M1"), false, QStringLiteral("MPESA"))),
            std::nullopt);
  synchroniser();

  poste(false, true);
  const QStringList attendus = avec(PaymentModeService::defauts(), {"Wave"}, {"MPESA"});
  const auto sansTous = [](QStringList l) {
    EXPECT_EQ(l.value(0), QStringLiteral("Tous"));
    l.removeFirst();
    l.sort();
    return l;
  };
  RapportCaisseScreenState caisse;
  caisse.idm = QStringLiteral("M1");
  caisse.internetOnly = QStringLiteral("oui");
  attendre(caisse.chargerModesPaiement());
  EXPECT_EQ(sansTous(caisse.comptes), attendus);
  RapportCaisseScreenFinancesState finances;
  finances.enLigne = true;
  attendre(finances.chargerModesPaiement());
  EXPECT_EQ(sansTous(finances.comptes), attendus);
}

}  // namespace postesMixtesComptesPaiementTest
