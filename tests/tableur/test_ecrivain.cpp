/*
 * Checks the workbook writer at three depths: its small helpers, the XML text of the entries it
 * packs, and the rows our own reader gives back. buildXlsxBytes makes the archive in memory,
 * ArchiveZip opens those bytes to look at the raw entries, and _readXlsx turns them into rows
 * again. Both views are needed, because the reader trims cells and would hide a difference that is
 * plain in the XML.
 */
#include <gtest/gtest.h>
#include <QXmlStreamReader>

#include "outils_tableur.h"
#include "tableur/archive_zip.h"
#include "tableur/spreadsheet_reader.h"

namespace {
// Writes the rows and returns the raw XML of the sheet, before any reading rule applies. The entry
// name is fixed, so the dereference relies on the writer storing its sheet under that same name.
QString feuilleEcrite(const LignesTableur& lignes) {
  const ArchiveZip a(SpreadsheetReader::buildXlsxBytes(lignes));
  return QString::fromUtf8(*a.lire(QStringLiteral("xl/worksheets/sheet1.xml")));
}
}  // namespace

// A cell is a number only when its text is an optional minus, digits without a needless leading
// zero, and possibly a point followed by digits. Codes such as 007 or 0812345678 must stay text,
// because a number cell would lose their zeros. Spaces, commas, exponents, a plus sign and digits
// other than 0 to 9 also make it text.
TEST(Ecrivain, GenreDesCellules) {
  struct Cas {
    const char* texte;
    bool nombre;
  };
  const Cas cas[] = {
      {"0", true},     {"12", true},    {"-3", true},     {"5.00", true},   {"-1234.50", true},
      {"0.5", true},   {"-0.25", true}, {"007", false},   {"00123", false}, {"0812345678", false},
      {"-007", false}, {"00.5", false}, {"12,5", false},  {"1e5", false},   {"+3", false},
      {" 12", false},  {"12 ", false},  {"1.", false},    {".5", false},    {"1.2.3", false},
      {"-", false},    {"", false},     {"1 500", false}, {"١٢", false},    {"abc", false},
      {"--1", false},
  };
  for (const Cas& c : cas)
    EXPECT_EQ(SpreadsheetReader::estCelluleNombre(QString::fromUtf8(c.texte)), c.nombre) << c.texte;

  // The number is written exactly as given, 5.00 and not 5, and an empty string still gets a cell
  // of its own.
  const QString xml = feuilleEcrite({{QStringLiteral("5.00"), QStringLiteral("007"), QString()}});
  EXPECT_TRUE(xml.contains(QStringLiteral("<c r=\"A1\"><v>5.00</v></c>")));
  EXPECT_TRUE(xml.contains(
      QStringLiteral("<c r=\"B1\" t=\"inlineStr\"><is><t xml:space=\"preserve\">007</t></is></c>")));
  EXPECT_TRUE(xml.contains(
      QStringLiteral("<c r=\"C1\" t=\"inlineStr\"><is><t xml:space=\"preserve\"></t></is></c>")));
}

// Letters count in base 26 without a zero: 26 single letters, then 676 pairs, so ZZ is index 701
// and AAA is 702. The values sit on both sides of each change of length, and XFD is the last
// column a sheet allows.
TEST(Ecrivain, LettresDeColonne) {
  const QList<QPair<int, const char*>> cas{{0, "A"},   {1, "B"},   {25, "Z"},   {26, "AA"},   {27, "AB"},
                                           {51, "AZ"}, {52, "BA"}, {701, "ZZ"}, {702, "AAA"}, {16383, "XFD"}};
  for (const auto& [index, lettres] : cas) {
    EXPECT_EQ(SpreadsheetReader::lettresColonne(index), QLatin1String(lettres)) << index;
    // _colIndex takes a whole cell reference, so a row number is added; the index must come back
    // unchanged, which makes the two functions inverses on these values.
    EXPECT_EQ(SpreadsheetReader::_colIndex(QLatin1String(lettres) + QStringLiteral("7")), index) << lettres;
  }
}

