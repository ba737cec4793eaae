/*
 * Checks the sale of bus seats and the closing of a trip, through the trip page and through the
 * functions beneath it. The parameterised tests run locally and online, and read their results
 * back through helpers that hide which store holds them. The fixture puts a trip in progress in
 * the preferences and seeds its row and three seats; a test then opens the page, brings up a
 * seat's form, fills it and clicks. The page works asynchronously, so most actions are followed by
 * a wait on a condition before anything is asserted. The last two tests bypass the page and lose
 * the server's answers on purpose, to show that a retry completes the operation exactly once.
 */
#include <QCheckBox>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

#include "core/operation_unique.h"
#include "core/taches.h"
#include "fixture_accueil_transport.h"
#include "secteurs/transport/course_en_cours.h"
#include "secteurs/transport/courses_page.h"
#include "secteurs/transport/impression_transaction_transport.h"
#include "secteurs/transport/vente_billet.h"
#include "serveur_essai/endpoint_courses.h"
#include "support/ecran_essai.h"
#include "support/semis_essai.h"
#include "support/spool_impression.h"
#include "ui/erreur_champ.h"

namespace vb = venteBillet;

// Service amounts take a decimal comma; the fare prefills by the register's amount rule; only
// services in the trip's currency may be ticked.
TEST(VenteBilletRegles, MontantsEtDevises) {
  // A whole fare is shown without decimals, and a fractional one keeps a point rather than a
  // comma. Zero gives "0", not an unfilled field.
  EXPECT_EQ(vb::montantInitial(15000), "15000");
  EXPECT_EQ(vb::montantInitial(12.5), "12.5");
  EXPECT_EQ(vb::montantInitial(0), "0");
  // A service whose currency is null counts as being in the trip's currency and can be ticked; one
  // in USD on an FC trip cannot.
  EXPECT_TRUE(vb::cochable({{"devise", "FC"}}, "FC"));
  EXPECT_TRUE(vb::cochable({{"devise", QVariant()}}, "FC"));
  EXPECT_FALSE(vb::cochable({{"devise", "USD"}}, "FC"));
  // One row for each form an amount can take: a number, text with a decimal comma, unreadable text
  // and null. The last two add nothing and raise no error, so the total is 2000 + 1500.5 = 3500.5.
  const Rows services = {{{"iu", "A"}, {"montant", 2000}},
                         {{"iu", "B"}, {"montant", "1500,5"}},
                         {{"iu", "C"}, {"montant", "abc"}},
                         {{"iu", "D"}, {"montant", QVariant()}}};
  EXPECT_EQ(vb::montantServices(services, {"A", "B", "C", "D"}), 3500.5);
  EXPECT_EQ(vb::montantServices(services, {"B"}), 1500.5);
}

