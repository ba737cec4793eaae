#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>
#include <functional>

#include "serveur_essai/endpoint_auto_sync.h"
#include "serveur_essai/endpoints.h"
#include "serveur_essai/serveur_essai.h"

// The pupil register's two bulk endpoints: one pupil's rows sent after a local save, and the workbook
// import in lots.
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

void insererEEA(ConnexionSqlite& b, const Row& v) {
  QStringList cols, marques;
  QVariantList args;
  for (auto it = v.cbegin(); it != v.cend(); ++it) {
    cols << it.key();
    marques << QStringLiteral("?");
    args << it.value();
  }
  b.rawInsert(QStringLiteral("INSERT INTO ecole_apprenants (") + cols.join(QLatin1Char(',')) +
                  QStringLiteral(") VALUES (") + marques.join(QLatin1Char(',')) + QLatin1Char(')'),
              args);
}

ReponseHttp syncEEA(ServeurEssai& s, const RequeteHttp& r) {
  const QJsonDocument doc = QJsonDocument::fromJson(r.valeur(QStringLiteral("apprenants")).toUtf8());
  if (!doc.isArray())
    return reponseEEA(QStringLiteral("error"),
                      {{QStringLiteral("message"), QStringLiteral("Données invalides")}});
  const QString idm = r.valeur(QStringLiteral("idm"));
  return s.avecBase([&](ConnexionSqlite& b) {
    const QSet<QString> colonnes = colonnesEEA(b);
    for (const QJsonValue& v : doc.array()) {
      Row ligne = ligneEEA(colonnes, v.toObject());
      ligne.insert(QStringLiteral("idm"), idm);
      b.rawUpdate(QStringLiteral("DELETE FROM ecole_apprenants WHERE idm=? AND code=?"),
                  {idm, ligne.value(QStringLiteral("code"))});
      insererEEA(b, ligne);
    }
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
    QSet<QString> connues;
    for (const Row& l :
         b.rawQuery(QStringLiteral("SELECT nom, postnom, prenom FROM ecole_apprenants WHERE idm=?"), {idm}))
      connues.insert(cleEEA(l.value(QStringLiteral("nom")), l.value(QStringLiteral("postnom")),
                            l.value(QStringLiteral("prenom"))));
    const QSet<QString> colonnes = colonnesEEA(b);
    const qint64 suivant = b.rawQuery(QStringLiteral("SELECT COUNT(*) n FROM ecole_apprenants"))
                               .value(0)
                               .value(QStringLiteral("n"))
                               .toLongLong();
    int importes = 0, ignores = 0;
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
      ligne.insert(QStringLiteral("code"),
                   QStringLiteral("IMP%1").arg(suivant + importes + 1, 6, 10, QLatin1Char('0')));
      insererEEA(b, ligne);
      ++importes;
    }
    // Counts as text, as the server writes them.
    return reponseEEA(QStringLiteral("success"), {{QStringLiteral("imported"), QString::number(importes)},
                                                  {QStringLiteral("ignored"), QString::number(ignores)}});
  });
}
// The branch's pupils for a post's import: every row of the firm and branch, deleted ones too.
ReponseHttp recupererEEA(ServeurEssai& s, const RequeteHttp& r) {
  const Rows l = s.avecBase([&](ConnexionSqlite& b) {
    return b.rawQuery(
        QStringLiteral("SELECT * FROM ecole_apprenants WHERE idm = ? AND id_suc = ? ORDER BY id"),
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
