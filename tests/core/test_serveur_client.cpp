/*
 * Exercises ServeurClient over real local sockets: the bytes it sends, the class it gives each
 * failure, and the limits it puts on time, memory and disk. Tests on the ServeurClientTest fixture
 * talk to a test server that records requests and can be told to delay or refuse them. The
 * ServeurClientBrut tests write raw bytes from small TCP servers that share the client's event
 * loop, which attendre() keeps running until the task ends. The client is a singleton and its base
 * address an environment variable, so a cap, hook or address changed by a test outlives it unless
 * put back.
 */
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTimer>
#include <atomic>
#include <optional>
#include <thread>

#include "core/horloge.h"
#include "core/serveur_client.h"
#include "core/serveur_client_suivi.h"
#include "core/serveur_http.h"
#include "serveur_essai/serveur_essai.h"
#include "support/delai_depasse.h"
#include "support/fixtures.h"
#include "support/semis_essai.h"
#include "support/serveur_essai_fixture.h"

namespace {
// Echoes what the endpoint received: {"methode", "champs": [[k, v]...], "parametres": [[k, v]...]}.
ReponseHttp echoServeurClient(const RequeteHttp& r) {
  // Pairs go into an array of two-element arrays, not into an object: an object would merge the
  // repeated "plus" and lose the order that the tests compare.
  auto liste = [](const ChampsHttp& champs) {
    QJsonArray a;
    for (const auto& [cle, valeur] : champs) a.append(QJsonArray{cle, valeur});
    return a;
  };
  return ReponseHttp::json(QJsonObject{{QStringLiteral("status"), QStringLiteral("success")},
                                       {QStringLiteral("methode"), r.methode},
                                       {QStringLiteral("champs"), liste(r.champs)},
                                       {QStringLiteral("parametres"), liste(r.parametres)}});
}

// Undoes the echo's list. A value that is absent or not an array gives an empty list, so a missing
// field shows up as a failed comparison.
ChampsHttp lireListeServeurClient(const QJsonValue& v) {
  ChampsHttp champs;
  for (const QJsonValue& paire : v.toArray()) champs.append({paire[0].toString(), paire[1].toString()});
  return champs;
}

// Shared by the form and query tests, which both expect the same list back in the same order. The
// null text of "vide" comes back merely empty, which QString compares as equal.
const ChampsFormulaire kChampsDelicats = {
    {QStringLiteral("plus"), QStringLiteral("+")},
    {QStringLiteral("calcul"), QStringLiteral("1+1=2")},
    {QStringLiteral("et"), QStringLiteral("a&b")},
    {QStringLiteral("egal"), QStringLiteral("x=y")},
    {QStringLiteral("accent"), QStringLiteral("é à ç Ω")},
    {QStringLiteral("espaces"), QStringLiteral("  deux  espaces ")},
    {QStringLiteral("reserves"), QStringLiteral("%20?#/;:@$,[]\"'")},
    {QStringLiteral("vide"), QString()},
    {QStringLiteral("clé +&="), QStringLiteral("valeur")},
    {QStringLiteral("plus"), QStringLiteral("second")},  // a repeated name keeps its place
};

// Answers every request with the same raw bytes, then closes: answers no well-behaved server sends.
class ServeurBrutClient : public QObject {
 public:
  // No port is given, so the system picks a free one. The handlers below run only while the test's
  // thread processes events, as it does during attendre().
  explicit ServeurBrutClient(QByteArray reponse) : _reponse(std::move(reponse)) {
    _serveur.listen(QHostAddress::LocalHost);
    QObject::connect(&_serveur, &QTcpServer::newConnection, this, [this] {
      // One newConnection signal can stand for several waiting sockets, so the queue is emptied
      // each time.
      while (QTcpSocket* s = _serveur.nextPendingConnection()) {
        // One buffer per socket, kept alive by the lambda that holds it, because a request may
        // arrive in several pieces.
        auto recu = std::make_shared<QByteArray>();
        QObject::connect(s, &QTcpSocket::readyRead, s, [this, s, recu] {
          *recu += s->readAll();
          // Nothing is answered before the blank line that ends the headers, since the length of
          // the body is read from them.
          const qsizetype fin = recu->indexOf("\r\n\r\n");
          if (fin < 0) return;
          const QRegularExpressionMatch m = QRegularExpression(QStringLiteral("Content-Length: *(\\d+)"),
                                                               QRegularExpression::CaseInsensitiveOption)
                                                .match(QString::fromLatin1(recu->left(fin)));
          // The 4 is the blank line's own bytes: with headers ending at 100 and a length of 3, the
          // answer waits for 107 bytes. A request without that header, such as a GET, is answered
          // as soon as its headers are complete.
          if (m.hasMatch() && recu->size() < fin + 4 + m.captured(1).toLongLong()) return;
          // Emptied so that a later readyRead does not find the same request again and answer it
          // twice.
          recu->clear();
          s->write(_reponse);
          // The socket closes only after the pending bytes are written. For an answer that
          // announces no length, this close is what marks the end of the body.
          s->disconnectFromHost();
        });
        QObject::connect(s, &QTcpSocket::disconnected, s, &QObject::deleteLater);
      }
    });
  }
  // The path must begin with a slash, as nothing is put between it and the port.
  QString adresse(const QString& chemin) const {
    return QStringLiteral("http://127.0.0.1:%1%2").arg(_serveur.serverPort()).arg(chemin);
  }

 private:
  QTcpServer _serveur;
  QByteArray _reponse;
};
// An image that never ends: after the headers, zeros as fast as the client takes them, or one byte
// each time the test lets one fall.
class ServeurSansFin : public QObject {
 public:
  // The flag decides who drives the stream: when false, each bytesWritten signal refills the
  // socket; when true, bytes leave only when the test calls goutter().
  explicit ServeurSansFin(bool goutteAGoutte) : _goutteAGoutte(goutteAGoutte) {
    _serveur.listen(QHostAddress::LocalHost);
    QObject::connect(&_serveur, &QTcpServer::newConnection, this, [this] {
      while (QTcpSocket* s = _serveur.nextPendingConnection()) {
        QObject::connect(s, &QTcpSocket::readyRead, s, [this, s] {
          // Only the first client to send its headers is served; once _client is set, further data
          // and other connections get nothing. The blank line is looked for within a single read.
          if (_client || !s->readAll().contains("\r\n\r\n")) return;
          _client = s;
          // No length is announced, so the client cannot refuse the image in advance and has to
          // count what it receives.
          s->write("HTTP/1.1 200 OK\r\nContent-Type: image/png\r\n\r\n");
          if (!_goutteAGoutte) remplir();
        });
        QObject::connect(s, &QTcpSocket::bytesWritten, s, [this] {
          if (!_goutteAGoutte) remplir();
        });
        QObject::connect(s, &QTcpSocket::disconnected, s, &QObject::deleteLater);
      }
    });
  }
  QString adresse() const {
    return QStringLiteral("http://127.0.0.1:%1/logo.png").arg(_serveur.serverPort());
  }
  // Counts the body bytes handed to the socket, headers left out. This can run ahead of what the
  // client has read, so the tests compare it with generous bounds.
  qint64 envoyes() const { return _envoyes; }
  // Whether a byte went: none before the request came.
  bool goutter() {
    // The QPointer turns null once the socket is deleted; the state check covers the time between
    // the disconnection and that deletion.
    if (!_client || _client->state() != QAbstractSocket::ConnectedState) return false;
    _client->write("x", 1);
    ++_envoyes;
    return true;
  }

