#pragma once

#include <QApplication>
#include <QDialog>
#include <QMenu>
#include <memory>

#include "core/horloge.h"
#include "ecran_hopital_fixture.h"
#include "impression/imprimantes_choisies.h"
#include "lignes_hopital.h"
#include "secteurs/hopital/detail_lit.h"
#include "secteurs/hopital/raccordement_hopital.h"
#include "secteurs/hopital/traitement_patient.h"
#include "support/ecran_essai.h"
#include "support/serveur_essai_fixture.h"
#include "support/spool_impression.h"
#include "ui/lecteur_son.h"
#include "ui/navigateur.h"

// A bed's file reached as a user does, from room C1's detail (Salle A, 50 a day), with the print
// queue and the sounds recorded.
class DossierLitTest : public TestServeurEssai {
 protected:
  void SetUp() override {
    TestServeurEssai::SetUp();
    ouvrirBasePrete();
    reglerPreferences({"idm=M1", "idsuc=S1", "nom=Agent", "email=agent@x.cd", "devise=USD", "secteur=HOPITAL",
                       "entreprise=Clinique Espoir", "auto_sync_active=non"});
    essaiHopital::chambre("C1", "Salle A", 50);
  }
  // Once the preferences are set: the sector's pages, the print queue and the sounds.
  void raccorder() {
    raccorderHopital();
    _spool = SpoolImpression::installer();
    _sons = std::make_unique<EnregistreurSons>();
  }
  void TearDown() override {
    attendreFinEnvoisHopital();
    for (QWidget* w : QApplication::topLevelWidgets())
      if (qobject_cast<QDialog*>(w) || qobject_cast<QMenu*>(w)) w->close();
    delete _nav;
    _sons.reset();
    _spool.reset();
    ImprimantesChoisies::choisirDocument({});
    horloge::reinitialiser();
    TestServeurEssai::TearDown();
  }
  // Bed L1 touched on the room's detail.
  Traitementpatient* ouvrirDossier() {
    _nav->push("DetailLit",
               {{"descriptionChambre", "Salle A"}, {"tarifJournalier", 50.0}, {"codeChambre", "C1"}});
    auto* detail = qobject_cast<DetailLit*>(_nav->courant());
    EXPECT_TRUE(detail);
    if (!detail) return nullptr;
    for (const Row& l : detail->lits())
      if (l.value("code") == "L1") detail->toucher(l);
    return qobject_cast<Traitementpatient*>(_nav->courant());
  }

  Navigateur* _nav = nullptr;
  std::shared_ptr<SpoolImpression> _spool;
  std::unique_ptr<EnregistreurSons> _sons;
};
