/*
 * Reads the loyalty settings with their defaults and saves changes for the whole firm. A save is
 * written to the local preferences first, then sent; if it does not get through, its keys are
 * merged into a JSON object kept in the same store. "renvoyerEnAttente" sends that object again
 * later, and "avantEtape" places this resend ahead of another step. The reason for the last
 * failure lives in one variable shared by the whole process, so "message" must be called after the
 * save it describes and before another one.
 */
#include "fidelite/fidelite_reglages_service.h"

#include <QDebug>
#include <QJsonDocument>
#include <QJsonObject>

#include "core/fidelite_cles.h"
#include "core/horloge.h"
#include "core/lecteur_nombre.h"
#include "core/preference.h"
#include "core/preferences_store.h"
#include "fidelite/champs_fidelite.h"

const QString FideliteReglagesService::kChemin = QStringLiteral("/meruva/mob/api_fidelite_reglages.php");
const QString FideliteReglagesService::kCleEnAttente = fideliteCles::cleEnAttente();

namespace {
QString raisonDerniereSauvegarde;

// Absent or unparsable text gives an empty object, which callers read as nothing to resend.
QJsonObject enAttenteReglages() {
  return QJsonDocument::fromJson(
             PreferencesStore::instance().texte(FideliteReglagesService::kCleEnAttente).toUtf8())
      .object();
}

void poserEnAttenteReglages(const QJsonObject& o) {
  auto& p = PreferencesStore::instance();
  // An empty queue removes the key instead of storing "{}".
  if (o.isEmpty())
    p.remove(FideliteReglagesService::kCleEnAttente);
  else
    p.setString(FideliteReglagesService::kCleEnAttente,
                QString::fromUtf8(QJsonDocument(o).toJson(QJsonDocument::Compact)));
}

// Parameters are taken by value so that the coroutine frame still holds them after the first
// suspension.
QCoro::Task<> renvoyerPuisSuite(std::function<QCoro::Task<>(QString, QString)> suite, QString idm,
                                QString idsuc) {
  // The outcome is ignored on purpose of order only: the next step runs whether or not the resend
  // succeeded.
  co_await FideliteReglagesService::renvoyerEnAttente();
  if (suite) co_await suite(idm, idsuc);
}
}  // namespace

// 0 stands for no threshold, and is also the result for an unreadable or negative setting.
double FideliteReglagesService::seuilMinimum() {
  const auto v = lecteurNombre::valeur(preference::texte(QStringLiteral("fid_seuil_mini")));
  return v && *v > 0 ? *v : 0;
}

double FideliteReglagesService::plafondPourcent() {
  const auto v = lecteurNombre::valeur(preference::texte(QStringLiteral("fid_plafond_pct")));
  // Zero does not mean a cap of 0 %: like a missing or negative value it gives 50. Values above
  // 100 are brought down to 100.
  if (!v || *v <= 0) return 50;
  return std::min(*v, 100.0);
}

bool FideliteReglagesService::plafondActif() {
  return preference::estOui(QStringLiteral("fid_plafond_actif"));
}

double FideliteReglagesService::valeurDuPoint() {
  const auto v = lecteurNombre::valeur(preference::texte(QStringLiteral("fid_valeur_point")));
  // The fallback to 1 keeps the result strictly positive, so it can be used as a divisor.
  return v && *v > 0 ? *v : 1;
}

QString FideliteReglagesService::deviseDuPoint() {
  auto& p = PreferencesStore::instance();
  const QString d = p.texte(QStringLiteral("fid_devise_point")).trimmed();
  if (!d.isEmpty()) return d;
  return p.getString(QStringLiteral("devise")).value_or(QStringLiteral("FC"));
}

bool FideliteReglagesService::codeExige() { return preference::estOui(QStringLiteral("fid_code_exige")); }

QString FideliteReglagesService::message(bool ok, const QString& libelle) {
  if (ok)
    return libelle +
           QStringLiteral(
               " enregistré pour toute l'entreprise. Les autres postes l'appliqueront dans la minute.");
  // The reason may be empty; trimming then removes the space left after the full stop.
  return (libelle + QStringLiteral(" enregistré. ") + raisonDerniereSauvegarde).trimmed();
}

QCoro::Task<bool> FideliteReglagesService::enregistrer(ChampsFormulaire reglages) {
  auto& p = PreferencesStore::instance();
  ChampsFormulaire gardes;
  // The local write comes before the session and role checks, so a false result can still mean
  // that the settings already apply on this computer.
  p.ecrireEnLot([&] {
    for (const auto& [cle, valeur] : reglages) {
      // Unknown keys are neither stored nor sent; if none remains, the save stops with its own
      // reason.
      if (!fideliteCles::estReglage(cle)) continue;
      gardes.append({cle, valeur});
      p.setString(cle, valeur);
    }
  });
  if (gardes.isEmpty()) {
    raisonDerniereSauvegarde = QStringLiteral("Aucun réglage reconnu.");
    co_return false;
  }
  const QString idm = p.texte(QStringLiteral("idm"));
  const QString id = p.texte(QStringLiteral("id"));
  if (idm.isEmpty() || id.isEmpty()) {
    raisonDerniereSauvegarde = QStringLiteral("Session incomplète : reconnectez-vous.");
    co_return false;
  }
  // The early exits above and here send nothing and leave the resend queue untouched.
  if (p.texte(QStringLiteral("role")).toLower() != QLatin1String("admin")) {
    raisonDerniereSauvegarde = QStringLiteral(
        "Enregistré sur ce poste seulement : seul l'administrateur applique un réglage à tous les postes.");
    co_return false;
  }
  const Issue issue = co_await envoyer(gardes, idm, id);
  // A newer value replaces a kept one: sent now, or kept in its place.
  if (issue == Issue::NonParvenue)
    garder(gardes);
  else
    oublier(gardes);
  co_return issue == Issue::Acceptee;
}

