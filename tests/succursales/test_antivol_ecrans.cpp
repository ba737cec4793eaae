#include <QComboBox>
#include <QDialog>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include "captures_succursales.h"
#include "core/serveur_client_suivi.h"
#include "core/taches.h"
#include "documents/selecteur_image.h"
#include "fixture_postes.h"
#include "serveur_essai/endpoint_postes.h"
#include "succursales/antivol_ecran_blocage.h"
#include "succursales/antivol_screen.h"
#include "succursales/antivol_service.h"
#include "ui/anneau.h"
#include "ui/barre_message.h"
#include "ui/surcouche.h"

namespace {

// Taken in the machine's local zone, as the cards show their dates: msLocal(1, 8, 30) reads
// 01/03/2026 08:30 whatever that zone is.
qint64 msLocal(int jour, int heure, int minute) {
  return QDateTime(QDate(2026, 3, jour), QTime(heure, minute)).toMSecsSinceEpoch();
}

// Opens the window for every test and records what would otherwise leave the application: links,
// web pages and calls to the system settings.
class AntivolEcrans : public TestPostes {
 protected:
  void SetUp() override {
    TestPostes::SetUp();
    horloge::simulerDelais(true);  // no request gives up on a loaded machine
    AntivolService::instance().reinitialiser();
    enregistrerPagesAntivol();
    // The page is a bare widget: the test reads the address it was given without loading anything.
    Pages::enregistrer(QStringLiteral("MyInAppWebView"), [this](const QVariantMap& a) {
      pagesWeb << a.value(QStringLiteral("url")).toString();
      return new QWidget;
    });
    ouvreurLien::setOuverture([this](const QString& adresse) {
      liens << adresse;
      return true;
    });
    // Must follow the base SetUp, which installs its own answer. The field is read at each call,
    // so a test changes the permission by assigning it.
    plateformePoste::courantes().toujours = [this] { return toujours; };
    plateformePoste::courantes().ouvrirReglagesApplication = [this] { ++reglagesOuverts; };
    nav = ouvrirFenetre();
  }
  void TearDown() override {
    // The link hook captures this fixture and the service is a single instance shared by the
    // tests, so both are reset before the base deletes the window.
    ouvreurLien::setOuverture({});
    AntivolService::instance().reinitialiser();
    TestPostes::TearDown();
  }

  // Searches the whole window and gives null when nothing bears the name. The default type lets a
  // test check presence without knowing the widget's class.
  template <typename T = QWidget>
  T* trouver(const QString& nom) {
    return fenetre->findChild<T*>(nom);
  }
  // The anti-theft actions share one path, so they are told apart by their action field. The list
  // starts again from empty after oublierRequetes.
  QList<RequeteHttp> requetes(const QString& action) {
    QList<RequeteHttp> l;
    for (const RequeteHttp& r : serveurEssai().requetesRecues(AntivolService::kChemin))
      if (r.champ("action") == action) l << r;
    return l;
  }
  // A closed dialog may still exist under the same name until it is deleted, so only a visible one
  // counts. When the wait runs out the result is null, which callers assert on.
  QDialog* dialogue(const QString& nom) {
    QDialog* d = nullptr;
    attendreQue([&] {
      for (QDialog* x : fenetre->findChildren<QDialog*>(nom))
        if (x->isVisible()) d = x;
      return d != nullptr;
    });
    return d;
  }
  // A missing parent or label gives an empty text, so the comparison fails in the test instead of
  // crashing it.
  QString texteDe(QWidget* parent, const QString& nom) {
    auto* l = parent ? parent->findChild<QLabel*>(nom) : nullptr;
    return l ? l->text() : QString();
  }
  // The chips are read through their accessible names, in the order findChildren returns them; the
  // expected lists depend on that order.
  QStringList puces(QWidget* carte) {
    QStringList l;
    for (QWidget* p : carte->findChildren<QWidget*>(QStringLiteral("puce"))) l << p->accessibleName();
    return l;
  }
  // Returns once the first load is over and the pending events have run, so the cards can be
  // looked up straight away.
  AntivolAppareilsScreen* ouvrirAppareils() {
    auto* e = qobject_cast<AntivolAppareilsScreen*>(nav->push(QStringLiteral("AntivolAppareilsScreen")));
    EXPECT_TRUE(attendreQue([&] { return !e->chargement(); }));
    epuiserEvenements();
    return e;
  }
  // Four terminals of the firm covering the card's cases.
  void parc() {
    installeursEssai::produitAntivol(serveurEssai(), idm, "P1", "Tablette de caisse");
    installeursEssai::produitAntivol(serveurEssai(), idm, "P2", "Terminal de poche");
    installeursEssai::appareilAntivol(serveurEssai(), idm,
                                      {.serie = "AB12C",
                                       .produitId = "P1",
                                       .appareil = "a1",
                                       .toujours = true,
                                       .lat = -4.3217,
                                       .lng = 15.3122,
                                       .positionLe = double(msLocal(1, 14, 5))});
    // Without an appareil the device counts as not paired. It has a trace time but no coordinates,
    // which gives the "sans position" text.
    installeursEssai::appareilAntivol(
        serveurEssai(), idm, {.serie = "SN2", .produitId = "P2", .traceLe = double(msLocal(1, 8, 30))});
    installeursEssai::appareilAntivol(serveurEssai(), idm,
                                      {.serie = "SN3", .produitId = "P2", .appareil = "a3", .vole = true});
    // Has coordinates but no positionLe, so its card must fall back on the time of the trace.
    installeursEssai::appareilAntivol(serveurEssai(), idm,
                                      {.serie = "SN4",
                                       .produitId = "P1",
                                       .appareil = "a4",
                                       .lat = 1.5,
                                       .lng = 2.25,
                                       .traceLe = double(msLocal(2, 7, 45))});
  }

