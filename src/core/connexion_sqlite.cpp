#include "core/connexion_sqlite.h"

#include <charconv>
#include <cmath>

#ifdef MERUVA_VERIFIER_PROPRIETAIRES
// The check of once-only rows reads each written row's values before SQLite stores them.
#define SQLITE_ENABLE_PREUPDATE_HOOK 1
#endif
#include <sqlite3.h>

#include <QCoreApplication>
#include <QDebug>
#include <QFile>
#include <QJsonObject>
#include <QJsonValue>
#include <QRandomGenerator>
#include <QStringEncoder>
#include <QThread>
#include <QtEndian>
#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <numeric>
#include <optional>
#include <thread>
#include <vector>

#include "core/chemins.h"
#include "core/cle_ligne.h"
#include "core/ecrivain_json.h"
#include "core/erreur.h"
#include "core/montants.h"
#include "core/proprietaires.h"
#include "core/une_fois.h"

#ifdef Q_OS_UNIX
#include <sys/stat.h>
#endif

namespace {
constexpr int kTailleCacheRequetes = 256;
constexpr qint64 kDelaiVerrouNs = 10'000'000'000LL;
constexpr int kPagesPointDeControle = 1000;  // SQLite's own threshold

// The process's writers take turns at SQLite's one write lock. The interface's come first: while the
// UI thread waits for the lock, no connection of another thread starts a write transaction, and each
// write that ends wakes the waiting ones at once instead of at SQLite's next coarse retry (a
// burst of the local network's writes otherwise held the cashier's sale for seconds, then refused it).
struct PassageEcrituresSqlite {
  std::mutex mutex;
  std::condition_variable finEcriture;
  int interfaceAttend = 0;
  qint64 derniereAttenteNs = 0;  // when the UI thread last waited for the lock
};

PassageEcrituresSqlite& passageEcrituresSqlite() {
  static PassageEcrituresSqlite p;
  return p;
}

// Every connection of the process with a file, by path: a swap of the file is seen once for all.
struct RegistreConnexionsSqlite {
  std::mutex mutex;
  QHash<QString, QList<ConnexionSqlite*>> parChemin;
};

RegistreConnexionsSqlite& registreConnexionsSqlite() {
  static RegistreConnexionsSqlite r;
  return r;
}

struct ObservationLectures {
  std::atomic<bool> active{false};
  std::mutex mutex;
  std::function<void(const QStringList&)> f;
};

ObservationLectures& observationLectures() {
  static ObservationLectures o;
  return o;
}

qint64 maintenantNsSqlite() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}
}  // namespace

namespace connexionSqlite {
namespace {
// A statement prepared on a schema that another connection changed since (the migration, on its own
// thread) is normally prepared again by SQLite; one whose triggers reach a virtual table (the invoice
// search behind the sale lines) fails instead, its own table reported missing. Once the schema is read
// again it prepares.
int preparerSurSchemaAJour(sqlite3* db, const QByteArray& utf8, sqlite3_stmt** st) {
  if (sqlite3_prepare_v2(db, utf8.constData(), int(utf8.size()), st, nullptr) == SQLITE_OK) return SQLITE_OK;
  sqlite3_exec(db, "SELECT 1 FROM sqlite_master LIMIT 1", nullptr, nullptr, nullptr);
  return sqlite3_prepare_v2(db, utf8.constData(), int(utf8.size()), st, nullptr);
}

// MERUVA_RELEVE_PROPRIETAIRES names a file: each refusal is written there instead, so that one run of
// the suite lists every writer still outside its owner's scope.
bool releverRefus(const QString& refus, const QString& sql) {
  static const QString fichier = qEnvironmentVariable("MERUVA_RELEVE_PROPRIETAIRES");
  if (fichier.isEmpty()) return false;
  static std::mutex verrou;
  const std::lock_guard garde(verrou);
  QFile f(fichier);
  if (f.open(QIODevice::Append | QIODevice::Text))
    f.write((refus + QLatin1Char('\t') + QString(sql).simplified() + QLatin1Char('\t') +
             QCoreApplication::applicationName() + QLatin1Char('\n'))
                .toUtf8());
  return true;
}

// SQLite's lower() folds ASCII only: "É" would never meet a search for "é".
void minusculeUnicode(sqlite3_context* ctx, int, sqlite3_value** argv) {
  if (sqlite3_value_type(argv[0]) == SQLITE_NULL) {
    sqlite3_result_null(ctx);
    return;
  }
  const auto* texte = reinterpret_cast<const char*>(sqlite3_value_text(argv[0]));
  const int n = sqlite3_value_bytes(argv[0]);
  // Searches run it on every row of a period: plain ASCII, the usual case, is folded in place.
  int i = 0;
  while (i < n && static_cast<unsigned char>(texte[i]) < 0x80) ++i;
  if (i == n) {
    QByteArray bas(texte, n);
    for (char& c : bas)
      if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
    sqlite3_result_text(ctx, bas.constData(), n, SQLITE_TRANSIENT);
    return;
  }
  const QByteArray bas = QString::fromUtf8(texte, n).toLower().toUtf8();
  sqlite3_result_text(ctx, bas.constData(), int(bas.size()), SQLITE_TRANSIENT);
}

// Money compared in SQL the way the code compares it: centimes(a) <= centimes(b). NULL is 0.
void centimes(sqlite3_context* ctx, int, sqlite3_value** argv) {
  sqlite3_result_int64(ctx, montants::centimes(sqlite3_value_double(argv[0])));
}
}  // namespace
}  // namespace connexionSqlite

namespace {
QVariant lireColonne(sqlite3_stmt* st, int i) {
  switch (sqlite3_column_type(st, i)) {
    case SQLITE_INTEGER:
      return QVariant(qint64(sqlite3_column_int64(st, i)));
    case SQLITE_FLOAT:
      return QVariant(sqlite3_column_double(st, i));
    case SQLITE_TEXT:
      return QVariant(QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, i)),
                                        sqlite3_column_bytes(st, i)));
    case SQLITE_BLOB:
      return QVariant(
          QByteArray(static_cast<const char*>(sqlite3_column_blob(st, i)), sqlite3_column_bytes(st, i)));
    default:
      return QVariant();
  }
}

// A result's short texts repeat from row to row ("inconnu", "0", a firm id...): a repeated one
// shares the previous row's string instead of allocating its own, which keeps a read of
// thousands of rows small.
class LecteurColonnes {
 public:
  explicit LecteurColonnes(int n) : _precedents(std::size_t(n)) {}
  QVariant lire(sqlite3_stmt* st, int i) {
    if (sqlite3_column_type(st, i) != SQLITE_TEXT) return lireColonne(st, i);
    const char* texte = reinterpret_cast<const char*>(sqlite3_column_text(st, i));
    const int n = sqlite3_column_bytes(st, i);
    Precedent& p = _precedents[std::size_t(i)];
    if (n == p.taille && std::memcmp(texte, p.octets, std::size_t(n)) == 0) return p.valeur;
    QVariant v(QString::fromUtf8(texte, n));
    if (n <= kCourt) {
      std::memcpy(p.octets, texte, std::size_t(n));
      p.taille = n;
      p.valeur = v;
    } else {
      p.taille = -1;
    }
    return v;
  }

 private:
  static constexpr int kCourt = 32;
  struct Precedent {
    char octets[kCourt];
    int taille = -1;
    QVariant valeur;
  };
  std::vector<Precedent> _precedents;
};

// Column positions by name, for rows built in key order (each insert then lands at the end); equal
// names keep their order, so the last one wins as with plain inserts.
std::vector<int> ordreParNom(const QStringList& noms) {
  std::vector<int> ordre(std::size_t(noms.size()));
  std::iota(ordre.begin(), ordre.end(), 0);
  std::stable_sort(ordre.begin(), ordre.end(), [&](int a, int b) { return noms.at(a) < noms.at(b); });
  return ordre;
}

