#include <gtest/gtest.h>
#include <QSignalSpy>

#include "core/preferences_store.h"
#include "impression/imprimantes_choisies.h"
#include "impression/largeur_ticket.h"
#include "impression/police_recu.h"
#include "impression/signaux_impression.h"
#include "support/fixtures.h"

namespace {
// The settings are process-wide: every test starts from an empty store and reloads them.
class ReglagesImpression : public TestDonnees {
 protected:
  void SetUp() override {
    TestDonnees::SetUp();
    recharger();
  }
  void recharger() {
    attendre(ImprimantesChoisies::charger());
    attendre(LargeurTicket::charger());
    attendre(PoliceRecu::charger());
  }
  PreferencesStore& prefs() { return PreferencesStore::instance(); }
};
TEST_F(ReglagesImpression, LargeursDesRouleaux) {
  struct Cas {
    int rouleau;
    double pointsAttendus;
  };
  const Cas cas[] = {{58, 136.06}, {80, 229.61}, {76, 181.42},  {57, 136.06},
                     {44, 102.05}, {60, 141.73}, {112, 294.80}, {38, 85.04}};
  ASSERT_EQ(LargeurTicket::largeurs().size(), 8u);
  for (size_t i = 0; i < 8; ++i) {
    EXPECT_EQ(LargeurTicket::largeurs()[i].rouleauMm, cas[i].rouleau);
    LargeurTicket::choisir(LargeurTicket::de(cas[i].rouleau));
    EXPECT_NEAR(LargeurTicket::largeurPdfOu(1), cas[i].pointsAttendus, 0.005) << cas[i].rouleau;
  }
  EXPECT_EQ(LargeurTicket::de(90).rouleauMm, 80);
  EXPECT_EQ(LargeurTicket::de(90).imprimableMm, 81);
}

TEST_F(ReglagesImpression, LargeurChoisieGardeeEtRelue) {
  QSignalSpy signal(&SignauxImpression::instance(), &SignauxImpression::largeurChange);
  LargeurTicket::choisir(LargeurTicket::de(58));
  EXPECT_EQ(signal.count(), 1);
  EXPECT_EQ(prefs().getInt("ticket_largeur_mm"), 58);

  prefs().setInt("ticket_largeur_mm", 90);  // not in the table
  const auto chargee = attendre(LargeurTicket::charger());
  ASSERT_TRUE(chargee);
  EXPECT_EQ(chargee->rouleauMm, 80);
  EXPECT_NEAR(LargeurTicket::largeurPdfOu(1), 81 * 2.834645669291339, 1e-9);

  prefs().setString("ticket_largeur_mm", "large");  // unreadable: the width held stays
  EXPECT_EQ(attendre(LargeurTicket::charger())->rouleauMm, 80);

  // The usual format: the key goes, then the receipt printer's roll, else the builder's width.
  LargeurTicket::choisir(std::nullopt);
  EXPECT_FALSE(prefs().containsKey("ticket_largeur_mm"));
  EXPECT_FALSE(attendre(LargeurTicket::charger()));
  EXPECT_DOUBLE_EQ(LargeurTicket::largeurPdfOu(226.7716535433071), 226.7716535433071);
  ImprimantesChoisies::choisirRecu("BrivexPrinter R-58mm");
  EXPECT_NEAR(LargeurTicket::largeurPdfOu(226.77), 136.06, 0.005);
  ImprimantesChoisies::choisirRecu("BrivexPrinter R-80mm");
  EXPECT_NEAR(LargeurTicket::largeurPdfOu(226.77), 229.61, 0.005);
  ImprimantesChoisies::choisirRecu("BrivexPrinter R-90mm");
  EXPECT_NEAR(LargeurTicket::largeurPdfOu(226.77), 229.61, 0.005);
}

TEST_F(ReglagesImpression, MotifsDesNomsDImprimantes) {
  using Format = std::optional<std::pair<double, double>>;
  const std::pair<QString, Format> formats[] = {
      {"BrivexPrinter E-40x30mm", Format({40, 30})},
      {"BrivexPrinter E-40X30mm", std::nullopt},
      {"E-100x150mm étiquettes", Format({100, 150})},
      {"e-40x30mm", std::nullopt},
      {"BrivexPrinter E-40x30", std::nullopt},
      {"BrivexPrinter E-٤٠x30mm", std::nullopt},  // only ASCII digits count
  };
  for (const auto& [nom, attendu] : formats)
    EXPECT_EQ(ImprimantesChoisies::formatDe(nom), attendu) << nom.toStdString();
  const std::pair<QString, std::optional<int>> rouleaux[] = {{"BrivexPrinter R-58mm", 58},
                                                             {"X R-80mm R-58mm", 80},
                                                             {"BrivexPrinter r-58mm", std::nullopt},
                                                             {"BrivexPrinter R-mm", std::nullopt},
                                                             {"", std::nullopt}};
  for (const auto& [nom, attendu] : rouleaux)
    EXPECT_EQ(ImprimantesChoisies::rouleauDe(nom), attendu) << nom.toStdString();
}

TEST_F(ReglagesImpression, TaillesDePoliceDuRecu) {
  EXPECT_DOUBLE_EQ(PoliceRecu::auto_(11), 11);
  EXPECT_DOUBLE_EQ(PoliceRecu::auto_(16), 16);
  EXPECT_DOUBLE_EQ(PoliceRecu::auto_(2), 4);
  EXPECT_DOUBLE_EQ(PoliceRecu::auto_(60), 48);

  struct Cas {
    QString entete, normal;
    double taille, attendu;
  };
  const Cas cas[] = {
      {"13.0", "9.0", 11, 9},
      {"13.0", "9.0", 8, 8 * 9.0 / 11},
      {"20.0", "11.0", 13, 20},
      {"20.0", "11.0", 16, 16 * 20.0 / 13},
      {"20.0", "9.0", 12.9, 12.9 * 9.0 / 11},  // below 13: body
      {"20.0", "9.0", 13, 20},                 // 13: header
      {"abc", "abc", 13, 13},
      {"abc", "abc", 11, 11},
      {"", " 22 ", 11, 22},
      {"nan", "1,5", 11, 11},
  };
  for (const auto& c : cas) {
    prefs().setString("taille_entete", c.entete);
    prefs().setString("taille_normal", c.normal);
    attendre(PoliceRecu::charger());
    EXPECT_NEAR(PoliceRecu::auto_(c.taille), c.attendu, 1e-9)
        << c.entete.toStdString() << " / " << c.normal.toStdString() << " / " << c.taille;
  }
  prefs().remove("taille_entete");
  prefs().remove("taille_normal");
  attendre(PoliceRecu::charger());
  EXPECT_EQ(PoliceRecu::reglageEntete(), 13);
  EXPECT_EQ(PoliceRecu::reglageCorps(), 11);
}

TEST_F(ReglagesImpression, ImprimantesChoisiesGardeesEtRelues) {
  QSignalSpy recu(&SignauxImpression::instance(), &SignauxImpression::recuChange);
  ImprimantesChoisies::choisirRecu("BrivexPrinter R-80mm ");  // the trailing space is part of the name
  ImprimantesChoisies::choisirEtiquette("BrivexPrinter E-40x30mm");
  ImprimantesChoisies::choisirDocument("Bureau");
  ASSERT_EQ(recu.count(), 1);
  EXPECT_EQ(recu.at(0).at(0).toString(), "BrivexPrinter R-80mm ");
  ImprimantesChoisies::reglerEcart("BrivexPrinter E-40x30mm", 3);

  // Another run: the memory forgets, the store keeps.
  ImprimantesChoisies::choisirRecu("");
  prefs().setString("imprimante_recu", "BrivexPrinter R-80mm ");
  attendre(ImprimantesChoisies::charger());
  EXPECT_EQ(ImprimantesChoisies::recu(), "BrivexPrinter R-80mm ");
  EXPECT_EQ(ImprimantesChoisies::etiquette(), "BrivexPrinter E-40x30mm");
  EXPECT_EQ(ImprimantesChoisies::document(), "Bureau");
  EXPECT_EQ(ImprimantesChoisies::ecartDe("BrivexPrinter E-40x30mm"), 3);
  EXPECT_EQ(ImprimantesChoisies::ecartDe("Autre"), 0);
  EXPECT_TRUE(ImprimantesChoisies::oublier("BrivexPrinter R-80mm").isEmpty());  // no trim
  EXPECT_TRUE(ImprimantesChoisies::oublier("").isEmpty());
}

TEST_F(ReglagesImpression, OublierUneImprimante) {
  const QString nom = "BrivexPrinter X";
  ImprimantesChoisies::choisirRecu(nom);
  ImprimantesChoisies::choisirEtiquette(nom);
  ImprimantesChoisies::choisirDocument("Bureau");
  ImprimantesChoisies::reglerEcart(nom, 2);
  EXPECT_EQ(ImprimantesChoisies::oublier(nom), QStringList({"reçus", "étiquettes"}));
  EXPECT_EQ(ImprimantesChoisies::recu(), "");
  EXPECT_EQ(ImprimantesChoisies::etiquette(), "");
  EXPECT_EQ(ImprimantesChoisies::document(), "Bureau");
  EXPECT_EQ(prefs().getString("imprimante_recu"), "");
  EXPECT_EQ(prefs().getString("imprimante_document"), "Bureau");
  EXPECT_FALSE(prefs().containsKey("etiquette_ecart_" + nom));
}

}  // namespace
