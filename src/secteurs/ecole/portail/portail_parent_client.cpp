/*
 * Posts portal actions as forms to a single path and turns each answer into a ReponsePortail.
 * Calls made before and after sign-in share posterPortail, which sends the fields and hands the
 * body to lireCorps; the signed-in ones first add the telephone and the stored token.
 * ecrireUneFois takes another path, through operationUnique with a key, and reports only whether
 * it went through. The functions in portail then read values out of the JSON, giving a default or
 * an empty result when the type does not fit.
 */
#include "secteurs/ecole/portail/portail_parent_client.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonParseError>
#include <QRegularExpression>
#include <QtDebug>

#include "auth/connexion_parent.h"
#include "core/erreur.h"
#include "core/json_brut.h"
#include "core/lecteur_nombre.h"
#include "core/operation_unique.h"
#include "core/serveur_client.h"

const QString PortailParentClient::kChemin = QStringLiteral("/meruva/mob/api_parent_mobile.php");

// Falls back to defaut when the body was no object, when "message" is absent and when its text is
// empty.
QString ReponsePortail::messageOu(const QString& defaut) const {
  if (estObjet && objet.contains(QStringLiteral("message"))) {
    const QString m = serveur::texte(objet.value(QStringLiteral("message")));
    if (!m.isEmpty()) return m;
  }
  return defaut;
}

// The server's own words are used only when it refused or reported no credit. Every other outcome
// gives the connection message, including a success whose content the caller could not use.
QString ReponsePortail::messageEchec() const {
  if (issue == IssuePortail::Refus || issue == IssuePortail::PasDeCredit)
    return messageOu(QStringLiteral("Erreur."));
  return QStringLiteral("Connexion impossible.");
}

// Works on the raw bytes of the body, so the way the number was written matters: 12 and "12" give
// 12, while 12.0 gives the default. The first member with this name decides.
int ReponsePortail::entierEcrit(const QString& cle, int defaut) const {
  static const QRegularExpression motif(QStringLiteral("^-?\\d+$"));
  for (const auto& [nom, brut] : jsonBrut::membres(corps.trimmed())) {
    if (nom != cle) continue;
    QString t = QString::fromUtf8(brut).trimmed();
    if (t.startsWith(QLatin1Char('"')))
      t = serveur::texte(QJsonDocument::fromJson("[" + brut + "]").array().first());
    bool ok = false;
    const int n = t.trimmed().toInt(&ok);
    // toInt alone would take "+5", which the pattern refuses; ok in turn refuses digits beyond the
    // range of int, such as 3000000000.
    return motif.match(t.trimmed()).hasMatch() && ok ? n : defaut;
  }
  return defaut;
}

// An unanswered request or a body that is not JSON returns early, with the issue still at its
// initial value and the raw body kept.
ReponsePortail PortailParentClient::lireCorps(int statutHttp, const QByteArray& corps, bool repondu) {
  ReponsePortail r;
  r.corps = corps;
  // The body counts whatever the HTTP status: a 500 carrying a success is a success.
  if (!repondu || statutHttp == 0) return r;
  QJsonParseError erreur{};
  const QJsonDocument doc = QJsonDocument::fromJson(corps.trimmed(), &erreur);
  if (erreur.error != QJsonParseError::NoError || doc.isNull()) return r;
  // Readable JSON counts as a refusal until its status says otherwise. The match is exact:
  // "Success", true or a missing status stay refusals, and so does a body such as [].
  r.issue = IssuePortail::Refus;
  if (!doc.isObject()) return r;
  r.estObjet = true;
  r.objet = doc.object();
  const QJsonValue status = r.objet.value(QStringLiteral("status"));
  if (status == QJsonValue(QStringLiteral("success")))
    r.issue = IssuePortail::Succes;
  else if (status == QJsonValue(QStringLiteral("no_credit")))
    r.issue = IssuePortail::PasDeCredit;
  return r;
}

// The listed actions get the long delay; the name must match exactly, and any other gets kDelaiMs.
int PortailParentClient::delaiDe(const QString& action) {
  static const QStringList longues = {QStringLiteral("request_otp"), QStringLiteral("request_otp_email"),
                                      QStringLiteral("enregistrer_paiement_frais"),
                                      QStringLiteral("get_parcours_enfant")};
  return longues.contains(action) ? kDelaiLongMs : kDelaiMs;
}