int lierValeur(sqlite3_stmt* st, int position, const QVariant& v) {
  if (v.isNull() || !v.isValid()) return sqlite3_bind_null(st, position);
  switch (v.typeId()) {
    case QMetaType::Bool:
      return sqlite3_bind_int(st, position, v.toBool() ? 1 : 0);
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Long:
    case QMetaType::Short:
      return sqlite3_bind_int64(st, position, v.toLongLong());
    case QMetaType::Double:
    case QMetaType::Float:
      return sqlite3_bind_double(st, position, v.toDouble());
    case QMetaType::QByteArray: {
      const QByteArray b = v.toByteArray();
      return sqlite3_bind_blob64(st, position, b.constData(), sqlite3_uint64(b.size()), SQLITE_TRANSIENT);
    }
    default: {
      const QByteArray t = v.toString().toUtf8();
      return sqlite3_bind_text64(st, position, t.constData(), sqlite3_uint64(t.size()), SQLITE_TRANSIENT,
                                 SQLITE_UTF8);
    }
  }
}

// SQLite's own words stay in the log; the user reads the translation when there is one.
ErreurMeruva erreurSqlite(sqlite3* db, const QString& contexte, const QString& chemin,
                          const QString& message = {}) {
  if (!db) return ErreurMeruva(QStringLiteral("Base de données fermée"));
  const QString msg = message.isEmpty() ? QString::fromUtf8(sqlite3_errmsg(db)) : message;
  const QString detail = contexte.isEmpty() ? msg : msg + QStringLiteral(" — ") + contexte;
  const QString texte = texteErreurSqlite(sqlite3_extended_errcode(db), chemin);
  if (texte.isEmpty()) return ErreurMeruva(detail);
  qWarning().noquote() << QStringLiteral("⚠️ [DB] ") + detail;
  return ErreurMeruva(texte);
}

// The application id in the header of the open database's file as it lies on disk; nothing when
// it holds no SQLite header. Read through SQLite's own descriptor: opening the file a second time
// and closing it would drop every lock this process holds on it (POSIX locks belong to the
// process), and another program could then checkpoint or delete the journal under it.
std::optional<quint32> identiteEnTeteFichier(sqlite3* db) {
  sqlite3_file* f = nullptr;
  if (sqlite3_file_control(db, "main", SQLITE_FCNTL_FILE_POINTER, &f) != SQLITE_OK || !f || !f->pMethods)
    return std::nullopt;
  char e[100];
  if (f->pMethods->xRead(f, e, int(sizeof e), 0) != SQLITE_OK) return std::nullopt;
  if (QByteArrayView(e, 16) != QByteArrayView("SQLite format 3\0", 16)) return std::nullopt;
  return qFromBigEndian<quint32>(e + 68);
}

QString texteFichierRemplace(const QString& chemin) {
  return QStringLiteral(
             "La base de données %1 a été remplacée ou déplacée pendant que l'application l'utilisait : "
             "plus rien n'y est enregistré. Remettez le bon fichier en place, puis réessayez.")
      .arg(chemin);
}

class InsertionSqlite final : public InsertionEnBloc {
 public:
  InsertionSqlite(ConnexionSqlite* connexion, sqlite3* db, sqlite3_stmt* st, QString sql, int colonnes)
      : _connexion(connexion), _db(db), _st(st), _sql(std::move(sql)), _colonnes(colonnes) {}
  ~InsertionSqlite() override { sqlite3_finalize(_st); }

  qint64 ajouter(const QVariantList& valeurs) override {
    if (valeurs.size() != _colonnes)
      throw ErreurMeruva(QStringLiteral("Nombre d'arguments SQL incorrect : %1 attendu(s), %2 reçu(s)")
                             .arg(_colonnes)
                             .arg(valeurs.size()));
    sqlite3_reset(_st);
    if (sqlite3_get_autocommit(_db)) _connexion->verifierFichier();
    // Room for every text of the row first, so that the bound pointers stay valid until the step.
    qsizetype place = 0;
    for (const QVariant& v : valeurs)
      if (v.typeId() == QMetaType::QString)
        place += _utf8.requiredSpace(static_cast<const QString*>(v.constData())->size());
    if (_tampon.size() < place) _tampon.resize(place);
    char* o = _tampon.data();
    for (int i = 0; i < _colonnes; ++i) {
      const QVariant& v = valeurs.at(i);
      int rc;
      if (v.typeId() == QMetaType::QString) {
        char* fin = versUtf8(o, *static_cast<const QString*>(v.constData()));
        rc = sqlite3_bind_text(_st, i + 1, o, int(fin - o), SQLITE_STATIC);
        o = fin;
      } else {
        rc = lierValeur(_st, i + 1, v);
      }
      if (rc != SQLITE_OK) throw erreurSqlite(_db, QString(), _connexion->chemin());
    }
    const int rc = sqlite3_step(_st);
    if (rc != SQLITE_DONE) {
      const ErreurMeruva e = erreurSqlite(_db, _sql, _connexion->chemin());
      sqlite3_reset(_st);
      _connexion->leverSiHorsDecision(_sql);
      throw e;
    }
    _connexion->leverSiHorsDecision(_sql);
    _connexion->publierEcritures();
    return sqlite3_last_insert_rowid(_db);
  }

 private:
  // Most values are plain ASCII: copied byte for byte, the encoder takes over at the first other
  // character.
  char* versUtf8(char* o, const QString& texte) {
    const char16_t* p = QStringView(texte).utf16();
    const qsizetype n = texte.size();
    qsizetype i = 0;
    for (; i < n && p[i] < 0x80; ++i) o[i] = char(p[i]);
    if (i == n) return o + n;
    return _utf8.appendToBuffer(o + i, QStringView(p + i, n - i));
  }

  ConnexionSqlite* _connexion;
  sqlite3* _db;
  sqlite3_stmt* _st;
  QString _sql;
  int _colonnes;
  QByteArray _tampon;
  QStringEncoder _utf8{QStringConverter::Utf8, QStringConverter::Flag::Stateless};
};
}  // namespace

