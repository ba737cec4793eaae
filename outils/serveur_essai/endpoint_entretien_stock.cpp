/*
 * Serves three stock-upkeep routes from two SQLite tables, one of named settings and one of
 * baselines. The functions of entretien_essai write the settings and the handlers read them back
 * at each request, so a change holds from the next request on without registering the routes
 * again. enregistrerEntretienStock has to run before anything else here, since it creates both
 * tables. Two routes compare a key before they answer; the third lays a scripted object over a
 * fixed answer.
 */
#include "serveur_essai/endpoint_entretien_stock.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include "serveur_essai/endpoints.h"
#include "serveur_essai/reponse_essai.h"
#include "serveur_essai/serveur_essai.h"

namespace {

// A setting never stored and one stored empty both come back empty, and the callers rely on that:
// an empty key refuses, an empty count reads as 0, an empty script changes nothing.
QString reglageEntretienEssai(ServeurEssai& serveur, const QString& cle) {
  const Rows l = serveur.avecBase([&](ConnexionSqlite& b) {
    return b.rawQuery(QStringLiteral("SELECT valeur FROM entretien_essai_reglages WHERE cle = ?"), {cle});
  });
  return l.isEmpty() ? QString() : l.first().value(QStringLiteral("valeur")).toString();
}

// cle is the table's primary key, so storing a setting again replaces its row instead of adding a
// second one.
void poserReglageEntretienEssai(ServeurEssai& serveur, const QString& cle, const QString& valeur) {
  serveur.avecBase([&](ConnexionSqlite& b) {
    b.execute(QStringLiteral("INSERT OR REPLACE INTO entretien_essai_reglages (cle, valeur) VALUES (?, ?)"),
              {cle, valeur});
  });
}

// An unset key refuses everything: a stand-in never carries a key of its own.
bool cleAccepteeEssai(ServeurEssai& serveur, const RequeteHttp& r, const QString& reglage) {
  const QString attendue = reglageEntretienEssai(serveur, reglage);
  // Without the emptiness test, a request with an empty cle would equal an unset key and be
  // accepted.
  return !attendue.isEmpty() && r.valeur(QStringLiteral("cle")) == attendue;
}

ReponseHttp reancrerEssai(ServeurEssai& serveur, const RequeteHttp& r) {
  if (!cleAccepteeEssai(serveur, r, QStringLiteral("cle_baseline")))
    return reponseEssai::refus(QStringLiteral("Clé invalide"));
  const QString idm = r.valeur(QStringLiteral("idm"));
  const QString suc = r.valeur(QStringLiteral("id_suc"));
  if (idm.isEmpty()) return reponseEssai::refus(QStringLiteral("Compte introuvable"));
  // Text that is not a JSON array gives an empty array here, so such a request succeeds with every
  // count at 0.
  const QJsonArray lignes = QJsonDocument::fromJson(r.valeur(QStringLiteral("lignes")).toUtf8()).array();
  int crees = 0, existantes = 0, deltaZero = 0;
  serveur.avecBase([&](ConnexionSqlite& b) {
    for (const QJsonValue& v : lignes) {
      const QJsonObject l = v.toObject();
      const QString bc = l.value(QStringLiteral("barcode")).toString();
      if (l.value(QStringLiteral("stock_client")).toDouble() == 0) {
        ++deltaZero;
      } else if (!b.rawQuery(
                       QStringLiteral(
                           "SELECT 1 FROM baselines_essai WHERE idm = ? AND id_suc = ? AND barcode = ?"),
                       {idm, suc, bc})
                      .isEmpty()) {
        // The first baseline wins, also within one request, because the lookup sees the rows this
        // loop has inserted. On an empty table, A with 5, A with 7 and B with 0 give crees 1,
        // existantes 1 and deltaZero 1, and A keeps 5.
        ++existantes;
      } else {
        b.execute(
            QStringLiteral("INSERT INTO baselines_essai (idm, id_suc, barcode, stock) VALUES (?, ?, ?, ?)"),
            {idm, suc, bc, l.value(QStringLiteral("stock_client")).toDouble()});
        ++crees;
      }
    }
  });
  return ReponseHttp::json(QJsonObject{{QStringLiteral("status"), QStringLiteral("success")},
                                       {QStringLiteral("crees"), crees},
                                       {QStringLiteral("ignores_baseline_existante"), existantes},
                                       {QStringLiteral("ignores_delta_zero"), deltaZero},
                                       {QStringLiteral("ignores_produit_inconnu"), 0}});
}

// Nothing is recalculated: the count is the one definirRealignes stored, or 0 when none was.
ReponseHttp recalcCacheEssai(ServeurEssai& serveur, const RequeteHttp& r) {
  if (!cleAccepteeEssai(serveur, r, QStringLiteral("cle_cache")))
    return reponseEssai::refus(QStringLiteral("Clé invalide"));
  if (r.valeur(QStringLiteral("idm")).isEmpty())
    return reponseEssai::refus(QStringLiteral("Compte introuvable"));
  return ReponseHttp::json(
      QJsonObject{{QStringLiteral("status"), QStringLiteral("success")},
                  {QStringLiteral("produits_realignes"),
                   reglageEntretienEssai(serveur, QStringLiteral("realignes")).toInt()}});
}

ReponseHttp maintenanceEssai(ServeurEssai& serveur, const RequeteHttp& r) {
  if (r.valeur(QStringLiteral("idm")).isEmpty() || r.valeur(QStringLiteral("id_suc")).isEmpty())
    return reponseEssai::refus(QStringLiteral("Paramètres manquants"));
  // The default answer is a finished run that changed nothing.
  QJsonObject o{{QStringLiteral("status"), QStringLiteral("success")},
                {QStringLiteral("reports"), 0},
                {QStringLiteral("ancrages"), 0},
                {QStringLiteral("lignes"), 0},
                {QStringLiteral("categories"), 0},
                {QStringLiteral("produits"), 0},
                {QStringLiteral("differents"), 0},
                {QStringLiteral("recalcules"), 0},
                {QStringLiteral("complet"), true}};
  const QJsonObject script =
      QJsonDocument::fromJson(reglageEntretienEssai(serveur, QStringLiteral("reponse_entretien")).toUtf8())
          .object();
  for (auto it = script.begin(); it != script.end(); ++it) {
    // A null member takes the field out of the answer; another value replaces the default or adds
    // a field. With {"lignes": 3, "complet": null}, lignes is 3, complet is absent and the other
    // counts stay 0.
    if (it.value().isNull())
      o.remove(it.key());
    else
      o.insert(it.key(), it.value());
  }
  return ReponseHttp::json(o);
}

}  // namespace

