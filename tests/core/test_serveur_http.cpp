#include <httplib.h>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QHostAddress>
#include <QScopeGuard>
#include <QTcpSocket>
#include <QThread>
#include <algorithm>
#include <atomic>
#include <iostream>
#include <memory>
#include <thread>
#include <vector>

#include "core/erreur.h"
#include "core/serveur_client.h"
#include "core/serveur_http.h"
#include "support/fixtures.h"

namespace {

ReponseHttp texteServeurHttp(const QString& t) { return ReponseHttp::texte(t); }

// Raw bytes to the server, for what the project's client never sends; returns what came back
// before the server closed or `delaiMs` passed.
QByteArray envoyerBrutHttp(int port, const QByteArray& octets, int delaiMs = 5000) {
  QTcpSocket s;
  s.connectToHost(QStringLiteral("127.0.0.1"), quint16(port));
  if (!s.waitForConnected(2000)) return {};
  s.write(octets);
  s.waitForBytesWritten(2000);
  QByteArray recu;
  QElapsedTimer chrono;
  chrono.start();
  while (s.state() == QAbstractSocket::ConnectedState && chrono.elapsed() < delaiMs) {
    s.waitForReadyRead(100);
    recu += s.readAll();
  }
  return recu + s.readAll();
}
// The same from a thread of its own, through cpp-httplib's client.
QByteArray envoyerBrutHttpFil(int port, const QByteArray& octets) {
  httplib::Client c("127.0.0.1", port);
  c.set_read_timeout(20);
  const auto r = c.Get(octets.split(' ').value(1).toStdString());
  return r ? QByteArray("HTTP/1.1 ") + QByteArray::number(r->status) : QByteArray();
}
// Waits for the server's threads without running the event loop (the UI thread kept busy); the
// limit is a guard against a hang.
bool attendreServeurSansBoucleHttp(const std::function<bool()>& condition) {
  QElapsedTimer chrono;
  chrono.start();
  while (!condition()) {
    if (chrono.elapsed() > kAttenteQueMs) return false;
    QThread::msleep(1);
  }
  return true;
}
qint64 octetsLusHttp() { return ServeurHttp::compteursEssai().octetsAttente; }
}  // namespace

class ServeurHttpTest : public TestDonnees {
 protected:
  void SetUp() override {
    TestDonnees::SetUp();
    if (HasFatalFailure()) return;
    _serveur = std::make_unique<ServeurHttp>(QStringLiteral("essai_http"));
  }
  void TearDown() override {
    _serveur.reset();
    TestDonnees::TearDown();
  }
  // A request through the project's client; the event loop runs meanwhile.
  ReponseServeur appeler(const QString& chemin, int delaiMs = 5000) {
    return attendre(ServeurClient::instance().get(_serveur->adresse() + chemin, {}, delaiMs));
  }
  ReponseServeur poster(const QString& chemin, const ChampsFormulaire& champs) {
    return attendre(ServeurClient::instance().postFormulaire(_serveur->adresse() + chemin, champs, 5000));
  }

  std::unique_ptr<ServeurHttp> _serveur;
};

TEST_F(ServeurHttpTest, PortLibreEtRoutesExactes) {
  _serveur->get(QStringLiteral("/a/b.php"), [](const RequeteHttp&) { return texteServeurHttp("get"); });
  _serveur->post(QStringLiteral("/a/b.php"),
                 [](const RequeteHttp& r) { return texteServeurHttp(r.champ("x")); });
  _serveur->demarrer();
  EXPECT_GT(_serveur->port(), 0);
  EXPECT_TRUE(_serveur->enMarche());
  EXPECT_EQ(_serveur->adresse(), QStringLiteral("http://127.0.0.1:%1").arg(_serveur->port()));

  EXPECT_EQ(appeler(QStringLiteral("/a/b.php")).texte(), QStringLiteral("get"));
  EXPECT_EQ(poster(QStringLiteral("/a/b.php"), {{QStringLiteral("x"), QStringLiteral("posté")}}).texte(),
            QStringLiteral("posté"));
  const ReponseServeur absent = appeler(QStringLiteral("/a/b.php/plus"));
  EXPECT_EQ(absent.statutHttp, 404);
  EXPECT_EQ(absent.echec, EchecServeur::ErreurHttp);
}

TEST_F(ServeurHttpTest, PortOccupeEstRefuse) {
  _serveur->demarrer();
  ServeurHttp second;
  EXPECT_THROW(second.demarrer(QStringLiteral("127.0.0.1"), _serveur->port()), ErreurMeruva);
  EXPECT_THROW(_serveur->demarrer(), ErreurMeruva);  // already running
}

TEST_F(ServeurHttpTest, SegmentsBrutsGardentLesBarresEncodees) {
  _serveur->get(QStringLiteral("/produits/:code/stock"), [](const RequeteHttp& r) {
    return texteServeurHttp(r.captures.value(QStringLiteral("code")));
  });
  _serveur->get(QStringLiteral("/fichiers/*"),
                [](const RequeteHttp& r) { return texteServeurHttp(r.reste.join(QLatin1Char('|'))); });
  _serveur->get(QStringLiteral("/requete"), [](const RequeteHttp& r) {
    return texteServeurHttp(r.parametre(QStringLiteral("q")) + QLatin1Char('|') + QString::fromUtf8(r.cible));
  });
  _serveur->demarrer();
  EXPECT_EQ(appeler(QStringLiteral("/produits/A%2FB%20C/stock")).texte(), QStringLiteral("A/B C"));
  EXPECT_EQ(appeler(QStringLiteral("/produits/A/B/stock")).statutHttp, 404);
  EXPECT_EQ(appeler(QStringLiteral("/fichiers/x/y%2Fz")).texte(), QStringLiteral("x|y/z"));
  EXPECT_EQ(appeler(QStringLiteral("/fichiers")).texte(), QString());  // "*" takes zero segments too
  EXPECT_EQ(appeler(QStringLiteral("/fichiers/")).texte(), QString());
  EXPECT_EQ(appeler(QStringLiteral("/autre/x")).statutHttp, 404);
  EXPECT_EQ(appeler(QStringLiteral("/requete?q=a%2Bb+c")).texte(),
            QStringLiteral("a+b c|/requete?q=a%2Bb+c"));
}

