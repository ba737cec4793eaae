/*
 * Keeps the units, storage locations and categories that the product screens list, and answers
 * their endpoints. Reads of units and locations go through the relation enLigne names, while
 * writes go through the lignes_poussees_essai helpers, which take the table's own name. Deleting
 * sets status to 1 and leaves the row, so the lists meant for devices can still report it.
 * Registration creates the tables before it installs the handlers, and the handlers that add or
 * delete work inside a transaction. The two list functions outside the namespace hold the queries
 * that other endpoints can share.
 */
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include "core/connexion_sqlite.h"
#include "core/serveur_client.h"
#include "core/unites_mesure.h"
#include "serveur_essai/endpoint_auto_sync.h"
#include "serveur_essai/endpoints.h"
#include "serveur_essai/lignes_poussees_essai.h"
#include "serveur_essai/reponse_essai.h"
#include "serveur_essai/serveur_essai.h"

// Reference lists of the product screens, kept in the stand-in's database:
//   sync_categories.php   categories (JSON array of rows), idm -> a whole-table send of the devices'
//   categories api_unites.php        action=get|count|add|delete|sync, idm (unite, contenant, id); add
//   refuses a
//                         live unit of the firm with exactly the same name
//   api_emplacement.php   action=get_list|add|delete, idm, id_suc (code, iu, id); add refuses a live
//                         location of the branch with exactly the same code
//   sync_emplacements.php emplacements (JSON array of rows), idm, id_suc -> merged by (idm, id_suc, iu)
//   recuperer_emplacements.php idm, id_suc -> emplacements: every row of the branch, deleted ones too
// A request without idm is refused with a message; a `categories` that is no JSON array is refused
// without one. Failures (HTTP 500, a body that is no JSON, a hang) are scripted with setComportement.
namespace {

// Without a message the key is left out of the answer altogether, not sent as an empty text.
ReponseHttp refusRefEssai(const QString& message = {}) {
  QJsonObject o{{QStringLiteral("status"), QStringLiteral("error")}};
  if (!message.isEmpty()) o.insert(QStringLiteral("message"), message);
  return ReponseHttp::json(o);
}

// Text that is empty, is not valid JSON or holds an object gives nullopt, which callers refuse. An
// empty array is a valid value and goes on as a send of zero rows.
std::optional<QJsonArray> tableauRefEssai(const QString& texte) {
  const QJsonDocument doc = QJsonDocument::fromJson(texte.toUtf8());
  if (!doc.isArray()) return std::nullopt;
  return doc.array();
}

// Each selected column stays a key of its object, even when its value is null.
QJsonArray lignesRefEssai(const Rows& rows) {
  QJsonArray a;
  for (const Row& l : rows) a.append(QJsonObject::fromVariantMap(l));
  return a;
}

// The names of the stored tables, as the writing helpers want them. Statements that read use the
// two functions below instead.
const QString kEmplacementsRefEssai = QStringLiteral("emplacements_essai");
const QString kUnitesRefEssai = QStringLiteral("unites_essai");

// The name is put into the SQL text, where a bound value cannot stand for a table, so it comes
// back already in double quotes and callers must not quote it again.
QString vueUnitesRefEssai(ConnexionSqlite& b) {
  return QLatin1Char('"') + lignes_poussees_essai::enLigne(b, kUnitesRefEssai) + QLatin1Char('"');
}

QString vueEmplacementsRefEssai(ConnexionSqlite& b) {
  return QLatin1Char('"') + lignes_poussees_essai::enLigne(b, kEmplacementsRefEssai) + QLatin1Char('"');
}

// A location is a pushed row of the devices' table, which every device of the firm receives. An older
// device sends none of its keys: its row is the branch's live location of that code, else a new one.
void enregistrerEmplacementRefEssai(ConnexionSqlite& b, const QString& idm, const QString& suc,
                                    const QString& code, const QString& iu, const QString& status) {
  // A key that refusCle accepts, by returning an empty text, is used as it came. Otherwise the
  // newest live row of that code lends its key, so that the write falls on that location. With no
  // such row, value(0) yields an empty row and so an empty key, and cleOuTiree is left to supply
  // one from the "EM" argument.
  QString cle = iu;
  if (!auto_sync_essai::refusCle(iu).isEmpty())
    cle = lignes_poussees_essai::cleOuTiree(
        b.rawQuery(QStringLiteral("SELECT iu FROM %1 WHERE idm = ? AND id_suc = ? AND code = ? AND "
                                  "status = '0' ORDER BY id DESC LIMIT 1")
                       .arg(vueEmplacementsRefEssai(b)),
                   {idm, suc, code})
            .value(0)
            .value(QStringLiteral("iu"))
            .toString(),
        QStringLiteral("EM"));
  // The status is written as given: an add passes "0", while a sync passes on what the device
  // sent, which is how a deletion made there arrives here.
  lignes_poussees_essai::enregistrer(
      b, kEmplacementsRefEssai, idm, suc,
      {{QStringLiteral("code"), code}, {QStringLiteral("iu"), cle}, {QStringLiteral("status"), status}});
}

// Installs the three location endpoints. Each trims idm and id_suc and refuses the request if
// either is then empty, before it looks at the action or the rows.
void enregistrerEmplacementsEssai(ServeurEssai& serveur) {
  serveur.endpoint(QStringLiteral("/meruva/mob/api_emplacement.php"), [&serveur](const RequeteHttp& r) {
    const QString action = r.valeur(QStringLiteral("action"));
    const QString idm = r.valeur(QStringLiteral("idm")).trimmed();
    const QString suc = r.valeur(QStringLiteral("id_suc")).trimmed();
    if (idm.isEmpty() || suc.isEmpty()) return refusRefEssai(QStringLiteral("Identifiants manquants"));
    if (action == QLatin1String("get_list"))
      return reponseEssai::succes(
          {{QStringLiteral("data"), lignesRefEssai(serveur.avecBase([&](ConnexionSqlite& b) {
              return emplacementsEssai(b, idm, suc, QStringLiteral("id, code"));
            }))}});
    if (action == QLatin1String("add")) {
      // The code is not trimmed, and the comparison below is exact, so "A1" and "A1 " are two
      // locations.
      const QString code = r.valeur(QStringLiteral("code"));
      if (code.isEmpty()) return refusRefEssai();
      const QString iu = r.valeur(QStringLiteral("iu"));
      // Returns true only when another live row holds the code. The check and the write share one
      // transaction, so that the answer given by the check still holds when the row is written.
      const bool existe = serveur.avecBase([&](ConnexionSqlite& b) {
        bool pris = false;
        dansTransaction(b, [&] {
          // The same add sent again under its key is done already.
          if (lignes_poussees_essai::existe(b, kEmplacementsRefEssai, iu)) return;
          // Only live rows block a code, so the code of a deleted location can be used again. The
          // return just above leaves the transaction's function alone: pris stays false and a
          // repeated add is answered as a success.
          pris = !b.rawQuery(QStringLiteral("SELECT 1 FROM %1 WHERE idm = ? AND id_suc = ? AND code = ? AND "
                                            "status = '0'")
                                 .arg(vueEmplacementsRefEssai(b)),
                             {idm, suc, code})
                      .isEmpty();
          if (!pris) enregistrerEmplacementRefEssai(b, idm, suc, code, iu, QStringLiteral("0"));
        });
        return pris;
      });
      return existe ? refusRefEssai(QStringLiteral("Cet emplacement existe déjà")) : reponseEssai::succes();
    }
    if (action == QLatin1String("delete")) {
      const int n = serveur.avecBase([&](ConnexionSqlite& b) {
        bool ok = false;
        const qint64 id = r.valeur(QStringLiteral("id")).trimmed().toLongLong(&ok);
        // An id that is not a number ends as zero changed rows, and so as the same refusal as an
        // id that is not found.
        if (!ok) return 0;
        int changees = 0;
        dansTransaction(b, [&] {
          // The firm and the branch are part of the condition, so an id that belongs to another
          // branch changes nothing and is answered as not found.
          changees = lignes_poussees_essai::changerEnLigne(
              b, kEmplacementsRefEssai, QStringLiteral("id = ? AND idm = ? AND id_suc = ?"), {id, idm, suc},
              {{QStringLiteral("status"), QStringLiteral("1")}});
        });
        return changees;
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
    // All the rows go into one transaction. No check for a code already taken is made here, unlike
    // in add: each row is written under its key with the status it carries.
    serveur.avecBase([&](ConnexionSqlite& b) {
      dansTransaction(b, [&] {
        for (const QJsonValue& v : *lignes) {
          const QJsonObject o = v.toObject();
          enregistrerEmplacementRefEssai(b, idm, suc, serveur::texte(o.value(QStringLiteral("code"))),
                                         serveur::texte(o.value(QStringLiteral("iu"))),
                                         serveur::texte(o.value(QStringLiteral("status"))));
        }
      });
    });
    // The count is the number of rows received, whether or not they changed anything.
    return reponseEssai::succes({{QStringLiteral("count"), lignes->size()}});
  });

  serveur.endpoint(
      QStringLiteral("/meruva/mob/recuperer_emplacements.php"), [&serveur](const RequeteHttp& r) {
        const QString idm = r.valeur(QStringLiteral("idm")).trimmed();
        const QString suc = r.valeur(QStringLiteral("id_suc")).trimmed();
        if (idm.isEmpty() || suc.isEmpty()) return refusRefEssai(QStringLiteral("Identifiants manquants"));
        return reponseEssai::succes(
            {{QStringLiteral("emplacements"), lignesRefEssai(serveur.avecBase([&](ConnexionSqlite& b) {
                // The last argument asks for deleted rows too, and status is among the columns, so
                // a device can tell which locations to take off.
                return emplacementsEssai(b, idm, suc, QStringLiteral("code, idm, id_suc, iu, status"), true);
              }))}});
      });
}

}  // namespace

Rows emplacementsEssai(ConnexionSqlite& b, const QString& idm, const QString& idSuc, const QString& colonnes,
                       bool supprimes) {
  // The stand-in's own rows first, then the pushed ones in the order they came.
  return b.rawQuery(QStringLiteral("SELECT %1 FROM %2 WHERE idm = ? AND id_suc = ?%3 ORDER BY id < 0, id")
                        .arg(colonnes, vueEmplacementsRefEssai(b),
                             supprimes ? QString() : QStringLiteral(" AND status = '0'")),
                    {idm, idSuc});
}

// Gives the live units of the firm only. Both colonnes and ordre become part of the SQL text, so
// they must be fixed names chosen by the caller.
Rows unitesEssai(ConnexionSqlite& b, const QString& idm, const QString& colonnes, const QString& ordre) {
  return b.rawQuery(QStringLiteral("SELECT %1 FROM %2 WHERE idm = ? AND status = 0 ORDER BY %3")
                        .arg(colonnes, vueUnitesRefEssai(b), ordre),
                    {idm});
}

void enregistrerReferences(ServeurEssai& serveur) {
  // The tables have to be there before a handler can run. CREATE TABLE IF NOT EXISTS does not
  // alter an existing unites_essai, which is why its iu column is looked for and added separately.
  serveur.avecBase([](ConnexionSqlite& base) {
    base.execute(
        QStringLiteral("CREATE TABLE IF NOT EXISTS emplacements_essai (id INTEGER PRIMARY KEY AUTOINCREMENT, "
                       "idm TEXT, id_suc TEXT, code TEXT, iu TEXT, status TEXT DEFAULT '0')"));
    base.execute(
        QStringLiteral("CREATE TABLE IF NOT EXISTS unites_essai (id INTEGER PRIMARY KEY AUTOINCREMENT, idm "
                       "TEXT, unite TEXT, "
                       "contenant TEXT, status INTEGER DEFAULT 0, iu TEXT)"));
    // The add-product form made it without the key.
    if (base.rawQuery(QStringLiteral("SELECT 1 FROM pragma_table_info('unites_essai') WHERE name = 'iu'"))
            .isEmpty())
      base.execute(QStringLiteral("ALTER TABLE unites_essai ADD COLUMN iu TEXT"));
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
        int changees = 0;
        dansTransaction(b, [&] {
          // The unit is marked with status 1, not removed: get and count stop showing it, while
          // sync still sends it.
          changees = lignes_poussees_essai::changerParId(b, kUnitesRefEssai, r.valeur(QStringLiteral("id")),
                                                         {{QStringLiteral("status"), 1}});
        });
        return changees;
      });
      return n ? reponseEssai::succes() : refusRefEssai(QStringLiteral("Unité introuvable"));
    }
    if (idm.isEmpty()) return refusRefEssai(QStringLiteral("Identifiant de l'entreprise manquant"));
    if (action == QLatin1String("get"))
      return reponseEssai::succes({{QStringLiteral("data"), lignes(serveur.avecBase([&](ConnexionSqlite& b) {
                                      return unitesEssai(b, idm, QStringLiteral("id, unite, contenant"),
                                                         QStringLiteral("unite"));
                                    }))}});
    // Counts by reading the ids of the live units through the same function as get, so both agree
    // on what is live.
    if (action == QLatin1String("count"))
      return reponseEssai::succes(
          {{QStringLiteral("count"), serveur.avecBase([&](ConnexionSqlite& b) {
              return int(unitesEssai(b, idm, QStringLiteral("id"), QStringLiteral("id")).size());
            })}});
    // There is no filter on status here, so deleted units go out too, with the status and key a
    // device needs to match them to its own.
    if (action == QLatin1String("sync"))
      return reponseEssai::succes({{QStringLiteral("data"), lignes(serveur.avecBase([&](ConnexionSqlite& b) {
                                      return b.rawQuery(
                                          QStringLiteral("SELECT unite, contenant, status, iu FROM %1 WHERE "
                                                         "idm = ? ORDER BY id < 0, id")
                                              .arg(vueUnitesRefEssai(b)),
                                          {idm});
                                    }))}});
    if (action == QLatin1String("add")) {
      const QString unite = r.valeur(QStringLiteral("unite"));
      // A unit is its firm's by its name, on every device as here.
      QString iu = r.valeur(QStringLiteral("iu"));
      // A missing or refused key is replaced by one made from the firm and the name alone, so two
      // devices that add the same unit without a key arrive at the same one.
      if (!auto_sync_essai::refusCle(iu).isEmpty()) iu = unitesMesure::cle(idm, unite);
      const bool existe = serveur.avecBase([&](ConnexionSqlite& b) {
        bool pris = false;
        dansTransaction(b, [&] {
          // Only the name decides, not the key: a second add of a live unit is refused even when
          // it carries the same key, whereas a location sent again under its key is accepted. The
          // name must match exactly, and the name of a deleted unit is free again.
          pris = !b.rawQuery(QStringLiteral("SELECT 1 FROM %1 WHERE idm = ? AND unite = ? AND status = 0")
                                 .arg(vueUnitesRefEssai(b)),
                             {idm, unite})
                      .isEmpty();
          if (!pris)
            lignes_poussees_essai::enregistrer(
                b, kUnitesRefEssai, idm, QString(),
                {{QStringLiteral("unite"), unite},
                 {QStringLiteral("contenant"), r.valeur(QStringLiteral("contenant"))},
                 {QStringLiteral("status"), 0},
                 {QStringLiteral("iu"), iu}});
        });
        return pris;
      });
      return existe ? refusRefEssai(QStringLiteral("Cette unité existe déjà")) : reponseEssai::succes();
    }
    return refusRefEssai();
  });

