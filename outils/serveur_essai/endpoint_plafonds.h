#pragma once

#include <QByteArrayView>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <functional>
#include <optional>

#include "core/plafonds.h"
#include "core/serveur_http.h"

class ConnexionSqlite;
class ServeurEssai;

// api_plafonds.php: the ceilings of core/plafonds.h judged by the server. "tirer" grants the draws of
// one write in one transaction when each thing's draws so far and this one stay within its ceiling;
// "rendre" gives back draws whose row never came. At the push the same rule refuses the draw row that
// no longer fits and lists it with the firm's open conflicts (api_une_fois.php's "conflits").
void enregistrerPlafonds(ServeurEssai& serveur);

namespace plafonds_essai {
// An online route's draws, inside its transaction: the refusal in French (what is left, where and
// when) of the first that does not fit, the route then writing nothing; else each counts from now on as
// a kept row's does.
QString tirerEnLigne(ConnexionSqlite& b, const QString& idm, const QList<plafonds::Demande>& demandes,
                     const QString& poste, const QString& utilisateur);
// The same as the route's refusal: "depasse" and what the thing may still take ("reste"), as the
// take's own answer gives them; none when every draw fits.
std::optional<ReponseHttp> refusEnLigne(ConnexionSqlite& b, const QString& idm,
                                        const QList<plafonds::Demande>& demandes, const QString& poste,
                                        const QString& utilisateur);
// The thing's balance in `devise`, in units (unites()): what its ceiling rows hold less what its draws
// took, read through its declaration from the rows an online route reads in place of its stand-in
// table `propre` (its own and the pushed ones), so that an online write is judged as a push is. For a
// ceiling whose draws and ceiling rows share that one table.
qint64 soldeEnLigne(ConnexionSqlite& b, const plafonds::Plafond& p, const QString& propre, const QString& idm,
                    const QString& chose, const QString& devise);
// Inside the push's transaction: a draw that fits is kept and counts from now on; one that does not
// gets its refusal in French, where and when the last draw was made, and is listed as a conflict; a
// draw taken back no longer counts. Empty when the row can be kept. The ceiling is read from the
// pushed rows the server keeps. `tenus` (tiragesTenus(), which it keeps up to date): a row outside it holds
// no draw to give back.
QString controlerPoussee(ConnexionSqlite& b, const QString& table, const QString& idm, QByteArrayView ligne,
                         QSet<QString>* tenus = nullptr);
// Whether controlerPoussee() has anything to look up for that row, with the same `tenus`: false when no
// ceiling draws on its table, or when its text alone shows it draws on nothing and holds no draw.
bool controleAFaire(const QString& table, QByteArrayView ligne, const QSet<QString>* tenus = nullptr);
// The keys among `cles` (a batch's rows of that table) that hold a draw already: most rows of a push hold
// none, so the batch asks once rather than each row giving back what it does not hold.
QSet<QString> tiragesTenus(ConnexionSqlite& b, const QString& table, const QString& idm,
                           const QStringList& cles);
// The same with the keys already written as a JSON array of texts.
QSet<QString> tiragesTenus(ConnexionSqlite& b, const QString& table, const QString& idm,
                           const QString& clesJson);
// A route's refusal of a draw, as api_plafonds.php answers one: "depasse" and the message.
ReponseHttp depasse(const QString& message);
// An online route's row of the device table `table`, inside the caller's transaction, judged as the
// push judges it, so that an exit that fits is held as the firm's draw and a normal device asking for the
// same money is refused before it has received the row; `poser` then writes it. The refusal when it no
// longer fits (listed as the push lists it), `poser` not called; else empty.
QString ecrireJugee(ConnexionSqlite& b, const QString& table, const QString& idm, const QVariantMap& ligne,
                    const std::function<void(const QVariantMap&)>& poser);
// The rows of one online write, all or none, each through ecrireJugee(): the answer refusing the
// whole write ("depasse" and the message) at the first that no longer fits, nothing of it staying,
// not even the conflict a push would list; none when every row is written.
std::optional<ReponseHttp> ecrireJugees(ConnexionSqlite& b, const QString& table, const QString& idm,
                                        const QList<QVariantMap>& lignes,
                                        const std::function<void(const QVariantMap&)>& poser);
}  // namespace plafonds_essai

namespace plafonds_essai {
// refusEnLigne() for a route that is the only judge, its device checking nothing itself: a ceiling the
// server holds nothing of has nothing to take (a withdrawal from an account no deposit reached). A
// refused write of draws on one thing answers as "reste" what the thing held before it.
std::optional<ReponseHttp> refusSeulJuge(ConnexionSqlite& b, const QString& idm,
                                         const QList<plafonds::Demande>& demandes, const QString& poste,
                                         const QString& utilisateur);
}  // namespace plafonds_essai
