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
#include "caisse/fidelite_vente.h"
#include "caisse/finalisation_en_ligne.h"
#include "caisse/finalisation_vente.h"
#include "caisse/panier_caisse.h"
#include "caisse/points_panier.h"
#include "clients/clients_service.h"
#include "clients/credit_service.h"
#include "clients/rapports_clients.h"
#include "core/database_service.h"
#include "core/erreur.h"
#include "core/horloge.h"
#include "core/montants.h"
#include "core/operation_unique.h"
#include "core/serveur_client.h"
#include "fidelite/fidelite_service.h"
#include "produits/creation_produit.h"
#include "stock/stock_service.h"
#include "support/ecran_essai.h"
#include "sync/deux_postes_cles.h"
#include "ui/navigateur.h"
#include "vente/panier_ventes.h"

namespace postesMixtesVentesTest {

// A code the till takes as whole once scanned.
const QString kSavon = QStringLiteral("61234567");
const QString kClient = QStringLiteral("Kabila");

class PostesMixtesVentes : public DeuxPostesCles {
 protected:
  void poste(bool a, bool enLigne) {
    DeuxPostesCles::poste(a, enLigne);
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
  // cash (in full, or `recu` FC and the rest on credit), in the device's mode.
  void vendre(int qte, std::optional<double> recu = std::nullopt) { vendreEtCompter(qte, recu, nullptr); }
  // The same, `points` (when given) taking what the basket earns, as the checkout reads it in the
  // device's mode before it closes the sale.
  void vendreEtCompter(int qte, std::optional<double> recu, double* points) {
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
    if (points) {
      EntreePoints e;
      e.panier.idm = p.idm;
      e.panier.idSuc = p.idSuc;
      e.panier.facture = p.id;
      e.enLigne = enLigne();
      *points = attendre(pointsPanier::calculer(e, apiAppercu::appel(enLigne()))).totalPoint;
    }
    SaisieVente s;
    s.client = kClient;
    s.modePaiement = _mode;
    s.bordereau = _bordereau;
    s.deviseMontant = QStringLiteral("FC");
    s.montant = QString::number(recu.value_or(qte * 2.25));
    auto etat = std::make_shared<EtatFinalisation>();
    etat->numeroFacture = QStringLiteral("F%1-%2").arg(p.id).arg(horloge::maintenant().toSecsSinceEpoch());
    const ResultatVente r =
        enLigne()
            ? attendre(FinalisationEnLigne(apiAppercu::appel(true)).enregistrer(p, ouvertes, totaux, s, etat))
            : FinalisationVente(DatabaseService::instance())
                  .enregistrer(p, ouvertes, totaux, s, *etat, QStringLiteral("FAC"));
    EXPECT_TRUE(r.enregistre) << r.refus.toStdString();
    _facture = r.facture;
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
    savon.point = 2;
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
  // The customer's debt as the credit screens read it on the device in use, in its mode, in cents: each
  // unpaid invoice "invoice=left", then his record's "total/paid/left".
  static QStringList dette() {
    QStringList d;
    const auto c = [](const Row& l, const char* cle) {
      return QString::number(montants::centimes(l.value(QLatin1String(cle)).toDouble()));
    };
    for (const Row& f : attendre(CreditService().facturesNonSoldees(kClient)))
      d << f.value(QStringLiteral("facture")).toString() + QLatin1Char('=') + c(f, "reste");
    const Row fiche = attendre(CreditService().situationClient(kClient));
    return d << c(fiche, "montant") + QLatin1Char('/') + c(fiche, "paye") + QLatin1Char('/') +
                    c(fiche, "restant");
  }
  // A repayment of the customer's invoice on the device in use, in its mode: its refusal, empty when
  // it was recorded.
  static QString rembourser(const QString& facture, double montant) {
    try {
      attendre(
          CreditService().payer(kClient, QStringLiteral("FC"), facture, QStringLiteral("Cash"), {}, montant));
    } catch (const ErreurMeruva& e) {
      return e.message();
    }
    return {};
  }
  static bool depasseLaDette(const QString& refus) {
    return refus.startsWith(QStringLiteral("Paiement refusé : il dépasse ce qui reste dû sur la facture"));
  }
  // The points the last sale earned credited to the customer, in the device's mode, as the checkout
  // credits them after the sale.
  void crediter(double points) {
    EtatFidelite e;
    e.fideliteClient = true;
    e.totalPoint = points;
    VenteFidelite v;
    v.client = kClient;
    v.jour = horloge::maintenant().date().toString(Qt::ISODate);
    v.facture = _facture;
    v.cleVente = QStringLiteral("CLE") + _facture;
    v.nomUtilisateur = QStringLiteral("Caissier");
    v.enLigne = enLigne();
    attendre(fideliteVente::apresVente(CopiePoints::Appercu, e, v, apiAppercu::appel(enLigne())));
  }
  // The turnover by customer as the customers screen figures it on the device in use, in its mode:
  // "client currency=cents".
  static QStringList chiffreAffaires() {
    const QString debut = QStringLiteral("2000-01-01"), fin = QStringLiteral("2100-01-01");
    const QString fc = QStringLiteral("FC");
    QList<rapportsClients::LigneSource> sources;
    if (enLigne()) {
      ReponseServeur rep =
          attendre(ServeurClient::instance().postFormulaire(QStringLiteral("/meruva/mob/api_ca_clients.php"),
                                                            {{"action", "get_ca_report"},
                                                             {"idm", "M1"},
                                                             {"id_suc", ""},
                                                             {"date_debut", debut},
                                                             {"date_fin", fin}},
                                                            20000));
      EXPECT_TRUE(rep.lireJson() && serveur::status(rep.json));
      sources = rapportsClients::sourcesEnLigne(serveur::data(rep.json).toArray(), fc);
    } else {
      sources = rapportsClients::sourcesLocales(ex(), QStringLiteral("M1"), {}, debut, fin, fc);
    }
    QStringList l;
    for (const rapportsClients::LigneCA& c : rapportsClients::grouper(sources, fc).lignes)
      for (const auto& [devise, montant] : c.amounts)
        l << c.client + QLatin1Char(' ') + devise + QLatin1Char('=') +
                 QString::number(montants::centimes(montant));
    return l;
  }
  // The customer's points as the loyalty screens read them on the device in use, in its mode.
  static double points() { return attendre(FideliteService::soldeDuClient(kClient, {})).entree; }
  QString _facture;
  // How the next sales are paid, and the deposit slip typed with them.
  QString _mode = QStringLiteral("Cash");
  QString _bordereau;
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

// B, normal, closed one invoice; A, 100 % internet, counts it for its next number, and pays its own by bank
// deposit with a slip: after one reception B's line of that invoice holds the slip.
TEST_F(PostesMixtesVentes, LeBordereauEtLeCompteDesFacturesSontCeuxDeLaFirme) {
  savonSurB();
  vendre(1);
  synchroniser();

  poste(true, true);
  const auto factures = [] {
    return attendre(apiAppercu::appeler(true, QStringLiteral("get_count_factures"),
                                        {{"idm", "M1"}, {"idsuc", "S1"}}))
        .toObject()
        .value(QStringLiteral("count"))
        .toInt();
  };
  EXPECT_EQ(factures(), 1);
  _mode = QStringLiteral("Dépôt bancaire");
  _bordereau = QStringLiteral("  BX   12 ");
  vendre(2);
  EXPECT_EQ(factures(), 2);

  poste(false, false);
  recevoir();
  const Rows l =
      base().rawQuery(QStringLiteral("SELECT num_bordereau FROM ventes WHERE facture = ?"), {_facture});
  ASSERT_EQ(l.size(), 1);
  EXPECT_EQ(l[0].value(QStringLiteral("num_bordereau")).toString(), QStringLiteral("BX 12"));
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

// A, 100 % internet, sells 4 soaps (9 FC) on credit to a customer who pays 3 down: after one reception B,
// normal, shows the 6 FC left on the invoice and on his record, and collects them; A cannot take the same
// money before B's push, nothing is owed anywhere after it, and the way back from all-online keeps it.
TEST_F(PostesMixtesVentes, UneVenteACreditEnLigneEstDueEtEncaisseeSurLePosteNormal) {
  savonSurB();
  poste(true, true);
  vendre(4, 3);
  const QString facture = _facture;
  EXPECT_EQ(dette(), (QStringList{facture + "=600", "900/300/600"}));

  poste(false, false);
  recevoir();
  EXPECT_EQ(dette(), (QStringList{facture + "=600", "900/300/600"})) << "the down payment counts on B";
  ASSERT_EQ(rembourser(facture, 6), QString());
  EXPECT_EQ(dette(), QStringList{"900/900/0"});

  poste(true, true);
  horloge::avancer(3000);
  const QString refus = rembourser(facture, 1);
  EXPECT_TRUE(depasseLaDette(refus)) << refus.toStdString() << " (before B's push)";
  poste(false, false);
  synchroniser();
  poste(true, true);
  EXPECT_EQ(dette(), QStringList{"900/900/0"});
  synchroPostes::quitterToutEnLigne();
  EXPECT_EQ(dette(), QStringList{"900/900/0"});
}

// The reverse: B, normal, sells on credit (6 FC left); A, 100 % internet, sees that debt, sells the same
// customer 2 more soaps paying 0,50, and his record holds both debts on either device; B's repayment of
// the first invoice, drawn on the server, refuses A's of the same money before B's push.
TEST_F(PostesMixtesVentes, UneDetteDuPosteNormalEstTenueParLaCaisseEnLigne) {
  savonSurB();
  vendre(4, 3);
  const QString premiere = _facture;
  synchroniser();

  poste(true, true);
  EXPECT_EQ(dette(), (QStringList{premiere + "=600", "900/300/600"}));
  vendre(2, 0.5);
  const QString seconde = _facture;
  EXPECT_EQ(dette(), (QStringList{premiere + "=600", seconde + "=400", "1350/350/1000"}));

  poste(false, false);
  recevoir();
  EXPECT_EQ(dette(), (QStringList{premiere + "=600", seconde + "=400", "1350/350/1000"}));
  ASSERT_EQ(rembourser(premiere, 6), QString());

  poste(true, true);
  horloge::avancer(3000);
  const QString refus = rembourser(premiere, 6);
  EXPECT_TRUE(depasseLaDette(refus)) << refus.toStdString() << " (before B's push)";
  EXPECT_EQ(dette(), (QStringList{premiere + "=600", seconde + "=400", "1350/350/1000"}))
      << "the refused repayment wrote nothing";
}

// B, normal, gives the soap 2 points: A, 100 % internet, counts 6 on a basket of 3 and credits them; B has
// them after one reception, credits 4 of its own sale of 2, and A's online balance holds both.
TEST_F(PostesMixtesVentes, LesPointsGagnesDansUnModeSontVusDansLAutre) {
  savonSurB();
  poste(true, true);
  double gagnes = 0;
  vendreEtCompter(3, std::nullopt, &gagnes);
  EXPECT_EQ(gagnes, 6) << "the points B set on its product";
  crediter(gagnes);
  EXPECT_EQ(points(), 6);

  poste(false, false);
  recevoir();
  EXPECT_EQ(points(), 6);
  vendreEtCompter(2, std::nullopt, &gagnes);
  EXPECT_EQ(gagnes, 4);
  crediter(gagnes);
  EXPECT_EQ(points(), 10);
  synchroniser();

  poste(true, true);
  EXPECT_EQ(points(), 10);
}

// The customer owes 6 USD on his record; an online credit sale in francs (5 000 FC, nothing paid, 2 500 FC
// to the dollar) takes what he held into francs before adding to it, and B receives the record so.
TEST_F(PostesMixtesVentes, LaFicheDuClientEnLigneGardeUneSeuleDevise) {
  poste(true, true);
  const auto client = [](const char* devise, double facture, double paye, const char* ticket) {
    return ChampsFormulaire{{"action", "upsert_client_vente"},
                            {"client", kClient},
                            {"idm", "M1"},
                            {"id_suc", "S1"},
                            {"regle_en_totalite", "0"},
                            {"montant_facture", QString::number(facture)},
                            {"montant_paye_facture", QString::number(paye)},
                            {"montant_restant", QString::number(facture - paye)},
                            {"devise", devise},
                            {"taux", "2500"},
                            {"numero_ticket", ticket},
                            {"iu", QStringLiteral("CLI") + ticket}};
  };
  attendre(operationUnique::ecrire(apiAppercu::kChemin, {client("USD", 10, 4, "F1")}, "vente:F1"));
  attendre(operationUnique::ecrire(apiAppercu::kChemin, {client("FC", 5000, 0, "F2")}, "vente:F2"));

  poste(false, false);
  recevoir();
  const Row fiche = base()
                        .rawQuery(QStringLiteral("SELECT montant, montant_paye, montant_restant, devise FROM "
                                                 "clients WHERE client = ?"),
                                  {kClient})
                        .value(0);
  EXPECT_EQ(QStringLiteral("%1/%2/%3 %4")
                .arg(montants::centimes(fiche.value("montant").toDouble()))
                .arg(montants::centimes(fiche.value("montant_paye").toDouble()))
                .arg(montants::centimes(fiche.value("montant_restant").toDouble()))
                .arg(fiche.value("devise").toString()),
            "3000000/1000000/2000000 FC");
}

// A sells 3 soaps to the customer 100 % internet, B 2 on credit with 2 FC paid: the turnover by customer
// is the same on both devices, in either mode, and counts both sales.
TEST_F(PostesMixtesVentes, LeChiffreDAffairesDuClientCompteLesVentesDesDeuxModes) {
  savonSurB();
  poste(true, true);
  vendre(3);

  poste(false, false);
  recevoir();
  vendre(2, 2);
  const QStringList normal = chiffreAffaires();
  synchroniser();
  EXPECT_EQ(normal, QStringList{kClient + " FC=875"});

  poste(true, true);
  EXPECT_EQ(chiffreAffaires(), normal);
}

}  // namespace postesMixtesVentesTest