TEST(Ecrivain, Echappement) {
  EXPECT_EQ(SpreadsheetReader::_xmlEscape(QStringLiteral("a&b<c>d\"e'f")),
            QStringLiteral("a&amp;b&lt;c&gt;d&quot;e'f"));
  // The ampersand goes first: an entity already in the text is escaped once, not twice over.
  EXPECT_EQ(SpreadsheetReader::_xmlEscape(QStringLiteral("&lt;")), QStringLiteral("&amp;lt;"));
  // A line break is legal in XML text and must survive, since a cell may hold several lines.
  EXPECT_EQ(SpreadsheetReader::_xmlEscape(QStringLiteral("ligne\nsuite")), QStringLiteral("ligne\nsuite"));
}

// The five entries, in order, each a well-formed UTF-8 XML document that starts with the declaration
// and then the root element at once, without line breaks between elements.
TEST(Ecrivain, EntreesDuPaquet) {
  // The sheet name carries quotes, angle brackets and an ampersand because it ends up inside an
  // XML attribute, where any of them left raw would break the workbook entry.
  const QByteArray octets =
      SpreadsheetReader::buildXlsxBytes({{QStringLiteral("Nom"), QStringLiteral("Prix")},
                                         {QStringLiteral("Sucre & sel"), QStringLiteral("2.50")}},
                                        QStringLiteral("Ventes <\"A&B\">"));
  const ArchiveZip a(octets);
  const QStringList attendues{QStringLiteral("[Content_Types].xml"), QStringLiteral("_rels/.rels"),
                              QStringLiteral("xl/workbook.xml"), QStringLiteral("xl/_rels/workbook.xml.rels"),
                              QStringLiteral("xl/worksheets/sheet1.xml")};
  ASSERT_EQ(a.noms(), attendues);
  const QByteArray declaration(R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)");
  const QStringList racines{QStringLiteral("Types"), QStringLiteral("Relationships"),
                            QStringLiteral("workbook"), QStringLiteral("Relationships"),
                            QStringLiteral("worksheet")};
  for (qsizetype i = 0; i < attendues.size(); ++i) {
    const QByteArray contenu = *a.lire(attendues.at(i));
    SCOPED_TRACE(attendues.at(i).toStdString());
    EXPECT_TRUE(contenu.startsWith(declaration + "<" + racines.at(i).toUtf8()));
    EXPECT_FALSE(contenu.contains('\n'));
    QXmlStreamReader xml(contenu);
    QString racine;
    // The loop goes on after the root is found, because hasError only speaks for the whole
    // document once the parser has reached its end.
    while (!xml.atEnd())
      if (xml.readNext() == QXmlStreamReader::StartElement && racine.isEmpty())
        racine = xml.name().toString();
    EXPECT_FALSE(xml.hasError()) << xml.errorString().toStdString();
    EXPECT_EQ(racine, racines.at(i));
  }

  // Parsing the entry undoes the escaping, so the name can be compared with the text first given.
  QXmlStreamReader classeur(*a.lire(QStringLiteral("xl/workbook.xml")));
  QString nomFeuille, rid;
  while (!classeur.atEnd())
    if (classeur.readNext() == QXmlStreamReader::StartElement && classeur.name() == u"sheet") {
      nomFeuille = classeur.attributes().value(QStringLiteral("name")).toString();
      // The id is looked up by its namespace, not by a prefix: a plain id attribute would not link
      // the sheet to its relationship.
      rid = classeur.attributes()
                .value(QStringLiteral("http://schemas.openxmlformats.org/officeDocument/2006/relationships"),
                       QStringLiteral("id"))
                .toString();
    }
  EXPECT_EQ(nomFeuille, QStringLiteral("Ventes <\"A&B\">"));
  EXPECT_EQ(rid, QStringLiteral("rId1"));
  const QString rels = QString::fromUtf8(*a.lire(QStringLiteral("xl/_rels/workbook.xml.rels")));
  // The target is relative to the xl folder, hence no leading "xl/".
  EXPECT_TRUE(rels.contains(
      QStringLiteral("Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet\" "
                     "Target=\"worksheets/sheet1.xml\"")));
}

