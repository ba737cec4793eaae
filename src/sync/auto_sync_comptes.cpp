// What is still to send, the quarantine, one table sent again and the forced export.
#include <QDebug>
#include <QList>
#include <QPair>

#include "core/connexion_sqlite.h"
#include "core/database_service.h"
#include "core/erreur.h"
#include "core/formats_date.h"
#include "core/horloge.h"
#include "core/lecteur_nombre.h"
#include "core/montants.h"
#include "core/preferences_store.h"
#include "core/preparation_envoi.h"
#include "core/proprietaires.h"
#include "core/travailleur_base.h"
#include "sync/auto_sync_service.h"

namespace {
int quarantaineCourante = 0;

QString texteResultatRelance(const ResultatEnvoiTable& r) {
  if (r.rejetes >= 1) return QStringLiteral("%1 envoyé(s), %2 rejeté(s)").arg(r.acked).arg(r.rejetes);
  if (r.acked >= 1) return QStringLiteral("%1 envoyé(s)").arg(r.acked);
  return QStringLiteral("À jour");
}

qint64 compterLignes(Executor& db, const QString& sql, const QVariantList& args) {
  const Rows r = db.rawQuery(sql, args);
  return r.isEmpty() ? 0 : r.first().value(QStringLiteral("n")).toLongLong();
}
}  // namespace

