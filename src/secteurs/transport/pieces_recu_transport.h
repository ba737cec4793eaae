#pragma once

#include <QColor>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QVariantMap>

class DocumentPdf;
class TableauPdf;
struct EtatCadreImpression;

// The parts the rental receipt and the passenger ticket print alike.
namespace piecesRecuTransport {
// The text of a receipt's QR code: its fields, then the moment to the second, joined by "|".
QString contenuQr(QStringList champs, const QDateTime& moment);
// The A4 head: the firm's column at the left, the title in `couleur` over the QR code at the right, a
// rule; under it the date and operator at the left, the client and telephone of `recu` at the right.
void teteA4(DocumentPdf& doc, const EtatCadreImpression& e, const QString& titre, const QString& qr,
            const QColor& couleur, const QDateTime& moment, const QVariantMap& recu);
// A table of two columns whose head is its first line.
TableauPdf& tableau(DocumentPdf& doc, const QString& a, const QString& b, double poidsA, double poidsB,
                    const QColor& bordure);
// The boxed amount, then the cashier's and the client's signatures.
void totalEtSignaturesA4(DocumentPdf& doc, const QString& titre, const QString& montant,
                         const QString& devise, const QColor& couleur, const QColor& couleurMontant,
                         const QString& operateur, const QString& client);
// The end of the roll: the boxed amount, the QR code, the mention and the credits.
void finRouleau(DocumentPdf& doc, const EtatCadreImpression& e, const QString& titre, const QString& montant,
                const QString& devise, const QString& qr);
}  // namespace piecesRecuTransport
