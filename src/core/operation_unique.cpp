#include "core/operation_unique.h"

#include <QCryptographicHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QUuid>
#include <QtDebug>
#include <algorithm>
#include <optional>

#include "core/erreur.h"
#include "core/horloge.h"
#include "core/lecteur_nombre.h"
#include "core/plafonds.h"
#include "core/preferences_store.h"

namespace operationUnique {
namespace {
const QString kCleReprises = QStringLiteral("operations_sans_reponse");
// Past a day the user has long looked at what the server holds: the same content is a new operation.
constexpr qint64 kDureeRepriseMs = 24LL * 3600 * 1000;
constexpr int kDelaiRelanceMs = 10000;

QString hache(const QString& empreinte) {
  return QString::fromLatin1(
      QCryptographicHash::hash(empreinte.toUtf8(), QCryptographicHash::Sha1).toHex().left(24));
}

QJsonObject reprises() {
  QJsonObject o = QJsonDocument::fromJson(PreferencesStore::instance().texte(kCleReprises).toUtf8()).object();
  const qint64 maintenant = horloge::epochMs();
  for (auto it = o.begin(); it != o.end();) {
    const qint64 t = qint64(it.value().toObject().value(QStringLiteral("t")).toDouble());
    it = maintenant - t > kDureeRepriseMs ? o.erase(it) : it + 1;
  }
  return o;
}

void garder(const QJsonObject& o) {
  PreferencesStore& p = PreferencesStore::instance();
  if (o.isEmpty())
    p.remove(kCleReprises);
  else
    p.setString(kCleReprises, QString::fromUtf8(QJsonDocument(o).toJson(QJsonDocument::Compact)));
}

void oublier(const QString& empreinte) {
  QJsonObject o = reprises();
  if (o.contains(hache(empreinte))) {
    o.remove(hache(empreinte));
    garder(o);
  }
}

// The server's answer, or nothing when none came that can be read (a dropped connection, a time-out, a
// gateway's page): the operation may or may not have been done. A server's own error status is its
// refusal: what it did under it was rolled back.
std::optional<QJsonObject> reponse(const ReponseServeur& r) {
  if (r.statutHttp == 0 || r.statutHttp == 502 || r.statutHttp == 504) return std::nullopt;
  const QJsonDocument doc = QJsonDocument::fromJson(r.corps);
  if (doc.isObject() && doc.object().contains(QStringLiteral("status"))) return doc.object();
  if (r.statutHttp == 200) return std::nullopt;
  return QJsonObject{{QStringLiteral("status"), QStringLiteral("error")},
                     {QStringLiteral("message"), QStringLiteral("Erreur serveur")}};
}
}  // namespace

ChampsFormulaire champs(const Appel& a) {
  QJsonArray liste;
  for (const ChampsFormulaire& e : a.etapes) {
    QJsonObject o;
    // The firm is the call's; a step keeps its own branch.
    for (const auto& [nom, valeur] : e)
      if (nom != QLatin1String("idm")) o.insert(nom, valeur);
    liste.append(o);
  }
  ChampsFormulaire c = a.base;
  c.append({QStringLiteral("cle"), a.cle});
  c.append(
      {QStringLiteral("etapes"), QString::fromUtf8(QJsonDocument(liste).toJson(QJsonDocument::Compact))});
  return c;
}

void versChemin(ChampsFormulaire& etape, const QString& chemin) {
  etape.append({QStringLiteral("chemin"), chemin});
}

void reprendre(ChampsFormulaire& etape, const QString& champ) {
  etape.append({QStringLiteral("reprendre"), champ});
}

QCoro::Task<QJsonObject> envoyer(Appel a) {
  const ChampsFormulaire c = champs(a);
  std::optional<QJsonObject> o;
  EchecServeur echec = EchecServeur::ReponseIllisible;
  for (int essai = 0; essai < 2 && !o; ++essai) {
    // Asked again, the server answers at once what it did under the key.
    const int delai = essai == 0 ? a.delaiMs : std::min(a.delaiMs, kDelaiRelanceMs);
    ServeurClient& client = ServeurClient::instance();
    // Two awaits in one conditional expression: GCC 12 frees the answer of the one taken too early.
    ReponseServeur r;
    if (a.fichiers.isEmpty())
      r = co_await client.postFormulaire(a.chemin, c, horloge::delaiMs(delai));
    else
      r = co_await client.envoyerFichiers(a.chemin, c, a.fichiers, horloge::delaiMs(delai));
    o = reponse(r);
    if (o) break;
    if (!r.ok()) echec = r.echec;
    qInfo().noquote() << QStringLiteral("Opération %1 sans réponse (%2)").arg(a.cle, r.texteEchec());
  }
  if (!o) throw ErreurServeur(echec, QString::fromUtf8(kSansReponse));
  if (!serveur::status(*o)) {
    // Refused, nothing was done: typed again, it is a new try.
    if (!a.empreinte.isEmpty()) oublier(a.empreinte);
    const QString m = serveur::message(*o).trimmed();
    // The firm's ceiling refused it: the screen may ask about the excess on what is left.
    if (o->value(QStringLiteral("depasse")).toBool())
      throw plafonds::Depasse(m, lecteurNombre::valeur(o->value(QStringLiteral("reste")).toVariant()));
    throw ErreurMeruva(m.isEmpty() ? a.sansMessage : m);
  }
  co_return *o;
}

namespace {
Appel appelDe(const QString& chemin, QList<ChampsFormulaire> etapes, const QString& cle, int delaiMs) {
  Appel a;
  a.chemin = chemin;
  a.base = {{QStringLiteral("action"), QStringLiteral("operation")}};
  const ChampsFormulaire& premiere = etapes.first();
  for (const auto& [nom, valeur] : premiere)
    if (nom == QLatin1String("idm")) a.base.append({nom, valeur});
  // The branch the door checks, under whichever name the route reads it.
  for (const auto& [nom, valeur] : premiere)
    if (nom == QLatin1String("id_suc") || nom == QLatin1String("idsuc")) {
      a.base.append({QStringLiteral("id_suc"), valeur});
      break;
    }
  a.cle = cle;
  a.etapes = std::move(etapes);
  a.delaiMs = delaiMs;
  return a;
}
}  // namespace

QCoro::Task<QJsonObject> ecrire(QString chemin, QList<ChampsFormulaire> etapes, QString cle, int delaiMs) {
  co_return co_await envoyer(appelDe(chemin, std::move(etapes), cle, delaiMs));
}

QCoro::Task<QJsonObject> ecrireSansCle(QString chemin, ChampsFormulaire etape, QString empreinte,
                                       int delaiMs) {
  const QString cle = reprise(empreinte, QUuid::createUuid().toString(QUuid::WithoutBraces));
  Appel a = appelDe(chemin, {std::move(etape)}, cle, delaiMs);
  a.empreinte = empreinte;
  const QJsonObject r = co_await envoyer(std::move(a));
  faite(empreinte);
  co_return r;
}

QString empreinte(const QString& chemin, const ChampsFormulaire& etape, const QStringList& sauf) {
  QStringList e{chemin};
  for (const auto& [nom, valeur] : etape)
    if (!sauf.contains(nom)) e << nom + QLatin1Char('=') + valeur;
  return e.join(QLatin1Char('|'));
}

void faite(const QString& empreinte) {
  if (!empreinte.isEmpty()) oublier(empreinte);
}

bool dejaFaite(const QJsonObject& reponse) {
  const QJsonValue v = reponse.value(QStringLiteral("deja_fait"));
  return v.isBool() ? v.toBool() : serveur::texte(v) == QLatin1String("1");
}

QString reprise(const QString& empreinte, const QString& nouvelle) {
  QJsonObject o = reprises();
  const QString cle = hache(empreinte);
  if (const QJsonValue v = o.value(cle); v.isObject())
    return v.toObject().value(QStringLiteral("v")).toString();
  o.insert(cle,
           QJsonObject{{QStringLiteral("v"), nouvelle}, {QStringLiteral("t"), double(horloge::epochMs())}});
  garder(o);
  return nouvelle;
}
}  // namespace operationUnique
