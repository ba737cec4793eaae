/*
 * Drives the section, option and class selector and the small busy button through their child
 * widgets, as a user would. Tests seed a structure, show a selector, wait for its loading to end,
 * then read its combo boxes and the signals it emitted. The online cases make the test server fail
 * or answer late, to check the retry and a closing in mid-load. Button tests hold the action open
 * with a signal they emit themselves, so the busy state lasts as long as they need.
 */
#include <gtest/gtest.h>

#include <qcoro/qcorosignal.h>
#include <QComboBox>
#include <QDir>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>

#include "core/serveur_client_suivi.h"
#include "ecole_support.h"
#include "secteurs/ecole/bouton_mini_occupe.h"
#include "secteurs/ecole/section_option_classe_selector.h"
#include "support/ecran_essai.h"
#include "support/fixtures.h"
#include "ui/theme.h"

namespace {
// What the user does: pick the entry of that code in a list.
void choisir(QComboBox* c, const QString& code) {
  // Setting the index from code does not emit activated, which Qt keeps for user choices, so it is
  // emitted by hand. An unknown code gives -1 and stops here, before the list is changed.
  const int i = c->findData(code);
  ASSERT_GE(i, 0) << code.toStdString();
  c->setCurrentIndex(i);
  Q_EMIT c->activated(i);
}

QStringList entrees(QComboBox* c) {
  QStringList s;
  // Collects the codes held as item data, in display order, not the texts shown.
  for (int i = 0; i < c->count(); ++i) s << c->itemData(i).toString();
  return s;
}

void capturerEcole(QWidget* w, const QString& nom) { capturerWidget(w, QStringLiteral("ecole_") + nom, 0); }
}  // namespace

class Selecteur : public TestEcole {
 protected:
  void SetUp() override {
    TestEcole::SetUp();
    theme::appliquer(false);
  }
  void TearDown() override {
    // The theme is shared by the whole program and Captures ends in the dark one, so it is put
    // back to light for the next test.
    theme::appliquer(false);
    TestEcole::TearDown();
  }
  void semerStructure() {
    // The data holds the edge cases: LAT has no name, 5BIO has a name too long for a narrow list,
    // and GEN, the one option of PRI, has no class.
    semer("sections", {{"code", "SEC"}, {"nom", "Secondaire"}});
    semer("sections", {{"code", "PRI"}, {"nom", "Primaire"}});
    semer("optionsEcole", {{"code", "BIO"}, {"nom", "Biologie-Chimie"}, {"section", "SEC"}});
    semer("optionsEcole", {{"code", "LAT"}, {"nom", ""}, {"section", "SEC"}});
    semer("optionsEcole", {{"code", "GEN"}, {"nom", "Générale"}, {"section", "PRI"}});
    semer(
        "classes",
        {{"code", "5BIO"}, {"nom", "5e Biologie-Chimie, option scientifique renforcée"}, {"optiona", "BIO"}});
    semer("classes", {{"code", "6BIO"}, {"nom", "6e Biologie-Chimie"}, {"optiona", "BIO"}});
    semer("classes", {{"code", "5LAT"}, {"nom", "5e Latin"}, {"optiona", "LAT"}});
  }
  // Shown in a window, loaded.
  std::unique_ptr<SectionOptionClasseSelector> ouvrir(const QString& s = {}, const QString& o = {},
                                                      const QString& c = {}, bool dense = false) {
    auto sel = std::make_unique<SectionOptionClasseSelector>(dense, s, o, c);
    sel->resize(360, 260);
    sel->show();
    // Loading also ends when it fails, so a test that expects an error can use this helper too.
    EXPECT_TRUE(attendreQue([&] { return !sel->enChargement(); }));
    return sel;
  }
  static QComboBox* combo(QWidget* w, const char* nom) { return w->findChild<QComboBox*>(nom); }
};

