/*
 * Pulls a firm's data from the server into the local SQLite database as an ordered list of named
 * steps. _buildSteps chooses the steps from the sector, and executerEtape runs one of them under a
 * time limit. The receivers written here fetch JSON through lignes, then hand a writer to ecrire,
 * which runs it in one transaction on the engine's worker. A stop flag, new for each step, is what
 * lets a step past its limit be cut off. Both runners take a process-wide lock first, and offsets
 * and step numbers kept in the preferences let a broken run resume.
 */
#include "sync/dashboard_import_service.h"

#include <qcoro/qcorosignal.h>
#include <QDebug>
#include <QJsonDocument>
#include <QJsonParseError>
#include <functional>

#include "core/api_http.h"
#include "core/connexion_sqlite.h"
#include "core/database_service.h"
#include "core/erreur.h"
#include "core/executor.h"
#include "core/formats_date.h"
#include "core/horloge.h"
#include "core/lecteur_nombre.h"
#include "core/minuterie.h"
#include "core/preferences_store.h"
#include "core/proprietaires.h"
#include "core/registre_sync.h"
#include "core/termes_secteur.h"
#include "core/travailleur_base.h"
#include "sync/auto_sync_service.h"
#include "sync/dashboard_import_fin_etape.h"
#include "sync/pull_commun.h"

const QString DashboardImportService::kEndpoint = QStringLiteral("/meruva/mob/api_dashboard_import.php");
const QString DashboardImportService::kTexteDelai =
    QStringLiteral("Délai dépassé (3 min) — connexion lente ou volume trop grand");

namespace {
// Process-wide and written by VerrouImport alone: set in prendre, cleared by the destructor. It is
// a plain bool, with no synchronisation of its own.
bool g_importVerrouille = false;
// Both limits start from the class constants and are shared by all engines, so setLimites changes
// them for the whole process.
int g_limiteEtapeMs = DashboardImportService::kLimiteEtapeMs;
int g_delaiRequeteMs = DashboardImportService::kDelaiRequeteMs;

const QString kCheminMob = QStringLiteral("/meruva/mob/");

// The first field with that name wins, and an absent one gives an empty string. _importerParPages
// relies on this: an action without dates still gets a valid key, just with empty parts at the
// end.
QString champDe(const ChampsFormulaire& champs, const QString& nom) {
  for (const auto& [c, v] : champs)
    if (c == nom) return v;
  return {};
}

// Gives a local failure the same shape as an error answer, so callers test serveur::status and
// read serveur::message without caring whether the server or the network failed.
QJsonObject erreurImport(const QString& message) {
  return QJsonObject{{QStringLiteral("status"), QStringLiteral("error")},
                     {QStringLiteral("message"), message}};
}

// A step that ends is reported to whoever still waits for it; the engine lives until then.
QCoro::Task<> executerDetache(std::function<QCoro::Task<>()> run,
                              std::shared_ptr<DashboardImportFinEtape> fin,
                              std::shared_ptr<DashboardImportService> garde) {
  // Nobody awaits this task for its result, so an exception must not leave it: each outcome
  // becomes text in fin->erreur, and an empty text means success.
  try {
    co_await run();
  } catch (const EtapeArretee&) {
    fin->erreur = DashboardImportService::kTexteDelai;
  } catch (const std::exception& e) {
    fin->erreur = texteErreur(e);
    // An empty error would read as success in executerEtape, so an exception without text still
    // gets a message.
    if (fin->erreur.isEmpty()) fin->erreur = QStringLiteral("Erreur inconnue");
  } catch (...) {
    fin->erreur = QStringLiteral("Erreur inconnue");
  }
  // Set before the signal, because executerEtape reads termine, not the signal, to tell a finished
  // step from one past its limit.
  fin->termine = true;
  Q_EMIT fin->fini();
  // The parameter lives in the coroutine frame, which is what keeps the engine alive while the
  // step is suspended.
  Q_UNUSED(garde);
}

// One page of `action` from `offset`; the task holds the engine until the answer is in, even when
// the page it was fetched for is abandoned.
QCoro::Task<QJsonObject> demanderPage(std::shared_ptr<DashboardImportService> moteur, QString action,
                                      ChampsFormulaire champs, qint64 offset) {
  // champs is this task's own copy, so the caller can reuse its base fields for the next page
  // without offsets piling up in them.
  champs.prepend({QStringLiteral("action"), action});
  champs.append({QStringLiteral("offset"), QString::number(offset)});
  champs.append({QStringLiteral("limit"), QString::number(DashboardImportService::kTaillePage)});
  co_return co_await moteur->_apiPost(std::move(champs));
}

}  // namespace

// Not coroutines: no frame holds the jobs' lambdas.
QCoro::Task<> viderTravailleur(TravailleurBase& t) {
  // An empty job: awaiting it means waiting until the worker has got through what was queued
  // before it.
  return t.executer([](ConnexionSqlite&) {});
}

QCoro::Task<> executerImport(TravailleurBase& t, std::function<void(Executor&)> travail,
                             std::shared_ptr<std::atomic<bool>> arret) {
  return t.executer([travail, arret](ConnexionSqlite& c) {
    // The job may have waited behind others while the step's limit passed, so the flag is read
    // again here, before a transaction is opened.
    if (arret->load()) throw EtapeArretee();
    // What the server holds is received as it stands, the rows of every owner's table with it.
    const proprietaires::Portee reception(proprietaires::Proprietaire::reception);
    dansTransaction(c, [&] { travail(c); });
  });
}

// ---- lock --------------------------------------------------------------------------------------

std::shared_ptr<VerrouImport> VerrouImport::prendre() {
  // A null result means an import already holds the lock; there is no waiting. The caller must
  // keep the returned pointer for the whole run, since the lock opens when its last copy goes.
  if (g_importVerrouille) return nullptr;
  g_importVerrouille = true;
  return std::shared_ptr<VerrouImport>(new VerrouImport());
}

bool VerrouImport::pris() { return g_importVerrouille; }

VerrouImport::~VerrouImport() { g_importVerrouille = false; }

// ---- engine ------------------------------------------------------------------------------------

