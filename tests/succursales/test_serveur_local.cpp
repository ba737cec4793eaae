/*
 * Starts the post's local HTTP server on a port picked by the system and checks it from outside
 * over real sockets, then from inside by calling its stock recalculation directly. A shared
 * fixture seeds products, journal movements and open basket lines, starts the service and pairs
 * one device, whose token goes with the ordinary calls. Because the port is picked at start, a
 * test that restarts the service must rebuild the base URL before its next request. Stock checks
 * compare the product row with the journal total of 12, less the lines that terminals hold. Tests
 * of concurrent writes plug a hook between the server's read and its write, and must unplug it
 * before their local variables go away.
 */
#include <qcoro/qcoronetworkreply.h>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPushButton>
#include <QTcpSocket>
#include <thread>

#include "accueil/dashboard_stats_service.h"
#include "captures_succursales.h"
#include "core/database_service.h"
#include "core/erreur.h"
#include "core/executor.h"
#include "core/horloge.h"
#include "core/preferences_store.h"
#include "core/proprietaires.h"
#include "core/serveur_http.h"
#include "serveur_essai/endpoint_pulls.h"
#include "stock/ecriture_stock.h"
#include "succursales/appairage_reseau_local.h"
#include "succursales/plateforme_poste.h"
#include "succursales/requete_reseau_local.h"
#include "succursales/server_api.h"
#include "succursales/server_manager.h"
#include "support/semis_essai.h"
#include "support/serveur_essai_fixture.h"
#include "sync/journal_pull_service.h"

namespace {

// What a test keeps of a reply once the network object is gone. A request that got no HTTP answer
// leaves statut at 0, because the missing attribute converts to 0, so it cannot pass for a real
// status.
struct ReponseLocale {
  int statut = 0;
  QByteArray corps;
  QByteArray type;
};

// Sends one request and resumes when the reply is finished. The parameters are taken by value
// because the coroutine's frame must own them while it is suspended; the network manager is a bare
// pointer and has to outlive the call. The default body goes out with GET and DELETE too, and the
// form content type is sent even when the body is JSON.
QCoro::Task<ReponseLocale> appelLocal(QNetworkAccessManager* nam, QString methode, QUrl url,
                                      QByteArray jeton = {}, QByteArray corps = QByteArrayLiteral("a=1")) {
  QNetworkRequest req(url);
  req.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/x-www-form-urlencoded"));
  // An empty token means no Authorization header at all, which is how the tests play a device that
  // was not paired.
  if (!jeton.isEmpty()) req.setRawHeader("Authorization", "Bearer " + jeton);
  QNetworkReply* r = nam->sendCustomRequest(req, methode.toLatin1(), corps);
  co_await r;
  // Status, body and type are copied out here, before the reply is handed to deleteLater.
  ReponseLocale rep{r->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), r->readAll(),
                    r->header(QNetworkRequest::ContentTypeHeader).toByteArray()};
  r->deleteLater();
  co_return rep;
}

// Fixture with a running service and one paired device. The seven products differ in one respect
// each (nature, status, branch, barcode), so that a test can tell which condition kept a product
// in or left it out.
class ServeurLocal : public TestServeurEssai {
 protected:
  // The order matters: the base must be open before the inserts, the service must run before its
  // port can be read, and the pairing posts to _base. Pairing comes last because it is already a
  // request to the running service.
  void SetUp() override {
    TestServeurEssai::SetUp();
    ouvrirBasePrete();
    auto& db = DatabaseService::instance();
    // The stored 99 disagrees on purpose with the journal written below, which gives 12. A test
    // can thus see whether a recalculation took place: 99 means the row was left alone, 12 means
    // it was rebuilt.
    _stocke = produit("F1", "S1", "111", "Produit", "0", 99);
    produit("F1", "S1", "222", "Consommable", "0", 1);
    produit("F1", "S1", "333", "Produit", "1", 1);  // deleted
    produit("F1", "S1", "444", QVariant(), "0", 1);
    produit("F1", "S2", "555", "Produit", "0", 1);
    // This service and the product without barcode below are the two kinds a recalculation must
    // skip; both start at 4 and are expected to stay there.
    _service = produit("F1", "S1", "666", "Service", "0", 4);
    _sansCode = produit("F1", "S1", "", "Produit", "0", 4);
    {
      const proprietaires::PorteeEssai essai;
      // These movements make the journal stock of product 111: 10 + 5 - 3 = 12. Most expected
      // quantities in the tests start from that 12.
      for (const auto& [op, q] : {std::pair{"Report initial", 10}, {"Entree", 5}, {"Sortie", 3}})
        db.insert(QStringLiteral("entre_sorties"), {{"barcode", "111"},
                                                    {"idm", "F1"},
                                                    {"id_suc", "S1"},
                                                    {"operation", QString::fromUtf8(op)},
                                                    {"qte", q},
                                                    {"status", "0"}});
    }
    // Two open basket lines of the stocked product.
    {
      const proprietaires::PorteeEssai essai;
      // Two identical lines give the sales totals expected from the nombreVente route: amount 2 x
      // (10.5 + 1) = 23, count 2 x 2 = 4, discount 2 x 2 = 4. The discount is reported beside the
      // amount and not taken off it.
      for (int i = 0; i < 2; ++i)
        semis(db).insert(QStringLiteral("ventes"), {{"id_produit", QString::number(_stocke)},
                                                    {"barcode", "111"},
                                                    {"status", 3},
                                                    {"qte", 2},
                                                    {"tot_pv", 10.5},
                                                    {"tva", 1},
                                                    {"remise", 2},
                                                    {"idm", "F1"},
                                                    {"id_suc", "S1"}});
    }
    // Port 0 lets the system choose a free port, so the real one is known only after the start and
    // is read back for the URL.
    serverApi::startServer(QStringLiteral("127.0.0.1"), 0);
    _base = QStringLiteral("http://127.0.0.1:%1").arg(serverApi::port());
    _jeton = appairer();
  }
  // Pairs one more device through the route, with the code the post shows.
  QByteArray appairer(const QString& nom = QStringLiteral("Caisse 2")) {
    // Sent without a token, since the device has none yet. The code is read straight from the
    // service's own state, in place of a person reading it on the screen.
    const ReponseLocale r = attendre(appelLocal(
        _nam, "POST", QUrl(_base + "/appairer"), {},
        QJsonDocument(QJsonObject{{"code", appairageReseauLocal::code()}, {"nom", nom}}).toJson()));
    // A reply without a "jeton" field gives an empty token, which appelLocal turns into a request
    // without authorization; a pairing that failed therefore shows up later as 401 answers.
    return QJsonDocument::fromJson(r.corps).object().value("jeton").toString().toLatin1();
  }
  // The service stops before the client and the base go away, so no request is still being served
  // while the parent fixture tears down what it opened.
  void TearDown() override {
    serverApi::stopServer();
    delete _nam;
    TestServeurEssai::TearDown();
  }
  // Inserts a product row and returns its id, without any journal movement: the given qte is only
  // the stored figure. Cost 2 and price 3 are the same for every product made here, which is what
  // the totals are checked against (12 in stock gives tot_pa 24 and tot_pv 36).
  qint64 produit(const char* idm, const char* suc, const char* barcode, const QVariant& nature,
                 const char* status, double qte) {
    return DatabaseService::instance().insert(QStringLiteral("produits"),
                                              {{"idm", idm},
                                               {"id_suc", suc},
                                               {"barcode", barcode},
                                               {"produit", QStringLiteral("P") + barcode},
                                               {"nature", nature},
                                               {"status", status},
                                               {"qte", qte},
                                               {"pa", 2},
                                               {"pv", 3}});
  }
  // The ordinary call of a paired device: it carries the token obtained in SetUp and waits for the
  // reply through attendre, unlike brut, which blocks the calling thread.
  ReponseLocale appel(const QString& methode, const QString& chemin) {
    return attendre(appelLocal(_nam, methode, QUrl(_base + chemin), _jeton));
  }
  // The request as raw bytes from a thread of its own, the UI thread blocked meanwhile.
  QByteArray brut(const QByteArray& methode, const QString& chemin) {
    QByteArray reponse;
    // The port is copied on the calling thread before the client starts. The other captures are
    // references to locals, which is sound only because join() comes before the return.
    std::thread client([&, port = serverApi::port()] {
      QTcpSocket s;
      s.connectToHost(QStringLiteral("127.0.0.1"), quint16(port));
      if (!s.waitForConnected(2000)) return;
      // "Connection: close" makes the server end the connection after its reply, which ends the
      // read loop below at once; otherwise the last wait would run its full 5 seconds. If the
      // connection or the reply fails, the result is empty and the caller's check on the status
      // line fails.
      s.write(methode + ' ' + chemin.toUtf8() +
              " HTTP/1.1\r\nHost: a\r\nConnection: close\r\nAuthorization: Bearer " + _jeton +
              "\r\nContent-Length: 0\r\n\r\n");
      s.waitForBytesWritten(2000);
      while (s.waitForReadyRead(5000)) reponse += s.readAll();
    });
    client.join();
    return reponse;
  }
  Row ligneProduit(qint64 id) {
    return DatabaseService::instance()
        .rawQuery(QStringLiteral("SELECT qte, tot_pa, tot_pv FROM produits WHERE id = ?"), {id})
        .value(0);
  }

