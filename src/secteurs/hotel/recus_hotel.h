#pragma once

#include <qcoro/qcorotask.h>
#include <QDateTime>
#include <QPointer>
#include <QString>
#include <QVariantMap>

#include "core/types.h"

class QWidget;

// The hotel's printouts, all shown by the subscription services' receipt screen, which the hotel
// opens by name ("ImprimerPrestationAbonne") on the screen's navigator.
namespace recusHotel {
inline const QString kEcranRecu = QStringLiteral("ImprimerPrestationAbonne");

// The receipt screen's arguments: one line dated now for `montant` in `devise`, the reference as the
// line's and the document's number.
QVariantMap arguments(const Row& payeur, double montant, const QString& devise, const QString& reference,
                      const QString& titre, const QString& modePaiement, const QString& note);
void ouvrir(QWidget* ecran, const QVariantMap& arguments);
// The payer's box of every hotel receipt, headed "INFORMATIONS CLIENT".
Row lignePayeur(const QString& nom, const QString& iu, const QString& categorie, const QString& telephone);

// A payment receipt (check-in, check-out, an extension's notice); records nothing.
void _recuPaiement(QWidget* ecran, const QString& chambreNumero, const QString& nom, const QString& telephone,
                   const QString& devise, const QString& note, double montant, const QString& reference,
                   const QString& modePaiement = QStringLiteral("Cash"),
                   const QString& titre = QStringLiteral("REÇU DE PAIEMENT"));
// The stay voucher: the estimate of the stay from its entry to its planned exit (one day when it has
// none), less its deposit.
QCoro::Task<> _bonSejour(QPointer<QWidget> ecran, Row sejour);
// The deposit receipt of a reservation, dated when it opens.
void _ouvrirRecuAcompte(QWidget* ecran, const QString& chambreNumero, const QString& nom,
                        const QString& telephone, const QString& devise, const QString& note, double montant,
                        const QString& reference, const QString& modePaiement = QStringLiteral("Cash"));
// The estimate printed on a deposit receipt: the planned period, the estimated stay, the deposit and
// what remains to pay, in the stay's currency; a deposit received in another one is said converted.
QCoro::Task<QString> noteEstimation(QDateTime debut, QDateTime fin, QString mode, double prixUnitaire,
                                    double acompte, QString devise, QString deviseRecue = {});
}  // namespace recusHotel
