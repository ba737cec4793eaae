/*
 * Drives three input widgets in shown windows: a slip number field that follows the payment mode,
 * a text field with searched suggestions, and a list whose width is capped. The suggestion tests
 * run on two clocks: the pause after typing is simulated and ends when a test advances it, while
 * the answers come from a coroutine that really sleeps. A test types, ends the pause, then waits
 * until the finished calls catch up with the calls made. Both sides share one record, through
 * which answers are set, held back or made to fail.
 */
#include <gtest/gtest.h>
#include <qcoro/qcorotimer.h>
#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QSet>
#include <QTest>
#include <QVBoxLayout>
#include <chrono>

#include "core/horloge.h"
#include "support/fixtures.h"
#include "ui/champ_bordereau.h"
#include "ui/champ_suggestions.h"
#include "ui/liste_responsive.h"
#include "ui/theme.h"

namespace {

// Saves a picture of the widget only when MERUVA_CAPTURES names a folder, which is created if
// absent; otherwise a test run writes nothing.
void capturerWidget(QWidget& w, const QString& nom) {
  if (!qEnvironmentVariableIsSet("MERUVA_CAPTURES")) return;
  const QDir dossier(qEnvironmentVariable("MERUVA_CAPTURES"));
  dossier.mkpath(QStringLiteral("."));
  w.grab().save(dossier.filePath(nom + QStringLiteral(".png")));
}

TEST(ChampBordereauTest, SuitLeModeEtNeDonneRienHorsPropos) {
  theme::appliquer(false);
  QWidget formulaire;
  auto* colonne = new QVBoxLayout(&formulaire);
  auto* mode = new QLineEdit(QStringLiteral("Carte bancaire"), &formulaire);
  colonne->addWidget(mode);
  auto* champ = new ChampBordereau(false, true, &formulaire);
  colonne->addWidget(champ);
  colonne->addStretch();
  formulaire.resize(420, 200);
  formulaire.show();

  EXPECT_FALSE(champ->isVisible());  // no mode yet
  champ->setMode(QStringLiteral("Carte bancaire"));
  EXPECT_TRUE(champ->isVisible());
  auto* saisie = formulaire.findChild<QLineEdit*>(QStringLiteral("numeroBordereau"));
  ASSERT_NE(saisie, nullptr);
  EXPECT_EQ(saisie->maxLength(), 60);
  EXPECT_TRUE(saisie->inputMethodHints() & Qt::ImhPreferUppercase);
  EXPECT_EQ(formulaire.findChild<QLabel*>(QStringLiteral("aideBordereau"))->text(),
            QStringLiteral("Référence du versement, du chèque ou du reçu"));
  // The spaces at both ends are left out of numero() but stay in the field, as the last check on
  // its text shows.
  saisie->setText(QStringLiteral("  bq 778  "));
  EXPECT_EQ(champ->numero(), QStringLiteral("bq 778"));  // not converted to capitals
  capturerWidget(formulaire, QStringLiteral("champ_bordereau"));

  // Read before the mode changes, because the check below is about the height of the field while
  // it is shown.
  const int hauteurAvecChamp = champ->height();
  champ->setMode(QStringLiteral("Espèces"));
  EXPECT_FALSE(champ->isVisible());
  EXPECT_GT(hauteurAvecChamp, 40);
  EXPECT_EQ(champ->numero(), QString());  // a number typed under an earlier mode is not written
  EXPECT_EQ(saisie->text(), QStringLiteral("  bq 778  "));

  ChampBordereau sansAide(true, false);
  EXPECT_EQ(sansAide.findChild<QLabel*>(QStringLiteral("aideBordereau")), nullptr);
}

// A screen's search: records each call, answers what `reponses` held at the call, or fails. A
// call made while `retenir` is set waits until the test releases it, so that answers can be made
// to arrive late and in any order.
struct RechercheEssai {
  // The searched texts in call order. The position of a text here is the number of its call, which
  // retenues holds and liberer takes: the first call is 0.
  QStringList appels;
  // Counts failed calls as well as answered ones, so finies equal to the size of appels means that
  // no call is still under way.
  int finies = 0;
  QHash<QString, QStringList> reponses;
  QSet<QString> echecs;
  bool retenir = false;
  QSet<int> retenues;

