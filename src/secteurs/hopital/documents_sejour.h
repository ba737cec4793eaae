#pragma once

#include <qcoro/qcorotask.h>
#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

#include "secteurs/hopital/sejour_hopital.h"

class DocumentPdf;
struct FormatPdf;

// What opens and closes every stay document: the firm, the title, the moment of printing, and the
// product footer when the firm shows it.
struct EnTeteSejour {
  QString entreprise, titre, adresse, telephone, date;
  bool pied = false;
};

// The inpatient bill, its cells already written as printed.
struct FactureSejour {
  EnTeteSejour entete;
  QString patient, dateNaissance, dateDebut;
  QList<QStringList> soins;      // bill lines, then lodging and "Total à payer"
  QList<QStringList> paiements;  // payments, then "Total payé"
  QString solde;
};

// The care detail sheet or the prescription: patient, optional doctor, one row per care line.
struct SoinsSejour {
  EnTeteSejour entete;
  QString patient, dateNaissance, genre;
  QString medecin, specialisation, email;  // the prescription's doctor
  QList<QStringList> lignes;
};

// The three documents of a stay, read from the database when they are printed.
namespace documentsSejour {
inline const QString kTitreFacture = QStringLiteral("Facture");
inline const QString kTitreDetail = QStringLiteral("Détail de traitement et prise en charge");
inline const QString kTitreOrdonnance = QStringLiteral("Ordonnance Médicale");

EnTeteSejour enTete(const QString& titre, const QDateTime& moment);
// The header block every stay document opens with, and the product footer when the firm shows it.
void ouvrir(DocumentPdf& doc, const EnTeteSejour& e);
void fermer(DocumentPdf& doc, const EnTeteSejour& e);

// None when the patient row is missing; throws RefusHopital when its admission date is no date.
std::optional<FactureSejour> lireFacture(const LitSejour& lit, const QDateTime& moment);
std::optional<SoinsSejour> lireDetail(const LitSejour& lit, const QDateTime& moment);
// None when the patient or the doctor is missing (`medecinTrouve` says which).
std::optional<SoinsSejour> lireOrdonnance(const LitSejour& lit, const QString& iuMedecin,
                                          const QDateTime& moment, bool* medecinTrouve = nullptr);

QByteArray pdfFacture(const FactureSejour& f, const FormatPdf& format);
QByteArray pdfDetail(const SoinsSejour& s, const FormatPdf& format);
QByteArray pdfOrdonnance(const SoinsSejour& s, const FormatPdf& format);

// Page builders for routed printing; they throw RefusHopital "Dossier du patient introuvable." or
// "Médecin introuvable." when there is nothing to print.
QCoro::Task<QByteArray> construireFacture(LitSejour lit, FormatPdf format);
QCoro::Task<QByteArray> construireDetail(LitSejour lit, FormatPdf format);
QCoro::Task<QByteArray> construireOrdonnance(LitSejour lit, QString iuMedecin, FormatPdf format);
}  // namespace documentsSejour