// A form body's escapes that are not two hex digits stay as sent, wherever the field ends.
TEST_F(ServeurHttpTest, ChampsDuFormulaireGardentLesEchappementsIncomplets) {
  _serveur->post(QStringLiteral("/champs"), [](const RequeteHttp& r) {
    return texteServeurHttp(r.champ(QStringLiteral("q")) + QLatin1Char('|') + r.champ(QStringLiteral("r")) +
                            QLatin1Char('|') + r.champ(QStringLiteral("s")));
  });
  _serveur->demarrer();
  const QByteArray corps = "q=%41%zz%4%+%2B%C3%A9&r=%&s=a%4";
  const QByteArray reponse =
      envoyerBrutHttp(_serveur->port(),
                      "POST /champs HTTP/1.1\r\nHost: a\r\nConnection: close\r\nContent-Type: "
                      "application/x-www-form-urlencoded\r\nContent-Length: " +
                          QByteArray::number(corps.size()) + "\r\n\r\n" + corps);
  EXPECT_TRUE(reponse.endsWith(QStringLiteral("A%zz%4% +é|%|a%4").toUtf8())) << reponse.constData();
}

TEST_F(ServeurHttpTest, RouteSurLeFilInterface) {
  std::atomic<bool> surInterface{false};
  std::atomic<bool> surServeur{true};
  _serveur->get(
      QStringLiteral("/ui"),
      [&](const RequeteHttp&) {
        surInterface = QThread::currentThread() == QCoreApplication::instance()->thread();
        return texteServeurHttp("ui");
      },
      FilHttp::Interface);
  _serveur->get(QStringLiteral("/fil"), [&](const RequeteHttp&) {
    surServeur = QThread::currentThread() == QCoreApplication::instance()->thread();
    return texteServeurHttp("fil");
  });
  _serveur->demarrer();
  EXPECT_EQ(appeler(QStringLiteral("/ui")).texte(), QStringLiteral("ui"));
  EXPECT_TRUE(surInterface);
  EXPECT_EQ(appeler(QStringLiteral("/fil")).texte(), QStringLiteral("fil"));
  EXPECT_FALSE(surServeur);
}

TEST_F(ServeurHttpTest, ErreurDuGestionnaireDonne500) {
  _serveur->get(QStringLiteral("/casse"),
                [](const RequeteHttp&) -> ReponseHttp { throw ErreurMeruva(QStringLiteral("cassé")); });
  _serveur->demarrer();
  const ReponseServeur r = appeler(QStringLiteral("/casse"));
  EXPECT_EQ(r.statutHttp, 500);
  EXPECT_EQ(r.texte(), QStringLiteral("cassé"));
}

TEST_F(ServeurHttpTest, UneLigneDeJournalParRequete) {
  _serveur->get(QStringLiteral("/journal"), [](const RequeteHttp&) { return texteServeurHttp("ok"); });
  _serveur->demarrer();
  CaptureJournal capture;
  appeler(QStringLiteral("/journal?secret=motdepasse"));
  appeler(QStringLiteral("/inconnu"));
  EXPECT_EQ(capture.compte(QStringLiteral("[essai_http] GET /journal -> 200 (")), 1);
  EXPECT_EQ(capture.compte(QStringLiteral("[essai_http] GET /inconnu -> 404 (")), 1);
  EXPECT_FALSE(capture.contient(QStringLiteral("motdepasse")));
  _serveur->setJournal(false);
  appeler(QStringLiteral("/journal"));
  EXPECT_EQ(capture.compte(QStringLiteral("[essai_http]")), 2);
}

TEST_F(ServeurHttpTest, ArretRapideApresDesRequetes) {
  _serveur->get(QStringLiteral("/x"), [](const RequeteHttp&) { return texteServeurHttp("x"); });
  _serveur->demarrer();
  for (int i = 0; i < 3; ++i) EXPECT_EQ(appeler(QStringLiteral("/x")).texte(), QStringLiteral("x"));
  QElapsedTimer chrono;
  chrono.start();
  _serveur->arreter();
  EXPECT_LT(chrono.elapsed(), 500);
  EXPECT_FALSE(_serveur->enMarche());
  _serveur->arreter();  // twice is harmless
}

TEST_F(ServeurHttpTest, ArretRapidePendantUnGestionnaireLent) {
  std::atomic<bool> entre{false};
  std::atomic<bool> interrompu{false};
  ServeurHttp* serveur = _serveur.get();
  _serveur->get(QStringLiteral("/lent"), [&, serveur](const RequeteHttp&) {
    entre = true;
    interrompu = !serveur->patienter(30000);
    return texteServeurHttp("lent");
  });
  _serveur->demarrer();
  auto tache = ServeurClient::instance().get(_serveur->adresse() + QStringLiteral("/lent"), {}, 60000);
  ASSERT_TRUE(attendreQue([&] { return entre.load(); }));
  QElapsedTimer chrono;
  chrono.start();
  _serveur->arreter();
  EXPECT_LT(chrono.elapsed(), 1000);
  EXPECT_TRUE(interrompu);
  attendre(std::move(tache));
}

TEST_F(ServeurHttpTest, ArretRapideQuandLeFilInterfaceNeRepondPas) {
  // The UI thread is busy (here in arreter() itself) and never runs the queued call: the server
  // thread's wait must end with the stop. The request comes from a thread of its own so that the
  // event loop never runs before the stop.
  std::atomic<bool> appele{false};
  _serveur->get(
      QStringLiteral("/ui"),
      [&](const RequeteHttp&) {
        appele = true;
        return texteServeurHttp("ui");
      },
      FilHttp::Interface);
  _serveur->setJournal(false);
  _serveur->demarrer();
  std::atomic<int> statut{0};
  std::thread client([&, port = _serveur->port()] {
    httplib::Client c("127.0.0.1", port);
    c.set_read_timeout(10);
    if (auto r = c.Get("/ui"))
      statut = r->status;
    else
      statut = -1;
  });
  // The request is in, its queued call waits for the UI thread.
  EXPECT_TRUE(
      attendreServeurSansBoucleHttp([] { return ServeurHttp::compteursEssai().appelsInterface > 0; }));
  QElapsedTimer chrono;
  chrono.start();
  _serveur->arreter();
  EXPECT_LT(chrono.elapsed(), 1000);
  client.join();
  EXPECT_EQ(statut, 503);
  EXPECT_FALSE(appele);
  _serveur.reset();
  epuiserEvenements();  // the abandoned call is dropped with its relay: nothing runs
  EXPECT_FALSE(appele);
}