namespace autoSyncComptes {
namespace {
// Takings of the day per currency: table, amount, rows counted, currency column.
struct RecetteJour {
  const char* table;
  const char* montant;
  const char* condition;
  const char* devise;
};
const RecetteJour kRecettesJour[] = {
    {"ventes", "tot_pv + COALESCE(tva, 0)", "CAST(status AS TEXT) IN ('0', '5')", "devise"},
    {"parking_encaissements", "montant", "CAST(status AS TEXT) = '0'", "devise"},
    {"operations_paiement_taxes", "montant", "CAST(status AS TEXT) = '0'", "devise"},
    {"operations_changes", "profit", "CAST(status AS TEXT) = '0'", "devise_profit"},
    {"operations_epargne_carte", "montant", "CAST(status AS TEXT) = '0' AND operation = 'depot'", "devise"},
};

// The morning line (low stock, expiring batches) and the evening one (the day's takings).
QPair<QString, QString> alertesAdmin(Executor& db, const QString& idm, const QString& idsuc,
                                     const QString& aujourdhui) {
  const qint64 stockBas = compterLignes(
      db,
      QStringLiteral(
          "SELECT COUNT(*) AS n FROM produits WHERE idm = ? AND id_suc = ? AND CAST(status AS TEXT) = '0' "
          "AND COALESCE(nature, '') <> 'Service' AND ((COALESCE(stoc_risque, 0) > 0 AND qte <= stoc_risque) "
          "OR (COALESCE(stoc_risque, 0) = 0 AND qte <= 3))"),
      {idm, idsuc});
  // A batch counts when its live rows expiring within 30 days still hold some of it; its other
  // rows (no expiry date, or a later one) are left out of that quantity.
  const qint64 lotsExpirant = compterLignes(
      db,
      QStringLiteral(
          "SELECT COUNT(*) AS n FROM (SELECT e.barcode, e.numero_lot, "
          "SUM(CASE WHEN e.operation IN ('Entree', 'Retour') THEN e.qte "
          "WHEN e.operation IN ('Sortie', 'Perdu', 'Avarie', 'Transfert') THEN -e.qte ELSE 0 END) "
          "- COALESCE((SELECT SUM(v.qte) FROM ventes v WHERE v.idm = e.idm AND v.id_suc = e.id_suc "
          "AND v.barcode = e.barcode AND v.numero_lot = e.numero_lot AND CAST(v.status AS TEXT) <> '1' "
          "AND COALESCE(v.nature, '') <> 'Service' AND COALESCE(v.vendre_sans_stock, '') <> 'oui'), 0) AS "
          "reste "
          "FROM entre_sorties e WHERE e.idm = ? AND e.id_suc = ? AND CAST(e.status AS TEXT) = '0' "
          "AND COALESCE(e.numero_lot, '') <> '' AND COALESCE(e.date_expiration, '') <> '' "
          "AND e.date_expiration <= date('now', '+30 days') GROUP BY e.barcode, e.numero_lot) "
          "WHERE reste > 0"),
      {idm, idsuc});
  QStringList parties;
  if (stockBas > 0) parties << QStringLiteral("%1 produit(s) proche(s) de la rupture de stock").arg(stockBas);
  if (lotsExpirant > 0)
    parties << QStringLiteral("%1 lot(s) qui expire(nt) dans les 30 jours").arg(lotsExpirant);
  QPair<QString, QString> a;
  a.first = parties.isEmpty() ? QString()
                              : QStringLiteral("Bonjour ! Vous avez ") +
                                    parties.join(QStringLiteral(" et ")) + QLatin1Char('.');

  QList<QPair<QString, double>> totaux;  // in the order the currencies first appear
  for (const RecetteJour& r : kRecettesJour) {
    try {
      const QString devise = QString::fromLatin1(r.devise);
      const Rows lignes = db.rawQuery(
          QStringLiteral("SELECT COALESCE(NULLIF(%1, ''), 'FC') AS devise, SUM(%2) AS total FROM %3 "
                         "WHERE idm = ? AND id_suc = ? AND substr(date_operation, 1, 10) = ? AND %4 "
                         "GROUP BY COALESCE(NULLIF(%1, ''), 'FC') ORDER BY MIN(id)")
              .arg(devise, QString::fromLatin1(r.montant), QString::fromLatin1(r.table),
                   QString::fromLatin1(r.condition)),
          {idm, idsuc, aujourdhui});
      for (const Row& l : lignes) {
        const QString d = l.value(QStringLiteral("devise")).toString();
        const double v = lecteurNombre::champ(l, "total");
        auto it = std::find_if(totaux.begin(), totaux.end(), [&](const auto& p) { return p.first == d; });
        if (it == totaux.end())
          totaux.append({d, v});
        else
          it->second += v;
      }
    } catch (...) {
      qWarning().noquote() << QStringLiteral("Recettes du jour non lues (") + QString::fromLatin1(r.table) +
                                  QStringLiteral(") : ") + texteErreurCourante(std::current_exception());
    }
  }
  QStringList recettes;
  for (const auto& [devise, total] : totaux)
    if (total > 0) recettes << montants::formatMontant(total, devise);
  a.second = recettes.isEmpty()
                 ? QString()
                 : QStringLiteral("Recette totale d'aujourd'hui : ") + recettes.join(QStringLiteral(" + ")) +
                       QStringLiteral(". Bonne soirée !");
  return a;
}

// Not a coroutine: no frame holds the job's lambda.
QCoro::Task<QPair<QString, QString>> alertesSurFil(TravailleurBase& t, QString idm, QString idsuc,
                                                   QString aujourdhui) {
  return t.executer([=](ConnexionSqlite& c) { return alertesAdmin(c, idm, idsuc, aujourdhui); });
}

}  // namespace
}  // namespace autoSyncComptes

int AutoSyncService::quarantaine() { return quarantaineCourante; }

int AutoSyncService::recompterQuarantaine(Executor& db) {
  const QString idm = PreferencesStore::instance().texte(QStringLiteral("idm"));
  qint64 n = 0;
  for (const char* table : {"ventes", "entre_sorties"})
    n += compterLignes(db,
                       QStringLiteral("SELECT COUNT(*) AS n FROM ") + QString::fromLatin1(table) +
                           QStringLiteral(" WHERE etat = 'rejete' AND idm = ?"),
                       {idm});
  if (quarantaineCourante != int(n)) {
    quarantaineCourante = int(n);
    Q_EMIT quarantaineChangee(quarantaineCourante);
  }
  return quarantaineCourante;
}

