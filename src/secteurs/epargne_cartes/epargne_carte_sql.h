#pragma once

#include <QString>
#include <QStringList>

#include "core/types.h"

class Executor;

// Firm, branch and viewing limits of one call; an empty limit filters nothing.
struct ContexteEpargne {
  QString idm;
  QString idSuc;
  QString filtreMembres;
  QString filtreOperations;
};

// The three tables of a period, as the transfer sends and receives them.
struct LotEpargne {
  Rows membres;
  Rows cartes;
  Rows operations;
};

// The savings-card statements on any executor: the device's database (the service's local path) and
// the stand-in server's own tables run the same ones. Writes go inside the caller's transaction.
namespace epargneSql {
inline constexpr auto kMembres = "membres_epargnes_cartes";
inline constexpr auto kCartes = "cartes_membres";
inline constexpr auto kOperations = "operations_epargne_carte";

inline constexpr auto kIndexHistorique = "idx_oec_historique";
inline constexpr auto kColonnesIndexHistorique =
    "date_operation, idm, id_suc, status, operation, membre, iu_carte, montant, devise, iu, user";

// Reads.
Rows membres(Executor& ex, const ContexteEpargne& c, const QString& recherche);
Rows cartesActives(Executor& ex, const ContexteEpargne& c, const QString& iuMembre);
bool aDepot(Executor& ex, const ContexteEpargne& c, const QString& iuCarte);
// `depot`, `retrait`, `frais` of the card's live operations.
Row sommesCarte(Executor& ex, const ContexteEpargne& c, const QString& iuCarte);
Rows operationsCarte(Executor& ex, const ContexteEpargne& c, const QString& iuCarte);
// `user`: the effective user filter, empty for none; `operation`: the kind, empty for all.
Rows operationsPeriode(Executor& ex, const ContexteEpargne& c, const QString& debut, const QString& fin,
                       const QString& user, const QString& operation);
// The history's rows (`id`, `iu`, `date_operation`, `operation`, `membre`, `montant`, `devise`,
// `numero`): those whose member, card number or kind contains the trimmed search in any letter case.
Rows historiquePeriode(Executor& ex, const ContexteEpargne& c, const QString& debut, const QString& fin,
                       const QString& user, const QString& recherche);
Rows cartesArchivees(Executor& ex, const ContexteEpargne& c, const QString& debut, const QString& fin,
                     const QString& recherche);
// `membres`, `cartes`, `cartes_actives` and `epargne_par_devise` (a list of `devise`, `solde`).
Row stats(Executor& ex, const ContexteEpargne& c);
QStringList users(Executor& ex, const ContexteEpargne& c);
Rows depensesPeriode(Executor& ex, const ContexteEpargne& c, const QString& debut, const QString& fin);

// Writes.
void inserer(Executor& ex, const QString& table, const Row& ligne);
// The fee of a first deposit: one stake, one box, the deposit's identity followed by "F".
Row ligneFrais(const Row& depot);
void ecrireDepot(Executor& ex, const Row& depot, bool premier);
// Records the pay-out and closes its card.
void ecrireRetrait(Executor& ex, const Row& retrait);
// Marks the operation deleted; a deposit takes its fee row with it.
void supprimerOperation(Executor& ex, const QString& idm, const QString& iu);

// Transfer: every member of the branch, the period's cards and operations (any status).
LotEpargne lignesPeriode(Executor& ex, const ContexteEpargne& c, const QString& debut, const QString& fin);
// Each row updates the firm's row of the same `iu`, else is inserted; a local row still to send
// ("no") is kept. Gives the rows written.
int importer(Executor& ex, const QString& idm, const LotEpargne& lot);
}  // namespace epargneSql
