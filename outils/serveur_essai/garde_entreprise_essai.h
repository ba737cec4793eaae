#pragma once

#include <QString>
#include <functional>

class ConnexionSqlite;
struct RequeteHttp;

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

// Whether the branch is, in the stand-in's accounts, a branch of a firm other than `idm`, a firm the
// stand-in knows: a branch it has never heard of is nobody's.
bool brancheDUneAutreFirme(ConnexionSqlite& base, const QString& idm, const QString& branche);
// The door every request passes before its route: why no route may serve it, in French; empty when
// one may. Whatever it carries (its fields, and the members of the rows a field holds as JSON) is
// read as the stored row would hold it: a value under a name the devices' schema keeps as a number
// keeps the one table of bounds (core/bornes_colonnes.h), and, once the request names its firm, a
// row naming another firm, or a branch of another firm (`autreFirme`, asked once per branch), is
// refused. A route thus never stores what the push would refuse, whichever way it writes.
// `lignesParLaRoute`: the rows a field holds as JSON are left to the route, which answers for each of
// them by the same rules; its plain fields are the door's.
using BrancheDUneAutreFirme = std::function<bool(const QString& branche)>;
QString refusRequete(const RequeteHttp& requete, bool lignesParLaRoute,
                     const BrancheDUneAutreFirme& autreFirme);
}  // namespace garde_entreprise_essai