 private:
  void remplir() {
    if (!_client || _client->state() != QAbstractSocket::ConnectedState) return;
    static const QByteArray kMorceau(256 * 1024, '\0');
    // Stops once at least 256 KB are waiting, so memory stays bounded and the pace follows the
    // client's reading. With 100 KB waiting, one more chunk makes 356 KB and the loop ends until
    // bytesWritten calls again. A failed write leaves at once, or the loop would not end.
    while (_client->bytesToWrite() < kMorceau.size()) {
      if (_client->write(kMorceau) < 0) return;
      _envoyes += kMorceau.size();
    }
  }

  QTcpServer _serveur;
  QPointer<QTcpSocket> _client;
  bool _goutteAGoutte;
  qint64 _envoyes = 0;
};
}  // namespace

class ServeurClientTest : public TestServeurEssai {
 protected:
  // A fatal failure in the base SetUp only returns from that function, so it is checked here
  // before the server is used.
  void SetUp() override {
    TestServeurEssai::SetUp();
    if (HasFatalFailure()) return;
    serveurEssai().endpoint(QStringLiteral("/essai/echo.php"), echoServeurClient);
  }
};

TEST(ServeurClientEncodage, FormulaireEncodeTousLesReserves) {
  // The space becomes %20 and not "+", the signs ~ - . _ stay as they are, and "é" goes out as its
  // two UTF-8 bytes, C3 and A9.
  EXPECT_EQ(serveur::encoderFormulaire({{QStringLiteral("a b"), QStringLiteral("1+1=2&x")},
                                        {QStringLiteral("é"), QStringLiteral("~-._")}}),
            QByteArray("a%20b=1%2B1%3D2%26x&%C3%A9=~-._"));
  EXPECT_EQ(serveur::encoderFormulaire({}), QByteArray());

  // Every byte value, appended after text already there, as Qt's own percent-encoding gives it.
  QByteArray tous;
  // The counter is an int because an unsigned char would wrap from 255 to 0 and the loop would not
  // end.
  for (int c = 0; c < 256; ++c) tous += char(c);
  QByteArray sortie("x=");
  serveur::encoderOctets(tous, sortie);
  EXPECT_EQ(sortie, "x=" + tous.toPercentEncoding());
}

TEST_F(ServeurClientTest, FormulaireFaitLAllerRetourExact) {
  ReponseServeur r = attendre(
      ServeurClient::instance().postFormulaire(QStringLiteral("/essai/echo.php"), kChampsDelicats, 5000));
  // lireJson() comes before r.json is read. It also records a failure when the body is not a JSON
  // object, which is why the message printed here can explain a refusal.
  ASSERT_TRUE(r.lireJson()) << r.texteEchec().toStdString() << " " << r.detail.toStdString();
  EXPECT_EQ(r.json.value(QStringLiteral("methode")).toString(), QStringLiteral("POST"));
  EXPECT_EQ(lireListeServeurClient(r.json.value(QStringLiteral("champs"))), kChampsDelicats);

  const QList<RequeteHttp> recues = serveurEssai().requetesRecues(QStringLiteral("/essai/echo.php"));
  ASSERT_EQ(recues.size(), 1);
  // Looks at the raw body, since the round trip alone would also pass if both ends shared the same
  // mistake. A bare "+" means a space in a form, so "1+1=2" has to travel as 1%2B1%3D2.
  EXPECT_FALSE(recues[0].corps.contains('+'));
  EXPECT_TRUE(recues[0].corps.startsWith("plus=%2B&calcul=1%2B1%3D2&"));
  EXPECT_TRUE(recues[0].entete("content-type").startsWith("application/x-www-form-urlencoded"));
}

TEST_F(ServeurClientTest, ParametresGetFontLAllerRetourExact) {
  // The same awkward list, now in the query string. The repeated "plus" must keep both its values
  // and its places there as well.
  ReponseServeur r =
      attendre(ServeurClient::instance().get(QStringLiteral("/essai/echo.php"), kChampsDelicats, 5000));
  ASSERT_TRUE(r.lireJson()) << r.texteEchec().toStdString();
  EXPECT_EQ(r.json.value(QStringLiteral("methode")).toString(), QStringLiteral("GET"));
  EXPECT_EQ(lireListeServeurClient(r.json.value(QStringLiteral("parametres"))), kChampsDelicats);
}

TEST_F(ServeurClientTest, GrosFormulairePasse) {
  // cpp-httplib refuses form bodies over 8 KB on its own; ServeurHttp reads them itself.
  const QString gros(100000, QLatin1Char('x'));
  ReponseServeur r = attendre(ServeurClient::instance().postFormulaire(
      QStringLiteral("/essai/echo.php"), {{QStringLiteral("gros"), gros}}, 5000));
  ASSERT_TRUE(r.lireJson()) << r.texteEchec().toStdString();
  // value(0) gives an empty pair when the list is empty, so a lost field fails the comparison
  // instead of reading out of range.
  EXPECT_EQ(lireListeServeurClient(r.json.value(QStringLiteral("champs"))).value(0).second, gros);
}

TEST_F(ServeurClientTest, PostJsonArrive) {
  const QJsonObject corps{{QStringLiteral("idm"), 12}, {QStringLiteral("nom"), QStringLiteral("Éa+")}};
  ReponseServeur r =
      attendre(ServeurClient::instance().postJson(QStringLiteral("/essai/echo.php"), corps, 5000));
  ASSERT_TRUE(r.ok());
  const QList<RequeteHttp> recues = serveurEssai().requetesRecues(QStringLiteral("/essai/echo.php"));
  ASSERT_EQ(recues.size(), 1);
  // Compared as parsed objects, so key order and spacing do not count. "Éa+" has to arrive
  // untouched, as a JSON body is not form-encoded.
  EXPECT_EQ(QJsonDocument::fromJson(recues[0].corps).object(), corps);
  EXPECT_TRUE(recues[0].entete("Content-Type").startsWith("application/json"));
}

TEST_F(ServeurClientTest, PingRepondOk) {
  ReponseServeur r =
      attendre(ServeurClient::instance().get(QStringLiteral("/meruva/mob/ping.php"), {}, 5000));
  EXPECT_TRUE(r.ok());
  EXPECT_EQ(r.statutHttp, 200);
  EXPECT_EQ(r.texte(), QStringLiteral("ok"));
  EXPECT_EQ(r.echec, EchecServeur::Aucun);
  EXPECT_TRUE(r.texteEchec().isEmpty());
}

