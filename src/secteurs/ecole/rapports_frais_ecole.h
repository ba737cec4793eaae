#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>

#include "core/types.h"

// What the two fee follow-up reports compute and print, from rows already read: the unpaid-fee
// report of one fee and year, and the recovery report of one class. Due, paid and balance are
// judged in whole cents; totals are kept per currency, in the order the currencies first appear.
namespace rapportsFraisEcole {
struct TotalDevise {
  QString devise;
  double du = 0, paye = 0, solde = 0;  // `solde`: what is still owed, else minus the excess
};
// `cleDevise` names the rows' currency key.
QList<TotalDevise> totauxParDevise(const Rows& lignes, const QString& cleDevise = QStringLiteral("devise"));

// One row per enrolment whose frozen scale carries the fee: matricule, nom_complet, classe, du, paye,
// solde, devise; with `soldesSeuls`, only those who still owe something. Sorted by name. `payes`: paid per
// matricule and currency; only the fee's currency (and lines without one) counts.
Rows impayes(const Rows& inscriptions, const QHash<QString, QHash<QString, double>>& payes,
             const QString& codeFrais, bool soldesSeuls);

struct EnteteImpayes {
  QString annee, frais, classe;  // classe: empty for every class
  bool soldesSeuls = true;
};
QByteArray fraisNonPayesPdf(const Rows& lignes, const EnteteImpayes& entete, int* pages = nullptr);

// The three lists of the recovery report.
extern const QStringList kListesRecouvrement;
// A criterion holding a digit is a minimum paid amount; otherwise one of the three lists (anything
// else keeps nobody). Rows carry `tot_frais` (due) and `paye`.
Rows selectionRecouvrement(const Rows& lignes, const QString& critere);

struct EnteteRecouvrement {
  QString libelleFrais, annee, section, option, classe, critere;
  QString codeFrais, deviseFrais, deviseDefaut;
};
// The kept rows numbered, with their currency, and their totals.
QByteArray recouvrementPdf(const Rows& gardees, const EnteteRecouvrement& entete, int* pages = nullptr);
QString deviseRecouvrement(const Row& ligne, const EnteteRecouvrement& entete);
}  // namespace rapportsFraisEcole