 public:
  // These three are public because the coroutine in the twenty-request test reaches them through a
  // ServeurLocal pointer, and a derived test class may not read protected members through a
  // pointer to its base.
  QNetworkAccessManager* _nam = new QNetworkAccessManager;
  QString _base;
  QByteArray _jeton;

 protected:
  qint64 _stocke = 0, _service = 0, _sansCode = 0;
};

TEST_F(ServeurLocal, UnSecteurAjouteSesRoutesAuDemarrage) {
  serverApi::enregistrerRoutes(QStringLiteral("essai"), [](ServeurHttp& s) {
    s.route(QStringLiteral("GET"), QStringLiteral("/essai/:id"), [](const RequeteHttp& r) {
      return ReponseHttp::texte(QStringLiteral("essai ") + r.captures.value(QStringLiteral("id")));
    });
  });
  // Stops and starts the service, then rebuilds the URL because the new port may differ. The token
  // is kept: the pairing made in SetUp still holds after the restart, or the calls below would
  // answer 401 instead of 200 or 404.
  const auto redemarrer = [this] {
    serverApi::stopServer();
    serverApi::startServer(QStringLiteral("127.0.0.1"), 0);
    _base = QStringLiteral("http://127.0.0.1:%1").arg(serverApi::port());
  };
  // Routes are laid when the service starts.
  EXPECT_EQ(appel("GET", "/essai/7").statut, 404);
  redemarrer();
  EXPECT_EQ(appel("GET", "/essai/7").corps, "essai 7");
  EXPECT_EQ(appel("GET", "/utilisateurs").corps, "ok");
  EXPECT_EQ(appel("GET", "/autre/7").statut, 404);
  // The registration belongs to serverApi and not to one run of the service, so it is taken back
  // here; like the addition, the removal shows only after the next start.
  serverApi::retirerRoutes(QStringLiteral("essai"));
  redemarrer();
  EXPECT_EQ(appel("GET", "/essai/7").statut, 404);
}

// Walks a table of requests in order against one base. Bodies are compared as exact text, down to
// "0.0" for an empty amount beside "0" for an empty count, so a change in number formatting fails
// here as well.
TEST_F(ServeurLocal, ChaqueRouteRepondCommeSesClientsLAttendent) {
  const QString s = QString::number(_stocke);
  struct Cas {
    QString methode;
    QString chemin;
    int statut;
    QString corps;  // exact text, or empty to skip
  };
  // The line parameters go in pairs: "iu" without "ligne" is refused for its quantity, "ligne"
  // without "iu" for its identifier. The path numbers are checked too, although the stock is not
  // taken from them: "inf" on the service product answers 400 where 1.0 answers 200 with no row
  // updated. A wrong method gives 405 on the two stock routes but 404 on "/utilisateurs" or
  // "/totalPaye".
  const QList<Cas> cas = {
      {"POST", "/utilisateur", 200, "Ajouté"},
      {"GET", "/utilisateurs", 200, "ok"},
      {"PUT", "/utilisateur/4", 200, "Modifié"},
      {"DELETE", "/utilisateur/4", 200, "Supprimé"},
      {"GET", "/produits/nombreVente/" + s, 200, R"({"totalMontant":23.0,"totalCount":4.0,"Remise":4.0})"},
      {"GET", "/produits/nombreVente/424242", 200, R"({"totalMontant":0.0,"totalCount":0,"Remise":0})"},
      {"POST", "/produits/updateStock/" + s + "/3.0/6.0/9.0", 200, "Fait"},
      {"POST", "/produits/updateStock/424242/3.0/6.0/9.0", 200, "Fait"},
      {"POST", "/actualiserStock/" + QString::number(_service) + "/1.0/1.0/1.0", 200,
       "Mise à jour : 0 ligne(s)"},
      {"POST", "/actualiserStock/" + QString::number(_sansCode) + "/1.0/1.0/1.0", 200,
       "Mise à jour : 0 ligne(s)"},
      {"POST", "/actualiserStock/424242/1.0/1.0/1.0", 200, "Mise à jour : 0 ligne(s)"},
      {"GET", "/searchProduits/424242", 200, "[]"},
      // A request refused for what it says answers 4xx with its reason, before any database work.
      {"GET", "/searchProduits/abc", 400, "Nombre entier invalide : abc"},
      {"POST", "/actualiserStock/abc/1.0/1.0/1.0", 400, "Nombre entier invalide : abc"},
      {"POST", "/produits/updateStock/1/x/1.0/1.0", 400, "Nombre invalide : x"},
      {"POST", "/actualiserStock/" + QString::number(_service) + "/inf/1.0/1.0", 400,
       "Nombre invalide : inf"},
      {"POST", "/actualiserStock/" + s + "/1.0/1.0/1.0?iu=T1&ligne=-1", 400,
       "Quantité de ligne invalide : -1"},
      {"POST", "/produits/updateStock/" + s + "/1.0/1.0/1.0?iu=T1&ligne=nan", 400,
       "Quantité de ligne invalide : nan"},
      {"POST", "/actualiserStock/" + s + "/1.0/1.0/1.0?iu=T1&ligne=abc", 400,
       "Quantité de ligne invalide : abc"},
      {"POST", "/actualiserStock/" + s + "/1.0/1.0/1.0?iu=T1", 400, "Quantité de ligne invalide : "},
      {"POST", "/actualiserStock/" + s + "/1.0/1.0/1.0?iu=T%201&ligne=1", 400,
       "Identifiant de ligne invalide : T 1"},
      {"POST", "/actualiserStock/" + s + "/1.0/1.0/1.0?ligne=1", 400, "Identifiant de ligne invalide : "},
      // Routes that write answer only a POST: a web page's image address cannot move the stock.
      {"GET", "/actualiserStock/" + s + "/1.0/1.0/1.0?iu=T1&ligne=1", 405,
       "Méthode non permise : cette route modifie le stock et ne s'appelle qu'en POST."},
      {"GET", "/produits/updateStock/" + s + "/3.0/6.0/9.0?iu=T1&ligne=1", 405, ""},
      {"PUT", "/actualiserStock/" + s + "/1.0/1.0/1.0", 405, ""},
      {"GET", "/searchProduits/3/", 404, "Route not found"},
      {"GET", "/apprenants/F1/S1/x", 404, "Route not found"},
      {"POST", "/totalPaye", 404, "Route not found"},
      {"POST", "/utilisateurs", 404, "Route not found"},
  };
  for (const Cas& c : cas) {
    SCOPED_TRACE((c.methode + " " + c.chemin).toStdString());
    const ReponseLocale r = appel(c.methode, c.chemin);
    EXPECT_EQ(r.statut, c.statut);
    if (!c.corps.isEmpty()) {
      EXPECT_EQ(QString::fromUtf8(r.corps), c.corps);
    }
  }
  // Nothing recomputed for the service, the product without barcode, or a failed parse, and nothing
  // held for the GETs.
  EXPECT_EQ(ligneProduit(_service).value("qte").toDouble(), 4);
  // The check on T1 that follows works because each row above that names it is expected to be
  // refused; a new row that holds a T1 line successfully would break it.
  EXPECT_EQ(ligneProduit(_sansCode).value("qte").toDouble(), 4);
  EXPECT_TRUE(
      DatabaseService::instance().rawQuery(QStringLiteral("SELECT 1 FROM ventes WHERE iu = 'T1'")).isEmpty());
}

