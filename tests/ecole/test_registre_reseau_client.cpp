// The local-network register of a client post: against fake peers for the shape of its requests and
// each failure, and against the real serving post, which the test program runs as itself over its own
// data folder (PosteServeurRegistre.Sert), so the two databases are apart as on two devices.
#include <QCoreApplication>
#include <QDialog>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QTcpServer>
#include <cstdio>
#include <mutex>

#include "core/serveur_http.h"
#include "recus/donnees_facture.h"
#include "registre_reseau_support.h"
#include "secteurs/ecole/dialogue_apprenant_reseau.h"
#include "secteurs/ecole/dialogue_paiement_reseau.h"
#include "secteurs/ecole/registre_client.h"
#include "secteurs/ecole/registre_reseau_screen.h"
#include "secteurs/ecole/routes_registre_reseau.h"
#include "succursales/appairage_reseau_local.h"
#include "succursales/server_api.h"
#include "support/lignes_stockees.h"
#include "support/semis_essai.h"
#include "ui/avis.h"
#include "ui/barre_message.h"
#include "ui/lecteur_son.h"
#include "ui/navigateur.h"
#include "vente/ventes_client_service.h"

namespace registreReseauClientTest {

namespace {
// Drives a client post's register screen over real HTTP and checks both what it sends and what it
// shows. One group of tests answers from an in-process peer, whose recorded targets and bodies are
// then compared with the expected requests. The other starts the test program a second time as a
// child process, reads the port and pairing code it prints, pairs with it and works against its
// separate database. Preferences hold the server address, firm and branch that the screen uses, so
// a test sets them before it opens or reloads the screen.
constexpr char kVariableServeurRegistre[] = "MERUVA_REGISTRE_RESEAU_SERVEUR";

// Answers every path as told and remembers the raw targets and bodies it got.
class PairRegistre {
 public:
  PairRegistre() {
    // One wildcard route takes each method and path. The target is stored as raw bytes read as
    // UTF-8, still percent-encoded, which lets a test check the exact escaping and not just the
    // decoded segments.
    _s.route("*", "/*", [this](const RequeteHttp& r) {
      int attente = 0;
      ReponseHttp rep;
      {
        // Target and body are appended under the same lock, once per request, so the two lists
        // stay in step: the index of a target is also the index of its body. The tests look up
        // bodies that way.
        std::lock_guard v(_m);
        _cibles << QString::fromUtf8(r.methode.toUtf8() + ' ' + r.cible);
        _corps << r.corps;
        // The answer function runs with the mutex held, so it must not call cibles(), corps() or
        // repondre() on the same peer: the mutex is not recursive and the call would deadlock.
        // With no function set, the peer answers an empty JSON array.
        rep = _reponse ? _reponse(r, attente) : ReponseHttp::texte("[]");
      }
      // The delay is served after the lock is released. If it were held inside, a test reading
      // cibles() during a slow answer would be blocked for as long as the answer is.
      if (attente > 0) _s.patienter(attente);
      return rep;
    });
    _s.demarrer();
  }
  QString adresse() const { return _s.adresse(); }
  // Swaps the answer under the lock that the route holds while answering. Once this returns, the
  // next request to be answered gets the new function; the recorded targets and bodies are kept,
  // so they add up over a whole test.
  void repondre(std::function<ReponseHttp(const RequeteHttp&, int& attente)> f) {
    std::lock_guard v(_m);
    _reponse = std::move(f);
  }
  QStringList cibles() {
    std::lock_guard v(_m);
    return _cibles;
  }
  QList<QByteArray> corps() {
    std::lock_guard v(_m);
    return _corps;
  }

