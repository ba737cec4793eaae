#include "core/envoi_manuel.h"

#include <QDebug>
#include <QJsonDocument>
#include <QJsonObject>
#include <atomic>

#include "core/api_http.h"
#include "core/database_service.h"
#include "core/ecrivain_json.h"
#include "core/erreur.h"
#include "core/executor.h"
#include "core/horloge.h"
#include "core/registre_sync.h"

// Held in a coroutine frame: a named namespace, since GCC warns about frames holding types of an
// anonymous one.
namespace envoi_manuel_detail {
std::atomic<int>& enCours() {
  static std::atomic<int> n{0};
  return n;
}
struct EnvoiEnCours {
  EnvoiEnCours() { ++enCours(); }
  ~EnvoiEnCours() { --enCours(); }
  EnvoiEnCours(const EnvoiEnCours&) = delete;
  EnvoiEnCours& operator=(const EnvoiEnCours&) = delete;
};
}  // namespace envoi_manuel_detail

QString ResultatEnvoiManuel::texteRefus() const {
  return statutHttp != 200 ? QStringLiteral("Erreur serveur : ") + QString::number(statutHttp) : message;
}

namespace envoiManuel {
namespace {
// The registry's own condition on the rows that may leave the device ("Report initial" rows stay).
QString conditionRegistre(const QString& table) {
  for (const FicheSync& s : registreSync::specs())
    if (s.table == table && !s.extraWhere.isEmpty())
      return QStringLiteral(" AND (") + s.extraWhere + QLatin1Char(')');
  return {};
}

QString etatDeTable(const QString& table) {
  return registreSync::etatColDe(table).value_or(QStringLiteral("etat"));
}
}  // namespace

QByteArray tableauJson(const QStringList& colonnes, const QList<QVariantList>& lignes, qsizetype debut,
                       qsizetype fin) {
  EcrivainJson e;
  e.debutTableau();
  for (qsizetype i = debut; i < fin; ++i) {
    e.debutObjet();
    const QVariantList& l = lignes.at(i);
    for (qsizetype c = 0; c < colonnes.size(); ++c) e.membre(colonnes.at(c), l.value(c));
    e.finObjet();
  }
  e.finTableau();
  return e.texte();
}

int envoisEnCours() { return envoi_manuel_detail::enCours().load(); }

QCoro::Task<ResultatEnvoiManuel> envoyer(EnvoiManuel envoi) {
  const envoi_manuel_detail::EnvoiEnCours enCours;
  ResultatEnvoiManuel res;
  verifierIdentifiant(envoi.table);
  Executor* db = co_await DatabaseService::instance().database();
  QString sql = QStringLiteral("SELECT * FROM ") + envoi.table;
  if (!envoi.selection.isEmpty()) sql += QStringLiteral(" WHERE (") + envoi.selection + QLatin1Char(')');
  const QString registre = conditionRegistre(envoi.table);
  if (!registre.isEmpty())
    sql += (envoi.selection.isEmpty() ? QStringLiteral(" WHERE 1") : QString()) + registre;
  const LignesBrutes brutes = db->rawQueryListes(sql, envoi.arguments);
  res.lignes = int(brutes.lignes.size());
  if (brutes.lignes.isEmpty()) co_return res;

  const qsizetype tranche = envoi.tranche > 0 ? envoi.tranche : brutes.lignes.size();
  for (qsizetype debut = 0; debut < brutes.lignes.size(); debut += tranche) {
    const qsizetype fin = std::min(debut + tranche, brutes.lignes.size());
    ChampsFormulaire champs{
        {envoi.champ, QString::fromUtf8(tableauJson(brutes.colonnes, brutes.lignes, debut, fin))}};
    champs += envoi.autresChamps;
    ReponseServeur r = co_await ApiHttp::post(envoi.chemin, champs, horloge::delaiMs(envoi.delaiMs));
    res.statutHttp = r.statutHttp;
    if (r.statutHttp == 0) {
      res.issue = ResultatEnvoiManuel::Issue::Echec;
      res.message = r.texteEchec();
      qInfo().noquote() << envoi.chemin + QStringLiteral(" : ") + r.texteEchec() + QStringLiteral(" ") +
                               r.detail;
      co_return res;
    }
    if (r.statutHttp != 200) {
      res.issue = ResultatEnvoiManuel::Issue::Refuse;
      res.message = QStringLiteral("Erreur serveur");
      qInfo().noquote() << envoi.chemin + QStringLiteral(" : statut ") + QString::number(r.statutHttp);
      co_return res;
    }
    QJsonParseError erreur;
    const QJsonDocument doc = QJsonDocument::fromJson(r.corps, &erreur);
    if (erreur.error != QJsonParseError::NoError || !doc.isObject()) {
      res.issue = ResultatEnvoiManuel::Issue::Echec;
      res.message = texteEchecServeur(EchecServeur::ReponseIllisible);
      qInfo().noquote() << envoi.chemin + QStringLiteral(" : ") + res.message;
      co_return res;
    }
    if (!serveur::status(doc.object())) {
      res.issue = ResultatEnvoiManuel::Issue::Refuse;
      res.message = serveur::message(doc.object());
      qInfo().noquote() << envoi.chemin + QStringLiteral(" : ") + res.message;
      co_return res;
    }
    res.message = serveur::message(doc.object());
  }
  if (!envoi.marquer) {
    res.issue = ResultatEnvoiManuel::Issue::Envoye;
    co_return res;
  }

  Rows lues;
  lues.reserve(brutes.lignes.size());
  const QString etat = etatDeTable(envoi.table);
  for (const QVariantList& l : brutes.lignes) {
    Row r;
    for (qsizetype c = 0; c < brutes.colonnes.size(); ++c)
      if (brutes.colonnes.at(c) != etat) r.insert(brutes.colonnes.at(c), l.value(c));
    lues << r;
  }
  Executor* apres = co_await DatabaseService::instance().database();
  res.marquees = marquerLotEnvoye(*apres, envoi.table, lues, envoi.extraMarquage, envoi.extraMarquageArgs);
  res.issue = ResultatEnvoiManuel::Issue::Envoye;
  co_return res;
}
}  // namespace envoiManuel
