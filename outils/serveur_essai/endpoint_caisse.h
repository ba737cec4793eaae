#pragma once

#include <QVariantMap>

class ServeurEssai;

// A line of an open basket on the stand-in's checkout endpoint (columns of `ventes`, keyed by `iu`).
void ajouterLigneCaisseEssai(ServeurEssai& serveur, const QVariantMap& ligne);