// Shared setup for both modes: a trip to Kananga at 17000 FC that left at kilometre 1200, with one
// seat to sell and one already sold.
class CoursesTransport : public FixtureAccueilTransport {
 protected:
  void SetUp() override {
    FixtureAccueilTransport::SetUp();
    // The ticket screen that a sale opens prints into the spool, not the system dialog.
    spool = SpoolImpression::installer();
    // The fare is stored as a double and the other keys as text. course_iu must match the row
    // seeded below, because the closing tests expect that row to be updated.
    auto& p = PreferencesStore::instance();
    reglerPreferences({"email=agent@trans.cd", "numero_course=20250314081530", "destination_iu=D1",
                       "destination_libelle=Kananga"});
    p.setDouble("destination_montant", 17000);
    reglerPreferences({"destination_devise=FC", "chauffeur_iu=C1", "chauffeur=Kabeya",
                       "kilometre_depart=1200", "course_iu=ZEVCOURSE1"});
    semer("courses_transport",
          {{"iu", "ZEVCOURSE1"}, {"numero_course", "20250314081530"}, {"statut", "en_cours"}});
    // A1 is free, A2 is sold to Tshala, and B9 carries status "1", which keeps it off the page:
    // the tests expect two seats there, not three.
    semer("sieges_engins", {{"nom", "A1"}, {"etat", "Disponible"}, {"occupant", ""}, {"iu", "S-A1"}});
    semer("sieges_engins", {{"nom", "A2"}, {"etat", "Occupé"}, {"occupant", "Tshala"}, {"iu", "S-A2"}});
    semer("sieges_engins",
          {{"nom", "B9"}, {"etat", "Disponible"}, {"occupant", ""}, {"iu", "S-B9"}, {"status", "1"}});
  }
  // The print service is set globally, so it is withdrawn before the base fixture goes; otherwise
  // this test's spool would still receive what a later test prints.
  void TearDown() override {
    ServiceImpression::definir(nullptr);
    FixtureAccueilTransport::TearDown();
  }
  std::shared_ptr<SpoolImpression> spool;
  // SV1 and SV2 can be ticked on an FC trip and add up to 3500.5; SV3 is in USD and must stay
  // disabled.
  void semerServices() {
    semer("services_transport", {{"iu", "SV1"}, {"libelle", "Bagage"}, {"montant", 2000}, {"devise", "FC"}});
    semer("services_transport", {{"iu", "SV2"},
                                 {"libelle", "Colis"},
                                 {"montant", 1500.5},
                                 {"devise", ""},
                                 {"description", "Petit colis"}});
    semer("services_transport", {{"iu", "SV3"}, {"libelle", "Wifi"}, {"montant", 10}, {"devise", "USD"}});
  }
  // Returns once the page has finished loading, so that its seats can be read straight away. A
  // timeout is recorded as a failure but the page is still returned.
  CoursesPage* page() {
    auto* e = new CoursesPage;
    _nav->push(e);
    EXPECT_TRUE(attendreQue([e] { return !e->chargement(); }));
    return e;
  }
  // The task is launched without being awaited, and the wait is on the form appearing. The result
  // is null when no seat has that name or the form does not open in time, which is why callers
  // assert on it first.
  QDialog* formulaire(CoursesPage* e, const QString& siege) {
    for (const Row& s : e->tousSieges())
      if (s.value("nom").toString() == siege) lancerTache(e->_showPassengerForm(s), "test");
    attendreQue([e] { return e->formulaire() != nullptr; });
    return e->formulaire();
  }
  // The field is looked up by object name and used unchecked, so the name must be that of a line
  // edit in the form.
  static void saisir(QDialog* f, const char* champ, const QString& texte) {
    f->findChild<QLineEdit*>(champ)->setText(texte);
  }
  // For sales expected to succeed: a closed form is the sign of success, and false means it stayed
  // open. Tests of a refusal click the button themselves, since they expect the form to remain.
  static bool ajouter(CoursesPage* e) {
    e->formulaire()->findChild<QPushButton*>("ajouterPassager")->click();
    return attendreQue([e] { return e->formulaire() == nullptr; });
  }
  // Locally the order by iu puts the ticket before its services, because their ids are the
  // ticket's id plus a suffix: X, then XS1, then XS2. Tests that read lines by index depend on
  // this order.
  Rows lignesVente() {
    if (!enLigne()) return DatabaseService::instance().rawQuery("SELECT * FROM ventes ORDER BY iu");
    Rows r;
    for (const QJsonValue& v : courses_essai::lignes(serveurEssai(), "M1")) r << v.toObject().toVariantMap();
    return r;
  }
  // An unknown name gives an empty row, so a missing seat shows up as a failed comparison and not
  // as a crash.
  Row siege(const QString& nom) {
    for (const Row& s : stockees("sieges_engins"))
      if (s.value("nom").toString() == nom) return s;
    return {};
  }
};

// Every TEST_P of this fixture runs twice, and the suffix in its name tells which mode failed.
// Tests that make sense in one mode only skip themselves in the other.
INSTANTIATE_TEST_SUITE_P(Modes, CoursesTransport, ::testing::Bool(),
                         [](const auto& i) { return i.param ? "EnLigne" : "Local"; });

