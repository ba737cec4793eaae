#include "secteurs/restaurant/tables_restaurant.h"

#include <algorithm>

#include <QDebug>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include "core/api_http.h"
#include "core/cle_ligne.h"
#include "core/database_service.h"
#include "core/en_texte.h"
#include "core/erreur.h"
#include "core/formats_date.h"
#include "core/horloge.h"
#include "core/iu_util.h"
#include "core/preference.h"
#include "core/preferences_store.h"
#include "secteurs/restaurant/api_rired.h"
#include "secteurs/restaurant/chiffres_restaurant.h"
#include "sync/fusion_recue.h"
#include "sync/pull_commun.h"

namespace tablesRestaurant {
namespace {

MessageRestaurant barre(const QString& t) { return {t, false, false}; }

}  // namespace
}  // namespace tablesRestaurant

// Held in coroutine frames: a named namespace, since GCC warns about frames of anonymous types.
namespace tables_restaurant_detail {
struct ReponseImport {
  std::optional<QJsonObject> objet;
  MessageRestaurant erreur;
};

// One post of an import; its failures come back as the message to show.
QCoro::Task<ReponseImport> posterImport(QString fichier, ChampsFormulaire champs, QString delaiDepasse) {
  ReponseImport r;
  const QString prefixe = QStringLiteral("Erreur lors de la synchronisation : ");
  const ReponseServeur rep = co_await ApiHttp::post(QStringLiteral("/meruva/mob/") + fichier, champs,
                                                    horloge::delaiMs(tablesRestaurant::kDelaiImportMs));
  if (rep.statutHttp == 0) {
    r.erreur =
        tablesRestaurant::barre(prefixe + (rep.echec == EchecServeur::DelaiDepasse
                                               ? QStringLiteral("Exception: ") + delaiDepasse
                                               : (rep.detail.isEmpty() ? rep.texteEchec() : rep.detail)));
    co_return r;
  }
  if (rep.statutHttp != 200) {
    r.erreur = tablesRestaurant::barre(QStringLiteral("Erreur serveur : ") + QString::number(rep.statutHttp) +
                                       QLatin1Char('.'));
    co_return r;
  }
  QJsonParseError e;
  const QJsonDocument doc = QJsonDocument::fromJson(rep.corps, &e);
  if (e.error != QJsonParseError::NoError || !doc.isObject()) {
    r.erreur = tablesRestaurant::barre(prefixe + (e.error != QJsonParseError::NoError
                                                      ? e.errorString()
                                                      : QStringLiteral("Réponse invalide")));
    co_return r;
  }
  r.objet = doc.object();
  co_return r;
}
}  // namespace tables_restaurant_detail
using tables_restaurant_detail::posterImport;
using tables_restaurant_detail::ReponseImport;

