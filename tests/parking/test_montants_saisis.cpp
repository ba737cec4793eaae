/*
 * Checks the amounts a cashier types in the three parking forms that cash money in. One table
 * describes each form: how to open it, what to fill in first, its field, button and wording. A
 * single loop then types three refused amounts and one good one into each, comparing the notice,
 * the label at the field and the rows written to the device's database.
 */
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <functional>

#include "core/proprietaires.h"
#include "core/taches.h"
#include "parking_fixture.h"
#include "secteurs/parking/parking_live_screen.h"
#include "ui/avis.h"
#include "ui/erreur_champ.h"

class MontantsSaisisParking : public ParkingFenetreTest {
 protected:
  static Rows encaissements() { return base().rawQuery("SELECT * FROM parking_encaissements ORDER BY id"); }
};

// The cashier's three typed amounts (a flat fee at the entry, the exit's charge, a lost ticket's
// penalty) refuse what is no amount with the field's name, said after the form's own words where it
// has some; they cash nothing in, and read "1 500,50".
TEST_F(MontantsSaisisParking, LesTroisEncaissementsDuGuichet) {
  tarif("Heure", {{"mode", "horaire"},
                  {"prix", 500},
                  {"devise", "FC"},
                  {"tranche_minutes", 60},
                  {"penalite_perte", 5000}});
  const proprietaires::PorteeEssai essai;
  // Entered at 09:00 while the fixture's clock stands at 11:00: two hours at 500 per 60 minutes
  // make 1000, less than the 1500,50 typed later.
  base().insert("parking_tickets", {{"plaque", "GUI"},
                                    {"code_ticket", "PKGUI"},
                                    {"heure_entree", "2025-03-07 09:00:00"},
                                    {"etat", "en_cours"},
                                    {"type_vehicule", "Voiture"},
                                    {"devise", "FC"},
                                    {"tarif_id", valeur("SELECT id FROM parking_tarifs").toString()},
                                    {"status", "0"},
                                    {"idm", "M1"},
                                    {"id_suc", "S1"},
                                    {"iu", "PKTKGUI"}});
  // Created after the tariff and the ticket, so its first load finds them.
  auto* e = new ParkingLiveScreen;
  nav->push(e);
  ASSERT_TRUE(attendreQue([e] { return !e->enChargement(); }));
  const struct {
    const char* dialogue;
    std::function<void()> ouvrir;
    std::function<void(QDialog*)> preparer;
    const char* champ;
    const char* bouton;
    const char* libelle;
    const char* texte;  // the form's own words before the reason, where it has some
  } saisies[] = {
      {"feuilleEntree", [e] { lancerTache(e->_nouvelleEntree(), "essai"); },
       [](QDialog* d) {
         // The rest of the form must be valid, so that only the amount can cause the refusal.
         d->findChild<QLineEdit*>("champPlaque")->setText("AB 1");
         d->findChild<QComboBox*>("choixTarif")->setCurrentIndex(1);
         d->findChild<QCheckBox*>("interrupteurForfait")->setChecked(true);
       },
       "champForfait", "validerEntree", "Montant du forfait", "Saisissez le montant du forfait."},
      {"dialogueSortie",
       [e] {
         // The task is launched without being awaited, since it lasts as long as its dialog and
         // the test has to act in that dialog.
         lancerTache(
             e->_sortie(base().rawQuery("SELECT * FROM parking_tickets WHERE plaque = 'GUI'").value(0)),
             "essai");
       },
       [](QDialog*) {}, "champMontantSortie", "validerSortie", "Montant à payer", ""},
      {"dialoguePenalite", [e] { lancerTache(e->_ticketPerdu(), "essai"); }, [](QDialog*) {}, "champPenalite",
       "encaisserPenalite", "Pénalité", "Montant invalide."},
  };
  const std::pair<const char*, const char*> refus[] = {{"-25000", "un montant ne peut pas être négatif."},
                                                       {"abc", "« abc » n'est pas un nombre."},
                                                       {"0,001", "deux décimales au plus."}};
  for (const auto& s : saisies) {
    SCOPED_TRACE(s.dialogue);
    s.ouvrir();
    ASSERT_TRUE(attendreQue([&] { return dialogueNomme(s.dialogue) != nullptr; }));
    QDialog* d = dialogueNomme(s.dialogue);
    s.preparer(d);
    auto* champ = d->findChild<QLineEdit*>(s.champ);
    // The dialog stays open through the three refusals, and the same field is typed over each
    // time.
    for (const auto& [saisi, raison] : refus) {
      SCOPED_TRACE(saisi);
      champ->setText(QString::fromUtf8(saisi));
      d->findChild<QPushButton*>(s.bouton)->click();
      const QString attendu = QString::fromUtf8(s.libelle) + " : " + QString::fromUtf8(raison);
      // The notice of the entry form reads "Saisissez le montant du forfait. — Montant du forfait
      // : deux décimales au plus.", while the label at the field carries only the part after the
      // dash. The exit has no words of its own, so both texts are equal there.
      const QString message = *s.texte ? QString::fromUtf8(s.texte) + " — " + attendu : attendu;
      EXPECT_TRUE(attendreQue([&] { return Avis::dernier() == message; })) << Avis::dernier().toStdString();
      // A missing label counts as an empty text, which fails the comparison instead of crashing
      // the test.
      EXPECT_EQ(erreurChamp::etiquette(champ) ? erreurChamp::etiquette(champ)->text() : QString(), attendu);
      // Pending events run first, so a payment recorded late would be seen by the next check.
      epuiserEvenements();
      EXPECT_TRUE(encaissements().isEmpty());
    }
    champ->setText("1 500,50");
    d->findChild<QPushButton*>(s.bouton)->click();
    // Above the exit's fee, the excess is confirmed first.
    epuiserEvenements();
    // The other two forms open no such dialog and go straight on.
    if (QDialog* q = dialogueNomme("dialogueExces")) q->findChild<QPushButton*>("oui")->click();
    ASSERT_TRUE(attendreQue([this] { return encaissements().size() == 1; }));
    EXPECT_DOUBLE_EQ(encaissements()[0].value("montant").toDouble(), 1500.5);
    // The next form expects an empty table after its refusals and exactly one row after its good
    // amount.
    base().execute("DELETE FROM parking_encaissements");
    rejeterDialogues();
    epuiserEvenements();
  }
}
