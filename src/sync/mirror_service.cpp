/*
 * Copies the server's rows for one firm and branch into the local SQLite tables, either as a
 * periodic copy of many tables or as a products-only import. Each request's raw answer goes to the
 * worker, which parses it and writes its rows in one transaction. The periodic copy runs in a
 * fixed order: products, sales and movements, one stock balance pass, the stock signal, then the
 * other tables. Products follow a cursor kept in the preferences, which decides between a delta
 * and a full import. A local row waiting to be sent, with etat "no", is not overwritten.
 */
#include "sync/mirror_service.h"

#include <QDebug>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>

#include "core/api_http.h"
#include "core/connexion_sqlite.h"
#include "core/database_service.h"
#include "core/erreur.h"
#include "core/formats_date.h"
#include "core/horloge.h"
#include "core/preferences_store.h"
#include "core/proprietaires.h"
#include "core/signal_stock.h"
#include "core/termes_secteur.h"
#include "core/travailleur_base.h"
#include "stock/stock_service.h"
#include "sync/pull_commun.h"

namespace mirror_detail {
// A product answer read on the worker, the body being large on a full import.
struct ProduitsRecus {
  // Stays false when the body is not a success with a list; the callers then return no rows and
  // leave the cursor where it was.
  bool valide = false;
  // Set for a delta only, and then nothing was written although lignes may hold rows.
  bool tronque = false;
  QJsonArray lignes;
  // The server's own value for the next cursor, taken from the answer and not from the local
  // clock.
  QString maintenant;
};
}  // namespace mirror_detail
using mirror_detail::ProduitsRecus;

