#pragma once

#include <QString>

struct FicheAide;

// The catalogue's "Comment ça marche" sheet; the inventory step and text depend on the role.
FicheAide construireFicheCatalogue(const QString& role);
