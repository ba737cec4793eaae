/*
 * Puts three hospital edit dialogs (rooms, doctors, patients) through the same check of an amount
 * typed as text. For each one a row whose amount is 25 is seeded, its screen opens the edit
 * dialog, and the refused texts are tried one after another in that same dialog before a valid one
 * is saved. The stored figure is read back from the database after each attempt, so a refusal that
 * wrote all the same would show.
 */
#include <gtest/gtest.h>

#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <functional>

#include "core/database_service.h"
#include "ecran_hopital_fixture.h"
#include "secteurs/hopital/chambres_lits_screen.h"
#include "secteurs/hopital/patients_screen.h"
#include "secteurs/hopital/registre_hopital_screen.h"
#include "support/ecran_essai.h"
#include "support/fixtures.h"
#include "support/semis_essai.h"
#include "ui/avis.h"

namespace montantsSaisisTest {

namespace {
struct Fiche {
  const char* table;
  Row semence;
  // Opens the register on the seeded row's edit dialog.
  std::function<void(Navigateur*)> ouvrir;
  const char* dialogue;
  const char* bouton;
  // Used both as the object name of the input and as the column that stocke() reads back, so the
  // two must be the same word.
  const char* champ;
  const char* libelle;  // how its refusals name the field
};

// T must offer lignes() and a showEditDialog() that takes a row, which is what lets one opener
// serve the three screens.
template <typename T>
std::function<void(Navigateur*)> edition() {
  return [](Navigateur* nav) {
    auto* e = new T;
    nav->push(e);
    // The rows may arrive after the push. A failure here leaves only this lambda, and the test
    // body then stops at its own wait for the dialog.
    ASSERT_TRUE(attendreQue([e] { return e->lignes().size() == 1; }));
    e->showEditDialog(e->lignes().first());
  };
}

// There is no WHERE: the first row is read, so the table must hold just the seeded one.
double stocke(const char* table, const char* colonne) {
  return DatabaseService::instance()
      .rawQuery(QStringLiteral("SELECT %1 FROM %2").arg(colonne, table))
      .value(0)
      .value(colonne)
      .toDouble();
}
}  // namespace

class MontantsSaisisHopital : public EcranHopitalTest {
 protected:
  void SetUp() override {
    ouvrirEcrans({"idm=M1", "idsuc=S1", "role=Admin", "secteur=HOPITAL", "auto_sync_active=non"});
  }
};

// A room's rate, a doctor's salary and a patient's bill are read by the one reader: what is no amount
// is named with its reason, the dialog stays and the row keeps its figure; "1 500,50" is 1500.5.
TEST_F(MontantsSaisisHopital, FichesDuRegistreRefusentCeQuiNEstPasUnMontant) {
  const Fiche fiches[] = {
      {"chambresHopital",
       {{"code", "C1"}, {"description", "Nord"}, {"type", "VIP"}, {"nombre_max", 2}, {"tarif", 25}},
       edition<ChambreHopitalScreen>(),
       "dialogueModif",
       "valider",
       "tarif",
       "Tarif (en chiffres)"},
      {"medecins",
       {{"nom", "Ilunga"}, {"prenom", "Marie"}, {"genre", "Mme"}, {"salaire", 25}, {"iu", "20260101080000"}},
       edition<MedecinsScreen>(),
       "dialogueModif",
       "modifier",
       "salaire",
       "Salaire"},
      {"patients",
       {{"nom", "Kabila"}, {"prenom", "Alice"}, {"total_facture", 25.0}},
       edition<PatientsScreen>(),
       "dialogueModifPatient",
       "enregistrer",
       "total_facture",
       "total_facture"},
  };
  const std::pair<const char*, const char*> refus[] = {{"-25000", "un montant ne peut pas être négatif."},
                                                       {"abc", "« abc » n'est pas un nombre."},
                                                       {"0,001", "deux décimales au plus."}};
  for (const Fiche& f : fiches) {
    SCOPED_TRACE(f.table);
    Row r = f.semence;
    r.insert("idm", "M1");
    r.insert("id_suc", "S1");
    r.insert("status", 0);
    semis(DatabaseService::instance()).insert(f.table, r);
    f.ouvrir(_nav);
    ASSERT_TRUE(attendreQue([&] { return dialogueNomme(f.dialogue) != nullptr; }));
    QDialog* d = dialogueNomme(f.dialogue);
    for (const auto& [saisi, raison] : refus) {
      SCOPED_TRACE(saisi);
      d->findChild<QLineEdit*>(f.champ)->setText(QString::fromUtf8(saisi));
      d->findChild<QPushButton*>(f.bouton)->click();
      const QString attendu = QString::fromUtf8(f.libelle) + " : " + QString::fromUtf8(raison);
      // No two expected texts of the run are alike, so a notice left by the previous attempt
      // cannot satisfy this wait.
      EXPECT_TRUE(attendreQue([&] { return Avis::dernier() == attendu; })) << Avis::dernier().toStdString();
      // Gives a late write or a late closing the time to happen before the checks that deny both.
      epuiserEvenements();
      EXPECT_TRUE(d->isVisible());
      EXPECT_DOUBLE_EQ(stocke(f.table, f.champ), 25);
    }
    d->findChild<QLineEdit*>(f.champ)->setText("1 500,50");
    d->findChild<QPushButton*>(f.bouton)->click();
    ASSERT_TRUE(attendreQue([&] { return dialogueNomme(f.dialogue) == nullptr; }));
    EXPECT_DOUBLE_EQ(stocke(f.table, f.champ), 1500.5);
  }
}

}  // namespace montantsSaisisTest