// What is written comes back through our reader: strings, numbers, dates, blanks, far columns.
TEST(Ecrivain, RelectureParLeLecteur) {
  QStringList large;
  for (int i = 0; i < 53; ++i) large << QStringLiteral("c%1").arg(i);  // up to BA
  // A number among the texts, in column AZ, shows that far columns choose their cell type like the
  // near ones.
  large[51] = QStringLiteral("12.5");
  const LignesTableur lignes{
      {QStringLiteral("Produit"), QStringLiteral("Quantité"), QStringLiteral("Date"), QStringLiteral("Code")},
      {QStringLiteral("Riz « Tilapia » 25 kg"), QStringLiteral("5.00"), QStringLiteral("2024-01-15"),
       QStringLiteral("007")},
      {QStringLiteral("  espaces  "), QStringLiteral("-12.50"), QStringLiteral("45306"),
       QStringLiteral("0812345678")},
      {},
      {QString(), QStringLiteral("x&y <z> \"q\" 'a'"), QString()},
      {QStringLiteral("ligne\nsuite"), QStringLiteral("日本 😀"), QStringLiteral("1e5")},
      large,
  };
  const LignesTableur relues = SpreadsheetReader::_readXlsx(SpreadsheetReader::buildXlsxBytes(lignes));
  ASSERT_EQ(relues.size(), lignes.size());
  EXPECT_EQ(relues[0], lignes[0]);
  EXPECT_EQ(relues[1], lignes[1]);
  // The reader trims the cell, so "  espaces  " comes back without its spaces, while 45306 stays a
  // plain number and is not turned into a date.
  EXPECT_EQ(relues[2], (QStringList{QStringLiteral("espaces"), QStringLiteral("-12.50"),
                                    QStringLiteral("45306"), QStringLiteral("0812345678")}));
  // The blank row keeps its place; if it were skipped, the rows after it would move up by one.
  EXPECT_TRUE(relues[3].isEmpty());
  EXPECT_EQ(relues[4], lignes[4]);  // the empty cells keep the row's length
  EXPECT_EQ(relues[5], lignes[5]);
  EXPECT_EQ(relues[6], large);

  const QString xml = feuilleEcrite(lignes);
  // The spaces are still in the sheet itself: the trimming belongs to the reading, not to the
  // writing.
  EXPECT_TRUE(xml.contains(QStringLiteral("<t xml:space=\"preserve\">  espaces  </t>")));
  EXPECT_TRUE(xml.contains(QStringLiteral("<row r=\"4\"></row>")));
  EXPECT_TRUE(xml.contains(QStringLiteral("<c r=\"AA7\" ")));
  EXPECT_TRUE(xml.contains(QStringLiteral("<c r=\"AZ7\"><v>12.5</v></c>")));
  EXPECT_TRUE(xml.contains(QStringLiteral("<c r=\"BA7\" ")));
}

// Characters XML 1.0 cannot carry would make the whole file unreadable: they are dropped.
TEST(Ecrivain, CaracteresDeControleRetires) {
  // Three kinds of forbidden character are mixed in: a control code, the non-character U+FFFF and
  // a surrogate without its pair. The tab is allowed and stays, so the result is "ab\tcd".
  const QString texte = QStringLiteral("a") + QChar(0x1) + QStringLiteral("b\tc") + QChar(0xFFFF) +
                        QChar(0xD800) + QStringLiteral("d");
  const LignesTableur relues = SpreadsheetReader::_readXlsx(
      SpreadsheetReader::buildXlsxBytes({{texte}}, QStringLiteral("F") + QChar(0x7)));
  ASSERT_EQ(relues.size(), 1);
  EXPECT_EQ(relues[0], QStringList{QStringLiteral("ab\tcd")});
}
