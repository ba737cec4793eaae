/*
 * Erases or resets one firm's data, on the server through a form post and on the device through
 * SQLite. The entry for an action supplies its texts and its server endpoint. The admin password
 * check, the count of unsent rows, the server request and the local effect are separate calls that
 * don't trigger one another, so the caller sets their order; the count only makes sense before the
 * local rows are gone. The local effect goes from the coroutine to one shared worker thread, which
 * deletes table by table and, for some actions, then has the stock service rebaseline each branch.
 */
#include "profil/purge_donnees.h"

#include <QDebug>
#include <algorithm>

#include "auth/mot_de_passe_local.h"
#include "auth/preferences_protegees.h"
#include "core/connexion_sqlite.h"
#include "core/database_service.h"
#include "core/erreur.h"
#include "core/executor.h"
#include "core/preferences_store.h"
#include "core/proprietaires.h"
#include "core/travailleur_base.h"
#include "stock/stock_service.h"

namespace purgeDonnees {
namespace {
// Upper bound of rows per DELETE statement in supprimerPurge; setLotSuppression keeps it at 1 or
// more.
int lotPurge = 20000;

// A trigger that must see each deleted row keeps SQLite from dropping the table's pages at once.
bool suppressionSurveillee(Executor& db, const QString& table) {
  // The pattern needs a space on both sides of "DELETE ON": "AFTER DELETE ON ventes" matches,
  // while an insert or update trigger whose body holds only "DELETE FROM" does not.
  return !db.rawQuery(QStringLiteral("SELECT 1 FROM sqlite_master WHERE type = 'trigger' AND tbl_name = ? "
                                     "AND upper(sql) LIKE '% DELETE ON %' LIMIT 1"),
                      {table})
              .isEmpty();
}

// Not a coroutine: no frame holds the job's lambda (GCC warns about a frame holding a type without
// linkage).
QCoro::Task<std::optional<QString>> surLeFil(ActionPurge action, QString idm, QString idsuc) {
  // Created on the first call and kept for the life of the process, so every local purge goes
  // through the same worker.
  static TravailleurBase fil;
  // The lambda captures copies, because the job may still be running after this function has
  // returned its task and its parameters are gone.
  return fil.executer(
      [action, idm, idsuc](ConnexionSqlite& c) { return PurgeDonnees::effetLocal(c, action, idm, idsuc); });
}
}  // namespace
}  // namespace purgeDonnees

namespace {
const QString kSuppressionPurge = QStringLiteral("Erreur lors de la suppression: ");
const QString kAdminPurge =
    QStringLiteral(" Veuillez saisir votre mot de passe administrateur pour confirmer.");

// Lists the branches to rebaseline, without duplicates: the given one first, even if it has no
// product, then those found in the firm's products. With idsuc "A" and products in A and B the
// result is A, B. An empty idsuc is skipped.
QStringList branchesPurge(Executor& db, const QString& idm, const QString& idsuc) {
  QStringList b;
  if (!idsuc.isEmpty()) b << idsuc;
  for (const Row& r : db.rawQuery(
           QStringLiteral("SELECT DISTINCT id_suc FROM produits WHERE idm = ? AND COALESCE(id_suc,'') <> ''"),
           {idm})) {
    const QString s = r.value(QStringLiteral("id_suc")).toString();
    if (!s.isEmpty() && !b.contains(s)) b << s;
  }
  return b;
}

// A table that holds only the firm's rows (the usual device) is emptied whole when SQLite can drop its
// pages; otherwise in bounded batches, each its own statement: a write of the interface waits for one
// batch, never for the whole table.
void supprimerPurge(Executor& db, const QString& table, const QString& idm) {
  // A named local, so the scope lasts until the function returns and covers the single DELETE as
  // well as every batch.
  const proprietaires::Portee purge(proprietaires::Proprietaire::profil);
  // IS NOT also matches rows whose idm is NULL. With <> the comparison would give NULL, those rows
  // would go unseen, and the unfiltered DELETE would take them too.
  const bool seule =
      db.rawQuery(QStringLiteral("SELECT 1 FROM ") + table + QStringLiteral(" WHERE idm IS NOT ? LIMIT 1"),
                  {idm})
          .isEmpty();
  if (seule && !purgeDonnees::suppressionSurveillee(db, table)) {
    // SQLite can drop a table's pages at once only when the DELETE has no WHERE clause, which is
    // why the two checks above must come first.
    db.rawUpdate(QStringLiteral("DELETE FROM ") + table);
    return;
  }
  const QString lot = QStringLiteral("DELETE FROM ") + table +
                      QStringLiteral(" WHERE rowid IN (SELECT rowid FROM ") + table +
                      QStringLiteral(" WHERE idm = ? LIMIT ?)");
  // Runs until a statement deletes nothing. With 45000 rows and batches of 20000 that is 20000,
  // 20000, 5000, then 0: four statements.
  while (db.rawUpdate(lot, {idm, purgeDonnees::lotPurge}) > 0) {
  }
}

void supprimerPurge(Executor& db, const char* table, const QString& idm) {
  supprimerPurge(db, QString::fromLatin1(table), idm);
}
}  // namespace

