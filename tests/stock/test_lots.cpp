#include "base_stock.h"
#include "stock/lot_service.h"

namespace {

struct PartAttendue {
  QString numeroLot;
  double quantite;
};

void verifierParts(const QList<AllocationLot>& parts, const QList<PartAttendue>& attendues) {
  ASSERT_EQ(parts.size(), attendues.size());
  for (int i = 0; i < parts.size(); ++i) {
    EXPECT_EQ(parts[i].numeroLot, attendues[i].numeroLot) << i;
    EXPECT_NEAR(parts[i].quantite, attendues[i].quantite, 1e-9) << i;
  }
}

TEST(LotAllocation, PlusAncienneExpirationDAbord) {
  const QList<LotRestant> lots = {{"A", "2025-01-10", 5}, {"B", "2024-12-01", 3}};
  verifierParts(LotService::allouer(lots, "croissant", 4), {{"B", 3}, {"A", 1}});
  verifierParts(LotService::allouer(lots, QString(), 4), {{"B", 3}, {"A", 1}});
  verifierParts(LotService::allouer(lots, "decroissant", 4), {{"A", 4}});
  EXPECT_EQ(LotService::allouer(lots, "croissant", 4)[0].dateExpiration, "2024-12-01");
}

TEST(LotAllocation, VenteAuDelaDesLotsEtQuantitesNegligeables) {
  const QList<LotRestant> lots = {{"L1", "2024-01-01", 3}, {"L2", "2024-02-01", 4}};
  verifierParts(LotService::allouer(lots, "croissant", 10), {{"L1", 3}, {"L2", 4}, {"", 3}});
  EXPECT_TRUE(LotService::allouer(lots, "croissant", 0).isEmpty());
  EXPECT_TRUE(LotService::allouer(lots, "croissant", 0.00005).isEmpty());
  verifierParts(LotService::allouer({}, "croissant", 2), {{"", 2}});
  EXPECT_TRUE(LotService::allouer({}, "croissant", 0).isEmpty());
  // Stock without lot is used only after every numbered lot; beyond it, a second part without lot.
  const QList<LotRestant> avecHorsLot = {{"", "", 2}, {"L1", "2024-01-01", 1}};
  verifierParts(LotService::allouer(avecHorsLot, "croissant", 5), {{"L1", 1}, {"", 2}, {"", 2}});
}

TEST(LotAllocation, OrdreDeTri) {
  const QList<LotRestant> lots = {
      {"", "", 9}, {"SANSDATE", "", 1}, {"TARD", "2025-05-01", 1}, {"TOT", "2024-05-01", 1}};
  const auto noms = [](const QList<LotRestant>& l) {
    QStringList n;
    for (const auto& x : l) n << x.numeroLot;
    return n;
  };
  EXPECT_EQ(noms(LotService::trier(lots, "croissant")), (QStringList{"TOT", "TARD", "SANSDATE", ""}));
  EXPECT_EQ(noms(LotService::trier(lots, "decroissant")), (QStringList{"TARD", "TOT", "SANSDATE", ""}));
  EXPECT_EQ(noms(lots), (QStringList{"", "SANSDATE", "TARD", "TOT"}));  // the input is left alone
}

using Lots = BaseStock;

TEST_F(Lots, LotsRestantsDepuisLeJournalEtLesVentes) {
  // Lot A: two expiry dates, the earlier shows; an empty one is ignored.
  mouvement({.barcode = "P", .qte = 6, .numeroLot = "A", .dateExpiration = "2025-03-01"});
  mouvement({.barcode = "P", .qte = 4, .numeroLot = "A", .dateExpiration = "2025-01-10"});
  mouvement({.barcode = "P", .qte = 2, .numeroLot = "A", .dateExpiration = ""});
  mouvement({.barcode = "P", .operation = "Avarie", .qte = 1, .numeroLot = "A"});
  mouvement({.barcode = "P", .operation = "Retour", .qte = 1, .numeroLot = "A"});
  // Balances and inventories do not move a lot.
  mouvement({.barcode = "P", .operation = "Report initial", .qte = 50, .numeroLot = "A"});
  mouvement({.barcode = "P", .operation = "Inventaire", .qte = -5, .numeroLot = "A"});
  mouvement({.barcode = "P", .qte = 100, .status = "1", .numeroLot = "A"});
  vente({.barcode = "P", .qte = 3, .status = "3", .numeroLot = "A"});
  vente({.barcode = "P", .qte = 40, .status = "1", .numeroLot = "A"});
  vente({.barcode = "P", .qte = 40, .vendreSansStock = "oui", .numeroLot = "A"});
  // Lot B without date; lot C sold out; lot D sold to 0.00005; lot E sold but never entered.
  mouvement({.barcode = "P", .qte = 4, .numeroLot = "B"});
  mouvement({.barcode = "P", .qte = 10, .numeroLot = "C", .dateExpiration = "2024-01-01"});
  vente({.barcode = "P", .qte = 10, .numeroLot = "C"});
  mouvement({.barcode = "P", .qte = 10, .numeroLot = "D", .dateExpiration = "2024-01-01"});
  vente({.barcode = "P", .qte = 9.99995, .numeroLot = "D"});
  vente({.barcode = "P", .qte = 2, .numeroLot = "E"});
  // Another branch's lot is not this one's.
  mouvement({.barcode = "P", .qte = 7, .numeroLot = "A", .idSuc = "S2"});

  const auto lots = LotService::lotsRestants(*db, "P", "S1", "M1", 20);
  ASSERT_EQ(lots.size(), 3);
  EXPECT_EQ(lots[0].numeroLot, "A");
  EXPECT_EQ(lots[0].dateExpiration, "2025-01-10");
  EXPECT_DOUBLE_EQ(lots[0].quantite, 9);
  EXPECT_EQ(lots[1].numeroLot, "B");
  EXPECT_EQ(lots[1].dateExpiration, "");
  EXPECT_DOUBLE_EQ(lots[1].quantite, 4);
  // 20 in stock, 13 covered: the rest without lot, listed last.
  EXPECT_EQ(lots[2].numeroLot, "");
  EXPECT_NEAR(lots[2].quantite, 7, 1e-4);
}

TEST_F(Lots, StockSansLotSeulementAuDelaDesLots) {
  mouvement({.barcode = "Q", .qte = 5, .numeroLot = "L1", .dateExpiration = "2024-09-01"});
  mouvement({.barcode = "Q", .qte = 4, .numeroLot = "L2", .dateExpiration = "2024-08-01"});
  const auto douze = LotService::lotsRestants(*db, "Q", "S1", "M1", 12);
  ASSERT_EQ(douze.size(), 3);
  EXPECT_EQ(douze[2].numeroLot, "");
  EXPECT_DOUBLE_EQ(douze[2].quantite, 3);
  // The lots hold more than the stock: listed as they are, nothing without lot.
  const auto huit = LotService::lotsRestants(*db, "Q", "S1", "M1", 8);
  ASSERT_EQ(huit.size(), 2);
  EXPECT_DOUBLE_EQ(huit[0].quantite + huit[1].quantite, 9);
  // A sale of 6 over them, oldest expiry first.
  verifierParts(LotService::allouer(douze, "croissant", 6), {{"L2", 4}, {"L1", 2}});
  EXPECT_TRUE(LotService::lotsRestants(*db, "INCONNU", "S1", "M1", 0).isEmpty());
}

}  // namespace
