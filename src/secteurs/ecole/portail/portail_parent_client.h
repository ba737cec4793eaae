#pragma once

#include <qcoro/qcorotask.h>
#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QPair>
#include <QString>
#include <optional>

// How an action of the parents' portal ended.
enum class IssuePortail {
  Succes,       // an object whose `status` is "success"
  Refus,        // any other decoded answer
  PasDeCredit,  // `status` "no_credit" (code requests)
  SansReponse,  // no connection, the time limit, a body that is not JSON
};

struct ReponsePortail {
  IssuePortail issue = IssuePortail::SansReponse;
  QJsonObject objet;  // the answer when it is an object
  bool estObjet = false;
  QByteArray corps;  // the body as received, for values read as written

  bool succes() const { return issue == IssuePortail::Succes; }
  // A top-level whole number read from the value as written: "12" and 12 give 12; 12.0, "12.5"
  // or a missing value give the default (a decoded 12.0 would pass for 12).
  int entierEcrit(const QString& cle, int defaut = 0) const;
  // The answer's `message` as text, or the default given.
  QString messageOu(const QString& defaut) const;
  // What a screen says when the answer is no success: the server's refusal, else no connection.
  QString messageEchec() const;
};

// The one client of the parents' portal endpoint: form posts, `action` first then the fields in
// the order given; after the sign-in the stored token follows `telephone`. Fields are never logged.
class PortailParentClient {
 public:
  static const QString kChemin;  // "/meruva/mob/api_parent_mobile.php"
  static constexpr int kDelaiMs = 20'000;
  static constexpr int kDelaiLongMs = 25'000;

  using Champs = QList<QPair<QString, QString>>;

  // The five sign-in actions: no token.
  static QCoro::Task<ReponsePortail> avantConnexion(QString action, Champs champs, int delaiMs = kDelaiMs);
  // Every other action: `telephone`, then the stored token ("" when none), then the other fields.
  static QCoro::Task<ReponsePortail> connecte(QString action, QString telephone, Champs champs,
                                              int delaiMs = kDelaiMs);
  // A write of a connected action under `cle`, done once by the server however often it is asked
  // (a retry after a cut): whether the server holds it. A refusal or no answer is logged.
  static QCoro::Task<bool> ecrireUneFois(QString action, QString telephone, Champs champs, QString cle,
                                         int delaiMs = kDelaiMs);
  // The time limit of an action.
  static int delaiDe(const QString& action);

  // Reads the body of an answer as the portal does (exposed for the announcements desk).
  static ReponsePortail lireCorps(int statutHttp, const QByteArray& corps, bool repondu);
};

// The portal's readers of answer values.
namespace portail {
// Text form of a string or a number; "" otherwise.
QString texte(const QJsonObject& o, const QString& cle);
// A whole number written as text or number ("12", 12); "12.5", "abc" or missing give the default.
int entier(const QJsonObject& o, const QString& cle, int defaut = 0);
// A real number or its text form; the default when missing or unreadable.
double reel(const QJsonObject& o, const QString& cle, double defaut);
// A JSON number only; the default otherwise.
double nombre(const QJsonObject& o, const QString& cle, double defaut = 0);
// A list whose every element is an object, else none (the answer then counts as no answer).
std::optional<QList<QJsonObject>> objets(const QJsonObject& o, const QString& cle);
// Fields built outside coroutine bodies: GCC 12 miscompiles braced lists inside them.
QList<QPair<QString, QString>> champs(const QString& cle, const QString& valeur);
QList<QPair<QString, QString>> champs(const QString& cle1, const QString& valeur1, const QString& cle2,
                                      const QString& valeur2);
// The non-empty ones of the class, section and option names, joined by " • ".
QString ligneClasse(const QJsonObject& enfant);
}  // namespace portail