// Built once, on the first call, from the two text constants above. The returned reference stays
// valid, so callers may keep references to its entries.
const QList<DefinitionPurge>& PurgeDonnees::definitions() {
  static const QList<DefinitionPurge> d = {
      {ActionPurge::Stock,
       "RÉINITIALISER LE STOCK",
       "REINITIALISER LE STOCK",
       "Cette action remettra la quantité de stock de vos produits à 0." + kAdminPurge,
       "restaurerstock.php",
       "Quantités des produits réinitialisées avec succès!",
       "Erreur lors de la réinitialisation: ",
       {}},
      {ActionPurge::Produits,
       "SUPPRIMER TOUS LES PRODUITS",
       "Suppression définitive des produits",
       "Cette action supprimera définitivement la liste de vos produits et stock." + kAdminPurge,
       "restaurerproduit.php",
       "Données des produits supprimées avec succès!",
       kSuppressionPurge,
       {}},
      {ActionPurge::Entrees,
       "SUPPRIMER LES ENTREES STOCK",
       "Suppression définitive des entrées / sorties Stock",
       "Cette action supprimera définitivement toutes vos données des entrées / sorties stock." + kAdminPurge,
       "restaurerentrees.php",
       "Données des entrées/sorties supprimées avec succès!",
       kSuppressionPurge,
       {"entre_sorties"}},
      {ActionPurge::Clients,
       "SUPPRIMER TOUS LES CLIENTS",
       "Suppression définitive des clients",
       "Cette action supprimera définitivement tous vos clients." + kAdminPurge,
       "restaurerclients.php",
       "Données des clients supprimées avec succès!",
       kSuppressionPurge,
       {}},
      {ActionPurge::Ventes,
       "SUPPRIMER TOUTES LES VENTES",
       "Suppression Définitive des Ventes",
       "Cette action supprimera définitivement toutes vos données ventes enregistrées." + kAdminPurge,
       "restaurerventes.php",
       "Données des ventes supprimées avec succès!",
       kSuppressionPurge,
       {"ventes", "journaliers"}},
      {ActionPurge::Tout,
       "SUPPRIMER TOUTES LES DONNÉES",
       "Supprimer tout",
       "Cette action supprimera définitivement toutes vos données." + kAdminPurge,
       "restaurer.php",
       "Données supprimées avec succès!",
       "Erreur lors de la suppression des données: ",
       {}},
  };
  return d;
}

// Each action handled in effetLocal has an entry, so the final return only serves a value outside
// that set; it also means a reference is always returned.
const DefinitionPurge& PurgeDonnees::definition(ActionPurge action) {
  for (const DefinitionPurge& d : definitions())
    if (d.action == action) return d;
  return definitions().first();
}

