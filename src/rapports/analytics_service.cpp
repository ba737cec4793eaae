/*
 * Supplies the rows of the sales analytics cards: years, currencies, monthly trend, categories,
 * best sellers and the product picker. Each Source method either runs the matching local query or,
 * when `enLigne` is set, makes one `_post` call and maps the answer to the same structs, so the
 * panel need not know the route. Amounts are grouped by currency and never added across two of
 * them. The local queries bind by position, so every optional condition appends its text and its
 * value together.
 */
#include "rapports/analytics_service.h"

#include <QHash>
#include <QJsonArray>
#include <QJsonObject>
#include <algorithm>

#include "core/database_service.h"
#include "core/en_texte.h"
#include "core/executor.h"
#include "core/lecteur_nombre.h"
#include "core/nombres_recus.h"

namespace analytics {
namespace {

// A line's ranking key: its barcode, else its name, else "Inconnu".
const QString kCleTopAnalytics = QStringLiteral(
    "CASE WHEN v.barcode IS NOT NULL AND v.barcode <> '' THEN v.barcode WHEN v.produit IS NOT NULL THEN "
    "v.produit "
    "ELSE 'Inconnu' END");

// Pads to two digits so that months compare correctly as text: 3 gives "03". The 13 that follows
// December passes through as "13".
QString moisAnalytics(int mois) { return QStringLiteral("%1").arg(mois, 2, 10, QLatin1Char('0')); }

// The sale lines of one month of the card: firm, paid, month, then currency and branch when set.
// The month is a text range rather than LIKE 'yyyy-MM%' (the same lines), so the date index serves.
QString filtreMoisAnalytics(const QString& idm, const FiltreAnalytics& f, QVariantList& args) {
  // Appends to `args` in the order of its question marks, so a caller must put this clause before
  // any condition whose values it adds later. The columns need the alias v for ventes.
  QString w = QStringLiteral(
      " WHERE v.idm = ? AND v.status = '0' AND v.date_operation >= ? AND v.date_operation < ?");
  // March 2024 gives from "2024-03" up to but not including "2024-04"; "2024-03-31 18:00" is
  // inside, as a longer text sorts after its own beginning. December ends at "2024-13", which is
  // no real month but sorts above every December date and below the next year.
  args << idm << f.annee + QLatin1Char('-') + moisAnalytics(f.mois)
       << f.annee + QLatin1Char('-') + moisAnalytics(f.mois + 1);
  if (!f.devise.isEmpty()) {
    w += QStringLiteral(" AND v.devise = ?");
    args << f.devise;
  }
  if (!f.idSuc.isEmpty()) {
    w += QStringLiteral(" AND v.id_suc = ?");
    args << f.idSuc;
  }
  return w;
}

QStringList colonneAnalytics(const Rows& rows, const QString& cle) {
  QStringList l;
  for (const Row& r : rows) l << enTexte::valeur(r.value(cle));
  return l;
}

// One typed range of a column, read as text. Numbers sort below every text and blobs above, so
// the text walks below stay on the index and these two ranges hold whatever else was stored.
QStringList plageAnalytics(Executor& db, const QString& select, const QString& plage, const QString& idm) {
  // `select` must end with the column being compared, name its result y and take the firm as its
  // one parameter before `plage`, which starts with the operator.
  return colonneAnalytics(db.rawQuery(select + plage, {idm}), QStringLiteral("y"));
}

}  // namespace

// Returns the years newest first. With sales in 2024 and 2022 only, the loop runs three queries:
// one finds a 2024 date, one looks below "2024" and finds 2022, and the last finds nothing.
QStringList anneesLocales(Executor& db, const QString& idm) {
  // One index step per year rather than a walk over every sale: each step looks below the year
  // just found, since every date of a year sorts at or above its first four characters.
  const QString texte = QStringLiteral(
      "SELECT date_operation AS d FROM ventes WHERE idm = ? AND status = '0' AND date_operation > '' "
      "AND date_operation < x''");
  const QString fin = QStringLiteral(" ORDER BY date_operation DESC LIMIT 1");
  QStringList annees;
  // Null means no bound yet, which selects the first form of the query.
  QString borne;
  for (;;) {
    const Rows r = borne.isNull()
                       ? db.rawQuery(texte + fin, {idm})
                       : db.rawQuery(texte + QStringLiteral(" AND date_operation < ?") + fin, {idm, borne});
    if (r.isEmpty()) break;
    // The date found is below the old bound and its first four characters cannot sort above it, so
    // the bound falls at each step and the loop ends.
    borne = enTexte::valeur(r.first().value(QStringLiteral("d"))).left(4);
    annees << borne;
  }
  const QString select = QStringLiteral(
      "SELECT DISTINCT substr(date_operation, 1, 4) AS y FROM ventes WHERE idm = ? AND status = '0' AND "
      "date_operation");
  // A number's first characters are text and sort among the years; a blob's stay a blob, above them.
  const QStringList nombres = plageAnalytics(db, select, QStringLiteral(" < ''"), idm);
  // A numeric date such as 20240105 also yields "2024", hence the duplicate test. Sorting is
  // needed only when something was added, because the loop already gives descending order; UTF-8
  // bytes are compared to match the database's binary text order.
  if (!nombres.isEmpty()) {
    for (const QString& y : nombres)
      if (!annees.contains(y)) annees << y;
    std::sort(annees.begin(), annees.end(),
              [](const QString& a, const QString& b) { return a.toUtf8() > b.toUtf8(); });
  }
  // Blobs sort above text, so in a descending list they come first.
  return plageAnalytics(db, select, QStringLiteral(" >= x'' ORDER BY y DESC"), idm) + annees;
}

QStringList devisesLocales(Executor& db, const QString& idm) {
  // The currency index read one step per currency, in the column's own order: numbers, texts, blobs.
  const QString select =
      QStringLiteral("SELECT DISTINCT devise AS y FROM ventes WHERE idm = ? AND status = '0' AND devise");
  QStringList devises = plageAnalytics(db, select, QStringLiteral(" < '' ORDER BY y"), idm);
  QString borne = QLatin1String("");
  for (;;) {
    // Asks for the smallest currency above the last one found. The strict comparison skips all
    // other sales in that currency, so CDF and USD take three queries however many sales there
    // are.
    const Rows r = db.rawQuery(QStringLiteral("SELECT devise FROM ventes WHERE idm = ? AND status = '0' AND "
                                              "devise > ? AND devise < x'' ORDER BY devise LIMIT 1"),
                               {idm, borne});
    if (r.isEmpty()) break;
    borne = enTexte::valeur(r.first().value(QStringLiteral("devise")));
    devises << borne;
  }
  return devises + plageAnalytics(db, select, QStringLiteral(" >= x'' ORDER BY y"), idm);
}

// Builds one row per month and currency from two tables: the sales first, then the amounts of
// `journaliers` added to them. The result is not sorted by month, and months found only in the
// second table come at the end.
QList<LigneTendance> tendanceLocale(Executor& db, const QString& idm, const FiltreAnalytics& f) {
  QVariantList args{idm, f.annee + QStringLiteral("-01-01"), f.annee + QStringLiteral("-12-31")};
  // This text and `args` are shared by both queries, so it may only name columns that both tables
  // have.
  QString communes = QStringLiteral(" AND date_operation BETWEEN ? AND ?");
  if (!f.idSuc.isEmpty()) {
    communes += QStringLiteral(" AND id_suc = ?");
    args << f.idSuc;
  }
  if (!f.devise.isEmpty()) {
    communes += QStringLiteral(" AND devise = ?");
    args << f.devise;
  }
  // Copied before the product condition, whose value must not reach the second query.
  QVariantList argsVentes = args;
  // Takings are the paid lines; the quantity sold counts the goods sold on credit as well.
  QString sql =
      QStringLiteral(
          "SELECT CAST(substr(date_operation, 6, 2) AS INTEGER) AS m, devise, SUM(CASE WHEN status = "
          "'0' THEN COALESCE(tot_pv, 0) - COALESCE(remise, 0) ELSE 0 END) AS ca, "
          "SUM(COALESCE(qte, 0)) AS qte FROM ventes WHERE idm = ? AND status IN ('0', '5')") +
      communes;
  if (!f.barcode.isEmpty()) {
    sql += QStringLiteral(" AND barcode = ?");
    argsVentes << f.barcode;
  }
  sql += QStringLiteral(" GROUP BY m, devise");
  QList<LigneTendance> lignes;
  // Maps a key such as "3|USD" to a position in `lignes`, which stays valid while the list grows.
  QHash<QString, int> index;
  for (const Row& r : db.rawQuery(sql, argsVentes)) {
    const LigneTendance l{enTexte::valeur(r.value(QStringLiteral("m"))).toInt(),
                          enTexte::valeur(r.value(QStringLiteral("devise"))), lecteurNombre::champ(r, "ca"),
                          lecteurNombre::champ(r, "qte")};
    index.insert(QString::number(l.m) + QLatin1Char('|') + l.devise, int(lignes.size()));
    lignes << l;
  }
  // The second query has no product condition, so its amounts would inflate the trend of a single
  // product.
  if (!f.barcode.isEmpty()) return lignes;
  for (const Row& r :
       db.rawQuery(QStringLiteral("SELECT CAST(substr(date_operation, 6, 2) AS INTEGER) AS m, devise, "
                                  "SUM(montant) AS ca FROM journaliers WHERE idm = ? AND status = '0'") +
                       communes + QStringLiteral(" GROUP BY m, devise"),
                   args)) {
    const int m = enTexte::valeur(r.value(QStringLiteral("m"))).toInt();
    const QString devise = enTexte::valeur(r.value(QStringLiteral("devise")));
    const double ca = lecteurNombre::champ(r, "ca");
    const QString cle = QString::number(m) + QLatin1Char('|') + devise;
    if (index.contains(cle)) {
      lignes[index.value(cle)].ca += ca;
    } else {
      // A month and currency without any sale line still gets a row, with a quantity of 0.
      index.insert(cle, int(lignes.size()));
      lignes << LigneTendance{m, devise, ca, 0};
    }
  }
  return lignes;
}

// The label is the category's name, else the raw id stored on the sale, else "Autre". The left
// join keeps sales whose category is not found, and groups whose discounts reach or exceed their
// sales are dropped.
QList<LigneCategorie> categoriesLocales(Executor& db, const QString& idm, const FiltreAnalytics& f) {
  QVariantList args;
  const QString where = filtreMoisAnalytics(idm, f, args);
  QList<LigneCategorie> lignes;
  // A sale may refer to its category by the online id or by the local one, which is cast to text
  // for the comparison.
  for (const Row& r : db.rawQuery(
           QStringLiteral("SELECT COALESCE(c.categorie, v.id_categorie, 'Autre') AS cat, v.devise AS devise, "
                          "SUM(COALESCE(v.tot_pv, 0) - COALESCE(v.remise, 0)) AS val FROM ventes v "
                          "LEFT JOIN categories c ON c.idm = v.idm AND (c.id_enligne = v.id_categorie OR "
                          "CAST(c.id AS TEXT) = v.id_categorie)") +
               where + QStringLiteral(" GROUP BY cat, v.devise HAVING val > 0 ORDER BY val DESC"),
           args)) {
    QString cat = enTexte::valeur(r.value(QStringLiteral("cat")));
    if (r.value(QStringLiteral("cat")).isNull()) cat = QStringLiteral("Autre");
    lignes << LigneCategorie{cat, enTexte::valeur(r.value(QStringLiteral("devise"))),
                             lecteurNombre::champ(r, "val")};
  }
  return lignes;
}

// Works in two passes so that the limit counts products and not product and currency pairs: the
// first ranks by quantity over all currencies, the second reads the detail of the products kept.
// With a limit of 5 and two currencies, up to 10 rows can come back.
QList<LigneTop> topLocal(Executor& db, const QString& idm, const FiltreAnalytics& f) {
  QVariantList args;
  const QString where = filtreMoisAnalytics(idm, f, args);
  // The limit belongs to the ranking query alone; `args` goes on to the detail query, where the
  // keys follow the filter values.
  QVariantList argsRang = args;
  argsRang << f.limite;
  const Rows rang =
      db.rawQuery(QStringLiteral("SELECT ") + kCleTopAnalytics +
                      QStringLiteral(" AS k, SUM(COALESCE(v.qte, 0)) AS q FROM ventes v") + where +
                      QStringLiteral(" GROUP BY k HAVING q > 0 ORDER BY q DESC LIMIT ?"),
                  argsRang);
  // Without this exit the detail query would be built with an empty list of keys.
  if (rang.isEmpty()) return {};
  QStringList cles = colonneAnalytics(rang, QStringLiteral("k"));
  QStringList marques;
  for (const QString& k : cles) {
    marques << QStringLiteral("?");
    args << k;
  }
  // A barcode sold under several names gets a single one, the highest in text order, so the name
  // does not split the group.
  const Rows detail = db.rawQuery(
      QStringLiteral("SELECT ") + kCleTopAnalytics +
          QStringLiteral(
              " AS k, MAX(CASE WHEN v.produit IS NOT NULL AND v.produit <> '' THEN v.produit WHEN v.barcode "
              "IS NOT NULL THEN v.barcode ELSE 'Inconnu' END) AS prod, v.devise AS devise, "
              "SUM(COALESCE(v.qte, 0)) AS qte, SUM(COALESCE(v.tot_pv, 0) - COALESCE(v.remise, 0)) AS ca "
              "FROM ventes v") +
          where + QStringLiteral(" AND ") + kCleTopAnalytics + QStringLiteral(" IN (") +
          marques.join(QLatin1Char(',')) + QStringLiteral(") GROUP BY k, v.devise"),
      args);
  QList<LigneTop> lignes;
  // The detail query has no order of its own, so walking the keys restores the ranking and keeps a
  // product's currencies side by side. A product sold 6 times in USD and 4 times in CDF ranks with
  // 10 but shows as two rows of 6 and 4.
  for (const QString& k : cles)
    for (const Row& r : detail) {
      if (enTexte::valeur(r.value(QStringLiteral("k"))) != k) continue;
      QString prod = enTexte::valeur(r.value(QStringLiteral("prod")));
      if (r.value(QStringLiteral("prod")).isNull()) prod = QStringLiteral("Inconnu");
      lignes << LigneTop{prod, enTexte::valeur(r.value(QStringLiteral("devise"))),
                         lecteurNombre::champ(r, "qte"), lecteurNombre::champ(r, "ca")};
    }
  return lignes;
}

// `offset` counts rows, not pages: the second page starts at 25 and the third at 50.
QList<ProduitChoix> produitsLocaux(Executor& db, const QString& idm, const QString& q, int offset) {
  QVariantList args{idm};
  QString sql = QStringLiteral("SELECT barcode, produit FROM produits WHERE idm = ? AND status = '0'");
  // A blank search lists every active product. Otherwise the trimmed text may stand anywhere in
  // the name or the barcode.
  if (!q.trimmed().isEmpty()) {
    const QString motif = QLatin1Char('%') + q.trimmed() + QLatin1Char('%');
    sql += QStringLiteral(" AND (produit LIKE ? OR barcode LIKE ?)");
    args << motif << motif;
  }
  sql += QStringLiteral(" ORDER BY produit COLLATE NOCASE LIMIT ? OFFSET ?");
  args << kPageProduits << offset;
  QList<ProduitChoix> l;
  for (const Row& r : db.rawQuery(sql, args))
    l << ProduitChoix{enTexte::valeur(r.value(QStringLiteral("barcode"))),
                      enTexte::valeur(r.value(QStringLiteral("produit")))};
  return l;
}

// The parameters are taken by value because the coroutine still needs them when it resumes after
// the transfer.
QCoro::Task<Rows> _post(QString idm, QString action, ChampsFormulaire champs) {
  ChampsFormulaire tous{{QStringLiteral("action"), action}, {QStringLiteral("idm"), idm}};
  tous << champs;
  const QString chemin = QString::fromLatin1(kChemin);
  ReponseServeur r = co_await ServeurClient::instance().postFormulaire(chemin, tous, kDelaiMs);
  // The first check covers the transfer; the second follows the parsing, since an unreadable body
  // is only discovered there.
  r.leverSiEchec();
  if (!r.lireJson()) r.leverSiEchec();
  Rows rows;
  // A refusal by the endpoint ends as an empty list, so callers cannot tell it from a period
  // without data.
  if (!serveur::status(r.json)) co_return rows;
  for (const QJsonValue& v : serveur::data(r.json).toArray()) rows << v.toObject().toVariantMap();
  co_return rows;
}

namespace {
// Unset filters are sent as empty fields rather than left out.
ChampsFormulaire champsMoisAnalytics(const FiltreAnalytics& f) {
  return {{QStringLiteral("annee"), f.annee},
          {QStringLiteral("mois"), moisAnalytics(f.mois)},
          {QStringLiteral("devise"), f.devise},
          {QStringLiteral("id_suc"), f.idSuc}};
}
}  // namespace

// `idm` is copied and `enLigne` read before the first suspension, so nothing reads the Source once
// the coroutine resumes. The other methods follow the same pattern.
QCoro::Task<QStringList> Source::annees() const {
  const QString id = idm;
  if (!enLigne) co_return anneesLocales(*co_await DatabaseService::instance().database(), id);
  const QString action = QStringLiteral("years");
  const Rows rows = co_await _post(id, action, {});
  co_return colonneAnalytics(rows, QStringLiteral("y"));
}

QCoro::Task<QStringList> Source::devises() const {
  const QString id = idm;
  if (!enLigne) co_return devisesLocales(*co_await DatabaseService::instance().database(), id);
  const QString action = QStringLiteral("devises");
  const Rows rows = co_await _post(id, action, {});
  co_return colonneAnalytics(rows, QStringLiteral("devise"));
}

QCoro::Task<QList<LigneTendance>> Source::tendance(FiltreAnalytics f) const {
  const QString id = idm;
  if (!enLigne) co_return tendanceLocale(*co_await DatabaseService::instance().database(), id, f);
  // No month is sent, as the trend covers the whole year. The rows are used as received, without
  // the merging done locally.
  const ChampsFormulaire champs{{QStringLiteral("annee"), f.annee},
                                {QStringLiteral("id_suc"), f.idSuc},
                                {QStringLiteral("devise"), f.devise},
                                {QStringLiteral("barcode"), f.barcode}};
  const QString action = QStringLiteral("trend");
  const Rows rows = co_await _post(id, action, champs);
  QList<LigneTendance> l;
  for (const Row& r : rows)
    l << LigneTendance{enTexte::valeur(r.value(QStringLiteral("m"))).toInt(),
                       enTexte::valeur(r.value(QStringLiteral("devise"))), nombresRecus::champ(r, "ca"),
                       nombresRecus::champ(r, "qte")};
  co_return l;
}

QCoro::Task<QList<LigneCategorie>> Source::categories(FiltreAnalytics f) const {
  const QString id = idm;
  if (!enLigne) co_return categoriesLocales(*co_await DatabaseService::instance().database(), id, f);
  const QString action = QStringLiteral("pie");
  const Rows rows = co_await _post(id, action, champsMoisAnalytics(f));
  QList<LigneCategorie> l;
  // A missing or null label becomes "Autre", as in the local query; an empty text is kept as it
  // is.
  for (const Row& r : rows)
    l << LigneCategorie{r.contains(QStringLiteral("cat")) && !r.value(QStringLiteral("cat")).isNull()
                            ? enTexte::valeur(r.value(QStringLiteral("cat")))
                            : QStringLiteral("Autre"),
                        enTexte::valeur(r.value(QStringLiteral("devise"))), nombresRecus::champ(r, "val")};
  co_return l;
}

QCoro::Task<QList<LigneTop>> Source::top(FiltreAnalytics f) const {
  const QString id = idm;
  if (!enLigne) co_return topLocal(*co_await DatabaseService::instance().database(), id, f);
  ChampsFormulaire champs = champsMoisAnalytics(f);
  // The cut is left to the endpoint: all the rows it returns are kept, in its order.
  champs << qMakePair(QStringLiteral("limite"), QString::number(f.limite));
  const QString action = QStringLiteral("top");
  const Rows rows = co_await _post(id, action, champs);
  QList<LigneTop> l;
  for (const Row& r : rows)
    l << LigneTop{r.contains(QStringLiteral("prod")) && !r.value(QStringLiteral("prod")).isNull()
                      ? enTexte::valeur(r.value(QStringLiteral("prod")))
                      : QStringLiteral("Inconnu"),
                  enTexte::valeur(r.value(QStringLiteral("devise"))), nombresRecus::champ(r, "qte"),
                  nombresRecus::champ(r, "ca")};
  co_return l;
}

QCoro::Task<QList<ProduitChoix>> Source::produits(QString q, int offset) const {
  const QString id = idm;
  if (!enLigne) co_return produitsLocaux(*co_await DatabaseService::instance().database(), id, q, offset);
  // The page size travels with the offset so that both routes step through the list alike.
  const ChampsFormulaire champs{{QStringLiteral("q"), q},
                                {QStringLiteral("offset"), QString::number(offset)},
                                {QStringLiteral("limit"), QString::number(kPageProduits)}};
  const QString action = QStringLiteral("products");
  const Rows rows = co_await _post(id, action, champs);
  QList<ProduitChoix> l;
  for (const Row& r : rows)
    l << ProduitChoix{enTexte::valeur(r.value(QStringLiteral("barcode"))),
                      enTexte::valeur(r.value(QStringLiteral("produit")))};
  co_return l;
}

}  // namespace analytics
