/*
 * Drives the gym check-in screen, its QR dialogue, the poster PDF and the web check-in page with
 * seeded members and a clock fixed at a known time. The tests open the screen through ouvrir(),
 * which waits for loading to end, so later steps can read its state directly. Check-ins arrive by
 * the member sheet, by a scanned code or by the web form, and are judged by the last notice, the
 * screen's list and the presences_gym table. Calling enLigne() moves the work to the test server,
 * so a member to be seen there has to be added after that call.
 */
#include <gtest/gtest.h>

#include <QJsonObject>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTableWidget>

#include "core/serveur_client.h"
#include "core/taches.h"
#include "impression/aide_pdf.h"
#include "salle_support.h"
#include "secteurs/salle_sport/dialogue_qr_salle.h"
#include "secteurs/salle_sport/documents_salle_pdf.h"
#include "secteurs/salle_sport/feuille_salle.h"
#include "secteurs/salle_sport/presences_gym_screen.h"
#include "support/semis_essai.h"
#include "ui/avis.h"

// Seeds one member with a name and one without; the nameless one serves to check the wording of a
// notice that has no name to show.
class PresencesSalle : public TestSalle {
 protected:
  void SetUp() override {
    TestSalle::SetUp();
    horloge::fixer(QDateTime(QDate(2025, 3, 5), QTime(7, 45)));  // a Wednesday
    FicheAbonneSalle f;
    f.nom = "Ali Kasongo";
    f.telephone = "0810001111";
    ali = attendre(SalleDonnees(ContexteSalle::lire()).ajouterAbonne(f));
    f.nom = "";
    f.telephone = "0990";
    sansNom = attendre(SalleDonnees(ContexteSalle::lire()).ajouterAbonne(f));
    // With the tokens blank, a scanned code can match a member by iu alone, which is what the card
    // steps rely on.
    semis(DatabaseService::instance()).rawUpdate("UPDATE abonnes_salle SET qr_token=''");
  }
  // The model preference is written before the screen is built, so the screen opens in that model.
  // The wait also requires a non-empty member list: a test that opens the screen with no member in
  // reach would time out here.
  PresencesGymScreen* ouvrir(const QString& modele = "B") {
    PreferencesStore::instance().setString("gym_checkin_model", modele);
    auto* e = new PresencesGymScreen;
    _nav->push(e);
    // ASSERT_ macros need a function that returns void, so a timeout is recorded as a failure and
    // the screen is still returned to the caller.
    EXPECT_TRUE(attendreQue([e] { return !e->chargement() && !e->abonnes().isEmpty(); }));
    return e;
  }
  Row ali, sansNom;
};