 private:
  ServeurHttp _s{"Pair registre"};
  std::mutex _m;
  std::function<ReponseHttp(const RequeteHttp&, int&)> _reponse;
  QStringList _cibles;
  QList<QByteArray> _corps;
};

// Builds the reply as text and then overrides its content type, so a body that is not valid JSON
// can still be announced as JSON.
ReponseHttp reponseJson(const QByteArray& corps, int statut = 200) {
  ReponseHttp r = ReponseHttp::texte(QString::fromUtf8(corps), statut);
  r.typeContenu = "application/json";
  return r;
}

// Binds port 0 so that the system picks a free port, notes its number and closes the listener. The
// address returned is well formed but has nothing listening behind it, which gives a refused
// connection and not a silent one.
QString portFerme() {
  QTcpServer t;
  t.listen(QHostAddress::LocalHost, 0);
  const int p = t.serverPort();
  t.close();
  return QStringLiteral("http://127.0.0.1:%1").arg(p);
}
}  // namespace

class ClientRegistre : public TestRegistreReseau {
 protected:
  void SetUp() override {
    TestRegistreReseau::SetUp();
    // The page has to be registered before ouvrir() pushes it by name; TearDown removes it again.
    Pages::enregistrer("ApprenantsClientScreen",
                       [](const QVariantMap&) { return new ApprenantsClientScreen; });
    reseauLocalClient::setDelaiMs(5000);
  }
  void TearDown() override {
    Pages::retirer("ApprenantsClientScreen");
    // The timeout is set through a free function and not held by the fixture, so it is put back
    // here; otherwise the 300 ms used by one test would carry over into the next.
    reseauLocalClient::setDelaiMs(reseauLocalClient::kDelaiDefautMs);
    TestRegistreReseau::TearDown();
  }
  // A null address leaves the server_url preference alone, which is how a test opens the screen
  // with none configured. An empty but non-null string would be stored. The preference is written
  // before the push because the screen reads it as it opens.
  ApprenantsClientScreen* ouvrir(Navigateur& nav, const QString& adresse) {
    if (!adresse.isNull()) PreferencesStore::instance().setString("server_url", adresse);
    nav.resize(900, 700);
    nav.show();
    auto* e = qobject_cast<ApprenantsClientScreen*>(nav.push("ApprenantsClientScreen"));
    EXPECT_NE(e, nullptr);
    return e;
  }
  static void recharger(RegistreReseauScreen* e) { attendre(e->rafraichirDonnees()); }
  // A complete pupil with only the name varying. It has neither id nor code, as for an add; a test
  // that wants an edit inserts at least the id itself.
  static Row pupille(const QString& nom) {
    return {{"nom", nom},
            {"postnom", "K"},
            {"prenom", "A"},
            {"sexe", "F"},
            {"classe", "C1"},
            {"section", "S-A"},
            {"optiona", "O1"},
            {"adresse", "Av."},
            {"date_naissance", "2015-01-02"},
            {"date_entree", "2026-09-01"},
            {"annee_entree", "A26"},
            {"tutaire", "Papa"},
            {"tel_tutaire", "0812"},
            {"tot_frais", 90.0},
            {"photo", "no"},
            {"paye", 0.0}};
  }
};

// The screen sends one list request on opening, one on reloading the address, one on refresh and
// one per search change, so waiting for 1, 2 and then 4 targets keeps each step apart from the
// next.
TEST_F(ClientRegistre, LesRoutesPortentChaqueValeurDansUnSegmentEtLAdresseTelleQueTapee) {
  PairRegistre pair;
  pair.repondre([](const RequeteHttp& r, int&) {
    return reponseJson(r.chemin.startsWith("/apprenants") ? R"({"apprenants":[]})" : "[]");
  });
  Navigateur nav;
  PreferencesStore::instance().remove("idm");
  auto* e = ouvrir(nav, pair.adresse() + "/");
  ASSERT_TRUE(attendreQue([&] { return pair.cibles().size() == 1; }));
  // No firm: "no"; an empty search: a final "/". The address is used as typed: its own final "/"
  // makes the path begin with "//", which the HTTP stack merges into one on the wire.
  EXPECT_EQ(pair.cibles().value(0), "GET /apprenants/no/S1/");
  PreferencesStore::instance().setString("idm", "M1");
  PreferencesStore::instance().setString("server_url", pair.adresse());
  e->chargerAdresseServeur();
  ASSERT_TRUE(attendreQue([&] { return pair.cibles().size() == 2; }));
  recharger(e);
  e->findChild<QLineEdit*>("rechercheApprenantsReseau")->setText("N'Goy/é ?#");
  ASSERT_TRUE(attendreQue([&] { return pair.cibles().size() == 4; }));
  // The whole search text travels as one path segment: the apostrophe becomes %27, the slash %2F,
  // é its two UTF-8 bytes %C3%A9, the blank %20, the question mark %3F and the hash %23. An
  // unescaped slash would split the segment, and a bare ? or # would end the path.
  EXPECT_EQ(pair.cibles().last(), "GET /apprenants/M1/S1/N%27Goy%2F%C3%A9%20%3F%23");

  Row edite = pupille("Mé/lo");
  edite.insert("id", 42);
  edite.insert("code", "250101000000");
  edite.insert("photo", "p.jpg");
  edite.insert("paye", 30.0);
  attendre(e->addOrUpdateApprenant(edite, true));
  const QStringList c = pair.cibles();
  // The code check carries the pupil's own id, 42, as its last segment, so that a pupil who keeps
  // their code is not taken for a duplicate of themselves.
  EXPECT_TRUE(c.contains("GET /existsCode/250101000000/M1/S1/42"));
  EXPECT_TRUE(c.contains("POST /updateApprenant/42"));
  // The pupil's keys in order, neither photo nor paid total, then id, firm and branch.
  const QByteArray corps = pair.corps().at(c.indexOf("POST /updateApprenant/42"));
  EXPECT_TRUE(corps.startsWith(R"({"nom":"Mé/lo","postnom":"K","prenom":"A","sexe":"F",)"))
      << corps.toStdString();
  EXPECT_TRUE(corps.endsWith(R"("annee_entree":"A26","tot_frais":90.0,"id":42,"idm":"M1","id_suc":"S1"})"))
      << corps.toStdString();
  EXPECT_EQ(BarreMessage::dernier(), "Apprenant modifié avec succès!");

  attendre(e->addOrUpdateApprenant(pupille("Mé/lo"), false));
  // An add checks the three names instead of the code. The slash inside the name is escaped here
  // too, so it cannot shift the firm and branch segments that follow.
  EXPECT_TRUE(pair.cibles().contains("GET /existsApprennat/M%C3%A9%2Flo/K/A/M1/S1"));
  const QByteArray ajout = pair.corps().at(pair.cibles().indexOf("POST /insertApprenant"));
  // The code is the clock written as yyMMddHHmmss: 261217100000 reads as 17 December 2026,
  // 10:00:00. The email, which the given row does not have, goes out as an empty string. An add
  // does send photo and paye, unlike the update above.
  EXPECT_TRUE(ajout.contains(R"("code":"261217100000","email":"")")) << ajout.toStdString();
  EXPECT_TRUE(ajout.endsWith(R"("tot_frais":90.0,"photo":"no","paye":0.0,"idm":"M1","id_suc":"S1"})"));
}

TEST_F(ClientRegistre, ChaqueEchecMontreSonTexteEtLaListeGardeCeQuElleTenait) {
  PairRegistre pair;
  pair.repondre(
      [](const RequeteHttp&, int&) { return reponseJson(R"({"apprenants":[{"id":1,"nom":"Gardé"}]})"); });
  Navigateur nav;
  auto* e = ouvrir(nav, pair.adresse());
  ASSERT_TRUE(attendreQue([&] { return e->rows().size() == 1; }));
  // Shortened only after the first list has arrived under the 5-second limit, so that the silent
  // case below runs out of time quickly.
  reseauLocalClient::setDelaiMs(300);
  const struct {
    const char* nom;
    std::function<ReponseHttp(const RequeteHttp&, int&)> reponse;
    QString attendu;
  } cas[] = {
      {"404", [](const RequeteHttp&, int&) { return ReponseHttp::texte("Route not found", 404); },
       "Erreur: Exception: Erreur serveur: 404"},
      {"500", [](const RequeteHttp&, int&) { return ReponseHttp::texte("Erreur serveur", 500); },
       "Erreur: Exception: Erreur serveur: 500"},
      {"objet", [](const RequeteHttp&, int&) { return reponseJson(R"({"apprenants":5})"); },
       "Erreur: Exception: Réponse inattendue du serveur"},
      {"muet",
       [](const RequeteHttp&, int& attente) {
         // The answer is held for 3000 ms, ten times the client's 300 ms limit, so the client
         // gives up first and the valid JSON that comes later does not count.
         attente = 3000;
         return reponseJson("{}");
       },
       "Timeout - Serveur non joignable"},
  };
  for (const auto& c : cas) {
    pair.repondre(c.reponse);
    // Declared inside the loop so that each case starts with an empty journal; a text logged by an
    // earlier case cannot satisfy this one.
    CaptureJournal j;
    recharger(e);
    EXPECT_EQ(Avis::dernier(), c.attendu) << c.nom;
    EXPECT_TRUE(j.contient(c.attendu)) << c.nom;
    // The row loaded before the failures must still be there: a failed refresh reports its error
    // and does not empty the list.
    EXPECT_EQ(e->rows().size(), 1) << c.nom;
    // The add stops at its name check with the same texts.
    attendre(e->addOrUpdateApprenant(pupille("X"), false));
    EXPECT_EQ(Avis::dernier(), c.attendu) << c.nom;
    // The peer's targets accumulate over the cases, so this also proves that no earlier case sent
    // an insert. A failed name check must stop the add, since the client cannot tell whether the
    // pupil already exists.
    EXPECT_FALSE(pair.cibles().contains("POST /insertApprenant")) << c.nom;
    // And an edit says so too.
    Row edite = pupille("X");
    edite.insert("id", 1);
    // A second capture, opened after the add, so that the text found in it comes from the edit.
    CaptureJournal je;
    attendre(e->addOrUpdateApprenant(edite, true));
    EXPECT_TRUE(je.contient(c.attendu)) << c.nom;
  }
  // A name check answered with something that is no JSON.
  pair.repondre([](const RequeteHttp& r, int&) {
    return r.chemin.startsWith("/existsApprennat") ? reponseJson("pas du json")
                                                   : reponseJson(R"({"apprenants":[]})");
  });
  attendre(e->addOrUpdateApprenant(pupille("X"), false));
  EXPECT_TRUE(Avis::dernier().startsWith("Erreur: Exception: FormatException: "))
      << Avis::dernier().toStdString();
  // The serving post switched off.
  PreferencesStore::instance().setString("server_url", portFerme());
  // Writing the preference is not enough: the open screen takes the new address, and loads from
  // it, when this is called.
  e->chargerAdresseServeur();
  ASSERT_TRUE(attendreQue([&] { return Avis::dernier() == "Pas de connexion au serveur"; }));
  attendre(e->addOrUpdateApprenant(pupille("X"), false));
  EXPECT_EQ(Avis::dernier(), "Pas de connexion au serveur");
  // A refused update is the bar's message.
  pair.repondre([](const RequeteHttp& r, int&) {
    // The code check answers an empty array, meaning nobody else holds the code, so the edit goes
    // on to the update, which is then refused with 500. The bar shows a general message and the
    // journal keeps the server's own text.
    if (r.chemin.startsWith("/updateApprenant")) return ReponseHttp::texte("non", 500);
    return reponseJson(r.chemin.startsWith("/existsCode") ? "[]" : R"({"apprenants":[]})");
  });
  PreferencesStore::instance().setString("server_url", pair.adresse());
  e->chargerAdresseServeur();
  Row edite = pupille("X");
  edite.insert("id", 1);
  CaptureJournal j;
  attendre(e->addOrUpdateApprenant(edite, true));
  EXPECT_EQ(BarreMessage::dernier(), "Erreur lors de la mise à jour");
  EXPECT_TRUE(j.contient("Erreur update: non"));
}

// Two searches are typed back to back, and the older one is answered last. The list must show the
// text that is now in the field, whatever order the answers arrive in.
TEST_F(ClientRegistre, UneReponseTardiveAUneRechercheAncienneEstIgnoree) {
  PairRegistre pair;
  pair.repondre([](const RequeteHttp& r, int& attente) {
    // The path /apprenants/M1/S1/a has the search text at index 3. The first load has an empty
    // search, so it does not match "a" and is answered without delay.
    const QString q = r.segments.value(3);
    if (q == "a") attente = 600;
    return reponseJson(QStringLiteral(R"({"apprenants":[{"id":1,"nom":"%1"}]})").arg(q).toUtf8());
  });
  Navigateur nav;
  auto* e = ouvrir(nav, pair.adresse());
  ASSERT_TRUE(attendreQue([&] { return pair.cibles().size() == 1; }));
  int chargements = 0;
  QObject::connect(e, &RegistreReseauScreen::listeChargee, [&] { ++chargements; });
  auto* recherche = e->findChild<QLineEdit*>("rechercheApprenantsReseau");
  recherche->setText("a");
  recherche->setText("ab");
  // The rows are read only after two loads have been signalled. Without that wait the check could
  // run while the list still holds the unfiltered answer.
  ASSERT_TRUE(attendreQue([&] { return chargements == 2; }));
  ASSERT_EQ(e->rows().size(), 1);
  EXPECT_EQ(e->rows().first().value("nom").toString(), "ab");
}

TEST_F(ClientRegistre, SansAdresseLeDialogueSOuvreEtSonEnregistrementVerifieLeServeur) {
  PairRegistre pair;
  pair.repondre([](const RequeteHttp& r, int&) {
    // The address check asks /utilisateurs and takes a plain "ok" as success, while the list needs
    // JSON, so the peer tells the two apart.
    return r.chemin == "/utilisateurs" ? ReponseHttp::texte("ok")
                                       : reponseJson(R"({"apprenants":[{"id":7,"nom":"Vu"}]})");
  });
  Navigateur nav;
  // The null string leaves server_url unset, and the screen then opens its address dialog by
  // itself instead of sending a request.
  auto* e = ouvrir(nav, QString());
  QDialog* d = nullptr;
  ASSERT_TRUE(attendreQue([&] {
    d = e->findChild<QDialog*>("dialogueServeurRegistre");
    return d && d->isVisible();
  }));
  EXPECT_TRUE(e->rows().isEmpty());
  EXPECT_TRUE(pair.cibles().isEmpty());
  capturer(nav.window(), "client_vide");
  capturer(d, "client_adresse");
  auto* champ = d->findChild<QLineEdit*>("adresseServeurRegistre");
  EXPECT_EQ(champ->placeholderText(), "http://192.168.x.x:8080");
  // Only an empty address is refused, and the dialog stays open for another try. Three blanks are
  // accepted just below and stored untrimmed, and the next dialog shows them again as they were
  // typed.
  d->findChild<QPushButton*>("enregistrerServeurRegistre")->click();
  EXPECT_EQ(Avis::dernier(), "Veuillez entrer une URL valide");
  EXPECT_TRUE(d->isVisible());
  champ->setText("   ");
  d->findChild<QPushButton*>("enregistrerServeurRegistre")->click();
  EXPECT_EQ(PreferencesStore::instance().texte("server_url"), "   ");
  CaptureJournal j;
  QDialog* d2 = e->montrerAdresseServeur();
  EXPECT_EQ(d2->findChild<QLineEdit*>("adresseServeurRegistre")->text(), "   ");
  d2->findChild<QLineEdit*>("adresseServeurRegistre")->setText(pair.adresse());
  d2->findChild<QPushButton*>("enregistrerServeurRegistre")->click();
  ASSERT_TRUE(attendreQue([&] { return e->rows().size() == 1; }));
  EXPECT_TRUE(j.contient("✅ Connexion réussie au serveur."));
  EXPECT_EQ(e->serverUrl(), pair.adresse());
  // The exact list matters: the check comes first and the pupil list after it, and neither the
  // empty nor the blank address had led to a request to this peer.
  EXPECT_EQ(pair.cibles(), (QStringList{"GET /utilisateurs", "GET /apprenants/M1/S1/"}));
  pair.repondre([](const RequeteHttp&, int&) { return ReponseHttp::texte("non", 503); });
  attendre(e->verifierServeur(pair.adresse()));
  EXPECT_TRUE(j.contient("❌ Réponse du serveur non valide : 503"));
}

// ---------------------------------------------------------------------------------------------
// Against the serving post

// The serving post: three pupils of M1/S1 (one with a photo and a paid total), then its local-network
// service until killed.
class PosteServeurRegistre : public TestRegistreReseau {};

TEST_F(PosteServeurRegistre, Sert) {
  // In an ordinary run the variable is not set and the test is skipped. Without this guard the
  // full test program would enter the endless loop below and never finish.
  if (qEnvironmentVariable(kVariableServeurRegistre) != QLatin1String("1"))
    GTEST_SKIP() << "lancé par les tests du poste client";
  eleve("Amani", "Jean", "M", "260101000001", {{"photo", "photos/amani.jpg"}, {"paye", 30.0}});
  eleve("Bahati", "Grace", "F", "260101000002");
  eleve("Kasongo", "Pierre", "M", "260101000003");
  paiement("260101000001", "FRSC", 30);
  // The receipt's count keeps the fee's currency: the firm's, on the serving post too.
  PreferencesStore::instance().setString("devise", "USD");
  // The register's routes are added before the server starts, so a client that connects as soon as
  // it reads the port finds them there. Port 0 lets the system choose, which avoids clashes with
  // other runs.
  routesRegistreReseau::enregistrer();
  serverApi::startServer("127.0.0.1", 0);
  std::printf("PRET %d %s\n", serverApi::port(), qPrintable(appairageReseauLocal::code()));
  // Standard output to a pipe is normally held in a buffer, and this process never exits by itself
  // to empty it. Without the flush the parent could wait its full 60 seconds for a line already
  // written.
  std::fflush(stdout);
  // Runs the event loop so that requests are served; there is no way out, and the parent ends the
  // process by killing it in TearDown.
  for (;;) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
}

class ClientContreServeur : public ClientRegistre {
 protected:
  void SetUp() override {
    ClientRegistre::SetUp();
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QString::fromLatin1(kVariableServeurRegistre), "1");
    env.insert("QT_QPA_PLATFORM", "offscreen");
    // The child inherits the parent's environment, so this variable is taken out for it while the
    // parent keeps its own.
    env.remove("MERUVA_CAPTURES");
    _serveur.setProcessEnvironment(env);
    _serveur.setProcessChannelMode(QProcess::MergedChannels);
    // Runs the same executable with a filter that selects the serving test alone, so the child
    // does not run the client tests and start children of its own.
    _serveur.start(QCoreApplication::applicationFilePath(),
                   {"--gtest_filter=PosteServeurRegistre.Sert", "--gtest_brief=1"});
    QString port, code;
    ASSERT_TRUE(attendreQue(
        [&] {
          while (_serveur.canReadLine()) {
            const QString l = QString::fromUtf8(_serveur.readLine()).trimmed();
            if (l.startsWith("PRET ")) {
              // A line such as "PRET 40123 ABC" splits on blanks into port 40123 and code ABC.
              // Lines that do not start with "PRET ", such as the test framework's own output, are
              // read and dropped.
              port = l.section(' ', 1, 1);
              code = l.section(' ', 2, 2);
            }
          }
          // The wait also ends when the child has died, so that a failed start is reported at once
          // by the empty port below and not after a minute.
          return !port.isEmpty() || _serveur.state() == QProcess::NotRunning;
        },
        60000));
    ASSERT_FALSE(port.isEmpty());
    _base = "http://127.0.0.1:" + port;
    // An empty string means the pairing was accepted; otherwise it carries the error. The
    // register's requests come after this, and a fatal failure here keeps the test body from
    // running, though TearDown still does.
    ASSERT_EQ(attendre(reseauLocalClient::appairer(_base, code)), QString());
  }
  // The child never stops by itself, so it is killed and waited for before the base fixture cleans
  // up. This is harmless when a test has already killed it.
  void TearDown() override {
    _serveur.kill();
    _serveur.waitForFinished(10000);
    ClientRegistre::TearDown();
  }
  // Reads the pupils over the network, so it shows what the serving post holds and not the
  // client's own tables. An answer without an "apprenants" array gives no rows, and value(0) on
  // that gives an empty row.
  Rows lignesServeur(const QString& texte = {}) {
    ReponseServeur r =
        attendre(reseauLocalClient::get(_base, registreClient::routeApprenants("M1", "S1", texte)));
    Rows l;
    for (const QJsonValue& v : QJsonDocument::fromJson(r.corps)["apprenants"].toArray())
      l << v.toObject().toVariantMap();
    return l;
  }
  QProcess _serveur;
  QString _base;
};

