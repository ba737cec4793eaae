/*
 * Reads .xlsx and .csv files into rows of text, writes rows back as a one-sheet workbook, and maps
 * rows to subscriber records. Reading picks the format by extension; a workbook's shared strings
 * are loaded before its sheet, whose cells refer to them by rank. One budget object counts rows
 * and cells through a reading and throws past the bounds. Empty rows keep their place, so that a
 * row's index plus one is its number in the sheet, which the subscriber mapping records for later
 * refusals. The writer's escapes mirror those the reader undoes.
 */
#include "tableur/spreadsheet_reader.h"

#include <QBuffer>
#include <QFile>
#include <QLocale>
#include <QMap>
#include <QRegularExpression>
#include <QStringDecoder>
#include <QXmlStreamReader>
#include <algorithm>

#include "core/lecteur_nombre.h"
#include "tableur/archive_zip.h"

namespace {
const QString kLecteurFeuilleDebut = QStringLiteral("xl/worksheets/sheet");
const QString kLecteurPartagees = QStringLiteral("xl/sharedStrings.xml");

// U+FEFF is not white space for QChar, hence the separate test.
bool lecteurEstBlanc(QChar c) { return c.isSpace() || c == QChar(0xFEFF); }

// Trims white space, the byte-order mark included.
QString lecteurRogner(const QString& s) {
  qsizetype debut = 0, fin = s.size();
  while (debut < fin && lecteurEstBlanc(s.at(debut))) ++debut;
  while (fin > debut && lecteurEstBlanc(s.at(fin - 1))) --fin;
  return (debut == 0 && fin == s.size()) ? s : s.mid(debut, fin - debut);
}

// ASCII digits only: QChar::isDigit would also accept the digits of other scripts.
bool lecteurChiffre(QChar c) { return c >= u'0' && c <= u'9'; }

// Gives the value of one hexadecimal digit in either case, or -1 for another character.
int lecteurHexa(QChar c) {
  const char16_t u = c.unicode();
  if (u >= u'0' && u <= u'9') return u - u'0';
  if (u >= u'a' && u <= u'f') return u - u'a' + 10;
  if (u >= u'A' && u <= u'F') return u - u'A' + 10;
  return -1;
}

// The format writes a character XML cannot hold as "_xHHHH_", and a literal "_x" that would read as
// one with its underscore escaped ("_x005F_x0000_" is the text "_x0000_").
QString lecteurDechapper(const QString& s) {
  if (!s.contains(QLatin1String("_x"))) return s;
  QString r;
  r.reserve(s.size());
  qsizetype i = 0;
  while (i < s.size()) {
    // An escape is seven characters long, from i to i + 6. In "_x005F_x0000_" the first seven give
    // "_", the scan resumes at "x0000_", which no longer starts with an underscore and is copied,
    // and the result is "_x0000_".
    if (s.at(i) == u'_' && i + 6 < s.size() && s.at(i + 1) == u'x' && s.at(i + 6) == u'_') {
      int code = 0;
      bool hexa = true;
      for (qsizetype k = i + 2; k < i + 6 && hexa; ++k) {
        const int h = lecteurHexa(s.at(k));
        hexa = h >= 0;
        code = code * 16 + h;
      }
      if (hexa) {
        // The code is one UTF-16 unit, so a character escaped as two surrogates comes together
        // again from two escapes in a row.
        r += QChar(char16_t(code));
        i += 7;
        continue;
      }
    }
    r += s.at(i++);
  }
  return r;
}

// A number cell holds the number as the program wrote it, "1.125". Read by the typed-number rules it
// would be the ambiguous "1.125" (one thousand one hundred and twenty-five?), which imports refuse in a
// text cell: a zero is added so that it reads back as the number it is.
QString lecteurNombreSansAmbiguite(const QString& v) {
  return lecteurNombre::ambigu(v) ? v + QLatin1Char('0') : v;
}

QXmlStreamReader::TokenType lecteurSuivant(QXmlStreamReader& xml) { return xml.readNext(); }

[[noreturn]] void lecteurErreurXml(const QXmlStreamReader& xml, const QString& partie) {
  throw ErreurMeruva(QStringLiteral("XML invalide dans « %1 », ligne %2 (%3)")
                         .arg(partie)
                         .arg(xml.lineNumber())
                         .arg(xml.errorString()));
}

// Gives the part's bytes to the XML reader as UTF-8 whatever its declaration says. Valid UTF-8 is
// read through a device over the bytes (much faster than one big addData, and no UTF-16 copy); only
// a part declaring another encoding takes the text road, which makes the reader ignore it.
void lecteurOuvrirXml(QXmlStreamReader& xml, QBuffer& tampon, const QByteArray& octets,
                      const QString& partie) {
  // Checked first, because the decoding further down would replace bad bytes silently instead of
  // failing.
  if (!QByteArrayView(octets).isValidUtf8())
    throw ErreurMeruva(QStringLiteral("La partie « %1 » n'est pas un texte UTF-8 valide.").arg(partie));
  // The declaration stands at the very start of a part, so its first 200 bytes are enough and the
  // rest is not copied.
  const QByteArray entete = octets.left(200).toLower();
  const qsizetype fin = entete.indexOf("?>");
  // An "encoding" found after "?>" belongs to the content and does not count. For a declaration
  // with encoding="iso-8859-1", declare holds that attribute, names no UTF-8, and the part is
  // handed over as decoded text.
  const qsizetype enc = entete.indexOf("encoding");
  const QByteArray declare =
      enc >= 0 && (fin < 0 || enc < fin) ? entete.mid(enc, fin < 0 ? -1 : fin - enc) : "";
  if (entete.contains("<?xml") && !declare.isEmpty() && !declare.contains("utf-8") &&
      !declare.contains("utf8")) {
    xml.addData(QString::fromUtf8(octets));
  } else {
    // The reader pulls from this buffer as parsing goes on, so the caller must keep the buffer
    // alive, and leave it untouched, until the parse ends.
    tampon.setData(octets);
    tampon.open(QIODevice::ReadOnly);
    xml.setDevice(&tampon);
  }
  // Set before the first token is read. Elements are then matched by their names as written,
  // through qualifiedName.
  xml.setNamespaceProcessing(false);
}

// Keeps count of what a reading holds and refuses the sheet past the reader's bounds, before the
// row or cell that would cross them is allocated.
class BudgetLecteur {
 public:
  // A negative number of columns counts as 0, in which case no cell is kept.
  explicit BudgetLecteur(int colonnesLues) : _colonnesLues(std::max(0, colonnesLues)) {}
  int colonnesLues() const { return _colonnesLues; }
  void ligne() {
    // Counts before comparing: the row that reaches the bound passes and the next one throws.
    if (++_lignes > SpreadsheetReader::kLignesLuesMax)
      throw ErreurFormatTableur(
          QStringLiteral("Fichier refusé : il dépasse %1 lignes. Importez-le en plusieurs fichiers.")
              .arg(QLocale(QLocale::French).toString(SpreadsheetReader::kLignesLuesMax)));
  }
  void cellules(qsizetype n) {
    // The count is of places held in the rows, gaps included, not of cells present in the file.
    if ((_cellules += n) > SpreadsheetReader::kCellulesLuesMax)
      throw ErreurFormatTableur(
          QStringLiteral("Fichier refusé : il dépasse %1 cellules. Importez-le en plusieurs fichiers.")
              .arg(QLocale(QLocale::French).toString(SpreadsheetReader::kCellulesLuesMax)));
  }
  // Counted against the same budget, but refused under its own name: the sheet may hold few cells.
  void chainePartagee() {
    if (++_cellules > SpreadsheetReader::kCellulesLuesMax)
      throw ErreurFormatTableur(
          QStringLiteral("Fichier refusé : trop de chaînes partagées (plus de %1). Importez-le en plusieurs "
                         "fichiers.")
              .arg(QLocale(QLocale::French).toString(SpreadsheetReader::kCellulesLuesMax)));
  }

