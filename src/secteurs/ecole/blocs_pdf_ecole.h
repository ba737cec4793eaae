#pragma once

#include <qcoro/qcorotask.h>
#include <QByteArray>
#include <QHash>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <memory>

#include "core/types.h"

class BlocPdf;
class DocumentPdf;

// The school's report look, shared by the pupil lists and the fee reports: the firm's report blocks
// with the school's footer "MERUVA par Quovane  -  Page n/N", on A4 portrait or landscape.
namespace blocsPdfEcole {
using Paires = QList<QPair<QString, QString>>;
enum class Alignement { gauche, droite };

std::unique_ptr<DocumentPdf> document(const QString& titre, bool paysage = false);
std::unique_ptr<BlocPdf> _pdfTitleBar(const QString& entreprise, const QString& succursale,
                                      const QString& titre);
std::unique_ptr<BlocPdf> _pdfInfoBlock(const Paires& paires);
// Columns without a width factor share what is left equally (factor 1).
std::unique_ptr<BlocPdf> _pdfTable(const QList<QStringList>& rows, const QStringList& headers,
                                   double fontSize, const QHash<int, Alignement>& cellAlignments = {},
                                   const QHash<int, double>& columnWidths = {});
std::unique_ptr<BlocPdf> _pdfTotals(const Paires& paires);

// The first row of the list whose code is `code` gives its name (the code when it has none); no
// such row gives the code itself.
QString nomDeCode(const Rows& references, const QString& code);
// The print date as the lists write it: "yyyy-MM-dd HH:mm:ss".
QString dateImpression();

// The two lists, built from rows already read. `pages` receives the page count.
struct EnteteListe {
  QString sectionNom, optionNom, classeNom, annee;
};
QByteArray listeApprenantsPdf(const Rows& eleves, const EnteteListe& entete, int* pages = nullptr);
QByteArray nouveauxInscritsPdf(const Rows& lignes, const Rows& classes, const EnteteListe& entete,
                               int* pages = nullptr);
// The same two lists built on a pool thread: thousands of pupils never hold the screen.
QCoro::Task<QByteArray> listeApprenantsPdfHorsFil(Rows eleves, EnteteListe entete);
QCoro::Task<QByteArray> nouveauxInscritsPdfHorsFil(Rows lignes, Rows classes, EnteteListe entete);
// Garçons (sexe "M"), Filles ("F").
QPair<int, int> compterSexes(const Rows& lignes);
}  // namespace blocsPdfEcole
