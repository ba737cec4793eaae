/*
 * Turns typed, stored and received values into numbers, and words the refusal when a typed one
 * does not fit. Typed text goes through lire, which turns away "1,000" as ambiguous before handing
 * over to lireTexte; stored values reach lireTexte directly, after a check for a variant that is
 * already a number. Whole numbers have a stricter path of their own, and souple a looser one that
 * drops foreign characters. The field readers (montant, quantite) build on lire and return either
 * a value or a sentence, while exiger throws. No state is kept between calls.
 */
#include "core/lecteur_nombre.h"

#include <QJsonValue>
#include <QRegularExpression>
#include <QVariant>
#include <algorithm>
#include <cmath>
#include <limits>

#include "core/erreur.h"

namespace {

// Besides the ordinary, no-break, narrow and thin spaces, an apostrophe counts as a group mark:
// "1'234" is 1234.
bool estBlancMilliers(QChar c) {
  return c == QLatin1Char(' ') || c == QChar(0x00A0) || c == QChar(0x202F) || c == QChar(0x2009) ||
         c == QLatin1Char('\'');
}

// tronquer concerns reals alone: a text such as "12.9" gives nothing either way, because it goes
// to the strict text reading.
std::optional<qint64> entierDe(const QVariant& v, bool tronquer) {
  if (!v.isValid() || v.isNull()) return std::nullopt;
  switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
      return v.toLongLong();
    case QMetaType::ULongLong: {
      const qulonglong n = v.toULongLong();
      // Above the largest qint64 the conversion would wrap to a negative number, so nothing is
      // given.
      if (n > qulonglong(std::numeric_limits<qint64>::max())) return std::nullopt;
      return qint64(n);
    }
    case QMetaType::Double:
    case QMetaType::Float: {
      const double d = v.toDouble();
      // 9.0e15 lies just under 2^53, up to which a double holds whole numbers exactly. Testing for
      // NaN and infinity here also keeps them from the cast to qint64, which is undefined for
      // them.
      if (!std::isfinite(d) || std::fabs(d) > 9.0e15) return std::nullopt;
      const double t = std::trunc(d);
      if (t != d && !tronquer) return std::nullopt;
      return qint64(t);
    }
    default:
      break;
  }
  if (!v.canConvert<QString>()) return std::nullopt;
  return lecteurNombre::entier(v.toString());
}

}  // namespace

namespace lecteurNombreCpp {
namespace {
// "Champ : raison", or the reason alone with its first letter raised when no field is named.
lecteurNombre::MontantSaisi refusDuChamp(const QString& champ, const QString& raison) {
  // valeur is left empty, so the result tests as false. Reasons are written in lower case to
  // follow "Champ : "; alone, "montant requis." becomes "Montant requis."
  lecteurNombre::MontantSaisi m;
  m.refus =
      champ.isEmpty() ? raison.left(1).toUpper() + raison.mid(1) : champ + QStringLiteral(" : ") + raison;
  return m;
}
}  // namespace
}  // namespace lecteurNombreCpp

