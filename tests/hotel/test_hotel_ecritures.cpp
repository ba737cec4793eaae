#include "core/erreur.h"
#include "hotel_fixture.h"
#include "secteurs/hotel/hotel_service.h"

TEST_F(HotelTest, ChambresEnregistreesLocalement) {
  HotelService s;
  // An empty iu asks for a new row: the service makes the key and fills in type and statut, which
  // the form leaves out.
  attendre(s.saveChambre({{"iu", ""}, {"numero", "12"}, {"capacite", 3}}));
  Row r = ligne("hotel_chambres", "numero = '12'");
  const QString iu = r.value("iu").toString();
  EXPECT_TRUE(iu.startsWith("HCH")) << iu.toStdString();
  EXPECT_EQ(r.value("type"), "chambre");
  EXPECT_EQ(r.value("statut"), "libre");
  EXPECT_EQ(r.value("capacite").toInt(), 3);
  EXPECT_EQ(r.value("etat"), "no");
  EXPECT_EQ(r.value("id_suc"), "S1");
  EXPECT_EQ(r.value("date_creation"), "2025-03-07T11:00:00.000000");

  // An edit keeps the key and the default rate, renews the creation date, and revives a sent row.
  semis().execute("UPDATE hotel_chambres SET id_tarif_defaut = 4, etat = 'ok', id_enligne = 9");
  // One minute in milliseconds, so the renewed creation date reads 11:01.
  horloge::avancer(60000);
  attendre(s.saveChambre({{"iu", iu}, {"numero", "12B"}, {"id_tarif_defaut", 4}, {"statut", "maintenance"}}));
  EXPECT_EQ(valeur("SELECT COUNT(*) FROM hotel_chambres").toInt(), 1);
  r = ligne("hotel_chambres", "iu = ?", {iu});
  EXPECT_EQ(r.value("numero"), "12B");
  EXPECT_EQ(r.value("id_tarif_defaut").toInt(), 4);
  EXPECT_EQ(r.value("etat"), "no");
  EXPECT_EQ(r.value("id_enligne").toInt(), 0);
  EXPECT_EQ(r.value("date_creation"), "2025-03-07T11:01:00.000000");

  // Two rooms never share a number (case and blanks aside); the room itself keeps its own.
  for (const char* n : {"12B", " 12b "}) {
    SCOPED_TRACE(n);
    try {
      // Without an iu this is a new room, so the stored 12B makes it a duplicate. The message
      // quotes the number trimmed but in the case typed: 12b for the second try.
      attendre(s.saveChambre({{"numero", n}}));
      ADD_FAILURE() << "accepté";
    } catch (const std::exception& e) {
      EXPECT_EQ(texteErreur(e), "La chambre « " + QString(n).simplified() + " » existe déjà.");
    }
  }
  EXPECT_EQ(valeur("SELECT COUNT(*) FROM hotel_chambres").toInt(), 1);
  attendre(s.saveChambre({{"iu", iu}, {"numero", "12B"}, {"id_tarif_defaut", 4}, {"statut", "maintenance"}}));
  EXPECT_EQ(valeur("SELECT COUNT(*) FROM hotel_chambres").toInt(), 1);
  // Room 14 starts out free and is the one 'libre' row counted below: had the empty key reached
  // 12B as well, the count would be 2.
  attendre(s.saveChambre({{"numero", "14"}}));

  attendre(s.setChambreStatut(iu, "occupee"));
  EXPECT_EQ(ligne("hotel_chambres", "iu = ?", {iu}).value("statut"), "occupee");
  attendre(s.setChambreStatut("", "libre"));
  EXPECT_EQ(valeur("SELECT COUNT(*) FROM hotel_chambres WHERE statut = 'libre'").toInt(), 1);
  // An occupied room is deleted as any other: marked, not removed.
  attendre(s.deleteChambre(iu));
  EXPECT_EQ(ligne("hotel_chambres", "iu = ?", {iu}).value("status"), "1");
  // The marked room is still in the table but no longer listed, which leaves room 14.
  EXPECT_EQ(attendre(s.getChambres()).size(), 1);
}

