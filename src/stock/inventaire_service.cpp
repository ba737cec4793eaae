/*
 * Keeps inventory sessions and their counted lines, either on the server or in the local database,
 * as the internet_only preference decides at each call. A session is created with status en_cours,
 * receives one line per counted product through sauverLigne, and is closed by valider. The online
 * branches send a form through _post and leave the work to the server; the local ones do it in
 * SQL. Both hand back the same kinds of values, so callers need not know which was used. Local
 * validation turns the gaps into stock movements and marks the session in one transaction.
 */
#include "stock/inventaire_service.h"

#include <QDate>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <algorithm>
#include <cmath>

#include "core/database_service.h"
#include "core/ecrivain_json.h"
#include "core/executor.h"
#include "core/formats_date.h"
#include "core/horloge.h"
#include "core/iu_util.h"
#include "core/lecteur_nombre.h"
#include "core/preferences_store.h"
#include "stock/stock_service.h"

namespace {

// The second path serves only the branch list; the other actions go to the first. _post makes the
// choice.
const QString kCheminInventaire = QStringLiteral("/meruva/mob/api_inventaire.php");
const QString kCheminProduitsInv = QStringLiteral("/meruva/mob/api_produits.php");
// In milliseconds: 60 s for the inventory actions, 30 s for the branch list.
constexpr int kDelaiInventaireMs = 60000;
constexpr int kDelaiSuccursalesMs = 30000;

QString aujourdhuiInv() { return horloge::maintenant().date().toString(formatsDate::kJourStocke); }

// A missing "data" member, or one that is not an array, gives no rows and no error. An element
// that is not an object becomes an empty row.
Rows listeInv(const QJsonObject& reponse) {
  Rows r;
  const QJsonValue d = reponse.value(QStringLiteral("data"));
  if (!d.isArray()) return r;
  for (const QJsonValue& v : d.toArray()) r << v.toObject().toVariantMap();
  return r;
}

QString messageOuInv(const QJsonObject& r, const QString& defaut) {
  const QString m = serveur::message(r);
  return m.isEmpty() ? defaut : m;
}

// For lines sharing a barcode the last one wins, so the order of the input matters. The map also
// sorts them by barcode, which detail relies on for equal names.
QMap<QString, Row> parCodeBarre(const Rows& lignes) {
  QMap<QString, Row> m;
  for (const Row& l : lignes) m.insert(l.value(QStringLiteral("barcode")).toString(), l);
  return m;
}

}  // namespace

// Read again at each call, so a changed preference counts from the next one. Only the exact text
// "oui" selects the server; anything else, or no value, means local work.
InventaireService::Contexte InventaireService::_ctx() {
  const auto& p = PreferencesStore::instance();
  return {p.texte(QStringLiteral("idm")), p.texte(QStringLiteral("idsuc")), p.texte(QStringLiteral("nom")),
          p.texte(QStringLiteral("internet_only"), QStringLiteral("non")) == QLatin1String("oui")
              ? QStringLiteral("oui")
              : QStringLiteral("non")};
}

// Rounds to nine decimals to remove binary noise from a subtraction: 0.3 - 0.1 gives
// 0.19999999999999998, which becomes 0.2. Without it a gap could fall on the wrong side of the
// threshold.
double InventaireService::ecartDecimal(double ecart) { return std::round(ecart * 1e9) / 1e9; }

// Decides whether valider writes a movement. The threshold itself is included, and the sign is
// ignored, so shortages and surpluses are treated alike.
bool InventaireService::ecartAjuste(double ecart) {
  return std::fabs(ecartDecimal(ecart)) >= StockService::kEpsilon;
}

// Strict, unlike ecartAjuste: a rounded gap of exactly kEpsilon is adjusted but not counted here.
// The two must not be swapped.
bool InventaireService::ecartCompte(double ecart) {
  return std::fabs(ecartDecimal(ecart)) > StockService::kEpsilon;
}

