/*
 * Adds money up per currency by turning each amount into whole cents, adding there and storing the
 * result back as a double. Building, merging, subtracting and working out what is left all go
 * through the same add step, which keeps a currency to one entry in order of arrival. The
 * single-amount helpers share that cent rounding and supply the floor at zero.
 */
#include "core/monnaie.h"

#include "core/montants.h"

namespace monnaie {
namespace {
double enUnites(qint64 centimes) { return double(centimes) / 100.0; }
}  // namespace

bool positif(double montant) { return montants::centimes(montant) > 0; }

double auMoinsZero(double montant) { return positif(montant) ? montant : 0.0; }

double reste(double du, double paye) { return auMoinsZero(montants::arrondi(du - paye)); }

Sommes::Sommes(const QList<Paire>& paires) {
  for (const auto& [devise, montant] : paires) ajouter(devise, montant);
}

Sommes& Sommes::ajouter(const QString& devise, double montant) {
  const qint64 c = montants::centimes(montant);
  for (auto& [d, v] : _sommes)
    if (d == devise) {
      // The stored double goes back to cents before the addition: 0.1 then 0.2 is 10 + 20 = 30,
      // kept as 0.3.
      v = enUnites(montants::centimes(v) + c);
      return *this;
    }
  _sommes.append({devise, enUnites(c)});
  return *this;
}

Sommes& Sommes::ajouter(const Sommes& autres) {
  for (const auto& [d, v] : autres._sommes) ajouter(d, v);
  return *this;
}

Sommes Sommes::moins(const Sommes& autres) const {
  Sommes r = *this;
  for (const auto& [d, v] : autres._sommes) r.ajouter(d, -v);
  return r;
}

Sommes Sommes::restes(const Sommes& payes) const {
  Sommes r;
  // A currency missing from `payes` counts as 0 paid; one paid in full stays listed at 0.
  for (const auto& [d, v] : _sommes) r.ajouter(d, reste(v, payes.valeur(d)));
  return r;
}

Sommes Sommes::positives() const {
  Sommes r;
  for (const auto& [d, v] : _sommes)
    if (positif(v)) r._sommes.append({d, v});
  return r;
}

qint64 Sommes::centimes(const QString& devise) const { return montants::centimes(valeur(devise)); }

double Sommes::valeur(const QString& devise) const {
  for (const auto& [d, v] : _sommes)
    if (d == devise) return v;
  return 0;
}

QStringList Sommes::devises() const {
  QStringList l;
  for (const auto& p : _sommes) l << p.first;
  return l;
}

QString Sommes::texte(const QString& separateur, const QString& vide) const {
  return montants::parDevise(_sommes, separateur, vide);
}
}  // namespace monnaie
