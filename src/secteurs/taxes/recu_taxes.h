#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>
#include <utility>

#include "core/types.h"
#include "impression/format_pdf.h"

// The firm's header of a tax receipt, each text empty when its preference is absent.
struct EnteteRecuTaxes {
  QString entreprise, succursale, adresse, telephone, mention, meruva;
  QByteArray logo;
  // The six preferences and the logo of the documents' "img" folder.
  static EnteteRecuTaxes lire();
};

// The proof of one tax payment: its A4 page, its ticket, its card lines and its shared text. The
// QR codes hold the operation's iu alone. No widgets.
namespace recuTaxes {
// nom_user, else user.
QString agent(const Row& op);
// devise, "FC" when empty.
QString devise(const Row& op);
// "#,##0.00" in fr_FR, a blank, the currency.
QString montantFormate(const Row& op);
// The operation's own day and time as "dd/MM/yyyy HH:mm"; the print time (in `format`) only when
// the operation carries neither.
QString dateImprimee(const Row& op, const QDateTime& impression, const QString& format);

FormatPdf formatA4();
// The receipt roll's printable width (58 mm when none is known), 80 mm pages, 4 pt margins.
FormatPdf formatTicket();

QByteArray pdfA4(const Row& op, const EnteteRecuTaxes& e, const QDateTime& impression);
QByteArray pdfThermique(const Row& op, const EnteteRecuTaxes& e, const QDateTime& impression);
// The screen's card: label and value pairs, an empty label for a rule.
QList<std::pair<QString, QString>> lignesCarte(const Row& op);
QString messagePartage(const Row& op);
}  // namespace recuTaxes
