#pragma once

#include <QColor>
#include <QFont>
#include <QStringList>
#include <functional>
#include <memory>
#include <vector>

#include "impression/blocs_pdf.h"

// A bordered table for reports of thousands of rows: each distinct cell text is shaped once per
// font and each row is drawn as one glyph run. Cells too wide for their column wrap.
struct LigneTableauRapidePdf {
  QStringList cellules;
  int police = 0;  // index in StyleTableauRapidePdf::polices
  QColor fond;     // invalid: no fill
  QColor texte = Qt::black;
  int etendue = 1;  // columns taken by the first cell
  bool lieeALaSuivante = false;
  bool alignerAGauche = false;  // every cell at the left (a header row)
};

struct StyleTableauRapidePdf {
  std::vector<QFont> polices;
  std::vector<AlignementPdf> alignements;  // per column; missing: left
  QColor bordure = Qt::black;
  double epaisseurBordure = 0.5;
  double marge = 4;                   // inside a cell, on every side
  bool repeterPremiereLigne = false;  // the first row (a header) again at the top of every page
  // The rules of each page's rows drawn once, their runs joined, when the page is done: a long
  // report then writes a few lines per page instead of a frame and a rule per cell. Only for a
  // table placed directly in a DocumentPdf, which calls the page's end.
  bool reglesParPage = false;
  // Column widths for the table's width; given the widest text of each column. Empty: by content.
  std::function<std::vector<double>(double largeur, const std::vector<double>& plusLarges)> largeurs;
};

std::unique_ptr<BlocPdf> tableauRapidePdf(QList<LigneTableauRapidePdf> lignes, StyleTableauRapidePdf style);