void enregistrerEntretienStock(ServeurEssai& serveur) {
  serveur.avecBase([](ConnexionSqlite& b) {
    b.execute(QStringLiteral(
        "CREATE TABLE IF NOT EXISTS entretien_essai_reglages (cle TEXT PRIMARY KEY, valeur TEXT)"));
    b.execute(
        QStringLiteral("CREATE TABLE IF NOT EXISTS baselines_essai (idm TEXT, id_suc TEXT, barcode TEXT, "
                       "stock REAL, PRIMARY KEY (idm, id_suc, barcode))"));
  });
  // The handlers keep a reference to serveur, which must outlive them.
  serveur.endpoint(QStringLiteral("/meruva/mob/reancrer_baseline.php"),
                   [&serveur](const RequeteHttp& r) { return reancrerEssai(serveur, r); });
  serveur.endpoint(QStringLiteral("/meruva/mob/recalc_cache_stock.php"),
                   [&serveur](const RequeteHttp& r) { return recalcCacheEssai(serveur, r); });
  serveur.endpoint(QStringLiteral("/meruva/mob/maintenance_coherence.php"),
                   [&serveur](const RequeteHttp& r) { return maintenanceEssai(serveur, r); });
}

namespace entretien_essai {
void configurerCles(ServeurEssai& serveur, const QString& cleBaseline, const QString& cleCache) {
  poserReglageEntretienEssai(serveur, QStringLiteral("cle_baseline"), cleBaseline);
  poserReglageEntretienEssai(serveur, QStringLiteral("cle_cache"), cleCache);
}

// The new script replaces the earlier one whole, without merging; an empty object brings the
// defaults back.
void definirReponseEntretien(ServeurEssai& serveur, const QJsonObject& reponse) {
  poserReglageEntretienEssai(serveur, QStringLiteral("reponse_entretien"),
                             QString::fromUtf8(QJsonDocument(reponse).toJson(QJsonDocument::Compact)));
}

void definirRealignes(ServeurEssai& serveur, int n) {
  poserReglageEntretienEssai(serveur, QStringLiteral("realignes"), QString::number(n));
}
}  // namespace entretien_essai
