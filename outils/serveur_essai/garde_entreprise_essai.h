#pragma once

#include <QString>

class ConnexionSqlite;

// Every row the stand-in files under a firm (a table with an `idm` column) is written only by that
// firm: while a request that names its firm (`idm`) is served, SQLite itself refuses to insert, change
// or delete a row of another firm, whichever route's statement tries. A route thus takes the firm
// from the sender, never from the row, or is refused with « Ligne d'une autre entreprise ». Requests
// that name no firm (sign-up, the parents' portal, recovery) are keyed by e-mail, number or token
// and left to their routes.
namespace garde_entreprise_essai {
// The sender of the request this thread serves, for the writes it makes meanwhile; empty: none.
class Expediteur {
 public:
  explicit Expediteur(const QString& idm);
  ~Expediteur();
  Expediteur(const Expediteur&) = delete;
  Expediteur& operator=(const Expediteur&) = delete;

 private:
  QString _avant;
};

// What the base was last handed, kept beside it.
struct Etat {
  qint64 versionSchema = -1;
  QString expediteur;
  bool pose = false;
};
// Installs the guard on every firm table the base holds that has none yet (tables made later get it
// at the next call), and hands the base the sender of this thread's request. Cheap when nothing
// changed: one read of the schema's version.
void appliquer(ConnexionSqlite& base, Etat& etat);
}  // namespace garde_entreprise_essai
