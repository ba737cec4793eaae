#pragma once

//! une clé de lettres et de chiffres tirée au hasard, de la longueur voulue (`iuAleatoire`), celle des
//! produits d'épargne et de crédit.

#include <QString>

// `longueur` characters of A-Z a-z 0-9 from the process-wide generator: a product's merge key.
QString iuAleatoire(int longueur);