  // Owned by the window, which the base TearDown deletes.
  Navigateur* nav = nullptr;
  // Empty means unknown, and the protection card is then left out; true and false show it as
  // active or inactive.
  std::optional<bool> toujours;
  int reglagesOuverts = 0;
  QStringList liens;
  QStringList pagesWeb;
};

TEST_F(AntivolEcrans, LeTerminalSEnregistreSousSonNumeroNormalise) {
  // Blanks go everywhere, inside as well as at the ends, tab and newline included, and letters
  // become capitals.
  EXPECT_EQ(antivolEcran::normaliser("  ab 12\tc \n"), "AB12C");
  auto* e = nav->push(QStringLiteral("TerminalAntivolScreen"));
  ASSERT_NE(qobject_cast<TerminalAntivolScreen*>(e), nullptr);
  epuiserEvenements();
  EXPECT_NE(trouver("aideSerie"), nullptr);
  EXPECT_EQ(trouver("carteTerminalEnregistre"), nullptr);
  capturerSuccursales("terminal_antivol_vide", fenetre);

  // A blank serial does nothing, without a word.
  auto* champ = trouver<QLineEdit>("champSerie");
  auto* bouton = trouver<QPushButton>("boutonEnregistrerTerminal");
  champ->setText("   ");
  QTest::mouseClick(bouton, Qt::LeftButton);
  laisserPasserTempsReel(100);  // a request, were one sent, would reach the stand-in meanwhile
  EXPECT_TRUE(serveurEssai().requetesRecues(AntivolService::kChemin).isEmpty());
  EXPECT_EQ(fenetre->findChild<QDialog*>(), nullptr);

  // While the server takes its time the button stays disabled.
  serveurEssai().setComportement(AntivolService::kChemin, {.delaiMs = 400, .fois = 1});
  // Only a delay is scripted, and for one request: the registration still succeeds, 400 ms later,
  // which leaves time to see the button disabled.
  champ->setText(" ab 12 c ");
  QTest::mouseClick(bouton, Qt::LeftButton);
  ASSERT_TRUE(attendreQue([&] { return !bouton->isEnabled(); }));
  EXPECT_FALSE(bouton->isEnabled());
  // The title appears only once the answer is handled, so the checks below read a finished state.
  ASSERT_TRUE(attendreQue([&] { return trouver("titreTerminalEnregistre") != nullptr; }));
  EXPECT_EQ(texteDe(fenetre, "titreTerminalEnregistre"), "Terminal enregistré : n° AB12C");
  EXPECT_EQ(requetes("appairer").first().champ("serie"), "AB12C");
  EXPECT_EQ(AntivolService::serie(), "AB12C");
  EXPECT_EQ(BarreMessage::dernier(), "Ce terminal est enregistré sous le n° AB12C.");
  EXPECT_TRUE(bouton->isEnabled());
  EXPECT_NE(trouver("changerNumero"), nullptr);
  EXPECT_EQ(trouver("carteProtection"), nullptr);  // the permission state is unknown here
  capturerSuccursales("terminal_antivol_enregistre", fenetre);

  // Refused, or an answer nobody can read: the dialog, and the number stays.
  struct Cas {
    // The scripted answer, and the text the dialog must draw from it: the server's own reason when
    // it gives one, a general message when the body is not JSON.
    ComportementEssai c;
    QString message;
  };
  const QList<Cas> cas = {
      {{.statut = 200, .corps = R"({"status":"error","raison":"Numéro inconnu du vendeur"})"},
       "Numéro inconnu du vendeur"},
      {{.statut = 500, .corps = "<html>Erreur interne</html>"}, "Réponse illisible du serveur"},
  };
  for (const Cas& c : cas) {
    SCOPED_TRACE(c.message.toStdString());
    serveurEssai().setComportement(AntivolService::kChemin, c.c);
    // Would become ZZ9 if it were accepted, so a refused number that slipped into the service or
    // the title would show against AB12C.
    champ->setText("zz 9");
    QTest::mouseClick(bouton, Qt::LeftButton);
    QDialog* d = dialogue("DialogueErreurAntivol");
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->windowTitle(), "Terminal non enregistré");
    EXPECT_EQ(texteDe(d, "messageErreurAntivol"), c.message);
    if (c.c.statut == 500) capturerSuccursales("terminal_antivol_erreur", d);
    // Closed before the next case, or dialogue() could find this one again, still visible, and
    // check the wrong message.
    QTest::mouseClick(d->findChild<QPushButton*>("boutonFermer"), Qt::LeftButton);
    epuiserEvenements();
    EXPECT_EQ(AntivolService::serie(), "AB12C");
    EXPECT_EQ(texteDe(fenetre, "titreTerminalEnregistre"), "Terminal enregistré : n° AB12C");
  }
}

