/*
 * Drives the hotel front-desk screens as a user would, against seeded tables or a test server, and
 * checks three things together: the text on screen, the rows written and the arguments handed to
 * the next page. Four pages are replaced by recorders, so a receipt or a client file counts as
 * shown once its recorder has run. Each test seeds rows first, opens a screen, acts through
 * widgets found by object name, then waits on a condition, because loads and saves finish later.
 * Amounts read back from rows are compared in whole hundredths, which keeps floating-point noise
 * out of the checks.
 */
#include <QComboBox>
#include <QMenu>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QToolButton>

#include "core/avis_reception.h"
#include "core/montants.h"
#include "hotel_fixture.h"
#include "secteurs/hotel/dialogue_checkout.h"
#include "secteurs/hotel/elements_hotel.h"
#include "secteurs/hotel/feuille_checkin.h"
#include "secteurs/hotel/hotel_client_autocomplete.h"
#include "secteurs/hotel/hotel_consommations_screen.h"
#include "secteurs/hotel/hotel_reservations_screen.h"
#include "secteurs/hotel/hotel_sejours_screen.h"
#include "secteurs/hotel/raccordement_hotel.h"
#include "support/droit_remise_essai.h"
#include "ui/avis.h"

// The stays screen and the consumptions screen, the pages they open by name recorded.
class HotelSejoursEcran : public HotelEcrans {
 protected:
  void SetUp() override {
    HotelEcrans::SetUp();
    // A fatal assertion in the base SetUp returns from that function alone, so this one has to
    // stop by itself before it touches a navigator that may not exist.
    if (HasFatalFailure()) return;
    pref("nom", "Aline");
    // A page below, so that going back leaves the screen.
    nav->push(new QWidget);
    // Each recorder returns an empty widget for the navigator to show. The lambda keeps the bare
    // pointer held in nom, which stays valid after the loop because it points to a string literal.
    for (const char* nom :
         {"ImprimerPrestationAbonne", "HotelFicheClientScreen", "HotelClientsScreen", "HotelFacturesScreen"})
      Pages::enregistrer(QString::fromLatin1(nom), [this, nom](const QVariantMap& a) {
        ouvertes << QString::fromLatin1(nom);
        // Of the four pages, this one alone has its arguments kept for each opening, so the tests
        // can count receipts as well as read them.
        if (QLatin1String(nom) == QLatin1String("ImprimerPrestationAbonne")) recus << a;
        if (QLatin1String(nom) == QLatin1String("HotelFicheClientScreen")) fiche = a;
        return new QWidget;
      });
  }
  // The recorders hold a pointer to this fixture, so they leave the page registry before the
  // fixture is destroyed. The base is torn down last, in the reverse order of SetUp.
  void TearDown() override {
    for (const char* nom :
         {"ImprimerPrestationAbonne", "HotelFicheClientScreen", "HotelClientsScreen", "HotelFacturesScreen"})
      Pages::retirer(QString::fromLatin1(nom));
    HotelEcrans::TearDown();
  }
  // Seeds one rate for the M1/S1 pair that the other seeded rows also carry. A price of 0 is
  // accepted and is used below to get a sheet with no recap.
  static void tarif(const QString& iu, double prix, const QString& devise = "USD",
                    const QString& mode = "nuitee") {
    semis().insert("hotel_tarifs", {{"iu", iu},
                                    {"libelle", "Standard"},
                                    {"mode", mode},
                                    {"prix", prix},
                                    {"devise", devise},
                                    {"idm", "M1"},
                                    {"id_suc", "S1"}});
  }
  // Seeds a stay of two nights, 7 to 9 March at 30 FC a night, so 60 FC for the room unless a test
  // says otherwise. The totals expected below rest on these defaults, so changing one of them
  // shifts many assertions.
  static void sejour(const QString& iu, const QString& numero, const QString& client,
                     const QString& statut = "en_cours", const Row& plus = {}) {
    Row r{{"iu", iu},
          {"chambre_numero", numero},
          {"client_nom", client},
          {"client_tel", "0990000" + numero},
          {"date_entree", "2025-03-07T09:00:00.000000"},
          {"date_sortie_prevue", "2025-03-09T09:00:00.000000"},
          {"mode_tarif", "nuitee"},
          {"prix_unitaire", 30.0},
          {"devise", "FC"},
          {"statut", statut},
          {"idm", "M1"},
          {"id_suc", "S1"}};
    // Inserting under a key that exists replaces its value, so plus can override a default as well
    // as add a column the defaults lack, such as societe or remise.
    for (auto it = plus.begin(); it != plus.end(); ++it) r.insert(it.key(), it.value());
    semis().insert("hotel_sejours", r);
  }
  // Seeds one line of quantity 1, so unit price and amount are equal. A line counts as settled
  // when paye covers the amount; the default of 0 leaves it owed.
  static void conso(const QString& iuSejour, const QString& iu, const QString& devise, double montant,
                    double paye = 0) {
    // The line is tied to its stay by the local numeric id, looked up from the iu, so the stay has
    // to be inserted before its consumptions.
    const qint64 id = valeur("SELECT id FROM hotel_sejours WHERE iu = ?", {iuSejour}).toLongLong();
    semis().insert("hotel_consommations", {{"iu", iu},
                                           {"id_sejour", id},
                                           {"libelle", "Boisson"},
                                           {"qte", 1.0},
                                           {"pu", montant},
                                           {"montant", montant},
                                           {"devise", devise},
                                           {"paye", paye},
                                           {"date_conso", "2025-03-07T10:15:00.000000"},
                                           {"idm", "M1"},
                                           {"id_suc", "S1"},
                                           {"status", "0"}});
  }
  // Opens the stays screen and returns once its first load is over, so that callers can read tabs
  // and cards at once. Given a reservation, the screen opens a check-in sheet by itself; the tests
  // that need this build the screen directly and wait for the sheet instead.
  HotelSejoursScreen* ecran(const Row& reservation = {}) {
    auto* e = montrer(new HotelSejoursScreen(reservation));
    // EXPECT rather than ASSERT, because a fatal assertion can't be used in a function that
    // returns a value. After a timeout the test goes on and fails on its own checks.
    EXPECT_TRUE(attendreQue([&] { return !e->enChargement(); }));
    return e;
  }
  // Returns a marker when the label does not exist, so a missing label shows up as a readable
  // mismatch, and a test can also expect the absence. Visibility is not looked at here, unlike in
  // textes().
  static QString texte(QWidget* w, const char* nom) {
    auto* l = enfant<QLabel>(w, nom);
    return l ? l->text() : QStringLiteral("<absent>");
  }
  // Collects the labels sharing a name in the order findChildren meets them. Hidden ones are left
  // out, so a label that exists on each card but is shown on one gives a single entry.
  static QStringList textes(QWidget* w, const char* nom) {
    QStringList t;
    for (QLabel* l : w->findChildren<QLabel*>(nom))
      if (l->isVisibleTo(w)) t << l->text();
    return t;
  }
  // Returns the cards that would be seen if the screen were shown. Visibility is judged relative
  // to the screen, so cards on the hidden tab or filtered out don't count, even while another page
  // covers the screen.
  static QList<QWidget*> cartes(QWidget* e, const char* nom = "carteSejour") {
    QList<QWidget*> c;
    for (QWidget* w : e->findChildren<QWidget*>(nom))
      if (w->parent() && w->isVisibleTo(e)) c << w;
    return c;
  }
  // Gives the value carried by each menu action rather than its label, so the checks don't depend
  // on wording. A card without a menu button gives an empty list.
  static QStringList entrees(QWidget* carte) {
    QStringList t;
    if (auto* b = enfant<QToolButton>(carte, "menuActions"))
      for (QAction* a : b->menu()->actions()) t << a->data().toString();
    return t;
  }
  // Triggers the action directly without opening the menu, whose popup would otherwise have to be
  // driven. An unknown value fails the test and prints the value that was looked for.
  static void declencher(QWidget* carte, const QString& valeurMenu) {
    auto* b = enfant<QToolButton>(carte, "menuActions");
    ASSERT_TRUE(b);
    for (QAction* a : b->menu()->actions())
      if (a->data().toString() == valeurMenu) return a->trigger();
    ADD_FAILURE() << valeurMenu.toStdString();
  }
  static QStringList boutons(QWidget* d) {
    QStringList t;
    // Qt reads a single & in a button text as a shortcut mark, so a literal one is stored doubled.
    // Folding "&&" back gives the text the user reads, for example "Encaisser & libérer".
    for (QPushButton* b : d->findChildren<QPushButton*>())
      if (b->isVisibleTo(d)) t << b->text().replace("&&", "&");
    return t;
  }
  // One argument map per receipt or voucher opened, oldest first. Many tests wait for its size to
  // grow, as that marks the end of a save.
  QList<QVariantMap> recus;
  // Arguments of the latest client file opened; a second opening replaces them.
  QVariantMap fiche;
  // Names of the recorded pages in the order they were opened, repeats included.
  QStringList ouvertes;
};

