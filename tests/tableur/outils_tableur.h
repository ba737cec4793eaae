#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include "tableur/archive_zip.h"

// A workbook made of the given worksheet (and shared strings when given), as a spreadsheet program
// would save it, for the reader's tests.
inline QByteArray classeurEssai(const QString& feuille, const QString& partagees = {},
                                const QString& nomFeuille = QStringLiteral("xl/worksheets/sheet1.xml")) {
  QList<QPair<QString, QByteArray>> entrees{
      {QStringLiteral("[Content_Types].xml"), QByteArray("<?xml version=\"1.0\"?><Types/>")},
      {nomFeuille, feuille.toUtf8()}};
  if (!partagees.isEmpty()) entrees.append({QStringLiteral("xl/sharedStrings.xml"), partagees.toUtf8()});
  return ecrireArchiveZip(entrees);
}

// A worksheet whose sheetData holds the given rows markup.
inline QString feuilleEssai(const QString& lignes) {
  return QStringLiteral(
             "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
             "<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><sheetData>") +
         lignes + QStringLiteral("</sheetData></worksheet>");
}