namespace {
QCoro::Task<ReponsePortail> posterPortail(QString action, PortailParentClient::Champs champs, int delaiMs) {
  ChampsFormulaire tous;
  tous.append(qMakePair(QStringLiteral("action"), action));
  tous.append(champs);
  const ReponseServeur r =
      co_await ServeurClient::instance().postFormulaire(PortailParentClient::kChemin, tous, delaiMs);
  // An HTTP error still means that the server answered, so its body is read; any other failure
  // counts as no answer.
  const bool repondu = r.echec == EchecServeur::Aucun || r.echec == EchecServeur::ErreurHttp;
  co_return PortailParentClient::lireCorps(r.statutHttp, r.corps, repondu);
}
}  // namespace

QCoro::Task<ReponsePortail> PortailParentClient::avantConnexion(QString action, Champs champs, int delaiMs) {
  co_return co_await posterPortail(std::move(action), std::move(champs), delaiMs);
}

QCoro::Task<ReponsePortail> PortailParentClient::connecte(QString action, QString telephone, Champs champs,
                                                          int delaiMs) {
  Champs tous;
  tous.append(qMakePair(QStringLiteral("telephone"), telephone));
  // Read from the stored sign-in at each call, so a token that changed is used from the next
  // request on.
  tous.append(qMakePair(QStringLiteral("token"), ConnexionParent::lire().token));
  tous.append(champs);
  co_return co_await posterPortail(std::move(action), std::move(tous), delaiMs);
}

QCoro::Task<bool> PortailParentClient::ecrireUneFois(QString action, QString telephone, Champs champs,
                                                     QString cle, int delaiMs) {
  ChampsFormulaire etape;
  etape.append(qMakePair(QStringLiteral("action"), action));
  etape.append(qMakePair(QStringLiteral("telephone"), telephone));
  etape.append(qMakePair(QStringLiteral("token"), ConnexionParent::lire().token));
  etape.append(champs);
  QList<ChampsFormulaire> etapes;
  etapes << etape;
  try {
    co_await operationUnique::ecrire(kChemin, std::move(etapes), cle, delaiMs);
    co_return true;
  } catch (const std::exception& e) {
    // The caller learns only that the write raised an error; the reason goes to the log.
    qWarning().noquote() << action + QStringLiteral(" : ") + texteErreur(e);
    co_return false;
  }
}

namespace portail {
// Numbers are turned into text, so a field may arrive as either. Booleans, null, arrays, objects
// and missing keys give an empty string.
QString texte(const QJsonObject& o, const QString& cle) {
  const QJsonValue v = o.value(cle);
  if (v.isString()) return v.toString();
  if (v.isDouble()) return serveur::texte(v);
  return {};
}

// The strings "12" and " 12 " give 12; "12.5", an empty text and a value too large for int give
// the default.
int entier(const QJsonObject& o, const QString& cle, int defaut) {
  static const QRegularExpression motif(QStringLiteral("^-?\\d+$"));
  const QString t = texte(o, cle).trimmed();
  if (!motif.match(t).hasMatch()) return defaut;
  bool ok = false;
  const int n = t.toInt(&ok);
  return ok ? n : defaut;
}

double reel(const QJsonObject& o, const QString& cle, double defaut) {
  return lecteurNombre::valeur(texte(o, cle)).value_or(defaut);
}

// Stricter than reel: a number written as a string, such as "12.5" in quotes, gives the default
// here.
double nombre(const QJsonObject& o, const QString& cle, double defaut) {
  const QJsonValue v = o.value(cle);
  return v.isDouble() ? v.toDouble() : defaut;
}

// All or nothing: one element that is not an object voids the whole list. An empty array gives an
// empty list, which callers can tell from nullopt.
std::optional<QList<QJsonObject>> objets(const QJsonObject& o, const QString& cle) {
  const QJsonValue v = o.value(cle);
  if (!v.isArray()) return std::nullopt;
  QList<QJsonObject> liste;
  for (const QJsonValue& e : v.toArray()) {
    if (!e.isObject()) return std::nullopt;
    liste.append(e.toObject());
  }
  return liste;
}

QList<QPair<QString, QString>> champs(const QString& cle, const QString& valeur) {
  return {qMakePair(cle, valeur)};
}

QList<QPair<QString, QString>> champs(const QString& cle1, const QString& valeur1, const QString& cle2,
                                      const QString& valeur2) {
  return {qMakePair(cle1, valeur1), qMakePair(cle2, valeur2)};
}

QString ligneClasse(const QJsonObject& enfant) {
  QStringList morceaux;
  for (const char* cle : {"classe_nom", "section_nom", "option_nom"}) {
    const QString t = texte(enfant, QString::fromLatin1(cle)).trimmed();
    // Blank parts are left out so that no separator dangles: "6e", "" and "Bio" give "6e • Bio".
    if (!t.isEmpty()) morceaux.append(t);
  }
  return morceaux.join(QStringLiteral(" • "));
}
}  // namespace portail
