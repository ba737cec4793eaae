#include "recus/receipt_handover.h"

#include "core/preferences_store.h"

void ReceiptHandover::ecrire() const {
  auto& p = PreferencesStore::instance();
  p.ecrireEnLot([&] {
    p.setString(QStringLiteral("facture"), facture);
    p.setString(QStringLiteral("client"), client);
    p.setString(QStringLiteral("tel_client"), telClient);
    p.setString(QStringLiteral("modepai"), modePaiement);
    p.setString(QStringLiteral("iup"), iup);
    p.setString(QStringLiteral("pointFacture"), pointFacture);
    p.setString(QStringLiteral("validitePoints"), validitePoints);
    p.setString(QStringLiteral("soldePointsRestant"), soldePointsRestant);
  });
}

ReceiptHandover ReceiptHandover::lire() {
  const auto& p = PreferencesStore::instance();
  ReceiptHandover h;
  h.facture = p.texte(QStringLiteral("facture"));
  h.client = p.texte(QStringLiteral("client"));
  h.telClient = p.texte(QStringLiteral("tel_client"));
  h.modePaiement = p.texte(QStringLiteral("modepai"));
  h.iup = p.texte(QStringLiteral("iup"));
  h.pointFacture = p.texte(QStringLiteral("pointFacture"));
  h.validitePoints = p.texte(QStringLiteral("validitePoints"));
  h.soldePointsRestant = p.texte(QStringLiteral("soldePointsRestant"));
  return h;
}
