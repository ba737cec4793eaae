#include <gtest/gtest.h>

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include "captures_produits.h"
#include "produits/jaugeage_screen.h"
#include "ui/avis.h"
#include "ui/erreur_champ.h"

namespace {

struct CasJauge {
  const char* citerne;
  const char* hauteur;
  const char* volume;
};

class Jaugeage : public TestDonnees {};

TEST_F(Jaugeage, LaHauteurTapeeDonneLeVolumeDeLaCiterne) {
  const CasJauge cas[] = {
      {"Citerne A", "9.25", "250"},      {"Citerne B", "10", "250"},
      {"Citerne C", "8.5", "150"},       {"Citerne A", "22", "1\u202F000"},
      {"Citerne A", "40", "1\u202F000"}, {"Citerne B", "11.01", "300"},
      {"Citerne C", "10.5", "200"},      {"Citerne A", "0", "0"},
      {"Citerne B", "-3", "0"},          {"Citerne C", "", "0"},
      {"Citerne A", "12,5", "400"},      {"Citerne A", "5.5", "100"},
      {"Citerne A", "12", "375"},        {"Citerne C", "12", "200"},
  };
  JaugeageScreen ecran;
  ecran.resize(600, 500);
  ecran.show();
  auto* citerne = ecran.findChild<QComboBox*>(QStringLiteral("citerneJaugeage"));
  auto* hauteur = ecran.findChild<QLineEdit*>(QStringLiteral("hauteurJaugeage"));
  auto* volume = ecran.findChild<QLabel*>(QStringLiteral("volumeJaugeage"));
  for (const CasJauge& c : cas) {
    SCOPED_TRACE(std::string(c.citerne) + " " + c.hauteur);
    citerne->setCurrentText(QString::fromLatin1(c.citerne));
    hauteur->clear();
    QTest::keyClicks(hauteur, QString::fromLatin1(c.hauteur));
    EXPECT_EQ(volume->text(),
              QStringLiteral("Volume estimé : ") + QString::fromUtf8(c.volume) + QStringLiteral(" litres"));
  }
}

TEST_F(Jaugeage, ChangerDeCiterneGardeLaHauteur) {
  JaugeageScreen ecran;
  ecran.show();
  auto* citerne = ecran.findChild<QComboBox*>(QStringLiteral("citerneJaugeage"));
  QTest::keyClicks(ecran.findChild<QLineEdit*>(QStringLiteral("hauteurJaugeage")), QStringLiteral("12"));
  EXPECT_DOUBLE_EQ(ecran.volume(), 375.0);
  citerne->setCurrentText(QStringLiteral("Citerne C"));
  EXPECT_DOUBLE_EQ(ecran.volume(), 200.0);
}

TEST_F(Jaugeage, UnTexteQuiNestPasUnNombreEstSignaleEtCompteZero) {
  JaugeageScreen ecran;
  ecran.show();
  auto* hauteur = ecran.findChild<QLineEdit*>(QStringLiteral("hauteurJaugeage"));
  QTest::keyClicks(hauteur, QStringLiteral("12a"));
  epuiserEvenements();
  EXPECT_DOUBLE_EQ(ecran.volume(), 0.0);
  ASSERT_NE(erreurChamp::etiquette(hauteur), nullptr);
  EXPECT_TRUE(erreurChamp::etiquette(hauteur)->isVisible());
  QTest::keyClick(hauteur, Qt::Key_Backspace);
  epuiserEvenements();
  EXPECT_DOUBLE_EQ(ecran.volume(), 375.0);
  EXPECT_TRUE(!erreurChamp::etiquette(hauteur) || !erreurChamp::etiquette(hauteur)->isVisible());
}

TEST_F(Jaugeage, EnregistrerNeFaitQueConfirmer) {
  JaugeageScreen ecran;
  ecran.resize(600, 500);
  ecran.show();
  QTest::keyClicks(ecran.findChild<QLineEdit*>(QStringLiteral("hauteurJaugeage")), QStringLiteral("12"));
  for (bool sombre : {true, false}) {
    theme::appliquer(sombre);
    capturerProduits(&ecran, QStringLiteral("jaugeage"));
  }
  auto* bouton = ecran.findChild<QPushButton*>(QStringLiteral("enregistrerJaugeage"));
  bouton->click();
  EXPECT_EQ(Avis::dernier(), QStringLiteral("Jaugeage enregistré: 12 cm = 375 litres"));
  QTest::keyClicks(ecran.findChild<QLineEdit*>(QStringLiteral("hauteurJaugeage")), QStringLiteral(".5"));
  bouton->click();
  EXPECT_EQ(Avis::dernier(), QStringLiteral("Jaugeage enregistré: 12,5 cm = 400 litres"));
}

}  // namespace
