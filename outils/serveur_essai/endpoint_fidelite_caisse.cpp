/*
 * Answers three checkout actions about loyalty points: two compute the points of the open basket
 * and one writes a plain line to the ledger. Basket lines come from caisse_ventes, while the
 * points per product are read from the rows the devices pushed, so both sides meet on barcode,
 * firm and branch. The basket actions share one filter and one roles query, and a small key/value
 * table holds the switch that tells whether the total is answered with the roles. The ledger
 * action goes through the same publishing step as the loyalty routes.
 */
#include "serveur_essai/endpoint_fidelite_caisse.h"

#include <QJsonObject>

#include "core/connexion_sqlite.h"
#include "fidelite/fidelite_locale.h"
#include "serveur_essai/lignes_poussees_essai.h"
#include "serveur_essai/serveur_essai.h"

namespace {

// Run before the settings table is read or written, so neither the switch nor a request depends on
// an earlier setup; on an existing table it does nothing.
void tablesFCE(ConnexionSqlite& b) {
  b.execute(QStringLiteral(
      "CREATE TABLE IF NOT EXISTS caisse_reglages_points (cle TEXT PRIMARY KEY, valeur TEXT)"));
}

// The points of each product of the firm and branch as the devices pushed them with the product, so
// that what one device sets is what the online till counts.
QString pointsProduitsFCE() {
  // Built on the first call and reused. The text is a parenthesised subquery, to be placed after
  // JOIN and given an alias.
  static const QString sql = [] {
    const auto membre = [](const char* c) {
      // A product pushed without this member counts 0 points.
      return QStringLiteral("COALESCE(json_extract(l.donnees, '$.%1'), 0)").arg(QLatin1String(c));
    };
    // The join finds the JSON behind a product by negating its id, so it depends on sqlProduits()
    // giving pushed rows the negative of their rowid.
    return QStringLiteral(
               "(SELECT p.barcode, p.idm, p.id_suc, %1 AS point, %2 AS point_acheteur, %3 AS point_parrain1, "
               "%4 AS point_parrain2 FROM %5 p JOIN main.auto_sync_lignes l ON l.rowid = -p.id)")
        .arg(membre("point"), membre("point_acheteur"), membre("point_parrain1"), membre("point_parrain2"),
             lignes_poussees_essai::sqlProduits());
  }();
  return sql;
}

// The basket: one user's open lines, or the firm and branch's when no invoice is named.
QString filtreFCE(const RequeteHttp& r, const char* cleSuc, QVariantList& args) {
  // The values must stay in the order of the question marks: firm, branch, then invoice.
  args = {r.valeur(QStringLiteral("idm")), r.valeur(QString::fromLatin1(cleSuc))};
  QString f = QStringLiteral("v.status = '3' AND v.idm = ? AND v.id_suc = ?");
  // The test is on the field's presence: an invoice posted empty still narrows the basket to lines
  // whose facture is empty.
  if (r.aChamp(QStringLiteral("facture"))) {
    f += QStringLiteral(" AND v.facture = ?");
    args << r.valeur(QStringLiteral("facture"));
  }
  return f;
}

// Each role's points are multiplied by the quantity and summed: 2 units at 3 points and 1 unit at
// 5 give 11. The inner join drops basket lines with no matching pushed product, so they add
// nothing.
QJsonObject rolesFCE(ConnexionSqlite& b, const RequeteHttp& r) {
  QVariantList args;
  const QString f = filtreFCE(r, "id_suc", args);
  const Rows t = b.rawQuery(
      QStringLiteral("SELECT COALESCE(SUM(p.point_acheteur * v.qte), 0) AS acheteur, "
                     "COALESCE(SUM(p.point_parrain1 * v.qte), 0) AS parrain1, "
                     "COALESCE(SUM(p.point_parrain2 * v.qte), 0) AS parrain2 FROM caisse_ventes v "
                     "JOIN %1 p ON p.barcode = v.barcode AND p.idm = v.idm AND p.id_suc = v.id_suc WHERE ")
              .arg(pointsProduitsFCE()) +
          f,
      args);
  // An aggregate without GROUP BY yields one row even for an empty basket, and COALESCE turns its
  // null sums into 0.
  const Row& l = t.first();
  return {{"acheteur", l.value("acheteur").toDouble()},
          {"parrain1", l.value("parrain1").toDouble()},
          {"parrain2", l.value("parrain2").toDouble()}};
}

}  // namespace