TEST_P(CoursesTransport, VenteAvecServicesEcritLesTroisLignes) {
  semerServices();
  auto* e = page();
  // Three seats are stored but B9 is left out because of its status.
  ASSERT_EQ(e->tousSieges().size(), 2);
  QDialog* f = formulaire(e, "A1");
  ASSERT_TRUE(f);
  // The fare is prefilled from the trip's destination_montant preference.
  EXPECT_EQ(f->findChild<QLineEdit*>("montantPassager")->text(), "17000");
  EXPECT_FALSE(f->findChild<QCheckBox*>("service_SV3")->isEnabled());
  saisir(f, "nomPassager", "Ilunga");
  saisir(f, "telPassager", "0990001122");
  f->findChild<QCheckBox*>("service_SV1")->setChecked(true);
  f->findChild<QCheckBox*>("service_SV2")->setChecked(true);
  // The services alone come to 3500.5. The label adds the fare, 17000 + 3500.5 = 20500.5, written
  // with a narrow no-break space between thousands and a no-break space before the currency.
  EXPECT_EQ(e->montantServices(), 3500.5);
  EXPECT_EQ(f->findChild<QLabel*>("totalAPayer")->text(),
            QStringLiteral("20") + QChar(0x202F) + "500,50\u00a0FC");
  capturer(e, "courses_formulaire_" + mode());
  ASSERT_TRUE(ajouter(e));

  // One line for the ticket and one for each ticked service. The ticket's id is "ZEV", then the
  // date and time down to the millisecond (17 digits), then four characters that are not predicted
  // here, hence the check on the length alone.
  const Rows lignes = lignesVente();
  ASSERT_EQ(lignes.size(), 3);
  const QString base = lignes[0].value("iu").toString();
  EXPECT_TRUE(base.startsWith("ZEV20250314081530000")) << base.toStdString();
  EXPECT_EQ(base.size(), 3 + 17 + 4);
  EXPECT_EQ(lignes[1].value("iu").toString(), base + "S1");
  EXPECT_EQ(lignes[2].value("iu").toString(), base + "S2");
  // Service lines repeat the ticket's context. Several columns hold trip data under unrelated
  // names: tableid and barcode take the trip number, serveur the driver's name, print_rired the
  // driver's id and date_expiration the starting kilometre.
  for (const Row& l : lignes) {
    EXPECT_EQ(l.value("facture").toString(), "F20250314081530000");
    EXPECT_EQ(l.value("tableid").toString(), "20250314081530");
    EXPECT_EQ(l.value("barcode").toString(), "20250314081530");
    EXPECT_EQ(l.value("devise").toString(), "FC");
    EXPECT_EQ(l.value("client").toString(), "Ilunga");
    EXPECT_EQ(l.value("serveur").toString(), "Kabeya");
    EXPECT_EQ(l.value("print_rired").toString(), "C1");
    EXPECT_EQ(l.value("date_expiration").toString(), "1200");
    EXPECT_EQ(l.value("operation").toString(), "Sortie");
    EXPECT_EQ(l.value("nature").toString(), "Service");
    EXPECT_EQ(l.value("id_user").toString(), "agent@trans.cd");
    EXPECT_EQ(l.value("mois").toString(), "03");
  }
  // The ticket line carries the bare fare and the destination as its product; each service line
  // carries its own label, amount and id. Only the printed ticket holds the full total, 20500.5.
  EXPECT_EQ(lignes[0].value("pv").toDouble(), 17000);
  EXPECT_EQ(lignes[0].value("produit").toString(), "Kananga");
  EXPECT_EQ(lignes[1].value("produit").toString(), "Bagage");
  EXPECT_EQ(lignes[2].value("tot_pv").toDouble(), 1500.5);
  EXPECT_EQ(lignes[2].value("id_produit").toString(), "SV2");
  EXPECT_EQ(e->dernierTicket().value("montant").toDouble(), 20500.5);
  EXPECT_EQ(e->dernierTicket().value("services").toList().size(), 2);
  // The sale ends on its ticket, over the trip page, printed once as an A4 page.
  ASSERT_TRUE(attendreQue([this] {
    return _nav->courant() && _nav->courant()->objectName() == "ImpressionTransactionTransport" &&
           spool->dialogues.size() == 1;
  }));
  // The cast is unchecked and relies on the object name asserted just above.
  EXPECT_EQ(static_cast<ImpressionTransactionTransport*>(_nav->courant())->ticket(), e->dernierTicket());
  EXPECT_NEAR(spool->dialogues[0].format.largeur, FormatPdf::a4().largeur, 0.5);

  // The sale also marks the seat and adds a passenger. That passenger shares the ticket line's id
  // and records the fare without the services, 17000 and not 20500.5.
  const Row s = siege("A1");
  EXPECT_EQ(s.value("etat").toString(), "Occupé");
  EXPECT_EQ(s.value("occupant").toString(), "Ilunga");
  const Rows passagers = stockees("passagers");
  ASSERT_EQ(passagers.size(), 1);
  EXPECT_EQ(passagers[0].value("siege").toString(), "A1");
  EXPECT_EQ(passagers[0].value("iu").toString(), base);
  EXPECT_EQ(passagers[0].value("montant").toDouble(), 17000);
  // A local sale is pushed afterwards, one request per line, so three requests each hold an array
  // of one. The seat stays marked "no", still to be sent.
  if (!enLigne()) {
    EXPECT_EQ(s.value("etat_sync").toString(), "no");
    const auto envois = serveurEssai().requetesRecues("/meruva/mob/sync_ventes.php");
    ASSERT_EQ(envois.size(), 3);
    EXPECT_EQ(envois[0].champ("vendre_sans_stock", "absent"), "");
    const QJsonArray poussee = QJsonDocument::fromJson(envois[0].champ("ventes").toUtf8()).array();
    ASSERT_EQ(poussee.size(), 1);
    EXPECT_EQ(poussee[0].toObject().value("iu").toString(), base);
    EXPECT_TRUE(poussee[0].toObject().contains("etat"));  // the row as stored, every column
  }
}

