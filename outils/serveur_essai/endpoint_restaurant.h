#pragma once

#include "core/types.h"

class ServeurEssai;

// The restaurant desk's endpoints. api_caisse_rired.php answers the desk's actions over the firm's
// products, open lines, tables and waiters: the pushed rows, and a test's own in restaurant_ventes,
// restaurant_tables, restaurant_serveurs; "add_table" refuses an iu the firm already has.
// recuperer_tables.php and recuperer_serveurs.php give the branch's tables and waiters: those kept
// here, then those the device pushed through sync_tables.php and sync_serveurs.php. Failures are
// scripted with setComportement.
namespace restaurant_essai {
// Rows put in place by tests; unknown or unsafe column names are refused.
qint64 ajouter(ServeurEssai& serveur, const QString& table, const Row& ligne);
// A product as a device of the firm pushes it (its id the device's own, a key drawn when it has none),
// which every device's reception carries; gives its id in the desk's list.
qint64 ajouterProduit(ServeurEssai& serveur, const Row& produit);
// The firm's rows, the tables, waiters and order lines as the routes read them.
Rows lignes(ServeurEssai& serveur, const QString& table, const QString& idm);
}  // namespace restaurant_essai
