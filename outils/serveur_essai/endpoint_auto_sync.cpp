#include "serveur_essai/endpoint_auto_sync.h"

#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <optional>

#include "core/json_brut.h"
#include "core/serveur_client.h"
#include "core/sync_registry.h"
#include "serveur_essai/endpoints.h"
#include "serveur_essai/reponse_essai.h"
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

// A short JSON value from its text: plain numbers and strings without escapes directly, the rest
// through the JSON parser.
QJsonValue valeurJsonCourte(QByteArrayView texte) {
  if (texte.isEmpty()) return QJsonValue(QJsonValue::Undefined);
  if (texte.front() == '"' && !texte.contains('\\'))
    return QString::fromUtf8(texte.sliced(1, texte.size() - 2));
  bool ok = false;
  const qint64 n = texte.toLongLong(&ok);
  if (ok) return n;
  const QJsonDocument d = QJsonDocument::fromJson("[" + texte.toByteArray() + "]");
  return d.isArray() ? d.array().at(0) : QJsonValue(QJsonValue::Undefined);
}

// A key is a text or a number; an object, a list, null or a boolean is no key.
QString cleAutoSyncEssai(const QJsonValue& v) {
  return v.isString() || v.isDouble() ? serveur::texte(v) : QString();
}

// One row of a batch: its text as received and its "_lid" and "iu" members.
struct LigneRecue {
  QByteArrayView texte;
  QJsonValue lid;
  QJsonValue iu;
};

// The rows of the batch's JSON array, read in one pass without building them; nullopt when the
// text is not an array of objects.
std::optional<QList<LigneRecue>> lireLot(QByteArrayView t) {
  QList<LigneRecue> lignes;
  qsizetype i = jsonBrut::sauterBlancs(t, 0);
  if (i >= t.size() || t[i] != '[') return std::nullopt;
  i = jsonBrut::sauterBlancs(t, i + 1);
  if (i < t.size() && t[i] == ']')
    return jsonBrut::sauterBlancs(t, i + 1) == t.size() ? std::optional(lignes) : std::nullopt;
  for (;;) {
    if (i >= t.size() || t[i] != '{') return std::nullopt;
    LigneRecue ligne;
    const qsizetype debutLigne = i;
    i = jsonBrut::sauterBlancs(t, i + 1);
    if (i < t.size() && t[i] == '}') {
      ++i;
    } else {
      for (;;) {
        const qsizetype finCle = jsonBrut::finValeur(t, i);
        if (finCle < 0 || t[i] != '"') return std::nullopt;
        const QByteArrayView cle = t.sliced(i + 1, finCle - i - 2);
        i = jsonBrut::sauterBlancs(t, finCle);
        if (i >= t.size() || t[i] != ':') return std::nullopt;
        i = jsonBrut::sauterBlancs(t, i + 1);
        const qsizetype finValeur = jsonBrut::finValeur(t, i);
        if (finValeur < 0) return std::nullopt;
        if (cle == "_lid")
          ligne.lid = valeurJsonCourte(t.sliced(i, finValeur - i));
        else if (cle == "iu")
          ligne.iu = valeurJsonCourte(t.sliced(i, finValeur - i));
        i = jsonBrut::sauterBlancs(t, finValeur);
        if (i < t.size() && t[i] == ',') {
          i = jsonBrut::sauterBlancs(t, i + 1);
          continue;
        }
        if (i < t.size() && t[i] == '}') {
          ++i;
          break;
        }
        return std::nullopt;
      }
    }
    ligne.texte = t.sliced(debutLigne, i - debutLigne);
    lignes.append(ligne);
    i = jsonBrut::sauterBlancs(t, i);
    if (i < t.size() && t[i] == ',') {
      i = jsonBrut::sauterBlancs(t, i + 1);
      continue;
    }
    if (i < t.size() && t[i] == ']' && jsonBrut::sauterBlancs(t, i + 1) == t.size()) return lignes;
    return std::nullopt;
  }
}

ReponseHttp recevoirLot(ServeurEssai& serveur, const RequeteHttp& r) {
  const QString action = r.valeur(QStringLiteral("action"));
  const QString table = tableDeLAction(action);
  if (table.isEmpty()) return reponseEssai::refus(QStringLiteral("Action inconnue : ") + action);
  const QString idm = r.valeur(QStringLiteral("idm"));
  if (idm.isEmpty()) return reponseEssai::refus(QStringLiteral("Compte introuvable"));
  const QByteArray data = r.valeur(QStringLiteral("data")).toUtf8();
  const std::optional<QList<LigneRecue>> lignes = lireLot(data);
  if (!lignes) return reponseEssai::refus(QStringLiteral("data invalide"));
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
      for (const LigneRecue& ligne : *lignes) {
        // Rows without a merge key are kept under the device's own id; with neither, all of them
        // would land on one key and overwrite each other.
        QString iu = cleAutoSyncEssai(ligne.iu);
        const QString lid = cleAutoSyncEssai(ligne.lid);
        if (iu.isEmpty() && lid.isEmpty()) {
          rejetes.append(
              QJsonObject{{QStringLiteral("_lid"), ligne.lid.isUndefined() ? QJsonValue() : ligne.lid},
                          {QStringLiteral("reason"), QStringLiteral("Ligne sans iu ni _lid")}});
          continue;
        }
        if (iu.isEmpty()) iu = auto_sync_essai::cleSansIu(idm, idSuc, lid);
        if (!refus.isEmpty()) {
          const auto refusee = refus.constFind(lid);
          if (refusee != refus.cend()) {
            rejetes.append(
                QJsonObject{{QStringLiteral("_lid"), ligne.lid}, {QStringLiteral("reason"), *refusee}});
            continue;
          }
        }
        auto_sync_essai::garder(b, table, iu, idm, idSuc, ligne.lid.toVariant(),
                                QString::fromUtf8(ligne.texte));
        acquittes.append(ligne.lid);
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
QString cleSansIu(const QString& idm, const QString& idSuc, const QString& lid) {
  return QStringLiteral("_lid:%1:%2:%3").arg(idm, idSuc, lid);
}

void garder(ConnexionSqlite& b, const QString& table, const QString& iu, const QString& idm,
            const QString& idSuc, const QVariant& lid, const QString& donnees) {
  b.rawUpdate(QStringLiteral("INSERT INTO auto_sync_lignes (tbl, iu, idm, id_suc, lid, donnees) "
                             "VALUES (?, ?, ?, ?, ?, ?) ON CONFLICT (tbl, iu) DO UPDATE SET "
                             "idm = excluded.idm, id_suc = excluded.id_suc, lid = excluded.lid, "
                             "donnees = excluded.donnees, receptions = receptions + 1"),
              {table, iu, idm, idSuc, lid, donnees});
}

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
