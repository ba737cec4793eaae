#pragma once

#include <qcoro/qcorotask.h>
#include <QByteArray>
#include <QDate>
#include <QList>
#include <QPair>
#include <QString>

#include "core/types.h"
#include "depenses/entete_rapport.h"

// The expense report of a period: the live expenses of one branch or of all, their totals per
// currency and the A4 landscape PDF that lists them.
namespace rapportDepenses {

inline constexpr auto kChemin = "/meruva/mob/api_depenses.php";
inline constexpr int kDelaiMs = 20000;

using ::EnteteRapport;
// The branch label is "Toutes les succursales" when `idSuc` is empty, else `nomSuc`, else the
// preference `nomsuccursale`.
EnteteRapport enteteCourante(const QString& idSuc, const QString& nomSuc, QDate debut, QDate fin);
// "dd/MM/yyyy - dd/MM/yyyy"
QString textePeriode(QDate debut, QDate fin);

// The live expenses of firm `idm` whose date on the business-day axis lies in the period; every
// branch when `idSuc` is empty. Ordered by currency.
Rows lireLocal(QDate debut, QDate fin, const QString& idm, const QString& idSuc);
// The same rows from the firm's server ("get_report"); throws with the server's message, or
// "Erreur rapport", when it refuses, and when the answer is no JSON object or never comes.
QCoro::Task<Rows> lireEnLigne(QDate debut, QDate fin, QString idm, QString idSuc);

// The row's currency: "FC" when it has none; an empty text stays empty.
QString devise(const Row& ligne);
// `montant` as a number, else read from its text, else 0.
double montant(const Row& ligne);
// Sums per currency, in the order of the first row of each.
QList<QPair<QString, double>> totaux(const Rows& lignes);

// The PDF; a ninth column names the branch when the report covers all of them. Throws ErreurMeruva
// when a row's date cannot be read or the document cannot be written. Safe off the UI thread.
QByteArray pdf(const EnteteRapport& entete, const Rows& lignes, bool toutesSuccursales, int* pages = nullptr);

}  // namespace rapportDepenses
