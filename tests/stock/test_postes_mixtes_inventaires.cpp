// One device of the firm 100 % internet, the other normal: an inventory opened, counted or closed on
// either is on the other after one reception, a close made on one is not made again on the other, and
// the way back from all-online keeps the inventory and its lines.
#include <gtest/gtest.h>

#include "core/database_service.h"
#include "core/iu_util.h"
#include "stock/inventaire_service.h"
#include "sync/deux_postes_cles.h"

namespace postesMixtesInventairesTest {

class PostesMixtesInventaires : public DeuxPostesCles {
 protected:
  void poste(bool a, bool enLigne) {
    a ? posteA() : posteB();
    synchroPostes::toutEnLigne(enLigne);
  }
  static void produit(const QString& bc, const QString& nom, double qte, double pa) {
    DatabaseService::instance().insert(QStringLiteral("produits"), {{"produit", nom},
                                                                    {"barcode", bc},
                                                                    {"pa", pa},
                                                                    {"pv", pa * 2},
                                                                    {"qte", qte},
                                                                    {"nature", "Produit"},
                                                                    {"idm", "M1"},
                                                                    {"id_suc", "S1"},
                                                                    {"iu", newIu()},
                                                                    {"etat", "no"},
                                                                    {"status", "0"}});
  }
  // The device's own rows, whatever its mode.
  static Row sessionLocale(const QString& code) {
    return base().rawQuery(QStringLiteral("SELECT * FROM inventaires WHERE code = ?"), {code}).value(0);
  }
  static QStringList lignesLocales(const QString& code) {
    QStringList l;
    for (const Row& r : base().rawQuery(
             QStringLiteral(
                 "SELECT barcode, stock_compte FROM inventaire_lignes WHERE code = ? ORDER BY barcode"),
             {code}))
      l << r.value("barcode").toString() + QLatin1Char('=') +
               QString::number(r.value("stock_compte").toDouble());
    return l;
  }
  // What the screens show, in the device's mode.
  QStringList comptes(const QString& code) {
    QStringList l;
    for (const Row& r : attendre(svc.detail(code, QStringLiteral("S1"))))
      l << r.value("barcode").toString() + QLatin1Char('=') +
               QString::number(r.value("stock_compte").toDouble());
    l.sort();
    return l;
  }
  QStringList codes() {
    QStringList l;
    for (const Row& r : attendre(svc.sessions()))
      l << r.value("code").toString() + QLatin1Char(':') + r.value("statut").toString();
    return l;
  }
  static int ecartsJournal() {
    return base()
        .rawQuery(QStringLiteral("SELECT COUNT(*) AS n FROM entre_sorties WHERE operation = 'Inventaire'"))
        .value(0)
        .value("n")
        .toInt();
  }
  InventaireService svc;
};

// Opened and partly counted on the normal device, counted further and closed online: the normal device
// receives the close and does not write the gap a second time; the way back keeps it all.
TEST_F(PostesMixtesInventaires, OuvertSurLePosteNormalClotureEnLigne) {
  poste(false, false);
  produit("R", "Riz", 10, 500);
  produit("H", "Huile", 4, 200);
  const QString code = attendre(svc.creer("2024-06-10", "S1", "mensuel"));
  attendre(svc.sauverLigne(code, "R", "S1", "Riz", 7, 500, 10));
  synchroniser();

  poste(true, true);
  EXPECT_EQ(codes(), QStringList{code + ":en_cours"});
  EXPECT_EQ(comptes(code), QStringList{"R=7"});
  attendre(svc.sauverLigne(code, "H", "S1", "Huile", 4, 200, 4));
  const QVariantMap fin = attendre(svc.valider(code, "S1"));
  EXPECT_EQ(fin.value("nb_produits").toInt(), 2);
  EXPECT_EQ(fin.value("nb_ecarts").toInt(), 1);
  EXPECT_EQ(codes(), QStringList{code + ":valide"});

  poste(false, false);
  recevoir();
  EXPECT_EQ(sessionLocale(code).value("statut").toString(), "valide");
  EXPECT_EQ(lignesLocales(code), (QStringList{"H=4", "R=7"}));
  EXPECT_EQ(ecartsJournal(), 1);
  const QVariantMap encore = attendre(svc.valider(code, "S1"));
  EXPECT_EQ(encore.value("nb_ecarts").toInt(), 1);
  EXPECT_EQ(ecartsJournal(), 1);

  poste(true, true);
  synchroPostes::quitterToutEnLigne();
  EXPECT_EQ(sessionLocale(code).value("statut").toString(), "valide");
  EXPECT_EQ(lignesLocales(code), (QStringList{"H=4", "R=7"}));
}

// Opened and counted online, counted again on the normal device: one line per product on both sides,
// the later count kept.
TEST_F(PostesMixtesInventaires, OuvertEnLigneRecompteSurLePosteNormal) {
  poste(false, false);
  produit("R", "Riz", 10, 500);
  synchroniser();

  poste(true, true);
  const QString code = attendre(svc.creer("2024-06-10", "S1", {}));
  attendre(svc.sauverLigne(code, "R", "S1", "Riz", 8, 500, 10));

  poste(false, false);
  recevoir();
  EXPECT_EQ(codes(), QStringList{code + ":en_cours"});
  EXPECT_EQ(comptes(code), QStringList{"R=8"});
  attendre(svc.sauverLigne(code, "R", "S1", "Riz", 9, 500, 10));
  synchroniser();

  poste(true, true);
  EXPECT_EQ(comptes(code), QStringList{"R=9"});
  EXPECT_EQ(attendre(svc.valider(code, "S1")).value("nb_ecarts").toInt(), 1);

  poste(false, false);
  recevoir();
  EXPECT_EQ(sessionLocale(code).value("statut").toString(), "valide");
  EXPECT_EQ(lignesLocales(code), QStringList{"R=9"});

  poste(true, true);
  synchroPostes::quitterToutEnLigne();
  EXPECT_EQ(lignesLocales(code), QStringList{"R=9"});
  EXPECT_EQ(sessionLocale(code).value("statut").toString(), "valide");
}

}  // namespace postesMixtesInventairesTest
