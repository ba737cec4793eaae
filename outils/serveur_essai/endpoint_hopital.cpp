/*
 * Runs a family of upload endpoints from one table, kEnvoisHopitalEssai, which ties a file name to
 * the posted field that holds its rows and to the table they go into. enregistrerHopital binds
 * recevoirHopitalEssai once per entry, and that handler parses, stores and answers for the entry
 * it was given. dernierEnvoi reads the server's list of received requests through the same table,
 * so both sides agree on the field.
 */
#include "serveur_essai/endpoint_hopital.h"

#include <QJsonDocument>
#include <QJsonObject>

#include "serveur_essai/endpoints.h"
#include "serveur_essai/lignes_poussees_essai.h"
#include "serveur_essai/serveur_essai.h"

namespace {
struct EnvoiHopitalEssai {
  const char* fichier;
  const char* champ;
  const char* table;
};

// The field and the table may differ: "factures" is stored under "facturepatient". An entry added
// here is picked up by the registration and by dernierEnvoi alike.
constexpr EnvoiHopitalEssai kEnvoisHopitalEssai[] = {
    {"sync_patients.php", "patients", "patients"},
    {"sync_consultations.php", "consultations", "consultations"},
    {"sync_admissions_hopital.php", "admissions", "admissionHopital"},
    {"sync_medecins.php", "medecins", "medecins"},
    {"sync_personnels_hopital.php", "personnels", "personnelsHopital"},
    {"sync_chambres_hopital.php", "chambres", "chambresHopital"},
    {"sync_soins.php", "soins", "soins"},
    {"sync_factures_patient.php", "factures", "facturepatient"},
    {"sync_litiges_hopital.php", "litiges", "litigeHopital"},
};

QJsonObject reponseHopitalEssai(bool succes, const QString& message) {
  return QJsonObject{{QStringLiteral("status"), succes ? QStringLiteral("success") : QStringLiteral("error")},
                     {QStringLiteral("message"), message}};
}

// A text that does not parse to an array is refused before anything is stored; an empty array goes
// through.
ReponseHttp recevoirHopitalEssai(ServeurEssai& serveur, const EnvoiHopitalEssai& e, const RequeteHttp& r) {
  const QString lignes = r.valeur(QString::fromLatin1(e.champ));
  const QJsonDocument doc = QJsonDocument::fromJson(lignes.toUtf8());
  if (!doc.isArray())
    return ReponseHttp::json(reponseHopitalEssai(false, QStringLiteral("Donnees invalides")));
  const QJsonArray rejetees = serveur.avecBase([&](ConnexionSqlite& b) {
    return lignes_poussees_essai::recevoirTableEntiere(b, QString::fromLatin1(e.table),
                                                       r.valeur(QStringLiteral("idm")),
                                                       r.valeur(QStringLiteral("idsuc")), doc.array());
  });
  if (const QString refus = lignes_poussees_essai::refusDeLEnvoi(rejetees, doc.array().size());
      !refus.isEmpty())
    return ReponseHttp::json(reponseHopitalEssai(false, refus));
  // The count covers every row sent, rejected ones included: 10 rows with 2 turned down still read
  // "10 lignes recues", with the 2 listed under "rejected".
  QJsonObject reponse = reponseHopitalEssai(true, QStringLiteral("%1 lignes recues").arg(doc.array().size()));
  reponse.insert(QStringLiteral("rejected"), rejetees);
  return ReponseHttp::json(reponse);
}
}  // namespace

void enregistrerHopital(ServeurEssai& serveur) {
  for (const EnvoiHopitalEssai& e : kEnvoisHopitalEssai)
    serveur.endpoint(QStringLiteral("/meruva/mob/") + QString::fromLatin1(e.fichier),
                     [&serveur, e](const RequeteHttp& r) { return recevoirHopitalEssai(serveur, e, r); });
}

namespace hopital_essai {
// Walks the requests from the last one back and returns the field unparsed, even from a post the
// handler refused. A file name absent from the table gives none.
std::optional<QString> dernierEnvoi(ServeurEssai& serveur, const QString& fichier, const QString& idm,
                                    const QString& idSuc) {
  const QList<RequeteHttp> recues = serveur.requetesRecues(QStringLiteral("/meruva/mob/") + fichier);
  for (auto it = recues.crbegin(); it != recues.crend(); ++it)
    for (const EnvoiHopitalEssai& e : kEnvoisHopitalEssai)
      if (fichier == QLatin1String(e.fichier) && it->valeur(QStringLiteral("idm")) == idm &&
          it->valeur(QStringLiteral("idsuc")) == idSuc)
        return it->valeur(QString::fromLatin1(e.champ));
  return std::nullopt;
}
}  // namespace hopital_essai
