/*
 * Routes the staff and subscriber endpoints by their `action`: `upload_photo` is handled here, and
 * other actions go on to personnelEssai or abonnesServiceEssai. An upload is checked, written
 * under a new name in the folder its caller chose, and answered with that name. No table is
 * touched, so a worker's row takes the photo only when an `add` or `update` sends the name as
 * `photo`.
 */
#include <QDir>
#include <QFile>
#include <QJsonObject>
#include <QRandomGenerator>

#include "serveur_essai/endpoints.h"
#include "serveur_essai/reponse_essai.h"
#include "serveur_essai/serveur_essai.h"

namespace {

// upload_photo of a staff or subscriber endpoint: the file part "photo" kept under <dossier>/<folder>, where
// the photo routes serve it; the stored name comes back as `photo`.
ReponseHttp photoServicePS(ServeurEssai& s, const RequeteHttp& r, const char* champNumero,
                           const char* prefixe, const char* sousDossier) {
  if (r.valeur(QStringLiteral("action")) != QLatin1String("upload_photo"))
    return reponseEssai::refus(QStringLiteral("Action inconnue"));
  if (r.valeur(QStringLiteral("idm")).isEmpty() || r.valeur(QString::fromLatin1(champNumero)).isEmpty())
    return reponseEssai::refus(QStringLiteral("Identifiant manquant"));
  const FichierRecu* photo = nullptr;
  // If several parts bear this name, the last one is kept; the pointer stays valid as long as the
  // request does.
  for (const FichierRecu& f : r.fichiers)
    if (f.champ == QLatin1String("photo")) photo = &f;
  if (!photo || photo->contenu.isEmpty()) return reponseEssai::refus(QStringLiteral("Aucune photo reçue"));
  const QString dossier = QDir(s.dossier()).filePath(QString::fromLatin1(sousDossier));
  QDir().mkpath(dossier);
  // At most twelve random digits, without leading zeros, as in `trav_4829.jpg`. Neither the
  // uploaded file's name nor the holder's number enters into it.
  const QString nom = QString::fromLatin1(prefixe) +
                      QString::number(QRandomGenerator::global()->generate64() % 1000000000000ULL) +
                      QStringLiteral(".jpg");
  QFile f(QDir(dossier).filePath(nom));
  if (!f.open(QIODevice::WriteOnly) || f.write(photo->contenu) != photo->contenu.size())
    return reponseEssai::refus(QStringLiteral("Écriture impossible"));
  return ReponseHttp::json(
      QJsonObject{{QStringLiteral("status"), QStringLiteral("success")}, {QStringLiteral("photo"), nom}});
}
}  // namespace

void enregistrerPhotosService(ServeurEssai& serveur) {
  serveur.endpoint(QStringLiteral("/meruva/mob/api_personnel.php"), [&serveur](const RequeteHttp& r) {
    if (r.valeur(QStringLiteral("action")) != QLatin1String("upload_photo"))
      return personnelEssai(serveur, r);
    return photoServicePS(serveur, r, "matricule", "trav_", "images_travailleurs");
  });
  // Same split as above, but subscribers are identified by `iu` where staff send `matricule`.
  serveur.endpoint(QStringLiteral("/meruva/mob/api_abonnes.php"), [&serveur](const RequeteHttp& r) {
    if (r.valeur(QStringLiteral("action")) != QLatin1String("upload_photo"))
      return abonnesServiceEssai(serveur, r);
    return photoServicePS(serveur, r, "iu", "abo_", "images_abonnes");
  });
}
