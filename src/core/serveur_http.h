#pragma once

#include <QByteArray>
#include <QHash>
#include <QJsonValue>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>

// Text pairs in the order they came (query parameters, form fields).
using ChampsHttp = QList<QPair<QString, QString>>;

struct FichierRecu {
  QString champ;
  QString nomFichier;
  QString typeMime;
  QByteArray contenu;
};

// One request as a handler sees it.
struct RequeteHttp {
  QString methode;                   // "GET", "POST", ...
  QString chemin;                    // the decoded path
  QByteArray cible;                  // the raw target (path and query) as received, still encoded
  QStringList segments;              // the raw path cut at "/" then decoded: a "%2F" stays inside its segment
  QHash<QString, QString> captures;  // the ":nom" segments of the route
  QStringList reste;                 // the segments a trailing "*" of the route matched
  ChampsHttp parametres;             // the query
  ChampsHttp champs;  // form fields: application/x-www-form-urlencoded or the text parts of a multipart
  QList<FichierRecu> fichiers;                   // the file parts of a multipart
  QList<QPair<QByteArray, QByteArray>> entetes;  // as received
  QByteArray corps;                              // the raw body (empty for a multipart)
  QString adresseDistante;

  QString parametre(const QString& nom, const QString& defaut = {}) const;
  QString champ(const QString& nom, const QString& defaut = {}) const;
  bool aChamp(const QString& nom) const;
  // The form field, else the query parameter (PHP's $_REQUEST).
  QString valeur(const QString& nom, const QString& defaut = {}) const;
  QByteArray entete(const QByteArray& nom) const;  // case-insensitive
};

struct ReponseHttp {
  int statut = 200;
  QByteArray typeContenu = QByteArrayLiteral("text/plain; charset=utf-8");
  QByteArray corps;
  QList<QPair<QByteArray, QByteArray>> entetes;
  bool sansLongueur = false;  // sent in chunks, without Content-Length
  // False when the handler accounts for the request in log lines of its own (a flood of refused
  // tries summed up): the server's line for it is left out.
  bool journal = true;

  static ReponseHttp texte(const QString& texte, int statut = 200);
  static ReponseHttp json(const QJsonValue& valeur, int statut = 200);  // object or list
};

using GestionnaireHttp = std::function<ReponseHttp(const RequeteHttp&)>;

// Where a handler runs: on one of the server's threads, or on the UI thread (a queued call to an
// object living there, the server thread waiting for the answer) when it touches the application's
// database or other UI-thread objects.
enum class FilHttp { Serveur, Interface };

// What one client may take from the server, so that none can exhaust its memory or its threads.
struct LimitesHttp {
  // A larger body is refused with 413, unread when its length is announced. Every byte after the
  // headers counts, a multipart's boundaries and part headers too.
  qint64 corpsMax = 64 * 1024 * 1024;
  int partiesMax = 1000;  // parts of one multipart body; one more is refused with 413
  int delaiLectureS = 5;  // a client silent this long (request line, headers, body) is dropped
  // The request line and headers must all have come within this, however slowly they drip in.
  int delaiEnteteMs = 10000;
  // Likewise for the body, counted from its head: its first corpsSansDebit bytes within
  // delaiCorpsMs, then at least debitCorpsMin bytes a second on average. Past delaiCorpsMs each
  // fenetreCorpsMs must also bring debitCorpsMin bytes a second, whatever came before: a burst buys no
  // credit for a drip. The whole body, however fast, within delaiCorpsMs and its announced length at
  // debitCorpsMin, and never more than delaiCorpsMaxMs.
  int delaiCorpsMs = 10000;
  qint64 corpsSansDebit = 64 * 1024;
  qint64 debitCorpsMin = 16 * 1024;
  int fenetreCorpsMs = 5000;
  int delaiCorpsMaxMs = 300000;
  // Bodies of one address read on serving threads at once (those past a megabyte still coming;
  // from every address together, half the threads): one more is answered 503.
  int corpsEnLectureParAdresse = 4;
  // Connections one address may hold at once, counted when they are accepted; one more is answered
  // 503 and closed. A connection waiting for its headers, or for a body of up to a megabyte, holds
  // no thread.
  int connexionsParAdresse = 32;
  // From every address together; when they are all taken, the oldest connection still waiting for
  // its headers gives its slot to the new one (503 to it), else the new one is answered 503.
  int connexionsMax = 512;
  // Requests whose headers have all come, waiting for a thread; one more is answered 503.
  int fileMax = 256;
  int delaiEcritureS = 5;  // likewise for one that stops reading the answer
  // Threads serving connections: one more starts whenever all are busy, so a few stalled clients
  // never hold the others up.
  int filsMax = 64;
};

