#include "proforma/bon_pages.h"

#include "proforma/bon_appercu.h"
#include "proforma/bon_entrees_screen.h"
#include "proforma/bon_historique_screen.h"
#include "proforma/bon_imprimer_screen.h"
#include "ui/navigateur.h"

void enregistrerPagesBons() {
  Pages::enregistrer(QStringLiteral("BonEntreesScreen"),
                     [](const QVariantMap&) { return new BonEntreesScreen; });
  Pages::enregistrer(QStringLiteral("AppercuBonVentes"),
                     [](const QVariantMap&) { return new AppercuBonVentes; });
  Pages::enregistrer(QStringLiteral("ImprimerBonScreen"),
                     [](const QVariantMap&) { return new ImprimerBonScreen; });
  Pages::enregistrer(QStringLiteral("HistoriqueBonScreen"),
                     [](const QVariantMap&) { return new HistoriqueBonScreen; });
  Pages::enregistrer(QStringLiteral("ImprimerBonEncoreScreen"), [](const QVariantMap& a) {
    return new ImprimerBonEncoreScreen(a.value(QStringLiteral("num")).toString(),
                                       a.value(QStringLiteral("fournisseur")).toString());
  });
}
