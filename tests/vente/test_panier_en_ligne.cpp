#include <QJsonDocument>
#include <QJsonObject>
#include <functional>

#include "core/en_texte.h"
#include "core/erreur.h"
#include "core/horloge.h"
#include "core/preferences_store.h"
#include "serveur_essai/endpoint_auto_sync.h"
#include "serveur_essai/endpoints.h"
#include "serveur_essai/lignes_poussees_essai.h"
#include "serveur_essai/serveur_essai.h"
#include "support/delai_depasse.h"
#include "support/ecran_essai.h"
#include "support/lignes_poussees_semees.h"
#include "support/serveur_essai_fixture.h"
#include "vente/panier_ventes.h"

namespace {

const QString kVentes = QStringLiteral("/meruva/mob/api_ventes.php");

class PanierEnLigne : public TestServeurEssai {
 protected:
  void SetUp() override {
    TestServeurEssai::SetUp();
    reglerPreferences({"idm=M1", "idsuc=S1", "id=42", "internet_only=oui"});
  }
  void TearDown() override {
    horloge::setFacteurDelais(1);
    TestServeurEssai::TearDown();
  }
  // A product of the branch as its devices pushed it; its id as the online lists give it.
  qint64 produitServeur(const QString& nom, double qte, double pv = 100, const QString& nature = "Produit") {
    return serveurEssai().avecBase([&](ConnexionSqlite& b) {
      lignesPousseesSemees::produit(b, QStringLiteral("M1"), QStringLiteral("S1"), nom, "B" + nom, qte,
                                    {{"pa", 60},
                                     {"pv", pv},
                                     {"prix_gros", pv * 12},
                                     {"remise", 2},
                                     {"tva", 16},
                                     {"qte_par_gros", 12},
                                     {"nature", nature},
                                     {"devise", "USD"}});
      return *lignes_poussees_essai::idProduit(b, QStringLiteral("M1"), QStringLiteral("PRS1_B") + nom);
    });
  }
  Row produitLocal(qint64 id) {
    return serveurEssai().avecBase([&](ConnexionSqlite& b) {
      return b.rawQuery(QStringLiteral("SELECT * FROM %1 WHERE id = ?").arg(produitsEnVenteEssai()), {id})
          .first();
    });
  }
  std::shared_ptr<PanierVentes> panier() {
    return std::make_shared<PanierVentes>(ReglagesVentes::depuisPreferences());
  }
  static QString echec(const std::function<void()>& f) {
    try {
      f();
    } catch (const ErreurMeruva& e) {
      return e.message();
    }
    return QStringLiteral("(aucune erreur)");
  }
};

TEST_F(PanierEnLigne, UnAppareilEnLigneVendDeBoutEnBout) {
  const qint64 a = produitServeur("Savon", 10);
  const qint64 b = produitServeur("Coupe", 0, 500, "Service");
  auto p = panier();
  const PanierVentes::Page page = attendre(p->premierePage());
  ASSERT_EQ(page.lignes.size(), 2);
  EXPECT_FALSE(page.resteAcharger);  // fewer than 20 rows
  EXPECT_EQ(attendre(p->rechercher("sav")).size(), 1);

  EcritureVente e = attendre(p->ajouter(produitLocal(a)));
  ASSERT_TRUE(e.nouveauStock);
  EXPECT_DOUBLE_EQ(*e.nouveauStock, 9);
  e = attendre(p->ajouter(produitLocal(b), 2.0));
  EXPECT_FALSE(e.nouveauStock);  // a service's stock is never shown
  EXPECT_EQ(p->nbLignesPanier(), 2);

  EditionLigne ed;
  ed.idProduit = a;
  ed.nature = "Produit";
  ed.gros = true;
  ed.quantite = 0.5;
  ed.prix = 1200;
  ed.qteParGros = 12;
  e = attendre(p->enregistrerProduitModifie(ed));
  ASSERT_TRUE(e.nouveauStock);
  EXPECT_DOUBLE_EQ(*e.nouveauStock, 4);
  EXPECT_DOUBLE_EQ(p->chiffresPour(a).totalCount, 6);  // retail units after a wholesale edit

  auto frais = panier();
  attendre(frais->chargerFigures({a, b}));
  EXPECT_EQ(frais->nbLignesPanier(), p->nbLignesPanier());
  EXPECT_NEAR(frais->totauxParDevise().value("USD"), p->totauxParDevise().value("USD"), 1e-6);
  EXPECT_NEAR(frais->chiffresPour(a).totalMontant, p->chiffresPour(a).totalMontant, 1e-6);
  EXPECT_NEAR(frais->chiffresPour(b).totalCount, 2, 1e-9);

  const Rows lignes = attendre(p->lignesPanier());
  ASSERT_EQ(lignes.size(), 2);
  const Row ligneA = lignes[0]["id_produit"].toLongLong() == a ? lignes[0] : lignes[1];
  e = attendre(p->supprimerArticle(ligneA));
  EXPECT_TRUE(e.fait);
  EXPECT_DOUBLE_EQ(*e.nouveauStock, 10);
  EXPECT_EQ(p->nbLignesPanier(), 1);
  EXPECT_FALSE(p->statsVentes().contains(a));
}

// The firm's search compares names without their accents, whichever side carries them.
TEST_F(PanierEnLigne, LaRechercheIgnoreLesAccents) {
  produitServeur("Câble USB", 3);
  produitServeur("Cable secteur", 3);
  produitServeur("Savon", 3);
  auto p = panier();
  for (const QString& q : {QStringLiteral("cable"), QStringLiteral("CÂBLE"), QStringLiteral("câble")})
    EXPECT_EQ(attendre(p->rechercher(q)).size(), 2) << q.toStdString();
  EXPECT_EQ(attendre(p->rechercher("usb")).size(), 1);
}

// The basket's line posted again once the checkout closed its sale (the first answer lost meanwhile) is
// not put back in the basket: the sold line is its pushed row, the basket keeping no copy of it.
TEST_F(PanierEnLigne, UneLigneRenvoyeeApresSaVenteNeRevientPasAuPanier) {
  const qint64 a = produitServeur("Riz", 10);
  auto p = panier();
  attendre(p->ajouter(produitLocal(a)));
  const RequeteHttp ajout = serveurEssai().requetesRecues(kVentes).last();
  const QString facture =
      QJsonDocument::fromJson(ajout.valeur("data").toUtf8()).object().value("facture").toString();
  RequeteHttp fermer;
  fermer.champs = {{"action", "update_vente_status"},
                   {"idm", "M1"},
                   {"idsuc", "S1"},
                   {"facture_owner", facture},
                   {"old_status", "3"},
                   {"status", "0"},
                   {"facture", "F1"},
                   {"mode_paiement", "Cash"}};
  EXPECT_TRUE(serveurEssai().appeler("/meruva/mob/api_appercu_ventes.php", fermer).corps.contains("success"));
  const auto enPanier = [this] {
    return serveurEssai().avecBase(
        [](ConnexionSqlite& b) { return b.rawQuery("SELECT 1 FROM caisse_ventes").size(); });
  };
  EXPECT_EQ(enPanier(), 0);
  serveurEssai().appeler(kVentes, ajout);
  EXPECT_EQ(enPanier(), 0);
  EXPECT_EQ(auto_sync_essai::lignes(serveurEssai(), "ventes"), 1);
}

TEST_F(PanierEnLigne, AjoutQuiPendEstRenvoyeUneFoisAvecLeMemeIu) {
  const qint64 a = produitServeur("Riz", 10);
  auto p = panier();
  serveurEssai().oublierRequetes();
  QString texte;
  {
    DelaiDepasse pendu(serveurEssai(), kVentes, 0.02);  // 15 s become 300 ms; the retry hangs too
    texte = echec([&] { attendre(p->ajouter(produitLocal(a))); });
  }
  EXPECT_EQ(texte, PanierVentes::kTexteDelai);
  const QList<RequeteHttp> recues = serveurEssai().requetesRecues(kVentes);
  ASSERT_EQ(recues.size(), 2);
  const auto iu = [](const RequeteHttp& r) {
    return QJsonDocument::fromJson(r.valeur("data").toUtf8()).object().value("iu").toString();
  };
  EXPECT_FALSE(iu(recues[0]).isEmpty());
  EXPECT_EQ(iu(recues[0]), iu(recues[1]));
  EXPECT_EQ(p->nbLignesPanier(), 0);
  EXPECT_TRUE(p->statsVentes().isEmpty());
  EXPECT_FALSE(p->occupe());
}

TEST_F(PanierEnLigne, UneTapePendantUnAjoutEstIgnoree) {
  const qint64 a = produitServeur("Mil", 10);
  ComportementEssai lent;
  lent.delaiMs = 300;
  lent.fois = 1;
  serveurEssai().setComportement(kVentes, lent);
  auto p = panier();
  auto premiere = p->ajouter(produitLocal(a));
  EXPECT_TRUE(p->occupe());
  EXPECT_FALSE(attendre(p->ajouter(produitLocal(a))).fait);
  EXPECT_TRUE(attendre(std::move(premiere)).fait);
  EXPECT_DOUBLE_EQ(p->chiffresPour(a).totalCount, 1);
  EXPECT_EQ(serveurEssai().requetesRecues(kVentes).size(), 1);
}

TEST_F(PanierEnLigne, EchecsDeLaPasserelle) {
  const struct {
    int statut;
    QByteArray corps;
    QByteArray type;
    QString texte;
  } cas[] = {
      {500, "oups", "text/plain", "HTTP 500"},
      {200, "<html><body>Maintenance</body></html>", "text/html", "Erreur API"},
      {200, R"({"status":"error","message":"Stock insuffisant"})", "application/json", "Stock insuffisant"},
      {200, R"({"status":"error"})", "application/json", "Erreur API"},
  };
  auto p = panier();
  for (const auto& c : cas) {
    ComportementEssai k;
    k.statut = c.statut;
    k.corps = c.corps;
    k.typeContenu = c.type;
    serveurEssai().setComportement(kVentes, k);
    EXPECT_EQ(echec([&] { attendre(p->appelerLeServeur("get_produits", {})); }), c.texte)
        << c.corps.constData();
  }
}

// A price, quantity or total the server sent that is no number refuses the answer: a product listed at 0
// would be sold at 0, a line read as 0 would be checked out at 0. Null still reads 0, a comma is read.
TEST_F(PanierEnLigne, NombresIllisiblesDesReponses) {
  const qint64 a = produitServeur("Riz", 10);
  auto p = panier();
  attendre(p->ajouter(produitLocal(a)));
  const FiguresVente avant = p->chiffresPour(a);
  ASSERT_GT(avant.totalMontant, 0);
  const auto repondre = [this](const char* action, QByteArray corps) {
    serveurEssai().setIntercepteur([action, corps](const RequeteHttp& r) -> std::optional<ReponseHttp> {
      if (r.valeur("action") != QLatin1String(action)) return std::nullopt;
      return ReponseHttp::texte(QString::fromUtf8(corps), 200);
    });
  };
  const auto modifier = [&] {
    EditionLigne ed;
    ed.idProduit = a;
    ed.nature = "Produit";
    ed.quantite = 2;
    ed.prix = 100;
    attendre(p->enregistrerProduitModifie(ed));
  };
  const struct {
    const char* action;
    const char* corps;
    std::function<void()> appel;
    const char* erreur;
  } cas[] = {
      {"get_produits", R"({"status":"success","data":[{"id":"1","produit":"Riz","pv":"abc","qte":3}]})",
       [&] { attendre(p->premierePage()); }, "« pv » n'est pas un nombre : « abc »"},
      {"get_produits", R"({"status":"success","data":[{"id":"1","produit":"Riz","pv":1,"qte":{"n":3}}]})",
       [&] { attendre(p->page(1)); }, "« qte » n'est pas un nombre : « ? »"},
      {"search_produits", R"({"status":"success","data":[{"id":"1","produit":"Riz","tva":"1,2,3"}]})",
       [&] { attendre(p->rechercher("riz")); }, "« tva » n'est pas un nombre : « 1,2,3 »"},
      {"get_ventes_list", R"({"status":"success","data":[{"id":"7","qte":"deux","pv":100}]})",
       [&] { attendre(p->lignesPanier()); }, "« qte » n'est pas un nombre : « deux »"},
      {"get_ventes_list", R"({"status":"success","data":[{"id":"7","qte":1,"tot_pv":"x"}]})",
       [&] { attendre(p->lignesPanier()); }, "« tot_pv » n'est pas un nombre : « x »"},
      {"update_vente",
       R"({"status":"success","devise":"USD","new_total_montant":"abc","new_total_remise":0})", modifier,
       "« new_total_montant » n'est pas un nombre : « abc »"},
      {"update_vente", R"({"status":"success","devise":"USD","new_total_montant":1,"new_stock":"?"})",
       modifier, "« new_stock » n'est pas un nombre : « ? »"},
  };
  for (const auto& c : cas) {
    SCOPED_TRACE(c.corps);
    repondre(c.action, c.corps);
    EXPECT_EQ(echec(c.appel), QString::fromUtf8(c.erreur));
    EXPECT_FALSE(p->occupe());
  }
  // The refused edits left the figures as they were, never a total of 0.
  EXPECT_DOUBLE_EQ(p->chiffresPour(a).totalMontant, avant.totalMontant);
  EXPECT_DOUBLE_EQ(p->chiffresPour(a).totalCount, avant.totalCount);

  // A refused total keeps the last one shown.
  const double total = p->totauxParDevise().value("USD");
  repondre("get_totals_by_devise", R"({"status":"success","totals":{"USD":"abc"}})");
  attendre(p->chargerTotalVentes());
  EXPECT_DOUBLE_EQ(p->totauxParDevise().value("USD"), total);

  repondre("get_produits",
           R"({"status":"success","data":[{"id":"1","produit":"Riz","pv":"150,5","tva":null,"qte":" 3 "}]})");
  const Rows lus = attendre(p->page(0));
  ASSERT_EQ(lus.size(), 1);
  EXPECT_EQ(lus[0]["pv"], QVariant(150.5));
  EXPECT_EQ(lus[0]["qte"], QVariant(3.0));
  EXPECT_TRUE(lus[0]["tva"].isNull());
  repondre("get_totals_by_devise", R"({"status":"success","totals":{"USD":"12,5","FC":null}})");
  attendre(p->chargerTotalVentes());
  EXPECT_DOUBLE_EQ(p->totauxParDevise().value("USD"), 12.5);
  EXPECT_DOUBLE_EQ(p->totauxParDevise().value("FC", -1), 0);
}

TEST_F(PanierEnLigne, ModeLocalRefuseSansAppelReseau) {
  PreferencesStore::instance().setString("internet_only", "non");
  auto p = panier();
  serveurEssai().oublierRequetes();
  EXPECT_EQ(echec([&] { attendre(p->appelerLeServeur("get_ventes_count", {})); }), "Mode hors ligne");
  EXPECT_TRUE(serveurEssai().requetesRecues().isEmpty());
}

TEST_F(PanierEnLigne, LotsDuServeurPourL_AjoutEtL_Editeur) {
  PreferencesStore::instance().setString("gerer_les_produits_avec_date_expiration", "oui");
  const qint64 a = produitServeur("Lait", 8);
  serveurEssai().avecBase([](ConnexionSqlite& b) {
    lignesPousseesSemees::lot(b, "M1", "S1", "BLait", "A", "2025-01-01", 3);
    lignesPousseesSemees::lot(b, "M1", "S1", "BLait", "B", "2025-06-01", 5);
  });
  auto p = panier();
  EXPECT_TRUE(attendre(p->lotsPourEditeur("BLait", "Produit", 8)).isEmpty());  // no lot field to send
  const QList<LotRestant> lots = attendre(p->lotsRestantsEnLigne("BLait", 8));
  ASSERT_EQ(lots.size(), 2);
  EXPECT_EQ(lots[0].numeroLot, "A");
  EXPECT_DOUBLE_EQ(lots[1].quantite, 5);
  const QList<RequeteHttp> r = serveurEssai().requetesRecues("/meruva/mob/api_produits.php");
  ASSERT_FALSE(r.isEmpty());
  EXPECT_EQ(r.last().valeur("stock_total"), "8.0");
  attendre(p->ajouter(produitLocal(a), 4.0));
  const Rows l = attendre(p->lignesPanier());
  ASSERT_EQ(l.size(), 2);
  EXPECT_EQ(l[0]["numero_lot"].toString(), "A");
  EXPECT_DOUBLE_EQ(l[0]["qte"].toDouble(), 3);
  EXPECT_EQ(l[1]["numero_lot"].toString(), "B");
  EXPECT_DOUBLE_EQ(l[1]["qte"].toDouble(), 1);
}

TEST(NombresVente, TexteDecimalGardeLePointZero) {
  EXPECT_EQ(enTexte::decimal(12), "12.0");
  EXPECT_EQ(enTexte::decimal(0.5), "0.5");
  EXPECT_EQ(enTexte::decimal(-3), "-3.0");
  EXPECT_EQ(enTexte::decimal(3.048780487804878), "3.048780487804878");
}

}  // namespace
