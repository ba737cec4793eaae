#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>

#include "core/types.h"

// The A4 reports of the stock screens (PDF bytes, no widgets).
namespace rapportsStock {

struct RapportInventaire {
  Row session;     // code, date_operation, user, note
  Rows lignes;     // sorted by product name, each with its product's devise
  QString devise;  // the firm's: a line whose product has none is valued in it
  QString entreprise;
  QString succursale;
  QDateTime genereLe;
};
// "RAPPORT D'INVENTAIRE PHYSIQUE": the counted lines with their gaps and the totals.
QByteArray inventaire(const RapportInventaire& r);

struct LotLigne {
  QString numeroLot;
  QString dateExpiration;
  double restant = 0;
};
struct ProduitLots {
  QString produit;
  QString barcode;
  double qte = 0;
  QList<LotLigne> lots;
};
struct RapportLots {
  QString succursale;
  QDateTime genereLe;
  QList<ProduitLots> produits;
  QDate aujourdhui;  // the days left are counted from it
};
// "STOCK PAR LOTS": one block per product with its lots.
QByteArray stockLots(const RapportLots& r);

// Whole days from `aujourdhui` to an expiry text ("yyyy-MM-dd", with or without a time); none when
// the text is empty or no ISO date.
std::optional<int> joursRestants(const QString& texte, const QDate& aujourdhui);
// "#,##0.##" in French: comma decimals, narrow-space thousands, at most two decimals.
QString fmtFr(double x);

}  // namespace rapportsStock
