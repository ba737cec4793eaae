#pragma once

#include <qcoro/qcorotask.h>
#include <QByteArray>
#include <QDate>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

#include "core/envoi_manuel.h"
#include "core/executor.h"
#include "core/types.h"
#include "depenses/entete_rapport.h"

// The withdrawals of a transfer bureau: rows of the expense table carrying the network in
// `categorie`. Everything here works on the local database, whatever the device mode.
namespace retraitService {
inline const QString kCheminEnvoi = QStringLiteral("/meruva/mob/sync_depenses.php");
inline constexpr int kDelaiEnvoiMs = 10000;

// The networks offered by the form, in its order.
const QStringList& reseaux();

// Every live row of the branch, newest first; no period, no limit. Only the columns the card and
// the voucher show, kept as lists: a branch holds tens of thousands. Throws on a database failure.
LignesBrutes fetchDepenses(const QString& idm, const QString& idSuc);
// `recherche` is already in lower case; the network counts only for a row without a motif.
bool correspond(const QString& motif, const QString& reseau, const QString& recherche);

// Marks the row deleted ("yyyy-MM-dd à HH:mm"); false when no row was changed or on a failure.
bool changeDepenseStatus(qint64 id, const QString& nom);

// At most 5 earlier values of `colonne` (motif or beneficiaire) of the branch holding the text.
QStringList rechercher(const QString& colonne, const QString& texte, const QString& idm,
                       const QString& idSuc);

// What the form typed, checked by `verifier`.
struct SaisieRetrait {
  QString date, numero, motif, reseau, montant, devise, beneficiaire;
  QString nom, idm, idSuc;  // the signed-in values read when the screen opened
};
struct IssueRetrait {
  enum class Nature { Enregistre, Incomplet, MontantInvalide, NumeroVide, NumeroExistant } nature;
  Row ligne;      // the row as read back once saved
  QString refus;  // why the amount or the number was refused
};
// Refuses or inserts; the row read back by its number. Throws when the insertion or the read-back fails.
QCoro::Task<IssueRetrait> enregistrer(SaisieRetrait s);

// Gives the firm's currency (preference `devise`) to the branch's rows without one and marks them
// to send; the number of rows changed, -1 when a needed preference is missing.
int updateMissingDeviseInDepenses();

// Rows of the branch waiting to be sent (deletions included), in one post.
QCoro::Task<ResultatEnvoiManuel> envoiDepenses(QString idm, QString idSuc);
int envoisEnCours();

// The exit voucher of a row on the receipt printer; false when the print dialog was cancelled.
QByteArray bonDeSortie(const Row& ligne);
QCoro::Task<bool> _printBonDeSortie(Row ligne);

// The period report.
using EnteteRapportRetraits = EnteteRapport;
// Live rows of the branch dated from `debut` to `fin` (both days), ordered by currency.
Rows lireRapport(QDate debut, QDate fin, const QString& idm, const QString& idSuc);
// Sums per currency in the order each first occurs; a row without one counts as "FC".
QList<QPair<QString, double>> totaux(const Rows& lignes);
// A4 portrait; throws ErreurMeruva when it cannot be written. Safe off the UI thread.
QByteArray pdfRapport(const EnteteRapportRetraits& entete, const Rows& lignes, int* pages = nullptr);
}  // namespace retraitService