TEST_F(ServeurClientTest, DelaiDepasseEstClasse) {
  // An answer far later than any bound below: a time-out that did not work shows under any load.
  ComportementEssai lent;
  lent.delaiMs = 120000;
  serveurEssai().setComportement(QStringLiteral("/meruva/mob/ping.php"), lent);
  QElapsedTimer chrono;
  chrono.start();
  // The 60 s bound below lies far from both the 300 ms limit given here and the 120 s the server
  // waits, so neither a slow machine nor an ignored limit can blur the result.
  ReponseServeur r =
      attendre(ServeurClient::instance().postFormulaire(QStringLiteral("/meruva/mob/ping.php"), {}, 300));
  EXPECT_EQ(r.echec, EchecServeur::DelaiDepasse);
  EXPECT_LT(chrono.elapsed(), 60000);
  EXPECT_EQ(r.texteEchec(), QStringLiteral("Délai d’attente de la requête dépassé"));
  EXPECT_FALSE(r.lireJson());
  EXPECT_EQ(r.echec, EchecServeur::DelaiDepasse);  // lireJson keeps the first failure
  // A failure is returned as a value first; it becomes an exception only when the caller asks for
  // it.
  EXPECT_THROW(r.leverSiEchec(), ErreurServeur);
}

// The held request times out under the shortened wait; once the block ends, the wait is the test's
// again, the answer let go did nothing unless asked to, and the path answers as before.
TEST_F(ServeurClientTest, DelaiDepasseRetientPuisRendTout) {
  // Atomic because the endpoint's handler may run on another thread than the test that reads the
  // count.
  std::atomic<int> faits{0};
  serveurEssai().endpoint(QStringLiteral("/essai/faire.php"), [&faits](const RequeteHttp&) {
    ++faits;
    return ReponseHttp::texte(QStringLiteral("fait"));
  });
  // The wait goes through horloge::delaiMs and is worked out at each call, so the same lambda
  // waits briefly inside the block, where the factor is reduced, and longer after it.
  const auto appel = [] {
    return attendre(ServeurClient::instance().postFormulaire(QStringLiteral("/essai/faire.php"), {},
                                                             horloge::delaiMs(20000)));
  };
  for (const auto lachee : {DelaiDepasse::Lachee::SansEffet, DelaiDepasse::Lachee::Traitee}) {
    faits = 0;
    // A factor of 0.5 rather than 1 shows that the block gives back the value it found, not a
    // default.
    horloge::setFacteurDelais(0.5);
    {
      DelaiDepasse pendu(serveurEssai(), QStringLiteral("/essai/faire.php"), 0.01, lachee);
      EXPECT_EQ(appel().echec, EchecServeur::DelaiDepasse);
      EXPECT_EQ(appel().echec, EchecServeur::DelaiDepasse);  // every request of the block is held
      // The client giving up does not free the server's side: both requests stay held there until
      // the block ends. The count is waited for, as the server may note a request a little later.
      EXPECT_TRUE(attendreQue([this] { return serveurEssai().retenuesEnCours() == 2; }));
    }
    // Leaving the block has released both held requests and seen them end, so the counts are read
    // at once. SansEffet leaves 0 calls of the handler; Traitee runs it for both, hence 2.
    EXPECT_EQ(serveurEssai().retenuesEnCours(), 0);
    EXPECT_EQ(faits, lachee == DelaiDepasse::Lachee::Traitee ? 2 : 0);
    EXPECT_DOUBLE_EQ(horloge::facteurDelais(), 0.5);
    EXPECT_FALSE(ServeurEssai::requeteQuiAttendAVenir());
    EXPECT_EQ(appel().texte(), QStringLiteral("fait"));
  }
}

// Under simulated delays the time-out counts only the time the test adds, however slow the machine.
TEST_F(ServeurClientTest, DelaiSimuleSeulementQuandLHorlogeAvance) {
  horloge::simulerDelais(true);
  ComportementEssai lent;
  lent.delaiMs = 60000;
  serveurEssai().setComportement(QStringLiteral("/meruva/mob/ping.php"), lent);
  std::optional<ReponseServeur> r;
  // The result is passed as a parameter and not captured: a coroutine's captures live in the
  // lambda object, not in its own frame. The caller's optional stays empty until the request ends,
  // which is how the test knows it is still under way.
  auto envoyer = [](std::optional<ReponseServeur>& r) -> QCoro::Task<> {
    r = co_await ServeurClient::instance().get(QStringLiteral("/meruva/mob/ping.php"), {}, 300);
  };
  auto t = envoyer(r);
  // The request must have reached the server before time is moved, so that the steps below act on
  // one that is truly under way.
  ASSERT_TRUE(attendreQue(
      [&] { return !serveurEssai().requetesRecues(QStringLiteral("/meruva/mob/ping.php")).isEmpty(); }));
  laisserPasserTempsReel(400);  // real time does not count: past the 300 ms, only the clock ends it
  // 299 of the 300 ms pass, one short of the limit. The waiting events are then run, so that an
  // early time-out would show before r is checked; the last millisecond completes the limit.
  EXPECT_TRUE(expirerRequetes(299));
  epuiserEvenements();
  EXPECT_FALSE(r);
  horloge::avancer(1);
  ASSERT_TRUE(attendreQue([&] { return r.has_value(); }));
  EXPECT_EQ(r->echec, EchecServeur::DelaiDepasse);
}

// What a test program's part does as it ends: the requests its tests left under way are stopped and
// their tasks end, none left waiting with the process.
TEST_F(ServeurClientTest, LesRequetesEnCoursSontSuiviesEtAbandonnees) {
  ComportementEssai lent;
  lent.delaiMs = 60000;
  serveurEssai().setComportement(QStringLiteral("/meruva/mob/ping.php"), lent);
  std::optional<ReponseServeur> r1, r2;
  auto envoyer = [](std::optional<ReponseServeur>& r) -> QCoro::Task<> {
    r = co_await ServeurClient::instance().get(QStringLiteral("/meruva/mob/ping.php"));
  };
  auto t1 = envoyer(r1);
  auto t2 = envoyer(r2);
  // Both count already, with no turn of the event loop: a QCoro task runs at once up to its first
  // suspension.
  EXPECT_EQ(serveurClientSuivi::requetesEnCours(), 2);
  ASSERT_TRUE(attendreQue(
      [&] { return serveurEssai().requetesRecues(QStringLiteral("/meruva/mob/ping.php")).size() == 2; }));
  EXPECT_FALSE(r1 || r2);

  QElapsedTimer chrono;
  chrono.start();
  // The answers are waited for afterwards, since the tasks may need the event loop to finish. The
  // server holds its answers for 60 s, so an end within 5 s can only come from this call.
  serveurClientSuivi::abandonnerTout();
  ASSERT_TRUE(attendreQue([&] { return r1 && r2; }));
  EXPECT_LT(chrono.elapsed(), 5000);
  EXPECT_FALSE(r1->ok());
  EXPECT_FALSE(r2->ok());
  EXPECT_EQ(serveurClientSuivi::requetesEnCours(), 0);
  serveurClientSuivi::abandonnerTout();  // nothing left: a no-op
}

