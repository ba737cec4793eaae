/*
 * Drives the reservation desk, its booking sheet, the dialogs of a stay, the receipts and the
 * client field against a seeded database. A typical case inserts rows, opens the desk, acts on a
 * card or the sheet, then compares labels, stored rows and the last notice. The receipt and stays
 * pages are replaced by factories that record their arguments, so a receipt is checked by what it
 * was given, not by its drawing. Saving and reloading are asynchronous, so results are polled
 * before they are read. Rows written directly to the database reach the desk after a new load.
 */
#include <QComboBox>
#include <QListWidget>
#include <QMenu>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QTimeEdit>
#include <QToolButton>

#include "core/montants.h"
#include "core/proprietaires.h"
#include "core/taches.h"
#include "hotel_fixture.h"
#include "secteurs/hotel/actions_sejour.h"
#include "secteurs/hotel/feuille_reservation.h"
#include "secteurs/hotel/hotel_client_autocomplete.h"
#include "secteurs/hotel/hotel_reservations_screen.h"
#include "secteurs/hotel/recus_hotel.h"
#include "support/semis_essai.h"
#include "ui/avis.h"

// The desk with the receipt screen and the stays screen recorded by name.
class HotelBureau : public HotelEcrans {
 protected:
  // The two factories note the arguments and hand back an empty widget, so navigation goes on
  // without the real pages. They capture this fixture, which is why TearDown has to remove them
  // before it is destroyed.
  void SetUp() override {
    HotelEcrans::SetUp();
    if (HasFatalFailure()) return;
    Pages::enregistrer("ImprimerPrestationAbonne", [this](const QVariantMap& a) {
      recus << a;
      return new QWidget;
    });
    Pages::enregistrer("HotelSejoursScreen", [this](const QVariantMap& a) {
      sejours << a;
      return new QWidget;
    });
  }
  void TearDown() override {
    Pages::retirer("ImprimerPrestationAbonne");
    Pages::retirer("HotelSejoursScreen");
    HotelEcrans::TearDown();
  }
  // Writes the rate straight into its table, so it must be seeded before the desk loads for the
  // sheet to offer it.
  static void tarif(const QString& iu, const QString& libelle, const QString& mode, double prix,
                    const QString& devise) {
    semis().insert("hotel_tarifs", {{"iu", iu},
                                    {"libelle", libelle},
                                    {"mode", mode},
                                    {"prix", prix},
                                    {"devise", devise},
                                    {"idm", "M1"},
                                    {"id_suc", "S1"}});
  }
  // Inserts the row without going through the booking service: no sale line is written and the
  // room keeps its status. The currency is fixed to USD, and a deposit or price left out is 0.
  static void reservation(const QString& iu, const QString& chambre, const QString& client,
                          const QString& tel, const QString& debut, const QString& fin, double acompte = 0,
                          double prix = 0) {
    semis().insert("hotel_reservations", {{"iu", iu},
                                          {"chambre_numero", chambre},
                                          {"client_nom", client},
                                          {"client_tel", tel},
                                          {"date_debut", debut},
                                          {"date_fin", fin},
                                          {"acompte", acompte},
                                          {"devise", "USD"},
                                          {"prix_unitaire", prix},
                                          {"statut", "reservee"},
                                          {"idm", "M1"},
                                          {"id_suc", "S1"}});
  }
  // Opens the desk and waits for its first load; without the wait the cards and the list of rooms
  // might not be there yet.
  HotelReservationsScreen* bureau() {
    auto* e = montrer(new HotelReservationsScreen);
    EXPECT_TRUE(attendreQue([&] { return !e->enChargement(); }));
    return e;
  }
  // Gives null if the dialog does not appear or is of another type, so callers check the result
  // before they use it.
  FeuilleReservation* feuille(HotelReservationsScreen* e) {
    cliquer(e, "boutonReserver");
    return qobject_cast<FeuilleReservation*>(attendreDialogue("feuilleReservation"));
  }
  static QString texte(QWidget* w, const char* nom) {
    auto* l = enfant<QLabel>(w, nom);
    return l ? l->text() : QStringLiteral("<absent>");
  }
  // Titles come in the order of the child widgets, so a comparison covers the order of the cards
  // as well as their content.
  static QStringList titres(QWidget* e) {
    QStringList t;
    for (QLabel* l : e->findChildren<QLabel*>("titreCarte")) t << l->text();
    return t;
  }
  // A card without a deposit has no menu button and gives an empty list.
  static QStringList entreesMenu(QWidget* carte) {
    QStringList t;
    if (auto* b = enfant<QToolButton>(carte, "menuAcompte"))
      for (QAction* a : b->menu()->actions()) t << a->text();
    return t;
  }
  // Picks the entry by its text, so a renamed or missing entry is reported as a failure instead of
  // passing silently. The assertion leaves this helper alone, not the calling test.
  static void declencher(QWidget* carte, const QString& entree) {
    auto* b = enfant<QToolButton>(carte, "menuAcompte");
    ASSERT_TRUE(b);
    for (QAction* a : b->menu()->actions())
      if (a->text() == entree) return a->trigger();
    ADD_FAILURE() << entree.toStdString();
  }
  // Filled by the factories of SetUp in the order the pages open. The cases wait on its size, then
  // read the entry at the known index.
  QList<QVariantMap> recus;
  QList<QVariantMap> sejours;
};

