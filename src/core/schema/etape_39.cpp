#include "core/schema/etape_39.h"

#include <QDebug>
#include <atomic>

#include "core/erreur.h"
#include "core/executor.h"
#include "core/schema/etapes_20_a_22.h"

namespace {

std::atomic<bool> reparationStockEffectuee{false};

// Each statement of the repair stands alone: a failure is printed (or not) and the next one runs.
void essayerEtape39(Executor& db, const QString& sql, const QVariantList& args, const char* ligne) {
  try {
    db.rawUpdate(sql, args);
  } catch (const std::exception& e) {
    if (ligne) qWarning().noquote() << QString::fromUtf8(ligne) + texteErreur(e);
  }
}

}  // namespace

QString MigrationV39::description() const {
  return QStringLiteral("Réparation stock : purge des Reports initiaux erronés + recalcul journal");
}

void MigrationV39::upgrade(Executor& db, PreferencesStore&) { executerReparationStock(db); }

void MigrationV39::oublierReparationEffectuee() { reparationStockEffectuee = false; }

void MigrationV39::executerReparationStock(Executor& db) {
  if (reparationStockEffectuee.exchange(true)) {
    qInfo().noquote() << QStringLiteral(
        "ℹ️ Réparation stock déjà effectuée dans ce lancement — ignorée");
    return;
  }
  const QString p = QStringLiteral("p");
  const QString stock =
      QStringLiteral("(%1 - %2)").arg(stockSchema::soldeJournal(p), stockSchema::quantiteVendue(p));

  essayerEtape39(db,
                 QStringLiteral("UPDATE entre_sorties SET etat = 'ok' WHERE operation = 'Report initial'"),
                 {}, nullptr);

  // An opening balance written at the switch-over or after an import of the server's stock is
  // wrong once the product has live movements of its own.
  essayerEtape39(
      db,
      QStringLiteral(
          "DELETE FROM entre_sorties WHERE operation = 'Report initial' AND (motif LIKE ? OR motif "
          "LIKE ?) AND EXISTS (SELECT 1 FROM entre_sorties o WHERE o.idm = entre_sorties.idm AND "
          "o.id_suc = entre_sorties.id_suc AND o.barcode = entre_sorties.barcode AND o.operation <> "
          "'Report initial' AND CAST(o.status AS TEXT) = '0')"),
      {QStringLiteral("%bascule stock par mouvements%"), QStringLiteral("%import du stock serveur%")},
      "MigrationV39 purge reports : ");

  // A journal that leaves the product below zero lacks old entries: the stored quantity (never
  // below 0) becomes its starting point. The key keeps a later run from adding a second one (a
  // NOT IN built once: num has no index).
  const QString m = QStringLiteral("MAX(COALESCE(p.qte, 0), 0)");
  const QString num = QStringLiteral("'REPINITAJUST_' || p.barcode || '_' || p.id_suc");
  essayerEtape39(
      db,
      QStringLiteral(
          "INSERT INTO entre_sorties (produit, pa, pv, qte, status, barcode, date_operation, num, "
          "id_produit, "
          "user, id_user, operation, provenance, destination, idm, id_suc, iu, new_qte, etat, motif, "
          "type_entree, numero_facture, fournisseur, devise, numero_lot, date_expiration, qte_gros, "
          "qte_detail, "
          "qte_par_gros) SELECT p.produit, p.pa, p.pv, %1 - %2, '0', p.barcode, date('now'), %3, p.id, "
          "'SYSTEME', 'SYSTEME', 'Report initial', '', '', p.idm, p.id_suc, %3, %1, 'ok', "
          "'Journal incomplet : stock initial reconstitue = ' || %1 || ? , '', '', '', '', '', '', 0, 0, 0 "
          "FROM produits p WHERE %4 AND %2 < 0 AND (p.idm, p.id_suc, %3) NOT IN (SELECT idm, id_suc, num "
          "FROM entre_sorties WHERE operation = 'Report initial' AND idm IS NOT NULL AND id_suc IS NOT NULL "
          "AND num IS NOT NULL)")
          .arg(m, stock, num, stockSchema::produitConcerne(p)),
      {QStringLiteral(" (quantite de la fiche produit) — des entrees anciennes (ex. import de fichier) "
                      "n'avaient pas laisse de trace au journal")},
      "MigrationV39 stock initial reconstitue : ");

  essayerEtape39(db,
                 QStringLiteral("UPDATE produits AS p SET qte = %1 WHERE %2 AND EXISTS (SELECT 1 FROM "
                                "entre_sorties j WHERE j.idm = p.idm AND j.id_suc = p.id_suc AND j.barcode = "
                                "p.barcode AND CAST(j.status AS TEXT) = '0')")
                     .arg(stock, stockSchema::produitConcerne(p)),
                 {}, "MigrationV39 recalcul : ");

  essayerEtape39(db,
                 QStringLiteral("UPDATE produits SET tot_pa = pa * qte, tot_pv = pv * qte WHERE nature <> "
                                "'Service'"),
                 {}, nullptr);
}