TEST_F(Selecteur, CascadeEtSignaux) {
  semerStructure();
  auto sel = ouvrir();
  // The spy is attached once loading is over, so its count covers the user's choices and nothing
  // else.
  QSignalSpy spy(sel.get(), &SectionOptionClasseSelector::selectionChangee);
  auto* section = combo(sel.get(), "comboSection");
  auto* option = combo(sel.get(), "comboOption");
  auto* classe = combo(sel.get(), "comboClasse");
  // Sorted by name, Primaire before Secondaire, although SEC was seeded first.
  EXPECT_EQ(entrees(section), (QStringList{"PRI", "SEC"}));
  EXPECT_FALSE(option->isEnabled());
  // A level whose parent is not chosen shows a dash; one that can be opened invites a choice.
  EXPECT_EQ(option->placeholderText(), "—");
  EXPECT_EQ(section->placeholderText(), "Choisir…");
  EXPECT_EQ(section->currentIndex(), -1);

  choisir(section, "SEC");
  EXPECT_TRUE(option->isEnabled());
  EXPECT_EQ(entrees(option), (QStringList{"LAT", "BIO"}));  // an empty name sorts first
  EXPECT_EQ(option->itemText(0), "LAT");                    // and shows its code
  choisir(option, "BIO");
  EXPECT_EQ(entrees(classe), (QStringList{"5BIO", "6BIO"}));
  choisir(classe, "6BIO");
  EXPECT_EQ(classe->currentText(), "6e Biologie-Chimie");

  // Another section empties the levels below and reports them absent.
  choisir(section, "PRI");
  EXPECT_EQ(entrees(option), QStringList{"GEN"});
  // Even a single entry is not chosen on the user's behalf.
  EXPECT_EQ(option->currentIndex(), -1);
  EXPECT_FALSE(classe->isEnabled());
  EXPECT_EQ(classe->count(), 0);
  // Four choices give four signals: emptying the option and the class when the section changes
  // must not emit any of its own.
  ASSERT_EQ(spy.size(), 4);
  // A null pointer here means that the signal must carry a null QString, not merely an empty one:
  // "nothing chosen" is told apart from an empty code. After BIO is chosen, for example, the
  // signal holds SEC, BIO and a null class.
  const auto attendu = [&](int i, const char* s, const char* o, const char* c) {
    EXPECT_EQ(spy.at(i).at(0).toString(), s);
    EXPECT_EQ(spy.at(i).at(1).toString().isNull(), o == nullptr) << i;
    if (o) {
      EXPECT_EQ(spy.at(i).at(1).toString(), o);
    }
    EXPECT_EQ(spy.at(i).at(2).toString().isNull(), c == nullptr) << i;
    if (c) {
      EXPECT_EQ(spy.at(i).at(2).toString(), c);
    }
  };
  attendu(0, "SEC", nullptr, nullptr);
  attendu(1, "SEC", "BIO", nullptr);
  attendu(2, "SEC", "BIO", "6BIO");
  attendu(3, "PRI", nullptr, nullptr);
  capturerEcole(sel.get(), "selecteur_cascade");
}