TEST_F(HotelBureau, ListeRechercheEtMenuDeLAcompteSelonLeRole) {
  chambre("12");
  reservation("HRE1", "12", "Kabila", "0811", "2025-03-09T00:00:00.000", "2025-03-10T00:00:00.000", 50, 30);
  // Neither this row nor the next has a deposit, so their cards show the dates without a deposit
  // line.
  reservation("HRE2", "112", "Mado", "0990", "2025-03-08T00:00:00.000", "2025-03-09T00:00:00.000");
  reservation("HRE3", "5", "Kasa", "0812 00", "2025-03-07T00:00:00.000", "2025-03-08T00:00:00.000");
  HotelReservationsScreen* e = bureau();
  EXPECT_EQ(titres(e), (QStringList{"Kabila · Ch. 12", "Mado · Ch. 112", "Kasa · Ch. 5"}));
  const QList<QLabel*> sous = e->findChildren<QLabel*>("sousTitreCarte");
  ASSERT_EQ(sous.size(), 3);
  EXPECT_EQ(sous[0]->text(), "Du 2025-03-09 au 2025-03-10\nAcompte : 50,00\u00a0USD");
  EXPECT_EQ(sous[1]->text(), "Du 2025-03-08 au 2025-03-09");
  QList<QFrame*> cartes = e->findChildren<QFrame*>("carteReservation");
  EXPECT_EQ(entreesMenu(cartes[0]), (QStringList{"Reçu d'acompte", "Annuler l'acompte"}));
  // Without a deposit there is nothing to reprint or withdraw, so the card has no menu at all.
  EXPECT_FALSE(enfant<QToolButton>(cartes[1], "menuAcompte"));
  capturer("reservations");

  // "12" finds room 12, room 112 and a telephone holding 12.
  saisir(e, "champRecherche", " 12 ");
  EXPECT_EQ(titres(e), (QStringList{"Kabila · Ch. 12", "Mado · Ch. 112", "Kasa · Ch. 5"}));
  // The search ignores case, as it ignored the outer blanks just above.
  saisir(e, "champRecherche", "MADO");
  EXPECT_EQ(titres(e), QStringList{"Mado · Ch. 112"});
  saisir(e, "champRecherche", "zz");
  EXPECT_TRUE(enfant<QLabel>(e, "texteVide")->isVisibleTo(e));
  EXPECT_EQ(texte(e, "texteVide"), "Aucune réservation active.");
  saisir(e, "champRecherche", "");

  // The role is read again on each load, so it is set first and the desk reloaded. Reloading
  // rebuilds the cards, hence the new lookup: the earlier pointers must not be used any more.
  // Withdrawing the deposit is for ADMIN, while the reprint stays open to both roles.
  for (const auto& [role, admin] : {std::pair{"ADMIN", true}, std::pair{"Réception", false}}) {
    pref("role", QString::fromUtf8(role));
    attendre(e->_load());
    epuiserEvenements();
    cartes = e->findChildren<QFrame*>("carteReservation");
    EXPECT_EQ(entreesMenu(cartes[0]).contains("Annuler l'acompte"), admin) << role;
    EXPECT_TRUE(entreesMenu(cartes[0]).contains("Reçu d'acompte"));
  }

  // The reprint names Cash, shows the estimate and carries the deposit.
  declencher(cartes[0], "Reçu d'acompte");
  ASSERT_TRUE(attendreQue([&] { return recus.size() == 1; }));
  EXPECT_EQ(recus[0].value("titre"), "REÇU D'ACOMPTE");
  EXPECT_EQ(recus[0].value("modePaiement"), "Cash");
  // No sale line was seeded for this deposit, so the receipt falls back on the reservation's own
  // identifier and on Cash.
  EXPECT_EQ(recus[0].value("iu"), "HRE1");
  EXPECT_EQ(recus[0].value("abonne").toMap().value("categorie"), "Réservation Ch. 12");
  EXPECT_EQ(recus[0].value("abonne").toMap().value("rubrique"), "INFORMATIONS CLIENT");
  // One night at 30 against a deposit of 50 would leave -20; the remainder stops at 0.
  EXPECT_EQ(
      recus[0].value("note").toString(),
      "Arrivee prevue: 09/03/2025 00:00\nDepart prevu: 10/03/2025 00:00\nSejour estime: 30,00\u00a0USD (1 x "
      "nuit(s))"
      "\nAcompte verse: 50,00\u00a0USD\nRESTE A PAYER: 0,00\u00a0USD");
  const QVariantList lignes = recus[0].value("lignes").toList();
  ASSERT_EQ(lignes.size(), 1);
  // The line bears the clock's day and time, not the dates of the reservation.
  EXPECT_EQ(lignes[0].toMap().value("date_operation"), "2025-03-07");
  EXPECT_EQ(lignes[0].toMap().value("heure_operation"), "11:00");
  // Amounts are compared in whole hundredths, 50.00 being 5000, to keep floating-point noise out
  // of the test.
  EXPECT_EQ(montants::centimes(lignes[0].toMap().value("montant").toDouble()), 5000);
}

// 50 USD received by Orange Money on a stay in francs: the reprint states the 50 USD and the mode,
// the franc figure only as the converted deposit of the estimate.
TEST_F(HotelBureau, LeRecuReimprimeDitCeQuiAEteRecuDansSaDevise) {
  pref("taux", "2800");
  chambre("12");
  HotelService s;
  // Booked through the service this time, so a sale line exists beside the reservation. The call
  // returns the identifier of that sale, which the reprint must carry in place of the
  // reservation's.
  AcompteHotel a;
  a.montant = 50;
  a.devise = "USD";
  a.modePaiement = "Orange Money";
  const QString iuVente = attendre(s.reserver({{"chambre_numero", "12"},
                                               {"chambre_iu", "HCH12S1"},
                                               {"client_nom", "Kabila"},
                                               {"date_debut", "2025-03-09T00:00:00.000"},
                                               {"date_fin", "2025-03-11T00:00:00.000"},
                                               {"devise", "FC"},
                                               {"mode_tarif", "nuitee"},
                                               {"prix_unitaire", 100000.0}},
                                              a));
  HotelReservationsScreen* e = bureau();
  declencher(e->findChildren<QFrame*>("carteReservation").value(0), "Reçu d'acompte");
  ASSERT_TRUE(attendreQue([&] { return recus.size() == 1; }));
  EXPECT_EQ(recus[0].value("modePaiement"), "Orange Money");
  EXPECT_EQ(recus[0].value("iu"), iuVente);
  const QVariantMap ligne = recus[0].value("lignes").toList().value(0).toMap();
  EXPECT_EQ(montants::centimes(ligne.value("montant").toDouble()), 5000);
  EXPECT_EQ(ligne.value("devise"), "USD");
  const QString note = recus[0].value("note").toString();
  // 50 USD at 2800 makes 140 000 FC. Two nights at 100 000 make 200 000, which leaves 60 000. The
  // spaces in the expected text are non-breaking ones, so ordinary spaces would not match.
  EXPECT_TRUE(note.contains("Acompte verse (converti en FC): 140\u202f000,00\u00a0FC")) << note.toStdString();
  EXPECT_TRUE(note.contains("RESTE A PAYER: 60\u202f000,00\u00a0FC")) << note.toStdString();
}

