// One device of the firm 100 % internet, the other normal: what the sale screen puts in the basket is
// what the checkout closes, and a sale either makes is on the other after one reception, its stock with
// it, and the way back from all-online keeps it.
#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonObject>
#include <QLineEdit>
#include <QTest>

#include "caisse/api_appercu_ventes.h"
#include "caisse/api_caisse.h"
#include "caisse/caisse_screen.h"
#include "caisse/finalisation_en_ligne.h"
#include "caisse/finalisation_vente.h"
#include "caisse/panier_caisse.h"
#include "clients/clients_service.h"
#include "core/database_service.h"
#include "core/horloge.h"
#include "produits/creation_produit.h"
#include "stock/stock_service.h"
#include "support/ecran_essai.h"
#include "sync/deux_postes_cles.h"
#include "ui/navigateur.h"
#include "vente/panier_ventes.h"

namespace postesMixtesVentesTest {

// A code the till takes as whole once scanned.
const QString kSavon = QStringLiteral("61234567");

class PostesMixtesVentes : public DeuxPostesCles {
 protected:
  void poste(bool a, bool enLigne) {
    a ? posteA() : posteB();
    synchroPostes::toutEnLigne(enLigne);
    PreferencesStore::instance().setString(QStringLiteral("devise"), QStringLiteral("FC"));
  }
  static bool enLigne() { return ReglagesVentes::depuisPreferences().enLigne; }
  static std::shared_ptr<PanierVentes> panier() {
    return std::make_shared<PanierVentes>(ReglagesVentes::depuisPreferences());
  }
  // The sale screen's first page, "barcode=stock" sorted.
  static QStringList enVente() {
    QStringList s;
    for (const Row& p : attendre(panier()->premierePage()).lignes)
      s << StockService::bcStr(p.value(QStringLiteral("barcode"))) + QLatin1Char('=') +
               QString::number(p.value(QStringLiteral("qte")).toDouble());
    s.sort();
    return s;
  }
  // `qte` soaps put in the basket by the sale screen, then the basket the checkout reads closed, paid in
  // cash, in the device's mode.
  static void vendre(int qte) {
    Row savon;
    for (const Row& p : attendre(panier()->premierePage()).lignes)
      if (StockService::bcStr(p.value(QStringLiteral("barcode"))) == kSavon) savon = p;
    ASSERT_FALSE(savon.isEmpty());
    ASSERT_TRUE(attendre(panier()->ajouter(savon, qte)).fait);
    const PreferencesVente p = PreferencesVente::depuisStore();
    const ContextePanier c = ContextePanier::depuisPreferences();
    Rows ouvertes;
    TotauxPanier totaux;
    if (enLigne()) {
      for (const QJsonValue& l :
           attendre(apiAppercu::appeler(true, QStringLiteral("get_ventes"),
                                        {{"idm", p.idm}, {"idsuc", p.idSuc}, {"facture", p.id}}))
               .toArray())
        ouvertes << l.toObject().toVariantMap();
      totaux.totalsByCurrency = {{QStringLiteral("FC"), qte * 2.25}};
    } else {
      ouvertes = panierCaisse::chargerLignes(ex(), c);
      totaux = panierCaisse::chargerTotaux(ex(), c, p.devise);
    }
    ASSERT_EQ(ouvertes.size(), 1);
    SaisieVente s;
    s.client = QStringLiteral("Kabila");
    s.deviseMontant = QStringLiteral("FC");
    s.montant = QString::number(qte * 2.25);
    auto etat = std::make_shared<EtatFinalisation>();
    etat->numeroFacture = QStringLiteral("F%1-%2").arg(p.id).arg(horloge::maintenant().toSecsSinceEpoch());
    const ResultatVente r =
        enLigne()
            ? attendre(FinalisationEnLigne(apiAppercu::appel(true)).enregistrer(p, ouvertes, totaux, s, etat))
            : FinalisationVente(DatabaseService::instance())
                  .enregistrer(p, ouvertes, totaux, s, *etat, QStringLiteral("FAC"));
    EXPECT_TRUE(r.enregistre) << r.refus.toStdString();
    // Invoice numbers and keys come from the clock.
    horloge::avancer(60000);
  }
  // B, normal, makes the soap with 10 and pushes it.
  void savonSurB() {
    poste(false, false);
    SaisieProduit savon;
    savon.produit = QStringLiteral("Savon");
    savon.barcode = kSavon;
    savon.pv = 2.25;
    savon.qte = 10;
    savon.devise = QStringLiteral("FC");
    const ContexteCreation c = ContexteCreation::courant();
    CreationProduit::creerLocal(CreationProduit::ligneCreation(savon, savon.barcode, {}, c), c,
                                IdentifiantsEntree::nouveaux(c, horloge::maintenant()), {});
    synchroniser();
  }
  // The device's closed soap sales, "qte" sorted, and the soap's stock as it figures it.
  static QStringList ventesLocales() {
    QStringList l;
    for (const Row& v : base().rawQuery(
             QStringLiteral(
                 "SELECT qte FROM ventes WHERE barcode = ? AND CAST(status AS TEXT) = '0' ORDER BY qte"),
             {kSavon}))
      l << QString::number(v.value(QStringLiteral("qte")).toDouble());
    return l << QStringLiteral("stock %1")
                    .arg(StockService::recomputeProduit(ex(), kSavon, QStringLiteral("S1"),
                                                        QStringLiteral("M1"))
                             .value_or(-1));
  }
};

// B, normal, made the soap with 10; A, 100 % internet, sells 3 through the sale screen and the checkout:
// B has that sale and 7 in stock after one reception, sells 2; A's sale screen shows 5, and back to
// normal A holds both sales.
TEST_F(PostesMixtesVentes, UneVenteDUnPosteArriveALAutreDansLesDeuxModes) {
  savonSurB();

  poste(true, true);
  vendre(3);
  EXPECT_EQ(enVente(), QStringList{kSavon + "=7"});
  // The checkout closed the basket the sale screen filled.
  EXPECT_TRUE(attendre(apiAppercu::appeler(true, QStringLiteral("get_ventes"),
                                           {{"idm", "M1"}, {"idsuc", "S1"}, {"facture", "1"}}))
                  .toArray()
                  .isEmpty());

  poste(false, false);
  recevoir();
  EXPECT_EQ(ventesLocales(), (QStringList{"3", "stock 7"}));
  vendre(2);
  synchroniser();

  poste(true, true);
  EXPECT_EQ(enVente(), QStringList{kSavon + "=5"});
  synchroPostes::quitterToutEnLigne();
  EXPECT_EQ(ventesLocales(), (QStringList{"2", "3", "stock 5"}));
}

// A, 100 % internet, scans the soap B made at the desktop till and takes the cash, typed with a decimal
// comma: B has that sale, paid, and 9 in stock after one reception.
TEST_F(PostesMixtesVentes, UneVenteDeLaCaisseEnLigneArriveAuPosteNormal) {
  savonSurB();
  poste(true, true);
  Pages::enregistrer(QStringLiteral("CaisseScreen"), [](const QVariantMap&) { return new CaisseScreen; });
  enregistrerPagesVides({"ImprimerScreen", "Dashboard", "VentesScreen", "HistoriqueVentes"});
  Navigateur* nav = ouvrirNavigateur(1024, 600);
  auto* caisse = qobject_cast<CaisseScreen*>(nav->replaceAll(QStringLiteral("CaisseScreen")));
  ASSERT_TRUE(attendreQue([caisse] { return !caisse->chargementVentes() && caisse->isVisible(); }));
  auto* recherche = caisse->findChild<QLineEdit*>(QStringLiteral("rechercheCaisse"));
  recherche->setFocus();
  QTest::keyClicks(recherche, kSavon);
  QTest::keyClick(recherche, Qt::Key_Return);
  attendreQue([caisse] {
    return !caisse->rechercheEnCours() && !caisse->ajoutEnCours() && !caisse->chargementVentes();
  });
  ASSERT_EQ(caisse->ventes().size(), 1);
  auto* montant = caisse->findChild<QLineEdit*>(QStringLiteral("montantCaisse"));
  // An amount that is no number is refused before anything is posted.
  montant->setText(QStringLiteral("2,2x"));
  attendre(caisse->traiterEnregistrement(QStringLiteral("Ali"), QStringLiteral("099")));
  for (const RequeteHttp& r : serveurEssai().requetesRecues(apiCaisse::kChemin))
    EXPECT_NE(r.valeur(QStringLiteral("action")), QStringLiteral("valider_vente"));
  montant->setText(QStringLiteral("2,25"));
  attendre(caisse->traiterEnregistrement(QStringLiteral("Ali"), QStringLiteral("099")));
  fermerEcran(nav);

  poste(false, false);
  recevoir();
  EXPECT_EQ(ventesLocales(), (QStringList{"1", "stock 9"}));
}

// A customer B, normal, registered is offered by A's till and checkout, 100 % internet, after B's push.
TEST_F(PostesMixtesVentes, UnClientDuPosteNormalEstProposeAuxCaissesEnLigne) {
  poste(false, false);
  ASSERT_EQ(attendre(ClientsService().ajouter({QStringLiteral("Amani"), QStringLiteral("0811"), {}, {}})),
            ClientsService::Ajout::Ajoute);
  synchroniser();

  poste(true, true);
  const ReponseCaisse till =
      attendre(apiCaisse::poster({{QStringLiteral("action"), QStringLiteral("search_clients")},
                                  {QStringLiteral("query"), QStringLiteral("Ama")},
                                  {QStringLiteral("idm"), QStringLiteral("M1")}}));
  ASSERT_TRUE(till.succes());
  EXPECT_EQ(till.corps.value(QStringLiteral("clients")).toArray(),
            (QJsonArray{QJsonObject{{"client", "Amani"}, {"tel", "0811"}}}));
  EXPECT_EQ(attendre(apiAppercu::appeler(true, QStringLiteral("get_clients_by_name"),
                                         {{"query", "0811"}, {"idm", "M1"}, {"idsuc", "S1"}}))
                .toArray(),
            (QJsonArray{QJsonObject{{"client", "Amani"}, {"tel", "0811"}}}));
}

}  // namespace postesMixtesVentesTest
