#pragma once

#include <QDateTime>
#include <QList>
#include <QString>
#include <memory>

#include "core/types.h"
#include "impression/rapport_pdf.h"
#include "secteurs/epargne_cartes/carnet_epargne.h"

class DocumentPdf;

// The savings-card reports over a period: their figures, computed from the rows read in the order
// read (currencies in the order first met), and their A4 documents.
namespace rapportsEpargne {

// One total per currency, in the order met.
QList<QPair<QString, double>> totauxParDevise(const Rows& operations);

struct Situation {
  QString devise;
  double depots = 0, retraits = 0, frais = 0;
  double solde() const { return depots - retraits - frais; }
};
// Every currency met, a card sale only bringing its currency in.
QList<Situation> situation(const Rows& operations);

struct Profit {
  QString devise;
  double entrees = 0, sorties = 0;
  double benefice() const { return entrees - sorties; }
};
// Entries are fees and card sales; outgoings the expense sums (`devise`, `total`).
QList<Profit> profit(const Rows& operations, const Rows& depenses);

// The agent report's statistics lines: per currency its codes' sums, savings, card value and
// stakes, then the cards sold over every currency.
rapportPdf::Paires statistiquesAgent(const Rows& operations);

// The period as the reports show it.
QString periode(const QString& du, const QString& au);

std::unique_ptr<DocumentPdf> documentOperations(const carnetEpargne::ContextePdf& c, const QString& titre,
                                                const QString& du, const QString& au, const Rows& operations,
                                                const QDateTime& maintenant);
std::unique_ptr<DocumentPdf> documentSituation(const carnetEpargne::ContextePdf& c, const QString& du,
                                               const QString& au, const Rows& operations,
                                               const QDateTime& maintenant);
std::unique_ptr<DocumentPdf> documentProfit(const carnetEpargne::ContextePdf& c, const QString& du,
                                            const QString& au, const Rows& operations, const Rows& depenses,
                                            const QDateTime& maintenant);
std::unique_ptr<DocumentPdf> documentAgent(const carnetEpargne::ContextePdf& c, const QString& agent,
                                           const QString& du, const QString& au, const Rows& operations,
                                           const QDateTime& maintenant);
}  // namespace rapportsEpargne