// Codes grow strictly within one run, even if the clock stands still or goes back: two calls at
// 1000 ms give INV1000 and INV1001, and a third at 990 ms gives INV1002.
QString InventaireService::nouveauCode() {
  static qint64 dernier = 0;
  dernier = std::max(horloge::epochMs(), dernier + 1);
  return QStringLiteral("INV") + QString::number(dernier);
}

// Picks the path and the time limit from the value of the first field, so each caller must put
// "action" first. Throws on a transport failure or on a body that is not a JSON object; the
// "status" inside the answer is left to the caller.
QCoro::Task<QJsonObject> InventaireService::_post(ChampsFormulaire champs) {
  const bool succursales = !champs.isEmpty() && champs.first().second == QLatin1String("get_succursales");
  ReponseServeur r = co_await ServeurClient::instance().postFormulaire(
      succursales ? kCheminProduitsInv : kCheminInventaire, champs,
      succursales ? kDelaiSuccursalesMs : kDelaiInventaireMs);
  // The status code is not read: a refusal comes with its JSON message.
  if (r.echec != EchecServeur::Aucun && r.echec != EchecServeur::ErreurHttp) r.leverSiEchec();
  // An HTTP error whose body is a JSON object passes here like a normal answer, which lets creer
  // and valider show the server's own message.
  const QJsonDocument doc = QJsonDocument::fromJson(r.corps);
  if (!doc.isObject()) throw ErreurMeruva(QStringLiteral("Réponse serveur invalide"));
  co_return doc.object();
}

// Opens a session and gives its code, which is made on this side in both modes. The code ties the
// counted lines and the later movements to the session.
QCoro::Task<QString> InventaireService::creer(QString date, QString idSuc, QString note) {
  const Contexte c = _ctx();
  QString code = nouveauCode();
  if (c.online == QLatin1String("oui")) {
    ChampsFormulaire champs{{QStringLiteral("action"), QStringLiteral("create")},
                            {QStringLiteral("idm"), c.idm},
                            {QStringLiteral("id_suc"), idSuc},
                            {QStringLiteral("code"), code},
                            {QStringLiteral("iu"), code + queueIu()},
                            {QStringLiteral("user"), c.user},
                            {QStringLiteral("note"), note},
                            {QStringLiteral("date"), date}};
    const QJsonObject r = co_await _post(std::move(champs));
    // A refusal becomes an exception, so a returned code stands for a session the server accepted.
    if (!serveur::status(r)) throw ErreurMeruva(messageOuInv(r, QStringLiteral("Erreur création")));
    co_return code;
  }
  Executor* db = co_await DatabaseService::instance().database();
  // A code left by an earlier run of the application in the same millisecond is skipped too.
  while (!db->rawQuery(QStringLiteral("SELECT 1 FROM inventaires WHERE idm = ? AND code = ? LIMIT 1"),
                       {c.idm, code})
              .isEmpty())
    code = nouveauCode();
  // statut "en_cours" opens the session to counting, while status "0" is a separate column that
  // sessions() filters on. The counters are not set here; valider fills them.
  db->insert(QStringLiteral("inventaires"), {{QStringLiteral("code"), code},
                                             {QStringLiteral("idm"), c.idm},
                                             {QStringLiteral("id_suc"), idSuc},
                                             {QStringLiteral("user"), c.user},
                                             {QStringLiteral("date_operation"), date},
                                             {QStringLiteral("statut"), QStringLiteral("en_cours")},
                                             {QStringLiteral("note"), note},
                                             {QStringLiteral("iu"), code + queueIu()},
                                             {QStringLiteral("etat"), QStringLiteral("no")},
                                             {QStringLiteral("status"), QStringLiteral("0")}});
  co_return code;
}

// The local list covers all branches of the firm, newest first, and stops at 200. Older sessions
// are therefore out of reach of the screen's search, which works on the loaded rows.
QCoro::Task<Rows> InventaireService::sessions() {
  const Contexte c = _ctx();
  if (c.online == QLatin1String("oui")) {
    ChampsFormulaire champs{{QStringLiteral("action"), QStringLiteral("list")},
                            {QStringLiteral("idm"), c.idm},
                            {QStringLiteral("id_suc"), QString()}};
    co_return listeInv(co_await _post(std::move(champs)));
  }
  Executor* db = co_await DatabaseService::instance().database();
  co_return db->rawQuery(
      QStringLiteral("SELECT * FROM inventaires WHERE idm = ? AND status = '0' ORDER BY id DESC LIMIT 200"),
      {c.idm});
}