TEST_F(Selecteur, PreselectionSilencieuse) {
  semerStructure();
  struct Cas {
    const char *s, *o, *c;     // given
    const char *vs, *vo, *vc;  // chosen ("" = none)
  };
  // Given codes are kept from the top down until one does not belong to its parent, and everything
  // from there on is dropped. With SEC, BIO and 5LAT, the section and option stay, but 5LAT
  // belongs to LAT, so no class is chosen.
  const QList<Cas> cas{
      {"SEC", "BIO", "6BIO", "SEC", "BIO", "6BIO"},
      {"PRI", "BIO", "5BIO", "PRI", "", ""},  // an option of another section: only the section
      {"SEC", "BIO", "5LAT", "SEC", "BIO", ""},
      {"XXX", "BIO", "6BIO", "", "", ""},  // gone from the school: silently dropped
      {"", "BIO", "6BIO", "", "", ""},
  };
  for (const Cas& c : cas) {
    auto sel = std::make_unique<SectionOptionClasseSelector>(true, c.s, c.o, c.c);
    // Attached before the wait, unlike in CascadeEtSignaux, so that a signal sent while the
    // preselection is applied would be counted.
    QSignalSpy spy(sel.get(), &SectionOptionClasseSelector::selectionChangee);
    sel->show();
    ASSERT_TRUE(attendreQue([&] { return !sel->enChargement(); }));
    EXPECT_EQ(sel->section(), c.vs) << c.s << c.o << c.c;
    EXPECT_EQ(sel->option(), c.vo) << c.s << c.o << c.c;
    EXPECT_EQ(sel->classe(), c.vc) << c.s << c.o << c.c;
    EXPECT_EQ(combo(sel.get(), "comboClasse")->currentData().toString(), c.vc);
    EXPECT_EQ(spy.size(), 0);
    // The section was kept, so its options are listed with none chosen, and the class list stays
    // closed.
    if (QString(c.s) == "PRI") {
      EXPECT_EQ(combo(sel.get(), "comboOption")->currentIndex(), -1);
      EXPECT_FALSE(combo(sel.get(), "comboClasse")->isEnabled());
      capturerEcole(sel.get(), "selecteur_dense_option_etrangere");
    }
  }
}

TEST_F(Selecteur, SansAucuneSection) {
  auto sel = ouvrir();
  for (const char* nom : {"comboSection", "comboOption", "comboClasse"})
    EXPECT_EQ(combo(sel.get(), nom)->count(), 0);
  // The first level has no parent to wait for, so it stays enabled even when it is empty.
  EXPECT_TRUE(combo(sel.get(), "comboSection")->isEnabled());
  EXPECT_FALSE(combo(sel.get(), "comboOption")->isEnabled());
  EXPECT_FALSE(combo(sel.get(), "comboClasse")->isEnabled());
}

TEST_F(Selecteur, ErreurPuisReessai) {
  enLigne(true);
  semerStructure();
  ComportementEssai panne;
  panne.statut = 500;
  // Every read of the school's endpoint now fails, so the selector opens on its error instead of
  // its lists.
  serveurEssai().setComportement("/meruva/mob/api_ecole_mobile.php", panne);
  auto sel = ouvrir("SEC");
  auto* erreur = sel->findChild<QLabel*>("erreurSelecteur");
  ASSERT_TRUE(erreur);
  EXPECT_TRUE(erreur->isVisible());
  EXPECT_EQ(erreur->text(), "Erreur chargement : HTTP 500");
  EXPECT_FALSE(combo(sel.get(), "comboSection")->isVisible());
  capturerEcole(sel.get(), "selecteur_erreur");

  // The failure must be lifted before the click, or the retry would meet it again.
  serveurEssai().effacerComportements();
  QTest::mouseClick(sel->findChild<QToolButton*>("reessayerSelecteur"), Qt::LeftButton);
  // Idle alone is not enough, since a second failure would also end the loading; the error must be
  // gone as well.
  ASSERT_TRUE(attendreQue([&] { return !sel->enChargement() && sel->erreur().isNull(); }));
  EXPECT_FALSE(erreur->isVisible());
  EXPECT_TRUE(combo(sel.get(), "comboSection")->isVisible());
  EXPECT_EQ(sel->section(), "SEC");  // the preselection applies once the lists come
}

TEST_F(Selecteur, ChargementQuiPendPuisFermeture) {
  enLigne(true);
  ComportementEssai lent;
  // The delay keeps the reads pending long enough to see the progress bar and to destroy the
  // selector meanwhile. ouvrir() is not used because it would wait for them to end.
  lent.delaiMs = 400;
  serveurEssai().setComportement("/meruva/mob/api_ecole_mobile.php", lent);
  auto sel = std::make_unique<SectionOptionClasseSelector>();
  sel->show();
  EXPECT_TRUE(sel->enChargement());
  EXPECT_TRUE(sel->findChild<QProgressBar*>("chargementSelecteur")->isVisible());
  sel.reset();  // closed while its reads wait: nothing is touched afterwards
  // Its late answers land after it is gone.
  ASSERT_TRUE(attendreQue([] { return serveurClientSuivi::requetesEnCours() == 0; }));
  epuiserEvenements();
}

