#include "stock/ecrans_stock.h"

#include "stock/entrees_screen.h"
#include "stock/expired_products_screen.h"
#include "stock/historique_entrees.h"
#include "stock/inventaire_comptage_screen.h"
#include "stock/inventaire_screen.h"
#include "stock/stock_lots_screen.h"
#include "stock/stock_rupture_screen.h"
#include "ui/navigateur.h"

void enregistrerEcransStock() {
  Pages::enregistrer(QStringLiteral("InventaireScreen"),
                     [](const QVariantMap&) { return new InventaireScreen; });
  Pages::enregistrer(QStringLiteral("InventaireComptageScreen"), [](const QVariantMap& a) {
    return new InventaireComptageScreen(a.value(QStringLiteral("code")).toString(),
                                        a.value(QStringLiteral("id_suc")).toString());
  });
  Pages::enregistrer(QStringLiteral("StockLotsScreen"),
                     [](const QVariantMap&) { return new StockLotsScreen; });
  Pages::enregistrer(QStringLiteral("ExpiredProductsScreen"),
                     [](const QVariantMap&) { return new ExpiredProductsScreen; });
  Pages::enregistrer(QStringLiteral("EntreesScreen"), [](const QVariantMap&) { return new EntreesScreen; });
  Pages::enregistrer(QStringLiteral("HistoriqueEntrees"),
                     [](const QVariantMap&) { return new HistoriqueEntrees; });
  Pages::enregistrer(QStringLiteral("StockRuptureScreen"),
                     [](const QVariantMap&) { return new StockRuptureScreen; });
}
