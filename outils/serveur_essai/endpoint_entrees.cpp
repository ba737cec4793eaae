#include "serveur_essai/endpoint_entrees.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include "serveur_essai/endpoints.h"
#include "serveur_essai/reponse_essai.h"
#include "serveur_essai/serveur_essai.h"

namespace {
const QStringList& colonnesJournalEE() {
  static const QStringList c{"produit",
                             "id_produit",
                             "operation",
                             "qte",
                             "user",
                             "id_user",
                             "date_operation",
                             "destination",
                             "barcode",
                             "pa",
                             "pv",
                             "status",
                             "idm",
                             "id_suc",
                             "num",
                             "iu",
                             "qte_par_gros",
                             "qte_gros",
                             "qte_detail",
                             "type_entree",
                             "numero_facture",
                             "numero_lot",
                             "date_expiration",
                             "fournisseur",
                             "new_qte",
                             "motif",
                             "devise",
                             "delete_user",
                             "delete_time"};
  return c;
}

QJsonArray tableauEE(const Rows& rows) {
  QJsonArray a;
  for (const Row& r : rows) a.append(QJsonObject::fromVariantMap(r));
  return a;
}

double signeEE(const QString& op) {
  return (op == QLatin1String("Entree") || op == QLatin1String("Retour") || op == QLatin1String("Inventaire"))
             ? 1.0
             : -1.0;
}

// Adds delta to the product of that branch; gives its new stock (none when unknown).
std::optional<double> bougerEE(ConnexionSqlite& b, const QString& idm, const QString& suc, const QString& bc,
                               double delta) {
  const Rows p = b.rawQuery(
      QStringLiteral(
          "SELECT id, qte FROM entrees_produits_essai WHERE idm = ? AND id_suc = ? AND barcode = ?"),
      {idm, suc, bc});
  if (p.isEmpty()) return std::nullopt;
  const double q = p.first().value(QStringLiteral("qte")).toDouble() + delta;
  b.rawUpdate(QStringLiteral("UPDATE entrees_produits_essai SET qte = ? WHERE id = ?"),
              {q, p.first().value(QStringLiteral("id"))});
  return q;
}

void insererEE(ConnexionSqlite& b, const QJsonObject& o) {
  QStringList cols;
  QVariantList vals;
  for (const QString& c : colonnesJournalEE())
    if (o.contains(c)) {
      cols << c;
      vals << o.value(c).toVariant();
    }
  b.rawUpdate(QStringLiteral("INSERT INTO entrees_journal_essai (") + cols.join(QLatin1Char(',')) +
                  QStringLiteral(") VALUES (") +
                  QStringList(cols.size(), QStringLiteral("?")).join(QLatin1Char(',')) + QLatin1Char(')'),
              vals);
}

QJsonObject donneesEE(const RequeteHttp& r) {
  return QJsonDocument::fromJson(r.valeur(QStringLiteral("data")).toUtf8()).object();
}

QString filtreRapportEE(const QString& type) {
  if (type == QLatin1String("Entrées Stock")) return QStringLiteral("Entree");
  if (type == QLatin1String("Sorties Stock")) return QStringLiteral("Sortie");
  if (type == QLatin1String("Transferts Stock")) return QStringLiteral("Transfert");
  if (type == QLatin1String("Stock Perdu")) return QStringLiteral("Perdu");
  if (type == QLatin1String("Stock Avarie")) return QStringLiteral("Avarie");
  return {};
}

ReponseHttp entreesEssai(ConnexionSqlite& b, const RequeteHttp& r) {
  const QString action = r.valeur(QStringLiteral("action"));
  if (action == QLatin1String("insert_operation")) {
    const QJsonObject o = donneesEE(r);
    const QString idm = o.value(QStringLiteral("idm")).toString();
    if (idm.isEmpty()) return reponseEssai::refus(QStringLiteral("Compte introuvable"));
    const QString op = o.value(QStringLiteral("operation")).toString();
    const auto q = bougerEE(b, idm, o.value(QStringLiteral("id_suc")).toString(),
                            o.value(QStringLiteral("barcode")).toString(),
                            signeEE(op) * o.value(QStringLiteral("qte")).toDouble());
    if (!q) return reponseEssai::refus(QStringLiteral("Produit introuvable dans cette succursale"));
    insererEE(b, o);
    return reponseEssai::succes({{QStringLiteral("new_qte"), *q}});
  }
  if (action == QLatin1String("insert_transfert")) {
    const QJsonObject o = donneesEE(r);
    const QString idm = o.value(QStringLiteral("idm")).toString();
    if (idm.isEmpty()) return reponseEssai::refus(QStringLiteral("Compte introuvable"));
    const QString bc = o.value(QStringLiteral("barcode")).toString();
    const QString prov = o.value(QStringLiteral("id_suc_prov")).toString();
    const QString dest = o.value(QStringLiteral("id_suc_dest")).toString();
    const double qte = o.value(QStringLiteral("qte")).toDouble();
    const auto q = bougerEE(b, idm, prov, bc, -qte);
    if (!q)
      return reponseEssai::refus(QStringLiteral("Produit introuvable dans la succursale de provenance"));
    if (!bougerEE(b, idm, dest, bc, qte)) {
      const Rows p =
          b.rawQuery(QStringLiteral("SELECT * FROM entrees_produits_essai WHERE idm = ? AND id_suc = ? "
                                    "AND barcode = ?"),
                     {idm, prov, bc});
      const Row src = p.value(0);
      b.rawUpdate(
          QStringLiteral("INSERT INTO entrees_produits_essai (produit, barcode, pa, pv, qte, qte_par_gros, "
                         "devise, idm, id_suc) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)"),
          {src.value("produit"), bc, src.value("pa"), src.value("pv"), qte, src.value("qte_par_gros"),
           src.value("devise"), idm, dest});
    }
    QJsonObject sortie = o;
    sortie.insert(QStringLiteral("operation"), QStringLiteral("Transfert"));
    sortie.insert(QStringLiteral("id_suc"), prov);
    sortie.insert(QStringLiteral("destination"), dest);
    sortie.insert(QStringLiteral("id_produit"), o.value(QStringLiteral("id_produit_prov")));
    insererEE(b, sortie);
    QJsonObject entree = sortie;
    entree.insert(QStringLiteral("operation"), QStringLiteral("Entree"));
    entree.insert(QStringLiteral("id_suc"), dest);
    entree.insert(QStringLiteral("num"), o.value(QStringLiteral("num")).toString() + QLatin1Char('D'));
    entree.insert(QStringLiteral("iu"), o.value(QStringLiteral("iu")).toString() + QLatin1Char('D'));
    insererEE(b, entree);
    return reponseEssai::succes({{QStringLiteral("new_qte_prov"), *q}});
  }
  const QString idm = r.valeur(QStringLiteral("idm"));
  const QString suc = r.valeur(QStringLiteral("id_suc"));
  if (idm.isEmpty()) return reponseEssai::refus(QStringLiteral("Compte introuvable"));
  if (action == QLatin1String("get_product_count")) {
    const Rows n = b.rawQuery(
        QStringLiteral("SELECT COUNT(*) AS n FROM entrees_journal_essai WHERE idm = ? AND id_suc = ? AND "
                       "date_operation = ? AND operation IN ('Entree', 'Retour') AND status = '0'"),
        {idm, suc, r.valeur(QStringLiteral("date"))});
    return reponseEssai::succes({{QStringLiteral("count"), n.value(0).value(QStringLiteral("n")).toInt()}});
  }
  if (action == QLatin1String("get_produits")) {
    const QString q =
        QLatin1Char('%') + r.valeur(QStringLiteral("search")).trimmed().toLower() + QLatin1Char('%');
    return reponseEssai::succes(
        {{QStringLiteral("data"),
          tableauEE(b.rawQuery(
              QStringLiteral("SELECT id, produit, barcode, pa, pv, qte, qte_par_gros, devise FROM "
                             "entrees_produits_essai WHERE idm = ? AND id_suc = ? AND status = '0' "
                             "AND nature <> 'Service' AND (lower(produit) LIKE ? OR barcode LIKE ?) "
                             "ORDER BY produit, id LIMIT ? OFFSET ?"),
              {idm, suc, q, q, r.valeur(QStringLiteral("limit"), QStringLiteral("30")).toInt(),
               r.valeur(QStringLiteral("offset")).toInt()}))}});
  }
  if (action == QLatin1String("get_entrees_jour"))
    return reponseEssai::succes(
        {{QStringLiteral("data"),
          tableauEE(b.rawQuery(
              QStringLiteral("SELECT id_produit, SUM(qte) AS totalQte FROM entrees_journal_essai "
                             "WHERE idm = ? AND id_suc = ? AND date_operation = ? AND operation IN "
                             "('Entree', 'Retour') AND status = '0' GROUP BY id_produit"),
              {idm, suc, r.valeur(QStringLiteral("date"))}))}});
  if (action == QLatin1String("get_fournisseurs"))
    return reponseEssai::succes(
        {{QStringLiteral("data"),
          tableauEE(b.rawQuery(QStringLiteral("SELECT nom FROM entrees_fournisseurs_essai WHERE idm = ? "
                                              "ORDER BY nom"),
                               {idm}))}});
  if (action == QLatin1String("rapport_operations")) {
    const QString op = filtreRapportEE(r.valeur(QStringLiteral("type")));
    return reponseEssai::succes(
        {{QStringLiteral("data"),
          tableauEE(b.rawQuery(
              QStringLiteral(
                  "SELECT j.produit, j.qte, j.pa, j.qte * j.pa AS tot_pa, j.operation, j.qte_gros, j.motif, "
                  "j.user, j.date_operation, p.devise, j.id_suc, j.id_suc AS succursale, j.destination "
                  "AS destination_nom FROM entrees_journal_essai j LEFT JOIN entrees_produits_essai p ON "
                  "p.idm = j.idm AND p.id_suc = j.id_suc AND p.barcode = j.barcode WHERE j.idm = ? AND "
                  "j.status = '0' AND (? = '' OR j.id_suc = ?) AND j.date_operation BETWEEN ? AND ? AND "
                  "(? = '' OR j.operation = ?) ORDER BY j.date_operation DESC LIMIT 5001"),
              {idm, suc, suc, r.valeur(QStringLiteral("start_date")), r.valeur(QStringLiteral("end_date")),
               op, op}))}});
  }
  return reponseEssai::refus(QStringLiteral("Action inconnue"));
}

ReponseHttp historiqueEntreeEssai(ConnexionSqlite& b, const RequeteHttp& r) {
  const QString action = r.valeur(QStringLiteral("action"));
  if (action == QLatin1String("get_list")) {
    const QString idm = r.valeur(QStringLiteral("idm"));
    if (idm.isEmpty()) return reponseEssai::refus(QStringLiteral("Compte introuvable"));
    const QString suc = r.valeur(QStringLiteral("id_suc"));
    return reponseEssai::succes(
        {{QStringLiteral("data"),
          tableauEE(
              b.rawQuery(QStringLiteral("SELECT j.*, j.id_suc AS succursale FROM entrees_journal_essai j "
                                        "WHERE j.idm = ? AND j.status = '0' AND j.operation <> 'Report "
                                        "initial' AND (? = '' OR j.id_suc = ?) AND j.date_operation BETWEEN "
                                        "? AND ? ORDER BY j.date_operation DESC, j.id DESC"),
                         {idm, suc, suc, r.valeur(QStringLiteral("startDate")),
                          r.valeur(QStringLiteral("endDate"))}))}});
  }
  if (action == QLatin1String("get_details")) {
    const Rows l = b.rawQuery(QStringLiteral("SELECT * FROM entrees_journal_essai WHERE id = ?"),
                              {r.valeur(QStringLiteral("id"))});
    if (l.isEmpty()) return reponseEssai::refus(QStringLiteral("Introuvable"));
    return reponseEssai::succes({{QStringLiteral("data"), QJsonObject::fromVariantMap(l.first())}});
  }
  if (action == QLatin1String("delete")) {
    const QString idm = r.valeur(QStringLiteral("idm"));
    const Rows l =
        b.rawQuery(QStringLiteral("SELECT * FROM entrees_journal_essai WHERE id = ? AND idm = ? AND "
                                  "status = '0'"),
                   {r.valeur(QStringLiteral("id")), idm});
    if (l.isEmpty()) return reponseEssai::refus(QStringLiteral("Mouvement introuvable"));
    QList<Row> touches{l.first()};
    const QString num = l.first().value(QStringLiteral("num")).toString();
    const QString op = l.first().value(QStringLiteral("operation")).toString();
    QString partenaire;
    if (op == QLatin1String("Transfert") && !num.isEmpty()) partenaire = num + QLatin1Char('D');
    if (op == QLatin1String("Entree") && num.endsWith(QLatin1Char('D'))) partenaire = num.chopped(1);
    if (!partenaire.isEmpty())
      touches +=
          b.rawQuery(QStringLiteral("SELECT * FROM entrees_journal_essai WHERE idm = ? AND num = ? AND "
                                    "barcode = ? AND status = '0' LIMIT 1"),
                     {idm, partenaire, l.first().value(QStringLiteral("barcode"))});
    for (const Row& t : touches) {
      bougerEE(b, idm, t.value(QStringLiteral("id_suc")).toString(),
               t.value(QStringLiteral("barcode")).toString(),
               -signeEE(t.value(QStringLiteral("operation")).toString()) *
                   t.value(QStringLiteral("qte")).toDouble());
      b.rawUpdate(
          QStringLiteral("UPDATE entrees_journal_essai SET status = '1', delete_user = ?, delete_time = ? "
                         "WHERE id = ?"),
          {r.valeur(QStringLiteral("nomuser")), r.valeur(QStringLiteral("delete_time")),
           t.value(QStringLiteral("id"))});
    }
    return reponseEssai::succes();
  }
  return reponseEssai::refus(QStringLiteral("Action inconnue"));
}
}  // namespace