namespace lecteurNombreCpp {
namespace {
// The reading both of a typed and of a stored text; only the typed one refuses "1,000".
std::optional<double> lireTexte(const QString& texte) {
  const QString t = texte.trimmed();
  if (t.isEmpty()) return std::nullopt;

  QString propre;
  propre.reserve(t.size());
  int i = 0;
  // The typographic minus (U+2212) counts as a minus; a plus is accepted and dropped.
  if (t[0] == QLatin1Char('-') || t[0] == QLatin1Char('+') || t[0] == QChar(0x2212)) {
    propre += t[0] == QLatin1Char('+') ? QString() : QStringLiteral("-");
    i = 1;
  }
  bool separateurVu = false;
  int chiffresAvant = 0;     // digits before the decimal separator
  int chiffresApres = 0;     // digits after it
  int chiffresDuGroupe = 0;  // digits since the last thousands blank
  bool groupes = false;      // at least one thousands blank seen
  bool blancPrecedent = false;
  for (; i < t.size(); ++i) {
    const QChar c = t[i];
    // isDigit also accepts the digits of other scripts; the bound keeps ASCII ones.
    if (c.isDigit() && c.unicode() < 128) {
      propre += c;
      blancPrecedent = false;
      if (separateurVu) {
        ++chiffresApres;
      } else {
        ++chiffresAvant;
        ++chiffresDuGroupe;
      }
    } else if (estBlancMilliers(c)) {
      // A blank separates groups of three, only in the integer part, never twice in a row.
      if (separateurVu || blancPrecedent || chiffresAvant == 0) return std::nullopt;
      // The first group may have one to three digits, the later ones exactly three: "12 345 678"
      // passes, "1234 567" stops at its blank.
      if (groupes ? chiffresDuGroupe != 3 : chiffresDuGroupe > 3) return std::nullopt;
      groupes = true;
      chiffresDuGroupe = 0;
      blancPrecedent = true;
    } else if (c == QLatin1Char(',') || c == QLatin1Char('.')) {
      // A second separator is refused, and so is one right after a group mark, as in "1 ,5".
      if (separateurVu || blancPrecedent) return std::nullopt;
      separateurVu = true;
      propre += QLatin1Char('.');
    } else {
      return std::nullopt;
    }
  }
  // The text was trimmed, so what can still end it here is an apostrophe, as in "12'".
  if (blancPrecedent) return std::nullopt;
  // Digits after the separator do not touch chiffresDuGroupe, so this checks the last group of the
  // integer part too: "1 23,5" is refused with a count of 2.
  if (groupes && chiffresDuGroupe != 3) return std::nullopt;
  // Digits on one side are enough for this test, as in ",5"; a lone sign or separator is refused.
  if (chiffresAvant == 0 && chiffresApres == 0) return std::nullopt;

  bool ok = false;
  const double v = propre.toDouble(&ok);
  if (!ok || !std::isfinite(v)) return std::nullopt;
  return v == 0.0 ? 0.0 : v;  // no "-0"
}
}  // namespace
}  // namespace lecteurNombreCpp

