#pragma once

#include <qcoro/qcorotask.h>
#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QString>

#include "core/types.h"

struct FormatPdf;

// The header of a period report, read from the preferences each time a document is built.
struct EnteteRapportConsultations {
  QString entreprise, succursale, adresse, telephone, agent, date, debut, fin;
  QString medecin;  // the appointment list's doctor; empty for the consultation report
};

namespace rapportsConsultations {
// "yyyy-MM-dd HH:mm:ss", each part with its leading zero.
QString heureImpression(const QDateTime& moment);
EnteteRapportConsultations entete(const QDate& debut, const QDate& fin, const QDateTime& moment);

// The live consultations (never the appointments) of the firm and branch dated within the period,
// both ends included, in the database's order.
Rows consultations(const QDate& debut, const QDate& fin);
// The live rows of the doctor whose next visit falls within the period: appointments and
// consultations that set one with him.
Rows rendezVous(const QDate& debut, const QDate& fin, const QString& iuMedecin);

// One document on the format given, 10 points of margin, the header block once and a ruled table
// continuing over the pages; the consultation report ends with its total row.
QByteArray pdfConsultations(const EnteteRapportConsultations& e, const Rows& lignes, const FormatPdf& format,
                            int* pages = nullptr);
QByteArray pdfRendezVous(const EnteteRapportConsultations& e, const Rows& lignes, const FormatPdf& format,
                         int* pages = nullptr);

// The page builders handed to printing: header and rows read afresh at each call.
QCoro::Task<QByteArray> construireConsultations(FormatPdf format, QDate debut, QDate fin);
QCoro::Task<QByteArray> construireRendezVous(FormatPdf format, QDate debut, QDate fin, QString medecin,
                                             QString iuMedecin);
}  // namespace rapportsConsultations
