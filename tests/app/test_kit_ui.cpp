/*
 * Checks the interface building blocks without starting the application: window shape, page stack,
 * notices, message bar and busy button. Each test builds its own widgets and reads back their
 * text, geometry, properties or pixels. Notices and bars leave on timers and pages are destroyed
 * through deferred deletion, so several checks must run events or wait before they count what
 * remains.
 */
#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QTest>

#include "support/fixtures.h"
#include "ui/avis.h"
#include "ui/barre_message.h"
#include "ui/bouton_occupe.h"
#include "ui/forme_fenetre.h"
#include "ui/navigateur.h"
#include "ui/theme.h"

namespace {
// The extra argument decides the square case alone: 900 by 900 becomes portrait, while 1000 by 800
// stays landscape.
TEST(FormeFenetre, PortraitSeulementQuandPlusHautQueLarge) {
  EXPECT_TRUE(forme::estPortrait(QSize(800, 1000)));
  EXPECT_FALSE(forme::estPortrait(QSize(1000, 800)));
  EXPECT_FALSE(forme::estPortrait(QSize(900, 900)));
  EXPECT_TRUE(forme::estPortrait(QSize(900, 900), forme::Carre::Portrait));
  EXPECT_FALSE(forme::estPortrait(QSize(1000, 800), forme::Carre::Portrait));
}

TEST(NavigateurPile, PushReplaceReplaceAllEtBack) {
  Navigateur n;
  n.push(QStringLiteral("A"));
  n.push(QStringLiteral("B"));
  EXPECT_EQ(n.profondeur(), 2);
  EXPECT_EQ(n.courant()->objectName(), QStringLiteral("B"));
  // Replaces the top page only: the stack goes from A, B to A, C, which is why going back lands on
  // A.
  n.replace(QStringLiteral("C"));
  EXPECT_EQ(n.profondeur(), 2);
  EXPECT_TRUE(n.back());
  EXPECT_EQ(n.courant()->objectName(), QStringLiteral("A"));
  // A is the last page left, so back refuses and returns false rather than emptying the stack.
  EXPECT_FALSE(n.back());
  n.push(QStringLiteral("D"));
  // Becomes null by itself when the page is destroyed, which makes the destruction visible below.
  QPointer<QWidget> ancien = n.courant();
  n.replaceAll(QStringLiteral("E"));
  EXPECT_EQ(n.profondeur(), 1);
  EXPECT_EQ(n.courant()->objectName(), QStringLiteral("E"));
  // Deferred deletions wait for an event loop to take them up, and none runs here, so they are
  // delivered by hand.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(ancien.isNull());  // pages left behind are destroyed
  // A page without a factory shows a French title, never the internal name.
  auto* titre = n.courant()->findChild<QLabel*>(QStringLiteral("page_provisoire_titre"));
  ASSERT_NE(titre, nullptr);
  EXPECT_EQ(titre->text(), QStringLiteral("Écran en préparation"));
}

TEST(NavigateurPile, TrouveLeNavigateurDUnePage) {
  Navigateur n;
  QWidget* p = n.push(QStringLiteral("X"));
  // The search starts from a widget inside the page, not from the page itself, as a button's
  // handler would do.
  auto* enfant = new QWidget(p);
  EXPECT_EQ(Navigateur::de(enfant), &n);
}

TEST(AvisMessages, TexteNettoyeVideIgnoreSansFenetreJournalise) {
  CaptureJournal journal;
  // Blank text is dropped altogether: nothing shown, nothing logged.
  Avis::info(QStringLiteral("  \n "));
  EXPECT_TRUE(journal.lignes().isEmpty());
  // With no window to show it, the trimmed notice goes to the log and can still be read through
  // dernier.
  Avis::erreur(QStringLiteral("  Vente refusée \n"));
  EXPECT_EQ(Avis::dernier(), QStringLiteral("Vente refusée"));
  EXPECT_EQ(journal.compte(QStringLiteral("Avis (aucun écran affiché) : Vente refusée")), 1);

  QWidget fenetre;
  fenetre.resize(900, 600);
  fenetre.show();
  // The durations differ, 200 against 2000, so that the first notice leaves while the second is
  // still there.
  Avis::erreur(QStringLiteral(" Stock insuffisant "), 200, &fenetre);
  Avis::succes(QStringLiteral("Vente enregistrée"), 2000, &fenetre);
  const auto avis = fenetre.findChildren<QLabel*>(QStringLiteral("avis"));
  ASSERT_EQ(avis.size(), 2);
  EXPECT_EQ(avis[0]->text(), QStringLiteral("Stock insuffisant"));
  EXPECT_EQ(avis[0]->property("genre").toString(), QStringLiteral("erreur"));
  // Stacked, the newest at the bottom, none overlapping.
  EXPECT_LT(avis[0]->geometry().center().y(), avis[1]->geometry().center().y());
  // Counts existing labels, hidden ones included, so an expired notice has to be destroyed and not
  // merely hidden.
  ASSERT_TRUE(attendreQue([&] { return fenetre.findChildren<QLabel*>(QStringLiteral("avis")).size() == 1; }));
  EXPECT_EQ(fenetre.findChild<QLabel*>(QStringLiteral("avis"))->text(), QStringLiteral("Vente enregistrée"));
}

// A server failure passed as information is shown as a failure, in the error red.
TEST(BarreMessageEcran, UnEchecEnInformationSeMontreEnErreur) {
  QWidget ecran;
  ecran.resize(800, 600);
  ecran.show();
  // Both notices go through info; the wording alone makes the first one an error.
  Avis::info(QStringLiteral("Erreur serveur : 500."), 4000, &ecran);
  Avis::info(QStringLiteral("Emplacements synchronisés"), 4000, &ecran);
  QStringList genres;
  for (QLabel* a : ecran.findChildren<QLabel*>(QStringLiteral("avis")))
    genres << a->property("genre").toString();
  EXPECT_EQ(genres, (QStringList{"erreur", "info"}));
  for (const auto& [texte, rouge] :
       {std::pair{"Erreur serveur : 500.", true}, std::pair{"Emplacements importés", false}}) {
    auto* b = BarreMessage::montrer(&ecran, QString::fromUtf8(texte), 4000);
    // A known size puts the sampled pixel halfway across and 4 pixels from the top, on the
    // background and away from the text.
    b->setFixedSize(300, 60);
    const QColor fond = b->grab().toImage().pixelColor(150, 4);
    // Works both ways: the failure must have the red, and the ordinary message must not.
    EXPECT_EQ(fond == theme::kRougeErreur, rouge) << texte << " " << fond.name().toStdString();
  }
}

TEST(BarreMessageEcran, RemplaceLaPrecedenteEtSeFermeApresSaDuree) {
  QWidget ecran;
  ecran.resize(800, 600);
  ecran.show();
  // Long enough not to expire during the test, so its disappearance can only come from being
  // replaced.
  BarreMessage::montrer(&ecran, QStringLiteral("Connexion impossible"), 6000);
  auto* b = BarreMessage::montrer(&ecran, QStringLiteral("Identifiants incorrects"), 250, QColor(),
                                  BarreMessage::Forme::Pleine);
  epuiserEvenements();
  ASSERT_EQ(BarreMessage::courante(&ecran), b);
  EXPECT_EQ(b->text(), QStringLiteral("Identifiants incorrects"));
  // One card for every form: centred, clear of the bottom edge.
  EXPECT_EQ(b->width(), 576);
  // In a window 800 wide, a card of 576 spans x 112 to 687, whose integer centre is 399. In
  // height, a gap of 16 below the card in 600 puts its last row at 583, since QRect counts the
  // bottom inclusively.
  EXPECT_EQ(b->geometry().center().x(), 399);
  // Its entrance slides in; on a loaded machine it may still be moving after 250 ms.
  EXPECT_TRUE(attendreQue([&] { return b->geometry().bottom() == 583; })) << b->geometry().bottom();
  // Counts visible bars only, as the replaced one may still exist while it waits for deletion.
  auto visibles = [&] {
    int n = 0;
    for (auto* x : ecran.findChildren<BarreMessage*>()) n += x->isVisible() ? 1 : 0;
    return n;
  };
  EXPECT_EQ(visibles(), 1);
  // Deferred deletions are delivered at each poll, so the wait ends once the bars are truly
  // destroyed.
  ASSERT_TRUE(attendreQue([&] {
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return ecran.findChildren<BarreMessage*>().isEmpty();
  }));
  // The last text outlives the bar that showed it.
  EXPECT_EQ(BarreMessage::dernier(), QStringLiteral("Identifiants incorrects"));
}

TEST(BoutonOccupeEtat, AttenteDesactivePuisRestaure) {
  BoutonOccupe b(QStringLiteral("Envoyer le code"));
  b.show();
  b.setOccupe(true);
  EXPECT_FALSE(b.isEnabled());
  // Trimmed because the waiting label may carry spaces around its text.
  EXPECT_TRUE(b.text().trimmed() == QStringLiteral("Veuillez patienter…"));
  EXPECT_TRUE(b.findChild<QWidget*>()->isVisible());
  b.setOccupe(false);
  EXPECT_TRUE(b.isEnabled());
  EXPECT_EQ(b.text(), QStringLiteral("Envoyer le code"));
  // A button disabled before the wait stays disabled after it.
  b.setEnabled(false);
  // The state before the wait is what must come back, so ending the wait may not simply enable the
  // button.
  b.setOccupe(true);
  b.setOccupe(false);
  EXPECT_FALSE(b.isEnabled());
}
}  // namespace
