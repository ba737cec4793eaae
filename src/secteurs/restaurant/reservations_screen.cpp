/*
 * Configures the shared tables board for invoice reservations: a static builder fills one options
 * value with the wording, the switches and the menu, and the constructor hands it to the
 * TableauTables base.
 */
#include "secteurs/restaurant/reservations_screen.h"

OptionsTableau ReservationsScreen::optionsReservations() {
  OptionsTableau o;
  o.nomEcran = QStringLiteral("ReservationsScreen");
  o.titre = QStringLiteral("Réservations de facture");
  o.unite = QStringLiteral(" client·s");
  o.indicationRecherche = QStringLiteral("Rechercher une réservation...");
  o.titreAjout = QStringLiteral("Ajouter une réservation");
  o.indicationNom = QStringLiteral("Nom du client");
  o.mot = QStringLiteral("réservation");
  o.motTitre = QStringLiteral("Réservation");
  o.titreModifier = QStringLiteral("Modifier la réservation");
  o.erreurComptage = QStringLiteral("Erreur lors du comptage des réservations : ");
  o.succesEnvoi = QStringLiteral("Réservations synchronisées en ligne avec succès !");
  o.ajoutAdminSeul = true;
  o.enLigneSelonAppareil = false;
  o.choixServeur = false;
  o.totalAvecTaxes = false;
  o.indicateurAuChargement = false;
  // Several entries carry a second text that differs from the label, so rewording a label must
  // leave that text alone. Entries without a third field keep the default kind of
  // EntreeMenuTableau.
  o.menu = {{QStringLiteral("Importer les Réservations"), QStringLiteral("importer")},
            {QStringLiteral("Exporter les Réservations"), QStringLiteral("envoi")},
            {QStringLiteral("Historique Mensuelle des Ventes"), QStringLiteral("Historique des Ventes"),
             EntreeMenuTableau::RapportVente},
            {QStringLiteral("Rapport des Ventes"), QStringLiteral("Rapport des Ventes"),
             EntreeMenuTableau::RapportVente},
            {QStringLiteral("Factures"), QStringLiteral("Factures")}};
  return o;
}

// The builder is static because it runs before the base exists, when no member can be used.
ReservationsScreen::ReservationsScreen(QWidget* parent) : TableauTables(optionsReservations(), parent) {}
