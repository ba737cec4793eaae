#pragma once

#include <QByteArrayView>
#include <QHash>
#include <QStringList>
#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/executor.h"

struct sqlite3;
struct sqlite3_stmt;

// The row a walk stands on: read in place, valid only while the walk's callback runs.
class ColonnesLues {
 public:
  // The column's UTF-8 bytes when it holds text; anything else gives nothing.
  std::optional<QByteArrayView> texte(int i) const;
  // The value as rawQuery reads it.
  QVariant valeur(int i) const;

 private:
  friend class ConnexionSqlite;
  explicit ColonnesLues(sqlite3_stmt* st) : _st(st) {}
  sqlite3_stmt* _st;
};

// What a user reads for a SQLite failure he can meet (disk full, read-only, busy, disk error, damaged
// file), given SQLite's code; empty for the others, which are the program's own faults and keep
// SQLite's words.
QString texteErreurSqlite(int code, const QString& chemin);

// Runs f in a transaction of its own when `e` is a connection (inside a caller's transaction, a
// savepoint that commits with the caller's), as it comes otherwise (a test's recording executor).
void dansTransaction(Executor& e, const std::function<void()>& f);

// One SQLite connection, used by one thread. Statements are prepared once and kept. Every
// connection knows minuscule_unicode(x), the lower case of a text beyond ASCII.
class ConnexionSqlite : public Executor {
 public:
  ConnexionSqlite();
  ~ConnexionSqlite() override;
  ConnexionSqlite(const ConnexionSqlite&) = delete;
  ConnexionSqlite& operator=(const ConnexionSqlite&) = delete;

  // Opens the file with the connection settings (foreign keys, WAL, synchronous NORMAL). On the UI
  // thread, the checkpoints its commits call for are made on a thread of its own.
  // Throws ErreurMeruva when the file cannot be opened, or only for reading.
  void ouvrir(const QString& chemin);
  void fermer();
  bool estOuverte() const { return _db != nullptr; }
  const QString& chemin() const { return _chemin; }

  Rows rawQuery(const QString& sql, const QVariantList& args = {}) override;
  int rawUpdate(const QString& sql, const QVariantList& args = {}) override;
  void execute(const QString& sql, const QVariantList& args = {}) override;
  qint64 rawInsert(const QString& sql, const QVariantList& args = {}) override;
  // A row of a synchronised table written without a merge key gets one here (core/cle_ligne.h).
  qint64 insert(const QString& table, const Row& values, Conflit conflit = Conflit::Aucun) override;
  bool aColonne(const QString& table, const char* colonne) const;
  LignesBrutes rawQueryListes(const QString& sql, const QVariantList& args = {}) override;
  // For reads of tens of thousands of rows, where even a list of values per row costs as much as
  // the query: `ligne` sees each row in place and keeps what it needs.
  void parcourir(const QString& sql, const QVariantList& args,
                 const std::function<void(const ColonnesLues&)>& ligne);
  // The rows appended to `sortie` as a JSON array of objects, the bytes EcrivainJson writes from
  // rawQueryListes (members in the columns' order), straight from SQLite's values: a list of
  // thousands of wide rows goes out without a QVariant per value. Gives the count of rows.
  qsizetype tableauJson(const QString& sql, const QVariantList& args, QByteArray& sortie);
  // How a column's numbers are written: as SQLite gives them, or as a column of that affinity would
  // hold them (Entier: a whole real as an integer; Reel: an integer as a real, "2.0").
  enum class NombreJson : quint8 { Tel, Entier, Reel };
  // The same rows as a JSON array of arrays, the values in the order of `colonnes`, which it fills:
  // a long answer then carries each name once instead of once per row. `nombres`, per column (missing
  // ones Tel), spares the query a CASE per value to give an expression its column's affinity.
  qsizetype listesJson(const QString& sql, const QVariantList& args, QByteArray& sortie,
                       QStringList& colonnes, const std::vector<NombreJson>& nombres = {});
  // Its own statement, texts bound from one buffer reused row after row.
  std::unique_ptr<InsertionEnBloc> insertionEnBloc(const QString& table, const QStringList& colonnes,
                                                   Conflit conflit = Conflit::Aucun) override;

  // A transaction, nested ones as savepoints.
  void commencer();
  void valider();
  void annuler();
  bool dansTransaction() const { return _profondeur > 0; }
  // A write whose costly reads are made outside the write lock: `lire` runs on one snapshot, then
  // `ecrire` in a short write transaction, where it checks cheaply that the rows it relies on have
  // not moved since and gives false when they have: then nothing is written and false comes back.
  // Another connection's commit elsewhere in the base does not matter. The lock is held for the
  // check and the write alone. Inside a caller's transaction both run as they come.
  bool ecrireApresLecture(const std::function<void()>& lire, const std::function<bool()>& ecrire);

