#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QJsonValue>
#include <QList>
#include <QSet>
#include <QString>
#include <QVariant>
#include <optional>

#include "core/erreur.h"

class ConnexionSqlite;
class QJsonObject;
class QVariant;
class ServeurEssai;

// The stand-in's push endpoint keeps the rows it receives keyed by (table, iu) under their firm: a row
// sent again by its firm replaces its former copy, one of another firm is refused, and one without a
// key of its own (none, "no", "0"...) is refused, as a key that two rows can share would let one
// replace the other. Rows are checked as the uploads by hand are (controle_envois_essai.h). Failures
// are scripted with ServeurEssai::setComportement on
// "/meruva/mob/api_auto_sync.php" (status 500, a body that is not JSON, a delay past the client's
// time-out); the helpers below script refusals and read what the server holds.
namespace auto_sync_essai {
// The firm's one copy of a row, whichever route brought it (the engine's push or an upload by
// hand): what the pulls serve. A copy received again replaces the former one, and a route's own copy
// of the key follows it (lignes_poussees_essai::suivre). A line never changes firm: false, and nothing
// written, when the key is another firm's line.
inline const QString kAutreEntreprise = QStringLiteral("Ligne d'une autre entreprise");
// The device that sent a row and its send's number (none for a row of an upload or of the stand-in).
struct Provenance {
  QString poste;
  QVariant envoi;
};
// `copies` false: no route keeps a copy of the firm's rows of that table (lignes_poussees_essai::copiesDe,
// asked once for a batch), so none is followed.
bool garder(ConnexionSqlite& b, const QString& table, const QString& iu, const QString& idm,
            const QString& idSuc, const QVariant& lid, const QString& donnees,
            const Provenance& provenance = {}, bool copies = true);
// A batch's rows kept as garder() keeps each in turn (`copies` false), in one statement: the keys of
// another firm's lines, left unwritten. Each row's text lies within `textes`, in UTF-8, and is stored
// as those bytes; a row that gardableEnLot() turns down is for garder().
struct LigneEnLot {
  QString iu;
  QJsonValue lid;
  QByteArrayView texte;
  QByteArray rang;  // rangEnLot(), when made ahead of the base's lock; made by garderEnLot() when empty
};
bool gardableEnLot(const LigneEnLot& ligne, QByteArrayView textes);
// The row's place in the batch's statement: [iu, local id, where its text starts in `textes`, its length].
QByteArray rangEnLot(const LigneEnLot& ligne, QByteArrayView textes);
QSet<QString> garderEnLot(ConnexionSqlite& b, const QString& table, const QString& idm, const QString& idSuc,
                          QByteArrayView textes, const QList<LigneEnLot>& lignes,
                          const Provenance& provenance);
// The same for a row the stand-in writes itself (an online action), taken as a JSON object: the
// other firm's line is refused by a throw, so that the caller's transaction leaves nothing. The row is
// judged first by the firm's ceilings and once-only record as a pushed one is, so that what it takes is
// held before any device's next reception; a row held already as it stands holds nothing twice. A
// refusal throws RefusJuge.
void garderOuRefuser(ConnexionSqlite& b, const QString& table, const QString& iu, const QString& idm,
                     const QString& idSuc, const QVariant& lid, const QJsonObject& ligne);
// The judgement alone: a route's write of several rows judges them all before the first lands, so
// that each is judged against the firm's state before the event, as a device's grant is asked before it
// writes. Throws RefusJuge.
void juger(ConnexionSqlite& b, const QString& table, const QString& iu, const QString& idm,
           const QJsonObject& ligne);
// A route's row that a ceiling or the once-only record refuses: the route's whole write falls with it
// (its transaction rolled back), and its answer is the refusal a draw gets (plafonds_essai::depasse()),
// or a once-only take's.
class RefusJuge : public ErreurMeruva {
 public:
  RefusJuge(const QString& message, bool plafond) : ErreurMeruva(message), _plafond(plafond) {}
  bool plafond() const { return _plafond; }

 private:
  bool _plafond;
};
inline const QString kSansIdentifiant = QStringLiteral("Ligne sans identifiant");
// Why a row of that key is not kept; empty when the key is a real one.
QString refusCle(const QString& iu);
// Refuses the row of that table and local id in every later batch, with that reason.
void refuser(ServeurEssai& serveur, const QString& table, qint64 lid, const QString& raison);
void accepterTout(ServeurEssai& serveur);
// Rows held for the table; how many times their copies were received in all.
int lignes(ServeurEssai& serveur, const QString& table);
int receptions(ServeurEssai& serveur, const QString& table);
// The row as last received, by its iu.
std::optional<QJsonObject> ligne(ServeurEssai& serveur, const QString& table, const QString& iu);
}  // namespace auto_sync_essai