// Only paired devices are answered: a code shown on the post, a token per device with every request.
TEST_F(ServeurLocal, SeulUnPosteAppaireEstServi) {
  // A write request with an oversized quantity. Sent by a paired device it would be refused for
  // its method or its amount; without a token the answer has to be 401, which shows that the token
  // is checked before either.
  const QString sonde = "/actualiserStock/" + QString::number(_stocke) + "/0/0/0?iu=T1&ligne=1000000000";
  struct Cas {
    const char* nom;
    QByteArray jeton;
    QString methode, chemin;
    int statut;
  };
  // Without a valid token even an unknown path answers 401 and not 404, so a device that is not
  // paired cannot learn which routes exist. "/apprenants/F1/S1/x", for instance, is 404 for the
  // paired device in the route table test and 401 here.
  const Cas cas[] = {
      {"sans jeton", {}, "POST", sonde, 401},
      {"sans jeton, la liste", {}, "GET", "/produits/F1/S1", 401},
      {"sans jeton, la route d'un secteur", {}, "GET", "/apprenants/F1/S1/x", 401},
      {"sans jeton, une route inconnue", {}, "GET", "/rien", 401},
      {"jeton inconnu", "0123456789abcdef0123456789abcdef", "GET", "/utilisateurs", 401},
      {"l'ancienne sonde, même appairé", _jeton, "GET", sonde, 405},
      {"appairé", _jeton, "GET", "/utilisateurs", 200},
  };
  for (const Cas& c : cas) {
    SCOPED_TRACE(c.nom);
    const ReponseLocale r = attendre(appelLocal(_nam, c.methode, QUrl(_base + c.chemin), c.jeton));
    EXPECT_EQ(r.statut, c.statut);
    if (c.statut == 401) {
      EXPECT_TRUE(QString::fromUtf8(r.corps).contains(QStringLiteral("code d'appairage")))
          << r.corps.toStdString();
    }
  }
  // Still SetUp's stored figure: one recalculation let through would have brought it to the
  // journal's 12, even without holding a line.
  EXPECT_DOUBLE_EQ(ligneProduit(_stocke).value("qte").toDouble(), 99);
  EXPECT_TRUE(
      DatabaseService::instance().rawQuery(QStringLiteral("SELECT 1 FROM ventes WHERE iu = 'T1'")).isEmpty());

  // Wrong codes are refused; after a few the address waits, even with the right code, and the code
  // shown never changes under a guesser's feet. The log sums the refusals up.
  CaptureJournal journal;
  // The clock is held so that the waiting period cannot run out by itself during the slow network
  // calls; only the explicit advance below ends it.
  horloge::fixer(horloge::maintenant());
  const QString code = appairageReseauLocal::code();
  const auto essayer = [&](const QString& c) {
    return attendre(appelLocal(_nam, "POST", QUrl(_base + "/appairer"), {},
                               QJsonDocument(QJsonObject{{"code", c}}).toJson()));
  };
  // Picks a code that is sure to be wrong, even in the rare case where the code shown is 000000.
  const QString faux = code == "000000" ? "000001" : "000000";
  for (int i = 0; i < appairageReseauLocal::kEssaisLibres; ++i) EXPECT_EQ(essayer(faux).statut, 403);
  EXPECT_EQ(appairageReseauLocal::code(), code);
  // Exactly kEssaisLibres wrong codes have been answered 403. The next try gets 429 although its
  // code is right, and it does not use the code up, since the same one pairs the device later.
  const ReponseLocale attente = essayer(code);
  EXPECT_EQ(attente.statut, 429);
  EXPECT_TRUE(QString::fromUtf8(attente.corps).startsWith("Trop de codes d'appairage faux depuis ce poste"));
  EXPECT_EQ(appairageReseauLocal::code(), code);
  // The request itself is not logged, and the run of refusals leaves a single line, written at the
  // first one. Repeated tries therefore cannot flood the journal.
  EXPECT_EQ(journal.compte("POST /appairer"), 0) << journal.lignes().join('\n').toStdString();
  EXPECT_EQ(journal.compte("Appairage refusé : 1 essai(s) depuis 127.0.0.1"), 1);
  EXPECT_EQ(journal.compte("Appairage refusé : "), 1);
  // Advancing by the minimum wait exactly is enough for the address to be heard again.
  horloge::avancer(appairageReseauLocal::kAttenteMinMs);
  const QString nouveau = appairageReseauLocal::code();
  EXPECT_EQ(nouveau, code);
  const ReponseLocale ok = essayer(nouveau);
  ASSERT_EQ(ok.statut, 200);
  const QByteArray jeton = QJsonDocument::fromJson(ok.corps).object().value("jeton").toString().toLatin1();
  EXPECT_EQ(jeton.size(), 64);
  // The success replaced the code, so the one just used is now an ordinary wrong code. The answer
  // is 403 and not 429: the earlier failures no longer make the address wait.
  EXPECT_EQ(essayer(nouveau).statut, 403);  // shown once, used once
  EXPECT_EQ(attendre(appelLocal(_nam, "GET", QUrl(_base + "/utilisateurs"), jeton)).statut, 200);
  // One device from SetUp and one from this test; neither the refused tries nor the reused code
  // added another.
  EXPECT_EQ(appairageReseauLocal::nombrePostes(), 2);

  // Pairings outlive a restart of the service, and are forgotten together.
  serverApi::stopServer();
  serverApi::startServer(QStringLiteral("127.0.0.1"), 0);
  _base = QStringLiteral("http://127.0.0.1:%1").arg(serverApi::port());
  EXPECT_EQ(attendre(appelLocal(_nam, "GET", QUrl(_base + "/utilisateurs"), jeton)).statut, 200);
  // Takes effect on the running service without a restart: both tokens, this one and SetUp's, are
  // refused from the next request on.
  appairageReseauLocal::oublierPostes();
  EXPECT_EQ(attendre(appelLocal(_nam, "GET", QUrl(_base + "/utilisateurs"), jeton)).statut, 401);
  EXPECT_EQ(appel("GET", "/utilisateurs").statut, 401);
}