TEST_F(ServeurHttpTest, CorpsTropGrosOuIncompletNAtteintPasLeGestionnaire) {
  std::atomic<int> appels{0};
  _serveur->post(QStringLiteral("/corps"), [&](const RequeteHttp& r) {
    ++appels;
    return texteServeurHttp(QString::number(r.corps.size()));
  });
  LimitesHttp limites;
  limites.corpsMax = 1000;
  _serveur->setLimites(limites);
  _serveur->demarrer();
  const QByteArray entete = "POST /corps HTTP/1.1\r\nHost: a\r\nContent-Type: application/octet-stream\r\n";
  const QByteArray mille(1000, 'x');
  const QByteArray morceau = QByteArray::number(600, 16) + "\r\n" + QByteArray(600, 'y') + "\r\n";
  struct Cas {
    const char* nom;
    QByteArray requete;
    QByteArray statut;
  };
  const Cas cas[] = {
      {"juste à la limite", entete + "Content-Length: 1000\r\n\r\n" + mille, " 200 "},
      // Refused from its announced length: the gigabyte is never sent.
      {"longueur annoncée trop grande", entete + "Content-Length: 1000000000\r\n\r\n" + mille, " 413 "},
      {"morceaux au-delà de la limite",
       entete + "Transfer-Encoding: chunked\r\n\r\n" + morceau + morceau + "0\r\n\r\n", " 413 "},
  };
  for (const Cas& c : cas) {
    SCOPED_TRACE(c.nom);
    const QByteArray reponse = envoyerBrutHttp(_serveur->port(), c.requete);
    EXPECT_TRUE(reponse.startsWith("HTTP/1.1" + c.statut)) << reponse.left(60).toStdString();
  }
  EXPECT_EQ(appels, 1);

  // The client leaves halfway through its body: the handler must not see half a request.
  CaptureJournal capture;
  envoyerBrutHttp(_serveur->port(), entete + "Content-Length: 800\r\n\r\n" + QByteArray(300, 'z'), 0);
  EXPECT_TRUE(attendreQue([&] { return capture.contient(QStringLiteral("POST /corps -> 400")); }));
  EXPECT_EQ(appels, 1);
}

TEST_F(ServeurHttpTest, ClientsMuetsNeBloquentPasLesAutres) {
  _serveur->get(QStringLiteral("/ping"), [](const RequeteHttp&) { return texteServeurHttp("pong"); });
  _serveur->setJournal(false);
  LimitesHttp limites;
  limites.connexionsParAdresse = 64;  // all from one address here
  limites.delaiLectureS = 60;         // the mute ones are cut by their header deadline alone
  _serveur->setLimites(limites);
  _serveur->demarrer();
  // Each holds a thread, waiting for the rest of its headers: more of them than a pool of one thread
  // per core (at least 8) has.
  const int nMuets = std::clamp(int(std::thread::hardware_concurrency()) + 2, 10, 40);
  std::vector<std::unique_ptr<QTcpSocket>> muets;
  const QByteArray debut = "GET /ping HTTP/1.1\r\nHost: a\r\n";
  const qint64 lusAvant = octetsLusHttp();
  for (int i = 0; i < nMuets; ++i) {
    auto s = std::make_unique<QTcpSocket>();
    s->connectToHost(QStringLiteral("127.0.0.1"), quint16(_serveur->port()));
    ASSERT_TRUE(s->waitForConnected(2000));
    s->write(debut);
    s->waitForBytesWritten(2000);
    muets.push_back(std::move(s));
  }
  // Every mute head is with the server before the request that must not wait on them.
  ASSERT_TRUE(attendreQue([&] { return octetsLusHttp() - lusAvant >= nMuets * debut.size(); }));
  QElapsedTimer chrono;
  chrono.start();
  // Served before the mute ones' deadline would have freed their threads (a loaded machine may take
  // seconds, which is no fault): the call's own 5 s limit is below it.
  EXPECT_EQ(appeler(QStringLiteral("/ping"), 5000).texte(), QStringLiteral("pong"));
  EXPECT_LT(chrono.elapsed(), limites.delaiEnteteMs);
  muets.clear();
}

// Part headers and boundaries count towards the body's limit, and the count of parts is bounded:
// millions of empty parts once passed a limit that counted part contents only.
TEST_F(ServeurHttpTest, MultipartCompteChaqueOctetEtSesParties) {
  std::atomic<int> appels{0};
  _serveur->post(QStringLiteral("/envoi"), [&](const RequeteHttp& r) {
    ++appels;
    return texteServeurHttp(QString::number(r.champs.size() + r.fichiers.size()));
  });
  LimitesHttp limites;
  limites.corpsMax = 4000;
  limites.partiesMax = 10;
  _serveur->setLimites(limites);
  _serveur->demarrer();
  const auto requete = [](int parties, int longueurNom) {
    QByteArray corps;
    for (int i = 0; i < parties; ++i)
      corps += "--b\r\nContent-Disposition: form-data; name=\"c" + QByteArray::number(i) + "\"; filename=\"" +
               QByteArray(longueurNom, 'f') + "\"\r\n\r\n\r\n";
    corps += "--b--\r\n";
    // Chunked: no announced length to refuse it by.
    return "POST /envoi HTTP/1.1\r\nHost: a\r\nContent-Type: multipart/form-data; boundary=b\r\n"
           "Transfer-Encoding: chunked\r\n\r\n" +
           QByteArray::number(corps.size(), 16) + "\r\n" + corps + "\r\n0\r\n\r\n";
  };
  struct Cas {
    const char* nom;
    QByteArray requete;
    QByteArray statut;
  };
  const Cas cas[] = {
      {"dix parties", requete(10, 10), " 200 "},
      {"onze parties", requete(11, 1), " 413 "},
      {"en-têtes de parties au-delà de la limite", requete(3, 2000), " 413 "},
  };
  for (const Cas& c : cas) {
    SCOPED_TRACE(c.nom);
    const QByteArray reponse = envoyerBrutHttp(_serveur->port(), c.requete);
    EXPECT_TRUE(reponse.startsWith("HTTP/1.1" + c.statut)) << reponse.left(60).toStdString();
  }
  EXPECT_EQ(appels, 1);
}

