/*
 * Decides which entries the home menu shows to a given user and turns an entry's key into the name
 * of the screen it opens. The settings record is read into a few flags, each entry is appended
 * only when its condition holds, and the order of the calls is the order of the menu. Key text is
 * the only link between the list and the screen table, so a key changed on one side has to change
 * on the other. A key with no screen yields an empty name, which leaves its action to the caller.
 * The care list is opened through a callback registered at run time.
 */
#include "accueil/menu_dashboard.h"

#include <QHash>

#include "core/preferences_store.h"
#include "core/termes_secteur.h"

namespace {
// Firm settings and rights are compared with this text exactly: "Oui", "1" or an empty value all
// count as no.
const QString kOuiMenu = QStringLiteral("oui");

// The callback lives in a function-local static, built on first use, so it can be registered at
// any point of start-up. One slot serves the whole process.
menuDashboard::BonsDeSortie& bonsDeSortieMenu() {
  static menuDashboard::BonsDeSortie f;
  return f;
}
}  // namespace

namespace menuDashboard {

// The fallback applies only when the preference is absent; a stored empty text is returned as it
// is.
QString idmEditeur() {
  return PreferencesStore::instance()
      .getString(QStringLiteral("idm_editeur"))
      .value_or(QStringLiteral("804426158"));
}

// The school setting counts for school sectors only: a shop always sees the trade entries,
// whatever ecoleCommerce holds, while a school sees them only with "oui".
bool commerceVisible(const ReglagesDashboard& r) {
  return !estSecteurEcole(r.secteur) || r.ecoleCommerce == kOuiMenu;
}

// Builds a fresh list on each call and keeps no state, so a change of role, sector or setting
// shows once the caller asks again.
QList<EntreeMenuDashboard> entrees(const ReglagesDashboard& r) {
  // Two role tests live side by side: this one wants the exact spelling "Admin", the next accepts
  // any letter case. With the role "ADMIN", Succursales is listed but Travailleurs is not.
  const bool admin = r.role == QStringLiteral("Admin");
  const bool adminCasse = r.role.toLower() == QStringLiteral("admin");
  const bool commerce = commerceVisible(r);
  const bool caissier = r.caissier == kOuiMenu;
  const QString& s = r.secteur;
  QList<EntreeMenuDashboard> e;
  // Appends to the captured list when `si` holds. The literals go through fromUtf8 because labels,
  // keys and glyphs hold characters outside ASCII.
  auto ajouter = [&e](bool si, const char* label, const char* cle, const char* description,
                      const char* icone) {
    if (si)
      e << EntreeMenuDashboard{QString::fromUtf8(label), QString::fromUtf8(cle),
                               QString::fromUtf8(description), QString::fromUtf8(icone)};
  };

  // A: the maker's staff.
  ajouter(admin && !r.idm.isEmpty() && r.idm == idmEditeur(), "Envoi notifications aux clients SaaS",
          "SaasNotifications", "Relance et messages aux entreprises abonnées.", "✉");

  // B
  ajouter(admin, "Travailleurs", "Travailleurs", "Fiches du personnel, présences, salaires et avances.", "☺");
  // Shown whatever the role, sector or settings, like the other entries added with a plain true
  // outside a sector block.
  ajouter(true, "Données supprimées", "DonneesSupprimees",
          "Lignes retirées par vos utilisateurs, avec leur auteur.", "✖");
  ajouter(commerce, "Rupture de stock", "RuptureStock", "Produits au seuil ou épuisés, à réapprovisionner.",
          "⚠");
  ajouter(commerce, "Produits périmés", "ProduitsPerimes",
          "Lots dont la date de péremption est passée ou proche.", "⌛");
  ajouter(true, "Télécharger le logo", "Telecharger", "Récupère le logo de l'entreprise pour vos documents.",
          "⬇");
  ajouter(r.scillageBois == kOuiMenu, "Gérer commandes", "palletes",
          "Commandes de palettes : suivi et livraison.", "▤");
  ajouter(r.serviceAbonnement == kOuiMenu, "Formules pour les Abonnés", "abonnementService",
          "Tarifs et durées proposés à vos abonnés.", "★");
  // These two need both the cashier right and their own right, whereas Ventes further down needs
  // the cashier right alone.
  ajouter(caissier && r.ajouterProduit == kOuiMenu, "Produits", "Produits",
          "Catalogue, prix, codes-barres et seuils d'alerte.", "▣");
  ajouter(caissier && r.ajouterStock == kOuiMenu, "Entrée Stock", "Stock",
          "Entrées, sorties, transferts et inventaires.", "⇩");
  ajouter(caissier, "Ventes", "Ventes", "Historique des factures, avec recherche et réimpression.", "€");

  // C
  const bool salon = estSecteur(s, u"SALON DE COIFFURE MIXTE");
  // A restaurant gets Tables and Serveurs; a mixed hair salon gets Revenus, Tables and Coiffeurs.
  // Both staff entries send the key "Serveurs", and pagePour tells them apart by the sector.
  if (estSecteur(s, u"RESTAURANT") || salon) {
    ajouter(salon, "Revenus", "Revenus", "Part de chaque coiffeur sur les prestations réalisées.", "✂");
    ajouter(true, "Tables", "Tables", "Tables de la salle et commandes en cours sur chacune.", "▦");
    if (salon)
      ajouter(true, "Coiffeurs", "Serveurs", "Liste des coiffeurs et prestations qui leur sont liées.", "☺");
    else
      ajouter(true, "Serveurs", "Serveurs", "Liste des serveurs et commandes qui leur sont liées.", "☺");
  }

  // D
  if (estSecteurEcole(s)) {
    // Inside a school the trade entries still depend on commerce, and this one also on the exact
    // "Admin" role. With ecoleCommerce off, an Admin keeps only the notices and the search from
    // this block.
    ajouter(admin && commerce, "Catégories", "Catégories",
            "Familles de produits, pour le classement et les rapports.", "☷");
    ajouter(commerce, "Produits", "Produits", "Catalogue, prix, codes-barres et seuils d'alerte.", "▣");
    ajouter(commerce, "Entrée Stock", "Stock", "Entrées, sorties, transferts et inventaires.", "⇩");
    ajouter(admin && commerce, "Bénéfices", "Bénéfices", "Marge par produit et par période, en graphique.",
            "↗");
    ajouter(admin, "Communiqués aux parents", "CommuniquesEcole",
            "Messages envoyés aux responsables, par classe ou à tous.", "✉");
    // Only the label changes for a university; the key, and so the screen, stays the same.
    ajouter(true, estSecteur(s, u"UNIVERSITE") ? "Chercher un Étudiant" : "Chercher un Apprenant",
            "ChercherApprenant", "Recherche par matricule, nom ou scan de la carte.", "⌕");
  }

  // E
  ajouter(commerce, "Biens en location", "Biens en location",
          "Matériel et locaux loués, contrats et échéances.", "⌂");
  ajouter(true, "Fournisseurs", "Fournisseurs", "Carnet des fournisseurs, achats et soldes dus.", "⚑");

  // F
  if (secteurMedical(s)) {
    // The key keeps this spelling because pagePour looks up the same letters; changing one alone
    // would give an empty screen name.
    ajouter(true, "Historique des Consultations", "Consulations",
            "Consultations passées, par patient et par médecin.", "✚");
    // Shares its label with the school entry but sends the key "Chambres". Both keys lead to
    // CategoriesScreen.
    ajouter(true, "Catégories", "Chambres", "Catégories de chambres et tarifs appliqués.", "☷");
    ajouter(true, "Lits des Patients", "Lits", "Occupation des lits et affectation des patients.", "▭");
    ajouter(true, "Personnels", "Personnels", "Médecins et personnel soignant de l'établissement.", "☺");
    ajouter(true, "Litiges", "Litiges", "Dossiers contestés et suivi de leur traitement.", "⚖");
    // pagePour knows no screen for this key, so it returns an empty name and the caller has to act
    // on the key itself.
    ajouter(true, "Administration des soins", "Administration des soins",
            "Soins administrés et bons de sortie correspondants.", "✚");
  }

  // G
  ajouter(commerce, "Bon des Commandes", "Bon des Commandes",
          "Commandes passées à vos fournisseurs, avec leur suivi.", "✎");
  ajouter(commerce, "Facture Pro Forma", "Facture Pro Forma", "Devis à remettre au client avant la vente.",
          "✎");
  ajouter(true, "Dépenses", "Dépenses", "Charges payées, par catégorie et par période.", "↘");
  // Uses the case-insensitive role test, so "admin" and "ADMIN" see this entry and Succursales as
  // well as "Admin".
  ajouter(adminCasse, "Transactions Mobile Money", "Transactions Mobile Money",
          "Paiements reçus par Mobile Money et leur statut.", "⇄");
  ajouter(adminCasse, "Succursales", "Succursales", "Points de vente de l'entreprise et leurs utilisateurs.",
          "⌂");
  // This key and "Actualiser1" differ by one character and stand for opposite directions, sending
  // and fetching. Neither has a screen in pagePour.
  ajouter(true, "Exporter les données en ligne", "Actualiser", "Envoie vos données locales vers le serveur.",
          "⇧");
  ajouter(true, "Importer les données en local", "Actualiser1",
          "Récupère les données du serveur sur cet appareil.", "⇩");
  ajouter(commerce, "Bureau de Change", "Bureau Change", "Opérations de change et taux appliqués.", "⇄");
  ajouter(true, "Comptes de Trésorerie", "Comptes de Trésorerie",
          "Caisses et comptes bancaires de l'entreprise.", "▥");
  ajouter(true, "Entrées Trésorerie", "Entrées Caisse", "Approvisionnements versés dans une caisse.", "↙");
  ajouter(true, "Rapport de Trésorerie", "Solde Caisse", "Mouvements et solde d'une caisse sur une période.",
          "≡");
  ajouter(true, "Fichiers Sauvegardés", "Fichiers Sauvegardés",
          "Documents PDF et Excel produits depuis l'application.", "▢");
  // Depends on the firm's location setting alone, not on role or on commerce.
  ajouter(r.colonneEmplacement == kOuiMenu, "Emplacement Produits", "EmplacementProduit",
          "Rayon et position de chaque produit dans le dépôt.", "⌖");
  ajouter(true, "Profil", "Profil", "Informations de l'entreprise, réglages et options.", "⚙");
  ajouter(true, "Annonces", "Annonces", "Nouveautés et informations de l'éditeur.", "✦");
  return e;
}

// The sector matters for the key "Serveurs" only; the other keys give the same screen everywhere.
QString pagePour(const QString& cle, const QString& secteur) {
  // Built once, on the first call, then shared. Lookups are exact in case and accents, so
  // "Categories" would not find "Catégories".
  static const QHash<QString, QString> pages{
      {QStringLiteral("SaasNotifications"), QStringLiteral("SaasNotificationsScreen")},
      {QStringLiteral("Travailleurs"), QStringLiteral("GestionPersonnel")},
      {QStringLiteral("DonneesSupprimees"), QStringLiteral("DeleteScreen")},
      {QStringLiteral("RuptureStock"), QStringLiteral("StockRuptureScreen")},
      {QStringLiteral("ProduitsPerimes"), QStringLiteral("ExpiredProductsScreen")},
      {QStringLiteral("abonnementService"), QStringLiteral("FormuleScreen")},
      {QStringLiteral("Produits"), QStringLiteral("ProduitsScreen")},
      {QStringLiteral("Stock"), QStringLiteral("EntreesScreen")},
      {QStringLiteral("Ventes"), QStringLiteral("VentesScreen")},
      {QStringLiteral("Revenus"), QStringLiteral("RevenuSalonScreen")},
      {QStringLiteral("Tables"), QStringLiteral("TablesScreen")},
      {QStringLiteral("Catégories"), QStringLiteral("CategoriesScreen")},
      {QStringLiteral("Bénéfices"), QStringLiteral("ProfitChart")},
      {QStringLiteral("CommuniquesEcole"), QStringLiteral("CommuniquesEcoleScreen")},
      {QStringLiteral("ChercherApprenant"), QStringLiteral("ChercherApprenantScreen")},
      {QStringLiteral("Biens en location"), QStringLiteral("BiensLocationScreen")},
      {QStringLiteral("Fournisseurs"), QStringLiteral("GestionFournisseurs")},
      {QStringLiteral("Consulations"), QStringLiteral("HistoriqueConsulationsScreen")},
      {QStringLiteral("Chambres"), QStringLiteral("CategoriesScreen")},
      {QStringLiteral("Lits"), QStringLiteral("LitScreen")},
      {QStringLiteral("Personnels"), QStringLiteral("PersonnelMedecinsScreen")},
      {QStringLiteral("Litiges"), QStringLiteral("LitigeHopitalScreen")},
      {QStringLiteral("Bon des Commandes"), QStringLiteral("BonEntreesScreen")},
      {QStringLiteral("Facture Pro Forma"), QStringLiteral("ProformaScreen")},
      {QStringLiteral("Dépenses"), QStringLiteral("DepensesScreen")},
      {QStringLiteral("Immobilisations"), QStringLiteral("ImmobilisationPage")},
      {QStringLiteral("Transactions Mobile Money"), QStringLiteral("TransactionMobileMoneyScreen")},
      {QStringLiteral("Succursales"), QStringLiteral("SuccursalPage")},
      {QStringLiteral("Bureau Change"), QStringLiteral("BureauChangeScreen")},
      {QStringLiteral("Comptes de Trésorerie"), QStringLiteral("GestionCompteScreen")},
      {QStringLiteral("Entrées Caisse"), QStringLiteral("ApprovisionCaissePage")},
      {QStringLiteral("Solde Caisse"), QStringLiteral("RapportCaisseScreen")},
      {QStringLiteral("Fichiers Sauvegardés"), QStringLiteral("MesFichiers")},
      {QStringLiteral("EmplacementProduit"), QStringLiteral("EmplacementPage")},
      {QStringLiteral("Profil"), QStringLiteral("ProfileScreen")},
      {QStringLiteral("Annonces"), QStringLiteral("AnnoncesScreen")},
  };
  // Answered outside the table because one key has two screens. Any sector other than a restaurant
  // gets CoiffeursScreen, not just the salon.
  if (cle == QStringLiteral("Serveurs"))
    return estSecteur(secteur, u"RESTAURANT") ? QStringLiteral("ServeursScreen")
                                              : QStringLiteral("CoiffeursScreen");
  // value() gives an empty string for a key that is not in the table, for example "Telecharger" or
  // "palletes".
  return pages.value(cle);
}

// Replaces the callback set before, if there was one; an empty function switches the action off.
void setOpenBonsdeSortie(BonsDeSortie f) { bonsDeSortieMenu() = std::move(f); }
// Does nothing until a callback has been registered, since calling an empty std::function would
// throw.
void _openBonsdeSortie(QWidget* ecran) {
  if (bonsDeSortieMenu()) bonsDeSortieMenu()(ecran);
}

}  // namespace menuDashboard
