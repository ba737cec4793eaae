/*
 * Decides which figure cards the home shows, from the firm's settings and the day's figures, and
 * how many columns hold them. It keeps no state: the same settings and figures give the same list,
 * in the order the cards appear on screen. Sector and role choose the title, figure and target
 * page of a card, and several cards reuse one figure under another name. Two early returns shorten
 * the list, for the cashier mode and for users without a right to see the cash.
 */
#include "accueil/cartes_dashboard.h"

#include "accueil/dashboard_stats_service.h"
#include "core/termes_secteur.h"

namespace cartesDashboard {

namespace {
// CarteChiffre writes in white on these, so a lighter shade would make the text hard to read.
const QColor kBleuCarte{0x15, 0x65, 0xC0}, kRougeCarte{0xC6, 0x28, 0x28}, kVertCarte{0x2E, 0x7D, 0x32},
    kOrangeCarte{0xB3, 0x4A, 0x00}, kVioletCarte{0x6A, 0x1B, 0x9A}, kVioletProfond{0x4A, 0x14, 0x8C},
    kBrunCarte{0x5D, 0x40, 0x37}, kRoseCarte{0xAD, 0x14, 0x57}, kCyanCarte{0x00, 0x6C, 0x7A},
    kTurquoiseCarte{0x00, 0x69, 0x5C}, kVertFonce{0x01, 0x5C, 0x10};

const QString kSalon = QStringLiteral("SALON DE COIFFURE MIXTE");
// The takings card counts money received (paid lines, repayments), not goods sold on credit.
const QString kEncaisse = QStringLiteral("encaissé aujourd'hui");

// Takes the subtitle last because few cards have one, while CarteDashboard stores it third; the
// braces below put it back in the order of the struct's fields.
CarteDashboard carte(QString titre, QString chiffre, QChar icone, QColor couleur, QString cible,
                     bool dessus = false, QString sousTitre = {}) {
  return {
      std::move(titre), std::move(chiffre), std::move(sousTitre), icone, couleur, std::move(cible), dessus};
}
}  // namespace

QList<CarteDashboard> construire(const ReglagesDashboard& r, const DashboardStats& s) {
  QList<CarteDashboard> c;
  const QString& sec = r.secteur;
  const bool admin = r.role == QStringLiteral("Admin");
  const bool ecole = estSecteurEcole(sec), medical = secteurMedical(sec), salon = estSecteur(sec, kSalon),
             location = secteurParmi(sec, secteursLocation());
  // Names the `dessus` argument where it is true: the card's page then opens on top of the home
  // instead of replacing it.
  const bool oui = true;

  if (r.fideliteReseau)
    c << carte(QStringLiteral("Fidélité"), {}, QChar(0x2665), kVioletProfond,
               QStringLiteral("FideliteReseauScreen"), false, QStringLiteral("Points et parrainage"));

  // Cashier mode ends the list here: "User" gets four cash cards, "Facturier" two, and another
  // role nothing beyond the loyalty card.
  if (r.caissier == QStringLiteral("oui")) {
    if (r.role == QStringLiteral("User")) {
      c << carte(QStringLiteral("Entrées"), s.totaux_tresorerie, QChar(0x0024), kBleuCarte,
                 QStringLiteral("ApprovisionCaissePage"))
        << carte(QStringLiteral("Sorties"), s.total_depenses, QChar(0x2193), kRougeCarte,
                 QStringLiteral("DepensesScreen"))
        << carte(QStringLiteral("Solde"), s.solde_tresorerie, QChar(0x2261), kVertCarte,
                 QStringLiteral("RapportCaisseScreen"))
        << carte(QStringLiteral("Clients"), s.total_clients, QChar(0x263A), kOrangeCarte,
                 QStringLiteral("GestionClients"));
    } else if (r.role == QStringLiteral("Facturier")) {
      c << carte(QStringLiteral("Factures"), s.total_proformas, QChar(0x2630), kBleuCarte,
                 QStringLiteral("ProformaScreen"))
        << carte(QStringLiteral("Clients"), s.total_clients, QChar(0x263A), kOrangeCarte,
                 QStringLiteral("GestionClients"));
    }
    return c;
  }

  // The nested choices run from the narrowest case to the default. A medical firm thus gets the
  // title "Services" but the page ProduitsScreen, while a salon gets "Services" with its own page.
  if (admin || r.ajouterProduit == QStringLiteral("oui"))
    c << carte(ecole                ? TermesSecteur::etudiants()
               : (medical || salon) ? QStringLiteral("Services")
                                    : QStringLiteral("Produits"),
               s.total_produits, QChar(0x25A3), kBleuCarte,
               ecole   ? QStringLiteral("ApprenantsScreen")
               : salon ? QStringLiteral("ServicesSalonScreen")
                       : QStringLiteral("ProduitsScreen"),
               // Outside the school and the salon the figure is the stock, which sales lower.
               false, (ecole || salon) ? QString() : QStringLiteral("stock au prix de vente"));
  if (admin)
    c << carte(ecole     ? TermesSecteur::classes()
               : medical ? QStringLiteral("Chambres")
                         : QStringLiteral("Catégories"),
               s.total_categories, QChar(0x25A4), kVioletCarte,
               ecole     ? QStringLiteral("ClassesScreen")
               : medical ? QStringLiteral("ChambreHopitalScreen")
                         : QStringLiteral("CategoriesScreen"));
  // This right is on unless the setting is exactly "non", so an empty value lets the user sell.
  // The other rights tested here need "oui".
  const bool vend = admin || r.faireVente != QStringLiteral("non");
  // In a rental firm this card becomes "Location" and shows total_biens; its sales get a card of
  // their own further down, under the same right. For example, a rental Admin sees both, and a
  // user whose setting is "non" sees neither.
  if (vend) {
    QString cible = QStringLiteral("VentesScreen");
    if (estSecteur(sec, u"RESTAURANT"))
      cible = QStringLiteral("RestaurantManagementScreen");
    else if (salon)
      cible = QStringLiteral("VenteServiceSalonScreen");
    else if (location)
      cible = QStringLiteral("BiensLocationScreen");
    c << carte(location             ? QStringLiteral("Location")
               : (ecole || medical) ? QStringLiteral("Réception")
                                    : QStringLiteral("Ventes"),
               // A count of receipts, in a firm of any currency: no currency sign on it.
               location ? s.total_biens : s.total_ventes, (ecole || medical) ? QChar(0x2630) : QChar(0x20AC),
               kVertCarte, cible, false, location ? QString() : kEncaisse);
  }
  // Added without a test of role, so outside cashier mode the list holds at least this card.
  c << carte(ecole     ? QStringLiteral("Sections")
             : medical ? QStringLiteral("Patients")
                       : QStringLiteral("Clients"),
             s.total_clients, QChar(0x263A), kBrunCarte,
             ecole     ? QStringLiteral("SectionsScreen")
             : medical ? QStringLiteral("PatientsScreen")
                       : QStringLiteral("GestionClients"));
  if ((admin || r.role == QStringLiteral("Appro") || r.ajouterStock == QStringLiteral("oui")) && !salon &&
      !ecole)
    c << carte(QStringLiteral("Stock"), s.total_entrees, QChar(0x25A6), kOrangeCarte,
               QStringLiteral("EntreesScreen"), false, QStringLiteral("entrées du jour"));
  if (r.reservationFacture == QStringLiteral("oui"))
    c << carte(QStringLiteral("Réservations"), s.total_tables, QChar(0x2302), kRoseCarte,
               QStringLiteral("ReservationsScreen"), oui);
  if (estSecteur(sec, u"STATION SERVICE"))
    c << carte(QStringLiteral("Jauger"), s.total_tables, QChar(0x25BC), kRoseCarte,
               QStringLiteral("JaugeageScreen"), oui);
  if (ecole)
    c << carte(QStringLiteral("Frais"), s.total_frais_autres, QChar(0x0024), kBleuCarte,
               QStringLiteral("FraisScreen"));
  if (medical)
    c << carte(QStringLiteral("Médecins"), s.total_medecins, QChar(0x271A), kVertCarte,
               QStringLiteral("MedecinsScreen"));
  if (admin && !salon && !ecole)
    c << carte(QStringLiteral("Bénéfices"), s.total_benefices, QChar(0x2197), kCyanCarte,
               QStringLiteral("ProfitChart"), false, QStringLiteral("marge des ventes du jour"));
  if (ecole) {
    c << carte(QStringLiteral("Options"), s.total_options, QChar(0x2699), kVioletProfond,
               QStringLiteral("OptionsScreen"))
      << carte(TermesSecteur::estUniversite() ? QStringLiteral("Années acad.") : QStringLiteral("Années"),
               s.total_annees, QChar(0x2637), kTurquoiseCarte, QStringLiteral("AnneesScreen"))
      << carte(QStringLiteral("Présence"), s.taux_absence_mois, QChar(0x2713), kRougeCarte,
               QStringLiteral("PresenceEcoleScreen"), false, QStringLiteral("taux d'absence"));
  }
  if (vend && location)
    c << carte(QStringLiteral("Ventes"), s.total_ventes, QChar(0x2756), kVioletProfond,
               QStringLiteral("VentesScreen"), false, kEncaisse);
  // The cards below show the cash. Without the Admin role or one of these two rights the list
  // stops before them.
  if (!(admin || r.voirVenteJour == QStringLiteral("oui") || r.accesCaisse == QStringLiteral("oui")))
    return c;
  c << carte(QStringLiteral("Total Entrées"), s.totaux_tresorerie, QChar(0x25A4), kVertFonce,
             QStringLiteral("ApprovisionCaissePage"), oui);
  // Both branches show total_depenses; a transfer bureau only gets another title and page for it.
  if (estSecteur(sec, u"BUREAU DE TRANSFERT ET CHANGE"))
    c << carte(QStringLiteral("Retraits"), s.total_depenses, QChar(0x2193), kRougeCarte,
               QStringLiteral("RetraitScreen"));
  else
    c << carte(QStringLiteral("Dépenses"), s.total_depenses, QChar(0x2193), kRougeCarte,
               QStringLiteral("DepensesScreen"));
  c << carte(QStringLiteral("Solde"), s.solde_tresorerie, QChar(0x2302), kVertCarte,
             QStringLiteral("RapportCaisseScreen"), oui);
  return c;
}

// A width of 900 gives 4 columns, 899 gives 3, and 599 gives 2, or 1 for a cashier. The result is
// at least 1, since the caller divides by it, and at most 4, the number of columns whose stretch
// Dashboard resets.
int colonnes(int largeur, bool caissier) {
  if (largeur >= 900) return 4;
  if (largeur >= 600) return 3;
  return caissier ? 1 : 2;
}

}  // namespace cartesDashboard
