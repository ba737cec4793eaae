#pragma once

//! `DelaiDepasse` : le temps d'un bloc, les requêtes d'un chemin du serveur d'essai retenues et chaque
//! attente raccourcie, pour que l'appel qui doit dépasser son délai le dépasse sans course contre
//! une réponse qui viendrait ; en sortie, la réponse lâchée (sans que le serveur ait rien fait, sauf
//! `Lachee::Traitee`), le serveur revenu de ce qu'il tenait et le facteur des délais rendu à celui
//! d'avant. `comportement(fois)` pour un essai qui la pose lui-même (une table de cas, chaque requête).

#include <QString>
#include <atomic>
#include <memory>

#include "serveur_essai/serveur_essai.h"

class DelaiDepasse {
 public:
  // What the stand-in does with a held request once let go: nothing (a server that never answered), or
  // what it would have done (a late answer that still lands).
  enum class Lachee { SansEffet, Traitee };
  // The waits shortened to `facteur`; every request to `chemin` held, when one is given.
  explicit DelaiDepasse(ServeurEssai& serveur, const QString& chemin = {}, double facteur = 0.01,
                        Lachee lachee = Lachee::SansEffet);
  ~DelaiDepasse();
  DelaiDepasse(const DelaiDepasse&) = delete;
  DelaiDepasse& operator=(const DelaiDepasse&) = delete;

  // `fois` held answers (-1: every one until the end).
  ComportementEssai comportement(int fois = -1) const;

 private:
  ServeurEssai& _serveur;
  std::shared_ptr<std::atomic<bool>> _retenue = std::make_shared<std::atomic<bool>>(true);
  double _facteurAvant;
  int _attendueAvant;
  Lachee _lachee;
};
