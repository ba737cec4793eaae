/*
 * Runs texts, stored values and received JSON through the number readers and pins both the numbers
 * and the refusals. Typed text goes to lire, lireEntier, montant and quantite; values a program
 * wrote or a server sent go to valeur, exiger, entier, entierTronque and the nombresRecus
 * functions. The two groups differ on purpose: "2.750" typed may be a thousand or three decimals,
 * while the same shape in stored data is taken as a decimal. Readers report a bad input as an
 * empty optional, as a refusal text beside it, or as a thrown ErreurMeruva. Most tests are tables,
 * where a new case is one more row.
 */
#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QVariant>
#include <limits>

#include "core/erreur.h"
#include "core/lecteur_nombre.h"
#include "core/nombres_recus.h"

TEST(LecteurNombre, LitCeQuUnePersonneTape) {
  struct Cas {
    const char* texte;
    std::optional<double> attendu;
  };
  // Blanks, plain or no-break, may only separate full groups of three digits, so "1 000" reads but
  // "1 23", "12 3456" and two blanks in a row do not. A lone comma or point before three digits is
  // refused unless something rules out a thousand: a leading zero ("0.500"), four digits in front
  // ("1234.567"), or a blank that already groups ("1 000,500").
  const Cas cas[] = {
      {"12", 12.0},
      {"12,5", 12.5},
      {"12.5", 12.5},
      {"  7,25 ", 7.25},
      {",5", 0.5},
      {"5,", 5.0},
      {"-3,5", -3.5},
      {"+3", 3.0},
      {"\u22123", -3.0},
      {"1 234,50", 1234.5},
      {"1\u00a0234\u00a0567,8", 1234567.8},
      {"1\u202f000", 1000.0},
      {"-0", 0.0},
      {"", std::nullopt},
      {"   ", std::nullopt},
      {"abc", std::nullopt},
      {"12abc", std::nullopt},
      {"1,2,3", std::nullopt},
      {"1.234,5", std::nullopt},
      {"1 23", std::nullopt},
      {"12 3456", std::nullopt},
      {"1  000", std::nullopt},
      {"1 000 ", 1000.0},  // trailing blank trimmed
      {"1 000,5 0", std::nullopt},
      {",", std::nullopt},
      {"-", std::nullopt},
      {"1e5", std::nullopt},
      {"inf", std::nullopt},
      {"nan", std::nullopt},
      {"0x10", std::nullopt},
      // One separator before exactly three digits: a thousand, or three decimals? Refused.
      {"1,000", std::nullopt},
      {"1.000", std::nullopt},
      {"-2.750", std::nullopt},
      {"999,999", std::nullopt},
      {"0.500", 0.5},
      {"1.0000", 1.0},
      {"1234.567", 1234.567},
      {"1 000,500", 1000.5},
  };
  for (const auto& c : cas) {
    // Names the row in a failure message, since the assertions below are shared by the whole
    // table.
    SCOPED_TRACE(c.texte);
    // The minus sign U+2212 and the no-break spaces take several bytes in UTF-8, so a Latin-1
    // conversion would split them into other characters.
    const auto v = lecteurNombre::lire(QString::fromUtf8(c.texte));
    // An ASSERT, not an EXPECT: it leaves the test on a mismatch, so the line that dereferences
    // both optionals is never reached with one of them empty.
    ASSERT_EQ(v.has_value(), c.attendu.has_value());
    if (v) {
      EXPECT_DOUBLE_EQ(*v, *c.attendu);
    }
  }
}

TEST(LecteurNombre, EntiersRefusentUnePartieFractionnaire) {
  // Wholeness is judged on the value, not on the presence of a separator: "3,0" gives 3 while
  // "3,5" gives nothing. The stored-value reader entier is stricter and refuses the text "12.0".
  EXPECT_EQ(lecteurNombre::lireEntier(QStringLiteral("3,0")), 3);
  EXPECT_EQ(lecteurNombre::lireEntier(QStringLiteral("1 200")), 1200);
  EXPECT_EQ(lecteurNombre::lireEntier(QStringLiteral("-4")), -4);
  EXPECT_FALSE(lecteurNombre::lireEntier(QStringLiteral("3,5")).has_value());
  EXPECT_FALSE(lecteurNombre::lireEntier(QStringLiteral("trois")).has_value());
}