namespace lecteurNombre {

std::optional<double> lire(const QString& texte) {
  if (ambigu(texte)) return std::nullopt;
  return lecteurNombreCpp::lireTexte(texte);
}

// The first digit may not be 0 and at most three may precede the separator, so "0,125" and
// "1000,500" are not ambiguous, while "-2.750" is.
bool ambigu(const QString& texte) {
  static const QRegularExpression motif(QStringLiteral("^[+\\-\u2212]?[1-9][0-9]{0,2}[.,][0-9]{3}$"));
  return motif.match(texte.trimmed()).hasMatch();
}

QString raisonAmbigu(const QString& texte) {
  return QStringLiteral("« %1 » est ambigu, ").arg(texte.trimmed().left(40)) + conseilAmbigu();
}

QString conseilAmbigu() { return QStringLiteral("écrivez 1000 ou 1 000 pour mille, 1,5 pour un et demi."); }

std::optional<qint64> lireEntier(const QString& texte) {
  const auto v = lire(texte);
  if (!v) return std::nullopt;
  // Fractions are refused, not rounded: "2,5" gives nothing. The bound keeps the cast within the
  // range where doubles hold whole numbers exactly.
  if (std::trunc(*v) != *v || std::fabs(*v) > 9.0e15) return std::nullopt;
  return static_cast<qint64>(*v);
}

std::optional<double> lireCellule(const QString& texte) {
  if (const auto v = lire(texte)) return v;
  const QString t = texte.trimmed();
  if (!t.contains(QLatin1Char('e'), Qt::CaseInsensitive)) return std::nullopt;
  bool ok = false;
  const double d = t.toDouble(&ok);
  if (!ok || !std::isfinite(d)) return std::nullopt;
  return d;
}

std::optional<double> nombreNatif(const QVariant& valeur) {
  if (!valeur.isValid() || valeur.isNull()) return std::nullopt;
  switch (valeur.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
      return valeur.toDouble();
    // Booleans end here as well as texts: neither counts as a number.
    default:
      return std::nullopt;
  }
}

std::optional<double> valeur(const QVariant& v) {
  // A NaN or an infinity gives nothing at once, without being tried as text.
  if (const auto n = nombreNatif(v)) return std::isfinite(*n) ? n : std::nullopt;
  if (!v.isValid() || v.isNull() || !v.canConvert<QString>()) return std::nullopt;
  return lecteurNombreCpp::lireTexte(v.toString());
}

std::optional<double> valeur(const QJsonValue& v) { return valeur(v.toVariant()); }
std::optional<double> valeur(const QString& texte) { return lecteurNombreCpp::lireTexte(texte); }

std::optional<qint64> entier(const QString& texte) {
  bool ok = false;
  // Blanks around are allowed, none inside. A value past 64 bits clears ok and gives nothing, but
  // the 9.0e15 limit set for reals does not apply to text.
  const qint64 n = texte.trimmed().toLongLong(&ok, 10);
  if (!ok) return std::nullopt;
  return n;
}
std::optional<qint64> entier(const QVariant& v) { return entierDe(v, false); }
std::optional<qint64> entier(const QJsonValue& v) { return entierDe(v.toVariant(), false); }
std::optional<qint64> entierTronque(const QVariant& v) { return entierDe(v, true); }
std::optional<qint64> entierTronque(const QJsonValue& v) { return entierDe(v.toVariant(), true); }

// A missing column reads as an invalid variant, so it gives defaut just like a null or an
// unreadable text.
double champ(const QVariantMap& ligne, const char* cle, double defaut) {
  return valeur(ligne.value(QLatin1String(cle))).value_or(defaut);
}
double champ(const QVariantMap& ligne, const QString& cle, double defaut) {
  return valeur(ligne.value(cle)).value_or(defaut);
}

double souple(const QVariant& valeur) {
  if (const auto n = nombreNatif(valeur)) return *n;
  if (!valeur.isValid() || valeur.isNull()) return 0;
  QString t = valeur.toString().trimmed();
  if (t.isEmpty()) return 0;
  // Commas become points first, so that one test covers both separators: "1 234,50 $" is kept as
  // "1234.50".
  t.replace(QLatin1Char(','), QLatin1Char('.'));
  QString garde;
  garde.reserve(t.size());
  for (const QChar c : t)
    if ((c >= QLatin1Char('0') && c <= QLatin1Char('9')) || c == QLatin1Char('.') || c == QLatin1Char('-'))
      garde += c;
  if (garde.isEmpty() || garde == QLatin1String("-") || garde == QLatin1String(".")) return 0;
  const QStringList morceaux = garde.split(QLatin1Char('.'));
  // With several points the first is kept as the separator and the rest are joined: "12,50 F."
  // leaves "12.50.", which becomes "12.50".
  if (morceaux.size() >= 3) garde = morceaux.first() + QLatin1Char('.') + morceaux.mid(1).join(QString());
  bool ok = false;
  const double v = garde.toDouble(&ok);
  // A minus out of place, as in "10-", makes the conversion fail and gives 0.
  return ok ? v : 0;
}

double champSouple(const QVariantMap& ligne, const char* cle) {
  return souple(ligne.value(QLatin1String(cle)));
}

double exiger(const QVariant& v, const QString& champ) {
  if (const auto n = valeur(v)) return *n;
  // valeur gives nothing both for an absent value and for a bad one; from here on the two are told
  // apart, so that only the bad one throws.
  if (!v.isValid() || v.isNull()) return 0;
  const QString t = v.canConvert<QString>() ? v.toString().trimmed() : QStringLiteral("?");
  if (t.isEmpty()) return 0;
  throw ErreurMeruva(QStringLiteral("« %1 » n'est pas un nombre : « %2 »").arg(champ, t.left(40)));
}

MontantSaisi montant(const QString& texte, const QString& champ, const ReglesMontant& regles) {
  const QString t = texte.trimmed();
  const auto refus = [&champ](const QString& raison) {
    return lecteurNombreCpp::refusDuChamp(champ, raison);
  };
  if (t.isEmpty()) {
    if (regles.videVautZero) return MontantSaisi{0.0, {}};
    return refus(QStringLiteral("montant requis."));
  }
  // Where three decimals are refused anyway, "1,500" keeps that reason.
  if (ambigu(t) && regles.decimales >= 3) return refus(raisonAmbigu(t));
  // An ambiguous text gets here only when fewer than three decimals are allowed. Read without the
  // ambiguity rule, "1,500" is 1.5 and goes on to the tests below instead of being called no
  // number.
  const std::optional<double> v = ambigu(t) ? lecteurNombreCpp::lireTexte(t) : lire(t);
  if (!v) return refus(QStringLiteral("« %1 » n'est pas un nombre.").arg(t.left(40)));
  if (*v < 0 && !regles.signe) return refus(QStringLiteral("un montant ne peut pas être négatif."));
  if (*v == 0 && regles.nonNul) return refus(QStringLiteral("le montant doit dépasser zéro."));
  // fabs, because with regles.signe a large negative amount gets this far.
  if (std::fabs(*v) > regles.maximum) return refus(QStringLiteral("le montant est trop élevé."));
  // `lire` accepted it, so whatever follows the one separator is digits.
  const qsizetype separateur = std::max(t.lastIndexOf(QLatin1Char(',')), t.lastIndexOf(QLatin1Char('.')));
  // Decimals are counted in the text, not in the value: "1,500" has 5 - 1 - 1 = 3, over the
  // default 2, although 1.5 would fit. With no separator the position is -1 and the test is
  // skipped.
  if (separateur >= 0 && t.size() - separateur - 1 > regles.decimales)
    return refus(regles.decimales == 0   ? QStringLiteral("un montant sans décimales.")
                 : regles.decimales == 2 ? QStringLiteral("deux décimales au plus.")
                                         : QStringLiteral("%1 décimales au plus.").arg(regles.decimales));
  return MontantSaisi{v, {}};
}

MontantSaisi quantite(const QString& texte, const QString& champ, const ReglesQuantite& regles) {
  const QString t = texte.trimmed();
  const auto refus = [&champ](const QString& raison) {
    return lecteurNombreCpp::refusDuChamp(champ, raison);
  };
  if (t.isEmpty()) return refus(QStringLiteral("quantité requise."));
  // Tested before lire, which would also give nothing for "1,000" but lead to the less helpful
  // "n'est pas un nombre".
  if (ambigu(t)) return refus(raisonAmbigu(t));
  const std::optional<double> v = lire(t);
  if (!v) return refus(QStringLiteral("« %1 » n'est pas un nombre.").arg(t.left(40)));
  if (*v < 0) return refus(QStringLiteral("une quantité ne peut pas être négative."));
  if (*v == 0 && regles.nonNul) return refus(QStringLiteral("la quantité doit dépasser zéro."));
  if (*v > regles.maximum) return refus(QStringLiteral("la quantité est trop élevée."));
  // Compares the value, so "3,0" passes as whole.
  if (regles.entiere && std::trunc(*v) != *v) return refus(QStringLiteral("une quantité entière."));
  return MontantSaisi{v, {}};
}

QString refusMontant(double montant) {
  if (montant < 0) return QStringLiteral("Le montant ne peut pas être négatif.");
  // The same ceiling as the default of ReglesMontant::maximum, but written separately: changing
  // one leaves the other. Exactly 1e12 is accepted.
  if (montant > 1e12) return QStringLiteral("Le montant est trop élevé.");
  return {};
}

QString messageInvalide() { return QStringLiteral("Veuillez saisir un nombre valide"); }

QString refusAvecRaison(const QString& texte, const QString& raison) {
  return raison.isEmpty() ? texte : texte + QStringLiteral(" — ") + raison;
}

}  // namespace lecteurNombre
