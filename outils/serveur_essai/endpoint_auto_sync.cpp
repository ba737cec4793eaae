#include "serveur_essai/endpoint_auto_sync.h"

#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>

#include "core/serveur_client.h"
#include "core/sync_registry.h"
#include "serveur_essai/endpoints.h"
#include "serveur_essai/serveur_essai.h"

namespace {
// The registry's actions are not always "sync_" + table (sync_entrees, sync_proformas...).
QString tableDeLAction(const QString& action) {
  static const QHash<QString, QString> tables = [] {
    QHash<QString, QString> h;
    for (const SyncSpec& s : SyncRegistry::specs()) h.insert(s.action, s.table);
    return h;
  }();
  return tables.value(action);
}

ReponseHttp erreurAutoSyncEssai(const QString& message) {
  return ReponseHttp::json(
      QJsonObject{{QStringLiteral("status"), QStringLiteral("error")}, {QStringLiteral("message"), message}});
}

ReponseHttp recevoirLot(ServeurEssai& serveur, const RequeteHttp& r) {
  const QString action = r.valeur(QStringLiteral("action"));
  const QString table = tableDeLAction(action);
  if (table.isEmpty()) return erreurAutoSyncEssai(QStringLiteral("Action inconnue : ") + action);
  const QString idm = r.valeur(QStringLiteral("idm"));
  if (idm.isEmpty()) return erreurAutoSyncEssai(QStringLiteral("Compte introuvable"));
  const QJsonDocument doc = QJsonDocument::fromJson(r.valeur(QStringLiteral("data")).toUtf8());
  if (!doc.isArray()) return erreurAutoSyncEssai(QStringLiteral("data invalide"));
  const QString idSuc = r.valeur(QStringLiteral("id_suc"));

  QJsonArray acquittes;
  QJsonArray rejetes;
  serveur.avecBase([&](ConnexionSqlite& b) {
    b.commencer();
    try {
      for (const QJsonValue& v : doc.array()) {
        const QJsonObject ligne = v.toObject();
        const QJsonValue lid = ligne.value(QStringLiteral("_lid"));
        // Rows without a merge key are kept under the device's own id.
        QString iu = serveur::texte(ligne.value(QStringLiteral("iu")));
        if (iu.isEmpty()) iu = QStringLiteral("_lid:%1:%2:%3").arg(idm, idSuc, serveur::texte(lid));
        const Rows refus =
            b.rawQuery(QStringLiteral("SELECT raison FROM auto_sync_refus WHERE tbl = ? AND lid = ?"),
                       {table, lid.toVariant()});
        if (!refus.isEmpty()) {
          rejetes.append(QJsonObject{
              {QStringLiteral("_lid"), lid},
              {QStringLiteral("reason"), refus.first().value(QStringLiteral("raison")).toString()}});
          continue;
        }
        b.rawUpdate(QStringLiteral("INSERT INTO auto_sync_lignes (tbl, iu, idm, id_suc, lid, donnees) "
                                   "VALUES (?, ?, ?, ?, ?, ?) ON CONFLICT (tbl, iu) DO UPDATE SET "
                                   "idm = excluded.idm, id_suc = excluded.id_suc, lid = excluded.lid, "
                                   "donnees = excluded.donnees, receptions = receptions + 1"),
                    {table, iu, idm, idSuc, lid.toVariant(),
                     QString::fromUtf8(QJsonDocument(ligne).toJson(QJsonDocument::Compact))});
        acquittes.append(lid);
      }
      b.valider();
    } catch (...) {
      b.annuler();
      throw;
    }
  });
  return ReponseHttp::json(QJsonObject{{QStringLiteral("status"), QStringLiteral("success")},
                                       {QStringLiteral("acked"), acquittes},
                                       {QStringLiteral("rejected"), rejetes}});
}

int entierAutoSyncEssai(ServeurEssai& serveur, const QString& sql, const QString& table) {
  return serveur.avecBase([&](ConnexionSqlite& b) {
    const Rows r = b.rawQuery(sql, {table});
    return r.isEmpty() ? 0 : r.first().value(QStringLiteral("n")).toInt();
  });
}
}  // namespace

void enregistrerAutoSync(ServeurEssai& serveur) {
  serveur.avecBase([](ConnexionSqlite& b) {
    b.execute(QStringLiteral(
        "CREATE TABLE IF NOT EXISTS auto_sync_lignes (tbl TEXT NOT NULL, iu TEXT NOT NULL, "
        "idm TEXT, id_suc TEXT, lid INTEGER, donnees TEXT, receptions INTEGER NOT NULL DEFAULT 1, "
        "PRIMARY KEY (tbl, iu))"));
    b.execute(
        QStringLiteral("CREATE TABLE IF NOT EXISTS auto_sync_refus (tbl TEXT NOT NULL, lid INTEGER NOT NULL, "
                       "raison TEXT, PRIMARY KEY (tbl, lid))"));
  });
  serveur.endpoint(QStringLiteral("/meruva/mob/api_auto_sync.php"),
                   [&serveur](const RequeteHttp& r) { return recevoirLot(serveur, r); });
}

namespace auto_sync_essai {
void refuser(ServeurEssai& serveur, const QString& table, qint64 lid, const QString& raison) {
  serveur.avecBase([&](ConnexionSqlite& b) {
    b.rawUpdate(QStringLiteral("INSERT OR REPLACE INTO auto_sync_refus (tbl, lid, raison) VALUES (?, ?, ?)"),
                {table, lid, raison});
  });
}

void accepterTout(ServeurEssai& serveur) {
  serveur.avecBase([](ConnexionSqlite& b) { b.execute(QStringLiteral("DELETE FROM auto_sync_refus")); });
}

int lignes(ServeurEssai& serveur, const QString& table) {
  return entierAutoSyncEssai(
      serveur, QStringLiteral("SELECT COUNT(*) AS n FROM auto_sync_lignes WHERE tbl = ?"), table);
}

int receptions(ServeurEssai& serveur, const QString& table) {
  return entierAutoSyncEssai(
      serveur, QStringLiteral("SELECT COALESCE(SUM(receptions), 0) AS n FROM auto_sync_lignes WHERE tbl = ?"),
      table);
}

std::optional<QJsonObject> ligne(ServeurEssai& serveur, const QString& table, const QString& iu) {
  return serveur.avecBase([&](ConnexionSqlite& b) -> std::optional<QJsonObject> {
    const Rows r = b.rawQuery(QStringLiteral("SELECT donnees FROM auto_sync_lignes WHERE tbl = ? AND iu = ?"),
                              {table, iu});
    if (r.isEmpty()) return std::nullopt;
    return QJsonDocument::fromJson(r.first().value(QStringLiteral("donnees")).toString().toUtf8()).object();
  });
}
}  // namespace auto_sync_essai