 private:
  const int _colonnesLues;
  qint64 _lignes = 0;
  // Shared between sheet cells and shared strings, so the two together stay within the one bound.
  qint64 _cellules = 0;
};

// Every shared string counts as a cell: the table is held whole before the sheet names any of them.
QStringList lecteurChaines(const QByteArray& octets, BudgetLecteur& budget) {
  QStringList table;
  QXmlStreamReader xml;
  QBuffer tampon;
  lecteurOuvrirXml(xml, tampon, octets, kLecteurPartagees);
  while (!xml.atEnd()) {
    if (lecteurSuivant(xml) != QXmlStreamReader::StartElement || xml.qualifiedName() != u"si") continue;
    QString s;
    // Depth inside the si element, which counts as 1. Rich text splits a string into runs, each
    // with its own t: runs holding "ab" and "cd" are joined as "abcd".
    int profondeur = 1;
    while (profondeur > 0 && !xml.atEnd()) {
      const auto jeton = lecteurSuivant(xml);
      if (jeton == QXmlStreamReader::StartElement) {
        // readElementText consumes the element up to its end tag, so the depth must not be raised
        // for it.
        if (xml.qualifiedName() == u"t")
          s += xml.readElementText(QXmlStreamReader::IncludeChildElements);
        else
          ++profondeur;
      } else if (jeton == QXmlStreamReader::EndElement) {
        --profondeur;
      }
    }
    budget.chainePartagee();
    // Appended even when empty: cells name a string by its rank, and a skipped entry would shift
    // those after it.
    table << lecteurDechapper(s);
  }
  // A parse error also ends the loops, since atEnd then turns true; without this test a broken
  // part would pass for a short one.
  if (xml.hasError()) lecteurErreurXml(xml, kLecteurPartagees);
  return table;
}

// Refuses a reference whose row lies beyond the sheet (the column is checked by _colIndex).
void lecteurVerifierLigne(const QString& reference) {
  // Skips the column letters, then leading zeros, so that the length of what remains tells its
  // size: "B0012" leaves "12".
  qsizetype i = 0;
  while (i < reference.size() && reference.at(i).isLetter() && reference.at(i).unicode() < 128) ++i;
  while (i < reference.size() && reference.at(i) == u'0') ++i;
  const QStringView chiffres = QStringView(reference).mid(i);
  if (chiffres.isEmpty()) return;
  for (QChar c : chiffres)
    if (!lecteurChiffre(c)) return;
  // The length is tested first: seven digits fit an int, a longer number might not.
  if (chiffres.size() > 7 || chiffres.toInt() > SpreadsheetReader::kLignesMax)
    throw ErreurFormatTableur(
        QStringLiteral(
            "Fichier Excel refusé : la cellule « %1 » est au-delà de la dernière ligne d'une feuille.")
            .arg(reference));
}

// Reads one c element, positioned on its start tag, up to its end tag.
QString lecteurCellule(QXmlStreamReader& xml, const QStringList& partagees) {
  // Copied now, because the type is needed after the reader has moved past the start tag.
  const QString type = xml.attributes().value(QStringLiteral("t")).toString();
  std::optional<QString> texteIs, texteV;
  int profondeur = 1;
  while (profondeur > 0 && !xml.atEnd()) {
    const auto jeton = lecteurSuivant(xml);
    if (jeton == QXmlStreamReader::EndElement) {
      --profondeur;
    } else if (jeton == QXmlStreamReader::StartElement) {
      const QStringView nom = xml.qualifiedName();
      // Takes the first is and the first v that are direct children. Other elements only change
      // the depth: with a formula f followed by v holding 10, f raises the depth to 2, its end
      // brings it back to 1, and v is then read.
      if (profondeur == 1 && nom == u"is" && !texteIs)
        texteIs = xml.readElementText(QXmlStreamReader::IncludeChildElements);
      else if (profondeur == 1 && nom == u"v" && !texteV)
        texteV = xml.readElementText(QXmlStreamReader::IncludeChildElements);
      else
        ++profondeur;
    }
  }
  if (type == u"inlineStr") return lecteurDechapper(texteIs.value_or(QString()));
  if (type == u"s") {
    if (!texteV) return {};
    bool ok = false;
    const qlonglong i = lecteurRogner(*texteV).toLongLong(&ok);
    // An index that is not a number or lies outside the table reads as an empty cell rather than
    // failing the import.
    return (ok && i >= 0 && i < partagees.size()) ? partagees.at(qsizetype(i)) : QString();
  }
  if (type == u"str") return lecteurDechapper(texteV.value_or(QString()));
  // As the spreadsheet shows a logical cell in French.
  if (type == u"b") {
    if (!texteV) return {};
    const QString v = lecteurRogner(*texteV);
    if (v == u"1") return QStringLiteral("VRAI");
    if (v == u"0") return QStringLiteral("FAUX");
    return v;
  }
  // A cell without a type is a number by the format's default. Its text is kept, not converted, so
  // no digit is lost to rounding.
  if (type.isEmpty() || type == u"n")
    return lecteurNombreSansAmbiguite(lecteurRogner(texteV.value_or(QString())));
  // Other types, such as an error cell holding "#N/A", give their stored text unchanged.
  return texteV.value_or(QString());
}

// Rebuilds the sheet as rows indexed from 0, keeping the places of rows and cells that the file
// leaves out. Cells outside a row element are ignored.
LignesTableur lecteurFeuille(const QByteArray& octets, const QStringList& partagees, const QString& partie,
                             BudgetLecteur& budget) {
  LignesTableur lignes;
  QXmlStreamReader xml;
  QBuffer tampon;
  lecteurOuvrirXml(xml, tampon, octets, partie);
  bool dansLigne = false;
  QStringList ligne;
  int numero = 0;    // the sheet's number of the row being read, from 1
  int colonne = -1;  // of the cell last read in it
  while (!xml.atEnd()) {
    const auto jeton = lecteurSuivant(xml);
    if (jeton == QXmlStreamReader::StartElement) {
      const QStringView nom = xml.qualifiedName();
      if (nom == u"row") {
        budget.ligne();
        dansLigne = true;
        ligne.clear();
        colonne = -1;
        // A program leaves out the rows that hold nothing: the rows before this one are given back
        // empty, so that a row's rank is its number in the sheet and a refusal names the row shown.
        // Without its number (or one out of order) a row follows the previous one.
        const QStringView r = xml.attributes().value(QStringLiteral("r"));
        bool ok = false;
        const int lu = r.toInt(&ok);
        // Tested before the gap is filled: the number read from the file decides how many empty
        // rows are appended next.
        if (ok && lu > SpreadsheetReader::kLignesMax)
          throw ErreurFormatTableur(
              QStringLiteral(
                  "Fichier Excel refusé : la ligne %1 est au-delà de la dernière ligne d'une feuille.")
                  .arg(lu));
        // With rows numbered 1 and 4, the second sets numero to 4 while one row is held; two empty
        // rows are added, and row 4 lands at index 3. A repeated number 4 would be read as 5.
        numero = ok && lu > numero ? lu : numero + 1;
        while (lignes.size() < numero - 1) lignes.append(QStringList());
      } else if (nom == u"c" && dansLigne) {
        const QString reference = xml.attributes().value(QStringLiteral("r")).toString();
        // A cell without a reference follows the one before it: after "B4" (column 1) it takes
        // column 2. An empty reference gives column 0.
        colonne = xml.attributes().hasAttribute(QStringLiteral("r")) ? SpreadsheetReader::_colIndex(reference)
                                                                     : colonne + 1;
        // Checks the bound only; the row a cell goes to is set by its row element, not by its own
        // reference.
        lecteurVerifierLigne(reference);
        // Read before the column test below, so that the reader is past the whole element even
        // when the cell is not kept.
        const QString valeur = lecteurRogner(lecteurCellule(xml, partagees));
        if (colonne >= budget.colonnesLues()) continue;
        if (ligne.size() <= colonne) {
          // Counts only the places being added, and does so before the resize. With A held and D
          // arriving, the size goes from 1 to 4 and 3 is counted.
          budget.cellules(colonne + 1 - ligne.size());
          ligne.resize(colonne + 1);
        }
        // When a column comes twice in one row, the later cell replaces the earlier one.
        ligne[colonne] = valeur;
      }
    } else if (jeton == QXmlStreamReader::EndElement && dansLigne && xml.qualifiedName() == u"row") {
      lignes << ligne;
      dansLigne = false;
    }
  }
  if (xml.hasError()) lecteurErreurXml(xml, partie);
  return lignes;
}

// XML 1.0 forbids most control characters; dropped so the file stays readable.
QString lecteurTexteXmlPermis(const QString& s) {
  // A first pass looks for something to examine, so that ordinary text is returned without a copy.
  // Surrogates also lead to the second pass, which tells pairs from lone halves.
  bool propre = true;
  for (QChar c : s) {
    const char16_t u = c.unicode();
    if ((u < 0x20 && u != 0x9 && u != 0xA && u != 0xD) || u == 0xFFFE || u == 0xFFFF || c.isSurrogate()) {
      propre = false;
      break;
    }
  }
  if (propre) return s;
  QString r;
  r.reserve(s.size());
  for (qsizetype i = 0; i < s.size(); ++i) {
    const QChar c = s.at(i);
    const char16_t u = c.unicode();
    // A high half followed by a low half is one valid character beyond U+FFFF, so both units are
    // kept; ++i steps over the second.
    if (c.isHighSurrogate() && i + 1 < s.size() && s.at(i + 1).isLowSurrogate()) {
      r += c;
      r += s.at(++i);
      continue;
    }
    // Surrogates that reach this test have no partner and could not be encoded as UTF-8, so they
    // are dropped with the forbidden characters.
    if ((u < 0x20 && u != 0x9 && u != 0xA && u != 0xD) || u == 0xFFFE || u == 0xFFFF || c.isSurrogate())
      continue;
    r += c;
  }
  return r;
}

// A text that reads as one of the format's escapes keeps its underscore escaped, so that it reads back
// as written.
QString ecrivainEchapper(const QString& s) {
  if (!s.contains(QLatin1String("_x"))) return s;
  QString r;
  r.reserve(s.size() + 8);
  for (qsizetype i = 0; i < s.size(); ++i) {
    // The same seven-character pattern as in lecteurDechapper, so that the two stay inverse.
    // "_x0041_" is written "_x005F_x0041_" and reads back as "_x0041_", while "_xyz" is left as it
    // is.
    bool echappe = s.at(i) == u'_' && i + 6 < s.size() && s.at(i + 1) == u'x' && s.at(i + 6) == u'_';
    for (qsizetype k = i + 2; echappe && k < i + 6; ++k) echappe = lecteurHexa(s.at(k)) >= 0;
    r += echappe ? QStringLiteral("_x005F_") : QString(s.at(i));
  }
  return r;
}

const char* const kEcrivainDeclaration = R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)";
}  // namespace

