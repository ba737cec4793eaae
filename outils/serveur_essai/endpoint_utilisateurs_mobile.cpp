#include "serveur_essai/endpoint_utilisateurs_mobile.h"

#include <QJsonArray>
#include <QJsonDocument>

#include "core/serveur_client.h"
#include "serveur_essai/endpoint_utilisateurs_base.h"
#include "serveur_essai/endpoints.h"
#include "serveur_essai/reponse_essai.h"
#include "serveur_essai/serveur_essai.h"

namespace {

QString cle9Essai(const QString& tel) {
  QString d;
  for (QChar c : tel)
    if (c.isDigit()) d.append(c);
  return d.size() >= 10 ? d.right(9) : d;
}

// Username unique across every firm (it is the sign-in name); telephone by its last nine digits.
bool usernamePris(ConnexionSqlite& b, const QString& username, const QString& exclu) {
  if (username.trimmed().isEmpty()) return false;
  return !b.rawQuery(QStringLiteral("SELECT id FROM utilisateurs WHERE lower(email) = lower(?) AND "
                                    "lower(email) != lower(?)"),
                     {username.trimmed(), exclu.trimmed()})
              .isEmpty();
}

bool telPris(ConnexionSqlite& b, const QString& tel, const QString& exclu) {
  const QString cle = cle9Essai(tel);
  if (cle.size() != 9) return false;
  for (const Row& l : b.rawQuery(QStringLiteral("SELECT email, tel_agent FROM utilisateurs"))) {
    if (!exclu.isEmpty() &&
        l.value(QStringLiteral("email")).toString().compare(exclu, Qt::CaseInsensitive) == 0)
      continue;
    if (cle9Essai(l.value(QStringLiteral("tel_agent")).toString()) == cle) return true;
  }
  return false;
}

// The request's fields but the endpoint's own (`action`, `idm`, `id`).
QJsonObject champsFicheEssai(const RequeteHttp& r) {
  QJsonObject champs;
  for (const auto& [nom, valeur] : r.champs)
    if (nom != QLatin1String("action") && nom != QLatin1String("idm") && nom != QLatin1String("id"))
      champs.insert(nom, valeur);
  return champs;
}

ReponseHttp ajouterOuModifierEssai(ConnexionSqlite& b, const RequeteHttp& r, const QString& idm, bool ajout) {
  const QString username = r.valeur(QStringLiteral("username")).trimmed();
  if (username.isEmpty()) return reponseEssai::refus(QStringLiteral("Nom d'utilisateur obligatoire"));
  QString ancien;
  qint64 id = 0;
  if (!ajout) {
    const Rows l = b.rawQuery(QStringLiteral("SELECT id, email FROM utilisateurs WHERE id = ? AND idm = ?"),
                              {r.valeur(QStringLiteral("id")), idm});
    if (l.isEmpty()) return reponseEssai::refus(QStringLiteral("Utilisateur introuvable"));
    id = l.first().value(QStringLiteral("id")).toLongLong();
    ancien = l.first().value(QStringLiteral("email")).toString();
  }
  if (usernamePris(b, username, ancien))
    return reponseEssai::refus(QStringLiteral("Ce nom d'utilisateur est déjà utilisé par un autre compte."));
  if (telPris(b, r.valeur(QStringLiteral("tel_agent")), ancien))
    return reponseEssai::refus(
        QStringLiteral("Ce numéro de téléphone est déjà utilisé par un autre compte."));
  QJsonObject champs = champsFicheEssai(r);
  champs.insert(QStringLiteral("username"), username);
  if (ajout) {
    utilisateurs_essai::ajouterFiche(b, idm, champs);
    return reponseEssai::succes({{QStringLiteral("message"), QStringLiteral("Utilisateur ajouté")}});
  }
  utilisateurs_essai::ecrireFiche(b, id, champs);
  return reponseEssai::succes({{QStringLiteral("message"), QStringLiteral("Utilisateur modifié")}});
}

// The device's `login` rows: a known username of the firm is updated, a new one added; a username
// that another firm holds is left alone.
ReponseHttp lotEssai(ConnexionSqlite& b, const RequeteHttp& r, const QString& idm) {
  const QJsonDocument doc = QJsonDocument::fromJson(r.valeur(QStringLiteral("users")).toUtf8());
  if (!doc.isArray()) return reponseEssai::refus(QStringLiteral("users invalide"));
  int n = 0;
  for (const QJsonValue& v : doc.array()) {
    const QJsonObject ligne = v.toObject();
    const QString username = serveur::texte(ligne.value(QStringLiteral("email"))).trimmed();
    if (username.isEmpty()) continue;
    const Rows l = b.rawQuery(
        QStringLiteral("SELECT id, idm FROM utilisateurs WHERE lower(email) = lower(?)"), {username});
    if (l.isEmpty())
      utilisateurs_essai::ajouterFiche(b, idm, ligne);
    else if (l.first().value(QStringLiteral("idm")).toString() == idm)
      utilisateurs_essai::ecrireFiche(b, l.first().value(QStringLiteral("id")).toLongLong(), ligne);
    else
      continue;
    ++n;
  }
  return reponseEssai::succes(
      {{QStringLiteral("message"), QString::number(n) + QStringLiteral(" utilisateur(s) synchronisé(s)")}});
}

ReponseHttp traiterUtilisateursEssai(ServeurEssai& serveur, const RequeteHttp& r) {
  const QString action = r.valeur(QStringLiteral("action"));
  const QString idm = r.valeur(QStringLiteral("idm"));
  if (idm.isEmpty()) return reponseEssai::refus(QStringLiteral("Compte introuvable"));
  return serveur.avecBase([&](ConnexionSqlite& b) -> ReponseHttp {
    if (action == QStringLiteral("list")) {
      QJsonArray data;
      for (const QJsonObject& o : utilisateurs_essai::fiches(b, idm)) data.append(o);
      return reponseEssai::succes({{QStringLiteral("data"), data}});
    }
    if (action == QStringLiteral("check_unique")) {
      const QString exclu = r.valeur(QStringLiteral("exclude_username"));
      return reponseEssai::succes(
          {{QStringLiteral("username_taken"), usernamePris(b, r.valeur(QStringLiteral("username")), exclu)},
           {QStringLiteral("tel_taken"), telPris(b, r.valeur(QStringLiteral("tel_agent")), exclu)}});
    }
    if (action == QStringLiteral("add") || action == QStringLiteral("update"))
      return ajouterOuModifierEssai(b, r, idm, action == QStringLiteral("add"));
    if (action == QStringLiteral("delete")) {
      const int n = b.rawUpdate(QStringLiteral("DELETE FROM utilisateurs WHERE id = ? AND idm = ?"),
                                {r.valeur(QStringLiteral("id")), idm});
      if (n == 0) return reponseEssai::refus(QStringLiteral("Utilisateur introuvable"));
      return reponseEssai::succes({{QStringLiteral("message"), QStringLiteral("Utilisateur supprimé")}});
    }
    if (action == QStringLiteral("sync_batch")) return lotEssai(b, r, idm);
    return reponseEssai::refus(QStringLiteral("Action inconnue"));
  });
}
}  // namespace

