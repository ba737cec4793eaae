/*
 * Answers the expense, budget, category and exchange-till routes of the test server from one
 * SQLite database, and lets tests read back what was posted. enregistrerDepenses comes first: it
 * creates the tables the other functions query, then binds each route to a handler that runs
 * inside avecBase. Single expenses and synced batches both go through garderDE, and the list, the
 * report and the budget read them back under the table name vueDE gives. Those readers keep only
 * rows of status '0', so a row leaves them by a change of status. The table
 * depenses_reglages_essai is shared state: refuserEnvoi and budgetTotalEnTexte leave settings
 * there which the sync and budget handlers look up on each request.
 */
#include "serveur_essai/endpoint_depenses.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <cmath>

#include "core/plafonds.h"
#include "serveur_essai/endpoint_auto_sync.h"
#include "serveur_essai/endpoint_caisse_change.h"
#include "serveur_essai/endpoint_une_fois.h"
#include "serveur_essai/endpoints.h"
#include "serveur_essai/lignes_poussees_essai.h"
#include "serveur_essai/reponse_essai.h"
#include "serveur_essai/serveur_essai.h"

namespace {

// Keeps the order of the query, and gives an empty array for no rows, so that `data` is a list in
// the answer even when nothing matched.
QJsonArray tableauDE(const Rows& rows) {
  QJsonArray a;
  for (const Row& r : rows) a.append(QJsonObject::fromVariantMap(r));
  return a;
}

// A key that was never set reads as an empty string, because value(0) on no rows gives an empty
// row. Callers lean on this: toInt() makes it 0, and a comparison with "oui" fails.
QString reglageDE(ConnexionSqlite& b, const QString& cle) {
  return b.rawQuery(QStringLiteral("SELECT valeur FROM depenses_reglages_essai WHERE cle = ?"), {cle})
      .value(0)
      .value(QStringLiteral("valeur"))
      .toString();
}

// The replacement works through the primary key on `cle`: a second write of a key drops the old
// value, so reglageDE finds one row at most.
void poserReglageDE(ConnexionSqlite& b, const QString& cle, const QString& valeur) {
  b.rawUpdate(QStringLiteral("INSERT OR REPLACE INTO depenses_reglages_essai (cle, valeur) VALUES (?, ?)"),
              {cle, valeur});
}

const QString kDepensesDE = QStringLiteral("depenses_essai");

// A table name cannot be bound to a `?`, so callers put this one into the SQL with arg(). The
// double quotes make SQLite read it as an identifier whatever characters it holds.
QString vueDE(ConnexionSqlite& b) {
  return QLatin1Char('"') + lignes_poussees_essai::enLigne(b, kDepensesDE) + QLatin1Char('"');
}

// Keeps the expense under the sender's firm as a pushed row of the devices' table, so that every device
// receives it and a second post of the same key changes that row, not adds one; a row of another firm
// is refused by the stand-in's firm guard.
void garderDE(ConnexionSqlite& b, QJsonObject o, const QString& idm) {
  // An idm carried by the row itself is kept; the sender's only fills a blank. The detour by
  // toVariant() matters for a numeric idm: QJsonValue::toString() would give an empty string for
  // it, and the row would look as if it had none.
  if (o.value(QLatin1String("idm")).toVariant().toString().isEmpty()) o.insert(QStringLiteral("idm"), idm);
  QVariantMap v = o.toVariantMap();
  // Blank and absent fields are treated alike. Without the status default a row sent without one
  // would be stored but never listed, since the readers ask for status = '0'. The first pair is
  // spelled out because the element type of the list is deduced from it.
  for (const auto& [c, defaut] : {std::pair{"status", "0"}, {"delete_user", "no"}, {"delete_time", "no"}})
    if (v.value(QLatin1String(c)).toString().isEmpty()) v.insert(QLatin1String(c), QLatin1String(defaut));
  // A row no device could name again would stay the route's own copy, which no reception carries.
  v.insert(QStringLiteral("iu"),
           lignes_poussees_essai::cleOuTiree(v.value(QStringLiteral("iu")).toString(), QStringLiteral("DE")));
  // Both the firm and the branch are taken from the completed row, so this must follow the
  // defaults above: a row sent without idm is filed under the sender's.
  lignes_poussees_essai::enregistrer(b, kDepensesDE, v.value(QStringLiteral("idm")).toString(),
                                     v.value(QStringLiteral("id_suc")).toString(), v);
}

ReponseHttp apiDepensesDE(ConnexionSqlite& b, const RequeteHttp& r) {
  const QString action = r.valeur(QStringLiteral("action"));
  const QString idm = r.valeur(QStringLiteral("idm"));
  if (action == QLatin1String("update_status")) {
    // By the id the online list gave, whichever device wrote the row.
    const int n = lignes_poussees_essai::changerParId(
        b, kDepensesDE, r.valeur(QStringLiteral("id")),
        {{QStringLiteral("status"), r.valeur(QStringLiteral("status"))},
         {QStringLiteral("delete_user"), r.valeur(QStringLiteral("delete_user"))},
         {QStringLiteral("delete_time"), r.valeur(QStringLiteral("delete_time"))}});
    return n > 0 ? reponseEssai::succes() : reponseEssai::refus(QStringLiteral("Dépense introuvable"));
  }
  if (idm.isEmpty()) return reponseEssai::refus(QStringLiteral("Compte introuvable"));
  // The posted fields become the row as they are, less the three that describe the request and not
  // the expense. Columns are not checked against a list here, so a field the table does not name
  // still reaches garderDE.
  if (action == QLatin1String("add_depense")) {
    QJsonObject o;
    for (const auto& c : r.champs)
      if (c.first != QLatin1String("action") && c.first != QLatin1String("poste") &&
          c.first != QLatin1String("utilisateur"))
        o.insert(c.first, c.second);
    // The voucher's number is the firm's, by the declaration the push applies: refused where and by
    // whom when another device gave it first.
    // The number's take and the row stand or fall together: a row its ceiling refuses keeps no number.
    QString non;
    // `non` brings the refusal out of the lambda, since the answer can only be built once the
    // transaction is over. Empty means the number was granted, and only then is the row written.
    dansTransaction(b, [&] {
      non = une_fois_essai::tenirEnLigne(b, QStringLiteral("depenses"), idm, o,
                                         r.valeur(QStringLiteral("poste")),
                                         r.valeur(QStringLiteral("utilisateur")));
      if (non.isEmpty()) garderDE(b, o, idm);
    });
    if (!non.isEmpty()) return reponseEssai::refus(non);
    return reponseEssai::succes({{QStringLiteral("message"), QStringLiteral("Dépense enregistrée")}});
  }
  if (action == QLatin1String("get_travailleurs"))
    // The firm's workers, whichever device or route wrote them, as a device lists its own.
    return reponseEssai::succes(
        {{QStringLiteral("data"),
          tableauDE(
              b.rawQuery(QStringLiteral("SELECT nom, iu FROM \"%1\" WHERE idm = ? AND status = '0' "
                                        "ORDER BY nom COLLATE NOCASE")
                             .arg(lignes_poussees_essai::enLigne(b, QStringLiteral("essai_travailleurs"))),
                         {idm}))}});
  if (action == QLatin1String("get_depenses")) {
    const QString suc = r.valeur(QStringLiteral("id_suc"));
    // The branch is bound twice: once to ask whether it is empty, once to compare. With '' the
    // first test is true for each row and all branches come back; with '7' only rows of branch 7
    // pass. The bounds of BETWEEN are included, and the highest id comes first.
    const Rows lignes = b.rawQuery(
        QStringLiteral(
            "SELECT CAST(id AS TEXT) AS id, iu, motif, categorie, CAST(montant AS TEXT) AS montant, "
            "devise, date_operation, beneficiaire, type_depense, mode_paiement, status, idm, id_suc "
            "FROM %1 WHERE idm = ? AND status = '0' AND (? = '' OR id_suc = ?) AND "
            "date_operation BETWEEN ? AND ? ORDER BY id DESC")
            .arg(vueDE(b)),
        {idm, suc, suc, r.valeur(QStringLiteral("date_debut")), r.valeur(QStringLiteral("date_fin"))});
    return reponseEssai::succes({{QStringLiteral("data"), tableauDE(lignes)}});
  }
  if (action == QLatin1String("get_report")) {
    const QString suc = r.valeur(QStringLiteral("id_suc"));
    // Only the first ten characters of the date are compared, so an operation stored with a time
    // after its day still counts on the last day of the period. Sorting by currency first keeps
    // the rows of one currency together, in order of id within it.
    const Rows lignes = b.rawQuery(
        QStringLiteral(
            "SELECT date_operation, categorie, motif, montant, beneficiaire, devise, type_depense, "
            "mode_paiement, id_suc FROM %1 WHERE idm = ? AND status = '0' AND "
            "(? = '' OR id_suc = ?) AND substr(date_operation, 1, 10) BETWEEN ? AND ? ORDER BY "
            "devise, id")
            .arg(vueDE(b)),
        {idm, suc, suc, r.valeur(QStringLiteral("date_debut")), r.valeur(QStringLiteral("date_fin"))});
    return reponseEssai::succes({{QStringLiteral("data"), tableauDE(lignes)}});
  }
  return reponseEssai::refus(QStringLiteral("Action inconnue."));
}

// Spending per category and currency; `total` as text once the test asked for it.
ReponseHttp budgetDepensesDE(ConnexionSqlite& b, const RequeteHttp& r) {
  const QString idm = r.valeur(QStringLiteral("idm"));
  if (idm.isEmpty()) return reponseEssai::refus(QStringLiteral("Compte introuvable"));
  if (r.valeur(QStringLiteral("action")) != QLatin1String("get_budget"))
    return reponseEssai::refus(QStringLiteral("Action inconnue."));
  const QString suc = r.valeur(QStringLiteral("id_suc"));
  // Amounts of different currencies are never added up: in one category, 10 and 5 in USD and 3 in
  // EUR give two lines, 15 and 3. A category without a live expense in the period has no line at
  // all, not a zero.
  const Rows lignes = b.rawQuery(
      QStringLiteral("SELECT categorie, devise, SUM(montant) AS total FROM %1 WHERE idm = ? AND "
                     "status = '0' AND (? = '' OR id_suc = ?) AND substr(date_operation, 1, 10) BETWEEN ? "
                     "AND ? GROUP BY categorie, devise")
          .arg(vueDE(b)),
      {idm, suc, suc, r.valeur(QStringLiteral("date_debut")), r.valeur(QStringLiteral("date_fin"))});
  // Read on each request, so a test can switch the form between two calls. Anything but "oui", a
  // setting never made included, leaves the totals as numbers.
  const bool enTexte = reglageDE(b, QStringLiteral("budget_texte")) == QLatin1String("oui");
  QJsonArray data;
  for (const Row& l : lignes) {
    QJsonObject o = QJsonObject::fromVariantMap(l);
    // insert() replaces the number already under `total`; a sum of 15.0 goes out as the string
    // "15".
    if (enTexte) o.insert(QStringLiteral("total"), l.value(QStringLiteral("total")).toString());
    data.append(o);
  }
  return reponseEssai::succes({{QStringLiteral("data"), data}});
}

ReponseHttp syncDepensesDE(ConnexionSqlite& b, const RequeteHttp& r) {
  // The rank of this post, counted from 1: with no counter stored yet, 0 + 1. It is written back
  // before any check and before the transaction opens, so refused posts count too, and a batch
  // that is rolled back still keeps its rank.
  const int rang = reglageDE(b, QStringLiteral("lots")).toInt() + 1;
  poserReglageDE(b, QStringLiteral("lots"), QString::number(rang));
  const int refus = reglageDE(b, QStringLiteral("refus")).toInt();
  // Equality makes the refusal happen once: with `refus` at 5, post 5 is refused, and the same
  // batch sent again is post 6 and goes through. Nothing of the refused batch has been read or
  // stored at this point.
  if (refus > 0 && rang == refus) return reponseEssai::refus(QStringLiteral("Lot refusé"));
  if (r.valeur(QStringLiteral("idm")).isEmpty())
    return reponseEssai::refus(QStringLiteral("Compte introuvable"));
  // A field that is missing or does not hold a JSON array gives an empty list, and the post is
  // then answered as a success with "0 lignes".
  const QJsonArray lignes = QJsonDocument::fromJson(r.valeur(QStringLiteral("depenses")).toUtf8()).array();
  // One transaction per post, as a server would: a row per commit would time the disk, not the client.
  b.commencer();
  // A failure on one row undoes the whole batch, and the exception goes on to the caller. Without
  // the rollback the transaction would stay open on the connection, and the next commencer() would
  // meet it.
  try {
    for (const QJsonValue& v : lignes) garderDE(b, v.toObject(), r.valeur(QStringLiteral("idm")));
    b.valider();
  } catch (...) {
    b.annuler();
    throw;
  }
  // Counts the rows posted, not those added: two rows with the same iu count as 2.
  return reponseEssai::succes(
      {{QStringLiteral("message"), QString::number(lignes.size()) + QStringLiteral(" lignes")}});
}

ReponseHttp categoriesDE(ConnexionSqlite& b, const RequeteHttp& r) {
  const QString action = r.valeur(QStringLiteral("action"));
  const QString idm = r.valeur(QStringLiteral("idm"));
  if (idm.isEmpty()) return reponseEssai::refus(QStringLiteral("Compte introuvable"));
  // The firm's categories whoever wrote them: what a route writes under a key is a pushed row, which
  // every device's next reception carries.
  const QString propre = QStringLiteral("depenses_categories_essai");
  // Reads go through this quoted name, while writes below are given the plain table name `propre`.
  const QString vue = QLatin1Char('"') + lignes_poussees_essai::enLigne(b, propre) + QLatin1Char('"');
  if (action == QLatin1String("get"))
    return reponseEssai::succes(
        {{QStringLiteral("data"),
          tableauDE(b.rawQuery(
              QStringLiteral(
                  "SELECT iu, libelle, type_defaut FROM %1 WHERE idm = ? AND status = '0' ORDER BY id")
                  .arg(vue),
              {idm}))}});
  if (action == QLatin1String("add")) {
    const QString libelle = r.valeur(QStringLiteral("libelle")).trimmed();
    QString iu = r.valeur(QStringLiteral("iu"));
    // refusCle returns the reason for refusing a key, so an empty result means the key can be
    // used.
    const bool cle = auto_sync_essai::refusCle(iu).isEmpty();
    // Must come before the search by label: an add sent again after a lost answer would otherwise
    // find its own label and be refused as a duplicate. Here it gets the same success as the first
    // time, and no second row.
    if (cle && lignes_poussees_essai::existe(b, propre, iu)) return reponseEssai::succes();
    // Labels are compared regardless of case, so "LOYER" is refused once "Loyer" exists. Only live
    // rows of the same firm count: a deleted category does not block its label, nor does that of
    // another firm.
    if (!b.rawQuery(
              QStringLiteral("SELECT id FROM %1 WHERE idm = ? AND status = '0' AND LOWER(libelle) = LOWER(?)")
                  .arg(vue),
              {idm, libelle})
             .isEmpty())
      return reponseEssai::refus(QStringLiteral("Cette catégorie existe déjà."));
    // Without a key of its own the category gets one, so that it is a pushed row like any device's.
    iu = lignes_poussees_essai::cleOuTiree(iu, QStringLiteral("CD"));
    // The empty branch argument files the category under the firm as a whole. The status is given
    // explicitly because the `get` query would not show a row without '0'.
    lignes_poussees_essai::enregistrer(
        b, propre, idm, {},
        {{QStringLiteral("iu"), iu},
         {QStringLiteral("libelle"), libelle},
         {QStringLiteral("type_defaut"), r.valeur(QStringLiteral("type_defaut"))},
         {QStringLiteral("status"), QStringLiteral("0")}});
    return reponseEssai::succes();
  }
  // The row stays, with status '1', and drops out of `get`. The number of rows changed is not
  // looked at, so deleting an unknown or already deleted key is also a success.
  if (action == QLatin1String("delete")) {
    lignes_poussees_essai::changerEnLigne(b, propre, QStringLiteral("idm = ? AND iu = ?"),
                                          {idm, r.valeur(QStringLiteral("iu"))},
                                          {{QStringLiteral("status"), QStringLiteral("1")}});
    return reponseEssai::succes();
  }
  return reponseEssai::refus(QStringLiteral("Action inconnue."));
}

// The device's own balance query, so that a till read online and one read locally agree.
const QString kSoldeCaisseDE = QStringLiteral(
    "SELECT id_suc, caissier_iu, MAX(caissier_nom) AS caissier_nom, devise, "
    "COALESCE(SUM(CASE WHEN sens = 'entree' THEN montant ELSE 0 END), 0) - "
    "COALESCE(SUM(CASE WHEN sens = 'sortie' THEN montant ELSE 0 END), 0) AS solde FROM "
    "\"%1\" WHERE idm = ? AND (? = '' OR id_suc = ?) AND (? = '' OR caissier_iu = ?) AND "
    "status = '0' GROUP BY id_suc, caissier_iu, devise ORDER BY id_suc, caissier_iu, devise");

ReponseHttp caisseChangeDE(ConnexionSqlite& b, const RequeteHttp& r) {
  const QString action = r.valeur(QStringLiteral("action"));
  const QString idm = r.valeur(QStringLiteral("idm"));
  if (idm.isEmpty()) return reponseEssai::refus(QStringLiteral("Compte introuvable"));
  const auto champ = [&r](const char* cle) { return r.valeur(QString::fromLatin1(cle)); };
  if (action == QLatin1String("get_soldes")) {
    const QString idSuc = champ("id_suc");
    const QString caissier = champ("caissier_iu");
    // The bindings follow the order of the question marks: firm, branch twice, cashier twice; an
    // empty branch or cashier means all of them. A balance is what came in less what went out:
    // entries of 100 and 40 and an exit of 30 give 110, for each branch, cashier and currency
    // apart.
    return reponseEssai::succes(
        {{QStringLiteral("data"), tableauDE(b.rawQuery(kSoldeCaisseDE.arg(caisse_change_essai::lignes(b)),
                                                       {idm, idSuc, idSuc, caissier, caissier}))}});
  }
  if (action == QLatin1String("add_mouvement")) {
    const double montant = champ("montant").toDouble();
    // The key is required and not drawn here, because the test for a repeated step just below can
    // only recognise a movement by the key its sender gave.
    if (champ("iu").isEmpty()) return reponseEssai::refus(QStringLiteral("Mouvement sans identifiant."));
    // A step retried after a lost answer: its row is there, its money already out.
    if (lignes_poussees_essai::existe(b, QStringLiteral("depenses_caisse_essai"), champ("iu")))
      return reponseEssai::succes();
    // Funds are checked only on request and only for money going out. The check has to follow the
    // test for a repeated step: with 100 in the till, an exit of 80 leaves 20, and the same step
    // sent again would be refused for lack of funds though it had succeeded.
    if (champ("check_funds") == QLatin1String("1") && champ("sens") == QLatin1String("sortie"))
      if (auto refus = caisse_change_essai::refusFonds(b, idm, champ("id_suc"), champ("caissier_iu"),
                                                       champ("devise"), montant))
        return *refus;
    // The amount is placed as a number, because the balance query sums it; that is why `montant`
    // is absent from the list of text fields below.
    Row ligne{{QStringLiteral("montant"), montant}};
    // Only the fields really sent are copied: one left out stays out of the row, whereas one sent
    // empty is stored as empty text. Fields outside this list are dropped.
    for (const char* c : {"id_suc", "caissier_iu", "caissier_nom", "iu", "devise", "sens", "type",
                          "reference", "libelle", "date_operation", "heure", "user", plafonds::kSortieLibre})
      if (r.aChamp(QString::fromLatin1(c))) ligne.insert(QString::fromLatin1(c), champ(c));
    // ecrire gives back an answer only when it refuses; no value means the movement was taken.
    if (auto non = caisse_change_essai::ecrire(b, idm, {ligne})) return *non;
    return reponseEssai::succes();
  }
  if (action == QLatin1String("delete_operation")) {
    // By reference when one is given, else the one row by iu.
    const QString reference = champ("reference").trimmed();
    // The reference wins when both are sent, and reaches every row of the firm that bears it, so
    // the several movements of one operation are cancelled together. With neither, nothing is
    // touched and the answer is still a success.
    if (!reference.isEmpty())
      caisse_change_essai::annuler(b, idm, QStringLiteral("reference = ?"), {reference});
    else if (!champ("iu").trimmed().isEmpty())
      caisse_change_essai::annuler(b, idm, QStringLiteral("iu = ?"), {champ("iu")});
    return reponseEssai::succes();
  }
  // Comes after the actions above, which therefore take precedence over it. An empty result means
  // that it does not know the action either.
  if (auto reponse = caisse_change_essai::repondre(b, r)) return *reponse;
  return reponseEssai::refus(QStringLiteral("Action inconnue."));
}
}  // namespace

