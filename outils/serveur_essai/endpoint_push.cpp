#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include "serveur_essai/endpoints.h"
#include "serveur_essai/serveur_essai.h"

// Messages and SMS:
//   api_push.php  action=inbox (idm, tel, id_user, since_id, limit) -> data: the messages addressed to
//                 the firm, the parent or the user whose rang is above since_id, in the order stored;
//                 each id written as push_messages_essai.id_json gives it (a number, a text, "abc"...)
//                 action=delete_token (token) -> recorded in push_jetons_essai
//                 action=notifier_paiement, or push_tel of a firm with route "notifications" -> a
//                 school's fee notice, recorded in push_paiements_ecole_essai
//                 action=push_tel, push_all_parents -> the staff console's group
//                 (endpoint_saas_notifications.cpp)
//   sms.php       type=paiement (idm, telephone, message) -> recorded in sms_essai; the answer follows
//                 the number's row in sms_modes_essai: none -> blanks then a success object,
//                 "erreur" -> status error, "liste" -> a JSON list, "texte" -> text before the brace,
//                 "500" -> HTTP 500 with a success body
namespace {

QJsonObject statutPushEssai(const QString& statut) { return QJsonObject{{QStringLiteral("status"), statut}}; }

// A school's fee notice: notifier_paiement (idm, facture), or push_tel with route "notifications"
// from a firm other than the maker's; recorded in push_paiements_ecole_essai.
std::optional<ReponseHttp> pushPaiementEcoleEssai(ServeurEssai& serveur, const RequeteHttp& r) {
  const QString action = r.valeur(QStringLiteral("action"));
  const bool notifier = action == QLatin1String("notifier_paiement");
  if (!notifier && !(action == QLatin1String("push_tel") &&
                     r.valeur(QStringLiteral("route")) == QLatin1String("notifications")))
    return std::nullopt;
  const bool ecole = serveur.avecBase([&](ConnexionSqlite& b) {
    if (!notifier) {
      const Rows admin =
          b.rawQuery(QStringLiteral("SELECT valeur FROM saas_reglages_essai WHERE cle = 'idm_admin'"));
      // The maker's own console: its group answers.
      if (!admin.isEmpty() &&
          admin.first().value(QStringLiteral("valeur")).toString() == r.valeur(QStringLiteral("idm")))
        return false;
    }
    b.rawUpdate(QStringLiteral("INSERT INTO push_paiements_ecole_essai (action, idm, facture, tel, message) "
                               "VALUES (?, ?, ?, ?, ?)"),
                {action, r.valeur(QStringLiteral("idm")), r.valeur(QStringLiteral("facture")),
                 r.valeur(QStringLiteral("tel")), r.valeur(QStringLiteral("message"))});
    return true;
  });
  if (!ecole) return std::nullopt;
  return ReponseHttp::json(statutPushEssai(QStringLiteral("success")));
}

ReponseHttp pushEssai(ServeurEssai& serveur, const RequeteHttp& r) {
  if (auto ecole = pushPaiementEcoleEssai(serveur, r)) return *ecole;
  if (auto parents = pushParentsEssai(serveur, r)) return *parents;
  const QString action = r.valeur(QStringLiteral("action"));
  return serveur.avecBase([&](ConnexionSqlite& b) {
    if (action == QLatin1String("delete_token")) {
      b.rawUpdate(QStringLiteral("INSERT INTO push_jetons_essai (token) VALUES (?)"),
                  {r.valeur(QStringLiteral("token"))});
      return ReponseHttp::json(statutPushEssai(QStringLiteral("success")));
    }
    if (action != QLatin1String("inbox")) return ReponseHttp::json(statutPushEssai(QStringLiteral("error")));
    const qint64 depuis = r.valeur(QStringLiteral("since_id")).toLongLong();
    const qint64 limite =
        qBound(1LL, r.valeur(QStringLiteral("limit"), QStringLiteral("50")).toLongLong(), 500LL);
    const Rows lignes = b.rawQuery(
        QStringLiteral("SELECT rang, id_json, titre, message, route, lien, sys FROM push_messages_essai "
                       "WHERE rang > ? AND ((idm <> '' AND idm = ?) OR (tel <> '' AND tel = ?) OR "
                       "(id_user <> '' AND id_user = ?)) ORDER BY seq LIMIT ?"),
        {depuis, r.valeur(QStringLiteral("idm")), r.valeur(QStringLiteral("tel")),
         r.valeur(QStringLiteral("id_user")), limite});
    QJsonArray data;
    for (const Row& l : lignes) {
      QJsonObject o;
      const QString idJson = l.value(QStringLiteral("id_json")).toString();
      const QJsonDocument d = QJsonDocument::fromJson("[" + idJson.toUtf8() + "]");
      o.insert(QStringLiteral("id"), idJson.isEmpty() || !d.isArray()
                                         ? QJsonValue(l.value(QStringLiteral("rang")).toLongLong())
                                         : d.array().first());
      for (const char* champ : {"titre", "message", "route", "lien", "sys"}) {
        const QVariant v = l.value(QString::fromLatin1(champ));
        if (!v.isNull()) o.insert(QString::fromLatin1(champ), v.toString());
      }
      data.append(o);
    }
    QJsonObject reponse = statutPushEssai(QStringLiteral("success"));
    reponse.insert(QStringLiteral("data"), data);
    return ReponseHttp::json(reponse);
  });
}

ReponseHttp smsEssai(ServeurEssai& serveur, const RequeteHttp& r) {
  if (r.valeur(QStringLiteral("type")) != QLatin1String("paiement"))
    return ReponseHttp::json(statutPushEssai(QStringLiteral("error")));
  const QString telephone = r.valeur(QStringLiteral("telephone"));
  const QString mode = serveur.avecBase([&](ConnexionSqlite& b) {
    b.rawUpdate(QStringLiteral("INSERT INTO sms_essai (idm, telephone, message) VALUES (?, ?, ?)"),
                {r.valeur(QStringLiteral("idm")), telephone, r.valeur(QStringLiteral("message"))});
    const Rows m =
        b.rawQuery(QStringLiteral("SELECT mode FROM sms_modes_essai WHERE telephone = ?"), {telephone});
    return m.isEmpty() ? QString() : m.first().value(QStringLiteral("mode")).toString();
  });
  ReponseHttp rep;
  rep.typeContenu = QByteArrayLiteral("application/json; charset=utf-8");
  if (mode == QLatin1String("erreur")) {
    rep.corps = R"({"status":"error","message":"Crédit SMS épuisé"})";
  } else if (mode == QLatin1String("liste")) {
    rep.corps = R"([{"status":"success"}])";
  } else if (mode == QLatin1String("texte")) {
    rep.corps = R"(Notice: envoi {"status":"success"})";
  } else if (mode == QLatin1String("500")) {
    rep.statut = 500;
    rep.corps = R"({"status":"success"})";
  } else {
    rep.corps = " \r\n\t{\"status\":\"success\"}";
  }
  return rep;
}
}  // namespace

