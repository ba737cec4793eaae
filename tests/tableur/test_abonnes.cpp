/*
 * Checks how the rows of a sheet become subscriber records, from the text of a header cell to the
 * finished maps. _norm reduces a title to bare letters and digits, _matchField turns it into a
 * field name, and mapToAbonnes uses those matches to decide whether the first row is a header or
 * already data. Each case feeds rows in and compares the returned map: headerDetected, columns and
 * the abonnes list. The last case sends the template through the writer and the reader first, so
 * that the mapping is also tested on cells that have been through a workbook.
 */
#include <gtest/gtest.h>
#include <QRegularExpression>

#include "tableur/archive_zip.h"
#include "tableur/spreadsheet_reader.h"

namespace {
// Builds only the text fields of an expected record. The row number and the column titles are not
// strings, so the caller inserts them afterwards under their own keys.
QVariantMap abonne(std::initializer_list<std::pair<const char*, const char*>> champs) {
  QVariantMap m;
  for (const auto& [k, v] : champs) m.insert(QString::fromUtf8(k), QString::fromUtf8(v));
  return m;
}
}  // namespace

TEST(Abonnes, NormalisationEtSynonymes) {
  EXPECT_EQ(SpreadsheetReader::_norm(QStringLiteral(" Téléphone ")), QStringLiteral("telephone"));
  EXPECT_EQ(SpreadsheetReader::_norm(QStringLiteral("E-mail")), QStringLiteral("email"));
  EXPECT_EQ(SpreadsheetReader::_norm(QStringLiteral("Mot de passe")), QStringLiteral("motdepasse"));
  EXPECT_EQ(SpreadsheetReader::_norm(QStringLiteral("Catégorie_1 (Çà)")), QStringLiteral("categorie1ca"));

  // Some titles could fit two fields, and the expected one fixes the precedence: "Adresse e-mail"
  // contains both words and must give adresse, while "Mail" alone gives email. A new synonym must
  // leave these pairs as they are.
  const QList<QPair<QString, QString>> cas{
      {QStringLiteral("Nombre"), QStringLiteral("nombre_prestation")},
      {QStringLiteral("Nbr séances"), QStringLiteral("nombre_prestation")},
      {QStringLiteral("Qté"), QStringLiteral("nombre_prestation")},
      {QStringLiteral("Coût unitaire"), QStringLiteral("cout_unit_prestation")},
      {QStringLiteral("Prix"), QStringLiteral("cout_unit_prestation")},
      {QStringLiteral("Montant"), QStringLiteral("cout_unit_prestation")},
      {QStringLiteral("Catégorie"), QStringLiteral("categorie")},
      {QStringLiteral("Tél."), QStringLiteral("telephone")},
      {QStringLiteral("Phone"), QStringLiteral("telephone")},
      {QStringLiteral("Contact"), QStringLiteral("telephone")},
      {QStringLiteral("Adresse e-mail"), QStringLiteral("adresse")},
      {QStringLiteral("Mail"), QStringLiteral("email")},
      {QStringLiteral("Monnaie"), QStringLiteral("devise")},
      {QStringLiteral("Currency"), QStringLiteral("devise")},
      {QStringLiteral("MDP"), QStringLiteral("password")},
      {QStringLiteral("Mot de passe"), QStringLiteral("password")},
      {QStringLiteral("Nom"), QStringLiteral("nom")},
      {QStringLiteral("Prénom"), QStringLiteral("nom")},
      {QStringLiteral("Nom complet"), QStringLiteral("nom")},
  };
  // value_or turns a missing match into an empty string, so an unknown title fails the comparison
  // and is printed instead of dereferencing an empty optional.
  for (const auto& [entete, champ] : cas)
    EXPECT_EQ(SpreadsheetReader::_matchField(entete).value_or(QString()), champ) << entete.toStdString();
  EXPECT_FALSE(SpreadsheetReader::_matchField(QStringLiteral("Username")));
  EXPECT_FALSE(SpreadsheetReader::_matchField(QStringLiteral("Remarque")));
  EXPECT_FALSE(SpreadsheetReader::_matchField(QString()));
}