namespace {
const QString kCheminMiroir = QStringLiteral("/meruva/mob/api_dashboard_import.php");
// At least 15 minutes between two periodic copies, counted from the start of the last one that
// reached its end.
constexpr qint64 kIntervalleCopieMs = 900000;
// 24 hours: past this age of the last full product import, the periodic copy asks for everything
// again instead of a delta.
constexpr qint64 kIntervalleCompletMs = 86400000;

void logMiroir(const QString& texte) { qInfo().noquote() << texte; }

// The rows of a {status, data} answer; none when it is not a success with a list.
std::optional<QJsonObject> objetSucces(const QByteArray& corps) {
  // The whole object is returned, not just the list, because the product import also reads
  // "maintenant" and "tronque" from it. An empty list is still a success.
  const QJsonDocument d = QJsonDocument::fromJson(corps);
  if (!d.isObject() || !serveur::status(d.object()) || !d.object().value(QLatin1String("data")).isArray())
    return std::nullopt;
  return d.object();
}

// QJsonObject::value gives Undefined for an absent key and Null for an explicit null; both count
// as no value here.
bool valeurVide(const QJsonValue& v) { return v.isNull() || v.isUndefined(); }

// These values identify no row. Looking one up would make unrelated rows match each other, and
// each would overwrite the one before, so the callers skip such rows.
bool cleInutilisableMiroir(const QString& cle) {
  return cle.isEmpty() || cle == QLatin1String("no") || cle == QLatin1String("0");
}

// The product fields accepted from the server, whatever else a row carries. A new column has to be
// added here as well as to the local table before its values are stored.
const QStringList& colonnesProduitsMiroir() {
  static const QStringList c{"produit",        "barcode",        "pa",          "pv",     "prix_gros",
                             "remise",         "id_categorie",   "qte",         "point",  "point_acheteur",
                             "point_parrain1", "point_parrain2", "idm",         "id_suc", "tot_pa",
                             "tot_pv",         "stoc_risque",    "dateexp",     "tva",    "nature",
                             "etat",           "emplacement",    "fournisseur", "devise", "unite_base",
                             "unite_gros",     "qte_par_gros",   "status"};
  return c;
}

// The sale fields accepted from the server; appliquerJournalMiroir keeps those the local table
// has, so a local table lacking some of them still receives the rest.
const QSet<QString>& colonnesVentesMiroir() {
  static const QSet<QString> c{"produit",
                               "id_produit",
                               "barcode",
                               "qte",
                               "qte_vente",
                               "qte_par_gros",
                               "unite_vente",
                               "pv_gros",
                               "pa",
                               "pv",
                               "tot_pa",
                               "tot_pv",
                               "remise",
                               "tva",
                               "mois",
                               "annee",
                               "heure",
                               "date_operation",
                               "id_categorie",
                               "categorie_rired",
                               "facture",
                               "client",
                               "tel_client",
                               "user",
                               "id_user",
                               "status",
                               "idm",
                               "id_suc",
                               "mode_paiement",
                               "operation",
                               "delete_user",
                               "delete_time",
                               "etat",
                               "id_enligne",
                               "iu",
                               "tableid",
                               "serveur",
                               "print_rired",
                               "devise",
                               "nature",
                               "vendre_sans_stock",
                               "date_expiration",
                               "numero_lot"};
  return c;
}

// The same filter for the movements, whose table differs from the sales: destination, type_entree
// or motif exist only here.
const QSet<QString>& colonnesMouvementsMiroir() {
  static const QSet<QString> c{"produit",
                               "id_produit",
                               "barcode",
                               "operation",
                               "qte",
                               "pa",
                               "pv",
                               "user",
                               "id_user",
                               "date_operation",
                               "provenance",
                               "destination",
                               "delete_user",
                               "delete_time",
                               "status",
                               "idm",
                               "id_suc",
                               "num",
                               "etat",
                               "id_enligne",
                               "iu",
                               "type_entree",
                               "qte_gros",
                               "new_qte",
                               "qte_detail",
                               "qte_par_gros",
                               "numero_facture",
                               "date_expiration",
                               "numero_lot",
                               "fournisseur",
                               "devise",
                               "motif"};
  return c;
}

// The product columns the local table has; all of them when it has none or cannot be read.
QSet<QString> colonnesReelles(Executor& tx) {
  const QSet<QString> locales = pull::colonnesLocales(tx, QStringLiteral("produits"));
  QSet<QString> r;
  for (const QString& c : colonnesProduitsMiroir())
    if (locales.contains(c)) r.insert(c);
  if (r.isEmpty())
    for (const QString& c : colonnesProduitsMiroir()) r.insert(c);
  return r;
}

// A field must be in garder and not in retirees, the latter winning when both hold it. A value
// that gives an invalid QVariant is left out of the row rather than written as something else.
pull::LigneSql copieMiroir(const QJsonObject& ligne, const QSet<QString>& garder,
                           const QSet<QString>& retirees) {
  pull::LigneSql l;
  for (auto it = ligne.begin(); it != ligne.end(); ++it) {
    if (retirees.contains(it.key()) || !garder.contains(it.key())) continue;
    const QVariant v = pull::valeurSql(it.value());
    if (v.isValid()) l.poser(it.key(), v);
  }
  return l;
}

// The row as written here: the firm, the branch, "ok" and the barcode in the form kept here, where the
// table has them.
pull::LigneSql copieMarqueeMiroir(const QJsonObject& ligne, const QSet<QString>& cols,
                                  const QSet<QString>& retirees, const QString& idm, const QString& idsuc,
                                  const QString& barcode) {
  // The four columns are set after the copy, so that the caller's firm, branch and barcode, and
  // not what the server's row carried, are the last values given.
  pull::LigneSql l = copieMiroir(ligne, cols, retirees);
  for (const auto& [col, val] : {std::pair<QString, QString>{QStringLiteral("idm"), idm},
                                 {QStringLiteral("id_suc"), idsuc},
                                 {QStringLiteral("etat"), QStringLiteral("ok")},
                                 {QStringLiteral("barcode"), barcode}})
    if (cols.contains(col)) l.poser(col, val);
  return l;
}

// A row deleted here and not yet sent ("no") keeps its deletion over the server's copy.
void poserMiroir(Executor& c, const QString& table, const Rows& locale, bool aEtat, const pull::LigneSql& l) {
  // locale must come from a SELECT that reads id, and etat too when aEtat is true: without etat in
  // the result, a row waiting to be sent would look like any other and be overwritten. No row
  // means an insert; otherwise the one found is updated by its local id.
  if (locale.isEmpty())
    pull::inserer(c, table, l);
  else if (!aEtat || locale.first().value(QStringLiteral("etat")).toString() != QLatin1String("no"))
    pull::mettreAJour(c, table, locale.first().value(QStringLiteral("id")).toLongLong(), l);
}

// Rows whose numeric columns hold no number stay out; they are reported once per table.
class TriMiroir {
 public:
  // The table's numeric columns are read once here, then reused for each row tested.
  TriMiroir(Executor& e, const QString& table)
      : _table(table), _numeriques(pull::colonnesNumeriques(e, table)) {}
  // The report is made when the object goes out of scope, so it also comes out when an exception
  // ends the work early. Copying is disabled because a copy would report the same rows a second
  // time.
  ~TriMiroir() { _rejets.journaliser(QStringLiteral("Mirror ")); }
  TriMiroir(const TriMiroir&) = delete;
  TriMiroir& operator=(const TriMiroir&) = delete;

  bool refuse(const QJsonObject& ligne, const QString& cle) {
    // An empty reason means the row is accepted. Otherwise it is recorded under its key and the
    // caller moves on to the next row, so one bad value does not stop the rest of the answer.
    const QString motif = pull::motifRejet(_table, ligne, _numeriques);
    if (motif.isEmpty()) return false;
    _rejets.ajouter(_table, cle, motif);
    return true;
  }