TEST_F(HotelBureau, CartesFaitesAuFilDuDefilement) {
  // All 25 bookings share one room and the same dates; they are inserted directly, so no
  // availability check stands in the way.
  for (int i = 0; i < 25; ++i)
    reservation(QString("HRE%1").arg(i), "12", QString("Client %1").arg(i), "", "2025-03-09T00:00:00.000",
                "2025-03-10T00:00:00.000");
  HotelReservationsScreen* e = bureau();
  EXPECT_EQ(e->cartesAffichees(), HotelReservationsScreen::kPageCartes);
  auto* defile = enfant<QScrollArea>(e, "defileReservations");
  // Pending events let the layout settle first: the scroll bar's maximum is known only once the
  // cards have been laid out.
  epuiserEvenements();
  defile->verticalScrollBar()->setValue(defile->verticalScrollBar()->maximum());
  // Reaching the bottom adds the remaining cards, and the counter must agree with the widgets
  // really present.
  EXPECT_EQ(e->cartesAffichees(), 25);
  EXPECT_EQ(e->findChildren<QFrame*>("carteReservation").size(), 25);
}

TEST_F(HotelBureau, FeuilleUneNuitPuisDesHeuresAvecAcompte) {
  chambre("12");
  chambre("14");
  // The first rate in the list is the one chosen when the sheet opens, so the sheet starts on one
  // night at 30 USD.
  tarif("HTF1", "A - Nuit", "nuitee", 30, "USD");
  tarif("HTF2", "B - Heure", "heure", 10, "FC");
  semis().insert(
      "clients",
      {{"client", "Mwamba Paul"}, {"tel", "0990123456"}, {"idm", "M1"}, {"id_suc", "S1"}, {"status", 0}});
  HotelReservationsScreen* e = bureau();
  FeuilleReservation* f = feuille(e);
  ASSERT_TRUE(f);
  EXPECT_EQ(texte(f, "texteDuree"), "Durée : nuit(s)");
  EXPECT_EQ(texte(f, "texteFin"), "Fin prévue : 08/03/2025");
  EXPECT_EQ(texte(f, "texteDisponibilite"), "Chambre disponible sur cette période.");
  // The quantity starts at 1, its lowest value, so the minus button is disabled.
  EXPECT_FALSE(enfant<QPushButton>(f, "boutonMoins")->isEnabled());
  EXPECT_EQ(enfant<QComboBox>(f, "choixDevise")->currentText(), "USD");
  EXPECT_EQ(texte(f, "texteTotal"), "30,00\u00a0USD");
  // A telephone fragment finds its client; the choice fills the name alone and the telephone.
  auto* nom = enfant<HotelClientAutocomplete>(f, "HotelClientAutocomplete");
  // The keys go to the inner field, so suggestions are produced as for a user typing. "0123"
  // occurs in the middle of 0990123456.
  QTest::keyClicks(nom->champ(), "0123");
  ASSERT_EQ(nom->suggestions().size(), 1);
  capturer("reservation_suggestions", f);
  nom->choisir(0);
  EXPECT_EQ(nom->texte(), "Mwamba Paul");
  EXPECT_EQ(enfant<QLineEdit>(f, "champTelephone")->text(), "0990123456");
  cliquer(f, "boutonConfirmerReservation");
  // Saving closes with a reload of the desk, so the new row in its list is the sign that the
  // booking is stored.
  ASSERT_TRUE(attendreQue([&] { return e->reservations().size() == 1; }));
  Row r = e->reservations().first();
  // A nightly booking runs from midnight to midnight; the time of the clock, 11:00, does not enter
  // into it.
  EXPECT_EQ(r.value("date_debut"), "2025-03-07T00:00:00.000000");
  EXPECT_EQ(r.value("date_fin"), "2025-03-08T00:00:00.000000");
  EXPECT_EQ(r.value("mode_tarif"), "nuitee");
  EXPECT_EQ(r.value("tarif_iu"), "HTF1");
  EXPECT_EQ(valeur("SELECT statut FROM hotel_chambres WHERE numero = '12'"), "reservee");
  // Nothing was paid, so no receipt page opens.
  EXPECT_TRUE(recus.isEmpty());

  // The same night of room 12 is taken; the button says so and cannot be pressed.
  f = feuille(e);
  ASSERT_TRUE(f);
  EXPECT_EQ(texte(f, "texteDisponibilite"), "Occupée : Réservation Mwamba Paul (07/03 → 08/03)");
  auto* valider = enfant<QPushButton>(f, "boutonConfirmerReservation");
  EXPECT_FALSE(valider->isEnabled());
  EXPECT_EQ(valider->text(), "⛔  Créneau déjà pris");
  // The end of a booking is exclusive: the first one ends on 8 March at 00:00, so a night starting
  // that day is free.
  f->setJour(QDate(2025, 3, 8));
  EXPECT_TRUE(valider->isEnabled());
  // Back on the taken day, but in room 14 and with the hourly rate, so the conflict of room 12 no
  // longer applies.
  f->setJour(QDate(2025, 3, 7));
  enfant<QComboBox>(f, "choixChambre")->setCurrentIndex(1);
  enfant<QComboBox>(f, "choixTarif")->setCurrentIndex(1);
  enfant<QTimeEdit>(f, "choixHeure")->setTime(QTime(14, 30));
  cliquer(f, "boutonPlus");
  EXPECT_EQ(texte(f, "texteDuree"), "Durée : heure(s)");
  // One press on plus makes 2 hours, so 14:30 leads to 16:30. With an hourly rate the end shows
  // its time too.
  EXPECT_EQ(texte(f, "texteFin"), "Fin prévue : 07/03/2025 16:30");
  // Choosing a rate also brings its currency into the deposit's currency box.
  EXPECT_EQ(enfant<QComboBox>(f, "choixDevise")->currentText(), "FC");
  saisir(f, "champAcompte", "1,5");
  // Two hours at 10 make 20, less 1.50 typed with a decimal comma, leaves 18.50.
  EXPECT_EQ(texte(f, "texteReste"), "18,50\u00a0FC");
  saisir(f, "champNomClient", "  Dupont ");
  capturer("reservation_feuille", f);
  cliquer(f, "boutonConfirmerReservation");
  // The receipt opening and the desk reloading are separate effects, so both are awaited before
  // the database is read.
  ASSERT_TRUE(attendreQue([&] { return recus.size() == 1 && e->reservations().size() == 2; }));
  const Row h = base().rawQuery("SELECT * FROM hotel_reservations WHERE chambre_numero = '14'").first();
  EXPECT_EQ(h.value("date_debut"), "2025-03-07T14:30:00.000000");
  EXPECT_EQ(h.value("date_fin"), "2025-03-07T16:30:00.000000");
  EXPECT_EQ(h.value("client_nom"), "Dupont");
  EXPECT_EQ(montants::centimes(h.value("acompte").toDouble()), 150);
  // The first booking had no deposit and left no sale line, so the first row here belongs to this
  // one.
  const Row v = base().rawQuery("SELECT * FROM ventes").first();
  EXPECT_EQ(montants::centimes(v.value("tot_pv").toDouble()), 150);
  // The sale points to its reservation through "facture", while the receipt bears the sale's
  // identifier.
  EXPECT_EQ(v.value("facture"), h.value("iu"));
  EXPECT_EQ(recus[0].value("iu"), v.value("iu"));
  EXPECT_EQ(recus[0].value("titre"), "REÇU D'ACOMPTE");
  EXPECT_TRUE(recus[0].value("note").toString().endsWith("RESTE A PAYER: 18,50\u00a0FC"));
}

