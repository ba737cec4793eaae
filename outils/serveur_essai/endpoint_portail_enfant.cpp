// The child actions of api_parent_mobile.php, over data the tests give per pupil (a JSON text per
// key): "situation:<annee>" (fee rows), "presences" (attendance rows), "recus" (the get_recus answer
// without `status`), "parcours" (the get_parcours_enfant answer without `status`). Payments recorded
// through enregistrer_paiement_frais are kept once per `facture` and count in the balances.
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include "core/horloge.h"
#include "serveur_essai/endpoint_portail_parent.h"
#include "serveur_essai/serveur_essai.h"

namespace {
void tablesEnfantPortail(ConnexionSqlite& b) {
  b.execute(QStringLiteral(
      "CREATE TABLE IF NOT EXISTS portail_donnees_enfant (idm TEXT, matricule TEXT, cle TEXT, data TEXT, "
      "PRIMARY KEY (idm, matricule, cle))"));
  b.execute(QStringLiteral(
      "CREATE TABLE IF NOT EXISTS portail_paiements_frais (facture TEXT PRIMARY KEY, idm TEXT, id_suc TEXT, "
      "matricule TEXT, frais_code TEXT, frais_label TEXT, montant REAL, devise TEXT, mode TEXT, annee TEXT, "
      "date TEXT)"));
}

QJsonValue donneeEnfantPortail(ConnexionSqlite& b, const RequeteHttp& r, const QString& cle) {
  const Rows d = b.rawQuery(
      QStringLiteral("SELECT data FROM portail_donnees_enfant WHERE idm = ? AND matricule = ? AND cle = ?"),
      {r.valeur(QStringLiteral("idm")), r.valeur(QStringLiteral("matricule")), cle});
  if (d.isEmpty()) return {};
  const QJsonDocument doc = QJsonDocument::fromJson(d.first().value("data").toString().toUtf8());
  return doc.isArray() ? QJsonValue(doc.array()) : QJsonValue(doc.object());
}

QStringList anneesEnfantPortail(ConnexionSqlite& b, const RequeteHttp& r) {
  QStringList a;
  for (const Row& l : b.rawQuery(QStringLiteral("SELECT cle FROM portail_donnees_enfant WHERE idm = ? AND "
                                                "matricule = ? AND cle LIKE 'situation:%' ORDER BY cle DESC"),
                                 {r.valeur(QStringLiteral("idm")), r.valeur(QStringLiteral("matricule"))}))
    a << l.value("cle").toString().mid(10);
  return a;
}

double nombreEnfantPortail(const QJsonValue& v) {
  return v.isDouble() ? v.toDouble() : v.toString().toDouble();
}

// What the portal recorded for a fee, over what the school's rows say.
double payeEnLigneEnfantPortail(ConnexionSqlite& b, const RequeteHttp& r, const QString& code,
                                const QString& annee) {
  return b
      .rawQuery(
          QStringLiteral("SELECT COALESCE(SUM(montant), 0) AS s FROM portail_paiements_frais WHERE idm = ? "
                         "AND matricule = ? AND frais_code = ? AND annee = ?"),
          {r.valeur(QStringLiteral("idm")), r.valeur(QStringLiteral("matricule")), code, annee})
      .first()
      .value("s")
      .toDouble();
}

QJsonArray situationEnfantPortail(ConnexionSqlite& b, const RequeteHttp& r, const QString& annee) {
  QJsonArray lignes;
  for (const QJsonValue& v : donneeEnfantPortail(b, r, QStringLiteral("situation:") + annee).toArray()) {
    QJsonObject o = v.toObject();
    const double enLigne = payeEnLigneEnfantPortail(b, r, o.value("code").toString(), annee);
    if (enLigne > 0) {
      const double paye = nombreEnfantPortail(o.value("paye")) + enLigne;
      o.insert(QStringLiteral("paye"), paye);
      o.insert(QStringLiteral("solde"), nombreEnfantPortail(o.value("du")) - paye);
    }
    lignes.append(o);
  }
  return lignes;
}

QJsonObject succesEnfantPortail() {
  return QJsonObject{{QStringLiteral("status"), QStringLiteral("success")}};
}

QString anneeDemandeeEnfantPortail(ConnexionSqlite& b, const RequeteHttp& r) {
  const QString annee = r.valeur(QStringLiteral("annee"));
  if (!annee.isEmpty()) return annee;
  const QStringList a = anneesEnfantPortail(b, r);
  return a.isEmpty() ? QString() : a.first();
}

ReponseHttp situationFraisEnfantPortail(ConnexionSqlite& b, const RequeteHttp& r) {
  const QString annee = anneeDemandeeEnfantPortail(b, r);
  QJsonObject o = succesEnfantPortail();
  o.insert(QStringLiteral("data"), situationEnfantPortail(b, r, annee));
  o.insert(QStringLiteral("annees"), QJsonArray::fromStringList(anneesEnfantPortail(b, r)));
  if (!annee.isEmpty()) o.insert(QStringLiteral("annee"), annee);
  return ReponseHttp::json(o);
}

ReponseHttp presencesEnfantPortail(ConnexionSqlite& b, const RequeteHttp& r) {
  const QString debut = r.valeur(QStringLiteral("date_debut")), fin = r.valeur(QStringLiteral("date_fin"));
  QJsonArray data;
  int jours = 0, sorties = 0;
  for (const QJsonValue& v : donneeEnfantPortail(b, r, QStringLiteral("presences")).toArray()) {
    const QJsonObject p = v.toObject();
    const QString jour = p.value("date_presence").toString().left(10);
    if (jour < debut || jour > fin) continue;
    data.append(p);
    if (!p.value("heure_arrivee").toString().isEmpty()) ++jours;
    if (p.value("sortie_prematuree").toString() == QLatin1String("oui")) ++sorties;
  }
  QJsonObject o = succesEnfantPortail();
  o.insert(QStringLiteral("data"), data);
  o.insert(QStringLiteral("resume"),
           QJsonObject{{QStringLiteral("jours"), jours}, {QStringLiteral("sorties_prematurees"), sorties}});
  return ReponseHttp::json(o);
}

ReponseHttp payablesEnfantPortail(ConnexionSqlite& b, const RequeteHttp& r) {
  QJsonArray data;
  for (const QJsonValue& v : situationEnfantPortail(b, r, anneeDemandeeEnfantPortail(b, r))) {
    const QJsonObject f = v.toObject();
    const double reste = f.contains("solde")
                             ? nombreEnfantPortail(f.value("solde"))
                             : nombreEnfantPortail(f.value("du")) - nombreEnfantPortail(f.value("paye"));
    if (reste < 0.005) continue;
    data.append(QJsonObject{{QStringLiteral("code"), f.value("code")},
                            {QStringLiteral("libelle"), f.value("libelle")},
                            {QStringLiteral("montant"), reste},
                            {QStringLiteral("devise"), f.value("devise")}});
  }
  QJsonObject o = succesEnfantPortail();
  o.insert(QStringLiteral("data"), data);
  return ReponseHttp::json(o);
}

ReponseHttp soldeFraisEnfantPortail(ConnexionSqlite& b, const RequeteHttp& r) {
  const QString code = r.valeur(QStringLiteral("frais_code")), devise = r.valeur(QStringLiteral("devise"));
  for (const QJsonValue& v : situationEnfantPortail(b, r, anneeDemandeeEnfantPortail(b, r))) {
    const QJsonObject f = v.toObject();
    if (f.value("code").toVariant().toString() != code || f.value("devise").toString() != devise) continue;
    QJsonObject o = succesEnfantPortail();
    for (const char* c : {"du", "paye", "solde", "plein", "remise"})
      if (f.contains(QLatin1String(c))) o.insert(QLatin1String(c), f.value(QLatin1String(c)));
    if (!f.contains("solde"))
      o.insert(QStringLiteral("solde"),
               nombreEnfantPortail(f.value("du")) - nombreEnfantPortail(f.value("paye")));
    return ReponseHttp::json(o);
  }
  return ReponseHttp::json(QJsonObject{{QStringLiteral("status"), QStringLiteral("error")},
                                       {QStringLiteral("message"), QStringLiteral("Frais introuvable.")}});
}

ReponseHttp enregistrerFraisEnfantPortail(ConnexionSqlite& b, const RequeteHttp& r) {
  // One record per invoice: sending it again changes nothing.
  b.rawUpdate(
      QStringLiteral("INSERT OR IGNORE INTO portail_paiements_frais (facture, idm, id_suc, matricule, "
                     "frais_code, frais_label, montant, devise, mode, annee, date) "
                     "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
      {r.valeur("facture"), r.valeur("idm"), r.valeur("id_suc"), r.valeur("matricule"),
       r.valeur("frais_code"), r.valeur("frais_label"), r.valeur("montant").toDouble(), r.valeur("devise"),
       r.valeur("mode"), r.valeur("annee"),
       horloge::maintenant().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"))});
  return ReponseHttp::json(succesEnfantPortail());
}

ReponseHttp recusEnfantPortail(ConnexionSqlite& b, const RequeteHttp& r) {
  QJsonObject o = donneeEnfantPortail(b, r, QStringLiteral("recus")).toObject();
  QJsonArray data = o.value(QStringLiteral("data")).toArray();
  for (const Row& p : b.rawQuery(QStringLiteral("SELECT * FROM portail_paiements_frais WHERE idm = ? AND "
                                                "matricule = ? ORDER BY date, facture"),
                                 {r.valeur(QStringLiteral("idm")), r.valeur(QStringLiteral("matricule"))}))
    data.append(QJsonObject{{"facture", p.value("facture").toString()},
                            {"date_operation", p.value("date").toString().left(10)},
                            {"sys", p.value("date").toString()},
                            {"mode_paiement", p.value("mode").toString()},
                            {"operation", p.value("annee").toString()},
                            {"paye_par_parent", 1},
                            {"produit", p.value("frais_label").toString()},
                            {"pv", p.value("montant").toDouble()},
                            {"devise", p.value("devise").toString()}});
  o.insert(QStringLiteral("status"), QStringLiteral("success"));
  o.insert(QStringLiteral("data"), data);
  return ReponseHttp::json(o);
}

ReponseHttp parcoursEnfantPortail(ConnexionSqlite& b, const RequeteHttp& r) {
  QJsonObject o = donneeEnfantPortail(b, r, QStringLiteral("parcours")).toObject();
  o.insert(QStringLiteral("status"), QStringLiteral("success"));
  return ReponseHttp::json(o);
}
}  // namespace

std::optional<ReponseHttp> actionEnfantPortail(ConnexionSqlite& b, const RequeteHttp& r,
                                               const QString& cleParent) {
  tablesEnfantPortail(b);
  const QString action = r.valeur(QStringLiteral("action"));
  static const QStringList kActionsEnfant = {
      QStringLiteral("get_situation_frais"),        QStringLiteral("get_presences_enfant"),
      QStringLiteral("list_frais_payables"),        QStringLiteral("get_solde_frais"),
      QStringLiteral("enregistrer_paiement_frais"), QStringLiteral("get_recus"),
      QStringLiteral("get_parcours_enfant")};
  if (!kActionsEnfant.contains(action)) return std::nullopt;
  if (b.rawQuery(
           QStringLiteral("SELECT 1 FROM portail_enfants WHERE cle_tel = ? AND idm = ? AND matricule = ?"),
           {cleParent, r.valeur(QStringLiteral("idm")), r.valeur(QStringLiteral("matricule"))})
          .isEmpty())
    return ReponseHttp::json(
        QJsonObject{{QStringLiteral("status"), QStringLiteral("error")},
                    {QStringLiteral("message"), QStringLiteral("Apprenant introuvable.")}});
  if (action == QLatin1String("get_situation_frais")) return situationFraisEnfantPortail(b, r);
  if (action == QLatin1String("get_presences_enfant")) return presencesEnfantPortail(b, r);
  if (action == QLatin1String("list_frais_payables")) return payablesEnfantPortail(b, r);
  if (action == QLatin1String("get_solde_frais")) return soldeFraisEnfantPortail(b, r);
  if (action == QLatin1String("enregistrer_paiement_frais")) return enregistrerFraisEnfantPortail(b, r);
  if (action == QLatin1String("get_recus")) return recusEnfantPortail(b, r);
  if (action == QLatin1String("get_parcours_enfant")) return parcoursEnfantPortail(b, r);
  return std::nullopt;
}

void donneesEnfantPortail(ServeurEssai& serveur, const QString& idm, const QString& matricule,
                          const QString& cle, const QByteArray& json) {
  serveur.avecBase([&](ConnexionSqlite& b) {
    tablesEnfantPortail(b);
    b.rawUpdate(QStringLiteral("INSERT OR REPLACE INTO portail_donnees_enfant (idm, matricule, cle, data) "
                               "VALUES (?, ?, ?, ?)"),
                {idm, matricule, cle, QString::fromUtf8(json)});
  });
}

int paiementsFraisPortail(ServeurEssai& serveur, const QString& facture) {
  return serveur.avecBase([&](ConnexionSqlite& b) {
    tablesEnfantPortail(b);
    return b
        .rawQuery(QStringLiteral("SELECT COUNT(*) AS n FROM portail_paiements_frais WHERE facture = ?"),
                  {facture})
        .first()
        .value("n")
        .toInt();
  });
}