  // Writes go only to the file opened: once another file lies under its path (moved or copied
  // over it), the connection lets the file go at once, every call throws and `surRemplacement` is
  // told, once. The swap is seen once for the whole process: every connection on the old file (on
  // any thread) lets it go from its next call, reads included, and the old file's journal is set
  // aside once, before any connection of the process opens the new file, never the new one's.
  void verifierFichier();
  bool fichierRemplace() const { return _remplace; }
  void setSurRemplacement(std::function<void(const QString& message)> f) { _surRemplacement = std::move(f); }

  // Told, once a change is committed (a transaction, or a statement outside one), the tables its
  // writes touched, in the order first written: whoever wrote, the push learns of it.
  void setSurEcritures(std::function<void(const QStringList& tables)> f);
  // Tells the tables written once no transaction is open any more (every write path ends here).
  void publierEcritures();
  // A write of this statement put a row into an event's done state outside its decision (test builds):
  // thrown, and the commit that would hold it undone.
  void leverSiHorsDecision(const QString& sql);

  // Told, before each query (a statement that writes nothing) of any connection of the process runs,
  // the tables it reads, on the thread that runs it; null stops. What lets a test see which rows a
  // screen reads, and when.
  static void observerLectures(std::function<void(const QStringList& tables)> f);

  // Stops the threads that take the interface's checkpoints, each after the one under way (the
  // process ends). One starts again at the next commit that asks.
  static void arreterPointsDeControle();

 private:
  struct PointDeControle;
  void signalerLectures(const QString& sql);
  sqlite3_stmt* preparer(const QString& sql, const QVariantList& args);
  void lier(sqlite3_stmt* st, const QVariantList& args);
  void executerSimple(const char* sql);
  [[noreturn]] void echec(const QString& contexte);
  void noterFichier();
  bool fichierChange();
  void verifierAvantEcriture(sqlite3_stmt* st);
  void fermerSansPointDeControle();
  void lacherSansJournal();
  void remplacementVu();
  static void remplacementAvantOuverture(const QString& chemin);
  static void mettreJournalDeCote(const QString& chemin);
  void inscrire();
  void desinscrire();
  void verifierLache() {
    if (_lacher.load(std::memory_order_relaxed) && !_remplace) lacherSansJournal();
  }
  [[noreturn]] void leverFermee() const;
  static void noterEcriture(void* soi, int operation, const char* base, const char* table, long long ligne);
  static int attendreVerrou(void* soi, int essais);
  static int autoriser(void* soi, int action, const char* a, const char* b, const char* base,
                       const char* declencheur);
  int verifierProprietaire(int action, const char* a, const char* b, const char* base,
                           const char* declencheur);
  static void avantEcriture(void* soi, sqlite3* db, int operation, const char* base, const char* table,
                            long long ancienne, long long nouvelle);
  static int avantValidation(void* soi);
  void suivreColonnes(const QStringList& tables);
  void verifierEcritsDeclares(const QString& sql);
  [[noreturn]] void echecPreparation(const QString& sql);
  static int apresCommitWal(void* soi, sqlite3* db, const char* base, int pages);
  int pointDeControle();
  void arreterPointDeControle();
  void cederALInterface() const;
  void signalerFinEcriture() const;

  sqlite3* _db = nullptr;
  QString _chemin;
  QHash<QString, sqlite3_stmt*> _cache;
  QHash<QString, QStringList> _tablesLues;  // by statement, only while reads are observed
  // The device's base in a test build: writes of declared tables and the schema are checked.
  bool _verifier = false;
  // The declared tables each cached statement writes, checked again whenever it is reused.
  QHash<QString, QStringList> _ecritsDeclares;
  QStringList _ecritsEnPreparation;
  QString _refus;
  QString _sqlEnPreparation;
  // Tables recording once-only events, each with the positions of the columns their done state,
  // thing and occurrence read (none for a table without events); read again after a schema change.
  std::vector<std::pair<std::string, QList<QPair<int, QString>>>> _colonnesSuivies;
  QString _refusHorsDecision;
  QStringList* _lues = nullptr;
  int _profondeur = 0;
  // What names the file opened: its device and inode, and the identity in its header.
  quint64 _appareil = 0;
  quint64 _inode = 0;
  quint32 _identite = 0;
  bool _surveille = false;  // from the end of the opening
  bool _remplace = false;
  std::atomic<bool> _lacher{false};  // another connection saw the swap of this one's file
  std::function<void(const QString&)> _surRemplacement;
  std::function<void(const QStringList&)> _surEcritures;
  std::vector<std::string> _tablesEcrites;
  // Opened on the UI thread: its writes go first (see attendreVerrou).
  bool _interface = false;
  qint64 _attenteDebutNs = 0;
  // Where the interface's commits send their checkpoints; made at the first one.
  std::unique_ptr<PointDeControle> _pointDeControle;
};
