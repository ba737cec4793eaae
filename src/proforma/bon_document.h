#pragma once

#include <qcoro/qcorotask.h>
#include <QByteArray>
#include <QList>
#include <QString>

#include "impression/format_pdf.h"
#include "proforma/bon_commandes.h"

// What the purchase-order document prints besides its lines, read from the preference store.
struct EnteteBon {
  QString entreprise, nomSuccursale, info, adresse, telephone, agent;
  QString fournisseur, numero;
  // The document screen takes the number and supplier the validation handed over; a duplicate
  // gives its own.
  static EnteteBon depuisPreferences();
};

namespace documentBon {
// "yyyy-MM-dd HH:mm:ss", as printed after "Date : ".
QString dateImpression();
// The document on the given page, margins of 10 pt.
QByteArray construire(const EnteteBon& e, const QList<LigneDocumentBon>& lignes, FormatPdf format,
                      const QString& date);
// Reads the firm's keys and the order's lines, then lays the document out; throws on failure.
QCoro::Task<QByteArray> document(QString numero, QString fournisseur, FormatPdf format);
}  // namespace documentBon
