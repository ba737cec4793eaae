/*
 * Plays the application's sounds through the shared LecteurSon and checks what a caller is told,
 * first with a recorder, then on the machine's real output.
 */
#include <gtest/gtest.h>

#include <QElapsedTimer>

#include "core/erreur.h"
#include "ui/lecteur_son.h"

namespace {
// Turns a refusal into its message; an empty text means jouer did not throw.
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
  // Has to outlive the calls below, since the names played are read back from it.
  EnregistreurSons enregistreur;
  for (const QString& nom : {sons::kClic, sons::kTape, sons::kBip})
    EXPECT_EQ(echecSon(nom), QString()) << nom.toStdString();
  EXPECT_EQ(enregistreur.sons(), (QStringList{sons::kClic, sons::kTape, sons::kBip}));
  EXPECT_EQ(echecSon("inconnu"), "Son introuvable : inconnu");
  // The unknown name was refused without being recorded.
  EXPECT_EQ(enregistreur.sons().size(), 3);
  enregistreur.refuser("Aucune sortie audio sur cet appareil.");
  EXPECT_EQ(echecSon(sons::kBip), "Aucune sortie audio sur cet appareil.");
  // An empty reason lifts the refusal set above.
  enregistreur.refuser({});
  EXPECT_EQ(echecSon(sons::kBip), QString());
}

// The machine's own output: it plays, or says at once that there is none; it never waits or
// crashes.
TEST(LecteurSon, SortieAudioDeLaMachine) {
  QElapsedTimer chrono;
  chrono.start();
  for (int i = 0; i < 3; ++i) {
    const QString echec = echecSon(sons::kBip);
    if (LecteurSon::sortieDisponible())
      EXPECT_TRUE(echec.isEmpty() || echec == "Son illisible : bip") << echec.toStdString();
    else
      EXPECT_EQ(echec, "Aucune sortie audio sur cet appareil.");
  }
  // Covers all three attempts together, so a call that blocks shows up here.
  EXPECT_LT(chrono.elapsed(), 2000);
}