// A basket line holds at most what a basket can: the stock left, and a bound of lines per device.
TEST_F(ServeurLocal, UneLigneDeTerminalTientAuPlusCeQuUnPanierPeut) {
  const QString id = QString::number(_stocke);
  // Holds or edits a terminal's line through the route. The quantity is pasted into the query as
  // it stands, so a value such as "40&sansStock=oui" adds a second parameter, which the loop below
  // relies on.
  const auto ligne = [&](const char* iu, const char* q) {
    return appel("POST", "/actualiserStock/" + id + "/1.0/1.0/1.0?iu=" + iu + "&ligne=" + q);
  };
  ASSERT_EQ(ligne("A", "10").statut, 200);  // 12 in the journal
  const ReponseLocale trop = ligne("B", "2.5");
  EXPECT_EQ(trop.statut, 409);
  EXPECT_EQ(QString::fromUtf8(trop.corps),
            QStringLiteral("Stock insuffisant pour cette vente : 2 disponible(s)."));
  EXPECT_DOUBLE_EQ(ligneProduit(_stocke).value("qte").toDouble(), 2);
  // A line is weighed against the stock with its own quantity given back. A holds 10 and 2 are
  // left, so it may go up to 12 but not to 13.
  EXPECT_EQ(ligne("A", "12").statut, 200);  // a line may grow into what is left
  EXPECT_EQ(ligne("A", "13").statut, 409);
  EXPECT_EQ(ligne("A", "1").statut, 200);  // and always shrink
  // Refused as an invalid quantity with 400, before any question of stock. The 1000000 tried
  // further down is under that bound and gets the 409 about stock instead.
  const ReponseLocale horsBorne = ligne("A", "1000000000");
  EXPECT_EQ(horsBorne.statut, 400);
  EXPECT_EQ(QString::fromUtf8(horsBorne.corps), "Quantité de ligne invalide : 1000000000");
  EXPECT_DOUBLE_EQ(ligneProduit(_stocke).value("qte").toDouble(), 11);
  // Beyond the stock only when the post itself sells without stock: the terminal's word is not read.
  for (const char* q : {"40&sansStock=oui", "1000000&sansStock=oui"}) {
    SCOPED_TRACE(q);
    // The refusal quotes the stock as it stands with A's own unit already out: 12 - 1 = 11.
    const ReponseLocale dit = ligne("A", q);
    EXPECT_EQ(dit.statut, 409);
    EXPECT_EQ(QString::fromUtf8(dit.corps),
              QStringLiteral("Stock insuffisant pour cette vente : 11 disponible(s)."));
  }
  EXPECT_DOUBLE_EQ(ligneProduit(_stocke).value("qte").toDouble(), 11);
  // Read from the post's own preference at the time of the request, with no restart. The line of
  // 40 then takes the stock to 12 - 40 = -28.
  PreferencesStore::instance().setString("vendre_sans_stock", "oui");
  EXPECT_EQ(ligne("A", "40").statut, 200);
  EXPECT_DOUBLE_EQ(ligneProduit(_stocke).value("qte").toDouble(), 12 - 40);
  // With the preference back to "non" the stock is still negative, yet bringing the line from 40
  // down to 1 is accepted, since 1 fits in the 12 of the journal.
  PreferencesStore::instance().setString("vendre_sans_stock", "non");
  EXPECT_EQ(ligne("A", "1").statut, 200);

  // One device's lines are bounded; another device still holds its own.
  const qint64 autre = produit("F1", "S1", "777", "Produit", "0", 0);
  {
    const proprietaires::PorteeEssai essai;
    DatabaseService::instance().insert(QStringLiteral("entre_sorties"), {{"barcode", "777"},
                                                                         {"idm", "F1"},
                                                                         {"id_suc", "S1"},
                                                                         {"operation", "Report initial"},
                                                                         {"qte", 100000},
                                                                         {"status", "0"}});
  }
  // Fills the quota of a device named "glouton" by calling the recalculation directly, without
  // HTTP or pairing. Each line has an identifier of its own, and the opening stock of 100000 is
  // there so that the quota refuses the next line and not the stock.
  for (int i = 0; i < serverApi::kLignesParPoste; ++i)
    ASSERT_EQ(
        serverApi::_recalculerDepuisJournal(autre, serverApi::LigneTerminal{QStringLiteral("P%1").arg(i), 1},
                                            QStringLiteral("glouton")),
        1);
  EXPECT_THROW(serverApi::_recalculerDepuisJournal(
                   autre, serverApi::LigneTerminal{QStringLiteral("P-plus"), 1}, QStringLiteral("glouton")),
               ErreurMeruva);
  // Its own lines still change, and the other device is served.
  EXPECT_EQ(serverApi::_recalculerDepuisJournal(autre, serverApi::LigneTerminal{QStringLiteral("P0"), 2},
                                                QStringLiteral("glouton")),
            1);
  EXPECT_EQ(appel("POST", "/actualiserStock/" + QString::number(autre) + "/1.0/1.0/1.0?iu=Q1&ligne=1").statut,
            200);
  // The quota's lines of 1, one more unit because P0 went to 2, and one for Q1 of the other
  // device. The refused P-plus must not appear in this sum.
  EXPECT_DOUBLE_EQ(ligneProduit(autre).value("qte").toDouble(), 100000 - serverApi::kLignesParPoste - 1 - 1);
}

TEST_F(ServeurLocal, LaListeNeGardeQueLesProduitsVivantsDuPoste) {
  const ReponseLocale r = appel("GET", "/produits/F1/S1");
  EXPECT_EQ(r.statut, 200);
  EXPECT_TRUE(r.type.startsWith("application/json"));
  QStringList codes;
  // Codes are gathered and sorted before comparing, so the order of the reply is left open. The
  // service and the product without barcode (the empty string) do belong to the list.
  for (const QJsonValue& v : QJsonDocument::fromJson(r.corps).object().value("produits").toArray())
    codes << v.toObject().value("barcode").toString();
  codes.sort();
  // Not the consumable, the deleted one, the one without nature, nor another branch's.
  EXPECT_EQ(codes, (QStringList{"", "111", "666"}));
  EXPECT_EQ(QJsonDocument::fromJson(appel("GET", "/produits/F9/S1").corps)
                .object()
                .value("produits")
                .toArray()
                .size(),
            0);

  // The search finds a deleted product too.
  const QJsonArray trouve = QJsonDocument::fromJson(appel("GET", "/searchProduits/3").corps).array();
  // In SetUp only product 333 has status 1, so this status is enough to recognise the deleted
  // product, which the list above left out.
  ASSERT_EQ(trouve.size(), 1);
  EXPECT_EQ(trouve.first().toObject().value("status").toInt(), 1);
}

// The list is read off the UI thread: it is answered while that thread is blocked (here in join()),
// and the console gets the count, not the rows.
TEST_F(ServeurLocal, LaListeRepondSansLeFilInterface) {
  // Must exist before the request, since it is what collects the lines checked below.
  CaptureJournal journal;
  // brut keeps this thread in join(), so a handler that needed it would leave the client without
  // an answer until its 5-second read gives up, and the check on the status line would fail.
  const QByteArray reponse = brut("GET", "/produits/F1/S1");
  ASSERT_TRUE(reponse.startsWith("HTTP/1.1 200 ")) << reponse.left(80).toStdString();
  // The body starts right after the blank line that ends the headers, hence the 4 characters
  // skipped.
  const QByteArray corps = reponse.mid(reponse.indexOf("\r\n\r\n") + 4);
  EXPECT_EQ(QJsonDocument::fromJson(corps).object().value("produits").toArray().size(), 3);
  EXPECT_TRUE(journal.contient(QStringLiteral("Resultats : 3 produit(s)")));
  for (const QString& l : journal.lignes())
    EXPECT_FALSE(l.contains(QStringLiteral("barcode"))) << l.toStdString();
}