TEST_F(ClientContreServeur, LeClientListeAjouteEtModifieChezLePosteServeur) {
  Navigateur nav;
  auto* e = ouvrir(nav, _base);
  ASSERT_TRUE(attendreQue([&] { return e->rows().size() == 3; }));
  capturer(nav.window(), "client_liste");
  // The form closes at once on a client post; its messages come on the register.
  DialogueApprenantReseau* d = e->showApprenantDialog();
  capturer(d, "client_formulaire");
  const Row p = pupille("Neema");
  for (const char* c : {"nom", "postnom", "prenom", "sexe", "classe", "section", "optiona", "adresse",
                        "date_naissance", "date_entree", "annee_entree", "tutaire", "tel_tutaire"})
    d->champ(QString::fromLatin1(c))->setText(p.value(QString::fromLatin1(c)).toString());
  // The dialog may be deleted when it closes; the guarded pointer then turns null, and the wait
  // accepts either a deleted or a hidden form.
  QPointer<DialogueApprenantReseau> garde(d);
  d->boutonEnregistrer()->click();
  EXPECT_TRUE(attendreQue([&] { return !garde || !garde->isVisible(); }));
  ASSERT_TRUE(attendreQue([&] { return e->rows().size() == 4; }));
  EXPECT_EQ(BarreMessage::dernier(), "Apprenant enregistré avec succès!");

  // The same names again: refused, nothing sent.
  attendre(e->addOrUpdateApprenant(pupille("Neema"), false));
  EXPECT_EQ(BarreMessage::dernier(), "Un apprenant avec ces informations existe déjà.");
  // Two adds in the same second get two codes.
  attendre(e->addOrUpdateApprenant(pupille("Furaha"), false));
  attendre(e->addOrUpdateApprenant(pupille("Imani"), false));
  QStringList codes;
  for (const Row& r : lignesServeur()) codes << r.value("code").toString();
  // Three pupils seeded by the serving post plus Neema, Furaha and Imani make six. The set has the
  // same size only if no two share a code, which the clock alone would not ensure for adds in the
  // same second.
  EXPECT_EQ(codes.size(), 6);
  EXPECT_EQ(QSet<QString>(codes.begin(), codes.end()).size(), 6);
  EXPECT_TRUE(codes.contains("261217100000"));
  EXPECT_TRUE(codes.contains("261217100001"));

  // An edit: the serving post keeps the photo and the paid total it holds.
  Row amani = lignesServeur("Amani").value(0);
  amani.insert("adresse", "Q. Matete");
  // The edit deliberately sends a zero total and no photo, so the checks below fail if the serving
  // post were to take either from the client.
  amani.insert("paye", 0.0);
  amani.insert("photo", "no");
  attendre(e->addOrUpdateApprenant(amani, true));
  EXPECT_EQ(BarreMessage::dernier(), "Apprenant modifié avec succès!");
  const Row apres = lignesServeur("Amani").value(0);
  EXPECT_EQ(apres.value("adresse").toString(), "Q. Matete");
  EXPECT_EQ(apres.value("photo").toString(), "photos/amani.jpg");
  EXPECT_DOUBLE_EQ(apres.value("paye").toDouble(), 30);
  // A code another pupil holds.
  Row bahati = lignesServeur("Bahati").value(0);
  bahati.insert("code", "260101000001");
  attendre(e->addOrUpdateApprenant(bahati, true));
  EXPECT_EQ(BarreMessage::dernier(), "Le code existe déjà.");
  EXPECT_EQ(lignesServeur("Bahati").value(0).value("code").toString(), "260101000002");
  // Nothing of it went into the client post's own table.
  EXPECT_TRUE(sql("SELECT id FROM apprenants").isEmpty());
  // A delete confirmed here touches nothing.
  attendre(e->deleteApprenant(apres.value("id").toLongLong()));
  EXPECT_EQ(BarreMessage::dernier(),
            "Suppression impossible sur un poste client : supprimez l'apprenant sur le poste serveur.");
  EXPECT_EQ(lignesServeur().size(), 6);
}

