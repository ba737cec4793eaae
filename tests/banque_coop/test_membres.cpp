/*
 * Tests the member registry: which rows it lists, how it searches, what a card shows, how a member
 * is deleted and how long lists are loaded in steps. The fixture adds six members, of which two
 * are live in firm M1 and branch S1; the other four each miss one condition. Tests open the screen
 * through ouvrir(), which waits for the load, then act on widgets found by object name. Since the
 * newest row comes first, membre_0 is the latest member added that qualifies.
 */
#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QToolButton>

#include "banque_coop_support.h"
#include "secteurs/banque_coop/dashboard_coopec_screen.h"
#include "secteurs/banque_coop/membres_coopec_screen.h"
#include "secteurs/banque_coop/raccordement_banque_coop.h"
#include "ui/avis.h"

namespace membresTest {

namespace {
// The status is a QVariant so that a null can be stored, which a plain int could not express. The
// tmp value comes from the last two digits of the phone: "0811111101" gives "901".
qint64 ajouterMembre(const QString& nom, const QString& prenom, const QString& tel, QVariant statut = 0,
                     const QString& idm = "M1", const QString& idsuc = "S1", const QString& postnom = {}) {
  return DatabaseService::instance().insert("membres", Row{{"nom", nom},
                                                           {"postnom", postnom},
                                                           {"prenom", prenom},
                                                           {"telephone", tel},
                                                           {"civilite", "Mr."},
                                                           {"tmp", "9" + tel.right(2)},
                                                           {"idm", idm},
                                                           {"idsuc", idsuc},
                                                           {"delete_status", statut}});
}

QStringList noms(const Rows& rows) {
  QStringList n;
  for (const Row& r : rows) n << r.value("nom").toString();
  return n;
}
}  // namespace

class MembresCoopec : public TestBanqueCoop {
 protected:
  void SetUp() override {
    TestBanqueCoop::SetUp();
    raccorderBanqueCoop();
    // Added before Ilunga, so this member is the last in the list, at membre_1 in the tests that
    // add no one else.
    ajouterMembre("Kabongo", "Jean", "0811111101");
    ajouterMembre("Ilunga", "Marie", "0822222202", 0, "M1", "S1", "Wa Ngoy");
    ajouterMembre("Kasongo", "Luc", "0833333303", 1);          // deleted
    ajouterMembre("Kalala", "Eve", "0844444404", QVariant());  // no status
    ajouterMembre("Kazadi", "Ali", "0855555505", 0, "M2");     // another firm
    ajouterMembre("Kapinga", "Rose", "0866666606", 0, "M1", "S2");
  }
  // Waits for the first load, so callers can read membres() and the cards straight away.
  MembresCoopecScreen* ouvrir() {
    auto* e = new MembresCoopecScreen;
    nav()->push(e);
    attendreQue([e] { return !e->enChargement(); });
    return e;
  }
};

// Live rows of the signed-in firm and branch only, newest first; the search matches four columns.
TEST_F(MembresCoopec, ListeEtRecherche) {
  struct Cas {
    QString recherche;
    QStringList attendus;
  };
  // Case is ignored and the text is not trimmed, so a single space is a real search. A null status
  // is not equal to 0 in SQL, which keeps Kalala out of the list.
  const QList<Cas> cas{
      {"", {"Ilunga", "Kabongo"}},
      {"KAB", {"Kabongo"}},
      {"ngo", {"Ilunga", "Kabongo"}},  // a post-name counts
      {"mar", {"Ilunga"}},
      {"2222", {"Ilunga"}},
      {" ", {"Ilunga"}},  // only the post-name holds a space
      {"Kas", {}},        // deleted
      {"Kal", {}},        // null status
      {"Kaz", {}},        // other firm
      {"Kap", {}},        // other branch
  };
  for (const Cas& c : cas)
    EXPECT_EQ(noms(MembresCoopecScreen::getMembres("M1", "S1", c.recherche)), c.attendus)
        << c.recherche.toStdString();

  MembresCoopecScreen* e = ouvrir();
  EXPECT_EQ(noms(e->membres()), (QStringList{"Ilunga", "Kabongo"}));
  capturerDeuxThemes(nav(), "registre");
  // Every keystroke reloads; the answer to the last one shows.
  QTest::keyClicks(e->champRecherche(), "ka");
  ASSERT_TRUE(attendreQue([e] { return !e->enChargement(); }));
  // Five other rows take part in the set-up, and four of them also start with "Ka"; the filter on
  // status, firm and branch still applies during a search.
  EXPECT_EQ(noms(e->membres()), QStringList{"Kabongo"});
  // The key is added to the text already there, so the search becomes "kax", which matches no one.
  QTest::keyClicks(e->champRecherche(), "x");
  ASSERT_TRUE(attendreQue([e] { return !e->enChargement(); }));
  EXPECT_TRUE(e->membres().isEmpty());
  EXPECT_TRUE(e->findChild<QLabel*>("aucunMembre")->isVisible());
  capturerDeuxThemes(nav(), "registre_vide");
}

TEST_F(MembresCoopec, CarteSansTelephoneNiCompteNiCivilite) {
  // Inserted directly, because ajouterMembre would fill in the phone and civility that must be
  // missing here.
  DatabaseService::instance().insert(
      "membres", Row{{"nom", "Tshala"}, {"idm", "M1"}, {"idsuc", "S1"}, {"delete_status", 0}});
  MembresCoopecScreen* e = ouvrir();
  QWidget* carte = e->findChild<QWidget*>("membre_0");
  ASSERT_NE(carte, nullptr);
  // The three name parts are joined with single spaces even when empty, which leaves two spaces
  // after the name.
  EXPECT_EQ(carte->findChild<QLabel*>("nomComplet")->text(), "Tshala  ");
  EXPECT_EQ(carte->findChild<QLabel*>("telephone")->text(), "Tél: ");
  EXPECT_EQ(carte->findChild<QLabel*>("compte")->text(), "Compte: ");
  EXPECT_EQ(carte->findChild<QLabel*>("civilite")->text(), "Civilité: ");
  EXPECT_EQ(e->findChild<QWidget*>("membre_1")->findChild<QLabel*>("nomComplet")->text(),
            "Ilunga Wa Ngoy Marie");
}

TEST_F(MembresCoopec, SansEntrepriseNiSuccursaleAucunMembre) {
  // Both values are blanked before the screen opens. No firm or branch must give an empty list,
  // not the members of all firms.
  PreferencesStore::instance().setString("idm", "");
  PreferencesStore::instance().setString("idsuc", "");
  MembresCoopecScreen* e = ouvrir();
  EXPECT_TRUE(e->membres().isEmpty());
  EXPECT_TRUE(e->findChild<QLabel*>("aucunMembre")->isVisible());
}

// Cancelling keeps the member; confirming only flags the row.
TEST_F(MembresCoopec, SuppressionDouce) {
  MembresCoopecScreen* e = ouvrir();
  // Kept now, because the row leaves the list once deleted and is then looked up by id in the
  // table.
  const qint64 id = e->membres().first().value("id").toLongLong();
  // Clicks delete on the first card and returns the confirmation, or null if none appeared. It
  // runs twice, once to refuse and once to accept.
  auto supprimer = [&] {
    QTest::mouseClick(e->findChild<QWidget*>("membre_0")->findChild<QToolButton*>("supprimer"),
                      Qt::LeftButton);
    QDialog* d = nullptr;
    attendreQue([&] { return (d = dialogue("confirmerSuppression")) != nullptr; });
    return d;
  };
  QDialog* d = supprimer();
  ASSERT_NE(d, nullptr);
  bool texteVu = false;
  for (auto* l : d->findChildren<QLabel*>())
    texteVu |= l->text() == "Voulez-vous vraiment supprimer Ilunga ?";
  EXPECT_TRUE(texteVu);
  QTest::mouseClick(d->findChild<QPushButton*>("non"), Qt::LeftButton);
  // Gives a deletion started by mistake the time to show before the count is checked.
  epuiserEvenements();
  EXPECT_EQ(e->membres().size(), 2);

  d = supprimer();
  ASSERT_NE(d, nullptr);
  QTest::mouseClick(d->findChild<QPushButton*>("oui"), Qt::LeftButton);
  // The list shrinks after the deletion and a reload, so the test waits for the count instead of
  // reading it at once.
  ASSERT_TRUE(attendreQue([&] { return e->membres().size() == 1; }));
  EXPECT_EQ(Avis::dernier(), "Membre supprimé");
  const Row r = lignes("SELECT * FROM membres WHERE id = ?", {id}).value(0);
  EXPECT_EQ(r.value("delete_status").toInt(), 1);
  EXPECT_EQ(r.value("nom").toString(), "Ilunga");
  EXPECT_EQ(r.value("telephone").toString(), "0822222202");
}

TEST_F(MembresCoopec, CarteOuvreLeDetailEtRetourSurUnAccueilNeuf) {
  // A page placed below the registry, so that a plain step back would land on it and not on a
  // dashboard.
  auto* dessous = new QWidget;
  dessous->setObjectName("autrePage");
  nav()->push(dessous);
  MembresCoopecScreen* e = ouvrir();
  QTest::mouseClick(e->findChild<QWidget*>("membre_1"), Qt::LeftButton);
  ASSERT_EQ(nav()->courant()->objectName(), "DetailCoopecScreen");
  nav()->back();
  // Coming back from the detail returns to the same registry object, not a new one.
  ASSERT_EQ(nav()->courant(), e);
  const int profondeur = nav()->profondeur();
  QTest::mouseClick(e->findChild<QToolButton*>("retour"), Qt::LeftButton);
  attendreQue([&] { return qobject_cast<DashboardCoopecScreen*>(nav()->courant()); });
  EXPECT_NE(qobject_cast<DashboardCoopecScreen*>(nav()->courant()), nullptr);
  // The depth is unchanged, so the dashboard took the registry's place instead of being stacked on
  // top of it.
  EXPECT_EQ(nav()->profondeur(), profondeur);
}

// A large branch shows its first cards at once and the next ones as the list nears its end.
TEST_F(MembresCoopec, LesCartesViennentParPages) {
  // With the fixture's two visible members this makes 152. The number is padded to eight digits,
  // so member 7 gets the phone "0900000007".
  for (int i = 0; i < 150; ++i)
    ajouterMembre(QString("Membre %1").arg(i), "P", QString("09%1").arg(i, 8, 10, QChar('0')));
  MembresCoopecScreen* e = ouvrir();
  // Counts from membre_0 up to the first missing number, so the cards must be numbered without a
  // gap.
  const auto cartes = [e] {
    int n = 0;
    while (e->findChild<QWidget*>(QString("membre_%1").arg(n))) ++n;
    return n;
  };
  // The rows of the first cards are read, not the branch's every member.
  ASSERT_EQ(e->membres().size(), MembresCoopecScreen::kLignesParLecture);
  // The first screen, then as laid out a margin beyond it: far from the whole branch.
  EXPECT_GE(cartes(), MembresCoopecScreen::kPremieresCartes);
  // Lets the layout settle, as it may add up to one more page of cards, which the upper bound
  // below allows for.
  epuiserEvenements();
  const int premieres = cartes();
  EXPECT_LE(premieres, MembresCoopecScreen::kPremieresCartes + MembresCoopecScreen::kCartesParPage);
  auto* barre = e->findChild<QScrollArea*>("defilement")->verticalScrollBar();
  // Setting a scroll bar to the value it already has emits no change, so the maximum must first
  // grow past the current position; otherwise no new page would be asked for.
  const auto auBout = [barre] {
    // The cards just added lengthen the list once laid out.
    attendreQue([barre] { return barre->maximum() > barre->value(); });
    barre->setValue(barre->maximum());
  };
  auBout();
  // One trip to the end adds exactly one page, or fewer if the 152 run out.
  EXPECT_EQ(cartes(), std::min(152, premieres + MembresCoopecScreen::kCartesParPage));
  // The limit of ten trips makes a list that stops growing fail the check below instead of looping
  // forever.
  for (int essai = 0; essai < 10 && cartes() < 152; ++essai) auBout();
  EXPECT_EQ(cartes(), 152);
  EXPECT_EQ(e->membres().size(), 152);
  // The first member inserted comes last, at index 151. The double space is the empty post-name.
  EXPECT_EQ(e->findChild<QWidget*>("membre_151")->findChild<QLabel*>("nomComplet")->text(), "Kabongo  Jean");
}

}  // namespace membresTest
