/*
 * Runs the queries behind product selection and the open sales of a table, and posts actions to
 * the sales API. `page` and `rechercher` extend one shared SELECT, and their rows, like those of
 * `produitParCode`, pass through `normaliser` so numeric columns arrive as numbers. The sales
 * queries read ventes rows with status 3 for one tableid and return figures per product, totals
 * per currency, counts or the raw rows. Callers supply the Executor for these queries.
 */
#include "secteurs/restaurant/table_rired.h"

#include <QDateTime>
#include <QJsonArray>
#include <QSet>

#include "core/database_service.h"
#include "core/en_texte.h"
#include "core/erreur.h"
#include "core/executor.h"
#include "core/formats_date.h"
#include "core/horloge.h"
#include "core/lecteur_nombre.h"
#include "core/preference.h"
#include "core/recherche_trigrammes.h"
#include "secteurs/restaurant/api_ventes_rired_mobile.h"
#include "secteurs/restaurant/chiffres_restaurant.h"
#include "vente/ecriture_vente.h"

namespace tableRired {

// Five strings told apart only by position: idm, sector, idsuc, the order deletion setting, then
// today's date in the stored format. Swapping two would still compile.
std::tuple<QString, QString, QString, QString, QString> preferencesEcran() {
  return {preference::texte(QStringLiteral("idm"), QStringLiteral("Entreprise")),
          preference::texte(QStringLiteral("secteur"), QStringLiteral("secteur")),
          preference::texte(QStringLiteral("idsuc")),
          preference::texte(QStringLiteral("conditionner_suppression_commande")),
          horloge::maintenant().date().toString(formatsDate::kJourStocke)};
}
namespace {

ErreurMeruva echec(const QString& pourquoi) { return ErreurMeruva(QStringLiteral("Exception: ") + pourquoi); }

// Builds the placeholders of an IN list: 3 gives "?,?,?". Zero gives an empty string, so callers
// return early on an empty list.
QString marques(qsizetype n) {
  QStringList m;
  m.reserve(n);
  for (qsizetype i = 0; i < n; ++i) m << QStringLiteral("?");
  return m.join(QLatin1Char(','));
}

// Ends inside the WHERE clause, so callers can append conditions or an order; idm and id_suc must
// be bound first. COALESCE keeps products whose nature is NULL, because NULL != 'Consommable' is
// not true in SQL.
const QString& colonnesProduit() {
  static const QString c = QStringLiteral(
      "SELECT * FROM produits WHERE status = '0' AND COALESCE(nature, '') != 'Consommable' AND idm = ? AND "
      "id_suc = ?");
  return c;
}

}  // namespace
}  // namespace tableRired

