#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>
#include <optional>

#include "core/executor.h"
#include "core/types.h"

// The stock engine. A product's quantity is derived from the movement journal (entre_sorties)
// minus the sale lines that reduce stock (ventes); produits.qte is only its cache.
//
// Every operation takes the executor it runs on: the database itself or a transaction a caller
// opened on it, so that a writer's balance, its row and the recomputation commit together.
// The engine never tells the synchronisation engine of its writes: the writer does, after its
// commit. Argument order: barcode, branch id, firm id.
class StockService {
 public:
  // Quantities are rounded to 4 decimals and anything below this counts as zero.
  static constexpr double kEpsilon = 0.0001;

  static QString bcStr(const QVariant& value);
  // The currency of a movement's prices: its product's, the firm's when the product names none.
  static QString deviseProduit(const QVariant& devise);
  // x rounded to 4 decimals, halves away from zero; never -0.
  static double _r4(double x);
  static bool estNul(double x) { return x > -kEpsilon && x < kEpsilon; }

  // Stock of one product in one branch: live journal rows, signed by operation, minus counted
  // sale lines. jusquA ("yyyy-MM-dd") keeps the rows dated up to that day.
  static double sommeJournal(Executor& executor, const QVariant& barcode, const QString& idSuc,
                             const QString& idm, bool sansReportInitial, const QString& jusquA = {});
  // Stores the derived quantity (and its stock values) on the product rows; none when the barcode
  // is empty, the product unknown or a service.
  static std::optional<double> recomputeProduit(Executor& executor, const QVariant& barcode,
                                                const QString& idSuc, const QString& idm);
  // A product's journal sum and sold sum, its sold lines under one merge key apart: read before a
  // write of those lines alone, they let the write recompute the product from them alone.
  struct Sommes {
    double journal = 0;
    double venduHors = 0;
    // Read with them: the product's stored quantity and its sold lines under the key. While both
    // stay as they were, the sums still hold (every writer of the journal stores the quantity).
    double quantite = 0;
    double cle = 0;
  };
  // None when the barcode is empty, the product unknown or a service.
  static std::optional<Sommes> sommesHorsLignes(Executor& executor, const QVariant& barcode,
                                                const QString& idSuc, const QString& idm, const QString& iu);
  // The same sums as the stored quantity gives them, without reading the product's journal: cheap
  // enough under the write lock.
  static std::optional<Sommes> sommesDepuisQuantite(Executor& executor, const QVariant& barcode,
                                                    const QString& idSuc, const QString& idm,
                                                    const QString& iu);
  static bool memesQuantites(const Sommes& a, const Sommes& b) {
    return estNul(a.quantite - b.quantite) && estNul(a.cle - b.cle);
  }
  // recomputeProduit from sums read with nothing written since but the lines under `iu`.
  static std::optional<double> recomputeProduitDepuis(Executor& executor, const QVariant& barcode,
                                                      const QString& idSuc, const QString& idm,
                                                      const QString& iu, const Sommes& sommes);
  // The same for many products at once (a pulled page), in one statement per 500 barcodes.
  static void recomputeProduits(Executor& executor, const QStringList& barcodes, const QString& idSuc,
                                const QString& idm);
  // Every product of a branch with live movements, in two statements.
  static void recalculerToutDepuisJournal(Executor& database, const QString& idSuc, const QString& idm);

  // The journal's writes. Every row of entre_sorties is written by the engine: these are its calls for
  // the writers outside it (a product's opening or removal, a sale's consumption, a stay, an import).
  // One movement, its columns kept to the table's; gives its id.
  static qint64 insererMouvement(Executor& executor, const Row& ligne, Conflit conflit = Conflit::Aucun);
  // Many movements with the same columns (an import), their columns given as the table names them.
  static std::unique_ptr<InsertionEnBloc> insertionMouvements(Executor& executor, const QStringList& colonnes,
                                                              Conflit conflit = Conflit::Aucun);
  // Marks the movements `where` names deleted and to send again, with `trace`'s columns (who, when).
  static int supprimerMouvements(Executor& executor, const QString& where, const QVariantList& args,
                                 const Row& trace = {});
  // The tables whose rows name a product by its barcode: every branch's copy of it, movements, sale,
  // pro forma, order and inventory lines, cost charges, stock gaps.
  static const QStringList& tablesDuCodeBarres();
  // A product's new barcode on the firm's rows of those tables (and in the numbers of its opening
  // balances), send states untouched: the server made the same change to the pushed rows. The editing
  // device and every device receiving the change run it alike.
  static void renommerCodeBarres(Executor& executor, const QString& idm, const QString& ancien,
                                 const QString& nouveau);
  // Lowers the live opening balance of a product by `qte`; gives the rows changed (0: none yet).
  static int abaisserReportInitial(Executor& executor, const QVariant& barcode, const QString& idSuc,
                                   const QString& idm, double qte);

  // Opening balances ("Report initial").
  static bool ensureReportInitial(Executor& executor, const QVariant& barcode, const QString& idSuc,
                                  const QString& idm);
  // The opening balance of `produit` (id, produit, pa, pv) written by the system on `jour`: `qte` moved,
  // `nouvelleQte` the figure it leads to.
  static void insererReportInitial(Executor& executor, const Row& produit, const QString& barcode,
                                   const QString& idSuc, const QString& idm, double qte, const QString& jour,
                                   double nouvelleQte);
  // No list, an empty one or more than 500 barcodes: the whole branch.
  static void reconstruireBaselineApresImport(Executor& executor, const QString& idSuc, const QString& idm,
                                              const std::optional<QStringList>& barcodes = std::nullopt);
  static int supprimerReportsPosterieurs(Executor& database, const QString& idSuc, const QString& idm);
  // Gives the repaired products as {id_suc, barcode}, in the order met.
  static Rows reparerReportsNegatifs(Executor& database, const QString& idm, int limite = 400);
  // Hands the repair above to the schema step that runs it on every firm once.
  static void raccorderAuSchema();
  static int purgerPaniersFantomes(Executor& database, const QString& idSuc, const QString& idm);
  static void rebaselineApresPurge(Executor& database, const QString& idSuc, const QString& idm);

  // SQL pieces shared with the other readers of stock (lots, reports).
  // Signed quantity of a journal row named by alias (empty alias: bare column names).
  static QString sqlSigneMouvement(const QString& alias = {});
  // Condition on a ventes row (alias) that makes it reduce stock.
  static QString sqlLigneVenteComptee(const QString& alias = {});
  // The natures of money rows written into ventes, lower case.
  static const QStringList& naturesArgent();

  static const QString kReportInitial;
  static const QString kMotifBascule;
  static const QString kMotifImport;
  static const QString kMotifPurge;
  static const QString kMotifCorrection;
};
