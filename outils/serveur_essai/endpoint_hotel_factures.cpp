// api_hotel_mobile.php, the invoices' writes: issue (a number the firm already has is refused), an
// instalment with the invoice's figures as the client computed them, and cancellation; over the hotel
// store (table "hotel_<x>", rows keyed by firm and `iu`).
#include <QDateTime>
#include <QJsonDocument>
#include <QJsonObject>
#include <optional>

#include "core/connexion_sqlite.h"
#include "core/horloge.h"
#include "core/serveur_http.h"
#include "core/types.h"
#include "serveur_essai/reponse_essai.h"

namespace {
const QString kFacturesEF = QStringLiteral("hotel_factures");
const QString kPaiementsEF = QStringLiteral("hotel_paiements");

ReponseHttp succesEF() {
  return ReponseHttp::json(QJsonObject{{QStringLiteral("status"), QStringLiteral("success")}});
}

double nombreEF(const QString& t) {
  bool ok = false;
  const double d = t.trimmed().toDouble(&ok);
  return ok ? d : 0;
}

// The firm's live rows of the table whose field holds the value: (row id, data).
QList<QPair<qint64, QJsonObject>> lignesEF(ConnexionSqlite& b, const QString& table, const QString& idm,
                                           const QString& champ, const QString& valeur) {
  QList<QPair<qint64, QJsonObject>> r;
  const Rows lignes = b.rawQuery(
      QStringLiteral("SELECT id, donnees FROM import_branche_lignes WHERE tbl = ? AND idm = ? ORDER BY id"),
      {table, idm});
  for (const Row& l : lignes) {
    const QJsonObject o =
        QJsonDocument::fromJson(l.value(QStringLiteral("donnees")).toString().toUtf8()).object();
    const QString s = o.value(QStringLiteral("status")).toString();
    if (!s.isEmpty() && s != QLatin1String("0")) continue;
    if (o.value(champ).toString() != valeur) continue;
    r.append({l.value(QStringLiteral("id")).toLongLong(), o});
  }
  return r;
}

void insererEF(ConnexionSqlite& b, const QString& table, const QString& idm, const QString& idSuc,
               QJsonObject o) {
  o.insert(QStringLiteral("idm"), idm);
  o.insert(QStringLiteral("id_suc"), idSuc);
  o.insert(QStringLiteral("status"), QStringLiteral("0"));
  b.rawInsert(
      QStringLiteral(
          "INSERT INTO import_branche_lignes (tbl, idm, id_suc, jour, donnees) VALUES (?, ?, ?, '', ?)"),
      {table, idm, idSuc, QString::fromUtf8(QJsonDocument(o).toJson(QJsonDocument::Compact))});
}

void majEF(ConnexionSqlite& b, qint64 id, QJsonObject o, const QJsonObject& champs) {
  for (auto it = champs.begin(); it != champs.end(); ++it) o.insert(it.key(), it.value());
  b.rawUpdate(QStringLiteral("UPDATE import_branche_lignes SET donnees = ? WHERE id = ?"),
              {QString::fromUtf8(QJsonDocument(o).toJson(QJsonDocument::Compact)), id});
}

QString maintenantEF() { return horloge::maintenant().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz")); }
}  // namespace

std::optional<ReponseHttp> facturesHotelEssai(ConnexionSqlite& b, const RequeteHttp& r,
                                              const QString& action) {
  if (action != QLatin1String("save_facture") && action != QLatin1String("encaisser_facture") &&
      action != QLatin1String("annuler_facture"))
    return std::nullopt;
  const QString idm = r.valeur(QStringLiteral("idm"));
  const QString idSuc = r.valeur(QStringLiteral("id_suc"));
  const QString iu = r.valeur(QStringLiteral("iu"));
  if (iu.isEmpty()) return reponseEssai::refus(QStringLiteral("iu manquant"));
  if (action == QLatin1String("save_facture")) {
    const QString numero = r.valeur(QStringLiteral("numero"));
    if (numero.isEmpty()) return reponseEssai::refus(QStringLiteral("numero manquant"));
    if (!lignesEF(b, kFacturesEF, idm, QStringLiteral("numero"), numero).isEmpty())
      return reponseEssai::refus(QStringLiteral("Numéro de facture déjà utilisé"));
    QJsonObject o;
    for (const auto& [cle, valeur] : r.champs)
      if (cle != QLatin1String("action") && cle != QLatin1String("idm") && cle != QLatin1String("id_suc"))
        o.insert(cle, valeur);
    const double total = nombreEF(r.valeur(QStringLiteral("montant_total")));
    o.insert(QStringLiteral("montant_total"), total);
    o.insert(QStringLiteral("remise"), nombreEF(r.valeur(QStringLiteral("remise"))));
    o.insert(QStringLiteral("montant_paye"), 0.0);
    o.insert(QStringLiteral("solde"), total);
    o.insert(QStringLiteral("statut"), QStringLiteral("emise"));
    o.insert(QStringLiteral("date_emission"), maintenantEF());
    insererEF(b, kFacturesEF, idm, idSuc, o);
    return succesEF();
  }
  const QString iuFacture =
      action == QLatin1String("annuler_facture") ? iu : r.valeur(QStringLiteral("iu_facture"));
  const auto factures = lignesEF(b, kFacturesEF, idm, QStringLiteral("iu"), iuFacture);
  if (factures.isEmpty()) return reponseEssai::refus(QStringLiteral("Facture introuvable"));
  if (action == QLatin1String("annuler_facture")) {
    for (const auto& [id, o] : factures)
      majEF(b, id, o, {{QStringLiteral("statut"), QStringLiteral("annulee")}});
    return succesEF();
  }
  QJsonObject p{{QStringLiteral("iu"), iu},
                {QStringLiteral("iu_facture"), iuFacture},
                {QStringLiteral("montant"), nombreEF(r.valeur(QStringLiteral("montant")))},
                {QStringLiteral("devise"), r.valeur(QStringLiteral("devise"))},
                {QStringLiteral("mode_paiement"), r.valeur(QStringLiteral("mode_paiement"))},
                {QStringLiteral("note"), r.valeur(QStringLiteral("note"))},
                {QStringLiteral("user"), r.valeur(QStringLiteral("user"))},
                {QStringLiteral("date_paiement"), maintenantEF()}};
  if (r.aChamp(QStringLiteral("num_bordereau")))
    p.insert(QStringLiteral("num_bordereau"), r.valeur(QStringLiteral("num_bordereau")));
  insererEF(b, kPaiementsEF, idm, idSuc, p);
  for (const auto& [id, o] : factures)
    majEF(b, id, o,
          {{QStringLiteral("montant_paye"), nombreEF(r.valeur(QStringLiteral("montant_paye")))},
           {QStringLiteral("solde"), nombreEF(r.valeur(QStringLiteral("solde")))},
           {QStringLiteral("statut"), r.valeur(QStringLiteral("statut"))}});
  return succesEF();
}
