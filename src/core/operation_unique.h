#pragma once

#include <qcoro/qcorotask.h>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>

#include "core/serveur_client.h"

// One online operation that used to be several posts, sent as one call (action "operation") that the
// server does in one transaction, once per firm and key: its `etapes` are the posts' fields in their
// order (the firm is the call's), `cle` names it.
namespace operationUnique {

struct Appel {
  QString chemin;         // the endpoint of the call, and of every step that names none
  ChampsFormulaire base;  // action "operation", the firm and the branch
  QString cle;            // the same operation sent again carries the same key
  QList<ChampsFormulaire> etapes;
  int delaiMs = 20000;
  QList<PieceJointe> fichiers;  // sent as a multipart beside the fields; every step sees them
  QString empreinte;            // set when the key came from reprise(): kept until faite()
  QString sansMessage = QStringLiteral("Erreur serveur");  // a refusal that says nothing
};

// The call's form fields (without its files).
ChampsFormulaire champs(const Appel& a);
// Names the endpoint a step goes to when it is not the call's.
void versChemin(ChampsFormulaire& etape, const QString& chemin);
// The step's `champ` is what an earlier step of the call answered under that name (the name the server
// gave an uploaded file).
void reprendre(ChampsFormulaire& etape, const QString& champ);

// Sends the call and gives the server's answer ("deja_fait" true when the key was done before). An answer
// lost on the way is asked for once more under the same key, which the server does not do twice: what it
// says then is the truth. When no answer comes at all, throws ErreurServeur saying that the operation may
// have been done and that trying it again will not do it twice. A refusal is thrown as ErreurMeruva with the
// server's text.
QCoro::Task<QJsonObject> envoyer(Appel a);

// One write of a route sent as an operation of that one step (or of its several steps of one route), of
// the firm and branch the first step names: asked again under `cle`, it is not done twice. Every online
// write goes this way, so that a retry after a cut finds it done (`dejaFaite`).
QCoro::Task<QJsonObject> ecrire(QString chemin, QList<ChampsFormulaire> etapes, QString cle,
                                int delaiMs = 20000);
// The same for a write with no key of its own: its key is the one kept for `empreinte` (reprise()) until
// the server has answered.
QCoro::Task<QJsonObject> ecrireSansCle(QString chemin, ChampsFormulaire etape, QString empreinte,
                                       int delaiMs = 20000);
// What a step does, for ecrireSansCle: its fields but those a new try mints again (keys, moments).
QString empreinte(const QString& chemin, const ChampsFormulaire& etape, const QStringList& sauf = {});

// For an operation with no key of its own (a new exchange, a new ticket): `empreinte` says what it does
// (the same amount for the same client...). Until the operation is known done on the device, the same
// operation gets back the value it was sent with, after a restart too (a kill between the server's answer
// and the screen showing it included); otherwise `nouvelle`, kept until then. A refusal forgets it.
QString reprise(const QString& empreinte, const QString& nouvelle);
// The operation of `empreinte` is done on the device (its rows written, its result shown): the same content
// is a new operation from now on.
void faite(const QString& empreinte);
// The server's answer says the key was done before: a retry after a cut, nothing done again.
bool dejaFaite(const QJsonObject& reponse);

inline constexpr char kDejaFaite[] =
    "Cette opération était déjà enregistrée (avant la coupure) : elle n'a pas été faite une seconde fois.";

inline constexpr char kSansReponse[] =
    "Pas de réponse du serveur : l'opération a peut-être été enregistrée. Réessayez : elle ne sera pas "
    "faite deux fois.";
}  // namespace operationUnique