namespace depenses_essai {

Rows depenses(ServeurEssai& serveur) {
  return serveur.avecBase([](ConnexionSqlite& b) {
    Rows r = b.rawQuery(QStringLiteral("SELECT * FROM depenses_essai ORDER BY id"));
    // Row(l) copies the row before the insertion, so `champs` holds the columns alone and not
    // itself.
    for (Row& l : r) l.insert(QStringLiteral("champs"), Row(l));
    for (const Row& p :
         b.rawQuery(QStringLiteral("SELECT rowid AS rang, idm, COALESCE(id_suc, '') AS id_suc, donnees FROM "
                                   "auto_sync_lignes WHERE tbl = 'depenses' ORDER BY rowid"))) {
      // Kept apart from `l`, so that `champs` shows the fields as they were stored, without what
      // is added below.
      const Row champs = QJsonDocument::fromJson(p.value(QStringLiteral("donnees")).toString().toUtf8())
                             .object()
                             .toVariantMap();
      Row l = champs;
      // The idm column replaces any idm among the fields, whereas the branch column only fills in
      // when the fields have no id_suc, even an empty one.
      l.insert(QStringLiteral("idm"), p.value(QStringLiteral("idm")));
      if (!l.contains(QStringLiteral("id_suc")))
        l.insert(QStringLiteral("id_suc"), p.value(QStringLiteral("id_suc")));
      l.insert(QStringLiteral("rang"), p.value(QStringLiteral("rang")));
      l.insert(QStringLiteral("champs"), champs);
      r << l;
    }
    return r;
  });
}

Rows mouvementsCaisse(ServeurEssai& serveur) {
  return serveur.avecBase([](ConnexionSqlite& b) {
    return b.rawQuery(QStringLiteral("SELECT * FROM depenses_caisse_essai ORDER BY id")) +
           lignes_poussees_essai::lignesPoussees(b, QStringLiteral("caisse_change"));
  });
}

// Turns a count from now into an absolute rank: with 3 posts already received, n = 2 stores 5, so
// the next post passes and the one after is refused. A new call replaces the earlier setting, and
// 0 or less stores 0, which syncDepensesDE takes as no refusal.
void refuserEnvoi(ServeurEssai& serveur, int n) {
  serveur.avecBase([&](ConnexionSqlite& b) {
    const int deja = reglageDE(b, QStringLiteral("lots")).toInt();
    poserReglageDE(b, QStringLiteral("refus"), QString::number(n > 0 ? deja + n : 0));
  });
}

void budgetTotalEnTexte(ServeurEssai& serveur, bool oui) {
  serveur.avecBase([&](ConnexionSqlite& b) {
    poserReglageDE(b, QStringLiteral("budget_texte"), oui ? QStringLiteral("oui") : QStringLiteral("non"));
  });
}

int lotsRecus(ServeurEssai& serveur) {
  return serveur.avecBase([](ConnexionSqlite& b) { return reglageDE(b, QStringLiteral("lots")).toInt(); });
}
}  // namespace depenses_essai