TEST_P(CoursesTransport, SiegeVenduMontantInvalideEtNomVide) {
  auto* e = page();
  // A seat already sold is not offered again: "Tshala" is neither replaced nor charged twice.
  for (const Row& s : e->tousSieges())
    if (s.value("nom").toString() == "A2") attendre(e->_showPassengerForm(s));
  EXPECT_EQ(e->formulaire(), nullptr);
  EXPECT_EQ(message(e).texte, "Le siège A2 est déjà occupé (Tshala).");
  capturer(e, "courses_siege_occupe_" + mode());

  QDialog* f = formulaire(e, "A1");
  ASSERT_TRUE(f);
  // A ticket's amount is a price: refused with its reason, nothing sold or printed.
  for (const auto& [mauvais, refus] : {std::pair{"", "Montant : montant requis."},
                                       std::pair{"abc", "Montant : « abc » n'est pas un nombre."},
                                       std::pair{"-25000", "Montant : un montant ne peut pas être négatif."},
                                       std::pair{"0,001", "Montant : deux décimales au plus."}}) {
    // The passenger's name has not been typed yet, and still the message is about the amount. The
    // same form object must survive each refusal, so the agent can correct the entry in place.
    saisir(f, "montantPassager", mauvais);
    f->findChild<QPushButton*>("ajouterPassager")->click();
    epuiserEvenements();
    EXPECT_EQ(message(e).texte, QString::fromUtf8("Montant invalide — ") + QString::fromUtf8(refus))
        << mauvais;
    EXPECT_EQ(e->formulaire(), f);
  }
  EXPECT_TRUE(stockees("passagers").isEmpty());
  // A ticket names its passenger.
  saisir(f, "nomPassager", "  ");
  // The amount is now valid, spaces and decimal comma included, so the name made of two spaces is
  // the only thing left to refuse. That refusal is attached to the field and does not go through
  // the message bar.
  saisir(f, "montantPassager", " 12,5 ");
  f->findChild<QPushButton*>("ajouterPassager")->click();
  epuiserEvenements();
  EXPECT_EQ(e->formulaire(), f);
  QLabel* erreur = erreurChamp::etiquette(f->findChild<QLineEdit*>("nomPassager"));
  ASSERT_TRUE(erreur);
  EXPECT_EQ(erreur->text(), "Veuillez saisir le nom du passager.");
  EXPECT_TRUE(lignesVente().isEmpty());
  // Only the name is corrected; the amount typed before is kept by the form and is stored as 12.5.
  saisir(f, "nomPassager", "Mbuyi");
  ASSERT_TRUE(ajouter(e));
  const Rows lignes = lignesVente();
  ASSERT_EQ(lignes.size(), 1);
  EXPECT_EQ(lignes[0].value("pv").toDouble(), 12.5);
  EXPECT_EQ(lignes[0].value("client").toString(), "Mbuyi");
  EXPECT_EQ(siege("A2").value("occupant").toString(), "Tshala");
}

