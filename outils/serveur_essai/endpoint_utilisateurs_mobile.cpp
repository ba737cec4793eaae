#include "serveur_essai/endpoint_utilisateurs_mobile.h"

#include <QJsonArray>
#include <QJsonDocument>

#include "core/serveur_client.h"
#include "serveur_essai/endpoints.h"
#include "serveur_essai/serveur_essai.h"

namespace {
ReponseHttp refusUtilisateursEssai(const QString& message) {
  return ReponseHttp::json(
      QJsonObject{{QStringLiteral("status"), QStringLiteral("error")}, {QStringLiteral("message"), message}});
}

ReponseHttp succesUtilisateursEssai(QJsonObject o = {}) {
  o.insert(QStringLiteral("status"), QStringLiteral("success"));
  return ReponseHttp::json(o);
}

QString cle9Essai(const QString& tel) {
  QString d;
  for (QChar c : tel)
    if (c.isDigit()) d.append(c);
  return d.size() >= 10 ? d.right(9) : d;
}

QJsonObject lireDonneesEssai(const Row& ligne) {
  QJsonObject o =
      QJsonDocument::fromJson(ligne.value(QStringLiteral("donnees")).toString().toUtf8()).object();
  o.insert(QStringLiteral("id"), ligne.value(QStringLiteral("id")).toLongLong());
  o.insert(QStringLiteral("username"), ligne.value(QStringLiteral("username")).toString());
  return o;
}

// Username unique across every firm (it is the sign-in name); telephone by its last nine digits.
bool usernamePris(ConnexionSqlite& b, const QString& username, const QString& exclu) {
  if (username.trimmed().isEmpty()) return false;
  return !b.rawQuery(QStringLiteral("SELECT id FROM utilisateurs_mobile WHERE lower(username) = lower(?) AND "
                                    "lower(username) != lower(?)"),
                     {username.trimmed(), exclu.trimmed()})
              .isEmpty();
}

bool telPris(ConnexionSqlite& b, const QString& tel, const QString& exclu) {
  const QString cle = cle9Essai(tel);
  if (cle.size() != 9) return false;
  for (const Row& l : b.rawQuery(QStringLiteral("SELECT username, donnees FROM utilisateurs_mobile"))) {
    if (!exclu.isEmpty() &&
        l.value(QStringLiteral("username")).toString().compare(exclu, Qt::CaseInsensitive) == 0)
      continue;
    if (cle9Essai(lireDonneesEssai(l).value(QStringLiteral("tel_agent")).toString()) == cle) return true;
  }
  return false;
}

void ecrireEssai(ConnexionSqlite& b, qint64 id, const QString& username, const QJsonObject& donnees) {
  b.rawUpdate(QStringLiteral("UPDATE utilisateurs_mobile SET username = ?, donnees = ? WHERE id = ?"),
              {username, QString::fromUtf8(QJsonDocument(donnees).toJson(QJsonDocument::Compact)), id});
}

qint64 insererEssai(ConnexionSqlite& b, const QString& idm, const QString& username,
                    const QJsonObject& donnees) {
  return b.rawInsert(
      QStringLiteral("INSERT INTO utilisateurs_mobile (idm, username, donnees) VALUES (?, ?, ?)"),
      {idm, username, QString::fromUtf8(QJsonDocument(donnees).toJson(QJsonDocument::Compact))});
}

ReponseHttp traiterUtilisateursEssai(ServeurEssai& serveur, const RequeteHttp& r) {
  const QString action = r.valeur(QStringLiteral("action"));
  const QString idm = r.valeur(QStringLiteral("idm"));
  if (idm.isEmpty()) return refusUtilisateursEssai(QStringLiteral("Compte introuvable"));
  return serveur.avecBase([&](ConnexionSqlite& b) -> ReponseHttp {
    if (action == QStringLiteral("list")) {
      QJsonArray data;
      for (const Row& l :
           b.rawQuery(QStringLiteral("SELECT * FROM utilisateurs_mobile WHERE idm = ? ORDER BY id"), {idm}))
        data.append(lireDonneesEssai(l));
      return succesUtilisateursEssai({{QStringLiteral("data"), data}});
    }
    if (action == QStringLiteral("check_unique")) {
      const QString exclu = r.valeur(QStringLiteral("exclude_username"));
      return succesUtilisateursEssai(
          {{QStringLiteral("username_taken"), usernamePris(b, r.valeur(QStringLiteral("username")), exclu)},
           {QStringLiteral("tel_taken"), telPris(b, r.valeur(QStringLiteral("tel_agent")), exclu)}});
    }
    if (action == QStringLiteral("add") || action == QStringLiteral("update")) {
      const bool ajout = action == QStringLiteral("add");
      const QString username = r.valeur(QStringLiteral("username")).trimmed();
      if (username.isEmpty()) return refusUtilisateursEssai(QStringLiteral("Nom d'utilisateur obligatoire"));
      QJsonObject donnees;
      qint64 id = 0;
      QString ancien;
      if (!ajout) {
        const Rows l =
            b.rawQuery(QStringLiteral("SELECT * FROM utilisateurs_mobile WHERE id = ? AND idm = ?"),
                       {r.valeur(QStringLiteral("id")), idm});
        if (l.isEmpty()) return refusUtilisateursEssai(QStringLiteral("Utilisateur introuvable"));
        donnees = lireDonneesEssai(l.first());
        id = l.first().value(QStringLiteral("id")).toLongLong();
        ancien = l.first().value(QStringLiteral("username")).toString();
      }
      if (usernamePris(b, username, ancien))
        return refusUtilisateursEssai(
            QStringLiteral("Ce nom d'utilisateur est déjà utilisé par un autre compte."));
      if (telPris(b, r.valeur(QStringLiteral("tel_agent")), ancien))
        return refusUtilisateursEssai(
            QStringLiteral("Ce numéro de téléphone est déjà utilisé par un autre compte."));
      for (const auto& [nom, valeur] : r.champs) {
        if (nom == QStringLiteral("action") || nom == QStringLiteral("idm") || nom == QStringLiteral("id"))
          continue;
        if (nom == QStringLiteral("password") && valeur.isEmpty() && !ajout) continue;  // unchanged
        donnees.insert(nom, valeur);
      }
      donnees.remove(QStringLiteral("id"));
      if (ajout) {
        insererEssai(b, idm, username, donnees);
        return succesUtilisateursEssai({{QStringLiteral("message"), QStringLiteral("Utilisateur ajouté")}});
      }
      ecrireEssai(b, id, username, donnees);
      return succesUtilisateursEssai({{QStringLiteral("message"), QStringLiteral("Utilisateur modifié")}});
    }
    if (action == QStringLiteral("delete")) {
      const int n = b.rawUpdate(QStringLiteral("DELETE FROM utilisateurs_mobile WHERE id = ? AND idm = ?"),
                                {r.valeur(QStringLiteral("id")), idm});
      if (n == 0) return refusUtilisateursEssai(QStringLiteral("Utilisateur introuvable"));
      return succesUtilisateursEssai({{QStringLiteral("message"), QStringLiteral("Utilisateur supprimé")}});
    }
    if (action == QStringLiteral("sync_batch")) {
      const QJsonDocument doc = QJsonDocument::fromJson(r.valeur(QStringLiteral("users")).toUtf8());
      if (!doc.isArray()) return refusUtilisateursEssai(QStringLiteral("users invalide"));
      int n = 0;
      for (const QJsonValue& v : doc.array()) {
        QJsonObject ligne = v.toObject();
        const QString username = serveur::texte(ligne.value(QStringLiteral("email"))).trimmed();
        if (username.isEmpty()) continue;
        // The device's columns under the server's names.
        ligne.insert(QStringLiteral("username"), username);
        if (ligne.contains(QStringLiteral("idsuc")))
          ligne.insert(QStringLiteral("id_suc"), ligne.value(QStringLiteral("idsuc")));
        for (const char* c : {"id", "idm", "email", "idsuc", "mdp"}) ligne.remove(QString::fromLatin1(c));
        const Rows l = b.rawQuery(
            QStringLiteral("SELECT * FROM utilisateurs_mobile WHERE idm = ? AND lower(username) = lower(?)"),
            {idm, username});
        if (l.isEmpty()) {
          insererEssai(b, idm, username, ligne);
        } else {
          QJsonObject donnees = lireDonneesEssai(l.first());
          for (auto it = ligne.constBegin(); it != ligne.constEnd(); ++it)
            donnees.insert(it.key(), it.value());
          donnees.remove(QStringLiteral("id"));
          ecrireEssai(b, l.first().value(QStringLiteral("id")).toLongLong(), username, donnees);
        }
        ++n;
      }
      return succesUtilisateursEssai(
          {{QStringLiteral("message"),
            QString::number(n) + QStringLiteral(" utilisateur(s) synchronisé(s)")}});
    }
    return refusUtilisateursEssai(QStringLiteral("Action inconnue"));
  });
}
}  // namespace

