// One device of the firm 100 % internet, the other normal: what the exchange desk writes on either is on
// the other after one reception, and the way back from all-online keeps it.
#include <gtest/gtest.h>

#include "core/horloge.h"
#include "core/montants.h"
#include "core/preferences_store.h"
#include "secteurs/change/services_change.h"
#include "sync/auto_sync_service.h"
#include "sync/deux_postes_cles.h"
#include "sync/synchro_postes.h"

namespace postesMixtesChangeTest {

class PostesMixtesChange : public DeuxPostesCles {
 protected:
  static ServicesChange::SaisiePaire paire(qint64 id, const char* de, const char* achat) {
    return {id,
            QLatin1String(de),
            QStringLiteral("FC"),
            QStringLiteral("multiplier"),
            QStringLiteral("achat"),
            QLatin1String(achat),
            QStringLiteral("2950")};
  }
  // The device's pairs "from rate status" and operations "from received status", as it holds them.
  static QStringList bureau() {
    QStringList l;
    for (const Row& p : base().rawQuery(QStringLiteral(
             "SELECT provenance, taux_achat, status FROM produits_change ORDER BY provenance")))
      l << QStringLiteral("%1 %2 %3")
               .arg(p.value(QStringLiteral("provenance")).toString())
               .arg(montants::centimes(p.value(QStringLiteral("taux_achat")).toDouble()))
               .arg(p.value(QStringLiteral("status")).toString());
    for (const Row& o : base().rawQuery(QStringLiteral(
             "SELECT provenance, montant_recu, status FROM operations_changes ORDER BY montant_recu")))
      l << QStringLiteral("%1 %2 %3")
               .arg(o.value(QStringLiteral("provenance")).toString())
               .arg(montants::centimes(o.value(QStringLiteral("montant_recu")).toDouble()))
               .arg(o.value(QStringLiteral("status")).toString());
    return l;
  }
};

// B, normal, has a USD pair; A, 100 % internet, changes its rate, adds a EUR pair, strikes off a GBP one,
// makes two exchanges and cancels one: B holds all of it after one reception, A after its import.
TEST_F(PostesMixtesChange, CeQueLeBureauEcritEnLigneArriveAuPosteNormalEtResteAuRetour) {
  posteB();
  secteur(QStringLiteral("CHANGE ET MOBILE MONEY"));
  for (const char* de : {"USD", "GBP"})
    ASSERT_EQ(attendre(ServicesChange::enregistrerPaire(paire(0, de, "2800"), false)).couleur,
              QStringLiteral("vert"));
  synchroniser();

  posteA();
  secteur(QStringLiteral("CHANGE ET MOBILE MONEY"));
  synchroPostes::toutEnLigne();
  // B's pairs as A's online list gives them: changed and struck off by their online ids.
  const QList<QVariantMap> deB = attendre(ServicesChange::chargerPaires(true));
  ASSERT_EQ(deB.size(), 2);
  for (const QVariantMap& p : deB) {
    const qint64 id = p.value(QStringLiteral("id")).toLongLong();
    if (p.value(QStringLiteral("provenance")) == QLatin1String("USD"))
      EXPECT_EQ(attendre(ServicesChange::enregistrerPaire(paire(id, "USD", "2900"), true)).couleur,
                QStringLiteral("bleu"));
    else
      attendre(ServicesChange::supprimerPaire(id, true));
  }
  ASSERT_EQ(attendre(ServicesChange::enregistrerPaire(paire(0, "EUR", "3000"), true)).couleur,
            QStringLiteral("vert"));
  QVariantMap eur;
  for (const QVariantMap& p : attendre(ServicesChange::chargerPaires(true)))
    if (p.value(QStringLiteral("provenance")) == QLatin1String("EUR")) eur = p;
  ASSERT_FALSE(eur.isEmpty());
  for (const double recu : {10.0, 20.0}) {
    const ServicesChange::Operation o = attendre(ServicesChange::enregistrerOperation(eur, recu, {}, {}));
    ASSERT_TRUE(o.refus.isEmpty()) << o.refus.toStdString();
  }
  for (const QVariantMap& o : attendre(ServicesChange::chargerOperations({}, {}, true)))
    if (montants::centimes(o.value(QStringLiteral("montant_recu")).toDouble()) == 1000)
      attendre(ServicesChange::supprimerOperation(o.value(QStringLiteral("id")).toLongLong(),
                                                  o.value(QStringLiteral("iu")).toString(), true));
  ASSERT_EQ(attendre(ServicesChange::chargerOperations({}, {}, true)).size(), 1);
  const QStringList attendu{"EUR 300000 0", "GBP 280000 1", "USD 290000 0", "EUR 1000 1", "EUR 2000 0"};

  posteB();
  recevoir();
  EXPECT_EQ(bureau(), attendu);

  posteA();
  synchroPostes::quitterToutEnLigne();
  EXPECT_EQ(bureau(), attendu);
}

}  // namespace postesMixtesChangeTest