// The four product routes answer while the post's UI thread is busy elsewhere (the event loop is
// not run here): none waits for the cashier's screen.
TEST_F(ServeurLocal, LesRoutesProduitRepondentSansLeFilInterface) {
  const QString id = QString::number(_stocke);
  struct Cas {
    QByteArray methode;
    QString chemin;
    QByteArray corps;
  };
  // The two reads come first and the two writes last. The writes carry path quantities of 500 and
  // 3, which must both give way to the journal's figure checked after the loop.
  const Cas cas[] = {
      {"GET", "/produits/nombreVente/" + id, R"({"totalMontant":23.0,"totalCount":4.0,"Remise":4.0})"},
      {"GET", "/searchProduits/424242", "[]"},
      {"POST", "/actualiserStock/" + id + "/500.0/1.0/1.0", "Mise à jour : 1 ligne(s)"},
      {"POST", "/produits/updateStock/" + id + "/3.0/6.0/9.0", "Fait"},
  };
  for (const Cas& c : cas) {
    SCOPED_TRACE(c.chemin.toStdString());
    const QByteArray reponse = brut(c.methode, c.chemin);
    ASSERT_TRUE(reponse.startsWith("HTTP/1.1 200 ")) << reponse.left(80).toStdString();
    EXPECT_EQ(reponse.mid(reponse.indexOf("\r\n\r\n") + 4), c.corps);
  }
  // Journal 10 + 5 - 3, written through the server's own connection.
  EXPECT_DOUBLE_EQ(ligneProduit(_stocke).value("qte").toDouble(), 12);
}

TEST_F(ServeurLocal, LeStockVientDuJournalQuellesQueSoientLesQuantitesDuChemin) {
  CaptureJournal journal;
  const ReponseLocale r = appel("POST", "/actualiserStock/" + QString::number(_stocke) + "/500.0/1.0/1.0");
  EXPECT_EQ(QString::fromUtf8(r.corps), "Mise à jour : 1 ligne(s)");
  // Journal 10 + 5 - 3; lines still in an open basket have not left the stock.
  const Row p = ligneProduit(_stocke);
  // 12 and not 500, the quantity in the path. Had the two basket lines of 2 been counted, it would
  // be 8. The totals follow from cost 2 and price 3.
  EXPECT_DOUBLE_EQ(p.value("qte").toDouble(), 12);
  EXPECT_DOUBLE_EQ(p.value("tot_pa").toDouble(), 24);
  EXPECT_DOUBLE_EQ(p.value("tot_pv").toDouble(), 36);
  EXPECT_TRUE(journal.contient(QStringLiteral("========= Requete Actualiser Stock Server lancée pour ID : ") +
                               QString::number(_stocke) + QStringLiteral("========")));
  appel("GET", "/produits/nombreVente/1");
  appel("GET", "/searchProduits/1");
  appel("GET", "/produits/F1/S1");
  for (const char* ligne : {"========= Requete lancée ========",
                            "========= Requete Recherche lancée ========", "Resultats : 3 produit(s)"})
    EXPECT_TRUE(journal.contient(QString::fromUtf8(ligne))) << ligne;
}

// A client terminal's order leaves the post's stock once per line, however often it is notified.
TEST_F(ServeurLocal, LaLigneDUnTerminalClientSortDuStockUneFois) {
  const QString id = QString::number(_stocke);
  // The rows run in order and each stock depends on those before: 12 - 1 = 11, the same after the
  // repeat, 12 - 4 = 8 once edited, 8 - 2.5 = 5.5 with the second line, then 12 - 2.5 = 9.5 when
  // the first is set to 0. The refused rows must leave 9.5 as it is. Both routes treat a line
  // alike.
  const struct {
    const char* chemin;
    int statut;
    double stock;
  } cas[] = {
      {"/produits/updateStock/%1/98.0/196.0/294.0?iu=T1-a&ligne=1", 200, 11},
      {"/produits/updateStock/%1/98.0/196.0/294.0?iu=T1-a&ligne=1", 200, 11},  // sent again
      {"/actualiserStock/%1/95.0/190.0/285.0?iu=T1-a&ligne=4", 200, 8},        // edited to 4
      {"/actualiserStock/%1/1.0/1.0/1.0?iu=T2-b&ligne=2.5", 200, 5.5},         // another line
      {"/actualiserStock/%1/1.0/1.0/1.0?iu=T1-a&ligne=0", 200, 9.5},           // set to nought
      {"/actualiserStock/%1/1.0/1.0/1.0?iu=T3&ligne=deux", 400, 9.5},
      {"/actualiserStock/%1/1.0/1.0/1.0?iu=T3&ligne=-1", 400, 9.5},
      {"/actualiserStock/%1/1.0/1.0/1.0?iu=T3&ligne=10", 409, 9.5},  // beyond the stock left
      {"/actualiserStock/%1/1.0/1.0/1.0?iu=T3%27--&ligne=1", 400, 9.5},
      {"/actualiserStock/%1/1.0/1.0/1.0?ligne=1", 400, 9.5},
  };
  for (const auto& c : cas) {
    // arg() replaces only the lowest-numbered marker, so "%1" becomes the id while the "%27" in
    // one of the paths stays a percent escape for the server to decode.
    const ReponseLocale r = appel("POST", QString::fromLatin1(c.chemin).arg(id));
    EXPECT_EQ(r.statut, c.statut) << c.chemin;
    const Row p = ligneProduit(_stocke);
    EXPECT_DOUBLE_EQ(p.value("qte").toDouble(), c.stock) << c.chemin;
    EXPECT_DOUBLE_EQ(p.value("tot_pv").toDouble(), 3 * c.stock) << c.chemin;
  }
  // The post's copy is never sent from here, and the line paid and pulled later replaces it.
  auto& db = DatabaseService::instance();
  const Rows copies =
      db.rawQuery(QStringLiteral("SELECT iu, qte, etat, status FROM ventes WHERE iu IN ('T1-a', 'T2-b')"));
  // Setting T1-a to 0 removed its row instead of keeping an empty line, so only T2-b is left.
  ASSERT_EQ(copies.size(), 1);
  EXPECT_EQ(copies.first().value("iu").toString(), "T2-b");
  EXPECT_EQ(copies.first().value("etat").toString(), "ok");
  {
    const proprietaires::PorteeEssai essai;
    // Turns the held line into a paid one directly in the base. The late notice sent next for the
    // same identifier must not reopen it: the stock stays at 12 - 2.5 = 9.5, where taking the new
    // 9 would give 3.
    semis(db).rawUpdate(QStringLiteral("UPDATE ventes SET status = 0 WHERE iu = 'T2-b'"));
  }
  appel("POST", "/actualiserStock/" + id + "/1.0/1.0/1.0?iu=T2-b&ligne=9");
  EXPECT_DOUBLE_EQ(ligneProduit(_stocke).value("qte").toDouble(), 9.5);
}

