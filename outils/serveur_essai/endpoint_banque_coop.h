#pragma once

#include <QString>
#include <QStringList>
#include <optional>

#include "core/serveur_http.h"

class ServeurEssai;

// The bank ledger's sends (sync_operations_coopec.php, sync_livre_compta.php) and the bank's product
// sends are whole-table sends: each row the firm lacks becomes a pushed row of the device table, one
// held already stays (lignes_poussees_essai::recevoirTableEntiere). A journal post whose lines of one
// transaction do not balance to the cent is refused, and so is a post without its rows field.
// The pulls (recuperer_membresCoopec.php, recuperer_soldes_epargneCoopec.php) answer every row kept for the
// firm, whatever its branch, as the raw JSON text it was given.
// The bank's products share the push paths and the credit pull with the co-operative's products: a
// pushed array whose rows carry "nom" is the bank's, and a firm holding such pushed rows is answered
// them. recuperer_produits_epargneCoopec.php is the bank's alone.
namespace banque_coop_essai {
// `tab` is "produits_credit" or "produits_epargne", also the name of the pushed field.
std::optional<ReponseHttp> syncProduits(ServeurEssai& serveur, const RequeteHttp& r, const QString& tab);
std::optional<ReponseHttp> recupererProduits(ServeurEssai& serveur, const RequeteHttp& r, const QString& tab);
// A product row the pulls answer, as this JSON object text, a pushed row under its iu; one turned
// down throws.
void servirProduit(ServeurEssai& serveur, const QString& tab, const QString& idm, const QString& ligneJson);
// The firm's pushed rows, as JSON texts in the order they came.
QStringList produits(ServeurEssai& serveur, const QString& tab, const QString& idm);
// Adds one row to what a pull answers: `tab` is "membres" or "soldes".
void servir(ServeurEssai& serveur, const QString& tab, const QString& idm, const QString& ligneJson);
// The JSON text of each pushed row of the transaction, by row id: "operationsCoopec" or "livre_compta".
QStringList lignes(ServeurEssai& serveur, const QString& table, const QString& idm, const QString& idtrans);
}  // namespace banque_coop_essai
