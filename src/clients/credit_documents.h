#pragma once

#include <qcoro/qcorotask.h>
#include <QByteArray>
#include <QSizeF>
#include <QString>
#include <QVariant>
#include <functional>
#include <optional>

#include "core/types.h"
#include "impression/format_pdf.h"

// The credit documents: the debt receipt on a roll, and one credit invoice on a roll or on A4.

// 58 mm in points: the roll when no receipt width is known.
inline constexpr double kRouleauDefautCredit = 58 * 72 / 25.4;

struct FactureCreditDoc {
  QString entreprise, succursale, agent;
  QString edition;  // "dd/MM/yyyy HH:mm"
  QString facture, client;
  Rows articles;
  std::optional<Row> ligne;   // the unpaid invoice summary; none once settled
  std::optional<Row> soldee;  // the settled invoice's summary, where the credit service gives it
  QVariantList paiements;     // with montant_pivot and annule
  double totalEncaisse = 0;
  double horsFacture = 0;
  QString pivot = QStringLiteral("FC");

  // total, paid, rest: the summary's, or once settled what was collected, twice, and 0.
  void totaux(double& total, double& paye, double& reste) const;
  // What was paid beyond the invoice's total once lines were taken back: owed to the client.
  double aRendre() const;
  QString deviseFacture() const;
};

struct RecuDetteDoc {
  QString entreprise, succursale, agent;
  QString date;  // "dd/MM/yyyy HH:mm"
  QString client;
  double montant = 0;
  QString devise, mode;
  Rows lignes;  // the rows as they stand after the payment
};

// Each gives the PDF bytes (and the first page's size when asked). Throws ErreurMeruva when the PDF
// cannot be written.
QByteArray pdfFactureCredit(const FactureCreditDoc& doc, bool thermique, QSizeF* taille = nullptr);
QByteArray pdfRecuDette(const RecuDetteDoc& doc, QSizeF* taille = nullptr);
// A page builder that gives bytes already made (printing takes a builder).
std::function<QCoro::Task<QByteArray>(FormatPdf)> constructeurPdfCredit(QByteArray pdf);
// The roll width of both thermal documents, in points.
double largeurRouleauCredit();