// ---- Writing --------------------------------------------------------------------------------

bool SpreadsheetReader::estCelluleNombre(const QString& s) {
  qsizetype i = 0;
  const qsizetype n = s.size();
  if (i < n && s.at(i) == u'-') ++i;
  const qsizetype debut = i;
  while (i < n && lecteurChiffre(s.at(i))) ++i;
  // At least one digit must come before the point, so "-", ".5" and "+5" are text.
  if (i == debut) return false;
  // A leading zero (barcodes, telephone numbers) would be lost by a spreadsheet program: text.
  if (i - debut > 1 && s.at(debut) == u'0') return false;
  if (i == n) return true;
  // A comma or an exponent makes the cell text: "1,5" and "1E3" are stored as typed.
  if (s.at(i) != u'.') return false;
  // Digits must follow the point up to the end: "1.50" is a number, "1." is text.
  const qsizetype decimales = ++i;
  while (i < n && lecteurChiffre(s.at(i))) ++i;
  return i > decimales && i == n;
}

// Gives the letters of a column counted from 0, the inverse of _colIndex. The index must not be
// negative.
QString SpreadsheetReader::lettresColonne(int index) {
  QString lettres;
  int n = index;
  for (;;) {
    lettres.prepend(QChar(u'A' + n % 26));
    if (n / 26 == 0) break;
    // Letters have no zero digit, hence the minus one. For 27, the remainder 1 gives "B", then 27
    // / 26 - 1 = 0 gives "A": "AB". For 702, "A" is followed by 26, which gives "A" again, then 0:
    // "AAA".
    n = n / 26 - 1;
  }
  return lettres;
}