TEST_F(HotelBureau, BordereauSurLeRecuEtEchecEnLigneAffiche) {
  chambre("12");
  // The accounts feed the choice of payment mode, so "Banque" has to exist before the sheet opens.
  semis().insert("compte_tresorerie", {{"compte", "Cash"}, {"idm", "M1"}, {"status", "0"}});
  semis().insert("compte_tresorerie", {{"compte", "Banque"}, {"idm", "M1"}, {"status", "0"}});
  HotelReservationsScreen* e = bureau();
  FeuilleReservation* f = feuille(e);
  ASSERT_TRUE(f);
  saisir(f, "champNomClient", "Kabila");
  saisir(f, "champAcompte", "20");
  // Choosing "Banque" is what calls for the slip number; its field is looked up after the choice.
  enfant<QComboBox>(f, "choixMode")->setCurrentText("Banque");
  auto* bordereau = enfant<QWidget>(f, "champBordereau");
  ASSERT_TRUE(bordereau);
  ASSERT_TRUE(bordereau->findChild<QLineEdit*>());
  // Outer blanks are removed and inner runs reduced to one, giving "BX 42" both on the receipt and
  // in the sale line.
  bordereau->findChild<QLineEdit*>()->setText("  BX  42 ");
  cliquer(f, "boutonConfirmerReservation");
  ASSERT_TRUE(attendreQue([&] { return recus.size() == 1; }));
  // Without a rate there is no estimate: the reference line alone.
  EXPECT_EQ(recus[0].value("note"), "N° bordereau : BX 42");
  EXPECT_EQ(recus[0].value("modePaiement"), "Banque");
  EXPECT_EQ(valeur("SELECT num_bordereau FROM ventes"), "BX 42");

  // Online, a refused booking is shown and opens no receipt.
  enLigne(true);
  // Refuses the booking post alone. Returning nullopt leaves other requests to the server's usual
  // handling, so the desk can still load its rooms.
  serveurEssai().setIntercepteur([](const RequeteHttp& x) -> std::optional<ReponseHttp> {
    if (!x.valeur("etapes").contains("save_reservation")) return std::nullopt;
    return ReponseHttp::json(QJsonObject{{"status", "error"}, {"message", "Chambre fermée"}});
  });
  // Once online the rooms come from the server, so one is placed there; without a room the sheet
  // would not open.
  deposer("hotel_chambres", {QJsonObject{{"iu", "HCH7"}, {"numero", "7"}, {"statut", "libre"}}});
  attendre(e->_load());
  f = feuille(e);
  ASSERT_TRUE(f);
  saisir(f, "champNomClient", "Mado");
  saisir(f, "champAcompte", "5");
  cliquer(f, "boutonConfirmerReservation");
  ASSERT_TRUE(attendreQue([] { return Avis::dernier() == "Erreur : Chambre fermée"; }));
  // Still the one receipt of the offline booking made above.
  EXPECT_EQ(recus.size(), 1);
  // The refusal is lifted so that it does not answer later requests.
  serveurEssai().setIntercepteur({});
}

