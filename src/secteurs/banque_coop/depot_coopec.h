#pragma once

#include <QDateTime>
#include <QString>
#include <optional>

#include "core/lecteur_nombre.h"
#include "core/types.h"

class Executor;

// The cash deposit of the co-operative bank: one operation and its debit and credit journal lines,
// written together under one transaction id.
namespace depotCoopec {
// The deposit's amount as typed: above zero, or the message shown under the field.
lecteurNombre::MontantSaisi lireMontant(const QString& texte);
// ssmmHHddMMyy, "E", the user, "D", the member, then a merge key's four random characters:
// 090514151226E12D345K7QZ. The clock part alone is unique per device only: one user signed in on two
// devices, saving for one member in one second, would name both deposits' ledger lines alike.
QString idTransaction(const QDateTime& moment, const QString& idUtilisateur, const QString& tmp);

struct Issue {
  enum class Etat { Enregistre, CompteIntrouvable, Erreur };
  Etat etat = Etat::Erreur;
  QString idtrans;
  Row solde;        // the account row read back from solde_epargne
  QString message;  // the error's text
};

// Reads the preferences, looks the account up and writes the three rows in one transaction. An id
// already on the device is drawn again, so a send or a deletion by id never takes another deposit along.
Issue enregistrer(const Row& membre, const Row& compte, double montant, const QDateTime& moment);
}  // namespace depotCoopec