TEST_F(HotelSejoursEcran, ListesRechercheCompteursEtCartes) {
  {
    // The empty screen is checked in its own block, before any row exists, then popped so that the
    // next screen loads the seeded rows afresh.
    HotelSejoursScreen* vide = ecran();
    EXPECT_EQ(texte(vide, "texteVide"), "Aucun séjour en cours. Touchez « Check-in ».");
    EXPECT_EQ(enfant<QPushButton>(vide, "ongletEnCours")->text(), "En cours (0)");
    nav->back();
    epuiserEvenements();
  }
  sejour("HSE1", "12", "Kabila");
  // Room 112 is chosen to contain "12", so that the search below meets a partial match on a room
  // number.
  sejour("HSE2", "112", "Mwamba", "en_cours", {{"societe", "Sodeico"}});
  // The phone is overridden to end in 12 while the room is 5: this stay can match "12" through its
  // phone alone.
  sejour("HSE3", "5", "Dupont", "en_cours", {{"client_tel", "0812"}});
  // Booked for 1 night, in for 2 days and 1 hour.
  sejour(
      "HSE4", "7", "Tshala", "en_cours",
      {{"date_entree", "2025-03-05T10:00:00.000000"}, {"date_sortie_prevue", "2025-03-06T10:00:00.000000"}});
  // The discount of 200 is larger than the 3 x 50 = 150 billed, which tests that a closed amount
  // stops at zero.
  sejour("HSE5", "9", "Ancien", "cloture",
         {{"prix_unitaire", 50.0},
          {"nb_unites", 3.0},
          {"remise", 200.0},
          {"date_sortie_reelle", "2025-03-06T10:00:00"}});
  HotelSejoursScreen* e = ecran();
  EXPECT_EQ(enfant<QPushButton>(e, "ongletEnCours")->text(), "En cours (4)");
  EXPECT_EQ(enfant<QPushButton>(e, "ongletClotures")->text(), "Clôturés (1)");
  EXPECT_EQ(cartes(e).size(), 4);
  EXPECT_EQ(textes(e, "texteSociete"), QStringList{"Société : Sodeico"});
  // The clock stands at 7 March, 11:00, so the stay begun on 5 March at 10:00 is in its third
  // night. One night was booked, hence 2 too many, and 2 x 30 = 60 FC. The single entry also shows
  // that the three stays within their dates carry no warning.
  EXPECT_EQ(textes(e, "texteDepassement"), QStringList{"⚠ Dépassé de +2 nuit(s) (+60,00\u00a0FC)"});
  capturer("sejours_en_cours");

  // "12" finds room 12, room 112 and the phone 0812. " DUPONT " needs both trimming and a
  // comparison that ignores case, and "sodeico" is matched in the company column.
  struct Cas {
    const char* saisie;
    int attendues;
  } cas[] = {{"12", 3}, {" DUPONT ", 1}, {"sodeico", 1}, {"zzz", 0}};
  for (const Cas& c : cas) {
    saisir(e, "champRecherche", QString::fromUtf8(c.saisie));
    epuiserEvenements();
    EXPECT_EQ(cartes(e).size(), c.attendues) << c.saisie;
    // The tab counts the stays loaded, not those left by the search, so it stays at 4 even when no
    // card matches.
    EXPECT_EQ(enfant<QPushButton>(e, "ongletEnCours")->text(), "En cours (4)") << c.saisie;
  }
  saisir(e, "champRecherche", "");
  cliquer(e, "ongletClotures");
  epuiserEvenements();
  // Check-in belongs to the current stays and is hidden on the closed tab.
  EXPECT_FALSE(enfant<QPushButton>(e, "boutonCheckin")->isVisibleTo(e));
  const QList<QWidget*> closes = cartes(e, "carteSejourCloture");
  ASSERT_EQ(closes.size(), 1);
  // 150 - 200 is held at 0 rather than shown as -50, and the balance is zero as well.
  EXPECT_EQ(texte(closes.first(), "texteMontantCloture"), "0,00\u00a0FC\nReste : 0,00\u00a0FC");
  // A closed stay offers no action button; its card reacts to a tap, tried further down.
  EXPECT_EQ(closes.first()->findChildren<QPushButton*>().size(), 0);
  capturer("sejours_clotures");
  // Kabila's stay is still in progress, so the search in the closed tab finds nothing: it filters
  // the tab on display and does not reach across to the other list.
  saisir(e, "champRecherche", "Kabila");
  EXPECT_EQ(texte(e, "texteVide"), "Aucun séjour clôturé.");
  // The ordinary case beside the clamped one: 50 x 3 - 20 = 130.
  EXPECT_EQ(
      HotelSejoursScreen::_montantCloture({{"prix_unitaire", 50.0}, {"nb_unites", 3.0}, {"remise", 20.0}}),
      130.0);
  // A tap opens the client file; the history opens by name.
  saisir(e, "champRecherche", "");
  // The cards are rebuilt once the search is cleared, so events run first and the tap lands on a
  // card of the new list.
  epuiserEvenements();
  QTest::mouseClick(cartes(e, "carteSejourCloture").first(), Qt::LeftButton);
  cliquer(e, "boutonHistoriqueClients");
  EXPECT_EQ(ouvertes, QStringList({"HotelFicheClientScreen", "HotelClientsScreen"}));
}

// Beyond the first page of closed stays: a card made by the search or by scrolling tells what its
// stay owes in each currency, and its tap gives the client file the whole stay.
TEST_F(HotelSejoursEcran, CloturesAuDelaDeLaPremierePage) {
  // More than two screens of 20 cards, with a last step that is only partly filled.
  const int n = 45;
  // Entry dates rise by one day per stay and the exit date is the same for all, so HSC00 has the
  // earliest entry. Each stay bills 2 x 50 = 100 FC and has paid 100, leaving the rooms settled.
  for (int i = 0; i < n; ++i)
    sejour(QStringLiteral("HSC%1").arg(i, 2, 10, QLatin1Char('0')), QString::number(100 + i),
           QStringLiteral("Hote %1").arg(i, 2, 10, QLatin1Char('0')), "cloture",
           {{"date_entree", QDate(2025, 1, 1).addDays(i).toString("yyyy-MM-dd") + "T09:00:00.000000"},
            {"date_sortie_reelle", "2025-03-01T09:00:00.000000"},
            {"nb_unites", 2.0},
            {"prix_unitaire", 50.0},
            {"montant_paye", 100.0},
            {"client_type", "societe"}});
  // The oldest, last of the list: paid for its room, owes a drink in dollars, a paid one in francs.
  conso("HSC00", "HCOA", "USD", 12.5);
  // Paid in full, 3 of 3, so it must not show up in the balance; the expected text below names
  // dollars alone.
  conso("HSC00", "HCOB", "FC", 3, 3);
  const char* attendu = "100,00\u00a0FC\nReste : 12,50\u00a0USD";
  HotelSejoursScreen* e = ecran();
  cliquer(e, "ongletClotures");
  epuiserEvenements();
  // The rows are all loaded at once; what comes in steps is the building of cards, 20 at first.
  ASSERT_EQ(e->clotures().size(), n);
  EXPECT_EQ(cartes(e, "carteSejourCloture").size(), 20);

  // This stay has no card yet, so finding it shows that the search runs over the loaded rows and
  // not over the cards already built.
  saisir(e, "champRecherche", "Hote 00");
  epuiserEvenements();
  ASSERT_EQ(cartes(e, "carteSejourCloture").size(), 1);
  EXPECT_EQ(texte(cartes(e, "carteSejourCloture").first(), "texteMontantCloture"), attendu);
  saisir(e, "champRecherche", "");
  epuiserEvenements();

  auto* defile = enfant<QScrollArea>(e, "defileSejours");
  ASSERT_TRUE(defile);
  // Reaching the bottom makes the screen add cards, which moves the maximum, so it is read again
  // on each turn. The exact count checked afterwards also shows that a stay does not get a second
  // card.
  for (int tour = 0; tour < 3; ++tour) {
    defile->verticalScrollBar()->setValue(defile->verticalScrollBar()->maximum());
    epuiserEvenements();
  }
  const QList<QWidget*> toutes = cartes(e, "carteSejourCloture");
  ASSERT_EQ(toutes.size(), n);
  QWidget* derniere = nullptr;
  // The card is picked by the rank it carries, n - 1 = 44 for the last one, so the test does not
  // rely on the order in which findChildren returns widgets.
  for (QWidget* c : toutes)
    if (c->property("rangSejour").toInt() == n - 1) derniere = c;
  ASSERT_TRUE(derniere);
  EXPECT_EQ(texte(derniere, "texteMontantCloture"), attendu);
  // The click is sent to the middle of the card, so the card is first scrolled into the visible
  // area.
  defile->ensureWidgetVisible(derniere);
  epuiserEvenements();
  QTest::mouseClick(derniere, Qt::LeftButton);
  // The client file must get the columns of the stored row, not just those a card displays;
  // client_type and the exit date are sampled for that.
  const Row s = fiche.value("sejour").toMap();
  EXPECT_EQ(s.value("iu").toString(), "HSC00");
  EXPECT_EQ(s.value("client_type").toString(), "societe");
  EXPECT_EQ(s.value("date_sortie_reelle").toString(), "2025-03-01T09:00:00.000000");
}

