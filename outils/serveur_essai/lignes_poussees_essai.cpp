#include "serveur_essai/lignes_poussees_essai.h"

#include <QHash>
#include <QRegularExpression>
#include <QStringList>

#include "core/connexion_sqlite.h"
#include "stock/stock_service.h"

namespace lignes_poussees_essai {
namespace {

bool identifiantPousse(const QString& nom) {
  static const QRegularExpression forme(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
  return forme.match(nom).hasMatch();
}

// Members that are the push's bookkeeping, not the device's columns; idm and id_suc come from the line.
bool colonneCopiee(const QString& cle) {
  return identifiantPousse(cle) && cle != QLatin1String("_lid") && cle != QLatin1String("_base") &&
         cle != QLatin1String("idm") && cle != QLatin1String("id_suc");
}

struct TablePoussee {
  QStringList colonnes;
  QStringList textes;  // columns that hold a text somewhere: TEXT affinity, so that `status = 0` finds '0'
};

}  // namespace

QString sqlMouvements(const QString& filtre) {
  return QStringLiteral(
             "SELECT idm, id_suc, barcode, SUM(CASE WHEN tbl = 'entre_sorties' THEN CASE WHEN "
             "CAST(j.status AS TEXT) = '0' AND j.operation <> 'Report initial' THEN %1 ELSE 0 END WHEN "
             "CAST(j.status AS TEXT) <> '3' AND %2 THEN -j.qte ELSE 0 END) AS mouvement FROM (SELECT tbl, "
             "idm, COALESCE(id_suc, '') AS id_suc, CAST(json_extract(donnees, '$.barcode') AS TEXT) AS "
             "barcode, json_extract(donnees, '$.operation') AS operation, json_extract(donnees, '$.qte') AS "
             "qte, COALESCE(json_extract(donnees, '$.status'), '0') AS status, json_extract(donnees, "
             "'$.nature') AS nature, json_extract(donnees, '$.vendre_sans_stock') AS vendre_sans_stock FROM "
             "auto_sync_lignes WHERE tbl IN ('ventes', 'entre_sorties') %3) j GROUP BY idm, id_suc, barcode")
      .arg(StockService::sqlSigneMouvement(QStringLiteral("j")),
           StockService::sqlLigneVenteComptee(QStringLiteral("j")), filtre);
}

QString sqlProduits() {
  static const QString code = QStringLiteral("CAST(json_extract(%1.donnees, '$.barcode') AS TEXT)");
  return QStringLiteral(
             "(SELECT -l.rowid AS id, l.idm AS idm, COALESCE(l.id_suc, '') AS id_suc, "
             "json_extract(l.donnees, '$.produit') AS produit, %1 AS barcode, CASE WHEN "
             "json_type(l.donnees, '$._base') IS NULL THEN COALESCE(json_extract(l.donnees, '$.qte'), 0) "
             "ELSE "
             "ROUND(COALESCE(CAST(json_extract(l.donnees, '$._base') AS REAL), 0) + COALESCE(m.mouvement, "
             "0), "
             "4) END AS qte, COALESCE(json_extract(l.donnees, '$.pa'), 0) AS pa, "
             "COALESCE(json_extract(l.donnees, '$.pv'), 0) AS pv, COALESCE(json_extract(l.donnees, "
             "'$.nature'), 'Produit') AS nature, CAST(COALESCE(json_extract(l.donnees, '$.status'), '0') AS "
             "TEXT) AS status, COALESCE(json_extract(l.donnees, '$.stoc_risque'), 0) AS stoc_risque, "
             "json_extract(l.donnees, '$.devise') AS devise, json_extract(l.donnees, '$.qte_par_gros') AS "
             "qte_par_gros, l.iu AS iu FROM auto_sync_lignes l LEFT JOIN (%3) m ON m.idm = l.idm AND "
             "m.id_suc = COALESCE(l.id_suc, '') AND m.barcode = %1 AND m.barcode <> '' WHERE l.tbl = "
             "'produits' AND NOT EXISTS (SELECT 1 FROM auto_sync_lignes n WHERE n.tbl = 'produits' AND n.idm "
             "= l.idm AND COALESCE(n.id_suc, '') = COALESCE(l.id_suc, '') AND %2 = %1 AND n.rowid > "
             "l.rowid))")
      .arg(code.arg(QLatin1Char('l')), code.arg(QLatin1Char('n')), sqlMouvements());
}

QString sqlJournal(const QStringList& colonnes) {
  QStringList lues{QStringLiteral("-l.rowid AS id"), QStringLiteral("l.idm AS idm"),
                   QStringLiteral("COALESCE(l.id_suc, '') AS id_suc")};
  for (const QString& c : colonnes) {
    if (c == QLatin1String("idm") || c == QLatin1String("id_suc") || !identifiantPousse(c)) continue;
    if (c == QLatin1String("status"))
      lues << QStringLiteral("CAST(COALESCE(json_extract(l.donnees, '$.status'), '0') AS TEXT) AS status");
    else if (c == QLatin1String("id_produit"))
      lues << QStringLiteral("COALESCE(p.id, json_extract(l.donnees, '$.id_produit')) AS id_produit");
    else if (c == QLatin1String("barcode"))
      lues << QStringLiteral("CAST(json_extract(l.donnees, '$.barcode') AS TEXT) AS barcode");
    else
      lues << QStringLiteral("json_extract(l.donnees, '$.%1') AS \"%1\"").arg(c);
  }
  return QStringLiteral(
             "(SELECT %1 FROM auto_sync_lignes l LEFT JOIN %2 p ON p.idm = l.idm AND p.id_suc = "
             "COALESCE(l.id_suc, '') AND p.barcode = CAST(json_extract(l.donnees, '$.barcode') AS TEXT) "
             "AND p.barcode <> '' WHERE l.tbl = 'entre_sorties')")
      .arg(lues.join(QStringLiteral(", ")), sqlProduits());
}

std::optional<double> stock(ConnexionSqlite& b, const QString& idm, const QString& idSuc,
                            const QString& barcode) {
  const Rows r = b.rawQuery(QStringLiteral("SELECT qte FROM ") + sqlProduits() +
                                QStringLiteral(" AS p WHERE idm = ? AND id_suc = ? AND barcode = ? AND "
                                               "status = '0'"),
                            {idm, idSuc, barcode});
  if (r.isEmpty()) return std::nullopt;
  return r.first().value(QStringLiteral("qte")).toDouble();
}

void copier(ConnexionSqlite& b, const QString& idm, ConnexionSqlite& copie) {
  QHash<QString, TablePoussee> tables;
  QStringList ordre;
  for (const QVariantList& c :
       b.rawQueryListes(QStringLiteral("SELECT l.tbl, j.key, MAX(j.type = 'text') FROM auto_sync_lignes l, "
                                       "json_each(l.donnees) j WHERE l.idm = ? GROUP BY l.tbl, j.key"),
                        {idm})
           .lignes) {
    const QString tbl = c.value(0).toString();
    const QString cle = c.value(1).toString();
    if (!identifiantPousse(tbl) || !colonneCopiee(cle)) continue;
    if (!tables.contains(tbl)) ordre << tbl;
    TablePoussee& t = tables[tbl];
    t.colonnes << cle;
    if (c.value(2).toInt() == 1) t.textes << cle;
  }
  for (const QString& tbl : std::as_const(ordre)) {
    const TablePoussee& t = tables[tbl];
    QStringList declarees{QStringLiteral("idm TEXT"), QStringLiteral("id_suc TEXT")};
    QStringList lues{QStringLiteral("l.idm"), QStringLiteral("COALESCE(l.id_suc, '')")};
    const bool produits = tbl == QLatin1String("produits");
    for (const QString& col : t.colonnes) {
      declarees << QLatin1Char('"') + col + QLatin1Char('"') +
                       (t.textes.contains(col) ? QStringLiteral(" TEXT") : QStringLiteral(" NUMERIC"));
      lues << (produits && col == QLatin1String("qte")
                   ? QStringLiteral("p.qte")
                   : QStringLiteral("json_extract(l.donnees, '$.%1')").arg(col));
    }
    copie.execute(QStringLiteral("CREATE TABLE \"") + tbl + QStringLiteral("\" (") +
                  declarees.join(QStringLiteral(", ")) + QLatin1Char(')'));
    const QString source = produits
                               ? QStringLiteral(" FROM auto_sync_lignes l JOIN ") + sqlProduits() +
                                     QStringLiteral(" p ON p.id = -l.rowid WHERE l.tbl = ? AND l.idm = ?")
                               : QStringLiteral(" FROM auto_sync_lignes l WHERE l.tbl = ? AND l.idm = ?");
    const QString insertion = QStringLiteral("INSERT INTO \"") + tbl + QStringLiteral("\" VALUES (") +
                              QStringList(lues.size(), QStringLiteral("?")).join(QLatin1Char(',')) +
                              QLatin1Char(')');
    copie.commencer();
    try {
      for (const QVariantList& ligne :
           b.rawQueryListes(QStringLiteral("SELECT ") + lues.join(QStringLiteral(", ")) + source, {tbl, idm})
               .lignes)
        copie.rawUpdate(insertion, ligne);
      copie.valider();
    } catch (...) {
      copie.annuler();
      throw;
    }
  }
}
}  // namespace lignes_poussees_essai
