#pragma once

class QJsonObject;
class QString;
class ServeurEssai;

// Stock maintenance requests and product-edit propagation:
//   reancrer_baseline.php     cle, idm, id_suc, lignes (JSON [{barcode, stock_client}]) -> {status, crees,
//                             ignores_baseline_existante, ignores_delta_zero, ignores_produit_inconnu}; one
//                             baseline per (idm, id_suc, barcode) kept in `baselines_essai`.
//   recalc_cache_stock.php    cle, idm -> {status, produits_realignes}
//   maintenance_coherence.php idm, id_suc, budget (no key, as the peer speaks) -> {status, reports, ancrages,
//                             lignes, categories, produits, differents, recalcules, complet}
//   api_produit_update.php    action=propager_champs, idm, barcode, suc_origine, champs -> {status}; kept
//                             in `propagations_essai`.
// The two keyed endpoints refuse every request until a test configures its key. Refusals answer
// {"status":"error","message":...}; tests script other failures with setComportement.
namespace entretien_essai {
void configurerCles(ServeurEssai& serveur, const QString& cleBaseline, const QString& cleCache);
// The members replace the counts of maintenance_coherence.php's answer ("status" "error" with a
// "message" scripts a refusal; "complet" false an unfinished run).
void definirReponseEntretien(ServeurEssai& serveur, const QJsonObject& reponse);
void definirRealignes(ServeurEssai& serveur, int n);
}  // namespace entretien_essai
