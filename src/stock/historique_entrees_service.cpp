#include "stock/historique_entrees_service.h"

#include <QDebug>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>

#include "core/api_http.h"
#include "core/database_service.h"
#include "core/envoi_manuel.h"
#include "core/erreur.h"
#include "core/executor.h"
#include "core/horloge.h"
#include "core/lecteur_nombre.h"
#include "core/preferences_store.h"
#include "stock/mouvement_stock.h"

namespace historiqueEntrees {

std::pair<QDate, QDate> periodeRapide(const QString& cle, const QDate& aujourdhui) {
  if (cle == QLatin1String("today")) return {aujourdhui, aujourdhui};
  if (cle == QLatin1String("week")) return {aujourdhui.addDays(1 - aujourdhui.dayOfWeek()), aujourdhui};
  if (cle == QLatin1String("year")) return {QDate(aujourdhui.year(), 1, 1), aujourdhui};
  return {QDate(aujourdhui.year(), aujourdhui.month(), 1), aujourdhui};
}

double nombre(const QVariant& v) { return lecteurNombre::valeur(v).value_or(0); }

QString rowDevise(const Row& l) {
  const QString d = l.value(QStringLiteral("devise")).toString().trimmed();
  if (!d.isEmpty()) return d;
  return l.value(QStringLiteral("pdevise")).toString().trimmed();
}

QStringList devisesDe(const Rows& lignes) {
  QSet<QString> vues;
  for (const Row& l : lignes) {
    const QString d = rowDevise(l);
    if (!d.isEmpty()) vues.insert(d);
  }
  QStringList devises(vues.cbegin(), vues.cend());
  devises.sort();
  return devises;
}

bool passe(const Row& l, const QString& recherche, const QString& devise) {
  if (!devise.isEmpty() && rowDevise(l) != devise) return false;
  if (recherche.isEmpty()) return true;
  for (const char* cle : {"produit", "date_operation", "barcode", "fournisseur", "numero_facture"})
    if (l.value(QLatin1String(cle)).toString().toLower().contains(recherche)) return true;
  return false;
}

Rows lireLocal(Executor& db, const QString& idm, const QString& idSuc, const QString& debut,
               const QString& fin) {
  // The text range narrows the read on the journal's (idm, id_suc, date_operation) index; date()
  // keeps the rows whose date reads inside the period.
  const QDate jourApres = QDate::fromString(fin, Qt::ISODate).addDays(1);
  QString sql = QStringLiteral(
      "SELECT e.* FROM entre_sorties e WHERE e.idm = ? AND CAST(e.status AS TEXT) = '0' AND e.operation <> "
      "'Report initial' AND e.date_operation >= ? AND e.date_operation < ? AND date(e.date_operation) "
      "BETWEEN ? "
      "AND ?");
  QVariantList args{idm, debut, jourApres.isValid() ? jourApres.toString(Qt::ISODate) : fin, debut, fin};
  if (!idSuc.isEmpty()) {
    sql += QStringLiteral(" AND e.id_suc = ?");
    args << idSuc;
  }
  sql += QStringLiteral(" ORDER BY e.date_operation DESC, e.id DESC");
  Rows lignes = db.rawQuery(sql, args);
  if (lignes.isEmpty()) return lignes;
  // A month holds tens of thousands of rows: the products' currencies and the branch names are
  // read once rather than looked up row by row.
  QHash<QString, QString> devises, succursales;
  for (const Row& p :
       db.rawQuery(QStringLiteral(
                       "SELECT barcode, MAX(devise) AS devise FROM produits WHERE idm = ? GROUP BY barcode"),
                   {idm}))
    devises.insert(p.value(QStringLiteral("barcode")).toString(),
                   p.value(QStringLiteral("devise")).toString());
  for (const Row& s :
       db.rawQuery(QStringLiteral("SELECT id_suc, nom_succursal FROM succursal WHERE idm = ?"), {idm}))
    if (!succursales.contains(s.value(QStringLiteral("id_suc")).toString()))
      succursales.insert(s.value(QStringLiteral("id_suc")).toString(),
                         s.value(QStringLiteral("nom_succursal")).toString());
  for (Row& l : lignes) {
    const auto d = devises.constFind(l.value(QStringLiteral("barcode")).toString());
    l.insert(QStringLiteral("pdevise"), d == devises.cend() ? QVariant() : QVariant(*d));
    const auto s = succursales.constFind(l.value(QStringLiteral("id_suc")).toString());
    l.insert(QStringLiteral("succursale"), s == succursales.cend() ? QVariant() : QVariant(*s));
  }
  return lignes;
}

QCoro::Task<std::optional<QVariantMap>> apiCall(QString action, ChampsFormulaire champs) {
  champs.prepend({QStringLiteral("action"), action});
  const ReponseServeur r = co_await ApiHttp::post(QStringLiteral("/meruva/mob/api_historique_entree.php"),
                                                  champs, horloge::delaiMs(kDelaiApiMs));
  if (r.statutHttp == 0) {
    qInfo().noquote() << QStringLiteral("API call exception: ") + r.texteEchec();
    co_return std::nullopt;
  }
  if (r.statutHttp != 200) co_return std::nullopt;
  QJsonParseError erreur;
  const QJsonDocument doc = QJsonDocument::fromJson(r.corps, &erreur);
  if (erreur.error != QJsonParseError::NoError || !doc.isObject()) {
    qInfo().noquote() << QStringLiteral("API call exception: ") + (erreur.error != QJsonParseError::NoError
                                                                       ? erreur.errorString()
                                                                       : QStringLiteral("réponse non JSON"));
    co_return std::nullopt;
  }
  const QVariantMap m = mouvementStock::convertToMapStringDynamic(QJsonValue(doc.object())).toMap();
  if (m.value(QStringLiteral("status")).toString() != QLatin1String("success")) {
    qInfo().noquote() << QStringLiteral("API erreur: ") + m.value(QStringLiteral("message")).toString();
    co_return std::nullopt;
  }
  co_return m;
}

namespace {
// Decimal text; a whole number keeps ".0" as the server expects.
QString decimal(double x) {
  QString t = QString::number(x, 'g', 15);
  if (!t.contains(QLatin1Char('.')) && !t.contains(QLatin1Char('e'))) t += QStringLiteral(".0");
  return t;
}
}  // namespace

QCoro::Task<> supprimerEnLigne(Row l, QString idm, QString utilisateur, QString moment) {
  const ChampsFormulaire champs{
      {QStringLiteral("id"), l.value(QStringLiteral("id")).toString()},
      {QStringLiteral("idm"), idm},
      {QStringLiteral("id_produit"), l.value(QStringLiteral("id_produit")).toString()},
      {QStringLiteral("operation"), l.value(QStringLiteral("operation")).toString()},
      {QStringLiteral("quantite"), historiqueEntrees::decimal(nombre(l.value(QStringLiteral("qte"))))},
      {QStringLiteral("pa"), historiqueEntrees::decimal(nombre(l.value(QStringLiteral("pa"))))},
      {QStringLiteral("pv"), historiqueEntrees::decimal(nombre(l.value(QStringLiteral("pv"))))},
      {QStringLiteral("nomuser"), utilisateur},
      {QStringLiteral("delete_time"), moment}};
  const auto a = co_await apiCall(QStringLiteral("delete"), champs);
  if (!a) throw ErreurMeruva(QStringLiteral("Erreur API suppression"));
}

QCoro::Task<bool> envoiProduits(QString barcode) {
  auto& p = PreferencesStore::instance();
  const QString idm = p.texte(QStringLiteral("idm"));
  const QString idsuc = p.texte(QStringLiteral("idsuc"));
  Executor* db = co_await DatabaseService::instance().database();
  const LignesBrutes lignes = db->rawQueryListes(
      QStringLiteral("SELECT * FROM produits WHERE idm = ? AND id_suc = ? AND barcode = ?"),
      {idm, idsuc, barcode});
  if (lignes.lignes.isEmpty()) {
    qInfo().noquote() << QStringLiteral("Aucune donnée");
    co_return false;
  }
  const ChampsFormulaire champs{
      {QStringLiteral("produits"),
       QString::fromUtf8(envoiManuel::tableauJson(lignes.colonnes, lignes.lignes, 0, lignes.lignes.size()))},
      {QStringLiteral("idm"), idm},
      {QStringLiteral("idsuc"), idsuc},
      {QStringLiteral("vendre_sans_stock"), p.texte(QStringLiteral("vendre_sans_stock"))}};
  const ReponseServeur r = co_await ApiHttp::post(QStringLiteral("/meruva/mob/sync_produits.php"), champs,
                                                  horloge::delaiMs(kDelaiEnvoiMs));
  if (r.statutHttp != 200) {
    qInfo().noquote() << QStringLiteral("Erreur envoiProduits : ") +
                             (r.statutHttp == 0 ? r.texteEchec() : QString::number(r.statutHttp));
    co_return false;
  }
  const QJsonDocument doc = QJsonDocument::fromJson(r.corps);
  if (doc.isObject() && doc.object().value(QStringLiteral("status")).toString() == QLatin1String("success")) {
    qInfo().noquote() << QStringLiteral("Produit synchronisé");
    co_return true;
  }
  qInfo().noquote() << QStringLiteral("Erreur envoiProduits : ") + QString::fromUtf8(r.corps.left(200));
  co_return false;
}

}  // namespace historiqueEntrees
