/*
 * Turns stored preference strings into a ReglagesProfil snapshot in one pass, and holds the rules
 * that decide which sections appear, how the currency label reads and under which key a section's
 * open state is kept. The reading walks the switch list and the text table first, then handles the
 * keys that need their own treatment: messaging, currencies, cut-off hour and sector. The snapshot
 * is a copy, so a preference changed later shows up only after another read. The other functions
 * work on the values they are given and never touch the store.
 */
#include "profil/reglages_profil.h"

#include <QRegularExpression>

#include "core/conversion_fc_service.h"
#include "core/devise_defaut_service.h"
#include "core/devises_entreprise.h"
#include "core/lecteur_nombre.h"
#include "core/montants.h"
#include "core/preferences_store.h"
#include "core/termes_secteur.h"

namespace {
// Switches on unless stored as exactly "non".
const QStringList& clesOuiSaufNon() {
  // Each key here must also stand in clesInterrupteurs(): lire() visits only that list and merely
  // asks this one which way to read a value. The difference shows when nothing is stored:
  // auto_sync_active then reads as on, tot_ca as off.
  static const QStringList c{QStringLiteral("qte_dans_proforma"), QStringLiteral("fid_recomp_repete"),
                             QStringLiteral("auto_sync_active"), QStringLiteral("geo_postes_active")};
  return c;
}

struct TexteParDefautProfil {
  const char* cle;
  const char* defaut;
};
// fid_recomp_devise and fid_devise_point are left out because their default depends on the firm's
// currency; lire() adds them afterwards. A key found in neither place comes back from texte() as
// an empty string, with no error.
constexpr TexteParDefautProfil kTextesProfil[] = {{"gym_checkin_model", "B"},
                                                  {"prix_carte_epargne", ""},
                                                  {"devise_carte", "USD"},
                                                  {"ecole_heure_debut", "08:00"},
                                                  {"ecole_heure_fin", "16:00"},
                                                  {"ecole_card_mention", ""},
                                                  {"service_card_mention", ""},
                                                  {"fid_recomp_rang", "10"},
                                                  {"fid_recomp_pct", ""},
                                                  {"fid_recomp_min", ""},
                                                  {"fid_valeur_point", "1"},
                                                  {"fid_plafond_pct", "50"},
                                                  {"fid_seuil_mini", "0"},
                                                  {"ordre_lots_vente", "croissant"},
                                                  {"taux_achat", ""},
                                                  {"taux_vente", ""},
                                                  {"nombre_jour_point", ""},
                                                  {"points_fidelite", "0"},
                                                  {"points_fidelite_utilisation", "0"},
                                                  {"valeur_marge_commercial", "0"},
                                                  {"montant_points", "1"},
                                                  {"montant_points_utilisation", "0"},
                                                  {"valeur_initial_facture", ""},
                                                  {"mention_facture_personalise", ""}};
}  // namespace

// The list is built on the first call and then shared by reference. oui() answers false for a key
// that is missing here, whatever the store holds, except for messagerie_financiere_active, which
// lire() inserts separately.
const QStringList& ReglagesProfil::clesInterrupteurs() {
  static const QStringList c = [] {
    QStringList l;
    for (const char* k : {"tot_ca",
                          "ventes_credit_actif",
                          "qte_dans_proforma",
                          "aligner_entete_pied_gauche",
                          "ne_pas_afficher_reste_payer",
                          "ecole_samedi_ouvre",
                          "ecole_commerce",
                          "operation_change",
                          "clients_pre",
                          "service_abonnement",
                          "hotel_ancienne_config",
                          "payer_abonnement_date_stricte",
                          "reseau_local",
                          "reseau_local_serveur",
                          "conditionner_suppression_commande",
                          "numero_ordre_facture",
                          "dime_active",
                          "fidelite_recompense_active",
                          "fid_recomp_repete",
                          "fid_plafond_actif",
                          "fid_code_exige",
                          "jc_actif",
                          "fidelite_reseau_active",
                          "geo_postes_active",
                          "colonne_emplacement_produit",
                          "afficher_qrcode",
                          "afficher_logo",
                          "envoyer_sms",
                          "vente_gros_detail",
                          "gerer_fournisseur",
                          "fidelite_client",
                          "gestion_solde_caisse",
                          "solde_conditionne_sortie",
                          "personaliser_facture",
                          "activer_marge_commercial",
                          "gerer_les_produits_avec_date_expiration",
                          "reservation_facture",
                          "ne_pas_considerer_point_par_produit",
                          "ne_pas_afficher_total_converti_sur_facture",
                          "internet_only",
                          "auto_sync_active",
                          "vente_stock_insuffisant",
                          "convertir_total_usd"})
      l.append(QLatin1String(k));
    return l;
  }();
  return c;
}