  // Takes in a device's categories as a whole table. The rows are handed to recevoirTableEntiere,
  // which returns those it rejected.
  serveur.endpoint(QStringLiteral("/meruva/mob/sync_categories.php"), [&serveur](const RequeteHttp& r) {
    const QString idm = r.valeur(QStringLiteral("idm")).trimmed();
    if (idm.isEmpty()) return refusRefEssai(QStringLiteral("Identifiant de l'entreprise manquant"));
    const auto lignes = tableauRefEssai(r.valeur(QStringLiteral("categories")));
    if (!lignes) return refusRefEssai();
    const QJsonArray rejetees = serveur.avecBase([&](ConnexionSqlite& base) {
      return lignes_poussees_essai::recevoirTableEntiere(base, QStringLiteral("categories"), idm,
                                                         r.valeur(QStringLiteral("id_suc")), *lignes);
    });
    // The rejected rows and the size of the send decide whether the whole send is refused. An
    // empty text lets it through, and the rows that were rejected are then listed in a successful
    // answer, whose count still includes them.
    if (const QString refus = lignes_poussees_essai::refusDeLEnvoi(rejetees, lignes->size());
        !refus.isEmpty())
      return refusRefEssai(refus);
    return reponseEssai::succes(
        {{QStringLiteral("count"), lignes->size()}, {QStringLiteral("rejected"), rejetees}});
  });

  enregistrerEmplacementsEssai(serveur);
}