DashboardImportService::DashboardImportService()
    : _travailleur(std::make_unique<TravailleurBase>()), _arret(std::make_shared<std::atomic<bool>>(false)) {}

// Defined here, where TravailleurBase is a complete type, as the unique_ptr needs in order to
// delete it.
DashboardImportService::~DashboardImportService() = default;

// An engine has to be owned by a shared_ptr from the start: executerEtape, _buildSteps and the
// page requests call shared_from_this, which throws bad_weak_ptr on an object owned otherwise.
std::shared_ptr<DashboardImportService> DashboardImportService::creer() {
  return std::shared_ptr<DashboardImportService>(new DashboardImportService());
}

void DashboardImportService::setLimites(int etapeMs, int requeteMs) {
  g_limiteEtapeMs = etapeMs;
  g_delaiRequeteMs = requeteMs;
}

int DashboardImportService::limiteEtapeMs() { return g_limiteEtapeMs; }

// Takes the flag as an argument instead of reading _arret, because executerEtape replaces _arret
// at each step. A late step that read the member would see the next step's flag, still false, and
// go on writing. Coroutines therefore copy _arret before their first co_await. A null flag counts
// as not stopped.
void DashboardImportService::verifierArret(const std::shared_ptr<std::atomic<bool>>& arret) const {
  if (arret && arret->load()) throw EtapeArretee();
}

// Turns network exceptions, HTTP errors and unreadable bodies into an error object built by
// erreurImport, and returns the server's object as it came otherwise. An empty url means the
// dashboard endpoint.
QCoro::Task<QJsonObject> DashboardImportService::_apiPost(ChampsFormulaire champs, QString url) {
  const QString chemin = url.isEmpty() ? kEndpoint : url;
  ReponseServeur r;
  try {
    r = co_await ApiHttp::post(chemin, champs, horloge::delaiMs(g_delaiRequeteMs));
  } catch (const std::exception& e) {
    co_return erreurImport(texteErreur(e));
  }
  // Status 0 is left to the next test, which has a better text for it than "HTTP 0".
  if (r.statutHttp != 0 && r.statutHttp != 200)
    co_return erreurImport(QStringLiteral("HTTP ") + QString::number(r.statutHttp));
  if (r.statutHttp == 0 || !r.ok()) {
    const QString texte = r.texteEchec();
    co_return erreurImport(texte.isEmpty() ? r.detail : texte);
  }
  const QByteArray corps = r.corps.trimmed();
  // Catches an HTML page or a PHP warning sent with status 200, and shows its first 80 characters,
  // which say more than a parser error would. An empty body ends here too.
  if (!corps.startsWith('{') && !corps.startsWith('[')) {
    QString debut = QString::fromUtf8(corps);
    if (debut.size() > 80) debut = debut.left(80);
    co_return erreurImport(QStringLiteral("Reponse non-JSON: ") + debut);
  }
  QJsonParseError err{};
  const QJsonDocument doc = QJsonDocument::fromJson(corps, &err);
  if (err.error != QJsonParseError::NoError) co_return erreurImport(err.errorString());
  // A top-level array passes the first-character test above and parses well, but callers look up
  // keys, so it is refused here.
  if (!doc.isObject()) co_return erreurImport(QStringLiteral("Réponse JSON inattendue : objet attendu"));
  co_return doc.object();
}

// Fetches an action page by page and passes the rows to `page` in groups, with at most one write
// and one request in flight. The saved offset moves only after the group it covers is written. A
// run cut between a write and its setInt receives that group again, so `page` must accept rows
// that are already stored.
QCoro::Task<> DashboardImportService::_importerParPages(QString action, ChampsFormulaire base,
                                                        std::function<QCoro::Task<>(QJsonArray)> page) {
  PreferencesStore& p = PreferencesStore::instance();
  // The branch is part of the key: another branch of the firm never resumes this one's offset.
  const QString cle = QStringLiteral("import_off_") + champDe(base, QStringLiteral("idm")) +
                      QLatin1Char('_') + champDe(base, QStringLiteral("id_suc")) + QLatin1Char('_') + action +
                      QLatin1Char('_') + champDe(base, QStringLiteral("start_date")) + QLatin1Char('_') +
                      champDe(base, QStringLiteral("end_date"));
  const auto arret = _arret;
  qint64 offset = std::max<qint64>(0, p.getInt(cle).value_or(0));
  // Pages are written a few at a time, each group in one transaction: every commit writes out each
  // index page the group touched, and a sale line has dozens of indexes. The next pages are fetched
  // and parsed while a group is written.
  std::optional<QCoro::Task<QJsonObject>> suivante = demanderPage(shared_from_this(), action, base, offset);
  std::optional<QCoro::Task<>> ecriture;
  // Two positions are kept apart: lues counts the rows received, finEcriture is where the group
  // being written ends. Only finEcriture is ever saved, since rows that are merely received would
  // be skipped on resume if the write failed.
  qint64 finEcriture = offset;
  QJsonArray groupe;
  qint64 lues = offset;
  std::exception_ptr echec;
  for (int n = 0; n < kPagesMax && suivante; ++n) {
    const QJsonObject r = co_await std::move(*suivante);
    // A moved-from task must not be awaited again, and the empty optional is also what ends the
    // loop when no further page is asked for.
    suivante.reset();
    QJsonArray rows;
    try {
      verifierArret(arret);
      if (!serveur::status(r)) throw ErreurMeruva(serveur::message(r));
      rows = r.value(QLatin1String("data")).toArray();
    } catch (...) {
      // The pages already received are kept, and the import resumes after them.
      echec = std::current_exception();
    }
    // Leaves the loop instead of throwing, so the groups still in memory are handled below before
    // the error goes up.
    if (echec) break;
    if (rows.isEmpty()) break;
    // A full page is the only one followed by another request.
    if (rows.size() >= kTaillePage && n + 1 < kPagesMax)
      suivante = demanderPage(shared_from_this(), action, base, lues + rows.size());
    for (const QJsonValue& v : std::as_const(rows)) groupe.append(v);
    lues += rows.size();
    // Goes on gathering while the group is small and another page is coming. On the last page
    // suivante is empty, so the group is written whatever its size.
    if (groupe.size() < kLignesParEcriture && suivante) continue;
    // The previous group must be finished before the next one starts. Its end is saved here, while
    // finEcriture still belongs to it; the new value is set only after the new write has begun.
    if (ecriture) {
      co_await std::move(*ecriture);
      ecriture.reset();
      verifierArret(arret);
      p.setInt(cle, finEcriture);
    }
    // The task starts at once and is not awaited here: the loop goes back to wait for the next
    // page while the worker writes.
    ecriture = page(groupe);
    groupe = QJsonArray();
    finEcriture = lues;
  }
  // Rows are left here only when the loop broke off, on a failure or on an empty page after a full
  // one; otherwise the last turn has already handed them over.
  if (!groupe.isEmpty()) {
    if (ecriture) {
      co_await std::move(*ecriture);
      p.setInt(cle, finEcriture);
    }
    ecriture = page(groupe);
    finEcriture = lues;
  }
  // The last write is awaited in every case, so no job started here is still running when the step
  // reports its end.
  if (ecriture) {
    co_await std::move(*ecriture);
    verifierArret(arret);
    p.setInt(cle, finEcriture);
  }
  // Raised only now, with the offset of the written groups saved: the step is reported as failed,
  // but the next run starts after those rows.
  if (echec) std::rethrow_exception(echec);
  // Reached only without any failure. With the key gone, the next import of the same period reads
  // from offset 0 again.
  p.remove(cle);
}

