#pragma once

#include <QHash>
#include <QList>
#include <QMutex>
#include <QSet>
#include <QString>
#include <QStringList>
#include <atomic>
#include <functional>
#include <memory>
#include <optional>

#include "core/connexion_sqlite.h"
#include "core/serveur_http.h"
#include "serveur_essai/garde_entreprise_essai.h"

// What a test makes an endpoint do instead of its usual answer.
struct ComportementEssai {
  int delaiMs = 0;  // wait this long before answering (cut short when the server stops)
  int statut = 0;   // when not 0: answer this status with `corps` instead of the endpoint
  QByteArray corps{};
  QByteArray typeContenu = QByteArrayLiteral("text/plain; charset=utf-8");
  int fois = -1;  // how many requests it applies to; -1: until cleared
  // While it holds true the answer waits, however long the test takes meanwhile (cut short when the
  // server stops): an answer that must come after a step of the test, not after a guessed time.
  std::shared_ptr<std::atomic<bool>> retenue{};
};

// Test equipment standing in for the firm's account server (not the maker's server): a
// ServeurHttp with its own SQLite file, <dossier>/serveur_essai.db. Each group of endpoints
// registers itself from its own file (endpoints.h); every endpoint answers GET and POST alike,
// as the PHP endpoints do, and goes through the test hooks below.
class ServeurEssai {
 public:
  explicit ServeurEssai(const QString& dossier);
  ~ServeurEssai();
  ServeurEssai(const ServeurEssai&) = delete;
  ServeurEssai& operator=(const ServeurEssai&) = delete;

  // Loopback by default; port 0 picks a free one. Throws ErreurMeruva when it cannot bind.
  void demarrer(const QString& hote = QStringLiteral("127.0.0.1"), int port = 0);
  void arreter();
  int port() const { return _http.port(); }
  QString adresse() const { return _http.adresse(); }  // "http://127.0.0.1:<port>"
  QString dossier() const { return _dossier; }
  // The stand-in's SQLite file in `dossier`.
  static QString fichierBase(const QString& dossier);

  // For the endpoint files. The handler runs on a server thread, once its request passed the door
  // (garde_entreprise_essai::refusRequete). A route that answers for each of its rows (acknowledged or
  // rejected with its reason, by the same bounds and firm rule) judges them itself: `ParLaRoute`.
  enum class Lignes { ALaPorte, ParLaRoute };
  void endpoint(const QString& chemin, GestionnaireHttp gestionnaire, Lignes lignes = Lignes::ALaPorte);
  QStringList chemins() const;  // every endpoint path, in the order registered
  // The endpoint's answer to a request built in the process, as the network would bring it (tests that
  // walk every route without a socket per request). A path nobody registered answers 404.
  ReponseHttp appeler(const QString& chemin, RequeteHttp requete);
  ServeurHttp& http() { return _http; }

  // The stand-in's database, one caller at a time (handlers run on several server threads). A handler
  // run as a step of an operation takes it again on the thread that holds it, inside its transaction.
  template <typename F>
  decltype(auto) avecBase(F&& f) {
    QMutexLocker verrou(&_mutexBase);
    garde_entreprise_essai::appliquer(_base, _garde);
    return f(_base);
  }

  // Test hooks. A behaviour applies to one endpoint path, or to one path of a route with captures
  // ("/meruva/images_abonnes/lent.jpg" as well as ".../:nom"); an interceptor sees every endpoint
  // request first and answers in place of the endpoint when it gives a response.
  using Intercepteur = std::function<std::optional<ReponseHttp>(const RequeteHttp&)>;
  void setComportement(const QString& chemin, const ComportementEssai& comportement);
  void setIntercepteur(Intercepteur intercepteur);
  void effacerComportements();  // behaviours and interceptor
  // Lets go the answers `retenue` holds and drops the behaviours that hold on it, so that a request the
  // client gave up on before the stand-in read it is not waited for afterwards.
  void lacherRetenue(const std::shared_ptr<std::atomic<bool>>& retenue);

  // The endpoint requests received, oldest first: all of them, or those of one path. Only the
  // latest are kept, so that a stand-in left running does not grow with what it is sent.
  static constexpr int kRequetesGardees = 2000;
  static constexpr qint64 kOctetsGardes = 64 * 1024 * 1024;
  QList<RequeteHttp> requetesRecues(const QString& chemin = {}) const;
  void oublierRequetes();
  // Requests whose answer is held (`retenue`) or being written after release: a test that lets held
  // requests go waits for 0 before it looks at what they changed.
  int retenuesEnCours() const { return _retenuesEnCours.load(); }
  // Whether a running stand-in has a behaviour that makes requests wait (a delay or `retenue`) and
  // has not applied it yet. A client that gives up on a request the stand-in has not read yet would
  // leave that wait to its next request.
  static bool requeteQuiAttendAVenir();

 private:
  ReponseHttp traiter(const QString& chemin, const GestionnaireHttp& gestionnaire, const RequeteHttp& r);
  // The request past its behaviours: the door, then its handler.
  ReponseHttp passer(const QString& chemin, const GestionnaireHttp& gestionnaire, const RequeteHttp& r);
  // The door's refusal of a request to `chemin`, empty when it may pass.
  QString passerLaPorte(const QString& chemin, const RequeteHttp& r);
  // Action "operation" on any route: its steps in one transaction, once per firm and key.
  ReponseHttp operation(const QString& chemin, const GestionnaireHttp& gestionnaire, const RequeteHttp& r);

  QString _dossier;
  ServeurHttp _http;
  QRecursiveMutex _mutexBase;
  ConnexionSqlite _base;
  garde_entreprise_essai::Etat _garde;
  mutable QMutex _mutexEssai;  // behaviours, interceptor, received requests
  QHash<QString, ComportementEssai> _comportements;
  Intercepteur _intercepteur;
  QList<RequeteHttp> _recues;
  qint64 _octetsRecus = 0;  // of the requests kept
  void garderRequete(const RequeteHttp& r);
  QStringList _chemins;
  QHash<QString, GestionnaireHttp> _gestionnaires;
  QSet<QString> _lignesParLaRoute;
  std::atomic<int> _retenuesEnCours{0};
  QHash<QString, int> _appliques;  // requests each behaviour has applied to since it was set
  bool attendUneRequete() const;
};
