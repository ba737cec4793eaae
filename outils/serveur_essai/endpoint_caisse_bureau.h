#pragma once

#include <QVariantMap>

class ServeurEssai;

// The desktop till's endpoint, api_caisse.php: a product (columns of `produits`) and a client
// (columns of `clients`) of the stand-in's own tables.
void ajouterProduitCaisseBureauEssai(ServeurEssai& serveur, const QVariantMap& produit);
void ajouterClientCaisseBureauEssai(ServeurEssai& serveur, const QVariantMap& client);
