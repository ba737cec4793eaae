// Sending one synchronised table: batches of at most 400 rows, acknowledgements, refusals.
#include <QDebug>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRandomGenerator>

#include "core/database_service.h"
#include "core/erreur.h"
#include "core/horloge.h"
#include "core/preferences_store.h"
#include "core/serveur_client.h"
#include "stock/stock_service.h"
#include "sync/auto_sync_service.h"
#include "sync/lot_json.h"

namespace {
constexpr int kLignesParLot = 400;
constexpr int kLotsParAppel = 10;
constexpr int kDelaiPushMs = 90000;
constexpr int kRefusAvantQuarantaine = 5;

QString guillemets(const QString& colonne) {
  return QLatin1Char('"') + verifierIdentifiant(colonne) + QLatin1Char('"');
}

QString cleRejet(const QString& table, qint64 id) {
  return QStringLiteral("sync_rejet_") + table + QLatin1Char('_') + QString::number(id);
}

// Stock baseline of a product in its own branch: the live opening balances of its barcode.
std::optional<double> baseProduit(Executor& db, const Row& produit) {
  const QString bc = StockService::bcStr(produit.value(QStringLiteral("barcode")));
  const QString suc = produit.value(QStringLiteral("id_suc")).toString();
  if (bc.isEmpty() || suc.isEmpty()) return std::nullopt;
  try {
    const Rows r = db.rawQuery(
        QStringLiteral("SELECT COALESCE(SUM(qte), 0) AS base FROM entre_sorties WHERE idm = ? AND id_suc = ? "
                       "AND barcode = ? AND CAST(status AS TEXT) = '0' AND operation = 'Report initial'"),
        {produit.value(QStringLiteral("idm")), suc, bc});
    if (r.isEmpty()) return 0.0;
    return r.first().value(QStringLiteral("base")).toDouble();
  } catch (...) {
    return std::nullopt;
  }
}

// The answer must be a JSON object whose status is "success"; otherwise the call fails with the
// server's message.
QJsonObject lireReponsePush(const ReponseServeur& r) {
  if (r.statutHttp != 0 && r.statutHttp != 200)
    throw ErreurMeruva(QStringLiteral("HTTP %1").arg(r.statutHttp));
  if (!r.ok()) throw ErreurServeur(r.echec, r.texteEchec());
  QJsonParseError erreur;
  const QJsonDocument doc = QJsonDocument::fromJson(r.corps, &erreur);
  if (erreur.error != QJsonParseError::NoError) throw ErreurMeruva(erreur.errorString());
  const QJsonObject o = doc.object();
  if (!doc.isObject() || !serveur::status(o)) {
    const QString message = doc.isObject() ? serveur::message(o) : QString();
    throw ErreurMeruva(message.isEmpty() ? QStringLiteral("réponse invalide") : message);
  }
  return o;
}

// SQLite's "IS" on two values read from the same column: nulls alike, numbers by value, the rest
// by type and content.
bool memeValeurSqlite(const QVariant& a, const QVariant& b) {
  if (a.isNull() || b.isNull()) return a.isNull() && b.isNull();
  const int ta = a.typeId();
  const int tb = b.typeId();
  if (ta == tb) return a == b;
  if ((ta == QMetaType::LongLong && tb == QMetaType::Double) ||
      (ta == QMetaType::Double && tb == QMetaType::LongLong)) {
    const qint64 entier = ta == QMetaType::LongLong ? a.toLongLong() : b.toLongLong();
    const double reel = ta == QMetaType::Double ? a.toDouble() : b.toDouble();
    return double(entier) == reel && reel >= -9.2e18 && reel <= 9.2e18 && qint64(reel) == entier;
  }
  return false;
}

// Turns "ok" the acknowledged rows that are still exactly as sent (every column but the state
// one), in one read of those rows; gives how many.
int marquerInchangees(Executor& e, const QString& t, const QString& col, const QString& etatCol,
                      const LignesBrutes& lot, const QHash<qint64, qsizetype>& envoyees,
                      const QList<qint64>& acquittes) {
  QByteArray ids = "[";
  for (qint64 id : acquittes) {
    if (ids.size() > 1) ids += ',';
    ids += QByteArray::number(id);
  }
  ids += ']';
  const LignesBrutes actuelles =
      e.rawQueryListes(QStringLiteral("SELECT * FROM ") + t +
                           QStringLiteral(" WHERE id IN (SELECT value FROM json_each(?)) AND ") + col +
                           QStringLiteral(" = 'no'"),
                       {QString::fromLatin1(ids)});
  // Where each column sent is now; a column gone since makes the row count as changed.
  QList<qsizetype> places;
  for (const QString& c : lot.colonnes) places << (c == etatCol ? -2 : actuelles.colonnes.indexOf(c));
  const qsizetype placeId = actuelles.colonnes.indexOf(QStringLiteral("id"));
  QByteArray inchangees = "[";
  for (const QVariantList& actuelle : actuelles.lignes) {
    const qint64 id = actuelle.value(placeId).toLongLong();
    const auto envoyee = envoyees.constFind(id);
    if (envoyee == envoyees.cend()) continue;
    const QVariantList& avant = lot.lignes.at(*envoyee);
    bool inchangee = true;
    for (qsizetype c = 0; c < places.size() && inchangee; ++c)
      if (places[c] != -2) inchangee = places[c] >= 0 && memeValeurSqlite(avant[c], actuelle[places[c]]);
    if (!inchangee) continue;
    if (inchangees.size() > 1) inchangees += ',';
    inchangees += QByteArray::number(id);
  }
  if (inchangees.size() == 1) return 0;
  inchangees += ']';
  const int n = e.rawUpdate(QStringLiteral("UPDATE ") + t + QStringLiteral(" SET ") + col +
                                QStringLiteral(" = 'ok' WHERE id IN (SELECT value FROM json_each(?))"),
                            {QString::fromLatin1(inchangees)});
  return n;
}
}  // namespace

