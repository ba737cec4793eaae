#include "produits/cout_revient_service.h"

#include <QDate>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <cmath>

#include "core/database_service.h"
#include "core/executor.h"
#include "core/formats_date.h"
#include "core/horloge.h"
#include "core/iu_util.h"
#include "core/lecteur_nombre.h"
#include "core/preference.h"
#include "core/preferences_store.h"
#include "core/serveur_client.h"
#include "stock/stock_service.h"

namespace {

const QString kTableCharges = QStringLiteral("charges_produit");
const QString kCheminCharges = QStringLiteral("/meruva/mob/api_produits.php");
}  // namespace

namespace coutRevientService {
namespace {
ChampsFormulaire champs(const QString& action, const QString& idm, const QString& suc, const QString& bc) {
  return {{QStringLiteral("action"), action},
          {QStringLiteral("idm"), idm},
          {QStringLiteral("id_suc"), suc},
          {QStringLiteral("barcode"), bc}};
}

}  // namespace
}  // namespace coutRevientService

double ChargeRevient::_d(const QVariant& v) { return lecteurNombre::valeur(v).value_or(0); }

ChargeRevient ChargeRevient::depuis(const QVariantMap& m) {
  const auto texte = [&](const char* cle) {
    const QVariant v = m.value(QString::fromLatin1(cle));
    return v.isNull() ? QString() : v.toString();
  };
  return {texte("iu"), texte("libelle"), _d(m.value(QStringLiteral("montant")))};
}

bool CoutRevientService::enLigne() {
  return PreferencesStore::instance().texte(QStringLiteral("internet_only"), QStringLiteral("non")) ==
         QLatin1String("oui");
}

double CoutRevientService::total(const QList<ChargeRevient>& lignes) {
  double s = 0;
  for (const ChargeRevient& l : lignes) s += l.montant;
  return std::round(s * 10000) / 10000;
}

QCoro::Task<QList<ChargeRevient>> CoutRevientService::lire(QVariant barcode) {
  QList<ChargeRevient> lignes;
  const QString bc = StockService::bcStr(barcode);
  const QString idm = preference::texte("idm");
  const QString suc = preference::texte("idsuc");
  if (bc.isEmpty() || idm.isEmpty()) co_return lignes;
  try {
    if (enLigne()) {
      ReponseServeur rep = co_await ServeurClient::instance().postFormulaire(
          kCheminCharges, coutRevientService::champs(QStringLiteral("charges_lister"), idm, suc, bc),
          horloge::delaiMs(kDelaiLectureMs));
      if (rep.statutHttp != 200 || !rep.lireJson() || !serveur::status(rep.json)) co_return lignes;
      for (const QJsonValue& v : rep.json.value(QStringLiteral("data")).toArray())
        lignes.append(ChargeRevient::depuis(v.toObject().toVariantMap()));
    } else {
      Requete r;
      r.where = QStringLiteral("idm = ? AND id_suc = ? AND barcode = ? AND status = '0'");
      r.whereArgs = QVariantList{idm, suc, bc};
      r.orderBy = QStringLiteral("id ASC");
      for (const Row& l : DatabaseService::instance().query(kTableCharges, r))
        lignes.append(ChargeRevient::depuis(l));
    }
  } catch (const std::exception& e) {
    qWarning().noquote() << QStringLiteral("❌ Erreur lecture charges: ") + QString::fromUtf8(e.what());
    lignes.clear();
  }
  co_return lignes;
}

Rows CoutRevientService::enregistrements(const QString& barcode, const QList<ChargeRevient>& lignes) {
  Rows r;
  const QString prefixe = preference::texte("id");
  const QString jour = horloge::maintenant().date().toString(formatsDate::kJourStocke);
  for (const ChargeRevient& l : lignes) {
    if (l.libelle.trimmed().isEmpty() && l.montant == 0) continue;
    r.append({{QStringLiteral("iu"), l.iu.isEmpty() ? newIu(prefixe) : l.iu},
              {QStringLiteral("barcode"), barcode},
              {QStringLiteral("libelle"), l.libelle.trimmed()},
              {QStringLiteral("montant"), l.montant},
              {QStringLiteral("devise"), preference::texte("devise")},
              {QStringLiteral("date_operation"), jour},
              {QStringLiteral("user"), preference::texte("nom")},
              {QStringLiteral("idm"), preference::texte("idm")},
              {QStringLiteral("id_suc"), preference::texte("idsuc")},
              {QStringLiteral("status"), QStringLiteral("0")}});
  }
  return r;
}

