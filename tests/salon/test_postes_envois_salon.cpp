// The salon's hairdressers and services screens' whole-table upload and fetch on two normal devices.
#include <gtest/gtest.h>

#include "secteurs/salon/coiffeurs_screen.h"
#include "secteurs/salon/services_salon_screen.h"
#include "sync/postes_envoi_table.h"

namespace postesEnvoisSalonTest {

class PostesEnvoisSalon : public PostesEnvoiTable {
 protected:
  void SetUp() override {
    PostesEnvoiTable::SetUp();
    if (HasFatalFailure()) return;
    secteur(QStringLiteral("SALON DE COIFFURE MIXTE"));
  }
};

// Each list: its table, a text column, and the screen's upload and fetch.
const struct {
  const char* table;
  const char* colonne;
  std::function<void()> envoyer;
  std::function<void()> recuperer;
} kListes[] = {
    {"coiffeurs", "nom", [] { attendre(CoiffeursScreen()._exporterCoiffeurs()); },
     [] { attendre(CoiffeursScreen()._importerCoiffeurs()); }},
    {"services_salon", "nom_service", [] { attendre(ServicesSalonScreen()._exporterServices()); },
     [] { attendre(ServicesSalonScreen()._importerServices()); }},
};

TEST_F(PostesEnvoisSalon, LEnvoiDeLaTableArriveSansReprendreUneLigneChangeeDepuis) {
  for (const auto& l : kListes)
    verifierEnvoi(QString::fromLatin1(l.table), QString::fromLatin1(l.colonne), l.envoyer);
}

TEST_F(PostesEnvoisSalon, LaRecuperationDonneCeQueLAutrePosteAPousse) {
  for (const auto& l : kListes)
    verifierRecuperation(QString::fromLatin1(l.table), QString::fromLatin1(l.colonne), l.recuperer);
}

}  // namespace postesEnvoisSalonTest