// Sold meanwhile from another screen: the sale is refused inside its transaction.
TEST_P(CoursesTransport, SiegeVenduEntreTempsRefuse) {
  if (enLigne()) GTEST_SKIP() << "le serveur tient ses sièges";
  auto* e = page();
  QDialog* f = formulaire(e, "A1");
  ASSERT_TRUE(f);
  // The seat changes while the form is open, so the form still holds the row it read as free. The
  // refusal can only come from reading the seat again during the sale.
  semis(DatabaseService::instance())
      .rawUpdate("UPDATE sieges_engins SET etat = 'Occupé', occupant = 'Kalala' WHERE nom = 'A1'");
  saisir(f, "nomPassager", "Ilunga");
  f->findChild<QPushButton*>("ajouterPassager")->click();
  ASSERT_TRUE(attendreQue([e] { return message(e).texte.startsWith("Erreur: "); }));
  EXPECT_EQ(message(e).texte, "Erreur: Le siège A1 est déjà occupé.");
  EXPECT_TRUE(lignesVente().isEmpty());
  EXPECT_EQ(siege("A1").value("occupant").toString(), "Kalala");
}

// A failure at the seat rolls the whole sale back; online, the server's refusal leaves the form open.
TEST_P(CoursesTransport, EchecDeLaVenteNeLaisseRien) {
  auto* e = page();
  if (enLigne()) {
    serveurEssai().setComportement("/meruva/mob/api_courses.php", {0, 500, "oops"});
  } else {
    // The trigger makes any update of a seat fail, so whatever the sale has already written must
    // be undone with it. Online the same outcome is sought with a server that answers 500.
    semis(DatabaseService::instance())
        .execute(
            "CREATE TRIGGER panne_siege BEFORE UPDATE ON sieges_engins BEGIN SELECT RAISE(ABORT, 'panne'); "
            "END");
  }
  QDialog* f = formulaire(e, "A1");
  ASSERT_TRUE(f);
  saisir(f, "nomPassager", "Ilunga");
  f->findChild<QPushButton*>("ajouterPassager")->click();
  ASSERT_TRUE(attendreQue([e] { return message(e).texte.startsWith("Erreur: "); }));
  // The exact text is checked online only; locally the prefix is enough.
  if (enLigne()) {
    EXPECT_EQ(message(e).texte, "Erreur: Erreur serveur");
  }
  EXPECT_EQ(e->formulaire(), f);
  serveurEssai().effacerComportements();
  EXPECT_TRUE(lignesVente().isEmpty());
  EXPECT_TRUE(stockees("passagers").isEmpty());
  EXPECT_EQ(siege("A1").value("etat").toString(), "Disponible");
}

// The page names its trip; a bus with no seats says where they are made.
TEST_P(CoursesTransport, CourseNommeeEtSiegesACreer) {
  auto* e = page();
  EXPECT_EQ(e->findChild<QLabel*>("infoCourse")->text(),
            "Course n° 20250314081530  ·  Kananga  ·  Chauffeur : Kabeya");
  // The rest changes the seats in the device's database, so it concerns local mode only.
  if (enLigne()) return;
  // Status "1" hides every seat, as it does B9. The page does not see a direct change to the
  // table, so its loading is run again by hand.
  semis(DatabaseService::instance()).rawUpdate("UPDATE sieges_engins SET status = '1'");
  attendre(e->_loadEngins());
  auto* vide = e->findChild<QLabel*>("aucunSiege");
  ASSERT_TRUE(vide->isVisible());
  EXPECT_EQ(vide->text(),
            "💺\nAucun siège disponible\nCréez les sièges du bus depuis la carte « Sièges » de l'accueil.");
  capturer(e, "courses_sans_siege");
}

TEST_P(CoursesTransport, RechercheSurEtatEtNom) {
  auto* e = page();
  e->_startSearch();
  // "occ" matches A2 by its state, Occupé, and "a1" matches a seat by its name; neither depends on
  // case.
  e->_filterEngins("occ");
  ASSERT_EQ(e->siegesAffiches().size(), 1);
  EXPECT_EQ(e->siegesAffiches()[0].value("nom").toString(), "A2");
  e->_filterEngins("a1");
  ASSERT_EQ(e->siegesAffiches().size(), 1);
  e->_filterEngins("");
  EXPECT_EQ(e->siegesAffiches().size(), 2);
  e->_cancelSearch();
  capturer(e, "courses_page_" + mode());
}

