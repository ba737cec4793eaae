/*
 * Converts between money and points and splits the points of a purchase between the buyer, up to
 * two sponsors and the firm. Amounts are turned into whole units of 1/10000, split as integers,
 * then turned back into doubles. "repartir" derives the shares from a total and "depuisProduit"
 * takes them ready-made; both end in "partsRep", which gives the firm the share of a missing
 * sponsor.
 */
#include "fidelite/fidelite_repartition.h"

#include <QDebugStateSaver>
#include <cmath>

const QString RepartitionPoints::kNomEntreprise = QStringLiteral("(entreprise)");

QString texteRole(RoleFidelite role) {
  switch (role) {
    case RoleFidelite::acheteur:
      return QStringLiteral("ACHETEUR");
    case RoleFidelite::parrain:
      return QStringLiteral("PARRAIN");
    case RoleFidelite::parrain2:
      return QStringLiteral("PARRAIN2");
    case RoleFidelite::entreprise:
      return QStringLiteral("ENTREPRISE");
    case RoleFidelite::monnaie:
      return QStringLiteral("MONNAIE");
    case RoleFidelite::achat:
      return QStringLiteral("ACHAT");
  }
  // Reached only by a value outside the listed roles.
  return {};
}

QDebug operator<<(QDebug d, const PartPoints& p) {
  // Restores the stream's quoting and spacing on return, so the caller's later output is
  // unaffected.
  QDebugStateSaver s(d);
  d.noquote().nospace() << texteRole(p.role) << ':' << p.client << '=' << p.points;
  return d;
}

QDebug operator<<(QDebug d, const PointsParRole& p) {
  QDebugStateSaver s(d);
  d.noquote().nospace() << "acheteur=" << p.acheteur << " parrain1=" << p.parrain1
                        << " parrain2=" << p.parrain2;
  return d;
}

// For example 1.23456 becomes 12345.6, then 12346 units.
qint64 RepartitionPoints::enUnites(double valeur) { return std::llround(valeur * kUnites); }

namespace {
double depuisUnitesRep(qint64 u) { return double(u) / RepartitionPoints::kUnites; }

// Rounds n × pct / 100 on integers, halves away from zero.
qint64 pourcentUnitesRep(qint64 n, int pct) {
  const qint64 p = n * pct;
  // Integer division truncates toward zero, so negatives are flipped before the 50 is added: 1550
  // gives 16 and -1550 gives -16.
  return p >= 0 ? (p + 50) / 100 : -((-p + 50) / 100);
}

// The second sponsor comes before the first in the parameters, but after it in the result. All are
// strings, so swapped arguments would still compile.
QList<PartPoints> partsRep(const QString& acheteurIu, const QString& acheteurNom, const QString& parrain2Iu,
                           const QString& parrain2Nom, const QString& parrainIu, const QString& parrainNom,
                           qint64 a, qint64 s1, qint64 s2) {
  QList<PartPoints> parts;
  qint64 firme = 0;
  if (a > 0) parts.append({RoleFidelite::acheteur, acheteurIu, acheteurNom, depuisUnitesRep(a)});
  if (s1 >= 1) {
    if (!parrainIu.isEmpty())
      parts.append({RoleFidelite::parrain, parrainIu, parrainNom, depuisUnitesRep(s1)});
    else
      firme += s1;
  }
  if (s2 > 0) {
    if (!parrain2Iu.isEmpty())
      parts.append({RoleFidelite::parrain2, parrain2Iu, parrain2Nom, depuisUnitesRep(s2)});
    else
      firme += s2;
  }
  // Both unclaimed shares end up in a single firm entry, which has no client identifier.
  if (firme > 0)
    parts.append(
        {RoleFidelite::entreprise, QString(), RepartitionPoints::kNomEntreprise, depuisUnitesRep(firme)});
  return parts;
}
}  // namespace

double RepartitionPoints::pointsPourMontant(double montant, double montantReference, double pointsReference) {
  if (montant <= 0 || montantReference <= 0 || pointsReference <= 0) return 0;
  // 2500 spent at 5 points per 1000 gives 12.5 points.
  return depuisUnitesRep(enUnites(montant / montantReference * pointsReference));
}

double RepartitionPoints::pointsPourArgent(double argent, double valeurPoint) {
  if (argent <= 0 || valeurPoint <= 0) return 0;
  return depuisUnitesRep(enUnites(argent / valeurPoint));
}

double RepartitionPoints::argentPayableEnPoints(bool plafondActif, double plafondPourcent,
                                                double seuilMinimum, double soldePoints, double montantAPayer,
                                                double valeurPoint) {
  if (soldePoints <= 0) return 0;
  // A balance equal to the threshold passes; a threshold of 0 disables the test.
  if (montantAPayer <= 0 || valeurPoint <= 0 || (seuilMinimum > 0 && soldePoints < seuilMinimum)) return 0;
  double payable = std::min(soldePoints * valeurPoint, montantAPayer);
  if (plafondActif) {
    const double pct = plafondPourcent <= 0 ? 0 : std::min(plafondPourcent, 100.0);
    // The cap applies to the amount due, not to the balance. With 300 points worth 10 each, 2000
    // due and a 50 % cap, the first limit is 2000 and the cap lowers it to 1000.
    payable = std::min(payable, montantAPayer * pct / 100);
  }
  return payable > 0 ? depuisUnitesRep(enUnites(payable)) : 0;
}

QList<PartPoints> RepartitionPoints::repartir(const QString& acheteurIu, const QString& acheteurNom,
                                              const QString& parrain2Iu, const QString& parrain2Nom,
                                              const QString& parrainIu, const QString& parrainNom,
                                              double totalPoints) {
  const qint64 t = enUnites(totalPoints);
  // A total that rounds to zero units, or a negative one, gives no shares.
  if (t < 1) return {};
  const qint64 s1 = pourcentUnitesRep(t, kPartParrain);
  const qint64 s2 = pourcentUnitesRep(t, kPartParrain2);
  // The buyer gets the remainder instead of a rounded percentage, which keeps the sum exact. For 7
  // units the sponsors get 1 each (0.84 and 0.56 rounded) and the buyer 5.
  return partsRep(acheteurIu, acheteurNom, parrain2Iu, parrain2Nom, parrainIu, parrainNom, t - s1 - s2, s1,
                  s2);
}

QList<PartPoints> RepartitionPoints::depuisProduit(const QString& acheteurIu, const QString& acheteurNom,
                                                   const QString& parrain2Iu, const QString& parrain2Nom,
                                                   const QString& parrainIu, const QString& parrainNom,
                                                   double pointsAcheteur, double pointsParrain1,
                                                   double pointsParrain2) {
  // Each figure is rounded on its own, with no total to match; zero or negative ones produce no
  // entry.
  return partsRep(acheteurIu, acheteurNom, parrain2Iu, parrain2Nom, parrainIu, parrainNom,
                  enUnites(pointsAcheteur), enUnites(pointsParrain1), enUnites(pointsParrain2));
}

QList<PartPoints> RepartitionPoints::monnaieGardee(const QString& compteIu, const QString& nom,
                                                   double points) {
  const qint64 u = enUnites(points);
  // Change worth less than half a unit yields an empty list instead of a zero entry.
  if (u < 1) return {};
  return {{RoleFidelite::monnaie, compteIu, nom, depuisUnitesRep(u)}};
}