void enregistrerPush(ServeurEssai& serveur) {
  serveur.avecBase([](ConnexionSqlite& b) {
    b.execute(QStringLiteral(
        "CREATE TABLE IF NOT EXISTS push_messages_essai (seq INTEGER PRIMARY KEY AUTOINCREMENT, "
        "rang INTEGER NOT NULL, id_json TEXT, idm TEXT DEFAULT '', tel TEXT DEFAULT '', id_user "
        "TEXT DEFAULT '', titre TEXT, message TEXT, route TEXT, lien TEXT, sys TEXT)"));
    b.execute(QStringLiteral(
        "CREATE TABLE IF NOT EXISTS push_jetons_essai (id INTEGER PRIMARY KEY AUTOINCREMENT, token TEXT)"));
    b.execute(
        QStringLiteral("CREATE TABLE IF NOT EXISTS sms_essai (id INTEGER PRIMARY KEY AUTOINCREMENT, idm "
                       "TEXT, telephone TEXT, "
                       "message TEXT)"));
    b.execute(
        QStringLiteral("CREATE TABLE IF NOT EXISTS sms_modes_essai (telephone TEXT PRIMARY KEY, mode TEXT)"));
    b.execute(QStringLiteral(
        "CREATE TABLE IF NOT EXISTS push_paiements_ecole_essai (id INTEGER PRIMARY KEY AUTOINCREMENT, "
        "action TEXT, idm TEXT, facture TEXT, tel TEXT, message TEXT)"));
  });
  serveur.endpoint(QStringLiteral("/meruva/mob/api_push.php"),
                   [&serveur](const RequeteHttp& r) { return pushEssai(serveur, r); });
  serveur.endpoint(QStringLiteral("/meruva/mob/sms.php"),
                   [&serveur](const RequeteHttp& r) { return smsEssai(serveur, r); });
}
