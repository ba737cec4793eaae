#include "support/serveur_essai_fixture.h"

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QThread>
#include <QThreadStorage>

#include "core/serveur_client.h"
#include "core/serveur_client_suivi.h"
#include "serveur_essai/serveur_essai.h"

namespace serveurEssaiFixture {
namespace {
// The stand-in's base as its endpoints leave it at their start, made once per program: a new server
// starts from a copy, and its endpoints then find their tables and rows already there (creating them
// all again took a quarter of a second under the sanitizers, for every test that starts a server).
QString baseModele() {
  static QTemporaryDir dossier;
  static const QString fichier = [] {
    { ServeurEssai modele(dossier.path()); }
    return ServeurEssai::fichierBase(dossier.path());
  }();
  return fichier;
}
}  // namespace
}  // namespace serveurEssaiFixture

ServeurEssaiLocal::ServeurEssaiLocal() {
  _avaitValeur = qEnvironmentVariableIsSet("MERUVA_SERVEUR");
  _ancienneValeur = qgetenv("MERUVA_SERVEUR");
  QFile::copy(serveurEssaiFixture::baseModele(), ServeurEssai::fichierBase(_dossier.path()));
  _serveur = std::make_unique<ServeurEssai>(_dossier.path());
  _serveur->demarrer(QStringLiteral("127.0.0.1"), 0);
  qputenv("MERUVA_SERVEUR", _serveur->adresse().toUtf8());
}

ServeurEssaiLocal::~ServeurEssaiLocal() {
  // The client's network thread stops first, while the server still holds its connections: a
  // connection the server closes under a request has the request sent again, which needs this
  // thread to rewind the body while this thread waits for the network thread (Qt gives up after 5 s).
  ServeurClient::instance().reinitialiser();
  _serveur.reset();
  // Requests left under way lost their thread: they end now, against the stopped server, rather
  // than staying under way into the next test. No event-loop turn here: a pass of the previous
  // test's work would run and write to the next test's server.
  serveurClientSuivi::abandonnerTout();
  if (_avaitValeur)
    qputenv("MERUVA_SERVEUR", _ancienneValeur);
  else
    qunsetenv("MERUVA_SERVEUR");
}

QString ServeurEssaiLocal::adresse() const { return _serveur->adresse(); }

void TestServeurEssai::SetUp() {
  TestDonnees::SetUp();
  if (HasFatalFailure()) return;
  _serveurEssai = std::make_unique<ServeurEssaiLocal>();
}

void TestServeurEssai::repondreJson(const QString& chemin, int statut, const QByteArray& corps, int fois,
                                    int delaiMs) {
  ComportementEssai c;
  c.statut = statut;
  c.corps = corps;
  c.typeContenu = QByteArrayLiteral("application/json");
  c.fois = fois;
  c.delaiMs = delaiMs;
  serveurEssai().setComportement(chemin, c);
}

bool TestServeurEssai::tuerEnfantPendantEcriture(QProcess& enfant, const char* variable,
                                                 const QString& filtre,
                                                 const std::function<bool(const QString& action)>& lecture) {
  // Shared with the server's thread, which may still hold a write when the test ends.
  auto retenir = std::make_shared<std::atomic<bool>>(true);
  auto recues = std::make_shared<std::atomic<int>>(0);
  serveurEssai().setIntercepteur(
      [retenir, recues, lecture](const RequeteHttp& r) -> std::optional<ReponseHttp> {
        if (lecture(r.valeur(QStringLiteral("action")))) return std::nullopt;
        ++*recues;
        while (*retenir) QThread::msleep(2);
        return std::nullopt;
      });
  lancerEnfant(enfant, variable, QStringLiteral("1"), filtre, dossier(), serveurEssai().adresse());
  bool fait = attendreEnfantPret(enfant, 180000);
  if (!fait) ADD_FAILURE() << "l'enfant n'a pas dit PRET";
  fait = fait && tuerEnfantA(
                     enfant, [recues] { return recues->load() > 0; }, 0);
  if (!fait) ADD_FAILURE() << "l'enfant n'a pas été tué pendant une écriture";
  fait = fait && enfantTermine(enfant, 30000);
  if (!fait) ADD_FAILURE() << "l'enfant tué ne s'est pas terminé";
  *retenir = false;
  return fait;
}

