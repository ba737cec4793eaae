#include "core/entete_entreprise.h"

#include "core/preference.h"

EnteteEntreprise EnteteEntreprise::lire(const EnteteEntreprise& defauts) {
  EnteteEntreprise e;
  e.entreprise = preference::texte(QStringLiteral("entreprise"), defauts.entreprise);
  // One branch name on every screen and document, whatever the document would say for none.
  e.succursale = preference::nomSuccursale();
  e.info = preference::texte(QStringLiteral("info"), defauts.info);
  e.adresse = preference::texte(QStringLiteral("adresse"), defauts.adresse);
  e.telephone = preference::texte(QStringLiteral("telephone"), defauts.telephone);
  e.nom = preference::texte(QStringLiteral("nom"), defauts.nom);
  return e;
}

EnteteEntreprise EnteteEntreprise::lire() { return lire(EnteteEntreprise{}); }
