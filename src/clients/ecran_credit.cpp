#include "clients/ecran_credit.h"

#include <QDateTime>
#include <QVBoxLayout>
#include <QWidget>

#include "core/entete_entreprise.h"
#include "core/formats_date.h"
#include "core/horloge.h"
#include "core/preference.h"
#include "core/preferences_store.h"
#include "ui/disposition.h"
#include "ui/surface.h"

namespace ecranCredit {

QVBoxLayout* renouvelerContenu(QVBoxLayout* conteneur, QWidget*& contenu) {
  if (contenu) {
    conteneur->removeWidget(contenu);
    contenu->hide();
    contenu->setParent(nullptr);
    contenu->deleteLater();
  }
  contenu = surface::fond(nullptr, "transparent");
  auto* l = disposition::colonne(contenu, {}, 10);
  return l;
}

void enteteDocument(QString& entreprise, QString& succursale, QString& agent, QString& moment) {
  const EnteteEntreprise firme = EnteteEntreprise::lire();
  entreprise = firme.entreprise;
  succursale = firme.succursale;
  agent = firme.nom;
  moment = horloge::maintenant().toString(formatsDate::kMoment);
}

}  // namespace ecranCredit