TEST_F(ClientContreServeur, UnPaiementPasseParLePosteServeurPuisSeCopieIci) {
  // The receipt page is replaced by an empty widget: the test only needs to see that the payment
  // leads to it.
  Pages::enregistrer("ImprimerScreen", [](const QVariantMap&) { return new QWidget; });
  PreferencesStore::instance().setString("devise", "USD");
  EnregistreurSons sons;
  Navigateur nav;
  auto* e = ouvrir(nav, _base);
  ASSERT_TRUE(attendreQue([&] { return e->rows().size() == 3; }));
  const Row amani = lignesServeur("Amani").value(0);
  auto* d = qobject_cast<DialoguePaiementReseau*>(attendre(e->showPaymentDialog(amani)));
  ASSERT_NE(d, nullptr);
  ASSERT_EQ(d->historique().size(), 1);
  EXPECT_DOUBLE_EQ(d->historique().first().value("tot_pv").toDouble(), 30);
  capturer(d, "client_paiement");
  d->champ("fraisPaiementReseau")->setText("Frais Scolaire");
  d->champ("codeFraisPaiementReseau")->setText("FRSC");
  d->champ("montantPaiementReseau")->setText("20.5");
  d->champ("anneePaiementReseau")->setText("2026-2027");
  CaptureJournal j;
  attendre(d->enregistrer());
  EXPECT_TRUE(j.contient("✅ Vente insérée: "));
  // One row here against two on the serving post: only the payment made on this device is copied,
  // and the earlier one of 30 stays there alone.
  const Rows ici = sql("SELECT iu, facture, tot_pv FROM ventes");
  ASSERT_EQ(ici.size(), 1);
  EXPECT_EQ(nav.courant()->objectName(), "ImprimerScreen");
  // The serving post holds the same row and its paid total; the receipt reads it there.
  const QJsonArray la =
      QJsonDocument::fromJson(
          attendre(reseauLocalClient::get(_base, registreClient::routeVentes("260101000001", "M1", "S1")))
              .corps)
          .array();
  EXPECT_EQ(la.size(), 2);
  // The 30 already paid plus the 20.5 entered now.
  EXPECT_DOUBLE_EQ(lignesServeur("Amani").value(0).value("paye").toDouble(), 50.5);
  EXPECT_DOUBLE_EQ(
      attendre(DonneesFacture::chercherTotalPaye("260101000001", "FRSC", "M1", "S1", "2026-2027")), 50.5);

  // The serving post gone: the history gets no answer and the dialog does not open; a save keeps it open.
  nav.back();
  // Opened while the server still answers, because the dialog needs the payment history to open.
  // The server is killed afterwards, so what fails is the save.
  auto* d2 = qobject_cast<DialoguePaiementReseau*>(attendre(e->showPaymentDialog(amani)));
  ASSERT_NE(d2, nullptr);
  _serveur.kill();
  _serveur.waitForFinished(10000);
  d2->champ("codeFraisPaiementReseau")->setText("FRSC");
  d2->champ("montantPaiementReseau")->setText("5");
  d2->champ("anneePaiementReseau")->setText("2026-2027");
  attendre(d2->enregistrer());
  EXPECT_TRUE(d2->isVisible());
  // Still the first payment only: the local copy is written after the serving post has accepted,
  // so a payment it never received leaves no row here.
  EXPECT_EQ(sql("SELECT id FROM ventes").size(), 1);
  EXPECT_EQ(attendre(e->showPaymentDialog(amani)), nullptr);
  d2->reject();
  Pages::retirer("ImprimerScreen");
}