// These names are joined directly into SQL text, since a table name can't be a bound parameter.
// Keep them fixed, plain identifiers.
const QStringList& PurgeDonnees::tablesToutes() {
  static const QStringList t = {"admissionHopital",
                                "anneescolaire",
                                "apprenants",
                                "approvisionner_caisse",
                                "biens",
                                "bons_commandes",
                                "chambresHopital",
                                "categories",
                                "classes",
                                "clients",
                                "consultations",
                                "depenses",
                                "entre_sorties",
                                "facturepatient",
                                "fournisseurs",
                                "fraisAutres",
                                "journaliers",
                                "libelle_caisse",
                                "litigeHopital",
                                "marques",
                                "medecins",
                                "optionsEcole",
                                "paiementcoiffeurs",
                                "paiementloyer",
                                "patients",
                                "personnelsHopital",
                                "produits",
                                "sections",
                                "serveurs",
                                "soins",
                                "solde_caisse",
                                "tbl",
                                "ventes"};
  return t;
}

// Accepts the password of any local account with the Admin role, not of one given user. Stops at
// the first match; with no Admin row the answer is false.
bool PurgeDonnees::adminValide(Executor& db, const QString& motDePasse) {
  for (const Row& r : db.rawQuery(QStringLiteral("SELECT password FROM login WHERE role = 'Admin'")))
    if (MotDePasseLocal::verifier(motDePasse, r.value(QStringLiteral("password")).toString())) return true;
  return false;
}

// Counts, per table, the firm's rows still marked 'no' in etat. The result keeps the order of the
// given tables, with one entry for each, zero counts included.
QList<QPair<QString, int>> PurgeDonnees::nonEnvoyes(Executor& db, const QString& idm,
                                                    const QStringList& tables) {
  QList<QPair<QString, int>> comptes;
  for (const QString& t : tables) {
    int n = 0;
    try {
      const Rows r = db.rawQuery(
          QStringLiteral("SELECT COUNT(*) AS c FROM ") + t + QStringLiteral(" WHERE idm = ? AND etat = 'no'"),
          {idm});
      if (!r.isEmpty()) n = r.first().value(QStringLiteral("c")).toInt();
    } catch (const std::exception&) {
      // One table whose query throws doesn't stop the count of the others.
      n = 0;
    }
    comptes.append({t, n});
  }
  return comptes;
}

// Returns an empty string when nothing is waiting, so the result is both the test and the message.
// With ventes at 3, journaliers at 0 and clients at 2, the text starts with 5 and lists "3 dans
// ventes, 2 dans clients".
QString PurgeDonnees::texteNonEnvoyes(const QList<QPair<QString, int>>& comptes) {
  int total = 0;
  QStringList parts;
  for (const auto& [table, n] : comptes) {
    total += n;
    if (n > 0) parts << QString::number(n) + QStringLiteral(" dans ") + table;
  }
  if (total == 0) return {};
  return QString::number(total) + QStringLiteral(" ligne(s) n'ont pas encore été envoyées au serveur (") +
         parts.join(QStringLiteral(", ")) +
         QStringLiteral(
             "). Les purger maintenant les perdrait définitivement.\n\nOuvrez Synchronisation → « Tout "
             "envoyer maintenant », attendez « passe terminée », puis revenez.");
}

// The stored preference wins; if it is absent or empty, the environment variable is read, and the
// result is empty if that isn't set either.
QString PurgeDonnees::clePurge() {
  const std::optional<QString> v = PreferencesProtegees::lire(QStringLiteral("cle_purge"));
  return v && !v->isEmpty() ? *v : qEnvironmentVariable("MERUVA_CLE_PURGE");
}

// Only sends the request and hands back the server's reply; local tables are untouched. idm is
// taken by value so that it lives in the coroutine frame across the wait.
QCoro::Task<ReponseServeur> PurgeDonnees::poster(ActionPurge action, QString idm) {
  const ChampsFormulaire champs{{QStringLiteral("idm"), idm}, {QStringLiteral("cle"), clePurge()}};
  co_return co_await ServeurClient::instance().postFormulaire(
      QStringLiteral("/meruva/mob/") + definition(action).endpoint, champs);
}

