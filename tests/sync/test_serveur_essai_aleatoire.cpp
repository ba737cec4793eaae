#include <httplib.h>
#include <QElapsedTimer>
#include <QMutex>
#include <QRandomGenerator>
#include <QStringList>
#include <QUrl>
#include <atomic>
#include <thread>
#include <vector>

#include "serveur_essai/serveur_essai.h"
#include "support/serveur_essai_fixture.h"

namespace {

// Field names and values the endpoints read, so that requests get past their first checks.
const QStringList kChampsAleatoires = {
    QStringLiteral("action"),    QStringLiteral("idm"),        QStringLiteral("id_suc"),
    QStringLiteral("idsuc"),     QStringLiteral("data"),       QStringLiteral("email"),
    QStringLiteral("mdp"),       QStringLiteral("password"),   QStringLiteral("username"),
    QStringLiteral("code"),      QStringLiteral("ref"),        QStringLiteral("id"),
    QStringLiteral("nom"),       QStringLiteral("entreprise"), QStringLiteral("telephone"),
    QStringLiteral("devise"),    QStringLiteral("latitude"),   QStringLiteral("longitude"),
    QStringLiteral("date_maj"),  QStringLiteral("table"),      QStringLiteral("users"),
    QStringLiteral("cle"),       QStringLiteral("valeur"),     QStringLiteral("transactionId"),
    QStringLiteral("tel_agent"), QStringLiteral("mdpadmin"),   QStringLiteral("exclude_username"),
    QStringLiteral("exiger"),    QStringLiteral("dime"),       QStringLiteral("convertir_enfc"),
    QStringLiteral("jc_actif"),  QStringLiteral("jc_depuis"),  QStringLiteral("jc_heure"),
    QStringLiteral("secteur"),   QStringLiteral("code_pays"),  QStringLiteral("adresse"),
    QStringLiteral("role"),      QStringLiteral("option"),     QStringLiteral("champ")};

// Actions of several endpoints are mixed on purpose: a path often receives one that it may not
// handle.
const QStringList kActionsAleatoires = {QStringLiteral("sync_ventes"),
                                        QStringLiteral("sync_produits"),
                                        QStringLiteral("sync_entrees"),
                                        QStringLiteral("activer"),
                                        QStringLiteral("add"),
                                        QStringLiteral("check_unique"),
                                        QStringLiteral("delete"),
                                        QStringLiteral("ecrire_devise"),
                                        QStringLiteral("ecrire_convertir_enfc"),
                                        QStringLiteral("envoyer_otp"),
                                        QStringLiteral("get"),
                                        QStringLiteral("list"),
                                        QStringLiteral("recover_email"),
                                        QStringLiteral("recover_sms"),
                                        QStringLiteral("renvoyer"),
                                        QStringLiteral("request_help"),
                                        QStringLiteral("status"),
                                        QStringLiteral("sync_batch"),
                                        QStringLiteral("update"),
                                        QStringLiteral("verifier"),
                                        QStringLiteral("verifier_otp"),
                                        QStringLiteral("update_location")};

// From truncated and empty JSON to values of the wrong type: objects or arrays as _lid, a number
// too large for a double, the same iu twice with _lid as number and as string, an escaped NUL, a
// lone surrogate. The last entry nests 3000 arrays to strain recursive parsing.
const QStringList kJsonAleatoires = {
    QStringLiteral("["),
    QStringLiteral("[]"),
    QStringLiteral("[{}]"),
    QStringLiteral("{\"a\":1}"),
    QStringLiteral("null"),
    QStringLiteral("[1,\"x\",null]"),
    QStringLiteral("[{\"_lid\":{}}]"),
    QStringLiteral("[{\"_lid\":[1,2]}]"),
    QStringLiteral("[{\"_lid\":1e400,\"iu\":true}]"),
    QStringLiteral("[{\"iu\":{\"a\":1},\"_lid\":1}]"),
    QStringLiteral("[{\"iu\":\"x\",\"_lid\":1},{\"iu\":\"x\",\"_lid\":\"1\"}]"),
    QStringLiteral("[{\"_lid\":\"\\u0000\",\"iu\":\"\\ud800\"}]"),
    QStringLiteral("[{\"username\":null,\"email\":[],\"role\":{}}]"),
    QString(3000, QLatin1Char('[')) + QString(3000, QLatin1Char(']'))};

QString texteAleatoire(QRandomGenerator& g) {
  switch (g.bounded(13)) {
    case 0:
      return {};
    case 1:
      return QString::number(g.bounded(-5, 100000));
    case 2:
      return QStringLiteral("1,5");
    case 3:
      // The upper bound is exclusive: one letter repeated 1 to 2999 times, for length limits.
      return QString(int(g.bounded(1, 3000)), QChar(u'a' + char16_t(g.bounded(26))));
    case 4:
      // The NUL is appended as a QChar because a QString carries its length: the "x" after it is
      // kept and travels with the value.
      return QStringLiteral("é€😀'\"%;--") + QChar(0) + QStringLiteral("x");
    case 5:
    // Two cases out of thirteen lead here, so JSON comes up twice as often as any other kind of
    // value.
    case 6:
      return kJsonAleatoires[g.bounded(kJsonAleatoires.size())];
    case 7:
      return kActionsAleatoires[g.bounded(kActionsAleatoires.size())];
    case 8:
      return QStringLiteral("M1");
    case 9: {
      QByteArray octets(int(g.bounded(1, 64)), Qt::Uninitialized);
      // Read as Latin-1, each byte becomes one character, so control characters and codes up to
      // 255 can all appear.
      for (char& c : octets) c = char(g.bounded(256));
      return QString::fromLatin1(octets);
    }
    case 10:
      return QStringLiteral("99999999999999999999999");
    case 11:
      return QStringLiteral("-1");
    default:
      return QStringLiteral("a@b.cd");
  }
}

// The fields are kept unencoded, because the encoding is chosen at sending time. description is
// the readable copy used in the failure report.
struct RequeteAleatoire {
  std::string methode;
  std::string chemin;
  httplib::Params champs;
  std::string description;
};

RequeteAleatoire requeteAleatoire(QRandomGenerator& g, const QString& chemin) {
  RequeteAleatoire r;
  static const char* const methodes[] = {"GET", "POST", "POST", "POST", "PUT", "DELETE"};
  // POST fills three of the six places, so half of the requests use it.
  r.methode = methodes[g.bounded(6)];
  r.chemin = chemin.toStdString();
  const auto ajouter = [&r](const QString& nom, const QString& valeur) {
    // Params is a multimap: an extra field that repeats a name such as idm is added beside the
    // first, not in its place. The description cuts values to 40 characters, as some run to
    // thousands.
    r.champs.emplace(nom.toStdString(), valeur.toStdString());
    r.description += ' ' + nom.toStdString() + '=' + valeur.left(40).toStdString();
  };
  // A request that looks right most of the time, so that the endpoints go past their first checks,
  // each of its fields left out or spoilt now and then.
  const QList<QPair<QString, QString>> base = {
      {QStringLiteral("action"), kActionsAleatoires[g.bounded(kActionsAleatoires.size())]},
      {QStringLiteral("idm"), QStringLiteral("M1")},
      {QStringLiteral("id_suc"), QStringLiteral("S1")},
      {QStringLiteral("email"), QStringLiteral("a@b.cd")},
      {QStringLiteral("data"), kJsonAleatoires[g.bounded(kJsonAleatoires.size())]}};
  for (const auto& [nom, valeur] : base) {
    // Of four draws, 0 drops the field, 1 replaces it with a random value, and 2 or 3 keep the
    // plausible one. Each field is thus right half of the time.
    const quint32 de = g.bounded(4);
    if (de == 0) continue;
    ajouter(nom, de == 1 ? texteAleatoire(g) : valeur);
  }
  // Zero to four extra fields. About one in ten gets a random name instead of a known one, cut to
  // 20 characters.
  const int n = int(g.bounded(0, 5));
  for (int i = 0; i < n; ++i)
    ajouter(g.bounded(10) == 0 ? texteAleatoire(g).left(20)
                               : kChampsAleatoires[g.bounded(kChampsAleatoires.size())],
            texteAleatoire(g));
  return r;
}

// What came back: the status, or -1 when the connection failed.
int envoyerAleatoire(httplib::Client& c, const RequeteAleatoire& r, QRandomGenerator& g) {
  // Starts as a failed result, since httplib::Result has to be built from a response and an error.
  httplib::Result res{nullptr, httplib::Error::Unknown};
  if (r.methode == "GET") {
    res = c.Get(r.chemin, r.champs, httplib::Headers{});
  } else if (r.methode != "DELETE" && g.bounded(4) == 0) {
    httplib::MultipartFormDataItems parties;
    for (const auto& [nom, valeur] : r.champs) parties.push_back({nom, valeur, {}, {}});
    res = r.methode == "POST" ? c.Post(r.chemin, parties) : c.Put(r.chemin, parties);
  } else {
    // Names and values are percent-encoded, so a "&", "=" or NUL inside one stays part of it
    // instead of splitting the form.
    std::string corps;
    for (const auto& [nom, valeur] : r.champs)
      corps += (corps.empty() ? "" : "&") +
               QUrl::toPercentEncoding(QString::fromStdString(nom)).toStdString() + '=' +
               QUrl::toPercentEncoding(QString::fromStdString(valeur)).toStdString();
    const char* type = "application/x-www-form-urlencoded";
    if (r.methode == "POST")
      res = c.Post(r.chemin, corps, type);
    else if (r.methode == "PUT")
      res = c.Put(r.chemin, corps, type);
    else
      res = c.Delete(r.chemin, corps, type);
  }
  // A result without a response converts to false. A read time-out ends here as well, so an
  // endpoint that hangs is counted as a failure too.
  return res ? res->status : -1;
}

class ServeurEssaiAleatoire : public TestServeurEssai {};

// Random requests on every endpoint of the stand-in, from a few clients at once: none may crash
// it or make it fail with a 500.
TEST_F(ServeurEssaiAleatoire, TroisMilleRequetesSansErreurServeur) {
  constexpr int kRequetes = 3000;
  constexpr int kClients = 4;
  constexpr quint32 kGraine = 20261217;
  const QStringList chemins = serveurEssai().chemins();
  // Also guards the modulo below, which needs a non-empty list.
  ASSERT_GE(chemins.size(), 10);
  serveurEssai().http().setJournal(false);

  // Hands out request numbers to the clients, so that together they send 3000 rather than 3000
  // each.
  std::atomic<int> suivante{0};
  QMutex mutex;
  QStringList echecs;
  QElapsedTimer chrono;
  chrono.start();
  std::vector<std::thread> clients;
  for (int k = 0; k < kClients; ++k) {
    clients.emplace_back([&, k, port = serveurEssai().port()] {
      // Each client has its own seed, since a generator must not be shared between threads without
      // a lock. The fields of a client's nth request are therefore repeatable, but its path is
      // not: that depends on which number the thread drew.
      QRandomGenerator g(kGraine + quint32(k));
      httplib::Client c("127.0.0.1", port);
      c.set_connection_timeout(5);
      c.set_read_timeout(20);
      // Drawing a number and advancing the counter is one atomic step, so no two clients send the
      // same one. The 240 s limit is checked between requests and does not interrupt one under
      // way.
      for (int i = suivante++; i < kRequetes && chrono.elapsed() < 240000; i = suivante++) {
        // Taking the paths in rotation spreads the requests evenly over the endpoints, which a
        // random choice would not guarantee.
        const RequeteAleatoire r = requeteAleatoire(g, chemins[i % chemins.size()]);
        const int statut = envoyerAleatoire(c, r, g);
        if (statut == 500 || statut < 0) {
          QMutexLocker verrou(&mutex);
          echecs.append(QStringLiteral("%1 %2 %3 ->%4")
                            .arg(QString::fromStdString(r.methode), QString::fromStdString(r.chemin),
                                 QString::fromStdString(r.description))
                            .arg(statut));
        }
      }
    });
  }
  // The threads hold references to locals of this test, and echecs is read below without the
  // mutex, so all of them must have finished first.
  for (std::thread& t : clients) t.join();
  // Each client stops after drawing one number too many, so a full run ends at 3000 + 4 = 3004. A
  // lower value than 3000 means the time limit cut it short.
  EXPECT_GE(suivante.load(), kRequetes) << "temps écoulé avant la fin (graine " << kGraine << ")";
  EXPECT_TRUE(echecs.isEmpty()) << "graine " << kGraine << ", " << echecs.size() << " échecs :\n"
                                << echecs.mid(0, 15).join(QLatin1Char('\n')).toStdString();
}

// Found by the random requests: a worker's change that names none of its columns made an empty SET.
TEST_F(ServeurEssaiAleatoire, UnChangementQuiNeNommeAucuneColonneEstRefuseSansErreurServeur) {
  // The data field decodes to {"a":1}, valid JSON whose only key is not a column. The refusal
  // arrives with status 200, so only the body tells it from a success.
  httplib::Client c("127.0.0.1", serveurEssai().port());
  const auto res = c.Post("/meruva/mob/api_personnel.php", "action=update&idm=E1&id=1&data=%7B%22a%22%3A1%7D",
                          "application/x-www-form-urlencoded");
  ASSERT_TRUE(res);
  EXPECT_EQ(res->status, 200);
  EXPECT_NE(res->body.find("Aucune donn"), std::string::npos) << res->body;
}

// A stand-in left running is sent the same large upload again and again: it keeps the latest
// requests for the tests to read, never all of them.
TEST_F(ServeurEssaiAleatoire, LeJournalDesRequetesResteBorne) {
  httplib::Client c("127.0.0.1", serveurEssai().port());
  // Reading 20 MB of form takes seconds on a loaded machine: the client's 5 s default gave up first.
  c.set_read_timeout(120);
  const std::string gros = "data=" + std::string(20 * 1024 * 1024, 'x');
  for (int i = 0; i < 6; ++i) {
    const auto res =
        c.Post("/meruva/mob/ping.php?n=" + std::to_string(i), gros, "application/x-www-form-urlencoded");
    ASSERT_TRUE(res);
  }
  // Six uploads of 20 MB must not all be kept. The last one has to be there whole, with its n read
  // from the query and its data from the body.
  const QList<RequeteHttp> gardees = serveurEssai().requetesRecues();
  ASSERT_FALSE(gardees.isEmpty());
  EXPECT_LT(gardees.size(), 6);
  EXPECT_EQ(gardees.last().parametre(QStringLiteral("n")), QStringLiteral("5"));
  EXPECT_EQ(gardees.last().champ(QStringLiteral("data")).size(), 20 * 1024 * 1024);

  // Ten requests more than the limit, numbered from 0. Exactly kRequetesGardees must remain,
  // ending with number kRequetesGardees + 9, so the oldest are the ones dropped.
  for (int i = 0; i < ServeurEssai::kRequetesGardees + 10; ++i)
    ASSERT_TRUE(c.Get("/meruva/mob/ping.php?k=" + std::to_string(i)));
  const QList<RequeteHttp> petites = serveurEssai().requetesRecues();
  EXPECT_EQ(petites.size(), ServeurEssai::kRequetesGardees);
  EXPECT_EQ(petites.last().parametre(QStringLiteral("k")),
            QString::number(ServeurEssai::kRequetesGardees + 9));
}

}  // namespace
