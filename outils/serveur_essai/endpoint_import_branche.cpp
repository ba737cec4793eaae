/*
 * Keeps rows as JSON text per table and gives them back in pages to devices importing a branch.
 * Rows are put in by import_essai::deposer or come from the other routes through the shared source
 * lignes_poussees_essai::sqlDepot(), and the reading paths end in lignesImportEssai, which
 * filters, pages and joins the stored texts into one answer. A planned failure set by echouerPage
 * is used up by repondre before it looks at any row, so that a device's retry can be tried out.
 * The tables must exist before a read; registration, deposer, echouerPage and repondre create them
 * when needed.
 */
#include "serveur_essai/endpoint_import_branche.h"

#include <QHash>
#include <QJsonDocument>

#include "core/connexion_sqlite.h"
#include "core/serveur_http.h"
#include "serveur_essai/endpoints.h"
#include "serveur_essai/lignes_poussees_essai.h"
#include "serveur_essai/serveur_essai.h"

// recuperer_abonnes_service.php, recuperer_prestation_abonnes.php: no action, rows under the table's name
namespace {

// Can be run any number of times, since each statement is conditional on the object not existing;
// callers need not know who came first.
void creerTablesImportEssai(ConnexionSqlite& b) {
  // The branch, the firm and the day are columns beside the JSON so that the filters need not open
  // `donnees`. The day is set at the insertion and is not derived again from the JSON.
  b.execute(
      QStringLiteral("CREATE TABLE IF NOT EXISTS import_branche_lignes (id INTEGER PRIMARY KEY, tbl TEXT NOT "
                     "NULL, idm TEXT, "
                     "id_suc TEXT, jour TEXT, donnees TEXT NOT NULL)"));
  // Pages are read in id order: with id before the day, a page walks the index instead of sorting
  // every row of the table, and the offset is skipped without reading the stored rows.
  b.execute(
      QStringLiteral("CREATE INDEX IF NOT EXISTS idx_import_branche_ordre ON import_branche_lignes (tbl, "
                     "idm, id_suc, id, jour)"));
  // Rows are found by their key, and the pushed rows set against the store's by it.
  b.execute(
      QStringLiteral("CREATE INDEX IF NOT EXISTS idx_import_branche_iu ON import_branche_lignes (tbl, "
                     "json_extract(donnees, '$.iu'))"));
  // With the action as primary key there is one planned failure per action. `fois` is the number
  // of refusals still to give.
  b.execute(
      QStringLiteral("CREATE TABLE IF NOT EXISTS import_branche_pannes (action TEXT PRIMARY KEY, page "
                     "INTEGER, fois INTEGER)"));
}

// The actions whose table is not the key after "get_".
const QHash<QString, QString>& tablesParAction() {
  static const QHash<QString, QString> t{
      {QStringLiteral("get_entrees"), QStringLiteral("entre_sorties")},
      {QStringLiteral("get_proformas"), QStringLiteral("proforma")},
      {QStringLiteral("get_paiements_loyer"), QStringLiteral("paiementloyer")},
      {QStringLiteral("get_tables"), QStringLiteral("tbl")},
      {QStringLiteral("get_annees_scolaires"), QStringLiteral("anneescolaire")},
      {QStringLiteral("get_options_ecole"), QStringLiteral("optionsEcole")},
      {QStringLiteral("get_personnels_hopital"), QStringLiteral("personnelsHopital")},
      {QStringLiteral("get_chambres_hopital"), QStringLiteral("chambresHopital")},
      {QStringLiteral("get_admissions_hopital"), QStringLiteral("admissionHopital")},
      {QStringLiteral("get_factures_patient"), QStringLiteral("facturepatient")},
      {QStringLiteral("get_litiges_hopital"), QStringLiteral("litigeHopital")}};
  return t;
}

// "get_entrees" is found in the list and gives "entre_sorties"; "get_clients" is not and gives
// "clients". An empty result, for an action without the prefix or for a bare "get_", means that
// the import does not know the action.
QString tableDeAction(const QString& action) {
  if (!action.startsWith(QLatin1String("get_"))) return {};
  return tablesParAction().value(action, action.mid(4));
}

// Takes a body that is already JSON text, so that large pages are sent without being parsed and
// written out again.
ReponseHttp corpsImportEssai(const QByteArray& corps) {
  ReponseHttp r;
  r.typeContenu = QByteArrayLiteral("application/json; charset=utf-8");
  r.corps = corps;
  return r;
}

// The table and the firm are required by the query; branch, period and paging narrow it when the
// request gives them. Conditions and arguments are appended together, because the arguments are
// bound by position.
ReponseHttp lignesImportEssai(ConnexionSqlite& b, const RequeteHttp& r, const QString& table,
                              const QString& cle) {
  const QString idm = r.valeur(QStringLiteral("idm"));
  const QString idSuc = r.valeur(QStringLiteral("id_suc"));
  // The subscription pages name their period date_debut and date_fin.
  const QString debut = r.valeur(QStringLiteral("start_date"), r.valeur(QStringLiteral("date_debut")));
  const QString fin = r.valeur(QStringLiteral("end_date"), r.valeur(QStringLiteral("date_fin")));
  // The rows the devices pushed and those the online routes wrote too: a device coming back from
  // all-online takes in all it wrote there.
  QString sql = QStringLiteral("SELECT donnees FROM %1 AS d WHERE tbl = ? AND idm = ?")
                    .arg(lignes_poussees_essai::sqlDepot());
  QVariantList args{table, idm};
  // A row of no branch (the firm's bank, written online) is every branch's, as at the pulls.
  if (!idSuc.isEmpty()) {
    sql += QStringLiteral(" AND id_suc IN (?, '')");
    args << idSuc;
  }
  // The period needs both ends; with one alone it is ignored. Days compare as text, which follows
  // the calendar for yyyy-MM-dd and includes both bounds. A row without a day falls outside any
  // period.
  if (!debut.isEmpty() && !fin.isEmpty()) {
    sql += QStringLiteral(" AND jour BETWEEN ? AND ?");
    args << debut << fin;
  }
  // Pages need a fixed order: without it, a row could show up on two pages or on none.
  sql += QStringLiteral(" ORDER BY id");
  // Paging is switched on by the presence of `offset`, even "0". Without it the whole selection is
  // sent, whatever `limit` says.
  if (!r.valeur(QStringLiteral("offset")).isEmpty()) {
    sql += QStringLiteral(" LIMIT ? OFFSET ?");
    args << r.valeur(QStringLiteral("limit"), QStringLiteral("2000")).toLongLong()
         << r.valeur(QStringLiteral("offset")).toLongLong();
  }
  // The stored texts are inserted as they are, separated by commas, so each row must hold one
  // complete JSON value for the answer to be valid. With no row the result is an empty list, still
  // a success.
  QByteArray corps = R"({"status":"success",")" + cle.toUtf8() + "\":[";
  bool premier = true;
  for (const QVariantList& l : b.rawQueryListes(sql, args).lignes) {
    if (!premier) corps += ',';
    premier = false;
    corps += l.value(0).toString().toUtf8();
  }
  corps += "]}";
  return corpsImportEssai(corps);
}

