#pragma once

#include <qcoro/qcorotask.h>
#include <QList>
#include <QPointer>
#include <QString>
#include <memory>
#include <optional>

#include "core/types.h"

class BlocPdf;
class DocumentPdf;
class QWidget;

// A tenant's receipts (rent and deposit) on a 58 mm roll or an A4 page, and the action dialog that
// the tenant's statements share with them.
namespace recusLocataires {
inline constexpr double kLargeurRouleau = 164.40944881889766;  // 58 mm
inline constexpr double kMargeRouleau = 11.338582677165356;    // 4 mm
inline constexpr double kMargeA4 = 24;

struct LigneRecu {
  QString libelle;
  QString valeur;
  bool gras = false;
};
using LignesRecu = QList<LigneRecu>;

// "1 500,00 USD": the amount and the tenant's currency ("FC" without one).
QString montantTexte(double montant, const Row& locataire);
// `tranche` below 0: no instalment today (a month's cumulative receipt).
LignesRecu lignesLoyer(const Row& locataire, double soldeGarantie, const QString& datePaiement,
                       const QString& periode, const QString& statut, double deduit, double du, double paye,
                       double reste, double tranche = -1);
LignesRecu lignesGarantie(const Row& locataire, double soldeGarantie, const QString& motif,
                          const QString& type, double montant);

// One A4 key/value line: the label at the left edge, the value at the right, size 11.
std::unique_ptr<BlocPdf> _kvRecu(const QString& libelle, const QString& valeur, bool bold = false);
// The A4 header: the firm on the left, the titled box on the right, then the tenant's lines.
std::unique_ptr<BlocPdf> _enteteRecu(const QString& titre, const Row& locataire);
// The receipt laid out for "thermique" (the roll) or any other format (A4).
std::unique_ptr<DocumentPdf> document(const QString& format, const QString& titre, const Row& locataire,
                                      const LignesRecu& lignes);

// "Format du reçu": "thermique", "a4", or nothing when dismissed.
QCoro::Task<std::optional<QString>> choisirFormat(QPointer<QWidget> ecran);
// Writes the PDF to the temporary folder, then, while the screen is shown, offers print, view,
// share, save and close. Gives the temporary file's path ("" when it could not be written).
QString _showRecuOptions(QWidget* ecran, DocumentPdf& document, const QString& base);
// The saved copy's path under "Quovane" in the documents folder; "" when it could not be written.
QString sauvegarder(const QByteArray& pdf, const QString& base);
QCoro::Task<> _recuFormatChoisi(QPointer<QWidget> ecran, QString titre, QString base, Row locataire,
                                LignesRecu lignes);
}  // namespace recusLocataires
