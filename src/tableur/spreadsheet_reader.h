#pragma once

#include <QByteArray>
#include <QChar>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <optional>

#include "core/erreur.h"
#include "tableur/erreur_tableur.h"

class ArchiveZip;

// A table as every export and import exchanges it: ordered rows, each an ordered list of texts.
using LignesTableur = QList<QStringList>;

// Our own one-sheet xlsx writer and the reader of xlsx and CSV files, with the subscriber import's
// template and column mapping. No state, no widget.
class SpreadsheetReader {
 public:
  // Limits of a worksheet: a cell beyond them is refused rather than allocated.
  static constexpr int kColonnesMax = 16384;  // XFD
  static constexpr int kLignesMax = 1048576;
  // What one reading keeps, whatever the sheet names: a file of a few kilobytes can name millions
  // of cells. Shared strings count as cells. Past either bound the file is refused.
  static constexpr int kLignesLuesMax = 200000;
  static constexpr qint64 kCellulesLuesMax = 3000000;

  // The bytes of a one-sheet workbook holding the rows.
  static QByteArray buildXlsxBytes(const LignesTableur& rows,
                                   const QString& sheetName = QStringLiteral("Abonnes"));

  // The rows of an ".xlsx" (first worksheet) or ".csv" file, each text trimmed, each row at its rank in
  // the sheet (the rows a program left out come back empty), a logical cell as "VRAI" or "FAUX". Only the
  // first `colonnesLues` columns are kept: a caller that reads a fixed set of columns passes its count, so
  // that a stray cell far to the right costs nothing.
  static LignesTableur readRows(const QString& path, int colonnesLues = kColonnesMax);
  // The rank of the first row holding a cell (the header of a table that starts lower down), or the
  // row count when none does. A row's rank is its number in the sheet less one.
  static qsizetype premiereLigneRemplie(const LignesTableur& rows);
  static LignesTableur templateRows();
  // {"abonnes": list of records, "headerDetected": bool, "columns": field keys (absent without rows)}.
  // Each record also holds its row in the sheet (`kLigneClasseur`, from 1) and its columns' titles
  // by field (`kTitresClasseur`), for the refusal of one of its cells.
  static QVariantMap mapToAbonnes(const LignesTableur& rows);
  static inline const QString kLigneClasseur = QStringLiteral("_ligne");
  static inline const QString kTitresClasseur = QStringLiteral("_titres");
  // The nine fields of a subscriber, in template order.
  static const QStringList& champsAbonne();

  static LignesTableur _readXlsx(const QByteArray& bytes, int colonnesLues = kColonnesMax);
  static std::optional<QByteArray> _find(const ArchiveZip& archive, const QString& name);
  static LignesTableur _readCsv(const QString& text, int colonnesLues = kColonnesMax);
  // At most champsMax fields: the rest of the line is not split.
  static QStringList _splitCsvLine(const QString& line, QChar separator, int champsMax = kColonnesMax);
  // Column index from 0 of a cell reference; ErreurFormatTableur beyond column XFD.
  static int _colIndex(const QString& reference);
  static std::optional<QString> _matchField(const QString& header);
  static QString _norm(const QString& text);
  static QString _xmlEscape(const QString& text);

  // Writer helpers: whether a text is stored as a number cell, and the letters of a column index.
  static bool estCelluleNombre(const QString& text);
  static QString lettresColonne(int index);
  // Strict UTF-8: invalid bytes are an error, never replacement characters.
  static QString decoderUtf8(const QByteArray& bytes, const QString& origine);
};