TEST_F(HotelBureau, ConflitAuMomentDEnregistrerEtAcompteInvalide) {
  chambre("12");
  HotelReservationsScreen* e = bureau();
  FeuilleReservation* f = feuille(e);
  ASSERT_TRUE(f);
  // Without rates the sheet still opens, but it has nothing to estimate with, so the summary box
  // stays hidden.
  EXPECT_EQ(texte(f, "noteSansTarif"), "Aucun tarif défini : le reste à payer ne pourra pas être estimé.");
  EXPECT_FALSE(enfant<QFrame>(f, "boiteRecap")->isVisibleTo(f));
  saisir(f, "champNomClient", "Kabila");
  // A deposit below 0 or that is no number keeps the sheet open.
  for (const auto& [faux, message] : {std::pair{"-5", "Acompte : un montant ne peut pas être négatif."},
                                      std::pair{"abc", "Acompte : « abc » n'est pas un nombre."}}) {
    saisir(f, "champAcompte", faux);
    cliquer(f, "boutonConfirmerReservation");
    epuiserEvenements();
    EXPECT_TRUE(f->isVisible()) << faux;
    EXPECT_EQ(texte(f, "erreurAcompte"), QString::fromUtf8(message)) << faux;
  }
  // An empty deposit is valid and means none, so the next confirmation gets past this field.
  saisir(f, "champAcompte", "");
  // Someone else booked the room meanwhile: the save-time check reads it and writes nothing.
  reservation("HREX", "12", "Mado", "", "2025-03-06T00:00:00.000", "2025-03-09T00:00:00.000");
  cliquer(f, "boutonConfirmerReservation");
  ASSERT_TRUE(attendreQue([] { return Avis::dernier().startsWith("Créneau déjà pris ("); }));
  EXPECT_EQ(Avis::dernier(),
            "Créneau déjà pris (Réservation Mado du 2025-03-06 au 2025-03-09). Annulez la réservation ou "
            "l'occupation existante (Admin) pour libérer la chambre.");
  // The single row is the one just seeded; the refused booking left neither a reservation nor a
  // change to the room.
  EXPECT_EQ(valeur("SELECT COUNT(*) FROM hotel_reservations").toInt(), 1);
  EXPECT_EQ(valeur("SELECT statut FROM hotel_chambres").toString(), "libre");

  // Without a rate: "nuitee" at 0, no receipt without a deposit.
  semis().execute("DELETE FROM hotel_reservations");
  // The row was deleted behind the screen, so the desk is reloaded before a new sheet is opened.
  attendre(e->_load());
  f = feuille(e);
  saisir(f, "champNomClient", "Kabila");
  cliquer(f, "boutonConfirmerReservation");
  ASSERT_TRUE(attendreQue([&] { return e->reservations().size() == 1; }));
  EXPECT_EQ(e->reservations().first().value("mode_tarif"), "nuitee");
  EXPECT_EQ(e->reservations().first().value("prix_unitaire").toDouble(), 0);
  EXPECT_TRUE(recus.isEmpty());

  // No room: no sheet.
  semis().execute("DELETE FROM hotel_chambres");
  attendre(e->_load());
  cliquer(e, "boutonReserver");
  epuiserEvenements();
  // The check comes before the dialog is built: the notice is all the user sees.
  EXPECT_FALSE(dialogue("feuilleReservation"));
  EXPECT_EQ(Avis::dernier(), "Créez d'abord au moins une chambre.");
}

TEST_F(HotelBureau, AnnulationRetraitDAcompteEtArrivee) {
  chambre("12", "reservee");
  reservation("HRE1", "12", "Kabila", "0811", "2025-03-09T00:00:00.000", "2025-03-10T00:00:00.000", 50, 30);
  // The sale is tied to the reservation by "facture"; with status "0" it still counts in the till.
  semis().insert("ventes", {{"iu", "HAC1"},
                            {"facture", "HRE1"},
                            {"idm", "M1"},
                            {"id_suc", "S1"},
                            {"nature", "ACOMPTE HOTEL"},
                            {"status", "0"},
                            {"tot_pv", 50.0}});
  HotelReservationsScreen* e = bureau();
  QFrame* carte = e->findChild<QFrame*>("carteReservation");
  declencher(carte, "Annuler l'acompte");
  QDialog* q = attendreDialogue("dialogueAnnulerAcompte");
  ASSERT_TRUE(q);
  EXPECT_EQ(texte(q, "texte"),
            "Retirer l'acompte de Kabila de la caisse du jour ?\n\nLa réservation est conservée. "
            "Cette action est réservée à l'Admin.");
  capturer("reservation_retrait", q);
  cliquer(q, "boutonOui");
  ASSERT_TRUE(attendreQue([] { return Avis::dernier() == "Acompte retiré de la caisse."; }));
  // Withdrawing the deposit does not delete the sale line but moves its status from "0" to "1".
  EXPECT_EQ(valeur("SELECT status FROM ventes"), "1");
  // After the reload the reservation carries no deposit, so its card loses the menu. The card held
  // above may be gone by now, which is why the next steps look it up again.
  ASSERT_TRUE(attendreQue([&] { return !e->enChargement() && !e->findChild<QToolButton*>("menuAcompte"); }));

  // The arrival opens the stays screen on the reservation; its closing reloads the desk.
  cliquer(e->findChild<QFrame*>("carteReservation"), "boutonArrivee");
  ASSERT_EQ(sejours.size(), 1);
  EXPECT_EQ(sejours[0].value("reservation").toMap().value("iu"), "HRE1");
  // The stays page is only a recorder and registers no arrival, so the status it would have
  // changed is set by hand.
  semis().execute("UPDATE hotel_reservations SET statut = 'honoree'");
  nav->back();
  // Deferred deletions are not run by an ordinary pass over pending events. Sending them
  // explicitly destroys the closed page now, and the desk can react to its end.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  ASSERT_TRUE(attendreQue([&] { return e->reservations().isEmpty() && !e->enChargement(); }));

  // Cancelling frees the room and keeps the deposit line as it is.
  semis().execute("UPDATE hotel_reservations SET statut = 'reservee'");
  attendre(e->_load());
  cliquer(e->findChild<QFrame*>("carteReservation"), "boutonAnnulerReservation");
  q = attendreDialogue("dialogueAnnulerReservation");
  ASSERT_TRUE(q);
  EXPECT_EQ(texte(q, "texte"), "Annuler la réservation de Kabila ?");
  cliquer(q, "boutonOui");
  ASSERT_TRUE(attendreQue([&] { return e->reservations().isEmpty() && !e->enChargement(); }));
  // The row remains with a new status; the desk lists active reservations, which is why it is
  // empty.
  EXPECT_EQ(valeur("SELECT statut FROM hotel_reservations"), "annulee");
  EXPECT_EQ(valeur("SELECT statut FROM hotel_chambres"), "libre");
  capturer("reservations_vide");
}

