#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRandomGenerator>
#include <limits>

#include "serveur_essai/colonnes_schema_essai.h"
#include "serveur_essai/controle_envois_essai.h"
#include "sync/lot_json.h"

namespace {

// What the batch text stands for: one QJsonObject per row, written by QJsonDocument.
QByteArray lotDeReference(const QStringList& colonnes, const QList<QVariantList>& lignes,
                          const QList<std::optional<double>>& bases) {
  QJsonArray donnees;
  for (qsizetype i = 0; i < lignes.size(); ++i) {
    QJsonObject o;
    for (qsizetype c = 0; c < colonnes.size(); ++c) o.insert(colonnes[c], valeurJsonLigne(lignes[i][c]));
    o.insert(QStringLiteral("_lid"), qint64(100 + i));
    if (bases[i]) o.insert(QStringLiteral("_base"), *bases[i]);
    donnees.append(o);
  }
  return QJsonDocument(donnees).toJson(QJsonDocument::Compact);
}

TEST(LotJson, MemeTexteQueQJsonDocument) {
  const QStringList colonnes{QStringLiteral("qte"),     QStringLiteral("id"),  QStringLiteral("Zeta"),
                             QStringLiteral("produit"), QStringLiteral("a_b"), QStringLiteral("b0")};
  const double inf = std::numeric_limits<double>::infinity();
  // Values as SQLite gives them back: integers, reals, text, blobs and nulls, in every column.
  const QVariantList valeurs{
      QVariant(qint64(0)),
      QVariant(qint64(-42)),
      QVariant(std::numeric_limits<qint64>::max()),
      QVariant(qint64(9007199254740993)),
      QVariant(0.0),
      QVariant(-0.0),
      QVariant(350.0),
      QVariant(0.1),
      QVariant(1e-7),
      QVariant(123456789.125),
      QVariant(1e18),
      QVariant(1e21),
      QVariant(-2.5e300),
      QVariant(inf),
      QVariant(QString()),
      QVariant(QStringLiteral("Savon de ménage 400 g")),
      QVariant(QStringLiteral("guillemet \" barre \\ / tab\t ligne\n retour\r \b \f \x01 \x1f \x7f")),
      QVariant(QStringLiteral("emoji 😀, ×, €, 中文, \u2028")),
      QVariant(QByteArray("\x00\xff binaire", 10)),
      QVariant(QByteArray()),
      QVariant(),
      QVariant(QMetaType::fromType<QString>())};
  QList<QVariantList> lignes;
  QList<std::optional<double>> bases;
  for (qsizetype i = 0; i < valeurs.size(); ++i) {
    QVariantList ligne;
    for (qsizetype c = 0; c < colonnes.size(); ++c) ligne << valeurs[(i + c) % valeurs.size()];
    lignes << ligne;
    bases << (i % 3 == 0 ? std::optional<double>() : std::optional<double>(i * 1.5 - 4));
  }
  LotJson lot(colonnes, int(lignes.size()));
  for (qsizetype i = 0; i < lignes.size(); ++i) lot.ajouterLigne(lignes[i], 100 + i, bases[i]);
  EXPECT_EQ(lot.taille(), lignes.size());
  EXPECT_EQ(lot.texte(), lotDeReference(colonnes, lignes, bases));
}

TEST(LotJson, LotVideEtColonnesHomonymesDesClesAjoutees) {
  EXPECT_EQ(LotJson({QStringLiteral("id")}).texte(), QByteArray("[]"));
  // A column named like an added key is replaced by it when the key is added, as
  // QJsonObject::insert does.
  const QStringList colonnes{QStringLiteral("_lid"), QStringLiteral("_base"), QStringLiteral("x")};
  const QVariantList ligne{QVariant(qint64(7)), QVariant(1.0), QVariant(QStringLiteral("v"))};
  LotJson lot(colonnes);
  lot.ajouterLigne(ligne, 100, 2.0);
  lot.ajouterLigne(ligne, 101);
  EXPECT_EQ(lot.texte(), QByteArray(R"([{"_base":2,"_lid":100,"x":"v"},{"_base":1,"_lid":101,"x":"v"}])"));
}

// The slice the sales exchange sends in pieces, and the whole list the receipts send.
TEST(LotJson, TableauDeLignesEnEntierOuParTranche) {
  const Rows lignes{{{QStringLiteral("id"), qint64(1)}, {QStringLiteral("pv"), 2.5}},
                    {{QStringLiteral("id"), qint64(2)}, {QStringLiteral("nom"), QVariant()}},
                    {{QStringLiteral("id"), qint64(3)}, {QStringLiteral("nom"), QStringLiteral("é")}}};
  const struct {
    qsizetype debut, n;
    const char* attendu;
  } cas[] = {{0, -1, R"([{"id":1,"pv":2.5},{"id":2,"nom":null},{"id":3,"nom":"é"}])"},
             {1, 2, R"([{"id":2,"nom":null},{"id":3,"nom":"é"}])"},
             {2, -1, R"([{"id":3,"nom":"é"}])"},
             {1, 0, "[]"}};
  for (const auto& c : cas)
    EXPECT_EQ(tableauJsonLignes(lignes, c.debut, c.n), QString::fromUtf8(c.attendu)) << c.debut << "," << c.n;
  EXPECT_EQ(tableauJsonLignes({}), QStringLiteral("[]"));
}

}  // namespace