TEST_F(HotelSejoursEcran, MenuDesActionsSelonLeRole) {
  sejour("HSE1", "12", "Kabila");
  const QStringList tous{"prolonger", "payerconso", "bon", "conso"};
  // The role is compared without regard to case: the three spellings of admin get the extra
  // "annuler" entry at the end, while the two other roles get the four common ones.
  for (const char* role : {"Admin", "admin", "ADMIN", "User", "Appro"}) {
    // The role is set before the screen is built, and a new screen is opened for each role, so no
    // menu carries over from the previous one.
    pref("role", QString::fromLatin1(role));
    HotelSejoursScreen* e = ecran();
    const bool admin = QString::fromLatin1(role).toLower() == "admin";
    EXPECT_EQ(entrees(cartes(e).value(0)), admin ? tous + QStringList{"annuler"} : tous) << role;
    nav->back();
    epuiserEvenements();
  }
  // Both names are removed first, so finding them afterwards proves that raccorderHotel()
  // registered them. They are removed again to leave the registry as the next tests expect it.
  for (const char* nom : {"HotelSejoursScreen", "HotelConsommationsScreen"}) Pages::retirer(nom);
  raccorderHotel();
  for (const char* nom : {"HotelSejoursScreen", "HotelConsommationsScreen"}) {
    EXPECT_TRUE(Pages::existe(nom)) << nom;
    Pages::retirer(nom);
  }
}

TEST_F(HotelSejoursEcran, CheckinDUneReservationPayeeALArriveeUneSeuleFois) {
  chambre("12");
  tarif("HTF1", 30);
  semis().insert("hotel_reservations", {{"iu", "HRE1"},
                                        {"chambre_numero", "12"},
                                        {"client_nom", "Dupont"},
                                        {"client_tel", "0811"},
                                        {"date_debut", "2025-03-07T14:00:00.000000"},
                                        {"date_fin", "2025-03-10T10:00:00.000000"},
                                        {"acompte", 50.0},
                                        {"devise", "USD"},
                                        {"mode_tarif", "nuitee"},
                                        {"tarif_iu", "HTF1"},
                                        {"statut", "reservee"},
                                        {"idm", "M1"},
                                        {"id_suc", "S1"}});
  const Row res = base().rawQuery("SELECT * FROM hotel_reservations").first();
  // The reservation row is handed to the constructor, and the sheet appears with no click on the
  // check-in button.
  auto* e = montrer(new HotelSejoursScreen(res));
  auto* f = qobject_cast<FeuilleCheckin*>(attendreDialogue("feuilleCheckin"));
  ASSERT_TRUE(f);
  // From the 7th at 14:00 to the 10th at 10:00 is 2 days and 20 hours, counted as 3 nights.
  EXPECT_EQ(f->quantite(), 3);
  EXPECT_EQ(enfant<HotelClientAutocomplete>(f, "HotelClientAutocomplete")->texte(), "Dupont");
  // Its own reservation does not hold the room against it.
  EXPECT_EQ(texte(f, "texteDisponibilite"), "Chambre disponible sur cette période.");
  // 3 nights x 30 = 90 USD, and the deposit of 50 leaves 40.
  EXPECT_EQ(texte(f, "texteTotal"), "90,00\u00a0USD");
  EXPECT_EQ(texte(f, "texteReste"), "40,00\u00a0USD");
  // Paid at departure, the sheet says where an instalment is taken meanwhile.
  EXPECT_TRUE(enfant<QLabel>(f, "aidePaiementSortie")->isVisibleTo(f));
  // Index 1 is payment on arrival: the hint about paying later goes away, the button announces the
  // collection, and the stay is stored with "checkin" as its timing.
  enfant<QComboBox>(f, "choixPaiement")->setCurrentIndex(1);
  EXPECT_FALSE(enfant<QLabel>(f, "aidePaiementSortie")->isVisibleTo(f));
  EXPECT_EQ(enfant<QPushButton>(f, "boutonConfirmerCheckin")->text(), "Check-in + encaisser");
  cliquer(f, "boutonIdentite");
  capturer("checkin_feuille", f);
  cliquer(f, "boutonConfirmerCheckin");
  // Waits for both effects, the receipt page and the reloaded list, since the stay is read from
  // that list just below.
  ASSERT_TRUE(attendreQue([&] { return recus.size() == 1 && e->enCours().size() == 1; }));
  const Row s = e->enCours().first();
  // The amount paid is the whole 90, deposit included, while the deposit is also kept apart as 50.
  // Only the remaining 40 appears as collected on the receipt.
  EXPECT_EQ(montants::centimes(s.value("montant_paye").toDouble()), 9000);
  EXPECT_EQ(montants::centimes(s.value("acompte").toDouble()), 5000);
  EXPECT_EQ(s.value("infos_json"), "");
  EXPECT_EQ(s.value("paiement_timing"), "checkin");
  // The booking has to leave "reservee", otherwise it would go on holding the room beside the stay
  // that came from it.
  EXPECT_EQ(valeur("SELECT statut FROM hotel_reservations WHERE iu = 'HRE1'"), "honoree");
  const QString note = recus[0].value("note").toString();
  EXPECT_TRUE(note.contains("Acompte deja verse: 50,00\u00a0USD")) << note.toStdString();
  EXPECT_TRUE(note.contains("Encaisse: 40,00\u00a0USD")) << note.toStdString();
  // The receipt carries the key of the sale that was written, which ties the printed paper to its
  // row.
  EXPECT_EQ(recus[0].value("iu"), valeur("SELECT iu FROM ventes"));
  // The reload opens no second check-in.
  laisserPasserTempsReel(100);  // a second sheet, were the reload to open one, would show meanwhile
  EXPECT_FALSE(dialogue("feuilleCheckin"));
}

// Two devices reserved room 12 for the same nights before either pulled: the check-in of one says what
// holds the room and what to do, and another room lets it through.
TEST_F(HotelSejoursEcran, CheckinDUneChambreReserveeDeuxFoisDitPourquoiEtLaisseChoisir) {
  chambre("12");
  chambre("14");
  tarif("HTF1", 30);
  // Both bookings cover the same nights in room 12. The first is the one being checked in, so the
  // second alone stands in its way.
  for (const auto& [iu, client] : {std::pair{"HRE1", "Dupont"}, {"HRE2", "Martin"}})
    semis().insert("hotel_reservations", {{"iu", iu},
                                          {"chambre_numero", "12"},
                                          {"client_nom", client},
                                          {"date_debut", "2025-03-07T14:00:00.000000"},
                                          {"date_fin", "2025-03-10T10:00:00.000000"},
                                          {"devise", "USD"},
                                          {"mode_tarif", "nuitee"},
                                          {"statut", "reservee"},
                                          {"status", "0"},
                                          {"idm", "M1"},
                                          {"id_suc", "S1"}});
  // The query names HRE1, so which of the two bookings is opened does not depend on row order.
  montrer(
      new HotelSejoursScreen(base().rawQuery("SELECT * FROM hotel_reservations WHERE iu = 'HRE1'").first()));
  auto* f = qobject_cast<FeuilleCheckin*>(attendreDialogue("feuilleCheckin"));
  ASSERT_TRUE(f);
  auto* valider = enfant<QPushButton>(f, "boutonConfirmerCheckin");
  EXPECT_EQ(valider->text(), "Chambre déjà occupée");
  // The button remains clickable although the room is held: a click explains the conflict, keeps
  // the sheet open and writes no stay.
  cliquer(f, "boutonConfirmerCheckin");
  epuiserEvenements();
  EXPECT_TRUE(f->isVisible());
  EXPECT_EQ(
      Avis::dernier(),
      "Chambre 12 occupée sur cette période : Réservation Martin du 2025-03-07 au 2025-03-10. Choisissez "
      "une autre chambre, ou annulez ou déplacez cette réservation (Réservations).");
  EXPECT_EQ(valeur("SELECT COUNT(*) FROM hotel_sejours").toInt(), 0);
  auto* choix = enfant<QComboBox>(f, "choixChambre");
  // The entry is searched by partial text, so the test holds even if the list shows more than the
  // room number.
  choix->setCurrentIndex(choix->findText("14", Qt::MatchContains));
  EXPECT_NE(valider->text(), "Chambre déjà occupée");
}

