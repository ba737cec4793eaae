/*
 * Serves the restaurant's table board on one path, choosing the work by the request's `action`
 * field. Board reads are tried first, then the table writes, then everything else goes to
 * ventes_rired_table_essai::repondre; an action neither side knows gets an error. Each table write
 * that succeeds also raises a counter kept per idm and id_suc, which get_tables_version reads
 * back, so a device can tell that its list is stale. Registration must create that counter's table
 * before a request can arrive.
 */
#include "serveur_essai/endpoint_ventes_rired_mobile.h"

#include <QJsonArray>
#include <QJsonObject>

#include "serveur_essai/endpoint_restaurant_commandes.h"
#include "serveur_essai/endpoint_ventes_rired_table.h"
#include "serveur_essai/endpoints.h"
#include "serveur_essai/lignes_poussees_essai.h"
#include "serveur_essai/serveur_essai.h"

namespace {
// Refusals leave through the same json() call as successes, so a caller tells them apart by
// `status` in the body. Without a `cle` the body holds `status` alone.
ReponseHttp reponseVRM(const QString& status, const QString& cle = {}, const QJsonValue& valeur = {}) {
  QJsonObject o{{QStringLiteral("status"), status}};
  if (!cle.isEmpty()) o.insert(cle, valeur);
  return ReponseHttp::json(o);
}

QJsonArray tableauVRM(const Rows& lignes) {
  QJsonArray a;
  for (const Row& l : lignes) a.append(QJsonObject::fromVariantMap(l));
  return a;
}

// The first write for a branch inserts 1 and later ones add 1; get_tables_version gives 0 while
// there is no row, so even the first write shows as a change. ON CONFLICT needs the primary key on
// (idm, id_suc).
void monterVersionVRM(ConnexionSqlite& b, const QString& idm, const QString& idSuc) {
  b.rawUpdate(QStringLiteral("INSERT INTO restaurant_tables_version (idm, id_suc, version) VALUES (?, ?, 1) "
                             "ON CONFLICT (idm, id_suc) DO UPDATE SET version = version + 1"),
              {idm, idSuc});
}

ReponseHttp ventesRiredMobileVRM(ConnexionSqlite& b, const RequeteHttp& r) {
  const auto champ = [&r](const char* nom) { return r.valeur(QString::fromLatin1(nom)); };
  const QString action = champ("action");
  const QString idm = champ("idm");
  const QString idSuc = champ("id_suc");
  const QVariantList firme{idm, idSuc};
  if (action == QLatin1String("get_tables_version")) {
    const Rows v = b.rawQuery(
        QStringLiteral("SELECT version FROM restaurant_tables_version WHERE idm = ? AND id_suc = ?"), firme);
    return reponseVRM(
        QStringLiteral("success"), QStringLiteral("version"),
        QString::number(v.isEmpty() ? 0 : v.first().value(QStringLiteral("version")).toLongLong()));
  }
  // `id < 0` is 0 or 1 in SQLite, so positive ids come first, then negative ones by size: 5, -3,
  // 2, -1 comes out as 2, 5, -1, -3.
  if (action == QLatin1String("get_tables"))
    return reponseVRM(QStringLiteral("success"), QStringLiteral("data"),
                      tableauVRM(b.rawQuery(
                          QStringLiteral("SELECT * FROM %1 WHERE idm = ? AND id_suc = ? AND status = '0' "
                                         "ORDER BY id < 0, ABS(id)")
                              .arg(lignes_poussees_essai::enLigne(b, QStringLiteral("restaurant_tables"))),
                          firme)));
  if (action == QLatin1String("get_serveurs"))
    return reponseVRM(QStringLiteral("success"), QStringLiteral("data"),
                      tableauVRM(b.rawQuery(
                          QStringLiteral("SELECT * FROM %1 WHERE idm = ? AND id_suc = ? AND status = '0' "
                                         "ORDER BY id < 0, ABS(id)")
                              .arg(lignes_poussees_essai::enLigne(b, QStringLiteral("restaurant_serveurs"))),
                          firme)));
  if (action == QLatin1String("get_total_amount")) {
    // A SUM without GROUP BY gives one row even when nothing matches, so first() is valid, and
    // COALESCE turns its null into 0.
    const Rows t =
        b.rawQuery(QStringLiteral("SELECT COALESCE(SUM(tot_pv + tva - remise), 0) AS total FROM %1 "
                                  "WHERE idm = ? AND id_suc = ? AND status = '3' AND tableid = ?")
                       .arg(restaurant_commandes_essai::ventes(b)),
                   {idm, idSuc, champ("table_iu")});
    const double total = t.first().value(QStringLiteral("total")).toDouble();
    // 15 significant digits drop binary noise: 0.1 + 0.2 goes out as "0,3". A whole 40 stays a
    // JSON number, so the reader must accept both types.
    const QJsonValue valeur = total == qint64(total)
                                  ? QJsonValue(total)
                                  : QJsonValue(QString::number(total, 'g', 15).replace('.', ','));
    return reponseVRM(QStringLiteral("success"), QStringLiteral("total"), valeur);
  }
  if (idm.isEmpty() && action == QLatin1String("add_table"))
    return reponseVRM(QStringLiteral("error"), QStringLiteral("message"),
                      QStringLiteral("Compte introuvable"));
  // Writes address a table by its id; the version moves on for its branch.
  // A table of the sender's firm only, as the online lists give it.
  const auto ecrire = [&](const QVariantMap& valeurs, const char* champId) {
    const QString id = champ(champId);
    // The id arrives as text; the cast makes it an integer, as text and integer never compare
    // equal in SQLite where a column has no affinity.
    const Rows t =
        b.rawQuery(QStringLiteral("SELECT idm, id_suc FROM %1 WHERE id = CAST(? AS INTEGER)")
                       .arg(lignes_poussees_essai::enLigne(b, QStringLiteral("restaurant_tables"))),
                   {id});
    // The row is read first because its idm and id_suc pick the counter to raise; an update that
    // changes no row answers like an unknown table and leaves the counter alone.
    if (t.isEmpty() ||
        lignes_poussees_essai::changerParId(b, QStringLiteral("restaurant_tables"), id, valeurs) == 0)
      return reponseVRM(QStringLiteral("error"), QStringLiteral("message"),
                        QStringLiteral("Table introuvable"));
    monterVersionVRM(b, t.first().value(QStringLiteral("idm")).toString(),
                     t.first().value(QStringLiteral("id_suc")).toString());
    return reponseVRM(QStringLiteral("success"), QStringLiteral("message"), QStringLiteral("OK"));
  };
  if (action == QLatin1String("add_table")) {
    const QString iu = champ("iu");
    // The search covers the whole firm, with no test on branch or status.
    if (!b.rawQuery(QStringLiteral("SELECT 1 FROM %1 WHERE idm = ? AND iu = ?")
                        .arg(lignes_poussees_essai::enLigne(b, QStringLiteral("restaurant_tables"))),
                    {idm, iu})
             .isEmpty())
      return reponseVRM(QStringLiteral("error"), QStringLiteral("message"),
                        QStringLiteral("Une table porte déjà cet identifiant."));
    // An empty string means the name is accepted; the test comes before the insert, so a refused
    // name adds no table.
    if (const QString refus = restaurant_commandes_essai::refusNomTable(b, idm, idSuc, champ("nom_tbl"));
        !refus.isEmpty())
      return reponseVRM(QStringLiteral("error"), QStringLiteral("message"), refus);
    restaurant_commandes_essai::ajouterTable(b, idm, idSuc, champ("nom_tbl"), iu);
    monterVersionVRM(b, idm, idSuc);
    return reponseVRM(QStringLiteral("success"), QStringLiteral("message"), QStringLiteral("Table ajoutée"));
  }
  if (action == QLatin1String("update_table"))
    return ecrire({{QStringLiteral("nom_tbl"), champ("nom_tbl")}}, "id");
  // The row stays and only its status changes; get_tables lists status '0' alone, so the table
  // leaves the board.
  if (action == QLatin1String("delete_table"))
    return ecrire({{QStringLiteral("status"), QStringLiteral("1")}}, "id");
  if (action == QLatin1String("update_serveur_table"))
    return ecrire({{QStringLiteral("serveur"), champ("serveur")}}, "table_id");
  if (auto commande = ventes_rired_table_essai::repondre(b, r)) return *commande;
  return reponseVRM(QStringLiteral("error"), QStringLiteral("message"), QStringLiteral("Action inconnue"));
}
}  // namespace

void enregistrerVentesRiredMobile(ServeurEssai& serveur) {
  // The restaurant's own tables are made by its group, registered before this one.
  serveur.avecBase([](ConnexionSqlite& b) {
    b.execute(
        QStringLiteral("CREATE TABLE IF NOT EXISTS restaurant_tables_version (idm TEXT, id_suc TEXT, "
                       "version INTEGER, PRIMARY KEY (idm, id_suc))"));
    ventes_rired_table_essai::preparer(b);
  });
  // The handler keeps a reference to `serveur`, which must outlive it.
  serveur.endpoint(QStringLiteral("/meruva/mob/api_ventes_rired_mobile.php"),
                   [&serveur](const RequeteHttp& r) {
                     return serveur.avecBase([&](ConnexionSqlite& b) { return ventesRiredMobileVRM(b, r); });
                   });
}

namespace ventes_rired_mobile_essai {
// Touches no table row, and relies on the registration above having created the counter's table.
void changerVersion(ServeurEssai& serveur, const QString& idm, const QString& idSuc) {
  serveur.avecBase([&](ConnexionSqlite& b) { monterVersionVRM(b, idm, idSuc); });
}
}  // namespace ventes_rired_mobile_essai
