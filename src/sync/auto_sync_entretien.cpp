#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include "core/api_http.h"
#include "core/database_service.h"
#include "core/erreur.h"
#include "core/executor.h"
#include "core/formats_date.h"
#include "core/horloge.h"
#include "core/preferences_store.h"
#include "sync/auto_sync_service.h"

namespace {
constexpr int kLignesParReancrage = 400;
constexpr int kDelaiReancrageMs = 40000;
constexpr int kDelaiCacheMs = 40000;
constexpr int kDelaiEntretienMs = 60000;
const QString kCheminReancrage = QStringLiteral("/meruva/mob/reancrer_baseline.php");
const QString kCheminCache = QStringLiteral("/meruva/mob/recalc_cache_stock.php");
const QString kCheminEntretien = QStringLiteral("/meruva/mob/maintenance_coherence.php");
// Bumped when the server's maintenance changes, so that every branch is asked again.
const QString kRevisionEntretien = QStringLiteral("2026-10-03b");

// The installation's key: its preference, else its environment variable. Never logged.
QString cleInstallationEntretien(const PreferencesStore& p, const char* preference, const char* variable) {
  const QString v = p.texte(QString::fromLatin1(preference));
  if (!v.isEmpty()) return v;
  return qEnvironmentVariable(variable);
}

// A whole number, or 0 when missing or not an integer.
qint64 entierEntretien(const QJsonObject& o, const char* cle) {
  const QJsonValue v = o.value(QLatin1String(cle));
  if (!v.isDouble()) return 0;
  const double d = v.toDouble();
  return d == double(qint64(d)) ? qint64(d) : 0;
}

// Built outside the coroutines: GCC 12 cannot keep braced lists of temporaries in a coroutine frame.
ChampsFormulaire champsReancrage(const QString& cle, const QString& idm, const QString& idSuc,
                                 const Rows& lot) {
  QJsonArray lignes;
  for (const Row& r : lot) {
    const QVariant qte = r.value(QStringLiteral("qte"));
    lignes.append(QJsonObject{{QStringLiteral("barcode"), r.value(QStringLiteral("barcode")).toString()},
                              {QStringLiteral("stock_client"), qte.isNull() ? 0.0 : qte.toDouble()}});
  }
  return {
      {QStringLiteral("cle"), cle},
      {QStringLiteral("idm"), idm},
      {QStringLiteral("id_suc"), idSuc},
      {QStringLiteral("lignes"), QString::fromUtf8(QJsonDocument(lignes).toJson(QJsonDocument::Compact))}};
}

ChampsFormulaire champsCache(const QString& cle, const QString& idm) {
  return {{QStringLiteral("cle"), cle}, {QStringLiteral("idm"), idm}};
}

ChampsFormulaire champsEntretien(const QString& idm, const QString& idSuc) {
  return {{QStringLiteral("idm"), idm},
          {QStringLiteral("id_suc"), idSuc},
          {QStringLiteral("budget"), QStringLiteral("20")}};
}

}  // namespace

QString AutoSyncService::cleReancrage(const PreferencesStore& p) {
  return cleInstallationEntretien(p, "cle_reancrage_baseline", "MERUVA_CLE_REANCRAGE_BASELINE");
}

QString AutoSyncService::cleRecalcCache(const PreferencesStore& p) {
  return cleInstallationEntretien(p, "cle_recalc_cache_stock", "MERUVA_CLE_RECALC_CACHE_STOCK");
}

