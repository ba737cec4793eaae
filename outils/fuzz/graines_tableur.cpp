// Writes the spreadsheet target's seeds: small workbooks in each form the reader meets (inline and
// shared strings, rich text runs, far columns, empty rows) and two CSV texts.
#include <QDir>
#include <QFile>

#include "tableur/archive_zip.h"
#include "tableur/spreadsheet_reader.h"

namespace {
void ecrire(const QString& dossier, const QString& nom, const QByteArray& octets) {
  QFile f(dossier + QLatin1Char('/') + nom);
  if (f.open(QIODevice::WriteOnly)) f.write(octets);
}

QByteArray classeurPartage(const QByteArray& chaines, const QByteArray& feuille) {
  const QByteArray feuilleXml = R"(<?xml version="1.0" encoding="UTF-8"?><worksheet><sheetData>)" + feuille +
                                "</sheetData></worksheet>";
  return ecrireArchiveZip({{QStringLiteral("xl/sharedStrings.xml"),
                            R"(<?xml version="1.0" encoding="UTF-8"?><sst>)" + chaines + "</sst>"},
                           {QStringLiteral("xl/worksheets/sheet1.xml"), feuilleXml}});
}
}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) return 2;
  const QString dossier = QString::fromLocal8Bit(argv[1]);
  QDir().mkpath(dossier);
  ecrire(dossier, QStringLiteral("produits.xlsx"),
         SpreadsheetReader::buildXlsxBytes(
             {{QStringLiteral("Produit"), QStringLiteral("PA"), QStringLiteral("PV")},
              {QStringLiteral("Sucre 1kg"), QStringLiteral("1500"), QStringLiteral("2000,50")},
              {QStringLiteral("Riz"), QStringLiteral("1e308"), QString()}}));
  ecrire(
      dossier, QStringLiteral("partagees.xlsx"),
      classeurPartage(R"(<si><t>Nom</t></si><si><r><t>Ri</t></r><r><t>z</t></r></si><si/>)",
                      R"(<row r="1"><c r="A1" t="s"><v>0</v></c><c r="B1" t="s"><v>1</v></c></row>)"
                      R"(<row r="2"><c r="XFD2" t="s"><v>2</v></c><c r="C2"><v>12.5</v></c></row><row/>)"));
  ecrire(dossier, QStringLiteral("vides.xlsx"),
         classeurPartage(QByteArray(64, 'x').replace('x', "<si/>"), ""));
  ecrire(dossier, QStringLiteral("abonnes.csv"),
         "nom;telephone;cout\n\"ALPHA; SARL\";+243970000001;5,00\n\xef\xbb\xbf"
         "BETA;;\"1 500\"\r\n");
  ecrire(dossier, QStringLiteral("simple.csv"), "a,b,c\n1,2,3\n");
  return 0;
}