// Clients dripping their headers a byte at a time: each is cut at the headers' deadline, and one
// address holds no more than its share of the threads, so others are still served.
TEST_F(ServeurHttpTest, ClientsAuCompteGouttesCoupesEtBornesParAdresse) {
  _serveur->get(QStringLiteral("/ping"), [](const RequeteHttp&) { return texteServeurHttp("pong"); });
  _serveur->setJournal(false);
  LimitesHttp limites;
  limites.delaiEnteteMs = 300;
  limites.connexionsParAdresse = 4;
  limites.filsMax = 8;
  _serveur->setLimites(limites);
  _serveur->demarrer();

  QTcpSocket goutte;
  goutte.connectToHost(QStringLiteral("127.0.0.1"), quint16(_serveur->port()));
  ASSERT_TRUE(goutte.waitForConnected(2000));
  goutte.write("GET /ping HTTP/1.1\r\n");
  QElapsedTimer chrono;
  chrono.start();
  while (goutte.state() == QAbstractSocket::ConnectedState && chrono.elapsed() < 3000) {
    goutte.write("X");  // a byte every 50 ms: never silent long enough for the read time-out
    goutte.waitForDisconnected(50);
  }
  EXPECT_NE(goutte.state(), QAbstractSocket::ConnectedState) << "still held after 3 s";

  // The silent clients below must all be held while the last of them connects, however loaded the
  // machine: a longer header deadline for them.
  _serveur->arreter();
  limites.delaiEnteteMs = 5000;
  _serveur->setLimites(limites);
  _serveur->demarrer();

  // As many silent clients from another address as the server has threads: 4 held, the rest refused.
  std::vector<std::unique_ptr<QTcpSocket>> muets;
  int refuses = 0;
  for (int i = 0; i < limites.filsMax; ++i) {
    auto s = std::make_unique<QTcpSocket>();
    ASSERT_TRUE(s->bind(QHostAddress(QStringLiteral("127.0.0.2")), 0));
    s->connectToHost(QStringLiteral("127.0.0.1"), quint16(_serveur->port()));
    // A head begun: the refused ones have unread bytes, which a plain close would answer with a reset
    // wiping their 503.
    ASSERT_TRUE(s->waitForConnected(2000));
    s->write("GET /ping HTTP/1.1\r\nHost: a\r\n");
    s->waitForBytesWritten(2000);
    muets.push_back(std::move(s));
  }
  // The refusals come as the server gets to them, later under load; the held ones never answer. Once
  // the expected count is in, one more short look catches a refusal too many.
  const int attendus = limites.filsMax - limites.connexionsParAdresse;
  std::vector<bool> lu(muets.size(), false);
  QElapsedTimer attente;
  attente.start();
  for (bool dernierTour = false; !dernierTour;) {
    dernierTour = refuses >= attendus || attente.elapsed() > 4000;
    for (size_t i = 0; i < muets.size(); ++i) {
      // A refusal may have come, with its close, before the head was written.
      if (lu[i] || (muets[i]->bytesAvailable() == 0 && !muets[i]->waitForReadyRead(dernierTour ? 100 : 10)))
        continue;
      lu[i] = true;
      if (muets[i]->readAll().startsWith("HTTP/1.1 503 ")) ++refuses;
    }
  }
  EXPECT_EQ(refuses, attendus);
  chrono.restart();
  // Before the held ones' deadline would have freed a thread.
  EXPECT_EQ(appeler(QStringLiteral("/ping"), 2000).texte(), QStringLiteral("pong"));
  EXPECT_LT(chrono.elapsed(), limites.delaiEnteteMs);
  muets.clear();  // closed by their end: the server's threads are free at once
}

// Many clients dripping their heads from a few addresses: the limits are counted when they connect
// and a head still coming holds no thread, so a request from another address is answered at once.
TEST_F(ServeurHttpTest, GouttesDePlusieursAdressesNePrennentPasLesFils) {
  _serveur->get(QStringLiteral("/ping"), [](const RequeteHttp&) { return texteServeurHttp("pong"); });
  _serveur->setJournal(false);
  // The default limits, but for a head's deadline and the silence allowed, which a loaded machine
  // cannot keep while it opens 300 connections one after the other: the connections cut would be the
  // deadlines' doing, not the shares'.
  LimitesHttp limites;
  limites.delaiEnteteMs = 120000;
  limites.delaiLectureS = 120;
  _serveur->setLimites(limites);
  _serveur->demarrer();
  // Each round from addresses of its own: the server may not have seen the last round's closes yet,
  // and would count them against the new connections' share.
  const struct { int adresses, parAdresse, premiere; } charges[] = {{2, 32, 10}, {10, 30, 20}};
  for (const auto& c : charges) {
    SCOPED_TRACE(c.adresses);
    std::vector<std::unique_ptr<QTcpSocket>> gouttes;
    const qint64 lusAvant = octetsLusHttp();
    for (int a = 0; a < c.adresses; ++a)
      for (int i = 0; i < c.parAdresse; ++i) {
        auto s = std::make_unique<QTcpSocket>();
        ASSERT_TRUE(s->bind(QHostAddress(QStringLiteral("127.0.0.%1").arg(c.premiere + a)), 0));
        s->connectToHost(QStringLiteral("127.0.0.1"), quint16(_serveur->port()));
        ASSERT_TRUE(s->waitForConnected(2000));
        s->write("GET /ping HTTP/1.1\r\n");
        gouttes.push_back(std::move(s));
      }
    for (auto& s : gouttes) {
      s->write("H");
      s->waitForBytesWritten(1000);
    }
    // Each drop reaches the server before the next one leaves: the heads come in pieces.
    const qint64 envoyes = qint64(gouttes.size()) * qint64(sizeof("GET /ping HTTP/1.1\r\nH") - 1);
    ASSERT_TRUE(attendreQue([&] { return octetsLusHttp() - lusAvant >= envoyes; }));
    for (auto& s : gouttes) {
      s->write("o");
      s->waitForBytesWritten(1000);
    }
    QElapsedTimer chrono;
    chrono.start();
    // Served rather than left waiting for a thread; how fast is bench_serveur_gouttes's figure.
    EXPECT_EQ(appeler(QStringLiteral("/ping"), 5000).texte(), QStringLiteral("pong"));
    const qint64 ms = chrono.elapsed();
    std::cout << "[ mesure ] " << c.adresses * c.parAdresse << " clients au compte-gouttes depuis "
              << c.adresses << " adresses : requête normale servie en " << ms << " ms\n";
    int coupes = 0;
    for (auto& s : gouttes) coupes += s->state() != QAbstractSocket::ConnectedState;
    EXPECT_EQ(coupes, 0);  // none refused: each address stays within its share
  }
}

