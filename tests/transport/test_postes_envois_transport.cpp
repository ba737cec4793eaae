// The transport screens' whole-table transfers and the bus list's upload on two normal devices.
#include <gtest/gtest.h>

#include "secteurs/transport/bus_screen.h"
#include "secteurs/transport/transfert_manuel.h"
#include "sync/postes_envoi_table.h"

namespace postesEnvoisTransportTest {

// Runs every transfer of kTransferts through the base fixture's checks, once as a sending and once
// as a reception, each handed over as a lambda that waits for the transfer and expects Succes. The
// bus list goes through BusScreen instead, in the sending test only.
class PostesEnvoisTransport : public PostesEnvoiTable {
 protected:
  void SetUp() override {
    PostesEnvoiTable::SetUp();
    // A fatal assertion in the base SetUp only leaves that function, so without this check the
    // sector would be set on a half-built fixture.
    if (HasFatalFailure()) return;
    secteur(QStringLiteral("TRANSPORT ET LOGISTIQUE"));
  }
};

// Each transfer, with a text column of its table.
const std::pair<const MembreTransfert*, const char*> kTransferts[] = {
    {&transfertManuel::kChauffeurs, "nom"},         {&transfertManuel::kDestinations, "libelle"},
    {&transfertManuel::kSiegesEngins, "occupant"},  {&transfertManuel::kLocItems, "designation"},
    {&transfertManuel::kLocContrats, "nom_client"}, {&transfertManuel::kPassagers, "telephone"},
};

TEST_F(PostesEnvoisTransport, LEnvoiDeLaTableArriveSansReprendreUneLigneChangeeDepuis) {
  // The init capture copies the pointer, as C++17 does not let a lambda capture a structured
  // binding directly.
  for (const auto& [m, colonne] : kTransferts)
    verifierEnvoi(QString::fromUtf8(m->table), QString::fromLatin1(colonne), [m = m] {
      const IssueTransfert r = attendre(transfertManuel::envoyer(*m));
      EXPECT_EQ(r.genre, IssueTransfert::Genre::Succes) << r.texte.toStdString();
    });
  verifierEnvoi(QStringLiteral("bus"), QStringLiteral("immatriculation"), [] {
    // The screen is local to the lambda, so the wait has to end before e is destroyed.
    BusScreen e;
    attendre(e.exporter());
  });
}

TEST_F(PostesEnvoisTransport, LaRecuperationDonneCeQueLAutrePosteAPousse) {
  for (const auto& [m, colonne] : kTransferts)
    verifierRecuperation(QString::fromUtf8(m->table), QString::fromLatin1(colonne), [m = m] {
      const IssueTransfert r = attendre(transfertManuel::recevoir(*m));
      EXPECT_EQ(r.genre, IssueTransfert::Genre::Succes) << r.texte.toStdString();
    });
}

}  // namespace postesEnvoisTransportTest