TEST_F(HotelSejoursEcran, CheckinAuDepartBonDeSejourEtConflitAuMomentDEnregistrer) {
  chambre("12");
  chambre("14", "maintenance");
  // With a price of 0 there is nothing to add up, so the sheet hides its recap box.
  tarif("HTF1", 0, "FC");
  // A closed stay is enough to make the client known: the suggestion offered below is built from
  // this row.
  sejour("HSE0", "99", "Sodeico SA", "cloture",
         {{"client_type", "societe"}, {"societe", "Sodeico"}, {"client_tel", "0990099"}});
  HotelSejoursScreen* e = ecran();
  cliquer(e, "boutonCheckin");
  auto* f = qobject_cast<FeuilleCheckin*>(attendreDialogue("feuilleCheckin"));
  ASSERT_TRUE(f);
  EXPECT_FALSE(enfant<QWidget>(f, "boiteRecap")->isVisibleTo(f));
  EXPECT_EQ(enfant<QPushButton>(f, "boutonConfirmerCheckin")->text(), "Enregistrer le check-in");
  // An empty name does nothing.
  cliquer(f, "boutonConfirmerCheckin");
  EXPECT_TRUE(f->isVisible());
  // A known company fills its kind and its name to bill.
  auto* nom = enfant<HotelClientAutocomplete>(f, "HotelClientAutocomplete");
  // Part of a name in lower case is enough to bring up "Sodeico SA".
  nom->setTexte("sodei");
  ASSERT_EQ(nom->suggestions().size(), 1);
  nom->choisir(0);
  EXPECT_EQ(f->clientType(), "societe");
  EXPECT_EQ(f->societe(), "Sodeico");
  EXPECT_EQ(f->telephone(), "0990099");
  // Goes back to the first client type before the name is retyped, then to the company type, so
  // the fields are also exercised after a change of type.
  enfant<QComboBox>(f, "choixTypeClient")->setCurrentIndex(0);
  saisir(f, "champNomClient", " Kabila ");
  enfant<QComboBox>(f, "choixTypeClient")->setCurrentIndex(1);
  saisir(f, "champSociete", "Sodeico");
  saisir(f, "champ_soc_rccm", "CD/GOM/1");
  // The room is taken between the opening and the saving.
  semis().insert("hotel_reservations", {{"iu", "HRE9"},
                                        {"chambre_numero", "12"},
                                        {"client_nom", "Autre"},
                                        {"date_debut", "2025-03-07T00:00:00"},
                                        {"date_fin", "2025-03-09T00:00:00"},
                                        {"statut", "reservee"},
                                        {"idm", "M1"},
                                        {"id_suc", "S1"}});
  // The sheet was filled while the room was free, so its own display can't know about the new
  // booking. The save has to check the tables again, and the refusal must leave both the stay and
  // the room untouched.
  cliquer(f, "boutonConfirmerCheckin");
  ASSERT_TRUE(attendreQue([&] { return Avis::dernier().startsWith("Chambre déjà occupée/réservée ("); }));
  // Restricted to current stays because the closed one seeded above is in the same table.
  EXPECT_EQ(valeur("SELECT COUNT(*) FROM hotel_sejours WHERE statut = 'en_cours'").toInt(), 0);
  EXPECT_EQ(valeur("SELECT statut FROM hotel_chambres WHERE numero = '12'"), "libre");

  semis().execute("DELETE FROM hotel_reservations");
  // The booking was deleted behind the screen's back, so the screen is reloaded before a new sheet
  // is opened.
  attendre(e->_load());
  cliquer(e, "boutonCheckin");
  f = qobject_cast<FeuilleCheckin*>(attendreDialogue("feuilleCheckin"));
  ASSERT_TRUE(f);
  saisir(f, "champNomClient", "Kabila");
  enfant<QComboBox>(f, "choixTypeClient")->setCurrentIndex(1);
  // The spaces around the value are trimmed before it is stored, as the JSON checked below shows.
  saisir(f, "champ_soc_rccm", " CD/GOM/1 ");
  cliquer(f, "boutonConfirmerCheckin");
  ASSERT_TRUE(attendreQue([&] { return recus.size() == 1 && e->enCours().size() == 1; }));
  EXPECT_EQ(recus[0].value("titre"), "BON DE SÉJOUR");
  const Row s = e->enCours().first();
  EXPECT_EQ(montants::centimes(s.value("montant_paye").toDouble()), 0);
  EXPECT_EQ(s.value("client_type"), "societe");
  // Only what was filled in is written: the company name left blank gives no key. The comparison
  // is on the exact text, so key order and compact form matter.
  EXPECT_EQ(s.value("infos_json"), R"({"client_type":"societe","soc_rccm":"CD/GOM/1"})");
  // Nothing was collected on arrival, so the stay gives a voucher and no sale.
  EXPECT_EQ(valeur("SELECT COUNT(*) FROM ventes").toInt(), 0);
}

TEST_F(HotelSejoursEcran, DepartBoutonsSelonLeRoleEtRemiseAuDelaDuDu) {
  chambre("12", "occupee");
  sejour("HSE1", "12", "Kabila");
  conso("HSE1", "HCO1", "USD", 10);
  // The expected buttons are listed in creation order. Releasing the room without collecting is
  // offered to the admin and not to an ordinary user.
  struct Cas {
    const char* role;
    QStringList boutons;
  } cas[] = {{"admin", {"Fermer", "Libérer sans encaisser", "Encaisser & libérer"}},
             {"User", {"Fermer", "Encaisser & libérer"}}};
  for (const Cas& c : cas) {
    pref("role", QString::fromLatin1(c.role));
    HotelSejoursScreen* e = ecran();
    cliquer(cartes(e).value(0), "boutonDepart");
    QDialog* d = attendreDialogue("dialogueCheckout");
    ASSERT_TRUE(d);
    EXPECT_EQ(boutons(d), c.boutons) << c.role;
    // The two booked nights are due, 2 x 30 = 60 FC, although the clock is only two hours past the
    // entry. The drink stays apart in its own currency and is not converted.
    EXPECT_EQ(texte(d, "texteReste_FC"), "60,00\u00a0FC");
    EXPECT_EQ(texte(d, "texteReste_USD"), "10,00\u00a0USD");
    if (QLatin1String(c.role) == QLatin1String("admin")) capturer("checkout_dialogue", d);
    // Rejecting the dialog leaves the stay open, so the next role starts from the same state.
    d->reject();
    nav->back();
    epuiserEvenements();
  }
  // Without the consumption, a discount beyond the 60 FC due is refused under its field and releases
  // nothing; the whole 60 leaves "Libérer" alone and is stored, from a user allowed to grant it.
  pref("tva", "oui");
  // Leaves the room as the sole debt, in one currency, so that a discount can bring the whole
  // balance to zero.
  semis().execute("DELETE FROM hotel_consommations");
  HotelSejoursScreen* e = ecran();
  cliquer(cartes(e).value(0), "boutonDepart");
  QDialog* d = attendreDialogue("dialogueCheckout");
  ASSERT_TRUE(d);
  // The comma is read as a decimal mark: 100,5 is a valid number and is refused for its size, not
  // its form.
  saisir(d, "champRemise", "100,5");
  epuiserEvenements();
  EXPECT_EQ(texte(d, "erreurRemise"), "Remise accordée : elle ne peut pas dépasser 60,00\u00a0FC.");
  // A refused discount is not applied even in part: the balance stays at 60 instead of falling to
  // zero.
  EXPECT_EQ(texte(d, "texteReste_FC"), "60,00\u00a0FC");
  cliquer(d, "boutonEncaisser");
  epuiserEvenements();
  EXPECT_TRUE(d->isVisible());
  EXPECT_EQ(valeur("SELECT statut FROM hotel_chambres WHERE numero = '12'"), "occupee");
  saisir(d, "champRemise", "60");
  epuiserEvenements();
  // With 60 - 60 = 0 left there is nothing to collect, so the collecting button gives way to a
  // plain release.
  EXPECT_EQ(boutons(d), QStringList({"Fermer", "Libérer"}));
  EXPECT_EQ(texte(d, "texteRemise"), "- 60,00\u00a0FC");
  cliquer(d, "boutonLiberer");
  ASSERT_TRUE(attendreQue([&] { return e->clotures().size() == 1; }));
  EXPECT_EQ(montants::centimes(valeur("SELECT remise FROM hotel_sejours").toDouble()), 6000);
  EXPECT_EQ(valeur("SELECT statut FROM hotel_chambres WHERE numero = '12'"), "libre");
  EXPECT_EQ(Avis::dernier(), "Chambre libérée.");
  // A stay wholly covered by a discount closes without a sale, because no money came in.
  EXPECT_EQ(valeur("SELECT COUNT(*) FROM ventes").toInt(), 0);
}