QCoro::Task<Rows> InventaireService::succursales() {
  const Contexte c = _ctx();
  if (c.online == QLatin1String("oui")) {
    ChampsFormulaire champs{{QStringLiteral("action"), QStringLiteral("get_succursales")},
                            {QStringLiteral("idm"), c.idm}};
    Rows rows = listeInv(co_await _post(std::move(champs)));
    // Some answers name the branch "id" only. Copying it to "id_suc" lets the screens read one key
    // in both modes; a row that already has it is left as it is.
    for (Row& r : rows)
      if (!r.contains(QStringLiteral("id_suc")))
        r.insert(QStringLiteral("id_suc"), r.value(QStringLiteral("id")));
    co_return rows;
  }
  Executor* db = co_await DatabaseService::instance().database();
  co_return db->rawQuery(QStringLiteral("SELECT * FROM succursal WHERE idm = ?"), {c.idm});
}

// Gives one page of the products that can be counted in a branch, pages being numbered from 0.
// Online, the server does the paging and the search; locally, the quantities are also recomputed
// before they are shown.
QCoro::Task<Rows> InventaireService::produitsPage(int page, QString recherche, QString idSuc) {
  const Contexte c = _ctx();
  const QString q = recherche.trimmed();
  if (c.online == QLatin1String("oui")) {
    ChampsFormulaire champs{{QStringLiteral("action"), QStringLiteral("produits")},
                            {QStringLiteral("idm"), c.idm},
                            {QStringLiteral("id_suc"), idSuc},
                            {QStringLiteral("page"), QString::number(page)},
                            {QStringLiteral("search"), q}};
    co_return listeInv(co_await _post(std::move(champs)));
  }
  Executor* db = co_await DatabaseService::instance().database();
  // Services have no stock to count, and a product without a barcode could not be tied to a
  // counted line. The CAST lets the test hold whether status was stored as a number or as text.
  QString sql = QStringLiteral(
      "SELECT id, produit, barcode, qte, pa FROM produits WHERE idm = ? AND id_suc = ? AND "
      "CAST(status AS TEXT) = '0' AND nature <> 'Service' AND barcode IS NOT NULL AND barcode <> ''");
  QVariantList args{c.idm, idSuc};
  if (!q.isEmpty()) {
    // The parentheses matter: without them the OR would let a barcode match bypass the firm,
    // branch and status conditions.
    sql += QStringLiteral(" AND (produit LIKE ? OR barcode LIKE ?)");
    const QString motif = QLatin1Char('%') + q + QLatin1Char('%');
    args << motif << motif;
  }
  sql += QStringLiteral(" ORDER BY produit ASC LIMIT ? OFFSET ?");
  // Page 0 starts at the first product and page 2 skips 2 × kTaillePage of them.
  args << kTaillePage << page * kTaillePage;
  Rows rows = db->rawQuery(sql, args);
  // Limited to the rows of this page, one product at a time. When the recomputation gives no
  // value, the stored quantity stays too.
  for (Row& r : rows) {
    try {
      if (const auto qte = StockService::recomputeProduit(
              *db, StockService::bcStr(r.value(QStringLiteral("barcode"))), idSuc, c.idm))
        r.insert(QStringLiteral("qte"), *qte);
    } catch (const std::exception&) {
      // That product keeps its stored quantity; the others are still listed.
    }
  }
  co_return rows;
}