// Stored and received values: a text written with a decimal comma is the number it says, and
// what is no number is refused with the field's name where a number is required.
TEST(LecteurNombre, ValeursStockeesOuRecues) {
  EXPECT_EQ(lecteurNombre::valeur(QVariant(12.5)), 12.5);
  EXPECT_EQ(lecteurNombre::valeur(QVariant(qint64(7))), 7.0);
  EXPECT_EQ(lecteurNombre::valeur(QVariant(QStringLiteral("1000,5"))), 1000.5);
  EXPECT_EQ(lecteurNombre::valeur(QVariant(QStringLiteral(" 2.5 "))), 2.5);
  // What a program wrote is no typed entry: "1.125" is the number it says.
  EXPECT_EQ(lecteurNombre::valeur(QVariant(QStringLiteral("1.125"))), 1.125);
  // The same shape as "1,000", which lire refuses as ambiguous; valeur takes the comma as a
  // decimal one.
  EXPECT_EQ(lecteurNombre::valeur(QStringLiteral("2,750")), 2.75);
  // NaN has a floating-point type but counts as no number, like an empty text or a map.
  for (const QVariant& rien : {QVariant(), QVariant(QStringLiteral("")), QVariant(QStringLiteral("abc")),
                               QVariant(QVariantMap{{"a", 1}}), QVariant(qQNaN())})
    EXPECT_FALSE(lecteurNombre::valeur(rien).has_value()) << rien.toString().toStdString();

  // A received JSON value reads as itself, not as a QVariant holding a JSON value (which reads as nothing).
  const QJsonObject recu{{"n", 12.5}, {"t", "3,25"}, {"vide", ""}, {"liste", QJsonObject{{"a", 1}}}};
  EXPECT_EQ(lecteurNombre::valeur(recu.value(u"n")), 12.5);
  EXPECT_EQ(lecteurNombre::valeur(recu.value(u"t")), 3.25);
  // "absente" is not in the object: QJsonObject::value then returns an undefined value, which has
  // to read as nothing too.
  for (const char* cle : {"vide", "liste", "absente"})
    EXPECT_FALSE(lecteurNombre::valeur(recu.value(QLatin1String(cle))).has_value()) << cle;

  // exiger treats an absent value and a blank text as 0, and throws only when something is there
  // that is no number. A caller that must tell "empty" from "zero" needs valeur instead.
  EXPECT_EQ(lecteurNombre::exiger(QVariant(QStringLiteral("2,5")), "taux"), 2.5);
  EXPECT_EQ(lecteurNombre::exiger(QVariant(), "taux"), 0);
  EXPECT_EQ(lecteurNombre::exiger(QVariant(QStringLiteral("  ")), "taux"), 0);
  // Caught by hand rather than with EXPECT_THROW because the message matters: it must carry both
  // the field's name and the offending text.
  try {
    lecteurNombre::exiger(QVariant(QStringLiteral("deux")), "taux");
    ADD_FAILURE() << "no refusal";
  } catch (const ErreurMeruva& e) {
    EXPECT_EQ(e.message(), QStringLiteral("« taux » n'est pas un nombre : « deux »"));
  }
  EXPECT_THROW(lecteurNombre::exiger(QVariant(QVariantMap{{"a", 1}}), "solde"), ErreurMeruva);
}