// A checkpoint that copied the whole journal leaves its restart to the next write, whoever makes it:
// SQLite then writes the journal's new header and syncs it under the write lock (the cashier's sale
// paid 240 ms for it on a busy disk). The thread that made the checkpoint makes that write at once,
// page 1 written back as it is. It never waits for the lock: whoever holds it began either before
// the checkpoint ended (the journal then goes on) or after it (and restarts it, as before).
int ConnexionSqlite::pointDeControle() {
  int journal = 0, copiees = 0;
  const int rc = sqlite3_wal_checkpoint_v2(_db, "main", SQLITE_CHECKPOINT_PASSIVE, &journal, &copiees);
  if (rc != SQLITE_OK || journal <= 0 || copiees < journal) return rc;
  // Called from the commit hook too: the transaction just committed keeps its notice of tables.
  const std::vector<std::string> ecrites = _tablesEcrites;
  sqlite3_busy_handler(_db, nullptr, nullptr);
  if (sqlite3_exec(_db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) == SQLITE_OK) {
    sqlite3_stmt* st = nullptr;
    QByteArray ecrire;
    if (sqlite3_prepare_v2(_db, "PRAGMA application_id", -1, &st, nullptr) == SQLITE_OK &&
        sqlite3_step(st) == SQLITE_ROW)
      ecrire = "PRAGMA application_id = " + QByteArray::number(sqlite3_column_int64(st, 0));
    sqlite3_finalize(st);
    if (ecrire.isEmpty() || sqlite3_exec(_db, ecrire.constData(), nullptr, nullptr, nullptr) != SQLITE_OK ||
        sqlite3_exec(_db, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK)
      sqlite3_exec(_db, "ROLLBACK", nullptr, nullptr, nullptr);
  }
  sqlite3_busy_handler(_db, &ConnexionSqlite::attendreVerrou, this);
  _tablesEcrites = ecrites;
  return rc;
}

// SQLite checkpoints in the commit that leaves the journal at its threshold, whichever connection
// made it: the cashier's sale then paid for the disk syncs of the terminals' writes (tens of ms each
// on a busy disk). The interface's commits hand the checkpoint to this thread, which makes it through
// a connection of its own; requests that come while one is pending make one checkpoint.
struct ConnexionSqlite::PointDeControle {
  explicit PointDeControle(QString c) : chemin(std::move(c)) {}
  ~PointDeControle() { arreter(); }
  PointDeControle(const PointDeControle&) = delete;
  PointDeControle& operator=(const PointDeControle&) = delete;

  void demander() {
    {
      const std::lock_guard verrou(mutex);
      demande = true;
      if (!fil.joinable()) fil = std::thread([this] { tourner(); });
    }
    reveil.notify_one();
  }

  // After the checkpoint under way; a pending one is left to the next commit.
  void arreter() {
    {
      const std::lock_guard verrou(mutex);
      fin = true;
    }
    reveil.notify_one();
    if (fil.joinable()) fil.join();
    const std::lock_guard verrou(mutex);
    fin = demande = false;
  }

  void tourner() {
    std::optional<ConnexionSqlite> c;
    QString dernierEchec;
    for (;;) {
      {
        std::unique_lock verrou(mutex);
        reveil.wait(verrou, [this] { return demande || fin; });
        if (fin) break;
        demande = false;
      }
      QString echec;
      try {
        if (!c || !c->estOuverte()) {
          c.reset();
          c.emplace();
          c->ouvrir(chemin);
        }
        // Another file under the path gets nothing of the old one's journal.
        c->verifierFichier();
        // Passive: never waits for the interface's writes, nor holds them up.
        const int rc = c->pointDeControle();
        if (rc != SQLITE_OK && rc != SQLITE_BUSY) echec = QString::fromUtf8(sqlite3_errmsg(c->_db));
      } catch (const std::exception& e) {
        echec = QString::fromUtf8(e.what());
        c.reset();
      }
      if (!echec.isEmpty() && echec != dernierEchec)
        qWarning().noquote() << QStringLiteral("⚠️ [DB] point de contrôle du journal non fait : ") +
                                    echec;
      dernierEchec = echec;
    }
  }

  const QString chemin;
  std::mutex mutex;
  std::condition_variable reveil;
  bool demande = false, fin = false;
  std::thread fil;
};

ConnexionSqlite::ConnexionSqlite() = default;
ConnexionSqlite::~ConnexionSqlite() { fermer(); }

int ConnexionSqlite::apresCommitWal(void* soi, sqlite3* db, const char* base, int pages) {
  if (pages < kPagesPointDeControle) return SQLITE_OK;
  auto* c = static_cast<ConnexionSqlite*>(soi);
  // Another thread's writer (the local network's, a worker) checkpoints in its own commit, as SQLite
  // would, and restarts the journal there too.
  if (!c->_interface && std::strcmp(base, "main") == 0) {
    c->pointDeControle();
    return SQLITE_OK;
  }
  if (std::strcmp(base, "main") == 0) {
    try {
      if (!c->_pointDeControle) {
        // Stopped with the application, before the static destructors: none works past them.
        static const bool inscrit = (qAddPostRoutine(&ConnexionSqlite::arreterPointsDeControle), true);
        Q_UNUSED(inscrit);
        c->_pointDeControle = std::make_unique<PointDeControle>(c->_chemin);
      }
      c->_pointDeControle->demander();
      return SQLITE_OK;
    } catch (const std::exception&) {
    }
  }
  // No thread to be had: here, as SQLite would.
  sqlite3_wal_checkpoint(db, base);
  return SQLITE_OK;
}

void ConnexionSqlite::arreterPointDeControle() {
  // Only the UI thread's connections have one: the others never write the pointer, which
  // arreterPointsDeControle reads.
  if (_pointDeControle) _pointDeControle.reset();
}

void ConnexionSqlite::arreterPointsDeControle() {
  // Called on the UI thread, the one that makes and ends them.
  std::vector<PointDeControle*> points;
  {
    RegistreConnexionsSqlite& r = registreConnexionsSqlite();
    std::lock_guard verrou(r.mutex);
    for (const QList<ConnexionSqlite*>& l : std::as_const(r.parChemin))
      for (ConnexionSqlite* c : l)
        if (c->_pointDeControle) points.push_back(c->_pointDeControle.get());
  }
  for (PointDeControle* p : points) p->arreter();
}

QString texteErreurSqlite(int code, const QString& chemin) {
  switch (code & 0xff) {
    case SQLITE_FULL:
      return QStringLiteral(
          "Espace disque insuffisant : l'opération n'a pas été enregistrée. Libérez de la place sur le "
          "disque, puis réessayez.");
    case SQLITE_READONLY:
    case SQLITE_PERM:
      return QStringLiteral(
                 "La base de données %1 est en lecture seule : les modifications ne pourraient pas être "
                 "enregistrées. Vérifiez les droits sur le fichier et son dossier.")
          .arg(chemin);
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
      return QStringLiteral(
          "La base de données est occupée par une autre opération : l'opération n'a pas été "
          "enregistrée. Réessayez dans un instant.");
    case SQLITE_IOERR:
      return QStringLiteral(
                 "Erreur de lecture ou d'écriture du disque sur la base de données %1 : l'opération n'a "
                 "pas été enregistrée. Vérifiez le disque, puis réessayez.")
          .arg(chemin);
    case SQLITE_CANTOPEN:
      return QStringLiteral(
                 "La base de données %1 ne peut pas être ouverte : vérifiez que son dossier existe et que "
                 "vous "
                 "avez le droit d'y écrire.")
          .arg(chemin);
    case SQLITE_NOTADB:
    case SQLITE_CORRUPT:
      return QStringLiteral(
                 "Le fichier %1 n'est pas une base de données lisible : il est endommagé ou d'un autre type.")
          .arg(chemin);
    default:
      return {};
  }
}

void ConnexionSqlite::ouvrir(const QString& chemin) {
  // SQLite's memory statistics take one process-wide lock on every allocation: the UI thread's one-row
  // reads then queued behind a worker's large read. Set once, before SQLite starts (too late otherwise,
  // and harmless).
  static const int sansStatistiques = sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0);
  Q_UNUSED(sansStatistiques);
  fermer();
  remplacementAvantOuverture(chemin);
  sqlite3* db = nullptr;
  const int rc = sqlite3_open_v2(chemin.toUtf8().constData(), &db,
                                 SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
  if (rc != SQLITE_OK) {
    const QString msg = db ? QString::fromUtf8(sqlite3_errmsg(db)) : QStringLiteral("mémoire");
    if (db) sqlite3_close(db);
    const QString texte = texteErreurSqlite(rc, chemin);
    throw ErreurMeruva(
        texte.isEmpty() ? QStringLiteral("Impossible d'ouvrir la base %1 : %2").arg(chemin, msg) : texte);
  }
  // SQLite falls back to reading only when the file cannot be written: every write would then fail
  // later, one by one, while the start-up reported success.
  if (sqlite3_db_readonly(db, "main") == 1) {
    sqlite3_close(db);
    throw ErreurMeruva(
        QStringLiteral("La base de données %1 est en lecture seule : les modifications ne pourraient pas "
                       "être enregistrées. Vérifiez les droits sur le fichier et son dossier.")
            .arg(chemin));
  }
  _db = db;
  _chemin = chemin;
  if (_surEcritures) setSurEcritures(std::move(_surEcritures));
  _interface =
      QCoreApplication::instance() && QThread::currentThread() == QCoreApplication::instance()->thread();
  sqlite3_busy_handler(_db, &ConnexionSqlite::attendreVerrou, this);
#ifdef MERUVA_VERIFIER_PROPRIETAIRES
  // The device's base alone: the account server's stand-in and a tool's own files keep their writes.
  _verifier = chemin == chemins::cheminBase();
#endif
  if (_verifier) {
    sqlite3_set_authorizer(_db, &ConnexionSqlite::autoriser, this);
#ifdef MERUVA_VERIFIER_PROPRIETAIRES
    sqlite3_preupdate_hook(_db, &ConnexionSqlite::avantEcriture, this);
    sqlite3_commit_hook(_db, &ConnexionSqlite::avantValidation, this);
#endif
  }
  sqlite3_create_function_v2(_db, "minuscule_unicode", 1, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr,
                             &connexionSqlite::minusculeUnicode, nullptr, nullptr, nullptr);
  sqlite3_create_function_v2(_db, "centimes", 1, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr,
                             &connexionSqlite::centimes, nullptr, nullptr, nullptr);
  try {
    execute(QStringLiteral("PRAGMA foreign_keys = ON"));
    rawQuery(QStringLiteral("PRAGMA journal_mode = WAL"));
    rawQuery(QStringLiteral("PRAGMA synchronous = NORMAL"));
    if (const char* f = sqlite3_db_filename(_db, "main"); f && *f)
      sqlite3_wal_hook(_db, &ConnexionSqlite::apresCommitWal, this);
    // The shop's reports walk large journals through their indexes: with SQLite's 2 MB default
    // cache each row visited costs a read from the file.
    rawQuery(QStringLiteral("PRAGMA cache_size = -65536"));
    noterFichier();
  } catch (...) {
    const QString texte = texteErreurSqlite(sqlite3_extended_errcode(_db), chemin);
    fermer();
    if (!texte.isEmpty()) throw ErreurMeruva(texte);
    throw;
  }
}

void ConnexionSqlite::noterFichier() {
  // A database in memory has no file to lose.
  if (const char* f = sqlite3_db_filename(_db, "main"); !f || !*f) return;
  const auto identite = [this] {
    return quint32(rawQuery(QStringLiteral("PRAGMA application_id")).first().first().toLongLong());
  };
  if (identite() == 0) {
    // Each file its own identity: a copy of another database over this one is then told apart.
    executerSimple("BEGIN IMMEDIATE");
    try {
      if (identite() == 0)
        executerSimple(("PRAGMA application_id = " +
                        QByteArray::number(QRandomGenerator::global()->bounded(1, 0x7fffffff)))
                           .constData());
      executerSimple("COMMIT");
    } catch (...) {
      sqlite3_exec(_db, "ROLLBACK", nullptr, nullptr, nullptr);
      throw;
    }
    // Into the file itself, where the check reads it.
    rawQuery(QStringLiteral("PRAGMA wal_checkpoint(PASSIVE)"));
  }
  const quint32 id = identiteEnTeteFichier(_db).value_or(0);
  {
    // Other connections compare these when one of them sees a swap.
    std::lock_guard verrou(registreConnexionsSqlite().mutex);
#ifdef Q_OS_UNIX
    struct stat s;
    if (::stat(QFile::encodeName(_chemin).constData(), &s) == 0) {
      _appareil = quint64(s.st_dev);
      _inode = quint64(s.st_ino);
    }
#endif
    _identite = id;
  }
  _surveille = true;
  inscrire();
}

void ConnexionSqlite::verifierFichier() {
  verifierLache();
  if (!_remplace && _db && _surveille && fichierChange()) {
    _remplace = true;
    qWarning().noquote() << QStringLiteral("❌ [DB] fichier remplacé sous la base ouverte : ") + _chemin;
    // Closed now, not at the next clean close: a crash meanwhile would leave the old journal beside
    // the new file, and the next opening would read one through the other.
    remplacementVu();
    fermerSansPointDeControle();
    if (_surRemplacement) _surRemplacement(texteFichierRemplace(_chemin));
  }
  if (_remplace) throw ErreurMeruva(texteFichierRemplace(_chemin));
}

void ConnexionSqlite::fermerSansPointDeControle() {
  arreterPointDeControle();
  for (auto* st : std::as_const(_cache)) sqlite3_finalize(st);
  _cache.clear();
  _ecritsDeclares.clear();
  _verifier = false;
  if (!_db) return;
  // The journal beside the path is not this file's any more: closing must not copy it into the
  // file that lies there now.
  sqlite3_db_config(_db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
  sqlite3_close_v2(_db);
  _db = nullptr;
  _profondeur = 0;
}

void ConnexionSqlite::lacherSansJournal() {
  _remplace = true;
  fermerSansPointDeControle();
  if (_surRemplacement) _surRemplacement(texteFichierRemplace(_chemin));
}

void ConnexionSqlite::mettreJournalDeCote(const QString& chemin) {
  QFile::remove(chemin + QStringLiteral("-wal.remplacee"));
  QFile::rename(chemin + QStringLiteral("-wal"), chemin + QStringLiteral("-wal.remplacee"));
  QFile::remove(chemin + QStringLiteral("-shm"));
}

void ConnexionSqlite::remplacementVu() {
  RegistreConnexionsSqlite& r = registreConnexionsSqlite();
  std::lock_guard verrou(r.mutex);
  bool nouveauOuvert = false;
  for (ConnexionSqlite* c : r.parChemin.value(_chemin)) {
    if (c == this) continue;
    if (c->_appareil == _appareil && c->_inode == _inode && c->_identite == _identite)
      c->_lacher = true;
    else if (!c->_lacher && !c->_remplace)
      nouveauOuvert = true;  // its journal is the new file's, maybe with writes in it
  }
  if (!nouveauOuvert) mettreJournalDeCote(_chemin);
}

void ConnexionSqlite::remplacementAvantOuverture(const QString& chemin) {
#ifdef Q_OS_UNIX
  RegistreConnexionsSqlite& r = registreConnexionsSqlite();
  std::lock_guard verrou(r.mutex);
  const QList<ConnexionSqlite*> ouvertes = r.parChemin.value(chemin);
  if (ouvertes.isEmpty()) return;
  struct stat s;
  const bool present = ::stat(QFile::encodeName(chemin).constData(), &s) == 0;
  bool anciens = false, nouveauOuvert = false;
  for (ConnexionSqlite* c : ouvertes) {
    if (c->_lacher || c->_remplace) continue;
    if (present && c->_appareil == quint64(s.st_dev) && c->_inode == quint64(s.st_ino)) {
      nouveauOuvert = true;
    } else {
      // Another file lies under connections that have not looked yet: seen here, before this one
      // opens it and would read the old journal as its own.
      c->_lacher = true;
      anciens = true;
    }
  }
  if (anciens && !nouveauOuvert) {
    qWarning().noquote() << QStringLiteral("❌ [DB] fichier remplacé sous la base ouverte : ") + chemin;
    mettreJournalDeCote(chemin);
  }
#else
  Q_UNUSED(chemin);
#endif
}

void ConnexionSqlite::inscrire() {
  RegistreConnexionsSqlite& r = registreConnexionsSqlite();
  std::lock_guard verrou(r.mutex);
  QList<ConnexionSqlite*>& l = r.parChemin[_chemin];
  if (!l.contains(this)) l.append(this);
}

void ConnexionSqlite::desinscrire() {
  RegistreConnexionsSqlite& r = registreConnexionsSqlite();
  std::lock_guard verrou(r.mutex);
  const auto it = r.parChemin.find(_chemin);
  if (it == r.parChemin.end()) return;
  it->removeAll(this);
  if (it->isEmpty()) r.parChemin.erase(it);
}

bool ConnexionSqlite::fichierChange() {
  bool meme = true;
#ifdef Q_OS_UNIX
  // (Windows refuses to move or delete a file another program holds open.)
  struct stat s;
  meme = ::stat(QFile::encodeName(_chemin).constData(), &s) == 0 && quint64(s.st_dev) == _appareil &&
         quint64(s.st_ino) == _inode;
#endif
  if (meme) {
    const std::optional<quint32> id = identiteEnTeteFichier(_db);
    if (_identite != 0) {
      meme = id == _identite;
    } else if (id && *id != 0) {
      // The identity given by another connection reached the file since this one opened.
      meme = *id == quint32(rawQuery(QStringLiteral("PRAGMA application_id")).first().first().toLongLong());
      if (meme) {
        std::lock_guard verrou(registreConnexionsSqlite().mutex);
        _identite = *id;
      }
    }
  }
  return !meme;
}

void ConnexionSqlite::verifierAvantEcriture(sqlite3_stmt* st) {
  // Inside a transaction the check waits for its commit.
  if (sqlite3_get_autocommit(_db) && !sqlite3_stmt_readonly(st)) verifierFichier();
}

void ConnexionSqlite::fermer() {
  verifierLache();
  // Its connection closes first: as before, this one's close folds the journal into the file when it is
  // the last.
  arreterPointDeControle();
  if (_db && !_remplace && _surveille && fichierChange()) {
    _remplace = true;
    remplacementVu();
  }
  if (_remplace) {
    fermerSansPointDeControle();
  } else {
    for (auto* st : std::as_const(_cache)) sqlite3_finalize(st);
    _cache.clear();
    _ecritsDeclares.clear();
    _verifier = false;
    if (_db) sqlite3_close_v2(_db);
  }
  desinscrire();
  _db = nullptr;
  _profondeur = 0;
  _tablesEcrites.clear();
  _surveille = false;
  _remplace = false;
  _lacher = false;
  _appareil = _inode = 0;
  _identite = 0;
}

void ConnexionSqlite::leverFermee() const {
  if (_remplace) throw ErreurMeruva(texteFichierRemplace(_chemin));
  throw ErreurMeruva(QStringLiteral("Base de données fermée"));
}

void ConnexionSqlite::echec(const QString& contexte) {
  // A failed statement outside a transaction undid its own rows.
  if (_db && sqlite3_get_autocommit(_db)) _tablesEcrites.clear();
  leverSiHorsDecision(contexte);
  throw erreurSqlite(_db, contexte, _chemin);
}

void ConnexionSqlite::leverSiHorsDecision(const QString& sql) {
  if (_refusHorsDecision.isEmpty()) return;
  // Inside a transaction the caller's rollback undoes the row; alone, the refused commit did.
  throw ErreurMeruva(std::exchange(_refusHorsDecision, QString()) + QStringLiteral(" (") + sql +
                     QLatin1Char(')'));
}

void ConnexionSqlite::suivreColonnes(const QStringList& tables) {
  for (const QString& t : tables) {
    const std::string nom = t.toStdString();
    if (std::any_of(_colonnesSuivies.cbegin(), _colonnesSuivies.cend(),
                    [&nom](const auto& s) { return s.first == nom; }))
      continue;
    QList<QPair<int, QString>> positions;
    if (const QStringList cols = uneFois::colonnesSuivies(t); !cols.isEmpty()) {
      sqlite3_stmt* st = nullptr;
      const QByteArray sql = QStringLiteral("PRAGMA table_info(\"%1\")").arg(t).toUtf8();
      if (sqlite3_prepare_v2(_db, sql.constData(), int(sql.size()), &st, nullptr) == SQLITE_OK)
        while (sqlite3_step(st) == SQLITE_ROW) {
          const QString colonne =
              QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 1)));
          if (cols.contains(colonne)) positions.append({sqlite3_column_int(st, 0), colonne});
        }
      sqlite3_finalize(st);
    }
    _colonnesSuivies.emplace_back(nom, std::move(positions));
  }
}

