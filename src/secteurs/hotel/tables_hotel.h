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
inline const QString kMouvements = QStringLiteral("entre_sorties");
inline const QString kDepenses = QStringLiteral("depenses");
}  // namespace tablesHotel