namespace tablesRestaurant {

const QString kConnexionImpossible =
    QStringLiteral("Connexion au serveur impossible. Vérifiez votre connexion internet.");

bool enLigne() { return preference::estOui(QStringLiteral("internet_only")); }

void ordonner(Rows& tables) {
  std::stable_sort(tables.begin(), tables.end(), [](const Row& a, const Row& b) {
    return chiffresRestaurant::nombre(a.value(QStringLiteral("id"))) <
           chiffresRestaurant::nombre(b.value(QStringLiteral("id")));
  });
}

QCoro::Task<std::optional<Rows>> chargerTables() {
  if (enLigne()) {
    const ChampsFormulaire champs{{QStringLiteral("action"), QStringLiteral("get_tables")}};
    std::optional<Rows> r = apiRired::lignes(co_await apiRired::poster(champs));
    if (r) ordonner(*r);
    co_return r;
  }
  const auto idm = PreferencesStore::instance().getString(QStringLiteral("idm"));
  const auto idSuc = PreferencesStore::instance().getString(QStringLiteral("idsuc"));
  if (!idm || !idSuc) {
    qInfo().noquote() << QStringLiteral("Valeurs 'idm' ou 'idsuc' manquantes dans SharedPreferences.");
    co_return std::nullopt;
  }
  Executor* db = co_await DatabaseService::instance().database();
  co_return db->rawQuery(
      QStringLiteral("SELECT * FROM tbl WHERE idm = ? AND id_suc = ? AND status = '0' ORDER BY id"),
      {*idm, *idSuc});
}

QCoro::Task<Rows> chargerServeurs(std::shared_ptr<CacheServeurs> cache) {
  if (enLigne()) {
    const QDateTime maintenant = horloge::maintenant();
    if (cache->liste && cache->rempli.secsTo(maintenant) < kCacheServeursS) co_return *cache->liste;
    const ChampsFormulaire champs{{QStringLiteral("action"), QStringLiteral("get_serveurs")}};
    const auto r = apiRired::lignes(co_await apiRired::poster(champs));
    if (!r) co_return Rows{};
    cache->liste = *r;
    cache->rempli = maintenant;
    co_return *r;
  }
  const auto idm = PreferencesStore::instance().getString(QStringLiteral("idm"));
  const auto idSuc = PreferencesStore::instance().getString(QStringLiteral("idsuc"));
  if (!idm || !idSuc) co_return Rows{};
  Executor* db = co_await DatabaseService::instance().database();
  co_return db->rawQuery(
      QStringLiteral("SELECT * FROM serveurs WHERE idm = ? AND id_suc = ? AND status = '0'"), {*idm, *idSuc});
}

QString nouvelIu(Executor& db, const QString& idm, const QDateTime& quand) {
  // Order lines name their table by it: two devices adding a table within one second must not share
  // them, so the second carries the random tail every merge key has; one this device holds is drawn again.
  for (;;) {
    const QString iu = quand.toString(formatsDate::kHorodatage) + queueIu();
    if (db.rawQuery(QStringLiteral("SELECT 1 FROM tbl WHERE idm = ? AND iu = ? LIMIT 1"), {idm, iu})
            .isEmpty())
      return iu;
  }
}

QCoro::Task<MessageRestaurant> ajouterTable(QString nom) {
  const QString idm = preference::texte(QStringLiteral("idm"));
  const QString idSuc = preference::texte(QStringLiteral("idsuc"));
  Executor* db = co_await DatabaseService::instance().database();
  const QString iu = nouvelIu(*db, idm, horloge::maintenant());
  if (enLigne()) {
    const ChampsFormulaire champs{{QStringLiteral("action"), QStringLiteral("add_table")},
                                  {QStringLiteral("nom_tbl"), nom},
                                  {QStringLiteral("iu"), iu}};
    const auto r = co_await apiRired::poster(champs);
    if (!r) co_return tablesRestaurant::barre(kConnexionImpossible);
    if (!serveur::status(*r)) {
      const QString m = serveur::message(*r);
      co_return tablesRestaurant::barre(m.isEmpty() ? QStringLiteral("Erreur serveur") : m);
    }
    co_return MessageRestaurant{{}, false, true};
  }
  const bool existe =
      !db->rawQuery(QStringLiteral("SELECT 1 FROM tbl WHERE nom_tbl = ? AND idm = ? AND id_suc = ? "
                                   "AND status = '0' LIMIT 1"),
                    {nom, idm, idSuc})
           .isEmpty();
  if (existe)
    co_return tablesRestaurant::barre(QStringLiteral("Table \"") + nom + QStringLiteral("\" existe déjà."));
  DatabaseService::instance().insert(QStringLiteral("tbl"),
                                     {{QStringLiteral("nom_tbl"), nom},
                                      {QStringLiteral("idm"), idm},
                                      {QStringLiteral("id_suc"), idSuc},
                                      {QStringLiteral("status"), QStringLiteral("0")},
                                      {QStringLiteral("etat"), QStringLiteral("no")},
                                      {QStringLiteral("serveur"), QStringLiteral("no")},
                                      {QStringLiteral("iu"), iu}},
                                     Conflit::Replace);
  co_return MessageRestaurant{{}, false, true};
}

namespace {
// An action of the desk's endpoint whose answer only tells that the server was reached.
QCoro::Task<MessageRestaurant> posterSimple(ChampsFormulaire champs) {
  const auto r = co_await apiRired::poster(std::move(champs));
  co_return r ? MessageRestaurant{{}, false, true} : tablesRestaurant::barre(kConnexionImpossible);
}

QCoro::Task<MessageRestaurant> majLocale(QString id, Row valeurs) {
  co_await DatabaseService::instance().database();
  DatabaseService::instance().update(QStringLiteral("tbl"), valeurs, QStringLiteral("id = ?"), {id});
  co_return MessageRestaurant{{}, false, true};
}
}  // namespace

// Not coroutines: the fields are built before anything waits.
QCoro::Task<MessageRestaurant> renommerTable(QString id, QString nom) {
  if (enLigne())
    return posterSimple({{QStringLiteral("action"), QStringLiteral("update_table")},
                         {QStringLiteral("id"), id},
                         {QStringLiteral("nom_tbl"), nom}});
  return majLocale(id, {{QStringLiteral("nom_tbl"), nom}});
}

QCoro::Task<MessageRestaurant> supprimerTable(QString id) {
  if (enLigne())
    return posterSimple(
        {{QStringLiteral("action"), QStringLiteral("delete_table")}, {QStringLiteral("id"), id}});
  return majLocale(
      id, {{QStringLiteral("status"), QStringLiteral("1")}, {QStringLiteral("etat"), QStringLiteral("no")}});
}

QCoro::Task<MessageRestaurant> affecterServeur(QString idTable, QString serveurNom) {
  if (enLigne())
    return posterSimple({{QStringLiteral("action"), QStringLiteral("update_serveur")},
                         {QStringLiteral("table_id"), idTable},
                         {QStringLiteral("serveur"), serveurNom}});
  return majLocale(idTable, {{QStringLiteral("serveur"), serveurNom}});
}

int lignesOuvertes(Executor& db, const QString& idm, const QString& idSuc, const QString& iu) {
  const Rows r = db.rawQuery(QStringLiteral("SELECT COUNT(*) AS n FROM ventes WHERE idm = ? AND id_suc = ? "
                                            "AND status = 3 AND tableid = ?"),
                             {idm, idSuc, iu});
  return r.isEmpty() ? 0 : r.first().value(QStringLiteral("n")).toInt();
}

QCoro::Task<MessageRestaurant> recevoirTables() {
  const QString idm = preference::texte(QStringLiteral("idm"));
  const QString idSuc = preference::texte(QStringLiteral("idsuc"));
  if (idm.isEmpty() || idSuc.isEmpty())
    co_return MessageRestaurant{QStringLiteral("Erreur : ID utilisateur ou succursale manquant !"), true};
  const ChampsFormulaire champs{{QStringLiteral("idm"), idm}, {QStringLiteral("id_suc"), idSuc}};
  const quint64 depuis = pull::sequenceAcquittements();
  const ReponseImport r = co_await posterImport(QStringLiteral("recuperer_tables.php"), champs,
                                                QStringLiteral("Délai d'attente de la requête dépassé"));
  if (!r.objet) co_return r.erreur;
  const QJsonValue data = r.objet->value(QStringLiteral("data"));
  if (!serveur::status(*r.objet) || !data.isArray()) {
    const QString m = serveur::message(*r.objet);
    co_return tablesRestaurant::barre(m.isEmpty() ? QStringLiteral("Aucune donnée trouvée") : m);
  }
  try {
    co_await DatabaseService::instance().database();
    DatabaseService::instance().transaction([&](Executor& t) {
      FusionRecue fusion(t, QStringLiteral("tbl"),
                         {QStringLiteral("iu"), QStringLiteral("idm"), QStringLiteral("id_suc")}, depuis);
      for (const QJsonValue& v : data.toArray()) {
        const QVariantMap l = v.toObject().toVariantMap();
        const auto val = [&](const char* c) { return enTexte::valeur(l.value(QString::fromLatin1(c))); };
        fusion.ecrire({val("iu"), val("idm"), val("id_suc")}, {{QStringLiteral("nom_tbl"), val("nom_tbl")},
                                                               {QStringLiteral("serveur"), val("serveur")},
                                                               {QStringLiteral("status"), val("status")}});
      }
    });
  } catch (const std::exception& e) {
    co_return tablesRestaurant::barre(QStringLiteral("Erreur lors de la synchronisation : ") +
                                      texteErreur(e));
  }
  co_return MessageRestaurant{QStringLiteral("Tables importées avec succès !"), false, true};
}

QCoro::Task<MessageRestaurant> recevoirServeurs() {
  const QString idm = preference::texte(QStringLiteral("idm"));
  const QString idSuc = preference::texte(QStringLiteral("idsuc"));
  if (idm.isEmpty()) co_return MessageRestaurant{QStringLiteral("Erreur : ID utilisateur manquant !"), true};
  const ChampsFormulaire champs{{QStringLiteral("idm"), idm}, {QStringLiteral("idsuc"), idSuc}};
  const quint64 depuis = pull::sequenceAcquittements();
  const ReponseImport r = co_await posterImport(QStringLiteral("recuperer_serveurs.php"), champs,
                                                QStringLiteral("Délai d attente de la requête dépassé"));
  if (!r.objet) co_return r.erreur;
  const QJsonValue liste = r.objet->value(QStringLiteral("serveurs"));
  if (!serveur::status(*r.objet) || !liste.isArray())
    co_return tablesRestaurant::barre(serveur::message(*r.objet));
  try {
    co_await DatabaseService::instance().database();
    DatabaseService::instance().transaction([&](Executor& t) {
      FusionRecue fusion(t, QStringLiteral("serveurs"),
                         {QStringLiteral("nom"), QStringLiteral("idm"), QStringLiteral("id_suc")}, depuis);
      for (const QJsonValue& v : liste.toArray()) {
        const QVariantMap l = v.toObject().toVariantMap();
        const auto val = [&](const char* c) { return enTexte::valeur(l.value(QString::fromLatin1(c))); };
        Row nouveau = ligneServeur(t, val("nom"), val("idm"), val("id_suc"));
        nouveau.insert(QStringLiteral("status"), val("status"));
        // The server's own key, when it has one, so that the row is not sent back as a second waiter.
        if (cleLigne::reelle(val("iu"))) nouveau.insert(QStringLiteral("iu"), val("iu"));
        fusion.ecrire({val("nom"), val("idm"), val("id_suc")}, {{QStringLiteral("status"), val("status")}},
                      nouveau);
      }
    });
  } catch (const std::exception& e) {
    co_return tablesRestaurant::barre(QStringLiteral("Erreur lors de la synchronisation : ") +
                                      texteErreur(e));
  }
  co_return MessageRestaurant{QStringLiteral("Serveurs importés avec succès!"), false, true};
}

Row ligneServeur(Executor& db, const QString& nom, const QString& idm, const QString& idSuc) {
  QString iu = QStringLiteral("SRV_%1_%2_%3").arg(idm, idSuc, nom.trimmed().toUpper());
  if (!db.rawQuery(QStringLiteral("SELECT 1 FROM serveurs WHERE iu = ? LIMIT 1"), {iu}).isEmpty())
    iu = newIu(QStringLiteral("SRV"));
  return {{QStringLiteral("nom"), nom},
          {QStringLiteral("idm"), idm},
          {QStringLiteral("id_suc"), idSuc},
          {QStringLiteral("iu"), iu},
          {QStringLiteral("status"), QStringLiteral("0")},
          {QStringLiteral("etat"), QStringLiteral("no")}};
}

Rows filtrer(const Rows& tables, const QString& texte) {
  const QString t = texte.toLower();
  if (t.isEmpty()) return tables;
  Rows r;
  for (const Row& l : tables)
    if (l.value(QStringLiteral("nom_tbl")).toString().toLower().contains(t) ||
        l.value(QStringLiteral("serveur")).toString().toLower().contains(t))
      r << l;
  return r;
}

}  // namespace tablesRestaurant