#ifdef MERUVA_VERIFIER_PROPRIETAIRES
namespace {
QJsonValue jsonDeValeur(sqlite3_value* v) {
  switch (sqlite3_value_type(v)) {
    case SQLITE_INTEGER:
      return QJsonValue(qint64(sqlite3_value_int64(v)));
    case SQLITE_FLOAT:
      return sqlite3_value_double(v);
    case SQLITE_NULL:
      return QJsonValue::Null;
    default:
      return QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_value_text(v)), sqlite3_value_bytes(v));
  }
}

// Same type and same bytes: what the rule check reads of the two values cannot differ.
bool memeValeurBrute(sqlite3_value* a, sqlite3_value* b) {
  const int type = sqlite3_value_type(a);
  if (type != sqlite3_value_type(b)) return false;
  switch (type) {
    case SQLITE_NULL:
      return true;
    case SQLITE_INTEGER:
      return sqlite3_value_int64(a) == sqlite3_value_int64(b);
    case SQLITE_FLOAT: {
      const double x = sqlite3_value_double(a), y = sqlite3_value_double(b);
      return std::memcmp(&x, &y, sizeof x) == 0;
    }
    default: {
      const void* octetsA = sqlite3_value_blob(a);
      const void* octetsB = sqlite3_value_blob(b);
      const int n = sqlite3_value_bytes(a);
      return n == sqlite3_value_bytes(b) && (n == 0 || std::memcmp(octetsA, octetsB, size_t(n)) == 0);
    }
  }
}
}  // namespace