  void liberer(int appel) { retenues.remove(appel); }
  void toutLiberer() { retenues.clear(); }
};

// Builds the search given to the field. Answer, failure and holding are all settled when the call
// is made, before the first wait: what a test changes in reponses, echecs or retenir afterwards
// touches later calls only. To let a held call go, its number has to leave retenues.
ChampSuggestions::Recherche operationEssai(std::shared_ptr<RechercheEssai> r) {
  return [r](QString texte) -> QCoro::Task<QStringList> {
    const int appel = int(r->appels.size());
    r->appels << texte;
    const QStringList reponse = r->reponses.value(texte);
    const bool echec = r->echecs.contains(texte);
    if (r->retenir) r->retenues.insert(appel);
    // The wait comes before the test of the condition, so even a call that is not held answers
    // later and not inside the call itself. A held one looks again every 5 ms.
    do {
      co_await QCoro::sleepFor(std::chrono::milliseconds(5));
    } while (r->retenues.contains(appel));
    // Counted before the throw, or a failing search would leave the tests waiting for a call that
    // is already over.
    ++r->finies;
    if (echec) throw std::runtime_error("recherche en échec");
    co_return reponse;
  };
}

class ChampSuggestionsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    horloge::reinitialiser();
    horloge::simulerDelais(true);  // the pause after typing ends when the test says so
    theme::appliquer(false);
    fenetre = std::make_unique<QWidget>();
    auto* colonne = new QVBoxLayout(fenetre.get());
    champ = new ChampSuggestions(operationEssai(partage),
                                 {QStringLiteral("Motif"), QStringLiteral("Ex. : carburant")}, fenetre.get());
    autre = new QLineEdit(fenetre.get());
    autre->setObjectName(QStringLiteral("autre"));
    colonne->addWidget(champ);
    colonne->addWidget(autre);
    colonne->addStretch();
    fenetre->resize(420, 360);
    fenetre->show();
    fenetre->activateWindow();
    // A widget has the focus only in the active window, so the window is awaited before the focus
    // is given and checked.
    ASSERT_TRUE(QTest::qWaitForWindowActive(fenetre.get()));
    champ->champ()->setFocus();
    ASSERT_TRUE(attendreQue([&] { return champ->champ()->hasFocus(); }));
  }

  void taper(const QString& texte) { QTest::keyClicks(champ->champ(), texte); }
  // The pause after the last keystroke runs out.
  void finPause() {
    // Ends the pause and lets the search start, without waiting for its answer; tests that hold an
    // answer back call this and not laisserRepondre.
    horloge::avancer(ChampSuggestions::kDelaiFrappeMs);
    QCoreApplication::processEvents();
  }
  // The pause runs out and the search it started, if any, answers.
  void laisserRepondre() {
    finPause();
    // True at once when no search was started, so this also serves where none is expected. A call
    // still held would keep the two counts apart and fail the check.
    EXPECT_TRUE(attendreQue([&] { return recherche.finies == recherche.appels.size(); }));
  }
  QStringList lignesAffichees() const {
    QStringList l;
    // A hidden list counts as empty, even if it still has items from an earlier answer.
    if (!champ->liste()->isVisible()) return l;
    for (int i = 0; i < champ->liste()->count(); ++i) l << champ->liste()->item(i)->text();
    return l;
  }

  void TearDown() override {
    // The window goes first, with both fields in it; then the held calls are released and waited
    // for, so that no search is left running into the next test. The clock is reset last.
    fenetre.reset();
    recherche.toutLiberer();
    attendreQue([&] { return recherche.finies == recherche.appels.size(); });
    horloge::reinitialiser();
  }

  std::shared_ptr<RechercheEssai> partage = std::make_shared<RechercheEssai>();
  // Bound to the object that partage holds, so it has to be declared after it: members are
  // initialised in the order of their declaration.
  RechercheEssai& recherche = *partage;
  std::unique_ptr<QWidget> fenetre;
  // Owned by the window, like the other field, and gone once the window is destroyed.
  ChampSuggestions* champ = nullptr;
  QLineEdit* autre = nullptr;
};