// Each table has its own try block: a table that fails is logged and the loop goes on to the next.
// The caller gets no sign of a failure other than the log.
void PurgeDonnees::_deleteLocalData(Executor& db, const QString& idm) {
  for (const QString& t : tablesToutes()) {
    try {
      supprimerPurge(db, t, idm);
    } catch (const std::exception& e) {
      qWarning().noquote() << QStringLiteral("Erreur lors de la suppression dans ") + t +
                                  QStringLiteral(": ") + texteErreur(e);
    }
  }
}

QCoro::Task<std::optional<QString>> PurgeDonnees::effetLocalHorsFil(ActionPurge action, QString idm,
                                                                    QString idsuc) {
  // The result is unused; the wait makes sure this step has finished before the worker gets its
  // job.
  co_await DatabaseService::instance().database();
  // Holds the error text of a failed rebaseline, or nothing. It says nothing about tables skipped
  // in a full purge.
  const std::optional<QString> recalage = co_await purgeDonnees::surLeFil(action, idm, idsuc);
  co_return recalage;
}

// With 0, LIMIT would select no row and the loop would stop at once with the data still there; a
// negative LIMIT means no bound in SQLite. Hence the minimum of 1.
void PurgeDonnees::setLotSuppression(int lignes) { purgeDonnees::lotPurge = std::max(1, lignes); }

// Turns a failure into text instead of letting it escape, since the deletion before it is already
// done. The first branch that throws ends the loop, so later branches are not rebaselined. An
// empty idm does nothing and counts as success.
std::optional<QString> PurgeDonnees::_rebaselineStockLocal(Executor& db, const QString& idm,
                                                           const QString& idsuc) {
  if (idm.isEmpty()) return std::nullopt;
  try {
    for (const QString& b : branchesPurge(db, idm, idsuc)) StockService::rebaselineApresPurge(db, b, idm);
  } catch (const std::exception& e) {
    qWarning().noquote() << QStringLiteral("rebaseline apres purge: ") + texteErreur(e);
    return texteErreur(e);
  }
  return std::nullopt;
}

// Runs on the worker's connection when called through effetLocalHorsFil. Apart from the full
// purge, an exception from a deletion leaves this method and the steps after it don't run.
std::optional<QString> PurgeDonnees::effetLocal(Executor& db, ActionPurge action, const QString& idm,
                                                const QString& idsuc) {
  switch (action) {
    case ActionPurge::Tout:
      _deleteLocalData(db, idm);
      return std::nullopt;
    case ActionPurge::Ventes:
      supprimerPurge(db, "ventes", idm);
      supprimerPurge(db, "journaliers", idm);
      // Comes after both deletions, so that the rebaseline works on the tables as the purge leaves
      // them.
      return _rebaselineStockLocal(db, idm, idsuc);
    case ActionPurge::Clients:
      supprimerPurge(db, "clients", idm);
      supprimerPurge(db, "journaliers", idm);
      return std::nullopt;
    case ActionPurge::Entrees:
      supprimerPurge(db, "entre_sorties", idm);
      return _rebaselineStockLocal(db, idm, idsuc);
    case ActionPurge::Produits:
      supprimerPurge(db, "produits", idm);
      return std::nullopt;
    case ActionPurge::Stock:
      db.rawUpdate(QStringLiteral("UPDATE produits SET qte = 0, tot_pa = 0, tot_pv = 0 WHERE idm = ?"),
                   {idm});
      // An empty branch is passed, so only branches named in the firm's products are handled. The
      // products remain here, with quantity and totals at 0, so the list can still be read after
      // the update.
      for (const QString& b : branchesPurge(db, idm, {})) StockService::rebaselineApresPurge(db, b, idm);
      return std::nullopt;
  }
  return std::nullopt;
}
