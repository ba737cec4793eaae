#include "proforma/pages_proforma.h"

#include "proforma/appercu_proforma.h"
#include "proforma/historique_proforma.h"
#include "proforma/imprimer_proforma_encore_screen.h"
#include "proforma/imprimer_proforma_screen.h"
#include "proforma/proforma_screen.h"
#include "ui/navigateur.h"

void enregistrerPagesProforma() {
  Pages::enregistrer(QStringLiteral("ProformaScreen"), [](const QVariantMap&) { return new ProformaScreen; });
  Pages::enregistrer(QStringLiteral("AppercuProformaVentes"),
                     [](const QVariantMap&) { return new AppercuProformaVentes; });
  Pages::enregistrer(QStringLiteral("ImprimerProformaScreen"),
                     [](const QVariantMap&) { return new ImprimerProformaScreen; });
  Pages::enregistrer(QStringLiteral("HistoriqueProformaScreen"),
                     [](const QVariantMap&) { return new HistoriqueProformaScreen; });
  Pages::enregistrer(QStringLiteral("ImprimerProformaEncoreScreen"), [](const QVariantMap& a) {
    return new ImprimerProformaEncoreScreen(a.value(QStringLiteral("facture")).toString(),
                                            a.value(QStringLiteral("client")).toString());
  });
}
