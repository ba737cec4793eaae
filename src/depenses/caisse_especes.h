#pragma once

#include <qcoro/qcorotask.h>
#include <QString>
#include <functional>
#include <optional>

#include "core/plafonds.h"
#include "core/serveur_client.h"
#include "core/types.h"

class Executor;

// One movement out of the cashier's till: what an expense or a withdrawal paid from it writes, by
// its own iu as reference.
struct MouvementCaisse {
  QString date;
  QString devise;
  QString idSuc;
  QString libelle;
  QString reference;
  QString type;  // "DEPENSE" for an expense
  double montant = 0;
};

// The cashier's own till as a source of funds of expenses and withdrawals. The sector that keeps a
// till (the exchange desk) sets it at start-up from its own folder; until then the till shows no
// balance, refuses nothing and records nothing.
struct CaisseEspeces {
  // The till's balance in that currency, for the signed-in branch.
  std::function<QCoro::Task<double>(QString devise)> solde;
  // The refusal text when the till may not give that amount; empty when it may.
  std::function<QCoro::Task<QString>(QString devise, QString idSuc, double montant)> refus;
  // The movement as it will be written, none when the till records nothing; what it draws on the
  // firm's ceiling of the till, asked before the write; ecrire() on the caller's transaction (a
  // failure throws, so that the expense rolls back with it).
  std::function<std::optional<Row>(const MouvementCaisse& m)> mouvement;
  std::function<QList<plafonds::Demande>(const Row& ligne)> tirages;
  std::function<void(Executor& executor, const Row& ligne)> ecrire;
  // Cancels every movement of the reference.
  std::function<QCoro::Task<>(QString reference)> annuler;
  // The debit and the cancellation online as steps of the expense's own call (their endpoint named);
  // nothing when the till records nothing.
  std::function<std::optional<ChampsFormulaire>(const MouvementCaisse& m)> etapeDebit;
  std::function<std::optional<ChampsFormulaire>(const QString& reference)> etapeAnnulation;

  static void poser(CaisseEspeces caisse);
  static void retirer();
  // Null while no sector has set one.
  static const CaisseEspeces* active();
};