TEST_F(PresencesSalle, UnPointageParJourSurToutesLesSuccursales) {
  auto* e = ouvrir();
  capturerSalle(e, "presences_vide");
  FeuilleSalle* f = e->_manualCheckin();
  auto* liste = f->findChild<QListWidget*>("listeMembres");
  ASSERT_EQ(liste->count(), 2);
  capturerSalle(f, "pointer_abonne");
  // The blanks around the typed text must be ignored: "0810" matches Ali's 0810001111 and not
  // 0990, so one of the two rows is hidden. Either row is accepted, as the order of the list is
  // not part of the rule.
  f->findChild<QLineEdit*>("rechercheMembre")->setText(" 0810 ");
  EXPECT_TRUE(liste->item(1)->isHidden() || liste->item(0)->isHidden());
  f->findChild<QLineEdit*>("rechercheMembre")->setText("zzz");
  EXPECT_TRUE(f->findChild<QLabel*>("aucunMembre")->isVisible());
  f->findChild<QLineEdit*>("rechercheMembre")->clear();
  // The row is found by its text, not its position, and the signal is emitted directly instead of
  // simulating a mouse click.
  for (int i = 0; i < liste->count(); ++i)
    if (liste->item(i)->text().startsWith("Ali")) Q_EMIT liste->itemClicked(liste->item(i));
  // The check-in is asynchronous: the notice and the reloaded list are awaited in turn before the
  // stored row is read.
  ASSERT_TRUE(attendreQue([] { return Avis::dernier() == "Présence enregistrée : Ali Kasongo ✔"; }));
  ASSERT_TRUE(attendreQue([e] { return e->presences().size() == 1; }));
  // value(0) gives an empty row when the table is empty, so a lost check-in fails the comparisons
  // below instead of crashing.
  const Row p = DatabaseService::instance().rawQuery("SELECT * FROM presences_gym").value(0);
  EXPECT_EQ(p.value("date_presence"), "2025-03-05");
  EXPECT_EQ(p.value("heure"), "07:45");
  EXPECT_EQ(p.value("jour_semaine"), "Mercredi");
  EXPECT_EQ(p.value("source"), "manuel");
  EXPECT_EQ(p.value("etat"), "no");
  EXPECT_EQ(e->findChild<QLabel*>("nombrePresences")->text(), "1 présence(s)");
  EXPECT_TRUE(e->modeTableau());
  EXPECT_EQ(e->findChild<QTableWidget*>("tableauPresences")->item(0, 3)->text(), "Pointage manuel");
  capturerSalle(e, "presences_tableau");

  // The same member by card: refused, by the iu its code holds when the token is empty.
  attendre(e->_checkinScanne(ali.value("iu").toString()));
  EXPECT_EQ(Avis::dernier(), "Ali Kasongo a déjà pointé aujourd'hui.");
  // Unlike the search box, the scanner does not trim: one trailing space makes the code unknown,
  // and the notice differs from the duplicate one.
  attendre(e->_checkinScanne(ali.value("iu").toString() + " "));
  EXPECT_EQ(Avis::dernier(), "Aucun abonné ne correspond à ce QR.");
  // Already checked in today at another branch of the firm.
  semis(DatabaseService::instance())
      .rawUpdate(
          "INSERT INTO presences_gym (iu_abonne, nom_abonne, date_presence, idm, id_suc, status, iu) VALUES "
          "(?, '', '2025-03-05', 'M1', 'S2', '0', 'P2')",
          {sansNom.value("iu")});
  attendre(e->_addPresence(sansNom, "manuel"));
  EXPECT_EQ(Avis::dernier(), "a déjà pointé aujourd'hui.");  // nothing before it (messages are trimmed)
  // Ali's check-in plus the row inserted for branch S2 make 2, so none of the refusals wrote
  // anything.
  EXPECT_EQ(nombre("presences_gym"), 2);

  // Shown an earlier day: dated today, the list left as it is.
  e->setJour(QDate(2025, 3, 4));
  ASSERT_TRUE(attendreQue([e] { return !e->chargement() && e->presences().isEmpty(); }));
  // The one check-in limit is per day: moving the clock to the 6th lets Ali in again, although the
  // screen still shows the 4th.
  horloge::fixer(QDateTime(QDate(2025, 3, 6), QTime(18, 2)));
  attendre(e->_checkinScanne(ali.value("iu").toString()));
  EXPECT_EQ(Avis::dernier(), "Présence enregistrée : Ali Kasongo ✔");
  EXPECT_TRUE(e->presences().isEmpty());
  EXPECT_EQ(e->findChild<QLabel*>("nombrePresences")->text(), "0 présence(s)");
  // The date and weekday come from the clock, not from the day on display, and a scan is stored
  // with its own source, qr_abonne.
  EXPECT_EQ(
      nombre("presences_gym", "date_presence='2025-03-06' AND source='qr_abonne' AND jour_semaine='Jeudi'"),
      1);

  // 820 wide shows the table, 819 the cards.
  e->setJour(QDate(2025, 3, 6));
  ASSERT_TRUE(attendreQue([e] { return !e->chargement() && e->presences().size() == 1; }));
  _nav->resize(820, 700);
  epuiserEvenements();
  // The screen fills the navigator's width once the resize events are processed, so 820 and 819
  // really are the widths on which the layout is chosen.
  ASSERT_EQ(e->width(), 820);
  EXPECT_TRUE(e->modeTableau());
  EXPECT_TRUE(e->findChild<QTableWidget*>("tableauPresences")->isVisible());
  _nav->resize(819, 700);
  epuiserEvenements();
  EXPECT_FALSE(e->modeTableau());
  EXPECT_TRUE(e->findChild<QWidget*>("cartesPresences")->isVisible());
  capturerSalle(e, "presences_cartes");
}

