#pragma once

#include <qcoro/qcorotask.h>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <optional>

#include "core/serveur_client.h"

class Executor;

// The six erasures of the wipe screen, without widgets: who may run them, what must be sent first,
// the server's purge request and what each one erases on the device.
enum class ActionPurge { Stock, Produits, Entrees, Clients, Ventes, Tout };

struct DefinitionPurge {
  ActionPurge action;
  QString bouton;
  QString titre;
  QString texte;
  QString endpoint;
  QString succes;
  QString prefixeErreur;
  QStringList nonEnvoyes;  // tables whose rows left to send forbid the erasure
};

class PurgeDonnees {
 public:
  static const QList<DefinitionPurge>& definitions();
  static const DefinitionPurge& definition(ActionPurge action);
  // The 33 tables the whole-firm erasure empties, in order.
  static const QStringList& tablesToutes();

  // An "Admin" row of the device's users whose password is this one.
  static bool adminValide(Executor& db, const QString& motDePasse);
  // Rows left to send ("no") per table, in the tables' order; a count that cannot be read is 0.
  static QList<QPair<QString, int>> nonEnvoyes(Executor& db, const QString& idm, const QStringList& tables);
  // The refusal's text; empty when nothing is left to send.
  static QString texteNonEnvoyes(const QList<QPair<QString, int>>& comptes);
  // The firm's purge key: the protected preference "cle_purge", else MERUVA_CLE_PURGE; never logged
  // or shown. Empty when not configured.
  static QString clePurge();
  // The server's purge of that kind, with no time limit.
  static QCoro::Task<ReponseServeur> poster(ActionPurge action, QString idm);

  // The device's erasure after the server's; throws on a failed statement (earlier ones stay done).
  // The erasures that touch stock re-anchor it: a failure there is given back, not thrown.
  static std::optional<QString> effetLocal(Executor& db, ActionPurge action, const QString& idm,
                                           const QString& idsuc);
  // The same on a worker thread with its own connection: the interface runs on while a large device
  // is emptied.
  static QCoro::Task<std::optional<QString>> effetLocalHorsFil(ActionPurge action, QString idm,
                                                               QString idsuc);
  static void _deleteLocalData(Executor& db, const QString& idm);
  // Rows deleted per statement where a table is emptied row by row (20 000; tests lower it).
  static void setLotSuppression(int lignes);
  // Re-anchors the stock journal of the device's branch and of every branch of the firm's
  // products; the error's text when one failed (the branches done stay done).
  static std::optional<QString> _rebaselineStockLocal(Executor& db, const QString& idm, const QString& idsuc);
};
