// The label tool's backup: each account's cards, one row per device and local card number.
#include "serveur_essai/endpoint_brivexbarcode.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include "serveur_essai/endpoints.h"
#include "serveur_essai/reponse_essai.h"
#include "serveur_essai/serveur_essai.h"

namespace {

// Upserts each posted card under account, device and its own id, then answers the ids it stored,
// so a row left out of "acceptes" was not kept.
ReponseHttp pushBrxEssai(ServeurEssai& serveur, const RequeteHttp& r, const QString& compte) {
  const QJsonDocument doc = QJsonDocument::fromJson(r.valeur(QStringLiteral("lignes")).toUtf8());
  // Unreadable JSON gives a null document and is refused here too; an empty array passes and is
  // answered with an empty "acceptes".
  if (!doc.isArray()) return reponseEssai::refus(QStringLiteral("lignes invalides"));
  const QString appareil = r.valeur(QStringLiteral("device_id"));
  QJsonArray acceptes;
  serveur.avecBase([&](ConnexionSqlite& b) {
    for (const QJsonValue& v : doc.array()) {
      const QJsonObject o = v.toObject();
      // A missing, textual or fractional id reads as -1 and its row is skipped, as is an element
      // that is no object; id 0 is kept.
      const qint64 id = o.value(QStringLiteral("id")).toInteger(-1);
      if (id < 0) continue;
      // Device A sending id 5 twice leaves one row with the later card, while id 5 from device B
      // is a separate row.
      b.rawUpdate(
          QStringLiteral("INSERT INTO brx_essai (compte, device_id, id_local, carte) VALUES (?, ?, ?, ?) "
                         "ON CONFLICT (compte, device_id, id_local) DO UPDATE SET carte = excluded.carte"),
          {compte, appareil, id, QString::fromUtf8(QJsonDocument(o).toJson(QJsonDocument::Compact))});
      acceptes.append(id);
    }
  });
  return ReponseHttp::json(QJsonObject{{QStringLiteral("status"), QStringLiteral("success")},
                                       {QStringLiteral("acceptes"), acceptes}});
}

ReponseHttp pullBrxEssai(ServeurEssai& serveur, const QString& compte) {
  QJsonArray data;
  serveur.avecBase([&](ConnexionSqlite& b) {
    for (const Row& l : b.rawQuery(
             QStringLiteral("SELECT carte FROM brx_essai WHERE compte = ? ORDER BY device_id, id_local"),
             {compte})) {
      // A stored text that does not parse becomes an empty object and is still answered as {}.
      QJsonObject o = QJsonDocument::fromJson(l.value(QStringLiteral("carte")).toString().toUtf8()).object();
      // Local ids can repeat between devices, so the answer drops them; the stored text keeps both
      // fields.
      o.remove(QStringLiteral("id"));
      o.remove(QStringLiteral("envoye"));
      data.append(o);
    }
  });
  return ReponseHttp::json(
      QJsonObject{{QStringLiteral("status"), QStringLiteral("success")}, {QStringLiteral("data"), data}});
}
}  // namespace

void enregistrerBrivexBareCode(ServeurEssai& serveur) {
  serveur.avecBase([](ConnexionSqlite& b) {
    // The upsert in pushBrxEssai names these three key columns as its conflict target, so the two
    // must change together.
    b.execute(
        QStringLiteral("CREATE TABLE IF NOT EXISTS brx_essai (compte TEXT NOT NULL, device_id TEXT NOT NULL, "
                       "id_local INTEGER NOT NULL, carte TEXT, PRIMARY KEY (compte, device_id, id_local))"));
  });
  serveur.endpoint(QStringLiteral("/meruva/mob/api_brivexbarcode.php"), [&serveur](const RequeteHttp& r) {
    // Requests look up the trimmed account, whereas deposer stores its own as given: it must come
    // without outer spaces to be found.
    const QString compte = r.valeur(QStringLiteral("compte")).trimmed();
    if (compte.isEmpty()) return reponseEssai::refus(QStringLiteral("Compte manquant"));
    const QString action = r.valeur(QStringLiteral("action"));
    if (action == QLatin1String("push_produits")) return pushBrxEssai(serveur, r, compte);
    if (action == QLatin1String("pull_produits")) return pullBrxEssai(serveur, compte);
    return reponseEssai::refus(QStringLiteral("Action inconnue"));
  });
}

namespace brx_essai {
// The row's key comes from the id argument, not from any "id" inside the card.
void deposer(ServeurEssai& serveur, const QString& compte, const QString& appareil, qint64 id,
             const QJsonObject& carte) {
  serveur.avecBase([&](ConnexionSqlite& b) {
    b.rawUpdate(
        QStringLiteral("INSERT OR REPLACE INTO brx_essai (compte, device_id, id_local, carte) VALUES "
                       "(?, ?, ?, ?)"),
        {compte, appareil, id, QString::fromUtf8(QJsonDocument(carte).toJson(QJsonDocument::Compact))});
  });
}
}  // namespace brx_essai
