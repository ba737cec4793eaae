#pragma once

#include <QList>
#include <QString>

#include "fidelite/fidelite_types.h"

// Point arithmetic of the till. Every share is a whole number of 1/10000 of a point, so the shares of
// a purchase always add up to its total.
class RepartitionPoints {
 public:
  RepartitionPoints() = delete;
  static constexpr qint64 kUnites = 10000;
  static constexpr int kPartParrain = 12;
  static constexpr int kPartParrain2 = 8;
  static const QString kNomEntreprise;  // "(entreprise)"

  static qint64 enUnites(double valeur);  // halves away from zero
  static double pointsPourMontant(double montant, double montantReference, double pointsReference);
  static double pointsPourArgent(double argent, double valeurPoint);
  static double argentPayableEnPoints(bool plafondActif, double plafondPourcent, double seuilMinimum,
                                      double soldePoints, double montantAPayer, double valeurPoint);
  static QList<PartPoints> repartir(const QString& acheteurIu, const QString& acheteurNom,
                                    const QString& parrain2Iu, const QString& parrain2Nom,
                                    const QString& parrainIu, const QString& parrainNom, double totalPoints);
  static QList<PartPoints> depuisProduit(const QString& acheteurIu, const QString& acheteurNom,
                                         const QString& parrain2Iu, const QString& parrain2Nom,
                                         const QString& parrainIu, const QString& parrainNom,
                                         double pointsAcheteur, double pointsParrain1, double pointsParrain2);
  static QList<PartPoints> monnaieGardee(const QString& compteIu, const QString& nom, double points);
};