TEST(Abonnes, EnteteDetectee) {
  const LignesTableur lignes{
      {QStringLiteral("Nom"), QStringLiteral("Prénom"), QStringLiteral("Téléphone")},
      {QStringLiteral("Kahindo"), QStringLiteral("Marie"), QStringLiteral("+243970000001")},
      {QStringLiteral(" "), QStringLiteral("Jean"), QStringLiteral("+243810000002")},  // blank name: dropped
      {QString(), QString()},                                                          // blank row
      {},
      {QStringLiteral("Mumbere")},  // shorter row: empty telephone
  };
  // Nom and Prénom both match nom. The first column supplies the value (Kahindo, not Marie) and
  // the field is listed once in columns. Row 3 shows that the second column is no fallback: with a
  // blank Nom, Jean is not used and the row is dropped.
  const QVariantMap r = SpreadsheetReader::mapToAbonnes(lignes);
  EXPECT_TRUE(r.value(QStringLiteral("headerDetected")).toBool());
  EXPECT_EQ(r.value(QStringLiteral("columns")).toStringList(),
            (QStringList{QStringLiteral("nom"), QStringLiteral("telephone")}));
  // Each record also says where it lies and how its columns are titled, for a refusal of its cells.
  const QVariantMap titres{{"nom", "Nom"}, {"telephone", "Téléphone"}};
  QVariantMap kahindo = abonne({{"nom", "Kahindo"}, {"telephone", "+243970000001"}});
  // Row numbers count from 1 with the header included, so the first subscriber lies on row 2.
  kahindo.insert(SpreadsheetReader::kLigneClasseur, 2);
  kahindo.insert(SpreadsheetReader::kTitresClasseur, titres);
  QVariantMap mumbere = abonne({{"nom", "Mumbere"}, {"telephone", ""}});
  // Dropped and blank rows still count: Mumbere is the second record kept but the sixth row given,
  // so a message can point at the row the user sees in the sheet.
  mumbere.insert(SpreadsheetReader::kLigneClasseur, 6);
  mumbere.insert(SpreadsheetReader::kTitresClasseur, titres);
  EXPECT_EQ(r.value(QStringLiteral("abonnes")).toList(), (QVariantList{kahindo, mumbere}));
}

TEST(Abonnes, SansEnteteOrdreDuModele) {
  // A single recognised header is no header: the first row is a subscriber named Nom.
  const QVariantMap r = SpreadsheetReader::mapToAbonnes(
      {{QStringLiteral("Nom")}, {QStringLiteral("Alpha"), QStringLiteral("ONG")}});
  EXPECT_FALSE(r.value(QStringLiteral("headerDetected")).toBool());
  // Without a header the columns are taken in the order of champsAbonne, which is why "ONG" in
  // second place becomes the categorie below.
  EXPECT_EQ(r.value(QStringLiteral("columns")).toStringList(), SpreadsheetReader::champsAbonne());
  const QVariantList abonnes = r.value(QStringLiteral("abonnes")).toList();
  ASSERT_EQ(abonnes.size(), 2);
  EXPECT_EQ(abonnes[0].toMap().value(QStringLiteral("nom")), QStringLiteral("Nom"));
  // Nine fields plus the row number and the titles make 11: a row of one cell still gets every
  // field.
  EXPECT_EQ(abonnes[0].toMap().size(), 11);
  // With no header row to skip, the second row given is number 2 and holds the second subscriber.
  EXPECT_EQ(abonnes[1].toMap().value(SpreadsheetReader::kLigneClasseur), 2);
  // There are no titles to quote, so each field name stands as its own title.
  EXPECT_EQ(abonnes[1].toMap().value(SpreadsheetReader::kTitresClasseur).toMap().value("devise"), "devise");
  EXPECT_EQ(abonnes[1].toMap().value(QStringLiteral("categorie")), QStringLiteral("ONG"));
  EXPECT_EQ(abonnes[1].toMap().value(QStringLiteral("password")), QString());

  // Headers without a name column keep no record.
  const QVariantMap sansNom = SpreadsheetReader::mapToAbonnes(
      {{QStringLiteral("Téléphone"), QStringLiteral("Prix")}, {QStringLiteral("+243"), QStringLiteral("5")}});
  // Two recognised titles are enough for a header, even when neither of them is the name.
  EXPECT_TRUE(sansNom.value(QStringLiteral("headerDetected")).toBool());
  EXPECT_TRUE(sansNom.value(QStringLiteral("abonnes")).toList().isEmpty());

  const QVariantMap vide = SpreadsheetReader::mapToAbonnes({});
  EXPECT_FALSE(vide.value(QStringLiteral("headerDetected")).toBool());
  EXPECT_TRUE(vide.value(QStringLiteral("abonnes")).toList().isEmpty());
  // With no rows at all the columns key is absent, not an empty list, so a caller must not count
  // on finding it.
  EXPECT_FALSE(vide.contains(QStringLiteral("columns")));
}

