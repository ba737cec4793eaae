/*
 * Builds the paths and JSON bodies of the pupil register's requests and reads the answers. Every
 * path with several values goes through chemin, and the bodies take their keys from registreLocal
 * so that both ends share one order. An answer passes through lireTableau for its rows, and
 * texteToast words its failure.
 */
#include "secteurs/ecole/registre_client.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include "core/ecrivain_json.h"
#include "core/lecteur_nombre.h"
#include "core/serveur_client.h"
#include "secteurs/ecole/registre_local_service.h"
#include "vente/ventes_client_service.h"

namespace registreClient {
namespace {
namespace rlc = reseauLocalClient;

// The prefix brings its own final slash, so separators go only between values: "/ventes/" with a,
// b and c gives "/ventes/a/b/c". Encoding each value apart keeps a slash inside a name from
// starting a new segment.
QString chemin(const char* debut, const QStringList& valeurs) {
  QString c = QLatin1String(debut);
  for (qsizetype i = 0; i < valeurs.size(); ++i) {
    if (i > 0) c += QLatin1Char('/');
    c += rlc::segment(valeurs[i]);
  }
  return c;
}
}  // namespace

QString routeApprenants(const QString& idm, const QString& idSuc, const QString& texte) {
  return registreClient::chemin("/apprenants/", {idm, idSuc, texte});
}

QString routeExistsApprenant(const QString& nom, const QString& postnom, const QString& prenom,
                             const QString& idm, const QString& idSuc) {
  return registreClient::chemin("/existsApprennat/", {nom, postnom, prenom, idm, idSuc});
}

QString routeExistsCode(const QString& code, const QString& idm, const QString& idSuc, qint64 id) {
  return registreClient::chemin("/existsCode/", {code, idm, idSuc, QString::number(id)});
}

QString routeUpdateApprenant(qint64 id) { return QStringLiteral("/updateApprenant/") + QString::number(id); }

QString routeVentes(const QString& code, const QString& idm, const QString& idSuc) {
  return registreClient::chemin("/ventes/", {code, idm, idSuc});
}

QByteArray corpsApprenant(const Row& apprenant, bool edition) {
  EcrivainJson j;
  j.debutObjet();
  for (const QString& c : registreLocal::clesApprenant()) {
    if (edition && (c == QLatin1String("photo") || c == QLatin1String("paye"))) continue;
    j.cle(c);
    // An amount that is missing or cannot be read is sent as 0, so the key keeps a numeric value.
    if (c == QLatin1String("tot_frais") || c == QLatin1String("paye"))
      j.reel(lecteurNombre::valeur(apprenant.value(c)).value_or(0));
    else
      j.chaine(apprenant.value(c).toString());
  }
  if (edition) j.cle(u"id").entier(apprenant.value(QStringLiteral("id")).toLongLong());
  j.cle(u"idm").chaine(apprenant.value(QStringLiteral("idm")).toString());
  j.cle(u"id_suc").chaine(apprenant.value(QStringLiteral("id_suc")).toString());
  j.finObjet();
  return j.texte();
}

QByteArray corpsVente(const Row& ligne) {
  EcrivainJson j;
  j.debutObjet();
  // A key the row lacks is passed on as an invalid value instead of being skipped.
  for (const QString& c : registreLocal::clesVente()) j.membre(c, ligne.value(c));
  j.finObjet();
  return j.texte();
}

// An answer that had already failed is left as it is. The caller's rows are cleared only once the
// body proves to be an array, so a failure keeps their former content.
bool lireTableau(ReponseServeur& r, QList<Row>* lignes) {
  if (!r.ok()) return false;
  QJsonParseError erreur{};
  const QJsonDocument doc = QJsonDocument::fromJson(r.corps, &erreur);
  if (erreur.error != QJsonParseError::NoError || !doc.isArray()) {
    r.echec = EchecServeur::ReponseIllisible;
    r.detail = erreur.error != QJsonParseError::NoError
                   ? QStringLiteral("FormatException: ") + erreur.errorString()
                   : QStringLiteral("Réponse inattendue du serveur");
    return false;
  }
  if (lignes) {
    lignes->clear();
    // An element that is not an object gives an empty row.
    for (const QJsonValue& v : doc.array()) lignes->append(v.toObject().toVariantMap());
  }
  return true;
}

QString texteToast(const ReponseServeur& r) {
  const QString texte = rlc::texteEchec(r);
  return rlc::genre(r) == rlc::Genre::Autre ? QStringLiteral("Erreur: ") + texte : texte;
}
}  // namespace registreClient