void enregistrerUtilisateursMobile(ServeurEssai& serveur) {
  serveur.avecBase([](ConnexionSqlite& b) { utilisateurs_essai::creerTables(b); });
  serveur.endpoint(QStringLiteral("/meruva/mob/api_utilisateurs_mobile.php"),
                   [&serveur](const RequeteHttp& r) { return traiterUtilisateursEssai(serveur, r); });
}

namespace utilisateurs_mobile_essai {
qint64 ajouter(ServeurEssai& serveur, const QString& idm, const QJsonObject& champs) {
  return serveur.avecBase(
      [&](ConnexionSqlite& b) { return utilisateurs_essai::ajouterFiche(b, idm, champs); });
}

std::optional<QJsonObject> utilisateur(ServeurEssai& serveur, const QString& idm, const QString& username) {
  return serveur.avecBase([&](ConnexionSqlite& b) -> std::optional<QJsonObject> {
    for (const QJsonObject& o : utilisateurs_essai::fiches(b, idm))
      if (o.value(QStringLiteral("username")).toString() == username) return o;
    return std::nullopt;
  });
}

int nombre(ServeurEssai& serveur, const QString& idm) {
  return serveur.avecBase([&](ConnexionSqlite& b) {
    return b.rawQuery(QStringLiteral("SELECT COUNT(*) AS n FROM utilisateurs WHERE idm = ?"), {idm})
        .first()
        .value(QStringLiteral("n"))
        .toInt();
  });
}
}  // namespace utilisateurs_mobile_essai