void ConnexionSqlite::avantEcriture(void* soi, sqlite3* db, int operation, const char* base,
                                    const char* table, long long, long long) {
  auto* c = static_cast<ConnexionSqlite*>(soi);
  // A trigger's writes are the schema's own.
  if ((operation != SQLITE_INSERT && operation != SQLITE_UPDATE) || std::strcmp(base, "main") != 0 ||
      sqlite3_preupdate_depth(db) > 0 || !c->_refusHorsDecision.isEmpty())
    return;
  const auto suivie = std::find_if(c->_colonnesSuivies.cbegin(), c->_colonnesSuivies.cend(),
                                   [table](const auto& s) { return s.first == table; });
  if (suivie == c->_colonnesSuivies.cend() || suivie->second.isEmpty()) return;
  const int n = sqlite3_preupdate_count(db);
  // An update that leaves every followed column as it was records no occurrence: the push's marks,
  // hundreds of rows per statement, stop here without building the rows.
  if (operation == SQLITE_UPDATE &&
      std::all_of(suivie->second.cbegin(), suivie->second.cend(), [&](const auto& p) {
        sqlite3_value* avant = nullptr;
        sqlite3_value* apres = nullptr;
        return p.first < n && sqlite3_preupdate_old(db, p.first, &avant) == SQLITE_OK && avant &&
               sqlite3_preupdate_new(db, p.first, &apres) == SQLITE_OK && apres &&
               memeValeurBrute(avant, apres);
      }))
    return;
  QJsonObject ancien, nouveau;
  for (const auto& [i, nom] : suivie->second) {
    if (i >= n) return;
    sqlite3_value* v = nullptr;
    if (sqlite3_preupdate_new(db, i, &v) == SQLITE_OK && v) nouveau.insert(nom, jsonDeValeur(v));
    if (operation == SQLITE_UPDATE && sqlite3_preupdate_old(db, i, &v) == SQLITE_OK && v)
      ancien.insert(nom, jsonDeValeur(v));
  }
  QString refus = uneFois::refusHorsDecision(QString::fromUtf8(table), ancien, nouveau);
  if (refus.isEmpty() || connexionSqlite::releverRefus(refus, c->_sqlEnPreparation)) return;
  c->_refusHorsDecision = std::move(refus);
}

#else
void ConnexionSqlite::avantEcriture(void*, sqlite3*, int, const char*, const char*, long long, long long) {}
#endif

int ConnexionSqlite::avantValidation(void* soi) {
  return static_cast<ConnexionSqlite*>(soi)->_refusHorsDecision.isEmpty() ? 0 : 1;
}

void ConnexionSqlite::lier(sqlite3_stmt* st, const QVariantList& args) {
  const int attendus = sqlite3_bind_parameter_count(st);
  if (attendus != args.size())
    throw ErreurMeruva(QStringLiteral("Nombre d'arguments SQL incorrect : %1 attendu(s), %2 reçu(s)")
                           .arg(attendus)
                           .arg(args.size()));
  for (int i = 0; i < args.size(); ++i)
    if (lierValeur(st, i + 1, args.at(i)) != SQLITE_OK) echec(QString());
}

void ConnexionSqlite::echecPreparation(const QString& sql) {
  if (!_refus.isEmpty()) throw ErreurMeruva(_refus + QStringLiteral(" (") + sql + QLatin1Char(')'));
  echec(sql);
}