// A sale of a client till, seen from the serving post: the basket notice holds its stock at once; the
// paid line the till sent to the account server comes back with the post's pull and takes the held
// line's place, so the post's stock counts it once and its day's takings and margin count it.
TEST_F(ServeurLocal, LaVenteDUnPosteClientArriveChezLeServeurEtCompteUneFois) {
  // Gives the post its company and branch, the same F1 and S1 under which the line is deposited on
  // the test server further down.
  auto& p = PreferencesStore::instance();
  p.setString(QStringLiteral("idm"), QStringLiteral("F1"));
  p.setString(QStringLiteral("idsuc"), QStringLiteral("S1"));
  const QString jour = horloge::maintenant().date().toString(QStringLiteral("yyyy-MM-dd"));
  auto chiffres = [&] {
    return DashboardStatsService::calculerLocal(
        *attendre(DatabaseService::instance().database()), QStringLiteral("F1"), QStringLiteral("S1"),
        QStringLiteral("VENTE EN GROS ET DETAIL"), QStringLiteral("oui"), QStringLiteral("oui"),
        QStringLiteral("FC"), jour);
  };
  const QString id = QString::number(_stocke);
  // A recalculation without a line, so that the comparison starts from the journal's 12 and not
  // from the stored 99.
  ASSERT_EQ(appel("POST", "/actualiserStock/" + id + "/1.0/1.0/1.0").statut, 200);
  const double avant = ligneProduit(_stocke).value("qte").toDouble();  // the post's journal: 12
  EXPECT_EQ(appel("POST", "/produits/updateStock/" + id + "/1.0/1.0/1.0?iu=C7-x&ligne=3").statut, 200);
  EXPECT_DOUBLE_EQ(ligneProduit(_stocke).value("qte").toDouble(), avant - 3);
  EXPECT_EQ(chiffres().total_ventes, QStringLiteral("0,00\u00a0FC"));  // held, not yet sold

  // The paid line as the account server would return it: same identifier as the held one, so that
  // the pull can match them, and dated today so that the day's figures include it.
  pulls_essai::deposer(serveurEssai(), QStringLiteral("ventes"),
                       {{{"iu", "C7-x"},
                         {"barcode", "111"},
                         {"id_produit", id},
                         {"produit", "P111"},
                         {"nature", "Produit"},
                         {"qte", 3},
                         {"pv", 3},
                         {"pa", 2},
                         {"tot_pv", 9},
                         {"tot_pa", 6},
                         {"remise", 0},
                         {"tva", 0},
                         {"devise", "FC"},
                         {"status", "0"},
                         {"etat", "no"},
                         {"date_operation", jour}}},
                       QStringLiteral("F1"), QStringLiteral("S1"));
  attendre(JournalPullService::instance().pullDelta(true));
  const Rows lignes = DatabaseService::instance().rawQuery(
      QStringLiteral("SELECT status, qte, etat FROM ventes WHERE iu = 'C7-x' AND idm = 'F1'"));
  // One row: the pulled line took the held one's place. Two rows would take the stock down to 6
  // instead of 12 - 3 = 9.
  ASSERT_EQ(lignes.size(), 1);
  EXPECT_EQ(lignes.first().value("status").toString(), "0");
  EXPECT_EQ(lignes.first().value("etat").toString(), "ok");
  EXPECT_DOUBLE_EQ(ligneProduit(_stocke).value("qte").toDouble(), avant - 3);
  const DashboardStats s = chiffres();
  // Takings 3 x 3 = 9 and margin 9 - 6 = 3, from the totals deposited above.
  EXPECT_EQ(s.total_ventes, QStringLiteral("9,00\u00a0FC"));
  EXPECT_EQ(s.total_benefices, QStringLiteral("3,00\u00a0FC"));
}

// Sends twenty stock recalculations without waiting for one another, on twenty products. Product i
// has i + 1 in its journal and 0 stored, so a lost write or a result put on the wrong product
// shows in the final figures.
TEST_F(ServeurLocal, VingtActualisationsSimultaneesReussissent) {
  QList<qint64> ids;
  for (int i = 0; i < 20; ++i) {
    const QString code = QStringLiteral("C%1").arg(i);
    ids << produit("F1", "S1", code.toLatin1().constData(), "Produit", "0", 0);
    {
      const proprietaires::PorteeEssai essai;
      DatabaseService::instance().insert(QStringLiteral("entre_sorties"), {{"barcode", code},
                                                                           {"idm", "F1"},
                                                                           {"id_suc", "S1"},
                                                                           {"operation", "Report initial"},
                                                                           {"qte", i + 1},
                                                                           {"status", "0"}});
    }
  }
  QList<ReponseLocale> reponses;
  int finies = 0;
  std::vector<QCoro::Task<>> taches;
  // The coroutine lambda captures nothing and receives what it needs as parameters, because these
  // are copied into the coroutine's frame, whereas captures would vanish with the temporary lambda
  // at the end of the statement.
  for (qint64 id : ids)
    taches.emplace_back([](ServeurLocal* t, qint64 id, QList<ReponseLocale>* l, int* n) -> QCoro::Task<> {
      l->append(co_await appelLocal(
          t->_nam, "POST", QUrl(t->_base + "/actualiserStock/" + QString::number(id) + "/1.0/1.0/1.0"),
          t->_jeton));
      ++*n;
    }(this, id, &reponses, &finies));
  // reponses and finies are locals that the coroutines write through pointers, so the test must
  // wait here until all twenty have finished before it looks at the results.
  ASSERT_TRUE(attendreQue([&] { return finies == 20; }, 60000));
  for (const ReponseLocale& r : reponses) EXPECT_EQ(QString::fromUtf8(r.corps), "Mise à jour : 1 ligne(s)");
  for (int i = 0; i < 20; ++i) EXPECT_DOUBLE_EQ(ligneProduit(ids[i]).value("qte").toDouble(), i + 1);
}

// A terminal's line is weighed outside the write lock: a movement the cashier commits between
// that read and the write still counts in the quantity the post keeps (the line is weighed again).
TEST_F(ServeurLocal, UneEcritureDeLaCaissePendantLaPeseeDUneLigneCompte) {
  int lectures = 0;
  // The hook runs between the server's read and its write, and the counter tells how many times
  // the line was weighed. The movement is written on the first pass only, so that the second
  // weighing finds nothing changed and can be stored.
  serverApi::_entreLectureEtEcriture() = [&] {
    if (lectures++ == 0)
      EcritureStock::enregistrerMouvement({{"barcode", "111"},
                                           {"idm", "F1"},
                                           {"id_suc", "S1"},
                                           {"operation", "Entree"},
                                           {"qte", 5},
                                           {"status", "0"}});
  };
  const auto n = serverApi::_recalculerDepuisJournal(
      _stocke, serverApi::LigneTerminal{QStringLiteral("T1"), 2}, QStringLiteral("poste"));
  // The hook is global and refers to local variables, so it is cleared as soon as the call is
  // over; left in place, a later recalculation would call into a dead stack frame.
  serverApi::_entreLectureEtEcriture() = nullptr;
  EXPECT_EQ(n, 1);
  EXPECT_EQ(lectures, 2);
  // Had the first reading been kept, the result would be 12 - 2 = 10 and the cashier's 5 would be
  // lost.
  EXPECT_DOUBLE_EQ(ligneProduit(_stocke).value("qte").toDouble(), 12 + 5 - 2);
}

// A product of its own with `qte` in its journal.
qint64 produitEnStock(const char* barcode, double qte) {
  auto& db = DatabaseService::instance();
  const qint64 id = db.insert(QStringLiteral("produits"), {{"idm", "F1"},
                                                           {"id_suc", "S1"},
                                                           {"barcode", barcode},
                                                           {"produit", barcode},
                                                           {"nature", "Produit"},
                                                           {"status", "0"},
                                                           {"qte", qte},
                                                           {"pa", 2},
                                                           {"pv", 3}});
  {
    const proprietaires::PorteeEssai essai;
    db.insert(QStringLiteral("entre_sorties"), {{"barcode", barcode},
                                                {"idm", "F1"},
                                                {"id_suc", "S1"},
                                                {"operation", "Report initial"},
                                                {"qte", qte},
                                                {"status", "0"}});
  }
  return id;
}