 private:
  QString _table;
  QSet<QString> _numeriques;
  pull::Rejets _rejets;
};

// Runs the work between commencer and valider, and undoes all of it if anything throws, valider
// included. The exception is passed on, so that the caller does not go on as if the rows were in.
// The reception scope is opened first and lasts until after the commit or the rollback.
void enTransaction(ConnexionSqlite& c, const std::function<void()>& travail) {
  // Rows the server sent: the reception's writes, whatever table they land in.
  const proprietaires::Portee reception(proprietaires::Proprietaire::reception);
  c.commencer();
  try {
    travail();
    c.valider();
  } catch (...) {
    c.annuler();
    throw;
  }
}

// Rows of a table of the sector: by key column when there is one, else the firm's rows replaced.
void appliquerTableMiroir(ConnexionSqlite& c, const QString& table, const QJsonArray& lignes,
                          const QString& cleDonnee, const QString& idm, const QString& idsuc) {
  // No columns means the table does not exist in this database: the answer is dropped without an
  // error, which lets the lists below name tables that a given installation may lack.
  const QSet<QString> cols = pull::colonnesLocales(c, table);
  if (cols.isEmpty()) return;
  // The first candidate that the table has becomes the key: the column named by the caller, then
  // iu, then code. For "serveurs", given "nom", nom wins even when the table also has iu. With
  // none of them, cle stays empty and the rows are replaced as a whole.
  QString cle;
  for (const QString& candidate : {cleDonnee, QStringLiteral("iu"), QStringLiteral("code")})
    if (!candidate.isEmpty() && cols.contains(candidate)) {
      cle = candidate;
      break;
    }
  const bool aSuc = cols.contains(QStringLiteral("id_suc"));
  const bool aEtat = cols.contains(QStringLiteral("etat"));
  const QString t = verifierIdentifiant(table);
  TriMiroir tri(c, table);
  enTransaction(c, [&] {
    // The delete shares the transaction with the inserts below, so a failure halfway brings the
    // old rows back. It is limited to the firm, and to the branch when the table has one, to leave
    // the others' rows alone.
    if (cle.isEmpty()) {
      // Rows changed here and not yet sent stay: the server does not have them.
      c.rawUpdate(QStringLiteral("DELETE FROM ") + t + QStringLiteral(" WHERE idm = ?") +
                      (aSuc ? QStringLiteral(" AND id_suc = ?") : QString()) +
                      (aEtat ? QStringLiteral(" AND COALESCE(etat, '') <> 'no'") : QString()),
                  aSuc ? QVariantList{idm, idsuc} : QVariantList{idm});
    }
    // The bound values must follow this order: key, firm, then branch when aSuc is true. Without a
    // key column the text is built with id but never run, since the loop inserts directly.
    const QString cherche = QStringLiteral("SELECT id%1 FROM %2 WHERE %3 = ? AND idm = ?%4 LIMIT 1")
                                .arg(aEtat ? QStringLiteral(", etat") : QString(), t,
                                     cle.isEmpty() ? QStringLiteral("id") : verifierIdentifiant(cle),
                                     aSuc ? QStringLiteral(" AND id_suc = ?") : QString());
    for (const QJsonValue& v : lignes) {
      const QJsonObject ligne = v.toObject();
      if (tri.refuse(ligne, cle.isEmpty() ? QString() : serveur::texte(ligne.value(cle)))) continue;
      // The server's id is not the local one, so it is removed: an insert gets a fresh local id
      // and an update keeps the id that is already there.
      pull::LigneSql l = copieMiroir(ligne, cols, {QStringLiteral("id"), QStringLiteral("id_local")});
      // The server's id is kept in id_enligne instead, unless the row already carries one. A row
      // with id 57 and id_enligne "0" is stored with 57; with id 57 and id_enligne "12" it keeps
      // 12.
      const QJsonValue idServeur = ligne.value(QLatin1String("id"));
      const QString enLigne = serveur::texte(ligne.value(QLatin1String("id_enligne")));
      if (!valeurVide(idServeur) && cols.contains(QStringLiteral("id_enligne")) &&
          (enLigne.isEmpty() || enLigne == QLatin1String("0")))
        l.poser(QStringLiteral("id_enligne"), pull::valeurSql(idServeur));
      if (cols.contains(QStringLiteral("idm"))) l.poser(QStringLiteral("idm"), idm);
      if (aSuc) l.poser(QStringLiteral("id_suc"), idsuc);
      if (aEtat) l.poser(QStringLiteral("etat"), QStringLiteral("ok"));
      if (l.estVide()) continue;
      if (cle.isEmpty()) {
        pull::inserer(c, table, l);
        continue;
      }
      const QString valeurCle = serveur::texte(ligne.value(cle));
      // In a table with a key, a row whose key is unusable is neither inserted nor updated.
      if (cleInutilisableMiroir(valeurCle)) continue;
      const Rows locale =
          c.rawQuery(cherche, aSuc ? QVariantList{valeurCle, idm, idsuc} : QVariantList{valeurCle, idm});
      poserMiroir(c, table, locale, aEtat, l);
    }
  });
}

// Matches rows by iu within the firm, without looking at the branch: id_suc is not forced here, so
// it is stored as the server sent it. A table without an iu column is left untouched, there being
// no other way to find its rows.
void appliquerParIuMiroir(ConnexionSqlite& c, const QString& table, const QJsonArray& lignes,
                          const QString& idm) {
  const QSet<QString> cols = pull::colonnesLocales(c, table);
  if (cols.isEmpty() || !cols.contains(QStringLiteral("iu"))) return;
  const bool aEtat = cols.contains(QStringLiteral("etat"));
  const QString cherche = QStringLiteral("SELECT id%1 FROM %2 WHERE iu = ? AND idm = ? LIMIT 1")
                              .arg(aEtat ? QStringLiteral(", etat") : QString(), verifierIdentifiant(table));
  TriMiroir tri(c, table);
  enTransaction(c, [&] {
    for (const QJsonValue& v : lignes) {
      const QJsonObject ligne = v.toObject();
      const QString iu = serveur::texte(ligne.value(QLatin1String("iu")));
      if (cleInutilisableMiroir(iu) || tri.refuse(ligne, iu)) continue;
      pull::LigneSql l = copieMiroir(ligne, cols, {QStringLiteral("id"), QStringLiteral("sync")});
      if (cols.contains(QStringLiteral("idm"))) l.poser(QStringLiteral("idm"), idm);
      if (aEtat) l.poser(QStringLiteral("etat"), QStringLiteral("ok"));
      const Rows locale = c.rawQuery(cherche, {iu, idm});
      poserMiroir(c, table, locale, aEtat, l);
    }
  });
}

// Brings in sales or movements, matched by firm, branch and iu. Any table other than "ventes" is
// treated as movements. The accepted fields are first reduced to those the local table has, so
// that no write names an unknown column.
void appliquerJournalMiroir(ConnexionSqlite& c, const QString& table, const QJsonArray& lignes,
                            const QString& idm, const QString& idsuc) {
  const QSet<QString> locales = pull::colonnesLocales(c, table);
  if (locales.isEmpty()) return;
  QSet<QString> cols = table == QLatin1String("ventes") ? colonnesVentesMiroir() : colonnesMouvementsMiroir();
  cols.intersect(locales);
  const QString cherche =
      QStringLiteral("SELECT id, etat FROM %1 WHERE idm = ? AND id_suc = ? AND iu = ? LIMIT 1")
          .arg(verifierIdentifiant(table));
  static const QSet<QString> retirees{QStringLiteral("id"), QStringLiteral("id_local"),
                                      QStringLiteral("sync"), QStringLiteral("id_categorie_nom"),
                                      QStringLiteral("created_at")};
  TriMiroir tri(c, table);
  enTransaction(c, [&] {
    for (const QJsonValue& v : lignes) {
      const QJsonObject ligne = v.toObject();
      // Opening balance rows are left out before any other test, so they do not appear among the
      // rejected rows either.
      if (serveur::texte(ligne.value(QLatin1String("operation"))) == StockService::kReportInitial) continue;
      const QString iu = serveur::texte(ligne.value(QLatin1String("iu")));
      if (cleInutilisableMiroir(iu) || tri.refuse(ligne, iu)) continue;
      // The barcode goes through bcStr, as it does for products, so that a journal row and its
      // product carry the same form of the code.
      const QString barcode = StockService::bcStr(ligne.value(QLatin1String("barcode")).toVariant());
      const pull::LigneSql l = copieMarqueeMiroir(ligne, cols, retirees, idm, idsuc, barcode);
      // By iu alone: a barcode changed on another device must not double the row here.
      const Rows locale = c.rawQuery(cherche, {idm, idsuc, iu});
      // aEtat is passed as true without a check because the SELECT above names etat outright: both
      // journal tables must have that column.
      poserMiroir(c, table, locale, true, l);
    }
  });
}

// Product answer read and written on the worker. A delta answered "tronque" writes nothing: the
// caller runs a full import instead.
ProduitsRecus appliquerProduitsMiroir(ConnexionSqlite& c, const QByteArray& corps, bool complet, bool recaler,
                                      const QString& idm, const QString& idsuc) {
  // Returned as it is, with valide still false, when the body is not a success. An exception
  // during the writes leaves the function instead, so the callers do not reach the lines that move
  // the cursor.
  ProduitsRecus recus;
  const std::optional<QJsonObject> o = objetSucces(corps);
  if (!o) return recus;
  recus.valide = true;
  recus.lignes = o->value(QLatin1String("data")).toArray();
  recus.maintenant = serveur::texte(o->value(QLatin1String("maintenant")));
  const QJsonValue t = o->value(QLatin1String("tronque"));
  // The flag may come as a JSON boolean or as a value whose text is "1". It is ignored for a full
  // import, which has nothing wider to fall back on and would otherwise write nothing.
  recus.tronque = !complet && (t.isBool() ? t.toBool() : serveur::texte(t) == QLatin1String("1"));
  // An empty list returns without opening a transaction, but with valide true and maintenant
  // filled, so the cursor can still move forward.
  if (recus.tronque || recus.lignes.isEmpty()) return recus;
  // Products and stock baseline are written together: if the rebuild fails, the product rows are
  // undone too and the quantities never stand without their matching baseline.
  enTransaction(c, [&] {
    const QStringList ecrits = MirrorService::_upsertProduits(c, recus.lignes, idm, idsuc);
    // The periodic copy asks for no rebuild here, because it runs its own once the journal is in.
    if (!recaler) return;
    // A full import rebuilds the baseline of the whole branch; a delta only that of the barcodes
    // written, so a product skipped for its unsent changes is not touched.
    if (complet)
      StockService::reconstruireBaselineApresImport(c, idsuc, idm);
    else if (!ecrits.isEmpty())
      StockService::reconstruireBaselineApresImport(c, idsuc, idm, ecrits);
  });
  return recus;
}
}  // namespace