// A server's row: its amounts become numbers in place, a null stays null, and one that is no number
// (a text, an object, a list) refuses the row naming its key.
TEST(NombresRecus, LigneDuServeur) {
  QVariantMap l =
      QJsonObject{{"pv", "1 500,5"}, {"qte", 2}, {"remise", QJsonValue()}, {"nom", "abc"}}.toVariantMap();
  // Only the listed keys are touched, and the map itself is rewritten: "1 500,5" becomes the
  // number 1500.5. A listed key the row lacks is skipped, not inserted.
  nombresRecus::exigerLigne(l, {"pv", "qte", "remise", "absente"});
  EXPECT_EQ(l.value("pv"), QVariant(1500.5));
  EXPECT_EQ(l.value("qte").toDouble(), 2);
  EXPECT_TRUE(l.value("remise").isNull());
  EXPECT_FALSE(l.contains("absente"));
  EXPECT_EQ(l.value("nom"), QVariant("abc"));  // not an amount key
  // Absent and null both read as 0 here, although exigerLigne left the null in the row.
  EXPECT_EQ(nombresRecus::champ(l, "absente"), 0);
  EXPECT_EQ(nombresRecus::champ(l, "remise"), 0);
  const QJsonObject recu{
      {"t", "abc"}, {"o", QJsonObject{{"a", 1}}}, {"l", QJsonArray{1}}, {"b", true}, {"n", QJsonValue()}};
  EXPECT_EQ(nombresRecus::exiger(recu.value(u"n"), "n"), 0);
  // A text is quoted in the refusal as received; an object or a list has no short text to show and
  // appears as "?".
  for (const auto& [cle, vu] : {std::pair{"t", "abc"}, std::pair{"o", "?"}, std::pair{"l", "?"}}) {
    try {
      nombresRecus::exiger(recu.value(QLatin1String(cle)), QString::fromLatin1(cle));
      ADD_FAILURE() << cle;
    } catch (const ErreurMeruva& e) {
      EXPECT_EQ(e.message(), QStringLiteral("« %1 » n'est pas un nombre : « %2 »").arg(cle, vu));
    }
  }
  // A boolean is refused, although QVariant's own conversion would turn true into 1.
  EXPECT_THROW(nombresRecus::exiger(recu.value(u"b"), "b"), ErreurMeruva);
  QVariantMap objet{{"total", QVariantMap{{"v", 1}}}};
  EXPECT_THROW(nombresRecus::exigerLigne(objet, {"total"}), ErreurMeruva);
}

// A typed amount is the number it says or a refusal naming the field and the reason; nothing is
// ever dropped to leave a smaller number.
TEST(LecteurNombre, MontantTapeLuOuRefuseAvecSaRaison) {
  using R = lecteurNombre::ReglesMontant;
  // Each variant changes one rule from the defaults, which refuse a negative, an empty text, more
  // than two decimals and anything above 1e12.
  R signe;
  signe.signe = true;
  R optionnel;
  optionnel.videVautZero = true;
  R taux;
  taux.decimales = 6;
  R plafond;
  plafond.maximum = 1000;
  struct Cas {
    const char* texte;
    R regles;
    std::optional<double> attendu;
    const char* refus;
  };
  // The ceiling is inclusive: 1 000 000 000 000 passes and one more is refused, and a signed
  // amount is bounded the same way below zero. The decimal limit decides which reason is given:
  // "1,500" under two decimals is told "deux décimales au plus", whereas "2.750" with six allowed
  // is told that it is ambiguous.
  const Cas cas[] = {
      {"5 000 000", {}, 5000000.0, ""},
      {"1\u00a0500,5", {}, 1500.5, ""},
      {"13000.00", {}, 13000.0, ""},
      {"0,01", {}, 0.01, ""},
      {"0", {}, 0.0, ""},
      {"1000000000000", {}, 1e12, ""},
      {"-5000", {}, std::nullopt, "Prix de vente : un montant ne peut pas être négatif."},
      {"-5000", signe, -5000.0, ""},
      {"-1 000 000 000 001", signe, std::nullopt, "Prix de vente : le montant est trop élevé."},
      {"1 000 000 000 001", {}, std::nullopt, "Prix de vente : le montant est trop élevé."},
      {"1001", plafond, std::nullopt, "Prix de vente : le montant est trop élevé."},
      {"0,001", {}, std::nullopt, "Prix de vente : deux décimales au plus."},
      {"1,500", {}, std::nullopt, "Prix de vente : deux décimales au plus."},
      {"2850,125", taux, 2850.125, ""},
      {"2850,1234567", taux, std::nullopt, "Prix de vente : 6 décimales au plus."},
      {"2.750", taux, std::nullopt,
       "Prix de vente : « 2.750 » est ambigu, écrivez 1000 ou 1 000 pour mille, 1,5 pour un et demi."},
      {"2,7500", taux, 2.75, ""},
      {"", {}, std::nullopt, "Prix de vente : montant requis."},
      {"  ", optionnel, 0.0, ""},
      {"abc", optionnel, std::nullopt, "Prix de vente : « abc » n'est pas un nombre."},
      {"1 5OO", {}, std::nullopt, "Prix de vente : « 1 5OO » n'est pas un nombre."},
      {"13000.00abc", {}, std::nullopt, "Prix de vente : « 13000.00abc » n'est pas un nombre."},
      {"25 $", {}, std::nullopt, "Prix de vente : « 25 $ » n'est pas un nombre."},
  };
  for (const auto& c : cas) {
    SCOPED_TRACE(c.texte);
    const auto m =
        lecteurNombre::montant(QString::fromUtf8(c.texte), QStringLiteral("Prix de vente"), c.regles);
    ASSERT_EQ(m.valeur.has_value(), c.attendu.has_value()) << m.refus.toStdString();
    if (m) {
      EXPECT_DOUBLE_EQ(*m, *c.attendu);
    }
    // Checked on accepted rows as well, where the reason must be empty; Qt compares a null and an
    // empty QString as equal.
    EXPECT_EQ(m.refus, QString::fromUtf8(c.refus));
  }

  // Without a field name the reason stands alone as a sentence; a service gets it thrown.
  EXPECT_EQ(lecteurNombre::montant("-1", QString()).refus,
            QStringLiteral("Un montant ne peut pas être négatif."));
  EXPECT_EQ(lecteurNombre::exigerMontant("1 500", QStringLiteral("Prix")), 1500.0);
  try {
    lecteurNombre::exigerMontant("-25000", QStringLiteral("Prix du billet"));
    ADD_FAILURE() << "no refusal";
  } catch (const ErreurMeruva& e) {
    EXPECT_EQ(e.message(), QStringLiteral("Prix du billet : un montant ne peut pas être négatif."));
  }
}

