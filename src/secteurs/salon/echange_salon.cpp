#include "secteurs/salon/echange_salon.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include "core/api_http.h"
#include "core/database_service.h"
#include "core/envoi_manuel.h"
#include "core/erreur.h"
#include "core/executor.h"
#include "core/horloge.h"
#include "secteurs/salon/salon_donnees.h"
#include "sync/fusion_recue.h"
#include "sync/pull_commun.h"

// Named, as coroutine frames hold them.
namespace echangeSalonDetail {
// The spelling of the messages these screens have always shown.
const QString kDelai = QStringLiteral("Délai d'attente de la requête dépassé");

struct Echange {
  const char* table;
  const char* envoi;     // sync_....php
  const char* reponse;   // recuperer_....php
  const char* champ;     // rows field, both ways
  const char* champSuc;  // branch field of the import
  const char* nom;       // the name that, with the firm and branch, is a received row's key
};
constexpr Echange kCoiffeurs{
    "coiffeurs", "sync_coiffeurs.php", "recuperer_coiffeurs.php", "coiffeurs", "idsuc", "nom"};
constexpr Echange kServices{
    "services_salon", "sync_services_salon.php", "recuperer_services_salon.php", "services", "id_suc",
    "nom_service"};

QString chemin(const char* fichier) { return QStringLiteral("/meruva/mob/") + QString::fromLatin1(fichier); }

QCoro::Task<ResultatEnvoiManuel> exporter(const Echange* e) {
  const salonDonnees::Contexte c = salonDonnees::contexte();
  EnvoiManuel envoi;
  envoi.table = QString::fromLatin1(e->table);
  envoi.selection = QStringLiteral("idm = ? AND id_suc = ?");
  envoi.arguments = {c.idm, c.idSuc};
  envoi.chemin = chemin(e->envoi);
  envoi.champ = QString::fromLatin1(e->champ);
  envoi.autresChamps = {{QStringLiteral("idm"), c.idm}, {QStringLiteral("id_suc"), c.idSuc}};
  envoi.tranche = 0;      // the server takes the branch's whole list at once
  envoi.marquer = false;  // these tables have no send state
  co_return co_await envoiManuel::envoyer(envoi);
}

// The answer of an import, or the text of its failure (thrown).
struct ReponseImport {
  int statutHttp = 0;
  QJsonObject json;
  quint64 depuis = 0;  // the push's acknowledgements when the request left
};

QCoro::Task<ReponseImport> importer(const Echange* e, salonDonnees::Contexte c) {
  ChampsFormulaire champs{{QStringLiteral("idm"), c.idm}, {QString::fromLatin1(e->champSuc), c.idSuc}};
  const quint64 depuis = pull::sequenceAcquittements();
  ReponseServeur r =
      co_await ApiHttp::post(chemin(e->reponse), champs, horloge::delaiMs(echangeSalon::kDelaiImportMs));
  if (r.echec == EchecServeur::DelaiDepasse) throw ErreurMeruva(QStringLiteral("Exception: ") + kDelai);
  if (r.statutHttp == 0) throw ErreurMeruva(r.texteEchec());
  if (r.statutHttp != 200) co_return ReponseImport{r.statutHttp, {}, depuis};
  QJsonParseError erreur;
  const QJsonDocument doc = QJsonDocument::fromJson(r.corps, &erreur);
  if (erreur.error != QJsonParseError::NoError || !doc.isObject())
    throw ErreurMeruva(texteEchecServeur(EchecServeur::ReponseIllisible));
  co_return ReponseImport{200, doc.object(), depuis};
}

// Merges the received rows in order; those merged before a failure stay.
bool fusionner(Executor& ex, const Echange& e, const QJsonObject& reponse, quint64 depuis,
               void (*fusion)(FusionRecue&, const QJsonObject&)) {
  if (reponse.value(QStringLiteral("status")).toString() != QLatin1String("success") ||
      !reponse.contains(QLatin1String(e.champ)))
    return false;
  FusionRecue f(ex, QString::fromLatin1(e.table),
                {QString::fromLatin1(e.nom), QStringLiteral("idm"), QStringLiteral("id_suc")}, depuis);
  // Of two services of one name the first alone follows the server.
  if (&e == &kServices) f.seulementLaPremiere();
  for (const QJsonValue& v : reponse.value(QLatin1String(e.champ)).toArray()) fusion(f, v.toObject());
  return true;
}

QString messageOu(const QJsonObject& o, const QString& defaut) {
  const QJsonValue m = o.value(QStringLiteral("message"));
  if (m.isUndefined() || m.isNull()) return defaut;
  return serveur::message(o);
}
}  // namespace echangeSalonDetail

