#include "serveur_essai/endpoint_salon.h"

#include <QJsonDocument>
#include <QJsonObject>

#include "serveur_essai/endpoints.h"
#include "serveur_essai/serveur_essai.h"

namespace {
struct ListeSalonEssai {
  const char* liste;  // rows field, both ways
  const char* envoi;
  const char* recuperation;
  const char* champSuc;  // branch field of the recuperer
};
constexpr ListeSalonEssai kListesSalonEssai[] = {
    {"coiffeurs", "sync_coiffeurs.php", "recuperer_coiffeurs.php", "idsuc"},
    {"services", "sync_services_salon.php", "recuperer_services_salon.php", "id_suc"},
};

ReponseHttp reponseSalonEssai(bool succes, const QString& message) {
  return ReponseHttp::json(
      QJsonObject{{QStringLiteral("status"), succes ? QStringLiteral("success") : QStringLiteral("error")},
                  {QStringLiteral("message"), message}});
}

void ecrireSalonEssai(ConnexionSqlite& b, const QString& table, const QString& liste, const QString& idm,
                      const QString& idSuc, const QString& lignes) {
  b.rawUpdate(
      QStringLiteral("INSERT INTO ") + table +
          QStringLiteral(" (liste, idm, idsuc, lignes) VALUES (?, ?, ?, ?) ON CONFLICT (liste, idm, idsuc) "
                         "DO UPDATE SET lignes = excluded.lignes"),
      {liste, idm, idSuc, lignes});
}

std::optional<QString> lireSalonEssai(ConnexionSqlite& b, const QString& table, const QString& liste,
                                      const QString& idm, const QString& idSuc) {
  const Rows r = b.rawQuery(QStringLiteral("SELECT lignes FROM ") + table +
                                QStringLiteral(" WHERE liste = ? AND idm = ? AND idsuc = ?"),
                            {liste, idm, idSuc});
  if (r.isEmpty()) return std::nullopt;
  return r.first().value(QStringLiteral("lignes")).toString();
}

ReponseHttp recevoirSalonEssai(ServeurEssai& serveur, const ListeSalonEssai& l, const RequeteHttp& r) {
  const QString liste = QString::fromLatin1(l.liste);
  const QString lignes = r.valeur(liste);
  const QJsonDocument doc = QJsonDocument::fromJson(lignes.toUtf8());
  if (!doc.isArray()) return reponseSalonEssai(false, QStringLiteral("Donnees invalides"));
  serveur.avecBase([&](ConnexionSqlite& b) {
    ecrireSalonEssai(b, QStringLiteral("salon_envois"), liste, r.valeur(QStringLiteral("idm")),
                     r.valeur(QStringLiteral("id_suc")), lignes);
  });
  return reponseSalonEssai(true, QStringLiteral("%1 lignes recues").arg(doc.array().size()));
}

ReponseHttp rendreSalonEssai(ServeurEssai& serveur, const ListeSalonEssai& l, const RequeteHttp& r) {
  const QString liste = QString::fromLatin1(l.liste);
  const QString idm = r.valeur(QStringLiteral("idm"));
  if (idm.isEmpty()) return reponseSalonEssai(false, QStringLiteral("idm manquant"));
  const std::optional<QString> lignes = serveur.avecBase([&](ConnexionSqlite& b) {
    return lireSalonEssai(b, QStringLiteral("salon_depots"), liste, idm,
                          r.valeur(QString::fromLatin1(l.champSuc)));
  });
  return ReponseHttp::json(
      QJsonObject{{QStringLiteral("status"), QStringLiteral("success")},
                  {liste, QJsonDocument::fromJson(lignes.value_or(QStringLiteral("[]")).toUtf8()).array()}});
}
}  // namespace

void enregistrerSalon(ServeurEssai& serveur) {
  serveur.avecBase([](ConnexionSqlite& base) {
    for (const char* t : {"salon_envois", "salon_depots"})
      base.execute(
          QStringLiteral("CREATE TABLE IF NOT EXISTS ") + QString::fromLatin1(t) +
          QStringLiteral(" (liste TEXT NOT NULL, idm TEXT NOT NULL, idsuc TEXT NOT NULL, lignes TEXT, "
                         "PRIMARY KEY (liste, idm, idsuc))"));
  });
  for (const ListeSalonEssai& l : kListesSalonEssai) {
    serveur.endpoint(QStringLiteral("/meruva/mob/") + QString::fromLatin1(l.envoi),
                     [&serveur, l](const RequeteHttp& r) { return recevoirSalonEssai(serveur, l, r); });
    serveur.endpoint(QStringLiteral("/meruva/mob/") + QString::fromLatin1(l.recuperation),
                     [&serveur, l](const RequeteHttp& r) { return rendreSalonEssai(serveur, l, r); });
  }
}

namespace salon_essai {
std::optional<QString> dernierEnvoi(ServeurEssai& serveur, const QString& liste, const QString& idm,
                                    const QString& idSuc) {
  return serveur.avecBase([&](ConnexionSqlite& b) {
    return lireSalonEssai(b, QStringLiteral("salon_envois"), liste, idm, idSuc);
  });
}

void deposer(ServeurEssai& serveur, const QString& liste, const QJsonArray& lignes, const QString& idm,
             const QString& idSuc) {
  serveur.avecBase([&](ConnexionSqlite& b) {
    ecrireSalonEssai(b, QStringLiteral("salon_depots"), liste, idm, idSuc,
                     QString::fromUtf8(QJsonDocument(lignes).toJson(QJsonDocument::Compact)));
  });
}
}  // namespace salon_essai
