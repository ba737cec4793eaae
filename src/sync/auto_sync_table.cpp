// Sending one synchronised table: batches of at most 400 rows, acknowledgements, refusals.
#include <qcoro/qcorofuture.h>
#include <QDebug>
#include <QElapsedTimer>
#include <QJsonDocument>
#include <QJsonObject>
#include <QtConcurrent/QtConcurrentRun>
#include <deque>

#include "core/api_http.h"
#include "core/connexion_sqlite.h"
#include "core/database_service.h"
#include "core/erreur.h"
#include "core/evenement_refuse.h"
#include "core/horloge.h"
#include "core/preferences_store.h"
#include "core/preparation_envoi.h"
#include "core/proprietaires.h"
#include "core/serveur_client.h"
#include "core/travailleur_base.h"
#include "core/une_fois.h"
#include "stock/stock_service.h"
#include "sync/auto_sync_service.h"
#include "sync/lot_json.h"
#include "sync/pull_commun.h"

// Held in coroutine frames: a named namespace, since GCC warns about frames holding types of an
// anonymous one.
namespace auto_sync_detail {
// A batch read on the reading worker: the rows as read, where each id sits, each product's stock baseline.
struct LotPrepare {
  LignesBrutes lot;
  QHash<qint64, qsizetype> envoyees;
  QList<std::optional<double>> bases;  // one per row for the products, else none
  qint64 dernierId = 0;
};

// The job reading the batch after the cursor.
struct LectureLot {
  QString selection;
  QString idm;
  bool avecBase = false;
  qint64 curseur = 0;
  LotPrepare operator()(ConnexionSqlite& c) const;
};

// The form body of a read batch: written on a thread of the pool, so that the worker reads the next
// batch meanwhile and several batches are written at once.
QByteArray corpsDuLot(const LignesBrutes& lot, const QList<std::optional<double>>& bases,
                      const QByteArray& entete);

struct ReponseLot {
  ReponseServeur reponse;
  qint64 ms = 0;  // from the post to the answer
};

struct LotEnVol {
  LotPrepare lot;
  QCoro::Task<ReponseLot> reponse;
};

// Posts the batch once its body is written, with this device's and this send's fields.
QCoro::Task<ReponseLot> envoyerLot(QFuture<QByteArray> corps, QByteArray suffixe);

// Acknowledged rows being turned "ok" on the writing worker while the next batches go.
struct Marquage {
  QCoro::Task<int> changees;
  QList<qint64> acquittes;
};
}  // namespace auto_sync_detail