void AutoSyncService::_ensureSyncReady(Executor& db, const QString& table, const QString& etatCol) {
  if (_tablesPretes.contains(table)) return;
  try {
    const Rows existe = db.rawQuery(
        QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' AND name = ?"), {table});
    if (existe.isEmpty()) {
      _tablesManquantes.insert(table);
      _tablesPretes.insert(table);
      return;
    }
  } catch (const std::exception& e) {
    log(QStringLiteral("ensureSyncReady ") + table + QStringLiteral(": ") + texteErreur(e));
    _tablesPretes.insert(table);
    return;
  }
  _tablesManquantes.remove(table);
  try {
    const QString t = verifierIdentifiant(table);
    const QString col = guillemets(etatCol);
    QSet<QString> colonnes;
    for (const Row& c : db.rawQuery(QStringLiteral("PRAGMA table_info(") + t + QLatin1Char(')')))
      colonnes.insert(c.value(QStringLiteral("name")).toString());
    const bool brancheCol = colonnes.contains(QStringLiteral("id_suc"));
    _brancheCol.insert(table, brancheCol);
    if (!colonnes.contains(etatCol)) {
      db.execute(QStringLiteral("ALTER TABLE ") + t + QStringLiteral(" ADD COLUMN ") + col +
                 QStringLiteral(" TEXT DEFAULT 'no'"));
      db.rawUpdate(QStringLiteral("UPDATE ") + t + QStringLiteral(" SET ") + col +
                   QStringLiteral(" = 'no' WHERE ") + col + QStringLiteral(" IS NULL"));
    }
    if (colonnes.contains(QStringLiteral("iu"))) {
      if (table == QLatin1String("ventes") || table == QLatin1String("entre_sorties")) {
        // Old rows without a merge key get one that no other device can have made.
        db.rawUpdate(
            QStringLiteral("UPDATE ") + t +
                QStringLiteral(" SET iu = 'LEGX' || id || '_' || ? || (ABS(RANDOM()) % 100000) WHERE ") +
                col + QStringLiteral(" = 'no' AND (iu IS NULL OR iu IN ('', 'no', '0', 'null'))"),
            {horloge::epochMs() / 1000});
      }
    } else {
      db.execute(QStringLiteral("ALTER TABLE ") + t + QStringLiteral(" ADD COLUMN iu TEXT DEFAULT ''"));
      db.rawUpdate(QStringLiteral("UPDATE ") + t +
                   QStringLiteral(" SET iu = 'LEG' || id WHERE iu IS NULL OR iu = ''"));
    }
    db.execute(QStringLiteral("CREATE INDEX IF NOT EXISTS ") +
               verifierIdentifiant(QStringLiteral("idx_") + table + QStringLiteral("_sync")) +
               QStringLiteral(" ON ") + t +
               (brancheCol ? QStringLiteral("(idm, id_suc, ") : QStringLiteral("(idm, ")) + col +
               QLatin1Char(')'));
    // The index above cannot serve "id_suc not empty": this one holds only the rows to send, in id
    // order, so that each batch starts at the cursor instead of sorting the whole firm's rows.
    db.execute(QStringLiteral("CREATE INDEX IF NOT EXISTS ") +
               verifierIdentifiant(QStringLiteral("idx_") + table + QStringLiteral("_sync_no")) +
               QStringLiteral(" ON ") + t + QStringLiteral("(idm) WHERE ") + col + QStringLiteral(" = 'no'"));
    DatabaseService::viderCacheColonnes();
  } catch (const std::exception& e) {
    log(QStringLiteral("ensureSyncReady ") + table + QStringLiteral(": ") + texteErreur(e));
  }
  _tablesPretes.insert(table);
}

QCoro::Task<ResultatEnvoiTable> AutoSyncService::_syncTable(SyncSpec entree, QString idm, QString idsuc) {
  Executor* db = co_await DatabaseService::instance().database();
  _ensureSyncReady(*db, entree.table, entree.etatCol);
  ResultatEnvoiTable total;
  if (_tablesManquantes.contains(entree.table)) co_return total;

  const QString t = verifierIdentifiant(entree.table);
  const QString col = guillemets(entree.etatCol);
  QString selection = QStringLiteral("SELECT * FROM ") + t + QStringLiteral(" WHERE idm = ? AND ") + col +
                      QStringLiteral(" = 'no' AND id > ?");
  if (aBrancheCol(entree.table)) selection += QStringLiteral(" AND id_suc IS NOT NULL AND id_suc <> ''");
  if (!entree.extraWhere.isEmpty()) selection += QStringLiteral(" AND ") + entree.extraWhere;
  selection += QStringLiteral(" ORDER BY id ASC LIMIT %1").arg(kLignesParLot);

  qint64 curseur = 0;
  for (int lots = 0; lots < kLotsParAppel && !_arretDemande; ++lots) {
    LignesBrutes lot;
    try {
      lot = db->rawQueryListes(selection, {idm, curseur});
    } catch (...) {
      co_return total;
    }
    if (lot.lignes.isEmpty()) break;
    const qsizetype placeId = lot.colonnes.indexOf(QStringLiteral("id"));
    curseur = lot.lignes.constLast().value(placeId).toLongLong();

    // Every row as it is sent: it turns "ok" only if it is still the same when the answer comes.
    QHash<qint64, qsizetype> envoyees;  // id -> place in the batch
    envoyees.reserve(lot.lignes.size());
    LotJson donnees(lot.colonnes);
    const bool avecBase = entree.table == QLatin1String("produits");
    for (qsizetype i = 0; i < lot.lignes.size(); ++i) {
      const QVariantList& ligne = lot.lignes.at(i);
      const qint64 id = ligne.value(placeId).toLongLong();
      std::optional<double> base;
      if (avecBase) {
        Row produit;
        for (const QString& c : {QStringLiteral("barcode"), QStringLiteral("id_suc"), QStringLiteral("idm")})
          produit.insert(c, ligne.value(lot.colonnes.indexOf(c)));
        base = baseProduit(*db, produit);
      }
      donnees.ajouterLigne(ligne, id, base);
      envoyees.insert(id, i);
    }
    const ChampsFormulaire champs{{QStringLiteral("action"), entree.action},
                                  {QStringLiteral("idm"), idm},
                                  {QStringLiteral("id_suc"), idsuc},
                                  {QStringLiteral("data"), QString::fromUtf8(donnees.texte())}};
    const ReponseServeur reponse = co_await ServeurClient::instance().postFormulaire(
        QStringLiteral("/meruva/mob/api_auto_sync.php"), champs, horloge::delaiMs(kDelaiPushMs));
    const QJsonObject reponseJson = lireReponsePush(reponse);
    db = co_await DatabaseService::instance().database();

    QList<qint64> acquittes;
    QSet<qint64> vus;
    for (const QJsonValue& v : reponseJson.value(QStringLiteral("acked")).toArray()) {
      bool ok = false;
      const qint64 id = serveur::texte(v).toLongLong(&ok);
      // Ids that were not in this batch are no answer about it.
      if (ok && envoyees.contains(id) && !vus.contains(id)) {
        acquittes << id;
        vus.insert(id);
      }
    }
    const QJsonArray rejets = reponseJson.value(QStringLiteral("rejected")).toArray();
    if (!rejets.isEmpty()) {
      qInfo().noquote() << QStringLiteral("AutoSync ") + entree.table + QStringLiteral(" rejets: ") +
                               QString::fromUtf8(QJsonDocument(rejets).toJson(QJsonDocument::Compact));
      _quarantaineRejets(*db, entree.table, entree.etatCol, rejets);
      total.rejetes += rejets.size();
    }

    if (!acquittes.isEmpty()) {
      const int changees = DatabaseService::instance().transaction([&](Executor& e) {
        return marquerInchangees(e, t, col, entree.etatCol, lot, envoyees, acquittes);
      });
      if (changees < acquittes.size())
        log(QStringLiteral("%1: %2 ligne(s) modifiée(s) pendant l'envoi → renvoyée(s) au prochain lot")
                .arg(entree.table)
                .arg(acquittes.size() - changees));
      try {
        PreferencesStore& prefs = PreferencesStore::instance();
        for (qint64 id : acquittes)
          if (prefs.containsKey(cleRejet(entree.table, id))) prefs.remove(cleRejet(entree.table, id));
      } catch (...) {
      }
      total.acked += changees;
    }
    if (lot.lignes.size() < kLignesParLot) break;
  }
  co_return total;
}

void AutoSyncService::_quarantaineRejets(Executor& db, const QString& table, const QString& etatCol,
                                         const QJsonArray& rejetes) {
  try {
    PreferencesStore& prefs = PreferencesStore::instance();
    for (const QJsonValue& v : rejetes) {
      if (!v.isObject()) continue;
      const QJsonObject o = v.toObject();
      bool ok = false;
      const qint64 id = serveur::texte(o.value(QStringLiteral("_lid"))).toLongLong(&ok);
      if (!ok) continue;
      const QString cle = cleRejet(table, id);
      const qint64 n = prefs.getInt(cle).value_or(0) + 1;
      if (n < kRefusAvantQuarantaine) {
        prefs.setInt(cle, n);
        continue;
      }
      const QString col = guillemets(etatCol);
      db.rawUpdate(QStringLiteral("UPDATE ") + verifierIdentifiant(table) + QStringLiteral(" SET ") + col +
                       QStringLiteral(" = 'rejete' WHERE id = ? AND ") + col + QStringLiteral(" = 'no'"),
                   {id});
      prefs.remove(cle);
      log(QStringLiteral("QUARANTAINE %1#%2 après %3 rejets : %4")
              .arg(table)
              .arg(id)
              .arg(n)
              .arg(serveur::texte(o.value(QStringLiteral("reason")))));
    }
  } catch (const std::exception& e) {
    log(QStringLiteral("quarantaine: ") + texteErreur(e));
  }
  recompterQuarantaine(db);
}
