#pragma once

#include <qcoro/qcorotask.h>
#include <QHash>
#include <QList>
#include <QPointer>
#include <QStringList>
#include <memory>

#include "core/types.h"

class DocumentPdf;
class QWidget;

// "Rapport situation" of the tenants screen: one table of every tenant listed, with the deposit
// balances of the screen's last load and the unpaid months read afresh.
namespace rapportLocataires {
// "#", "Locataire", "Bien", "Loyer", "Garantie", "Mois impayés", "Arriérés", "Statut", "Dev.".
QStringList ligne(int rang, const Row& locataire, double solde, const Rows& loyers);
// Every tenant's row, their rent rows read one tenant after the other.
QCoro::Task<QList<QStringList>> lignes(Rows locataires, QHash<QString, double> soldes);
std::unique_ptr<DocumentPdf> document(const QString& entreprise, const QString& editeLe,
                                      const QList<QStringList>& lignes);
// Writes the report to the temporary folder and, while the screen is shown, offers to show, share
// or save it. Gives the temporary file's path ("" when it could not be written).
QString _showPdfOptions(QWidget* ecran, DocumentPdf& document);
QCoro::Task<> _rapportSituation(QPointer<QWidget> ecran, Rows locataires, QHash<QString, double> soldes);

void lancer(QWidget* ecran, const Rows& locataires, const QHash<QString, double>& soldes);
}  // namespace rapportLocataires