// Our one wrapper over cpp-httplib. Routes match the path segment by segment: literal segments,
// ":nom" captures one segment (RequeteHttp::captures), a final "*" takes the rest, zero or more
// segments (RequeteHttp::reste).
// The first route registered that matches answers; registering the same method and pattern again
// replaces the handler. Routes may be added while the server runs. One console line per request:
// "[<nom>] <METHOD> <path> -> <status> (<n> ms)" (the query is not logged: it may hold secrets).
class ServeurHttp {
 public:
  explicit ServeurHttp(const QString& nom = QStringLiteral("ServeurHttp"));
  ~ServeurHttp();  // stops the server
  ServeurHttp(const ServeurHttp&) = delete;
  ServeurHttp& operator=(const ServeurHttp&) = delete;

  void get(const QString& motif, GestionnaireHttp gestionnaire, FilHttp fil = FilHttp::Serveur);
  void post(const QString& motif, GestionnaireHttp gestionnaire, FilHttp fil = FilHttp::Serveur);
  // methode: "GET", "POST", "PUT", "PATCH", "DELETE", or "*" for any.
  void route(const QString& methode, const QString& motif, GestionnaireHttp gestionnaire,
             FilHttp fil = FilHttp::Serveur);
  // Runs before any route, on the server's threads: an answer it gives goes out instead (a refusal).
  void setGarde(std::function<std::optional<ReponseHttp>(const RequeteHttp&)> garde);
  void setJournal(bool actif);
  // Taken into account at the next demarrer().
  void setLimites(const LimitesHttp& limites);
  LimitesHttp limites() const;

  // Binds (port 0: a free one) and serves from a thread of its own. Throws ErreurMeruva when the
  // address cannot be bound or the server is already running.
  void demarrer(const QString& adresse = QStringLiteral("127.0.0.1"), int port = 0);
  // Stops listening, ends the waits of patienter() and of UI-thread calls, and joins the threads.
  void arreter();
  bool enMarche() const;
  int port() const;
  QString hote() const;
  QString adresse() const;  // "http://<host>:<port>"

  // Sleeps up to ms; returns false at once when the server stops (for handlers that answer slowly).
  bool patienter(int ms) const;

  // For tests: the next n thread starts of any server fail, as when the system refuses one.
  static void echouerDemarragesFils(int n);
  // For tests, from every server together: what a test waits on instead of a guessed time.
  struct CompteursEssai {
    int appelsInterface = 0;   // handlers' calls handed to the UI thread, not yet answered
    qint64 octetsAttente = 0;  // read from connections waiting for their request, since the start
    int enFile = 0;            // whole requests waiting for a serving thread
  };
  static CompteursEssai compteursEssai();

  // One request served from bytes, without a socket, for the fuzz target: the same follow-up of its
  // head and body as a connection gets, then the same parsing, limits and routes, with the limits
  // of setLimites(). `morceaux`: the reads that bring the bytes, in order. Not while the server runs.
  struct EssaiOctets {
    QByteArray reponse;
    bool tenue = false;   // the connection would still be waiting for bytes, without a thread
    bool auDela = false;  // reading the request asked for bytes beyond those given
  };
  EssaiOctets essayerOctets(const QList<QByteArray>& morceaux);

 private:
  struct Etat;
  std::unique_ptr<Etat> d;
};