// Runs one step and returns its error text, empty on success. A negative limiteMs takes the
// process-wide limit.
QCoro::Task<QString> DashboardImportService::executerEtape(ImportStep etape, int limiteMs) {
  if (limiteMs < 0) limiteMs = g_limiteEtapeMs;
  // A fresh flag for each step. The step before may still be suspended on a request, and it must
  // go on seeing its own flag, already set, and not one put back to false.
  _arret = std::make_shared<std::atomic<bool>>(false);
  const auto arret = _arret;
  auto fin = std::make_shared<DashboardImportFinEtape>();
  {
    // QCoro tasks start at once and go on after their Task object is destroyed, so the step
    // outlives this block. It may even be over already, which is why termine is tested before any
    // wait.
    auto t = executerDetache(etape.run, fin, shared_from_this());
    Q_UNUSED(t);
  }
  if (!fin->termine) {
    // Whichever comes first: the step's end or its limit.
    Minuterie limite;
    // The end of the step restarts the timer with no delay, so a single co_await covers both
    // cases. With limite as the context object, the connection goes away with the timer, and a
    // step that ends late calls nothing that is gone.
    QObject::connect(fin.get(), &DashboardImportFinEtape::fini, &limite, [&limite] { limite.demarrer(0); });
    limite.demarrer(horloge::delaiMs(limiteMs));
    co_await qCoro(&limite, &Minuterie::ecoulee);
  }
  // The flag decides, not the timer: a step that ended just as its limit ran out still counts with
  // its own result.
  if (fin->termine) co_return fin->erreur;
  // Past its limit: the step writes no more; the job under way rolls back before the next step.
  arret->store(true);
  // Waits for the worker to be idle. Without it, the next step could be queued behind writes of
  // the abandoned one, and spend its own time limit waiting for them.
  QCoro::Task<> vidange = viderTravailleur(*_travailleur);
  co_await std::move(vidange);
  co_return kTexteDelai;
}

// The path from a receiver to the database: the job runs whole in one transaction, or is not kept.
// An exception thrown inside it comes back through the co_await and fails the step.
QCoro::Task<> DashboardImportService::ecrire(std::function<void(Executor&)> travail,
                                             std::shared_ptr<std::atomic<bool>> arret) {
  co_await DatabaseService::instance().database();
  // The limit may pass while the database is awaited, so the flag is read after that wait and
  // before a job is queued.
  verifierArret(arret);
  QCoro::Task<> tache = executerImport(*_travailleur, travail, arret);
  co_await std::move(tache);
}

// Returns the rows found under `cle`, or throws with the server's message, or with `fallback` when
// the server gave none. A missing key or a value that is not an array gives an empty array, which
// callers cannot tell from "no rows".
QCoro::Task<QJsonArray> DashboardImportService::lignes(ChampsFormulaire champs, QString fallback, QString url,
                                                       QString cle) {
  const auto arret = _arret;
  const QJsonObject r = co_await _apiPost(champs, url);
  verifierArret(arret);
  if (!serveur::status(r)) {
    const QString m = serveur::message(r);
    throw ErreurMeruva(m.isEmpty() ? fallback : m);
  }
  co_return r.value(cle).toArray();
}

// Sorts out the rows that pull::motifRejet refuses, so that one bad row does not fail the whole
// table. Refused rows are gathered and logged once at the end; `cle` serves only to name them in
// that log.
QJsonArray DashboardImportService::lignesSaines(Executor& executor, const QString& table,
                                                const QJsonArray& rows, const QString& cle) {
  const QSet<QString> numeriques = pull::colonnesNumeriques(executor, verifierIdentifiant(table));
  pull::Rejets rejets;
  QJsonArray saines;
  for (const QJsonValue& v : rows) {
    const QJsonObject ligne = v.toObject();
    const QString motif = pull::motifRejet(table, ligne, numeriques);
    if (motif.isEmpty())
      saines.append(v);
    else
      rejets.ajouter(table, serveur::texte(ligne.value(cle)), motif);
  }
  rejets.journaliser(QStringLiteral("[Import] "));
  return saines;
}

// The columns are read once per table and kept for the life of the engine, so a column added
// meanwhile is not seen. The reference points into the cache: use it for the table in hand and do
// not keep it.
const QSet<QString>& DashboardImportService::colonnes(Executor& executor, const QString& table) {
  auto it = _colonnes.constFind(table);
  if (it == _colonnes.cend()) it = _colonnes.insert(table, pull::colonnesLocales(executor, table));
  return *it;
}

// Columns unknown to the local table are dropped, so a field added on the server does not break
// the insert. The server's id is dropped as well, as the local id is the database's own.
Row DashboardImportService::_filtrerColonnes(Executor& executor, const QString& table, const Row& row) {
  const QSet<QString>& cols = colonnes(executor, table);
  Row r;
  for (auto it = row.cbegin(); it != row.cend(); ++it)
    if (it.key() != QLatin1String("id") && cols.contains(it.key())) r.insert(it.key(), it.value());
  return r;
}

