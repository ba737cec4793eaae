#include "depenses/entete_rapport.h"

#include <QDateTime>

#include "core/entete_entreprise.h"
#include "core/formats_date.h"
#include "core/horloge.h"

namespace enteteRapport {
EnteteRapport lire(const QString& succursale, const QString& periode) {
  const EnteteEntreprise firme = EnteteEntreprise::lire();
  EnteteRapport e;
  e.entreprise = firme.entreprise;
  e.succursale = succursale;
  e.adresse = firme.adresse;
  e.telephone = firme.telephone;
  e.agent = firme.nom;
  e.dateImpression = horloge::maintenant().toString(formatsDate::kMomentStocke);
  e.periode = periode;
  return e;
}

EnteteRapport branche(QDate debut, QDate fin) {
  return lire(EnteteEntreprise::lire().succursale, debut.toString(formatsDate::kJourStocke) +
                                                       QStringLiteral(" - ") +
                                                       fin.toString(formatsDate::kJourStocke));
}
}  // namespace enteteRapport