QString SpreadsheetReader::_xmlEscape(const QString& text) {
  QString s = text;
  // The ampersand goes first; replaced later, it would escape the "&" of the entities added for
  // the other characters.
  s.replace(u'&', QStringLiteral("&amp;"));
  s.replace(u'<', QStringLiteral("&lt;"));
  s.replace(u'>', QStringLiteral("&gt;"));
  s.replace(u'"', QStringLiteral("&quot;"));
  return s;
}

// Builds the sheet first, then the small fixed parts that lead a program to it, and zips the five
// together.
QByteArray SpreadsheetReader::buildXlsxBytes(const LignesTableur& rows, const QString& sheetName) {
  QByteArray feuille;
  feuille.reserve(64 + rows.size() * 64);
  feuille += kEcrivainDeclaration;
  feuille += R"(<worksheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"><sheetData>)";
  QList<QByteArray> lettres;  // column letters, computed once per column
  for (qsizetype k = 0; k < rows.size(); ++k) {
    // Sheet rows count from 1. An empty row is written as an empty row element, so the rows after
    // it keep their numbers when read back.
    const QByteArray numero = QByteArray::number(k + 1);
    feuille += "<row r=\"" + numero + "\">";
    const QStringList& ligne = rows.at(k);
    for (qsizetype col = 0; col < ligne.size(); ++col) {
      while (lettres.size() <= col) lettres << lettresColonne(int(lettres.size())).toLatin1();
      const QString& texte = ligne.at(col);
      feuille += "<c r=\"" + lettres.at(col) + numero;
      // Text accepted here holds only ASCII digits, "-" and ".", so it needs no escaping and
      // toLatin1 loses nothing.
      if (estCelluleNombre(texte)) {
        feuille += "\"><v>" + texte.toLatin1() + "</v></c>";
      } else {
        // Stored as inline text: no shared string table is needed, and a text starting with "="
        // stays text instead of becoming a formula. The space attribute keeps leading and trailing
        // blanks.
        feuille += "\" t=\"inlineStr\"><is><t xml:space=\"preserve\">";
        // Order matters: dropping a forbidden character can bring an escape pattern together, as
        // when a control character stands between "_" and "x0041_", so the pattern is looked for
        // afterwards. XML escaping comes last, on the final text.
        feuille += _xmlEscape(ecrivainEchapper(lecteurTexteXmlPermis(texte))).toUtf8();
        feuille += "</t></is></c>";
      }
    }
    feuille += "</row>";
  }
  feuille += "</sheetData></worksheet>";

  const QByteArray decl(kEcrivainDeclaration);
  const QByteArray typesContenu =
      decl +
      R"(<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">)"
      R"(<Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/>)"
      R"(<Default Extension="xml" ContentType="application/xml"/>)"
      R"(<Override PartName="/xl/workbook.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml"/>)"
      R"(<Override PartName="/xl/worksheets/sheet1.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml"/>)"
      R"(</Types>)";
  // A program enters by this part, which points to the workbook; the workbook's own relations then
  // point to the sheet.
  const QByteArray relsRacine =
      decl +
      R"(<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)"
      R"(<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument" Target="xl/workbook.xml"/>)"
      R"(</Relationships>)";
  // The r:id here must match the Id in relsClasseur below, which leads to the sheet's part.
  const QByteArray classeur =
      decl +
      R"(<workbook xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" )"
      R"(xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships"><sheets><sheet name=")" +
      _xmlEscape(lecteurTexteXmlPermis(sheetName)).toUtf8() +
      R"(" sheetId="1" r:id="rId1"/></sheets></workbook>)";
  const QByteArray relsClasseur =
      decl +
      R"(<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)"
      R"(<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet" Target="worksheets/sheet1.xml"/>)"
      R"(</Relationships>)";
  // These names must agree with the paths in the parts above. The sheet's name also fits the
  // prefix that _readXlsx searches for, so a workbook built here can be read back.
  return ecrireArchiveZip({{QStringLiteral("[Content_Types].xml"), typesContenu},
                           {QStringLiteral("_rels/.rels"), relsRacine},
                           {QStringLiteral("xl/workbook.xml"), classeur},
                           {QStringLiteral("xl/_rels/workbook.xml.rels"), relsClasseur},
                           {QStringLiteral("xl/worksheets/sheet1.xml"), feuille}});
}

