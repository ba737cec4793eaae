#pragma once

#include <qcoro/qcorotask.h>

#include <QDate>
#include <QList>
#include <QMap>
#include <QString>

#include "core/types.h"

class Executor;

// One invoice of the invoice history: a number within a branch, with its total per currency.
struct EntreeFacture {
  QString facture;
  QString idSuc;  // empty when the server gave none
  QString client;
  QString dateOperation;
  QMap<QString, double> totaux;
  double maxid = 0;
};

// The invoice history without its widgets: the period's paid invoices grouped per number and
// branch, their search, and the redating of one invoice.
namespace historiqueFactures {
inline constexpr int kDelaiMs = 20000;

// Source rows (facture, id_suc, client, date_operation, devise, total, maxid), one per number,
// branch and stored currency, newest first; an empty branch means all.
Rows sourceLocale(Executor& db, const QString& deviseDefaut, const QString& idm, const QString& idSuc,
                  QDate debut, QDate fin);
// The same from api_factures.php; throws ErreurMeruva with the server's message.
QCoro::Task<Rows> sourceEnLigne(QString idm, QString idSuc, QDate debut, QDate fin);
QList<EntreeFacture> grouper(const Rows& source, const QString& deviseDefaut);
QList<EntreeFacture> filtrer(const QList<EntreeFacture>& entrees, const QString& recherche);

// "Aujourd'hui", "Sélectionner période", one date or "start - end".
QString textePeriode(const QDate& debut, const QDate& fin);
// The stored date as "yyyy-MM-dd" when it reads as a date, else as stored.
QDate lireDate(const QString& texte);

// Moves the invoice's paid and credit lines and its payment lines (that branch only; all branches
// when empty) to the new day in one transaction, then notifies ventes and journaliers.
void redaterLocal(const QString& idm, const QString& facture, const QString& idSuc, QDate nouvelle);
// Throws ErreurMeruva with the server's message.
QCoro::Task<> redaterEnLigne(QString idm, QString facture, QDate nouvelle);
}  // namespace historiqueFactures
