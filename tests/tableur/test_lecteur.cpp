#include <gtest/gtest.h>
#include <zip.h>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "outils_tableur.h"
#include "tableur/spreadsheet_reader.h"

namespace {
LignesTableur lireFeuille(const QString& lignes, const QString& partagees = {}) {
  return SpreadsheetReader::_readXlsx(classeurEssai(feuilleEssai(lignes), partagees));
}

// The message of the error the call throws, and whether it is the reader's format error.
template <typename F>
std::pair<QString, bool> erreurDe(F&& f) {
  try {
    f();
  } catch (const ErreurFormatTableur& e) {
    return {e.message(), true};
  } catch (const ErreurMeruva& e) {
    return {e.message(), false};
  }
  return {QString(), false};
}

QString ecrireFichier(const QTemporaryDir& d, const QString& nom, const QByteArray& octets) {
  const QString chemin = d.filePath(nom);
  QFile f(chemin);
  EXPECT_TRUE(f.open(QIODevice::WriteOnly));
  f.write(octets);
  return chemin;
}
}  // namespace

TEST(LecteurXlsx, ChainesPartageesEtEnLigne) {
  const QString partagees = QStringLiteral(
      "<sst xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" count=\"3\">"
      "<si><t>Nom</t></si>"
      "<si><r><rPr><b/></rPr><t>Pri</t></r><r><t xml:space=\"preserve\">x </t></r></si>"
      "<si><t><![CDATA[a<b]]></t></si></sst>");
  const LignesTableur l = lireFeuille(
      QStringLiteral("<row r=\"1\"><c r=\"A1\" t=\"s\"><v>0</v></c><c r=\"B1\" t=\"s\"><v>1</v></c>"
                     "<c r=\"C1\" t=\"s\"><v>2</v></c></row>"
                     "<row r=\"2\"><c r=\"A2\" t=\"inlineStr\"><is><r><t>Ri</t></r><r><t>z</t></r></is></c>"
                     "<c r=\"B2\"><f>SUM(1,2)</f><v>3</v></c><c r=\"C2\" t=\"b\"><v>1</v></c>"
                     "<c r=\"D2\" t=\"e\"><v>#DIV/0!</v></c><c r=\"E2\" t=\"inlineStr\"/></row>"
                     "<row r=\"3\"><c r=\"A3\" t=\"s\"><v>9</v></c><c r=\"B3\" t=\"s\"><v>1.5</v></c>"
                     "<c r=\"C3\" t=\"s\"/><c r=\"D3\" t=\"s\"><v>-1</v></c><c r=\"E3\"/></row>"),
      partagees);
  ASSERT_EQ(l.size(), 3);
  EXPECT_EQ(l[0], (QStringList{QStringLiteral("Nom"), QStringLiteral("Prix"), QStringLiteral("a<b")}));
  EXPECT_EQ(l[1], (QStringList{QStringLiteral("Riz"), QStringLiteral("3"), QStringLiteral("VRAI"),
                               QStringLiteral("#DIV/0!"), QString()}));
  EXPECT_EQ(l[2], QStringList(5, QString()));
}

// Parts are read as UTF-8 whatever their declaration claims.
TEST(LecteurXlsx, DeclarationDEncodageIgnoree) {
  const QString feuille = QStringLiteral(
      "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><worksheet><sheetData><row>"
      "<c r=\"A1\" t=\"inlineStr\"><is><t>Société</t></is></c></row></sheetData></worksheet>");
  EXPECT_EQ(SpreadsheetReader::_readXlsx(classeurEssai(feuille)),
            LignesTableur{QStringList{QStringLiteral("Société")}});
}