TEST_F(ServeurClientTest, PortFermeEstPasDeConnexion) {
  int portFerme = 0;
  {
    // Started only to obtain a port, then destroyed with the block, which leaves a port number
    // where nothing listens.
    ServeurHttp temporaire;
    temporaire.setJournal(false);
    temporaire.demarrer();
    portFerme = temporaire.port();
  }
  // The address is read from the environment when a request is built, so changing the variable
  // redirects the existing singleton.
  qputenv("MERUVA_SERVEUR", QStringLiteral("http://127.0.0.1:%1").arg(portFerme).toUtf8());
  ReponseServeur r = attendre(ServeurClient::instance().postFormulaire(
      QStringLiteral("/meruva/mob/ping.php"), {{QStringLiteral("a"), QStringLiteral("b")}}, 5000));
  EXPECT_EQ(r.echec, EchecServeur::PasDeConnexion);
  // A status of 0 means that no HTTP answer came at all.
  EXPECT_EQ(r.statutHttp, 0);
  EXPECT_FALSE(r.texteEchec().isEmpty());
}

TEST_F(ServeurClientTest, TlsRateEstClasse) {
  // A TLS handshake against a plain HTTP server fails; the error is reported, never ignored.
  const QString https = serveurEssai().adresse().replace(QLatin1String("http://"), QLatin1String("https://"));
  ReponseServeur r =
      attendre(ServeurClient::instance().get(https + QStringLiteral("/meruva/mob/ping.php"), {}, 5000));
  EXPECT_EQ(r.echec, EchecServeur::Tls) << r.detail.toStdString();
}

TEST_F(ServeurClientTest, ReponseNonJsonEstIllisible) {
  struct Cas {
    int statut;
    QByteArray corps;
    EchecServeur attendu;
  };
  const QList<Cas> cas = {
      {200, "<html>Erreur PHP</html>", EchecServeur::ReponseIllisible},
      {200, "[1, 2]", EchecServeur::ReponseIllisible},  // a list, not an object
      {200, "", EchecServeur::ReponseIllisible},
      {200, R"({"status":"success","data":[]})", EchecServeur::Aucun},
      {503, R"({"status":"error"})", EchecServeur::ErreurHttp},
  };
  for (const Cas& c : cas) {
    ComportementEssai comportement;
    comportement.statut = c.statut;
    comportement.corps = c.corps;
    // The behaviour is used up by one request, so each row starts from its own.
    comportement.fois = 1;
    serveurEssai().setComportement(QStringLiteral("/essai/echo.php"), comportement);
    ReponseServeur r =
        attendre(ServeurClient::instance().postFormulaire(QStringLiteral("/essai/echo.php"), {}, 5000));
    // On the 200 rows this call is what turns Aucun into ReponseIllisible. On the 503 row it
    // leaves ErreurHttp in place, although the body is valid JSON.
    r.lireJson();
    EXPECT_EQ(r.echec, c.attendu) << c.corps.toStdString();
    EXPECT_EQ(r.statutHttp, c.statut);
    // A refused body stays available as it came, so it can still be shown or logged.
    EXPECT_EQ(r.corps, c.corps);
  }
  EXPECT_EQ(texteEchecServeur(EchecServeur::ErreurHttp, 503),
            QStringLiteral("Serveur indisponible (HTTP 503)."));
}

// The body read as JSON whatever its status field says, or the failure that keeps it from being read:
// the HTTP status first, then the request's own failure, then the body.
TEST(ServeurClientDocument, CorpsLuOuEchecClasse) {
  // An empty leve means that a document is expected; otherwise it is the class the exception must
  // carry, with its message.
  struct Cas {
    int statut;
    EchecServeur echec;
    QByteArray corps;
    std::optional<EchecServeur> leve;
    QString message;
  };
  // Unlike lireJson(), serveur::document accepts a list such as [1, 2]. A failure already recorded
  // wins over the body: the row with "{}" throws although that text parses.
  const QList<Cas> cas = {
      {200, EchecServeur::Aucun, R"({"status":"error","message":"Refus"})", std::nullopt, {}},
      {200, EchecServeur::Aucun, "[1, 2]", std::nullopt, {}},
      {500, EchecServeur::ErreurHttp, "<html>", EchecServeur::ErreurHttp, QStringLiteral("HTTP 500")},
      {0,
       EchecServeur::PasDeConnexion,
       {},
       EchecServeur::PasDeConnexion,
       texteEchecServeur(EchecServeur::PasDeConnexion)},
      {200, EchecServeur::ReponseIllisible, "{}", EchecServeur::ReponseIllisible,
       texteEchecServeur(EchecServeur::ReponseIllisible, 200)},
      {200, EchecServeur::Aucun, "<html>Erreur PHP</html>", EchecServeur::ReponseIllisible,
       texteEchecServeur(EchecServeur::ReponseIllisible)},
  };
  for (const Cas& c : cas) {
    ReponseServeur r;
    r.statutHttp = c.statut;
    r.echec = c.echec;
    r.corps = c.corps;
    try {
      const QJsonDocument doc = serveur::document(r);
      // Reaching this line means nothing was thrown, so a row that expects a failure fails here.
      // The catch below checks the reverse.
      EXPECT_FALSE(c.leve) << c.corps.toStdString();
      EXPECT_EQ(doc.toJson(QJsonDocument::Compact),
                QJsonDocument::fromJson(c.corps).toJson(QJsonDocument::Compact));
    } catch (const ErreurServeur& e) {
      // Has to be a fatal check, because the next line dereferences the optional.
      ASSERT_TRUE(c.leve) << c.corps.toStdString();
      EXPECT_EQ(e.echec(), *c.leve) << c.corps.toStdString();
      EXPECT_EQ(e.message(), c.message);
    }
  }
}

TEST_F(ServeurClientTest, EnvoiMultipart) {
  PieceJointe photo;
  photo.champ = QStringLiteral("photo");
  photo.nomFichier = QStringLiteral("reçu 1.png");
  // The explicit length keeps the zero byte: six bytes come before it, the zero is the seventh and
  // "binaire" makes 14. Without the length the array would stop at six and the binary case would
  // be lost.
  photo.contenu = QByteArray("\x89PNG\r\n\0binaire", 14);
  photo.typeMime = QStringLiteral("image/png");
  ReponseServeur r = attendre(ServeurClient::instance().envoyerFichiers(
      QStringLiteral("/essai/echo.php"), {{QStringLiteral("idm"), QStringLiteral("7+1")}}, {photo}, 5000));
  ASSERT_TRUE(r.lireJson()) << r.texteEchec().toStdString();
  const QList<RequeteHttp> recues = serveurEssai().requetesRecues(QStringLiteral("/essai/echo.php"));
  ASSERT_EQ(recues.size(), 1);
  // A multipart field is not percent-encoded, so the "+" has to come through as it is.
  EXPECT_EQ(recues[0].champs, (ChampsHttp{{QStringLiteral("idm"), QStringLiteral("7+1")}}));
  ASSERT_EQ(recues[0].fichiers.size(), 1);
  EXPECT_EQ(recues[0].fichiers[0].champ, QStringLiteral("photo"));
  EXPECT_EQ(recues[0].fichiers[0].nomFichier, QStringLiteral("reçu 1.png"));
  EXPECT_EQ(recues[0].fichiers[0].typeMime, QStringLiteral("image/png"));
  EXPECT_EQ(recues[0].fichiers[0].contenu, photo.contenu);
}