// Makes the named fields numbers, so that text or null never reaches a numeric column through
// them. True becomes 1.0; null, an object or text that cannot be read becomes 0.0. A field absent
// from the row stays absent rather than becoming 0.
QJsonObject DashboardImportService::_normalize(const QJsonObject& row, const QStringList& champs) {
  QJsonObject r = row;
  for (const QString& c : champs) {
    const auto it = r.constFind(c);
    if (it == r.constEnd()) continue;
    // Copied out before the insert below, which changes the object the iterator points into.
    const QJsonValue v = *it;
    double d = 0.0;
    if (v.isDouble()) {
      d = v.toDouble();
    } else if (v.isString()) {
      d = lecteurNombre::valeur(v.toString()).value_or(0.0);
    } else if (v.isBool()) {
      d = v.toBool() ? 1.0 : 0.0;
    }
    r.insert(c, d);
  }
  return r;
}

namespace {
// The table's sync-state column when it has one.
QString colonneEtatImport(const QSet<QString>& cols, const QString& table) {
  const std::optional<QString> c = registreSync::etatColDe(table);
  // The registered column counts only if this database really has it; otherwise `etat` is tried.
  // An empty result means the table has no such column, and _upsert then has no pending row to
  // protect.
  if (c && cols.contains(*c)) return *c;
  if (cols.contains(QStringLiteral("etat"))) return QStringLiteral("etat");
  return {};
}
}  // namespace

// Replaces the local row matched by `where` with the server's, and returns false without touching
// it when a match is still marked 'no', that is, not yet sent. `where` goes into the SQL as it is,
// followed by AND: it must be fixed text with placeholders and no OR at its top level.
bool DashboardImportService::_upsert(Executor& executor, const QString& table, const QString& where,
                                     const QVariantList& args, const Row& values) {
  // Rows the server sent: written as received, whoever wrote them there.
  const proprietaires::Portee reception(proprietaires::Proprietaire::reception);
  const QSet<QString>& cols = colonnes(executor, table);
  const QString etat = colonneEtatImport(cols, table);
  if (!etat.isEmpty()) {
    const Rows enAttente = executor.rawQuery(QStringLiteral("SELECT 1 FROM ") + verifierIdentifiant(table) +
                                                 QStringLiteral(" WHERE ") + where + QStringLiteral(" AND ") +
                                                 etat + QStringLiteral(" = 'no' LIMIT 1"),
                                             args);
    if (!enAttente.isEmpty()) return false;
  }
  // The server's copy takes the place of the local row.
  executor.supprimerLignes(table, where, args);
  // Delete then insert gives the row a new local id, unlike ecrireGenerique, which updates in
  // place.
  executor.insert(table, _filtrerColonnes(executor, table, values), Conflit::Replace);
  return true;
}

