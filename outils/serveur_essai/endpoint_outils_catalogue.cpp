/*
 * Copies products between two branches and exports a branch's products, without running the
 * product statements on the server's own base. Each request builds a private in-memory copy of the
 * firm's products and lets the shared product code work on it. An export returns what that code
 * reads; a copy finds the rows it added and pushes them back through the route that adds products.
 * The in-memory base lives only as long as the request.
 */
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include "core/connexion_sqlite.h"
#include "core/horloge.h"
#include "core/serveur_client.h"
#include "produits/copie_produits.h"
#include "produits/rapport_stock.h"
#include "serveur_essai/endpoint_auto_sync.h"
#include "serveur_essai/endpoint_clients.h"
#include "serveur_essai/endpoints.h"
#include "serveur_essai/lignes_poussees_essai.h"
#include "serveur_essai/serveur_essai.h"

// The catalogue's tools on an online-only device, by the device's own statements over a copy of the
// firm's pushed products:
//   api_produits.php  copier_produits (idm, id_suc_source, id_suc_cible: live products with a
//                     barcode missing from the target, copied without stock as pushed products of the
//                     target, together; copies, ignores),
//                     export_produits (idm, id_suc, only_stock "1"/"0", format "import": the
//                     import columns too, the category's name with them; data, ordered by name)
namespace endpointOutilsCatalogue {
namespace {

ReponseHttp reponse(QJsonObject o, bool succes = true) {
  o.insert(QStringLiteral("status"), succes ? QStringLiteral("success") : QStringLiteral("error"));
  return ReponseHttp::json(o);
}

// The firm's pushed products under the device's table, with the columns its statements name even where
// no pushed row carries one.
void copierProduits(ConnexionSqlite& b, const QString& idm, ConnexionSqlite& copie) {
  // The in-memory base vanishes with its connection, so whatever the product code changes there is
  // lost unless the caller reads it back.
  copie.ouvrir(QStringLiteral(":memory:"));
  lignes_poussees_essai::copier(b, idm, copie, {QStringLiteral("produits")});
  static const QStringList voulues{"produit", "barcode",      "qte",         "pa",      "pv",
                                   "devise",  "id_categorie", "stoc_risque", "dateexp", "nature",
                                   "status",  "idm",          "id_suc",      "iu"};
  QStringList presentes;
  for (const Row& c : copie.rawQuery(QStringLiteral("SELECT name FROM pragma_table_info('produits')")))
    presentes << c.value(QStringLiteral("name")).toString();
  // No columns means the copy created no table. One is made with the wanted columns, so the
  // statements find an empty table instead of failing.
  if (presentes.isEmpty()) {
    copie.execute(QStringLiteral("CREATE TABLE produits (%1)").arg(voulues.join(QLatin1Char(','))));
    return;
  }
  // Columns are added one by one after a check, since SQLite refuses to add a name twice. Rows
  // already present read NULL in them.
  for (const QString& c : voulues)
    if (!presentes.contains(c)) copie.execute(QStringLiteral("ALTER TABLE produits ADD COLUMN ") + c);
}

ReponseHttp copier(ConnexionSqlite& b, const QString& idm, const QString& source, const QString& cible) {
  ConnexionSqlite copie;
  copierProduits(b, idm, copie);
  // Mark taken before the copy runs: rows inserted afterwards get a higher rowid and are thereby
  // recognised as new. It is 0 for an empty table, so that any row counts.
  const qint64 avant = copie.rawQuery(QStringLiteral("SELECT COALESCE(MAX(rowid), 0) AS n FROM produits"))
                           .value(0)
                           .value("n")
                           .toLongLong();
  // Works on the in-memory copy alone. Milliseconds are divided down to whole seconds: 5999 gives
  // 5.
  const ResultatCopie local =
      CopieProduits::copierLocal(copie, idm, source, cible, horloge::epochMs() / 1000);
  int copies = 0;
  // The new products are pushed in a single transaction on the real base.
  dansTransaction(b, [&] {
    for (const Row& l : copie.rawQuery(QStringLiteral("SELECT * FROM produits WHERE rowid > ?"), {avant})) {
      // Null columns are left out, so a column that copierProduits merely added does not turn into
      // a pushed value. "etat" is not carried over either.
      QJsonObject p;
      for (auto it = l.cbegin(); it != l.cend(); ++it)
        if (!it.value().isNull() && it.key() != QLatin1String("etat"))
          p.insert(it.key(), QJsonValue::fromVariant(it.value()));
      // The key the copy gave is kept when there is one; otherwise one is drawn with the "CP"
      // prefix.
      p.insert(QStringLiteral("iu"), lignes_poussees_essai::cleOuTiree(
                                         serveur::texte(p.value(QLatin1String("iu"))), QStringLiteral("CP")));
      // The outcome is read from the status in the reply's body. A product that is refused is not
      // counted, and the loop goes on to the next.
      const ReponseHttp rep = ajoutProduitEssai::ajouterPousse(b, p, {});
      if (serveur::status(QJsonDocument::fromJson(rep.corps).object())) ++copies;
    }
  });
  // Refused products fall into "ignores": with 10 sources and 4 accepted, the reply gives "4" and
  // "6". Both counts are sent as text.
  return reponse({{QStringLiteral("copies"), QString::number(copies)},
                  {QStringLiteral("ignores"), QString::number(local.sources - copies)}});
}

ReponseHttp exporter(ConnexionSqlite& b, const RequeteHttp& r, const QString& idm) {
  const bool import = r.valeur(QStringLiteral("format")) == QLatin1String("import");
  ConnexionSqlite copie;
  copierProduits(b, idm, copie);
  // Maps a category's key to its name, and is filled only for the import format, where the name is
  // needed.
  QHash<QString, QString> categories;
  if (import)
    for (const Row& c : categoriesProduitsEssai(b, idm))
      categories.insert(c.value(QStringLiteral("iu")).toString(),
                        c.value(QStringLiteral("categorie")).toString());
  QJsonArray a;
  // Each row is taken by value because the import format adds a column to it.
  for (Row l :
       RapportStock::produitsLocaux(copie, idm, r.valeur(QStringLiteral("id_suc")),
                                    r.valeur(QStringLiteral("only_stock")) == QLatin1String("1"), import)) {
    // A product whose category is unknown gets an empty name, so the column is there on every row.
    if (import)
      l.insert(QStringLiteral("categorie"),
               categories.value(l.value(QStringLiteral("id_categorie")).toString()));
    a.append(QJsonObject::fromVariantMap(l));
  }
  return reponse({{QStringLiteral("data"), a}});
}

ReponseHttp outils(ConnexionSqlite& b, const RequeteHttp& r) {
  // Trimmed first, so an identifier made of blanks is refused as missing. Any action but the copy
  // leads to the export, which holds because produitsOutilsEssai lets just these two through.
  const QString idm = r.valeur(QStringLiteral("idm")).trimmed();
  if (idm.isEmpty())
    return reponse({{QStringLiteral("message"), QStringLiteral("Identifiant de l'entreprise manquant")}},
                   false);
  if (r.valeur(QStringLiteral("action")) == QLatin1String("copier_produits"))
    return copier(b, idm, r.valeur(QStringLiteral("id_suc_source")),
                  r.valeur(QStringLiteral("id_suc_cible")));
  return exporter(b, r, idm);
}

}  // namespace
}  // namespace endpointOutilsCatalogue

std::optional<ReponseHttp> produitsOutilsEssai(ServeurEssai& serveur, const RequeteHttp& r) {
  static const QStringList actions{"copier_produits", "export_produits"};
  // No value means the action belongs to another handler; the base is not opened for it.
  if (!actions.contains(r.valeur(QStringLiteral("action")))) return std::nullopt;
  return serveur.avecBase([&](ConnexionSqlite& b) { return endpointOutilsCatalogue::outils(b, r); });
}