// What the serving post took is copied here column by column as the desk wrote it; a copy that cannot
// be written leaves nothing here and the payment stands.
TEST_F(ClientRegistre, LaCopieDUnPaiementColonneParColonne) {
  namespace cs = lignesStockees;
  PairRegistre pair;
  pair.repondre([](const RequeteHttp& r, int&) {
    if (r.chemin == "/ventes") return ReponseHttp::texte("Vente insérée");
    return reponseJson(R"({"apprenants":[]})");
  });
  Navigateur nav;
  auto* e = ouvrir(nav, pair.adresse());
  PreferencesStore::instance().setString("nom", "Caissière");
  PreferencesStore::instance().setString("email", "caisse@ecole.cd");
  PreferencesStore::instance().setString("devise", "USD");
  // Goes through the dialog as the desk would and returns the receipt number that the save left in
  // the preferences. The guard on d returns an empty row so that a failed opening does not end in
  // a null dereference.
  const auto payer = [&](const QString& montant) {
    auto* d = qobject_cast<DialoguePaiementReseau*>(attendre(e->showPaymentDialog({{"code", "C1"},
                                                                                   {"nom", "Zoé"},
                                                                                   {"postnom", "K"},
                                                                                   {"prenom", "A"},
                                                                                   {"classe", "6A"},
                                                                                   {"section", "SB"}})));
    EXPECT_NE(d, nullptr);
    if (!d) return Row();
    d->champ("fraisPaiementReseau")->setText("Uniforme");
    d->champ("codeFraisPaiementReseau")->setText("UNI");
    d->champ("montantPaiementReseau")->setText(montant);
    d->champ("datePaiementReseau")->setText("2026-11-30");
    d->champ("payeParPaiementReseau")->setText("Maman");
    d->champ("telephonePaiementReseau")->setText("0990");
    d->champ("anneePaiementReseau")->setText("2026-2027");
    attendre(d->enregistrer());
    return Row{{"facture", PreferencesStore::instance().texte("facture")}};
  };
  // Fixed before the payment because the receipt's identifiers and time columns are taken from
  // this clock. Its year, 2031, differs from the typed payment date in 2026, so the checks can
  // tell which source filled which column.
  horloge::fixer(QDateTime(QDate(2031, 5, 6), QTime(7, 8, 9)));
  cs::heureDesDeclencheurs(horloge::maintenant());
  const Row p = payer("12,5");
  const auto v = cs::rangees("ventes", "1");
  ASSERT_EQ(v.size(), 1);
  const QString facture = cs::texte(p.value("facture").toString());
  ASSERT_EQ(v[0].value("facture"), facture);
  // Values are compared as SQL literals, so '05' in quotes is text and 12.5 a number. The typed
  // "12,5" is stored as 12.5. The payment date gives date_operation and journee, while heure, mois
  // and annee come from the clock: 07:08, 05 and 2031.
  cs::attendre(v[0], "ventes",
               {{"produit", "'Uniforme'"},
                {"id_produit", "'UNI'"},
                {"id_categorie", "'UNI'"},
                {"barcode", "'C1'"},
                {"qte", "1.0"},
                {"pv", "12.5"},
                {"tot_pv", "12.5"},
                {"facture", facture},
                {"iu", v[0].value("iu")},
                {"cle_evenement", v[0].value("iu")},
                {"client", "'Zoé K A'"},
                {"tel_client", "'0990'"},
                {"serveur", "'Maman'"},
                {"tableid", "'SB'"},
                {"print_rired", "'6A'"},
                {"date_operation", "'2026-11-30'"},
                {"journee", "'2026-11-30'"},
                {"heure", "'07:08'"},
                {"mois", "'05'"},
                {"annee", "'2031'"},
                {"operation", "'2026-2027'"},
                {"user", "'Caissière'"},
                {"id_user", "'caisse@ecole.cd'"},
                {"idm", "'M1'"},
                {"id_suc", "'S1'"},
                {"status", "'0'"},
                {"devise", "'USD'"},
                {"nature", "'PAIEMENT FRAIS'"}});
  EXPECT_TRUE(v[0].value("iu").startsWith("'20310506070809")) << v[0].value("iu").toStdString();
  nav.back();
  // The trigger makes each later insert into ventes fail on this device only; the peer still
  // accepts the payment. The desk must then get a new receipt number and the receipt page, while
  // the local table stays as it was.
  semis(DatabaseService::instance())
      .execute(
          "CREATE TRIGGER panne_ventes BEFORE INSERT ON ventes BEGIN SELECT RAISE(ABORT, 'disque plein'); "
          "END");
  const Row q = payer("3");
  EXPECT_NE(q.value("facture"), p.value("facture"));
  EXPECT_EQ(nav.courant()->objectName(), "ImprimerScreen");
  EXPECT_EQ(cs::rangees("ventes", "1"), v);
}

