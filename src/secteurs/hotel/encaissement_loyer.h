#pragma once

#include <qcoro/qcorotask.h>
#include <QPointer>
#include <QString>

#include "core/types.h"

class HotelLocataireDetailScreen;
class QLabel;
class QWidget;

// Rent collection on a tenant's file: one instalment of one month at a time, with its receipt; and
// the regularisation that marks whole months paid before the tenant was followed here.
namespace encaissementLoyer {
// A copy of the loaded month of that period; empty when none.
Row _loyerDe(const Rows& loyers, const QString& periode);
// A recap line: the label on the left, the value on the right; `fort` sets it bold in the brand blue.
QWidget* _ligneRecap(const QString& libelle, QLabel** valeur, const char* nom, QWidget* parent,
                     bool fort = false);
// The receipt's status word: the answer's when it gives one, else worked out from what is due and
// paid, in cents.
QString libelleStatut(const QString& statutReponse, double du, double paye);
// A month counts as settled when its row pays at least its due (the rent when it has none), above 0.
bool estPaye(const Row& mois, double loyer);

// "Loyer": the sheet, the instalment, the reload, the rent receipt.
QCoro::Task<> _encaisserLoyer(QPointer<HotelLocataireDetailScreen> ecran);
// "Régulariser (cocher les mois payés)".
QCoro::Task<> _regulariserMois(QPointer<HotelLocataireDetailScreen> ecran);

void lancerEncaissement(HotelLocataireDetailScreen* ecran);
void lancerRegularisation(HotelLocataireDetailScreen* ecran);
}  // namespace encaissementLoyer