namespace {
void ecrireGenerique(const QJsonArray& recues, const QString& idm, const QString& idSuc, const QString& table,
                     const QString& keyOverride, const std::shared_ptr<std::atomic<bool>>& arret,
                     Executor& e) {
  const proprietaires::Portee reception(proprietaires::Proprietaire::reception);
  const QSet<QString> cols = pull::colonnesLocales(e, verifierIdentifiant(table));
  // A table this database does not have is passed over and the step succeeds, whereas
  // ecrireEntreprise makes the same case an error.
  if (cols.isEmpty()) return;
  const bool parSuccursale = cols.contains(QStringLiteral("id_suc"));
  QStringList etats;
  if (const auto c = registreSync::etatColDe(table)) {
    etats << *c;
  } else {
    etats << QStringLiteral("etat") << QStringLiteral("status_sync");
  }
  QString etatLocal;
  // The first of these columns that exists tells whether a local row is pending; further down,
  // each one that exists is set to 'ok'.
  for (const QString& c : etats)
    if (cols.contains(c) && etatLocal.isEmpty()) etatLocal = c;
  // The key that matches a received row to a local one: the caller's choice if the column exists,
  // then `iu`, then `code`. Left empty, rows cannot be matched and the whole scope is replaced.
  QString cle;
  if (!keyOverride.isEmpty() && cols.contains(keyOverride))
    cle = keyOverride;
  else if (cols.contains(QStringLiteral("iu")))
    cle = QStringLiteral("iu");
  else if (cols.contains(QStringLiteral("code")))
    cle = QStringLiteral("code");
  const QJsonArray rows =
      DashboardImportService::lignesSaines(e, table, recues, cle.isEmpty() ? QStringLiteral("id") : cle);
  const QString portee = parSuccursale ? QStringLiteral("idm = ? AND id_suc = ?") : QStringLiteral("idm = ?");
  const QVariantList porteeArgs = parSuccursale ? QVariantList{idm, idSuc} : QVariantList{idm};
  // COALESCE matters: in SQL, NULL <> 'no' is not true, so rows without any state would escape the
  // delete and then stand beside their new copies.
  const QString sauf = etatLocal.isEmpty()
                           ? QString()
                           : QStringLiteral(" AND COALESCE(") + etatLocal + QStringLiteral(", '') <> 'no'");
  // Without a key, the rows of this firm (and branch, if the table has one) are removed before the
  // received ones are inserted. Rows still marked 'no' stay.
  if (cle.isEmpty()) e.supprimerLignes(table, portee + sauf, porteeArgs);
  const QString recherche = QStringLiteral("SELECT id") +
                            (etatLocal.isEmpty() ? QString() : QStringLiteral(", ") + etatLocal) +
                            QStringLiteral(" FROM ") + table + QStringLiteral(" WHERE ") + cle +
                            QStringLiteral(" = ? AND ") + portee + QStringLiteral(" LIMIT 1");
  for (const QJsonValue& v : rows) {
    // Throwing in mid-loop undoes the delete above as well, since both are in the job's
    // transaction.
    if (arret->load()) throw EtapeArretee();
    QJsonObject src = v.toObject();
    Row r;
    const QJsonValue idServeur = src.value(QLatin1String("id"));
    for (auto it = src.begin(); it != src.end(); ++it) r.insert(it.key(), pull::valeurSql(*it));
    r.remove(QStringLiteral("id"));
    // The server's id is kept in id_enligne, unless the row already brings a usable one. A row
    // with id 41 and id_enligne absent, null or 0 is stored with id_enligne 41; with id_enligne 17
    // it keeps 17.
    if (!idServeur.isNull() && !idServeur.isUndefined() && cols.contains(QStringLiteral("id_enligne"))) {
      const QVariant enLigne = r.value(QStringLiteral("id_enligne"));
      if (enLigne.isNull() || enLigne.toString() == QLatin1String("0"))
        r.insert(QStringLiteral("id_enligne"), pull::valeurSql(idServeur));
    }
    // Not taken from the server, so an update leaves the local value alone.
    r.remove(QStringLiteral("id_local"));
    // Firm and branch are those of the request, whatever the row says. The lookup below filters on
    // the same values, so a row written here is found again at the next import.
    r.insert(QStringLiteral("idm"), idm);
    if (parSuccursale) r.insert(QStringLiteral("id_suc"), idSuc);
    for (const QString& c : etats)
      if (cols.contains(c)) r.insert(c, QStringLiteral("ok"));
    Row garde;
    // Nulls are left out: on update the local value stays, and on insert the column takes its
    // default.
    for (auto it = r.cbegin(); it != r.cend(); ++it)
      if (!it.value().isNull() && cols.contains(it.key())) garde.insert(it.key(), it.value());
    if (!cle.isEmpty()) {
      const QString valeurCle = serveur::texte(src.value(cle));
      // Empty, "no" and "0" stand for a missing key. Such a row is skipped, because it could match
      // an unrelated row or be inserted anew at each import.
      if (valeurCle.isEmpty() || valeurCle == QLatin1String("no") || valeurCle == QLatin1String("0"))
        continue;
      // The arguments follow the order of the placeholders: key first, then scope. A key that
      // comes twice in one answer finds the row just inserted and updates it.
      const Rows trouve = e.rawQuery(recherche, QVariantList{valeurCle} + porteeArgs);
      if (!trouve.isEmpty()) {
        // Local changes not yet sent win over the server's copy.
        if (!etatLocal.isEmpty() && trouve.first().value(etatLocal).toString() == QLatin1String("no"))
          continue;
        // Updating by local id keeps that id, so whatever refers to it stays valid.
        e.update(table, garde, QStringLiteral("id = ?"), {trouve.first().value(QStringLiteral("id"))});
        continue;
      }
    }
    e.insert(table, garde);
  }
}

void ecrireEntreprise(const std::shared_ptr<DashboardImportService>& self, const QJsonArray& recues,
                      const QString& idm, const QString& table,
                      const std::shared_ptr<std::atomic<bool>>& arret, Executor& e) {
  // A table missing here fails the step with the database's own error.
  if (self->colonnes(e, verifierIdentifiant(table)).isEmpty())
    e.rawQuery(QStringLiteral("SELECT 1 FROM ") + table + QStringLiteral(" LIMIT 1"));
  const QJsonArray rows = DashboardImportService::lignesSaines(e, table, recues, QStringLiteral("iu"));
  for (const QJsonValue& v : rows) {
    if (arret->load()) throw EtapeArretee();
    const QJsonObject src = v.toObject();
    const QString iu = serveur::texte(src.value(QLatin1String("iu")));
    // The same values as in ecrireGenerique count as no key; here `iu` is the only key, so the row
    // cannot be placed.
    if (iu.isEmpty() || iu == QLatin1String("no") || iu == QLatin1String("0")) continue;
    Row r;
    for (auto it = src.begin(); it != src.end(); ++it)
      if (!it->isNull()) r.insert(it.key(), pull::valeurSql(*it));
    r.insert(QStringLiteral("idm"), idm);
    r.insert(QStringLiteral("etat"), QStringLiteral("ok"));
    // Matched on `iu` and firm only, with id_suc stored as received, because these tables cover
    // all the firm's branches. A false result, for a pending local row, is simply ignored.
    self->_upsert(e, table, QStringLiteral("iu = ? AND idm = ?"), {iu, idm}, r);
  }
}
}  // namespace

// ---- generic and firm-wide receivers -----------------------------------------------------------

QCoro::Task<> DashboardImportService::_recevoirGenerique(QString idm, QString idSuc, QString action,
                                                         QString table, OptionsGenerique o) {
  const auto arret = _arret;
  ChampsFormulaire champs{
      {QStringLiteral("action"), action}, {QStringLiteral("idm"), idm}, {QStringLiteral("id_suc"), idSuc}};
  if (o.avecDates) {
    champs.append({QStringLiteral("start_date"), o.startDate});
    champs.append({QStringLiteral("end_date"), o.endDate});
  }
  const QString repli = QStringLiteral("erreur ") + action;
  const QJsonArray rows = co_await lignes(champs, repli, o.endpoint, o.dataKey);
  // An empty answer leaves the table as it is. This matters for tables without a key, where
  // ecrireGenerique would otherwise clear the scope and insert nothing.
  if (rows.isEmpty()) co_return;
  // bind_front copies its arguments into the job, which therefore owns the rows and the flag and
  // leaves only the Executor to be supplied.
  co_await ecrire(std::bind_front(&ecrireGenerique, rows, idm, idSuc, table, o.keyOverride, arret), arret);
}

// The action is derived from the table name: licences_rc is asked for with get_licences_rc. The
// empty id_suc makes the request one for the firm, not for a branch.
QCoro::Task<> DashboardImportService::_recevoirPorteeEntreprise(QString idm, QString table) {
  const auto arret = _arret;
  const ChampsFormulaire champs{{QStringLiteral("action"), QStringLiteral("get_") + table},
                                {QStringLiteral("idm"), idm},
                                {QStringLiteral("id_suc"), QString()}};
  const QString repli = QStringLiteral("erreur get_") + table;
  const QJsonArray rows = co_await lignes(champs, repli);
  // Run even with no rows, so that a table missing locally is still reported.
  co_await ecrire(std::bind_front(&ecrireEntreprise, shared_from_this(), rows, idm, table, arret), arret);
}

// ---- steps -------------------------------------------------------------------------------------