namespace {
constexpr int kLignesParLot = 400;
constexpr int kLotsParAppel = 10;
// Batches on the wire at once on a fast link: the shared client opens at most six connections to
// a server, and a request queued behind them would see its time-out run while it waits.
constexpr int kLotsEnVolMax = 6;
// A link counts as fast when a batch is answered within this time: several batches then share it
// and each still goes well within the 90-second time-out.
constexpr int kReponseRapideMs = 2000;
constexpr int kDelaiPushMs = 90000;
constexpr int kRefusAvantQuarantaine = 5;

// This send's number among the device's, above every earlier one: the server keeps the copy of a row
// from the later send when the batch of an abandoned one (killed, timed out) reaches it after. The
// clock's milliseconds where they are higher, so that a number lost with the file still stays below.
qint64 numeroEnvoi() {
  PreferencesStore& prefs = PreferencesStore::instance();
  const qint64 n = std::max(prefs.getInt(QStringLiteral("auto_sync_envoi")).value_or(0) + 1,
                            horloge::maintenant().toMSecsSinceEpoch());
  prefs.setInt(QStringLiteral("auto_sync_envoi"), n);
  return n;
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

// The next batch after the cursor. A read that fails gives an empty batch, which ends the call with the
// totals reached.
auto_sync_detail::LotPrepare preparerLot(Executor& db, const QString& selection, const QString& idm,
                                         qint64 curseur, bool avecBase) {
  auto_sync_detail::LotPrepare p;
  try {
    p.lot = db.rawQueryListes(selection, {idm, curseur});
  } catch (...) {
    return {};
  }
  if (p.lot.lignes.isEmpty()) return p;
  const qsizetype placeId = p.lot.colonnes.indexOf(QStringLiteral("id"));
  p.dernierId = p.lot.lignes.constLast().value(placeId).toLongLong();
  // Every row as it is sent: it turns "ok" only if it is still the same when the answer comes.
  p.envoyees.reserve(p.lot.lignes.size());
  if (avecBase) p.bases.reserve(p.lot.lignes.size());
  for (qsizetype i = 0; i < p.lot.lignes.size(); ++i) {
    const QVariantList& ligne = p.lot.lignes.at(i);
    if (avecBase) {
      Row produit;
      for (const QString& c : {QStringLiteral("barcode"), QStringLiteral("id_suc"), QStringLiteral("idm")})
        produit.insert(c, ligne.value(p.lot.colonnes.indexOf(c)));
      p.bases << baseProduit(db, produit);
    }
    p.envoyees.insert(ligne.value(placeId).toLongLong(), i);
  }
  return p;
}

// The ids of the batch that the answer acknowledges, each once; ids that were not in this batch
// are no answer about it.
QList<qint64> acquittesDuLot(const QJsonObject& reponse, const QHash<qint64, qsizetype>& envoyees) {
  QList<qint64> acquittes;
  QSet<qint64> vus;
  for (const QJsonValue& v : reponse.value(QStringLiteral("acked")).toArray()) {
    bool ok = false;
    const qint64 id = serveur::texte(v).toLongLong(&ok);
    if (ok && envoyees.contains(id) && !vus.contains(id)) {
      acquittes << id;
      vus.insert(id);
    }
  }
  return acquittes;
}

// The refusals of the batch's own rows, each once, as the acknowledgements are read.
QJsonArray rejetsDuLot(const QJsonObject& reponse, const QHash<qint64, qsizetype>& envoyees) {
  QJsonArray rejets;
  QSet<qint64> vus;
  for (const QJsonValue& v : reponse.value(QStringLiteral("rejected")).toArray()) {
    if (!v.isObject()) continue;
    bool ok = false;
    const qint64 id = serveur::texte(v.toObject().value(QStringLiteral("_lid"))).toLongLong(&ok);
    if (ok && envoyees.contains(id) && !vus.contains(id)) {
      rejets.append(v);
      vus.insert(id);
    }
  }
  return rejets;
}
}  // namespace

auto_sync_detail::LotPrepare auto_sync_detail::LectureLot::operator()(ConnexionSqlite& c) const {
  return preparerLot(c, selection, idm, curseur, avecBase);
}

QByteArray auto_sync_detail::corpsDuLot(const LignesBrutes& lot, const QList<std::optional<double>>& bases,
                                        const QByteArray& entete) {
  const qsizetype placeId = lot.colonnes.indexOf(QStringLiteral("id"));
  LotJson donnees(lot.colonnes, int(lot.lignes.size()));
  for (qsizetype i = 0; i < lot.lignes.size(); ++i) {
    const QVariantList& ligne = lot.lignes.at(i);
    donnees.ajouterLigne(ligne, ligne.value(placeId).toLongLong(),
                         bases.isEmpty() ? std::nullopt : bases.at(i));
  }
  QByteArray corps = entete;
  serveur::encoderOctets(donnees.texte(), corps);
  return corps;
}

QCoro::Task<auto_sync_detail::ReponseLot> auto_sync_detail::envoyerLot(QFuture<QByteArray> ecriture,
                                                                       QByteArray suffixe) {
  QByteArray corps = co_await ecriture;
  corps += '&' + suffixe;
  QElapsedTimer envoi;
  envoi.start();
  ReponseLot r;
  r.reponse = co_await ServeurClient::instance().postFormulaireEncode(
      QStringLiteral("/meruva/mob/api_auto_sync.php"), std::move(corps), horloge::delaiMs(kDelaiPushMs));
  r.ms = envoi.elapsed();
  co_return r;
}

// The tables the file held when it was opened were prepared then: this finds them ready, or
// prepares one that a service made since. A missing table waits for the next start; one whose
// preparation failed is tried again at the next pass.
void AutoSyncService::_ensureSyncReady(Executor& db, const QString& table, const QString& etatCol) {
  if (_tablesPretes.contains(table)) return;
  try {
    const std::optional<bool> brancheCol = preparationEnvoi::preparer(db, table, etatCol);
    if (brancheCol) {
      _tablesManquantes.remove(table);
      _brancheCol.insert(table, *brancheCol);
    } else {
      _tablesManquantes.insert(table);
    }
    _tablesPretes.insert(table);
  } catch (const std::exception& e) {
    log(QStringLiteral("ensureSyncReady ") + table + QStringLiteral(": ") + texteErreur(e));
  }
}

QCoro::Task<ResultatEnvoiTable> AutoSyncService::_syncTable(FicheSync entree, QString idm, QString idsuc) {
  Executor* db = co_await DatabaseService::instance().database();
  _ensureSyncReady(*db, entree.table, entree.etatCol);
  ResultatEnvoiTable total;
  if (_tablesManquantes.contains(entree.table)) co_return total;

  const QString t = verifierIdentifiant(entree.table);
  const QString col = preparationEnvoi::colonneEtatSql(entree.etatCol);
  QString selection = QStringLiteral("SELECT * FROM ") + t + QStringLiteral(" WHERE idm = ? AND ") +
                      preparationEnvoi::conditionAEnvoyer(col, aBrancheCol(entree.table)) +
                      QStringLiteral(" AND id > ?");
  if (!entree.extraWhere.isEmpty()) selection += QStringLiteral(" AND ") + entree.extraWhere;
  selection += QStringLiteral(" ORDER BY id ASC LIMIT %1").arg(kLignesParLot);
  const QByteArray entete = serveur::encoderFormulaire({{QStringLiteral("action"), entree.action},
                                                        {QStringLiteral("idm"), idm},
                                                        {QStringLiteral("id_suc"), idsuc}}) +
                            QByteArrayLiteral("&data=");
  const bool avecBase = entree.table == QLatin1String("produits");
  auto_sync_detail::LectureLot lecture{selection, idm, avecBase, 0};

  // Batches are read on one worker, written out on the pool's threads and acknowledged on another
  // worker, so that the UI thread only carries the transfers, and the next batch is read while the one
  // before is written out, the server stores the one before that and an earlier answer is written. On
  // a fast link several batches share it; on a slow one a batch goes when the one before is
  // answered, as each must get through within its time-out. Answers are applied in the order the
  // batches went.
  std::deque<auto_sync_detail::LotEnVol> enVol;
  std::deque<auto_sync_detail::Marquage> marquages;
  std::optional<QCoro::Task<auto_sync_detail::LotPrepare>> preparation = _lecteur->executer(lecture);
  int lots = 0;
  QByteArray suffixeEnvoi;  // this device and this send's number, drawn at the first batch
  std::exception_ptr premierEchec;
  for (;;) {
    if (preparation && enVol.size() < std::size_t(_lotsEnVolPermis)) {
      auto_sync_detail::LotPrepare lot = co_await *preparation;
      preparation.reset();
      if (lot.lot.lignes.isEmpty() || premierEchec || _arretDemande) continue;
      ++lots;
      if (lot.lot.lignes.size() == kLignesParLot && lots < kLotsParAppel && !_arretDemande) {
        lecture.curseur = lot.dernierId;
        preparation = _lecteur->executer(lecture);
      }
      if (suffixeEnvoi.isEmpty())
        suffixeEnvoi =
            serveur::encoderFormulaire({{QStringLiteral("poste"), uneFois::poste()},
                                        {QStringLiteral("envoi"), QString::number(numeroEnvoi())}});
      QFuture<QByteArray> corps =
          QtConcurrent::run(&auto_sync_detail::corpsDuLot, lot.lot, lot.bases, entete);
      QCoro::Task<auto_sync_detail::ReponseLot> reponse =
          auto_sync_detail::envoyerLot(std::move(corps), suffixeEnvoi);
      auto_sync_detail::LotEnVol envoi{std::move(lot), std::move(reponse)};
      enVol.push_back(std::move(envoi));
      continue;
    }
    if (enVol.empty()) break;

    auto_sync_detail::LotEnVol courant = std::move(enVol.front());
    enVol.pop_front();
    const auto_sync_detail::ReponseLot repondu = co_await courant.reponse;
    const ReponseServeur& reponse = repondu.reponse;
    _lotsEnVolPermis = reponse.ok() && repondu.ms < horloge::delaiMs(kReponseRapideMs) ? kLotsEnVolMax : 1;
    // After a failure the batches still on the wire are waited for and applied, then the call fails.
    try {
      const QJsonObject reponseJson = lireReponsePush(reponse);
      const QList<qint64> acquittes = acquittesDuLot(reponseJson, courant.lot.envoyees);
      const QJsonArray rejetsRecus = reponseJson.value(QStringLiteral("rejected")).toArray();
      if (!rejetsRecus.isEmpty()) {
        qInfo().noquote() << QStringLiteral("AutoSync ") + entree.table + QStringLiteral(" rejets: ") +
                                 QString::fromUtf8(QJsonDocument(rejetsRecus).toJson(QJsonDocument::Compact));
        QJsonArray rejets = rejetsDuLot(reponseJson, courant.lot.envoyees);
        db = co_await DatabaseService::instance().database();
        // A row refused with its event takes the event's other rows with it, here at once; the
        // server's copy of a row it holds comes with the refusal.
        QStringList refuses;
        QList<evenementRefuse::LigneRefusee> lignesRefusees;
        PreferencesStore& prefs = PreferencesStore::instance();
        for (qsizetype i = rejets.size() - 1; i >= 0; --i) {
          const QJsonObject rejet = rejets.at(i).toObject();
          const QString cle = serveur::texte(rejet.value(QStringLiteral("evenement")));
          if (cle.isEmpty()) continue;
          refuses << cle;
          const qint64 lid = serveur::texte(rejet.value(QStringLiteral("_lid"))).toLongLong();
          const QJsonValue tenue = rejet.value(QStringLiteral("tenue"));
          lignesRefusees << evenementRefuse::LigneRefusee{
              entree.table, lid, tenue.isObject() ? std::optional(tenue.toObject()) : std::nullopt};
          // Its count of refusals before quarantine no longer matters: the row is marked now.
          const QString compte = cleRejet(entree.table, lid);
          if (prefs.containsKey(compte)) prefs.remove(compte);
          rejets.removeAt(i);
        }
        if (!refuses.isEmpty())
          DatabaseService::instance().transaction([&](Executor& tx) {
            evenementRefuse::marquer(tx, refuses, lignesRefusees);
            // Refused sale lines give their units back to their products' stock.
            QHash<QPair<QString, QString>, QStringList> produits;
            for (const QString& cle : std::as_const(refuses))
              for (const Row& l : tx.rawQuery(
                       QStringLiteral("SELECT DISTINCT idm, id_suc, barcode FROM ventes WHERE %1 AND "
                                      "COALESCE(barcode, '') <> ''")
                           .arg(evenementRefuse::sqlDeLaFamille(QLatin1String(evenementRefuse::kColonne))),
                       {cle}))
                produits[{l.value(QStringLiteral("idm")).toString(),
                          l.value(QStringLiteral("id_suc")).toString()}]
                    << StockService::bcStr(l.value(QStringLiteral("barcode")));
            for (auto it = produits.cbegin(); it != produits.cend(); ++it)
              StockService::recomputeProduits(tx, it.value(), it.key().second, it.key().first);
          });
        _quarantaineRejets(*db, entree.table, entree.etatCol, rejets);
        total.rejetes += refuses.size();
        total.rejetes += rejets.size();
      }
      if (!acquittes.isEmpty()) {
        QCoro::Task<int> marquage = _travailleur->executer(
            [t, col, etatCol = entree.etatCol, lot = std::move(courant.lot), acquittes](ConnexionSqlite& c) {
              c.commencer();
              try {
                const int n = marquerInchangees(c, t, col, etatCol, lot.lot, lot.envoyees, acquittes);
                c.valider();
                return n;
              } catch (...) {
                c.annuler();
                throw;
              }
            });
        marquages.push_back({std::move(marquage), acquittes});
      }
    } catch (...) {
      if (!premierEchec) premierEchec = std::current_exception();
    }
  }
  // The writing worker runs the markings in the order the answers came.
  for (auto_sync_detail::Marquage& m : marquages) {
    try {
      const int changees = co_await m.changees;
      pull::noterAcquittees(entree.table, m.acquittes);
      if (changees < m.acquittes.size())
        log(QStringLiteral("%1: %2 ligne(s) modifiée(s) pendant l'envoi → renvoyée(s) au prochain lot")
                .arg(entree.table)
                .arg(m.acquittes.size() - changees));
      try {
        PreferencesStore& prefs = PreferencesStore::instance();
        prefs.ecrireEnLot([&] {
          for (qint64 id : m.acquittes)
            if (prefs.containsKey(cleRejet(entree.table, id))) prefs.remove(cleRejet(entree.table, id));
        });
      } catch (...) {
        qWarning().noquote() << QStringLiteral("Rejets des lignes acquittées non effacés : ") +
                                    texteErreurCourante(std::current_exception());
      }
      total.acked += changees;
    } catch (...) {
      if (!premierEchec) premierEchec = std::current_exception();
    }
  }
  if (premierEchec) std::rethrow_exception(premierEchec);
  co_return total;
}

void AutoSyncService::_quarantaineRejets(Executor& db, const QString& table, const QString& etatCol,
                                         const QJsonArray& rejetes) {
  try {
    PreferencesStore& prefs = PreferencesStore::instance();
    // The counters of one answer are saved together.
    prefs.ecrireEnLot([&] {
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
        const QString col = preparationEnvoi::colonneEtatSql(etatCol);
        const proprietaires::Portee marque(proprietaires::Proprietaire::reception);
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
    });
  } catch (const std::exception& e) {
    log(QStringLiteral("quarantaine: ") + texteErreur(e));
  }
  recompterQuarantaine(db);
}