// Saves one counted product. Locally, a second save for the same firm, branch, session and barcode
// replaces the first, so correcting a count does not add a line.
QCoro::Task<> InventaireService::sauverLigne(QString code, QString barcode, QString idSuc, QString produit,
                                             double compte, double pa, double theorique) {
  const Contexte c = _ctx();
  if (c.online == QLatin1String("oui")) {
    // The server reads the members in this order.
    EcrivainJson j;
    // The action takes an array of lines; here it holds a single one.
    j.debutTableau().debutObjet();
    j.cle(u"barcode").chaine(barcode);
    j.cle(u"produit").chaine(produit);
    j.cle(u"stock_theorique").reel(theorique);
    j.cle(u"stock_compte").reel(compte);
    j.cle(u"pa").reel(pa);
    j.finObjet().finTableau();
    ChampsFormulaire champs{{QStringLiteral("action"), QStringLiteral("save_counts")},
                            {QStringLiteral("idm"), c.idm},
                            {QStringLiteral("id_suc"), idSuc},
                            {QStringLiteral("code"), code},
                            {QStringLiteral("data"), QString::fromUtf8(j.texte())}};
    co_await _post(std::move(champs));
    co_return;
  }
  Executor* db = co_await DatabaseService::instance().database();
  const QString table = QStringLiteral("inventaire_lignes");
  const Rows existe =
      db->rawQuery(QStringLiteral("SELECT id FROM inventaire_lignes WHERE idm = ? AND id_suc = ? "
                                  "AND code = ? AND barcode = ? LIMIT 1"),
                   {c.idm, idSuc, code, barcode});
  // iu is built from the code and the barcode, such as INV1000_123, so it stays the same when the
  // product is counted again. date_operation is the day of this save, not the date chosen for the
  // session, and a later correction moves it.
  const Row valeurs =
      DatabaseService::filtrerColonnes(*db, table,
                                       {{QStringLiteral("code"), code},
                                        {QStringLiteral("idm"), c.idm},
                                        {QStringLiteral("id_suc"), idSuc},
                                        {QStringLiteral("barcode"), barcode},
                                        {QStringLiteral("produit"), produit},
                                        {QStringLiteral("stock_theorique"), theorique},
                                        {QStringLiteral("stock_compte"), compte},
                                        {QStringLiteral("pa"), pa},
                                        {QStringLiteral("date_operation"), aujourdhuiInv()},
                                        {QStringLiteral("iu"), code + QLatin1Char('_') + barcode},
                                        {QStringLiteral("etat"), QStringLiteral("no")}});
  if (existe.isEmpty())
    db->insert(table, valeurs);
  else
    db->update(table, valeurs, QStringLiteral("id = ?"), {existe.first().value(QStringLiteral("id"))});
}

// Gives the lines by barcode, for direct lookup. Reading them by id means that, among duplicates,
// the line with the highest id is kept.
QCoro::Task<QMap<QString, Row>> InventaireService::lignes(QString code, QString idSuc) {
  const Contexte c = _ctx();
  if (c.online == QLatin1String("oui")) {
    ChampsFormulaire champs{{QStringLiteral("action"), QStringLiteral("detail")},
                            {QStringLiteral("idm"), c.idm},
                            {QStringLiteral("id_suc"), idSuc},
                            {QStringLiteral("code"), code}};
    co_return parCodeBarre(listeInv(co_await _post(std::move(champs))));
  }
  Executor* db = co_await DatabaseService::instance().database();
  co_return parCodeBarre(db->rawQuery(
      QStringLiteral("SELECT * FROM inventaire_lignes WHERE idm = ? AND id_suc = ? AND code = ? ORDER BY id"),
      {c.idm, idSuc, code}));
}

