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

// The text of each element of a JSON array already parsed without error, so that each row is kept
// as received rather than written out again.
QList<QByteArrayView> elementsTableauJson(QByteArrayView texte) {
  QList<QByteArrayView> elements;
  int profondeur = 0;
  bool dansTexte = false;
  qsizetype debut = -1;
  auto fermer = [&](qsizetype fin) {
    QByteArrayView e = texte.sliced(debut, fin - debut).trimmed();
    if (!e.isEmpty()) elements.append(e);
  };
  for (qsizetype i = 0; i < texte.size(); ++i) {
    const char c = texte[i];
    if (dansTexte) {
      if (c == '\\')
        ++i;
      else if (c == '"')
        dansTexte = false;
    } else if (c == '"') {
      dansTexte = true;
    } else if (c == '[' || c == '{') {
      if (++profondeur == 1) debut = i + 1;
    } else if (c == ']' || c == '}') {
      if (--profondeur == 0) fermer(i);
    } else if (c == ',' && profondeur == 1) {
      fermer(i);
      debut = i + 1;
    }
  }
  return elements;
}

ReponseHttp recevoirLot(ServeurEssai& serveur, const RequeteHttp& r) {
  const QString action = r.valeur(QStringLiteral("action"));
  const QString table = tableDeLAction(action);
  if (table.isEmpty()) return erreurAutoSyncEssai(QStringLiteral("Action inconnue : ") + action);
  const QString idm = r.valeur(QStringLiteral("idm"));
  if (idm.isEmpty()) return erreurAutoSyncEssai(QStringLiteral("Compte introuvable"));
  const QByteArray data = r.valeur(QStringLiteral("data")).toUtf8();
  const QJsonDocument doc = QJsonDocument::fromJson(data);
  if (!doc.isArray()) return erreurAutoSyncEssai(QStringLiteral("data invalide"));
  const QJsonArray lignes = doc.array();
  const QList<QByteArrayView> textes = elementsTableauJson(data);
  const bool textesSurs = textes.size() == lignes.size();
  const QString idSuc = r.valeur(QStringLiteral("id_suc"));

  QJsonArray acquittes;
  QJsonArray rejetes;
  serveur.avecBase([&](ConnexionSqlite& b) {
    QHash<QString, QString> refus;  // local id -> reason
    for (const Row& rf :
         b.rawQuery(QStringLiteral("SELECT lid, raison FROM auto_sync_refus WHERE tbl = ?"), {table}))
      refus.insert(rf.value(QStringLiteral("lid")).toString(), rf.value(QStringLiteral("raison")).toString());
    b.commencer();
    try {
      for (qsizetype i = 0; i < lignes.size(); ++i) {
        const QJsonObject ligne = lignes.at(i).toObject();
        const QJsonValue lid = ligne.value(QStringLiteral("_lid"));
        // Rows without a merge key are kept under the device's own id.
        QString iu = serveur::texte(ligne.value(QStringLiteral("iu")));
        if (iu.isEmpty()) iu = QStringLiteral("_lid:%1:%2:%3").arg(idm, idSuc, serveur::texte(lid));
        const auto refusee = refus.constFind(serveur::texte(lid));
        if (refusee != refus.cend()) {
          rejetes.append(QJsonObject{{QStringLiteral("_lid"), lid}, {QStringLiteral("reason"), *refusee}});
          continue;
        }
        b.rawUpdate(QStringLiteral("INSERT INTO auto_sync_lignes (tbl, iu, idm, id_suc, lid, donnees) "
                                   "VALUES (?, ?, ?, ?, ?, ?) ON CONFLICT (tbl, iu) DO UPDATE SET "
                                   "idm = excluded.idm, id_suc = excluded.id_suc, lid = excluded.lid, "
                                   "donnees = excluded.donnees, receptions = receptions + 1"),
                    {table, iu, idm, idSuc, lid.toVariant(),
                     textesSurs ? QString::fromUtf8(textes.at(i))
                                : QString::fromUtf8(QJsonDocument(ligne).toJson(QJsonDocument::Compact))});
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
