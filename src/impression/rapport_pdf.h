#pragma once

#include <QByteArray>
#include <QColor>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <memory>

#include "impression/document_pdf.h"

// The look shared by the firm's A4 reports: a navy title bar, a box of label and value pairs, a
// table with a navy header band and zebra rows, a box of totals and "Page n / N" on every page.
namespace rapportPdf {
inline constexpr QColor kMarine{0x00, 0x20, 0x60};
inline constexpr QColor kBleuPale{0xEA, 0xF0, 0xF2};

using Paires = QList<QPair<QString, QString>>;

// A4 portrait, 20 points of margin on every side, numbered pages ("Page n / N" unless the report
// gives its own pattern with %1 and %2).
std::unique_ptr<DocumentPdf> document(const QString& titre,
                                      const QString& modelePied = QStringLiteral("Page %1 / %2"),
                                      bool paysage = false);

// The firm ("MERUVA" when empty) in bold 18, the branch in 11 when it says something more, then
// the report's title in capitals.
std::unique_ptr<BlocPdf> barreTitre(const QString& entreprise, const QString& succursale,
                                    const QString& titre);
// The same bar with the firm's logo (encoded bytes) in a white box at its left, and as much room
// at its right so that the texts stay centred on the page; unreadable bytes draw no box.
std::unique_ptr<BlocPdf> barreTitre(const QString& entreprise, const QString& succursale,
                                    const QString& titre, const QByteArray& logo);
// A small light panel: its title in navy capitals, then one "Label: value" line per pair whose
// value is not blank.
std::unique_ptr<BlocPdf> miniBloc(const QString& titre, const Paires& paires);
// "Label: value" pairs flowing from left to right; a pair whose value is blank is left out.
std::unique_ptr<BlocPdf> infos(const Paires& paires);

struct ColonneRapport {
  QString titre;
  bool droite = false;
  double poids = 1;
};
// Header 22 high on a navy band (repeated on every page), rows 18 high, a light rule under every
// row and every other row shaded. The columns share the width by their weights; `selonContenu`
// first gives each column the width of its longest text, the room left shared by the weights, and
// when the page is too narrow only the widest columns give way.
std::unique_ptr<BlocPdf> tableau(QList<ColonneRapport> colonnes, QList<QStringList> lignes,
                                 double taillePolice = 9, double tailleEntete = 9, bool selonContenu = false);
// The widths `tableau` gives: `naturelles` are the columns' longest texts with their margins.
QList<double> largeursSelonContenu(const QList<double>& poids, const QList<double>& naturelles,
                                   double largeur, bool selonContenu);
// One row of pairs spread evenly: a small grey label above a bold navy amount.
std::unique_ptr<BlocPdf> totaux(const Paires& paires);
// A closing line in small grey print.
std::unique_ptr<BlocPdf> pied(const QString& texte);
}  // namespace rapportPdf
