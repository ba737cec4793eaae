// One device of the firm 100 % internet, the other normal: what the exchange desk and its till write on
// either is on the other after one reception, the way back from all-online keeps it, and money one
// takes from a till the other can no longer take.
#include <gtest/gtest.h>

#include "core/erreur.h"
#include "core/formats_date.h"
#include "core/horloge.h"
#include "core/montants.h"
#include "core/preferences_store.h"
#include "core/serveur_client.h"
#include "secteurs/change/caisse_change_service.h"
#include "secteurs/change/services_change.h"
#include "secteurs/change/solde_caisse_change.h"
#include "serveur_essai/endpoint_depenses.h"
#include "serveur_essai/serveur_essai.h"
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

// A is 100 % internet, B normal; on both the holder awa keeps a till whose money out is held to its
// balance. The parameter: A writes first (true) or B does.
class PostesMixtesCaisse : public DeuxPostesCles, public ::testing::WithParamInterface<bool> {
 protected:
  void SetUp() override {
    DeuxPostesCles::SetUp();
    if (HasFatalFailure()) return;
    horloge::fixer(QDateTime(QDate(2025, 6, 2), QTime(9, 0)));
    poste(false);
    poste(true);
    synchroPostes::toutEnLigne();
  }
  void TearDown() override {
    horloge::reinitialiser();
    DeuxPostesCles::TearDown();
  }
  void poste(bool a) {
    a ? posteA() : posteB();
    secteur(QStringLiteral("CHANGE ET MOBILE MONEY"));
    auto& p = PreferencesStore::instance();
    p.setString(QStringLiteral("email"), QStringLiteral("awa@exemple.cd"));
    p.setString(QStringLiteral("gestion_solde_caisse"), QStringLiteral("oui"));
    p.setString(QStringLiteral("solde_conditionne_sortie"), QStringLiteral("oui"));
  }
  static inline const QString kJour = QStringLiteral("2025-06-02");
  static inline const Row kBea{{QStringLiteral("email"), QStringLiteral("bea@exemple.cd")},
                               {QStringLiteral("nom"), QStringLiteral("Bea")}};
  static QString dotation(double montant) {
    try {
      attendre(SoldeCaisseChange::enregistrerDotation(
          ContexteSoldeCaisse::lire(), kJour, QStringLiteral("USD"), QStringLiteral("S1"), kBea, montant));
    } catch (const std::exception& e) {
      return texteErreur(e);
    }
    return {};
  }
  static void depense(const char* reference, double montant) {
    attendre(CaisseChangeService::enregistrerMouvement(
        kJour, QStringLiteral("USD"), QStringLiteral("S1"), QStringLiteral("Achat"), QLatin1String(reference),
        QStringLiteral("sortie"), montant, QStringLiteral("DEPENSE")));
  }
  // The till as the device in use shows it, whatever its mode: each holder's and the bank's USD, in
  // cents.
  static QStringList caisse() {
    const ContexteSoldeCaisse ctx = ContexteSoldeCaisse::lire();
    QStringList l;
    for (const Row& s : attendre(SoldeCaisseChange::chargerSoldes(ctx)))
      if (s.value(QStringLiteral("caissier_iu")) != SoldeCaisseChange::kBanque)
        l << QStringLiteral("%1 %2")
                 .arg(s.value(QStringLiteral("caissier_iu")).toString())
                 .arg(montants::centimes(s.value(QStringLiteral("solde")).toDouble()));
    l.sort();
    l << QStringLiteral("banque %1")
             .arg(montants::centimes(
                 attendre(SoldeCaisseChange::chargerNiveaux(ctx, {})).banque.value(QStringLiteral("USD"))));
    return l;
  }
  int sortiesServeur(const char* type) {
    int n = 0;
    for (const Row& l : depenses_essai::mouvementsCaisse(serveurEssai()))
      n += l.value(QStringLiteral("type")).toString() == QLatin1String(type) ? 1 : 0;
    return n;
  }
};