TEST(LecteurXlsx, PlacementDesCellules) {
  // Each row at its rank in the sheet: row 2, left out of the file, comes back empty. A cell without
  // reference follows the one before it; a reference without letters lands in A.
  const LignesTableur l = lireFeuille(QStringLiteral(
      "<row r=\"1\"><c r=\"A1\"><v>1</v></c><c r=\"C1\"><v>3</v></c></row>"
      "<row r=\"3\"><c><v>premier</v></c><c><v>second</v></c></row>"
      "<row r=\"4\"/>"
      "<row r=\"5\"><c r=\"b5\"><v> x </v></c><c r=\"B5\"><v>y</v></c><c r=\"5\"><v>z</v></c></row>"));
  ASSERT_EQ(l.size(), 5);
  EXPECT_EQ(l[0], (QStringList{QStringLiteral("1"), QString(), QStringLiteral("3")}));
  EXPECT_TRUE(l[1].isEmpty());
  EXPECT_EQ(l[2], (QStringList{QStringLiteral("premier"), QStringLiteral("second")}));
  EXPECT_TRUE(l[3].isEmpty());
  EXPECT_EQ(l[4], (QStringList{QStringLiteral("z"), QStringLiteral("y")}));
}

// What a spreadsheet program writes and the reader gives back, cell by cell.
TEST(LecteurXlsx, CommeLeTableurLesEcrit) {
  const auto cellule = [](const QString& c) {
    return QStringLiteral("<row r=\"1\">") + c + QStringLiteral("</row>");
  };
  struct Cas {
    const char* nom;
    QString lignes;
    QString partagees;
    LignesTableur attendu;
  };
  const QString sst =
      QStringLiteral("<sst><si><t>_x005F_x0000_</t></si><si><t>a_x000D__x000A_b</t></si></sst>");
  const Cas cas[] = {
      {"table à partir de la ligne 3",
       QStringLiteral("<row r=\"3\"><c r=\"A3\" t=\"inlineStr\"><is><t>Nom</t></is></c></row>"
                      "<row r=\"4\"><c r=\"A4\" t=\"inlineStr\"><is><t>Kasa</t></is></c></row>"),
       {},
       {{}, {}, {"Nom"}, {"Kasa"}}},
      {"ligne vide au milieu",
       QStringLiteral("<row r=\"1\"><c r=\"A1\"><v>1</v></c></row><row r=\"2\"><c r=\"A2\"><v>2</v></c></row>"
                      "<row r=\"4\"><c r=\"A4\"><v>4</v></c></row>"),
       {},
       {{"1"}, {"2"}, {}, {"4"}}},
      {"lignes sans numéro",
       QStringLiteral("<row><c><v>1</v></c></row><row><c><v>2</v></c></row>"),
       {},
       {{"1"}, {"2"}}},
      {"soulignés échappés dans les chaînes partagées",
       cellule(QStringLiteral("<c r=\"A1\" t=\"s\"><v>0</v></c><c r=\"B1\" t=\"s\"><v>1</v></c>")),
       sst,
       {{"_x0000_", "a\r\nb"}}},
      {"échappements en ligne et dans une formule",
       cellule(QStringLiteral("<c r=\"A1\" t=\"inlineStr\"><is><t>x_x0041_y</t></is></c>"
                              "<c r=\"B1\" t=\"str\"><f>A1</f><v>_x005f_x0041_</v></c>"
                              "<c r=\"C1\" t=\"inlineStr\"><is><t>_x00G1_ _x41_</t></is></c>")),
       {},
       {{"xAy", "_x0041_", "_x00G1_ _x41_"}}},
      {"booléens",
       cellule(QStringLiteral("<c r=\"A1\" t=\"b\"><v>1</v></c><c r=\"B1\" t=\"b\"><v>0</v></c>")),
       {},
       {{"VRAI", "FAUX"}}},
      // Three decimals in a number cell are no thousands: the text reads back as the same number.
      {"nombres",
       cellule(QStringLiteral("<c r=\"A1\"><v>1.125</v></c><c r=\"B1\" t=\"n\"><v>-12.5</v></c>"
                              "<c r=\"C1\"><v>0.125</v></c><c r=\"D1\"><v>1234.567</v></c>"
                              "<c r=\"E1\" t=\"inlineStr\"><is><t>1.125</t></is></c>")),
       {},
       {{"1.1250", "-12.5", "0.125", "1234.567", "1.125"}}},
  };
  for (const Cas& c : cas) EXPECT_EQ(lireFeuille(c.lignes, c.partagees), c.attendu) << c.nom;

  // What our writer writes reads back as written, escapes included.
  const LignesTableur textes{{QStringLiteral("_x0041_"), QStringLiteral("_x005F_"), QStringLiteral("a_xb")}};
  EXPECT_EQ(SpreadsheetReader::_readXlsx(SpreadsheetReader::buildXlsxBytes(textes)), textes);

  const auto [loin, f] = erreurDe([&] { lireFeuille(QStringLiteral("<row r=\"1048577\"/>")); });
  EXPECT_TRUE(f);
  EXPECT_TRUE(loin.contains(QStringLiteral("la ligne 1048577"))) << loin.toStdString();
  // A stray row far down costs an empty row per row, not a cell.
  EXPECT_EQ(lireFeuille(QStringLiteral("<row r=\"1048576\"><c r=\"A1048576\"><v>1</v></c></row>")).size(),
            SpreadsheetReader::kLignesMax);
}