int ConnexionSqlite::autoriser(void* soi, int action, const char* a, const char* b, const char* base,
                               const char* declencheur) {
  auto* c = static_cast<ConnexionSqlite*>(soi);
  if (c->_lues && action == SQLITE_READ && a) {
    const QString t = QString::fromUtf8(a);
    if (!c->_lues->contains(t)) c->_lues->append(t);
  }
  return c->_verifier ? c->verifierProprietaire(action, a, b, base, declencheur) : SQLITE_OK;
}

int ConnexionSqlite::verifierProprietaire(int action, const char* a, const char* b, const char* base,
                                          const char* declencheur) {
  const auto principale = [](const char* nomBase) { return !nomBase || std::strcmp(nomBase, "temp") != 0; };
  QString refus;
  switch (action) {
    case SQLITE_INSERT:
    case SQLITE_UPDATE:
    case SQLITE_DELETE:
      // A trigger's writes are the schema's own.
      if (declencheur || !a || !principale(base) || !proprietaires::declaration(a)) return SQLITE_OK;
      if (!_ecritsEnPreparation.contains(QLatin1String(a))) _ecritsEnPreparation << QString::fromUtf8(a);
      refus = proprietaires::refusEcriture(a);
      break;
    case SQLITE_CREATE_INDEX:
    case SQLITE_CREATE_TABLE:
    case SQLITE_CREATE_TRIGGER:
    case SQLITE_CREATE_VIEW:
    case SQLITE_CREATE_VTABLE:
    case SQLITE_DROP_INDEX:
    case SQLITE_DROP_TABLE:
    case SQLITE_DROP_TRIGGER:
    case SQLITE_DROP_VIEW:
    case SQLITE_DROP_VTABLE:
      // Temporary objects die with the connection and never reach the file's schema.
      if (!principale(base)) return SQLITE_OK;
      refus = proprietaires::refusSchema(a ? a : "");
      _colonnesSuivies.clear();
      break;
    case SQLITE_ALTER_TABLE:
      if (!principale(a)) return SQLITE_OK;
      refus = proprietaires::refusSchema(b ? b : "");
      _colonnesSuivies.clear();
      break;
    default:
      return SQLITE_OK;
  }
  if (refus.isEmpty()) return SQLITE_OK;
  if (connexionSqlite::releverRefus(refus, _sqlEnPreparation)) return SQLITE_OK;
  _refus = refus;
  return SQLITE_DENY;
}

void ConnexionSqlite::verifierEcritsDeclares(const QString& sql) {
  const auto it = _ecritsDeclares.constFind(sql);
  if (it == _ecritsDeclares.constEnd()) return;
  for (const QString& t : *it) {
    const QByteArray nom = t.toUtf8();
    if (QString refus = proprietaires::refusEcriture(std::string_view(nom.constData(), size_t(nom.size())));
        !refus.isEmpty() && !connexionSqlite::releverRefus(refus, sql))
      throw ErreurMeruva(refus + QStringLiteral(" (") + sql + QLatin1Char(')'));
  }
}

void ConnexionSqlite::observerLectures(std::function<void(const QStringList& tables)> f) {
  auto& o = observationLectures();
  const std::lock_guard verrou(o.mutex);
  o.active = bool(f);
  o.f = std::move(f);
}

void ConnexionSqlite::signalerLectures(const QString& sql) {
  auto it = _tablesLues.constFind(sql);
  if (it == _tablesLues.constEnd()) {
    // SQLite names what a statement reads only while preparing it: a copy is prepared to ask.
    QStringList tables;
    _lues = &tables;
    sqlite3_set_authorizer(_db, &ConnexionSqlite::autoriser, this);
    sqlite3_stmt* copie = nullptr;
    const QByteArray utf8 = sql.toUtf8();
    sqlite3_prepare_v2(_db, utf8.constData(), int(utf8.size()), &copie, nullptr);
    // What a write reads (an upkeep's WHERE) is shown nowhere.
    if (copie && !sqlite3_stmt_readonly(copie)) tables.clear();
    sqlite3_finalize(copie);
    _lues = nullptr;
    if (!_verifier) sqlite3_set_authorizer(_db, nullptr, nullptr);
    it = _tablesLues.insert(sql, tables);
  }
  if (it->isEmpty()) return;
  auto& o = observationLectures();
  const std::lock_guard verrou(o.mutex);
  if (o.f) o.f(*it);
}

sqlite3_stmt* ConnexionSqlite::preparer(const QString& sql, const QVariantList& args) {
  verifierLache();
  if (!_db) leverFermee();
  if (observationLectures().active.load(std::memory_order_relaxed)) signalerLectures(sql);
  sqlite3_stmt* st = _cache.value(sql, nullptr);
  if (!st) {
    const QByteArray utf8 = sql.toUtf8();
    _ecritsEnPreparation.clear();
    _refus.clear();
    _sqlEnPreparation = sql;
    if (connexionSqlite::preparerSurSchemaAJour(_db, utf8, &st) != SQLITE_OK) echecPreparation(sql);
    if (!st) throw ErreurMeruva(QStringLiteral("Requête vide"));
    if (_cache.size() >= kTailleCacheRequetes) {
      for (auto* ancien : std::as_const(_cache)) sqlite3_finalize(ancien);
      _cache.clear();
      _ecritsDeclares.clear();
    }
    _cache.insert(sql, st);
    if (!_ecritsEnPreparation.isEmpty()) {
      _ecritsDeclares.insert(sql, _ecritsEnPreparation);
      suivreColonnes(_ecritsEnPreparation);
    }
  } else if (_verifier) {
    // Allowed when first prepared, under the scope open then.
    verifierEcritsDeclares(sql);
    suivreColonnes(_ecritsDeclares.value(sql));
  }
  sqlite3_reset(st);
  sqlite3_clear_bindings(st);
  try {
    lier(st, args);
  } catch (...) {
    sqlite3_reset(st);
    throw;
  }
  return st;
}

Rows ConnexionSqlite::rawQuery(const QString& sql, const QVariantList& args) {
  sqlite3_stmt* st = preparer(sql, args);
  Rows lignes;
  // Names are read after the first step: a cached statement is re-prepared there when the
  // table changed since (a column added), and only then reports the new columns.
  QStringList noms;
  std::vector<int> ordre;
  std::optional<LecteurColonnes> lecteur;
  int rc;
  while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
    if (!lecteur) {
      const int n = sqlite3_column_count(st);
      noms.reserve(n);
      for (int i = 0; i < n; ++i) noms << QString::fromUtf8(sqlite3_column_name(st, i));
      ordre = ordreParNom(noms);
      lecteur.emplace(n);
    }
    Row r;
    for (const int i : ordre) r.insert(r.cend(), noms.at(i), lecteur->lire(st, i));
    lignes.append(std::move(r));
  }
  sqlite3_reset(st);
  if (rc != SQLITE_DONE || !_refusHorsDecision.isEmpty()) echec(sql);
  publierEcritures();  // an UPDATE ... RETURNING writes too
  return lignes;
}

LignesBrutes ConnexionSqlite::rawQueryListes(const QString& sql, const QVariantList& args) {
  sqlite3_stmt* st = preparer(sql, args);
  LignesBrutes brut;
  int n = -1;
  std::optional<LecteurColonnes> lecteur;
  int rc;
  while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
    if (n < 0) {  // after the first step, as in rawQuery
      n = sqlite3_column_count(st);
      brut.colonnes.reserve(n);
      for (int i = 0; i < n; ++i) brut.colonnes << QString::fromUtf8(sqlite3_column_name(st, i));
      lecteur.emplace(n);
    }
    QVariantList valeurs;
    valeurs.reserve(n);
    for (int i = 0; i < n; ++i) valeurs.append(lecteur->lire(st, i));
    brut.lignes.append(std::move(valeurs));
  }
  sqlite3_reset(st);
  if (rc != SQLITE_DONE) echec(sql);
  return brut;
}

std::optional<QByteArrayView> ColonnesLues::texte(int i) const {
  // Read through the column's value: one look-up of the column instead of three. The connection
  // serves one thread, which is what using that value safely asks for.
  sqlite3_value* v = sqlite3_column_value(_st, i);
  if (sqlite3_value_type(v) != SQLITE_TEXT) return std::nullopt;
  const auto* octets = reinterpret_cast<const char*>(sqlite3_value_text(v));
  return QByteArrayView(octets, sqlite3_value_bytes(v));
}