// A thread the system will not start, or too many requests waiting for one: the request is
// answered 503 and the server goes on.
TEST_F(ServeurHttpTest, FilsRefusesOuFilPleineDonnent503EtLeServeurContinue) {
  ServeurHttp* serveur = _serveur.get();
  std::atomic<int> entres{0};
  _serveur->get(QStringLiteral("/ping"), [](const RequeteHttp&) { return texteServeurHttp("pong"); });
  _serveur->get(QStringLiteral("/lent"), [&, serveur](const RequeteHttp&) {
    ++entres;
    serveur->patienter(30000);
    return texteServeurHttp("lent");
  });
  _serveur->setJournal(false);
  const auto statut = [&](const QByteArray& chemin) {
    return envoyerBrutHttp(_serveur->port(), "GET " + chemin + " HTTP/1.1\r\nHost: a\r\n\r\n", 3000).left(12);
  };

  ServeurHttp::echouerDemarragesFils(1);
  EXPECT_THROW(_serveur->demarrer(), ErreurMeruva);
  ServeurHttp::echouerDemarragesFils(0);
  _serveur->demarrer();
  ServeurHttp::echouerDemarragesFils(1000);
  EXPECT_EQ(statut("/ping"), "HTTP/1.1 503");
  EXPECT_EQ(statut("/ping"), "HTTP/1.1 503");
  ServeurHttp::echouerDemarragesFils(0);
  EXPECT_EQ(statut("/ping"), "HTTP/1.1 200");
  _serveur->arreter();

  LimitesHttp limites;
  limites.filsMax = 1;
  limites.fileMax = 1;
  _serveur->setLimites(limites);
  _serveur->demarrer();
  std::vector<std::thread> lents;
  std::atomic<int> lentsOk{0};
  const auto lent = [&, port = _serveur->port()] {
    lentsOk += envoyerBrutHttpFil(port, "GET /lent HTTP/1.1\r\nHost: a\r\n\r\n").startsWith("HTTP/1.1 200");
  };
  lents.emplace_back(lent);
  ASSERT_TRUE(attendreQue([&] { return entres == 1; }));  // the one thread is taken
  lents.emplace_back(lent);
  EXPECT_TRUE(
      attendreQue([] { return ServeurHttp::compteursEssai().enFile == 1; }));  // the second one queued
  EXPECT_EQ(statut("/ping"), "HTTP/1.1 503");
  _serveur->arreter();
  for (std::thread& t : lents) t.join();
  EXPECT_GE(lentsOk, 1);  // the queued one may be cut by the stop
}

// A client with its head sent and its body still coming holds no serving thread: with one thread, a
// normal request is answered while two such bodies wait, and each body, once whole, reaches its
// handler intact. The client that asks is told once to go on before its body comes.
TEST_F(ServeurHttpTest, CorpsEnAttenteNeTientPasDeFil) {
  _serveur->get(QStringLiteral("/ping"), [](const RequeteHttp&) { return texteServeurHttp("pong"); });
  _serveur->post(QStringLiteral("/corps"),
                 [](const RequeteHttp& r) { return texteServeurHttp(QString::fromUtf8(r.corps)); });
  _serveur->setJournal(false);
  LimitesHttp limites;
  limites.filsMax = 1;
  limites.delaiLectureS = 60;  // neither body is cut while the test runs, however loaded the machine
  limites.delaiCorpsMs = 60000;
  _serveur->setLimites(limites);
  _serveur->demarrer();
  const QByteArray tete = "POST /corps HTTP/1.1\r\nHost: a\r\nExpect: 100-continue\r\n";
  struct Cas {
    const char* nom;
    QByteArray tete, debut, fin, corps;
  };
  const Cas cas[] = {
      {"longueur", tete + "Content-Length: 10\r\n\r\n", "abc", "defghij", "abcdefghij"},
      {"morceaux", tete + "Transfer-Encoding: chunked\r\n\r\n", "4\r\nab", "cd\r\n3\r\nefg\r\n0\r\n\r\n",
       "abcdefg"},
  };
  std::vector<std::unique_ptr<QTcpSocket>> corps;
  std::vector<QByteArray> recus(std::size(cas));
  for (size_t i = 0; i < std::size(cas); ++i) {
    SCOPED_TRACE(cas[i].nom);
    auto s = std::make_unique<QTcpSocket>();
    s->connectToHost(QStringLiteral("127.0.0.1"), quint16(_serveur->port()));
    ASSERT_TRUE(s->waitForConnected(2000));
    s->write(cas[i].tete);
    ASSERT_TRUE(attendreQue([&] {
      recus[i] += s->readAll();
      return recus[i].contains("100 Continue\r\n\r\n");
    }));
    s->write(cas[i].debut);
    s->waitForBytesWritten(2000);
    corps.push_back(std::move(s));
  }
  EXPECT_EQ(appeler(QStringLiteral("/ping"), 10000).texte(), QStringLiteral("pong"));
  for (size_t i = 0; i < std::size(cas); ++i) {
    SCOPED_TRACE(cas[i].nom);
    corps[i]->write(cas[i].fin);
    EXPECT_TRUE(attendreQue([&] {
      recus[i] += corps[i]->readAll();
      return recus[i].endsWith("\r\n\r\n" + cas[i].corps);
    })) << recus[i].toStdString();
    EXPECT_EQ(recus[i].count("100 Continue"), 1);
    EXPECT_TRUE(recus[i].contains("HTTP/1.1 200 "));
  }
}

