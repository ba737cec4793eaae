#pragma once

#include <QByteArrayView>
#include <QJsonObject>
#include <QString>

class ConnexionSqlite;
class ServeurEssai;

// api_une_fois.php: the once-only events of core/une_fois.h decided by the server. "prendre" takes
// things for one occurrence if no other holds them, in one transaction; "rendre" gives back a take whose
// row never came; "conflits" lists the firm's open conflicts and "regler" settles one. At the push
// the same record refuses the row of a second occurrence and keeps it as a conflict.
void enregistrerUneFois(ServeurEssai& serveur);

namespace une_fois_essai {
// Why the pushed row cannot be kept (an event its thing already had elsewhere), in French; empty when
// it can. A row that records an event and is kept becomes its thing's holder. Inside the push's
// transaction.
QString controlerPoussee(ConnexionSqlite& b, const QString& table, const QString& idm, QByteArrayView ligne);
// Whether controlerPoussee() has anything to look up for that row: false when its text alone shows that
// it names no event and no key of a refused one.
bool controleAFaire(const QString& table, QByteArrayView ligne);
// An online route's own write of `ligne` to `table`, inside the route's transaction: when the row records
// an event, the refusal in French (where and when) if another occurrence holds its thing, by a take of
// another device or by its kept row, and the route writes nothing; otherwise the row becomes its thing's
// kept one, as a pushed row does. `utilisateur` stands in for the row's own column when it has none.
QString tenirEnLigne(ConnexionSqlite& b, const QString& table, const QString& idm, const QJsonObject& ligne,
                     const QString& poste, const QString& utilisateur);
// The event key of a pushed row whose event the server refused whole, empty otherwise: the device
// that sent it marks every row of that event refused.
QString cleRefusee(ConnexionSqlite& b, const QString& idm, QByteArrayView ligne);
// The event `cle` refused whole for `motif`, from its row `ligne` of `table` that another rule refused:
// its rows kept so far are marked refused, those still to come are refused at their push.
void refuserEvenement(ConnexionSqlite& b, const QString& idm, const QString& cle, const QString& motif,
                      const QString& table, const QJsonObject& ligne);
// The firm's open conflicts.
int conflitsOuverts(ServeurEssai& serveur, const QString& idm);
}  // namespace une_fois_essai
