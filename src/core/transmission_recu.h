#pragma once

//! ce qu'un écran qui encaisse laisse au reçu qu'il ouvre (`TransmissionRecu::ecrire`, toutes les clés à la
//! fois ; `ecrirePoints` pour les points comptés après la vente, `retenirTable` pour la table et le serveur
//! du restaurant) : aucun autre code n'écrit ces clés.

#include <QString>
#include <optional>

// What a paying screen leaves in the preference store for the receipt it opens next. Every key is
// written each time, so a receipt never shows an earlier sale's patient, table or points.
struct TransmissionRecu {
  QString facture;
  QString client;
  QString telClient;
  QString modepai;
  QString iup;
  QString ann;
  QString serveur;
  QString tab;
  QString frequence = QStringLiteral("non");
  QString datedebut;
  QString heuredebut;
  QString expirationdate;
  QString expirationheure;
  QString pointFacture;
  QString soldePointsRestant;
  QString validitePoints;

  static TransmissionRecu lire();
  // Writes every key in one save.
  void ecrire() const;
  // The loyalty figures, counted once the sale's keys are written: only the given keys change.
  static void ecrirePoints(const std::optional<QString>& pointFacture,
                           const std::optional<QString>& validitePoints,
                           const std::optional<QString>& soldePointsRestant);
  // The waiter, and the table when given, that a restaurant screen hands to the checkout it opens.
  static void retenirTable(const QString& serveur, const std::optional<QString>& tab);
};