// The register rows' busy buttons.
class Declencheur : public QObject {
  Q_OBJECT
 Q_SIGNALS:
  // Emitted by the test to let a button's pending action finish at a chosen moment.
  void fin();
};

TEST_F(Selecteur, BoutonOccupeIgnoreLeSecondAppui) {
  Declencheur d;
  int appels = 0;
  bool echec = false;
  // The call is counted before the coroutine suspends, so a second start would show at once. echec
  // is read after it resumes, and the exception then comes out of the action the button is
  // running.
  AsyncMiniButton bouton("Payer", QColor(0x2E, 0x7D, 0x32), [&]() -> QCoro::Task<> {
    ++appels;
    co_await qCoro(&d, &Declencheur::fin);
    if (echec) throw ErreurMeruva("Paiement refusé");
  });
  bouton.show();
  EXPECT_EQ(bouton.height(), 30);
  // One round succeeds and one throws; after either, the button must be usable again with its own
  // text.
  for (bool rate : {false, true}) {
    echec = rate;
    // Each round compares with its own starting count: three presses must add exactly one call.
    const int avant = appels;
    QTest::mouseClick(&bouton, Qt::LeftButton);
    EXPECT_TRUE(bouton.estOccupe());
    EXPECT_FALSE(bouton.isEnabled());
    QTest::mouseClick(&bouton, Qt::LeftButton);
    Q_EMIT bouton.clicked();  // even a press that gets through does nothing
    EXPECT_EQ(appels, avant + 1);
    Q_EMIT d.fin();
    ASSERT_TRUE(attendreQue([&] { return !bouton.estOccupe(); }));
    EXPECT_TRUE(bouton.isEnabled());
    EXPECT_EQ(bouton.text(), "Payer");
  }
}

TEST_F(Selecteur, Captures) {
  semerStructure();
  for (bool sombre : {false, true}) {
    theme::appliquer(sombre);
    QWidget fenetre;
    auto* colonne = new QVBoxLayout(&fenetre);
    auto* sel = new SectionOptionClasseSelector(false, "SEC", "BIO", "5BIO");
    auto* dense = new SectionOptionClasseSelector(true, "PRI");  // "Classe" still closed
    auto* cote = new QHBoxLayout;
    cote->addWidget(sel, 3);
    cote->addWidget(dense, 2);
    colonne->addLayout(cote);
    auto* ligne = new QHBoxLayout;
    Declencheur d;
    const auto attendreFin = [&d]() -> QCoro::Task<> { co_await qCoro(&d, &Declencheur::fin); };
    ligne->addWidget(new AsyncMiniButton("Payer", QColor(0x2E, 0x7D, 0x32), attendreFin));
    ligne->addWidget(new AsyncMiniButton("Détail", QColor(0x15, 0x65, 0xC0), attendreFin));
    auto* occupe = new AsyncMiniButton("Parcours", QColor(0x4A, 0x14, 0x8C), attendreFin);
    ligne->addWidget(occupe);
    ligne->addStretch();
    colonne->addLayout(ligne);
    colonne->addStretch();
    fenetre.resize(640, 300);
    fenetre.show();
    ASSERT_TRUE(attendreQue([&] { return !sel->enChargement() && !dense->enChargement(); }));
    // Clicked just before the capture, so the image shows one busy button beside two idle ones.
    QTest::mouseClick(occupe, Qt::LeftButton);
    capturerEcole(&fenetre, "selecteur_et_boutons");
    // The action must finish before this turn of the loop ends, because the button and the
    // signal's owner are both destroyed there.
    Q_EMIT d.fin();
    ASSERT_TRUE(attendreQue([&] { return !occupe->estOccupe(); }));
  }
}

#include "test_selecteur.moc"
