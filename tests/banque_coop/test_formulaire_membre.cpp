/*
 * Tests the member edit form against a real row of the membres table: required fields, dates,
 * share counts, the columns a save writes and the town suggestions. The fixture leaves one fully
 * filled member and a registry screen that has finished loading. A form test clicks the edit
 * button on the member's card, changes fields, calls save() and reads the row back by id. The
 * suggestions are tested through a static search, without opening the form.
 */
#include <gtest/gtest.h>

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>
#include <QToolButton>

#include "banque_coop_support.h"
#include "secteurs/banque_coop/member_form_sheet.h"
#include "secteurs/banque_coop/membres_coopec_screen.h"
#include "secteurs/banque_coop/raccordement_banque_coop.h"
#include "ui/avis.h"
#include "ui/erreur_champ.h"

namespace formulaireMembreTest {

namespace {
// Fixed so that the account number built from the clock can be predicted to the millisecond.
const QDateTime kMoment(QDate(2026, 3, 10), QTime(9, 30));

// Fills in a complete member, then lets extra override it, since insert() replaces the value of a
// key already present: {{"ville", "Kikwit"}} changes the town and nothing else. Columns such as
// photo, exercice or sys are there to show that a save leaves them alone. Returns the new row's
// id.
qint64 ajouterMembre(Row extra) {
  Row r{{"nom", "Mukendi"},
        {"prenom", "Paul"},
        {"telephone", "0990000001"},
        {"civilite", "M"},
        {"tmp", "345"},
        {"mdp", "secret-serveur"},
        {"idm", "M1"},
        {"idsuc", "S1"},
        {"delete_status", 0},
        {"compte", "C-77"},
        {"categorie", "Fondateur"},
        {"nbre_parts", 4},
        {"paye", 25.0},
        {"photo", "p.jpg"},
        {"fichier_pc_ident", "f.pdf"},
        {"signature_membre", "s.png"},
        {"fiche_membre", "fm.pdf"},
        {"exercice", "2025"},
        {"compte_fc", "FC1"},
        {"compte_usd", "USD1"},
        {"sys", "x"},
        {"date_entree", "2020-01-01"},
        {"date_naissance", "1990-05-04 00:00:00"},
        {"ville", "Kinshasa"}};
  for (auto it = extra.cbegin(); it != extra.cend(); ++it) r.insert(it.key(), it.value());
  return DatabaseService::instance().insert("membres", r);
}
}  // namespace

class FormulaireMembre : public TestBanqueCoop {
 protected:
  void SetUp() override {
    TestBanqueCoop::SetUp();
    raccorderBanqueCoop();
    horloge::fixer(kMoment);
    // Leaves the member added next as the sole row, so its card is membre_0, the one ouvrir()
    // clicks.
    DatabaseService::instance().execute("DELETE FROM membres");
    _id = ajouterMembre({});
    _registre = new MembresCoopecScreen;
    nav()->push(_registre);
    // The cards come from an asynchronous load; clicking before it ends could find no card.
    attendreQue([this] { return !_registre->enChargement(); });
  }
  // Needs a loaded registry with at least one card, as the lookups are not checked for null.
  // Returns null when no form appeared, so callers assert on the result.
  MemberFormSheet* ouvrir() {
    QTest::mouseClick(_registre->findChild<QWidget*>("membre_0")->findChild<QToolButton*>("modifier"),
                      Qt::LeftButton);
    return qobject_cast<MemberFormSheet*>(dialogue("MemberFormSheet"));
  }
  // Queries the database on each call, so it shows what was really written and not what a screen
  // holds.
  Row ligne() const { return lignes("SELECT * FROM membres WHERE id = ?", {_id}).value(0); }
  qint64 _id = 0;
  MembresCoopecScreen* _registre = nullptr;
};

TEST_F(FormulaireMembre, ChampsRequisEtEspacesAcceptes) {
  MemberFormSheet* f = ouvrir();
  ASSERT_NE(f, nullptr);
  // A stored "M" is no entry of the list yet passes.
  EXPECT_EQ(f->choix("civilite")->currentIndex(), -1);
  EXPECT_EQ(f->champ("ville")->text(), "Kinshasa");
  capturerDeuxThemes(f, "formulaire_membre");
  f->champ("nom")->clear();
  f->champ("telephone")->clear();
  // Required means not empty, with no trimming: three spaces pass here, while the two cleared
  // fields are refused.
  f->champ("prenom")->setText("   ");
  EXPECT_FALSE(f->save());
  EXPECT_EQ(erreurChamp::etiquette(f->champ("nom"))->text(), "Requis");
  EXPECT_EQ(erreurChamp::etiquette(f->champ("telephone"))->text(), "Requis");
  // A field without an error has no label at all, hence the null.
  EXPECT_EQ(erreurChamp::etiquette(f->champ("prenom")), nullptr);
  // A refused save writes nothing, not even the fields that were valid.
  EXPECT_EQ(ligne().value("nom").toString(), "Mukendi");
  f->champ("nom")->setText(" ");
  f->champ("telephone")->setText("0811");
  ASSERT_TRUE(f->save());
  const Row r = ligne();
  EXPECT_EQ(r.value("nom").toString(), " ");
  EXPECT_EQ(r.value("prenom").toString(), "   ");
  EXPECT_EQ(r.value("civilite").toString(), "M");
}

// Even a telephone change empties the server's columns and resets the paid amount and category.
TEST_F(FormulaireMembre, EnregistrementEcritLesColonnesDuFormulaire) {
  MemberFormSheet* f = ouvrir();
  ASSERT_NE(f, nullptr);
  // The stored value is "1990-05-04 00:00:00"; the form keeps the day, and the save writes it back
  // without the time.
  EXPECT_EQ(f->dateNaissance(), QDate(1990, 5, 4));
  f->champ("telephone")->setText("0822");
  f->champ("compte")->clear();
  f->choix("civilite")->setCurrentIndex(1);
  // Changing the index in code does not emit activated, which Qt keeps for a choice made by the
  // user, so it is emitted by hand for the form to react.
  Q_EMIT f->choix("civilite")->activated(1);
  ASSERT_TRUE(f->save());
  const Row r = ligne();
  EXPECT_EQ(r.value("telephone").toString(), "0822");
  EXPECT_EQ(r.value("civilite").toString(), "Mme");
  // An emptied account is replaced by COMP and the clock in milliseconds. For a 2026 date that
  // number is about 1.77 million million, hence the 13 digits checked next.
  EXPECT_EQ(r.value("compte").toString(), "COMP" + QString::number(kMoment.toMSecsSinceEpoch()));
  EXPECT_TRUE(QRegularExpression("^COMP\\d{13}$").match(r.value("compte").toString()).hasMatch());
  EXPECT_EQ(r.value("nbre_parts").toInt(), 4);
  // The inserted member had no id_agent, so this value is added by the save.
  EXPECT_EQ(r.value("id_agent").toString(), "12");
  EXPECT_EQ(r.value("date_naissance").toString(), "1990-05-04");
  // What the form does not show is kept as the server gave it.
  EXPECT_EQ(r.value("categorie").toString(), "Fondateur");
  EXPECT_EQ(r.value("paye").toDouble(), 25.0);
  for (const auto& [c, v] : {std::pair{"photo", "p.jpg"}, std::pair{"fichier_pc_ident", "f.pdf"},
                             std::pair{"signature_membre", "s.png"}, std::pair{"fiche_membre", "fm.pdf"},
                             std::pair{"exercice", "2025"}, std::pair{"compte_fc", "FC1"},
                             std::pair{"compte_usd", "USD1"}, std::pair{"sys", "x"}})
    EXPECT_EQ(r.value(c).toString(), v) << c;
  EXPECT_EQ(r.value("tmp").toString(), "345");
  EXPECT_EQ(r.value("mdp").toString(), "secret-serveur");
  EXPECT_EQ(r.value("date_entree").toString(), "2020-01-01");
  EXPECT_EQ(Avis::dernier(), "Membre modifié");
  // The save makes the registry load again, and the card shows the new number once that load is
  // over.
  ASSERT_TRUE(attendreQue([this] { return !_registre->enChargement(); }));
  EXPECT_EQ(_registre->findChild<QLabel*>("telephone")->text(), "Tél: 0822");
}

TEST_F(FormulaireMembre, NombreDeParts) {
  struct Cas {
    QString saisie;
    std::optional<int> attendu;  // nothing: refused, the form stays open
  };
  // An empty entry counts as 0. A decimal comma is read, so "3,0" gives 3, but "2,5" is refused
  // because it is not a whole number.
  const QList<Cas> cas{{"", 0}, {"7", 7}, {"3,0", 3}, {"2,5", {}}, {"abc", {}}};
  for (const Cas& c : cas) {
    MemberFormSheet* f = ouvrir();
    ASSERT_NE(f, nullptr);
    f->champ("nbreParts")->setText(c.saisie);
    f->champ("compte")->setText("C-77");
    const bool ok = f->save();
    EXPECT_EQ(ok, c.attendu.has_value()) << c.saisie.toStdString();
    if (c.attendu) {
      EXPECT_EQ(ligne().value("nbre_parts").toInt(), *c.attendu) << c.saisie.toStdString();
    } else {
      EXPECT_EQ(erreurChamp::etiquette(f->champ("nbreParts"))->text(), "Valeur numérique invalide.");
      EXPECT_TRUE(f->isVisible());
      // A refused form stays open, so it is closed and the events drained before the next round,
      // where ouvrir() looks up a dialog of the same name.
      f->reject();
      epuiserEvenements();
    }
  }
}

TEST_F(FormulaireMembre, DateNonIsoEnregistreeNulle) {
  // Written straight to the table, since the form would not store such a date; the registry must
  // then reload to see it.
  DatabaseService::instance().update("membres", Row{{"date_naissance", "04/05/1990"}}, "id = ?", {_id});
  _registre->loadMembres();
  ASSERT_TRUE(attendreQue([this] { return !_registre->enChargement(); }));
  MemberFormSheet* f = ouvrir();
  ASSERT_NE(f, nullptr);
  EXPECT_FALSE(f->dateNaissance().has_value());
  EXPECT_EQ(f->findChild<QPushButton*>("dateNaissance")->text(), "📅  Sélectionner");
  ASSERT_TRUE(f->save());
  // Saving without touching the date replaces the unreadable text with null.
  EXPECT_TRUE(ligne().value("date_naissance").isNull());
}

// Distinct live values of the same firm and branch, in order, ten at most.
TEST_F(FormulaireMembre, SuggestionsDeVilles) {
  ajouterMembre({{"ville", "Kikwit"}});
  ajouterMembre({{"ville", "Kikwit"}});
  ajouterMembre({{"ville", "Kisangani"}, {"delete_status", 1}});
  ajouterMembre({{"ville", "Kindu"}, {"idsuc", "S2"}});
  ajouterMembre({{"ville", "Makiso"}});
  // The search matches anywhere in the value and ignores case, so "ki" finds Makiso as well.
  // Kikwit is listed once despite two rows, Kinshasa comes from the fixture's member, and the
  // deleted Kisangani and the S2 branch's Kindu are left out.
  EXPECT_EQ(MemberFormSheet::rechercherColonne("ville", "ki", "M1", "S1"),
            (QStringList{"Kikwit", "Kinshasa", "Makiso"}));
  // Padding to two digits gives Zone 00 to Zone 11, twelve distinct values against the limit of
  // ten.
  for (int i = 0; i < 12; ++i) ajouterMembre({{"zone", QString("Zone %1").arg(i, 2, 10, QChar('0'))}});
  EXPECT_EQ(MemberFormSheet::rechercherColonne("zone", "one", "M1", "S1").size(), 10);
  // Mukendi would match, but the nom column gives no suggestions.
  EXPECT_TRUE(MemberFormSheet::rechercherColonne("nom", "Mu", "M1", "S1").isEmpty());
}

}  // namespace formulaireMembreTest
