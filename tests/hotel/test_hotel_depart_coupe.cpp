// An online check-out killed while its call is on the wire: the server holds all of it or none of it,
// and the device's retry finds it done. The test binary runs itself as the device (HotelDepartEnfant),
// the stand-in stays in the parent.
#include <QJsonDocument>
#include <QProcess>
#include <cstdio>

#include "core/une_fois.h"
#include "hotel_fixture.h"

namespace {

constexpr char kVariableDepartEnfant[] = "MERUVA_HOTEL_DEPART_ENFANT";

Row sejourEnCours() {
  return {{"iu", "HSE9"},           {"date_entree", "2025-03-06T11:00:00"},
          {"prix_unitaire", 25.0},  {"devise", "FC"},
          {"client_nom", "Dupont"}, {"chambre_numero", "12"}};
}

QCoro::Task<Row> partir() {
  ArgentCheckoutHotel argent;
  argent.paiements = {{"FC", 25.0}};
  HotelService s;
  co_return co_await s.cloturerSejour(sejourEnCours(), "HCH12S1", 0, argent);
}

// The device: checks the stay out online. Skipped in an ordinary run.
TEST(HotelDepartEnfant, PartEnLigne) {
  if (qEnvironmentVariable(kVariableDepartEnfant) != QLatin1String("1"))
    GTEST_SKIP() << "lancé par HotelDepartCoupe seulement";
  ouvrirEnfant();
  attendre(partir());
}

class HotelDepartCoupe : public HotelTest {
 protected:
  // What the server holds of the stay: its status, the room's, and the money rows of the check-out.
  struct Etat {
    QString sejour, chambre;
    int paiements = 0;
  };
  Etat etat() {
    return serveurEssai().avecBase([](ConnexionSqlite& b) {
      const auto champ = [&](const char* table, const char* iu, const char* colonne) {
        return b
            .rawQuery(QStringLiteral("SELECT json_extract(donnees, '$.%1') AS v FROM %2 WHERE tbl = ? AND "
                                     "json_extract(donnees, '$.iu') = ?")
                          .arg(QLatin1String(colonne), lignesServeur()),
                      {QString::fromLatin1(table), QString::fromLatin1(iu)})
            .value(0)
            .value(QStringLiteral("v"))
            .toString();
      };
      Etat e;
      e.sejour = champ("hotel_sejours", "HSE9", "statut");
      e.chambre = champ("hotel_chambres", "HCH12S1", "statut");
      e.paiements = b.rawQuery(QStringLiteral("SELECT COUNT(*) AS n FROM import_branche_lignes WHERE tbl = "
                                              "'hotel_acomptes'"))
                        .value(0)
                        .value(QStringLiteral("n"))
                        .toInt();
      return e;
    });
  }
};

TEST_F(HotelDepartCoupe, TueEntreLesEcrituresRienDeMoitieEtLaRepriseLeTrouveFait) {
  enLigne(true);
  deposer("hotel_sejours", {QJsonObject::fromVariantMap(sejourEnCours())});
  deposer("hotel_chambres", {{{"iu", "HCH12S1"}, {"numero", "12"}, {"statut", "occupee"}}});
  // The device's own key exists before the cut, as it does after its first take.
  uneFois::poste();

  // The check-out's writes wait on the server until the device is gone.
  QProcess enfant;
  ASSERT_TRUE(
      tuerEnfantPendantEcriture(enfant, kVariableDepartEnfant, QStringLiteral("HotelDepartEnfant.*"),
                                [](const QString& a) { return a.startsWith(QLatin1String("get_")); }));

  // What reached the server is done whole: the stay closed, the room freed, its payment kept.
  ASSERT_TRUE(attendreQue([&] { return etat().sejour == QLatin1String("cloture"); }));
  Etat e = etat();
  EXPECT_EQ(e.chambre, QStringLiteral("libre"));
  EXPECT_EQ(e.paiements, 1);

  // The device tries again: the server has it, once.
  serveurEssai().effacerComportements();
  EXPECT_NO_THROW(attendre(partir()));
  e = etat();
  EXPECT_EQ(e.sejour, QStringLiteral("cloture"));
  EXPECT_EQ(e.paiements, 1);
}

// Another device's check-out of the closed stay is refused and keeps nothing of its own.
TEST_F(HotelDepartCoupe, UnSecondPosteNeFermePasDeuxFoisLeSejour) {
  enLigne(true);
  deposer("hotel_sejours", {QJsonObject::fromVariantMap(sejourEnCours())});
  deposer("hotel_chambres", {{{"iu", "HCH12S1"}, {"numero", "12"}, {"statut", "occupee"}}});
  attendre(partir());
  pref("poste_une_fois", QStringLiteral("AUTRE"));
  try {
    attendre(partir());
    ADD_FAILURE() << "second check-out accepted";
  } catch (const ErreurMeruva& err) {
    EXPECT_EQ(err.message(), QStringLiteral("Séjour déjà clôturé sur un autre poste."));
  }
  EXPECT_EQ(etat().paiements, 1);
}

}  // namespace
