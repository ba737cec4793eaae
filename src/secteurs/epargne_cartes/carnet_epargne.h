#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>
#include <memory>

#include "core/types.h"
#include "impression/rapport_pdf.h"

class BlocPdf;
class DocumentPdf;

// The savings cards' PDFs: the page and blocks every document of the sector shares (passbooks,
// reports, archives) and the passbook of a card, its lines and totals.
namespace carnetEpargne {

// Who prints: read by the members screen when it opens.
struct ContextePdf {
  QString entreprise, adresse, telephone, succursale, user;
  QByteArray logo;
};

// A number, or text that reads as one ("1000,5"), else 0: for figures shown beside the card.
double nombre(const QVariant& v);
QString texte(const Row& r, const char* cle);

struct LigneCarnet {
  int numero = 0;
  Row operation;
  double montant = 0;
  double solde = 0;  // running balance after this operation
};
struct Carnet {
  QList<LigneCarnet> lignes;
  double depots = 0, retraits = 0, frais = 0;
  double solde() const { return depots - retraits - frais; }
};
// Walks the operations in their order: deposits add, withdrawals and fees subtract, the card
// sale only takes its line. An amount that is no number throws ErreurMeruva naming it.
Carnet calculer(const Rows& operations);
// "Total dépôts", "Total retraits", "Frais" and "Solde" in the card's currency.
rapportPdf::Paires totaux(const Carnet& carnet, const QString& devise);

// A4 portrait, 20 points of margin, "MERUVA par Quovane  -  Page n/N" at the foot of every page.
std::unique_ptr<DocumentPdf> document();
std::unique_ptr<BlocPdf> barreTitre(const ContextePdf& c, const QString& titre);
// The report's entries followed by the firm's address, telephone and the time of `maintenant`.
std::unique_ptr<BlocPdf> blocInfos(const ContextePdf& c, rapportPdf::Paires entrees,
                                   const QDateTime& maintenant);
// Two blocks side by side, of equal width, 10 apart, aligned at the top.
std::unique_ptr<BlocPdf> deuxBlocs(std::unique_ptr<BlocPdf> gauche, std::unique_ptr<BlocPdf> droite);

// The passbook of a live card: member and card blocks, one line per operation, the totals.
std::unique_ptr<DocumentPdf> documentCarnet(const ContextePdf& c, const Row& membre, const Row& carte,
                                            const Rows& operations);
QByteArray pdfCarnet(const ContextePdf& c, const Row& membre, const Row& carte, const Rows& operations);
// "carnet_" and the card number; the file layer cleans it.
QString nomCarnet(const Row& carte);
}  // namespace carnetEpargne