void enregistrerEntrees(ServeurEssai& serveur) {
  serveur.avecBase([](ConnexionSqlite& b) {
    b.execute(
        QStringLiteral("CREATE TABLE IF NOT EXISTS entrees_produits_essai (id INTEGER PRIMARY KEY "
                       "AUTOINCREMENT, produit TEXT, barcode TEXT, pa REAL, pv REAL, qte REAL DEFAULT 0, "
                       "qte_par_gros REAL, devise TEXT, nature TEXT DEFAULT 'Produit', status TEXT DEFAULT "
                       "'0', idm TEXT, id_suc TEXT)"));
    QStringList cols;
    for (const QString& c : colonnesJournalEE()) cols << c;  // no type: values kept as sent, codes stay text
    b.execute(QStringLiteral("CREATE TABLE IF NOT EXISTS entrees_journal_essai (id INTEGER PRIMARY KEY "
                             "AUTOINCREMENT, ") +
              cols.join(QStringLiteral(", ")) + QLatin1Char(')'));
    b.execute(QStringLiteral("CREATE TABLE IF NOT EXISTS entrees_fournisseurs_essai (idm TEXT, nom TEXT)"));
  });
  serveur.endpoint(QStringLiteral("/meruva/mob/api_entrees.php"), [&serveur](const RequeteHttp& r) {
    return serveur.avecBase([&](ConnexionSqlite& b) { return entreesEssai(b, r); });
  });
  serveur.endpoint(QStringLiteral("/meruva/mob/api_historique_entree.php"), [&serveur](const RequeteHttp& r) {
    return serveur.avecBase([&](ConnexionSqlite& b) { return historiqueEntreeEssai(b, r); });
  });
}

