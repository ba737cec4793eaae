/*
 * Reads and writes the rows of two registers of people through one set of functions. The
 * RegistreHopital passed in supplies the table and the trade column, so nothing here branches on
 * which register it is. Both writes start from valeurs(), the columns a form can change: ajouter()
 * adds the identity and the starting state, modifier() writes them alone. Deletion only raises
 * status, which charger() filters on.
 */
#include "secteurs/hopital/registre_hopital.h"

#include "core/database_service.h"
#include "core/erreur.h"
#include "core/preference.h"
#include "core/preferences_store.h"
#include "secteurs/hopital/envoi_hopital.h"
#include "secteurs/hopital/tables_hopital.h"

namespace registreHopital {
namespace {
// A column added to this map is overwritten at each edit, since modifier() writes it whole; idm,
// id_suc, iu and status are left out for that reason.
Row valeurs(const RegistreHopital& r, const FicheHopital& f) {
  return {{QStringLiteral("nom"), f.nom},         {QStringLiteral("prenom"), f.prenom},
          {QStringLiteral("salaire"), f.salaire}, {QString::fromLatin1(r.metier), f.metier},
          {QStringLiteral("email"), f.email},     {QStringLiteral("tel"), f.tel},
          {QStringLiteral("genre"), f.genre},     {QStringLiteral("adresse"), f.adresse}};
}
}  // namespace
}  // namespace registreHopital

namespace registreHopital {
const RegistreHopital kMedecins{"medecins", "specialisation", "Un médecin avec ce téléphone existe déjà.",
                                &envoisHopital::kMedecins};
const RegistreHopital kPersonnels{"personnelsHopital", "fonction",
                                  "Un membre du personnel avec ce téléphone existe déjà.",
                                  &envoisHopital::kPersonnels};

QCoro::Task<Rows> charger(const RegistreHopital& r, QString recherche) {
  Executor* db = co_await DatabaseService::instance().database();
  // An empty search gives "%%", which any non-null text matches.
  const QString motif = QLatin1Char('%') + recherche + QLatin1Char('%');
  Requete q;
  q.where = QStringLiteral(
                "idm = ? AND id_suc = ? AND status = ? AND (nom LIKE ? OR iu LIKE ? OR prenom LIKE ? OR "
                "tel LIKE ? OR email LIKE ? OR ") +
            QString::fromLatin1(r.metier) + QStringLiteral(" LIKE ?)");
  // Bound in the order of the question marks: firm, branch and status, then the pattern six times,
  // once per searched column. One more column in the clause needs one more motif here.
  q.whereArgs = {preference::texte(QStringLiteral("idm"), QStringLiteral("no")),
                 preference::texte(QStringLiteral("idsuc"), QStringLiteral("no")),
                 0,
                 motif,
                 motif,
                 motif,
                 motif,
                 motif,
                 motif};
  co_return db->query(QString::fromLatin1(r.table), q);
}

bool telephoneAffiche(const Rows& affichees, const QString& tel) {
  // Several people may be registered without a number, so an empty one is no duplicate. Otherwise
  // the texts are compared exactly: "0612" and "06 12" are two numbers.
  if (tel.isEmpty()) return false;
  for (const Row& l : affichees)
    if (l.value(QStringLiteral("tel")).toString() == tel) return true;
  return false;
}

QCoro::Task<qint64> ajouter(const RegistreHopital& r, FicheHopital f) {
  co_await DatabaseService::instance().database();
  Row v = valeurs(r, f);
  v.insert(QStringLiteral("idm"), preference::texte(QStringLiteral("idm"), QStringLiteral("no")));
  v.insert(QStringLiteral("id_suc"), preference::texte(QStringLiteral("idsuc"), QStringLiteral("no")));
  v.insert(QStringLiteral("iu"), identifiantHopital());
  v.insert(QStringLiteral("status"), 0);
  v.insert(QStringLiteral("etat"), QStringLiteral("no"));
  co_return DatabaseService::instance().insert(QString::fromLatin1(r.table), v, Conflit::Replace);
}

QCoro::Task<> modifier(const RegistreHopital& r, qint64 id, FicheHopital f) {
  co_await DatabaseService::instance().database();
  if (DatabaseService::instance().update(QString::fromLatin1(r.table), valeurs(r, f),
                                         QStringLiteral("id = ?"), {id}) == 0)
    throw ErreurMeruva(QStringLiteral("Échec de la mise à jour : aucun enregistrement trouvé."));
}

QCoro::Task<bool> supprimer(const RegistreHopital& r, qint64 id) {
  // A missing role reads as "no" and is refused like any role other than "Admin", before the
  // database is touched.
  if (preference::texte(QStringLiteral("role"), QStringLiteral("no")) != QLatin1String("Admin"))
    co_return false;
  co_await DatabaseService::instance().database();
  DatabaseService::instance().update(QString::fromLatin1(r.table), {{QStringLiteral("status"), 1}},
                                     QStringLiteral("id = ?"), {id});
  co_return true;
}
}  // namespace registreHopital
