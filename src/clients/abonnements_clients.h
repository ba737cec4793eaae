#pragma once

#include <qcoro/qcorotask.h>
#include <QDate>
#include <QDateTime>
#include <QString>

#include "core/types.h"

class DatabaseService;
class Executor;
namespace ecritureVente {
class Regles;
template <typename>
struct Prereglage;
}  // namespace ecritureVente

// Formula subscriptions of customers, without widgets: the due-date arithmetic, the payment written
// as one sale line, and the screen's own upload of the branch's pending sale lines.
namespace abonnementsClients {

// The end of n periods from `base`; month and year steps let the calendar carry an overflowing
// day into the next month (31 January + 1 month is 3 March).
QDate calculateDateFin(const QDate& base, int n, const QString& frequence);
// The typed count; anything that is not a whole number pays one period.
int repetitions(const QString& texte);

// Formulas of the branch, newest first.
Rows formules(Executor& db, const QString& idm, const QString& idSuc);

struct Souscription {
  QString iuClient, formule, iuFormule, montant, devise, frequence, datePremier, nombreFois;
};
void souscrire(DatabaseService& db, const Souscription& s);

struct Paiement {
  QString client, tel, iuClient, description, iuFormule, frequence, dateDebutActuelle, devise;
  double prix = 0;
  QString datePaiement;  // "yyyy-MM-dd" as chosen
  QString nombre;        // as typed
};
struct PreferencesPaiement {
  QString nom, idm, idsuc, email, id;
  bool dateStricte = false;
  static PreferencesPaiement lire();
};
struct ResultatPaiement {
  QString facture, iu, nouvelleEcheance;
  int n = 1;
};
// The sale line and the new due date in one transaction: a failure leaves neither. Throws
// ErreurMeruva (a base date that is no date in strict mode, a database error).
ResultatPaiement payer(DatabaseService& db, const Paiement& p, const PreferencesPaiement& prefs,
                       const QDateTime& quand);

// Sends the branch's sale lines still to send; marks those the server took, credit lines excepted.
// Never fails.
QCoro::Task<> syncVentesBackground(QString idm, QString idSuc);

}  // namespace abonnementsClients

// The subscription's one paid line: a service of no stock, keyed apart from its invoice, served by
// no one.
template <>
struct ecritureVente::Prereglage<abonnementsClients::Paiement> {
  static ecritureVente::Regles regles();
};