MirrorService& MirrorService::instance() {
  static MirrorService service;
  return service;
}

// The preference holding the product cursor, one for each firm and branch: "12" and "3" give
// mirror_prod_maj_12_3. An empty value leads to a full import.
QString MirrorService::_cleMaj(const QString& idm, const QString& idsuc) {
  return QStringLiteral("mirror_prod_maj_") + idm + QLatin1Char('_') + idsuc;
}

// The preference holding the time of the last full product import, in milliseconds since the
// epoch.
QString MirrorService::_cleComplet(const QString& idm, const QString& idsuc) {
  return QStringLiteral("mirror_prod_complet_ms_") + idm + QLatin1Char('_') + idsuc;
}

// Clears only the 15-second guard of importProduitsDelta; the cursors live in the preferences and
// stay.
void MirrorService::reinitialiser() { _dernierDelta = {}; }

QCoro::Task<ReponseServeur> MirrorService::_post(QString action, Contexte ctx, bool date) {
  ChampsFormulaire champs = pull::champsPull(action, ctx.idm, ctx.idsuc);
  if (date) {
    champs.append({QStringLiteral("start_date"), ctx.debut});
    champs.append({QStringLiteral("end_date"), ctx.fin});
  }
  ReponseServeur r = co_await ApiHttp::post(kCheminMiroir, champs, horloge::delaiMs(90000));
  // A zero HTTP status means that no answer came, which is raised as an error. An answer with an
  // error status goes on to the next test, since its body may still be a JSON object.
  if (!r.ok() && r.statutHttp == 0) r.leverSiEchec();
  // Stops a body that is not a JSON object, such as an HTML page, before it reaches the worker,
  // and names the action so that the log tells which request failed.
  if (!pull::commenceParObjet(r.corps))
    throw ErreurMeruva(QStringLiteral("réponse non JSON (") + action + ')');
  co_return r;
}