TEST_F(ServeurClientTest, TelechargementAvecProgression) {
  QByteArray contenu(3 * 1024 * 1024, '\0');
  // Multiplying by 7 goes through all 256 byte values before repeating, so the file holds zeros,
  // line ends and high bytes, which a text conversion would damage.
  for (int i = 0; i < contenu.size(); ++i) contenu[i] = char(i * 7);
  // The content is captured by value, as the handler stays registered with the server and should
  // not depend on a local variable. QByteArray shares its data, so the copy is cheap.
  serveurEssai().endpoint(QStringLiteral("/essai/fichier.bin"), [contenu](const RequeteHttp&) {
    ReponseHttp r;
    r.typeContenu = "application/octet-stream";
    r.corps = contenu;
    return r;
  });
  const QString cible = dossier() + QStringLiteral("/fichier.bin");
  qint64 dernier = -1;
  int appels = 0;
  ReponseServeur r = attendre(ServeurClient::instance().telecharger(QStringLiteral("/essai/fichier.bin"),
                                                                    cible, [&](qint64 recus, qint64) {
                                                                      // The first number is a running total, not the size
                                                                      // of a piece: it may not go down, and its last value
                                                                      // must be the whole 3,145,728 bytes.
                                                                      EXPECT_GE(recus, dernier);
                                                                      dernier = recus;
                                                                      ++appels;
                                                                    }));
  ASSERT_TRUE(r.ok()) << r.texteEchec().toStdString();
  EXPECT_GT(appels, 0);
  EXPECT_EQ(dernier, contenu.size());
  QFile f(cible);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  EXPECT_EQ(f.readAll(), contenu);
}

TEST_F(ServeurClientTest, TelechargementAnnuleNeLaissePasDeFichier) {
  ComportementEssai lent;
  lent.delaiMs = 120000;
  serveurEssai().setComportement(QStringLiteral("/meruva/mob/ping.php"), lent);
  const QString cible = dossier() + QStringLiteral("/annule.bin");
  // Shared by the timer and the download, so the object stays alive whichever of them finishes
  // last.
  auto annulation = std::make_shared<AnnulationServeur>();
  QTimer::singleShot(100, [annulation] { annulation->annuler(); });
  QElapsedTimer chrono;
  chrono.start();
  ReponseServeur r = attendre(
      ServeurClient::instance().telecharger(QStringLiteral("/meruva/mob/ping.php"), cible, {}, annulation));
  EXPECT_EQ(r.echec, EchecServeur::Annule);
  EXPECT_LT(chrono.elapsed(), 60000);
  EXPECT_FALSE(QFile::exists(cible));
}

TEST_F(ServeurClientTest, TelechargementEchecHttpNeLaissePasDeFichier) {
  ComportementEssai absent;
  absent.statut = 404;
  // The refusal carries a body on purpose: this text must not end up in the target file as if it
  // were the content.
  absent.corps = "introuvable";
  serveurEssai().setComportement(QStringLiteral("/meruva/mob/ping.php"), absent);
  const QString cible = dossier() + QStringLiteral("/absent.bin");
  ReponseServeur r =
      attendre(ServeurClient::instance().telecharger(QStringLiteral("/meruva/mob/ping.php"), cible));
  EXPECT_EQ(r.echec, EchecServeur::ErreurHttp);
  EXPECT_EQ(r.statutHttp, 404);
  EXPECT_FALSE(QFile::exists(cible));
}

TEST(ServeurClientBrut, ReponsesTropGrandesOuCoupees) {
  struct Cas {
    const char* nom;
    QByteArray reponse;
    EchecServeur attendu;
    qsizetype tailleCorps;
  };
  const QByteArray corps(5000, 'x');
  // An announced length can be refused from the headers alone, while an unannounced one has to be
  // counted as it arrives. Both must leave an empty body, not the first 1000 bytes.
  const QList<Cas> cas = {
      {"announced above the cap", "HTTP/1.1 200 OK\r\nContent-Length: 5000\r\n\r\n" + corps,
       EchecServeur::ReponseIllisible, 0},
      {"unannounced, above the cap", "HTTP/1.1 200 OK\r\nConnection: close\r\n\r\n" + corps,
       EchecServeur::ReponseIllisible, 0},
      {"under the cap", "HTTP/1.1 200 OK\r\nContent-Length: 900\r\n\r\n" + corps.left(900),
       EchecServeur::Aucun, 900},
      // The status line came, the connection died: the network failed, not the server.
      {"cut in the middle", "HTTP/1.1 200 OK\r\nContent-Length: 800\r\n\r\n" + corps.left(100),
       EchecServeur::PasDeConnexion, 0},
  };
  auto& client = ServeurClient::instance();
  EXPECT_EQ(client.tailleMaxReponse(), 64LL * 1024 * 1024);
  // Lowered so that bodies of 5000 bytes exceed it and one of 900 fits. The client is shared by
  // the whole program, so the default is put back further down.
  client.setTailleMaxReponse(1000);
  for (const Cas& c : cas) {
    SCOPED_TRACE(c.nom);
    ServeurBrutClient serveur(c.reponse);
    for (bool formulaire : {true, false}) {
      ReponseServeur r =
          formulaire ? attendre(client.postFormulaire(serveur.adresse(QStringLiteral("/a.php")),
                                                      {{QStringLiteral("k"), QStringLiteral("v")}}, 5000))
                     : attendre(client.get(serveur.adresse(QStringLiteral("/a.php")), {}, 5000));
      EXPECT_EQ(r.echec, c.attendu) << r.detail.toStdString();
      // For the cut answer, how much of the body is kept is left open; only the failure class is
      // fixed.
      if (c.attendu != EchecServeur::PasDeConnexion) {
        EXPECT_EQ(r.corps.size(), c.tailleCorps);
      }
    }
  }
  // A download has its own cap, not the answers'.
  ServeurBrutClient serveur(cas.first().reponse);
  QTemporaryDir dossier;
  const QString cible = dossier.filePath(QStringLiteral("f.bin"));
  ReponseServeur r = attendre(client.telecharger(serveur.adresse(QStringLiteral("/f.bin")), cible));
  // Put back only after the download, which had to take its 5000 bytes while the answers' cap was
  // still 1000.
  client.setTailleMaxReponse(ServeurClient::kTailleMaxReponseDefaut);
  EXPECT_TRUE(r.ok()) << r.detail.toStdString();
  EXPECT_EQ(QFileInfo(cible).size(), 5000);
  // The last argument, 1000, is now the download's own cap, tried with and without an announced
  // length. The folder is listed with its hidden files, so a partial file under a temporary name
  // would be found too.
  for (const Cas& c : {cas[0], cas[1]}) {
    SCOPED_TRACE(c.nom);
    ServeurBrutClient trop(c.reponse);
    QTemporaryDir d;
    r = attendre(client.telecharger(trop.adresse(QStringLiteral("/f.bin")),
                                    d.filePath(QStringLiteral("f.bin")), {}, {}, 5000, 1000));
    EXPECT_EQ(r.echec, EchecServeur::ReponseIllisible) << r.detail.toStdString();
    EXPECT_TRUE(QDir(d.path()).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot));
  }
}

