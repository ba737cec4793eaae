#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>
#include <functional>

#include "core/iu_util.h"
#include "serveur_essai/endpoint_auto_sync.h"
#include "serveur_essai/endpoints.h"
#include "serveur_essai/lignes_poussees_essai.h"
#include "serveur_essai/serveur_essai.h"

// The pupil register's bulk endpoints: one pupil's rows sent after a local save, the workbook import
// in lots, and a branch's pupils for a device's import. They read and write the firm's pushed pupils.
namespace {
ReponseHttp reponseEEA(const QString& status, QJsonObject o = {}) {
  o.insert(QStringLiteral("status"), status);
  return ReponseHttp::json(o);
}

QSet<QString> colonnesEEA(ConnexionSqlite& b) {
  QSet<QString> c;
  for (const Row& l : b.rawQuery(QStringLiteral("PRAGMA table_info(ecole_apprenants)")))
    c.insert(l.value(QStringLiteral("name")).toString());
  return c;
}

// Nested values are stored as their JSON text, as a PHP server would store them.
QVariant valeurEEA(const QJsonValue& x) {
  if (x.isObject()) return QString::fromUtf8(QJsonDocument(x.toObject()).toJson(QJsonDocument::Compact));
  if (x.isArray()) return QString::fromUtf8(QJsonDocument(x.toArray()).toJson(QJsonDocument::Compact));
  if (x.isNull() || x.isUndefined()) return QString();
  return x.toVariant();
}

// The known columns of the object (names from SQLite, never from the post).
Row ligneEEA(const QSet<QString>& colonnes, const QJsonObject& o) {
  Row v;
  for (auto it = o.begin(); it != o.end(); ++it)
    if (colonnes.contains(it.key()) && it.key() != QLatin1String("id"))
      v.insert(it.key(), valeurEEA(it.value()));
  return v;
}

const QString kApprenantsEEA = QStringLiteral("ecole_apprenants");

// A pupil written here is the pushed row of its key, which every device's next reception carries; an
// older copy of the same code the stand-in kept goes, as the row it replaces.
void enregistrerEEA(ConnexionSqlite& b, const QString& idm, const Row& ligne) {
  b.rawUpdate(QStringLiteral("DELETE FROM ecole_apprenants WHERE idm=? AND code=?"),
              {idm, ligne.value(QStringLiteral("code"))});
  lignes_poussees_essai::enregistrer(b, kApprenantsEEA, idm, ligne.value(QStringLiteral("id_suc")).toString(),
                                     ligne);
}

// The key a pupil sent without one of its own goes under: that of the firm's row of its code, else a
// new one.
QString cleDuCodeEEA(ConnexionSqlite& b, const QString& vue, const QString& idm, const QVariant& code) {
  const QString iu =
      b.rawQuery(
           QStringLiteral("SELECT iu FROM \"%1\" WHERE idm=? AND code=? ORDER BY id DESC LIMIT 1").arg(vue),
           {idm, code})
          .value(0)
          .value(QStringLiteral("iu"))
          .toString();
  return auto_sync_essai::refusCle(iu).isEmpty() ? iu : newIu();
}

// The rows a device sent are its own, every column kept as a push would bring it.
ReponseHttp syncEEA(ServeurEssai& s, const RequeteHttp& r) {
  const QJsonDocument doc = QJsonDocument::fromJson(r.valeur(QStringLiteral("apprenants")).toUtf8());
  if (!doc.isArray())
    return reponseEEA(QStringLiteral("error"),
                      {{QStringLiteral("message"), QStringLiteral("Données invalides")}});
  const QString idm = r.valeur(QStringLiteral("idm"));
  return s.avecBase([&](ConnexionSqlite& b) {
    const QString vue = lignes_poussees_essai::enLigne(b, kApprenantsEEA);
    dansTransaction(b, [&] {
      for (const QJsonValue& v : doc.array()) {
        const QJsonObject o = v.toObject();
        Row ligne;
        for (auto it = o.begin(); it != o.end(); ++it)
          if (it.key() != QLatin1String("id")) ligne.insert(it.key(), valeurEEA(it.value()));
        ligne.insert(QStringLiteral("idm"), idm);
        if (!auto_sync_essai::refusCle(ligne.value(QStringLiteral("iu")).toString()).isEmpty())
          ligne.insert(QStringLiteral("iu"), cleDuCodeEEA(b, vue, idm, ligne.value(QStringLiteral("code"))));
        enregistrerEEA(b, idm, ligne);
      }
    });
    return reponseEEA(QStringLiteral("success"));
  });
}

QString cleEEA(const QVariant& nom, const QVariant& postnom, const QVariant& prenom) {
  return (nom.toString() + QLatin1Char('|') + postnom.toString() + QLatin1Char('|') + prenom.toString())
      .toLower();
}

ReponseHttp importEEA(ServeurEssai& s, const RequeteHttp& r) {
  const QJsonDocument doc = QJsonDocument::fromJson(r.valeur(QStringLiteral("data")).toUtf8());
  if (!doc.isArray())
    return reponseEEA(QStringLiteral("error"),
                      {{QStringLiteral("message"), QStringLiteral("Données invalides")}});
  const QString idm = r.valeur(QStringLiteral("idm"));
  return s.avecBase([&](ConnexionSqlite& b) {
    const QString vue = lignes_poussees_essai::enLigne(b, kApprenantsEEA);
    QSet<QString> connues, codes;
    for (const Row& l : b.rawQuery(
             QStringLiteral("SELECT nom, postnom, prenom, code FROM \"%1\" WHERE idm=?").arg(vue), {idm})) {
      connues.insert(cleEEA(l.value(QStringLiteral("nom")), l.value(QStringLiteral("postnom")),
                            l.value(QStringLiteral("prenom"))));
      codes.insert(l.value(QStringLiteral("code")).toString());
    }
    const QSet<QString> colonnes = colonnesEEA(b);
    qint64 numero = b.rawQuery(QStringLiteral("SELECT COUNT(*) n FROM \"%1\"").arg(vue))
                        .value(0)
                        .value(QStringLiteral("n"))
                        .toLongLong();
    int importes = 0, ignores = 0;
    // A lot sent again after a cut finds its names known and writes nothing twice.
    dansTransaction(b, [&] {
      for (const QJsonValue& v : doc.array()) {
        Row ligne = ligneEEA(colonnes, v.toObject());
        const QString cle = cleEEA(ligne.value(QStringLiteral("nom")), ligne.value(QStringLiteral("postnom")),
                                   ligne.value(QStringLiteral("prenom")));
        if (connues.contains(cle)) {
          ++ignores;
          continue;
        }
        connues.insert(cle);
        ligne.insert(QStringLiteral("idm"), idm);
        ligne.insert(QStringLiteral("id_suc"), r.valeur(QStringLiteral("id_suc")));
        for (const char* c : {"classe", "section", "optiona"})
          ligne.insert(QString::fromLatin1(c), r.valeur(QString::fromLatin1(c)));
        // The next number no pupil of the firm holds.
        QString code;
        do code = QStringLiteral("IMP%1").arg(++numero, 6, 10, QLatin1Char('0'));
        while (codes.contains(code));
        codes.insert(code);
        ligne.insert(QStringLiteral("code"), code);
        // A workbook line has no key: it gets one.
        ligne.insert(QStringLiteral("iu"), newIu());
        lignes_poussees_essai::enregistrer(b, kApprenantsEEA, idm, r.valeur(QStringLiteral("id_suc")), ligne);
        ++importes;
      }
    });
    // Counts as text, as the server writes them.
    return reponseEEA(QStringLiteral("success"), {{QStringLiteral("imported"), QString::number(importes)},
                                                  {QStringLiteral("ignored"), QString::number(ignores)}});
  });
}
// The branch's pupils for a post's import: every row of the firm and branch, deleted ones too.
ReponseHttp recupererEEA(ServeurEssai& s, const RequeteHttp& r) {
  const Rows l = s.avecBase([&](ConnexionSqlite& b) {
    return b.rawQuery(QStringLiteral("SELECT * FROM \"%1\" WHERE idm = ? AND id_suc = ? ORDER BY id")
                          .arg(lignes_poussees_essai::enLigne(b, kApprenantsEEA)),
                      {r.valeur(QStringLiteral("idm")), r.valeur(QStringLiteral("id_suc"))});
  });
  if (l.isEmpty())
    return reponseEEA(QStringLiteral("error"),
                      {{QStringLiteral("message"), QStringLiteral("Aucun apprenant trouvé")}});
  QJsonArray data;
  for (const Row& ligne : l) data.append(QJsonObject::fromVariantMap(ligne));
  return reponseEEA(QStringLiteral("success"), {{QStringLiteral("data"), data}});
}
// A row the table refuses is the sender's error, answered as such.
ReponseHttp sansPanneEEA(const std::function<ReponseHttp()>& traiter) {
  try {
    return traiter();
  } catch (const auto_sync_essai::RefusJuge&) {
    throw;
  } catch (const std::exception& e) {
    return reponseEEA(QStringLiteral("error"), {{QStringLiteral("message"), QString::fromUtf8(e.what())}});
  }
}
}  // namespace

void enregistrerEcoleApprenants(ServeurEssai& serveur) {
  ServeurEssai* s = &serveur;
  serveur.endpoint(QStringLiteral("/meruva/mob/sync_apprenants.php"),
                   [s](const RequeteHttp& r) { return sansPanneEEA([&] { return syncEEA(*s, r); }); });
  serveur.endpoint(QStringLiteral("/meruva/mob/api_import_apprenants.php"),
                   [s](const RequeteHttp& r) { return sansPanneEEA([&] { return importEEA(*s, r); }); });
  serveur.endpoint(QStringLiteral("/meruva/mob/recuperer_apprenants.php"),
                   [s](const RequeteHttp& r) { return sansPanneEEA([&] { return recupererEEA(*s, r); }); });
}
