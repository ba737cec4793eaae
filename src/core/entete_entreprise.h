#pragma once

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
