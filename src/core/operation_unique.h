#pragma once

#include <qcoro/qcorotask.h>
#include <QJsonObject>
#include <QList>
#include <QString>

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
  QString empreinte;            // set when the key came from reprise(): forgotten once answered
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

// For an operation with no key of its own (a new exchange, a new ticket): `empreinte` says what it does
// (the same amount for the same client...). While a call for it got no answer, the same operation gets
// back the value it was sent with, after a restart too; otherwise `nouvelle`, kept until the server answers.
QString reprise(const QString& empreinte, const QString& nouvelle);

inline constexpr char kSansReponse[] =
    "Pas de réponse du serveur : l'opération a peut-être été enregistrée. Réessayez : elle ne sera pas "
    "faite deux fois.";
}  // namespace operationUnique
