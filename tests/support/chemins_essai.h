/*
 * Holds the server paths that tests share, so that the path a test sets a behaviour on and the one
 * it looks up in the received requests are the same text.
 */
#pragma once

#include <QString>

// The stand-in server's endpoints that several tests call.
namespace cheminsEssai {
// Inline, so the header can be included in several sources of one program without defining a
// constant twice.
inline const QString kCaisseRired = QStringLiteral("/meruva/mob/api_caisse_rired.php");
inline const QString kFactureReglages = QStringLiteral("/meruva/mob/api_facture_reglages.php");
inline const QString kJourneeCommerciale = QStringLiteral("/meruva/mob/api_journee_commerciale.php");
inline const QString kMaintenance = QStringLiteral("/meruva/mob/maintenance_coherence.php");
inline const QString kMajProduit = QStringLiteral("/meruva/mob/api_produit_update.php");
// This path and kStatutPaiement lie under /prelk; the others are under /meruva.
inline const QString kPaiementMobile = QStringLiteral("/prelk/mob/process_payment_brivexpos.php");
inline const QString kPaiementSms = QStringLiteral("/meruva/mob/process_payment_sms.php");
inline const QString kPush = QStringLiteral("/meruva/mob/api_push.php");
inline const QString kRecalculStock = QStringLiteral("/meruva/mob/recalc_cache_stock.php");
inline const QString kRecuperation = QStringLiteral("/meruva/mob/recuperation_mdp.php");
inline const QString kStatutPaiement = QStringLiteral("/prelk/mob/transactionid_brivexpos.php");
inline const QString kVentesRired = QStringLiteral("/meruva/mob/api_ventes_rired_mobile.php");
inline const QString kZones = QStringLiteral("/meruva/mob/api_zones.php");
}  // namespace cheminsEssai
