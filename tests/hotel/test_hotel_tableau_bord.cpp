/*
 * Checks the hotel dashboard at two levels: static computations on rows built in memory, then
 * HotelTableauBordScreen reading a seeded database or a test server. Where a result depends on the
 * date, the computations take kMaintenant as an argument. The two screen tests wait for the load
 * to end or fail before they read a label, and they find widgets by object name, so renaming one
 * in the screen breaks them.
 */
#include <QFrame>
#include <QLabel>
#include <QProgressBar>

#include "core/montants.h"
#include "hotel_fixture.h"
#include "secteurs/hotel/hotel_service.h"
#include "secteurs/hotel/hotel_tableau_bord_screen.h"

namespace testHotelTableauBord {

namespace {
// 7 March 2025, 11:00, as the fixture's clock.
const QDateTime kMaintenant(QDate(2025, 3, 7), QTime(11, 0));

// Rooms are numbered from 1 in list order, since r.size() is read before the append: "occupee",
// "libre" gives rooms 1 and 2.
Rows chambres(const QStringList& statuts) {
  Rows r;
  for (const QString& s : statuts) r << Row{{"numero", QString::number(r.size() + 1)}, {"statut", s}};
  return r;
}
Row ligneReservation(const QString& client, const QString& numero, const QString& debut) {
  return {{"client_nom", client}, {"chambre_numero", numero}, {"date_debut", debut}, {"statut", "reservee"}};
}
// Order is kept, so comparing the result checks both which rows were chosen and how they are
// ordered.
QStringList clients(const Rows& lignes) {
  QStringList r;
  for (const Row& l : lignes) r << l.value("client_nom").toString();
  return r;
}
}  // namespace

TEST(HotelTableauBord, TauxEtCouleurs) {
  // Reserved rooms and rooms under maintenance count in the total, but as neither occupied nor
  // free: 2 occupied and 1 reserved give 200/3, shown as 67. A hotel with no rooms gives 0, not a
  // division by zero. For the colours, 25 is green, 75 orange and 80 already red.
  const struct {
    QStringList statuts;
    double taux;
    QString affiche;
    QColor couleur;
    int libres;
  } cas[] = {
      {{}, 0, "0", QColor(0x38, 0x8E, 0x3C), 0},
      {{"occupee", "occupee", "occupee", "libre"}, 75, "75", QColor(0xF5, 0x7C, 0x00), 1},
      {{"occupee", "occupee", "occupee", "occupee", "libre"}, 80, "80", QColor(0xD3, 0x2F, 0x2F), 1},
      {{"occupee", "occupee", "reservee"}, 200.0 / 3, "67", QColor(0xF5, 0x7C, 0x00), 0},
      {{"occupee", "maintenance", "libre", "reservee"}, 25, "25", QColor(0x38, 0x8E, 0x3C), 1},
  };
  for (const auto& c : cas) {
    SCOPED_TRACE(c.statuts.join(',').toStdString());
    const StatistiquesHotel s = HotelService::statistiquesDepuis(chambres(c.statuts), {}, {}, {}, {});
    EXPECT_DOUBLE_EQ(s.taux, c.taux);
    EXPECT_EQ(s.chambresTotal, c.statuts.size());
    EXPECT_EQ(s.chambresLibres, c.libres);
    EXPECT_EQ(QString::number(qRound(s.taux)), c.affiche);
    EXPECT_EQ(HotelTableauBordScreen::couleurTaux(s.taux), c.couleur);
  }
  // The colour follows the unrounded rate: 79.6 is shown 80 but stays orange.
  EXPECT_EQ(qRound(79.6), 80);
  EXPECT_EQ(HotelTableauBordScreen::couleurTaux(79.6), QColor(0xF5, 0x7C, 0x00));
}

TEST(HotelTableauBord, FacturesImpayeesParDevise) {
  // Three invoices count: 40.5 and 9.5 USD, which add up to 50, and 1500 FC given as text. The
  // cancelled one is left out despite its 999, and the EUR balance of 0.00005 is too small to
  // count or to open a EUR entry.
  const Rows factures{{{"devise", "USD"}, {"statut", "emise"}, {"solde", 40.5}},
                      {{"statut", "emise"}, {"solde", "1500"}},  // no currency: FC
                      {{"devise", "USD"}, {"statut", "annulee"}, {"solde", 999.0}},
                      {{"devise", "EUR"}, {"statut", "emise"}, {"solde", 0.00005}},
                      {{"devise", "USD"}, {"statut", "partielle"}, {"solde", 9.5}},
                      {{"devise", "FC"}, {"statut", "payee"}, {"solde", 0.0}}};
  // What is left is du minus paye: 70 and 0.1 USD make 70.10, or 7010 in hundredths, and the 50 FC
  // form a second entry. Even the row with 0.1 left counts as late.
  const Rows loyers{{{"du", 100.0}, {"paye", 30.0}, {"devise", "USD"}},
                    {{"du", 50.0}, {"paye", 0.0}, {"devise", "FC"}},
                    {{"du", 100.0}, {"paye", 99.9}, {"devise", "USD"}}};
  // Empty rows are enough for stays and reservations, which are counted without needing a field.
  const StatistiquesHotel s = HotelService::statistiquesDepuis({}, {Row{}, Row{}}, {Row{}}, factures, loyers);
  EXPECT_EQ(s.sejoursEncours, 2);
  EXPECT_EQ(s.reservations, 1);
  EXPECT_EQ(s.impayesN, 3);
  ASSERT_EQ(s.impayes.size(), 2);
  EXPECT_EQ(s.impayes.at(0).first, "USD");
  EXPECT_EQ(montants::centimes(s.impayes.at(0).second), 5000);
  EXPECT_EQ(s.impayes.at(1).first, "FC");
  EXPECT_EQ(s.retardN, 3);
  ASSERT_EQ(s.arrieres.size(), 2);
  EXPECT_EQ(montants::centimes(s.arrieres.at(0).second), 7010);
  // A no-break space stands before the currency and a narrow one between thousands, so plain
  // spaces would not match.
  EXPECT_EQ(HotelTableauBordScreen::_fmtMap(s.impayes),
            QString::fromUtf8("50\u00a0USD · 1\u202F500\u00a0FC"));
  EXPECT_EQ(HotelTableauBordScreen::_fmtMap({}), "0");
}

TEST(HotelTableauBord, AlertesDuJour) {
  // Departures are matched on the day of kMaintenant; tomorrow's stay and the one with no date
  // stay out.
  const Rows sejours{{{"client_nom", "Aujourd'hui"}, {"date_sortie_prevue", "2025-03-07T11:00:00.000000"}},
                     {{"client_nom", "Demain"}, {"date_sortie_prevue", "2025-03-08T11:00:00"}},
                     {{"client_nom", "Sans date"}}};
  // Reservations are split by day, not by hour: Minuit is eleven hours before the clock yet still
  // arrives today, while Hier is a no-show. An unreadable date lands in neither list, and a date
  // with no time, as for Ancien, is accepted.
  const Rows reservations{ligneReservation("Demain", "4", "2025-03-08T12:00:00"),
                          ligneReservation("Tantot", "3", "2025-03-07T14:00:00"),
                          ligneReservation("Minuit", "5", "2025-03-07T00:00:00"),
                          ligneReservation("Hier", "2", "2025-03-06T14:00:00"),
                          ligneReservation("Illisible", "6", "hier soir"),
                          ligneReservation("Ancien", "1", "2025-02-01")};
  const AlertesHotel a =
      HotelService::alertesDepuis(sejours, reservations, {Row{{"locataire", "X"}}}, kMaintenant);
  EXPECT_EQ(clients(a.departs), QStringList({"Aujourd'hui"}));
  EXPECT_EQ(clients(a.arrivees), QStringList({"Tantot", "Minuit"}));
  EXPECT_EQ(clients(a.noshow), QStringList({"Hier", "Ancien"}));
  EXPECT_EQ(a.loyersRetard.size(), 1);
}

TEST(HotelTableauBord, LoyersEnRetard) {
  const Row bob{{"nom", "Bob"}}, ana{{"nom", "Ana"}}, vide{{"nom", "Sans loyer"}};
  // Of Ana's five rents two are late, and they keep this order: the current month, 2025-03, with
  // 60 left, and 2024-12, where "80,5" is read with a decimal comma, the missing payment as 0 and
  // the missing currency as FC. The paid month and the empty period are dropped. Bob's remaining
  // 0.00005 is treated as paid.
  const QList<QPair<Row, Rows>> source{
      {ana,
       {{{"periode", "2025-04"}, {"montant_du", 100.0}},  // next month: not late
        {{"periode", "2025-03"}, {"montant_du", 100.0}, {"montant_paye", 40.0}, {"devise", "USD"}},
        {{"periode", "2025-02"}, {"montant_du", 100.0}, {"montant_paye", 100.0}},
        {{"periode", ""}, {"montant_du", 100.0}},
        {{"periode", "2024-12"}, {"montant_du", "80,5"}}}},
      {vide, {}},
      {bob, {{{"periode", "2025-01"}, {"montant_du", 50.0}, {"montant_paye", 49.99995}}}}};
  const Rows r = HotelService::loyersEnRetardDepuis(source, kMaintenant);
  ASSERT_EQ(r.size(), 2);
  EXPECT_EQ(r.at(0).value("locataire").toString(), "Ana");
  EXPECT_EQ(r.at(0).value("periode").toString(), "2025-03");
  EXPECT_DOUBLE_EQ(r.at(0).value("du").toDouble(), 100);
  EXPECT_DOUBLE_EQ(r.at(0).value("paye").toDouble(), 40);
  EXPECT_EQ(r.at(0).value("devise").toString(), "USD");
  EXPECT_EQ(r.at(1).value("periode").toString(), "2024-12");
  EXPECT_DOUBLE_EQ(r.at(1).value("du").toDouble(), 80.5);
  EXPECT_EQ(r.at(1).value("devise").toString(), "FC");
}

// Adds readers that turn the screen's widgets into strings the tests can compare.
class HotelTableauBordEcran : public HotelEcrans {
 protected:
  // A missing label gives a marker text, so the check fails with a readable difference instead of
  // a null pointer.
  static QString texteDe(QWidget* e, const QString& nom) {
    auto* l = enfant<QLabel>(e, nom);
    return l ? l->text() : QStringLiteral("<absent>");
  }
  // isVisibleTo(e) does not depend on e itself being on screen, but it leaves out rows hidden
  // inside it.
  static QStringList lignes(QWidget* e) {
    QStringList r;
    for (auto* f : e->findChildren<QFrame*>("ligneAlerte"))
      if (f->isVisibleTo(e))
        r << enfant<QLabel>(f, "titreLigne")->text() + " | " + enfant<QLabel>(f, "sousTitreLigne")->text();
    return r;
  }
};

TEST_F(HotelTableauBordEcran, ChiffresEtAlertesDepuisLaBase) {
  auto* e = montrer(new HotelTableauBordScreen);
  ASSERT_TRUE(attendreQue([&] { return !e->enChargement(); }));
  EXPECT_EQ(texteDe(e, "valeurTaux"), "0 %");
  EXPECT_EQ(enfant<QProgressBar>(e, "barreTaux")->value(), 0);
  EXPECT_EQ(texteDe(e, "ligneChambres"), QString::fromUtf8("0 occupée(s) · 0 libre(s) · 0 au total"));
  EXPECT_EQ(texteDe(e, "titreSection_departs"), QString::fromUtf8("Départs prévus aujourd'hui (0)"));
  EXPECT_TRUE(lignes(e).isEmpty());
  // The empty screen is left here; e is not used again until it points to a new one, which loads
  // the rows seeded below.
  nav->back();
  epuiserEvenements();

  // Two of this branch's four rooms are occupied, hence 50 %. Counting room 201 as well would give
  // 3 of 5, or 60 %.
  chambre("101", "occupee");
  chambre("102", "occupee");
  chambre("103", "libre");
  chambre("104", "maintenance");
  chambre("201", "occupee", "S2");  // another branch
  const auto sejour = [](const QString& iu, const QString& client, const QString& n, const QString& sortie) {
    semis().insert("hotel_sejours", {{"iu", iu},
                                     {"chambre_numero", n},
                                     {"client_nom", client},
                                     {"statut", "en_cours"},
                                     {"date_entree", "2025-03-05T14:00:00.000000"},
                                     {"date_sortie_prevue", sortie},
                                     {"idm", "M1"},
                                     {"id_suc", "S1"}});
  };
  // Amani leaves today and becomes an alert; Baraka leaves on the 9th and shows only in the count
  // of stays.
  sejour("HSE1", "Amani", "101", "2025-03-07T11:00:00.000000");
  sejour("HSE2", "Baraka", "102", "2025-03-09T11:00:00.000000");
  const auto reservation = [](const QString& iu, const QString& client, const QString& n,
                              const QString& debut) {
    semis().insert("hotel_reservations", {{"iu", iu},
                                          {"chambre_numero", n},
                                          {"client_nom", client},
                                          {"statut", "reservee"},
                                          {"date_debut", debut},
                                          {"date_fin", "2025-03-12T10:00:00"},
                                          {"idm", "M1"},
                                          {"id_suc", "S1"}});
  };
  // One arrival is due today and one was missed yesterday: both count in the reservations figure,
  // but they go to different alert sections.
  reservation("HRE1", "Chance", "103", "2025-03-07T14:00:00");
  reservation("HRE2", "Dieudonne", "104", "2025-03-06T12:00:00");
  const auto facture = [](const QString& iu, const QString& devise, double solde, const QString& statut) {
    semis().insert("hotel_factures", {{"iu", iu},
                                      {"numero", iu},
                                      {"devise", devise},
                                      {"statut", statut},
                                      {"solde", solde},
                                      {"idm", "M1"},
                                      {"id_suc", "S1"}});
  };
  // The cancelled 500 USD must not show: the card reads 2 invoices, and 120.4 USD is displayed
  // without decimals as 120.
  facture("F1", "FC", 25000, "emise");
  facture("F2", "USD", 120.4, "emise");
  facture("F3", "USD", 500, "annulee");
  HotelService s;
  const QString iu =
      attendre(s.saveLocataire({{"nom", "Esther"}, {"loyer_mensuel", 300.0}, {"devise", "USD"}}, 0));
  // March leaves 300 - 100 = 200 USD late. April is still to come at the fixture's date and does
  // not count.
  attendre(s.enregistrerLoyer("USD", iu, "2025-03", 300, 100));
  attendre(s.enregistrerLoyer("USD", iu, "2025-04", 300, 0));
  // No rent is recorded for Furaha and the late count stays at 1: a monthly rent alone makes no
  // arrears.
  attendre(s.saveLocataire({{"nom", "Furaha"}, {"loyer_mensuel", 100.0}, {"devise", "USD"}}, 0));

  e = montrer(new HotelTableauBordScreen);
  ASSERT_TRUE(attendreQue([&] { return !e->enChargement(); }));
  EXPECT_EQ(texteDe(e, "valeurTaux"), "50 %");
  // The bar works in tenths of a percent, so 50 % is 500.
  EXPECT_EQ(enfant<QProgressBar>(e, "barreTaux")->value(), 500);
  EXPECT_EQ(texteDe(e, "ligneChambres"), QString::fromUtf8("2 occupée(s) · 1 libre(s) · 4 au total"));
  EXPECT_EQ(texteDe(e, "valeurKpi_sejours"), "2");
  EXPECT_EQ(texteDe(e, "valeurKpi_reservations"), "2");
  EXPECT_EQ(texteDe(e, "valeurKpi_impayes"), QString::fromUtf8("2\n120\u00a0USD · 25\u202F000\u00a0FC"));
  EXPECT_EQ(texteDe(e, "valeurKpi_retard"), "1\n200\u00a0USD");
  EXPECT_EQ(texteDe(e, "titreSection_noshow"), QString::fromUtf8("Réservations non honorées (no-show) (1)"));
  EXPECT_EQ(lignes(e), QStringList({QString::fromUtf8("Amani · Ch. 101 | Sortie prévue aujourd'hui"),
                                    QString::fromUtf8("Chance · Ch. 103 | Réservation à honorer"),
                                    QString::fromUtf8("Dieudonne · Ch. 104 | Arrivée passée : 2025-03-06"),
                                    QString::fromUtf8("Esther · 2025-03 | Reste 200\u00a0USD")}));
  EXPECT_EQ(e->colonnes(), 3);
  capturer("tableau_bord");
  // The column count follows the width, and pending events are run before it is read again.
  nav->resize(600, 700);
  epuiserEvenements();
  EXPECT_EQ(e->colonnes(), 2);
  nav->resize(900, 700);
}

TEST_F(HotelTableauBordEcran, EchecPuisActualiser) {
  enLigne(true);
  deposer("hotel_chambres", {QJsonObject{{"iu", "A"}, {"numero", "1"}, {"statut", "occupee"}}});
  comportement(500, "{}");
  auto* e = montrer(new HotelTableauBordScreen);
  // The wait is on the error text, because enChargement() stays true after a failure and would not
  // end it.
  ASSERT_TRUE(attendreQue([&] { return !enfant<QLabel>(e, "texteErreurChargement")->text().isEmpty(); }));
  EXPECT_TRUE(e->enChargement());
  EXPECT_EQ(enfant<QLabel>(e, "texteErreurChargement")->text(), "Erreur : HTTP 500");
  EXPECT_TRUE(enfant<QWidget>(e, "boutonActualiser")->isEnabled());
  capturer("tableau_bord_erreur");
  // The scripted 500 is lifted before the click, so that the new load can reach the deposited
  // room.
  serveurEssai().effacerComportements();
  cliquer(e, "boutonActualiser");
  ASSERT_TRUE(attendreQue([&] { return !e->enChargement(); }));
  EXPECT_EQ(e->statistiques().chambresTotal, 1);
  EXPECT_EQ(texteDe(e, "valeurTaux"), "100 %");
}

}  // namespace testHotelTableauBord
