#include "secteurs/transport/transport_api.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QVariant>
#include <optional>

#include "core/erreur.h"
#include "core/horloge.h"
#include "core/nombres_recus.h"

namespace transportApi {
namespace {
QString objetTexte(const Row& r) {
  return QString::fromUtf8(QJsonDocument(QJsonObject::fromVariantMap(r)).toJson(QJsonDocument::Compact));
}

[[noreturn]] void lever(const QString& detail) { throw ErreurMeruva(QStringLiteral("Exception: ") + detail); }

// QJsonDocument takes only objects and arrays at the top: a bare scalar is wrapped to tell it from
// a body that is no JSON at all.
bool scalaireJson(const QByteArray& corps) {
  QJsonParseError e;
  const QJsonDocument d = QJsonDocument::fromJson('[' + corps + ']', &e);
  return e.error == QJsonParseError::NoError && d.array().size() == 1;
}

ChampsFormulaire formLister(const QString& idm, const QString& orderBy, const QString& orderDir,
                            const QString& table, const Row& where, int limit) {
  ChampsFormulaire f{{QStringLiteral("action"), QStringLiteral("lister")},
                     {QStringLiteral("table"), table},
                     {QStringLiteral("idm"), idm},
                     {QStringLiteral("where"), objetTexte(where)}};
  if (!orderBy.isEmpty()) {
    f.append({QStringLiteral("order_by"), orderBy});
    f.append({QStringLiteral("order_dir"), orderDir});
  }
  if (limit > 0) f.append({QStringLiteral("limit"), QString::number(limit)});
  return f;
}

ChampsFormulaire formUpsert(const QString& idm, const Row& ligne, const QString& table) {
  return {{QStringLiteral("action"), QStringLiteral("upsert")},
          {QStringLiteral("table"), table},
          {QStringLiteral("idm"), idm},
          {QStringLiteral("ligne"), objetTexte(ligne)}};
}

ChampsFormulaire formChamps(const Row& champs, const QString& idm, const QString& table, const QString& id,
                            const QString& iu) {
  ChampsFormulaire f{{QStringLiteral("action"), QStringLiteral("update_champs")},
                     {QStringLiteral("table"), table},
                     {QStringLiteral("idm"), idm}};
  if (!iu.isEmpty()) f.append({QStringLiteral("iu"), iu});
  if (!id.isEmpty()) f.append({QStringLiteral("id"), id});
  f.append({QStringLiteral("champs"), objetTexte(champs)});
  return f;
}

// The failure a decoded answer stands for; none for a success.
std::optional<QString> echecReponse(const QByteArray& corps) {
  QJsonParseError erreur;
  const QJsonDocument doc = QJsonDocument::fromJson(corps, &erreur);
  if (erreur.error != QJsonParseError::NoError) {
    if (scalaireJson(corps)) return QStringLiteral("Réponse invalide");
    return QStringLiteral("FormatException: ") + erreur.errorString();
  }
  if (!doc.isObject()) return QStringLiteral("Réponse invalide");
  const QJsonObject o = doc.object();
  if (o.value(QStringLiteral("status")).toString() == QLatin1String("success")) return std::nullopt;
  const QJsonValue m = o.value(QStringLiteral("message"));
  if (m.isUndefined() || m.isNull()) return QStringLiteral("Erreur serveur");
  return m.toVariant().toString();
}
}  // namespace
}  // namespace transportApi

QCoro::Task<QJsonObject> TransportApi::post(ChampsFormulaire formulaire) {
  const ReponseServeur r = co_await ServeurClient::instance().postFormulaire(
      QString::fromLatin1(kChemin), formulaire, horloge::delaiMs(kDelaiMs));
  if (r.statutHttp == 0) transportApi::lever(r.texteEchec());
  if (const std::optional<QString> echec = transportApi::echecReponse(r.corps)) transportApi::lever(*echec);
  co_return QJsonDocument::fromJson(r.corps).object();
}

QCoro::Task<Rows> TransportApi::lister(QString idm, QString orderBy, QString orderDir, QString table,
                                       Row where, int limit) {
  const QJsonObject o = co_await post(transportApi::formLister(idm, orderBy, orderDir, table, where, limit));
  co_return liste(o.value(QStringLiteral("data")));
}

QCoro::Task<> TransportApi::upsert(QString idm, Row ligne, QString table) {
  co_await post(transportApi::formUpsert(idm, ligne, table));
}

ChampsFormulaire TransportApi::champsMaj(const Row& champs, const QString& idm, const QString& table,
                                         const QString& id, const QString& iu) {
  return transportApi::formChamps(champs, idm, table, id, iu);
}

QCoro::Task<> TransportApi::updateChamps(Row champs, QString idm, QString table, QString id, QString iu) {
  co_await post(transportApi::formChamps(champs, idm, table, id, iu));
}

// Every transport list passes here: a fare, price, quantity or paid amount the server sent that is no
// number refuses the list, where each screen's loading shows its error, rather than a ticket or a
// contract at 0.
Rows TransportApi::liste(const QJsonValue& valeur) {
  static const QStringList montants{
      QStringLiteral("montant"),     QStringLiteral("montant_paye"), QStringLiteral("prix_unitaire"),
      QStringLiteral("quantite"),    QStringLiteral("qte"),          QStringLiteral("pv"),
      QStringLiteral("pa"),          QStringLiteral("tva"),          QStringLiteral("remise"),
      QStringLiteral("total"),       QStringLiteral("tot_pv"),       QStringLiteral("tot_pa"),
      QStringLiteral("total_prevu"), QStringLiteral("total_final"),  QStringLiteral("caution"),
      QStringLiteral("tarif"),       QStringLiteral("km_depart"),    QStringLiteral("km_retour")};
  if (valeur.isUndefined() || valeur.isNull()) return {};
  if (!valeur.isArray()) transportApi::lever(QStringLiteral("type de 'data' invalide : liste attendue"));
  Rows lignes;
  const QJsonArray a = valeur.toArray();
  lignes.reserve(a.size());
  for (const QJsonValue& v : a) {
    if (!v.isObject()) transportApi::lever(QStringLiteral("type d'élément invalide : objet attendu"));
    Row l = v.toObject().toVariantMap();
    nombresRecus::exigerLigne(l, montants);
    lignes << l;
  }
  return lignes;
}

double TransportApi::nombre(const QVariant& valeur) {
  switch (valeur.typeId()) {
    case QMetaType::Double:
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
    case QMetaType::Float:
      return valeur.toDouble();
    default:
      break;
  }
  if (valeur.isNull()) return 0;
  // The wire's own reading: a point, never a comma ("12,5" is no number here).
  bool ok = false;
  const double d = valeur.toString().trimmed().toDouble(&ok);
  return ok ? d : 0;
}
