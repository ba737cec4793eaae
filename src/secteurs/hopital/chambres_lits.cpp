/*
 * Reads and writes the hospital's rooms (table `chambresHopital`) and beds (table
 * `admissionHopital`), a bed naming its room by the room's code in `codechambre`. The reads are
 * synchronous queries, and the lists take the firm and branch from the preferences at the moment
 * of the call; the writes are coroutines that first wait for the database. Deleting sets `status`
 * to 1, which takes the row out of the lists that ask for status 0. The caller learns of a refusal
 * in three ways: an enum for a bed, false for a role, an exception for an edit that found no row.
 */
#include "secteurs/hopital/chambres_lits.h"

#include <QHash>

#include "core/database_service.h"
#include "core/erreur.h"
#include "core/preference.h"
#include "core/preferences_store.h"
#include "core/proprietaires.h"
#include "secteurs/hopital/tables_hopital.h"

namespace chambresLits {
namespace {
// The comparison is exact, and a missing role reads as "no", so without the preference the
// deletions are refused.
bool estAdmin() {
  return preference::texte(QStringLiteral("role"), QStringLiteral("no")) == QLatin1String("Admin");
}

// Turns an update that matched no row into an exception, which the edit coroutines pass on to
// whoever awaits them. The deletions do not use it.
void exigerLigne(int changees) {
  if (changees == 0)
    throw ErreurMeruva(QStringLiteral("Échec de la mise à jour : aucun enregistrement trouvé."));
}
}  // namespace
}  // namespace chambresLits

