#pragma once

#include <QString>
#include <array>
#include <cstring>
#include <optional>
#include <vector>

#include "core/connexion_sqlite.h"

// A statement's texts repeat from row to row (currency, direction, type, label, day): each column
// hands back the string of one of its last values instead of building it again.
class TextesRecents {
 public:
  explicit TextesRecents(int colonnes = 8) : _colonnes(std::size_t(colonnes)) {}

  QString lire(const ColonnesLues& ligne, int colonne) {
    const std::optional<QByteArrayView> octets = ligne.texte(colonne);
    if (!octets) return ligne.valeur(colonne).toString();
    Colonne& c = _colonnes[std::size_t(colonne)];
    const auto pareil = [&octets](const Recent& r) {
      return r.taille == octets->size() && std::memcmp(r.octets, octets->data(), std::size_t(r.taille)) == 0;
    };
    // The previous row's value first: the day and the label mostly repeat.
    if (pareil(c.recents[c.dernier])) return c.recents[c.dernier].texte;
    for (std::size_t i = 0; i < kPlaces; ++i)
      if (pareil(c.recents[i])) {
        c.dernier = i;
        return c.recents[i].texte;
      }
    QString texte = QString::fromUtf8(*octets);
    if (octets->size() <= kCourt) {
      c.dernier = c.suivant++ % kPlaces;
      Recent& r = c.recents[c.dernier];
      std::memcpy(r.octets, octets->data(), std::size_t(octets->size()));
      r.taille = octets->size();
      r.texte = texte;
    }
    return texte;
  }

 private:
  static constexpr qsizetype kCourt = 40;
  static constexpr std::size_t kPlaces = 8;
  struct Recent {
    char octets[kCourt];
    qsizetype taille = -1;
    QString texte;
  };
  struct Colonne {
    std::array<Recent, kPlaces> recents;
    std::size_t suivant = 0;
    std::size_t dernier = 0;
  };
  std::vector<Colonne> _colonnes;
};
