/*
 * Builds the lists behind the stock screens: products running out, stock near expiry, a searchable
 * product page and the lots of one product. Each public read takes a fresh contexte(), then either
 * sends a form through poster and turns the reply's "data" into rows, or queries the local tables.
 * A failed exchange leaves poster as an exception, while a refusal comes back as an ordinary
 * object that the caller must test with serveur::status. The local expiry read is the involved
 * one: it joins movements, sales and product names in memory instead of in one SQL statement.
 */
#include "stock/listes_stock_service.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QSet>
#include <algorithm>
#include <cmath>

#include "core/database_service.h"
#include "core/erreur.h"
#include "core/executor.h"
#include "core/formats_date.h"
#include "core/lecteur_nombre.h"
#include "core/preferences_store.h"
#include "stock/inventaire_service.h"
#include "stock/lot_service.h"
#include "stock/stock_service.h"

namespace {

// Shared by every online read; the "action" field of the form picks the list.
const QString kCheminListes = QStringLiteral("/meruva/mob/api_produits.php");

// A missing "data", or one that is not an array, gives no rows.
Rows donneesListes(const QJsonObject& r) {
  Rows rows;
  for (const QJsonValue& v : r.value(QStringLiteral("data")).toArray()) rows << v.toObject().toVariantMap();
  return rows;
}

// A row without a nature is kept, since its empty text differs from "Service".
Rows sansServices(const Rows& rows) {
  Rows r;
  for (const Row& p : rows)
    if (p.value(QStringLiteral("nature")).toString() != QLatin1String("Service")) r << p;
  return r;
}

// Decimal text that always keeps a fractional part: 12 is sent as 12.0.
QString reelAvecDecimale(double d) {
  // The bound lies just under 2^53, so a whole number that passes is exact and fits qint64.
  // Infinity and NaN must be stopped before the cast, which is undefined for them.
  if (std::isfinite(d) && d == std::trunc(d) && std::fabs(d) < 9.0e15)
    return QString::number(static_cast<qint64>(d)) + QStringLiteral(".0");
  // Shortest text that reads back as the same double: 2.5 goes out as 2.5.
  return QString::number(d, 'g', QLocale::FloatingPointShortest);
}

}  // namespace

// Read again on each call, so a changed preference applies from the next read. Without an
// internet_only value the device works locally.
ListesStockService::Contexte ListesStockService::contexte() {
  const auto& p = PreferencesStore::instance();
  return {p.texte(QStringLiteral("idm")), p.texte(QStringLiteral("idsuc")),
          p.texte(QStringLiteral("internet_only"), QStringLiteral("non")) == QLatin1String("oui")};
}

