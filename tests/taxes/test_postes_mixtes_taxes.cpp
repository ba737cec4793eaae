// One device of the firm 100 % internet, the other normal: the tax registers and payments written online
// are on the normal device after one reception, and the way back from all-online keeps them.
#include <gtest/gtest.h>

#include "core/horloge.h"
#include "core/iu_util.h"
#include "core/montants.h"
#include "core/preferences_store.h"
#include "core/serveur_client.h"
#include "secteurs/taxes/libelles_taxes_donnees.h"
#include "secteurs/taxes/paiement_taxes.h"
#include "secteurs/taxes/taxes_donnees.h"
#include "sync/auto_sync_service.h"
#include "sync/deux_postes_cles.h"

namespace postesMixtesTaxesTest {

class PostesMixtesTaxes : public DeuxPostesCles {
 protected:
  void poste(bool a, bool enLigne) {
    a ? posteA() : posteB();
    secteur(QStringLiteral("COLLECTE DES TAXES / PAIEMENTS"));
    PreferencesStore::instance().setString(QStringLiteral("internet_only"),
                                           enLigne ? QStringLiteral("oui") : QStringLiteral("non"));
  }
  // The device's live registers and payments, as it holds them.
  static QStringList taxes() {
    QStringList l;
    for (const char* sql :
         {"SELECT nom_service AS n FROM services_taxes WHERE status = '0' ORDER BY n",
          "SELECT libelle AS n FROM libelles_taxes WHERE status = '0' ORDER BY n",
          "SELECT nom_contribuable AS n FROM contribuables WHERE status = '0' ORDER BY n",
          "SELECT CAST(montant * 100 AS INTEGER) || ' ' || devise AS n FROM operations_paiement_taxes WHERE "
          "status = '0'"})
      for (const Row& r : base().rawQuery(QString::fromLatin1(sql)))
        l << r.value(QStringLiteral("n")).toString();
    return l;
  }
};

// B, normal, has a service and two taxpayers; A, 100 % internet, renames the service, adds a label of it,
// removes one taxpayer, adds another and takes a 500 FC payment: B holds all of it after one reception
// (and refuses the new taxpayer's code to a second one), A after its import.
TEST_F(PostesMixtesTaxes, LesRegistresEtPaiementsEnLigneArriventAuPosteNormalEtRestentAuRetour) {
  poste(false, false);
  ContexteTaxes c = ContexteTaxes::lire();
  attendre(taxesDonnees::enregistrerService(c, std::nullopt, QStringLiteral("Marché")));
  for (const auto& [nom, code] : {std::pair{"Mama Sifa", "CT-01"}, {"Papa Jean", "CT-02"}})
    ASSERT_TRUE(attendre(taxesDonnees::enregistrerContribuable(
        c, std::nullopt,
        {QLatin1String(nom), QStringLiteral("Commerçant"), QLatin1String(code), QStringLiteral("0990"),
         QStringLiteral("Goma")})));
  synchroniser();

  poste(true, true);
  c = ContexteTaxes::lire();
  ASSERT_TRUE(c.enLigne);
  const Row service = attendre(libellesTaxes::chargerServices(c)).value(0);
  ASSERT_FALSE(service.isEmpty());
  const QString iuService = service.value(QStringLiteral("iu")).toString();
  attendre(taxesDonnees::enregistrerService(c, iuService, QStringLiteral("Marché central")));
  attendre(libellesTaxes::enregistrer(c, std::nullopt, {QStringLiteral("Étalage"), iuService, 500, "FC"}));
  for (const Row& t : attendre(taxesDonnees::charger(taxesDonnees::kContribuables, c)))
    if (t.value(QStringLiteral("code_contribuable")) == QLatin1String("CT-02"))
      attendre(
          taxesDonnees::supprimer(taxesDonnees::kContribuables, c, t.value(QStringLiteral("iu")).toString()));
  ASSERT_TRUE(attendre(taxesDonnees::enregistrerContribuable(
      c, std::nullopt,
      {QStringLiteral("Maman Neema"), QStringLiteral("Commerçant"), QStringLiteral("CT-03"),
       QStringLiteral("0991"), QStringLiteral("Goma")})));
  const Row libelle = attendre(libellesTaxes::chargerLibelles(c)).value(0);
  ASSERT_FALSE(libelle.isEmpty());
  attendre(paiementTaxes::enregistrer(
      c, paiementTaxes::ligne(libelle, 500, "FC", "Cash", {"CT-01", "Mama Sifa", "0990"},
                              newIu(QStringLiteral("TX")), c, {"caisse@exemple.cd", "Caissier"},
                              horloge::maintenant())));
  const QStringList attendu{"Marché central", "Étalage", "Mama Sifa", "Maman Neema", "50000 FC"};

  poste(false, false);
  recevoir();
  EXPECT_EQ(taxes(), attendu);
  // The code A gave online is taken on B too.
  EXPECT_FALSE(attendre(taxesDonnees::enregistrerContribuable(
      ContexteTaxes::lire(), std::nullopt,
      {QStringLiteral("Neema bis"), QStringLiteral("Commerçant"), QStringLiteral("CT-03"),
       QStringLiteral("0992"), QStringLiteral("Goma")})));

  poste(true, false);
  attendre(AutoSyncService::instance().importerManuel(QDateTime(QDate(2020, 1, 1), QTime(0, 0)),
                                                      horloge::maintenant()));
  EXPECT_EQ(taxes(), attendu);
}

// An older device, 100 % internet, saves a service and two taxpayers without keys of their own: each is a
// row of its own, which B holds after one reception.
TEST_F(PostesMixtesTaxes, LesRegistresSansCleEnregistresEnLigneArriventAuPosteNormal) {
  poste(true, true);
  const auto poster = [](const ChampsFormulaire& champs) {
    const ReponseServeur r = attendre(ServeurClient::instance().postFormulaire(
        QString::fromLatin1(taxesDonnees::kChemin),
        ChampsFormulaire{{QStringLiteral("idm"), QStringLiteral("M1")},
                         {QStringLiteral("id_suc"), QStringLiteral("S1")}} +
            champs));
    EXPECT_TRUE(r.statutHttp == 200 && r.corps.contains("success")) << r.corps.toStdString();
  };
  poster({{QStringLiteral("action"), QStringLiteral("save_service")},
          {QStringLiteral("nom_service"), QStringLiteral("Parking")}});
  for (const char* nom : {"Mama Sifa", "Papa Jean"})
    poster({{QStringLiteral("action"), QStringLiteral("save_contribuable")},
            {QStringLiteral("nom_contribuable"), QLatin1String(nom)},
            {QStringLiteral("code_contribuable"), QLatin1String(nom).left(4)}});

  poste(false, false);
  recevoir();
  EXPECT_EQ(taxes(), (QStringList{"Parking", "Mama Sifa", "Papa Jean"}));
}

}  // namespace postesMixtesTaxesTest
