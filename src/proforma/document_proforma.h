#pragma once

#include <qcoro/qcorotask.h>
#include <QByteArray>
#include <QList>
#include <QString>

#include "impression/format_pdf.h"
#include "proforma/facture_proforma.h"
#include "proforma/totaux_proforma.h"

// Everything the document prints besides the lines, read from the preference store.
struct EnteteProforma {
  QString nomSuccursale, info, adresse, telephone, agent;
  QString numero, client, phoneClient, emailClient;
  QString devise;               // the client's, chosen at validation
  QString deviseFirme;          // what a line without currency counts in
  double taux = 0;              // the firm's, francs per dollar
  bool titreFacture = false;    // proforma_titre_facture "oui"
  bool qteDansProforma = true;  // qte_dans_proforma "oui" or absent
  QString mention;              // empty when none is printed
  static EnteteProforma depuisPreferences();
};

namespace documentProforma {
// The figures the document prints, in the client's currency or per currency.
TotauxProforma totaux(const EnteteProforma& e, const FactureProforma& f);
// The document on the given page, margins of 20 pt, with the date already written. Its amounts are in
// the client's currency when every line converts into it, else totalled per currency.
QByteArray construire(const EnteteProforma& e, const FactureProforma& f, FormatPdf format,
                      const QString& date);
// The two date forms: on paper, and in the shared file.
QString dateImpression();
QString datePartage();
}  // namespace documentProforma