TEST_F(ClientRegistre, UnPaiementRefuseNEcritRienEtLAdresseSansSchemaNePartPas) {
  PairRegistre pair;
  pair.repondre([](const RequeteHttp& r, int&) {
    // The trailing slash separates the history, /ventes/ followed by its parameters, from the
    // payment itself, which is posted to /ventes. Each gets its own error.
    if (r.chemin.startsWith("/ventes/")) return ReponseHttp::texte("Route not found", 404);
    if (r.chemin == "/ventes") return ReponseHttp::texte("Erreur serveur", 500);
    return reponseJson(R"({"apprenants":[]})");
  });
  Navigateur nav;
  auto* e = ouvrir(nav, pair.adresse());
  CaptureJournal j;
  auto* d =
      qobject_cast<DialoguePaiementReseau*>(attendre(e->showPaymentDialog({{"code", "C1"}, {"nom", "Zoé"}})));
  ASSERT_NE(d, nullptr);
  // A 404 still lets the dialog open, with an empty history and the error in the journal. A server
  // that gives no answer at all makes showPaymentDialog return null instead.
  EXPECT_TRUE(d->historique().isEmpty());
  EXPECT_TRUE(j.contient("Erreur 404 : Route not found"));
  d->champ("codeFraisPaiementReseau")->setText("UNI");
  d->champ("montantPaiementReseau")->setText("5");
  d->champ("payeParPaiementReseau")->setText("Maman");
  d->champ("telephonePaiementReseau")->setText("0990");
  d->champ("anneePaiementReseau")->setText("2026-2027");
  attendre(d->enregistrer());
  EXPECT_TRUE(j.contient("❌ Erreur: Erreur serveur - 500"));
  EXPECT_TRUE(d->isVisible());
  EXPECT_TRUE(sql("SELECT id FROM ventes").isEmpty());
  // The receipt number is stored only for an accepted payment, so a refused one leaves the
  // preference empty.
  EXPECT_TRUE(PreferencesStore::instance().texte("facture").isEmpty());
  d->reject();
  PreferencesStore::instance().setString("server_url", "192.168.1.5:8080");
  try {
    attendre(DonneesFacture::chercherTotalPaye("C1", "UNI", "M1", "S1", "2026-2027"));
    ADD_FAILURE() << "adresse sans schéma acceptée";
  } catch (const ErreurMeruva& err) {
    EXPECT_TRUE(QString::fromUtf8(err.what()).startsWith("Adresse du serveur invalide : 192.168.1.5:8080"));
  }
}

}  // namespace registreReseauClientTest