namespace {
// One line of the step tables below. A null endpoint or dataKey leaves the default of
// OptionsGenerique in place.
struct EtapeGenerique {
  const char* label;
  const char* action;
  const char* table;
  const char* endpoint = nullptr;  // under /meruva/mob/
  const char* dataKey = nullptr;
};

struct BlocSecteur {
  std::function<bool(const QString&)> condition;
  QList<EtapeGenerique> generiques;
};

// A static inside the function is built on first use, so steps can be registered from another
// file's static initialisation whatever the order. The list keeps the order of registration, which
// is also the order of execution.
QList<QPair<QString, DashboardImportService::EtapesSecteur>>& etapesSecteurs() {
  static QList<QPair<QString, DashboardImportService::EtapesSecteur>> e;
  return e;
}
}  // namespace

// Builds the list without running anything. Each step holds a shared_ptr to the engine, so the
// list alone keeps it alive. Mind the parameters: the end date comes first and the start date
// last, and as all are strings a swap would compile. The order of steps matters too, since
// importAllSilencieux saves a position in this list.
QList<ImportStep> DashboardImportService::_buildSteps(QString fin, QString idSuc, QString idm,
                                                      QString secteur, QString debut) {
  auto self = shared_from_this();
  QList<ImportStep> s;
  // For actions handled by _recevoirFixe. Without `dates` it passes empty strings, and the period
  // is not sent on to the receiver.
  auto fixe = [&](const char* label, const char* action, bool dates = false) {
    const QString a = QString::fromLatin1(action);
    s.append({QString::fromUtf8(label), [self, a, idm, idSuc, debut, fin, dates] {
                return self->_recevoirFixe(a, idm, idSuc, dates ? debut : QString(), dates ? fin : QString());
              }});
  };
  // For tables whose columns can be copied as they come: the step needs just an action and a table
  // name, and ecrireGenerique does the rest.
  auto generique = [&](const EtapeGenerique& g) {
    OptionsGenerique o;
    if (g.endpoint) o.endpoint = kCheminMob + QString::fromLatin1(g.endpoint);
    if (g.dataKey) o.dataKey = QString::fromLatin1(g.dataKey);
    const QString action = QString::fromLatin1(g.action);
    const QString table = QString::fromLatin1(g.table);
    s.append({QString::fromUtf8(g.label), [self, idm, idSuc, action, table, o] {
                return self->_recevoirGenerique(idm, idSuc, action, table, o);
              }});
  };
  auto entreprise = [&](const char* label, const char* table) {
    const QString t = QString::fromLatin1(table);
    s.append({QString::fromUtf8(label), [self, idm, t] { return self->_recevoirPorteeEntreprise(idm, t); }});
  };

  s.append(
      {QStringLiteral("Catégories"), [self, idm, idSuc] { return self->_recevoirCategories(idm, idSuc); }});
  s.append({QStringLiteral("Produits"), [self, idm, idSuc] { return self->_recevoirProduits(idm, idSuc); }});
  s.append({QStringLiteral("Entrées stock"),
            [self, idm, idSuc, debut, fin] { return self->_recevoirEntrees(idm, idSuc, debut, fin); }});
  s.append({QStringLiteral("Ventes"),
            [self, idm, idSuc, debut, fin] { return self->_recevoirVentes(idm, idSuc, debut, fin); }});
  fixe("Dépenses", "get_depenses", true);
  s.append({QStringLiteral("Clients"), [self, idm, idSuc] { return self->_recevoirClients(idm, idSuc); }});
  fixe("Catégories de dépenses", "get_categories_depenses");
  fixe("Fournisseurs", "get_fournisseurs");
  fixe("Journaliers", "get_journaliers", true);
  fixe("Proformas", "get_proformas");
  fixe("Bons commandes", "get_bons_commandes");
  fixe("Entrées trésorerie", "get_approvisionner_caisse");
  fixe("Solde caisse", "get_solde_caisse");
  fixe("Biens", "get_biens");
  fixe("Paiements loyer", "get_paiements_loyer");
  s.append({QStringLiteral("Succursales"), [self, idm] { return self->_recevoirSuccursales(idm); }});
  s.append(
      {QStringLiteral("Inventaires"), [self, idm, idSuc] { return self->_recevoirInventaires(idm, idSuc); }});
  generique({"Charges de revient", "get_charges_produit", "charges_produit"});
  generique({"Emplacements", "get_emplacements_produits", "emplacement_produits"});
  generique({"Unités de mesure", "get_unite_mesure", "unite_mesure"});
  generique({"Comptes de paiement", "get_compte_tresorerie", "compte_tresorerie"});
  s.append(
      {QStringLiteral("Points de fidelite"), [self, idm] { return self->_recevoirGestionFidelite(idm); }});
  entreprise("Comptes de fidelite", "fidelite_comptes");
  entreprise("Licences RC", "licences_rc");
  entreprise("Consommations RC", "consommations_rc");

  if (secteurParmi(secteur, {u"RESTAURANT", u"SALON DE COIFFURE MIXTE"})) {
    fixe("Tables", "get_tables");
    s.append(
        {QStringLiteral("Serveurs"), [self, idm, idSuc] { return self->_recevoirServeurs(idm, idSuc); }});
  }
  if (estSecteurEcole(secteur)) {
    fixe("Années scolaires", "get_annees_scolaires");
    fixe("Sections", "get_sections");
    fixe("Options école", "get_options_ecole");
    fixe("Classes", "get_classes");
    fixe("Frais autres", "get_frais_autres");
    fixe("Apprenants", "get_apprenants");
    s.append({QStringLiteral("Présences école"), [self, idm, idSuc, debut, fin] {
                return self->_recevoirPresencesEcole(idm, idSuc, debut, fin);
              }});
    fixe("Inscriptions par année", "get_inscriptions_ecole");
  }
  if (secteurParmi(secteur, {u"CENTRE DE SANTE", u"CABINET MEDICAL", u"CLINIQUE", u"HOPITAL"})) {
    fixe("Médecins", "get_medecins");
    fixe("Personnels hôpital", "get_personnels_hopital");
    fixe("Chambres hôpital", "get_chambres_hopital");
    fixe("Admissions", "get_admissions_hopital");
    fixe("Patients", "get_patients");
    fixe("Consultations", "get_consultations");
    fixe("Factures patient", "get_factures_patient");
    fixe("Soins", "get_soins");
    fixe("Litiges", "get_litiges_hopital");
  }
  if (estSecteur(secteur, u"SALLE DE SPORT")) {
    // Only the first entry names its type. The compiler deduces the list's type from it, and the
    // bare braces after it follow, so an entry put in front must name the type in its turn.
    for (const EtapeGenerique& g : {EtapeGenerique{"Abonnés salle", "get_abonnes_salle", "abonnes_salle"},
                                    {"Abonnements salle", "get_abonnements_salle", "abonnements_salle"},
                                    {"Présences salle", "get_presences_gym", "presences_gym"},
                                    {"Tests de niveau", "get_tests_niveau_salle", "tests_niveau_salle"},
                                    {"Coachs", "get_coachs_salle", "coachs_salle"},
                                    {"Présences coachs", "get_presences_coach", "presences_coach"}})
      generique(g);
  }
  if (estSecteur(secteur, u"PARKING")) {
    for (const EtapeGenerique& g :
         {EtapeGenerique{"Tarifs parking", "get_parking_tarifs", "parking_tarifs"},
          {"Places parking", "get_parking_places", "parking_places"},
          {"Abonnés parking", "get_parking_abonnes", "parking_abonnes"},
          {"Encaissements parking", "get_parking_encaissements", "parking_encaissements"},
          {"Tickets parking", "get_parking_tickets", "parking_tickets"}})
      generique(g);
  }
  if (estSecteur(secteur, u"COLLECTE DES TAXES / PAIEMENTS")) {
    for (const EtapeGenerique& g :
         {EtapeGenerique{"Services taxes", "get_services_taxes", "services_taxes"},
          {"Libellés taxes", "get_libelles_taxes", "libelles_taxes"},
          {"Contribuables", "get_contribuables", "contribuables"},
          {"Paiements taxes", "get_operations_paiement_taxes", "operations_paiement_taxes"}})
      generique(g);
  }
  if (estSecteur(secteur, u"CHANGE ET MOBILE MONEY")) {
    for (const EtapeGenerique& g :
         {EtapeGenerique{"Opérations de change", "get_operations_changes", "operations_changes"},
          {"Taux de change", "get_produits_change", "produits_change"},
          {"Opérations mobile money", "get_operations_mobile_money", "operations_mobile_money"},
          {"Réseaux", "get_resaux", "resaux"},
          {"Devises", "get_devises", "devises"},
          {"Caisse change", "get_caisse_change", "caisse_change"}})
      generique(g);
    // Not the compte_tresorerie table received above for each sector: the names differ by one
    // letter, and these two are asked for the whole firm.
    entreprise("Comptes de trésorerie", "comptes_tresorerie");
    entreprise("Mouvements de trésorerie", "mouvements_tresorerie");
  }
  if (estSecteur(secteur, u"EPARGNE A LA CARTE")) {
    for (const EtapeGenerique& g :
         {EtapeGenerique{"Membres épargne", "get_membres_epargnes_cartes", "membres_epargnes_cartes"},
          {"Cartes membres", "get_cartes_membres", "cartes_membres"},
          {"Opérations épargne carte", "get_operations_epargne_carte", "operations_epargne_carte"}})
      generique(g);
  }
  if (secteurParmi(secteur, {u"TRANSPORT ET LOGISTIQUE", u"LOCATION BUS AUX ENTREPRISES"})) {
    for (const EtapeGenerique& g :
         {EtapeGenerique{"Bus", "get_bus", "bus"},
          {"Chauffeurs", "get_chauffeurs", "chauffeurs"},
          {"Passagers", "get_passagers", "passagers"},
          {"Destinations", "get_destination_libelle", "destination_libelle"},
          {"Sièges / engins", "get_sieges_engins", "sieges_engins"},
          {"Biens en location", "get_loc_items", "loc_items"},
          {"Contrats de location", "get_loc_contrats", "loc_contrats"},
          {"Courses", "get_courses_transport", "courses_transport"},
          {"Services supplementaires", "get_services_transport", "services_transport"}})
      generique(g);
  }
  if (estSecteurHotel(secteur)) {
    // These actions go to their own script, /meruva/mob/api_hotel_mobile.php once kCheminMob is
    // put in front, so short names like get_config do not meet those of the dashboard endpoint.
    for (const EtapeGenerique& g :
         {EtapeGenerique{"Hôtel — config", "get_config", "hotel_config", "api_hotel_mobile.php"},
          {"Hôtel — chambres", "get_chambres", "hotel_chambres", "api_hotel_mobile.php"},
          {"Hôtel — tarifs", "get_tarifs", "hotel_tarifs", "api_hotel_mobile.php"},
          {"Hôtel — réservations", "get_reservations", "hotel_reservations", "api_hotel_mobile.php"},
          {"Hôtel — séjours", "get_sejours", "hotel_sejours", "api_hotel_mobile.php"},
          {"Hôtel — consommations", "get_consommations", "hotel_consommations", "api_hotel_mobile.php"},
          {"Hôtel — factures", "get_factures", "hotel_factures", "api_hotel_mobile.php"},
          {"Hôtel — paiements", "get_paiements", "hotel_paiements", "api_hotel_mobile.php"},
          {"Hôtel — locataires", "get_locataires", "hotel_locataires", "api_hotel_mobile.php"},
          {"Hôtel — garanties", "get_garanties", "hotel_garanties", "api_hotel_mobile.php"},
          {"Hôtel — loyers", "get_loyers", "hotel_loyers", "api_hotel_mobile.php"}})
      generique(g);
  }
  // Every sector keeps a staff register and its days, which the online routes write as pushed rows.
  for (const EtapeGenerique& g :
       {EtapeGenerique{"Travailleurs", "get_travailleurs", "travailleurs"},
        {"Présences travailleurs", "get_presences_travailleur", "presences_travailleur"},
        {"Sorties travailleurs", "get_sorties_travailleur", "sorties_travailleur"},
        {"Horaires de service", "get_horaires_service", "horaires_service"}})
    generique(g);
  if (secteurParmi(secteur, {u"EPARGNE ET CREDIT", u"ONG"})) {
    for (const EtapeGenerique& g :
         {EtapeGenerique{"Membres coopérative", "get_membres_epargne", "membres_epargne"},
          {"Produits d'épargne", "get_produit_epargne", "produit_epargne"},
          {"Produits de crédit", "get_produit_credit", "produit_credit"},
          {"Comptes d'épargne", "get_comptes_epargne", "comptes_epargne"},
          {"Comptes de crédit", "get_comptes_credit", "comptes_credit"},
          {"Opérations coopérative", "get_operations", "operations"}})
      generique(g);
  }
  if (estSecteur(secteur, u"SERVICE ABONNEMENT")) {
    // The first two send an empty action, as the script itself stands for the request, and their
    // rows are read under a key named after the table.
    for (const EtapeGenerique& g : {EtapeGenerique{"Abonnés service", "", "abonnes_service",
                                                   "recuperer_abonnes_service.php", "abonnes_service"},
                                    {"Prestations abonnés", "", "prestation_abonnes",
                                     "recuperer_prestation_abonnes.php", "prestation_abonnes"},
                                    {"Zones abonnés", "get_zones", "zones_abonnes", "api_zones.php"}})
      generique(g);
  }
  // Registered steps are asked for at each build and get the sector as an argument; what they
  // return is appended without any filter, so the choice by sector is theirs.
  for (const auto& [nom, etapes] : etapesSecteurs()) s += etapes(self, idm, idSuc, secteur, debut, fin);
  s.append(
      {QStringLiteral("Recalage du stock"), [self, idm, idSuc] { return self->_recalerStock(idm, idSuc); }});
  return s;
}

