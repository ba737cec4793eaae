#pragma once

#include <qcoro/qcorotask.h>
#include <QByteArray>
#include <QList>
#include <QString>

#include "impression/format_pdf.h"
#include "proforma/facture_proforma.h"

// What the duplicate prints besides its lines: the firm from the preference store, the number
// and client of the chosen history entry (not the last validated pro-forma's).
struct EnteteDuplicataProforma {
  QString nomSuccursale, info, adresse, telephone, agent;
  QString numero, client;
  bool qteDansProforma = true;  // qte_dans_proforma "oui" or absent
  QString deviseDefaut;         // devise
  bool convertirEnFc = false;   // convertir_enfc "oui"
  double taux = 0;              // francs per dollar; not above 1 counts as 2300
  static EnteteDuplicataProforma depuisPreferences(const QString& numero, const QString& client);
};

namespace duplicataProforma {
// The duplicate on the given page with 10 pt margins, totals per currency.
QByteArray construire(const EnteteDuplicataProforma& e, const FactureProforma& f, FormatPdf format,
                      const QString& date);
// "yyyy-MM-dd HH:mm:ss" of the current moment.
QString dateImpression();
}  // namespace duplicataProforma
