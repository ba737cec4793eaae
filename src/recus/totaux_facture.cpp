/*
 * Sums sale lines into one set of totals per currency, then derives what a receipt shows from
 * them: the suffix, the two-currency recap and the debt. depuisLignes fills the structure in two
 * passes, and the const methods only read what it stored, so it has to run first. Codes are
 * trimmed and upper-cased before they serve as keys, and only USD and FC convert into each other.
 */
#include "recus/totaux_facture.h"

#include "core/lecteur_nombre.h"
#include "core/montants.h"
#include "core/taux_change.h"

namespace {
QString codeDeviseTotaux(const QString& code) { return code.trimmed().toUpper(); }
const QString kUsdTotaux = QStringLiteral("USD");
const QString kFcTotaux = QStringLiteral("FC");
}  // namespace

// The rate counts francs per dollar: at 2000, 10 USD and 4000 FC give 24000 towards FC and 12
// towards USD. An empty map gives 0, not nullopt.
std::optional<double> consoliderVers(const QMap<QString, double>& montants, const QString& cible,
                                     double taux) {
  const QString c = codeDeviseTotaux(cible);
  if (c != kUsdTotaux && c != kFcTotaux) return std::nullopt;
  double somme = 0;
  for (auto it = montants.cbegin(); it != montants.cend(); ++it) {
    const QString code = codeDeviseTotaux(it.key());
    if (code != kUsdTotaux && code != kFcTotaux) return std::nullopt;
    if (code == c)
      somme += it.value();
    else if (c == kFcTotaux)
      somme += it.value() * taux;
    else
      somme += it.value() / taux;
  }
  return somme;
}

TotauxFacture TotauxFacture::depuisLignes(const Rows& lignes, const QString& deviseDefaut, bool convertirEnFc,
                                          const QVariant& taux) {
  TotauxFacture t;
  t.deviseDefaut = codeDeviseTotaux(deviseDefaut);
  for (const Row& ligne : lignes) {
    QString code = codeDeviseTotaux(ligne.value(QStringLiteral("devise")).toString());
    if (code.isEmpty()) code = t.deviseDefaut.isEmpty() ? kFcTotaux : t.deviseDefaut;
    if (!t.devises.contains(code)) t.devises << code;
    t.totaux[code] += lecteurNombre::souple(ligne.value(QStringLiteral("total")));
    t.remises[code] += lecteurNombre::souple(ligne.value(QStringLiteral("remise")));
    t.tvas[code] += lecteurNombre::souple(ligne.value(QStringLiteral("tva")));
  }
  // The net must come before the total with tax, which reads it: 100 less a discount of 10 gives
  // 90, plus 16 of tax gives 106.
  for (const QString& code : std::as_const(t.devises)) {
    t.nets[code] = t.totaux.value(code) - t.remises.value(code);
    t.ttcs[code] = t.nets[code] + t.tvas.value(code);
  }
  t.plusieursDevises = t.devises.size() > 1;
  t.taux = tauxChange::effectif(taux);
  // Only a flag: the maps stay in dollars, and whoever displays them applies the rate.
  t.dollarsEnFc = convertirEnFc && t.devises.contains(kUsdTotaux) && !t.plusieursDevises;
  return t;
}

QString TotauxFacture::deviseUnique() const {
  return plusieursDevises || devises.isEmpty() ? QString() : devises.first();
}

QString TotauxFacture::suffixeDe(const QString& devise) { return montants::suffixeDevise(devise); }

QString TotauxFacture::suffixeAffichage() const {
  if (plusieursDevises) return {};
  if (dollarsEnFc) return kFcTotaux;
  return suffixeDe(devises.isEmpty() ? deviseDefaut : devises.first());
}

std::optional<RecapMultiDevise> TotauxFacture::recap() const {
  if (!plusieursDevises) return std::nullopt;
  for (const QString& code : devises)
    if (code != kUsdTotaux && code != kFcTotaux) return std::nullopt;
  const double u = ttcs.value(kUsdTotaux);
  const double f = ttcs.value(kFcTotaux);
  if (u == 0 && f == 0) return std::nullopt;
  return RecapMultiDevise{f / taux + u, u * taux + f, taux};
}

QString TotauxFacture::deviseReferenceDette() const {
  return deviseDefaut.isEmpty() ? deviseUnique() : deviseDefaut;
}

// The default currency outranks that of the lines: with FC as default, a dollar invoice shown in
// francs leaves the debt unconverted.
bool TotauxFacture::detteAConvertir() const { return dollarsEnFc && deviseReferenceDette() == kUsdTotaux; }

double TotauxFacture::detteAffichee(double montant) const {
  return detteAConvertir() ? montant * taux : montant;
}

// Asks the same test as detteAffichee, so amount and suffix always agree.
QString TotauxFacture::suffixeDette() const {
  if (detteAConvertir()) return kFcTotaux;
  const QString ref = deviseReferenceDette();
  return ref.isEmpty() ? suffixeAffichage() : suffixeDe(ref);
}