// ---- Reading --------------------------------------------------------------------------------

QString SpreadsheetReader::decoderUtf8(const QByteArray& bytes, const QString& origine) {
  // The decoder object remembers whether it met invalid bytes; QString::fromUtf8 would put
  // replacement characters in their place without a word.
  QStringDecoder decodeur(QStringDecoder::Utf8);
  QString texte = decodeur.decode(bytes);
  if (decodeur.hasError())
    throw ErreurMeruva(QStringLiteral("%1 n'est pas un texte UTF-8 valide.").arg(origine));
  return texte;
}

LignesTableur SpreadsheetReader::readRows(const QString& path, int colonnesLues) {
  // The extension alone picks the road, in either case: "LISTE.XLSX" is read as a workbook.
  const QString bas = path.toLower();
  const bool csv = bas.endsWith(QStringLiteral(".csv"));
  if (!csv && !bas.endsWith(QStringLiteral(".xlsx"))) {
    if (bas.endsWith(QStringLiteral(".xls")))
      throw ErreurFormatTableur(
          QStringLiteral("Le format .xls (Excel 97-2003) n'est pas supporté. Veuillez enregistrer le fichier "
                         "au format .xlsx ou .csv."));
    throw ErreurFormatTableur(QStringLiteral("Format de fichier non supporté."));
  }
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly))
    throw ErreurMeruva(
        QStringLiteral("Impossible d'ouvrir le fichier « %1 » : %2").arg(path, f.errorString()));
  const QByteArray octets = f.readAll();
  // readAll returns what it could read before an error, so the error is tested to keep a partial
  // file from passing as a whole one.
  if (f.error() != QFileDevice::NoError)
    throw ErreurMeruva(
        QStringLiteral("Impossible de lire le fichier « %1 » : %2").arg(path, f.errorString()));
  if (csv) return _readCsv(decoderUtf8(octets, QStringLiteral("Le fichier CSV")), colonnesLues);
  return _readXlsx(octets, colonnesLues);
}

