#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include "serveur_essai/endpoints.h"
#include "serveur_essai/serveur_essai.h"

// Reference lists of the product screens, kept in the stand-in's database:
//   sync_categories.php   categories (JSON array of rows), idm -> merged by (idm, id_enligne)
// A request without idm is refused with a message; a `categories` that is no JSON array is refused
// without one. Failures (HTTP 500, a body that is no JSON, a hang) are scripted with setComportement.
namespace {

ReponseHttp refusRefEssai(const QString& message = {}) {
  QJsonObject o{{QStringLiteral("status"), QStringLiteral("error")}};
  if (!message.isEmpty()) o.insert(QStringLiteral("message"), message);
  return ReponseHttp::json(o);
}

ReponseHttp succesRefEssai(QJsonObject reponse = {}) {
  reponse.insert(QStringLiteral("status"), QStringLiteral("success"));
  return ReponseHttp::json(reponse);
}

std::optional<QJsonArray> tableauRefEssai(const QString& texte) {
  const QJsonDocument doc = QJsonDocument::fromJson(texte.toUtf8());
  if (!doc.isArray()) return std::nullopt;
  return doc.array();
}

}  // namespace

void enregistrerReferences(ServeurEssai& serveur) {
  serveur.avecBase([](ConnexionSqlite& base) {
    base.execute(QStringLiteral(
        "CREATE TABLE IF NOT EXISTS categories_sync_essai (idm TEXT NOT NULL, id_enligne TEXT NOT NULL, categorie "
        "TEXT, status TEXT DEFAULT '0', PRIMARY KEY (idm, id_enligne))"));
  });

  serveur.endpoint(QStringLiteral("/meruva/mob/sync_categories.php"), [&serveur](const RequeteHttp& r) {
    const QString idm = r.valeur(QStringLiteral("idm")).trimmed();
    if (idm.isEmpty()) return refusRefEssai(QStringLiteral("Identifiant de l'entreprise manquant"));
    const auto lignes = tableauRefEssai(r.valeur(QStringLiteral("categories")));
    if (!lignes) return refusRefEssai();
    serveur.avecBase([&](ConnexionSqlite& base) {
      for (const QJsonValue& v : *lignes) {
        const QJsonObject o = v.toObject();
        base.execute(
            QStringLiteral("INSERT OR REPLACE INTO categories_sync_essai (idm, id_enligne, categorie, status) "
                           "VALUES (?, ?, ?, ?)"),
            {idm, o.value(QStringLiteral("id_enligne")).toVariant().toString(),
             o.value(QStringLiteral("categorie")).toVariant().toString(),
             o.value(QStringLiteral("status")).toVariant().toString()});
      }
    });
    return succesRefEssai({{QStringLiteral("count"), lignes->size()}});
  });
}
