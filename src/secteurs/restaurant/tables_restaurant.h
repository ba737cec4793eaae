#pragma once

#include <qcoro/qcorotask.h>
#include <QDateTime>
#include <QString>
#include <memory>
#include <optional>

#include "core/types.h"

class Executor;

// What a table or waiter action has to say; the desk shows it in its message bar, or as a toast.
struct MessageRestaurant {
  QString texte;
  bool toast = false;
  bool reussi = false;  // the action went through (the caller reloads the tables)
  bool vide() const { return texte.isEmpty(); }
};

// The desk's waiters list on an online-only device, kept a while so that opening tables in a row
// does not post each time.
struct CacheServeurs {
  std::optional<Rows> liste;
  QDateTime rempli;
};

// The restaurant's tables (tbl) and waiters (serveurs): reads and writes, locally or through the
// desk's endpoint on an online-only device, and the hand-started imports. No widgets.
namespace tablesRestaurant {
inline constexpr int kCacheServeursS = 120;
inline constexpr int kDelaiImportMs = 20000;
extern const QString kConnexionImpossible;

bool enLigne();

// The branch's live tables; nothing when the lists should stay as they are.
QCoro::Task<std::optional<Rows>> chargerTables();
// The branch's live waiters; online, a list fetched less than 120 s ago is served again.
QCoro::Task<Rows> chargerServeurs(std::shared_ptr<CacheServeurs> cache);

// A table identifier: the local second "yyyyMMddHHmmss" and a random tail, one no table of the firm on
// this device holds.
QString nouvelIu(Executor& db, const QString& idm, const QDateTime& quand);
// Adds a table. Locally a name a live table of the branch has is refused; the caller reloads the
// tables and, locally, pushes them whatever the outcome.
QCoro::Task<MessageRestaurant> ajouterTable(QString nom);
QCoro::Task<MessageRestaurant> renommerTable(QString id, QString nom);
QCoro::Task<MessageRestaurant> supprimerTable(QString id);
QCoro::Task<MessageRestaurant> affecterServeur(QString idTable, QString serveur);

// Open lines of a table on this device: a table holding some cannot be deleted whatever they sum to.
int lignesOuvertes(Executor& db, const QString& idm, const QString& idSuc, const QString& iu);

// The hand-started imports of a local device; each merges in one transaction.
QCoro::Task<MessageRestaurant> recevoirTables();
QCoro::Task<MessageRestaurant> recevoirServeurs();
// A waiter's row as this device makes it, live and to send. Its key comes from the firm, the branch and
// the name, so that one waiter made on two devices before either received the other is one row for the
// server; a name whose key a renamed waiter still holds here gets a key of its own.
Row ligneServeur(Executor& db, const QString& nom, const QString& idm, const QString& idSuc);

// The tables whose name or waiter holds `texte`, whatever the case; all of them when it is empty.
// The tables in the order they were made (their id), whatever order the server answers in: a
// tile never moves between two openings.
void ordonner(Rows& tables);
Rows filtrer(const Rows& tables, const QString& texte);
}  // namespace tablesRestaurant
