#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>

#include "core/types.h"

class Executor;
namespace ecritureVente {
class Regles;
template <typename>
struct Prereglage;
}  // namespace ecritureVente

// The pupil register of a school's local network as the serving post keeps it in its own database:
// the list and its search, the duplicate checks, the saves and the deletion, the payment rows the
// client posts send, and the fee situation either post reads from its own database. No widget: the
// serving twin and the local-network routes both call it.
namespace registreLocal {

// A fee's line as the desk wrote it, through the sale writer; names the writer's preset.
struct LigneFrais;

// The columns the search text is looked for in.
QStringList colonnesRecherche();
// The keys of a pupil as the form builds it, in the order the routes carry them.
QStringList clesApprenant();
// The keys of a school payment row, in the order a client post sends them.
QStringList clesVente();

// Twelve digits of the moment: yyMMddHHmmss. Two adds of one second make the same code: the insert
// moves the second one on.
QString codeDe(const QDateTime& moment);

// Live pupils of the firm and branch with the text in one of the searched columns ("%" and "_" typed
// are letters), in the database's order: the id and the pupil's keys, what the register, its form and
// the dialogs it opens read (no parent's row of another kind, no sync state). Throws on a database
// failure.
Rows rechercher(const QString& idm, const QString& idSuc, const QString& texte);
// Live pupils with exactly these three names: their id, code and names.
Rows memesNoms(const QString& nom, const QString& postnom, const QString& prenom, const QString& idm,
               const QString& idSuc);
// Other live pupils (another id) holding the code: their id, code and names.
Rows memeCode(const QString& code, const QString& idm, const QString& idSuc, const QString& id);
// The same reads through a connection of the caller's (a server thread's own).
Rows rechercher(Executor& ex, const QString& idm, const QString& idSuc, const QString& texte);
Rows memesNoms(Executor& ex, const QString& nom, const QString& postnom, const QString& prenom,
               const QString& idm, const QString& idSuc);
Rows memeCode(Executor& ex, const QString& code, const QString& idm, const QString& idSuc, const QString& id);

// A new row from the pupil's keys (a conflicting row replaced); the code is moved on by a second
// while another pupil of the firm holds it. Gives the code written.
QString inserer(const Row& apprenant);
// The same inside the caller's transaction (the local-network service's writing connection).
QString inserer(Executor& ex, const Row& apprenant);
// Writes the pupil's keys into the row of that id, except the photo and the paid total, which other
// screens keep. Gives the number of rows changed.
int modifier(qint64 id, const Row& apprenant);
// The same for a row of that firm and branch only, which keep theirs: a row of another is left as is.
int modifierChez(qint64 id, const Row& apprenant, const QString& idm, const QString& idSuc);
int modifierChez(Executor& ex, qint64 id, const Row& apprenant, const QString& idm, const QString& idSuc);
void supprimer(qint64 id);

// The pupil's live payment rows: date_operation, produit, tot_pv.
Rows ventes(const QString& code, const QString& idm, const QString& idSuc);
Rows ventes(Executor& ex, const QString& code, const QString& idm, const QString& idSuc);
// A fee payment row and the two paid totals it changes, in the caller's transaction: the enrolment's
// total of the payment's year (`inscriptions_ecole.montant_paye`, which the firm's server and the
// parents' portal read) and, for the school fee, the pupil's own total of the current year
// (`apprenants.paye`, which the register, the pupil's forms, the search screen and the class reports
// read). The desk, the register and the local-network service all record through it. A currency
// neither the scale nor the firm names is the payment's own. False, with nothing written, when a row
// of its `iu` is stored already.
bool ecrirePaiement(Executor& ex, const Row& ligne, const QString& anneeCourante);
// Why a payment posted under an iu stored already is not the payment stored: its amounts or currency
// differ (the French text names both totals); empty when it is the same payment, or none is stored.
QString ecartPaiement(Executor& ex, const Row& ligne);
// The same in a transaction of its own on the post's database.
bool insererVente(const Row& ligne, const QString& anneeCourante);
// A payment the serving post took, copied on this client post as written, without the paid totals
// the serving post keeps. Throws when it cannot be written.
void copierVente(const Row& ligne);
// What the pupil paid of the fee that year, as a receipt counts it: rows of the fee's currency or
// without one.
double totalPaye(const QString& categorie, const QString& operation, const QString& barcode,
                 const QString& idm, const QString& idSuc);
double totalPaye(Executor& ex, const QString& categorie, const QString& operation, const QString& barcode,
                 const QString& idm, const QString& idSuc);
// What the pupil paid of the school fee this year, into the pupil's row.
void majPaye(const QString& code, const QString& idm, const QString& idSuc, const QString& annee);

// The detail sheet's lines (libelle, totalAPayer, totalPaye): the pupil's school fee when the post
// knows the pupil, then every live fee of the catalogue. Throws on a database failure.
Rows fraisDetails(const QString& idm, const QString& idSuc, const QString& annee, const QString& code);

// The list report's pupils: live pupils of the class, section and option (each compared as given,
// an empty one too), by `nom` in byte order, and the counts of boys and girls.
struct ListeClasse {
  Rows eleves;
  int garcons = 0, filles = 0;
};
ListeClasse listeClasse(const QString& idm, const QString& idSuc, const QString& section,
                        const QString& classe, const QString& option);

// The recovery report's pupils with `tot_frais` (due) and `paye` (paid) for the fee: the pupil's own
// school fee for "FRSC" (any year), else the first catalogue row of that code and the year's payments
// of it, kept by the category or the minimum, compared in cents. `nomFrais` is the fee's name.
struct Recouvrement {
  Rows eleves;
  QString nomFrais;
  QString nomSection, nomOption, nomClasse;
};
Recouvrement recouvrement(const QString& idm, const QString& idSuc, const QString& option,
                          const QString& section, const QString& classe, const QString& critere,
                          const QString& frais, const QString& annee);
// Whether a pupil with that due and paid belongs to the list the text names.
bool retenuRecouvrement(const QString& critere, double du, double paye);

}  // namespace registreLocal

// Where a fee's line differs from the shop's: paid outright, bought from no one, keyed by its own key,
// and kept as the desk wrote `ligne` (dated as typed in the month it was taken, the school year as its
// operation, the class, the section and the payer in columns of their own; a column the row does not
// name, as in a client post's partial body, is left to the table, so that a payment without an invoice
// number is counted as no invoice).
template <>
struct ecritureVente::Prereglage<registreLocal::LigneFrais> {
  static ecritureVente::Regles regles(const Row& ligne);
};
