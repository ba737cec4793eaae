#pragma once

#include <QString>

// The tables the hotel's service files write, named once: a table renamed in one file only would
// leave the others writing the old one.
namespace tablesHotel {
inline const QString kVentes = QStringLiteral("ventes");
inline const QString kReservations = QStringLiteral("hotel_reservations");
inline const QString kChambres = QStringLiteral("hotel_chambres");
inline const QString kSejours = QStringLiteral("hotel_sejours");
inline const QString kConsos = QStringLiteral("hotel_consommations");
inline const QString kFactures = QStringLiteral("hotel_factures");
inline const QString kPaiements = QStringLiteral("hotel_paiements");
inline const QString kLocataires = QStringLiteral("hotel_locataires");
inline const QString kLoyers = QStringLiteral("hotel_loyers");
inline const QString kGaranties = QStringLiteral("hotel_garanties");
inline const QString kDepenses = QStringLiteral("depenses");

// A row names its parent by the parent's key (the local id differs between devices), a row stored before
// the key by the local id. Two branches rather than an OR: each finds its rows through its own index (an
// OR over both walked the firm's whole table for every parent). `parCle` and `parId` are each branch's
// "SELECT … FROM … WHERE …"; `dehors` reads their union, `fin` orders or groups it.
inline QString parCleOuIdLocal(const QString& dehors, const QString& parCle, const QString& parId,
                               const QString& cle, const QString& valeurCle, const QString& id,
                               const QString& valeurId, const QString& fin) {
  return dehors + QStringLiteral(" FROM (") + parCle + QStringLiteral(" AND ") + cle + QLatin1Char(' ') +
         valeurCle + QStringLiteral(" AND ") + cle + QStringLiteral(" <> '' UNION ALL ") + parId +
         QStringLiteral(" AND COALESCE(") + cle + QStringLiteral(", '') = '' AND ") + id + QLatin1Char(' ') +
         valeurId + QStringLiteral(") ") + fin;
}
}  // namespace tablesHotel