TEST_F(ChampSuggestionsTest, UneRechercheParPauseSansDoublonsAuPlusHuit) {
  // Twelve answers: two are blank and one repeats "carburant", which leaves nine. The cap of eight
  // then drops the last, "c6", and the order of the answers is kept.
  recherche.reponses[QStringLiteral("ca")] = {
      QStringLiteral("carburant"),
      QStringLiteral("  "),
      QStringLiteral("carton"),
      QStringLiteral("carburant"),
      QString(),
      QStringLiteral("cadeau client pour la fin d'année, remis au responsable des achats du site"),
      QStringLiteral("c1"),
      QStringLiteral("c2"),
      QStringLiteral("c3"),
      QStringLiteral("c4"),
      QStringLiteral("c5"),
      QStringLiteral("c6")};
  taper(QStringLiteral("ca"));  // two letters within the pause
  // One millisecond short of the pause, nothing may have been searched; the single millisecond
  // added below ends it. Simulated time stands still between the two letters, so they share one
  // pause and give one search, for "ca".
  horloge::avancer(ChampSuggestions::kDelaiFrappeMs - 1);
  epuiserEvenements();
  EXPECT_TRUE(recherche.appels.isEmpty());
  horloge::avancer(1);
  QCoreApplication::processEvents();
  EXPECT_TRUE(attendreQue([&] { return recherche.finies == 1; }));
  EXPECT_EQ(recherche.appels, QStringList{QStringLiteral("ca")});
  ASSERT_TRUE(champ->listeAffichee());
  EXPECT_EQ(lignesAffichees(),
            (QStringList{
                QStringLiteral("carburant"), QStringLiteral("carton"),
                QStringLiteral("cadeau client pour la fin d'année, remis au responsable des achats du site"),
                QStringLiteral("c1"), QStringLiteral("c2"), QStringLiteral("c3"), QStringLiteral("c4"),
                QStringLiteral("c5")}));
  EXPECT_LE(champ->findChild<QFrame*>(QStringLiteral("boiteSuggestions"))->height(), 168);
  capturerWidget(*fenetre, QStringLiteral("champ_suggestions"));

  // An answer of blanks only hides the list.
  recherche.reponses[QStringLiteral("cax")] = {QStringLiteral(" "), QString()};
  taper(QStringLiteral("x"));
  laisserRepondre();
  EXPECT_FALSE(champ->listeAffichee());
  EXPECT_TRUE(lignesAffichees().isEmpty());
}

TEST_F(ChampSuggestionsTest, ReponsePerimeeIgnoree) {
  recherche.reponses[QStringLiteral("b")] = {QStringLiteral("vieille")};
  recherche.reponses[QStringLiteral("bo")] = {QStringLiteral("bonne")};
  // Read at the moment of a call, so only call 0, for "b", is held. Setting it back to false does
  // not release that call; it lets call 1, for "bo", answer first.
  recherche.retenir = true;
  taper(QStringLiteral("b"));
  finPause();
  ASSERT_TRUE(attendreQue([&] { return recherche.appels.size() == 1; }));
  recherche.retenir = false;
  taper(QStringLiteral("o"));
  finPause();
  ASSERT_TRUE(attendreQue([&] { return recherche.finies == 1; }));
  EXPECT_EQ(lignesAffichees(), QStringList{QStringLiteral("bonne")});
  recherche.liberer(0);  // the answer for "b" arrives last
  ASSERT_TRUE(attendreQue([&] { return recherche.finies == 2; }));
  epuiserEvenements();
  EXPECT_EQ(lignesAffichees(), QStringList{QStringLiteral("bonne")});

  // Back to the text of an older search before its answer: that answer is still dropped, since a
  // newer search was made meanwhile.
  recherche.reponses[QStringLiteral("bon")] = {QStringLiteral("bonjour")};
  // Holds call 2, for "bon", while call 3, for "bonj", goes through. The three finished calls
  // awaited below are therefore 0, 1 and 3.
  recherche.retenir = true;
  taper(QStringLiteral("n"));
  finPause();
  ASSERT_TRUE(attendreQue([&] { return recherche.appels.size() == 3; }));
  recherche.retenir = false;
  recherche.reponses[QStringLiteral("bonj")] = {QStringLiteral("bonjour à tous")};
  taper(QStringLiteral("j"));
  finPause();
  ASSERT_TRUE(attendreQue([&] { return recherche.finies == 3; }));
  EXPECT_EQ(lignesAffichees(), QStringList{QStringLiteral("bonjour à tous")});
  QTest::keyClick(champ->champ(), Qt::Key_Backspace);  // "bon" again; its new search waits for the pause
  // The field reads "bon" again, the very text of call 2, so comparing texts alone would let this
  // old answer in. The list has to stay on "bonjour à tous" until the fifth call, made after the
  // pause, answers.
  recherche.liberer(2);
  ASSERT_TRUE(attendreQue([&] { return recherche.finies == 4; }));
  epuiserEvenements();
  EXPECT_EQ(recherche.appels.size(), 4);
  EXPECT_EQ(lignesAffichees(), QStringList{QStringLiteral("bonjour à tous")});
  finPause();
  ASSERT_TRUE(attendreQue([&] { return recherche.finies == 5; }));  // the new search for "bon"
  epuiserEvenements();
  EXPECT_EQ(lignesAffichees(), QStringList{QStringLiteral("bonjour")});

  // A text changed by the screen while the answer travelled: dropped, with no newer search.
  recherche.retenir = true;
  taper(QStringLiteral("s"));
  finPause();
  ASSERT_TRUE(attendreQue([&] { return recherche.appels.size() == 6; }));
  recherche.retenir = false;
  champ->champ()->setText(QStringLiteral("bonsoir"));  // not typed: no search
  recherche.toutLiberer();
  ASSERT_TRUE(attendreQue([&] { return recherche.finies == 6; }));
  // One more pause is run out to show that "bonsoir" starts no search either: the calls stay at
  // six and the list keeps the last accepted answer.
  finPause();
  EXPECT_EQ(recherche.appels.size(), 6);
  EXPECT_EQ(lignesAffichees(), QStringList{QStringLiteral("bonjour")});
}