// A workbook saved with a password, or an old .xls under a new name: said so, in French.
TEST(LecteurXlsx, ClasseurProtegeOuAncien) {
  const QByteArray entete("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8);
  const QString flux = QStringLiteral("EncryptedPackage");
  const QByteArray protege = entete + QByteArray(504, '\0') +
                             QByteArray(reinterpret_cast<const char*>(flux.utf16()), flux.size() * 2);
  const auto [mdp, f1] = erreurDe([&] { SpreadsheetReader::_readXlsx(protege); });
  EXPECT_TRUE(f1);
  EXPECT_EQ(mdp, QStringLiteral("Ce classeur est protégé par un mot de passe : ouvrez-le dans votre tableur, "
                                "enregistrez-le sans mot de passe, puis importez-le de nouveau."));
  const auto [ancien, f2] = erreurDe([&] { SpreadsheetReader::_readXlsx(entete + QByteArray(504, '\0')); });
  EXPECT_TRUE(f2);
  EXPECT_TRUE(ancien.startsWith(QStringLiteral("Ce fichier est au format .xls"))) << ancien.toStdString();
  // Any other file that is no archive: no English from the archive library.
  const auto [pasZip, f3] = erreurDe([] { SpreadsheetReader::_readXlsx("ceci n'est pas un zip"); });
  EXPECT_EQ(pasZip,
            QStringLiteral("Le fichier n'est pas une archive zip valide (ce n'est pas une archive zip)"));
}

TEST(LecteurXlsx, ChoixDeLaFeuille) {
  const QString une =
      feuilleEssai(QStringLiteral("<row><c r=\"A1\" t=\"inlineStr\"><is><t>%1</t></is></c></row>"));
  const QByteArray octets =
      ecrireArchiveZip({{QStringLiteral("xl/worksheets/sheet2.xml"), une.arg("deux").toUtf8()},
                        {QStringLiteral("xl/worksheets/sheet10.xml"), une.arg("dix").toUtf8()},
                        {QStringLiteral("xl/worksheets/_rels/sheet1.xml.rels"), "<x/>"}});
  EXPECT_EQ(SpreadsheetReader::_readXlsx(octets), LignesTableur{QStringList{QStringLiteral("dix")}});

  // Without a worksheet there is nothing to read, and that is no error.
  EXPECT_TRUE(SpreadsheetReader::_readXlsx(ecrireArchiveZip({{QStringLiteral("xl/workbook.xml"), "<w/>"}}))
                  .isEmpty());
  // Names with a prefix are not ours: no rows.
  EXPECT_TRUE(lireFeuille(QStringLiteral("<x:row xmlns:x=\"urn:x\"><x:c r=\"A1\"><x:v>1</x:v></x:c></x:row>"))
                  .isEmpty());
}

// Beyond the sheet's limits and beyond the unpacked-size limit: the reader's format error.
TEST(LecteurXlsx, LimitesRefusees) {
  EXPECT_EQ(lireFeuille(QStringLiteral("<row><c r=\"XFD1048576\"><v>1</v></c></row>")).at(0).size(), 16384);
  const QString cas[] = {QStringLiteral("XFE1"), QStringLiteral("ZZZZZZZZZZZZ1"), QStringLiteral("A1048577"),
                         QStringLiteral("B99999999999999999999")};
  for (const QString& ref : cas) {
    const auto [message, format] =
        erreurDe([&] { lireFeuille(QStringLiteral("<row><c r=\"%1\"><v>1</v></c></row>").arg(ref)); });
    EXPECT_TRUE(format) << ref.toStdString();
    EXPECT_TRUE(message.startsWith(QStringLiteral("Fichier Excel refusé : la cellule « %1 »").arg(ref)))
        << message.toStdString();
  }
}

// Rows naming the last column: a reader of a few columns keeps those only; a reader of every column
// stops at its cell budget instead of padding each row to 16,384 cells. Past the row bound, refused.
TEST(LecteurXlsx, BudgetDeCellulesEtDeLignes) {
  QString xfd;
  for (int i = 1; i <= 2000; ++i)
    xfd += QStringLiteral("<row><c r=\"A%1\"><v>%1</v></c><c r=\"XFD%1\"><v>1</v></c></row>").arg(i);
  const QByteArray classeur = classeurEssai(feuilleEssai(xfd));
  const LignesTableur troisColonnes = SpreadsheetReader::_readXlsx(classeur, 3);
  ASSERT_EQ(troisColonnes.size(), 2000);
  EXPECT_EQ(troisColonnes.last(), QStringList{QStringLiteral("2000")});

  const auto [cellules, f1] = erreurDe([&] { SpreadsheetReader::_readXlsx(classeur); });
  EXPECT_TRUE(f1);
  EXPECT_TRUE(cellules.startsWith(QStringLiteral("Fichier refusé : il dépasse 3"))) << cellules.toStdString();
  EXPECT_TRUE(cellules.endsWith(QStringLiteral(" cellules. Importez-le en plusieurs fichiers.")));

  // One empty row beside a table of empty shared strings: past the budget, refused for what it holds.
  const auto chainesVides = [](qint64 n) {
    return QStringLiteral("<sst>") + QStringLiteral("<si/>").repeated(n) + QStringLiteral("</sst>");
  };
  EXPECT_EQ(lireFeuille(QStringLiteral("<row/>"), chainesVides(SpreadsheetReader::kCellulesLuesMax)).size(),
            1);
  const auto [partagees, fp] = erreurDe(
      [&] { lireFeuille(QStringLiteral("<row/>"), chainesVides(SpreadsheetReader::kCellulesLuesMax + 1)); });
  EXPECT_TRUE(fp);
  EXPECT_TRUE(partagees.startsWith(QStringLiteral("Fichier refusé : trop de chaînes partagées (plus de 3")))
      << partagees.toStdString();

  QByteArray lignes;
  for (int i = 0; i <= SpreadsheetReader::kLignesLuesMax; ++i) lignes += "<row/>";
  const auto [trop, f2] = erreurDe([&] { lireFeuille(QString::fromLatin1(lignes)); });
  EXPECT_TRUE(f2);
  EXPECT_TRUE(trop.startsWith(QStringLiteral("Fichier refusé : il dépasse 200"))) << trop.toStdString();
  lignes.chop(6);
  EXPECT_EQ(lireFeuille(QString::fromLatin1(lignes)).size(), SpreadsheetReader::kLignesLuesMax);

  // The same bounds for a CSV file; a long line is split no further than the columns read.
  EXPECT_EQ(SpreadsheetReader::_readCsv(QStringLiteral("a,b,c,d\ne,f"), 2),
            (LignesTableur{{QStringLiteral("a"), QStringLiteral("b")},
                           {QStringLiteral("e"), QStringLiteral("f")}}));
  const QString large = QString(16383, u',');
  const auto [csv, f3] = erreurDe([&] { SpreadsheetReader::_readCsv((large + u'\n').repeated(200)); });
  EXPECT_TRUE(f3);
  EXPECT_TRUE(csv.contains(QStringLiteral(" cellules."))) << csv.toStdString();
}

// The shared strings are held whole before the sheet is read: they count against the same budget,
// so a small file of millions of empty strings is refused rather than held.
TEST(LecteurXlsx, ChainesPartageesDansLeBudget) {
  const QByteArray vides = QByteArray("<si/>").repeated(SpreadsheetReader::kCellulesLuesMax - 1);
  const QString partagees = QStringLiteral("<sst>") + QString::fromLatin1(vides) + QStringLiteral("</sst>");
  const QString deux = QStringLiteral("<row><c r=\"A1\" t=\"s\"><v>0</v></c><c r=\"B1\"><v>1</v></c></row>");
  const auto [message, format] = erreurDe([&] { lireFeuille(deux, partagees); });
  EXPECT_TRUE(format);
  EXPECT_TRUE(message.endsWith(QStringLiteral(" cellules. Importez-le en plusieurs fichiers.")))
      << message.toStdString();
  EXPECT_EQ(lireFeuille(deux.left(deux.indexOf(QStringLiteral("<c r=\"B1\""))) + QStringLiteral("</row>"),
                        partagees),
            LignesTableur{QStringList{QString()}});
}

// An entry that unpacks beyond 200 MB is refused before anything is allocated for it.
TEST(LecteurXlsx, PartieTropGrande) {
  struct Zeros {
    zip_uint64_t reste;
  } zeros{ArchiveZip::kTailleMaxEntree + 1};
  auto rappel = [](void* u, void* data, zip_uint64_t len, zip_source_cmd_t cmd) -> zip_int64_t {
    auto* z = static_cast<Zeros*>(u);
    switch (cmd) {
      case ZIP_SOURCE_OPEN:
      case ZIP_SOURCE_CLOSE:
      case ZIP_SOURCE_FREE:
        return 0;
      case ZIP_SOURCE_READ: {
        const zip_uint64_t n = std::min(len, z->reste);
        memset(data, '<', n);
        z->reste -= n;
        return zip_int64_t(n);
      }
      case ZIP_SOURCE_STAT: {
        auto* st = static_cast<zip_stat_t*>(data);
        zip_stat_init(st);
        return sizeof(zip_stat_t);
      }
      case ZIP_SOURCE_SUPPORTS:
        return zip_source_make_command_bitmap(ZIP_SOURCE_OPEN, ZIP_SOURCE_READ, ZIP_SOURCE_CLOSE,
                                              ZIP_SOURCE_STAT, ZIP_SOURCE_ERROR, ZIP_SOURCE_FREE, -1);
      default:
        return -1;
    }
  };
  QTemporaryDir d;
  const QString chemin = d.filePath(QStringLiteral("gros.xlsx"));
  int err = 0;
  zip_t* za = zip_open(chemin.toUtf8().constData(), ZIP_CREATE | ZIP_TRUNCATE, &err);
  ASSERT_TRUE(za);
  zip_source_t* s = zip_source_function(za, rappel, &zeros);
  ASSERT_GE(zip_file_add(za, "xl/worksheets/sheet1.xml", s, 0), 0);
  ASSERT_EQ(zip_close(za), 0);

  const auto [message, format] = erreurDe([&] { SpreadsheetReader::readRows(chemin); });
  EXPECT_TRUE(format);
  EXPECT_EQ(
      message,
      QStringLiteral("Fichier Excel refusé : la partie « xl/worksheets/sheet1.xml » dépasse 200 Mo une fois "
                     "décompressée."));
}

// Damaged files: the error of the layer concerned, not a format error, and never a silent success.
TEST(LecteurXlsx, FichiersEndommages) {
  const auto [pasZip, f1] = erreurDe([] { SpreadsheetReader::_readXlsx("ceci n'est pas un zip"); });
  EXPECT_FALSE(f1);
  EXPECT_TRUE(pasZip.startsWith(QStringLiteral("Le fichier n'est pas une archive zip valide")))
      << pasZip.toStdString();

  const QByteArray latin1 =
      "<worksheet><sheetData><row><c t=\"inlineStr\"><is><t>Caf\xE9</t></is></c></row>"
      "</sheetData></worksheet>";
  const auto [utf8, f2] = erreurDe([&] {
    SpreadsheetReader::_readXlsx(ecrireArchiveZip({{QStringLiteral("xl/worksheets/sheet1.xml"), latin1}}));
  });
  EXPECT_FALSE(f2);
  EXPECT_EQ(utf8, QStringLiteral("La partie « xl/worksheets/sheet1.xml » n'est pas un texte UTF-8 valide."));

  const auto [xml, f3] = erreurDe([] { lireFeuille(QStringLiteral("<row><c r=\"A1\"><v>1</c></row>")); });
  EXPECT_FALSE(f3);
  EXPECT_TRUE(xml.startsWith(QStringLiteral("XML invalide dans « xl/worksheets/sheet1.xml »")))
      << xml.toStdString();

  const auto [sst, f4] =
      erreurDe([] { lireFeuille(QStringLiteral("<row/>"), QStringLiteral("<sst><si><t>a</si>")); });
  EXPECT_TRUE(sst.startsWith(QStringLiteral("XML invalide dans « xl/sharedStrings.xml »")))
      << sst.toStdString();
}

TEST(LecteurCsv, Lignes) {
  struct Cas {
    const char* nom;
    QString texte;
    LignesTableur attendu;
  };
  const QString bom = QString(QChar(0xFEFF));
  const Cas cas[] = {
      {"point-virgule",
       QStringLiteral("nom;telephone;adresse\nAlpha;+243;Goma"),
       {{"nom", "telephone", "adresse"}, {"Alpha", "+243", "Goma"}}},
      {"les deux: virgule",
       QStringLiteral("nom;prix (en USD, HT)\na;b,c"),
       {{"nom;prix (en USD", "HT)"}, {"a;b", "c"}}},
      {"virgule", QStringLiteral("a,b\n1;2,3"), {{"a", "b"}, {"1;2", "3"}}},
      {"guillemets", QStringLiteral("x;y\na;\"b;c\";\"d\"\"e\""), {{"x", "y"}, {"a", "b;c", "d\"e"}}},
      {"guillemets au milieu", QStringLiteral("a,pre\"mi,er\"s, \" b \" "), {{"a", "premi,ers", "b"}}},
      {"séparateur final", QStringLiteral("x;y\na;"), {{"x", "y"}, {"a", ""}}},
      // A blank line keeps its place, as a spreadsheet shows it; the blank ones at the end go.
      {"fins de ligne",
       QStringLiteral("a,b\r\nc,d\re,f\n\ng,h\r\n"),
       {{"a", "b"}, {"c", "d"}, {"e", "f"}, {}, {"g", "h"}}},
      {"lignes blanches",
       QStringLiteral("   \n\t\na;b\n  \n c ; d \n\n \n"),
       {{}, {}, {"a", "b"}, {}, {"c", "d"}}},
      {"guillemet sur deux lignes", QStringLiteral("a,\"b\nc\",d"), {{"a", "b"}, {"c,d"}}},
      {"BOM",
       bom + QStringLiteral("nom,prix\n") + bom + QStringLiteral(" x ,1"),
       {{"nom", "prix"}, {"x", "1"}}},
      {"vide", QString(), {}},
  };
  for (const Cas& c : cas) EXPECT_EQ(SpreadsheetReader::_readCsv(c.texte), c.attendu) << c.nom;
}

TEST(LecteurCsv, DecoupageDUneLigne) {
  EXPECT_EQ(SpreadsheetReader::_splitCsvLine(QStringLiteral("a;\"b;c\";\"d\"\"e\""), u';'),
            (QStringList{QStringLiteral("a"), QStringLiteral("b;c"), QStringLiteral("d\"e")}));
  EXPECT_EQ(SpreadsheetReader::_splitCsvLine(QStringLiteral("a;"), u';'),
            (QStringList{QStringLiteral("a"), QString()}));
  EXPECT_EQ(SpreadsheetReader::_splitCsvLine(QString(), u','), QStringList{QString()});
  EXPECT_EQ(SpreadsheetReader::_splitCsvLine(QStringLiteral("\"non fermé, reste"), u','),
            QStringList{QStringLiteral("non fermé, reste")});
}

TEST(LecteurFichiers, ChoixParExtensionEtErreurs) {
  QTemporaryDir d;
  // The UTF-8 byte-order mark is not part of the first field.
  const QString csv =
      ecrireFichier(d, QStringLiteral("Clients.CSV"), "\xEF\xBB\xBFnom;ville\r\nK\xC3\xA9za;Goma\r\n");
  EXPECT_EQ(SpreadsheetReader::readRows(csv),
            (LignesTableur{{QStringLiteral("nom"), QStringLiteral("ville")},
                           {QStringLiteral("Kéza"), QStringLiteral("Goma")}}));
  const QString xlsx =
      ecrireFichier(d, QStringLiteral("Produits.XLSX"),
                    SpreadsheetReader::buildXlsxBytes({{QStringLiteral("a"), QStringLiteral("1")}}));
  EXPECT_EQ(SpreadsheetReader::readRows(xlsx), (LignesTableur{{QStringLiteral("a"), QStringLiteral("1")}}));
  // The content never decides the type: a workbook named .csv is read as text.
  const QString deguise = ecrireFichier(d, QStringLiteral("classeur.csv"), "a,b\n");
  EXPECT_EQ(SpreadsheetReader::readRows(deguise),
            (LignesTableur{{QStringLiteral("a"), QStringLiteral("b")}}));

  const QString xls = QStringLiteral(
      "Le format .xls (Excel 97-2003) n'est pas supporté. Veuillez enregistrer le fichier au format .xlsx ou "
      ".csv.");
  const QList<QPair<QString, QString>> refus{
      {QStringLiteral("ancien.xls"), xls},
      {QStringLiteral("ANCIEN.XLS"), xls},
      {QStringLiteral("notes.txt"), QStringLiteral("Format de fichier non supporté.")},
      {QStringLiteral("feuille.ods"), QStringLiteral("Format de fichier non supporté.")},
      {QStringLiteral("xlsx"), QStringLiteral("Format de fichier non supporté.")}};
  for (const auto& [nom, attendu] : refus) {
    // Refused on the name alone, even when the file exists.
    const QString chemin = ecrireFichier(d, nom, "a,b\n");
    const auto [message, format] = erreurDe([&] { SpreadsheetReader::readRows(chemin); });
    EXPECT_TRUE(format) << nom.toStdString();
    EXPECT_EQ(message, attendu) << nom.toStdString();
  }

  const auto [absent, f1] =
      erreurDe([&] { SpreadsheetReader::readRows(d.filePath(QStringLiteral("absent.xlsx"))); });
  EXPECT_FALSE(f1);
  EXPECT_TRUE(absent.startsWith(QStringLiteral("Impossible d'ouvrir le fichier"))) << absent.toStdString();

  // A CSV saved in a Windows code page: the decoder's error, no replacement characters.
  const QString cp1252 = ecrireFichier(d, QStringLiteral("ancien.csv"), "nom\nK\xE9za\n");
  const auto [utf8, f2] = erreurDe([&] { SpreadsheetReader::readRows(cp1252); });
  EXPECT_FALSE(f2);
  EXPECT_EQ(utf8, QStringLiteral("Le fichier CSV n'est pas un texte UTF-8 valide."));
}
