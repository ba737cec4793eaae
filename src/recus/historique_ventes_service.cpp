/*
 * Reads, filters, totals and deletes sale lines, either in the local SQLite ventes table or
 * through posts to the history server. Both period loads give rows keyed by column name, so the
 * filter, the currency list and the total work on them in memory without knowing their source. A
 * local deletion groups the sale, the stock, the school fee and the rent payments in one
 * transaction and returns a result with the barcode concerned. The two send functions post local
 * rows afterwards and report by text instead of throwing, whereas the online reads and the online
 * deletion signal failure with exceptions.
 */
#include "recus/historique_ventes_service.h"

#include <QDebug>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include "auth/permissions_utilisateur.h"
#include "core/annee_scolaire.h"
#include "core/api_http.h"
#include "core/database_service.h"
#include "core/erreur.h"
#include "core/executor.h"
#include "core/formats_date.h"
#include "core/horloge.h"
#include "core/json_brut.h"
#include "core/lecteur_nombre.h"
#include "core/preference.h"
#include "core/proprietaires.h"
#include "core/serveur_client.h"
#include "stock/stock_service.h"
#include "sync/lot_json.h"
#include "vente/ecriture_vente.h"

namespace {

QString cheminHistorique(const char* fichier) {
  return QStringLiteral("/meruva/mob/") + QString::fromLatin1(fichier);
}

QString jourHistorique(QDate d) { return d.toString(formatsDate::kJourStocke); }

// The answer of a post as a JSON object: HTTP status other than 200, or a body that is no object,
// are failures with the history's texts.
QJsonObject objetHistorique(const ReponseServeur& r, bool journaliser) {
  // Status 0 goes through leverSiEchec first so that a failure it raises keeps its own text;
  // without this line it would read "HTTP 0".
  if (r.statutHttp == 0) r.leverSiEchec();
  if (r.statutHttp != 200) throw ErreurMeruva(QStringLiteral("HTTP %1").arg(r.statutHttp));
  const QByteArray corps = r.corps.trimmed();
  // Stops a web page, an array or an empty body before parsing. A body that opens with a brace but
  // is malformed passes here and is caught by isObject() below, as fromJson then gives a null
  // document.
  if (!corps.startsWith('{')) {
    if (journaliser) qInfo().noquote() << QStringLiteral("[api_historique] reponse non-JSON: ") + r.texte();
    throw ErreurMeruva(QStringLiteral("Reponse serveur invalide"));
  }
  const QJsonDocument doc = QJsonDocument::fromJson(corps);
  if (!doc.isObject()) throw ErreurMeruva(QStringLiteral("Reponse serveur invalide"));
  return doc.object();
}

// A month is thousands of lines: each map is a copy of one holding every key, filled in key order
// without a lookup per value, the values moved rather than copied.
Rows enLignesHistorique(LignesBrutes brut) {
  // The template row fixes the key order once for the whole batch. With columns qte, id the map
  // iterates as id, qte, so ordre becomes 1, 0 and each row takes value 1 first, then value 0.
  // Each line must hold at least as many values as there are columns, because the positions are
  // not checked again.
  Row modele;
  for (const QString& c : brut.colonnes) modele.insert(c, QVariant());
  QList<int> ordre;  // position in the row of each key, in the map's order
  for (auto it = modele.cbegin(); it != modele.cend(); ++it) ordre << int(brut.colonnes.indexOf(it.key()));
  Rows lignes;
  lignes.reserve(brut.lignes.size());
  for (QVariantList& valeurs : brut.lignes) {
    // The copy shares its data with the template until the non-const begin() detaches it, so
    // writing through the iterator leaves the template empty for the next line.
    Row r = modele;
    int i = 0;
    for (auto it = r.begin(); it != r.end(); ++it) *it = std::move(valeurs[ordre.at(i++)]);
    lignes.append(std::move(r));
  }
  return lignes;
}

bool tableExisteHistorique(Executor& t, const QString& table) {
  return !t.rawQuery(QStringLiteral("SELECT 1 AS x FROM sqlite_master WHERE type = 'table' AND name = ?"),
                     {table})
              .isEmpty();
}

// "etat" = 'no' where the table has that column, so the row leaves with the next send.
QString marquageHistorique(Executor& t, const QString& table) {
  // The fragment opens with a comma, so it must follow an assignment already present in the SET
  // clause. It holds no placeholder and leaves the caller's argument order alone. When the columns
  // cannot be obtained it is empty.
  const auto colonnes = DatabaseService::colonnesDe(t, table);
  return colonnes && colonnes->contains(QStringLiteral("etat")) ? QStringLiteral(", etat = 'no'") : QString();
}
}  // namespace

