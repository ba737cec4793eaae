/*
 * Checks the short messages shown over a window: cleaning of the text, duration and colour, and
 * which banners may stand together. Banners are found as labels named "avis" and read through the
 * properties they carry, so no test waits for one to expire. The first test uses the global root
 * navigator, and the second passes its own window to each call.
 */
#include <gtest/gtest.h>
#include <QLabel>

#include "support/fixtures.h"
#include "ui/avis.h"
#include "ui/navigateur.h"
#include "ui/theme.h"

namespace {
// Searches the whole tree under the widget, so a banner is found wherever it is attached. One
// whose deletion is only scheduled is still listed.
QList<QLabel*> bandeaux(QWidget& w) { return w.findChildren<QLabel*>(QStringLiteral("avis")); }

TEST(AvisBandeaux, AvantLePremierEcranUneLigneEnsuiteDureesEtCouleurs) {
  CaptureJournal journal;
  // Text made only of blanks counts as no message: it is not even logged.
  Avis::toast(QStringLiteral("  \n\t "));
  Avis::erreur(QStringLiteral("   "));
  EXPECT_TRUE(journal.lignes().isEmpty());

  // With no screen the message goes to the log, trimmed, exactly once.
  Avis::info(QStringLiteral("  Démarrage en cours \n"));
  EXPECT_EQ(journal.compte(QStringLiteral("Avis (aucun écran affiché) : Démarrage en cours")), 1);

  Navigateur racine;
  racine.resize(900, 600);
  // The root is a global pointer to a local object, so it is set back to null before this test
  // ends.
  Navigateur::setRacine(&racine);
  racine.push(QStringLiteral("Accueil"));
  racine.show();
  epuiserEvenements();
  EXPECT_TRUE(bandeaux(racine).isEmpty());  // a message without a screen is not kept for later

  struct Cas {
    std::function<void()> appel;
    QString texte;
    int dureeMs;
    QColor fond;
  };
  const QList<Cas> cas = {
      {[] { Avis::toast(QStringLiteral(" Court \n")); }, QStringLiteral("Court"), 3000,
       theme::couleurs().fondInfo},
      {[] { Avis::toast(QStringLiteral("Vert"), Avis::Longueur::Longue, theme::kVertSucces); },
       QStringLiteral("Vert"), 5000, theme::kVertSucces},
      {[] { Avis::info(QStringLiteral("Info")); }, QStringLiteral("Info"), 5000, theme::couleurs().fondInfo},
      {[] { Avis::erreur(QStringLiteral("Erreur")); }, QStringLiteral("Erreur"), 5000,
       QColor(0xD3, 0x2F, 0x2F)},
  };
  for (const Cas& c : cas) {
    c.appel();
    const auto b = bandeaux(racine);
    ASSERT_FALSE(b.isEmpty());
    // The newest banner is the last child found, even if earlier ones are still present.
    EXPECT_EQ(b.last()->text(), c.texte);
    EXPECT_EQ(b.last()->property("dureeMs").toInt(), c.dureeMs) << c.texte.toStdString();
    EXPECT_EQ(b.last()->property("fond").toString(), c.fond.name()) << c.texte.toStdString();
  }
  // Still the single line from before the first screen: the four messages shown on screen added
  // none.
  EXPECT_EQ(journal.compte(QStringLiteral("Avis")), 1);
  Navigateur::setRacine(nullptr);
}

// The sends that follow one action each say "… synchronisés": one message at a time, never a pile
// that covers the screen; an error stays its time beside them, and the same text is not doubled.
TEST(AvisBandeaux, LesMessagesSeSuiventSansSEmpiler) {
  QWidget fenetre;
  fenetre.resize(900, 600);
  fenetre.show();
  // Raising a banner reorders the window's children: compared in text order.
  auto textesRestants = [&] {
    QStringList t;
    for (QLabel* b : bandeaux(fenetre)) t << b->text();
    t.sort();
    return t;
  };
  auto attendreTextes = [&](const QStringList& attendus) {
    return attendreQue([&] {
      // Processing events outside a running event loop does not carry out deleteLater(). Without
      // this, replaced banners would stay in the list and the wait would fail.
      QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
      return textesRestants() == attendus;
    });
  };
  // One minute is far longer than the test, so a banner that disappears was replaced and did not
  // expire.
  Avis::erreur(QStringLiteral("Veuillez choisir une table!"), 60000, &fenetre);
  Avis::erreur(QStringLiteral("Veuillez choisir une table!"), 60000, &fenetre);
  // Each success takes the place of the one before it, so of these five only the last should
  // remain, next to the single error.
  for (const char* t : {"Ventes synchronisées", "Tables synchronisées", "Serveurs synchronisés",
                        "Dépenses synchronisées", "Produits synchronisés"})
    Avis::succes(QString::fromUtf8(t), 60000, &fenetre);
  EXPECT_TRUE(attendreTextes(
      {QStringLiteral("Produits synchronisés"), QStringLiteral("Veuillez choisir une table!")}))
      << textesRestants().join(" | ").toStdString();
  // The same text sent as another kind, then again as a success, must still leave one banner.
  Avis::info(QStringLiteral("Produits synchronisés"), 60000, &fenetre);
  Avis::succes(QStringLiteral("Produits synchronisés"), 60000, &fenetre);
  EXPECT_TRUE(attendreTextes(
      {QStringLiteral("Produits synchronisés"), QStringLiteral("Veuillez choisir une table!")}))
      << textesRestants().join(" | ").toStdString();
  // The error stays above the newer message, neither covering the other's text.
  QLabel* erreur = nullptr;
  QLabel* dernier = nullptr;
  // Sorts the two remaining banners by their "genre" property: the conditional chooses which
  // pointer receives the label.
  for (QLabel* b : bandeaux(fenetre)) (b->property("genre") == "erreur" ? erreur : dernier) = b;
  ASSERT_TRUE(erreur && dernier);
  // The frames may overlap by a little: with the newer banner's top at 100, a bottom edge of 115
  // passes and 116 fails.
  EXPECT_LT(erreur->geometry().bottom(), dernier->geometry().top() + 2 * 8);
}
}  // namespace