TEST_F(AntivolEcrans, LeRetourAuPremierPlanSignaleUneFoisLaPermissionChangee) {
  // Not registered: a change of permission tells the server nothing.
  toujours = false;
  nav->push(QStringLiteral("TerminalAntivolScreen"));
  toujours = true;
  // Emitting the signal by hand plays the return to the foreground; the real state of the test
  // program does not matter.
  Q_EMIT qGuiApp->applicationStateChanged(Qt::ApplicationActive);
  laisserPasserTempsReel(100);  // a request, were one sent, would reach the stand-in meanwhile
  EXPECT_TRUE(requetes("signal").isEmpty());
  // Left before the next part, so that the screen pushed below starts from the permission set
  // there.
  nav->back();
  epuiserEvenements();

  attendre(AntivolService::instance().appairer("SN1"));
  // Pairing sends an opening signal of its own. It must have arrived and been answered before the
  // requests are forgotten, or it would be counted as the effect of the permission change.
  ASSERT_TRUE(attendreQue([&] { return !requetes("signal").isEmpty(); }));
  ASSERT_TRUE(attendreQue([] { return serveurClientSuivi::requetesEnCours() == 0; }));
  serveurEssai().oublierRequetes();
  toujours = false;
  nav->push(QStringLiteral("TerminalAntivolScreen"));
  epuiserEvenements();
  ASSERT_NE(trouver("carteProtection"), nullptr);
  EXPECT_FALSE(trouver("carteProtection")->property("actif").toBool());
  EXPECT_TRUE(texteDe(fenetre, "ligneProtection").startsWith("Inactive : la position ne part que"));
  capturerSuccursales("terminal_antivol_inactif", fenetre);

  // "Activer" without the permission: the settings page opens, the return does the rest.
  permission = plateformePoste::Permission::RefuseeDefinitivement;
  QTest::mouseClick(trouver<QPushButton>("boutonActiver"), Qt::LeftButton);
  EXPECT_EQ(reglagesOuverts, 1);
  // Plays the user allowing it in the settings. Nothing tells the screen about it until the
  // application becomes active again.
  toujours = true;
  Q_EMIT qGuiApp->applicationStateChanged(Qt::ApplicationInactive);
  Q_EMIT qGuiApp->applicationStateChanged(Qt::ApplicationActive);
  // One signal for two state changes: going inactive sends nothing, and coming back sends one
  // because the permission went from false to true.
  ASSERT_TRUE(attendreQue([&] { return requetes("signal").size() == 1; }));
  EXPECT_EQ(requetes("signal").first().champ("motif"), "demande");
  EXPECT_EQ(requetes("signal").first().champ("serie"), "SN1");
  ASSERT_TRUE(attendreQue([&] { return trouver("carteProtection")->property("actif").toBool(); }));
  EXPECT_TRUE(trouver("carteProtection")->property("actif").toBool());
  EXPECT_EQ(texteDe(fenetre, "ligneProtection"), "Active : localisation « Toujours autorisée ».");
  EXPECT_EQ(trouver("boutonActiver"), nullptr);
  capturerSuccursales("terminal_antivol_actif", fenetre);

  // Same permission on the next return: nothing more leaves.
  Q_EMIT qGuiApp->applicationStateChanged(Qt::ApplicationActive);
  laisserPasserTempsReel(100);  // a request, were one sent, would reach the stand-in meanwhile
  // Still the signal counted above: the screen compares with the last permission it saw, not with
  // the one it opened on.
  EXPECT_EQ(requetes("signal").size(), 1);
}

