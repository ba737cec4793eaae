#include "core/fidelite_cles.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>

#include "core/preferences_store.h"
#include "core/serveur_client.h"

namespace fideliteCles {

const QStringList& reglages() {
  static const QStringList cles{
      QStringLiteral("fidelite_client"),
      QStringLiteral("points_fidelite"),
      QStringLiteral("montant_points"),
      QStringLiteral("points_fidelite_utilisation"),
      QStringLiteral("montant_points_utilisation"),
      QStringLiteral("nombre_jour_point"),
      QStringLiteral("ne_pas_considerer_point_par_produit"),
      QStringLiteral("afficher_qrcode"),
      QStringLiteral("fid_valeur_point"),
      QStringLiteral("fid_devise_point"),
      QStringLiteral("fid_plafond_actif"),
      QStringLiteral("fid_plafond_pct"),
      QStringLiteral("fid_seuil_mini"),
      QStringLiteral("fid_code_exige"),
      QStringLiteral("fid_recomp_rang"),
      QStringLiteral("fid_recomp_min"),
      QStringLiteral("fid_recomp_devise"),
      QStringLiteral("fid_recomp_pct"),
      QStringLiteral("fid_recomp_repete"),
  };
  return cles;
}

bool estReglage(const QString& cle) { return reglages().contains(cle); }

namespace {
void appliquerSauf(PreferencesStore& prefs, const QJsonValue& reglages, const QJsonObject& gardes) {
  if (!reglages.isObject()) return;
  const QJsonObject objet = reglages.toObject();
  for (auto it = objet.begin(); it != objet.end(); ++it) {
    if (!estReglage(it.key()) || gardes.contains(it.key())) continue;
    const QString valeur = serveur::texte(it.value()).trimmed();
    if (!valeur.isEmpty() && prefs.getString(it.key()) != valeur) prefs.setString(it.key(), valeur);
  }
}
}  // namespace

void appliquerDepuisConnexion(PreferencesStore& prefs, const QJsonValue& reglages) {
  appliquerSauf(prefs, reglages, {});
}

const QString& cleEnAttente() {
  static const QString cle = QStringLiteral("fidelite_reglages_envoi");
  return cle;
}

void appliquerDepuisServeur(PreferencesStore& prefs, const QJsonValue& reglages) {
  appliquerSauf(prefs, reglages, QJsonDocument::fromJson(prefs.texte(cleEnAttente()).toUtf8()).object());
}

}  // namespace fideliteCles
