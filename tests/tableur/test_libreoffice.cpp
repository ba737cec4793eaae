#include <gtest/gtest.h>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>

#include "classeur_libreoffice.h"
#include "tableur/archive_zip.h"
#include "tableur/spreadsheet_reader.h"

// A file saved by a spreadsheet program: shared strings, date serials, cached formula results, a row
// left out.
TEST(LibreOffice, ClasseurEnregistreParUnTableur) {
  const LignesTableur l = SpreadsheetReader::_readXlsx(QByteArray::fromBase64(kClasseurLibreOffice));
  const LignesTableur attendu{
      {QStringLiteral("Produit"), QStringLiteral("Quantité"), QStringLiteral("Date"),
       QStringLiteral("Total")},
      {QStringLiteral("Savon « Or »"), QStringLiteral("3"), QStringLiteral("45306"), QStringLiteral("6")},
      {QStringLiteral("Riz & sel"), QStringLiteral("12.5"), QStringLiteral("45291"), QStringLiteral("12.75")},
      {},  // the sheet's row 4 holds nothing: the program left it out of the file
      {QStringLiteral("Fin"), QString(), QString(), QStringLiteral("15.5")},
  };
  EXPECT_EQ(l, attendu);
}

// A real spreadsheet program opens what we write and sees the same cells and sheet name. Runs only
// where LibreOffice is installed (it is no build dependency).
TEST(LibreOffice, NotreClasseurOuvertParUnTableur) {
  const QString soffice = QStandardPaths::findExecutable(QStringLiteral("soffice"));
  if (soffice.isEmpty()) GTEST_SKIP() << "LibreOffice absent";
  QTemporaryDir d;
  const LignesTableur lignes{
      {QStringLiteral("Code"), QStringLiteral("Libellé"), QStringLiteral("Prix")},
      {QStringLiteral("007"), QStringLiteral("Sucre & sel <1 kg>"), QStringLiteral("1500.25")},
      {QStringLiteral("0812345678"), QStringLiteral("Guillemets \"doubles\""), QStringLiteral("-12")},
      {QStringLiteral("AB-1"), QString(), QStringLiteral("3")},
  };
  const QString chemin = d.filePath(QStringLiteral("ecrit.xlsx"));
  QFile f(chemin);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write(SpreadsheetReader::buildXlsxBytes(lignes, QStringLiteral("Trésorerie & co")));
  f.close();

  QProcess p;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert(QStringLiteral("HOME"), d.path());  // a profile of its own, thrown away with the folder
  p.setProcessEnvironment(env);
  p.start(soffice, {QStringLiteral("--headless"), QStringLiteral("--convert-to"),
                    QStringLiteral("xlsx:Calc MS Excel 2007 XML"), QStringLiteral("--outdir"),
                    d.filePath(QStringLiteral("sortie")), chemin});
  ASSERT_TRUE(p.waitForFinished(180000));
  ASSERT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();

  // Saved again by the program: the same cells come back (texts now as shared strings).
  QFile resauve(d.filePath(QStringLiteral("sortie/ecrit.xlsx")));
  ASSERT_TRUE(resauve.open(QIODevice::ReadOnly));
  const QByteArray octets = resauve.readAll();
  EXPECT_EQ(SpreadsheetReader::_readXlsx(octets), lignes);
  const ArchiveZip archive(octets);
  const QString feuille = QString::fromUtf8(*archive.lire(QStringLiteral("xl/worksheets/sheet1.xml")));
  EXPECT_TRUE(feuille.contains(QRegularExpression(QStringLiteral("<c r=\"A2\"[^>]* t=\"s\""))))
      << "007 est un texte";
  EXPECT_TRUE(
      feuille.contains(QRegularExpression(QStringLiteral("<c r=\"C2\"[^>]* t=\"n\"><v>1500.25</v>"))));
  EXPECT_TRUE(QString::fromUtf8(*archive.lire(QStringLiteral("xl/workbook.xml")))
                  .contains(QStringLiteral("name=\"Trésorerie &amp; co\"")));
}