// A planned failure concerns paged requests only: without an offset there is no page number to
// compare.
std::optional<ReponseHttp> panneImportEssai(ConnexionSqlite& b, const RequeteHttp& r, const QString& action) {
  if (r.valeur(QStringLiteral("offset")).isEmpty()) return std::nullopt;
  // The lower bound of 1 keeps the division below from dividing by zero when `limit` is "0" or not
  // a number.
  const qint64 limite =
      std::max<qint64>(1, r.valeur(QStringLiteral("limit"), QStringLiteral("2000")).toLongLong());
  // Pages count from 1: with a limit of 2000, offset 0 is page 1 and offset 4000 is page 3.
  const qint64 page = r.valeur(QStringLiteral("offset")).toLongLong() / limite + 1;
  // One statement both finds the failure and uses up one refusal. With `fois` at 1, the first
  // request for the page changes a row and is refused; the next one changes none and gets its
  // data.
  const int n = b.rawUpdate(
      QStringLiteral(
          "UPDATE import_branche_pannes SET fois = fois - 1 WHERE action = ? AND page = ? AND fois > 0"),
      {action, page});
  if (n == 0) return std::nullopt;
  return ReponseHttp::json(
      QJsonObject{{QStringLiteral("status"), QStringLiteral("error")},
                  {QStringLiteral("message"), QStringLiteral("Echec de la page %1").arg(page)}});
}

GestionnaireHttp tableImportEssai(ServeurEssai& serveur, std::function<QString(const QString&)> table,
                                  QString cle) {
  // The handler outlives this call, so `table` and `cle` are copied into it, while `serveur` is
  // held by reference and must live as long as its endpoints.
  return [&serveur, table, cle](const RequeteHttp& r) {
    const QString t = table(r.valeur(QStringLiteral("action")));
    if (t.isEmpty())
      return ReponseHttp::json(QJsonObject{{QStringLiteral("status"), QStringLiteral("error")},
                                           {QStringLiteral("message"), QStringLiteral("Action inconnue")}});
    return serveur.avecBase([&](ConnexionSqlite& b) {
      return lignesImportEssai(b, r, t, cle.isEmpty() ? QStringLiteral("data") : cle);
    });
  };
}
}  // namespace

