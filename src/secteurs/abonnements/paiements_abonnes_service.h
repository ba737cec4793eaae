#pragma once

#include <qcoro/qcorotask.h>
#include <QList>
#include <QPair>
#include <QString>

#include "core/types.h"

class Executor;
namespace ecritureVente {
class Regles;
template <typename>
struct Prereglage;
}  // namespace ecritureVente

// A subscriber's services and payments: the lines still due, the pending totals per currency, the
// allocation of a payment over the oldest lines first, the payment with its sale rows and its
// deletion. Widget-free; the local writes of one payment, or of one deletion, go in one transaction.
namespace paiementsAbonnes {

// The sale line of a payment, one per currency paid; names the writer's preset.
struct LigneVente;

struct Contexte {
  QString idm;
  QString idSuc;
  QString nom;                            // the user's name
  QString email;                          // the user's e-mail
  QString devise = QStringLiteral("FC");  // the firm's currency, for lines without one
  bool enLigne = false;
  // From the preferences idm, idsuc, nom, email, devise ("FC") and internet_only ("oui": online).
  static Contexte lire();
};

struct Allocation {
  Row p;  // the service line
  double paid = 0;
  bool full = false;
  double newMontant = 0;  // for a part payment: what stays due
};

// Without grouping: whole amounts without decimals (1500), others with two (1500.50).
QString _plain(double montant);
// A currency's lines in paying order and an amount: whole lines settled while the amount covers them
// (in cents), then the last one reached lowered. What exceeds the due stays unallocated.
QList<Allocation> _allocate(const Rows& services, double montant);
// The currency a line is due in.
QString deviseDe(const Row& service, const Contexte& c);

// A new service's currency: the subscriber's, else the firm's when it is one of the four, else USD.
QString deviseParDefaut(const Row& abonne, const Contexte& c);
// Records one service line (locally, then its push; online, add_prestation) and gives its number;
// throws a French failure.
QCoro::Task<QString> ajouterPrestation(Contexte c, Row abonne, QString date, QString devise,
                                       QString observation, double montant);
// Cancels a pending line; a paid one is refused (its payment first). Throws a French failure.
QCoro::Task<> annulerPrestation(Contexte c, Row ligne);

// The subscriber's live lines, newest first; no rows on any failure.
QCoro::Task<Rows> prestations(Contexte c, QString iuClient, bool enAttenteSeules);

// The branch's pending totals per subscriber and currency, in the order met.
struct Total {
  QString iuClient;
  QString devise;
  qint64 centimes = 0;
};
// Throws a French failure: totals that could not be read are never shown as nothing due.
QCoro::Task<QList<Total>> totauxEnAttente(Contexte c);
// "0.00" without any, else "1 500,00 USD • 2 000,00 FC".
QString texteTotal(const QList<Total>& totaux, const QString& iuClient);

// Records a payment of the given lines: per currency (in the order of their first line) its amount
// over its lines, oldest id first, one sale row each with its own invoice number; online the server
// records it. Gives the receipt lines; throws a French failure, nothing written.
QCoro::Task<Rows> payer(Contexte c, Row abonne, Rows services, QList<QPair<QString, double>> sommes,
                        QString modePaiement = QStringLiteral("Cash"));
// Cancels a payment's sale rows and gives the lines it settled or lowered back their due. Refused
// while a later live payment of the same subscriber and currency exists: a line remembers only its
// last payment. Throws a French failure, nothing changed.
QCoro::Task<> supprimer(Contexte c, Row vente);
// The payments' sale rows of the period, newest first, of one subscriber or all; none on failure.
QCoro::Task<Rows> paiements(Contexte c, QString iuClient, QString debut, QString fin);
}  // namespace paiementsAbonnes

// Money received on the subscriber's account, one line per currency, as a hotel's payment; a payment
// never replaces another.
template <>
struct ecritureVente::Prereglage<paiementsAbonnes::LigneVente> {
  static ecritureVente::Regles regles();
};
