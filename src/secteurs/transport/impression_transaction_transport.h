#pragma once

#include <QVariantMap>

#include "recus/cadre_impression.h"

// The passenger ticket of a sale on the trip: its summary, one A4 print as it opens, reprints on
// the roll or A4, and the ticket shared as text.
class ImpressionTransactionTransport : public CadreImpression {
  Q_OBJECT
 public:
  explicit ImpressionTransactionTransport(QVariantMap ticket, QWidget* parent = nullptr);
  const QVariantMap& ticket() const { return _ticket; }

  QByteArray _createPdfA4(const QDateTime& moment) const;
  QByteArray _createPdfThermique(const QDateTime& moment) const;

 protected:
  QByteArray pdfA4(const QDateTime& moment) const override { return _createPdfA4(moment); }
  QByteArray pdfThermique(const QDateTime& moment) const override { return _createPdfThermique(moment); }
  QString textePartage(const QDateTime& moment) const override;

 private:
  QVariantMap _ticket;
};
