/*
 * Stands in for a cooperative bank's server: it takes whole tables sent by devices and serves
 * members, accounts and products back to them. Pushes go through
 * lignes_poussees_essai::recevoirTableEntiere, and the rows so kept are read back from
 * auto_sync_lignes. Members and accounts have a second source, banque_coop_servies, filled by
 * servir(): a pull reads it and lays the pushed copies over its rows, while products come from the
 * pushed rows alone. enregistrerBanqueCoop() creates that table, so it has to run before servir()
 * or a pull.
 */
#include "serveur_essai/endpoint_banque_coop.h"

#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>

#include "core/erreur.h"
#include "core/montants.h"
#include "serveur_essai/endpoints.h"
#include "serveur_essai/lignes_poussees_essai.h"
#include "serveur_essai/serveur_essai.h"

namespace {
// One push route: the script's name, the posted field that holds the JSON array, the device table
// that keeps the rows, and the column that groups the lines of one entry, by which the ledger is
// balanced. The pointers are to string literals, so a copy held by a handler stays valid.
struct EnvoiBanqueCoopEssai {
  const char* fichier;
  const char* champ;
  const char* table;
  const char* colonneId;
};

// A row added here is a route added, as enregistrerBanqueCoop() walks this array. The table's name
// also chooses the checks: "livre_compta" alone is balanced before it is kept.
constexpr EnvoiBanqueCoopEssai kEnvoisBanqueCoopEssai[] = {
    {"sync_operations_coopec.php", "operations_coopec", "operationsCoopec", "idtrans"},
    {"sync_livre_compta.php", "livre_compta", "livre_compta", "id_compta"},
};

ReponseHttp reponseBCE(bool succes, const QString& message) {
  return ReponseHttp::json(
      QJsonObject{{QStringLiteral("status"), succes ? QStringLiteral("success") : QStringLiteral("error")},
                  {QStringLiteral("message"), message}});
}

// A product kind's field as the device posts it ("produits_credit", "produits_epargne") names its table.
QString tableProduitsBCE(const QString& tab) {
  // Any name but "produits_credit" falls to the savings table, so callers pass one of the two
  // names and nothing else.
  return tab == QLatin1String("produits_credit") ? QStringLiteral("credit_produit")
                                                 : QStringLiteral("epargne_produit");
}

// The answer to a whole-table send: a success unless every row was turned down.
ReponseHttp reponseEnvoiBCE(const QJsonArray& rejetees, qsizetype envoyees, const QString& succes) {
  // A send refused in part is still a success, and the device learns which rows were turned down
  // from `rejected` alone.
  if (const QString refus = lignes_poussees_essai::refusDeLEnvoi(rejetees, envoyees); !refus.isEmpty())
    return reponseBCE(false, refus);
  return ReponseHttp::json(QJsonObject{{QStringLiteral("status"), QStringLiteral("success")},
                                       {QStringLiteral("message"), succes},
                                       {QStringLiteral("rejected"), rejetees}});
}

ReponseHttp recevoirBCE(ServeurEssai& serveur, const EnvoiBanqueCoopEssai& e, const RequeteHttp& r) {
  // A field that is empty or not JSON gives a null document, which is no array, and the send is
  // refused before the base is touched.
  const QJsonDocument doc = QJsonDocument::fromJson(r.valeur(QString::fromLatin1(e.champ)).toUtf8());
  if (!doc.isArray()) return reponseBCE(false, QStringLiteral("Donnees invalides"));
  const QJsonArray lignes = doc.array();
  const QString colonneId = QString::fromLatin1(e.colonneId);
  if (QLatin1String(e.table) == QLatin1String("livre_compta")) {
    QHash<QString, qint64> solde;
    for (const QJsonValue& v : lignes) {
      const QJsonObject o = v.toObject();
      solde[o.value(colonneId).toString()] +=
          montants::centimes(o.value(QStringLiteral("debit")).toDouble()) -
          montants::centimes(o.value(QStringLiteral("credit")).toDouble());
    }
    // One unbalanced entry refuses the whole send, the balanced ones with it, and nothing has been
    // written yet. The hash has no set order, so with several at fault the one named may vary.
    for (auto it = solde.cbegin(); it != solde.cend(); ++it)
      if (it.value() != 0) return reponseBCE(false, QStringLiteral("Ecritures desequilibrees : ") + it.key());
  }
  const QJsonArray rejetees = serveur.avecBase([&](ConnexionSqlite& b) {
    return lignes_poussees_essai::recevoirTableEntiere(b, QString::fromLatin1(e.table),
                                                       r.valeur(QStringLiteral("idm")),
                                                       r.valeur(QStringLiteral("idsuc")), lignes);
  });
  // The count is of the rows sent, refused ones included: 5 sent and 2 refused still say 5, with
  // two entries in `rejected`.
  return reponseEnvoiBCE(rejetees, lignes.size(), QStringLiteral("%1 lignes recues").arg(lignes.size()));
}

// The firm's pushed rows of the device table, whatever the branch that wrote them (the products are the
// firm's), as compact JSON texts in the order they came.
QStringList pousseesDeLaFirmeBCE(ConnexionSqlite& b, const QString& table, const QString& idm) {
  // The firm's column is written over whatever idm the row's text carries, and the sync's own
  // fields `_lid` and `_base` are taken out, so that the pull shows the product's columns only.
  QStringList l;
  for (const Row& row : b.rawQuery(
           QStringLiteral("SELECT json_remove(json_set(donnees, '$.idm', idm), '$._lid', '$._base') AS d "
                          "FROM main.auto_sync_lignes WHERE tbl = ? AND idm = ? ORDER BY rowid"),
           {table, idm}))
    l << row.value(QStringLiteral("d")).toString();
  return l;
}

// The firm's members ("membres") or accounts ("soldes") the devices pushed, by the number the server
// gave each.
QHash<QString, Row> pousseesBCE(ConnexionSqlite& b, const QString& tab, const QString& idm) {
  // The key has to equal the `id` of a served row for avecPousseeBCE() to find it: a member
  // carries that number in `tmp`, an account in `iu`. lignesPoussees() is not given the firm,
  // hence the filter here. Of two rows with one key, the later replaces the earlier.
  const bool membres = tab == QLatin1String("membres");
  QHash<QString, Row> h;
  for (const Row& l : lignes_poussees_essai::lignesPoussees(
           b, membres ? QStringLiteral("membres") : QStringLiteral("solde_epargne")))
    if (l.value(QStringLiteral("idm")).toString() == idm)
      h.insert(l.value(membres ? QStringLiteral("tmp") : QStringLiteral("iu")).toString(), l);
  return h;
}

// A row a device changed and pushed is served as pushed: a later fetch would otherwise take the older
// copy back over what the devices received.
QString avecPousseeBCE(const QString& brut, const QHash<QString, Row>& poussees) {
  // A row without a pushed copy goes back as the very text stored; only a matched one is parsed
  // and written anew.
  if (poussees.isEmpty()) return brut;
  QJsonObject o = QJsonDocument::fromJson(brut.toUtf8()).object();
  // Through a variant, an id stored as 42 or as "42" gives the same key, "42".
  const auto it = poussees.constFind(o.value(QStringLiteral("id")).toVariant().toString());
  if (it == poussees.cend()) return brut;
  // The device's own row id, key, mark and number are no columns of the server's row.
  static const QSet<QString> propresAuPoste{QStringLiteral("id"), QStringLiteral("iu"),
                                            QStringLiteral("etat"), QStringLiteral("tmp"),
                                            QStringLiteral("id_suc")};
  // Pushed columns replace or join the served ones, and those the device did not send keep their
  // served value. Served {"id":7,"nom":"A"} with pushed tmp 7 and nom "B" gives
  // {"id":7,"nom":"B"}: the id stays the server's and tmp is left out.
  for (auto c = it->cbegin(); c != it->cend(); ++c)
    if (!propresAuPoste.contains(c.key())) o.insert(c.key(), QJsonValue::fromVariant(c.value()));
  return QString::fromUtf8(QJsonDocument(o).toJson(QJsonDocument::Compact));
}

// The firm's rows as they were stored, raw (numbers sent as text stay text), but where a device pushed
// the same member or account.
ReponseHttp servirBCE(ServeurEssai& serveur, const QString& tab, const RequeteHttp& r) {
  // The branch has to be given but filters nothing: the rows of the whole firm are served. Pulls
  // name it `id_suc`, where the pushes name it `idsuc`.
  const QString idm = r.valeur(QStringLiteral("idm"));
  if (idm.isEmpty() || r.valeur(QStringLiteral("id_suc")).isEmpty())
    return reponseBCE(false, QStringLiteral("Identifiants manquants"));
  // Only rows of banque_coop_servies are listed. A pushed member or account with no served row of
  // the same id changes nothing here.
  const QStringList lignes = serveur.avecBase([&](ConnexionSqlite& b) {
    const QHash<QString, Row> poussees = pousseesBCE(b, tab, idm);
    QStringList l;
    for (const Row& row : b.rawQuery(
             QStringLiteral("SELECT ligne FROM banque_coop_servies WHERE tab = ? AND idm = ? ORDER BY rowid"),
             {tab, idm}))
      l << avecPousseeBCE(row.value(QStringLiteral("ligne")).toString(), poussees);
    return l;
  });
  // The rows are JSON texts already and are joined as they are, so one malformed stored row would
  // break the whole body. With no rows, `data` is an empty array.
  ReponseHttp rep = ReponseHttp::texte(QStringLiteral("{\"status\":\"success\",\"message\":\"\",\"data\":[") +
                                       lignes.join(QLatin1Char(',')) + QStringLiteral("]}"));
  // With its charset, as PHP sends it: the HTTP layer then leaves a pull of thousands of rows
  // uncompressed instead of spending seconds compressing it.
  rep.typeContenu = QByteArrayLiteral("application/json; charset=utf-8");
  return rep;
}

// Unlike servirBCE(), nothing is laid over anything: the firm's kept products are the answer,
// those put in by servirProduit() among them.
ReponseHttp servirProduitsBCE(ServeurEssai& serveur, const QString& tab, const RequeteHttp& r) {
  const QString idm = r.valeur(QStringLiteral("idm"));
  if (idm.isEmpty() || r.valeur(QStringLiteral("id_suc")).isEmpty())
    return reponseBCE(false, QStringLiteral("Identifiants manquants"));
  ReponseHttp rep = ReponseHttp::texte(QStringLiteral("{\"status\":\"success\",\"message\":\"\",\"data\":[") +
                                       banque_coop_essai::produits(serveur, tab, idm).join(QLatin1Char(',')) +
                                       QStringLiteral("]}"));
  // With its charset, as PHP sends it: the HTTP layer then leaves a pull of thousands of rows
  // uncompressed instead of spending seconds compressing it.
  rep.typeContenu = QByteArrayLiteral("application/json; charset=utf-8");
  return rep;
}
}  // namespace

