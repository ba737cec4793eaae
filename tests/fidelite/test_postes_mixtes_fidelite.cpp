// One device of the firm 100 % internet, the other normal: a loyalty account made, changed or given a
// new code on one is on the other after one reception, and a points payment beyond what the account
// holds is refused on either once the other spent it.
#include <gtest/gtest.h>

#include "core/horloge.h"
#include "core/plafonds.h"
#include "core/serveur_client.h"
#include "fidelite/fidelite_service.h"
#include "serveur_essai/serveur_essai.h"
#include "sync/deux_postes_cles.h"

namespace postesMixtesFideliteTest {

using FS = FideliteService;

class PostesMixtesFidelite : public DeuxPostesCles {
 protected:
  // A point is worth 1 on both devices, so that a payment spends what it is given.
  void poste(bool a, bool enLigne) {
    DeuxPostesCles::poste(a, enLigne);
    auto& p = PreferencesStore::instance();
    p.setString(QStringLiteral("points_fidelite"), QStringLiteral("1"));
    p.setString(QStringLiteral("montant_points"), QStringLiteral("1"));
  }
  // The firm's live accounts as the account screen lists them on the device in use, in its mode:
  // "name telephone", sorted.
  static QStringList comptes() {
    QStringList l;
    for (const CompteFidelite& c : attendre(FS::chercher(QString())))
      l << c.client + QLatin1Char(' ') + c.telephone;
    l.sort();
    return l;
  }
  static CompteFidelite ouvrir(const QString& nom, const QString& tel) {
    const ResultatFidelite r = attendre(
        FS::creerCompte(QStringLiteral("1234"), QStringLiteral("1234"), nom, std::nullopt, tel, false));
    EXPECT_TRUE(r.ok()) << (r.message ? r.message->toStdString() : std::string());
    // Keys come from the clock.
    horloge::avancer(1000);
    return r.compte.value_or(CompteFidelite{});
  }
  static CompteFidelite modifier(const CompteFidelite& c, const QString& nom, const QString& tel) {
    const ResultatFidelite r = attendre(FS::modifierCompte(c, nom, tel));
    EXPECT_TRUE(r.ok()) << (r.message ? r.message->toStdString() : std::string());
    return r.compte.value_or(c);
  }
  // The account of that telephone as the till finds its buyer, on the device in use.
  static std::optional<CompteFidelite> duTelephone(const QString& tel) {
    return attendre(FS::parTelephone(tel));
  }
  static QString aujourdhui() { return horloge::maintenant().date().toString(Qt::ISODate); }
  // A payment of the whole balance the cashier was shown, as the till makes it: the points it spent.
  static double payer(const CompteFidelite& c, const QString& cle, double solde) {
    return attendre(FS::payerAvecPoints(c.client, c.iu, aujourdhui(), QStringLiteral("F") + cle, cle,
                                        c.telephone, solde, solde, solde, 0));
  }
  // The accounts the stand-in keeps apart from what the devices pushed.
  int comptesPropresDuServeur() {
    int n = -1;
    serveurEssai().avecBase([&](ConnexionSqlite& b) {
      n = b.rawQuery(QStringLiteral("SELECT COUNT(*) AS n FROM fidelite_comptes"))
              .value(0)
              .value(QStringLiteral("n"))
              .toInt();
    });
    return n;
  }
};

// A, 100 % internet, opens an account, renames it and gives it a new code; B, normal, holds all of it
// after one reception, changes it and opens another; A reads both and changes B's; B follows, and A
// keeps all of it on its way back to normal. The creation sent again (its answer lost) is taken as made.
TEST_F(PostesMixtesFidelite, UnCompteEcritDansUnModeEstALAutreApresUneReception) {
  poste(true, true);
  CompteFidelite ana = ouvrir(QStringLiteral("Ana"), QStringLiteral("0802"));
  ana = modifier(ana, QStringLiteral("Anne"), QStringLiteral("0812"));
  ASSERT_TRUE(attendre(FS::reinitialiserCode(QStringLiteral("9876"), ana, QStringLiteral("9876"))).ok());
  EXPECT_EQ(comptes(), QStringList{"Anne 0812"});
  EXPECT_EQ(comptesPropresDuServeur(), 0);

  QList<RequeteHttp> creations;
  for (const RequeteHttp& r : serveurEssai().requetesRecues(FS::kChemin))
    if (r.valeur(QStringLiteral("action")) == QLatin1String("enregistrer")) creations << r;
  ASSERT_EQ(creations.size(), 1);
  ReponseServeur renvoi = attendre(ServeurClient::instance().postFormulaire(
      FS::kChemin, creations.first().champs, horloge::delaiMs(5000)));
  ASSERT_TRUE(renvoi.ok() && renvoi.lireJson());
  EXPECT_TRUE(serveur::status(renvoi.json)) << serveur::message(renvoi.json).toStdString();
  EXPECT_EQ(comptes(), QStringList{"Anne 0812"});

  poste(false, false);
  synchroniser();
  EXPECT_EQ(comptes(), QStringList{"Anne 0812"});
  const std::optional<CompteFidelite> recu = attendre(FS::parIu(ana.iu));
  ASSERT_TRUE(recu.has_value());
  EXPECT_TRUE(attendre(FS::verifierCode(*recu, QStringLiteral("9876"))));
  EXPECT_FALSE(attendre(FS::verifierCode(*recu, QStringLiteral("1234"))));
  modifier(*recu, QStringLiteral("Anne Kabila"), QStringLiteral("0812"));
  const CompteFidelite bob = ouvrir(QStringLiteral("Bob"), QStringLiteral("0900"));
  synchroniser();

  poste(true, true);
  EXPECT_EQ(comptes(), (QStringList{"Anne Kabila 0812", "Bob 0900"}));
  modifier(bob, QStringLiteral("Bob"), QStringLiteral("0901"));
  ASSERT_TRUE(attendre(FS::reinitialiserCode(QStringLiteral("5555"), bob, QStringLiteral("5555"))).ok());
  EXPECT_EQ(comptesPropresDuServeur(), 0);

  poste(false, false);
  recevoir();
  EXPECT_EQ(comptes(), (QStringList{"Anne Kabila 0812", "Bob 0901"}));
  EXPECT_TRUE(attendre(FS::verifierCode(bob, QStringLiteral("5555"))));

  // Back to normal, A holds what it wrote online.
  poste(true, true);
  synchroPostes::quitterToutEnLigne();
  EXPECT_EQ(comptes(), (QStringList{"Anne Kabila 0812", "Bob 0901"}));
  const std::optional<CompteFidelite> garde = attendre(FS::parIu(bob.iu));
  ASSERT_TRUE(garde.has_value());
  EXPECT_TRUE(attendre(FS::verifierCode(*garde, QStringLiteral("5555"))));
}

// A, 100 % internet, opens Ana's account and credits 80 points; B, normal, finds her at its till after
// one reception. A pays with the 80: B, before its next reception, is refused the same 80. The other
// way: B opens Bob's with 50 and spends them; A finds him and is refused the 50, before B's push and
// after it.
TEST_F(PostesMixtesFidelite, DesPointsDepensesDansUnModeSontRefusesALAutre) {
  poste(true, true);
  const CompteFidelite ana = ouvrir(QStringLiteral("Ana"), QStringLiteral("0802"));
  EXPECT_DOUBLE_EQ(
      attendre(FS::crediterMonnaie(ana, aujourdhui(), QStringLiteral("F1"), QStringLiteral("CA1"), 80)), 80);

  poste(false, false);
  synchroniser();
  const std::optional<CompteFidelite> surB = duTelephone(QStringLiteral("0802"));
  ASSERT_TRUE(surB.has_value());
  EXPECT_EQ(surB->iu, ana.iu);
  EXPECT_DOUBLE_EQ(attendre(FS::soldeDuClient(QStringLiteral("Ana"), QStringLiteral("0802"))).entree, 80);

  poste(true, true);
  EXPECT_DOUBLE_EQ(payer(ana, QStringLiteral("CA2"), 80), 80);

  poste(false, false);
  EXPECT_THROW(payer(*surB, QStringLiteral("CB1"), 80), plafonds::Depasse);
  EXPECT_EQ(base().rawQuery(QStringLiteral("SELECT 1 FROM gestion_fidelite WHERE iu = 'FID_CB1_SOR'")).size(),
            0);

  const CompteFidelite bob = ouvrir(QStringLiteral("Bob"), QStringLiteral("0900"));
  EXPECT_DOUBLE_EQ(
      attendre(FS::crediterMonnaie(bob, aujourdhui(), QStringLiteral("F3"), QStringLiteral("CB2"), 50)), 50);
  synchroniser();

  poste(true, true);
  const std::optional<CompteFidelite> surA = duTelephone(QStringLiteral("0900"));
  ASSERT_TRUE(surA.has_value());
  EXPECT_EQ(surA->iu, bob.iu);

  // B's payment is granted by the server, its rows not pushed yet: A is refused all the same, and once
  // they came too.
  serveurEssai().setComportement(QStringLiteral("/meruva/mob/api_auto_sync.php"),
                                 ComportementEssai{.statut = 503});
  poste(false, false);
  EXPECT_DOUBLE_EQ(payer(bob, QStringLiteral("CB3"), 50), 50);
  poste(true, true);
  EXPECT_THROW(payer(*surA, QStringLiteral("CA3"), 50), plafonds::Depasse);

  serveurEssai().effacerComportements();
  poste(false, false);
  synchroniser();
  poste(true, true);
  EXPECT_THROW(payer(*surA, QStringLiteral("CA4"), 50), plafonds::Depasse);
}

}  // namespace postesMixtesFideliteTest