TEST_F(ChampSuggestionsTest, FermetureBlancEntreeEtFocus) {
  recherche.reponses[QStringLiteral("lo")] = {QStringLiteral("loyer")};
  taper(QStringLiteral("lo"));
  laisserRepondre();
  ASSERT_TRUE(champ->listeAffichee());

  // Clearing the field closes the list without a search.
  QTest::keyClick(champ->champ(), Qt::Key_Backspace);
  // The text passes through "l", but no pause ends between the two keys, so that letter is not
  // searched on its own.
  QTest::keyClick(champ->champ(), Qt::Key_Backspace);
  laisserRepondre();
  EXPECT_FALSE(champ->listeAffichee());
  EXPECT_EQ(recherche.appels, QStringList{QStringLiteral("lo")});
  // Spaces alone count as an empty text: the pause ends and the calls stay at one.
  taper(QStringLiteral("   "));
  laisserRepondre();
  EXPECT_EQ(recherche.appels.size(), 1);

  // Enter closes the list.
  champ->champ()->clear();
  taper(QStringLiteral("lo"));
  laisserRepondre();
  ASSERT_TRUE(champ->listeAffichee());
  QTest::keyClick(champ->champ(), Qt::Key_Return);
  EXPECT_FALSE(champ->listeAffichee());
  // Enter drops the suggestions as well, whereas losing the focus, below, only hides them.
  EXPECT_TRUE(champ->suggestions().isEmpty());

  // Losing the focus hides the list, the suggestions stay; coming back and typing searches again.
  champ->champ()->clear();
  taper(QStringLiteral("lo"));
  laisserRepondre();
  ASSERT_TRUE(champ->listeAffichee());
  autre->setFocus();
  ASSERT_TRUE(attendreQue([&] { return autre->hasFocus(); }));
  EXPECT_FALSE(champ->listeAffichee());
  EXPECT_FALSE(champ->liste()->isVisible());
  EXPECT_EQ(champ->suggestions(), QStringList{QStringLiteral("loyer")});
  // Three calls by now, one for each "lo" typed; the later counts are taken from here.
  const int avant = int(recherche.appels.size());
  champ->champ()->setFocus();
  ASSERT_TRUE(attendreQue([&] { return champ->champ()->hasFocus(); }));
  recherche.reponses[QStringLiteral("loy")] = {QStringLiteral("loyer"), QStringLiteral("loyer dépôt")};
  // setFocus() without a reason does not select the text, so the letter is added to "lo" and gives
  // "loy" instead of replacing it.
  taper(QStringLiteral("y"));
  laisserRepondre();
  EXPECT_EQ(recherche.appels.size(), avant + 1);
  EXPECT_EQ(lignesAffichees(), (QStringList{QStringLiteral("loyer"), QStringLiteral("loyer dépôt")}));

  // An answer that comes back once the field has lost the focus is dropped.
  recherche.reponses[QStringLiteral("loye")] = {QStringLiteral("loyer")};
  recherche.retenir = true;
  taper(QStringLiteral("e"));
  finPause();
  ASSERT_TRUE(attendreQue([&] { return recherche.appels.size() == avant + 2; }));
  autre->setFocus();
  ASSERT_TRUE(attendreQue([&] { return autre->hasFocus(); }));
  recherche.toutLiberer();
  ASSERT_TRUE(attendreQue([&] { return recherche.finies == recherche.appels.size(); }));
  epuiserEvenements();
  EXPECT_FALSE(champ->listeAffichee());
  // Still the two suggestions of "loy": the late answer for "loye" changed neither the list on
  // screen nor what the field remembers.
  EXPECT_EQ(champ->suggestions(), (QStringList{QStringLiteral("loyer"), QStringLiteral("loyer dépôt")}));
}