// Online, the server decides on duplicates and the outcome reaches the user through the same
// notices as offline.
TEST_F(PresencesSalle, EnLigneDoublonEtRefus) {
  enLigne();
  attendre(SalleDonnees(ContexteSalle::lire()).ajouterAbonne([] {
    FicheAbonneSalle f;
    f.nom = "Zoé";
    return f;
  }()));
  auto* e = ouvrir();
  // The two members of the fixture were added before enLigne() and stay in the local base, so Zoé
  // is alone in the list.
  ASSERT_EQ(e->abonnes().size(), 1);
  attendre(e->_addPresence(e->abonnes()[0], "manuel"));
  EXPECT_EQ(Avis::dernier(), "Présence enregistrée : Zoé ✔");
  ASSERT_TRUE(attendreQue([e] { return e->presences().size() == 1; }));
  attendre(e->_addPresence(e->abonnes()[0], "qr_abonne"));
  EXPECT_EQ(Avis::dernier(), "Zoé a déjà pointé aujourd'hui.");
  // A 200 answer whose body is an empty JSON array still has to count as a failed check-in: the
  // HTTP status alone is not enough.
  serveurEssai().setComportement("/meruva/mob/api_salle_sport_mobile.php",
                                 {0, 200, "[]", "application/json"});
  attendre(e->_addPresence(e->abonnes()[0], "manuel"));
  EXPECT_EQ(Avis::dernier(), "Erreur : Échec pointage");
  // Online check-ins are not copied to the local table, neither the accepted one nor the refused
  // ones.
  EXPECT_EQ(nombre("presences_gym"), 0);
}

// For A, B and C the preference selects the banner and the floating button. An unknown value such
// as X shows B's banner and button, while the address in the QR code still carries m=X.
TEST_F(PresencesSalle, ModelesBannieresEtBoutons) {
  struct Cas {
    const char* modele;
    const char* banniere;
    const char* flottant;
  } cas[] = {
      {"A", "Modèle A : scannez le QR du membre à l'accueil.", "scannerMembre"},
      {"B", "Modèle B : affichez le QR de la salle ; l'abonné scanne avec son smartphone.", "qrSalle"},
      {"C", "Modèle C : affichez le QR tournant ; l'abonné scanne avec son smartphone.", "qrSalle"},
      {"X", "Modèle B : affichez le QR de la salle ; l'abonné scanne avec son smartphone.", "qrSalle"}};
  for (const Cas& c : cas) {
    auto* e = ouvrir(c.modele);
    EXPECT_EQ(e->findChild<QLabel*>("banniereModele")->text(), QString::fromUtf8(c.banniere)) << c.modele;
    EXPECT_TRUE(e->findChild<QPushButton*>(c.flottant)) << c.modele;
    DialogueQrSalle* d = e->_showSalleQr();
    EXPECT_TRUE(d->_buildUrl().contains(QStringLiteral("&m=") + c.modele)) << c.modele;
    // Model C has no PDF button: its address changes with the clock, so a printed copy would soon
    // be out of date.
    EXPECT_EQ(d->findChild<QPushButton*>("pdfPartager") != nullptr, QString(c.modele) != "C") << c.modele;
    if (QString(c.modele) == "A") capturerSalle(d, "qr_salle");
    // The dialogue is closed and the screen popped before the next pass, which builds a new screen
    // for the next model.
    d->reject();
    _nav->back();
  }
}

// Values are percent-encoded as UTF-8: the space becomes %20, é becomes %C3%A9 and & becomes %26,
// so a branch name cannot add a parameter. The characters !~*'() pass unchanged, and t is appended
// when a time is given.
TEST(QrSalle, AdresseEncodee) {
  EXPECT_EQ(DialogueQrSalle::urlPointage("https://x.cd/meruva/mob/salle_checkin.php", "M 1", "Kinshasa-Gombé",
                                         "B", std::nullopt),
            "https://x.cd/meruva/mob/salle_checkin.php?idm=M%201&suc=Kinshasa-Gomb%C3%A9&m=B");
  EXPECT_EQ(DialogueQrSalle::urlPointage("p", "a!~*'()b", "s&t=1", "C", 1741160700),
            "p?idm=a!~*'()b&suc=s%26t%3D1&m=C&t=1741160700");
}