QCoro::Task<int> AutoSyncService::rafraichirQuarantaine() {
  try {
    Executor* db = co_await DatabaseService::instance().database();
    co_return recompterQuarantaine(*db);
  } catch (...) {
    co_return quarantaineCourante;
  }
}

QCoro::Task<int> AutoSyncService::relancerQuarantaine() {
  Executor* db = co_await DatabaseService::instance().database();
  const QString idm = PreferencesStore::instance().texte(QStringLiteral("idm"));
  int n = 0;
  {
    // The push's own mark, taken off the rows it held back.
    const proprietaires::Portee marque(proprietaires::Proprietaire::reception);
    for (const char* table : {"ventes", "entre_sorties"})
      n += db->rawUpdate(QStringLiteral("UPDATE ") + QString::fromLatin1(table) +
                             QStringLiteral(" SET etat = 'no' WHERE etat = 'rejete' AND idm = ?"),
                         {idm});
  }
  co_await rafraichirQuarantaine();
  kick();
  co_return n;
}

QCoro::Task<> AutoSyncService::refreshCounts() {
  try {
    PreferencesStore& prefs = PreferencesStore::instance();
    const QString idm = prefs.texte(QStringLiteral("idm"));
    const QString idsuc = prefs.texte(QStringLiteral("idsuc"));
    if (idm.isEmpty()) co_return;
    Executor* db = co_await DatabaseService::instance().database();
    QList<QPair<QString, QString>> comptages;  // table, count statement
    for (const FicheSync& entree : registreSync::pourSecteur(prefs.texte(QStringLiteral("secteur")))) {
      _ensureSyncReady(*db, entree.table, entree.etatCol);
      if (_tablesManquantes.contains(entree.table)) continue;
      // Rows from id 1 on, as the selections take them; the id bound also leads SQLite to the
      // index of the rows to send rather than one over all the firm's rows.
      QString sql = QStringLiteral("SELECT COUNT(*) AS n FROM ") + verifierIdentifiant(entree.table) +
                    QStringLiteral(" WHERE idm = ? AND ") +
                    preparationEnvoi::conditionAEnvoyer(preparationEnvoi::colonneEtatSql(entree.etatCol),
                                                        aBrancheCol(entree.table)) +
                    QStringLiteral(" AND id > 0");
      if (!entree.extraWhere.isEmpty()) sql += QStringLiteral(" AND ") + entree.extraWhere;
      comptages.append({entree.table, sql});
    }
    // On the worker, whose cache holds what the sends have just written; a table whose count
    // fails is left out.
    QCoro::Task<QMap<QString, int>> comptage = _travailleur->executer([comptages, idm](ConnexionSqlite& c) {
      QMap<QString, int> n;
      for (const auto& [table, sql] : comptages) {
        try {
          n.insert(table, int(compterLignes(c, sql, {idm})));
        } catch (...) {
          // That table is left out of the counts.
        }
      }
      return n;
    });
    const QMap<QString, int> parTable = co_await comptage;
    int total = 0;
    for (int n : parTable) total += n;
    SyncStatus::Changements c{.pendingTotal = total, .pendingParTable = parTable};
    if (const std::optional<qint64> ms = prefs.getInt(QStringLiteral("auto_sync_last_ok_ms")))
      c.lastOkMs = *ms;
    publier(c);
    if (_crochets.alertesPending) _crochets.alertesPending(_actif(prefs) ? total : 0);
    if (prefs.texte(QStringLiteral("internet_only"), QStringLiteral("non")) == QLatin1String("non") &&
        prefs.texte(QStringLiteral("role")) == QLatin1String("Admin")) {
      // The expiring batches walk the branch's whole journal: on the worker, not the UI thread.
      const QString aujourdhui = horloge::maintenant().date().toString(formatsDate::kJourStocke);
      try {
        const QPair<QString, QString> a =
            co_await autoSyncComptes::alertesSurFil(*_travailleur, idm, idsuc, aujourdhui);
        if (_crochets.alerteMatin) _crochets.alerteMatin(a.first);
        if (_crochets.alerteRecettes) _crochets.alerteRecettes(a.second);
      } catch (const std::exception& e) {
        log(QStringLiteral("alertes admin: ") + texteErreur(e));
      }
    }
  } catch (...) {
    log(QStringLiteral("refreshCounts: ") + texteErreurCourante(std::current_exception()));
  }
}

