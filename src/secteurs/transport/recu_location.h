#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QVariantMap>
#include <utility>

struct EtatCadreImpression;

// The rental receipt's documents, rows and shared text, from a payment's receipt data and the
// frame's firm data. Reads nothing.
namespace recuLocation {
QString devise(const QVariantMap& recu);
// The currency, a blank and the amount in "#,##0.00": "USD 150,00".
QString montant(const QVariantMap& recu, const char* cle);
// contract|client|total paid|rest|dd/MM/yyyy HH:mm:ss, the amounts as printed without currency.
QString contenuQr(const QVariantMap& recu, const QDateTime& moment);
QList<std::pair<QString, QString>> rangees(const QVariantMap& recu);
QByteArray _createPdfA4(const QVariantMap& recu, const EtatCadreImpression& etat, const QDateTime& moment);
QByteArray _createPdfThermique(const QVariantMap& recu, const EtatCadreImpression& etat,
                               const QDateTime& moment);
QString messagePartage(const QVariantMap& recu, const EtatCadreImpression& etat, const QDateTime& moment);
}  // namespace recuLocation
