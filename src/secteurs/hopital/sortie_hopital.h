#pragma once

#include <qcoro/qcorotask.h>
#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>
#include <optional>
#include <utility>

#include "secteurs/hopital/documents_sejour.h"
#include "secteurs/hopital/sejour_hopital.h"

struct FormatPdf;

struct SortieEnregistree {
  QString iu;  // the open-balance row's
  ChiffresSejour chiffres;
};

// What a patient leaving owes, in one figure: the stay's balance and what the patient's
// consultations still owe above what was paid on each.
struct DuSortie {
  ChiffresSejour sejour;
  double consultations = 0;
  double total = 0;
};

// The discharge voucher as printed.
struct BonSortie {
  EnTeteSejour entete;
  QString patient, telephone, genre, dateNaissance, dateDebut, dateSortie;
  std::optional<int> duree;  // the discharge's own voucher only
  QString totalFacture, totalPaye, solde;
  QString consultations;  // empty when no consultation is owed
  QString reste;          // the stay's balance and the consultations'
};

struct PaiementLitige {
  QString facture, client;
  double montant = 0, paye = 0;
};

// The end of a stay and what stays owed after it: the discharge, its voucher, the open balances
// and their payment, without any widget.
namespace sortieHopital {
inline const QString kProduitLitige = QStringLiteral("Paiement Litige hospitalisation");

// The balance row, the patient detached, every bill and care line of the patient archived and the
// bed of the file's room freed, all or nothing, on figures computed again inside it. Throws
// ErreurMeruva when a step fails.
SortieEnregistree sortir(const LitSejour& lit, const QDateTime& moment);
double soldeConsultations(Executor& t, const QString& idPatient);
DuSortie duSortie(const LitSejour& lit, const QDateTime& moment);

// None when the patient or the balance row is missing for the firm and branch.
std::optional<BonSortie> lireBon(const QString& idPatient, const QString& iuHospital, const QString& iu,
                                 bool avecDuree, const QDateTime& moment);
QByteArray pdfBon(const BonSortie& b, const FormatPdf& format);
// Throws RefusHopital "Dossier du patient introuvable." when there is nothing to print.
QCoro::Task<QByteArray> construireBon(QString idPatient, QString iuHospital, QString iu, bool avecDuree,
                                      FormatPdf format);

// ---- open balances ----
double solde(const Row& litige);
// Live rows of the branch whose balance, in cents, is above zero.
Rows litigesOuverts();
// Every live row's balance, those at or below zero included.
double totalLitiges();
Rows filtrerLitiges(const Rows& litiges, const QString& texte);
// Every column of the row in the table's order; NULL reads "null".
QList<std::pair<QString, QString>> detailLitige(qint64 id);
// The sale row, the patient's totals and the row's paid total, all or nothing. Throws RefusHopital
// for an amount that is empty, not above 0 or no number.
PaiementLitige payer(const Row& litige, const QString& montant);
// Only the role "Admin" deletes; false, and nothing written, for anyone else.
bool supprimer(qint64 id, const QString& role);

// ---- nursing list ----
// The branch's live care lines still running on the day, rooms in text order.
Rows soinsAAdministrer(const QDate& jour);
QByteArray pdfListeSoins(const Rows& soins, const QDateTime& moment);
// Always A4 portrait, whatever the printer's format.
QCoro::Task<QByteArray> construireListeSoins(FormatPdf format);
// The home menu's entry: the list handed to the document printer.
QCoro::Task<> _openBonsdeSortie();
}  // namespace sortieHopital
