#pragma once

#include <QVariantMap>

#include "recus/cadre_impression.h"

// The receipt of a payment on a rental contract: its summary, one A4 print as it opens, reprints on
// the roll or A4, and the receipt shared as text.
class ImpressionLocation : public CadreImpression {
  Q_OBJECT
 public:
  explicit ImpressionLocation(QVariantMap recu, QWidget* parent = nullptr);
  const QVariantMap& recu() const { return _recu; }

 protected:
  QByteArray pdfA4(const QDateTime& moment) const override;
  QByteArray pdfThermique(const QDateTime& moment) const override;
  QString textePartage(const QDateTime& moment) const override;

 private:
  QVariantMap _recu;
};
