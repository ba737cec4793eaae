#pragma once

#include <qcoro/qcorotask.h>
#include <QByteArray>
#include <QDate>
#include <QPointer>
#include <QString>

#include "core/types.h"
#include "depenses/bon_caisse.h"
#include "depenses/entete_rapport.h"

class QWidget;

// The two documents of the cash entries: the entry voucher of one entry and the period's report
// with a total per currency.
namespace entreeCaisseDocuments {
BonCaisse _buildBonEntreeContent(const Row& entree);
// On the printer chosen for documents, always the A4 page; false when the print dialog was
// cancelled; throws on a printing failure.
QCoro::Task<bool> _printBonEntree(Row entree);

using EnteteRapportEntrees = EnteteRapport;
// The live entries of the branch over the days, both included, by currency then day.
Rows lireLocal(QDate debut, QDate fin, const QString& idm, const QString& idSuc);
// The server's "get_rapport"; `montant` read as a number (0 when it is none). Throws on a failure.
QCoro::Task<Rows> lireEnLigne(QDate debut, QDate fin, QString idm, QString idSuc);
// A4 pages, 10-point margins; a bordered table and one total row per currency.
QByteArray pdfRapport(const EnteteRapportEntrees& entete, const Rows& lignes, int* pages = nullptr);

// "Rapport des entrées Trésorerie": the two days, or nothing unless both were chosen.
QCoro::Task<std::optional<std::pair<QDate, QDate>>> choisirPlageDates(QPointer<QWidget> ecran);
// Builds and offers the report; completes once its dialog is done, with the file written (empty
// when there was nothing or it failed, which the screen was told of).
QCoro::Task<QString> _openApprovisionnementReport(QPointer<QWidget> ecran, QDate debut, QDate fin);
}  // namespace entreeCaisseDocuments