namespace chambresLits {
// An empty search gives the pattern "%%", which matches any text, so the whole list comes back.
// `%` and `_` typed by the user act as wildcards.
Rows chargerChambres(const QString& recherche) {
  const QString motif = QLatin1Char('%') + recherche + QLatin1Char('%');
  return DatabaseService::instance().query(
      QStringLiteral("chambresHopital"),
      {{},
       QStringLiteral(
           "idm = ? AND id_suc = ? AND status = ? AND (description LIKE ? OR code LIKE ? OR type LIKE ?)"),
       {preference::texte(QStringLiteral("idm"), QStringLiteral("no")),
        preference::texte(QStringLiteral("idsuc"), QStringLiteral("no")), 0, motif, motif, motif}});
}

// The result has the same length and order as `chambres`; the room screen pairs the two lists by
// position and depends on this.
QList<OccupationChambre> fetchCountsForClasses(const Rows& chambres) {
  // One grouped query gives the same figures as one count per room.
  const Rows comptes = DatabaseService::instance().rawQuery(
      QStringLiteral("SELECT code_chambre, COUNT(*) AS count FROM patients WHERE status = 0 AND idm = ? AND "
                     "id_suc = ? GROUP BY code_chambre"),
      {preference::texte(QStringLiteral("idm"), QStringLiteral("no")),
       preference::texte(QStringLiteral("idsuc"), QStringLiteral("no"))});
  // A room without live patients has no group in the query, hence the default of 0 when its code
  // is looked up below.
  QHash<QString, int> parCode;
  for (const Row& c : comptes)
    parCode.insert(c.value(QStringLiteral("code_chambre")).toString(),
                   c.value(QStringLiteral("count")).toInt());
  QList<OccupationChambre> r;
  r.reserve(chambres.size());
  for (const Row& ch : chambres) {
    const QString code = ch.value(QStringLiteral("code")).toString();
    r.append({code, parCode.value(code, 0)});
  }
  return r;
}

bool codeAffiche(const Rows& affichees, const QString& code) {
  for (const Row& l : affichees)
    if (l.value(QStringLiteral("code")).toString() == code) return true;
  return false;
}

// The form is taken by value: a coroutine may resume after its caller's variables are gone, so a
// reference could dangle.
QCoro::Task<qint64> ajouterChambre(FicheChambre f) {
  co_await DatabaseService::instance().database();
  co_return DatabaseService::instance().insert(
      QStringLiteral("chambresHopital"),
      {{QStringLiteral("description"), f.description},
       {QStringLiteral("type"), f.type},
       {QStringLiteral("code"), f.code},
       {QStringLiteral("idm"), preference::texte(QStringLiteral("idm"), QStringLiteral("no"))},
       {QStringLiteral("id_suc"), preference::texte(QStringLiteral("idsuc"), QStringLiteral("no"))},
       {QStringLiteral("tarif"), f.tarif},
       {QStringLiteral("iu"), identifiantHopital()},
       {QStringLiteral("nombre_max"), f.nombreMax}},
      Conflit::Replace);
}

// The code is left out of the update on purpose of the link: beds and patients refer to the room
// by code, and changing it here would detach them.
QCoro::Task<> modifierChambre(qint64 id, FicheChambre f) {
  co_await DatabaseService::instance().database();
  exigerLigne(DatabaseService::instance().update(QStringLiteral("chambresHopital"),
                                                 {{QStringLiteral("description"), f.description},
                                                  {QStringLiteral("type"), f.type},
                                                  {QStringLiteral("tarif"), f.tarif},
                                                  {QStringLiteral("nombre_max"), f.nombreMax}},
                                                 QStringLiteral("id = ?"), {id}));
}

// The role is checked before anything is awaited. True means the role allowed the deletion; the
// number of rows changed is not looked at.
QCoro::Task<bool> supprimerChambre(qint64 id) {
  if (!estAdmin()) co_return false;
  co_await DatabaseService::instance().database();
  DatabaseService::instance().update(QStringLiteral("chambresHopital"), {{QStringLiteral("status"), 1}},
                                     QStringLiteral("id = ?"), {id});
  co_return true;
}

// Occupancy plays no part: a room already at its limit is listed too, and it is `ajouterLit` that
// turns the bed down.
Rows chambresLibres() {
  return DatabaseService::instance().query(
      QStringLiteral("chambresHopital"),
      {{},
       QStringLiteral("idm = ? AND id_suc = ? AND status=0"),
       {preference::texte(QStringLiteral("idm"), QStringLiteral("no")),
        preference::texte(QStringLiteral("idsuc"), QStringLiteral("no"))}});
}

Rows chargerLits(const QString& recherche) {
  const QString motif = QLatin1Char('%') + recherche + QLatin1Char('%');
  return DatabaseService::instance().query(
      QStringLiteral("admissionHopital"),
      {{},
       QStringLiteral("idm = ? AND id_suc = ? AND status = ? AND (description LIKE ? OR code LIKE ?)"),
       {preference::texte(QStringLiteral("idm"), QStringLiteral("no")),
        preference::texte(QStringLiteral("idsuc"), QStringLiteral("no")), 0, motif, motif}});
}

// The checks run in a fixed order and the first that fails gives the answer: code already shown,
// room unknown, room full. Nothing is written before all three have passed.
QCoro::Task<AjoutLit> ajouterLit(Rows affichees, QString description, QString code, QString chambre) {
  co_await DatabaseService::instance().database();
  if (codeAffiche(affichees, code)) co_return AjoutLit::CodeUtilise;
  auto& db = DatabaseService::instance();
  const Rows ch = db.query(QStringLiteral("chambresHopital"),
                           {{QStringLiteral("nombre_max")}, QStringLiteral("code = ?"), {chambre}});
  if (ch.isEmpty()) co_return AjoutLit::ChambreInexistante;
  const qint64 limite = ch.first().value(QStringLiteral("nombre_max")).toLongLong();
  const qint64 lits =
      db.rawQuery(QStringLiteral("SELECT COUNT(*) AS n FROM admissionHopital WHERE codechambre = ?"),
                  {chambre})
          .value(0)
          .value(QStringLiteral("n"))
          .toLongLong();
  // With `nombre_max` at 2, a room named by one row takes another bed, and one named by two rows
  // is full. A limit of 0 refuses every bed, since 0 >= 0.
  if (lits >= limite) co_return AjoutLit::Complet;
  // A named local, so that it lives through the insert until the coroutine ends. It is created
  // after the wait, so no suspension happens while it is held.
  const proprietaires::Portee portee(proprietaires::Proprietaire::hopital);
  db.insert(QStringLiteral("admissionHopital"),
            {{QStringLiteral("description"), description},
             {QStringLiteral("code"), code},
             {QStringLiteral("idm"), preference::texte(QStringLiteral("idm"), QStringLiteral("no"))},
             {QStringLiteral("id_suc"), preference::texte(QStringLiteral("idsuc"), QStringLiteral("no"))},
             {QStringLiteral("codechambre"), chambre},
             {QStringLiteral("iu"), identifiantHopital()}},
            Conflit::Replace);
  co_return AjoutLit::Ajoute;
}

// Only the description and the room change; the bed keeps its code.
QCoro::Task<> modifierLit(qint64 id, QString description, QString chambre) {
  co_await DatabaseService::instance().database();
  const proprietaires::Portee portee(proprietaires::Proprietaire::hopital);
  exigerLigne(DatabaseService::instance().update(
      QStringLiteral("admissionHopital"),
      {{QStringLiteral("description"), description}, {QStringLiteral("codechambre"), chambre}},
      QStringLiteral("id = ?"), {id}));
}

QCoro::Task<bool> supprimerLit(qint64 id) {
  if (!estAdmin()) co_return false;
  co_await DatabaseService::instance().database();
  const proprietaires::Portee portee(proprietaires::Proprietaire::hopital);
  DatabaseService::instance().update(QStringLiteral("admissionHopital"), {{QStringLiteral("status"), 1}},
                                     QStringLiteral("id = ?"), {id});
  co_return true;
}

Rows litsDeChambre(const QString& codeChambre) {
  return DatabaseService::instance().query(QStringLiteral("admissionHopital"),
                                           {{}, QStringLiteral("codechambre = ?"), {codeChambre}});
}

// Works in memory on rows already loaded, without a query. The text is not trimmed, so a typed
// space has to be found as well.
Rows filtrerLits(const Rows& lits, const QString& texte) {
  const QString t = texte.toLower();
  if (t.isEmpty()) return lits;
  Rows r;
  for (const Row& l : lits)
    for (const char* c : {"nompatient", "code", "date_debut", "codepatient"})
      if (l.value(QString::fromLatin1(c)).toString().toLower().contains(t)) {
        r.append(l);
        // Leaves the column loop at the first match; otherwise a row matching by both name and
        // code would be listed twice.
        break;
      }
  return r;
}

// The word "no" as patient name is what marks a free bed; an empty name does not count as one.
bool litVide(const Row& lit) {
  return lit.value(QStringLiteral("nompatient")).toString() == QLatin1String("no");
}

// The bounds belong to the wider layout: 1200 gives 8 columns, 1199 and 800 give 6, 799 gives 3.
int colonnesDetail(int largeur) { return largeur >= 1200 ? 8 : largeur >= 800 ? 6 : 3; }
}  // namespace chambresLits