// Bodies dripped a byte every 50 ms, never silent long enough for the read time-out: each is cut at
// its deadline, whether it is still held by the watcher or, past a megabyte, read on a serving thread.
TEST_F(ServeurHttpTest, CorpsAuCompteGouttesCoupesASonDelai) {
  std::atomic<int> appels{0};
  _serveur->post(QStringLiteral("/corps"), [&](const RequeteHttp&) {
    ++appels;
    return texteServeurHttp("vu");
  });
  _serveur->setJournal(false);
  LimitesHttp limites;
  limites.delaiCorpsMs = 300;
  limites.debitCorpsMin = 10 * 1024 * 1024;  // the megabyte sent at once is well within it
  _serveur->setLimites(limites);
  _serveur->demarrer();
  const QByteArray tete = "POST /corps HTTP/1.1\r\nHost: a\r\n";
  struct Cas {
    const char* nom;
    QByteArray debut;
  };
  const Cas cas[] = {
      {"longueur", tete + "Content-Length: 100000\r\n\r\nx"},
      {"morceaux", tete + "Transfer-Encoding: chunked\r\n\r\n186A0\r\nx"},
      {"au-delà d'un mégaoctet", tete + "Content-Length: 4000000\r\n\r\n" + QByteArray(1536 * 1024, 'x')},
  };
  for (const Cas& c : cas) {
    SCOPED_TRACE(c.nom);
    QTcpSocket goutte;
    goutte.connectToHost(QStringLiteral("127.0.0.1"), quint16(_serveur->port()));
    ASSERT_TRUE(goutte.waitForConnected(2000));
    goutte.write(c.debut);
    QElapsedTimer chrono;
    chrono.start();
    while (goutte.state() == QAbstractSocket::ConnectedState && chrono.elapsed() < 5000) {
      goutte.write("x");
      goutte.waitForDisconnected(50);
    }
    EXPECT_NE(goutte.state(), QAbstractSocket::ConnectedState) << "still held after 5 s";
  }
  EXPECT_EQ(appels, 0);
}

// Bodies that keep a floor on average yet drip: a burst first (held by the watcher, or past a
// megabyte on a serving thread) then a byte every 50 ms, cut once a window past the grace brings
// too little; and one sent briskly for ever, cut at the whole body's cap.
TEST_F(ServeurHttpTest, CorpsSansCreditNiFinCoupes) {
  std::atomic<int> appels{0};
  _serveur->post(QStringLiteral("/corps"), [&](const RequeteHttp&) {
    ++appels;
    return texteServeurHttp("vu");
  });
  _serveur->setJournal(false);
  LimitesHttp limites;
  limites.delaiCorpsMs = 300;
  limites.fenetreCorpsMs = 300;
  limites.debitCorpsMin = 16 * 1024;
  limites.delaiCorpsMaxMs = 1500;
  _serveur->setLimites(limites);
  _serveur->demarrer();
  const QByteArray tete = "POST /corps HTTP/1.1\r\nHost: a\r\nContent-Length: 60000000\r\n\r\n";
  struct Cas {
    const char* nom;
    qsizetype rafale, goutte;
  };
  const Cas cas[] = {
      {"rafale tenue par le veilleur, puis goutte à goutte", 400 * 1024, 1},
      {"rafale lue sur un fil, puis goutte à goutte", 3 * 1024 * 1024, 1},
      {"au-dessus du débit, sans fin", 1, 4096},
  };
  for (const Cas& c : cas) {
    SCOPED_TRACE(c.nom);
    QTcpSocket client;
    client.connectToHost(QStringLiteral("127.0.0.1"), quint16(_serveur->port()));
    ASSERT_TRUE(client.waitForConnected(2000));
    client.write(tete + QByteArray(c.rafale, 'x'));
    QElapsedTimer chrono;
    chrono.start();
    while (client.state() == QAbstractSocket::ConnectedState && chrono.elapsed() < 8000) {
      client.write(QByteArray(c.goutte, 'x'));
      client.waitForDisconnected(50);
    }
    // Averaged from the body's start, the burst bought 3 minutes; the brisk one ran for ever.
    EXPECT_NE(client.state(), QAbstractSocket::ConnectedState) << "still held after 8 s";
  }
  EXPECT_EQ(appels, 0);
}

// Bodies above the floor from two addresses, each past a megabyte so read on a serving thread:
// a few per address take a thread, the others are refused, and a third address is served at once.
TEST_F(ServeurHttpTest, CorpsLentsDeDeuxAdressesLaissentLesFils) {
  _serveur->get(QStringLiteral("/ping"), [](const RequeteHttp&) { return texteServeurHttp("pong"); });
  _serveur->post(QStringLiteral("/ping"), [](const RequeteHttp&) { return texteServeurHttp("pong"); });
  _serveur->setJournal(false);
  LimitesHttp limites;
  limites.filsMax = 8;
  limites.corpsEnLectureParAdresse = 2;
  limites.delaiLectureS = 60;  // none cut by its pace while the test runs, however loaded the machine
  limites.debitCorpsMin = 1;
  _serveur->setLimites(limites);
  _serveur->demarrer();
  const QByteArray debut =
      "POST /ping HTTP/1.1\r\nHost: a\r\nContent-Length: 60000000\r\n\r\n" + QByteArray(1100 * 1024, 'x');
  std::vector<std::unique_ptr<QTcpSocket>> envois;
  const qint64 lusAvant = octetsLusHttp();
  for (int a = 0; a < 2; ++a)
    for (int i = 0; i < 8; ++i) {
      auto s = std::make_unique<QTcpSocket>();
      ASSERT_TRUE(s->bind(QHostAddress(QStringLiteral("127.0.0.%1").arg(10 + a)), 0));
      s->connectToHost(QStringLiteral("127.0.0.1"), quint16(_serveur->port()));
      ASSERT_TRUE(s->waitForConnected(2000));
      s->write(debut);
      envois.push_back(std::move(s));
    }
  // Every burst read past the watcher's megabyte, so that each one went to a thread or was refused.
  ASSERT_TRUE(attendreQue([&] {
    for (auto& s : envois) s->write(QByteArray(1024, 'x'));
    return octetsLusHttp() - lusAvant >= qint64(envois.size()) * (1024 * 1024 + 1);
  }));
  QElapsedTimer chrono;  // the project's client comes from 127.0.0.1, a third address
  chrono.start();
  // Before the slow bodies' own deadline would have freed their threads.
  EXPECT_EQ(appeler(QStringLiteral("/ping"), 5000).texte(), QStringLiteral("pong"));
  EXPECT_LT(chrono.elapsed(), limites.delaiCorpsMs);
  int refuses = 0;
  for (auto& s : envois) {
    s->waitForReadyRead(10);
    refuses += s->readAll().startsWith("HTTP/1.1 503 ");
  }
  EXPECT_EQ(refuses, 16 - 2 * limites.corpsEnLectureParAdresse);
}

