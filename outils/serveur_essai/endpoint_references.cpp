#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include "serveur_essai/endpoints.h"
#include "serveur_essai/reponse_essai.h"
#include "serveur_essai/serveur_essai.h"

// Reference lists of the product screens, kept in the stand-in's database:
//   sync_categories.php   categories (JSON array of rows), idm -> merged by (idm, id_enligne)
//   api_unites.php        action=get|count|add|delete|sync, idm (unite, contenant, id); add refuses a
//                         live unit of the firm with exactly the same name
//   api_emplacement.php   action=get_list|add|delete, idm, id_suc (code, iu, id); add refuses a live
//                         location of the branch with exactly the same code
//   sync_emplacements.php emplacements (JSON array of rows), idm, id_suc -> merged by (idm, id_suc, iu)
//   recuperer_emplacements.php idm, id_suc -> emplacements: every row of the branch, deleted ones too
// A request without idm is refused with a message; a `categories` that is no JSON array is refused
// without one. Failures (HTTP 500, a body that is no JSON, a hang) are scripted with setComportement.
namespace {

ReponseHttp refusRefEssai(const QString& message = {}) {
  QJsonObject o{{QStringLiteral("status"), QStringLiteral("error")}};
  if (!message.isEmpty()) o.insert(QStringLiteral("message"), message);
  return ReponseHttp::json(o);
}

std::optional<QJsonArray> tableauRefEssai(const QString& texte) {
  const QJsonDocument doc = QJsonDocument::fromJson(texte.toUtf8());
  if (!doc.isArray()) return std::nullopt;
  return doc.array();
}

QJsonArray lignesRefEssai(const Rows& rows) {
  QJsonArray a;
  for (const Row& l : rows) a.append(QJsonObject::fromVariantMap(l));
  return a;
}

void enregistrerEmplacementsEssai(ServeurEssai& serveur) {
  serveur.endpoint(QStringLiteral("/meruva/mob/api_emplacement.php"), [&serveur](const RequeteHttp& r) {
    const QString action = r.valeur(QStringLiteral("action"));
    const QString idm = r.valeur(QStringLiteral("idm")).trimmed();
    const QString suc = r.valeur(QStringLiteral("id_suc")).trimmed();
    if (idm.isEmpty() || suc.isEmpty()) return refusRefEssai(QStringLiteral("Identifiants manquants"));
    if (action == QLatin1String("get_list"))
      return reponseEssai::succes(
          {{QStringLiteral("data"), lignesRefEssai(serveur.avecBase([&](ConnexionSqlite& b) {
              return b.rawQuery(QStringLiteral("SELECT id, code FROM emplacements_essai "
                                               "WHERE idm = ? AND id_suc = ? AND status = '0' "
                                               "ORDER BY id"),
                                {idm, suc});
            }))}});
    if (action == QLatin1String("add")) {
      const QString code = r.valeur(QStringLiteral("code"));
      if (code.isEmpty()) return refusRefEssai();
      const bool existe = serveur.avecBase([&](ConnexionSqlite& b) {
        if (!b.rawQuery(QStringLiteral("SELECT 1 FROM emplacements_essai WHERE idm = ? AND id_suc = ? AND "
                                       "code = ? AND status = '0'"),
                        {idm, suc, code})
                 .isEmpty())
          return true;
        b.execute(
            QStringLiteral("INSERT INTO emplacements_essai (idm, id_suc, code, iu, status) VALUES (?, ?, "
                           "?, ?, '0')"),
            {idm, suc, code, r.valeur(QStringLiteral("iu"))});
        return false;
      });
      return existe ? refusRefEssai(QStringLiteral("Cet emplacement existe déjà")) : reponseEssai::succes();
    }
    if (action == QLatin1String("delete")) {
      const int n = serveur.avecBase([&](ConnexionSqlite& b) {
        return b.rawUpdate(
            QStringLiteral(
                "UPDATE emplacements_essai SET status = '1' WHERE id = ? AND idm = ? AND id_suc = ?"),
            {r.valeur(QStringLiteral("id")).toLongLong(), idm, suc});
      });
      return n ? reponseEssai::succes() : refusRefEssai(QStringLiteral("Emplacement introuvable"));
    }
    return refusRefEssai();
  });

  serveur.endpoint(QStringLiteral("/meruva/mob/sync_emplacements.php"), [&serveur](const RequeteHttp& r) {
    const QString idm = r.valeur(QStringLiteral("idm")).trimmed();
    const QString suc = r.valeur(QStringLiteral("id_suc")).trimmed();
    if (idm.isEmpty() || suc.isEmpty()) return refusRefEssai(QStringLiteral("Identifiants manquants"));
    const auto lignes = tableauRefEssai(r.valeur(QStringLiteral("emplacements")));
    if (!lignes) return refusRefEssai();
    serveur.avecBase([&](ConnexionSqlite& b) {
      for (const QJsonValue& v : *lignes) {
        const QJsonObject o = v.toObject();
        const QString iu = o.value(QStringLiteral("iu")).toVariant().toString();
        const QString code = o.value(QStringLiteral("code")).toVariant().toString();
        const QString status = o.value(QStringLiteral("status")).toVariant().toString();
        if (b.rawUpdate(QStringLiteral("UPDATE emplacements_essai SET code = ?, status = ? WHERE idm = ? AND "
                                       "id_suc = ? AND iu = ?"),
                        {code, status, idm, suc, iu}) == 0)
          b.execute(
              QStringLiteral("INSERT INTO emplacements_essai (idm, id_suc, code, iu, status) VALUES (?, ?, "
                             "?, ?, ?)"),
              {idm, suc, code, iu, status});
      }
    });
    return reponseEssai::succes({{QStringLiteral("count"), lignes->size()}});
  });

  serveur.endpoint(QStringLiteral("/meruva/mob/recuperer_emplacements.php"), [&serveur](
                                                                                 const RequeteHttp& r) {
    const QString idm = r.valeur(QStringLiteral("idm")).trimmed();
    const QString suc = r.valeur(QStringLiteral("id_suc")).trimmed();
    if (idm.isEmpty() || suc.isEmpty()) return refusRefEssai(QStringLiteral("Identifiants manquants"));
    return reponseEssai::succes(
        {{QStringLiteral("emplacements"), lignesRefEssai(serveur.avecBase([&](ConnexionSqlite& b) {
            return b.rawQuery(QStringLiteral("SELECT code, idm, id_suc, iu, status FROM emplacements_essai "
                                             "WHERE idm = ? AND id_suc = ? ORDER BY id"),
                              {idm, suc});
          }))}});
  });
}

}  // namespace

