/*
 * Owns the main connection to the local database and passes table operations to it. `init` opens
 * the file, runs the migration on a worker and hands the same outcome to everyone waiting; `close`
 * drops the connection, and `connexion` reopens that file when a table operation comes next. Table
 * operations go through `connexion`, which throws while the database is not ready. `Lot` queues
 * statements and runs them in one `transaction`.
 */
#include "core/database_service.h"

#include <qcoro/qcorofuture.h>
#include <QDebug>
#include <QFileInfo>
#include <QHash>
#include <QMutex>
#include <QPointer>
#include <QThread>
#include <QtConcurrent/QtConcurrentRun>

#include "core/chemins.h"
#include "core/connexion_sqlite.h"
#include "core/erreur.h"
#include "core/migration_service.h"
#include "core/preferences_store.h"
#include "core/registre_sync.h"

namespace {
// `filtrerColonnes` is static and takes its executor from the caller, so it is not tied to one
// thread; the set of columns already reported is therefore locked.
QMutex colonnesMutex;
QSet<QString> _colonnesSignalees;

// Exceptions become text because the future carries a string: empty means success. The connection
// is local to the call and so stays on the thread that runs it.
QString migrerSurLeWorker(const QString& chemin) {
  try {
    ConnexionSqlite worker;
    worker.ouvrir(chemin);
    MigrationService().migrate(worker);
    return {};
  } catch (const std::exception& e) {
    MigrationService::progres().publier(std::nullopt);
    return texteErreur(e);
  } catch (...) {
    MigrationService::progres().publier(std::nullopt);
    return QStringLiteral("erreur inconnue pendant la migration");
  }
}
}  // namespace

DatabaseService::DatabaseService() = default;
// Defined here because destroying the `unique_ptr` needs the full `ConnexionSqlite` type, which
// the header only declares.
DatabaseService::~DatabaseService() = default;

// Lets the `transaction` template in the header reach the connection as an `Executor` without
// knowing its type.
Executor& DatabaseService::executeur() { return connexion(); }

DatabaseService& DatabaseService::instance() {
  // Allocated and not deleted, so it is not torn down among the other static objects at exit.
  static DatabaseService* s = new DatabaseService;
  return *s;
}

QString DatabaseService::cheminFichier() const { return chemins::cheminBase(); }

bool DatabaseService::estPrete() const { return _prete; }

// The main connection opens at once on the calling thread; only the migration goes to the worker.
// Until `init` settles the result, `_connexion` may be set while `_prete` is still false.
void DatabaseService::demarrerOuverture() {
  _ouvertureEnCours = true;
  const QString chemin = cheminFichier();
  try {
    const bool nouvelle = !QFileInfo::exists(chemin);
    if (nouvelle) chemins::creerFichierPrive(chemin);  // the journal files take its rights
    auto c = std::make_unique<ConnexionSqlite>();
    c->ouvrir(chemin);
    surveiller(*c);
    if (nouvelle) qInfo().noquote() << QStringLiteral("📁 Création de la base de données...");
    _connexion = std::move(c);
  } catch (const std::exception& e) {
    // An empty text would read as success in `init`, so an exception without a message gets one.
    _ouverture =
        QtFuture::makeReadyFuture(texteErreur(e).isEmpty() ? QStringLiteral("erreur") : texteErreur(e));
    return;
  }
  _ouverture = QtConcurrent::run(migrerSurLeWorker, chemin);
}

void DatabaseService::surveiller(ConnexionSqlite& c) {
  c.setSurEcritures([this](const QStringList& tables) {
    for (const QString& t : tables) notifier(t);
  });
  QPointer<DatabaseService> self(this);
  c.setSurRemplacement([self](const QString& message) {
    // Told once the failing write has unwound, never from inside it.
    QMetaObject::invokeMethod(
        self, [self, message] { Q_EMIT self->fichierRemplace(message); }, Qt::QueuedConnection);
  });
}

