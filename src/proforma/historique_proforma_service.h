#pragma once

#include <qcoro/qcorotask.h>
#include <QList>
#include <QString>

#include "proforma/totaux_proforma.h"

class Executor;

// One line of the pro-forma history: a number, its client and one of its dates, with the whole
// pro-forma's amount to pay.
struct EntreeHistoriqueProforma {
  QString facture;
  QString client;
  QString dateOperation;
  // In the pro-forma's currency when its lines convert into it, else per currency; a server entry's
  // total comes without its currency.
  TotauxProforma totaux;
  QString totalTexte() const { return totauxProforma::ttcTexte(totaux); }
};

// The validated pro-formas of a firm and branch, from the local table or the server, and their
// deletion. Failures are thrown as ErreurMeruva with the text the screen shows after its prefix.
namespace historiqueProforma {
// The list by client, number and date; each entry carries its number's total over all its dates.
QList<EntreeHistoriqueProforma> lireLocal(Executor& db, const QString& idm, const QString& idSuc);
QCoro::Task<QList<EntreeHistoriqueProforma>> _loadBons(bool enLigne, QString idm, QString idSuc);
// Entries whose number, client or stored date contains the text, case aside.
QList<EntreeHistoriqueProforma> filtrer(const QList<EntreeHistoriqueProforma>& entrees, const QString& texte);
// Marks the number's lines of that firm and branch deleted and to send; the rows stay.
QCoro::Task<int> supprimerLocal(QString facture, QString idm, QString idSuc);
QCoro::Task<> supprimerEnLigne(QString facture, QString idm, QString idSuc);
}  // namespace historiqueProforma