std::optional<QByteArray> SpreadsheetReader::_find(const ArchiveZip& archive, const QString& name) {
  return archive.lire(name);
}

LignesTableur SpreadsheetReader::_readXlsx(const QByteArray& bytes, int colonnesLues) {
  // A workbook saved with a password, like one of the old .xls format, is not a zip archive but a
  // compound document; the protected one holds its encrypted package under a known stream name.
  static const QByteArray kDocumentCompose("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8);
  // Tested before the archive is opened, so that the user gets a message about the cause rather
  // than a zip error.
  if (bytes.startsWith(kDocumentCompose)) {
    const QString flux = QStringLiteral("EncryptedPackage");
    // Stream names are held as UTF-16 in such a document: the 16 letters are searched for as 32
    // bytes taken from the string's own memory.
    const QByteArray nomUtf16(reinterpret_cast<const char*>(flux.utf16()), flux.size() * 2);
    if (bytes.contains(nomUtf16))
      throw ErreurFormatTableur(
          QStringLiteral("Ce classeur est protégé par un mot de passe : ouvrez-le dans votre tableur, "
                         "enregistrez-le sans mot de passe, puis importez-le de nouveau."));
    throw ErreurFormatTableur(
        QStringLiteral("Ce fichier est au format .xls (Excel 97-2003) malgré son nom en .xlsx. Veuillez "
                       "l'enregistrer au format .xlsx ou .csv."));
  }
  const ArchiveZip archive(bytes);
  BudgetLecteur budget(colonnesLues);
  QStringList partagees;
  // A workbook may have no shared table, as those written by buildXlsxBytes: the list then stays
  // empty. Its strings use up part of the budget the sheet is read with.
  if (const auto octets = _find(archive, kLecteurPartagees)) partagees = lecteurChaines(*octets, budget);

  // Keeps the sheet part whose name comes first in text order: "sheet1.xml" precedes "sheet10.xml"
  // because "." sorts before "0". A null string means none found yet.
  QString feuille;
  for (const QString& nom : archive.noms())
    if (nom.startsWith(kLecteurFeuilleDebut) && nom.endsWith(QStringLiteral(".xml")) &&
        (feuille.isNull() || nom < feuille))
      feuille = nom;
  // An archive without a sheet gives no rows rather than an error.
  if (feuille.isNull()) return {};
  const auto octets = _find(archive, feuille);
  if (!octets) return {};
  return lecteurFeuille(*octets, partagees, feuille, budget);
}

int SpreadsheetReader::_colIndex(const QString& reference) {
  // Letters are read as base 26 with A worth 1: "AB12" gives 1, then 1 * 26 + 2 = 28, stops at the
  // digit and returns 27, counted from 0.
  int valeur = 0;
  for (QChar c : reference) {
    const char16_t u = c.toUpper().unicode();
    // The test on the original character matters: the dotless "ı", for one, becomes an ASCII "I"
    // in upper case.
    if (u < u'A' || u > u'Z' || c.unicode() >= 128) break;
    valeur = valeur * 26 + (u - u'A' + 1);
    // Checked at each letter, so a long run of letters throws before the int can overflow.
    if (valeur > kColonnesMax)
      throw ErreurFormatTableur(
          QStringLiteral(
              "Fichier Excel refusé : la cellule « %1 » est au-delà de la dernière colonne d'une feuille.")
              .arg(reference));
  }
  // A reference that starts with no letter falls to the first column.
  return valeur == 0 ? 0 : valeur - 1;
}

LignesTableur SpreadsheetReader::_readCsv(const QString& text, int colonnesLues) {
  BudgetLecteur budget(colonnesLues);
  LignesTableur lignes;
  std::optional<QChar> separateur;
  qsizetype debut = 0;
  const qsizetype n = text.size();
  // The equality lets a text ending in a line break give one last empty line, which the trimming
  // at the end removes.
  while (debut <= n) {
    qsizetype fin = debut;
    while (fin < n && text.at(fin) != u'\n' && text.at(fin) != u'\r') ++fin;
    const QString ligne = text.mid(debut, fin - debut);
    // "\r\n" counts as one break; a lone "\r" or "\n" also ends a line.
    if (fin < n && text.at(fin) == u'\r' && fin + 1 < n && text.at(fin + 1) == u'\n') ++fin;
    debut = fin + 1;
    // A blank line is a row of the sheet a spreadsheet shows: kept empty so that the rows after it
    // keep their numbers (the blank lines at the end are dropped below).
    if (lecteurRogner(ligne).isEmpty()) {
      // Blank lines do not pass through the budget, so this bound keeps a long run of them from
      // growing the list without limit.
      if (lignes.size() >= SpreadsheetReader::kLignesMax)
        throw ErreurFormatTableur(
            QStringLiteral("Fichier refusé : il dépasse %1 lignes. Importez-le en plusieurs fichiers.")
                .arg(QLocale(QLocale::French).toString(SpreadsheetReader::kLignesMax)));
      lignes << QStringList();
      continue;
    }
    // Chosen on the first line that is not blank and kept for the whole file. "nom;tel" selects
    // ";", while a line holding a comma, or neither sign, selects ",".
    if (!separateur) separateur = (ligne.contains(u';') && !ligne.contains(u',')) ? QChar(u';') : QChar(u',');
    budget.ligne();
    QStringList champs = _splitCsvLine(ligne, *separateur, budget.colonnesLues());
    // Splitting stops at the number of columns wanted, so the count covers the fields kept.
    budget.cellules(champs.size());
    lignes << std::move(champs);
  }
  while (!lignes.isEmpty() && lignes.last().isEmpty()) lignes.removeLast();
  // Blank lines at the end are gone by now; those between filled rows remain as empty rows.
  return lignes;
}

// Cuts one line into trimmed fields, at most champsMax of them. Separators between quotes belong
// to the field, and the quotes themselves are removed.
QStringList SpreadsheetReader::_splitCsvLine(const QString& line, QChar separator, int champsMax) {
  QStringList champs;
  QString champ;
  bool entreGuillemets = false;
  for (qsizetype i = 0; i < line.size(); ++i) {
    const QChar c = line.at(i);
    if (entreGuillemets) {
      if (c == u'"') {
        // Two quotes inside a quoted field stand for one: with ";" as separator, "12; rue ""A""";5
        // gives the fields 12; rue "A" and 5.
        if (i + 1 < line.size() && line.at(i + 1) == u'"') {
          champ += u'"';
          ++i;
        } else {
          entreGuillemets = false;
        }
      } else {
        champ += c;
      }
    } else if (c == u'"') {
      entreGuillemets = true;
    } else if (c == separator) {
      // Tested before adding, so a limit of 0 gives no field, and the rest of a long line is not
      // scanned once the limit is passed.
      if (champs.size() >= champsMax) return champs;
      champs << lecteurRogner(champ);
      champ.clear();
    } else {
      champ += c;
    }
  }
  // The last field has no separator after it. A line ending in a separator therefore gives a final
  // empty field.
  if (champs.size() < champsMax) champs << lecteurRogner(champ);
  return champs;
}

// ---- Subscriber import ------------------------------------------------------------------------

const QStringList& SpreadsheetReader::champsAbonne() {
  // The order counts: mapToAbonnes assigns columns by it when a file has no header, and
  // templateRows uses it as its first row, so its sample rows must follow it too.
  static const QStringList champs{QStringLiteral("nom"),
                                  QStringLiteral("categorie"),
                                  QStringLiteral("telephone"),
                                  QStringLiteral("adresse"),
                                  QStringLiteral("email"),
                                  QStringLiteral("nombre_prestation"),
                                  QStringLiteral("cout_unit_prestation"),
                                  QStringLiteral("devise"),
                                  QStringLiteral("password")};
  return champs;
}

LignesTableur SpreadsheetReader::templateRows() {
  // The field names serve as titles that _matchField recognises. When written, "5.00" becomes a
  // number cell, while "+243970000001" stays text because of its "+".
  return {champsAbonne(),
          {QStringLiteral("ENTREPRISE ALPHA"), QStringLiteral("Société"), QStringLiteral("+243970000001"),
           QStringLiteral("12, avenue du Port, Himbi, Goma"), QStringLiteral("contact@alpha.cd"),
           QStringLiteral("2"), QStringLiteral("5.00"), QStringLiteral("USD"), QStringLiteral("4821")},
          {QStringLiteral("ONG BETA"), QStringLiteral("ONG"), QStringLiteral("+243810000002"),
           QStringLiteral("Goma"), QStringLiteral("info@ongbeta.org"), QStringLiteral("4"),
           QStringLiteral("15"), QStringLiteral("USD"), QStringLiteral("7395")}};
}

// Reduces a title to a-z and 0-9 so that accents, case, spaces and punctuation do not matter:
// "Coût unit. (USD)" becomes "coutunitusd". The two strings pair letters by position and must keep
// the same length.
QString SpreadsheetReader::_norm(const QString& text) {
  static const QString accents = QStringLiteral("éèêëàâäîïôöùûüç");
  static const QString simples = QStringLiteral("eeeeaaaiioouuuc");
  const QString s = lecteurRogner(text.toLower());
  QString r;
  r.reserve(s.size());
  for (QChar c : s) {
    const qsizetype i = accents.indexOf(c);
    if (i >= 0) c = simples.at(i);
    if ((c >= u'a' && c <= u'z') || lecteurChiffre(c)) r += c;
  }
  return r;
}

std::optional<QString> SpreadsheetReader::_matchField(const QString& header) {
  struct Regle {
    const char* contient;
    const char* champ;
  };
  // The first rule whose word appears in the title wins, so order decides: "Montant (devise)" is a
  // cost because "montant" stands before "devise". The words must be written as _norm leaves them,
  // without accents or spaces.
  static const Regle regles[] = {
      {"nombre", "nombre_prestation"},
      {"nbr", "nombre_prestation"},
      {"qte", "nombre_prestation"},
      {"quantite", "nombre_prestation"},
      {"cout", "cout_unit_prestation"},
      {"prix", "cout_unit_prestation"},
      {"montant", "cout_unit_prestation"},
      {"tarif", "cout_unit_prestation"},
      {"categ", "categorie"},
      {"tel", "telephone"},
      {"phone", "telephone"},
      {"contact", "telephone"},
      {"adresse", "adresse"},
      {"address", "adresse"},
      {"mail", "email"},
      {"devise", "devise"},
      {"monnaie", "devise"},
      {"currency", "devise"},
      {"passe", "password"},
      {"password", "password"},
      {"mdp", "password"},
      {"motdepasse", "password"},
  };
  const QString n = _norm(header);
  for (const Regle& r : regles)
    if (n.contains(QLatin1String(r.contient))) return QString::fromLatin1(r.champ);
  // Comes after the table because "nombre" also contains "nom": tried earlier, it would take the
  // quantity column for the name. A title such as "Nom user" gives no field.
  if (n.contains(QLatin1String("nom")) && !n.contains(QLatin1String("user"))) return QStringLiteral("nom");
  return std::nullopt;
}

qsizetype SpreadsheetReader::premiereLigneRemplie(const LignesTableur& rows) {
  // A row of blank cells counts as empty. The size of the list is returned when nothing is filled,
  // so callers compare before indexing.
  for (qsizetype k = 0; k < rows.size(); ++k)
    for (const QString& t : rows.at(k))
      if (!lecteurRogner(t).isEmpty()) return k;
  return rows.size();
}

QVariantMap SpreadsheetReader::mapToAbonnes(const LignesTableur& rows) {
  QVariantMap resultat;
  // Set at the start so that both keys exist even when the sheet is empty; "columns" is added only
  // once a filled row is found.
  resultat.insert(QStringLiteral("abonnes"), QVariantList());
  resultat.insert(QStringLiteral("headerDetected"), false);
  const qsizetype premiere = premiereLigneRemplie(rows);
  if (premiere >= rows.size()) return resultat;

  QMap<int, QString> colonnes;
  const QStringList& entete = rows.at(premiere);
  for (qsizetype i = 0; i < entete.size(); ++i) {
    const auto champ = _matchField(entete.at(i));
    // The first column to claim a field keeps it; a later title for the same field is ignored.
    // Untitled and unknown columns are not in the map.
    if (champ && !colonnes.values().contains(*champ)) colonnes.insert(int(i), *champ);
  }
  const bool avecEntete = colonnes.size() >= 2;
  if (!avecEntete) {
    colonnes.clear();
    for (qsizetype i = 0; i < champsAbonne().size(); ++i) colonnes.insert(int(i), champsAbonne().at(i));
  }

  QVariantMap titres;
  for (auto it = colonnes.cbegin(); it != colonnes.cend(); ++it) {
    const QString titre = avecEntete ? lecteurRogner(entete.value(it.key())) : QString();
    // Without a header the field's own name serves as the title, so a message still has something
    // to name the column by.
    titres.insert(it.value(), titre.isEmpty() ? it.value() : titre);
  }
  QVariantList abonnes;
  // Starts below the header when there is one, otherwise on the first filled row itself.
  for (qsizetype k = avecEntete ? premiere + 1 : premiere; k < rows.size(); ++k) {
    const QStringList& ligne = rows.at(k);
    bool vide = true;
    for (const QString& t : ligne)
      if (!lecteurRogner(t).isEmpty()) vide = false;
    if (vide) continue;
    QVariantMap abonne;
    // A row shorter than the header gives empty text for its missing cells, so each record holds
    // the same fields.
    for (auto it = colonnes.cbegin(); it != colonnes.cend(); ++it)
      abonne.insert(it.value(), it.key() < ligne.size() ? ligne.at(it.key()) : QString());
    // A row without a name gives no record, whatever its other cells hold.
    if (lecteurRogner(abonne.value(QStringLiteral("nom")).toString()).isEmpty()) continue;
    // Where the row lies in the sheet and what its columns are titled: a refusal names the cell.
    abonne.insert(kLigneClasseur, int(k) + 1);
    abonne.insert(kTitresClasseur, titres);
    abonnes << abonne;
  }
  resultat.insert(QStringLiteral("abonnes"), abonnes);
  resultat.insert(QStringLiteral("headerDetected"), avecEntete);
  // The fields found, from left to right, as the map is sorted by column index.
  resultat.insert(QStringLiteral("columns"), QStringList(colonnes.values()));
  return resultat;
}
