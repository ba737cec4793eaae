#include "auth/permissions_utilisateur.h"

#include <QPair>
#include <QSet>
#include <QStringList>

#include "core/erreur.h"
#include "core/executor.h"
#include "core/montants.h"
#include "core/preferences_store.h"
#include "core/termes_secteur.h"

namespace permissions {

const QList<PermDef>& flagsVente() {
  static const QList<PermDef> defs = {
      {QStringLiteral("modifier_vente"), QStringLiteral("Modifier le prix lors de la vente"), {}},
      {QStringLiteral("modifier_date"), QStringLiteral("Modifier la date de la vente"), {}},
      {QStringLiteral("vente_perte"), QStringLiteral("Vendre à perte (PV ≤ PA)"), {}},
      {QStringLiteral("afficher_stock"), QStringLiteral("Afficher le stock lors de la vente"), {}},
      {QStringLiteral("vendre_sans_stock"), QStringLiteral("Vendre sans stock suffisant"), {}},
      {QStringLiteral("supprimer_vente"), QStringLiteral("Supprimer des ventes"), {}},
      {QStringLiteral("voir_rapport_vente"), QStringLiteral("Voir le rapport des ventes"), {}},
      {QStringLiteral("voir_vente_jour"), QStringLiteral("Voir le total du jour"), {}},
      {QStringLiteral("ajouter_stock"), QStringLiteral("Faire des entrées/sorties stock"), {}},
      {QStringLiteral("ajouter_produit"), QStringLiteral("Ajouter/modifier des produits"), {}},
      {QStringLiteral("tva"), QStringLiteral("Accorder des remises"), {}},
      {QStringLiteral("gerer_emplacement"), QStringLiteral("Gérer les emplacements"), {}},
      {QStringLiteral("gestion_client"), QStringLiteral("Gérer les clients (CRM)"), {}},
      {QStringLiteral("gerer_fidelite_client"), QStringLiteral("Gérer la fidélité clients"), {}},
      {QStringLiteral("vente_gros_detail"), QStringLiteral("Vente gros/détail"), {}},
      {QStringLiteral("gerer_produit_par_fournisseur"), QStringLiteral("Gérer produits par fournisseur"), {}},
      {QStringLiteral("exporter"), QStringLiteral("Exporter les données"), {}},
      {QStringLiteral("sender_sms"), QStringLiteral("Envoi SMS"), {}},
      {QStringLiteral("acces_caisse"), QStringLiteral("Accès à la caisse (Dépenses, Entrées, Solde)"), {}},
      {QStringLiteral("faire_vente"), QStringLiteral("Peut faire la vente (carte Ventes)"), {}},
  };
  return defs;
}

const QList<PermEpargneDef>& flagsEpargne() {
  const QString oui = QStringLiteral("oui");
  const QString non = QStringLiteral("non");
  const QString reserve = QStringLiteral("Réservé à l'Admin par défaut.");
  static const QList<PermEpargneDef> defs = {
      {QStringLiteral("ec_voir_tous_membres"), QStringLiteral("Voir tous les membres"), oui,
       QStringLiteral("Désactivé : l'utilisateur ne voit que les membres qu'il a lui-même enregistrés.")},
      {QStringLiteral("ec_voir_toutes_operations"), QStringLiteral("Voir toutes les opérations"), oui,
       QStringLiteral(
           "Désactivé : historique, statistiques et rapports ne montrent que ses propres opérations.")},
      {QStringLiteral("ec_ajouter_membre"), QStringLiteral("Enregistrer un nouveau membre"), oui, {}},
      {QStringLiteral("ec_modifier_membre"), QStringLiteral("Modifier la fiche d'un membre"), oui, {}},
      {QStringLiteral("ec_supprimer_membre"), QStringLiteral("Supprimer un membre"), non, reserve},
      {QStringLiteral("ec_vendre_carte"), QStringLiteral("Vendre une carte"), oui, {}},
      {QStringLiteral("ec_depot"), QStringLiteral("Encaisser un dépôt (cocher des cases)"), oui, {}},
      {QStringLiteral("ec_retrait"), QStringLiteral("Payer un retrait (clôturer une carte)"), oui,
       QStringLiteral("Le retrait sort de l'argent : à réserver aux personnes autorisées.")},
      {QStringLiteral("ec_historique"), QStringLiteral("Consulter l'historique des opérations"), oui, {}},
      {QStringLiteral("ec_rapports"), QStringLiteral("Générer les rapports"), oui, {}},
      {QStringLiteral("ec_archives"), QStringLiteral("Consulter les cartes archivées"), oui, {}},
      {QStringLiteral("ec_supprimer_operation"), QStringLiteral("Supprimer une opération"), non, reserve},
  };
  return defs;
}

bool estSecteurEpargne(const QString& secteur) { return estSecteur(secteur, u"EPARGNE A LA CARTE"); }

QList<PermDef> permDefsActives(const QString& secteur) {
  QList<PermDef> defs = flagsVente();
  if (estSecteurEpargne(secteur))
    for (const PermEpargneDef& d : flagsEpargne()) defs.append({d.key, d.label, d.aide});
  return defs;
}

bool parDefaut(const QString& key) {
  if (key == QStringLiteral("faire_vente")) return true;
  if (key.startsWith(QStringLiteral("ec_")))
    return EpargnePermissions::defautDe(key) == QStringLiteral("oui");
  return false;
}

bool accordee(const QString& key, const QVariant& valeur) {
  const QString v = valeur.isNull() ? QString() : valeur.toString().trimmed();
  if (v.isEmpty()) return parDefaut(key);
  return v == QStringLiteral("oui");
}

bool remisesAccordees() {
  const auto& prefs = PreferencesStore::instance();
  return prefs.texte(QStringLiteral("role")) == QLatin1String("Admin") ||
         accordee(QStringLiteral("tva"), prefs.valeur(QStringLiteral("tva")));
}

void exigerRemiseAccordee(double remise) {
  if (montants::centimes(remise) > 0 && !remisesAccordees())
    throw ErreurMeruva(QStringLiteral("Action non autorisée pour ce rôle."));
}

}  // namespace permissions

namespace EpargnePermissions {
QString defautDe(const QString& key) {
  for (const PermEpargneDef& d : permissions::flagsEpargne())
    if (d.key == key) return d.defaut;
  return QStringLiteral("oui");
}
}  // namespace EpargnePermissions