// Creating the table only if it is missing keeps the rows of a base already filled. The handlers
// hold `serveur` by reference, so it has to outlive them.
void enregistrerBanqueCoop(ServeurEssai& serveur) {
  serveur.avecBase([](ConnexionSqlite& base) {
    base.execute(QStringLiteral(
        "CREATE TABLE IF NOT EXISTS banque_coop_servies (tab TEXT NOT NULL, idm TEXT NOT NULL, "
        "ligne TEXT NOT NULL)"));
  });
  for (const EnvoiBanqueCoopEssai& e : kEnvoisBanqueCoopEssai)
    serveur.endpoint(QStringLiteral("/meruva/mob/") + QString::fromLatin1(e.fichier),
                     [&serveur, e](const RequeteHttp& r) { return recevoirBCE(serveur, e, r); });
  serveur.endpoint(
      QStringLiteral("/meruva/mob/recuperer_membresCoopec.php"),
      [&serveur](const RequeteHttp& r) { return servirBCE(serveur, QStringLiteral("membres"), r); });
  serveur.endpoint(
      QStringLiteral("/meruva/mob/recuperer_soldes_epargneCoopec.php"),
      [&serveur](const RequeteHttp& r) { return servirBCE(serveur, QStringLiteral("soldes"), r); });
  serveur.endpoint(QStringLiteral("/meruva/mob/recuperer_produits_epargneCoopec.php"),
                   [&serveur](const RequeteHttp& r) {
                     return servirProduitsBCE(serveur, QStringLiteral("produits_epargne"), r);
                   });
}