namespace entrees_essai {
qint64 ajouterProduit(ServeurEssai& serveur, const Row& produit) {
  return serveur.avecBase([&](ConnexionSqlite& b) {
    QStringList cols;
    QVariantList vals;
    for (auto it = produit.cbegin(); it != produit.cend(); ++it) {
      cols << it.key();
      vals << it.value();
    }
    b.rawUpdate(QStringLiteral("INSERT INTO entrees_produits_essai (") + cols.join(QLatin1Char(',')) +
                    QStringLiteral(") VALUES (") +
                    QStringList(cols.size(), QStringLiteral("?")).join(QLatin1Char(',')) + QLatin1Char(')'),
                vals);
    return b.rawQuery(QStringLiteral("SELECT MAX(id) AS id FROM entrees_produits_essai"))
        .value(0)
        .value(QStringLiteral("id"))
        .toLongLong();
  });
}

void ajouterFournisseur(ServeurEssai& serveur, const QString& idm, const QString& nom) {
  serveur.avecBase([&](ConnexionSqlite& b) {
    b.rawUpdate(QStringLiteral("INSERT INTO entrees_fournisseurs_essai (idm, nom) VALUES (?, ?)"),
                {idm, nom});
  });
}

Rows journal(ServeurEssai& serveur) {
  return serveur.avecBase([](ConnexionSqlite& b) {
    return b.rawQuery(QStringLiteral("SELECT * FROM entrees_journal_essai ORDER BY id"));
  });
}

Row produit(ServeurEssai& serveur, const QString& idm, const QString& idSuc, const QString& barcode) {
  return serveur.avecBase([&](ConnexionSqlite& b) {
    return b
        .rawQuery(QStringLiteral(
                      "SELECT * FROM entrees_produits_essai WHERE idm = ? AND id_suc = ? AND barcode = ?"),
                  {idm, idSuc, barcode})
        .value(0);
  });
}
}  // namespace entrees_essai