void DashboardImportService::enregistrerEtapesSecteur(const QString& nom, EtapesSecteur etapes) {
  // A known name has its steps replaced where they stand, so registering twice neither doubles
  // them nor changes their order.
  for (auto& [n, e] : etapesSecteurs())
    if (n == nom) {
      e = std::move(etapes);
      return;
    }
  etapesSecteurs().append({nom, std::move(etapes)});
}

// An unknown name is ignored. Lists already built keep their steps.
void DashboardImportService::retirerEtapesSecteur(const QString& nom) {
  etapesSecteurs().removeIf([&](const auto& p) { return p.first == nom; });
}

// ---- runners -----------------------------------------------------------------------------------

QCoro::Task<bool> DashboardImportService::importAllSilencieux(
    QDateTime debut, QDateTime fin, std::function<void(int, int, QString)> progression, QString secteur) {
  PreferencesStore& p = PreferencesStore::instance();
  const QString idm = p.texte(QStringLiteral("idm"));
  // Tested before the lock is taken: with no firm there is nothing to ask for.
  if (idm.isEmpty()) co_return false;
  // Held in the coroutine frame, so the lock opens on every way out, an exception included.
  const std::shared_ptr<VerrouImport> verrou = VerrouImport::prendre();
  if (!verrou) {
    qInfo().noquote() << QStringLiteral("[AutoSync/import] déjà en cours → ignore");
    co_return false;
  }
  const QString idSuc = p.texte(QStringLiteral("idsuc"));
  const QString d = debut.toString(formatsDate::kJourStocke);
  const QString f = fin.toString(formatsDate::kJourStocke);
  const QList<ImportStep> etapes = _buildSteps(f, idSuc, idm, secteur, d);
  // The key covers firm, branch and period, so a saved position is never applied to another
  // period's import.
  const QString cle = QStringLiteral("import_step2_") + idm + QLatin1Char('_') + idSuc + QLatin1Char('_') +
                      d + QLatin1Char('_') + f;
  qint64 depart = p.getInt(cle).value_or(0);
  // A saved position outside the list starts the import over. For example, 60 saved and only 50
  // steps now gives 0.
  if (depart < 0 || depart >= etapes.size()) depart = 0;
  bool toutOk = true;
  bool dansOrdre = true;
  for (qsizetype i = depart; i < etapes.size(); ++i) {
    if (progression) progression(int(i + 1), int(etapes.size()), etapes[i].label);
    const QString erreur = co_await executerEtape(etapes[i]);
    if (!erreur.isEmpty()) {
      qInfo().noquote() << QStringLiteral("importAllSilencieux [") + etapes[i].label + QStringLiteral("]: ") +
                               erreur;
      toutOk = false;
      // A failed step does not stop the others, but it freezes the saved position. If steps 0 and
      // 1 succeed, 2 fails and 3 succeeds, the value stays at 2, and the next run starts with the
      // failed step and repeats 3.
      dansOrdre = false;
      continue;
    }
    if (dansOrdre) p.setInt(cle, i + 1);
  }
  // After a failure the key stays, which is what makes the next run resume.
  if (toutOk) p.remove(cle);
  co_return toutOk;
}