// Nets movements per barcode and lot (entries and returns add, exits subtract, other operations
// count 0), takes off what was sold, fills in the names, then appends products that have no lots.
// The earliest date recorded for a lot is the one shown.
Rows ListesStockService::expirantsLocaux(Executor& db, const Contexte& c, int jours) {
  // An SQLite date modifier: 30 days gives "+30 day". There is no lower bound, so lots already
  // expired come through too. DATE('now') is the UTC day.
  const QString fenetre = QStringLiteral("+%1 day").arg(jours);
  // Tens of thousands of groups on a large branch: read as bare lists, not a map per row.
  const LignesBrutes groupes =
      db.rawQueryListes(QStringLiteral("SELECT e.barcode AS barcode, e.numero_lot AS numero_lot, "
                                       "MIN(NULLIF(e.date_expiration, '')) AS date_exp, "
                                       "SUM(CASE WHEN e.operation IN ('Entree', 'Retour') THEN "
                                       "e.qte WHEN e.operation IN ('Sortie', 'Perdu', "
                                       "'Avarie', 'Transfert') THEN -e.qte ELSE 0 END) AS "
                                       "mouvements FROM entre_sorties e WHERE e.idm = ? AND "
                                       "e.id_suc = ? AND CAST(e.status AS TEXT) = '0' AND "
                                       "e.numero_lot IS NOT NULL AND e.numero_lot <> '' AND "
                                       "e.date_expiration IS NOT NULL AND e.date_expiration <> '' "
                                       "AND DATE(e.date_expiration) <= DATE('now', ?) "
                                       "GROUP BY e.barcode, e.numero_lot"),
                        {c.idm, c.idSuc, fenetre});
  // Sold quantity keyed "barcode|lot", the same key the loop below builds; both must change
  // together. The sales query is skipped when no lot falls in the window.
  QHash<QString, double> vendus;
  if (!groupes.lignes.isEmpty())
    for (const QVariantList& v :
         db.rawQueryListes(
               QStringLiteral(
                   "SELECT barcode, numero_lot, SUM(qte) AS vendu FROM ventes WHERE idm = ? AND id_suc = ? "
                   "AND CAST(status AS TEXT) <> '1' AND nature <> 'Service' AND (vendre_sans_stock IS NULL "
                   "OR vendre_sans_stock <> 'oui') AND numero_lot IS NOT NULL AND numero_lot <> '' GROUP "
                   "BY barcode, numero_lot"),
               {c.idm, c.idSuc})
             .lignes)
      vendus.insert(v[0].toString() + QLatin1Char('|') + v[1].toString(),
                    lecteurNombre::valeur(v[2]).value_or(0));
  Rows lots;
  QStringList codes;
  QSet<QString> vus;
  // Columns are read by position, in SELECT order: barcode, lot, date, net movement. Reordering
  // the SELECT means changing these indexes.
  for (const QVariantList& g : groupes.lignes) {
    const QString bc = g[0].toString();
    const QString lot = g[1].toString();
    // With 12 received, 2 lost and 7 sold, 3 remain. A lot with no sale finds no key and subtracts
    // 0.
    const double restant =
        lecteurNombre::valeur(g[3]).value_or(0) - vendus.value(bc + QLatin1Char('|') + lot);
    // Drops lots that are used up or oversold, and the tiny remainders left by decimal arithmetic.
    if (restant <= StockService::kEpsilon) continue;
    // The barcode stands in as the name until the lookup below; it stays when no product row
    // matches.
    lots << Row{{QStringLiteral("barcode"), bc},
                {QStringLiteral("produit"), bc},
                {QStringLiteral("numero_lot"), lot},
                {QStringLiteral("date_expiration"), g[2].toString()},
                {QStringLiteral("restant"), restant}};
    // Lists each barcode once, so a product with three lots takes one placeholder in the name
    // query.
    if (!vus.contains(bc)) {
      vus.insert(bc);
      codes << bc;
    }
  }
  if (!codes.isEmpty()) {
    // Bound values must follow the placeholders: firm, branch, then one per barcode. Three codes
    // make "?,?,?".
    QVariantList args{c.idm, c.idSuc};
    for (const QString& bc : codes) args << bc;
    QHash<QString, QString> noms;
    for (const Row& p : db.rawQuery(
             QStringLiteral("SELECT barcode, produit FROM produits WHERE idm = ? AND id_suc = ? "
                            "AND barcode IN (") +
                 QStringList(codes.size(), QStringLiteral("?")).join(QLatin1Char(',')) + QLatin1Char(')'),
             args))
      noms.insert(p.value(QStringLiteral("barcode")).toString(),
                  p.value(QStringLiteral("produit")).toString());
    for (Row& l : lots) {
      const QString bc = l.value(QStringLiteral("barcode")).toString();
      if (noms.contains(bc)) l.insert(QStringLiteral("produit"), noms.value(bc));
    }
  }
  // Products tracked without lots use their own date and quantity. NOT EXISTS leaves out a product
  // as soon as one active movement names a lot, even a lot outside the window, so no product is
  // reported both ways.
  for (const Row& p : db.rawQuery(QStringLiteral("SELECT p.barcode, p.produit, p.dateexp, p.qte FROM "
                                                 "produits p WHERE p.idm = ? AND p.id_suc = ? AND "
                                                 "CAST(p.status AS TEXT) = '0' AND p.nature <> 'Service' AND "
                                                 "p.qte > 0 AND p.dateexp IS NOT NULL AND "
                                                 "p.dateexp <> '' AND DATE(p.dateexp) <= DATE('now', ?) AND "
                                                 "NOT EXISTS (SELECT 1 FROM entre_sorties e "
                                                 "WHERE e.idm = p.idm AND e.id_suc = p.id_suc AND e.barcode "
                                                 "= p.barcode AND CAST(e.status AS TEXT) = "
                                                 "'0' AND e.numero_lot IS NOT NULL AND e.numero_lot <> '')"),
                                  {c.idm, c.idSuc, fenetre}))
    lots << Row{
        {QStringLiteral("barcode"), p.value(QStringLiteral("barcode"))},
        {QStringLiteral("produit"), p.value(QStringLiteral("produit"))},
        {QStringLiteral("numero_lot"), QString()},
        {QStringLiteral("date_expiration"), p.value(QStringLiteral("dateexp")).toString()},
        {QStringLiteral("restant"), lecteurNombre::valeur(p.value(QStringLiteral("qte"))).value_or(0)}};
  // Dates are compared as text, which is chronological for year-first dates. The stable sort keeps
  // lots ahead of products without lots on the same date.
  std::stable_sort(lots.begin(), lots.end(), [](const Row& a, const Row& b) {
    return a.value(QStringLiteral("date_expiration")).toString() <
           b.value(QStringLiteral("date_expiration")).toString();
  });
  return lots;
}