// One device writes every kind of till movement: awa's opening 100 USD, 30 into the bank and 10 back,
// 20 handed to Bea, expenses of 5 and 7 paid from the till. The other, after one reception, holds them
// and cancels the 7; the first, after one reception, holds that; A, back to normal, imports it all.
TEST_P(PostesMixtesCaisse, ChaqueMouvementDeLaCaisseArriveALAutrePosteEtResteAuRetour) {
  const bool aEcrit = GetParam();
  poste(aEcrit);
  const ContexteSoldeCaisse ctx = ContexteSoldeCaisse::lire();
  ASSERT_FALSE(attendre(SoldeCaisseChange::enregistrerInitial(ctx, {}, {}, kJour, QStringLiteral("USD"),
                                                              QStringLiteral("S1"), 100))
                   .isEmpty());
  for (const bool retrait : {false, true})
    attendre(SoldeCaisseChange::enregistrerMouvementBanque(ctx, kJour, QStringLiteral("USD"),
                                                           QStringLiteral("S1"), retrait, retrait ? 10 : 30));
  ASSERT_EQ(dotation(20), QString());
  depense("DEP1", 5);
  depense("DEP2", 7);
  if (!aEcrit) synchroniser();

  poste(!aEcrit);
  if (aEcrit) recevoir();
  EXPECT_EQ(caisse(), (QStringList{"awa@exemple.cd 4800", "bea@exemple.cd 2000", "banque 2000"}));
  attendre(CaisseChangeService::annulerMouvement(QStringLiteral("DEP2")));
  if (aEcrit) synchroniser();
  const QStringList attendu{"awa@exemple.cd 5500", "bea@exemple.cd 2000", "banque 2000"};
  EXPECT_EQ(caisse(), attendu);

  poste(aEcrit);
  if (!aEcrit) recevoir();
  EXPECT_EQ(caisse(), attendu);

  poste(true);
  synchroPostes::quitterToutEnLigne();
  EXPECT_EQ(caisse(), attendu);
}

// awa's 100 USD, written on B and known to the server: one device hands 80 to Bea, the other, before
// any pull, is refused the same 80 by the server and writes nothing; 20 still go.
TEST_P(PostesMixtesCaisse, UneSortieFaiteSurUnPosteEstRefuseeALAutreAvantSaReception) {
  const bool aPremier = GetParam();
  poste(false);
  attendre(CaisseChangeService::enregistrerMouvement(
      kJour, QStringLiteral("USD"), QStringLiteral("S1"), QStringLiteral("Fonds"), QStringLiteral("F1"),
      QStringLiteral("entree"), 100, QStringLiteral("INITIAL")));
  synchroniser();

  poste(aPremier);
  ASSERT_EQ(dotation(80), QString());
  poste(!aPremier);
  horloge::avancer(2000);
  EXPECT_EQ(dotation(80), QStringLiteral("Sortie refusée : elle dépasse le solde de la caisse (reste : ") +
                              montants::formatMontant(20, QStringLiteral("USD")) +
                              QStringLiteral(") ; dernier enregistré sur un autre poste à 09:00 (Caissier ") +
                              (aPremier ? QLatin1Char('1') : QLatin1Char('2')) + QStringLiteral(")."));
  EXPECT_EQ(sortiesServeur("DISPATCH_OUT"), aPremier ? 1 : 0) << "only the first device's exit is written";
  if (aPremier) {
    const Rows b =
        base().rawQuery(QStringLiteral("SELECT iu FROM caisse_change WHERE type = 'DISPATCH_OUT'"));
    EXPECT_TRUE(b.isEmpty()) << "B, refused, writes nothing";
  }
  EXPECT_EQ(dotation(20), QString()) << "what is left still goes";
}

INSTANTIATE_TEST_SUITE_P(Ordres, PostesMixtesCaisse, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& i) {
                           return i.param ? std::string("EnLigneDAbord") : std::string("NormalDAbord");
                         });

// An older device, 100 % internet, adds a pair and an exchange without keys of their own: B holds both
// after one reception.
TEST_F(PostesMixtesChange, LeBureauSansCleEnLigneArriveAuPosteNormal) {
  posteA();
  secteur(QStringLiteral("CHANGE ET MOBILE MONEY"));
  synchroPostes::toutEnLigne();
  const auto poster = [](const char* chemin, const ChampsFormulaire& champs) {
    const ReponseServeur r = attendre(ServeurClient::instance().postFormulaire(
        QLatin1String(chemin), ChampsFormulaire{{QStringLiteral("action"), QStringLiteral("insert")},
                                                {QStringLiteral("idm"), QStringLiteral("M1")},
                                                {QStringLiteral("id_suc"), QStringLiteral("S1")},
                                                {QStringLiteral("provenance"), QStringLiteral("USD")},
                                                {QStringLiteral("restituer"), QStringLiteral("FC")}} +
                                   champs));
    EXPECT_TRUE(r.statutHttp == 200 && r.corps.contains("success")) << r.corps.toStdString();
  };
  poster("/meruva/mob/api_produits_change.php", {{QStringLiteral("taux_achat"), QStringLiteral("2800")},
                                                 {QStringLiteral("taux_vente"), QStringLiteral("2950")}});
  poster("/meruva/mob/api_operations_change.php",
         {{QStringLiteral("date_operation"), horloge::maintenant().toString(formatsDate::kMomentStocke)},
          {QStringLiteral("montant_recu"), QStringLiteral("10")},
          {QStringLiteral("montant_remis"), QStringLiteral("28000")},
          {QStringLiteral("status"), QStringLiteral("0")}});

  posteB();
  secteur(QStringLiteral("CHANGE ET MOBILE MONEY"));
  recevoir();
  EXPECT_EQ(bureau(), (QStringList{"USD 280000 0", "USD 1000 0"}));
}

}  // namespace postesMixtesChangeTest