// The template as the subscribers screen writes it: reads back and maps to its two samples.
TEST(Abonnes, ModeleAllerRetour) {
  const LignesTableur modele = SpreadsheetReader::templateRows();
  ASSERT_EQ(modele.size(), 3);
  EXPECT_EQ(modele[0], SpreadsheetReader::champsAbonne());
  for (const QStringList& l : modele) EXPECT_EQ(l.size(), 9);
  // The sample numbers must have the full international form, +243 and nine digits, since users
  // copy the template's pattern.
  EXPECT_TRUE(modele[1][2].contains(QRegularExpression(QStringLiteral("^\\+243\\d{9}$"))));
  EXPECT_TRUE(modele[2][2].contains(QRegularExpression(QStringLiteral("^\\+243\\d{9}$"))));

  const QByteArray octets = SpreadsheetReader::buildXlsxBytes(modele);
  const QString feuille =
      QString::fromUtf8(*ArchiveZip(octets).lire(QStringLiteral("xl/worksheets/sheet1.xml")));
  // Column G is the seventh field, cout_unit_prestation: 5.00 is stored as a number with its two
  // decimals. The telephone in C2 starts with a plus sign, so it is stored as text and keeps it.
  EXPECT_TRUE(feuille.contains(QStringLiteral("<c r=\"G2\"><v>5.00</v></c>")));
  EXPECT_TRUE(feuille.contains(QStringLiteral("<c r=\"C2\" t=\"inlineStr\">")));
  EXPECT_TRUE(QString::fromUtf8(*ArchiveZip(octets).lire(QStringLiteral("xl/workbook.xml")))
                  .contains(QStringLiteral("name=\"Abonnes\"")));

  // The first template row must be recognised as a header by its own field names; otherwise it
  // would come back as a third subscriber.
  const QVariantMap r = SpreadsheetReader::mapToAbonnes(SpreadsheetReader::_readXlsx(octets));
  EXPECT_TRUE(r.value(QStringLiteral("headerDetected")).toBool());
  EXPECT_EQ(r.value(QStringLiteral("columns")).toStringList(), SpreadsheetReader::champsAbonne());
  const QVariantList abonnes = r.value(QStringLiteral("abonnes")).toList();
  ASSERT_EQ(abonnes.size(), 2);
  EXPECT_EQ(abonnes[0].toMap().value(QStringLiteral("nom")), QStringLiteral("ENTREPRISE ALPHA"));
  EXPECT_EQ(abonnes[0].toMap().value(QStringLiteral("categorie")), QStringLiteral("Société"));
  EXPECT_EQ(abonnes[0].toMap().value(QStringLiteral("cout_unit_prestation")), QStringLiteral("5.00"));
  EXPECT_EQ(abonnes[1].toMap().value(QStringLiteral("nom")), QStringLiteral("ONG BETA"));
  EXPECT_EQ(abonnes[1].toMap().value(QStringLiteral("adresse")), QStringLiteral("Goma"));
}