TEST_P(CoursesTransport, ClotureLibereLesSiegesEtFinitLaCourse) {
  auto* e = page();
  // Gives the closing something to change locally: a sale line of this trip to receive the return
  // reading, and seats marked as sent that must go back to "no".
  if (!enLigne()) {
    semis(DatabaseService::instance())
        .insert(
            "ventes",
            {{"iu", "V1"}, {"idm", "M1"}, {"id_suc", "S1"}, {"tableid", "20250314081530"}, {"etat", "ok"}});
    semis(DatabaseService::instance()).rawUpdate("UPDATE sieges_engins SET etat_sync = 'ok'");
  }
  // A return reading below the start (1 200) does not close the trip.
  lancerTache(e->_cloturerCourse(QString("12,5")), "test");
  ASSERT_TRUE(attendreQue([e] { return !message(e).texte.isEmpty(); }));
  EXPECT_EQ(QString(message(e).texte).replace(QChar(0x202F), ' '),
            "Erreur: Le kilométrage retour (12,5) est inférieur au kilométrage de départ (1 200).");
  EXPECT_TRUE(CourseEnCours::enCours());
  // The comma is read as a decimal separator: the trip's row gets the number 1250.5, while the
  // sale line keeps the text as typed, "1250,5".
  lancerTache(e->_cloturerCourse(QString("1250,5")), "test");
  ASSERT_TRUE(attendreQue([] { return !CourseEnCours::enCours(); }));
  // Closing wipes the trip's preferences except the driver's id, which must survive.
  for (const QString& k : CourseEnCours::cles())
    if (k != "chauffeur_iu") {
      EXPECT_FALSE(PreferencesStore::instance().getString(k)) << k.toStdString();
    }
  EXPECT_EQ(PreferencesStore::instance().texte("chauffeur_iu"), "C1");
  const Row a2 = siege("A2");
  EXPECT_EQ(a2.value("etat").toString(), "Disponible");
  EXPECT_EQ(a2.value("occupant").toString(), "");
  EXPECT_EQ(siege("B9").value("etat").toString(), "Disponible");
  const Rows courses = stockees("courses_transport");
  ASSERT_EQ(courses.size(), 1);
  EXPECT_EQ(courses[0].value("km_retour").toDouble(), 1250.5);
  EXPECT_EQ(courses[0].value("statut").toString(), "cloturee");
  // The return time comes from the test clock, fixed at the instant the trip number spells out,
  // 20250314081530.
  EXPECT_EQ(courses[0].value("date_retour").toString(), "2025-03-14 08:15:30");
  if (!enLigne()) {
    EXPECT_EQ(a2.value("etat_sync").toString(), "no");
    EXPECT_EQ(courses[0].value("etat").toString(), "no");
    const Rows v = DatabaseService::instance().rawQuery("SELECT numero_lot FROM ventes WHERE iu = 'V1'");
    EXPECT_EQ(v.value(0).value("numero_lot").toString(), "1250,5");
  }
  ASSERT_TRUE(attendreQue(
      [this] { return _nav->courant() && _nav->courant()->objectName() == "TransportLogistiqueDashboard"; }));
}

TEST_P(CoursesTransport, ClotureRefuseeGardeLaCourse) {
  if (!enLigne()) GTEST_SKIP() << "refus du serveur";
  auto* e = page();
  // The server fails the closing call, so the device must keep its trip and A2 must stay sold.
  serveurEssai().setComportement("/meruva/mob/api_courses.php", {0, 500, "oops"});
  lancerTache(e->_cloturerCourse(QString("1300")), "test");
  ASSERT_TRUE(attendreQue([e] { return !message(e).texte.isEmpty(); }));
  EXPECT_EQ(message(e).texte, "Erreur: Exception: Erreur serveur");
  EXPECT_TRUE(CourseEnCours::enCours());
  EXPECT_EQ(siege("A2").value("etat").toString(), "Occupé");
}