// The check-out offers a discount only to the Admin and to users with "Accorder des remises".
TEST_F(HotelSejoursEcran, DepartRemiseSelonLeDroit) {
  chambre("12", "occupee");
  sejour("HSE1", "12", "Kabila");
  for (const CasDroitRemise& c : kCasDroitRemise) {
    SCOPED_TRACE(c.nom());
    appliquerDroitRemise(c);
    HotelSejoursScreen* e = ecran();
    cliquer(cartes(e).value(0), "boutonDepart");
    QDialog* d = attendreDialogue("dialogueCheckout");
    ASSERT_TRUE(d);
    // Without the right, the field is not created at all, rather than shown disabled. The balance
    // below is the same in each case.
    EXPECT_EQ(enfant<QLineEdit>(d, "champRemise") != nullptr, c.accorde);
    EXPECT_EQ(texte(d, "texteReste_FC"), "60,00\u00a0FC");
    d->reject();
    nav->back();
    epuiserEvenements();
  }
}

TEST_F(HotelSejoursEcran, DepartDeuxDevisesUnRecuEtRemboursement) {
  chambre("12", "occupee");
  sejour("HSE1", "12", "Kabila");
  conso("HSE1", "HCO1", "USD", 10);
  HotelSejoursScreen* e = ecran();
  cliquer(cartes(e).value(0), "boutonDepart");
  QDialog* d = attendreDialogue("dialogueCheckout");
  ASSERT_TRUE(d);
  cliquer(d, "boutonEncaisser");
  ASSERT_TRUE(attendreQue([&] { return recus.size() == 1 && e->clotures().size() == 1; }));
  // One sale row per currency, both bearing the stay's key as their invoice, while the guest gets
  // a single receipt with two lines.
  EXPECT_EQ(valeur("SELECT COUNT(*) FROM ventes WHERE facture = 'HSE1'").toInt(), 2);
  EXPECT_EQ(recus[0].value("lignes").toList().size(), 2);
  EXPECT_EQ(recus[0].value("titre"), "REÇU DE PAIEMENT");
  EXPECT_EQ(recus[0].value("abonne").toMap().value("rubrique"), "INFORMATIONS CLIENT");
  EXPECT_TRUE(
      recus[0].value("note").toString().contains("Encaisse: 60,00\u00a0FC\nEncaisse: 10,00\u00a0USD"));
  // The receipt says what was billed: the nights charged, the room and the consumptions.
  const QString note = recus[0].value("note").toString();
  // The number of nights is read back from the closed stay, so the receipt is checked against what
  // was stored and not against a second calculation.
  const QString nuits =
      montants::formatQuantiteFr(valeur("SELECT nb_unites FROM hotel_sejours WHERE iu = 'HSE1'").toDouble());
  EXPECT_TRUE(note.contains("Duree facturee: " + nuits + " nuit(s)")) << note.toStdString();
  EXPECT_TRUE(note.contains("Chambre: 60,00\u00a0FC\nConsommations: 10,00\u00a0USD")) << note.toStdString();
  // The closed stay owes nothing in either currency.
  cliquer(e, "ongletClotures");
  epuiserEvenements();
  EXPECT_EQ(texte(cartes(e, "carteSejourCloture").value(0), "texteMontantCloture"),
            "60,00\u00a0FC\nReste : 0,00\u00a0FC");
  capturer("sejours_clotures_paye");
  cliquer(e, "ongletEnCours");

  // Paid more than the room: the refund.
  recus.clear();
  // The room comes to 60 FC and 100 has been paid, so 40 is to be given back. The first stay is
  // closed by now, which makes this one the only current card.
  sejour("HSE2", "14", "Tshala", "en_cours", {{"montant_paye", 100.0}});
  attendre(e->_load());
  cliquer(cartes(e).value(0), "boutonDepart");
  d = attendreDialogue("dialogueCheckout");
  ASSERT_TRUE(d);
  // Too much paid replaces the collecting buttons by a choice between keeping and refunding the
  // difference.
  EXPECT_EQ(boutons(d), QStringList({"Fermer", "Ne rien rembourser", "Rembourser & libérer"}));
  EXPECT_EQ(texte(d, "texteTropPercu"), "40,00\u00a0FC");
  cliquer(d, "boutonRembourser");
  ASSERT_TRUE(attendreQue([&] { return recus.size() == 1; }));
  EXPECT_EQ(recus[0].value("titre"), "REÇU DE REMBOURSEMENT");
  // The refund is stored as an expense of 40 FC, under its own category.
  const Row dep = base().rawQuery("SELECT * FROM depenses").first();
  EXPECT_EQ(montants::centimes(dep.value("montant").toDouble()), 4000);
  EXPECT_EQ(dep.value("categorie"), "Remboursement hôtel");
}

TEST_F(HotelSejoursEcran, PayerLesConsommationsDeuxDevises) {
  sejour("HSE1", "12", "Kabila");
  conso("HSE1", "HCO1", "USD", 10);
  conso("HSE1", "HCO2", "FC", 5000);
  // Already paid in full: it must be left out of the lines waiting, which are therefore 2 and not
  // 3.
  conso("HSE1", "HCO3", "FC", 2000, 2000);
  HotelSejoursScreen* e = ecran();
  declencher(cartes(e).value(0), "payerconso");
  QDialog* d = attendreDialogue("dialoguePayerConso");
  ASSERT_TRUE(d);
  EXPECT_EQ(texte(d, "texteAttente"), "2 ligne(s) en attente");
  // One amount per currency. The francs come first although the dollar line was seeded first, so
  // the order shown is not the order of entry.
  EXPECT_EQ(textes(d, "libelleAEncaisser"), QStringList({"À encaisser (FC)", "À encaisser (USD)"}));
  capturer("payer_conso", d);
  cliquer(d, "boutonEncaisser");
  ASSERT_TRUE(attendreQue([&] { return recus.size() == 1; }));
  EXPECT_EQ(recus[0].value("titre"), "RECU DE CONSOMMATIONS");
  EXPECT_EQ(recus[0].value("lignes").toList().size(), 2);
  EXPECT_TRUE(recus[0].value("note").toString().startsWith(
      "Consommations reglees en cours de sejour.\n2 ligne(s)\n"));
  // The two lines just settled plus the one that was paid beforehand.
  EXPECT_EQ(valeur("SELECT COUNT(*) FROM hotel_consommations WHERE paye > 0").toInt(), 3);
  // Nothing left to pay.
  ASSERT_TRUE(attendreQue([&] { return !e->enChargement(); }));
  // Triggered again after the reload, on a freshly built card. With nothing owed, a notice
  // replaces the dialog.
  declencher(cartes(e).value(0), "payerconso");
  ASSERT_TRUE(attendreQue([&] { return Avis::dernier() == "Aucune consommation en attente de paiement."; }));
  EXPECT_FALSE(dialogue("dialoguePayerConso"));
}