// Existing tables are left as they are, with their rows, so this can run again on a database
// already filled.
void enregistrerDepenses(ServeurEssai& serveur) {
  serveur.avecBase([](ConnexionSqlite& b) {
    b.execute(
        QStringLiteral("CREATE TABLE IF NOT EXISTS depenses_essai (id INTEGER PRIMARY KEY AUTOINCREMENT, idm "
                       "TEXT, id_suc TEXT, "
                       "iu TEXT, motif TEXT, categorie TEXT, montant REAL, devise TEXT, date_operation TEXT, "
                       "beneficiaire TEXT, "
                       "type_depense TEXT, mode_paiement TEXT, status TEXT, delete_user TEXT, delete_time "
                       "TEXT)"));
    // The index speeds up a search by firm and key but is not UNIQUE: it does not keep two rows
    // from bearing the same key.
    b.execute(QStringLiteral("CREATE INDEX IF NOT EXISTS depenses_essai_iu ON depenses_essai (idm, iu)"));
    b.execute(
        QStringLiteral("CREATE TABLE IF NOT EXISTS depenses_categories_essai (id INTEGER PRIMARY KEY "
                       "AUTOINCREMENT, idm TEXT, "
                       "iu TEXT, libelle TEXT, type_defaut TEXT, status TEXT DEFAULT '0')"));
    b.execute(QStringLiteral(
        "CREATE TABLE IF NOT EXISTS depenses_caisse_essai (id INTEGER PRIMARY KEY AUTOINCREMENT, idm TEXT, "
        "id_suc TEXT, caissier_iu TEXT, caissier_nom TEXT, iu TEXT, devise TEXT, sens TEXT, montant REAL, "
        "type TEXT, reference TEXT, libelle TEXT, date_operation TEXT, heure TEXT, user TEXT, status TEXT)"));
    b.execute(QStringLiteral(
        "CREATE TABLE IF NOT EXISTS depenses_reglages_essai (cle TEXT PRIMARY KEY, valeur TEXT)"));
    caisse_change_essai::creerColonnes(b);
  });
  // Turns a plain handler into what endpoint() expects. The inner lambda copies the pointer `f`,
  // since it is called long after this function has returned, and holds the server by reference,
  // so the server must outlive its routes. The connection is borrowed for each request and not
  // kept between two.
  const auto avec = [&serveur](ReponseHttp (*f)(ConnexionSqlite&, const RequeteHttp&)) {
    return [&serveur, f](const RequeteHttp& r) {
      return serveur.avecBase([&](ConnexionSqlite& b) { return f(b, r); });
    };
  };
  serveur.endpoint(QStringLiteral("/meruva/mob/api_depenses.php"), avec(&apiDepensesDE));
  serveur.endpoint(QStringLiteral("/meruva/mob/sync_depenses.php"), avec(&syncDepensesDE));
  serveur.endpoint(QStringLiteral("/meruva/mob/api_categories_depenses.php"), avec(&categoriesDE));
  serveur.endpoint(QStringLiteral("/meruva/mob/api_caisse_change.php"), avec(&caisseChangeDE));
  serveur.endpoint(QStringLiteral("/meruva/mob/api_budget_depenses.php"), avec(&budgetDepensesDE));
}