QCoro::Task<> AutoSyncService::relancerTable(FicheSync entree) {
  if (_passeEnCours) co_return;
  _passeEnCours = true;
  _arretDemande = false;
  QMap<QString, QString> resume = _status.resumeParTable;
  publier({.running = true, .tableEnCours = entree.label});
  try {
    PreferencesStore& prefs = PreferencesStore::instance();
    const ResultatEnvoiTable r =
        co_await _syncTable(entree, prefs.texte(QStringLiteral("idm")), prefs.texte(QStringLiteral("idsuc")));
    resume.insert(entree.label, texteResultatRelance(r));
  } catch (...) {
    const QString texte = texteErreurCourante(std::current_exception());
    resume.insert(entree.label, QStringLiteral("Erreur : ") + texte);
    log(QStringLiteral("relance ") + entree.table + QStringLiteral(": ") + texte);
  }
  publier({.running = false, .clearTableEnCours = true, .resumeParTable = resume});
  _passeEnCours = false;
  co_await refreshCounts();
}

QCoro::Task<> AutoSyncService::exportForce(QDate debut, QDate fin) {
  PreferencesStore& prefs = PreferencesStore::instance();
  const QString idm = prefs.texte(QStringLiteral("idm"));
  const QString idsuc = prefs.texte(QStringLiteral("idsuc"));
  if (idm.isEmpty()) co_return;
  const QString de = debut.toString(formatsDate::kJourStocke);
  const QString a = fin.toString(formatsDate::kJourStocke) + QStringLiteral(" 23:59:59");
  Executor* db = co_await DatabaseService::instance().database();
  for (const FicheSync& entree : registreSync::pourSecteur(prefs.texte(QStringLiteral("secteur")))) {
    _ensureSyncReady(*db, entree.table, entree.etatCol);
    if (_tablesManquantes.contains(entree.table)) continue;
    try {
      const std::optional<QSet<QString>> colonnes = DatabaseService::colonnesDe(*db, entree.table);
      if (!colonnes) continue;
      QString sql = QStringLiteral("UPDATE ") + verifierIdentifiant(entree.table) + QStringLiteral(" SET ") +
                    preparationEnvoi::colonneEtatSql(entree.etatCol) +
                    QStringLiteral(" = 'no' WHERE idm = ?");
      QVariantList args{idm};
      if (colonnes->contains(QStringLiteral("id_suc"))) {
        sql += QStringLiteral(" AND id_suc = ?");
        args << idsuc;
      }
      if (colonnes->contains(QStringLiteral("date_operation"))) {
        if (colonnes->contains(QStringLiteral("journee"))) {
          sql += QStringLiteral(
              " AND (date_operation BETWEEN ? AND ? OR (COALESCE(journee, '') <> '' AND journee "
              "BETWEEN ? AND ?))");
          args << de << a << de << a;
        } else {
          sql += QStringLiteral(" AND date_operation BETWEEN ? AND ?");
          args << de << a;
        }
      }
      if (!entree.extraWhere.isEmpty()) sql += QStringLiteral(" AND ") + entree.extraWhere;
      // The push's own mark: the rows go to the server again as they are.
      const proprietaires::Portee marque(proprietaires::Proprietaire::reception);
      db->rawUpdate(sql, args);
    } catch (...) {
      qWarning().noquote() << QStringLiteral("Lignes non remises à envoyer (") + entree.table +
                                  QStringLiteral(") : ") + texteErreurCourante(std::current_exception());
    }
  }
  co_await syncNow({.force = true, .ignoreMode = true});
}
