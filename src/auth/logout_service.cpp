#include "auth/logout_service.h"

#include <QList>
#include <QPair>
#include <QVariant>

#include "core/preferences_store.h"

namespace {
std::function<void()>& logoutBadge() {
  static std::function<void()> f;
  return f;
}

const QStringList& logoutListe() {
  static const QStringList liste = [] {
    QStringList l{
        // Letterhead of the firm's documents.
        "mf_entete", "mf_sous_titre", "mf_lieu", "mf_objet", "mf_corps", "mf_civilite", "mf_banque",
        "mf_pour", "mf_signataire", "mf_fonction", "mf_pied", "mf_logo", "mf_signature", "mf_cachet",
        "mf_taille_logo", "mf_taille_signature", "mf_taille_cachet",
        // Receipt stamp.
        "cachet_recu_actif", "cachet_recu_chemin", "cachet_recu_taille", "cachet_recu_position",
        "cachet_recu_opacite",
        // Loyalty.
        "fid_valeur_point", "fid_devise_point", "fid_plafond_actif", "fid_plafond_pct", "fid_seuil_mini",
        "fid_code_exige",
        // Exchange till.
        "chg_devise_locale", "chg_bloquer_solde", "chg_capital_exige", "chg_gain_hors_journal",
        // Business day.
        "jc_actif", "jc_heure", "jc_depuis",
        // Application update.
        "maj_device_id", "maj_build_attendu", "maj_version_attendue", "maj_build_precedent",
        "maj_derniere_verif", "maj_reportee_build", "maj_reportee_a", "maj_canal",
        // School.
        "ecole_heure_debut", "ecole_heure_fin", "ecole_samedi_ouvre", "ecole_card_mention",
        "ecole_card_model", "ecole_commerce",
        // ID-card designs: the firm's templates (their pictures stay in card_bg), the chosen style, palette
        // and template, and the size tweaks of each card kind.
        "service_card_model", "service_card_palette", "service_card_show_naissance",
        "service_card_show_entree", "service_card_templates", "service_card_selected_custom",
        "abonne_card_preset_tweaks", "travailleur_card_preset_tweaks", "ecole_card_palette",
        "ecole_card_templates", "ecole_card_selected_custom", "ecole_card_preset_tweaks",
        // Firm rules, device mode, synchronisation, currency.
        "mdpadmin", "dime_active", "messagerie_financiere", "scillage_bois",
        "conditionner_suppression_commande", "tot_ca", "ventes_credit_actif", "qte_dans_proforma",
        "aligner_entete_pied_gauche", "ne_pas_afficher_reste_payer", "operation_change", "clients_pre",
        "vente_par_total", "service_abonnement", "hotel_pms_actif", "hotel_ancienne_config",
        "payer_abonnement_date_stricte", "reseau_local", "reseau_local_serveur",
        "colonne_emplacement_produit", "afficher_qrcode", "afficher_logo", "envoyer_sms", "vente_gros_detail",
        "gerer_fournisseur", "fidelite_client", "gerer_les_produits_avec_date_expiration", "taux_achat",
        "taux_vente", "valeur_marge_commercial", "activer_marge_commercial", "points_fidelite",
        "montant_points", "points_fidelite_utilisation", "montant_points_utilisation",
        "ne_pas_considerer_point_par_produit", "onboarding", "reservation_facture", "valeur_initial_facture",
        "mention_facture_personalise", "ne_pas_afficher_total_converti_sur_facture", "internet_only",
        "import_initial_fait", "taille_entete", "taille_normal", "gym_checkin_model", "prix_carte_epargne",
        "devise_carte", "gerer_par_zone", "quantite_vente", "carte_service_mention", "gestion_solde_caisse",
        "solde_conditionne_sortie", "personaliser_facture", "nombre_jour_point", "mention_proforma",
        "auto_sync_active", "auto_sync_last_ok_ms", "vente_stock_insuffisant", "ordre_lots_vente",
        "convertir_total_usd", "convertir_enfc", "devise",
        // Device state: the printers chosen here, the ticket width, a pending stock re-anchoring, the
        // server address and a first download of the firm's data still owed. Losing them would drop work
        // still to do on this device.
        "imprimante_recu", "imprimante_etiquette", "imprimante_document", "ticket_largeur_mm",
        "stock_rebase_requis", "server_url", "import_initial_attendu"};
    return l;
  }();
  return liste;
}

const QString kLogoutTheme = QStringLiteral("isDarkMode");
const QLatin1String kLogoutEnvoi("_active_envoi");
}  // namespace

const QStringList& LogoutService::clesConservees() { return logoutListe(); }

bool LogoutService::estConservee(const QString& cle) {
  return cle == kLogoutTheme || cle.endsWith(kLogoutEnvoi) || logoutListe().contains(cle);
}

void LogoutService::setMasquerBadgeImport(std::function<void()> f) { logoutBadge() = std::move(f); }

void LogoutService::reinitialiserPreferences(PreferencesStore& prefs) {
  // Values go back with their own type: an integer stays an integer, false stays false.
  QList<QPair<QString, QVariant>> gardees;
  for (const QString& cle : logoutListe()) {
    const QVariant v = prefs.valeur(cle);
    if (v.isValid()) gardees.append({cle, v});
  }
  for (const QString& cle : prefs.getKeys()) {
    if (cle.endsWith(kLogoutEnvoi) && !logoutListe().contains(cle)) gardees.append({cle, prefs.valeur(cle)});
  }
  const std::optional<bool> sombre = prefs.getBool(kLogoutTheme);

  if (logoutBadge()) logoutBadge()();
  prefs.clear();
  for (const auto& [cle, v] : gardees) prefs.setValeur(cle, v);
  if (sombre) prefs.setBool(kLogoutTheme, *sombre);
}