namespace import_essai {
void deposer(ServeurEssai& serveur, const QString& table, const QList<QJsonObject>& lignes,
             const QString& idm, const QString& idSuc) {
  serveur.avecBase([&](ConnexionSqlite& b) {
    creerTablesImportEssai(b);
    // The rows go in as one transaction: an error on any of them cancels the whole deposit and is
    // passed on to the caller.
    b.commencer();
    try {
      auto insertion =
          b.insertionEnBloc(QStringLiteral("import_branche_lignes"),
                            {QStringLiteral("tbl"), QStringLiteral("idm"), QStringLiteral("id_suc"),
                             QStringLiteral("jour"), QStringLiteral("donnees")});
      for (const QJsonObject& l : lignes) {
        // date_operation comes first, date_presence only when it is empty. Ten characters keep the
        // day of a full date and time; a row with neither gets an empty day.
        QString jour = l.value(QLatin1String("date_operation")).toString();
        if (jour.isEmpty()) jour = l.value(QLatin1String("date_presence")).toString();
        insertion->ajouter({table, idm, idSuc, jour.left(10),
                            QString::fromUtf8(QJsonDocument(l).toJson(QJsonDocument::Compact))});
      }
      b.valider();
    } catch (...) {
      b.annuler();
      throw;
    }
  });
}

void creerTables(ConnexionSqlite& b) { creerTablesImportEssai(b); }

// If several rows share the key, the lowest id is returned. The status is not looked at, so
// callers that care about cancelled rows must test it themselves.
std::optional<Ligne> parIu(ConnexionSqlite& b, const QString& table, const QString& idm, const QString& iu) {
  const Rows r = b.rawQuery(QStringLiteral("SELECT id, donnees FROM %1 AS d WHERE tbl = ? AND idm = ? AND "
                                           "json_extract(donnees, '$.iu') = ? ORDER BY id LIMIT 1")
                                .arg(lignes_poussees_essai::sqlDepot()),
                            {table, idm, iu});
  if (r.isEmpty()) return std::nullopt;
  return Ligne{
      r.first().value(QStringLiteral("id")).toLongLong(),
      QJsonDocument::fromJson(r.first().value(QStringLiteral("donnees")).toString().toUtf8()).object()};
}

ReponseHttp lignes(ConnexionSqlite& b, const RequeteHttp& r, const QString& table) {
  return lignesImportEssai(b, r, table, QStringLiteral("data"));
}

void echouerPage(ServeurEssai& serveur, const QString& action, int page, int fois) {
  serveur.avecBase([&](ConnexionSqlite& b) {
    creerTablesImportEssai(b);
    // A new call for the same action replaces the earlier plan, page included. Passing 0 for
    // `fois` disarms it, since only a count above zero refuses.
    b.rawUpdate(
        QStringLiteral("INSERT OR REPLACE INTO import_branche_pannes (action, page, fois) VALUES (?, ?, ?)"),
        {action, page, fois});
  });
}

std::optional<ReponseHttp> repondre(ConnexionSqlite& b, const RequeteHttp& r, bool toujours) {
  const QString action = r.valeur(QStringLiteral("action"));
  const QString table = tableDeAction(action);
  if (table.isEmpty()) return std::nullopt;
  creerTablesImportEssai(b);
  // Checked before the rows, so that a page can be made to fail even for a table that holds
  // nothing.
  if (auto panne = panneImportEssai(b, r, action)) return panne;
  // Asks whether the table has any deposited row, for whatever firm or branch; the request's own
  // filters apply later and may still give an empty list.
  const bool aDesLignes =
      !b.rawQuery(QStringLiteral("SELECT 1 FROM import_branche_lignes WHERE tbl = ? LIMIT 1"), {table})
           .isEmpty();
  // For a table with no deposited rows, a request without an offset is left to the caller's other
  // handlers unless `toujours` is set. The same request with offset "0" is taken as the import's
  // and gets an empty page.
  if (!toujours && !aDesLignes && r.valeur(QStringLiteral("offset")).isEmpty()) return std::nullopt;
  return lignesImportEssai(b, r, table, QStringLiteral("data"));
}
}  // namespace import_essai

void enregistrerImportBranche(ServeurEssai& serveur) {
  // The handlers registered below do not create the tables themselves, so this comes first.
  serveur.avecBase([](ConnexionSqlite& b) { creerTablesImportEssai(b); });
  // api_zones.php reads this store through the subscription group (endpoint_abonnes_service.cpp).
  for (const char* t : {"abonnes_service", "prestation_abonnes"}) {
    const QString table = QString::fromLatin1(t);
    const QString chemin = table == QLatin1String("abonnes_service")
                               ? QStringLiteral("/meruva/mob/recuperer_abonnes_service.php")
                               : QStringLiteral("/meruva/mob/recuperer_prestation_abonnes.php");
    // These pages send no action: the inner function ignores its argument and returns the table
    // fixed for the path, copied because the loop variable is gone when a request arrives. The
    // rows are answered under that same name instead of "data".
    serveur.endpoint(chemin, tableImportEssai(
                                 serveur, [table](const QString&) { return table; }, table));
  }
}