void enregistrerReferences(ServeurEssai& serveur) {
  serveur.avecBase([](ConnexionSqlite& base) {
    base.execute(
        QStringLiteral("CREATE TABLE IF NOT EXISTS categories_sync_essai (idm TEXT NOT NULL, id_enligne TEXT "
                       "NOT NULL, categorie "
                       "TEXT, status TEXT DEFAULT '0', PRIMARY KEY (idm, id_enligne))"));
    base.execute(
        QStringLiteral("CREATE TABLE IF NOT EXISTS emplacements_essai (id INTEGER PRIMARY KEY AUTOINCREMENT, "
                       "idm TEXT, id_suc TEXT, code TEXT, iu TEXT, status TEXT DEFAULT '0')"));
    base.execute(
        QStringLiteral("CREATE TABLE IF NOT EXISTS unites_essai (id INTEGER PRIMARY KEY AUTOINCREMENT, idm "
                       "TEXT, unite TEXT, "
                       "contenant TEXT, status INTEGER DEFAULT 0)"));
  });

  serveur.endpoint(QStringLiteral("/meruva/mob/api_unites.php"), [&serveur](const RequeteHttp& r) {
    const QString action = r.valeur(QStringLiteral("action"));
    const QString idm = r.valeur(QStringLiteral("idm")).trimmed();
    const auto lignes = [](const Rows& rows) {
      QJsonArray a;
      for (const Row& l : rows) a.append(QJsonObject::fromVariantMap(l));
      return a;
    };
    if (action == QLatin1String("delete")) {
      const int n = serveur.avecBase([&](ConnexionSqlite& b) {
        return b.rawUpdate(QStringLiteral("UPDATE unites_essai SET status = 1 WHERE id = ?"),
                           {r.valeur(QStringLiteral("id")).toLongLong()});
      });
      return n ? reponseEssai::succes() : refusRefEssai(QStringLiteral("Unité introuvable"));
    }
    if (idm.isEmpty()) return refusRefEssai(QStringLiteral("Identifiant de l'entreprise manquant"));
    if (action == QLatin1String("get"))
      return reponseEssai::succes({{QStringLiteral("data"), lignes(serveur.avecBase([&](ConnexionSqlite& b) {
                                      return b.rawQuery(
                                          QStringLiteral("SELECT id, unite, contenant FROM unites_essai "
                                                         "WHERE idm = ? AND status = 0 ORDER BY unite"),
                                          {idm});
                                    }))}});
    if (action == QLatin1String("count"))
      return reponseEssai::succes({{QStringLiteral("count"), serveur.avecBase([&](ConnexionSqlite& b) {
                                      return b
                                          .rawQuery(
                                              QStringLiteral("SELECT COUNT(*) AS n FROM unites_essai WHERE "
                                                             "idm = ? AND status = 0"),
                                              {idm})[0]
                                          .value(QStringLiteral("n"))
                                          .toInt();
                                    })}});
    if (action == QLatin1String("sync"))
      return reponseEssai::succes({{QStringLiteral("data"), lignes(serveur.avecBase([&](ConnexionSqlite& b) {
                                      return b.rawQuery(
                                          QStringLiteral("SELECT unite, contenant, status FROM unites_essai "
                                                         "WHERE idm = ? ORDER BY id"),
                                          {idm});
                                    }))}});
    if (action == QLatin1String("add")) {
      const QString unite = r.valeur(QStringLiteral("unite"));
      const bool existe = serveur.avecBase([&](ConnexionSqlite& b) {
        if (!b.rawQuery(
                  QStringLiteral("SELECT 1 FROM unites_essai WHERE idm = ? AND unite = ? AND status = 0"),
                  {idm, unite})
                 .isEmpty())
          return true;
        b.execute(
            QStringLiteral("INSERT INTO unites_essai (idm, unite, contenant, status) VALUES (?, ?, ?, 0)"),
            {idm, unite, r.valeur(QStringLiteral("contenant"))});
        return false;
      });
      return existe ? refusRefEssai(QStringLiteral("Cette unité existe déjà")) : reponseEssai::succes();
    }
    return refusRefEssai();
  });

  serveur.endpoint(QStringLiteral("/meruva/mob/sync_categories.php"), [&serveur](const RequeteHttp& r) {
    const QString idm = r.valeur(QStringLiteral("idm")).trimmed();
    if (idm.isEmpty()) return refusRefEssai(QStringLiteral("Identifiant de l'entreprise manquant"));
    const auto lignes = tableauRefEssai(r.valeur(QStringLiteral("categories")));
    if (!lignes) return refusRefEssai();
    serveur.avecBase([&](ConnexionSqlite& base) {
      for (const QJsonValue& v : *lignes) {
        const QJsonObject o = v.toObject();
        base.execute(QStringLiteral(
                         "INSERT OR REPLACE INTO categories_sync_essai (idm, id_enligne, categorie, status) "
                         "VALUES (?, ?, ?, ?)"),
                     {idm, o.value(QStringLiteral("id_enligne")).toVariant().toString(),
                      o.value(QStringLiteral("categorie")).toVariant().toString(),
                      o.value(QStringLiteral("status")).toVariant().toString()});
      }
    });
    return reponseEssai::succes({{QStringLiteral("count"), lignes->size()}});
  });

  enregistrerEmplacementsEssai(serveur);
}