// The two dialogs of a stay in progress, alone.
TEST_F(HotelBureau, ProlongationEtAnnulationDUnSejour) {
  chambre("12", "occupee");
  semis().insert("hotel_sejours", {{"iu", "HSE1"},
                                   {"chambre_numero", "12"},
                                   {"client_nom", "Kabila"},
                                   {"client_tel", "0811"},
                                   {"date_entree", "2025-03-06T12:00:00.000"},
                                   {"date_sortie_prevue", "2025-03-08T12:00:00.000"},
                                   {"prix_unitaire", 30.0},
                                   {"devise", "USD"},
                                   {"statut", "en_cours"},
                                   {"idm", "M1"},
                                   {"id_suc", "S1"}});
  // A copy taken before the extension: it keeps the exit of 8 March even after the database has
  // moved on.
  const Row sejour = base().rawQuery("SELECT * FROM hotel_sejours").first();
  auto* ecran = montrer(new QWidget);
  bool fini = false, change = false;
  // Starts the dialog's task without waiting, so the test can work the dialog meanwhile. The inner
  // coroutine captures nothing and gets its task and flags as parameters, because a capture would
  // vanish with the temporary lambda at the first suspension. The result is stored before the end
  // flag, so once "fini" is seen "change" can be read.
  auto lancer = [&](QCoro::Task<bool> t) {
    fini = false;
    lancerTache(
        [](QCoro::Task<bool> x, bool& f, bool& c) -> QCoro::Task<> {
          c = co_await std::move(x);
          f = true;
        }(std::move(t), fini, change),
        "essai");
  };
  lancer(actionsSejour::_prolonger(ecran, sejour));
  QDialog* d = attendreDialogue("dialogueProlongation");
  ASSERT_TRUE(d);
  EXPECT_EQ(texte(d, "texteSortieActuelle"), "08/03/2025 12:00");
  EXPECT_FALSE(enfant<QPushButton>(d, "boutonMoins")->isEnabled());
  QLineEdit* q = enfant<QLineEdit>(d, "champQuantite");
  // The new exit counts from the planned one, 8 March 12:00, at 30 USD a night: 3 nights give 11
  // March and 90 USD. Text without digits and 0 both count as one night. The row with 2 comes last
  // on purpose, since the confirmation below uses the quantity left in the field.
  for (const auto& [tape, sortie, supplement] : {std::tuple{"3", "11/03/2025 12:00", "90,00\u00a0USD"},
                                                 std::tuple{"abc", "09/03/2025 12:00", "30,00\u00a0USD"},
                                                 std::tuple{"0", "09/03/2025 12:00", "30,00\u00a0USD"},
                                                 std::tuple{"2", "10/03/2025 12:00", "60,00\u00a0USD"}}) {
    q->clear();
    QTest::keyClicks(q, tape);
    EXPECT_EQ(texte(d, "texteNouvelleSortie"), sortie) << tape;
    EXPECT_EQ(texte(d, "texteSupplement"), supplement) << tape;
  }
  EXPECT_EQ(q->text(), "2");
  capturer("prolongation", d);
  cliquer(d, "boutonProlonger");
  ASSERT_TRUE(attendreQue([&] { return fini; }));
  EXPECT_TRUE(change);
  EXPECT_EQ(Avis::dernier(), "Séjour prolongé de 2 nuit(s).");
  ASSERT_EQ(recus.size(), 1);
  EXPECT_EQ(recus[0].value("titre"), "PROLONGATION DE SÉJOUR");
  // An extension collects no money, hence the empty mode and, further down, no sale line; the 60
  // USD go onto the stay's bill.
  EXPECT_EQ(recus[0].value("modePaiement"), "");
  EXPECT_EQ(recus[0].value("iu"), "HSE1");
  EXPECT_EQ(recus[0].value("note").toString(),
            "Prolongation de 2 nuit(s).\nAncienne sortie prevue: 08/03/2025 12:00\nNOUVELLE SORTIE PREVUE: "
            "10/03/2025 12:00\nSupplement chambre: 60,00\u00a0USD\nNon encaisse ici : s'ajoute a la note du "
            "sejour, "
            "reglable avant le depart.");
  EXPECT_EQ(valeur("SELECT COUNT(*) FROM ventes").toInt(), 0);

  // A refused post: its message, no receipt.
  enLigne(true);
  // Refuses the extension alone and lets other actions through to the server.
  serveurEssai().setIntercepteur([](const RequeteHttp& x) -> std::optional<ReponseHttp> {
    if (x.valeur("action") != "prolonger_sejour") return std::nullopt;
    return ReponseHttp::json(QJsonObject{{"status", "error"}, {"message", "Séjour clôturé"}});
  });
  lancer(actionsSejour::_prolonger(ecran, sejour));
  cliquer(attendreDialogue("dialogueProlongation"), "boutonProlonger");
  ASSERT_TRUE(attendreQue([&] { return fini; }));
  // The task gives false on a refusal, which tells the caller that nothing has to be reloaded.
  EXPECT_FALSE(change);
  EXPECT_EQ(Avis::dernier(), "Erreur : Séjour clôturé");
  EXPECT_EQ(recus.size(), 1);
  serveurEssai().setIntercepteur({});
  // Back offline, so the remaining steps work on the local database again.
  enLigne(false);

  // A reservation in the way: refused with its text.
  semis().insert("hotel_reservations", {{"iu", "HRE1"},
                                        {"chambre_numero", "12"},
                                        {"client_nom", "Mado"},
                                        {"date_debut", "2025-03-10T12:00:00.000"},
                                        {"date_fin", "2025-03-12T00:00:00.000"},
                                        {"statut", "reservee"},
                                        {"idm", "M1"},
                                        {"id_suc", "S1"}});
  // The stay is read again because its exit is now 10 March 12:00. One more night reaches 11 March
  // and meets the reservation starting on the 10th; from the old copy, one night would end on 9
  // March and meet nothing.
  lancer(actionsSejour::_prolonger(ecran, base().rawQuery("SELECT * FROM hotel_sejours").first()));
  cliquer(attendreDialogue("dialogueProlongation"), "boutonProlonger");
  ASSERT_TRUE(attendreQue([&] { return fini; }));
  EXPECT_EQ(Avis::dernier(), "Prolongation impossible : Réservation Mado du 2025-03-10 au 2025-03-12");

  // The cancellation frees the room found by number.
  const Rows chambres = base().rawQuery("SELECT * FROM hotel_chambres");
  // The stay carries no room identifier, so the list of rooms is passed along to find number 12 in
  // it.
  lancer(actionsSejour::_annulerSejour(ecran, sejour, chambres));
  d = attendreDialogue("dialogueAnnulerSejour");
  ASSERT_TRUE(d);
  EXPECT_EQ(texte(d, "texte"),
            "Annuler le séjour de Kabila (Ch. 12) et libérer la chambre, SANS facturer ?\n\n"
            "Action réservée à l'Admin (correction / récupération de chambre).");
  capturer("annulation_sejour", d);
  cliquer(d, "boutonOui");
  ASSERT_TRUE(attendreQue([&] { return fini; }));
  EXPECT_TRUE(change);
  EXPECT_EQ(Avis::dernier(), "Séjour annulé, chambre libérée.");
  EXPECT_EQ(valeur("SELECT statut FROM hotel_sejours"), "annule");
  EXPECT_EQ(valeur("SELECT statut FROM hotel_chambres"), "libre");
}