namespace banque_coop_essai {
// The text is stored unparsed and under the firm given here, whatever idm it carries. No key is
// unique: the same row served twice appears twice in the pull.
void servir(ServeurEssai& serveur, const QString& tab, const QString& idm, const QString& ligneJson) {
  serveur.avecBase([&](ConnexionSqlite& b) {
    b.rawUpdate(QStringLiteral("INSERT INTO banque_coop_servies (tab, idm, ligne) VALUES (?, ?, ?)"),
                {tab, idm, ligneJson});
  });
}

// The entry's lines as the server holds them. The column is bound into the JSON path, and SQLite
// never finds a number equal to a text, so an id held as a JSON number does not match. The cast
// orders by value, putting id 9 before id 10; rowid settles ties.
QStringList lignes(ServeurEssai& serveur, const QString& table, const QString& idm, const QString& idtrans) {
  const QString colonneId =
      table == QLatin1String("livre_compta") ? QStringLiteral("id_compta") : QStringLiteral("idtrans");
  return serveur.avecBase([&](ConnexionSqlite& b) {
    QStringList l;
    for (const Row& r :
         b.rawQuery(QStringLiteral(
                        "SELECT json_remove(donnees, '$._lid', '$._base') AS d FROM main.auto_sync_lignes "
                        "WHERE tbl = ? AND idm = ? AND json_extract(donnees, '$.' || ?) = ? "
                        "ORDER BY CAST(json_extract(donnees, '$.id') AS INTEGER), rowid"),
                    {table, idm, colonneId, idtrans}))
      l << r.value(QStringLiteral("d")).toString();
    return l;
  });
}

// No value means the request is not a product send and nothing was written, which leaves the
// answer to the caller. The first row decides: it has to carry `nom`.
std::optional<ReponseHttp> syncProduits(ServeurEssai& serveur, const RequeteHttp& r, const QString& tab) {
  const QJsonDocument doc = QJsonDocument::fromJson(r.valeur(tab).toUtf8());
  if (!doc.isArray() || doc.array().isEmpty() ||
      !doc.array().first().toObject().contains(QStringLiteral("nom")))
    return std::nullopt;
  const QString idm = r.valeur(QStringLiteral("idm"));
  const QJsonArray lignes = doc.array();
  // Every row is checked before the first is kept, so one product of another firm refuses the
  // whole send.
  for (const QJsonValue& v : lignes)
    if (v.toObject().value(QStringLiteral("idm")).toString() != idm)
      return reponseBCE(false, QStringLiteral("Produit d'une autre entreprise"));
  const QJsonArray rejetees = serveur.avecBase([&](ConnexionSqlite& b) {
    return lignes_poussees_essai::recevoirTableEntiere(b, tableProduitsBCE(tab), idm,
                                                       r.valeur(QStringLiteral("idsuc")), lignes);
  });
  return reponseEnvoiBCE(rejetees, lignes.size(), QStringLiteral("%1 produits recus").arg(lignes.size()));
}

// No value when the firm has no product, so that the caller can answer in its own way. This test
// comes first: a request without a firm's id is refused by servirProduitsBCE() only if products
// are found for it.
std::optional<ReponseHttp> recupererProduits(ServeurEssai& serveur, const RequeteHttp& r,
                                             const QString& tab) {
  if (produits(serveur, tab, r.valeur(QStringLiteral("idm"))).isEmpty()) return std::nullopt;
  return servirProduitsBCE(serveur, tab, r);
}

// Puts a product in by the same path as a device's push, with no branch, so the same refusals
// apply. As there is one row, the first rejection is the only one, and its reason is thrown rather
// than returned.
void servirProduit(ServeurEssai& serveur, const QString& tab, const QString& idm, const QString& ligneJson) {
  const QJsonObject o = QJsonDocument::fromJson(ligneJson.toUtf8()).object();
  const QJsonArray rejetees = serveur.avecBase([&](ConnexionSqlite& b) {
    return lignes_poussees_essai::recevoirTableEntiere(b, tableProduitsBCE(tab), idm, QString(), {o});
  });
  if (!rejetees.isEmpty())
    throw ErreurMeruva(rejetees.first().toObject().value(QStringLiteral("reason")).toString());
}

QStringList produits(ServeurEssai& serveur, const QString& tab, const QString& idm) {
  return serveur.avecBase(
      [&](ConnexionSqlite& b) { return pousseesDeLaFirmeBCE(b, tableProduitsBCE(tab), idm); });
}
}  // namespace banque_coop_essai
