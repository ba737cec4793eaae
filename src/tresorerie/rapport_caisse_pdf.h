#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <memory>

#include "impression/document_pdf.h"

// The page of the cash reports: A4 landscape, a header repeated on every page, then one bordered
// table whose headings stand once at its top.
namespace pdfCaisse {

struct Entete {
  QString entreprise;
  QString adresse;
  QString telephone;
  QString periode;  // "debut - fin"
  QString caissier;
  QStringList lignes;  // 12-point lines under the period ("Succursale: ...")
};

struct Colonne {
  QString titre;
  double fixe = 0;  // points; 0 shares the rest by weight
  double poids = 1;
  bool montant = false;
};

FormatPdf a4Paysage();
std::unique_ptr<BlocPdf> entete(const Entete& e);
// The headings, then the rows; the last row (the totals) in bold.
std::unique_ptr<BlocPdf> tableau(QList<Colonne> colonnes, QList<QStringList> lignes);
// A document with the header on every page, then the table.
QByteArray produire(const Entete& e, QList<Colonne> colonnes, QList<QStringList> lignes,
                    int* pages = nullptr);

}  // namespace pdfCaisse