TEST_F(AntivolEcrans, LesCartesMontrentPucesDatesEtBoutons) {
  parc();
  auto* e = ouvrirAppareils();
  // The flags say which buttons the card must carry: cartes needs known coordinates, position a
  // paired device, retrouve a declared theft. SN3 is paired and stolen but was never located,
  // hence false, true, true.
  struct Cas {
    QString serie;
    QStringList puces;
    QString statut;
    bool cartes, position, retrouve;
  };
  const QString d1 = QDateTime::fromMSecsSinceEpoch(msLocal(1, 14, 5)).toString("dd/MM/yyyy HH:mm");
  const QList<Cas> cas = {
      {"AB12C", {"Appairé", "Toujours autorisée"}, "Dernière position : " + d1, true, true, false},
      {"SN2", {"Non appairé"}, "Dernière trace : 01/03/2026 08:30, sans position", false, false, false},
      {"SN3",
       {"Déclaré volé", "Appairé", "Localisation pas « Toujours »"},
       "Aucune position reçue",
       false,
       true,
       true},
      // A position without its own time takes the trace's.
      {"SN4",
       {"Appairé", "Localisation pas « Toujours »"},
       "Dernière position : 02/03/2026 07:45",
       true,
       true,
       false},
  };
  for (const Cas& c : cas) {
    SCOPED_TRACE(c.serie.toStdString());
    QWidget* carte = trouver("carteAppareil_" + c.serie);
    ASSERT_NE(carte, nullptr);
    EXPECT_EQ(puces(carte), c.puces);
    EXPECT_EQ(texteDe(carte, "statutAppareil"), c.statut);
    EXPECT_EQ(carte->findChild<QPushButton*>("boutonMaps") != nullptr, c.cartes);
    EXPECT_EQ(carte->findChild<QPushButton*>("boutonDemanderPosition") != nullptr, c.position);
    EXPECT_EQ(carte->findChild<QPushButton*>("boutonRetrouve") != nullptr, c.retrouve);
    // Takes the place of boutonRetrouve: a card offers one or the other, never both.
    EXPECT_EQ(carte->findChild<QPushButton*>("boutonDeclarerVol") != nullptr, !c.retrouve);
  }
  capturerSuccursales("antivol_appareils_liste", fenetre);

  // The map pages: OpenStreetMap unless the settings name others.
  QWidget* carte = trouver("carteAppareil_AB12C");
  QTest::mouseClick(carte->findChild<QPushButton*>("boutonMaps"), Qt::LeftButton);
  QTest::mouseClick(carte->findChild<QPushButton*>("boutonItineraire"), Qt::LeftButton);
  // Read at the click, not when the card is built: the same button of the same card then opens the
  // other address. The coordinates are appended as they are, latitude first.
  PreferencesStore::instance().setString("antivol_lien_carte", "https://cartes.example/?q=");
  QTest::mouseClick(carte->findChild<QPushButton*>("boutonMaps"), Qt::LeftButton);
  // In the route, %3B is an encoded semicolon with nothing before it: the starting point stays
  // empty and only the destination is given.
  EXPECT_EQ(liens, (QStringList{"https://www.openstreetmap.org/search?query=-4.3217,15.3122",
                                "https://www.openstreetmap.org/directions?route=%3B-4.3217,15.3122",
                                "https://cartes.example/?q=-4.3217,15.3122"}));
  // Same address as boutonMaps, but shown in a page of the application: it goes to pagesWeb and
  // the navigator leaves the list.
  QTest::mouseClick(carte->findChild<QPushButton*>("boutonWeb"), Qt::LeftButton);
  EXPECT_EQ(pagesWeb, QStringList{"https://cartes.example/?q=-4.3217,15.3122"});
  EXPECT_NE(nav->courant(), e);
}

