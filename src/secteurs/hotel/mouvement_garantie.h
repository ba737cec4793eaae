#pragma once

#include <qcoro/qcorotask.h>
#include <QPointer>

class HotelLocataireDetailScreen;

// "Garantie" on a tenant's file: a deposit paid in, a deduction from the deposit held, or a
// restitution paid back, with its receipt.
namespace mouvementGarantie {
QCoro::Task<> _mouvementGarantie(QPointer<HotelLocataireDetailScreen> ecran);
void lancer(HotelLocataireDetailScreen* ecran);
}  // namespace mouvementGarantie