// The stand-in's word on a pushed row's text: a name written twice, however spelled, is refused, as
// is a text that is no object; a plain row passes.
TEST(ControleEnvoisEssai, RefusDuTexteDUneLigne) {
  // Which columns hold numbers comes from the schema, as the stand-in gives it when it starts: given
  // here too, so that the case does not depend on a server started earlier in the same program.
  controleEnvoisEssai::fournirColonnesNombre(&colonnes_schema_essai::colonneNombre);
  const struct {
    const char* texte;
    const char* refus;
  } cas[] = {
      {R"({"iu":"A1","qte":2,"pv":500,"produit":"Savon"})", ""},
      {R"( { "iu" : "A1" , "qte" : 2 } )", ""},
      {R"({"iu":"A1","qte":2,"qte":3})", "Colonne écrite deux fois"},
      {R"({"iu":"A1","i\u0075":"A2"})", "Colonne écrite deux fois"},
      {R"({"iu":"A1","note":{"qte":1,"qte":2}})", ""},  // only the row's own members count
      {R"(["iu","A1"])", "Ligne illisible"},
      {R"({"iu":"A1",)", "Ligne illisible"},
      {R"({})", "Ligne vide"},
      {R"({"iu":"A1","pv":-1})", "pv : valeur négative (-1)"},
  };
  for (const auto& c : cas) {
    SCOPED_TRACE(c.texte);
    EXPECT_EQ(controleEnvoisEssai::refusTexte(QStringLiteral("ventes"), QByteArrayView(c.texte),
                                              QStringLiteral("_lid")),
              QString::fromUtf8(c.refus));
  }
}

// The push's rows are judged in place when written plainly; whatever they hold, the verdict is the
// one of the row read whole, refusal words included.
TEST(ControleEnvoisEssai, UneLigneJugeeEnPlaceOuLueEntiereALeMemeVerdict) {
  controleEnvoisEssai::fournirColonnesNombre(&colonnes_schema_essai::colonneNombre);
  const QByteArray cas[] = {
      R"({"iu":"A1","qte":2,"pv":500.5,"produit":"Savon de ménage 400 g","client":"Café ’ €"})",
      R"({"_lid":7,"qte":-0,"pv":0.25,"status":"0","etat":null})",
      "{\"iu\" : \"A1\" ,\t\"qte\" : \"12\" }  ",
      R"({"iu":"A1","qte":"1 500"})",
      R"({"iu":"A1","pv":"abc"})",
      R"({"iu":"A1","pv":-1})",
      R"({"iu":"A1","pv":1e3})",
      R"({"iu":"A1","pv":1.})",
      R"({"iu":"A1","pv":012})",
      R"({"iu":"A1","pv":1234567890123456})",
      R"({"iu":"A1","pv":1000000000001})",
      R"({"iu":"A1","pv":999999999999.99})",
      R"({"iu":"A1","pv":1e400})",
      R"({"iu":"A1","pv":true})",
      R"({"iu":"A1","produit":"a\"b\\c\/d"})",
      R"({"iu":"A1","produit":"ligne\nsuivante"})",
      R"({"iu":"A1","produit":"\u00e9"})",
      "{\"iu\":\"A1\",\"produit\":\"\xF0\x9F\x98\x80\"}",
      "{\"iu\":\"A1\",\"produit\":\"\xED\xA0\x80\"}",
      "{\"iu\":\"A1\",\"produit\":\"\xC3\"}",
      "{\"iu\":\"A1\",\"produit\":\"a\x01\"}",
      R"({"iu":"A1","note":{"qte":1}})",
      R"({"iu":"A1","qte":2,"qte":3})",
      R"({"iu":"A1","i\u0075":"A2"})",
      R"({"iu":"","qte":1})",
      R"({"iu":"","_lid":""})",
      R"({"iu":"A1","2x":1})",
      R"({"iu":"A1"} x)",
      R"({"iu":"A1",})",
      R"({})",
      R"({"iu":nul})",
      R"({"iu":"A1","pv":null,"qte":false})",
  };
  for (const QByteArray& c : cas) {
    SCOPED_TRACE(c.toStdString());
    QJsonObject lu;
    const QString entiere =
        controleEnvoisEssai::refusTexte(QStringLiteral("ventes"), c, QStringLiteral("_lid"), &lu);
    EXPECT_EQ(controleEnvoisEssai::refusTexte(QStringLiteral("ventes"), c, QStringLiteral("_lid")), entiere);
  }
  // The plain rows of the push are stored.
  for (int i : {0, 1, 2})
    EXPECT_EQ(controleEnvoisEssai::refusTexte(QStringLiteral("ventes"), cas[i], QStringLiteral("_lid")),
              QString())
        << i;
}