namespace echangeSalon {

QCoro::Task<Issue> _exporterCoiffeurs() {
  const ResultatEnvoiManuel r = co_await echangeSalonDetail::exporter(&echangeSalonDetail::kCoiffeurs);
  using I = ResultatEnvoiManuel::Issue;
  if (r.issue == I::Rien) co_return Issue{false, QStringLiteral("Exception: Aucune donnée à synchroniser !")};
  if (r.statutHttp != 0 && r.statutHttp != 200)
    co_return Issue{false, QStringLiteral("Exception: Erreur serveur (code %1)").arg(r.statutHttp)};
  if (r.issue == I::Envoye)
    co_return Issue{true, QStringLiteral("Coiffeurs synchronisés en ligne avec succès !")};
  if (r.issue == I::Refuse)
    co_return Issue{false, r.message.isEmpty() ? QStringLiteral("Erreur inconnue") : r.message};
  co_return Issue{false, r.message};
}

QCoro::Task<Issue> _importerCoiffeurs() {
  const salonDonnees::Contexte c = salonDonnees::contexte();
  if (c.idm.isEmpty()) co_return Issue{false, QStringLiteral("Erreur : ID utilisateur manquant !")};
  try {
    const echangeSalonDetail::ReponseImport r =
        co_await echangeSalonDetail::importer(&echangeSalonDetail::kCoiffeurs, c);
    if (r.statutHttp != 200) co_return Issue{false, QStringLiteral("Erreur serveur : %1.").arg(r.statutHttp)};
    Executor* db = co_await DatabaseService::instance().database();
    if (echangeSalonDetail::fusionner(*db, echangeSalonDetail::kCoiffeurs, r.json, r.depuis,
                                      &salonDonnees::fusionnerCoiffeur))
      co_return Issue{true, QStringLiteral("Coiffeurs importés avec succès!")};
    co_return Issue{false, echangeSalonDetail::messageOu(r.json, QStringLiteral("Aucune donnée reçue"))};
  } catch (const std::exception& e) {
    co_return Issue{false, QStringLiteral("Erreur lors de la synchronisation : ") + texteErreur(e)};
  }
}

QCoro::Task<Issue> _exporterServices() {
  const ResultatEnvoiManuel r = co_await echangeSalonDetail::exporter(&echangeSalonDetail::kServices);
  using I = ResultatEnvoiManuel::Issue;
  if (r.issue == I::Rien)
    co_return Issue{false, QStringLiteral("Erreur export: Exception: Aucun service à exporter")};
  if (r.statutHttp != 0 && r.statutHttp != 200)
    co_return Issue{false, QStringLiteral("Erreur export: Erreur serveur (code %1)").arg(r.statutHttp)};
  if (r.issue == I::Envoye) co_return Issue{true, QStringLiteral("Exportation réussie")};
  if (r.issue == I::Refuse)
    co_return Issue{false, r.message.isEmpty() ? QStringLiteral("Erreur") : r.message};
  co_return Issue{false, QStringLiteral("Erreur export: ") + r.message};
}

QCoro::Task<Issue> _importerServices() {
  const salonDonnees::Contexte c = salonDonnees::contexte();
  if (c.idm.isEmpty()) co_return Issue{false, QStringLiteral("ID utilisateur manquant")};
  try {
    const echangeSalonDetail::ReponseImport r =
        co_await echangeSalonDetail::importer(&echangeSalonDetail::kServices, c);
    if (r.statutHttp != 200)
      co_return Issue{false, QStringLiteral("Erreur import: Erreur serveur (code %1)").arg(r.statutHttp)};
    Executor* db = co_await DatabaseService::instance().database();
    if (echangeSalonDetail::fusionner(*db, echangeSalonDetail::kServices, r.json, r.depuis,
                                      &salonDonnees::fusionnerService))
      co_return Issue{true, QStringLiteral("Services importés avec succès")};
    co_return Issue{false, echangeSalonDetail::messageOu(r.json, QStringLiteral("Aucune donnée"))};
  } catch (const std::exception& e) {
    QString t = texteErreur(e);
    // The service import names its time-out without the coiffeurs' "Exception: ".
    if (t.startsWith(QLatin1String("Exception: "))) t = t.mid(11);
    co_return Issue{false, QStringLiteral("Erreur import: ") + t};
  }
}

}  // namespace echangeSalon
