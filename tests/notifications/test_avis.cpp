#include <gtest/gtest.h>
#include <QLabel>

#include "support/fixtures.h"
#include "ui/avis.h"
#include "ui/navigateur.h"
#include "ui/theme.h"

namespace {
QList<QLabel*> bandeaux(QWidget& w) { return w.findChildren<QLabel*>(QStringLiteral("avis")); }

TEST(AvisBandeaux, AvantLePremierEcranUneLigneEnsuiteDureesEtCouleurs) {
  CaptureJournal journal;
  Avis::toast(QStringLiteral("  \n\t "));
  Avis::erreur(QStringLiteral("   "));
  EXPECT_TRUE(journal.lignes().isEmpty());

  Avis::info(QStringLiteral("  Démarrage en cours \n"));
  EXPECT_EQ(journal.compte(QStringLiteral("Avis (aucun écran affiché) : Démarrage en cours")), 1);

  Navigateur racine;
  racine.resize(900, 600);
  Navigateur::setRacine(&racine);
  racine.push(QStringLiteral("Accueil"));
  racine.show();
  pomper(50);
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
    EXPECT_EQ(b.last()->text(), c.texte);
    EXPECT_EQ(b.last()->property("dureeMs").toInt(), c.dureeMs) << c.texte.toStdString();
    EXPECT_EQ(b.last()->property("fond").toString(), c.fond.name()) << c.texte.toStdString();
  }
  EXPECT_EQ(journal.compte(QStringLiteral("Avis")), 1);
  Navigateur::setRacine(nullptr);
}
}  // namespace
