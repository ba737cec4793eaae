#pragma once

#include "guide/fiche_aide.h"

// The options of the add-product form that shape its help sheet.
struct OptionsFicheProduit {
  bool gros = false;
  bool fournisseurs = false;
  bool emplacements = false;
  bool fidelite = false;
};

// The add-product form's "Comment ça marche" sheet: it speaks of the fields shown and advertises
// the options that are off.
FicheAide _construireFiche(const OptionsFicheProduit& o);