namespace tableRired {

Rows normaliser(const Rows& lignes) {
  static const char* const kReels[] = {"pv",      "pa",           "qte",       "tva",    "prix_gros",
                                       "pv_gros", "qte_par_gros", "qte_vente", "remise", "prix"};
  Rows r;
  r.reserve(lignes.size());
  for (Row l : lignes) {
    for (const char* c : kReels) {
      const QString cle = QLatin1String(c);
      const auto it = l.find(cle);
      // Absent and null columns are left alone; a value that cannot be read as a number becomes 0.
      if (it != l.end() && it->isValid() && !it->isNull()) *it = lecteurNombre::valeur(*it).value_or(0);
    }
    if (const auto it = l.find(QStringLiteral("id")); it != l.end())
      *it = lecteurNombre::entier(*it).value_or(0);
    r << l;
  }
  return r;
}

// Returns the response object or throws. The parameters are taken by value so they live in the
// coroutine while it waits for the network.
QCoro::Task<QJsonObject> appeler(QString action, Champs champs) {
  ChampsFormulaire formulaire;
  formulaire.reserve(champs.size());
  for (const auto& [nom, valeur] : champs) formulaire.append({nom, enTexte::formulaire(valeur)});
  const apiVentesRiredMobile::Reponse r =
      co_await apiVentesRiredMobile::poster(action, formulaire, kDelaiApiMs);
  // The checks go from transport to content: no HTTP status, a status other than 200, no JSON
  // object, then a reported failure. The last one dereferences the object, so it must follow the
  // test for it.
  if (r.statutHttp == 0) throw echec(r.erreur);
  if (r.statutHttp != 200) throw echec(QStringLiteral("HTTP ") + QString::number(r.statutHttp));
  if (!r.objet) throw echec(r.erreur);
  if (!r.succes()) {
    // Going through QVariant also turns a numeric message into text, where QJsonValue::toString
    // would give an empty string.
    const QString m = r.objet->value(QStringLiteral("message")).toVariant().toString();
    throw echec(m.isEmpty() ? QStringLiteral("Erreur API") : m);
  }
  co_return *r.objet;
}

// A missing key or a value that is not an array gives no rows, and elements that are not objects
// are skipped.
Rows lignes(const QJsonObject& reponse, const QString& cle) {
  Rows r;
  for (const QJsonValue& v : reponse.value(cle).toArray())
    if (v.isObject()) r << v.toObject().toVariantMap();
  return r;
}

// Pages count from 0, so page 2 skips two full pages. The cast makes the offset a 64-bit product.
Rows page(Executor& db, const QString& idm, const QString& idSuc, int numero) {
  return normaliser(db.rawQuery(
      colonnesProduit() + QStringLiteral(" ORDER BY qte DESC, produit COLLATE NOCASE LIMIT ? OFFSET ?"),
      {idm, idSuc, kTaillePage, qint64(numero) * kTaillePage}));
}

Rows rechercher(Executor& db, const QString& idm, const QString& idSuc, const QString& texte) {
  const rechercheTrigrammes::RechercheProduits r = rechercheTrigrammes::rechercheProduits(db, texte);
  return normaliser(
      db.rawQuery(colonnesProduit() + r.condition + QStringLiteral(" ORDER BY ") + r.rang +
                      QStringLiteral(", produit COLLATE NOCASE LIMIT ?"),
                  QVariantList{idm, idSuc} + r.arguments + r.argumentsRang + QVariantList{kMaxRecherche}));
}

// Filters on neither status nor nature, so it can return a product that `page` leaves out.
std::optional<Row> produitParCode(Executor& db, const QString& code, const QString& idm,
                                  const QString& idSuc) {
  const Rows r = db.rawQuery(
      QStringLiteral("SELECT * FROM produits WHERE barcode = ? AND idm = ? AND id_suc = ? LIMIT 1"),
      {code, idm, idSuc});
  if (r.isEmpty()) return std::nullopt;
  return normaliser(r).first();
}

// Returns rows as stored, without `normaliser`, and includes status instead of filtering on it.
// Barcodes with no match are simply absent.
Rows lignesDelta(Executor& db, const QString& idm, const QString& idSuc, const QStringList& barcodes) {
  if (barcodes.isEmpty()) return {};
  QVariantList args{idm, idSuc};
  for (const QString& b : barcodes) args << b;
  return db.rawQuery(
      QStringLiteral("SELECT barcode, qte, pv, pa, produit, status FROM produits WHERE idm = ? "
                     "AND id_suc = ? AND barcode IN (") +
          marques(barcodes.size()) + QLatin1Char(')'),
      args);
}

QHash<qint64, StatsTable> stats(Executor& db, const QString& table, const QList<qint64>& ids) {
  QHash<qint64, StatsTable> r;
  QList<qint64> distincts;
  QSet<qint64> vus;
  // Drops repeated ids and those that are not positive: 5, 5, 0, 7 leaves 5 and 7, hence two
  // placeholders.
  for (const qint64 id : ids)
    if (id > 0 && !vus.contains(id)) {
      vus.insert(id);
      distincts << id;
    }
  if (distincts.isEmpty()) return r;
  // The table comes first because its placeholder precedes the IN list.
  QVariantList args{table};
  for (const qint64 id : distincts) args << id;
  const Rows groupes = db.rawQuery(
      QStringLiteral("SELECT id_produit, SUM(qte) AS totalCount, SUM(remise) AS Remise, SUM(tot_pv + tva) AS "
                     "totalMontant FROM ventes WHERE status = 3 AND tableid = ? AND id_produit IN (") +
          marques(distincts.size()) + QStringLiteral(") GROUP BY id_produit"),
      args);
  // Products without open lines get no entry. The amount here is before discount, which is kept in
  // its own field.
  for (const Row& g : groupes) {
    const qint64 id = lecteurNombre::entier(g.value(QStringLiteral("id_produit"))).value_or(0);
    if (id == 0) continue;
    r.insert(id, StatsTable{lecteurNombre::champ(g, QStringLiteral("totalCount")),
                            lecteurNombre::champ(g, QStringLiteral("Remise")),
                            lecteurNombre::champ(g, QStringLiteral("totalMontant"))});
  }
  return r;
}

// Gives one net total per currency, so different currencies are not added together. Lines of 116
// and 58 with tax, with 4 of discount in all, give 170.
QMap<QString, double> totaux(Executor& db, const QString& idm, const QString& idSuc, const QString& table) {
  QMap<QString, double> r;
  const Rows groupes = db.rawQuery(
      QStringLiteral(
          "SELECT devise, SUM(tot_pv + tva) - SUM(remise) AS total FROM ventes WHERE status = 3 AND "
          "idm = ? AND id_suc = ? AND tableid = ? GROUP BY devise"),
      {idm, idSuc, table});
  for (const Row& g : groupes)
    r.insert(g.value(QStringLiteral("devise")).toString(), lecteurNombre::champ(g, QStringLiteral("total")));
  return r;
}

// Counts only the lines whose facture holds this user's id, with a quantity above zero.
int compte(Executor& db, const QString& userId, const QString& idm, const QString& idSuc,
           const QString& table) {
  const Rows r = db.rawQuery(
      QStringLiteral(
          "SELECT COUNT(*) AS n FROM ventes WHERE qte > 0 AND status = '3' AND facture = ? AND idm = ? "
          "AND id_suc = ? AND tableid = ?"),
      {userId, idm, idSuc, table});
  return r.isEmpty() ? 0 : r.first().value(QStringLiteral("n")).toInt();
}

// Same count as `compte` without the facture condition, so it covers the table's lines for all
// users.
int lignesOuvertes(Executor& db, const QString& idm, const QString& idSuc, const QString& table) {
  const Rows r =
      db.rawQuery(QStringLiteral("SELECT COUNT(*) AS n FROM ventes WHERE qte > 0 AND status = '3' AND "
                                 "idm = ? AND id_suc = ? AND tableid = ?"),
                  {idm, idSuc, table});
  return r.isEmpty() ? 0 : r.first().value(QStringLiteral("n")).toInt();
}

// Removes the lines at zero or below, which both counts above ignore. Only the table is matched,
// not the branch.
void purger(Executor& db, const QString& table) {
  ecritureVente::retirerLignesPanier(db, QStringLiteral("qte <= 0 AND status = 3 AND tableid = ?"), {table});
}

// Has no quantity condition, so lines at zero or below appear here until `purger` removes them.
Rows lignesTable(Executor& db, const QString& idm, const QString& idSuc, const QString& table) {
  return db.rawQuery(
      QStringLiteral("SELECT * FROM ventes WHERE status = '3' AND idm = ? AND id_suc = ? AND tableid = ?"),
      {idm, idSuc, table});
}

}  // namespace tableRired