TEST_F(PresencesSalle, ModeleCTourneChaqueSecondeEtAffiche) {
  // Simulated delays are switched on before the dialogue exists, so that its ticks follow
  // avancerHorloge() and the test does not wait for real seconds.
  horloge::simulerDelais(true);
  auto* e = ouvrir("C");
  DialogueQrSalle* d = e->_showSalleQr();
  epuiserEvenements();
  const QString u0 = d->_buildUrl();
  EXPECT_TRUE(u0.endsWith("&t=" + QString::number(horloge::epochMs() / 1000)));
  QStringList legendes, urls{u0};
  for (int i = 0; i < 3; ++i) {
    avancerHorloge(1000);
    // Section 5 is the sixth word of "QR tournant — renouvelé dans 29 s.", that is the number of
    // seconds left.
    legendes << d->findChild<QLabel*>("legendeQr")->text().section(' ', 5, 5);
    urls << d->_buildUrl();
  }
  EXPECT_EQ(legendes, QStringList({"29", "28", "27"}));
  // The first address and the three later ones all differ: the time in the address moves each
  // second, not just when the countdown restarts.
  EXPECT_EQ(QSet<QString>(urls.begin(), urls.end()).size(), 4);
  capturerSalle(d, "qr_tournant");
  // With the 3 seconds above this makes 29, so the countdown goes from 30 to 1. The next second
  // brings it back to 30 without showing 0.
  for (int i = 0; i < 26; ++i) {
    avancerHorloge(1000);
  }
  EXPECT_EQ(d->compteARebours(), 1);
  avancerHorloge(1000);
  EXPECT_EQ(d->compteARebours(), 30);
  EXPECT_TRUE(d->findChild<QLabel*>("legendeQr")->text().startsWith("QR tournant — renouvelé dans 30 s.\n"));
  d->reject();

  // Two arguments are left empty on purpose: the first must be replaced by a default heading, and
  // the third must not leave a bullet behind the address.
  const QByteArray affiche = documentsSalle::pdfAfficheQr(
      "", "Av. du Stade", "", "https://x.cd/p?idm=M1", "POINTAGE DE PRÉSENCE",
      "Scannez pour pointer votre présence", "Ouvrez l'appareil photo de votre smartphone.");
  const std::vector<QImage> pages = rendrePagesPdf(affiche, 100);
  ASSERT_EQ(pages.size(), 1u);
  EXPECT_EQ(lireCodes(pages[0]).value(0), "https://x.cd/p?idm=M1");
  // The text checks need the pdftotext tool and are skipped without it; the code on the page is
  // decoded in either case.
  if (pdftotextDisponible()) {
    const QString t = texteDuPdf(affiche);
    EXPECT_TRUE(t.contains("MERUVA"));
    EXPECT_TRUE(t.contains("POINTAGE DE PRÉSENCE"));
    EXPECT_TRUE(t.contains("Av. du Stade"));
    EXPECT_FALSE(t.contains("•"));  // an address alone
    EXPECT_TRUE(t.contains("Scannez pour pointer votre présence"));
  }
  capturer(pages[0], "salle_affiche_presence");
}

// Follows a check-in made from a phone's browser, from the form to the manager's screen. The
// member is recognised by telephone number.
TEST_F(PresencesSalle, PageWebDePointageDuServeurDEssai) {
  enLigne();
  attendre(SalleDonnees(ContexteSalle::lire()).ajouterAbonne([] {
    FicheAbonneSalle f;
    f.nom = "Web";
    f.telephone = "0822";
    return f;
  }()));
  const QString page = PresencesGymScreen::pageCheckin();
  ReponseServeur r =
      attendre(ServeurClient::instance().get(page, {{"idm", "M1"}, {"suc", "S1"}, {"m", "B"}}, 5000));
  EXPECT_TRUE(r.texte().contains("Numéro de téléphone"));
  r = attendre(ServeurClient::instance().postFormulaire(
      page, {{"idm", "M1"}, {"suc", "S1"}, {"m", "B"}, {"telephone", "0822"}}, 5000));
  EXPECT_TRUE(r.texte().contains("Présence enregistrée : Web"));
  // The same number sent again is refused as a duplicate, even though the form leaves out the
  // model.
  r = attendre(ServeurClient::instance().postFormulaire(
      page, {{"idm", "M1"}, {"suc", "S1"}, {"telephone", "0822"}}, 5000));
  EXPECT_TRUE(r.texte().contains("a déjà pointé aujourd'hui"));
  // Opened after the web check-in, the screen must list it from the server and label it as a scan
  // of the gym's code.
  auto* e = ouvrir();
  ASSERT_EQ(e->presences().size(), 1);
  EXPECT_EQ(PresencesGymScreen::libelleSource(e->presences()[0].value("source").toString()),
            "Scan QR salle (smartphone)");
}