ReglagesProfil ReglagesProfil::lire(const PreferencesStore& prefs) {
  ReglagesProfil r;
  for (const QString& cle : clesInterrupteurs()) {
    const auto v = prefs.getString(cle);
    // An absent key equals neither "non" nor "oui", which is what makes one group default to on
    // and the other to off. The comparison is exact, so a stored "OUI" leaves tot_ca off and a
    // stored "NON" leaves auto_sync_active on.
    r.interrupteurs.insert(
        cle, clesOuiSaufNon().contains(cle) ? v != QStringLiteral("non") : v == QStringLiteral("oui"));
  }
  // The mere presence of messagerie_financiere_active decides, not its value: stored as "non", it
  // still wins over a messagerie_financiere stored as "oui". Callers ask for the first name in
  // both cases.
  const QString messagerie = prefs.containsKey(QStringLiteral("messagerie_financiere_active"))
                                 ? QStringLiteral("messagerie_financiere_active")
                                 : QStringLiteral("messagerie_financiere");
  r.interrupteurs.insert(QStringLiteral("messagerie_financiere_active"),
                         prefs.texte(messagerie) == QStringLiteral("oui"));
  for (const auto& t : kTextesProfil)
    r.textes.insert(QLatin1String(t.cle), prefs.texte(QLatin1String(t.cle), QLatin1String(t.defaut)));

  r.deviseBrute = prefs.texte(QStringLiteral("devise"));
  const auto devise = DeviseDefautService::lire(r.deviseBrute);
  // A text the service cannot read, or a currency outside the firm's list, leaves the member's
  // initial "FC" in place, so deviseTravail is never empty.
  if (devise && devisesEntreprise::toutes().contains(*devise)) r.deviseTravail = *devise;
  r.convertirEnFc = ConversionFcService::lire(prefs.texte(QStringLiteral("convertir_enfc"))).value_or(false);
  // The loyalty currencies fall back on the firm's currency.
  const QString deviseDefautFid = r.deviseBrute.isEmpty() ? QStringLiteral("FC") : r.deviseBrute;
  // A value made only of spaces counts as missing, while any other is kept as stored, untrimmed.
  // The fallback is the raw `devise`, not deviseTravail: with "USD" stored there and no
  // fid_devise_point, the point currency is "USD"; with neither stored it is "FC".
  for (const char* cle : {"fid_recomp_devise", "fid_devise_point"}) {
    const QString v = prefs.texte(QLatin1String(cle));
    r.textes.insert(QLatin1String(cle), v.trimmed().isEmpty() ? deviseDefautFid : v);
  }
  r.jcHeure = heureCoupure(prefs.texte(QStringLiteral("jc_heure")));
  const QString secteur = prefs.texte(QStringLiteral("secteur")).toUpper();
  // The search is for a substring of the upper-cased sector, so "Change et mobile money" matches
  // on either word group.
  r.secteurChangeOuMobileMoney =
      secteur.contains(QStringLiteral("CHANGE")) || secteur.contains(QStringLiteral("MOBILE MONEY"));
  return r;
}

int heureCoupure(const QString& texte) {
  bool ok = false;
  const int h = texte.trimmed().toInt(&ok);
  // toInt must consume the whole trimmed text: " 8 " gives 8, but "8h" fails and gives 6, as do
  // "0" and "13", which are numbers outside the range.
  return ok && h >= 1 && h <= 12 ? h : 6;
}

QString libelleDeviseDefaut(const QString& devise, const QString& taux) {
  const QString d = devise.trimmed().toUpper();
  // The literal text "null", in any case, is treated like an empty currency, and the empty result
  // means that no label is shown.
  if (d.isEmpty() || d == QStringLiteral("NULL")) return {};
  const double v = lecteurNombre::valeur(taux).value_or(0);
  // An unreadable rate has become 0 and is dropped here together with any rate up to 1. "usd" with
  // "1" therefore gives "USD", and "EURO" with "2850" gives "EURO", because the rate is only
  // quoted for USD and FC.
  if (v <= 1 || (d != QStringLiteral("USD") && d != QStringLiteral("FC"))) return d;
  return d + QStringLiteral("  ·  1 USD = ") + montants::formatMontantDocument(v, QStringLiteral("FC"));
}

// Accented letters fall outside a to z and become separators too: "Épargne à la carte" gives
// "profil_section__pargne_la_carte", with a double underscore. The title is thus part of the
// stored key, and rewording one makes its section look for its open state under another key.
QString cleSectionProfil(const QString& titre) {
  static const QRegularExpression autres(QStringLiteral("[^a-z]+"));
  return QStringLiteral("profil_section_") + titre.toLower().replace(autres, QStringLiteral("_"));
}

// The order of the calls below is the order on screen. The role must be exactly "Admin"; another
// spelling hides the three administrator sections. Fourteen entries are unconditional, three
// depend on the role, four on the sector and one on operationChange.
QList<SectionProfilDef> sectionsVisibles(const ContexteSections& c) {
  const bool admin = c.role == QStringLiteral("Admin");
  const QString s = c.secteur;
  QList<SectionProfilDef> l;
  // The literals arrive as UTF-8 bytes, so fromUtf8 is needed to keep the accents and glyphs
  // intact.
  auto si = [&l](bool visible, const char* titre, const char* icone) {
    if (visible) l.append({QString::fromUtf8(titre), QString::fromUtf8(icone)});
  };
  si(estSecteurEcole(s), "École", "🎓");
  si(estSecteur(s, u"SALLE DE SPORT"), "Salle de sport", "🏋");
  si(estSecteur(s, u"EPARGNE A LA CARTE"), "Épargne à la carte", "🐖");
  si(admin, "Entreprise et sécurité", "🛡");
  si(admin, "Facture et reçu", "🧾");
  si(true, "Données et synchronisation", "⟳");
  si(true, "Secteur et modules", "▦");
  si(true, "Produits", "📦");
  si(true, "Notifications", "✉");
  si(true, "Journée d'exploitation", "☾");
  si(true, "Ventes et stock", "🛒");
  si(estSecteur(s, u"CHANGE ET MOBILE MONEY"), "Change et mobile money", "💱");
  si(true, "Fidélité des clients", "🎁");
  si(true, "Marge commerciale", "📈");
  si(admin, "Reçus et comptabilité", "📄");
  si(true, "Cet appareil", "💻");
  si(true, "Mise à jour", "🔄");
  si(true, "Imprimantes", "🖨");
  si(true, "Outils", "🛠");
  si(true, "Autorisations", "🔓");
  si(true, "Serveur local", "🗄");
  // This depends on the exchange switch alone, so the rates can appear in a firm whose sector does
  // not show "Change et mobile money".
  si(c.operationChange, "Taux de change", "⇄");
  return l;
}
