#pragma once

#include <QByteArray>
#include <QString>

#include "impression/format_pdf.h"

// The payment voucher printed after a debt adjustment.
struct BordereauClientDoc {
  QString entreprise, succursale, titre, info, adresse, telephone, agent;
  QString ligneEtudiant, ligneAnnee;  // school sectors only
  QString client, date, devise;
  double total = 0, paye = 0, reste = 0;

  // The firm, sector wording and date as the preferences and the clock give them now.
  static BordereauClientDoc lire(const QString& client, double total, double paye, double reste);
};

// Throws ErreurMeruva when the PDF cannot be written.
QByteArray pdfBordereauClient(const BordereauClientDoc& doc, const FormatPdf& format);