namespace historiqueVentes {
// Unit price times quantity, less the discount, plus the tax: 500 x 3 - 100 + 50 gives 1450. A
// missing or unreadable value counts as 0 here, so a line with no discount or tax still totals
// correctly.
double total(const Row& l) {
  return lecteurNombre::valeur(l.value(QStringLiteral("pv"))).value_or(0) *
             lecteurNombre::valeur(l.value(QStringLiteral("qte"))).value_or(0) -
         lecteurNombre::valeur(l.value(QStringLiteral("remise"))).value_or(0) +
         lecteurNombre::valeur(l.value(QStringLiteral("tva"))).value_or(0);
}

// The keys of a full row, in SELECT order. Each name goes into the SQL text as it stands, so it
// must be a column of ventes, except succursale, which colonneHistorique computes.
const QStringList& cles() {
  static const QStringList c = {"id",
                                "produit",
                                "id_produit",
                                "qte",
                                "pv",
                                "pa",
                                "mois",
                                "annee",
                                "id_categorie",
                                "categorie_rired",
                                "heure",
                                "delete_user",
                                "delete_time",
                                "facture",
                                "client",
                                "date_operation",
                                "remise",
                                "tva",
                                "user",
                                "status",
                                "id_suc",
                                "tot_pv",
                                "mode_paiement",
                                "tel_client",
                                "operation",
                                "id_user",
                                "barcode",
                                "etat",
                                "id_enligne",
                                "tableid",
                                "serveur",
                                "print_rired",
                                "iu",
                                "devise",
                                "unite_vente",
                                "qte_vente",
                                "qte_par_gros",
                                "date_expiration",
                                "numero_lot",
                                "pv_gros",
                                "nature",
                                "succursale"};
  return c;
}

// The whole calendar month, including days still to come, whereas the "month" key of periodeRapide
// stops at today. Stepping to the next first and back one day handles month lengths: February 2024
// goes to 1 March, then to 29 February.
Periode moisCourant(QDate aujourdhui) {
  const QDate debut(aujourdhui.year(), aujourdhui.month(), 1);
  return {debut, debut.addMonths(1).addDays(-1)};
}

Periode periodeRapide(const QString& cle, QDate aujourdhui) {
  // Qt numbers Monday 1 to Sunday 7, so on a Wednesday (3) the start is two days back, on Monday;
  // on a Monday it is the day itself.
  if (cle == QLatin1String("week")) return {aujourdhui.addDays(1 - aujourdhui.dayOfWeek()), aujourdhui};
  if (cle == QLatin1String("month")) return {QDate(aujourdhui.year(), aujourdhui.month(), 1), aujourdhui};
  if (cle == QLatin1String("year")) return {QDate(aujourdhui.year(), 1, 1), aujourdhui};
  // A key that matches none of the above gives today alone rather than an error.
  return {aujourdhui, aujourdhui};
}

namespace {
QString colonneHistorique(const QString& c) {
  // The quantity shown is qte_vente when it is set and not zero, otherwise qte. The alias keeps
  // the key "qte" in both cases, so total() and the cards need no special case.
  if (c == QLatin1String("qte"))
    return QStringLiteral(
        "CASE WHEN v.qte_vente IS NOT NULL AND v.qte_vente <> 0 THEN v.qte_vente ELSE v.qte END "
        "AS qte");
  // A subquery rather than a join: a sale whose branch is unknown keeps its line with a null name,
  // and duplicate branch rows cannot multiply it.
  if (c == QLatin1String("succursale"))
    return QStringLiteral(
        "(SELECT s.nom_succursal FROM succursal s WHERE s.id_suc = v.id_suc AND s.idm = v.idm "
        "LIMIT 1) AS succursale");
  return QStringLiteral("v.") + c;
}

QString selectionHistorique(const QStringList& colonnes) {
  QStringList c;
  for (const QString& nom : colonnes) c << colonneHistorique(nom);
  return QStringLiteral("SELECT ") + c.join(QStringLiteral(", ")) + QStringLiteral(" FROM ventes v");
}
}  // namespace

// The reduced set for the list, shared by the local query and the online request. filtrer() reads
// produit, client, date_operation, facture and devise, and total() reads pv, qte, remise and tva;
// a key removed here would not fail there but read as empty text or 0.
const QStringList& clesListe() {
  static const QStringList c = {"id",     "produit",        "qte",   "pv",      "remise", "tva",
                                "client", "date_operation", "heure", "facture", "devise", "id_suc"};
  return c;
}

Rows chargerLocal(Executor& db, const QString& idm, const QString& idSuc, QDate debut, QDate fin) {
  // The day range as text bounds keeps the (idm, status, id_suc, date_operation) index usable; a
  // stored time after the date still falls inside its day.
  QVariantList args{idm};
  // Both forms of zero are listed so that a status stored as a number or as text is matched.
  QString sql =
      selectionHistorique(clesListe()) + QStringLiteral(" WHERE v.idm = ? AND v.status IN (0, '0')");
  // An empty branch leaves the condition out and covers all the branches of this idm. The argument
  // is added in the same block because the placeholders are filled by position.
  if (!idSuc.isEmpty()) {
    sql += QStringLiteral(" AND v.id_suc = ?");
    args << idSuc;
  }
  // The upper bound is the day after fin, excluded: for a period ending 31 March it is 1 April, so
  // a sale on the 31st with a time appended is kept. The comparison is on text and needs a stored
  // day format that sorts in date order.
  sql += QStringLiteral(" AND v.date_operation >= ? AND v.date_operation < ? ORDER BY v.id DESC");
  args << jourHistorique(debut) << jourHistorique(fin.addDays(1));
  return enLignesHistorique(db.rawQueryListes(sql, args));
}

// Searches by id alone, with no condition on status, idm or branch, so it can also return a line
// that chargerLocal leaves out. No match gives nullopt.
std::optional<Row> ligneComplete(const QVariant& id) {
  const Rows r = DatabaseService::instance().rawQuery(
      selectionHistorique(cles()) + QStringLiteral(" WHERE v.id = ?"), {id});
  if (r.isEmpty()) return std::nullopt;
  return r.first();
}

namespace {
// The keys that must be numbers in an online answer. All the online reading paths consult this
// list, so a key added here also makes a non-numeric value of it refuse the answer.
const QStringList& numeriquesEnLigne() {
  static const QStringList n = {"qte",    "remise",    "pv",           "pa",     "tva",
                                "tot_pv", "qte_vente", "qte_par_gros", "pv_gros"};
  return n;
}

// The fields are taken by value so that they live in the coroutine frame for as long as the post
// is suspended.
QCoro::Task<ReponseServeur> demanderEnLigne(ChampsFormulaire champs) {
  co_return co_await ApiHttp::post(cheminHistorique("api_historique.php"), champs,
                                   horloge::delaiMs(kDelaiLectureMs));
}

// Turns a well-formed answer that reports failure into an exception carrying the server's own
// message, or a general text when that message is empty. Past this call the object is known to
// report success.
QJsonObject reussieEnLigne(const ReponseServeur& r) {
  QJsonObject o = objetHistorique(r, true);
  if (!serveur::status(o)) {
    const QString m = serveur::message(o);
    throw ErreurMeruva(m.isEmpty() ? QStringLiteral("Erreur API historique") : m);
  }
  return o;
}

QCoro::Task<QJsonObject> lireEnLigne(ChampsFormulaire champs) {
  co_return reussieEnLigne(co_await demanderEnLigne(std::move(champs)));
}

// The amounts and quantities as numbers whatever the server wrote them as; a text that is no number
// refuses the answer rather than show a sale at 0.
void nombresEnLigne(Row& l) {
  for (const QString& c : numeriquesEnLigne())
    if (l.contains(c)) l[c] = lecteurNombre::exiger(l.value(c), c);
}
}  // namespace

QCoro::Task<Rows> chargerEnLigne(QString idm, QString idSuc, QDate debut, QDate fin) {
  // A month is tens of thousands of lines: only the keys of a card travel, each name once.
  ChampsFormulaire champs{{QStringLiteral("action"), QStringLiteral("get_ventes")},
                          {QStringLiteral("idm"), idm},
                          {QStringLiteral("id_suc"), idSuc},
                          {QStringLiteral("start_date"), jourHistorique(debut)},
                          {QStringLiteral("end_date"), jourHistorique(fin)},
                          {QStringLiteral("colonnes"), clesListe().join(QLatin1Char(','))}};
  const ReponseServeur r = co_await demanderEnLigne(std::move(champs));
  // The answer of columns is read straight into its rows: a document of it cost more than the rows.
  if (std::optional<LignesBrutes> brut =
          r.statutHttp == 200 ? jsonBrut::lignesReussies(r.corps, numeriquesEnLigne()) : std::nullopt) {
    // Works column by column so that the name is looked up once, not for every cell. Values
    // already held as doubles are left alone, and the rest go through exiger, which refuses the
    // whole answer on a bad one.
    for (qsizetype i = 0; i < brut->colonnes.size(); ++i)
      if (numeriquesEnLigne().contains(brut->colonnes.at(i)))
        for (QVariantList& valeurs : brut->lignes)
          if (valeurs.at(i).typeId() != QMetaType::Double)
            valeurs[i] = lecteurNombre::exiger(valeurs.at(i), brut->colonnes.at(i));
    co_return enLignesHistorique(std::move(*brut));
  }
  const QJsonObject o = reussieEnLigne(r);
  if (!o.contains(QStringLiteral("lignes"))) {
    // A server that gives every key of each line, as objects.
    Rows lignes;
    // With neither "lignes" nor "ventes" in a successful answer, toArray() gives an empty array
    // and the result is an empty list, not an error.
    for (const QJsonValue& v : o.value(QStringLiteral("ventes")).toArray()) {
      Row l = v.toObject().toVariantMap();
      nombresEnLigne(l);
      lignes << l;
    }
    co_return lignes;
  }
  LignesBrutes brut;
  for (const QJsonValue& c : o.value(QStringLiteral("colonnes")).toArray()) brut.colonnes << c.toString();
  // Decides once per column whether it is numeric, in the same order as the columns, so the inner
  // loop reads a flag instead of comparing names for each cell.
  QList<bool> nombre;
  for (const QString& c : std::as_const(brut.colonnes)) nombre << numeriquesEnLigne().contains(c);
  const QJsonArray tableau = o.value(QStringLiteral("lignes")).toArray();
  brut.lignes.reserve(tableau.size());
  for (const QJsonValue& v : tableau) {
    const QJsonArray a = v.toArray();
    QVariantList valeurs;
    valeurs.reserve(brut.colonnes.size());
    // Loops over the columns and not over the received array, so each line ends up with exactly
    // the number of values enLignesHistorique needs. Past the end of a short array, at() gives an
    // undefined value, which becomes an invalid variant; in a numeric column it goes to exiger.
    // Extra values are ignored.
    for (qsizetype i = 0; i < brut.colonnes.size(); ++i) {
      const QJsonValue x = a.at(i);
      valeurs << (nombre.at(i) ? QVariant(lecteurNombre::exiger(x.toVariant(), brut.colonnes.at(i)))
                               : x.toVariant());
    }
    brut.lignes << std::move(valeurs);
  }
  co_return enLignesHistorique(std::move(brut));
}

// Sends no "colonnes" field and reads the line as an object under "ventes", so the row holds
// whatever keys the server gives. An empty array gives nullopt, while a failed request throws.
QCoro::Task<std::optional<Row>> ligneEnLigne(QString idm, QVariant id) {
  ChampsFormulaire champs{{QStringLiteral("action"), QStringLiteral("get_ventes")},
                          {QStringLiteral("idm"), idm},
                          {QStringLiteral("id"), id.toString()}};
  const QJsonObject o = co_await lireEnLigne(std::move(champs));
  const QJsonArray lignes = o.value(QStringLiteral("ventes")).toArray();
  if (lignes.isEmpty()) co_return std::nullopt;
  Row l = lignes.first().toObject().toVariantMap();
  nombresEnLigne(l);
  co_return l;
}

// Distinct currencies in sorted order, for lines that have one; blank values are left out. The
// comparison is case-sensitive, so "usd" and "USD" would be two entries.
QStringList devises(const Rows& lignes) {
  QStringList d;
  for (const Row& l : lignes) {
    const QString t = l.value(QStringLiteral("devise")).toString().trimmed();
    if (!t.isEmpty() && !d.contains(t)) d << t;
  }
  d.sort();
  return d;
}

// Keeps the lines that meet both conditions, in their original order; an empty currency or search
// text lifts its condition. The currency must match exactly, while the text may appear anywhere in
// one of four columns, whatever its case: "ali" finds the client "Alice" as well as the product
// "Salière".
Rows filtrer(const Rows& lignes, const QString& recherche, const QString& devise) {
  const QString texte = recherche.toLower();
  Rows r;
  for (const Row& l : lignes) {
    if (!devise.isEmpty() && l.value(QStringLiteral("devise")).toString() != devise) continue;
    if (!texte.isEmpty()) {
      bool trouve = false;
      for (const char* c : {"produit", "client", "date_operation", "facture"})
        trouve = trouve || l.value(QString::fromLatin1(c)).toString().toLower().contains(texte);
      if (!trouve) continue;
    }
    r << l;
  }
  return r;
}

// The Admin role is enough by itself and the permission value is then not consulted; for any other
// role that value decides.
bool peutSupprimer(const QString& role, const QVariant& supprimerVente) {
  return role == QLatin1String("Admin") ||
         permissions::accordee(QStringLiteral("supprimer_vente"), supprimerVente);
}

QString message(IssueSuppression issue) {
  // Written without a default label so that compilers with switch warnings on point out a new
  // outcome that has no text here.
  switch (issue) {
    case IssueSuppression::Introuvable:
      return QStringLiteral("Vente non trouvée dans la base de données.");
    case IssueSuppression::StockRendu:
      return QStringLiteral("Vente supprimée avec succès et stock mis à jour.");
    case IssueSuppression::ProduitIntrouvable:
      return QStringLiteral("Vente supprimée mais produit non trouvé pour mise à jour du stock.");
    case IssueSuppression::Service:
      return QStringLiteral("Vente de service supprimée avec succès.");
    case IssueSuppression::Supprimee:
      break;
  }
  return QStringLiteral("Vente supprimée.");
}

// Deletes one local sale and adjusts what depends on it, within a single transaction. The result
// carries the outcome for message() and the barcode; for an unknown id it is returned as
// constructed and nothing is written.
ResultatSuppression supprimerLocal(const QVariant& id, const QString& utilisateur, const QDateTime& moment) {
  const QString idm = preference::texte("idm");
  const QString idSucCourant = preference::texte("idsuc");
  const QString quand = moment.toString(formatsDate::kJourStocke) + QStringLiteral(" à ") +
                        moment.toString(formatsDate::kHeure);
  return DatabaseService::instance().transaction([&](Executor& t) {
    ResultatSuppression res;
    const Rows trouvees = t.rawQuery(QStringLiteral("SELECT * FROM ventes WHERE id = ?"), {id});
    if (trouvees.isEmpty()) return res;
    // This row keeps the values read before the deletion, and the later steps rely on them rather
    // than reading the sale again. It refers into trouvees, which must stay in scope.
    const Row& v = trouvees.first();
    // SELECT * gives the stored qte here, not the value that colonneHistorique may replace with
    // qte_vente for display.
    const double qte = lecteurNombre::valeur(v.value(QStringLiteral("qte"))).value_or(0);
    res.barcode = StockService::bcStr(v.value(QStringLiteral("barcode")));
    const bool service = v.value(QStringLiteral("nature")).toString() == QLatin1String("Service");
    // Stock is given back for a line that is not a service, has a positive quantity and carries a
    // barcode. Any other line is still deleted, with the Service or Supprimee outcome.
    const bool rendreStock = !service && qte > 0 && !res.barcode.isEmpty();
    QString idSuc = v.value(QStringLiteral("id_suc")).toString();
    if (idSuc.isEmpty()) idSuc = idSucCourant;

    // Keep this order: the initial report is ensured while the sale is still in place, and
    // recomputeProduit further down runs once the line has been deleted, so that it works on the
    // table without this sale.
    if (!res.barcode.isEmpty()) StockService::ensureReportInitial(t, res.barcode, idSuc, idm);
    ecritureVente::supprimerLigne(t, id, utilisateur, quand);
    if (rendreStock) {
      // A product missing from that branch does not stop the deletion; it changes the outcome, so
      // the user is told that no stock was updated.
      const bool existe =
          !t.rawQuery(QStringLiteral("SELECT 1 AS x FROM produits WHERE barcode = ? AND idm = ? "
                                     "AND id_suc = ? LIMIT 1"),
                      {res.barcode, idm, idSuc})
               .isEmpty();
      if (existe) StockService::recomputeProduit(t, res.barcode, idSuc, idm);
      res.issue = existe ? IssueSuppression::StockRendu : IssueSuppression::ProduitIntrouvable;
    } else {
      res.issue = service ? IssueSuppression::Service : IssueSuppression::Supprimee;
    }

    // A tuition fee: the pupil's paid amount for the year, without the deleted line.
    if (v.value(QStringLiteral("id_produit")).toString() == QLatin1String("FRSC") && !res.barcode.isEmpty() &&
        tableExisteHistorique(t, QStringLiteral("apprenants"))) {
      // The amount is summed afresh instead of subtracting the deleted line: payments of 100, 150
      // and 50 with the last one deleted give 250. print_rired and tableid are compared with IS
      // because they may be null, and "= NULL" would match no row. COALESCE gives 0 when no
      // payment remains.
      const Rows somme = t.rawQuery(
          QStringLiteral(
              "SELECT COALESCE(SUM(pv), 0) AS s FROM ventes WHERE idm = ? AND id_suc = ? AND "
              "id_categorie = 'FRSC' AND status IN (0, '0') AND operation = ? AND print_rired IS ? "
              "AND tableid IS ? AND barcode = ?"),
          {idm, idSucCourant, anneeScolaire::courante(), v.value(QStringLiteral("print_rired")),
           v.value(QStringLiteral("tableid")), res.barcode});
      t.rawUpdate(QStringLiteral("UPDATE apprenants SET paye = ?") +
                      marquageHistorique(t, QStringLiteral("apprenants")) +
                      QStringLiteral(" WHERE code = ? AND idm = ? AND id_suc = ?"),
                  {somme.isEmpty() ? 0.0 : somme.first().value(QStringLiteral("s")).toDouble(), res.barcode,
                   idm, idSucCourant});
    }
    // The rent payments of that invoice in the line's branch.
    const QString facture = v.value(QStringLiteral("facture")).toString();
    // The table is checked first because an update on a missing table would fail in the middle of
    // the deletion.
    if (!facture.isEmpty() && tableExisteHistorique(t, QStringLiteral("paiementloyer"))) {
      // A named object, so it lives to the end of the block and its scope covers the update below;
      // an unnamed temporary would end on its own line.
      const proprietaires::Portee loyers(proprietaires::Proprietaire::recus);
      t.rawUpdate(QStringLiteral("UPDATE paiementloyer SET status = 1") +
                      marquageHistorique(t, QStringLiteral("paiementloyer")) +
                      QStringLiteral(" WHERE facture = ? AND idm = ? AND id_suc = ?"),
                  {facture, idm, idSuc});
    }
    return res;
  });
}

// Asks the server to delete the line and leaves the local database untouched. Returning normally
// means success; a transport, format or server refusal throws. The branch falls back to the
// current one and the time is written in the same text form as in supprimerLocal.
QCoro::Task<> supprimerEnLigne(Row ligne, QString utilisateur, QDateTime moment) {
  QString idSuc = ligne.value(QStringLiteral("id_suc")).toString();
  if (idSuc.isEmpty()) idSuc = preference::texte("idsuc");
  const ChampsFormulaire champs{
      {QStringLiteral("action"), QStringLiteral("delete_vente")},
      {QStringLiteral("id"), ligne.value(QStringLiteral("id")).toString()},
      {QStringLiteral("idm"), preference::texte("idm")},
      {QStringLiteral("id_suc"), idSuc},
      {QStringLiteral("delete_user"), utilisateur},
      {QStringLiteral("delete_time"), moment.toString(formatsDate::kJourStocke) + QStringLiteral(" à ") +
                                          moment.toString(formatsDate::kHeure)}};
  const ReponseServeur r = co_await ApiHttp::post(cheminHistorique("api_historique.php"), champs,
                                                  horloge::delaiMs(kDelaiSuppressionMs));
  const QJsonObject o = objetHistorique(r, false);
  if (!serveur::status(o)) {
    const QString m = serveur::message(o);
    throw ErreurMeruva(m.isEmpty() ? QStringLiteral("Erreur lors de la suppression") : m);
  }
}

// Sends the pending sales of the current branch and returns a text for the user. An empty string
// means the server answered but reported failure; the failure text covers nothing to send, a bad
// HTTP status, an unreadable body and caught exceptions.
QCoro::Task<QString> envoiVentes() {
  const QString echec = QStringLiteral("Aucune donnée à synchroniser");
  try {
    const QString idm = preference::texte("idm");
    Executor* db = co_await DatabaseService::instance().database();
    // The registry's own condition: an open basket never leaves the device.
    const Rows lignes = db->rawQuery(QStringLiteral("SELECT * FROM ventes WHERE idm = ? AND id_suc = ? AND "
                                                    "etat = 'no' AND CAST(status AS TEXT) <> '3'"),
                                     {idm, preference::texte("idsuc")});
    if (lignes.isEmpty()) co_return echec;
    const ChampsFormulaire champs{{QStringLiteral("ventes"), tableauJsonLignes(lignes)},
                                  {QStringLiteral("idm"), idm}};
    const ReponseServeur r =
        co_await ApiHttp::post(cheminHistorique("sync_ventes.php"), champs, horloge::delaiMs(kDelaiEnvoiMs));
    if (r.statutHttp != 200) co_return echec;
    const QJsonDocument doc = QJsonDocument::fromJson(r.corps);
    if (!doc.isObject()) co_return echec;
    if (!serveur::status(doc.object())) co_return QString();
    // The database is requested again rather than keeping the earlier pointer across the post.
    // Marking comes after the server's agreement, so after a failed send the lines stay at 'no'
    // and the next call picks them up.
    Executor* apres = co_await DatabaseService::instance().database();
    // Lines on credit go along but stay to send until they are paid.
    marquerLotEnvoye(*apres, QStringLiteral("ventes"), lignes, QStringLiteral("CAST(status AS TEXT) <> '5'"));
    co_return QStringLiteral("Ventes synchronisées en ligne avec succès !");
  } catch (const std::exception& e) {
    qWarning().noquote() << QStringLiteral("Ventes non envoyées : ") + texteErreur(e);
  }
  co_return echec;
}

// Sends the product row of one barcode in the current branch, typically after its stock has
// changed, and leaves the local row as it is. Unlike envoiVentes, an HTTP status other than 200
// gives an empty string here, as does a refusal by the server.
QCoro::Task<QString> envoiProduits(QString barcode) {
  const QString echec = QStringLiteral("Pas de connexion internet");
  try {
    const QString idm = preference::texte("idm");
    const QString idSuc = preference::texte("idsuc");
    Executor* db = co_await DatabaseService::instance().database();
    const Rows produits =
        db->rawQuery(QStringLiteral("SELECT * FROM produits WHERE idm = ? AND id_suc = ? AND barcode = ?"),
                     {idm, idSuc, barcode});
    if (produits.isEmpty()) co_return echec;
    const ChampsFormulaire champs{
        {QStringLiteral("produits"), tableauJsonLignes(produits)},
        {QStringLiteral("idm"), idm},
        {QStringLiteral("idsuc"), idSuc},
        {QStringLiteral("vendre_sans_stock"), preference::texte("vendre_sans_stock")}};
    const ReponseServeur r = co_await ApiHttp::post(cheminHistorique("sync_produits.php"), champs,
                                                    horloge::delaiMs(kDelaiEnvoiMs));
    // An exception raised here is caught by this function's own handler, so a lost connection ends
    // in the connection text and not in the empty string of the next line.
    if (r.statutHttp == 0) r.leverSiEchec();
    if (r.statutHttp != 200) co_return QString();
    const QJsonDocument doc = QJsonDocument::fromJson(r.corps);
    if (!doc.isObject()) co_return echec;
    co_return serveur::status(doc.object()) ? QStringLiteral("✅ Produits synchronisés en ligne avec succès !")
                                            : QString();
  } catch (const std::exception& e) {
    qWarning().noquote() << QStringLiteral("Produits non envoyés : ") + texteErreur(e);
  }
  co_return echec;
}
}  // namespace historiqueVentes