std::optional<DashboardImportService::RunManuel> DashboardImportService::preparerManuel(QDateTime debut,
                                                                                        QDateTime fin,
                                                                                        QString secteur) {
  // Prepares a run whose steps the caller executes itself. The lock is taken now, not at the first
  // step, so no other import can start in between.
  std::shared_ptr<VerrouImport> verrou = VerrouImport::prendre();
  if (!verrou) {
    qInfo().noquote() << QStringLiteral("[AutoSync/import] déjà en cours → ignore");
    return std::nullopt;
  }
  const PreferencesStore& p = PreferencesStore::instance();
  auto moteur = creer();
  // The engine gets the lock as well as the returned RunManuel, since a step still in progress may
  // keep the engine alive after the caller has dropped its RunManuel.
  moteur->garderVerrou(verrou);
  QList<ImportStep> etapes =
      moteur->_buildSteps(fin.toString(formatsDate::kJourStocke), p.texte(QStringLiteral("idsuc")),
                          p.texte(QStringLiteral("idm")), secteur, debut.toString(formatsDate::kJourStocke));
  // Returning here destroys the local holders, so the lock does not stay taken for a run that will
  // not happen.
  if (etapes.isEmpty()) return std::nullopt;
  return RunManuel{std::move(moteur), std::move(verrou), std::move(etapes)};
}
