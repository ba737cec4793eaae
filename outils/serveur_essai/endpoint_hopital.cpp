#include "serveur_essai/endpoint_hopital.h"

#include <QJsonDocument>
#include <QJsonObject>

#include "serveur_essai/endpoints.h"
#include "serveur_essai/serveur_essai.h"

namespace {
struct EnvoiHopitalEssai {
  const char* fichier;
  const char* champ;
};

constexpr EnvoiHopitalEssai kEnvoisHopitalEssai[] = {
    {"sync_patients.php", "patients"},
    {"sync_consultations.php", "consultations"},
    {"sync_admissions_hopital.php", "admissions"},
    {"sync_medecins.php", "medecins"},
    {"sync_personnels_hopital.php", "personnels"},
    {"sync_chambres_hopital.php", "chambres"},
    {"sync_soins.php", "soins"},
    {"sync_factures_patient.php", "factures"},
    {"sync_litiges_hopital.php", "litiges"},
};

ReponseHttp reponseHopitalEssai(bool succes, const QString& message) {
  return ReponseHttp::json(
      QJsonObject{{QStringLiteral("status"), succes ? QStringLiteral("success") : QStringLiteral("error")},
                  {QStringLiteral("message"), message}});
}

ReponseHttp recevoirHopitalEssai(ServeurEssai& serveur, const EnvoiHopitalEssai& e, const RequeteHttp& r) {
  const QString lignes = r.valeur(QString::fromLatin1(e.champ));
  const QJsonDocument doc = QJsonDocument::fromJson(lignes.toUtf8());
  if (!doc.isArray()) return reponseHopitalEssai(false, QStringLiteral("Donnees invalides"));
  serveur.avecBase([&](ConnexionSqlite& b) {
    b.rawUpdate(QStringLiteral("INSERT INTO hopital_envois (fichier, idm, idsuc, lignes) VALUES (?, ?, ?, ?) "
                               "ON CONFLICT (fichier, idm, idsuc) DO UPDATE SET lignes = excluded.lignes"),
                {QString::fromLatin1(e.fichier), r.valeur(QStringLiteral("idm")),
                 r.valeur(QStringLiteral("idsuc")), lignes});
  });
  return reponseHopitalEssai(true, QStringLiteral("%1 lignes recues").arg(doc.array().size()));
}
}  // namespace

void enregistrerHopital(ServeurEssai& serveur) {
  serveur.avecBase([](ConnexionSqlite& base) {
    base.execute(
        QStringLiteral("CREATE TABLE IF NOT EXISTS hopital_envois (fichier TEXT NOT NULL, idm TEXT NOT NULL, "
                       "idsuc TEXT NOT NULL, lignes TEXT, PRIMARY KEY (fichier, idm, idsuc))"));
  });
  for (const EnvoiHopitalEssai& e : kEnvoisHopitalEssai)
    serveur.endpoint(QStringLiteral("/meruva/mob/") + QString::fromLatin1(e.fichier),
                     [&serveur, e](const RequeteHttp& r) { return recevoirHopitalEssai(serveur, e, r); });
}

namespace hopital_essai {
std::optional<QString> dernierEnvoi(ServeurEssai& serveur, const QString& fichier, const QString& idm,
                                    const QString& idSuc) {
  return serveur.avecBase([&](ConnexionSqlite& b) -> std::optional<QString> {
    const Rows r = b.rawQuery(
        QStringLiteral("SELECT lignes FROM hopital_envois WHERE fichier = ? AND idm = ? AND idsuc = ?"),
        {fichier, idm, idSuc});
    if (r.isEmpty()) return std::nullopt;
    return r.first().value(QStringLiteral("lignes")).toString();
  });
}
}  // namespace hopital_essai
