// One device of the firm normal, the other 100 % internet: the lots the stock entry form makes on the
// normal device, less what left them, are the ones the online device's sale offers and its expiry list
// shows after one push.
#include <gtest/gtest.h>

#include "core/database_service.h"
#include "core/iu_util.h"
#include "stock/listes_stock_service.h"
#include "stock/mouvement_stock.h"
#include "sync/deux_postes_cles.h"

namespace postesMixtesLotsTest {

class PostesMixtesLots : public DeuxPostesCles {
 protected:
  static ReglagesMouvement reglages() {
    ReglagesMouvement r = ReglagesMouvement::lire();
    r.role = QStringLiteral("Admin");
    r.gererExpiration = QStringLiteral("oui");
    return r;
  }
  static Row lait() {
    return base().rawQuery(QStringLiteral("SELECT * FROM produits WHERE barcode = 'L1'")).value(0);
  }
  // A movement of the form on the product, on lot `numero` expiring in `jours` days.
  static void mouvement(const QString& operation, const QString& qte, const QString& numero, int jours) {
    SaisieMouvement s;
    s.pa = QStringLiteral("2");
    s.pv = QStringLiteral("3");
    s.quantite = qte;
    s.operation = operation;
    s.numeroLot = numero;
    s.dateExpiration = QDate::currentDate().addDays(jours).toString(Qt::ISODate);
    s.succursale = s.succursaleProvenance = QStringLiteral("S1");
    attendre(mouvementStock::enregistrer(reglages(), lait(), s));
  }
  // "lot remaining expiry" of the product's lots as the sale takes them, then of the expiry list's
  // lines within 30 days, in the device's mode.
  static QStringList lots(double stock) {
    QStringList l;
    for (const Row& r : attendre(ListesStockService::lots({{"barcode", "L1"}, {"qte", stock}})))
      l << QStringLiteral("%1 %2 %3")
               .arg(r.value("numero_lot").toString(), QString::number(r.value("restant").toDouble()),
                    r.value("date_expiration").toString());
    for (const Row& r : attendre(ListesStockService::expirants(30)))
      l << QStringLiteral("expire %1 %2 %3")
               .arg(r.value("produit").toString(), r.value("numero_lot").toString(),
                    QString::number(r.value("restant").toDouble()));
    return l;
  }
};

TEST_F(PostesMixtesLots, LesLotsEntresSurLePosteNormalSontOffertsEtListesEnLigne) {
  posteA();
  DatabaseService::instance().insert(QStringLiteral("produits"), {{"produit", "Lait"},
                                                                  {"barcode", "L1"},
                                                                  {"pa", 2},
                                                                  {"pv", 3},
                                                                  {"qte", 0},
                                                                  {"nature", "Produit"},
                                                                  {"idm", "M1"},
                                                                  {"id_suc", "S1"},
                                                                  {"iu", newIu()},
                                                                  {"etat", "no"},
                                                                  {"status", "0"}});
  mouvement(QStringLiteral("Entree"), QStringLiteral("3"), QStringLiteral("A"), 10);
  mouvement(QStringLiteral("Entree"), QStringLiteral("5"), QStringLiteral("B"), 200);
  mouvement(QStringLiteral("Sortie"), QStringLiteral("1"), QStringLiteral("A"), 10);
  const QString a = QDate::currentDate().addDays(10).toString(Qt::ISODate);
  const QString b = QDate::currentDate().addDays(200).toString(Qt::ISODate);
  // One unit more than the lots hold is outside any lot.
  const QStringList attendu{"A 2 " + a, "B 5 " + b, " 1 ", "expire Lait A 2"};
  ASSERT_EQ(lots(8), attendu);
  synchroniser();

  posteB();
  synchroPostes::toutEnLigne(true);
  EXPECT_EQ(lots(8), attendu);
}

}  // namespace postesMixtesLotsTest
