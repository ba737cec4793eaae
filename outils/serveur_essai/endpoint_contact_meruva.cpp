/*
 * Answers three routes of the test server: a ticket request, a team list and a contact sheet. Only
 * the ticket route reads the request body and touches the database; the other two return constant
 * data, the team list adding picture links built from the request. enregistrerContactMeruva has to
 * run before the first request, since it creates the table the ticket handler queries and then
 * binds the paths.
 */
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include "serveur_essai/endpoints.h"
#include "serveur_essai/serveur_essai.h"

// The maker's contact details on the account server, and the assistance tickets of the help server
// (served by the second instance that stands in for it). Tests change the answers through the
// server's behaviours.
namespace {

ReponseHttp ticketDemandeEssai(ServeurEssai& s, const RequeteHttp& r) {
  QJsonParseError erreur;
  // A body that is valid JSON but not an object, such as [1], parses without error, so isObject()
  // has to be tested as well. Both cases get a 400.
  const QJsonDocument doc = QJsonDocument::fromJson(r.corps, &erreur);
  if (erreur.error != QJsonParseError::NoError || !doc.isObject())
    return ReponseHttp::json(QJsonObject{{"ok", false}, {"erreur", "Demande illisible."}}, 400);
  const QJsonObject q = doc.object();
  // The length is taken after trimming: "  abc  " counts 3 and is refused, "abcde" counts 5 and
  // passes. A missing message reads as empty and is refused too.
  if (q.value("message").toString().trimmed().size() < 5)
    return ReponseHttp::json(QJsonObject{{"ok", false}, {"erreur", "Message trop court."}});
  const QString tu = q.value("tu").toString();
  // The same opening of the screen sent twice keeps its first ticket.
  const qint64 id = s.avecBase([&](ConnexionSqlite& b) {
    // tu is UNIQUE in the table, so a second insert of the same one would fail; the lookup comes
    // first and hands back the existing id.
    const Rows deja = b.rawQuery(QStringLiteral("SELECT id FROM tickets_demande WHERE tu = ?"), {tu});
    if (!deja.isEmpty()) return deja.first().value(QStringLiteral("id")).toLongLong();
    return b.rawInsert(QStringLiteral("INSERT INTO tickets_demande (tu, corps) VALUES (?, ?)"),
                       {tu, QString::fromUtf8(r.corps)});
  });
  // The number shown is shifted from the row id: the first ticket, id 1, is answered as 1234. A
  // repeated tu gives back the same number.
  return ReponseHttp::json(QJsonObject{{"ok", true}, {"numero", 1233 + id}});
}

// The maker's agents, "t" naming the group; pictures from the stand-in's media folder.
ReponseHttp equipeEssai(const RequeteHttp& r) {
  if (r.parametre(QStringLiteral("t")) != QLatin1String("groupe-vorsa") ||
      r.parametre(QStringLiteral("format")) != QLatin1String("json"))
    return ReponseHttp::json(QJsonObject{{"erreur", "Groupe inconnu"}}, 404);
  // The links reuse the Host header, so pictures are fetched from the address and port the caller
  // itself used.
  const QString medias = QStringLiteral("http://") + QString::fromUtf8(r.entete("Host")) + "/medias/";
  const QJsonArray membres{
      QJsonObject{{"nom", "Amani  Bahati Kasongo"},
                  {"poste", "Responsable commercial"},
                  {"ville", "Kinshasa"},
                  {"photo", medias + "logo.png"}},
      QJsonObject{{"nom", "Élodie Mwamba"},
                  {"poste", "Assistance technique"},
                  {"ville", "Lubumbashi"},
                  {"photo", medias + "absente.png"}},
      QJsonObject{{"nom", "Patrice"}, {"poste", "Agent terrain"}, {"ville", "Goma"}},
  };
  return ReponseHttp::json(QJsonObject{
      {"membres", membres},
      {"telephone", "+243 970 100 200"},
      {"avis",
       "Nos agents ne demandent jamais votre mot de passe ni un paiement en espèces. En cas de doute, "
       "appelez-nous avant de répondre."}});
}

}  // namespace

void enregistrerContactMeruva(ServeurEssai& serveur) {
  serveur.avecBase([](ConnexionSqlite& b) {
    b.execute(QStringLiteral(
        "CREATE TABLE IF NOT EXISTS tickets_demande (id INTEGER PRIMARY KEY, tu TEXT UNIQUE, corps TEXT)"));
  });
  // The handlers keep this pointer, so the server object must stay alive and in place as long as
  // requests can arrive.
  ServeurEssai* s = &serveur;
  serveur.endpoint(QStringLiteral("/ticketDemandeMeruva"),
                   [s](const RequeteHttp& r) { return ticketDemandeEssai(*s, r); });
  serveur.endpoint(QStringLiteral("/equipe"), [](const RequeteHttp& r) { return equipeEssai(r); });
  serveur.endpoint(QStringLiteral("/meruva/mob/contact_groupevorsa.php"), [](const RequeteHttp&) {
    return ReponseHttp::json(QJsonObject{{"status", "success"},
                                         {"telephone", "+243 970 100 200"},
                                         {"whatsapp", "+243 970-100-201"},
                                         {"email", "contact@groupevorsa.invalid"},
                                         {"adresse", "12, avenue du Commerce, Gombe, Kinshasa"}});
  });
}
