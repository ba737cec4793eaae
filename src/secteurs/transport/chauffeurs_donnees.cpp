/*
 * Reads and writes the drivers of the firm and branch held in the preferences, in the device's
 * `chauffeurs` table or by form posts to the server, as the enLigne argument says on each call.
 * Online, poster() sends the fields, and liste() or verifierEcriture() turns the answer into rows
 * or an ErreurMeruva. On the device, database() is awaited before each direct write. A deletion
 * sets status to 1 and keeps the row.
 */
#include "secteurs/transport/chauffeurs_donnees.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include "core/database_service.h"
#include "core/erreur.h"
#include "core/horloge.h"
#include "core/serveur_client.h"
#include "secteurs/transport/preferences_transport.h"
#include "secteurs/transport/registre_transport.h"

namespace chauffeursDonnees {
namespace {
// Fields shared by the add and the update. The action stays first: enregistrer() inserts the id at
// index 1 and counts on that order.
ChampsFormulaire valeurs(const QString& action, const QString& nom) {
  return {{QStringLiteral("action"), action},
          {QStringLiteral("nom"), nom},
          {QStringLiteral("idm"), preferencesTransport::lire("idm")},
          {QStringLiteral("id_suc"), preferencesTransport::lire("idsuc")},
          {QStringLiteral("status"), QStringLiteral("0")}};
}

// The device's row of a driver.
Row ligne(const QString& nom) {
  // Also used for updates, so saving a name rewrites the firm and branch from the current
  // preferences and puts status back to 0.
  return {{QStringLiteral("nom"), nom},
          {QStringLiteral("idm"), preferencesTransport::lire("idm")},
          {QStringLiteral("id_suc"), preferencesTransport::lire("idsuc")},
          {QStringLiteral("status"), QStringLiteral("0")}};
}

// The answer of a write: another HTTP status than 200 reads as an error without message.
void verifierEcriture(const ReponseServeur& r) {
  // Status 0 means there is no HTTP status to report, so the text comes from the answer object's
  // own failure description.
  if (r.statutHttp == 0) throw ErreurMeruva(QStringLiteral("Exception: ") + r.texteEchec());
  if (r.statutHttp != 200) throw ErreurMeruva(QStringLiteral("Exception: Erreur serveur"));
  // A body that is not a JSON object gives an empty one here: it has no status, so it ends in the
  // default "Erreur serveur".
  const QJsonObject o = QJsonDocument::fromJson(r.corps).object();
  if (o.value(QStringLiteral("status")).toString() == QLatin1String("success")) return;
  const QJsonValue m = o.value(QStringLiteral("message"));
  // Going through a QVariant keeps a message that is not a string: the number 42 reads "42", where
  // toString() on the JSON value would give an empty text.
  throw ErreurMeruva(QStringLiteral("Exception: ") + (m.isUndefined() || m.isNull()
                                                          ? QStringLiteral("Erreur serveur")
                                                          : m.toVariant().toString()));
}

// All or nothing: one element that is not an object throws and no row is returned. Unlike for
// writes, the HTTP status is shown, so 500 reads "Erreur serveur (500)".
Rows liste(const ReponseServeur& r) {
  if (r.statutHttp == 0) throw ErreurMeruva(QStringLiteral("Exception: ") + r.texteEchec());
  if (r.statutHttp != 200)
    throw ErreurMeruva(QStringLiteral("Exception: Erreur serveur (%1)").arg(r.statutHttp));
  const QJsonObject o = QJsonDocument::fromJson(r.corps).object();
  if (o.value(QStringLiteral("status")).toString() != QLatin1String("success")) {
    const QJsonValue m = o.value(QStringLiteral("message"));
    throw ErreurMeruva(QStringLiteral("Exception: ") + (m.isUndefined() || m.isNull()
                                                            ? QStringLiteral("Erreur serveur")
                                                            : m.toVariant().toString()));
  }
  const QJsonValue data = o.value(QStringLiteral("data"));
  // A missing `data` is refused too, while an empty array is a valid answer that gives no rows.
  if (!data.isArray())
    throw ErreurMeruva(QStringLiteral("Exception: type de 'data' invalide : liste attendue"));
  Rows lignes;
  for (const QJsonValue& v : data.toArray()) {
    if (!v.isObject())
      throw ErreurMeruva(QStringLiteral("Exception: type d'élément invalide : objet attendu"));
    lignes << v.toObject().toVariantMap();
  }
  return lignes;
}

// The fields are taken by value, since the coroutine is suspended during the request.
QCoro::Task<ReponseServeur> poster(ChampsFormulaire champs) {
  ReponseServeur r = co_await ServeurClient::instance().postFormulaire(
      QString::fromLatin1(chauffeursDonnees::kChemin), champs, horloge::delaiMs(chauffeursDonnees::kDelaiMs));
  co_return r;
}
}  // namespace
}  // namespace chauffeursDonnees