// Copies one table from request to write. Exceptions end here in the log, so a table that fails
// does not keep the following ones from being copied; the caller is not told.
QCoro::Task<> MirrorService::copier(Sorte sorte, QString action, QString table, bool date, QString cle,
                                    Contexte ctx) {
  try {
    const ReponseServeur r = co_await _post(action, ctx, date);
    // Everything is captured by value because the lambda runs on the worker and must not depend on
    // this coroutine's variables.
    QCoro::Task<> tache =
        pull::travailleur().executer([sorte, corps = r.corps, table, cle, ctx](ConnexionSqlite& c) {
          const std::optional<QJsonObject> o = objetSucces(corps);
          if (!o) return;
          const QJsonArray lignes = o->value(QLatin1String("data")).toArray();
          // An empty list changes nothing. This matters for tables without a key, whose rows would
          // otherwise be deleted with none to replace them.
          if (lignes.isEmpty()) return;
          if (sorte == Sorte::Journal)
            appliquerJournalMiroir(c, table, lignes, ctx.idm, ctx.idsuc);
          else if (sorte == Sorte::ParIu)
            appliquerParIuMiroir(c, table, lignes, ctx.idm);
          else
            appliquerTableMiroir(c, table, lignes, cle, ctx.idm, ctx.idsuc);
        });
    co_await std::move(tache);
  } catch (const std::exception& e) {
    logMiroir(QStringLiteral("Mirror ") + table + QStringLiteral(": ") + texteErreur(e));
  }
}

namespace mirror_detail {
// One request and the local table it fills. date adds the week's start and end to the request, cle
// names the key column to try first, and parIu sends the rows through the iu match instead of the
// general one.
struct ActionMiroir {
  const char* action;
  const char* table;
  bool date = false;
  const char* cle = "";
  bool parIu = false;
};

// Each entry pairs sector names with the tables those sectors use. The caller goes through the
// whole list, so a sector named in two entries would get the tables of both.
const QList<std::pair<QStringList, QList<ActionMiroir>>>& groupesSecteurs() {
  static const QList<std::pair<QStringList, QList<ActionMiroir>>> g{
      {{"RESTAURANT", "SALON DE COIFFURE MIXTE"},
       {{"get_tables", "tbl"}, {"get_serveurs", "serveurs", false, "nom"}}},
      {{"ECOLE", "UNIVERSITE"},
       {{"get_annees_scolaires", "anneescolaire"},
        {"get_sections", "sections"},
        {"get_options_ecole", "optionsEcole"},
        {"get_classes", "classes"},
        {"get_frais_autres", "fraisAutres"},
        {"get_apprenants", "apprenants", false, "code"},
        {"get_inscriptions_ecole", "inscriptions_ecole"},
        {"get_horaires_classe", "horaires_classe"},
        {"get_vacances_ecole", "vacances_ecole"},
        {"get_presences_ecole", "presences_ecole", true}}},
      {{"HOPITAL", "CLINIQUE", "CENTRE DE SANTE", "CABINET MEDICAL"},
       {{"get_medecins", "medecins"},
        {"get_personnels_hopital", "personnelsHopital"},
        {"get_chambres_hopital", "chambresHopital"},
        {"get_patients", "patients"},
        {"get_admissions_hopital", "admissionHopital", true, "code"},
        {"get_consultations", "consultations", true},
        {"get_factures_patient", "facturepatient", true},
        {"get_soins", "soins"},
        {"get_litiges_hopital", "litigeHopital", true}}},
      {{"SALLE DE SPORT"},
       {{"get_abonnes_salle", "abonnes_salle"},
        {"get_abonnements_salle", "abonnements_salle"},
        {"get_presences_gym", "presences_gym"},
        {"get_tests_niveau_salle", "tests_niveau_salle"},
        {"get_coachs_salle", "coachs_salle"},
        {"get_presences_coach", "presences_coach"}}},
      {{"PARKING"},
       {{"get_parking_tarifs", "parking_tarifs"},
        {"get_parking_places", "parking_places"},
        {"get_parking_abonnes", "parking_abonnes"},
        {"get_parking_encaissements", "parking_encaissements"},
        {"get_parking_tickets", "parking_tickets"}}},
      {{"COLLECTE DES TAXES / PAIEMENTS"},
       {{"get_services_taxes", "services_taxes"},
        {"get_libelles_taxes", "libelles_taxes"},
        {"get_contribuables", "contribuables"},
        {"get_operations_paiement_taxes", "operations_paiement_taxes"}}},
      {{"CHANGE ET MOBILE MONEY"},
       {{"get_operations_changes", "operations_changes"},
        {"get_produits_change", "produits_change"},
        {"get_operations_mobile_money", "operations_mobile_money"},
        {"get_resaux", "resaux"},
        {"get_devises", "devises", false, "devise"},
        {"get_caisse_change", "caisse_change"},
        {"get_comptes_tresorerie", "comptes_tresorerie", false, "", true},
        {"get_mouvements_tresorerie", "mouvements_tresorerie", true, "", true}}},
      {{"EPARGNE A LA CARTE"},
       {{"get_membres_epargnes_cartes", "membres_epargnes_cartes"},
        {"get_cartes_membres", "cartes_membres"},
        {"get_operations_epargne_carte", "operations_epargne_carte"}}},
      {{"TRANSPORT ET LOGISTIQUE", "LOCATION BUS AUX ENTREPRISES"},
       {{"get_bus", "bus"},
        {"get_chauffeurs", "chauffeurs"},
        {"get_passagers", "passagers"},
        {"get_destination_libelle", "destination_libelle"},
        {"get_sieges_engins", "sieges_engins"},
        {"get_loc_items", "loc_items"},
        {"get_loc_contrats", "loc_contrats"},
        {"get_courses_transport", "courses_transport"},
        {"get_services_transport", "services_transport"}}},
  };
  return g;
}

// Copied whatever the sector, and before the sector's own tables.
const QList<ActionMiroir>& tablesCommunes() {
  static const QList<ActionMiroir> t{{"get_categories", "categories", false, "categorie"},
                                     {"get_fournisseurs", "fournisseurs"},
                                     {"get_charges_produit", "charges_produit"},
                                     {"get_biens", "biens"},
                                     {"get_proformas", "proforma", true},
                                     {"get_bons_commandes", "bons_commandes", true},
                                     {"get_approvisionner_caisse", "approvisionner_caisse", true},
                                     {"get_solde_caisse", "solde_caisse", true},
                                     {"get_paiements_loyer", "paiementloyer", true},
                                     {"get_travailleurs", "travailleurs"},
                                     {"get_presences_travailleur", "presences_travailleur"},
                                     {"get_sorties_travailleur", "sorties_travailleur"},
                                     {"get_horaires_service", "horaires_service"},
                                     {"get_jours_feries", "jours_feries"}};
  return t;
}
}  // namespace mirror_detail
using mirror_detail::ActionMiroir;