// The cashier's sale of `qte` of a product on the UI thread, as the till's basket writes it.
void vendreALaCaisse(const char* barcode, const char* idSuc, double qte) {
  EcritureStock::executer(QStringLiteral("ventes"), QString::fromLatin1(barcode), QString::fromLatin1(idSuc),
                          QStringLiteral("F1"), [&](Executor& t) {
                            const proprietaires::PorteeEssai essai;
                            semis(t).insert(QStringLiteral("ventes"), {{"barcode", barcode},
                                                                       {"produit", "caisse"},
                                                                       {"nature", "Produit"},
                                                                       {"qte", qte},
                                                                       {"status", 3},
                                                                       {"idm", "F1"},
                                                                       {"id_suc", idSuc}});
                          });
}

// What the cashier writes elsewhere while a line is weighed leaves the weighing good: one read.
TEST_F(ServeurLocal, UneEcritureDeLaCaisseAilleursNeFaitPasRelireLaLigne) {
  const qint64 autre = produitEnStock("821", 8);
  produit("F1", "S2", "111", "Produit", "0", 40);  // the same code in another branch
  auto& db = DatabaseService::instance();
  // Each case comes close to the weighed product without touching it: another barcode, the same
  // barcode in another branch, and a price change on another row. A check that compared too
  // little, such as the barcode alone, would weigh the line twice.
  const struct {
    const char* nom;
    std::function<void()> ecriture;
  } cas[] = {
      {"vente d'un autre produit", [] { vendreALaCaisse("821", "S1", 1); }},
      {"même code, autre succursale", [] { vendreALaCaisse("111", "S2", 3); }},
      {"prix d'un autre produit",
       [&] { db.rawUpdate(QStringLiteral("UPDATE produits SET pv = pv + 1 WHERE id = ?"), {autre}); }},
  };
  double attendu = 12;
  for (const auto& c : cas) {
    SCOPED_TRACE(c.nom);
    int lectures = 0;
    serverApi::_entreLectureEtEcriture() = [&] {
      if (lectures++ == 0) c.ecriture();
    };
    // The case's name serves as line identifier. The spaces in it, which the route refuses, pass
    // because this call does not go through the route. The names differ, so each case adds a line
    // of 1 instead of editing the previous one.
    const auto n = serverApi::_recalculerDepuisJournal(
        _stocke, serverApi::LigneTerminal{QString::fromUtf8(c.nom), 1}, QStringLiteral("poste"));
    serverApi::_entreLectureEtEcriture() = nullptr;
    EXPECT_EQ(n, 1);
    EXPECT_EQ(lectures, 1);
    // The lines add up from one case to the next: 11, then 10, then 9.
    EXPECT_DOUBLE_EQ(ligneProduit(_stocke).value("qte").toDouble(), --attendu);
  }
  // The cashier's own writes have to be there in full as well, not just the terminal's lines.
  EXPECT_DOUBLE_EQ(ligneProduit(autre).value("qte").toDouble(), 8 - 1);
  EXPECT_DOUBLE_EQ(
      db.rawQuery(QStringLiteral("SELECT qte FROM produits WHERE barcode = '111' AND id_suc = 'S2'"))
          .value(0)
          .value("qte")
          .toDouble(),
      40 - 3);
}

// The cashier selling the same product while a terminal's line is weighed: the line is weighed again
// on the stock left, and refused when the cashier took what it needed. Both never pass beyond the stock.
TEST_F(ServeurLocal, UneVenteDeLaCaisseDuMemeProduitFaitRepeserLaLigne) {
  // In both cases the first weighing sees 12 and would accept the line of 2. After the cashier's
  // 10 there are 2 left, just enough, and the stock ends at 0; after 11 there is 1 left, so the
  // line is refused and the stock stays at 1.
  const struct {
    const char* barcode;
    double caisse, ligne;
    std::optional<QString> refus;
    double stock;
  } cas[] = {
      {"801", 10, 2, std::nullopt, 0},
      {"802", 11, 2, QStringLiteral("Stock insuffisant pour cette vente : 1 disponible(s)."), 1},
  };
  for (const auto& c : cas) {
    SCOPED_TRACE(c.barcode);
    const qint64 id = produitEnStock(c.barcode, 12);
    int lectures = 0;
    serverApi::_entreLectureEtEcriture() = [&] {
      if (lectures++ == 0) vendreALaCaisse(c.barcode, "S1", c.caisse);
    };
    const QString iu = QStringLiteral("T-") + QString::fromLatin1(c.barcode);
    std::optional<QString> refus;
    try {
      EXPECT_EQ(serverApi::_recalculerDepuisJournal(id, serverApi::LigneTerminal{iu, c.ligne},
                                                    QStringLiteral("poste")),
                1);
    } catch (const requeteReseauLocal::RefusRequete& e) {
      refus = e.message();
    }
    // Placed after the try block so that the hook is cleared whether the line was accepted or
    // refused.
    serverApi::_entreLectureEtEcriture() = nullptr;
    EXPECT_EQ(lectures, 2);
    EXPECT_EQ(refus, c.refus);
    EXPECT_DOUBLE_EQ(ligneProduit(id).value("qte").toDouble(), c.stock);
    // A refused line must leave no row behind, or it would be counted at the next recalculation.
    EXPECT_EQ(DatabaseService::instance()
                  .rawQuery(QStringLiteral("SELECT COUNT(*) AS n FROM ventes WHERE iu = ?"), {iu})
                  .value(0)
                  .value("n")
                  .toInt(),
              c.refus ? 0 : 1);
  }
}

// A product the cashier keeps changing through every try: the last write goes under the lock from
// the stored quantity, still on what the cashier committed.
TEST_F(ServeurLocal, UnProduitQuiBougeAChaqueEssaiSEcritSousLeVerrouSurSonStock) {
  // The hook moves one unit at each of the 16 tries. With entries the line ends on 12 + 16 - 2 =
  // 26. With withdrawals the stock is already 12 - 16 = -4, so the line is refused; the message
  // shows 0 and not the negative figure, while the product row keeps -4.
  const struct {
    const char* barcode;
    const char* operation;
    std::optional<QString> refus;
    double stock;
  } cas[] = {
      {"811", "Entree", std::nullopt, 12 + 16 - 2},
      {"812", "Sortie", QStringLiteral("Stock insuffisant pour cette vente : 0 disponible(s)."), 12 - 16},
  };
  for (const auto& c : cas) {
    SCOPED_TRACE(c.operation);
    const qint64 id = produitEnStock(c.barcode, 12);
    int lectures = 0;
    // No test on the counter here, unlike the other hooks: each weighing is out of date by the
    // time it is to be written, which uses up the tries.
    serverApi::_entreLectureEtEcriture() = [&] {
      ++lectures;
      EcritureStock::enregistrerMouvement({{"barcode", c.barcode},
                                           {"idm", "F1"},
                                           {"id_suc", "S1"},
                                           {"operation", c.operation},
                                           {"qte", 1},
                                           {"status", "0"}});
    };
    std::optional<QString> refus;
    try {
      serverApi::_recalculerDepuisJournal(id, serverApi::LigneTerminal{QStringLiteral("T1"), 2},
                                          QStringLiteral("poste"));
    } catch (const requeteReseauLocal::RefusRequete& e) {
      refus = e.message();
    }
    serverApi::_entreLectureEtEcriture() = nullptr;
    // The hook ran once per try and not for the final write, so no movement slips in between that
    // last reading and its write.
    EXPECT_EQ(lectures, 16);
    EXPECT_EQ(refus, c.refus);
    EXPECT_DOUBLE_EQ(ligneProduit(id).value("qte").toDouble(), c.stock);
  }
}