TEST_F(HotelSejoursEcran, EcranDesConsommations) {
  sejour("HSE1", "12", "Kabila", "en_cours", {{"devise", "USD"}});
  auto* c = montrer(new HotelConsommationsScreen(base().rawQuery("SELECT * FROM hotel_sejours").first()));
  ASSERT_TRUE(attendreQue([&] { return !c->enChargement(); }));
  // With no line yet, the total is still shown, as zero in the stay's currency.
  EXPECT_EQ(textes(c, "texteTotalDevise"), QStringList{"0,00\u00a0USD"});
  EXPECT_EQ(texte(c, "texteVide"), "Aucune consommation.");
  cliquer(c, "boutonAjouter");
  auto* f = qobject_cast<FeuilleConsommation*>(attendreDialogue("feuilleConsommation"));
  ASSERT_TRUE(f);
  cliquer(f, "ongletLibre");
  saisir(f, "champLibelle", "Blanchisserie");
  saisir(f, "champQuantite", "2");
  // An unreadable price shows the error and keeps the sheet open with its other fields, so only
  // the price is typed again below.
  saisir(f, "champPrix", "abc");
  cliquer(f, "boutonAjouterConso");
  EXPECT_TRUE(enfant<QLabel>(f, "erreurSaisie")->isVisibleTo(f));
  saisir(f, "champPrix", "5,5");
  capturer("consommation_feuille", f);
  cliquer(f, "boutonAjouterConso");
  ASSERT_TRUE(attendreQue([&] { return c->consommations().size() == 1; }));
  const Row r = c->consommations().first();
  // 2 x 5,5 = 11, that is 1100 hundredths. The line takes its currency from the stay, which was
  // seeded in dollars.
  EXPECT_EQ(montants::centimes(r.value("montant").toDouble()), 1100);
  EXPECT_EQ(r.value("devise"), "USD");
  EXPECT_EQ(textes(c, "texteTotalDevise"), QStringList{"11,00\u00a0USD"});
  capturer("consommations");
  cliquer(c, "boutonFacturer");
  EXPECT_EQ(ouvertes, QStringList{"HotelFacturesScreen"});
  nav->back();
  epuiserEvenements();
  // The invoice page was opened on top, so the test first returned to this screen before deleting
  // the line.
  cliquer(cartes(c, "carteConsommation").value(0), "boutonSupprimer");
  ASSERT_TRUE(attendreQue([&] { return c->consommations().isEmpty() && !c->enChargement(); }));
  // Deleting marks the row and keeps it: the line leaves the screen while its status in the table
  // becomes "1".
  EXPECT_EQ(valeur("SELECT status FROM hotel_consommations"), "1");
}

TEST_F(HotelSejoursEcran, EnLigneUnDepartRefuseSAfficheEtRecharge) {
  enLigne(true);
  deposer("hotel_sejours", {QJsonObject{{"iu", "HSE1"},
                                        {"chambre_numero", "12"},
                                        {"client_nom", "Kabila"},
                                        {"date_entree", "2025-03-07T09:00:00.000000"},
                                        {"date_sortie_prevue", "2025-03-08T09:00:00.000000"},
                                        {"prix_unitaire", 30},
                                        {"devise", "FC"},
                                        {"statut", "en_cours"},
                                        {"status", "0"}}});
  HotelSejoursScreen* e = ecran();
  ASSERT_EQ(e->enCours().size(), 1);
  cliquer(cartes(e).value(0), "boutonDepart");
  QDialog* d = attendreDialogue("dialogueCheckout");
  ASSERT_TRUE(d);
  // The server starts failing only now, after the list and the dialog have loaded, so the failure
  // hits the departure itself.
  comportement(500, "{}");
  cliquer(d, "boutonEncaisser");
  ASSERT_TRUE(attendreQue([&] { return Avis::dernier() == "Erreur : HTTP 500"; }));
  // The lists are read again, which fails the same way, and no receipt is shown.
  EXPECT_TRUE(attendreQue(
      [&] { return !enfant<elementsHotel::PileChargement>(e, "pileChargement")->texteErreur().isEmpty(); }));
  EXPECT_TRUE(recus.isEmpty());
  // The requests sent are searched as well: a refused departure must not be followed by a separate
  // call recording money.
  QStringList actions;
  for (const RequeteHttp& r : requetesHotel()) actions << r.valeur("action");
  EXPECT_FALSE(actions.contains("enregistrer_acompte"));
}

// The payment and the marks of its lines are one call: a refused mark keeps the money back too.
TEST_F(HotelSejoursEcran, EnLigneUneMarqueRefuseeNEncaisseRien) {
  enLigne(true);
  const QJsonObject sej{{"iu", "HSE1"},           {"chambre_numero", "12"},
                        {"client_nom", "Kabila"}, {"date_entree", "2025-03-07T09:00:00.000000"},
                        {"devise", "FC"},         {"statut", "en_cours"},
                        {"status", "0"}};
  deposer("hotel_sejours", {sej});
  deposer("hotel_consommations", {QJsonObject{{"iu", "HCO1"},
                                              {"iu_sejour", "HSE1"},
                                              {"libelle", "Bière"},
                                              {"montant", 10},
                                              {"devise", "USD"},
                                              {"status", "0"}}});
  // Refuses just the requests whose steps include the marking of a line; returning nullopt leaves
  // the others to the test server's usual answer, so the screen can still load.
  serveurEssai().setIntercepteur([](const RequeteHttp& r) -> std::optional<ReponseHttp> {
    if (!r.valeur("etapes").contains(QLatin1String("marquer_conso_payee"))) return std::nullopt;
    return ReponseHttp::json(QJsonObject{{"status", "error"}, {"message", "Ligne verrouillée"}});
  });
  HotelSejoursScreen* e = ecran();
  declencher(cartes(e).value(0), "payerconso");
  QDialog* d = attendreDialogue("dialoguePayerConso");
  ASSERT_TRUE(d);
  cliquer(d, "boutonEncaisser");
  ASSERT_TRUE(attendreQue([&] { return Avis::dernier() == "Encaissement impossible : Ligne verrouillée"; }));
  EXPECT_TRUE(recus.isEmpty());
  // The interceptor is set on the server object and not on this screen, so it is removed once the
  // test is done with it.
  serveurEssai().setIntercepteur({});
}

// The stay paid through its invoice owes nothing at departure: no second collection, and the closed
// list says so.
TEST_F(HotelSejoursEcran, DepartDUnSejourPayeParSaFacture) {
  chambre("12", "occupee");
  sejourPayeParFacture();
  HotelSejoursScreen* e = ecran();
  cliquer(cartes(e).value(0), "boutonDepart");
  QDialog* d = attendreDialogue("dialogueCheckout");
  ASSERT_TRUE(d);
  // The discount of 13 and the 200 paid on the invoice are shown as deductions and together leave
  // nothing due, so the dialog offers the release alone.
  EXPECT_EQ(texte(d, "texteReste"), "0,00\u00a0USD");
  EXPECT_EQ(texte(d, "texteRemiseFactures"), "- 13,00\u00a0USD");
  EXPECT_EQ(texte(d, "textePayeFactures_USD"), "- 200,00\u00a0USD");
  EXPECT_EQ(boutons(d), QStringList({"Fermer", "Libérer"}));
  capturer("checkout_paye_par_facture", d);
  cliquer(d, "boutonLiberer");
  ASSERT_TRUE(attendreQue([&] { return e->clotures().size() == 1; }));
  // The money came in through the invoice, so closing the stay must not write a sale for it again.
  EXPECT_EQ(valeur("SELECT COUNT(*) FROM ventes").toInt(), 0);
  cliquer(e, "ongletClotures");
  epuiserEvenements();
  EXPECT_EQ(texte(cartes(e, "carteSejourCloture").value(0), "texteMontantCloture"),
            "180,00\u00a0USD\nReste : 0,00\u00a0USD");
}