// Nothing is awaited between testing the flag and setting it, so a second call made during the
// copy returns at once. liberer gives the flag back on every way out, including the early returns
// below.
QCoro::Task<> MirrorService::importSilencieux() {
  if (_occupeCopie) co_return;
  _occupeCopie = true;
  pull::Liberation liberer(_occupeCopie);
  PreferencesStore& p = PreferencesStore::instance();
  // The mirror runs only when this preference is "oui"; when it is absent, "non" applies and
  // nothing is requested.
  if (p.texte(QStringLiteral("internet_only"), QStringLiteral("non")) != QLatin1String("oui")) co_return;
  Contexte ctx{p.texte(QStringLiteral("idm")), p.texte(QStringLiteral("idsuc")), {}, {}};
  if (ctx.idm.isEmpty()) co_return;
  const qint64 debut = horloge::epochMs();
  // Without a stored time the value is 0, so the first copy starts at once.
  if (debut - p.getInt(QStringLiteral("mirror_last_ms")).value_or(0) < kIntervalleCopieMs) co_return;
  const QDate aujourdhui = horloge::maintenant().date();
  // The dated requests cover the last seven days and today: on the 20th, from the 13th to the
  // 20th.
  ctx.debut = aujourdhui.addDays(-7).toString(formatsDate::kJourStocke);
  ctx.fin = aujourdhui.toString(formatsDate::kJourStocke);
  try {
    co_await DatabaseService::instance().database();
    // One balance pass, once the week's journal is in: the stock is told after it.
    bool produitsRecus = false;
    // A failed product import is logged and the journal is still fetched. The context is copied so
    // that only this call goes without the baseline rebuild.
    try {
      Contexte sansRecalage = ctx;
      sansRecalage.recaler = false;
      produitsRecus = !(co_await _importProduits(sansRecalage)).isEmpty();
    } catch (const std::exception& e) {
      logMiroir(QStringLiteral("Mirror produits: ") + texteErreur(e));
    }
    co_await copier(Sorte::Journal, QStringLiteral("get_ventes"), QStringLiteral("ventes"), true, {}, ctx);
    co_await copier(Sorte::Journal, QStringLiteral("get_entrees"), QStringLiteral("entre_sorties"), true, {},
                    ctx);
    // Runs even when no product came, as sales or movements may have been added just before. It
    // must stay after both journal copies, or the baseline would miss their rows.
    try {
      QCoro::Task<> recalage = pull::travailleur().executer([ctx](ConnexionSqlite& c) {
        enTransaction(c, [&] { StockService::reconstruireBaselineApresImport(c, ctx.idsuc, ctx.idm); });
      });
      co_await std::move(recalage);
    } catch (const std::exception& e) {
      logMiroir(QStringLiteral("Mirror recalage stock: ") + texteErreur(e));
    }
    // Raised only when the product import returned rows, and after the balance pass, so that
    // listeners do not read quantities about to change.
    if (produitsRecus) SignalStock::instance().lever();
    const std::pair<const char*, const char*> parIu[] = {{"get_clients", "clients"},
                                                         {"get_depenses", "depenses"},
                                                         {"get_journaliers", "journaliers"},
                                                         {"get_gestion_fidelite", "gestion_fidelite"},
                                                         {"get_fidelite_comptes", "fidelite_comptes"}};
    for (const auto& [action, table] : parIu) {
      const QString t = QString::fromLatin1(table);
      // Only these two are asked for the week's range; the other three are requested without
      // dates.
      const bool date = t == QLatin1String("depenses") || t == QLatin1String("journaliers");
      co_await copier(Sorte::ParIu, QString::fromLatin1(action), t, date, {}, ctx);
    }
    // A copy of the shared static list, since the sector's tables are appended to it.
    QList<ActionMiroir> actions = mirror_detail::tablesCommunes();
    const QString secteur = p.texte(QStringLiteral("secteur"));
    for (const auto& [secteurs, groupe] : mirror_detail::groupesSecteurs())
      if (secteurParmi(secteur, secteurs)) actions += groupe;
    for (const ActionMiroir& a : actions)
      co_await copier(a.parIu ? Sorte::ParIu : Sorte::Table, QString::fromLatin1(a.action),
                      QString::fromLatin1(a.table), a.date, QString::fromLatin1(a.cle), ctx);
    // Stores the time the copy began, not when it ended, so its duration counts towards the 15
    // minutes. An error that reaches the outer catch, such as a database that does not open, skips
    // this line and the next call tries again. A table that failed inside copier does not, and
    // waits for the next copy.
    p.setInt(QStringLiteral("mirror_last_ms"), debut);
    logMiroir(QStringLiteral("Mirror local: OK"));
  } catch (const std::exception& e) {
    logMiroir(QStringLiteral("MirrorService: ") + texteErreur(e));
  }
}

