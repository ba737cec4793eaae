#pragma once

#include <QJsonObject>
#include <QString>

#include "core/types.h"

struct ContexteVente;

// One row of ventes: a product (or one lot of it) on an open basket or an invoice, or a money row
// of another sector. This is what a new basket line receives and how its amounts hang together.
class LigneVente {
 public:
  // Values of `status` (text).
  static const QString kPanier;       // "3": open basket, facture = the user's id
  static const QString kPaye;         // "0"
  static const QString kSupprime;     // "1": cancelled, the row stays
  static const QString kCredit;       // "5"
  static const QString kLocationBus;  // "6"

  // What every basket line of the server terminal or a client post carries besides its product's own
  // columns and its amounts.
  static Row baseLigne(const ContexteVente& contexte, const QVariant& produit, qint64 idProduit);
  // The new open-basket line of `qte` retail units of the product row, taken from the given lot
  // (empty for stock outside any lot). Its keys are exactly those of the online form.
  static Row nouvelleLignePanier(const Row& produit, double qte, const ContexteVente& contexte,
                                 const QString& numeroLot = {}, const QString& dateExpiration = {});
  // The columns a line increased to `qte` gets again from the product's current unit values
  // (pa, pv and pv_gros keep their first values).
  static Row valeursAugmentees(const Row& produit, double qte);
  // The line as the online-only sale screen sends it to the server.
  static QJsonObject formeEnLigne(const Row& ligne);
};
