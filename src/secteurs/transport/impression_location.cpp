/*
 * Supplies a print frame with the rental's content: the constructor hands over the summary rows,
 * and each override passes the stored map with the frame's current state to `recuLocation`.
 */
#include "secteurs/transport/impression_location.h"

#include "secteurs/transport/recu_location.h"

ImpressionLocation::ImpressionLocation(QVariantMap recu, QWidget* parent)
    : CadreImpression(QStringLiteral("ImpressionLocation"), QStringLiteral("Reçu de location"),
                      QStringLiteral("Reçu_Location_"), parent),
      _recu(std::move(recu)) {
  // The parameter has been moved from by now, so the rows must be read from `_recu`.
  construire(recuLocation::rangees(_recu));
}

QByteArray ImpressionLocation::pdfA4(const QDateTime& moment) const {
  return recuLocation::_createPdfA4(_recu, etat(), moment);
}

QByteArray ImpressionLocation::pdfThermique(const QDateTime& moment) const {
  return recuLocation::_createPdfThermique(_recu, etat(), moment);
}

QString ImpressionLocation::textePartage(const QDateTime& moment) const {
  return recuLocation::messagePartage(_recu, etat(), moment);
}