// Returns only a JSON object: an empty body, an array or broken JSON throws. The form is taken by
// value so that it lives in the coroutine across the wait.
QCoro::Task<QJsonObject> ListesStockService::poster(ChampsFormulaire champs, int delaiMs) {
  const ReponseServeur r = co_await ServeurClient::instance().postFormulaire(kCheminListes, champs, delaiMs);
  r.leverSiEchec();
  const QJsonDocument doc = QJsonDocument::fromJson(r.corps);
  if (!doc.isObject()) throw ErreurMeruva(QStringLiteral("Réponse serveur invalide"));
  co_return doc.object();
}

QCoro::Task<Rows> ListesStockService::ruptures() {
  const Contexte c = contexte();
  if (c.online) {
    ChampsFormulaire champs{{QStringLiteral("action"), QStringLiteral("get_ruptures")},
                            {QStringLiteral("idm"), c.idm},
                            {QStringLiteral("id_suc"), c.idSuc}};
    const QJsonObject r = co_await poster(std::move(champs), 30000);
    co_return serveur::status(r) ? donneesListes(r) : Rows();
  }
  Executor* db = co_await DatabaseService::instance().database();
  // With an alert level of 10, a quantity of 10 is listed and 11 is not; with level 0, 3 is listed
  // and 4 is not.
  co_return db->rawQuery(
      QStringLiteral(
          "SELECT * FROM produits WHERE idm = ? AND id_suc = ? AND status=? AND nature != 'Service' AND ( "
          "(stoc_risque > 0 AND qte <= stoc_risque) OR (stoc_risque = 0 AND qte <= 3) )"),
      {c.idm, c.idSuc, 0});
}

QCoro::Task<Rows> ListesStockService::expirants(int jours) {
  const Contexte c = contexte();
  if (c.online) {
    ChampsFormulaire champs{{QStringLiteral("action"), QStringLiteral("get_lots_expirants")},
                            {QStringLiteral("idm"), c.idm},
                            {QStringLiteral("id_suc"), c.idSuc},
                            {QStringLiteral("jours"), QString::number(jours)}};
    const QJsonObject r = co_await poster(std::move(champs), 30000);
    // Rows keep the server's order; only the local read sorts them.
    co_return serveur::status(r) ? donneesListes(r) : Rows();
  }
  Executor* db = co_await DatabaseService::instance().database();
  co_return expirantsLocaux(*db, c, jours);
}