QCoro::Task<> AutoSyncService::_reancrerBaselineServeur(PreferencesStore* prefs, QString idm, QString idSuc) {
  PreferencesStore& p = prefs ? *prefs : PreferencesStore::instance();
  if (idm.isEmpty()) co_return;
  const QString drapeau = QStringLiteral("reancrage_baseline_v2_fait_") + idm + QLatin1Char('_') + idSuc;
  if (p.getBool(drapeau).value_or(false)) {
    log(QStringLiteral("ré-ancrage baseline : déjà fait pour %1/%2 (drapeau posé) → rien à faire")
            .arg(idm, idSuc));
    co_return;
  }
  try {
    Executor* db = co_await DatabaseService::instance().database();
    const Rows produits = db->rawQuery(
        QStringLiteral(
            "SELECT p.barcode AS barcode, p.qte AS qte FROM produits p WHERE p.idm = ? "
            "AND p.id_suc = ? AND CAST(p.status AS TEXT) = '0' AND COALESCE(p.nature, '') <> "
            "'Service' AND COALESCE(p.barcode, '') <> '' AND EXISTS (SELECT 1 FROM entre_sorties e "
            "WHERE e.idm = p.idm AND e.id_suc = p.id_suc AND e.barcode = p.barcode "
            "AND e.operation = 'Report initial') ORDER BY p.id"),
        {idm, idSuc});
    log(QStringLiteral("ré-ancrage baseline : %1 produit(s) porteur(s) d'une baseline locale pour %2/%3")
            .arg(produits.size())
            .arg(idm, idSuc));
    if (produits.isEmpty()) {
      p.setBool(drapeau, true);
      log(QStringLiteral("ré-ancrage baseline : rien à envoyer → drapeau posé (ne repassera plus)"));
      co_return;
    }
    const QString cle = cleReancrage(p);
    if (cle.isEmpty()) throw ErreurMeruva(QStringLiteral("clé d'autorisation non configurée"));
    qint64 crees = 0;
    for (qsizetype debut = 0, k = 1; debut < produits.size(); debut += kLignesParReancrage, ++k) {
      ChampsFormulaire champs = champsReancrage(cle, idm, idSuc, produits.mid(debut, kLignesParReancrage));
      ReponseServeur rep =
          co_await ApiHttp::post(kCheminReancrage, champs, horloge::delaiMs(kDelaiReancrageMs));
      if (rep.statutHttp == 0)
        throw ErreurServeur(rep.echec, rep.detail.isEmpty() ? rep.texteEchec() : rep.detail);
      const QJsonDocument doc = QJsonDocument::fromJson(rep.corps);
      const QJsonObject o = doc.object();
      if (!doc.isObject() || !serveur::status(o)) {
        log(QStringLiteral("ré-ancrage baseline : réponse serveur en erreur → %1 (retentera)")
                .arg(doc.isObject() ? serveur::message(o) : rep.texte()));
        co_return;
      }
      if (o.value(QStringLiteral("crees")).isDouble())
        crees += qint64(o.value(QStringLiteral("crees")).toDouble());
      log(QStringLiteral(
              "ré-ancrage baseline : lot %1 → créées=%2, déjà présentes=%3, delta zéro=%4, inconnues=%5")
              .arg(k)
              .arg(serveur::texte(o.value(QStringLiteral("crees"))),
                   serveur::texte(o.value(QStringLiteral("ignores_baseline_existante"))),
                   serveur::texte(o.value(QStringLiteral("ignores_delta_zero"))),
                   serveur::texte(o.value(QStringLiteral("ignores_produit_inconnu")))));
    }
    p.setBool(drapeau, true);
    log(QStringLiteral("ré-ancrage baseline serveur terminé : %1 baseline(s) recréée(s) sur %2 produit(s)")
            .arg(crees)
            .arg(produits.size()));
  } catch (...) {
    log(QStringLiteral("ré-ancrage baseline: ") + texteErreurCourante(std::current_exception()));
  }
}

QCoro::Task<> AutoSyncService::_reconcilierCacheServeur(PreferencesStore* prefs) {
  PreferencesStore& p = prefs ? *prefs : PreferencesStore::instance();
  const QString idm = p.texte(QStringLiteral("idm"));
  if (idm.isEmpty()) co_return;
  const QString drapeau = QStringLiteral("recalc_cache_serveur_v1_") + idm;
  if (p.getBool(drapeau).value_or(false)) co_return;
  try {
    const QString cle = cleRecalcCache(p);
    if (cle.isEmpty()) throw ErreurMeruva(QStringLiteral("clé d'autorisation non configurée"));
    ChampsFormulaire champs = champsCache(cle, idm);
    ReponseServeur rep = co_await ApiHttp::post(kCheminCache, champs, horloge::delaiMs(kDelaiCacheMs));
    if (rep.statutHttp == 0)
      throw ErreurServeur(rep.echec, rep.detail.isEmpty() ? rep.texteEchec() : rep.detail);
    const QJsonDocument doc = QJsonDocument::fromJson(rep.corps);
    if (!doc.isObject() || !serveur::status(doc.object())) co_return;
    p.setBool(drapeau, true);
    log(QStringLiteral("cache stock serveur réaligné : %1 produit(s)")
            .arg(serveur::texte(doc.object().value(QStringLiteral("produits_realignes")))));
  } catch (...) {
    log(QStringLiteral("réconciliation cache serveur: ") + texteErreurCourante(std::current_exception()));
  }
}