QVariant ColonnesLues::valeur(int i) const { return lireColonne(_st, i); }

void ConnexionSqlite::parcourir(const QString& sql, const QVariantList& args,
                                const std::function<void(const ColonnesLues&)>& ligne) {
  sqlite3_stmt* st = preparer(sql, args);
  const ColonnesLues colonnes(st);
  int rc;
  try {
    while ((rc = sqlite3_step(st)) == SQLITE_ROW) ligne(colonnes);
  } catch (...) {
    sqlite3_reset(st);
    throw;
  }
  sqlite3_reset(st);
  if (rc != SQLITE_DONE) echec(sql);
}

namespace connexionSqlite {
namespace {
// An answer of tens of thousands of rows written through a pointer into room made ahead, the array
// sized to its text once at the end: an append per value cost nearly as much as reading the value.
class TamponJson {
 public:
  explicit TamponJson(QByteArray& sortie) : _sortie(sortie), _fin(sortie.size()) {}
  ~TamponJson() { _sortie.truncate(_fin); }
  TamponJson(const TamponJson&) = delete;
  TamponJson& operator=(const TamponJson&) = delete;

  // Where the next `n` bytes go; ecrit() then says where they end.
  char* place(qsizetype n) {
    if (_sortie.size() - _fin < n) _sortie.resize(std::max(_fin + n, 2 * _sortie.size() + 4096));
    return _sortie.data() + _fin;
  }
  void ecrit(const char* fin) { _fin = fin - _sortie.constData(); }
  void octet(char c) {
    *place(1) = c;
    ++_fin;
  }
  void octets(QByteArrayView t) {
    char* o = place(t.size());
    std::memcpy(o, t.data(), std::size_t(t.size()));
    _fin += t.size();
  }
  // For the rare value only an appending writer knows: the array at its text's size meanwhile.
  template <typename Ecrire>
  void parAjout(Ecrire ecrire) {
    _sortie.truncate(_fin);
    ecrire(_sortie);
    _fin = _sortie.size();
  }

 private:
  QByteArray& _sortie;
  qsizetype _fin;
};

void reelJson(TamponJson& sortie, double d) {
  if (const char* fin = json::ecrireReelEntier(sortie.place(24), d))
    sortie.ecrit(fin);
  else
    sortie.parAjout([d](QByteArray& o) { json::ajouterReel(o, d); });
}

void entierJson(TamponJson& sortie, qint64 n) {
  char* o = sortie.place(24);
  sortie.ecrit(std::to_chars(o, o + 24, n).ptr);
}

// One column's value of the row the statement stands on, as JSON, read through the column's value:
// one look-up of the column instead of two per value (see ColonnesLues::texte).
void valeurJson(TamponJson& sortie, sqlite3_stmt* st, int c,
                ConnexionSqlite::NombreJson nombre = ConnexionSqlite::NombreJson::Tel) {
  sqlite3_value* v = sqlite3_column_value(st, c);
  switch (sqlite3_value_type(v)) {
    case SQLITE_INTEGER: {
      const sqlite3_int64 n = sqlite3_value_int64(v);
      if (nombre == ConnexionSqlite::NombreJson::Reel)
        reelJson(sortie, double(n));
      else
        entierJson(sortie, n);
      break;
    }
    case SQLITE_FLOAT: {
      const double d = sqlite3_value_double(v);
      // The bounds are those within which SQLite's cast to an integer keeps a whole real's value.
      if (nombre == ConnexionSqlite::NombreJson::Entier && d >= -9223372036854775808.0 &&
          d < 9223372036854775808.0 && d == std::trunc(d))
        entierJson(sortie, qint64(d));
      else
        reelJson(sortie, d);
      break;
    }
    case SQLITE_TEXT: {
      // The text before its size: asking its size first may convert it twice.
      const auto* texte = reinterpret_cast<const char*>(sqlite3_value_text(v));
      const QByteArrayView utf8(texte, sqlite3_value_bytes(v));
      if (const char* fin = json::ecrireChaineUtf8(sortie.place(2 + 6 * utf8.size()), utf8))
        sortie.ecrit(fin);
      else
        sortie.parAjout([utf8](QByteArray& o) { json::ajouterChaineUtf8(o, utf8); });
      break;
    }
    case SQLITE_BLOB: {
      const QString t =
          QString::fromUtf8(static_cast<const char*>(sqlite3_value_blob(v)), sqlite3_value_bytes(v));
      sortie.parAjout([&t](QByteArray& o) { json::ajouterChaine(o, t); });
      break;
    }
    default:
      sortie.octets("null");
  }
}
}  // namespace
}  // namespace connexionSqlite

qsizetype ConnexionSqlite::tableauJson(const QString& sql, const QVariantList& args, QByteArray& sortie) {
  sqlite3_stmt* st = preparer(sql, args);
  std::vector<QByteArray> cles;  // each column's "name": once
  qsizetype lignes = 0;
  int rc;
  {
    connexionSqlite::TamponJson t(sortie);
    t.octet('[');
    while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
      if (lignes == 0) {  // after the first step, as in rawQuery
        const int n = sqlite3_column_count(st);
        for (int i = 0; i < n; ++i) {
          QByteArray cle;
          json::ajouterChaine(cle, QString::fromUtf8(sqlite3_column_name(st, i)));
          cle += ':';
          cles.push_back(std::move(cle));
        }
      }
      t.octets(lignes++ ? ",{" : "{");
      for (std::size_t i = 0; i < cles.size(); ++i) {
        if (i > 0) t.octet(',');
        t.octets(cles[i]);
        connexionSqlite::valeurJson(t, st, int(i));
      }
      t.octet('}');
    }
    if (rc == SQLITE_DONE) t.octet(']');
  }
  sqlite3_reset(st);
  if (rc != SQLITE_DONE) echec(sql);
  return lignes;
}

qsizetype ConnexionSqlite::listesJson(const QString& sql, const QVariantList& args, QByteArray& sortie,
                                      QStringList& colonnes, const std::vector<NombreJson>& nombres) {
  sqlite3_stmt* st = preparer(sql, args);
  colonnes.clear();
  const int n = sqlite3_column_count(st);
  for (int i = 0; i < n; ++i) colonnes << QString::fromUtf8(sqlite3_column_name(st, i));
  std::vector<NombreJson> parColonne(std::size_t(n), NombreJson::Tel);
  std::copy_n(nombres.cbegin(), std::min(nombres.size(), parColonne.size()), parColonne.begin());
  qsizetype lignes = 0;
  int rc;
  {
    connexionSqlite::TamponJson t(sortie);
    t.octet('[');
    while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
      t.octets(lignes++ ? ",[" : "[");
      for (int i = 0; i < n; ++i) {
        if (i > 0) t.octet(',');
        connexionSqlite::valeurJson(t, st, i, parColonne[std::size_t(i)]);
      }
      t.octet(']');
    }
    if (rc == SQLITE_DONE) t.octet(']');
  }
  sqlite3_reset(st);
  if (rc != SQLITE_DONE) echec(sql);
  return lignes;
}

int ConnexionSqlite::rawUpdate(const QString& sql, const QVariantList& args) {
  sqlite3_stmt* st = preparer(sql, args);
  try {
    verifierAvantEcriture(st);
  } catch (...) {
    if (_db) sqlite3_reset(st);  // a replaced file's connection is gone, its statements with it
    throw;
  }
  int rc;
  while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
  }
  sqlite3_reset(st);
  if (rc != SQLITE_DONE || !_refusHorsDecision.isEmpty()) echec(sql);
  publierEcritures();
  return sqlite3_changes(_db);
}

void ConnexionSqlite::execute(const QString& sql, const QVariantList& args) {
  if (args.isEmpty()) {
    // Without arguments the text may hold several statements (schema scripts).
    if (!_db) leverFermee();
    if (sqlite3_get_autocommit(_db)) verifierFichier();
    executerSimple(sql.toUtf8().constData());
    publierEcritures();
    return;
  }
  rawUpdate(sql, args);
}