// Makes one attempt and sets the shared reason on each outcome. "Refusee" means that the server
// answered without accepting, "NonParvenue" that no usable answer came back; only the latter makes
// the caller keep the values.
QCoro::Task<FideliteReglagesService::Issue> FideliteReglagesService::envoyer(ChampsFormulaire reglages,
                                                                             QString idm, QString id) {
  ChampsFormulaire champs =
      fideliteChamps::champs("action", QStringLiteral("ecrire_fidelite_reglages"), "idm", idm, "id", id);
  champs += reglages;
  ReponseServeur r =
      co_await ServeurClient::instance().postFormulaire(kChemin, champs, horloge::delaiMs(kDelaiMs));
  // An HTTP error status is an answer, so it counts as a refusal and is not queued for another
  // try.
  if (r.echec == EchecServeur::ErreurHttp || (r.ok() && r.statutHttp != 200)) {
    raisonDerniereSauvegarde =
        QStringLiteral("Le serveur a répondu ") + QString::number(r.statutHttp) + QLatin1Char('.');
    co_return Issue::Refusee;
  }
  // The body is parsed only if the transport succeeded. A body that does not parse is treated like
  // a lost connection, so the save will be sent again.
  if (!r.ok() || !r.lireJson()) {
    qInfo().noquote() << QStringLiteral("FideliteReglages : envoi impossible (") +
                             (r.detail.isEmpty() || r.echec == EchecServeur::DelaiDepasse ? r.texteEchec()
                                                                                          : r.detail) +
                             QStringLiteral(")");
    raisonDerniereSauvegarde =
        QStringLiteral("Enregistré sur ce poste. Les autres postes l'auront dès que la connexion revient.");
    co_return Issue::NonParvenue;
  }
  if (serveur::status(r.json)) {
    raisonDerniereSauvegarde.clear();
    co_return Issue::Acceptee;
  }
  if (r.json.contains(QStringLiteral("message")))
    raisonDerniereSauvegarde = serveur::texte(r.json.value(QStringLiteral("message")));
  else
    raisonDerniereSauvegarde = QStringLiteral("Réponse inattendue du serveur.");
  co_return Issue::Refusee;
}

void FideliteReglagesService::garder(const ChampsFormulaire& reglages) {
  QJsonObject o = enAttenteReglages();
  // Merges by key: if a cap is already waiting and a threshold is saved now, both wait; saving the
  // cap again replaces its value.
  for (const auto& [cle, valeur] : reglages) o.insert(cle, valeur);
  poserEnAttenteReglages(o);
}

void FideliteReglagesService::oublier(const ChampsFormulaire& reglages) {
  QJsonObject o = enAttenteReglages();
  // Only the keys of this save leave; others still waiting from earlier saves remain.
  for (const auto& [cle, valeur] : reglages) o.remove(cle);
  poserEnAttenteReglages(o);
}

QCoro::Task<bool> FideliteReglagesService::renvoyerEnAttente() {
  const QJsonObject o = enAttenteReglages();
  if (o.isEmpty()) co_return false;
  auto& p = PreferencesStore::instance();
  const QString idm = p.texte(QStringLiteral("idm"));
  const QString id = p.texte(QStringLiteral("id"));
  if (idm.isEmpty() || id.isEmpty()) co_return false;
  ChampsFormulaire reglages;
  // Follows the order of the known keys, not that of the JSON object. A queued key outside that
  // list is not sent.
  for (const QString& cle : fideliteCles::reglages())
    if (o.contains(cle)) reglages.append({cle, o.value(cle).toString()});
  const QString raison = raisonDerniereSauvegarde;
  const Issue issue = co_await envoyer(reglages, idm, id);
  raisonDerniereSauvegarde = raison;  // the reason belongs to the user's own saves
  if (issue == Issue::NonParvenue) co_return false;
  // Sent keys leave the queue unless a newer save replaced them meanwhile.
  QJsonObject reste = enAttenteReglages();
  // The queue is read again because it may have changed during the wait. If "50" was sent and "60"
  // was queued meanwhile, the values differ and "60" stays for the next resend.
  for (const auto& [cle, valeur] : reglages)
    if (reste.value(cle).toString() == valeur) reste.remove(cle);
  poserEnAttenteReglages(reste);
  // A refusal also takes the sent keys out of the queue, but returns false.
  co_return issue == Issue::Acceptee;
}

std::function<QCoro::Task<>(QString, QString)> FideliteReglagesService::avantEtape(
    std::function<QCoro::Task<>(QString, QString)> suite) {
  // The lambda is not itself a coroutine: it passes a copy of the step to one, so the running task
  // does not depend on the lambda staying alive.
  return [suite](QString idm, QString idsuc) { return renvoyerPuisSuite(suite, idm, idsuc); };
}
