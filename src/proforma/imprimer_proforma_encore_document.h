#pragma once

#include <qcoro/qcorotask.h>
#include <QByteArray>
#include <QList>
#include <QString>

#include "impression/format_pdf.h"

// One line of a reprinted pro-forma, with the currency it was priced in.
struct LigneDuplicataProforma {
  QString produit;
  double qte = 0;
  double pv = 0;
  double total = 0;
  double remise = 0;
  double tva = 0;
  QString devise;  // empty when the line has none
  QString nature;
};

struct FactureDuplicataProforma {
  QList<LigneDuplicataProforma> lignes;
  double totalRemise = 0;
  double totalTva = 0;
};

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
// The number's lines of the firm and branch whatever their status, locally or from the server;
// throws on failure.
QCoro::Task<FactureDuplicataProforma> _loadProformaFacture(QString numero, QString idm, QString idSuc,
                                                           bool enLigne);
// The duplicate on the given page with 10 pt margins, totals per currency.
QByteArray construire(const EnteteDuplicataProforma& e, const FactureDuplicataProforma& f, FormatPdf format,
                      const QString& date);
// "yyyy-MM-dd HH:mm:ss" of the current moment.
QString dateImpression();
}  // namespace duplicataProforma