// A logo that never ends: stopped at its 10 MB, or at its deadline when it drips a byte at a time
// (each byte restarts the silence limit), with a French text and nothing left on disk.
TEST(ServeurClientBrut, TelechargementSansFinArreteAuPlafondOuAuDelaiTotal) {
  auto& client = ServeurClient::instance();
  {
    ServeurSansFin serveur(false);
    QTemporaryDir d;
    auto annulation = std::make_shared<AnnulationServeur>();
    // Without a cap the stream would run for ever: the test stops it well past the cap.
    const ReponseServeur r =
        attendre(client.telecharger(serveur.adresse(), d.filePath(QStringLiteral("logo")), {}, annulation,
                                    30000, ServeurClient::kTailleMaxImage, 0),
                 [&] {
                   // Runs while the download is awaited. If the cap did not work, this stop at
                   // eight times its size would end the test with Annule instead of
                   // ReponseIllisible. The final 0 in the call leaves the total time unlimited, so
                   // only the cap can end the stream normally.
                   if (serveur.envoyes() > 8 * ServeurClient::kTailleMaxImage) annulation->annuler();
                 });
    EXPECT_EQ(r.echec, EchecServeur::ReponseIllisible) << r.detail.toStdString();
    EXPECT_EQ(
        r.texteEchec(),
        QStringLiteral("Réponse du serveur invalide. Réessayez dans un instant ou contactez le support."));
    // The margin over the cap allows for bytes sent but still lying in the socket buffers on both
    // sides.
    EXPECT_LT(serveur.envoyes(), 4 * ServeurClient::kTailleMaxImage);
    EXPECT_TRUE(QDir(d.path()).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot));
  }
  // From here only horloge::avancer moves the time limits, so 60 s can pass without a real wait.
  horloge::simulerDelais(true);
  {
    ServeurSansFin serveur(true);
    QTemporaryDir d;
    auto annulation = std::make_shared<AnnulationServeur>();
    qint64 recus = 0, vus = 0;
    int pas = 0;
    // A byte at each look; each time the client reports bytes come (which restarts its silence
    // limit), 5 s pass: the 30 s of silence never run out, the 60 s in all do.
    const ReponseServeur r = attendre(
        client.telecharger(
            serveur.adresse(), d.filePath(QStringLiteral("logo")), [&](qint64 n, qint64) { recus = n; },
            annulation, 30000, ServeurClient::kTailleMaxImage, 60000),
        [&] {
          // Time moves only after the client has reported a new byte. Otherwise the clock could
          // outrun the bytes and the silence limit would end the download with the same class,
          // proving nothing about the total.
          if (!serveur.goutter() || recus <= vus) return;
          vus = recus;
          // Ends the test after 40 steps, 200 simulated seconds, if the total limit does not work.
          if (++pas > 40) annulation->annuler();
          horloge::avancer(5000);
        });
    EXPECT_EQ(r.echec, EchecServeur::DelaiDepasse);
    EXPECT_TRUE(r.texteEchec().startsWith(QStringLiteral("Délai")));
    // 60 s in steps of 5 s make 12; one more is allowed because a step may be taken before the
    // client reacts to the limit.
    EXPECT_LE(pas, 13);
    EXPECT_TRUE(QDir(d.path()).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot));
  }
  // Both calls are needed: one brings real delays back, the other clears the time that the test
  // added to the clock.
  horloge::simulerDelais(false);
  horloge::reinitialiser();
}

// A file streamed to disk is bounded by its announced length and the disk, not by the cap on the
// answers held in memory: a length that cannot fit is refused before a byte is written, an endless
// answer stopped where the disk would fill, both in French and with nothing left on disk.
TEST(ServeurClientBrut, TelechargementBorneParSonAnnonceEtLeDisque) {
  auto& client = ServeurClient::instance();
  // Only 4000 bytes are usable beyond the reserve, so the announced 5000 do not fit. The hook
  // reads this variable by reference, which lets each block below change the free space.
  qint64 libre = ServeurClient::kReserveDisque + 4000;
  QStringList dossiersVus;
  client.setEspaceLibre([&](const QString& dossier) {
    dossiersVus << dossier;
    return libre;
  });
  const QByteArray corps(5000, 'x');
  ServeurBrutClient annonce("HTTP/1.1 200 OK\r\nContent-Length: 5000\r\n\r\n" + corps);
  {
    QTemporaryDir d;
    qint64 recus = 0;
    // A lack of disk space is thrown as ErreurMeruva and not returned in the ReponseServeur, so
    // reaching the line after the call is itself a failure.
    try {
      attendre(client.telecharger(annonce.adresse(QStringLiteral("/f.bin")),
                                  d.filePath(QStringLiteral("f.bin")),
                                  [&](qint64 n, qint64) { recus = std::max(recus, n); }));
      ADD_FAILURE() << "a file larger than the free disk was taken";
    } catch (const ErreurMeruva& e) {
      EXPECT_TRUE(e.message().startsWith(QStringLiteral("Espace disque insuffisant : ce fichier demande")))
          << e.what();
    }
    EXPECT_TRUE(QDir(d.path()).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot));
    // The space is asked for the target's own folder, as an absolute path, since free space
    // depends on the volume it lies on.
    EXPECT_EQ(dossiersVus.value(0), QDir(d.path()).absolutePath());
  }
  {
    // With room, the whole file comes, the answers' cap far below it.
    libre = ServeurClient::kReserveDisque + 6000;
    client.setTailleMaxReponse(1000);
    QTemporaryDir d;
    const ReponseServeur r = attendre(
        client.telecharger(annonce.adresse(QStringLiteral("/f.bin")), d.filePath(QStringLiteral("f.bin"))));
    client.setTailleMaxReponse(ServeurClient::kTailleMaxReponseDefaut);
    EXPECT_TRUE(r.ok()) << r.detail.toStdString();
    EXPECT_EQ(QFileInfo(d.filePath(QStringLiteral("f.bin"))).size(), 5000);
  }
  {
    ServeurSansFin sansFin(false);
    // Leaves 3 MB beyond the reserve. The size cap and total time are both 0 in the call, meaning
    // no limit, and no length is announced, so only a check made while the data comes in can end
    // it.
    libre = ServeurClient::kReserveDisque + 3 * 1024 * 1024;
    QTemporaryDir d;
    auto annulation = std::make_shared<AnnulationServeur>();
    try {
      attendre(client.telecharger(sansFin.adresse(), d.filePath(QStringLiteral("f.bin")), {}, annulation,
                                  30000, 0, 0),
               [&] {
                 if (sansFin.envoyes() > 200 * 1024 * 1024) annulation->annuler();
               });
      ADD_FAILURE() << "an endless answer was not stopped";
    } catch (const ErreurMeruva& e) {
      EXPECT_TRUE(e.message().startsWith(
          QStringLiteral("Espace disque insuffisant : le téléchargement a été arrêté")))
          << e.what();
    }
    // Well above the 3 MB allowed, for bytes buffered on the way, and far below the 200 MB at
    // which the test itself would cancel.
    EXPECT_LT(sansFin.envoyes(), 32 * 1024 * 1024);
    EXPECT_TRUE(QDir(d.path()).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot));
  }
  // Takes the hook away before the test returns: it refers to local variables, and the shared
  // client would still call it on a later download.
  client.setEspaceLibre({});
}