namespace chauffeursDonnees {
bool enLigne() { return preferencesTransport::enLigne(); }

QCoro::Task<Rows> charger(bool enLigne) {
  if (!enLigne) co_return co_await registreTransport::chargerLocal(QStringLiteral("chauffeurs"));
  const ChampsFormulaire champs{{QStringLiteral("action"), QStringLiteral("get_chauffeurs")},
                                {QStringLiteral("idm"), preferencesTransport::lire("idm")},
                                {QStringLiteral("id_suc"), preferencesTransport::lire("idsuc")}};
  const ReponseServeur r = co_await chauffeursDonnees::poster(champs);
  co_return chauffeursDonnees::liste(r);
}

// Matches the name or the `iu` in any case: "ab" keeps a row whose iu is "7AB3". An empty text
// returns all rows, and spaces are not trimmed.
Rows filtrer(const Rows& lignes, const QString& requete) {
  if (requete.isEmpty()) return lignes;
  const QString q = requete.toLower();
  Rows r;
  for (const Row& l : lignes)
    if (l.value(QStringLiteral("nom")).toString().toLower().contains(q) ||
        l.value(QStringLiteral("iu")).toString().toLower().contains(q))
      r << l;
  return r;
}

// Without an id the driver is new and gets a fresh `iu` on either path. With one, the `iu` is
// neither sent nor rewritten.
QCoro::Task<> enregistrer(bool enLigne, QString nom, std::optional<qint64> id) {
  if (!id) {
    const QString iu = registreTransport::nouvelIu();
    if (enLigne) {
      ChampsFormulaire champs = valeurs(QStringLiteral("add_chauffeur"), nom);
      champs.append({QStringLiteral("iu"), iu});
      const ReponseServeur r = co_await chauffeursDonnees::poster(champs);
      verifierEcriture(r);
      co_return;
    }
    // The insert below is a plain call, not awaited, so the database has to be ready first.
    co_await DatabaseService::instance().database();
    Row ligne = chauffeursDonnees::ligne(nom);
    ligne.insert(QStringLiteral("iu"), iu);
    DatabaseService::instance().insert(QStringLiteral("chauffeurs"), ligne);
    co_return;
  }
  if (enLigne) {
    ChampsFormulaire champs = valeurs(QStringLiteral("update_chauffeur"), nom);
    champs.insert(1, {QStringLiteral("id"), QString::number(*id)});
    const ReponseServeur r = co_await chauffeursDonnees::poster(champs);
    verifierEcriture(r);
    co_return;
  }
  co_await DatabaseService::instance().database();
  DatabaseService::instance().update(QStringLiteral("chauffeurs"), chauffeursDonnees::ligne(nom),
                                     QStringLiteral("id = ?"), {*id});
}

QCoro::Task<> supprimer(bool enLigne, qint64 id) {
  if (enLigne) {
    // The firm is named: the server strikes off only a line of the sender's firm.
    const ChampsFormulaire champs{{QStringLiteral("action"), QStringLiteral("update_status")},
                                  {QStringLiteral("id"), QString::number(id)},
                                  {QStringLiteral("idm"), preferencesTransport::lire("idm")},
                                  {QStringLiteral("status"), QStringLiteral("1")}};
    const ReponseServeur r = co_await chauffeursDonnees::poster(champs);
    verifierEcriture(r);
    co_return;
  }
  co_await DatabaseService::instance().database();
  // Both columns change in one statement, so a row cannot be left with status 1 and its old etat.
  DatabaseService::instance().rawUpdate(
      QStringLiteral("UPDATE chauffeurs SET status = '1', etat = 'no' WHERE id = ?"), {id});
}
}  // namespace chauffeursDonnees