// Gives the lines ready for the report: sorted by product name and completed with a currency.
QCoro::Task<Rows> InventaireService::detail(QString code, QString idSuc) {
  const QMap<QString, Row> m = co_await lignes(code, idSuc);
  Rows r = m.values();
  // The map came out in barcode order and the sort is stable, so products with equal names stay in
  // that order. The comparison is case-sensitive: "Zinc" comes before "ail".
  std::stable_sort(r.begin(), r.end(), [](const Row& a, const Row& b) {
    return a.value(QStringLiteral("produit")).toString() < b.value(QStringLiteral("produit")).toString();
  });
  // A counted line keeps no currency: its gap is worth something in its product's, which only the
  // product row knows (a line the server sent with one keeps it).
  Executor* db = co_await DatabaseService::instance().database();
  // Taken from the local products in online mode too. Both sides pass their barcode through bcStr,
  // so the keys are compared in the same form.
  QHash<QString, QString> devises;
  for (const Row& p : db->rawQuery(QStringLiteral("SELECT barcode, devise FROM produits WHERE idm = ? AND "
                                                  "id_suc = ? AND TRIM(COALESCE(devise, '')) <> ''"),
                                   {_ctx().idm, idSuc}))
    devises.insert(StockService::bcStr(p.value(QStringLiteral("barcode"))),
                   p.value(QStringLiteral("devise")).toString());
  // A product without a known currency gets an empty one, so each line leaves with a "devise"
  // entry.
  for (Row& l : r)
    if (l.value(QStringLiteral("devise")).toString().trimmed().isEmpty())
      l.insert(QStringLiteral("devise"),
               devises.value(StockService::bcStr(l.value(QStringLiteral("barcode")))));
  co_return r;
}