// Every slot held by heads that never end, from addresses within their share: the oldest gives its
// slot to a new client, which is served; with no head to give way, the new one is refused.
TEST_F(ServeurHttpTest, TetesLentesCedentLeurPlaceQuandToutEstPris) {
  ServeurHttp* serveur = _serveur.get();
  std::atomic<int> lents{0};
  _serveur->get(QStringLiteral("/ping"), [](const RequeteHttp&) { return texteServeurHttp("pong"); });
  _serveur->get(QStringLiteral("/lent"), [&, serveur](const RequeteHttp&) {
    ++lents;
    serveur->patienter(30000);
    return texteServeurHttp("lent");
  });
  _serveur->setJournal(false);
  LimitesHttp limites;
  limites.connexionsMax = 8;
  limites.delaiEnteteMs = 60000;  // never cut by their own deadline while the test runs
  limites.delaiLectureS = 60;
  _serveur->setLimites(limites);
  _serveur->demarrer();
  std::vector<std::unique_ptr<QTcpSocket>> tetes;
  const qint64 lusAvant = octetsLusHttp();
  for (int i = 0; i < limites.connexionsMax; ++i) {
    auto s = std::make_unique<QTcpSocket>();
    ASSERT_TRUE(s->bind(QHostAddress(QStringLiteral("127.0.0.%1").arg(10 + i % 2)), 0));
    s->connectToHost(QStringLiteral("127.0.0.1"), quint16(_serveur->port()));
    ASSERT_TRUE(s->waitForConnected(2000));
    s->write("GET /ping HTTP/1.1\r\n");
    s->waitForBytesWritten(1000);
    // One after the other: the first is the oldest.
    ASSERT_TRUE(attendreQue([&] { return octetsLusHttp() - lusAvant >= 20 * (i + 1); }));
    tetes.push_back(std::move(s));
  }
  QElapsedTimer chrono;
  chrono.start();
  // Before the slow heads' own deadline would have freed a slot.
  EXPECT_EQ(appeler(QStringLiteral("/ping"), 5000).texte(), QStringLiteral("pong"));
  EXPECT_LT(chrono.elapsed(), limites.delaiEnteteMs);
  ASSERT_TRUE(attendreQue([&] { return tetes.front()->state() != QAbstractSocket::ConnectedState; }));
  EXPECT_TRUE(tetes.front()->readAll().startsWith("HTTP/1.1 503 "));
  for (size_t i = 1; i < tetes.size(); ++i) EXPECT_EQ(tetes[i]->state(), QAbstractSocket::ConnectedState);
  tetes.clear();

  // Every slot serving a whole request: nothing to give way.
  std::vector<std::thread> occupes;
  // Joined whatever the outcome: a thread left running would end the whole program.
  const auto finir = qScopeGuard([&] {
    _serveur->arreter();
    for (std::thread& t : occupes) t.join();
  });
  for (int i = 0; i < limites.connexionsMax; ++i) {
    occupes.emplace_back(
        [port = _serveur->port()] { envoyerBrutHttpFil(port, "GET /lent HTTP/1.1\r\n\r\n"); });
    // One at a time: in a burst, a new connection not yet read could be the oldest head still waiting
    // (the heads closed above may hold their slots a while) and give its slot to the next.
    ASSERT_TRUE(attendreQue([&] { return lents == i + 1; }));
  }
  EXPECT_EQ(envoyerBrutHttp(_serveur->port(), "GET /ping HTTP/1.1\r\nHost: a\r\n\r\n", 3000).left(12),
            "HTTP/1.1 503");
}

// Every slot held by bodies that drip (a byte every 2 s, within their own deadlines) from two
// addresses: the oldest of the address holding the most gives its slot to a new client, which is
// served; a lone slow body of a third address keeps its own.
TEST_F(ServeurHttpTest, CorpsLentsCedentAussiLeurPlace) {
  _serveur->get(QStringLiteral("/ping"), [](const RequeteHttp&) { return texteServeurHttp("pong"); });
  _serveur->post(QStringLiteral("/corps"), [](const RequeteHttp&) { return texteServeurHttp("corps"); });
  _serveur->setJournal(false);
  LimitesHttp limites;
  limites.connexionsMax = 8;
  limites.delaiCorpsMs = 60000;  // never cut by their own deadlines while the test runs
  limites.delaiLectureS = 60;
  _serveur->setLimites(limites);
  _serveur->demarrer();
  std::vector<std::unique_ptr<QTcpSocket>> corps;
  const qint64 lusAvant = octetsLusHttp();
  qint64 attendus = 0;
  for (int i = 0; i < limites.connexionsMax; ++i) {
    auto s = std::make_unique<QTcpSocket>();
    // The first is a lone client of its own address; the others share two.
    ASSERT_TRUE(s->bind(QHostAddress(QStringLiteral("127.0.0.%1").arg(i == 0 ? 20 : 10 + i % 2)), 0));
    s->connectToHost(QStringLiteral("127.0.0.1"), quint16(_serveur->port()));
    ASSERT_TRUE(s->waitForConnected(2000));
    const QByteArray debut = "POST /corps HTTP/1.1\r\nHost: a\r\nContent-Length: 100\r\n\r\nab";
    s->write(debut);
    s->waitForBytesWritten(1000);
    attendus += debut.size();
    ASSERT_TRUE(attendreQue([&] { return octetsLusHttp() - lusAvant >= attendus; }));
    corps.push_back(std::move(s));
  }
  QElapsedTimer chrono;
  chrono.start();
  // Before the slow bodies' own deadline would have freed a slot.
  EXPECT_EQ(appeler(QStringLiteral("/ping"), 5000).texte(), QStringLiteral("pong"));
  EXPECT_LT(chrono.elapsed(), limites.delaiCorpsMs);
  // The oldest of 127.0.0.11 (the second connection) gave way; the lone one and the rest wait on.
  ASSERT_TRUE(attendreQue([&] { return corps[1]->state() != QAbstractSocket::ConnectedState; }));
  EXPECT_TRUE(corps[1]->readAll().startsWith("HTTP/1.1 503 "));
  for (size_t i = 0; i < corps.size(); ++i) {
    if (i != 1) {
      EXPECT_EQ(corps[i]->state(), QAbstractSocket::ConnectedState) << i;
    }
  }
}

