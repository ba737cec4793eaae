#pragma once

#include <qcoro/qcorotask.h>
#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QVariantList>

#include "core/filtre_periode.h"

// The payments the mobile-money gateway received for the firm's branch, read from the gateway's
// list, and their A4 report. No widgets.
namespace transactionsMobileMoney {
inline const QString kChemin = QStringLiteral("/prelk/mob/transactions_brivexpos.php");
constexpr int kDelaiMs = 20000;

struct Transaction {
  QString id;  // the gateway's TransactionID
  QString date;
  QString client;
  QString telephone;  // as the gateway keeps it: "243" and the national number
  QString reseau;
  double montant = 0;
  QString devise;
  QString reference;
  QString code;  // "0" paid, "1" failed, anything else pending
  QString user;

  // "Payé", "Échoué" or "En attente".
  QString statut() const;
  // The number as people write it here: "0812345678" for "243812345678".
  QString telephoneNational() const;
  // What the search looks in: client, telephone (both forms), network and amount.
  QVariantList valeursRecherche() const;
  // Filled when the list is read, so that a redraw or a keystroke computes nothing per row: the
  // search values flattened (FiltrePeriode::platValeur) and joined by line breaks, which no search
  // typed in a line holds, the day and the amount as shown.
  QString plat;
  QString dateAffichee;  // "dd/MM/yyyy HH:mm", or the date as received when it does not read
  QString montantAffiche;
  // Whether the row passes a search already flattened: `correspond` on the flattened values.
  bool trouve(const QString& recherchePlate) const;
};

struct Chargement {
  QList<Transaction> lignes;
  QString erreur;  // empty when the list came
  bool ok() const { return erreur.isEmpty(); }
};

// Asks for the transactions between the two days, or for all of them when the bounds are empty.
QCoro::Task<Chargement> charger(BornesPeriode bornes);
// Reads the gateway's answer body; the error text when it is no list.
Chargement lire(const QJsonObject& reponse);

struct EntetePdf {
  QString entreprise;
  QString succursale;
  QString periode;  // the filter's summary
  QDateTime moment;
};
// The rows as given, one per line of the table. Throws ErreurMeruva when the PDF cannot be written.
QByteArray pdf(const QList<Transaction>& lignes, const EntetePdf& entete);
}  // namespace transactionsMobileMoney