void TestServeurEssai::repondrePng(const QString& fin) {
  QByteArray png;
  QBuffer tampon(&png);
  tampon.open(QIODevice::WriteOnly);
  QImage(8, 8, QImage::Format_RGB32).save(&tampon, "PNG");
  serveurEssai().setIntercepteur([png, fin](const RequeteHttp& r) -> std::optional<ReponseHttp> {
    if (!r.chemin.endsWith(fin)) return std::nullopt;
    ReponseHttp rep;
    rep.corps = png;
    rep.typeContenu = "image/png";
    return rep;
  });
}

std::shared_ptr<StatutsEnAttente> TestServeurEssai::repondreEnAttente(const QString& chemin,
                                                                      const QString& message) {
  auto script = std::make_shared<StatutsEnAttente>();
  ServeurEssai* serveur = &serveurEssai();
  serveurEssai().setIntercepteur(
      [script, serveur, chemin, message](const RequeteHttp& r) -> std::optional<ReponseHttp> {
        if (r.chemin != chemin) return std::nullopt;
        const int n = ++script->recus;
        while (script->retenir && serveur->http().patienter(5)) {
        }
        return ReponseHttp::json(QJsonObject{{"code", "2"}, {"message", message.arg(n)}});
      });
  return script;
}

QList<CoupureReponse> coupuresReponse(bool avecRefus) {
  QList<CoupureReponse> c{{"faite, réponse perdue une fois", false, true, 1},
                          {"faite, plus de réponse", false, true, 2},
                          {"jamais reçue", false, false, 2}};
  if (avecRefus) c.append({"refusée", true, false, 0});
  return c;
}

QList<RequeteHttp> etapesRecues(const QList<RequeteHttp>& requetes) {
  QList<RequeteHttp> l;
  for (const RequeteHttp& r : requetes) {
    if (r.valeur(QStringLiteral("action")) != QLatin1String("operation")) {
      l << r;
      continue;
    }
    for (const QJsonValue& v : QJsonDocument::fromJson(r.valeur(QStringLiteral("etapes")).toUtf8()).array()) {
      RequeteHttp etape;
      etape.chemin = r.chemin;
      const QJsonObject o = v.toObject();
      for (auto it = o.begin(); it != o.end(); ++it) etape.champs.append({it.key(), it.value().toString()});
      // The firm is the call's, and so is the branch when the step names none, as the server adds them.
      etape.champs.append({QStringLiteral("idm"), r.valeur(QStringLiteral("idm"))});
      if (!o.contains(QStringLiteral("id_suc")) && r.aChamp(QStringLiteral("id_suc")))
        etape.champs.append({QStringLiteral("id_suc"), r.valeur(QStringLiteral("id_suc"))});
      l << etape;
    }
  }
  return l;
}

void TestServeurEssai::perdreReponses(const QStringList& actions, int fois, bool faites) {
  auto reste = std::make_shared<std::atomic<int>>(fois);
  serveurEssai().setIntercepteur(
      [this, actions, reste, faites](const RequeteHttp& r) -> std::optional<ReponseHttp> {
        // The request done on the way through comes back here: it goes to its endpoint. Not a
        // thread_local: mold 1.10 may lay a one-byte .tbss outside the program's pages, and the
        // program then fails to load.
        static QThreadStorage<bool> dedans;
        if (dedans.localData() || !actions.contains(r.valeur(QStringLiteral("action"))) ||
            reste->fetch_sub(1) <= 0)
          return std::nullopt;
        if (faites) {
          dedans.setLocalData(true);
          serveurEssai().appeler(r.chemin, r);
          dedans.setLocalData(false);
        }
        return ReponseHttp::texte(QStringLiteral("Connexion interrompue"), 502);
      });
}

void TestServeurEssai::TearDown() {
  _serveurEssai.reset();
  TestDonnees::TearDown();
}