// A push that hangs is cut at 15 s: the sale stays recorded and marked to send.
TEST_P(CoursesTransport, PousseeSuspendueCoupeeA15s) {
  if (enLigne()) GTEST_SKIP() << "la poussée suit une vente locale";
  auto* e = page();
  QDialog* f = formulaire(e, "A1");
  ASSERT_TRUE(f);
  // Delays are simulated only once the form is open. The push would take 60 s, and moving the fake
  // clock by 15.5 s passes the 15 s limit without any real waiting.
  horloge::simulerDelais(true);
  ComportementEssai pendu;
  pendu.delaiMs = 60000;
  pendu.fois = 1;
  serveurEssai().setComportement("/meruva/mob/sync_ventes.php", pendu);
  saisir(f, "nomPassager", "Ilunga");
  f->findChild<QPushButton*>("ajouterPassager")->click();
  ASSERT_TRUE(expirerRequetes(15500));
  // The form closes although the push failed, because the sale itself was already recorded; its
  // line stays at "no".
  ASSERT_TRUE(attendreQue([e] { return e->formulaire() == nullptr; }));
  horloge::simulerDelais(false);
  serveurEssai().effacerComportements();
  const Rows lignes = lignesVente();
  ASSERT_EQ(lignes.size(), 1);
  EXPECT_EQ(lignes[0].value("etat").toString(), "no");
}

TEST_P(CoursesTransport, AnnulerLaClotureNeChangeRien) {
  auto* e = page();
  // The click is queued before the task starts, because without a reading _cloturerCourse asks for
  // one in a dialog that holds control until it is answered.
  QTimer::singleShot(0, [] {  // runs within the dialog's own loop
    if (QDialog* d = dialogue("dialogueCloture")) d->findChild<QPushButton*>("annulerCloture")->click();
  });
  lancerTache(e->_cloturerCourse(), "test");
  epuiserEvenements();
  EXPECT_TRUE(CourseEnCours::enCours());
  EXPECT_EQ(siege("A2").value("etat").toString(), "Occupé");
  EXPECT_EQ(stockees("courses_transport").value(0).value("statut").toString(), "en_cours");
}

// Online, the ticket and its service lines are one call: its first write losing its answer (done by the
// server or not, once or on every try) leaves the server with the whole ticket or none of it, and the
// retry of the same sale never sells it twice.
TEST_P(CoursesTransport, VenteEnLigneCoupeeNiDeMoitieNiDeuxFois) {
  if (!enLigne()) GTEST_SKIP() << "une vente locale est une transaction";
  semerServices();
  const Row a1 = siege("A1");
  Rows services;
  for (const Row& s : stockees("services_transport"))
    if (s.value("iu") == "SV1" || s.value("iu") == "SV2") services << s;
  // Each call builds the sale anew from the same passenger, seat and services, as a second press
  // of the button would. The retry must therefore be recognised as the same sale even though the
  // object is a new one.
  const auto vendre = [&] {
    vb::Vente v = vb::construire({"Ilunga", "0990001122", "", 17000, a1, services}, horloge::maintenant(),
                                 horloge::maintenant());
    attendre(vb::enregistrerEnLigne(v, a1));
    return v;
  };
  const auto passagers = [&] { return stockees("passagers").size(); };
  const QList<CoupureReponse> cas = coupuresReponse();
  // Running totals, since sales pile up from one case to the next: each case must add three lines
  // and one passenger, whatever was lost.
  qsizetype lignes = 0, gens = 0;
  for (const auto& c : cas) {
    SCOPED_TRACE(c.nom);
    // Another passenger for each case, so that the seat stays the one the sale names.
    serveurEssai().avecBase([](ConnexionSqlite& b) {
      b.execute("UPDATE tr_sieges_engins SET etat = 'Disponible', occupant = '' WHERE nom = 'A1'");
      b.execute(
          "UPDATE auto_sync_lignes SET donnees = json_set(donnees, '$.etat', 'Disponible', '$.occupant', "
          "'') WHERE tbl = 'sieges_engins' AND json_extract(donnees, '$.nom') = 'A1'");
    });
    perdreReponses({"add_passager", "operation"}, c.perdues, c.faite);
    // With a single answer lost, the call recovers by itself and is expected to succeed below.
    // With more, it gives up with an error, and the server holds the whole sale if it did the work
    // (c.faite) or nothing.
    if (c.perdues > 1) {
      try {
        vendre();
        ADD_FAILURE() << "a lost answer taken for a success";
      } catch (const ErreurMeruva& e) {
        EXPECT_EQ(e.message(), QString::fromUtf8(operationUnique::kSansReponse));
      }
      EXPECT_EQ(lignesVente().size(), lignes + (c.faite ? 3 : 0));
      EXPECT_EQ(passagers(), gens + (c.faite ? 1 : 0));
      serveurEssai().effacerComportements();
    }
    // For a case that failed above this is the retry, otherwise the first call. Either way the
    // totals grow by one sale only.
    const vb::Vente v = vendre();
    serveurEssai().effacerComportements();
    lignes += 3;
    gens += 1;
    EXPECT_EQ(lignesVente().size(), lignes);
    EXPECT_EQ(passagers(), gens);
    // The ticket printed is the one the server holds.
    bool trouve = false;
    // The id is compared because a retry that built its own could print a ticket the server does
    // not know.
    for (const Row& l : lignesVente()) trouve |= l.value("iu") == v.ligneBillet.value("iu");
    EXPECT_TRUE(trouve);
  }
}