TEST(ServeurClientBrut, CorpsCompresseDemesureEstIllisible) {
  // 16 MB of zeros in 16 KB: past the network layer's decompression limits, under the size cap.
  const QByteArray bombe = qCompress(QByteArray(16 * 1024 * 1024, '\0'), 9).mid(4);
  // The announced length is the compressed size, so the headers alone give no reason to refuse;
  // the trouble appears only while the body is expanded.
  ServeurBrutClient serveur(
      "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Encoding: deflate\r\n"
      "Content-Length: " +
      QByteArray::number(bombe.size()) + "\r\n\r\n" + bombe);
  const ReponseServeur r = attendre(ServeurClient::instance().postFormulaire(
      serveur.adresse(QStringLiteral("/a.php")), {{QStringLiteral("k"), QStringLiteral("v")}}, 20000));
  EXPECT_EQ(r.echec, EchecServeur::ReponseIllisible) << r.detail.toStdString();
  EXPECT_EQ(
      r.texteEchec(),
      QStringLiteral("Réponse du serveur invalide. Réessayez dans un instant ou contactez le support."));
  // Whatever part of the body is kept, it must not be the whole expanded one.
  EXPECT_LT(r.corps.size(), 16 * 1024 * 1024);
}

TEST_F(ServeurClientTest, AdresseDeBase) {
  const QByteArray avant = qgetenv("MERUVA_SERVEUR");
  // The base ends with a slash on purpose: joined to "/meruva/..." it must give one slash, not
  // two, and the path "meruva/a.php" without a slash must give one as well.
  qputenv("MERUVA_SERVEUR", "http://exemple.invalid:81/");
  EXPECT_EQ(ServeurClient::url(QStringLiteral("/meruva/mob/ping.php")).toString(),
            QStringLiteral("http://exemple.invalid:81/meruva/mob/ping.php"));
  EXPECT_EQ(ServeurClient::url(QStringLiteral("meruva/a.php"), {{QStringLiteral("q"), QStringLiteral("a+b")}})
                .toEncoded(),
            QByteArray("http://exemple.invalid:81/meruva/a.php?q=a%2Bb"));
  // A full address is taken as it is, without the base.
  EXPECT_EQ(ServeurClient::url(QStringLiteral("https://ailleurs.invalid/x")).toString(),
            QStringLiteral("https://ailleurs.invalid/x"));
  qunsetenv("MERUVA_SERVEUR");
  EXPECT_EQ(ServeurClient::adresseBase(), QStringLiteral("https://serveur.meruva.invalid"));
  // Puts the fixture's own address back, so that its teardown finds the variable as it was.
  qputenv("MERUVA_SERVEUR", avant);
}

TEST(ServeurClientJson, TexteDesValeurs) {
  struct Cas {
    QJsonValue valeur;
    QString attendu;
  };
  // JSON has one number type, so a whole value is written without ".0". The number 1234567890123
  // does not fit in 32 bits and would show an int conversion or an exponent form.
  const QList<Cas> cas = {
      {QJsonValue(1.0), QStringLiteral("1")},
      {QJsonValue(2.5), QStringLiteral("2.5")},
      {QJsonValue(-3.0), QStringLiteral("-3")},
      {QJsonValue(0.1), QStringLiteral("0.1")},
      {QJsonValue(1234567890123.0), QStringLiteral("1234567890123")},
      {QJsonValue(true), QStringLiteral("true")},
      {QJsonValue(false), QStringLiteral("false")},
      {QJsonValue(QJsonValue::Null), QString()},
      {QJsonValue(QJsonValue::Undefined), QString()},
      {QJsonValue(QStringLiteral("texte")), QStringLiteral("texte")},
      {QJsonValue(QJsonArray{1, QStringLiteral("a")}), QStringLiteral(R"([1,"a"])")},
  };
  for (const Cas& c : cas) EXPECT_EQ(serveur::texte(c.valeur), c.attendu) << c.attendu.toStdString();
  // Numbers as they come in a server answer.
  const QJsonObject o = QJsonDocument::fromJson(R"({"a": 1.0, "b": 2.50, "c": 10})").object();
  EXPECT_EQ(serveur::texte(o[QStringLiteral("a")]), QStringLiteral("1"));
  // The parser keeps the number and not its spelling, so 2.50 comes out as "2.5".
  EXPECT_EQ(serveur::texte(o[QStringLiteral("b")]), QStringLiteral("2.5"));
  EXPECT_EQ(serveur::texte(o[QStringLiteral("c")]), QStringLiteral("10"));

  // The default stands for null and absent only: a text sent empty stays empty.
  const QJsonObject r = QJsonDocument::fromJson(R"({"nul": null, "vide": "", "n": 0})").object();
  EXPECT_EQ(serveur::texteOu(r.value(QStringLiteral("nul")), QStringLiteral("0")), QStringLiteral("0"));
  EXPECT_EQ(serveur::texteOu(r.value(QStringLiteral("absent")), QStringLiteral("0")), QStringLiteral("0"));
  EXPECT_EQ(serveur::texteOu(r.value(QStringLiteral("vide")), QStringLiteral("0")), QString());
  // Zero is a value and not an absence, so the default is not used.
  EXPECT_EQ(serveur::texteOu(r.value(QStringLiteral("n")), QStringLiteral("x")), QStringLiteral("0"));
}

TEST(ServeurClientJson, StatusDataMessage) {
  const QJsonObject ok = QJsonDocument::fromJson(R"({"status":"success","data":[1],"message":5})").object();
  EXPECT_TRUE(serveur::status(ok));
  EXPECT_EQ(serveur::data(ok), QJsonValue(QJsonArray{1}));
  // A message sent as a number is still given as text.
  EXPECT_EQ(serveur::message(ok), QStringLiteral("5"));
  const QJsonObject non = QJsonDocument::fromJson(R"({"status":"Success"})").object();
  // The comparison is case-sensitive: "Success" does not count as a success, and neither does an
  // object without a status.
  EXPECT_FALSE(serveur::status(non));
  // Absent data stays undefined instead of becoming an empty list, so a caller can tell the two
  // apart.
  EXPECT_TRUE(serveur::data(non).isUndefined());
  EXPECT_EQ(serveur::message(non), QString());
  EXPECT_FALSE(serveur::status(QJsonObject{}));
}

