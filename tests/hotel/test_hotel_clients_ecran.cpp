/*
 * Drives the clients history screen as a user would, over stays seeded in the local database, then
 * against a server that fails. Each action that reloads is followed by a wait for the loading flag
 * to drop, because the list is filled asynchronously. The first test goes from the default period
 * to a search, a new start date and a client file; the second goes from an error to a retry.
 */
#include <QCalendarWidget>
#include <QTest>

#include "hotel_fixture.h"
#include "secteurs/hotel/hotel_clients_screen.h"
#include "secteurs/hotel/raccordement_hotel.h"

// The clients history over stays of firm M1 (the clock stands at 07/03/2025 11:00).
class HotelClientsEcran : public HotelEcrans {
 protected:
  void SetUp() override {
    HotelEcrans::SetUp();
    // A fatal failure in the base SetUp only returns from that function, so without this check the
    // code below would run on a half-built fixture.
    if (HasFatalFailure()) return;
    raccorderHotel();
    nav->push(new QWidget);
  }
  // Entries of plus replace the defaults of the same key and add the others: {"statut",
  // "en_cours"} overrides "cloture", while "societe" is a new column.
  static void sejour(const QString& iu, const QString& nom, const QString& entree, const Row& plus = {}) {
    Row r{{"iu", iu},
          {"client_nom", nom},
          {"chambre_numero", "7"},
          {"date_entree", entree},
          {"statut", "cloture"},
          {"idm", "M1"},
          {"id_suc", "S1"}};
    for (auto it = plus.begin(); it != plus.end(); ++it) r.insert(it.key(), it.value());
    semis().insert("hotel_sejours", r);
  }
  static QStringList titres(QWidget* w) {
    QStringList r;
    for (QLabel* l : w->findChildren<QLabel*>("titreCarte"))
      if (l->isVisibleTo(w)) r << l->text();
    return r;
  }
  // The flag alone is not enough: the remaining events are run too, so that the labels and cards
  // read next belong to the finished list.
  void attendreListe(HotelClientsScreen* e) {
    attendreQue([&] { return !e->enChargement(); });
    epuiserEvenements();
  }
};

TEST_F(HotelClientsEcran, PeriodeRechercheEtFiche) {
  sejour("HSE1", "Kabila", "2025-03-06T09:00:00.000000", {{"societe", "Bralima"}, {"client_tel", "0990"}});
  sejour("HSE2", "Kabila", "2025-02-20T09:00:00.000000", {{"statut", "en_cours"}});
  sejour("HSE3", "Mbuyi", "2025-01-02T09:00:00.000000");
  auto* e = montrer(new HotelClientsScreen);
  attendreListe(e);
  // The default period starts 30 days before the clock's date, which leaves out HSE3 of 2 January.
  EXPECT_EQ(enfant<QPushButton>(e, "boutonDu")->text(), QString::fromUtf8("📅  Du 05/02/25"));
  EXPECT_EQ(enfant<QPushButton>(e, "boutonAu")->text(), QString::fromUtf8("📆  Au 07/03/25"));
  // One card per stay, nothing merged.
  EXPECT_EQ(titres(e),
            QStringList({QString::fromUtf8("Kabila · Ch. 7"), QString::fromUtf8("Kabila · Ch. 7")}));
  QStringList sous;
  for (QLabel* l : e->findChildren<QLabel*>("sousTitreCarte")) sous << l->text();
  // The company and phone lines appear only when the stay has them.
  EXPECT_EQ(sous,
            QStringList({QString::fromUtf8("Entrée 2025-03-06 · Clôturé\nSociété : Bralima\nTél : 0990"),
                         QString::fromUtf8("Entrée 2025-02-20 · En cours")}));
  capturer("historique_clients");

  // Typing alone does not filter; Enter and the arrow do.
  saisir(e, "champRecherche", "bral");
  laisserPasserTempsReel(20);  // a filter, were typing to start one, would show meanwhile
  EXPECT_EQ(e->sejours().size(), 2);
  QTest::keyClick(enfant<QLineEdit>(e, "champRecherche"), Qt::Key_Return);
  attendreListe(e);
  EXPECT_EQ(e->sejours().size(), 1);
  saisir(e, "champRecherche", "personne");
  cliquer(e, "boutonChercher");
  attendreListe(e);
  EXPECT_TRUE(enfant<QLabel>(e, "texteVide")->isVisibleTo(e));
  // Clearing the field loads nothing by itself. The reload after the new date reads the empty
  // text; with "personne" still there, the 3 stays expected below would not show.
  saisir(e, "champRecherche", "");

  // The start picked back in January, within 2020 and a year from now.
  cliquer(e, "boutonDu");
  QDialog* d = attendreDialogue("selecteurDate");
  ASSERT_TRUE(d);
  auto* cal = enfant<QCalendarWidget>(d, "calendrier");
  EXPECT_EQ(cal->minimumDate(), QDate(2020, 1, 1));
  EXPECT_EQ(cal->maximumDate(), QDate(2026, 3, 7));
  EXPECT_EQ(cal->selectedDate(), QDate(2025, 2, 5));
  cal->setSelectedDate(QDate(2025, 1, 1));
  cliquer(d, "okDate");
  // The new date and the end of loading are awaited together, since the date alone does not mean
  // that the list has followed.
  ASSERT_TRUE(attendreQue([&] { return e->debut().date() == QDate(2025, 1, 1) && !e->enChargement(); }));
  EXPECT_EQ(e->sejours().size(), 3);

  // A card opens the stay's client file.
  epuiserEvenements();
  auto cartes = e->findChildren<QFrame*>("carteClient");
  ASSERT_FALSE(cartes.isEmpty());
  QTest::mouseClick(cartes.first(), Qt::LeftButton);
  ASSERT_TRUE(attendreQue(
      [&] { return nav->courant() && nav->courant()->objectName() == "HotelFicheClientScreen"; }));
}

TEST_F(HotelClientsEcran, EchecPuisReessayer) {
  enLigne(true);
  // Set before the screen exists, so that its very first load meets the error.
  comportement(500, "{}");
  auto* e = montrer(new HotelClientsScreen);
  ASSERT_TRUE(attendreQue([&] { return !enfant<QLabel>(e, "texteErreurChargement")->text().isEmpty(); }));
  EXPECT_EQ(enfant<QLabel>(e, "texteErreurChargement")->text(), "Erreur : HTTP 500");
  // The error answer stays in force until cleared, so this comes before the retry, which then
  // finds a server without stays.
  serveurEssai().effacerComportements();
  cliquer(e, "boutonReessayer");
  attendreListe(e);
  EXPECT_TRUE(enfant<QLabel>(e, "texteVide")->isVisibleTo(e));
}