// Closes the session and gives its summary. Online, the server does the work and its whole answer
// is returned; locally, each gap becomes a stock movement and the map holds nb_produits, nb_ecarts
// and valeur_ecart.
QCoro::Task<QVariantMap> InventaireService::valider(QString code, QString idSuc) {
  const Contexte c = _ctx();
  if (c.online == QLatin1String("oui")) {
    ChampsFormulaire champs{{QStringLiteral("action"), QStringLiteral("close")},
                            {QStringLiteral("idm"), c.idm},
                            {QStringLiteral("id_suc"), idSuc},
                            {QStringLiteral("code"), code},
                            {QStringLiteral("user"), c.user}};
    const QJsonObject r = co_await _post(std::move(champs));
    if (!serveur::status(r)) throw ErreurMeruva(messageOuInv(r, QStringLiteral("Erreur validation")));
    co_return r.toVariantMap();
  }
  auto& ds = DatabaseService::instance();
  Executor* db = co_await ds.database();
  const Rows session = db->rawQuery(
      QStringLiteral("SELECT statut, nb_produits, nb_ecarts, valeur_ecart FROM inventaires WHERE idm = ? AND "
                     "id_suc = ? AND code = ? LIMIT 1"),
      {c.idm, idSuc, code});
  // A second run would only overwrite the counters of the first with zeros.
  if (!session.isEmpty() &&
      session.first().value(QStringLiteral("statut")).toString() == QLatin1String("valide")) {
    // Already closed: the stored counters are returned as they are, and no movement is written.
    const Row& s = session.first();
    co_return QVariantMap{
        {QStringLiteral("nb_produits"), s.value(QStringLiteral("nb_produits")).toInt()},
        {QStringLiteral("nb_ecarts"), s.value(QStringLiteral("nb_ecarts")).toInt()},
        {QStringLiteral("valeur_ecart"), s.value(QStringLiteral("valeur_ecart")).toDouble()}};
  }
  const Rows lignes = db->rawQuery(
      QStringLiteral("SELECT * FROM inventaire_lignes WHERE idm = ? AND id_suc = ? AND code = ? ORDER BY id"),
      {c.idm, idSuc, code});
  // Refused before the transaction begins, so a session with nothing counted stays open.
  if (lignes.isEmpty()) throw ErreurMeruva(QStringLiteral("Aucune ligne comptée"));
  // Read once, so that all movements carry the same day even if midnight passes during the loop.
  const QString jour = aujourdhuiInv();
  // The movements, the recomputed stocks and the closing of the session belong to one transaction,
  // so that the session is not marked as validated without its adjustments.
  const QVariantMap resume = ds.transaction([&](Executor& t) {
    // A separate pass over all lines, including those without a gap, which finishes before the
    // second loop writes its first movement.
    for (const Row& l : lignes)
      StockService::ensureReportInitial(t, l.value(QStringLiteral("barcode")).toString(), idSuc, c.idm);
    int ecarts = 0;
    double valeur = 0;
    for (const Row& l : lignes) {
      // A missing or unreadable number counts as 0. With 8 counted, 10 expected and pa at 500, the
      // gap is -2 and adds -1000 to valeur; a surplus adds a positive amount.
      const double compte = lecteurNombre::valeur(l.value(QStringLiteral("stock_compte"))).value_or(0);
      const double ecart =
          compte - lecteurNombre::valeur(l.value(QStringLiteral("stock_theorique"))).value_or(0);
      const QString bc = StockService::bcStr(l.value(QStringLiteral("barcode")));
      // Skipped lines get no movement and do not raise ecarts, but they still count in
      // nb_produits, which is the number of lines.
      if (!InventaireService::ecartAjuste(ecart) || bc.isEmpty()) continue;
      // One number per session and product. If an inventory movement already bears it, the line is
      // skipped, so the same gap is not applied to the stock twice.
      const QString num = code + QLatin1Char('_') + bc;
      if (!t.rawQuery(QStringLiteral("SELECT 1 FROM entre_sorties WHERE idm = ? AND id_suc = ? AND num = ? "
                                     "AND operation = 'Inventaire' LIMIT 1"),
                      {c.idm, idSuc, num})
               .isEmpty())
        continue;
      const double pa = lecteurNombre::valeur(l.value(QStringLiteral("pa"))).value_or(0);
      ++ecarts;
      valeur += ecart * pa;
      // qte is the signed difference and new_qte the counted quantity: for 8 counted against 10,
      // they are -2 and 8. The operation name and num must match the search above, or a repeated
      // line would no longer be recognised.
      StockService::insererMouvement(
          t, {{QStringLiteral("operation"), QStringLiteral("Inventaire")},
              {QStringLiteral("qte"), ecart},
              {QStringLiteral("new_qte"), compte},
              {QStringLiteral("barcode"), bc},
              {QStringLiteral("produit"), l.value(QStringLiteral("produit")).toString()},
              {QStringLiteral("pa"), pa},
              {QStringLiteral("pv"), 0},
              {QStringLiteral("num"), num},
              {QStringLiteral("iu"), num},
              {QStringLiteral("motif"), QStringLiteral("Inventaire ") + code},
              {QStringLiteral("date_operation"), jour},
              {QStringLiteral("user"), c.user},
              {QStringLiteral("id_user"), c.user},
              {QStringLiteral("idm"), c.idm},
              {QStringLiteral("id_suc"), idSuc},
              {QStringLiteral("status"), QStringLiteral("0")},
              {QStringLiteral("etat"), QStringLiteral("no")},
              {QStringLiteral("id_produit"), QString()},
              {QStringLiteral("provenance"), QString()},
              {QStringLiteral("destination"), QString()},
              {QStringLiteral("type_entree"), QString()},
              {QStringLiteral("numero_facture"), QString()},
              {QStringLiteral("fournisseur"), QString()},
              {QStringLiteral("devise"), QString()},
              {QStringLiteral("numero_lot"), QString()},
              {QStringLiteral("date_expiration"), QString()},
              {QStringLiteral("qte_gros"), 0},
              {QStringLiteral("qte_detail"), 0},
              {QStringLiteral("qte_par_gros"), 0}});
      // Comes after the insertion and uses the same executor, so the new movement is part of the
      // recomputation.
      StockService::recomputeProduit(t, bc, idSuc, c.idm);
    }
    // "valide" is what the test at the top looks for on a later call, and what makes the session
    // list offer the report instead of the counting.
    t.rawUpdate(QStringLiteral("UPDATE inventaires SET statut = 'valide', nb_produits = ?, nb_ecarts = ?, "
                               "valeur_ecart = ?, etat = 'no' WHERE idm = ? AND id_suc = ? AND code = ?"),
                {static_cast<int>(lignes.size()), ecarts, valeur, c.idm, idSuc, code});
    // Same keys as the early return for a closed session, so the caller reads both results in the
    // same way.
    return QVariantMap{{QStringLiteral("nb_produits"), static_cast<int>(lignes.size())},
                       {QStringLiteral("nb_ecarts"), ecarts},
                       {QStringLiteral("valeur_ecart"), valeur}};
  });
  co_return resume;
}