bool ConnexionSqlite::aColonne(const QString& table, const char* colonne) const {
  // From the file's schema as it is now: a table dropped and made again keeps no cached column.
  return _db && sqlite3_table_column_metadata(_db, "main", table.toUtf8().constData(), colonne, nullptr,
                                              nullptr, nullptr, nullptr, nullptr) == SQLITE_OK;
}

qint64 ConnexionSqlite::insert(const QString& table, const Row& values, Conflit conflit) {
  return Executor::insert(table, cleLigne::avecCle(table, values, [&] { return aColonne(table, "iu"); }),
                          conflit);
}

qint64 ConnexionSqlite::rawInsert(const QString& sql, const QVariantList& args) {
  rawUpdate(sql, args);
  return sqlite3_last_insert_rowid(_db);
}

void ConnexionSqlite::executerSimple(const char* sql) {
  verifierLache();
  if (!_db) leverFermee();
  char* err = nullptr;
  _refus.clear();
  if (_verifier) _sqlEnPreparation = QString::fromUtf8(sql);
  if (sqlite3_exec(_db, sql, nullptr, nullptr, &err) != SQLITE_OK) {
    const QString msg = QString::fromUtf8(err ? err : "erreur SQLite");
    sqlite3_free(err);
    if (!_refus.isEmpty())
      throw ErreurMeruva(_refus + QStringLiteral(" (") + _sqlEnPreparation + QLatin1Char(')'));
    leverSiHorsDecision(QString::fromUtf8(sql));
    throw erreurSqlite(_db, QString(), _chemin, msg);
  }
}

void ConnexionSqlite::setSurEcritures(std::function<void(const QStringList&)> f) {
  _surEcritures = std::move(f);
  _tablesEcrites.clear();
  if (!_db) return;
  sqlite3_update_hook(_db, _surEcritures ? &ConnexionSqlite::noterEcriture : nullptr, this);
  // A rollback however asked for (a plain "ROLLBACK" too) forgets what it undid.
  sqlite3_rollback_hook(_db,
                        _surEcritures
                            ? +[](void* soi) { static_cast<ConnexionSqlite*>(soi)->_tablesEcrites.clear(); }
                            : nullptr,
                        this);
}

void ConnexionSqlite::noterEcriture(void* soi, int, const char* base, const char* table, long long) {
  // Called for every row written: a comparison with the last table is all most rows cost.
  auto* c = static_cast<ConnexionSqlite*>(soi);
  if (std::strcmp(base, "main") != 0) return;
  auto& t = c->_tablesEcrites;
  if (!t.empty() && t.back() == table) return;
  if (std::find(t.cbegin(), t.cend(), table) != t.cend()) return;
  t.emplace_back(table);
}

void ConnexionSqlite::publierEcritures() {
  if (_tablesEcrites.empty() || !_db || !sqlite3_get_autocommit(_db)) return;
  QStringList tables;
  tables.reserve(qsizetype(_tablesEcrites.size()));
  for (const std::string& t : _tablesEcrites) tables << QString::fromStdString(t);
  _tablesEcrites.clear();
  signalerFinEcriture();
  if (_surEcritures) _surEcritures(tables);
}

int ConnexionSqlite::attendreVerrou(void* soi, int essais) {
  auto* c = static_cast<ConnexionSqlite*>(soi);
  const qint64 maintenant = maintenantNsSqlite();
  if (essais == 0) c->_attenteDebutNs = maintenant;
  if (maintenant - c->_attenteDebutNs >= kDelaiVerrouNs) return 0;
  PassageEcrituresSqlite& p = passageEcrituresSqlite();
  std::unique_lock verrou(p.mutex);
  if (!c->_interface) {
    p.finEcriture.wait_for(verrou, std::chrono::milliseconds(5));
    return 1;
  }
  ++p.interfaceAttend;
  p.finEcriture.wait_for(verrou, std::chrono::milliseconds(1));
  --p.interfaceAttend;
  p.derniereAttenteNs = maintenantNsSqlite();
  return 1;
}

void ConnexionSqlite::cederALInterface() const {
  if (_interface) return;
  PassageEcrituresSqlite& p = passageEcrituresSqlite();
  std::unique_lock verrou(p.mutex);
  // Until the UI thread has had the lock it waited for; never for good.
  const qint64 limite = maintenantNsSqlite() + 1'000'000'000LL;
  for (qint64 t = maintenantNsSqlite();
       t < limite && (p.interfaceAttend > 0 || t - p.derniereAttenteNs < 3'000'000LL);
       t = maintenantNsSqlite())
    p.finEcriture.wait_for(verrou, std::chrono::milliseconds(1));
}

void ConnexionSqlite::signalerFinEcriture() const { passageEcrituresSqlite().finEcriture.notify_all(); }

void ConnexionSqlite::commencer() {
  if (!_db) leverFermee();
  if (_profondeur == 0) cederALInterface();
  executerSimple(_profondeur == 0 ? "BEGIN IMMEDIATE" : "SAVEPOINT meruva_sp");
  ++_profondeur;
}

bool ConnexionSqlite::ecrireApresLecture(const std::function<void()>& lire,
                                         const std::function<bool()>& ecrire) {
  if (!_db) leverFermee();
  if (_profondeur > 0) {
    lire();
    return ecrire();
  }
  executerSimple("BEGIN");
  ++_profondeur;
  try {
    lire();
  } catch (...) {
    annuler();
    throw;
  }
  --_profondeur;
  executerSimple("COMMIT");
  commencer();
  try {
    if (!ecrire()) {
      annuler();
      return false;
    }
    valider();
  } catch (...) {
    annuler();
    throw;
  }
  return true;
}

void ConnexionSqlite::valider() {
  if (_profondeur <= 0) return;
  if (_profondeur == 1) verifierFichier();
  executerSimple(_profondeur == 1 ? "COMMIT" : "RELEASE meruva_sp");
  --_profondeur;
  if (_profondeur == 0) signalerFinEcriture();
  publierEcritures();
}

void ConnexionSqlite::annuler() {
  if (_profondeur <= 0 || !_db) return;
  --_profondeur;
  _refusHorsDecision.clear();  // its row is undone with the rest
  if (_profondeur == 0) {
    sqlite3_exec(_db, "ROLLBACK", nullptr, nullptr, nullptr);
    _tablesEcrites.clear();
    signalerFinEcriture();
  } else {
    sqlite3_exec(_db, "ROLLBACK TO meruva_sp", nullptr, nullptr, nullptr);
    sqlite3_exec(_db, "RELEASE meruva_sp", nullptr, nullptr, nullptr);
  }
}

std::unique_ptr<InsertionEnBloc> ConnexionSqlite::insertionEnBloc(const QString& table,
                                                                  const QStringList& colonnes,
                                                                  Conflit conflit) {
  if (!_db) leverFermee();
  return cleLigne::enBlocAvecCle(
      table, colonnes, [&] { return aColonne(table, "iu"); },
      [&](const QStringList& cols) -> std::unique_ptr<InsertionEnBloc> {
        const QString sql = texteInsertColonnes(table, cols, conflit);
        const QByteArray utf8 = sql.toUtf8();
        sqlite3_stmt* st = nullptr;
        _refus.clear();
        _ecritsEnPreparation.clear();
        _sqlEnPreparation = sql;
        if (connexionSqlite::preparerSurSchemaAJour(_db, utf8, &st) != SQLITE_OK) echecPreparation(sql);
        if (_verifier) suivreColonnes(_ecritsEnPreparation);
        return std::make_unique<InsertionSqlite>(this, _db, st, sql, int(cols.size()));
      });
}

void dansTransaction(Executor& e, const std::function<void()>& f) {
  auto* c = dynamic_cast<ConnexionSqlite*>(&e);
  if (!c) return f();
  c->commencer();
  try {
    f();
    c->valider();
  } catch (...) {
    c->annuler();
    throw;
  }
}