TEST_F(ServeurLocal, LeControleSuitLeServiceVivant) {
  // The fixture's service is stopped because here the control must start its own. SetUp's pairing
  // remains and counts in the device totals below.
  serverApi::stopServer();
  auto& prefs = PreferencesStore::instance();
  // An address left by an earlier run: nothing listens, so nothing is shown as running.
  prefs.setString("server_url", "http://10.0.0.9:8080");
  ServerManager::setPort(0);
  // The address provider reads this variable by reference, so the test changes the machine's
  // address later by assigning to it: first loopback, then one that cannot be bound, then none.
  std::optional<QString> adresse = QStringLiteral("127.0.0.1");
  plateformePoste::courantes().adresseWifi = [&] { return adresse; };
  {
    ServerManager m;
    m.resize(420, 140);
    m.show();
    EXPECT_FALSE(m._isRunning());
    EXPECT_EQ(m._statusText(), "Serveur non démarré");
    capturerSuccursales(QStringLiteral("server_manager_arrete"), &m);
    // The click starts the service before it returns, so its state can be read on the next line.
    // The same button stops it at the end of the block.
    m.findChild<QPushButton*>("boutonServeurLocal")->click();
    ASSERT_TRUE(m._isRunning());
    ASSERT_TRUE(serverApi::enMarche());
    const QString url = "http://127.0.0.1:" + QString::number(serverApi::port());
    EXPECT_EQ(m._statusText(), url);
    EXPECT_EQ(prefs.texte("server_url"), url);
    // The code a device types to pair, then the count of paired devices.
    auto* code = m.findChild<QLabel*>("codeAppairageServeur");
    ASSERT_TRUE(code && code->isVisible());
    // Spaces are removed on both sides of the comparison, so the label may group the digits as it
    // likes.
    EXPECT_EQ(code->text().remove(' '), "Coded'appairage:" + appairageReseauLocal::code());
    EXPECT_EQ(attendre(appelLocal(_nam, "GET", QUrl(url + "/utilisateurs"))).statut, 401);
    // appairer posts to _base, which still points at the fixture's stopped service until this
    // line.
    _base = url;
    // A device names itself, at length when it likes.
    const QString longNom = QStringLiteral("Caisse 3 du comptoir principal, à côté de la porte d'entrée");
    const QByteArray jeton = appairer(longNom);
    EXPECT_EQ(attendre(appelLocal(_nam, "GET", QUrl(url + "/utilisateurs"), jeton)).corps, "ok");
    // Lets the pending events run so that the control shows the new device before its labels are
    // read; the same call follows each change below.
    QCoreApplication::processEvents();
    EXPECT_EQ(m.findChild<QLabel*>("postesAppairesServeur")->text(), "Postes appairés : 2");
    EXPECT_EQ(code->text().remove(' '), "Coded'appairage:" + appairageReseauLocal::code());
    // Each paired device by name, removable alone.
    const QList<appairageReseauLocal::Poste> postes = appairageReseauLocal::vue().postes;
    // The rest indexes this list: position 0 is SetUp's device and position 1 the one just paired,
    // whose row and button are found by its id.
    ASSERT_EQ(postes.size(), 2);
    QStringList noms;
    for (const auto& p : postes) noms << m.findChild<QLabel*>("nomPoste_" + p.id)->text();
    EXPECT_EQ(noms, QStringList({"Caisse 2", longNom}));
    // The long name must not push the control's minimum width past the 420 it was given.
    EXPECT_LE(m.minimumSizeHint().width(), 420);
    // The tries refused are shown, by source; the clock held, so that the wait outlasts them.
    EXPECT_FALSE(m.findChild<QLabel*>("essaisRefusesServeur")->isVisible());
    horloge::fixer(horloge::maintenant());
    const QString faux = appairageReseauLocal::code() == "000000" ? "000001" : "000000";
    // All twelve count in the label, including those that arrive once the address is already made
    // to wait.
    for (int i = 0; i < 12; ++i)
      attendre(appelLocal(_nam, "POST", QUrl(url + "/appairer"), {},
                          QJsonDocument(QJsonObject{{"code", faux}}).toJson()));
    QCoreApplication::processEvents();
    auto* refusees = m.findChild<QLabel*>("essaisRefusesServeur");
    EXPECT_TRUE(refusees->isVisible());
    EXPECT_TRUE(refusees->text().startsWith("12 essais refusés depuis 127.0.0.1, en attente jusqu'à "))
        << refusees->text().toStdString();
    const QString avant = appairageReseauLocal::code();
    m.findChild<QPushButton*>("nouveauCodeServeur")->click();
    QCoreApplication::processEvents();
    EXPECT_NE(appairageReseauLocal::code(), avant);
    EXPECT_EQ(code->text().remove(' '), "Coded'appairage:" + appairageReseauLocal::code());
    capturerSuccursales(QStringLiteral("server_manager_en_marche"), &m);
    // Removing one device revokes its token at once and deletes its row, while SetUp's token goes
    // on being served until the whole list is forgotten.
    m.findChild<QPushButton*>("retirerPoste_" + postes[1].id)->click();
    QCoreApplication::processEvents();
    EXPECT_EQ(attendre(appelLocal(_nam, "GET", QUrl(url + "/utilisateurs"), jeton)).statut, 401);
    EXPECT_EQ(attendre(appelLocal(_nam, "GET", QUrl(url + "/utilisateurs"), _jeton)).statut, 200);
    EXPECT_EQ(m.findChild<QLabel*>("postesAppairesServeur")->text(), "Postes appairés : 1");
    EXPECT_FALSE(m.findChild<QLabel*>("nomPoste_" + postes[1].id));
    m.findChild<QPushButton*>("oublierPostesServeur")->click();
    QCoreApplication::processEvents();
    EXPECT_EQ(attendre(appelLocal(_nam, "GET", QUrl(url + "/utilisateurs"), _jeton)).statut, 401);
    m.findChild<QPushButton*>("boutonServeurLocal")->click();
    EXPECT_FALSE(serverApi::enMarche());
    // The text after a stop differs from the one shown before a first start, and the stored URL is
    // removed so that it does not pass for a running service.
    EXPECT_EQ(m._statusText(), "Serveur arrêté");
    EXPECT_FALSE(prefs.containsKey("server_url"));
  }
  // A bind that fails stores nothing and shows nothing running; no address logs and does nothing.
  adresse = QStringLiteral("203.0.113.7");
  ServerManager m;
  // The address is not one of this machine, so the bind fails. The control must then stay stopped
  // and store no URL, since server_url is read as a sign of where the service listens.
  m.findChild<QPushButton*>("boutonServeurLocal")->click();
  EXPECT_FALSE(m._isRunning());
  EXPECT_FALSE(prefs.containsKey("server_url"));
  adresse.reset();
  CaptureJournal journal;
  m.findChild<QPushButton*>("boutonServeurLocal")->click();
  EXPECT_TRUE(journal.contient("Impossible de récupérer l'adresse IP"));
  // The provider refers to a local variable and the port setting is static, so both are put back
  // before the test ends; otherwise they would carry over to whatever uses them next.
  plateformePoste::reinitialiser();
  ServerManager::setPort(serverApi::kPort);
}

}  // namespace
