/*
 * Fills in the wording, switches and menu entries that turn the generic tables board of
 * TableauTables into the restaurant's client tables screen, and hands them to the base
 * constructor.
 */
#include "secteurs/restaurant/tables_screen.h"

OptionsTableau TablesScreen::optionsTables() {
  OptionsTableau o;
  o.nomEcran = QStringLiteral("TablesScreen");
  o.titre = QStringLiteral("Tables clients");
  o.unite = QStringLiteral(" place·s");
  o.indicationRecherche = QStringLiteral("Rechercher une table...");
  o.titreAjout = QStringLiteral("Ajouter une table");
  o.indicationNom = QStringLiteral("Nom de la table");
  o.mot = QStringLiteral("table");
  o.motTitre = QStringLiteral("Table");
  o.titreModifier = QStringLiteral("Modifier la table");
  o.erreurComptage = QStringLiteral("Erreur lors du comptage des ventes : ");
  o.enLigneSelonAppareil = true;
  o.choixServeur = true;
  o.totalAvecTaxes = true;
  // Menu entries appear in the order written here. The third value is given only for the entries
  // that need Admin or RapportVente; the others keep the default of that member.
  o.menu = {{QStringLiteral("Importer les Tables"), QStringLiteral("importer")},
            {QStringLiteral("Exporter les Tables"), QStringLiteral("envoi")},
            {QStringLiteral("Rapport des Ventes par Serveur"), QStringLiteral("rapport_serveur"),
             EntreeMenuTableau::Admin},
            {QStringLiteral("Historique Mensuelle des Ventes"), QStringLiteral("Historique des Ventes"),
             EntreeMenuTableau::RapportVente},
            {QStringLiteral("Rapport des Ventes"), QStringLiteral("Rapport des Ventes"),
             EntreeMenuTableau::RapportVente},
            {QStringLiteral("Rapport des Ventes par Client"), QStringLiteral("rapport_client"),
             EntreeMenuTableau::RapportVente},
            {QStringLiteral("Factures"), QStringLiteral("Factures")},
            {QStringLiteral("Ventes par Catégorie"), QStringLiteral("category")}};
  return o;
}

// optionsTables() runs before the base class exists, which is why it is static: it must not read
// any member of the screen under construction.
TablesScreen::TablesScreen(QWidget* parent) : TableauTables(optionsTables(), parent) {}