TEST_F(HotelTest, ConfigurationEtTarifsLocaux) {
  HotelService s;
  attendre(s.saveConfig(
      {{"iu", ""}, {"nuitee_type", "cutoff"}, {"heure_cutoff", "12:00"}, {"devise_defaut", ""}}));
  Row c = attendre(s.getConfig());
  const QString iu = c.value("iu").toString();
  EXPECT_TRUE(iu.startsWith("HCFG"));
  // A default replaces a missing value, not an empty text.
  EXPECT_EQ(c.value("devise_defaut"), "");
  attendre(s.saveConfig(
      {{"iu", iu}, {"nuitee_type", "24h"}, {"heure_cutoff", "12:00"}, {"devise_defaut", "USD"}}));
  EXPECT_EQ(valeur("SELECT COUNT(*) FROM hotel_config").toInt(), 1);
  EXPECT_EQ(attendre(s.getConfig()).value("nuitee_type"), "24h");

  attendre(s.saveTarif({{"libelle", "Standard"}, {"prix", 25}, {"mode", "heure"}}));
  const Row t = ligne("hotel_tarifs", "libelle = 'Standard'");
  EXPECT_DOUBLE_EQ(t.value("prix").toDouble(), 25);
  // No devise was given at all, so the franc default applies, unlike the empty text kept above.
  EXPECT_EQ(t.value("devise"), "FC");
  attendre(s.deleteTarif(t.value("iu").toString()));
  EXPECT_TRUE(attendre(s.getTarifs()).isEmpty());
}

TEST_F(HotelTest, EcrituresEnLigneSurLeServeurDEssai) {
  enLigne(true);
  HotelService s;
  attendre(s.saveTarif({{"libelle", "Suite"}, {"prix", 25}, {"devise", "USD"}}));
  const RequeteHttp r = requetesHotel().last();
  EXPECT_EQ(r.valeur("action"), "save_tarif");
  // A price travels with a decimal even when it is whole, while the capacity further down goes as
  // a plain integer.
  EXPECT_EQ(r.valeur("prix"), "25.0");
  EXPECT_EQ(r.valeur("mode"), "nuitee");
  EXPECT_EQ(r.valeur("type_chambre"), "");
  // The key is made before the post, so the form already carries it.
  EXPECT_TRUE(r.valeur("iu").startsWith("HTF"));
  const Rows tarifs = attendre(s.getTarifs());
  ASSERT_EQ(tarifs.size(), 1);
  EXPECT_EQ(tarifs.first().value("libelle"), "Suite");

  attendre(s.saveChambre({{"numero", "5"}, {"capacite", 2}}));
  EXPECT_EQ(requetesHotel().last().valeur("capacite"), "2");
  EXPECT_EQ(requetesHotel().last().valeur("id_tarif_defaut"), "0");
  Rows ch = attendre(s.getChambres());
  ASSERT_EQ(ch.size(), 1);
  const QString iu = ch.first().value("iu").toString();
  attendre(s.setChambreStatut(iu, "reservee"));
  EXPECT_EQ(attendre(s.getChambres()).first().value("statut"), "reservee");
  // Saving with a known iu replaces the room online too, so the list still holds one.
  attendre(s.saveChambre({{"iu", iu}, {"numero", "5A"}}));
  ch = attendre(s.getChambres());
  ASSERT_EQ(ch.size(), 1);
  EXPECT_EQ(ch.first().value("numero"), "5A");
  attendre(s.deleteChambre(iu));
  EXPECT_TRUE(attendre(s.getChambres()).isEmpty());

  attendre(s.saveConfig({{"nuitee_type", "cutoff"}}));
  const Row c = attendre(s.getConfig());
  EXPECT_EQ(c.value("nuitee_type"), "cutoff");
  EXPECT_EQ(c.value("heure_cutoff"), "10:00");

  // Nothing is posted for an empty key.
  const int avant = requetesHotel().size();
  attendre(s.setChambreStatut("", "libre"));
  attendre(s.deleteTarif(""));
  EXPECT_EQ(requetesHotel().size(), avant);

  // A refused write fails with the server's message.
  serveurEssai().setIntercepteur([](const RequeteHttp& q) -> std::optional<ReponseHttp> {
    if (q.valeur("action") != "save_tarif") return std::nullopt;
    return ReponseHttp::json(QJsonObject{{"status", "error"}, {"message", "Tarif refusé"}});
  });
  try {
    attendre(s.saveTarif({{"libelle", "X"}}));
    ADD_FAILURE() << "refus accepté";
  } catch (const std::exception& e) {
    EXPECT_EQ(QString::fromUtf8(e.what()), QString::fromUtf8("Tarif refusé"));
  }
}
