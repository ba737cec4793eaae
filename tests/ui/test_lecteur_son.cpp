#include <gtest/gtest.h>

#include <QElapsedTimer>

#include "core/erreur.h"
#include "support/fixtures.h"
#include "ui/lecteur_son.h"

namespace {
QString echecSon(const QString& nom) {
  try {
    LecteurSon::instance().jouer(nom);
  } catch (const ErreurMeruva& e) {
    return e.message();
  }
  return {};
}
}  // namespace

TEST(LecteurSon, LesSonsDeLApplicationSontCompilesEtEnregistres) {
  EnregistreurSons enregistreur;
  for (const QString& nom : {sons::kClic, sons::kTape, sons::kBip})
    EXPECT_EQ(echecSon(nom), QString()) << nom.toStdString();
  EXPECT_EQ(enregistreur.sons(), (QStringList{sons::kClic, sons::kTape, sons::kBip}));
  EXPECT_EQ(echecSon("inconnu"), "Son introuvable : inconnu");
  EXPECT_EQ(enregistreur.sons().size(), 3);
  enregistreur.refuser("Aucune sortie audio sur cet appareil.");
  EXPECT_EQ(echecSon(sons::kBip), "Aucune sortie audio sur cet appareil.");
  enregistreur.refuser({});
  EXPECT_EQ(echecSon(sons::kBip), QString());
}

// No audio output: every tap plays nothing and fails in nothing; the console says it once.
TEST(LecteurSon, SansSortieAudioRienNEstJoueEtLaConsoleLeDitUneFois) {
  EnregistreurSons enregistreur;
  enregistreur.sansSortie();
  CaptureJournal journal;
  for (int i = 0; i < 4; ++i) EXPECT_EQ(echecSon(sons::kTape), QString());
  EXPECT_TRUE(enregistreur.sons().isEmpty());
  EXPECT_EQ(journal.compte("Aucune sortie audio sur cet appareil : les sons ne sont pas joués."), 1);
  EXPECT_EQ(echecSon("inconnu"), "Son introuvable : inconnu");
  enregistreur.sansSortie(false);
  EXPECT_EQ(echecSon(sons::kBip), QString());
  EXPECT_EQ(enregistreur.sons(), QStringList{sons::kBip});
}

// The machine's own output: it plays, or plays nothing when there is none; it never waits or
// crashes.
TEST(LecteurSon, SortieAudioDeLaMachine) {
  QElapsedTimer chrono;
  chrono.start();
  for (int i = 0; i < 3; ++i) {
    const QString echec = echecSon(sons::kBip);
    if (LecteurSon::sortieDisponible())
      EXPECT_TRUE(echec.isEmpty() || echec == "Son illisible : bip") << echec.toStdString();
    else
      EXPECT_EQ(echec, QString());
  }
  EXPECT_LT(chrono.elapsed(), 2000);
}