QCoro::Task<bool> AutoSyncService::demanderEntretienServeur(QString idm, QString idSuc) {
  try {
    ChampsFormulaire champs = champsEntretien(idm, idSuc);
    ReponseServeur rep =
        co_await ApiHttp::post(kCheminEntretien, champs, horloge::delaiMs(kDelaiEntretienMs));
    if (rep.statutHttp == 0)
      throw ErreurServeur(rep.echec, rep.detail.isEmpty() ? rep.texteEchec() : rep.detail);
    if (rep.statutHttp != 200) {
      log(QStringLiteral("serveur : entretien impossible (HTTP %1) — sera réessayé").arg(rep.statutHttp));
      co_return false;
    }
    QJsonParseError erreur;
    const QJsonDocument doc = QJsonDocument::fromJson(rep.corps, &erreur);
    if (!doc.isObject()) throw ErreurMeruva(QStringLiteral("réponse illisible : ") + erreur.errorString());
    const QJsonObject o = doc.object();
    if (serveur::texte(o.value(QStringLiteral("status"))) != QLatin1String("success")) {
      const QString message =
          o.contains(QStringLiteral("message")) ? serveur::message(o) : QStringLiteral("?");
      log(QStringLiteral("serveur : entretien refusé (%1)").arg(message));
      co_return false;
    }
    const qint64 somme = entierEntretien(o, "reports") + entierEntretien(o, "ancrages") +
                         entierEntretien(o, "lignes") + entierEntretien(o, "categories") +
                         entierEntretien(o, "produits");
    if (somme > 0) {
      log(QStringLiteral("serveur (succursale ") + idSuc + QStringLiteral(") : ") +
          QString::number(entierEntretien(o, "reports")) + QStringLiteral(" report(s) négatif(s), ") +
          QString::number(entierEntretien(o, "ancrages")) +
          QStringLiteral(" report(s) posé(s) après coup, ") + QString::number(entierEntretien(o, "lignes")) +
          QStringLiteral(" ligne(s) en double, ") + QString::number(entierEntretien(o, "categories")) +
          QStringLiteral(" catégorie(s) en double, ") + QString::number(entierEntretien(o, "produits")) +
          QStringLiteral(" fiche(s) produit en double · ") +
          QString::number(entierEntretien(o, "differents")) +
          QStringLiteral(" ligne(s) laissée(s) de côté · ") +
          QString::number(entierEntretien(o, "recalcules")) + QStringLiteral(" produit(s) recalculé(s)"));
    }
    const QJsonValue complet = o.value(QStringLiteral("complet"));
    co_return !(complet.isBool() && !complet.toBool());
  } catch (...) {
    log(QStringLiteral("serveur : entretien impossible (%1)")
            .arg(texteErreurCourante(std::current_exception())));
    co_return false;
  }
}

QCoro::Task<> AutoSyncService::signalerReportsNegatifsAuServeur(QString idm, Rows repares) {
  if (idm.isEmpty()) co_return;
  QStringList branches;
  for (const Row& r : repares) {
    const QString suc = r.value(QStringLiteral("id_suc")).toString();
    if (!suc.isEmpty() && !branches.contains(suc)) branches << suc;
  }
  for (const QString& suc : branches) co_await demanderEntretienServeur(idm, suc);
}

QString AutoSyncService::_lireBuild() {
  if (_build == QLatin1String("0")) {
    // The build number, not the version: a new build of the same version asks again.
    const QString n = QCoreApplication::instance()
                          ? QCoreApplication::instance()->property("buildNumber").toString()
                          : QString();
    _build = n.trimmed().isEmpty() ? QStringLiteral("x") : n.trimmed();
  }
  return _build;
}

QCoro::Task<> AutoSyncService::_verifierReportsServeurQuotidien(QString idm, QStringList branches) {
  if (idm.isEmpty()) co_return;
  try {
    PreferencesStore& p = PreferencesStore::instance();
    const QString build = _lireBuild();
    const QString aujourdhui = horloge::maintenant().date().toString(formatsDate::kJourStocke);
    for (const QString& suc : branches) {
      if (suc.isEmpty()) continue;
      const QString cle = QStringLiteral("entretien_serveur_") + build + QLatin1Char('_') +
                          kRevisionEntretien + QLatin1Char('_') + idm + QLatin1Char('_') + suc;
      if (p.texte(cle) == aujourdhui) continue;
      const bool fini = co_await demanderEntretienServeur(idm, suc);
      if (fini) p.setString(cle, aujourdhui);
    }
  } catch (...) {
    log(QStringLiteral("entretien serveur : ") + texteErreurCourante(std::current_exception()));
  }
}