TEST_F(HotelBureau, BonDeSejourEtRecuDePaiement) {
  auto* ecran = montrer(new QWidget);
  // Three nights with a deposit, then a stay without a planned exit: one day.
  attendre(recusHotel::_bonSejour(ecran, {{"iu", "HSE1"},
                                          {"client_nom", "Kabila"},
                                          {"client_tel", "0811"},
                                          {"chambre_numero", "12"},
                                          {"date_entree", "2025-03-07T14:00:00.000"},
                                          {"date_sortie_prevue", "2025-03-10T14:00:00.000"},
                                          {"mode_tarif", "nuitee"},
                                          {"prix_unitaire", 30.0},
                                          {"devise", "USD"},
                                          {"acompte", 50.0}}));
  // This stay lacks currency, mode, exit and deposit. It is counted in FC, by the night, up to the
  // same hour of the next day, and the deposit line is left out.
  attendre(recusHotel::_bonSejour(ecran, {{"iu", "HSE2"},
                                          {"client_nom", "Mado"},
                                          {"chambre_numero", "3"},
                                          {"date_entree", "2025-03-07T14:00:00.000"},
                                          {"prix_unitaire", 20.0}}));
  ASSERT_EQ(recus.size(), 2);
  EXPECT_EQ(recus[0].value("titre"), "BON DE SÉJOUR");
  EXPECT_EQ(recus[0].value("modePaiement"), "");
  EXPECT_EQ(recus[0].value("note").toString(),
            "Entree: 07/03/2025 14:00\nSortie prevue: 10/03/2025 14:00\nSejour estime: 90,00\u00a0USD (3 x "
            "nuit(s))\n"
            "Acompte verse: 50,00\u00a0USD\nRESTE ESTIME: 40,00\u00a0USD\nEstimation. Montant definitif au "
            "check-out (+ "
            "consommations).");
  EXPECT_EQ(recus[0].value("abonne").toMap().value("categorie"), "Chambre 12");
  EXPECT_TRUE(
      recus[1].value("note").toString().contains("Sortie prevue: 08/03/2025 14:00\nSejour estime: "
                                                 "20,00\u00a0FC (1 x nuit(s))\nRESTE ESTIME: 20,00\u00a0FC"))
      << recus[1].value("note").toString().toStdString();

  // Unlike the slips above, this call is not awaited; the page is already recorded when it
  // returns. No payment mode is passed, and the receipt says Cash.
  recusHotel::_recuPaiement(ecran, "12", "Kabila", "0811", "USD", "Encaisse: 40,00 USD", 40, "HAC1");
  ASSERT_EQ(recus.size(), 3);
  EXPECT_EQ(recus[2].value("titre"), "REÇU DE PAIEMENT");
  EXPECT_EQ(recus[2].value("modePaiement"), "Cash");
  EXPECT_EQ(recus[2].value("abonne").toMap().value("iu"), "HAC1");
}

