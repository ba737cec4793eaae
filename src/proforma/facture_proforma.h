#pragma once

#include <qcoro/qcorotask.h>
#include <QList>
#include <QString>

// One line of a printed pro-forma, with the currency it was priced in.
struct LigneDocumentProforma {
  QString nature;
  QString produit;
  double qte = 0;
  double pv = 0;
  double total = 0;
  double remise = 0;
  double tva = 0;
  QString devise;  // the line's own, empty when it has none
};

// A pro-forma as its documents read it, the first print and the duplicate alike: its lines and the
// two sums stored per line.
struct FactureProforma {
  QList<LigneDocumentProforma> lignes;
  double totalRemise = 0;
  double totalTva = 0;
};

namespace factureProforma {
// The number's lines of the firm and branch whatever their status, locally or from the server;
// throws on failure.
QCoro::Task<FactureProforma> _loadProformaFacture(QString numero, QString idm, QString idSuc, bool enLigne);
}  // namespace factureProforma