// The watcher's framing of a request from its bytes, however they are cut: it holds the connection
// exactly while cpp-httplib would still read, and hands over in doubt.
TEST_F(ServeurHttpTest, SuiviDuCorpsSelonSonCadrage) {
  _serveur->post(QStringLiteral("/corps"),
                 [](const RequeteHttp& r) { return texteServeurHttp(QString::fromUtf8(r.corps)); });
  _serveur->setJournal(false);
  LimitesHttp limites;
  limites.corpsMax = 1000;
  _serveur->setLimites(limites);
  const QByteArray tete = "POST /corps HTTP/1.1\r\nHost: a\r\n";
  struct Cas {
    const char* nom;
    QByteArray requete;
    bool tenue;
    QByteArray statut;
  };
  const Cas cas[] = {
      {"longueur entière", tete + "content-length: 3\r\n\r\nabc", false, " 200 "},
      {"longueur en partie", tete + "Content-Length: 5\r\n\r\nabc", true, " 400 "},
      {"morceaux entiers", tete + "Transfer-Encoding: Chunked\r\n\r\n3;x=y\r\nabc\r\n0\r\n\r\n", false,
       " 200 "},
      {"morceaux sans fin", tete + "Transfer-Encoding: chunked\r\n\r\n3\r\nabc\r\n", true, " 400 "},
      {"morceau mal fermé", tete + "Transfer-Encoding: chunked\r\n\r\n3\r\nabcX\r\n", false, ""},
      {"morceau trop long", tete + "Transfer-Encoding: chunked\r\n\r\n100000\r\nabc", true, " 400 "},
      {"morceau trop long, au-delà de la borne",
       tete + "Transfer-Encoding: chunked\r\n\r\n100000\r\n" + QByteArray(1001, 'x'), false, " 413 "},
      {"longueur trop grande", tete + "Content-Length: 1001\r\n\r\nabc", false, " 413 "},
      // A request's body cannot end at the close: any coding but chunked is refused, unread.
      {"codage inconnu", tete + "Transfer-Encoding: gzip\r\n\r\nabc", false, " 400 "},
      {"codage inconnu avec une longueur", tete + "Transfer-Encoding: gzip\r\nContent-Length: 9\r\n\r\nabc",
       false, " 400 "},
      {"morceaux d'un DELETE",
       "DELETE /corps HTTP/1.1\r\nHost: a\r\nTransfer-Encoding: chunked\r\n\r\n4f\r\nab", false, " 400 "},
      {"codage illisible", tete + "Transfer-Encoding: \xff\xff chunked\r\n\r\n3\r\nabc\r\n", false, ""},
      {"sans corps", tete + "\r\n", false, " 200 "},
      // Two framings of one body, or a length or chunk size that is not a number: 400 at once, as
      // HTTP/1.1 says, never a request read one way here and another way by a proxy.
      {"deux Transfer-Encoding",
       tete + "Transfer-Encoding: chunked\r\nTransfer-Encoding: chunked\r\n\r\n3\r\nabc\r\n0\r\n\r\n", false,
       " 400 "},
      {"deux longueurs différentes", tete + "Content-Length: 3\r\nContent-Length: 5\r\n\r\nabcde", false,
       " 400 "},
      {"deux longueurs égales", tete + "Content-Length: 3\r\nContent-Length: 3\r\n\r\nabc", false, " 200 "},
      {"longueur suivie de lettres", tete + "Content-Length: 5abc\r\n\r\nabcde", false, " 400 "},
      {"taille de morceau négative", tete + "Transfer-Encoding: chunked\r\n\r\n-5\r\nabcde\r\n0\r\n\r\n",
       false, " 400 "},
      {"longueur illisible", tete + "Content-Length: x\r\n\r\n", false, " 400 "},
      // Read as cpp-httplib reads a head: its end is the first empty CRLF line, wherever it comes...
      {"tête finie après une ligne sans CR", tete + "X: a\n\r\n", false, " 200 "},
      // ...a request line it refuses is answered at once, not at the head's deadline...
      {"ligne de requête refusée", "POST /corps HTTP/0.9\r\nHost: a\r\n", false, " 400 "},
      // ...and a bare LF line is no end: what follows is no body to count against the limit.
      {"ligne vide sans CR dans la tête", tete + "X: a\n\nY: " + QByteArray(1100, 'y') + "\r\n\r\n", false,
       " 200 "},
  };
  for (const Cas& c : cas) {
    SCOPED_TRACE(c.nom);
    // Whole, then a byte per read: the same decision.
    QList<QByteArray> octets;
    for (char o : c.requete) octets.append(QByteArray(1, o));
    for (const QList<QByteArray>& morceaux : {QList<QByteArray>{c.requete}, octets}) {
      const ServeurHttp::EssaiOctets e = _serveur->essayerOctets(morceaux);
      EXPECT_EQ(e.tenue, c.tenue);
      if (!c.statut.isEmpty()) {
        EXPECT_TRUE(e.reponse.startsWith("HTTP/1.1" + c.statut)) << e.reponse.toStdString();
      }
      // Held means cpp-httplib wanted more than was given.
      if (c.tenue) {
        EXPECT_TRUE(e.auDela);
      }
    }
  }
}