// Needs no fixture: the clients are handed to the widget directly, so neither database nor desk
// takes part.
TEST(HotelClientAutocompleteTest, SuggestionsParNomOuTelephone) {
  const Rows clients{
      {{"nom", "Kabila Jean"}, {"tel", "0811 22"}, {"societe", ""}},
      {{"nom", "Mado"}, {"tel", ""}, {"societe", ""}},
      {{"nom", "ACME"}, {"tel", "0990"}, {"societe", "ACME SARL"}, {"client_type", "societe"}}};
  // The search trims the text and ignores case, then looks in the name and the telephone: "22" is
  // found in "0811 22" alone. Blank text finds nothing rather than the whole list.
  const std::vector<std::pair<QString, QStringList>> cas{{"  KAB ", {"Kabila Jean"}},
                                                         {"22", {"Kabila Jean"}},
                                                         {"a", {"Kabila Jean", "Mado", "ACME"}},
                                                         {"   ", {}},
                                                         {"zz", {}}};
  for (const auto& [texte, noms] : cas) {
    QStringList r;
    for (const Row& c : HotelClientAutocomplete::filtrer(clients, texte)) r << c.value("nom").toString();
    EXPECT_EQ(r, noms) << texte.toStdString();
  }
  EXPECT_EQ(HotelClientAutocomplete::affichage(clients[0]), "Kabila Jean — 0811 22");
  EXPECT_EQ(HotelClientAutocomplete::affichage(clients[1]), "Mado");

  // An entry without telephone nor company has one line; the typed text keeps its blanks.
  HotelClientAutocomplete champ(clients);
  QStringList copies;
  QObject::connect(&champ, &HotelClientAutocomplete::texteModifie, [&](const QString& t) { copies << t; });
  QTest::keyClicks(champ.champ(), " a");
  // The signal passes on the text exactly as typed, while the search trims it: " a" still finds
  // all three clients.
  EXPECT_EQ(copies.last(), " a");
  ASSERT_EQ(champ.suggestions().size(), 3);
  auto* liste = champ.findChild<QListWidget*>("listeSuggestions");
  ASSERT_TRUE(liste);
  EXPECT_TRUE(liste->maximumWidth() <= HotelClientAutocomplete::kLargeurMax);
  // Item 1 is Mado, with neither telephone nor company, so the second line is not created at all.
  EXPECT_FALSE(liste->itemWidget(liste->item(1))->findChild<QLabel*>("detailSuggestion"));
  EXPECT_EQ(liste->itemWidget(liste->item(2))->findChild<QLabel*>("detailSuggestion")->text(),
            "0990 · ACME SARL");
  QVariantMap choisi;
  QObject::connect(&champ, &HotelClientAutocomplete::clientChoisi, [&](const QVariantMap& c) { choisi = c; });
  champ.choisir(2);
  // The whole client row is sent, including fields the list does not show, so the receiver can
  // tell a company from a person.
  EXPECT_EQ(choisi.value("client_type"), "societe");
  // The field itself takes name and telephone together after a choice.
  EXPECT_EQ(champ.texte(), "ACME — 0990");
  EXPECT_FALSE(liste->isVisibleTo(&champ));
}

// A deposit paid in francs on a dollar rate: the stay keeps its rate's currency, the deposit is
// converted at the day's rate, and the money line keeps what was paid, as paid.
TEST_F(HotelBureau, AcompteEnFrancsSurUnTarifEnDollars) {
  PreferencesStore::instance().setString("taux", "2800");
  chambre("12");
  tarif("HTF1", "Nuit", "nuitee", 60, "USD");
  // A second nightly rate, in a currency that the rate of 2800 does not cover, for the refusal at
  // the end.
  tarif("HTF2", "Nuit CFA", "nuitee", 60, "FCFA");
  HotelReservationsScreen* e = bureau();
  FeuilleReservation* f = feuille(e);
  ASSERT_TRUE(f);
  cliquer(f, "boutonPlus");
  // Set after the rate, since choosing a rate resets this box. It changes the currency of the
  // deposit, not that of the stay.
  enfant<QComboBox>(f, "choixDevise")->setCurrentText("FC");
  saisir(f, "champAcompte", "56000");
  EXPECT_EQ(texte(f, "texteTotal"), "120,00\u00a0USD");
  // 56 000 FC at 2800 make 20 USD, and two nights at 60 make 120, so 100 remain.
  EXPECT_EQ(texte(f, "texteAcompteRecap"), QString("56\u202F000,00\u00a0FC (20,00\u00a0USD)"));
  EXPECT_EQ(texte(f, "texteReste"), "100,00\u00a0USD");
  saisir(f, "champNomClient", "Kabila");
  // Scrolled to the bottom so that the capture shows the summary.
  if (auto* zone = f->findChild<QScrollArea*>())
    zone->verticalScrollBar()->setValue(zone->verticalScrollBar()->maximum());
  capturer("reservation_acompte_francs", f);
  cliquer(f, "boutonConfirmerReservation");
  ASSERT_TRUE(attendreQue([&] { return recus.size() == 1 && e->reservations().size() == 1; }));
  const Row r = base().rawQuery("SELECT * FROM hotel_reservations").first();
  EXPECT_EQ(r.value("devise"), "USD");
  // The reservation stores the converted 20 USD, while the sale keeps the 56 000 FC really handed
  // over, 5600000 in hundredths.
  EXPECT_EQ(montants::centimes(r.value("acompte").toDouble()), 2000);
  const Row v = base().rawQuery("SELECT devise, tot_pv FROM ventes").first();
  EXPECT_EQ(v.value("devise"), "FC");
  EXPECT_EQ(montants::centimes(v.value("tot_pv").toDouble()), 5600000);
  // The receipt says what was paid; its estimate counts in the stay's currency.
  const QVariantList lignes = recus[0].value("lignes").toList();
  ASSERT_EQ(lignes.size(), 1);
  EXPECT_EQ(lignes[0].toMap().value("devise"), "FC");
  EXPECT_TRUE(recus[0].value("note").toString().contains("Acompte verse (converti en USD): 20,00\u00a0USD"));
  EXPECT_TRUE(recus[0].value("note").toString().contains("RESTE A PAYER: 100,00\u00a0USD"));

  // No rate links francs to CFA francs: the booking is refused, nothing is written.
  f = feuille(e);
  ASSERT_TRUE(f);
  // 20 March is clear of the first booking, 7 to 9 March in the same room, so the currency alone
  // can cause the refusal.
  f->setJour(QDate(2025, 3, 20));
  enfant<QComboBox>(f, "choixTarif")->setCurrentIndex(1);
  enfant<QComboBox>(f, "choixDevise")->setCurrentText("FC");
  saisir(f, "champAcompte", "1000");
  // Without a conversion the summary keeps the amount as typed and names the currency it could not
  // reach.
  EXPECT_EQ(texte(f, "texteAcompteRecap"), QString("1\u202F000,00\u00a0FC (sans taux vers FCFA)"));
  saisir(f, "champNomClient", "Tshala");
  cliquer(f, "boutonConfirmerReservation");
  epuiserEvenements();
  // Both counts stay at the single row left by the first booking: the check comes before either
  // table is written.
  EXPECT_EQ(valeur("SELECT COUNT(*) FROM hotel_reservations").toInt(), 1);
  EXPECT_EQ(valeur("SELECT COUNT(*) FROM ventes").toInt(), 1);
}
