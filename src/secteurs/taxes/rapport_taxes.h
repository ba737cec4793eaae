#pragma once

#include <qcoro/qcorotask.h>
#include <QByteArray>
#include <QString>

#include "core/types.h"

class ConnexionSqlite;

// A collections report: the period's days as typed, the collector filter (empty: everybody), the
// totals per currency and every payment. No widgets.
struct RapportTaxes {
  QString du, au, filtre;
  Rows totaux;   // devise, nb, total
  Rows details;  // payment rows with the services register's name
};

namespace rapportTaxes {
// The firm's live payments of the period, every branch, whose user or name holds the filter.
void lireLocal(ConnexionSqlite& c, const QString& idm, RapportTaxes& r);
// "rapport_user" (120 s); an answer that is not HTTP 200 throws "HTTP " and its code.
QCoro::Task<RapportTaxes> lireEnLigne(QString idm, QString du, QString au, QString filtre);
// The report's A4 pages; the logo's bytes when there is one.
QByteArray pdf(const RapportTaxes& r, const QByteArray& logo);
// Reads (locally) and lays the report out on a worker, so that a long period never holds the
// interface.
QCoro::Task<QByteArray> produire(bool enLigne, QString idm, QString du, QString au, QString filtre,
                                 QByteArray logo);
// The documents' "img/logo.png", ".jpg" or ".jpeg", the first that exists; empty when none.
QString cheminLogo();
}  // namespace rapportTaxes