TEST_F(ServeurClientTest, IntercepteurEtComportementLimite) {
  ComportementEssai refus;
  refus.statut = 403;
  refus.corps = "refusé";
  refus.fois = 2;
  serveurEssai().setComportement(QStringLiteral("/meruva/mob/ping.php"), refus);
  auto ping = [] {
    return attendre(ServeurClient::instance().get(QStringLiteral("/meruva/mob/ping.php"), {}, 5000));
  };
  EXPECT_EQ(ping().statutHttp, 403);
  EXPECT_EQ(ping().texte(), QStringLiteral("refusé"));
  EXPECT_EQ(ping().texte(), QStringLiteral("ok"));  // used up after two requests

  serveurEssai().setIntercepteur([](const RequeteHttp& r) -> std::optional<ReponseHttp> {
    // Returning nullopt lets the request go on to its normal endpoint; only mode=panne is answered
    // here.
    if (r.parametre(QStringLiteral("mode")) == QLatin1String("panne"))
      return ReponseHttp::texte(QStringLiteral("panne"), 500);
    return std::nullopt;
  });
  EXPECT_EQ(attendre(ServeurClient::instance().get(QStringLiteral("/meruva/mob/ping.php"),
                                                   {{QStringLiteral("mode"), QStringLiteral("panne")}}, 5000))
                .statutHttp,
            500);
  EXPECT_EQ(ping().texte(), QStringLiteral("ok"));
  serveurEssai().effacerComportements();
  // Three pings, the intercepted request and the last ping make five: refused and intercepted
  // requests are recorded too. Clearing the behaviours keeps the record, which only
  // oublierRequetes() empties.
  EXPECT_EQ(serveurEssai().requetesRecues(QStringLiteral("/meruva/mob/ping.php")).size(), 5);
  serveurEssai().oublierRequetes();
  EXPECT_TRUE(serveurEssai().requetesRecues().isEmpty());
}

TEST_F(ServeurClientTest, EndpointAvecSaBase) {
  // The table is made before the endpoint exists, so the handler can rely on it from its first
  // request.
  serveurEssai().avecBase([](ConnexionSqlite& base) {
    semis(base).execute(QStringLiteral("CREATE TABLE IF NOT EXISTS essai_notes (texte TEXT)"));
  });
  serveurEssai().endpoint(QStringLiteral("/essai/noter.php"), [this](const RequeteHttp& r) {
    // The handler asks for the base at each request instead of keeping the connection, because it
    // may run on another thread than the test.
    serveurEssai().avecBase([&](ConnexionSqlite& base) {
      base.execute(QStringLiteral("INSERT INTO essai_notes (texte) VALUES (?)"),
                   {r.champ(QStringLiteral("t"))});
    });
    return ReponseHttp::json(QJsonObject{{QStringLiteral("status"), QStringLiteral("success")}});
  });
  ReponseServeur r = attendre(ServeurClient::instance().postFormulaire(
      QStringLiteral("/essai/noter.php"), {{QStringLiteral("t"), QStringLiteral("été+1")}}, 5000));
  ASSERT_TRUE(r.lireJson());
  EXPECT_TRUE(serveur::status(r.json));
  const Rows lignes = serveurEssai().avecBase(
      [](ConnexionSqlite& base) { return base.rawQuery(QStringLiteral("SELECT texte FROM essai_notes")); });
  ASSERT_EQ(lignes.size(), 1);
  EXPECT_EQ(lignes[0].value(QStringLiteral("texte")).toString(), QStringLiteral("été+1"));
}

TEST(ServeurEssaiLocalTest, RendLAdresseDAvant) {
  const QByteArray avant = qgetenv("MERUVA_SERVEUR");
  // A recognisable value, so that putting the old address back can be told from merely removing
  // the variable.
  qputenv("MERUVA_SERVEUR", "http://avant.invalid");
  {
    ServeurEssaiLocal local;
    EXPECT_EQ(qgetenv("MERUVA_SERVEUR"), local.adresse().toUtf8());
    EXPECT_TRUE(local.adresse().startsWith(QLatin1String("http://127.0.0.1:")));
  }
  EXPECT_EQ(qgetenv("MERUVA_SERVEUR"), QByteArray("http://avant.invalid"));
  // The second case: a variable that was not set must be unset again afterwards. An empty value
  // would not do, as qEnvironmentVariableIsSet counts it as set.
  qunsetenv("MERUVA_SERVEUR");
  { ServeurEssaiLocal local; }
  EXPECT_FALSE(qEnvironmentVariableIsSet("MERUVA_SERVEUR"));
  qputenv("MERUVA_SERVEUR", avant);
}

// A task of another thread (a device of a benchmark, a worker) sends through a manager of its own
// thread: a manager of the UI thread touched from several threads at once corrupted the heap of a
// benchmark's process.
TEST_F(ServeurClientTest, DesTachesDAutresFilsEnvoientParUnGestionnaireDeLeurFil) {
  // Collects the log from the start, because Qt reports an object used from the wrong thread with
  // a warning rather than an error the test could catch.
  CaptureJournal journal;
  constexpr int kFils = 4, kRequetes = 5;
  std::atomic<int> recues{0};
  std::vector<std::thread> fils;
  for (int f = 0; f < kFils; ++f)
    fils.emplace_back([&] {
      for (int i = 0; i < kRequetes; ++i) {
        // Network signals reach a thread through its own event loop; without this one, nothing
        // would resume the coroutine.
        QEventLoop boucle;
        // The counter and the loop are passed as arguments, not captured: the temporary lambda is
        // destroyed at the end of this statement while its coroutine is still waiting.
        auto tache = [](std::atomic<int>* n, QEventLoop* b) -> QCoro::Task<> {
          const ReponseServeur r =
              co_await ServeurClient::instance().get(QStringLiteral("/essai/echo.php"), {}, 5000);
          if (r.ok()) ++*n;
          b->quit();
        }(&recues, &boucle);
        boucle.exec();
      }
    });
  // This thread sends its requests before joining, so that its manager is in use while the others
  // are at work.
  for (int i = 0; i < kRequetes; ++i)
    EXPECT_TRUE(attendre(ServeurClient::instance().get(QStringLiteral("/essai/echo.php"), {}, 5000)).ok());
  // join() blocks this thread's event loop, so the workers' requests must be able to finish
  // without it. After it the 4 × 5 = 20 answers have been counted.
  for (std::thread& f : fils) f.join();
  EXPECT_EQ(recues.load(), kFils * kRequetes);
  EXPECT_EQ(serveurClientSuivi::requetesEnCours(), 0);
  EXPECT_FALSE(journal.contient(QStringLiteral("different thread")));
}