TEST_F(ChampSuggestionsTest, ChoixEtEchec) {
  recherche.reponses[QStringLiteral("tr")] = {QStringLiteral("transport"), QStringLiteral("travaux")};
  taper(QStringLiteral("tr"));
  laisserRepondre();
  ASSERT_EQ(champ->liste()->count(), 2);
  // visualItemRect answers in the coordinates of the viewport, so the click below is sent to the
  // viewport and not to the list.
  const QRect ligne = champ->liste()->visualItemRect(champ->liste()->item(1));
  QTest::mouseClick(champ->liste()->viewport(), Qt::LeftButton, {}, ligne.center());
  EXPECT_EQ(champ->champ()->text(), QStringLiteral("travaux"));
  // The end of "travaux", seven letters, so that typing goes on after the chosen text.
  EXPECT_EQ(champ->champ()->cursorPosition(), 7);
  EXPECT_TRUE(champ->champ()->hasFocus());
  EXPECT_FALSE(champ->listeAffichee());
  laisserRepondre();
  EXPECT_EQ(recherche.appels.size(), 1);  // the chosen text is not searched

  // A further letter searches again; a failing search leaves the list as it was.
  recherche.reponses[QStringLiteral("travaux ")] = {QStringLiteral("travaux toiture")};
  // The space reaches the search untrimmed: the record is looked up by exact text, and only the
  // key "travaux " with its space gives this answer.
  taper(QStringLiteral(" "));
  laisserRepondre();
  EXPECT_EQ(recherche.appels.size(), 2);
  ASSERT_EQ(lignesAffichees(), QStringList{QStringLiteral("travaux toiture")});
  // The call for this text throws after its wait, yet counts as finished, so laisserRepondre
  // returns as usual.
  recherche.echecs << QStringLiteral("travaux t");
  taper(QStringLiteral("t"));
  laisserRepondre();
  EXPECT_EQ(recherche.appels.size(), 3);
  EXPECT_EQ(lignesAffichees(), QStringList{QStringLiteral("travaux toiture")});
}

TEST_F(ChampSuggestionsTest, FermeAvantLaReponse) {
  recherche.reponses[QStringLiteral("ab")] = {QStringLiteral("abonnement")};
  recherche.retenir = true;
  taper(QStringLiteral("ab"));
  finPause();
  ASSERT_TRUE(attendreQue([&] { return recherche.appels.size() == 1; }));
  // Deleting a child also takes it out of its parent, so the window destroyed in TearDown does not
  // delete it a second time.
  delete champ;  // the screen closes the field; the answer then comes to nothing
  champ = nullptr;
  recherche.toutLiberer();
  ASSERT_TRUE(attendreQue([&] { return recherche.finies == 1; }));
  epuiserEvenements();
  // The list went with its field, and the late answer did not make another.
  EXPECT_EQ(fenetre->findChild<QListWidget*>(QStringLiteral("listeSuggestions")), nullptr);
}

TEST(ListeResponsiveTest, LargeurPlafonnee) {
  theme::appliquer(false);
  auto* liste = new QListWidget;
  liste->setObjectName(QStringLiteral("listeEssai"));
  for (const char* t : {"Carburant", "Loyer", "Transport", "Travaux"}) liste->addItem(QString::fromUtf8(t));
  ListeResponsive enveloppe(liste);
  enveloppe.resize(800, 300);
  enveloppe.show();
  QApplication::processEvents();
  // 800 is wider than the cap of 760, and the 40 left over are shared between the sides: the list
  // starts at 20. At 700 and at exactly 760 it takes the full width from 0.
  EXPECT_EQ(liste->geometry(), QRect(20, 0, 760, 300));
  capturerWidget(enveloppe, QStringLiteral("liste_responsive"));
  enveloppe.resize(700, 240);
  QApplication::processEvents();
  EXPECT_EQ(liste->geometry(), QRect(0, 0, 700, 240));
  enveloppe.resize(760, 240);
  QApplication::processEvents();
  EXPECT_EQ(liste->geometry(), QRect(0, 0, 760, 240));
}

}  // namespace