// The batch read in place: each row's "_lid" and "iu" as written, however their names are spelled,
// and no other member taken for them.
TEST(ControleEnvoisEssai, LotLuEnPlaceTrouveLesClesDeChaqueLigne) {
  const QByteArray lot =
      R"([{"_lid":7,"iu":"A1","qte":2},{"i\u0075":"A2","_l\u0069d":8},{"iux":"B","lid":9,"_lid":"10"},{}])";
  const auto lignes = controleEnvoisEssai::lireLot(lot);
  ASSERT_TRUE(lignes);
  ASSERT_EQ(lignes->size(), 4);
  const struct {
    QJsonValue lid, iu;
    const char* texte;
  } attendu[] = {{7, QStringLiteral("A1"), R"({"_lid":7,"iu":"A1","qte":2})"},
                 {8, QStringLiteral("A2"), R"({"i\u0075":"A2","_l\u0069d":8})"},
                 {QStringLiteral("10"), QJsonValue(), R"({"iux":"B","lid":9,"_lid":"10"})"},
                 {QJsonValue(), QJsonValue(), "{}"}};
  for (qsizetype i = 0; i < lignes->size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(lignes->at(i).lid, attendu[i].lid);
    EXPECT_EQ(lignes->at(i).iu, attendu[i].iu);
    EXPECT_EQ(lignes->at(i).texte, QByteArrayView(attendu[i].texte));
  }
  EXPECT_FALSE(controleEnvoisEssai::lireLot(R"([{"iu":"A1"},])"));
}

// Rows of the push altered byte by byte, a fixed draw: judged in place or read whole, one verdict.
TEST(ControleEnvoisEssai, DesLignesAltereesOntLeMemeVerdictEnPlaceEtLuesEntieres) {
  controleEnvoisEssai::fournirColonnesNombre(&colonnes_schema_essai::colonneNombre);
  const QByteArray modele =
      R"({"_lid":12,"iu":"ZEV1718000000000ABCD","qte":2,"pv":500.5,"produit":"Savon de ménage","idm":"M1","etat":null})";
  const QByteArray octets =
      QByteArray("\"\\{}[],:0123456789.eE-+ ntfu/\t\n") + "\x01\x7f\x80\xbf\xc3\xe2\xed\xef\xf0";
  QRandomGenerator alea(42);
  int acceptees = 0;
  for (int n = 0; n < 20000; ++n) {
    QByteArray t = modele;
    for (int k = 0, fois = 1 + int(alea.bounded(3)); k < fois; ++k) {
      const qsizetype i = alea.bounded(int(t.size()));
      const char o = octets.at(alea.bounded(int(octets.size())));
      switch (alea.bounded(3)) {
        case 0:
          t[i] = o;
          break;
        case 1:
          t.insert(i, o);
          break;
        default:
          t.remove(i, 1);
      }
    }
    QJsonObject lu;
    const QString entiere =
        controleEnvoisEssai::refusTexte(QStringLiteral("ventes"), t, QStringLiteral("_lid"), &lu);
    ASSERT_EQ(controleEnvoisEssai::refusTexte(QStringLiteral("ventes"), t, QStringLiteral("_lid")), entiere)
        << t.toStdString();
    acceptees += entiere.isEmpty();
  }
  // The draw reaches both sides.
  EXPECT_GT(acceptees, 1000);
  EXPECT_LT(acceptees, 19000);
}