// Counts, ranks and ids as rows keep them and the server sends them: a text with a decimal part is
// no whole number, a real is one only when whole, or by its integer part where a sum may give it.
TEST(LecteurNombre, QuantiteTapeeLueOuRefuseeAvecSaRaison) {
  struct Cas {
    const char* texte;
    lecteurNombre::ReglesQuantite regles;
    std::optional<double> valeur;
    const char* refus;
  };
  // Lets zero through, but "-2" is still refused under this rule.
  lecteurNombre::ReglesQuantite comptage;
  comptage.nonNul = false;
  lecteurNombre::ReglesQuantite entiere;
  // Asks for a whole value, not for a text without a separator: "3,0" passes as 3, while "1.000"
  // is still refused as ambiguous.
  entiere.entiere = true;
  // In a row, the first {} stands for the default rules and the second for an empty optional,
  // meaning no value expected.
  const Cas cas[] = {
      {"2,5", {}, 2.5, ""},
      {"1 000", {}, 1000, ""},
      {"", {}, {}, "Quantité : quantité requise."},
      {"deux", {}, {}, "Quantité : « deux » n'est pas un nombre."},
      {"-2", {}, {}, "Quantité : une quantité ne peut pas être négative."},
      {"-2", comptage, {}, "Quantité : une quantité ne peut pas être négative."},
      {"0", {}, {}, "Quantité : la quantité doit dépasser zéro."},
      {"0", comptage, 0, ""},
      {"2000000000", {}, {}, "Quantité : la quantité est trop élevée."},
      {"2,5", entiere, {}, "Quantité : une quantité entière."},
      {"3,0", entiere, 3, ""},
      {"1,000",
       {},
       {},
       "Quantité : « 1,000 » est ambigu, écrivez 1000 ou 1 000 pour mille, 1,5 pour un et demi."},
      {"1.000",
       entiere,
       {},
       "Quantité : « 1.000 » est ambigu, écrivez 1000 ou 1 000 pour mille, 1,5 pour un et demi."},
      {"0,500", {}, 0.5, ""},
  };
  for (const Cas& c : cas) {
    SCOPED_TRACE(c.texte);
    const lecteurNombre::MontantSaisi q =
        lecteurNombre::quantite(QString::fromUtf8(c.texte), "Quantité", c.regles);
    // Exact comparison is enough: the expected values, such as 2.5 and 0.5, have an exact binary
    // form.
    EXPECT_EQ(q.valeur, c.valeur);
    EXPECT_EQ(q.refus, QString::fromUtf8(c.refus));
  }
}

