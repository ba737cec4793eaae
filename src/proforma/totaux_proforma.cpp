#include "proforma/totaux_proforma.h"

#include <algorithm>

#include "core/conversion_devise.h"
#include "core/montants.h"
#include "core/taux_change.h"

namespace totauxProforma {
namespace {
const QString kFc = QStringLiteral("FC");
const QString kUsd = QStringLiteral("USD");

bool dollarOuFranc(const QString& d) { return d == kFc || d == kUsd; }
}  // namespace

QString deviseLigne(const QString& devise, const QString& deviseFirme) {
  const QString d = devise.trimmed().toUpper();
  if (!d.isEmpty()) return d;
  const QString f = deviseFirme.trimmed().toUpper();
  return f.isEmpty() ? kFc : f;
}

bool convertible(const QString& de, const QString& vers) {
  return de == vers || (dollarOuFranc(de) && dollarOuFranc(vers));
}

QStringList devisesOffertes(const QStringList& devisesLignes) {
  QStringList offertes;
  for (const QString& choix : {kFc, kUsd, QStringLiteral("EURO"), QStringLiteral("FCFA")}) {
    bool tout = true;
    for (const QString& d : devisesLignes) tout = tout && convertible(d, choix);
    if (tout) offertes << choix;
  }
  return offertes;
}

TotauxProforma calculer(const QList<MontantsLigneProforma>& lignes, const QString& cible,
                        const QString& deviseFirme, double taux, double remiseStockee, double tvaStockee) {
  TotauxProforma t;
  for (const MontantsLigneProforma& l : lignes) {
    const QString d = deviseLigne(l.devise, deviseFirme);
    auto it = std::lower_bound(t.parDevise.begin(), t.parDevise.end(), d,
                               [](const auto& p, const QString& v) { return p.first < v; });
    if (it == t.parDevise.end() || it->first != d) it = t.parDevise.insert(it, {d, SommesProforma{}});
    it->second.ht += l.total;
    it->second.remise += l.remise;
    it->second.tva += l.tva;
  }
  if (t.parDevise.size() == 1) {
    SommesProforma& s = t.parDevise.front().second;
    if (s.remise == 0) s.remise = remiseStockee;
    if (s.tva == 0) s.tva = tvaStockee;
  }
  const QString vers = cible.trimmed().toUpper();
  bool tout = !vers.isEmpty();
  for (const auto& [d, s] : t.parDevise) tout = tout && convertible(d, vers);
  if (!tout) {
    // Without lines there is nothing to convert: the totals are zero in the asked currency.
    if (t.parDevise.isEmpty()) t.parDevise.append({vers.isEmpty() ? deviseLigne({}, deviseFirme) : vers, {}});
    return t;
  }
  t.devise = vers;
  const double r = tauxChange::effectif(taux);
  for (const auto& [d, s] : t.parDevise) {
    if (d != vers) t.taux = r;
    t.sommes.ht += convertirVersDeviseTotal(d, vers, s.ht, r);
    t.sommes.remise += convertirVersDeviseTotal(d, vers, s.remise, r);
    t.sommes.tva += convertirVersDeviseTotal(d, vers, s.tva, r);
  }
  if (t.parDevise.isEmpty()) t.sommes = {0, remiseStockee, tvaStockee};
  return t;
}

QString ttcTexte(const TotauxProforma& t) {
  const auto ecrire = [](double v, const QString& devise) {
    return devise.isEmpty() ? montants::formatFr(v) : montants::formatMontant(v, devise);
  };
  if (!t.devise.isEmpty()) return ecrire(t.sommes.ttc(), t.devise);
  QStringList textes;
  for (const auto& [d, s] : t.parDevise) textes << ecrire(s.ttc(), d);
  return textes.join(montants::kEntreDevises);
}
}  // namespace totauxProforma

double TotauxProforma::facteur(const QString& deviseLigne) const {
  if (devise.isEmpty() || deviseLigne == devise || taux == 0) return 1;
  return convertirVersDeviseTotal(deviseLigne, devise, 1, taux);
}
