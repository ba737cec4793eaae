#pragma once

//! l'en-tête d'un document (entreprise, succursale, info, adresse, téléphone, nom de l'utilisateur) lu une
//! fois dans les préférences (`EnteteEntreprise::lire`), chaque document gardant ses textes par défaut,
//! sauf pour la succursale (`nomSuccursale`).

#include <QString>

// The firm's texts that head a printed document or report, as the device's preferences hold them.
struct EnteteEntreprise {
  QString entreprise{};  // entreprise
  QString succursale{};  // nomsuccursale, through preference::nomSuccursale (never empty)
  QString info{};        // info
  QString adresse{};     // adresse
  QString telephone{};   // telephone
  QString nom{};         // nom: who is signed in

  // Each text read once; a key not set gives what `defauts` holds, as each document words it
  // (`lire({.entreprise = ...})`), or nothing.
  static EnteteEntreprise lire(const EnteteEntreprise& defauts);
  static EnteteEntreprise lire();
};