std::optional<ReponseHttp> appercuFideliteEssai(ConnexionSqlite& b, const QString& action,
                                                const RequeteHttp& r) {
  const auto v = [&](const char* nom) { return r.valeur(QString::fromLatin1(nom)); };
  if (action == QLatin1String("get_points_roles_panier")) {
    tablesFCE(b);
    return ReponseHttp::json(rolesFCE(b, r));
  }
  if (action == QLatin1String("get_points_panier")) {
    tablesFCE(b);
    QVariantList args;
    const QString f = filtreFCE(r, "id_suc", args);
    double total = 0;
    // In this mode points follow the amount spent, and the products' own points are not read.
    if (v("mode") == QLatin1String("oui")) {
      const Rows t = b.rawQuery(
          QStringLiteral(
              "SELECT COALESCE(SUM(v.tot_pv + v.tva - v.remise), 0) AS t FROM caisse_ventes v WHERE ") +
              f,
          args);
      // A missing, unreadable or non-positive step gives 0 points instead of a division by zero.
      // Otherwise the result is proportional and unrounded: 2500 spent, a step of 1000 and 2
      // points per step give 5.
      const double pas = v("montant_points").toDouble();
      total = pas > 0 ? t.first().value("t").toDouble() / pas * v("points_fidelite").toDouble() : 0;
    } else {
      const Rows t = b.rawQuery(
          QStringLiteral("SELECT COALESCE(SUM(p.point * v.qte), 0) AS t FROM caisse_ventes v JOIN %1 p "
                         "ON p.barcode = v.barcode AND p.idm = v.idm AND p.id_suc = v.id_suc WHERE ")
                  .arg(pointsProduitsFCE()) +
              f,
          args);
      total = t.first().value("t").toDouble();
    }
    QJsonObject o{{"status", "success"}, {"totalpoint", total}};
    const Rows reglage =
        b.rawQuery(QStringLiteral("SELECT valeur FROM caisse_reglages_points WHERE cle = 'roles'"));
    // With no stored switch the roles are included; only the exact value "non" leaves them out.
    if (reglage.isEmpty() || reglage.first().value("valeur").toString() != QLatin1String("non")) {
      const QJsonObject roles = rolesFCE(b, r);
      for (auto it = roles.begin(); it != roles.end(); ++it) o.insert(it.key(), it.value());
    }
    return ReponseHttp::json(o);
  }
  if (action == QLatin1String("insert_gestion_fidelite")) {
    Row l;
    for (const char* c :
         {"client", "date_operation", "telephone", "facture", "iu", "type", "user", "point", "id_suc"})
      l.insert(QString::fromLatin1(c), v(c));
    // Replaces the text copied by the loop with a number, so it has to come after it; unreadable
    // text becomes 0.
    l.insert(QStringLiteral("point"), v("point").toDouble());
    l.insert(QStringLiteral("status"), QStringLiteral("0"));
    l.insert(QStringLiteral("idm"), v("idm"));
    // The firm's ledger, as the loyalty routes keep it: every device's next reception carries the line.
    return lignes_poussees_essai::publieeSiSucces(b, {QStringLiteral("gestion_fidelite")}, v("idm"), [&] {
      fideliteLocale::ecrireLigne(b, v("idm"), l);
      return ReponseHttp::json(QJsonObject{{"status", "success"}});
    });
  }
  // Lets the caller tell an action not handled here from one that was answered.
  return std::nullopt;
}

void pointsAvecRolesEssai(ServeurEssai& serveur, bool oui) {
  serveur.avecBase([&](ConnexionSqlite& b) {
    tablesFCE(b);
    // The key is the primary key, so a repeated call replaces the switch instead of adding a row.
    b.rawUpdate(QStringLiteral("INSERT OR REPLACE INTO caisse_reglages_points VALUES ('roles', ?)"),
                {oui ? QStringLiteral("oui") : QStringLiteral("non")});
  });
}