// A delta needs both a cursor and a full import no older than 24 hours: with a cursor, 23 hours
// give a delta and 25 a full import. A missing time counts as 0 and so leads to a full import.
QCoro::Task<QJsonArray> MirrorService::_importProduits(Contexte ctx) {
  const PreferencesStore& p = PreferencesStore::instance();
  const bool delta =
      !p.texte(_cleMaj(ctx.idm, ctx.idsuc)).isEmpty() &&
      horloge::epochMs() - p.getInt(_cleComplet(ctx.idm, ctx.idsuc)).value_or(0) <= kIntervalleCompletMs;
  if (delta) co_return co_await _importProduitsDeltaInterne(ctx);
  co_return co_await _importProduitsComplet(ctx);
}

// Returns the rows received. An empty array can mean no change, a skipped call or a failure, which
// the caller cannot tell apart. force lifts only the 15-second guard: a running import or copy,
// the preference and an empty firm still stop the call.
QCoro::Task<QJsonArray> MirrorService::importProduitsDelta(bool force) {
  if (_occupeProduits || _occupeCopie) co_return {};
  _occupeProduits = true;
  pull::Liberation liberer(_occupeProduits);
  const PreferencesStore& p = PreferencesStore::instance();
  if (p.texte(QStringLiteral("internet_only"), QStringLiteral("non")) != QLatin1String("oui")) co_return {};
  const Contexte ctx{p.texte(QStringLiteral("idm")), p.texte(QStringLiteral("idsuc")), {}, {}};
  if (ctx.idm.isEmpty()) co_return {};
  const QDateTime maintenant = horloge::maintenant();
  if (!force && _dernierDelta.isValid() && _dernierDelta.msecsTo(maintenant) < 15000) co_return {};
  // Noted before the request, so a failed attempt also holds back the next unforced call for 15
  // seconds.
  _dernierDelta = maintenant;
  try {
    co_await DatabaseService::instance().database();
    // Unlike the periodic copy, only the cursor decides here: the age of the last full import is
    // not looked at.
    if (!p.texte(_cleMaj(ctx.idm, ctx.idsuc)).isEmpty()) co_return co_await _importProduitsDeltaInterne(ctx);
    co_return co_await _importProduitsComplet(ctx);
  } catch (const std::exception& e) {
    logMiroir(QStringLiteral("Mirror delta produits: ") + texteErreur(e));
  }
  co_return {};
}