TEST(LecteurNombre, EntiersStockesOuRecus) {
  struct Cas {
    QVariant v;
    // Expected from entier, which takes a real only when it is whole.
    std::optional<qint64> entier;
    // Expected from entierTronque, which cuts a real toward zero: 12.9 gives 12 and -2.5 gives -2.
    // The cut applies to reals only, so the text "12,5" gives nothing.
    std::optional<qint64> tronque;
  };
  // 1e300 and the largest unsigned 64-bit value do not fit a qint64 and must come back empty
  // rather than wrapped or clamped. A boolean is no integer either.
  const Cas cas[] = {
      {QVariant(12), 12, 12},
      {QVariant(qint64(9007199254740000)), 9007199254740000, 9007199254740000},
      {QVariant(12.0), 12, 12},
      {QVariant(12.9), std::nullopt, 12},
      {QVariant(-2.5), std::nullopt, -2},
      {QVariant(QStringLiteral(" 12 ")), 12, 12},
      {QVariant(QStringLiteral("-3")), -3, -3},
      {QVariant(QStringLiteral("+4")), 4, 4},
      {QVariant(QStringLiteral("12.0")), std::nullopt, std::nullopt},
      {QVariant(QStringLiteral("12,5")), std::nullopt, std::nullopt},
      {QVariant(QStringLiteral("1 000")), std::nullopt, std::nullopt},
      {QVariant(QStringLiteral("12abc")), std::nullopt, std::nullopt},
      {QVariant(QStringLiteral("")), std::nullopt, std::nullopt},
      {QVariant(), std::nullopt, std::nullopt},
      {QVariant(true), std::nullopt, std::nullopt},
      {QVariant(qQNaN()), std::nullopt, std::nullopt},
      {QVariant(1e300), std::nullopt, std::nullopt},
      {QVariant(std::numeric_limits<qulonglong>::max()), std::nullopt, std::nullopt},
  };
  for (const Cas& c : cas) {
    SCOPED_TRACE(c.v.toString().toStdString());
    EXPECT_EQ(lecteurNombre::entier(c.v), c.entier);
    EXPECT_EQ(lecteurNombre::entierTronque(c.v), c.tronque);
  }

  // Received JSON: the number and its text alike; a missing key, null or a list is none.
  const QJsonObject recu{
      {"n", 12},   {"t", "12"},         {"r", 3.5}, {"d", "12.0"}, {"nul", QJsonValue::Null},
      {"b", true}, {"l", QJsonArray{1}}};
  EXPECT_EQ(lecteurNombre::entier(recu.value(u"n")), 12);
  EXPECT_EQ(lecteurNombre::entier(recu.value(u"t")), 12);
  EXPECT_EQ(lecteurNombre::entier(recu.value(u"r")), std::nullopt);
  EXPECT_EQ(lecteurNombre::entierTronque(recu.value(u"r")), 3);
  // "d" holds the text "12.0": even the truncating reader refuses it, though it accepts the real
  // 3.5 just above.
  for (const char* cle : {"d", "nul", "b", "l", "absente"})
    EXPECT_EQ(lecteurNombre::entierTronque(recu.value(QLatin1String(cle))), std::nullopt) << cle;

  // Parts of a stored time, "08:30".
  EXPECT_EQ(lecteurNombre::entier(QStringLiteral("08")), 8);
  // The second character is the letter O, not a zero; the whole text is refused instead of
  // yielding 3.
  EXPECT_EQ(lecteurNombre::entier(QStringLiteral("3O")), std::nullopt);
}