// Pages count from 0, as the local offset shows. Online, a search sends no page number, and all
// the rows it returns form the single result.
QCoro::Task<ListesStockService::PageProduits> ListesStockService::produits(int page, QString recherche) {
  const Contexte c = contexte();
  const QString q = recherche.trimmed().toLower();
  PageProduits resultat;
  if (c.online) {
    ChampsFormulaire champs{{QStringLiteral("action"), QStringLiteral("get_produits")},
                            {QStringLiteral("idm"), c.idm},
                            {QStringLiteral("id_suc"), c.idSuc}};
    if (q.isEmpty()) {
      champs << qMakePair(QStringLiteral("page"), QString::number(page))
             << qMakePair(QStringLiteral("pageSize"), QString::number(kTaillePage));
    } else {
      // Replaces the action by position, so "action" must stay the first field of the form.
      champs[0].second = QStringLiteral("search_produits");
      champs << qMakePair(QStringLiteral("query"), q);
    }
    const QJsonObject r = co_await poster(std::move(champs), 25000);
    if (!serveur::status(r)) {
      // Lets the screen tell a refusal from a page that is really empty.
      resultat.refusee = true;
      co_return resultat;
    }
    // Services are removed after the reply, so 50 rows holding 4 services leave 46.
    resultat.rows = sansServices(donneesListes(r));
    // The server's total is used as sent, services not deducted; a search, or a reply without a
    // total, counts the rows kept.
    resultat.total = q.isEmpty() && r.contains(QStringLiteral("total"))
                         ? r.value(QStringLiteral("total")).toVariant().toInt()
                         : static_cast<int>(resultat.rows.size());
    co_return resultat;
  }
  Executor* db = co_await DatabaseService::instance().database();
  // Shared by the count and the page query, so the total always covers the same products as the
  // rows. A new placeholder here needs its value in args.
  QString condition =
      QStringLiteral("CAST(status AS TEXT) = '0' AND nature <> 'Service' AND idm = ? AND id_suc = ?");
  QVariantList args{c.idm, c.idSuc};
  if (!q.isEmpty()) {
    condition += QStringLiteral(" AND (LOWER(produit) LIKE ? OR LOWER(barcode) LIKE ?)");
    const QString motif = QLatin1Char('%') + q + QLatin1Char('%');
    // Bound twice, once for the name and once for the barcode.
    args << motif << motif;
  }
  resultat.total = db->rawQuery(QStringLiteral("SELECT COUNT(*) AS c FROM produits WHERE ") + condition, args)
                       .value(0)
                       .value(QStringLiteral("c"))
                       .toInt();
  // Page 2 skips 100 rows and reads the next 50.
  resultat.rows = db->rawQuery(
      QStringLiteral("SELECT * FROM produits WHERE ") + condition +
          QStringLiteral(" ORDER BY produit ASC LIMIT %1 OFFSET %2").arg(kTaillePage).arg(page * kTaillePage),
      args);
  co_return resultat;
}

QCoro::Task<Rows> ListesStockService::lots(Row produit) {
  const Contexte c = contexte();
  const QString bc = produit.value(QStringLiteral("barcode")).toString();
  // The row's own quantity decides how much stock lies outside the lots; an unreadable one counts
  // as 0.
  const double stock = lecteurNombre::valeur(produit.value(QStringLiteral("qte"))).value_or(0);
  Rows lignes;
  if (c.online) {
    ChampsFormulaire champs{{QStringLiteral("action"), QStringLiteral("get_lots")},
                            {QStringLiteral("idm"), c.idm},
                            {QStringLiteral("id_suc"), c.idSuc},
                            {QStringLiteral("barcode"), bc},
                            {QStringLiteral("stock_total"), reelAvecDecimale(stock)}};
    const QJsonObject r = co_await poster(std::move(champs), 20000);
    if (serveur::status(r) && r.value(QStringLiteral("data")).isArray()) lignes = donneesListes(r);
    co_return lignes;
  }
  Executor* db = co_await DatabaseService::instance().database();
  // An entry with an empty numero_lot is the stock that no lot accounts for.
  for (const LotRestant& l : LotService::lotsRestants(*db, bc, c.idSuc, c.idm, stock))
    lignes << Row{{QStringLiteral("numero_lot"), l.numeroLot},
                  {QStringLiteral("date_expiration"), l.dateExpiration},
                  {QStringLiteral("restant"), l.quantite}};
  co_return lignes;
}

// Tries an ISO moment, then the stored format, then a date alone.
int ListesStockService::joursAvant(const QString& texte, const QDateTime& maintenant) {
  const QString t = texte.trimmed();
  QDateTime moment = QDateTime::fromString(t, Qt::ISODate);
  if (!moment.isValid()) moment = QDateTime::fromString(t, formatsDate::kMomentStocke);
  if (!moment.isValid()) {
    const QDate d = QDate::fromString(t, Qt::ISODate);
    // Unreadable text sorts as far away, never as about to expire.
    if (!d.isValid()) return 9999;
    moment = QDateTime(d, QTime(0, 0));
  }
  // 86400000 ms make a day. At noon on 10 March, 12 March is 36 hours off and gives 1; 10 March
  // itself is 12 hours back and gives 0.
  return static_cast<int>(maintenant.msecsTo(moment) / 86400000);
}