// The first caller starts the opening and later ones share its future. Whoever resumes first
// records the outcome; the others only read it, then throw or return the connection.
QCoro::Task<Executor*> DatabaseService::init() {
  // A replaced file is treated as closed: other connections are told first, then a fresh opening
  // starts below.
  if (_prete && _connexion && _connexion->fichierRemplace()) {
    Q_EMIT fermeture();
    _connexion->fermer();
    _connexion.reset();
    _prete = false;
  }
  if (_prete && _connexion) co_return _connexion.get();
  if (!_ouvertureEnCours) demarrerOuverture();
  // A copy, because a `close` made once the opening has settled resets `_ouverture` while other
  // waiters may still need its result.
  QFuture<QString> ouverture = _ouverture;
  // (GCC 12 mishandles co_await inside a conditional expression.)
  QString erreur;
  // A finished opening is read without suspending the caller.
  if (ouverture.isFinished()) {
    erreur = ouverture.result();
  } else {
    erreur = co_await ouverture;
  }
  // The first waiter to wake settles the opening for everyone.
  if (_ouvertureEnCours) {
    // Cleared before the signal, so that a slot calling `close` is not turned away.
    _ouvertureEnCours = false;
    if (erreur.isEmpty()) {
      _cheminFerme.clear();
      // Columns read before the migration may no longer match the tables.
      viderCacheColonnes();
      _prete = true;
    } else {
      // A runner that failed outside its steps closes the file, so that a retry runs it again.
      if (_connexion) _connexion->fermer();
      _connexion.reset();
      _prete = false;
      qWarning().noquote() << QStringLiteral("❌ Erreur initialisation base de données: ") + erreur;
    }
    Q_EMIT ouvertureTerminee();
  }
  if (!erreur.isEmpty()) throw ErreurMeruva(erreur);
  // The opening can succeed and `close` still run before this waiter resumes; there is then no
  // error text and no connection either.
  if (!_prete || !_connexion) throw ErreurMeruva(QStringLiteral("Base de données fermée"));
  co_return _connexion.get();
}

QCoro::Task<Executor*> DatabaseService::database() { co_return co_await init(); }

void DatabaseService::close() {
  if (_ouvertureEnCours) return;  // an opening settles first
  Q_EMIT fermeture();
  if (_connexion) {
    _connexion->fermer();
    // Noted only when a connection existed, so a second `close` keeps the path left by the first.
    _cheminFerme = cheminFichier();
  }
  _connexion.reset();
  _prete = false;
  _ouverture = {};
}

// A table operation cannot wait for an opening: after close the file opens again here, on this
// thread, with the runner (which then has nothing to do unless the file was replaced).
void DatabaseService::rouvrir() {
  const QString chemin = cheminFichier();
  QString erreur;
  try {
    auto c = std::make_unique<ConnexionSqlite>();
    c->ouvrir(chemin);
    surveiller(*c);
    _connexion = std::move(c);
    // The migration uses a second connection of its own, here on the calling thread, so the
    // operation that caused the reopening waits for it.
    erreur = migrerSurLeWorker(chemin);
  } catch (const std::exception& e) {
    erreur = texteErreur(e);
  }
  if (!erreur.isEmpty()) {
    if (_connexion) _connexion->fermer();
    // `_cheminFerme` is kept on failure, so the next table operation tries the reopening again.
    _connexion.reset();
    qWarning().noquote() << QStringLiteral("❌ Erreur initialisation base de données: ") + erreur;
    throw ErreurMeruva(erreur);
  }
  _cheminFerme.clear();
  viderCacheColonnes();
  _prete = true;
  Q_EMIT ouvertureTerminee();
}

ConnexionSqlite& DatabaseService::connexion() {
  // Only the file that was closed: another data folder (a test's) is a first opening, through init.
  if (!_connexion && !_ouvertureEnCours && !_cheminFerme.isEmpty() && _cheminFerme == cheminFichier())
    rouvrir();
  // Both are tested because the connection already exists while the migration is running.
  if (!_prete || !_connexion) throw ErreurMeruva(QStringLiteral("Base de données non initialisée"));
  // Once the file is gone, reads too would show what is no longer there.
  if (_connexion->fichierRemplace()) _connexion->verifierFichier();
  return *_connexion;
}

void DatabaseService::setNotifieurEcriture(std::function<void(const QString&)> f) {
  _notifieur = std::move(f);
}

void DatabaseService::notifier(const QString& table) {
  if (_notifieur) _notifieur(table);
}

Rows DatabaseService::query(const QString& table, const Requete& r) { return connexion().query(table, r); }

qint64 DatabaseService::insert(const QString& table, const Row& values, Conflit conflit) {
  // Taken first, so that any reopening is over before the columns are read.
  auto& c = connexion();
  return c.insert(table, filtrerColonnes(c, table, values), conflit);
}

int DatabaseService::update(const QString& table, const Row& values, const QString& where,
                            const QVariantList& whereArgs) {
  auto& c = connexion();
  Row v = values;
  // A changed row is marked "no" in its table's state column, unless the caller sets that column
  // itself. Without the `contains` test, a caller writing another state would see it overwritten.
  if (const auto col = registreSync::etatColDe(table); col && !v.contains(*col))
    v.insert(*col, QStringLiteral("no"));
  return c.update(table, filtrerColonnes(c, table, v), where, whereArgs);
}