void CoutRevientService::enregistrerDans(Executor& t, const QVariant& barcode,
                                         const QList<ChargeRevient>& lignes) {
  const QString bc = StockService::bcStr(barcode);
  const QString idm = preference::texte("idm");
  const QString suc = preference::texte("idsuc");
  if (bc.isEmpty() || idm.isEmpty()) return;
  const Rows recs = enregistrements(bc, lignes);
  QStringList gardes;
  for (const Row& r : recs) gardes << r.value(QStringLiteral("iu")).toString();
  const Rows vivantes = t.rawQuery(
      QStringLiteral(
          "SELECT iu FROM charges_produit WHERE idm = ? AND id_suc = ? AND barcode = ? AND status = '0' "
          "AND iu <> ''"),
      {idm, suc, bc});
  for (const Row& v : vivantes) {
    const QString iu = v.value(QStringLiteral("iu")).toString();
    if (!gardes.contains(iu))
      t.rawUpdate(
          QStringLiteral("UPDATE charges_produit SET status = '1', etat = 'no' WHERE idm = ? AND iu = ?"),
          {idm, iu});
  }
  for (Row r : recs) {
    r.insert(QStringLiteral("etat"), QStringLiteral("no"));
    const Rows existe =
        t.rawQuery(QStringLiteral("SELECT id FROM charges_produit WHERE idm = ? AND iu = ? LIMIT 1"),
                   {idm, r.value(QStringLiteral("iu"))});
    if (existe.isEmpty()) {
      t.insert(kTableCharges, r, Conflit::Replace);
    } else {
      t.rawUpdate(QStringLiteral(
                      "UPDATE charges_produit SET iu = ?, barcode = ?, libelle = ?, montant = ?, devise = ?, "
                      "date_operation = ?, user = ?, idm = ?, id_suc = ?, status = ?, etat = ? WHERE id = ?"),
                  {r.value(QStringLiteral("iu")), r.value(QStringLiteral("barcode")),
                   r.value(QStringLiteral("libelle")), r.value(QStringLiteral("montant")),
                   r.value(QStringLiteral("devise")), r.value(QStringLiteral("date_operation")),
                   r.value(QStringLiteral("user")), r.value(QStringLiteral("idm")),
                   r.value(QStringLiteral("id_suc")), r.value(QStringLiteral("status")),
                   r.value(QStringLiteral("etat")), existe.first().value(QStringLiteral("id"))});
    }
  }
}

QCoro::Task<> CoutRevientService::enregistrer(QVariant barcode, QList<ChargeRevient> lignes) {
  const QString bc = StockService::bcStr(barcode);
  const QString idm = preference::texte("idm");
  const QString suc = preference::texte("idsuc");
  if (bc.isEmpty() || idm.isEmpty()) co_return;
  if (enLigne()) {
    QJsonArray donnees;
    for (const Row& r : enregistrements(bc, lignes)) donnees.append(QJsonObject::fromVariantMap(r));
    ChampsFormulaire champs = coutRevientService::champs(QStringLiteral("charges_enregistrer"), idm, suc, bc);
    champs.append(qMakePair(QStringLiteral("data"),
                            QString::fromUtf8(QJsonDocument(donnees).toJson(QJsonDocument::Compact))));
    // The answer is not read: the lines are sent again with the next save.
    co_await ServeurClient::instance().postFormulaire(kCheminCharges, champs,
                                                      horloge::delaiMs(kDelaiEnregistrementMs));
    co_return;
  }
  DatabaseService::instance().transaction([&](Executor& t) { enregistrerDans(t, bc, lignes); });
}