void enregistrerUtilisateursMobile(ServeurEssai& serveur) {
  serveur.avecBase([](ConnexionSqlite& b) {
    b.execute(QStringLiteral(
        "CREATE TABLE IF NOT EXISTS utilisateurs_mobile (id INTEGER PRIMARY KEY AUTOINCREMENT, "
        "idm TEXT, username TEXT, donnees TEXT)"));
  });
  serveur.endpoint(QStringLiteral("/meruva/mob/api_utilisateurs_mobile.php"),
                   [&serveur](const RequeteHttp& r) { return traiterUtilisateursEssai(serveur, r); });
}

namespace utilisateurs_mobile_essai {
qint64 ajouter(ServeurEssai& serveur, const QString& idm, const QJsonObject& champs) {
  return serveur.avecBase([&](ConnexionSqlite& b) {
    QJsonObject d = champs;
    d.remove(QStringLiteral("id"));
    return insererEssai(b, idm, champs.value(QStringLiteral("username")).toString(), d);
  });
}

std::optional<QJsonObject> utilisateur(ServeurEssai& serveur, const QString& idm, const QString& username) {
  return serveur.avecBase([&](ConnexionSqlite& b) -> std::optional<QJsonObject> {
    const Rows l = b.rawQuery(
        QStringLiteral("SELECT * FROM utilisateurs_mobile WHERE idm = ? AND username = ?"), {idm, username});
    if (l.isEmpty()) return std::nullopt;
    return lireDonneesEssai(l.first());
  });
}

int nombre(ServeurEssai& serveur, const QString& idm) {
  return serveur.avecBase([&](ConnexionSqlite& b) {
    return b.rawQuery(QStringLiteral("SELECT COUNT(*) AS n FROM utilisateurs_mobile WHERE idm = ?"), {idm})
        .first()
        .value(QStringLiteral("n"))
        .toInt();
  });
}
}  // namespace utilisateurs_mobile_essai
