#pragma once

#include <QString>

// `longueur` characters of A-Z a-z 0-9 from the process-wide generator: a product's merge key.
QString iuAleatoire(int longueur);
