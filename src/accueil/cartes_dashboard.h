#pragma once

#include <QColor>
#include <QList>
#include <QString>

struct DashboardStats;

// What the home screen read of the signed-in context.
struct ReglagesDashboard {
  QString secteur;
  QString role;
  QString caissier;
  QString voirVenteJour;
  QString ajouterStock;
  QString ajouterProduit;
  QString accesCaisse;
  QString faireVente;
  QString reservationFacture;
  bool fideliteReseau = false;
  // Read by the menu only.
  QString idm;
  QString scillageBois = QStringLiteral("non");
  QString serviceAbonnement;
  QString colonneEmplacement;
  QString ecoleCommerce = QStringLiteral("non");
};

// One figure card: where a tap leads, replacing the home or on top of it.
struct CarteDashboard {
  QString titre;
  QString chiffre;
  QString sousTitre;
  QChar icone;
  QColor couleur;
  QString cible;
  bool dessus = false;
};

namespace cartesDashboard {
QList<CarteDashboard> construire(const ReglagesDashboard& r, const DashboardStats& s);
// Columns of the card grid for its width.
int colonnes(int largeur, bool caissier);
}  // namespace cartesDashboard