// Asks for the products changed since the stored cursor. An answer marked as cut short was not
// written, and the full import that replaces it stores its own cursor.
QCoro::Task<QJsonArray> MirrorService::_importProduitsDeltaInterne(Contexte ctx) {
  PreferencesStore& p = PreferencesStore::instance();
  ChampsFormulaire champs = pull::champsPull(QStringLiteral("get_produits_depuis"), ctx.idm, ctx.idsuc,
                                             p.texte(_cleMaj(ctx.idm, ctx.idsuc)));
  ReponseServeur r = co_await ApiHttp::post(kCheminMiroir, champs, horloge::delaiMs(90000));
  if (!r.ok() && r.statutHttp == 0) r.leverSiEchec();
  if (!pull::commenceParObjet(r.corps))
    throw ErreurMeruva(QStringLiteral("réponse non JSON (get_produits_depuis)"));
  QCoro::Task<ProduitsRecus> tache = pull::travailleur().executer([corps = r.corps, ctx](ConnexionSqlite& c) {
    return appliquerProduitsMiroir(c, corps, false, ctx.recaler, ctx.idm, ctx.idsuc);
  });
  const ProduitsRecus recus = co_await std::move(tache);
  if (!recus.valide) co_return {};
  if (recus.tronque) co_return co_await _importProduitsComplet(ctx);
  if (!recus.lignes.isEmpty())
    logMiroir(QStringLiteral("Mirror produits delta : %1 ligne(s) modifiée(s)").arg(recus.lignes.size()));
  // The cursor moves only once the worker has committed the rows. Moved earlier, a failed write
  // would lose them, as the next delta would start after them. An empty or refused value leaves
  // the old cursor, and the same rows are asked for again.
  if (!recus.maintenant.isEmpty() &&
      pull::curseurAcceptable(recus.maintenant, QStringLiteral("Mirror produits : ")))
    p.setString(_cleMaj(ctx.idm, ctx.idsuc), recus.maintenant);
  co_return recus.lignes;
}

// Imports the whole product list. The writes only insert or update, so a local product absent from
// the answer stays as it is.
QCoro::Task<QJsonArray> MirrorService::_importProduitsComplet(Contexte ctx) {
  PreferencesStore& p = PreferencesStore::instance();
  const ReponseServeur r = co_await _post(QStringLiteral("get_produits"), ctx, false);
  QCoro::Task<ProduitsRecus> tache = pull::travailleur().executer([corps = r.corps, ctx](ConnexionSqlite& c) {
    return appliquerProduitsMiroir(c, corps, true, ctx.recaler, ctx.idm, ctx.idsuc);
  });
  const ProduitsRecus recus = co_await std::move(tache);
  if (!recus.valide) co_return {};
  // The cursor and the time are written as one batch. The time is stored even when the cursor is
  // refused; if none was stored before, the next import is a full one again, because both callers
  // test the cursor.
  p.ecrireEnLot([&] {
    if (!recus.maintenant.isEmpty() &&
        pull::curseurAcceptable(recus.maintenant, QStringLiteral("Mirror produits : ")))
      p.setString(_cleMaj(ctx.idm, ctx.idsuc), recus.maintenant);
    p.setInt(_cleComplet(ctx.idm, ctx.idsuc), horloge::epochMs());
  });
  logMiroir(QStringLiteral("Mirror produits complet : %1 ligne(s)").arg(recus.lignes.size()));
  co_return recus.lignes;
}

// Must run inside the caller's transaction. Returns the barcodes inserted or updated, which the
// delta uses to limit its baseline rebuild; a row that is refused or skipped is not among them.
QStringList MirrorService::_upsertProduits(Executor& tx, const QJsonArray& lignes, const QString& idm,
                                           const QString& idsuc) {
  static const QSet<QString> retirees{QStringLiteral("id"), QStringLiteral("id_local"),
                                      QStringLiteral("id_marque"), QStringLiteral("sync")};
  const QSet<QString> cols = colonnesReelles(tx);
  QStringList ecrits;
  TriMiroir tri(tx, QStringLiteral("produits"));
  pull::InsertionsEnAttente insertions(tx, QStringLiteral("produits"));
  for (const QJsonValue& v : lignes) {
    const QJsonObject ligne = v.toObject();
    const QString barcode = StockService::bcStr(ligne.value(QLatin1String("barcode")).toVariant());
    if (barcode.isEmpty() || tri.refuse(ligne, barcode)) continue;
    const pull::LigneSql l = copieMarqueeMiroir(ligne, cols, retirees, idm, idsuc, barcode);
    // A code may be stored here as a number turned into text: 123 from the server must also find a
    // local "123.0" or "123.00", or the product would be added a second time.
    const QStringList formes{barcode, barcode + QStringLiteral(".0"), barcode + QStringLiteral(".00")};
    // A waiting row is found by its key as well as by its code.
    QStringList cles{barcode};
    if (const QString iu = serveur::texte(ligne.value(QLatin1String("iu"))); !iu.isEmpty()) cles << iu;
    // Has to come before the lookup: a product listed twice in one answer may still be waiting to
    // be inserted, and the query would not see it. cles.mid(1) is the iu, or nothing when the row
    // has none.
    insertions.avantLecture(formes + cles.mid(1));
    const std::optional<pull::ProduitLocal> locale = pull::produitRecu(tx, idm, idsuc, ligne, formes);
    if (!locale) {
      insertions.ajouter(l, cles);
    } else {
      // Updated in place: the sale lines keep the product's id; unsent local changes win.
      if (locale->etat == QLatin1String("no")) continue;
      // A non-empty result means that the local row cannot take the received barcode, so the row
      // is left as it was and its code is not reported as written.
      if (!pull::suivreCodeBarres(tx, idm, idsuc, *locale, barcode).isEmpty()) continue;
      pull::mettreAJour(tx, QStringLiteral("produits"), locale->id, l);
    }
    ecrits << barcode;
  }
  // Writes the rows still waiting. Without it the last inserts would be lost, and it must come
  // before the return because the baseline rebuild that follows reads the table.
  insertions.vider();
  return ecrits;
}