TEST_F(AntivolEcrans, LesGestesDuProprietairePartentEtRelisentLaListe) {
  parc();
  ouvrirAppareils();
  // Forgets the list read at opening, so that the next "liste" can only be a reload caused by an
  // action.
  serveurEssai().oublierRequetes();

  // The card is looked up again for each click, since a reload may rebuild the cards and leave an
  // older pointer dangling.
  QTest::mouseClick(trouver("carteAppareil_AB12C")->findChild<QPushButton*>("boutonDemanderPosition"),
                    Qt::LeftButton);
  // The list is read again after the action, so once it has arrived the "localiser" request is
  // there too and first() is valid.
  ASSERT_TRUE(attendreQue([&] { return !requetes("liste").isEmpty(); }));
  EXPECT_EQ(requetes("localiser").first().champ("serie"), "AB12C");
  EXPECT_TRUE(BarreMessage::dernier().startsWith("Demande envoyée : la position arrive"));

  // Declaring a theft: cancelled sends nothing; confirmed sends the trimmed circumstances.
  QTest::mouseClick(trouver("carteAppareil_AB12C")->findChild<QPushButton*>("boutonDeclarerVol"),
                    Qt::LeftButton);
  QDialog* d = dialogue("DialogueDeclarerVol");
  ASSERT_NE(d, nullptr);
  QTest::mouseClick(d->findChild<QPushButton*>("boutonAnnuler"), Qt::LeftButton);
  laisserPasserTempsReel(100);  // a request, were one sent, would reach the stand-in meanwhile
  EXPECT_TRUE(requetes("vol").isEmpty());
  QTest::mouseClick(trouver("carteAppareil_AB12C")->findChild<QPushButton*>("boutonDeclarerVol"),
                    Qt::LeftButton);
  d = dialogue("DialogueDeclarerVol");
  d->findChild<QPlainTextEdit*>("champCirconstances")->setPlainText("  Marché central, lundi \n");
  capturerSuccursales("antivol_declarer_vol", d);
  QTest::mouseClick(d->findChild<QPushButton*>("boutonConfirmerVol"), Qt::LeftButton);
  // The declaration goes to the server and the list is read again: slow on a loaded machine.
  ASSERT_TRUE(attendreQue(
      [&] {
        // The card may be absent while the list is rebuilt, hence the null check. The button shows
        // up only when the list read again reports the theft.
        QWidget* c = trouver("carteAppareil_AB12C");
        return c && c->findChild<QPushButton*>("boutonRetrouve");
      },
      30000));
  EXPECT_EQ(requetes("vol").first().champ("motif"), "Marché central, lundi");
  EXPECT_EQ(BarreMessage::dernier(), "Vol déclaré : l'appareil est bloqué et le vendeur est prévenu.");
  EXPECT_TRUE(puces(trouver("carteAppareil_AB12C")).contains("Déclaré volé"));

  QTest::mouseClick(trouver("carteAppareil_AB12C")->findChild<QPushButton*>("boutonRetrouve"),
                    Qt::LeftButton);
  // The return of boutonDeclarerVol proves that the reloaded list no longer reports the theft, not
  // merely that the request left.
  ASSERT_TRUE(attendreQue([&] {
    QWidget* c = trouver("carteAppareil_AB12C");
    return c && c->findChild<QPushButton*>("boutonDeclarerVol");
  }));
  EXPECT_EQ(BarreMessage::dernier(), "Appareil déclaré retrouvé : il est débloqué.");

  // Adding: without a product or without a serial nothing leaves; otherwise the normalised serial.
  struct Cas {
    int produit;
    QString serie;
  };
  // Each case lacks one thing: index -1 is a combo box with no choice, and the blanks normalise to
  // an empty serial.
  for (const Cas& c : {Cas{-1, "ab 1"}, Cas{1, "   "}}) {
    QTest::mouseClick(trouver<QPushButton>("boutonAjouterAppareil"), Qt::LeftButton);
    d = dialogue("DialogueAjouterAppareil");
    ASSERT_NE(d, nullptr);
    d->findChild<QComboBox*>("choixProduit")->setCurrentIndex(c.produit);
    d->findChild<QLineEdit*>("champSerieAjout")->setText(c.serie);
    // Closing may delete the dialog, and QPointer then turns null by itself. Gone or merely
    // hidden, both count as closed.
    QPointer<QDialog> ouvert(d);
    QTest::mouseClick(d->findChild<QPushButton*>("boutonEnregistrerAjout"), Qt::LeftButton);
    laisserPasserTempsReel(100);  // a request, were one sent, would reach the stand-in meanwhile
    EXPECT_TRUE(!ouvert || !ouvert->isVisible());
    EXPECT_TRUE(requetes("declarer").isEmpty());
  }
  QTest::mouseClick(trouver<QPushButton>("boutonAjouterAppareil"), Qt::LeftButton);
  d = dialogue("DialogueAjouterAppareil");
  auto* produit = d->findChild<QComboBox*>("choixProduit");
  // The two products created by parc(). None is chosen beforehand, so the owner has to pick; index
  // 0 is P1, as the request shows below.
  ASSERT_EQ(produit->count(), 2);
  EXPECT_EQ(produit->currentIndex(), -1);
  produit->setCurrentIndex(0);
  d->findChild<QLineEdit*>("champSerieAjout")->setText(" ab 12 d ");
  capturerSuccursales("antivol_ajouter_appareil", d);
  QTest::mouseClick(d->findChild<QPushButton*>("boutonEnregistrerAjout"), Qt::LeftButton);
  // A card under the normalised serial means that the declaration was accepted and the list read
  // again.
  ASSERT_TRUE(attendreQue([&] { return trouver("carteAppareil_AB12D") != nullptr; }));
  EXPECT_EQ(requetes("declarer").first().champ("serie"), "AB12D");
  EXPECT_EQ(requetes("declarer").first().champ("productId"), "P1");
  EXPECT_EQ(BarreMessage::dernier(), "Appareil n° AB12D enregistré à votre nom.");

  // A refused action: its dialog, and no reload.
  ASSERT_TRUE(attendreQue([] { return serveurClientSuivi::requetesEnCours() == 0; }));
  // Without the wait above, a reload still on its way could arrive after this and pass for one
  // caused by the refused action.
  serveurEssai().oublierRequetes();
  serveurEssai().setComportement(
      AntivolService::kChemin,
      {.statut = 200, .corps = R"({"status":"error","message":"Terminal inconnu."})"});
  // SN3 was declared stolen from the start, so its card offers this button without a declaration
  // first.
  QTest::mouseClick(trouver("carteAppareil_SN3")->findChild<QPushButton*>("boutonRetrouve"), Qt::LeftButton);
  d = dialogue("DialogueErreurAntivol");
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(d->windowTitle(), "Action impossible");
  EXPECT_EQ(texteDe(d, "messageErreurAntivol"), "Terminal inconnu.");
  laisserPasserTempsReel(100);  // a reload, were one asked, would reach the stand-in meanwhile
  EXPECT_TRUE(requetes("liste").isEmpty());
}

