#pragma once

#include <QString>

// What a finalisation hands to the receipt screen through the preference store. Every key is
// written each time, so a receipt never shows the previous sale's patient or points.
struct ReceiptHandover {
  QString facture;
  QString client;
  QString telClient;
  QString modePaiement;
  QString iup;
  QString pointFacture = QStringLiteral("0");
  QString validitePoints;
  QString soldePointsRestant = QStringLiteral("0");

  // One save for all the keys.
  void ecrire() const;
  static ReceiptHandover lire();
};