// A whole stay: booked with a deposit in francs on a dollar rate, checked in, consumptions in both
// currencies, its invoice paid in part, then a discount and the check-out. Every screen, document
// and table tells the same figures, and no refund arises from the deposit.
TEST_F(HotelSejoursEcran, UnSejourEntierDeLaReservationAuDepart) {
  // The rate that links the two currencies: 56 000 FC / 2800 = 20 USD, the deposit found on the
  // booking below.
  pref("taux", "2800");
  chambre("12");
  tarif("HTF1", 60);
  HotelService h;
  HotelService::Acompte a;
  a.montant = 56000;
  a.devise = "FC";
  attendre(h.reserver({{"iu", "HRE1"},
                       {"chambre_numero", "12"},
                       {"chambre_iu", "HCH12S1"},
                       {"client_nom", "Kabila"},
                       {"client_tel", "0811"},
                       {"date_debut", "2025-03-07T11:00:00.000000"},
                       {"date_fin", "2025-03-09T11:00:00.000000"},
                       {"devise", "USD"},
                       {"mode_tarif", "nuitee"},
                       {"prix_unitaire", 60.0},
                       {"tarif_iu", "HTF1"}},
                      a));
  // Read back from the table so the screen gets the row as the service stored it, with the deposit
  // already in dollars.
  const Row res = base().rawQuery("SELECT * FROM hotel_reservations").first();
  EXPECT_EQ(montants::centimes(res.value("acompte").toDouble()), 2000);

  auto* e = montrer(new HotelSejoursScreen(res));
  auto* f = qobject_cast<FeuilleCheckin*>(attendreDialogue("feuilleCheckin"));
  ASSERT_TRUE(f);
  // Two nights at 60 make 120; less the deposit of 20, 100 remain. The sheet is confirmed with its
  // default timing, so this balance is left for the departure.
  EXPECT_EQ(texte(f, "texteTotal"), "120,00\u00a0USD");
  EXPECT_EQ(texte(f, "texteAcompteRecap"), "20,00\u00a0USD");
  EXPECT_EQ(texte(f, "texteReste"), "100,00\u00a0USD");
  cliquer(f, "boutonConfirmerCheckin");
  ASSERT_TRUE(attendreQue([&] { return recus.size() == 1 && e->enCours().size() == 1; }));
  const Row s = e->enCours().first();
  EXPECT_EQ(s.value("devise"), "USD");
  EXPECT_EQ(montants::centimes(s.value("acompte").toDouble()), 2000);
  const QString iu = s.value("iu").toString();
  conso(iu, "HCO1", "USD", 10);
  conso(iu, "HCO2", "FC", 14000);

  const QString iuFacture = attendre(h.genererFactureSejour(s, 0));
  // Reads the invoice anew at each call, because every payment changes its status and balances; a
  // saved copy would be out of date.
  const auto facture = [&] {
    return base().rawQuery("SELECT * FROM hotel_factures WHERE iu = ?", {iuFacture}).first();
  };
  EXPECT_EQ(montants::centimes(facture().value("montant_total").toDouble()), 11000);  // 120 + 10 - 20
  attendre(h.encaisser("USD", facture(), "Cash", {}, {}, 50));

  // Moves the clock to the end of the second night, exactly the planned departure, so the stay is
  // billed 2 nights with no overrun.
  horloge::fixer(QDateTime(QDate(2025, 3, 9), QTime(11, 0)));
  attendre(e->_load());
  cliquer(cartes(e).value(0), "boutonDepart");
  QDialog* d = attendreDialogue("dialogueCheckout");
  ASSERT_TRUE(d);
  // The dialog must see no excess: counting the deposit on the stay and again through the invoice
  // would make one appear.
  EXPECT_EQ(texte(d, "texteTropPercu"), "<absent>");
  EXPECT_FALSE(enfant<QPushButton>(d, "boutonRembourser"));
  saisir(d, "champRemise", "5");
  EXPECT_EQ(texte(d, "texteReste_USD"), "55,00\u00a0USD");
  // The discount is taken in the stay's currency, so the francs are untouched. Thousands are
  // grouped with a narrow no-break space and the currency follows a no-break space; plain spaces
  // would not match.
  EXPECT_EQ(texte(d, "texteReste_FC"), QString("14\u202f000,00\u00a0FC"));
  cliquer(d, "boutonEncaisser");
  // The first of the two papers is the voucher from the check-in; the second is the departure's
  // receipt, read below.
  ASSERT_TRUE(attendreQue([&] { return recus.size() == 2 && e->clotures().size() == 1; }));

  // The receipt: 120 + 10 - 5 - (20 + 50) = 55 USD, and the francs of the consumption.
  const QString note = recus[1].value("note").toString();
  for (const QString& ligne :
       {QString("Chambre: 120,00\u00a0USD"), QString("Consommations: 10,00\u00a0USD"),
        QString("Consommations: 14\u202f000,00\u00a0FC"), QString("Remise accordee: 5,00\u00a0USD"),
        QString("Deja paye: 70,00\u00a0USD"), QString("Encaisse: 55,00\u00a0USD"),
        QString("Encaisse: 14\u202f000,00\u00a0FC")})
    EXPECT_TRUE(note.contains(ligne)) << ligne.toStdString() << "\n" << note.toStdString();
  // The invoice is settled in both currencies; the stay owes nothing and nothing went back.
  EXPECT_EQ(facture().value("statut"), "payee");
  QStringList soldes;
  // Goes through the balance of each currency, so a debt left in francs can't hide behind a dollar
  // balance of zero.
  for (const auto& [dv, v] : attendre(h.soldesFacture(facture())).soldes)
    soldes << dv + "=" + QString::number(montants::centimes(v));
  EXPECT_EQ(soldes.join(' '), "USD=0 FC=0");
  const Row clos = base().rawQuery("SELECT * FROM hotel_sejours WHERE iu = ?", {iu}).first();
  const DuSejourHotel du = attendre(h.dusSejours({clos})).du(clos);
  EXPECT_TRUE(du.resteParDevise.isEmpty());
  EXPECT_EQ(montants::centimes(du.tropPercu), 0);
  EXPECT_EQ(valeur("SELECT COUNT(*) FROM depenses").toInt(), 0);
  // The money lines: the deposit as paid; the check-out's money settled the invoice, so it is the
  // invoice's instalments in each currency and no sale row.
  QStringList ventes;
  for (const Row& v : base().rawQuery("SELECT nature, devise, tot_pv FROM ventes ORDER BY id"))
    ventes << v.value("nature").toString() + " " + v.value("devise").toString() + " " +
                  QString::number(montants::centimes(v.value("tot_pv").toDouble()));
  // 56 000 FC in hundredths. The deposit is kept here in the currency handed over, although the
  // booking counts it as 20 USD.
  EXPECT_EQ(ventes, QStringList({"ACOMPTE HOTEL FC 5600000"}));
  QStringList tranches;
  for (const Row& p : base().rawQuery("SELECT note, devise, montant FROM hotel_paiements ORDER BY id"))
    tranches << p.value("note").toString() + " " + p.value("devise").toString() + " " +
                    QString::number(montants::centimes(p.value("montant").toDouble()));
  // The first instalment was taken without a note, hence the leading space. The other two come
  // from the departure, one per currency: 55 USD and 14 000 FC.
  EXPECT_EQ(tranches,
            QStringList({" USD 5000", "Encaissé au check-out USD 5500", "Encaissé au check-out FC 1400000"}));
  cliquer(e, "ongletClotures");
  epuiserEvenements();
  // The card shows the room at 120 and not 115: the departure discount of 5 does not lower the
  // amount displayed for the stay.
  EXPECT_EQ(texte(cartes(e, "carteSejourCloture").value(0), "texteMontantCloture"),
            "120,00\u00a0USD\nReste : 0,00\u00a0USD");
  EXPECT_EQ(attendre(h.statistiques()).impayesN, 0);
}

// A reservation kept with its deposit's currency (as bookings were written before): check-in counts
// the deposit in the rate's currency, and refuses one that no rate converts.
TEST_F(HotelSejoursEcran, CheckinConvertitLAcompteDUneAncienneReservation) {
  pref("taux", "2800");
  chambre("12");
  tarif("HTF1", 60);
  // The same booking twice: 56 000 FC converts to 20 USD at 2800, while nothing in the test gives
  // a rate for FCFA.
  for (const auto& [devise, acompte] : {std::pair{"FC", 56000.0}, std::pair{"FCFA", 1000.0}}) {
    SCOPED_TRACE(devise);
    // The key HRE1 is used again and the first row is the one read, so the booking of the previous
    // case has to go.
    semis().execute("DELETE FROM hotel_reservations");
    semis().insert("hotel_reservations", {{"iu", "HRE1"},
                                          {"chambre_numero", "12"},
                                          {"client_nom", "Kabila"},
                                          {"date_debut", "2025-03-07T11:00:00.000000"},
                                          {"date_fin", "2025-03-09T11:00:00.000000"},
                                          {"acompte", acompte},
                                          {"devise", devise},
                                          {"tarif_iu", "HTF1"},
                                          {"statut", "reservee"},
                                          {"idm", "M1"},
                                          {"id_suc", "S1"}});
    const Row res = base().rawQuery("SELECT * FROM hotel_reservations").first();
    auto* e = montrer(new HotelSejoursScreen(res));
    auto* f = qobject_cast<FeuilleCheckin*>(attendreDialogue("feuilleCheckin"));
    ASSERT_TRUE(f);
    cliquer(f, "boutonConfirmerCheckin");
    if (QLatin1String(devise) == QLatin1String("FC")) {
      ASSERT_TRUE(attendreQue([&] { return e->enCours().size() == 1; }));
      const Row s = e->enCours().first();
      EXPECT_EQ(s.value("devise"), "USD");
      EXPECT_EQ(montants::centimes(s.value("acompte").toDouble()), 2000);
      // Two nights at 60 less the converted 20 leave 100. A deposit taken as 56 000 dollars would
      // have shown as a huge excess instead.
      EXPECT_EQ(montants::centimes(attendre(HotelService().checkoutInfo(s)).value("reste").toDouble()),
                10000);
      // Cancels the stay and frees the room, so that in the second case the deposit is the only
      // reason left for a refusal.
      semis().execute("UPDATE hotel_sejours SET statut = 'annule'");
      semis().execute("UPDATE hotel_chambres SET statut = 'libre'");
    } else {
      ASSERT_TRUE(attendreQue([&] { return Avis::dernier().startsWith("Acompte en FCFA"); }));
      // The refusal comes before anything is stored; the cancelled stay of the first case is in
      // the table, hence the filter on status.
      EXPECT_EQ(valeur("SELECT COUNT(*) FROM hotel_sejours WHERE statut = 'en_cours'").toInt(), 0);
    }
    nav->back();
    epuiserEvenements();
  }
}

