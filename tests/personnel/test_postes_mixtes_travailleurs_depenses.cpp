// A worker registered on a normal device of the firm is offered as an expense's beneficiary on an
// all-online device after one reception.
#include <gtest/gtest.h>

#include "depenses/depenses_service.h"
#include "secteurs/personnel/personnel_service.h"
#include "sync/deux_postes_cles.h"

namespace postesMixtesTravailleursDepensesTest {

using PostesMixtesTravailleursDepenses = DeuxPostesCles;

TEST_F(PostesMixtesTravailleursDepenses, UnTravailleurDuPosteNormalEstOffertEnLigne) {
  poste(false, false);
  for (const char* nom : {"Kasongo", "amani", "Zola"})
    attendre(personnel::enregistrer(ContextePersonnel::lire(), std::nullopt,
                                    {{"nom", nom},
                                     {"civilite", "Mr"},
                                     {"salaire", 1000},
                                     {"prime", 200},
                                     {"devise", "USD"},
                                     {"fonction", "Chauffeur"},
                                     {"photo", "no"}}));
  attendre(
      personnel::desactiver(ContextePersonnel::lire(),
                            base()
                                .rawQuery(QStringLiteral("SELECT id FROM travailleurs WHERE nom = 'Zola'"))
                                .value(0)
                                .value("id")
                                .toLongLong()));
  synchroniser();

  poste(true, true);
  QStringList offerts;
  for (const Row& r : attendre(depensesService::_getTravailleursList()))
    offerts << r.value(QStringLiteral("nom")).toString() + QLatin1Char(' ') +
                   QString::number(!r.value(QStringLiteral("iu")).toString().isEmpty());
  // The live ones, in the device's order whatever the case, each with the key the expense keeps.
  EXPECT_EQ(offerts, (QStringList{QStringLiteral("amani 1"), QStringLiteral("Kasongo 1")}));
}
}  // namespace postesMixtesTravailleursDepensesTest