TEST_F(AntivolEcrans, ChargementErreurEtRelecturesSilencieuses) {
  // The first load: the ring, the refresh disabled; then the failure in place of the list.
  serveurEssai().setComportement(AntivolService::kChemin,
                                 {.delaiMs = 400, .statut = 500, .corps = "<html>Erreur</html>", .fois = 1});
  // Pushed directly because ouvrirAppareils waits for the load to end and would miss the ring. The
  // scripted delay of 400 ms keeps that state visible.
  auto* e = qobject_cast<AntivolAppareilsScreen*>(nav->push(QStringLiteral("AntivolAppareilsScreen")));
  ASSERT_TRUE(attendreQue([&] { return e->findChild<Anneau*>("chargementAppareils")->isVisible(); }));
  EXPECT_TRUE(e->findChild<Anneau*>("chargementAppareils")->isVisible());
  EXPECT_FALSE(trouver<QToolButton>("boutonVerifier")->isEnabled());
  capturerSuccursales("antivol_appareils_chargement", fenetre);
  ASSERT_TRUE(attendreQue([&] { return !e->chargement(); }));
  epuiserEvenements();
  EXPECT_EQ(trouver<QLabel>("erreurAppareils")->text(), "Réponse illisible du serveur");
  EXPECT_TRUE(trouver("erreurAppareils")->isVisible());
  EXPECT_TRUE(trouver<QToolButton>("boutonVerifier")->isEnabled());
  capturerSuccursales("antivol_appareils_erreur", fenetre);

  QTest::mouseClick(trouver<QToolButton>("boutonVerifier"), Qt::LeftButton);
  ASSERT_TRUE(attendreQue(
      [&] { return !e->chargement() && trouver("aucunAppareil") && trouver("aucunAppareil")->isVisible(); }));
  EXPECT_FALSE(trouver("erreurAppareils")->isVisible());
  capturerSuccursales("antivol_appareils_vide", fenetre);
  nav->back();
  epuiserEvenements();

  // Every minute, silently: never the ring, never a disabled refresh, and a failure changes nothing.
  // The screen closed above goes, and its timer with it.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  // Created only now, since the empty list above needed a firm without devices.
  parc();
  e = ouvrirAppareils();
  ASSERT_FALSE(e->chargement());
  serveurEssai().oublierRequetes();
  serveurEssai().setComportement(AntivolService::kChemin,
                                 {.delaiMs = 60, .statut = 500, .corps = "<html>Erreur</html>"});
  for (int minute = 1; minute <= 3; ++minute) {
    SCOPED_TRACE(minute);
    // Stops one millisecond short of the minute, where nothing may be in flight yet; the
    // millisecond added next completes the 60,000 and must start the reading.
    horloge::avancer(59'999);
    QCoreApplication::processEvents();
    EXPECT_EQ(serveurClientSuivi::requetesEnCours(), 0);
    horloge::avancer(1);
    QCoreApplication::processEvents();
    // The scripted 60 ms keep the request in flight while the ring and the button are checked, so
    // these checks see the reload itself and not its end.
    EXPECT_EQ(serveurClientSuivi::requetesEnCours(), 1);
    EXPECT_FALSE(e->findChild<Anneau*>("chargementAppareils")->isVisible());
    EXPECT_TRUE(trouver<QToolButton>("boutonVerifier")->isEnabled());
    // Exactly one more list per minute. Waiting for the answer as well lets the next pass start
    // with no request in flight, which its first check requires.
    ASSERT_TRUE(attendreQue(
        [&] { return requetes("liste").size() == minute && serveurClientSuivi::requetesEnCours() == 0; }));
    epuiserEvenements();
    // The answer was an error 500, yet the cards of the last good reading stay and no error takes
    // their place.
    EXPECT_NE(trouver("carteAppareil_AB12C"), nullptr);
    EXPECT_FALSE(trouver("erreurAppareils")->isVisible());
  }

  // Closed: its timer goes with it.
  QPointer<AntivolAppareilsScreen> garde(e);
  nav->back();
  // Processing ordinary events may leave a deferred deletion pending, so it is delivered
  // explicitly; the guard then shows that the screen is really gone.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(garde.isNull());
  serveurEssai().oublierRequetes();
  // Two full periods: a surviving timer would have come due and put a request in flight.
  horloge::avancer(120'000);
  QCoreApplication::processEvents();
  EXPECT_EQ(serveurClientSuivi::requetesEnCours(), 0);
  EXPECT_TRUE(requetes("liste").isEmpty());
}

TEST_F(AntivolEcrans, LEcranDeBlocageVerifieSansSeFermerSeul) {
  attendre(AntivolService::instance().appairer("SN1"));
  // The opening signal sent by pairing must be over first: while one signal is in flight another
  // ends at once, and the "demande" below would not fetch the block.
  ASSERT_TRUE(attendreQue([&] { return !requetes("signal").isEmpty(); }));
  ASSERT_TRUE(attendreQue([] { return serveurClientSuivi::requetesEnCours() == 0; }));
  installeursEssai::scripterAntivol(serveurEssai(), "SN1", true, false);
  attendre(AntivolService::instance().signaler("demande"));
  auto* ecran = qobject_cast<EcranBlocage*>(blocageAntivol::vue());
  ASSERT_NE(ecran, nullptr);
  ASSERT_TRUE(attendreQue([&] { return ecran->isVisible(); }));
  EXPECT_TRUE(ecran->isVisible());
  capturerSuccursales("ecran_blocage", fenetre);
  auto* bouton = ecran->findChild<QPushButton*>("boutonVerifierBlocage");

  // Still blocked: the button comes back and the page stays; Escape does not close it.
  serveurEssai().setComportement(AntivolService::kChemin, {.delaiMs = 300, .fois = 1});
  serveurEssai().oublierRequetes();
  QTest::mouseClick(bouton, Qt::LeftButton);
  // The answer is held for 300 ms, so the check can be observed while it runs, with the button
  // disabled.
  ASSERT_TRUE(attendreQue([&] { return ecran->verification(); }));
  EXPECT_TRUE(ecran->verification());
  EXPECT_FALSE(bouton->isEnabled());
  capturerSuccursales("ecran_blocage_verification", fenetre);
  ASSERT_TRUE(attendreQue([&] { return !ecran->verification(); }));
  EXPECT_TRUE(bouton->isEnabled());
  // One click sends one signal, of the "demande" kind and with the position, although the server
  // has not asked for it.
  EXPECT_EQ(requetes("signal").size(), 1);
  EXPECT_EQ(requetes("signal").first().champ("motif"), "demande");
  EXPECT_FALSE(requetes("signal").first().champ("lat").isEmpty());
  QTest::keyClick(ecran, Qt::Key_Escape);
  epuiserEvenements();
  EXPECT_EQ(blocageAntivol::vue(), ecran);

  // With another signal in flight the button's check ends at once.
  serveurEssai().setComportement(AntivolService::kChemin, {.delaiMs = 400, .fois = 1});
  // Started without waiting for it, unlike attendre, and held for 400 ms so that the click below
  // falls while it is still in flight.
  lancerTache(AntivolService::instance().signaler("demande"), "test");
  ASSERT_TRUE(attendreQue([] { return serveurClientSuivi::requetesEnCours() > 0; }));
  QTest::mouseClick(bouton, Qt::LeftButton);
  epuiserEvenements();
  EXPECT_FALSE(ecran->verification());
  EXPECT_TRUE(bouton->isEnabled());
  // The click below must find no signal in flight, or its check would end at once, like the one
  // above, and never learn that the block is lifted.
  ASSERT_TRUE(attendreQue([] { return serveurClientSuivi::requetesEnCours() == 0; }));

  // The block lifted: the service takes the page away.
  installeursEssai::scripterAntivol(serveurEssai(), "SN1", false, false);
  // The page is first withdrawn from blocageAntivol, then deleted by a deferred event, so both
  // stages are checked; ecran must not be used after that.
  QPointer<EcranBlocage> garde(ecran);
  QTest::mouseClick(bouton, Qt::LeftButton);
  EXPECT_TRUE(attendreQue([&] { return blocageAntivol::vue() == nullptr; }));
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(garde.isNull());
}

}  // namespace