// Online the trip's closing frees its seats and closes its row in one call: its first write losing its
// answer (done by the server or not, once or on every try) leaves both done or neither, and the retry
// closes the trip once.
TEST_P(CoursesTransport, ClotureEnLigneCoupeeNiDeMoitieNiDeuxFois) {
  if (!enLigne()) GTEST_SKIP() << "une clôture locale est une transaction";
  // Seat and trip are put in one string so that a half-done closing, with only one of them
  // changed, matches neither expected value.
  const auto etat = [&] {
    return QStringLiteral("A2 %1, course %2")
        .arg(siege("A2").value("etat").toString(),
             stockees("courses_transport").value(0).value("statut").toString());
  };
  const QString entier = "A2 Disponible, course cloturee", rien = "A2 Occupé, course en_cours";
  const QList<CoupureReponse> cas = coupuresReponse();
  for (const auto& c : cas) {
    SCOPED_TRACE(c.nom);
    // Puts the trip back in progress on the server. Every case closes the same trip with the same
    // reading, so the table of unique operations is dropped too, or the previous case's record
    // could answer for this one.
    serveurEssai().avecBase([](ConnexionSqlite& b) {
      b.execute("UPDATE tr_sieges_engins SET etat = 'Occupé', occupant = 'Tshala' WHERE nom = 'A2'");
      b.execute(
          "UPDATE auto_sync_lignes SET donnees = json_set(donnees, '$.etat', 'Occupé', '$.occupant', "
          "'Tshala') WHERE tbl = 'sieges_engins' AND json_extract(donnees, '$.nom') = 'A2'");
      b.execute("UPDATE tr_courses_transport SET statut = 'en_cours'");
      semis(b).execute("DROP TABLE IF EXISTS operations_uniques");
    });
    // The preceding case's closing has wiped these preferences from the device.
    reglerPreferences({"numero_course=20250314081530", "kilometre_depart=1200", "course_iu=ZEVCOURSE1"});
    ASSERT_EQ(etat(), rien);
    // "cloturer_course": the closing's first post, before it was one call.
    perdreReponses({"cloturer_course", "operation"}, c.perdues, c.faite);
    if (c.perdues > 1) {
      try {
        attendre(vb::cloturer(true, "1250"));
        ADD_FAILURE() << "a lost answer taken for a success";
      } catch (const ErreurMeruva& e) {
        EXPECT_EQ(e.message(), QString::fromUtf8(operationUnique::kSansReponse));
      }
      // If the server did the work, both halves are done although the device was told nothing;
      // otherwise both are untouched.
      EXPECT_EQ(etat(), c.faite ? entier : rien);
      EXPECT_TRUE(CourseEnCours::enCours());  // the device keeps the trip for the retry
      serveurEssai().effacerComportements();
    }
    // The retry must end in the same state whether the server had already closed the trip or not.
    attendre(vb::cloturer(true, "1250"));
    serveurEssai().effacerComportements();
    EXPECT_EQ(etat(), entier);
    EXPECT_EQ(stockees("courses_transport").value(0).value("km_retour").toDouble(), 1250);
    EXPECT_FALSE(CourseEnCours::enCours());
  }
}
