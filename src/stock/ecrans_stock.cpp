#include "stock/ecrans_stock.h"

#include "stock/inventaire_comptage_screen.h"
#include "stock/inventaire_screen.h"
#include "ui/navigateur.h"

void enregistrerEcransStock() {
  Pages::enregistrer(QStringLiteral("InventaireScreen"),
                     [](const QVariantMap&) { return new InventaireScreen; });
  Pages::enregistrer(QStringLiteral("InventaireComptageScreen"), [](const QVariantMap& a) {
    return new InventaireComptageScreen(a.value(QStringLiteral("code")).toString(),
                                        a.value(QStringLiteral("id_suc")).toString());
  });
}