int DatabaseService::supprimerLignes(const QString& table, const QString& where,
                                     const QVariantList& whereArgs) {
  return connexion().supprimerLignes(table, where, whereArgs);
}

Rows DatabaseService::rawQuery(const QString& sql, const QVariantList& args) {
  return connexion().rawQuery(sql, args);
}

LignesBrutes DatabaseService::rawQueryListes(const QString& sql, const QVariantList& args) {
  return connexion().rawQueryListes(sql, args);
}

void DatabaseService::parcourir(const QString& sql, const QVariantList& args,
                                const std::function<void(const ColonnesLues&)>& ligne) {
  connexion().parcourir(sql, args, ligne);
}

int DatabaseService::rawUpdate(const QString& sql, const QVariantList& args) {
  // The SQL runs as written: the column filter and the state mark of `update` do not apply.
  return connexion().rawUpdate(sql, args);
}

void DatabaseService::execute(const QString& sql, const QVariantList& args) {
  connexion().execute(sql, args);
}

void DatabaseService::commencer() { connexion().commencer(); }
void DatabaseService::valider() { connexion().valider(); }
void DatabaseService::annuler() {
  // Does not go through `connexion`, which can throw: `transaction` calls this while handling an
  // exception that must reach its caller unchanged.
  if (_connexion) _connexion->annuler();
}

Lot DatabaseService::batch() {
  // Opens the file or throws now, before any statement is queued.
  connexion();
  return Lot(*this);
}

// Removes the values whose column the table lacks, so that one unknown name does not fail the
// whole write. With columns a and b, {a, b, c} is written as {a, b}.
Row DatabaseService::filtrerColonnes(Executor& executor, const QString& table, const Row& values) {
  auto cols = colonnesDe(executor, table);
  // With no column list to compare against, the values pass unfiltered.
  if (!cols) return values;
  bool manque = false;
  for (auto it = values.cbegin(); it != values.cend() && !manque; ++it) manque = !cols->contains(it.key());
  if (!manque) return values;
  // The known list may predate an added column, so it is read again once before anything is
  // dropped.
  oublierColonnes(table);
  if (auto relues = colonnesDe(executor, table)) cols = relues;
  Row copie = values;
  // Walks the original while removing from the copy, which keeps the iterator valid.
  for (auto it = values.cbegin(); it != values.cend(); ++it) {
    if (cols->contains(it.key())) continue;
    copie.remove(it.key());
    const QString cle = table + QLatin1Char('.') + it.key();
    bool signaler = false;
    {
      // The lock covers only the set; the warning is written after it is released, once per table
      // and column.
      QMutexLocker v(&colonnesMutex);
      if (!_colonnesSignalees.contains(cle)) {
        _colonnesSignalees.insert(cle);
        signaler = true;
      }
    }
    if (signaler)
      qWarning().noquote() << QStringLiteral("⚠️ [DB] colonne inconnue ignorée : ") + cle +
                                  QStringLiteral(" (schéma local en retard)");
  }
  return copie;
}

void Lot::insert(const QString& table, const Row& values, Conflit conflit) {
  // Captures copies, so the caller's values may go before `commit`. Queued statements call the
  // executor directly and skip the filter and state mark of `DatabaseService::insert` and
  // `update`.
  _operations.append([table, values, conflit](Executor& e) { return e.insert(table, values, conflit); });
}
void Lot::update(const QString& table, const Row& values, const QString& where,
                 const QVariantList& whereArgs) {
  _operations.append([=](Executor& e) { return qint64(e.update(table, values, where, whereArgs)); });
}
void Lot::supprimerLignes(const QString& table, const QString& where, const QVariantList& whereArgs) {
  _operations.append([=](Executor& e) { return qint64(e.supprimerLignes(table, where, whereArgs)); });
}
void Lot::rawInsert(const QString& sql, const QVariantList& args) {
  _operations.append([=](Executor& e) { return e.rawInsert(sql, args); });
}
void Lot::rawUpdate(const QString& sql, const QVariantList& args) {
  _operations.append([=](Executor& e) { return qint64(e.rawUpdate(sql, args)); });
}
void Lot::execute(const QString& sql, const QVariantList& args) {
  _operations.append([=](Executor& e) {
    e.execute(sql, args);
    // Holds the statement's place, so that results line up with the order of queueing.
    return qint64(0);
  });
}
QList<qint64> Lot::commit() {
  // Emptied before running: a second `commit` repeats nothing, even after a failure.
  auto ops = std::move(_operations);
  _operations.clear();
  // If the second of three statements throws, the first is rolled back and the third does not run.
  return _db.transaction([&ops](Executor& e) {
    QList<qint64> r;
    r.reserve(ops.size());
    for (auto& op : ops) r.append(op(e));
    return r;
  });
}
