/*
 * Takes a basket through the online checkout with no screen: the open lines are read back from the
 * server, totals and form values are built by hand, and FinalisationEnLigne records the sale. The
 * basket must hold exactly one open line, and `total` must be the amount that line comes to,
 * because it serves both as the dollar total and as the amount paid.
 */
#pragma once

#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonObject>

#include "caisse/api_appercu_ventes.h"
#include "caisse/finalisation_en_ligne.h"
#include "core/horloge.h"
#include "support/fixtures.h"

namespace essaiCaisse {

// The online till's checkout of the basket the stand-in holds for this cashier (or for `table`), paid in
// full in dollars, as the till sends it.
inline ResultatVente encaisserEnLigne(double total, const QString& table = {}, const QString& client = {}) {
  PreferencesVente p = PreferencesVente::depuisStore();
  p.tableIu = table;
  const QJsonValue panier =
      table.isEmpty()
          ? attendre(apiAppercu::appeler(true, QStringLiteral("get_ventes"),
                                         {{"idm", p.idm}, {"idsuc", p.idSuc}, {"facture", p.id}}))
          : attendre(apiAppercu::appeler(true, QStringLiteral("get_ventes_table"),
                                         {{"idm", p.idm}, {"idsuc", p.idSuc}, {"tableid", table}}));
  Rows ouvertes;
  for (const QJsonValue& l : panier.toArray()) ouvertes << l.toObject().toVariantMap();
  EXPECT_EQ(ouvertes.size(), 1);
  TotauxPanier totaux;
  totaux.totalsByCurrency = {{QStringLiteral("USD"), total}};
  SaisieVente s;
  s.client = client;
  s.telephone = QStringLiteral("082");
  s.montant = QString::number(total);
  auto etat = std::make_shared<EtatFinalisation>();
  // The number is the test clock's time in seconds, so two checkouts made at the same second get
  // the same invoice number.
  etat->numeroFacture = QStringLiteral("F%1").arg(horloge::maintenant().toSecsSinceEpoch());
  const ResultatVente r =
      attendre(FinalisationEnLigne(apiAppercu::appel(true)).enregistrer(p, ouvertes, totaux, s, etat));
  EXPECT_TRUE(r.enregistre) << r.refus.toStdString();
  return r;
}

}  // namespace essaiCaisse
