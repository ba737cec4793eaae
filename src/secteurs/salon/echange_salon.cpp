#include "secteurs/salon/echange_salon.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include "core/api_http.h"
#include "core/envoi_manuel.h"
#include "core/erreur.h"
#include "core/horloge.h"
#include "secteurs/salon/salon_donnees.h"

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
};
constexpr Echange kCoiffeurs{"coiffeurs", "sync_coiffeurs.php", "recuperer_coiffeurs.php", "coiffeurs",
                             "idsuc"};
constexpr Echange kServices{"services_salon", "sync_services_salon.php", "recuperer_services_salon.php",
                            "services", "id_suc"};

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
};

QCoro::Task<ReponseImport> importer(const Echange* e, salonDonnees::Contexte c) {
  ChampsFormulaire champs{{QStringLiteral("idm"), c.idm}, {QString::fromLatin1(e->champSuc), c.idSuc}};
  ReponseServeur r =
      co_await ApiHttp::post(chemin(e->reponse), champs, horloge::delaiMs(echangeSalon::kDelaiImportMs));
  if (r.echec == EchecServeur::DelaiDepasse) throw ErreurMeruva(QStringLiteral("Exception: ") + kDelai);
  if (r.statutHttp == 0) throw ErreurMeruva(r.texteEchec());
  if (r.statutHttp != 200) co_return ReponseImport{r.statutHttp, {}};
  QJsonParseError erreur;
  const QJsonDocument doc = QJsonDocument::fromJson(r.corps, &erreur);
  if (erreur.error != QJsonParseError::NoError || !doc.isObject())
    throw ErreurMeruva(texteEchecServeur(EchecServeur::ReponseIllisible));
  co_return ReponseImport{200, doc.object()};
}

// Merges the received rows in order; those merged before a failure stay.
bool fusionner(const QJsonObject& reponse, const char* champ, void (*fusion)(const QJsonObject&)) {
  if (reponse.value(QStringLiteral("status")).toString() != QLatin1String("success") ||
      !reponse.contains(QLatin1String(champ)))
    return false;
  for (const QJsonValue& v : reponse.value(QLatin1String(champ)).toArray()) fusion(v.toObject());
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
    if (echangeSalonDetail::fusionner(r.json, echangeSalonDetail::kCoiffeurs.champ,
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
    if (echangeSalonDetail::fusionner(r.json, echangeSalonDetail::kServices.champ,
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
