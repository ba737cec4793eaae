#pragma once

#include <qcoro/qcorotask.h>
#include <QPointer>
#include <QString>
#include <QVariantList>
#include <memory>

#include "core/types.h"

class DocumentPdf;
class HotelLocataireDetailScreen;

// Read-only views of a tenant's ledger as the file last loaded it: a month's instalments, the rent
// history between two months and the tenant's situation, the last two as A4 PDFs.
namespace relevesLocataire {
// The month's instalments in the order they were taken; none when the list cannot be read.
QVariantList tranches(const Row& mois);
// Date, mode, "dont garantie <amount>" and note, those present, joined by " · ".
QString sousTitreTranche(const QVariant& tranche);
// The months of the rows between the two bounds, bounds included and swapped when reversed,
// oldest first; rows without a month are never kept.
Rows moisEntre(const Rows& loyers, const QString& de, const QString& a);

std::unique_ptr<DocumentPdf> documentHistorique(const Row& locataire, const Rows& loyers, QString de,
                                                QString a);
std::unique_ptr<DocumentPdf> documentSituation(const Row& locataire, const Rows& loyers,
                                               const Rows& garanties, double solde,
                                               const QString& equivalent);

QCoro::Task<> _detailTranches(QPointer<HotelLocataireDetailScreen> ecran, Row mois);
QCoro::Task<> _historiqueLoyersDates(QPointer<HotelLocataireDetailScreen> ecran);
QCoro::Task<> _situationClientPdf(QPointer<HotelLocataireDetailScreen> ecran);

void lancerDetailTranches(HotelLocataireDetailScreen* ecran, const Row& mois);
void lancerHistorique(HotelLocataireDetailScreen* ecran);
void lancerSituation(HotelLocataireDetailScreen* ecran);
}  // namespace relevesLocataire
