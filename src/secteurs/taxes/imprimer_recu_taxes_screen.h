#pragma once

#include "core/types.h"
#include "recus/cadre_impression.h"
#include "secteurs/taxes/recu_taxes.h"

// The proof of one tax payment: its card, an A4 print as it opens, reprints on the roll or A4 and
// the receipt shared as text. It prints only what it is given and the firm's preferences.
class ImprimerRecuTaxesScreen : public CadreImpression {
  Q_OBJECT
 public:
  explicit ImprimerRecuTaxesScreen(Row operation, QWidget* parent = nullptr);
  const Row& operation() const { return _op; }
  const EnteteRecuTaxes& entete() const { return _entete; }
  // Page argument "operation".
  static QWidget* depuisArguments(const QVariantMap& args);

 protected:
  QByteArray pdfA4(const QDateTime& moment) const override;
  QByteArray pdfThermique(const QDateTime& moment) const override;
  QString textePartage(const QDateTime& moment) const override;
  FormatPdf formatImpression(bool rouleau) const override;

 private:
  Row _op;
  EnteteRecuTaxes _entete;
};
