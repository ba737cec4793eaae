#pragma once

#include <qcoro/qcorotask.h>
#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include "core/types.h"

class Executor;

// "Rapport des Opérations Stock": the journal's movements of a period, for one branch or all,
// filtered by operation, as an A4 PDF (no widgets here).
namespace rapportOperations {
inline constexpr int kLimite = 5000;
inline constexpr auto kPrefixe = "rapport_Operations_stock";

// The six choices in the order the sheet lists them.
const QStringList& types();
// The journal's operation for a choice; empty for "Toutes".
QString operationDuType(const QString& type);

struct Donnees {
  QString type;
  QString debut, fin;  // yyyy-MM-dd
  bool admin = false;
  bool toutesSuccursales = false;
  QString succursale;  // the header's branch label
  QString entreprise, adresse, telephone, agent;
  QString genereLe;  // yyyy-MM-dd HH:mm:ss
  QString deviseDefaut;
  Rows lignes;  // at most kLimite, newest first
  bool limite = false;
};

struct TotalDevise {
  QString devise;
  double quantite = 0;
  double montant = 0;
};

// The movement table's headings for a role, a choice and a scope.
QStringList colonnes(bool admin, const QString& type, bool toutesSuccursales);
// One line of the table, in the order of `colonnes`.
QStringList cellules(const Row& ligne, int rang, bool admin, const QString& type, bool toutesSuccursales);
// Per currency in the order of first appearance; a row without currency counts under `deviseDefaut`.
QList<TotalDevise> totaux(const Rows& lignes, const QString& deviseDefaut);

// The local rows (kLimite + 1 at most, newest first), each with devise, succursale, destination_nom
// and tot_pa. An empty branch means every branch.
Rows lireLocal(Executor& db, const QString& idm, const QString& idSuc, const QString& debut,
               const QString& fin, const QString& type);
// Keeps the first kLimite rows and says whether some were dropped.
void limiter(Donnees& d);

QByteArray pdf(const Donnees& d);
}  // namespace rapportOperations