// All online: the check-out settles the stay's invoice on the server in both its currencies, with the
// discount on it, and the receipt's lines add up. Invoice 120 USD + 14 000 FC, 70 USD paid on it,
// then 44,50 USD and the francs collected with a discount of 5,50.
TEST_F(HotelSejoursEcran, EnLigneLeDepartRegleLaFactureDansSesDeuxDevises) {
  enLigne(true);
  deposer("hotel_sejours", {QJsonObject{{"iu", "HSE1"},
                                        {"chambre_numero", "12"},
                                        {"client_nom", "Kabila"},
                                        {"client_tel", "0811"},
                                        {"date_entree", "2025-03-07T11:00:00.000000"},
                                        {"date_sortie_prevue", "2025-03-09T11:00:00.000000"},
                                        {"mode_tarif", "nuitee"},
                                        {"prix_unitaire", 60},
                                        {"devise", "USD"},
                                        {"statut", "en_cours"}}});
  // On the server the line points to its stay by iu, where the local rows seeded by conso() use
  // the numeric id.
  deposer("hotel_consommations", {QJsonObject{{"iu", "HCO1"},
                                              {"iu_sejour", "HSE1"},
                                              {"libelle", "Repas"},
                                              {"montant", 14000},
                                              {"devise", "FC"}}});
  HotelService h;
  const Row s = attendre(h.getSejours("en_cours")).value(0);
  ASSERT_EQ(s.value("iu"), "HSE1");
  // Set before the invoice is made, at the planned departure, so that it bills exactly 2 x 60 =
  // 120 USD.
  horloge::fixer(QDateTime(QDate(2025, 3, 9), QTime(11, 0)));
  const QString iuFacture = attendre(h.genererFactureSejour(s, 0));
  // Asks the server for the invoices each time, to see the current status. If the invoice is not
  // found, an empty row is returned and the checks on its status fail plainly.
  const auto facture = [&] {
    for (const Row& f : attendre(h.getFactures()))
      if (f.value("iu") == iuFacture) return f;
    return Row{};
  };
  attendre(h.encaisser("USD", facture(), "Cash", {}, {}, 70));
  ASSERT_EQ(facture().value("statut"), "partiel");

  HotelSejoursScreen* e = ecran();
  cliquer(cartes(e).value(0), "boutonDepart");
  QDialog* d = attendreDialogue("dialogueCheckout");
  ASSERT_TRUE(d);
  saisir(d, "champRemise", "5,50");
  // 120 - 70 - 5,50 = 44,50 USD; the francs are owed in full since the payment and the discount
  // were both in dollars.
  EXPECT_EQ(texte(d, "texteReste_USD"), "44,50\u00a0USD");
  EXPECT_EQ(texte(d, "texteReste_FC"), QString("14\u202f000,00\u00a0FC"));
  cliquer(d, "boutonEncaisser");
  ASSERT_TRUE(attendreQue([&] { return recus.size() == 1 && e->clotures().size() == 1; }));

  const QString note = recus[0].value("note").toString();
  for (const QString& ligne :
       {QString("Chambre: 120,00\u00a0USD"), QString("Consommations: 14\u202f000,00\u00a0FC"),
        QString("Remise accordee: 5,50\u00a0USD"), QString("Deja paye: 70,00\u00a0USD"),
        QString("Encaisse: 44,50\u00a0USD"), QString("Encaisse: 14\u202f000,00\u00a0FC")})
    EXPECT_TRUE(note.contains(ligne)) << ligne.toStdString() << "\n" << note.toStdString();
  // The server's invoice: settled, its discount a line of its own, the check-out's money on it.
  const Row f = facture();
  EXPECT_EQ(f.value("statut"), "payee");
  EXPECT_EQ(montants::centimes(f.value("solde").toDouble()), 0);
  // The discount is written among the invoice's lines, which is what lets it reach zero with 70 +
  // 44,50 paid against 120.
  EXPECT_TRUE(f.value("lignes_json").toString().contains("Remise au départ"));
  QStringList soldes;
  for (const auto& [dv, v] : attendre(h.soldesFacture(f)).soldes)
    soldes << dv + "=" + QString::number(montants::centimes(v));
  EXPECT_EQ(soldes.join(' '), "USD=0 FC=0");
  QStringList paiements;
  for (const Row& p : attendre(h.getPaiements(iuFacture)))
    paiements << p.value("devise").toString() + " " +
                     QString::number(montants::centimes(p.value("montant").toDouble())) + " " +
                     p.value("note").toString();
  // Sorted so that the check does not depend on the order in which the server returns payments.
  // The entry ending in a space is the earlier payment, which has no note.
  paiements.sort();
  EXPECT_EQ(paiements,
            QStringList({"FC 1400000 Encaissé au check-out", "USD 4450 Encaissé au check-out", "USD 7000 "}));
  // The closed stay owes nothing: the invoice took the money, not the stay a second time.
  const Row clos = attendre(h.getSejours("cloture")).value(0);
  // The discount sits on the invoice, so the stay must not hold it too: counted twice, it would
  // turn into 5,50 paid in excess.
  EXPECT_EQ(montants::centimes(clos.value("remise").toDouble()), 0);
  const DuSejourHotel du = attendre(h.dusSejours({clos})).du(clos);
  EXPECT_TRUE(du.resteParDevise.isEmpty());
  EXPECT_EQ(montants::centimes(du.tropPercu), 0);
  cliquer(e, "ongletClotures");
  epuiserEvenements();
  EXPECT_EQ(texte(cartes(e, "carteSejourCloture").value(0), "texteMontantCloture"),
            "120,00\u00a0USD\nReste : 0,00\u00a0USD");
}

// Both front-desk lists read their rows again when a pull brings rooms or stays, whichever opened
// first: a booking offered as soon as a room arrived, a stay counted as soon as it arrived.
TEST_F(HotelSejoursEcran, LesListesSuiventLesReceptions) {
  sejour("HSE1", "12", "Kabila");
  HotelSejoursScreen* sejours = ecran();
  EXPECT_EQ(enfant<QPushButton>(sejours, "ongletEnCours")->text(), "En cours (1)");
  // Opened on top of the stays screen, which stays alive underneath; both are thus present when
  // the tables change.
  auto* bureau = montrer(new HotelReservationsScreen);
  ASSERT_TRUE(attendreQue([&] { return !bureau->enChargement(); }));
  cliquer(bureau, "boutonReserver");
  epuiserEvenements();
  // With no room known, the button gives a notice and opens no sheet. This fixes the starting
  // point for the same click after the reception.
  EXPECT_EQ(Avis::dernier(), "Créez d'abord au moins une chambre.");

  chambre("12");
  sejour("HSE2", "14", "Mwamba");
  // Seeding alone tells the screens nothing: this signal, naming the tables received, is what
  // makes them read again.
  AvisReception::signaler({QStringLiteral("hotel_chambres"), QStringLiteral("hotel_sejours")});
  ASSERT_TRUE(attendreQue([&] { return !bureau->enChargement(); }));
  cliquer(bureau, "boutonReserver");
  EXPECT_TRUE(attendreDialogue("feuilleReservation"));
  // The booking sheet is closed before going back, so that it no longer stands over the page being
  // left.
  rejeterDialogues();
  epuiserEvenements();
  // The stays screen lay under the bookings: read again once back on top.
  nav->back();
  ASSERT_TRUE(
      attendreQue([&] { return enfant<QPushButton>(sejours, "ongletEnCours")->text() == "En cours (2)"; }));
}
