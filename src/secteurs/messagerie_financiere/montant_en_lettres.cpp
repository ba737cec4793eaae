#include "secteurs/messagerie_financiere/montant_en_lettres.h"

#include <QStringList>

namespace montantEnLettres {
namespace {

const char* const kUnites[] = {"zéro",     "un",     "deux",  "trois",    "quatre",   "cinq",    "six",
                               "sept",     "huit",   "neuf",  "dix",      "onze",     "douze",   "treize",
                               "quatorze", "quinze", "seize", "dix-sept", "dix-huit", "dix-neuf"};
const char* const kDizaines[] = {"", "", "vingt", "trente", "quarante", "cinquante", "soixante"};

QString mot(const char* m) { return QString::fromUtf8(m); }

// 0 to 99; "quatre-vingts" takes its s only when it ends the number (`final`).
QString moinsDeCent(int n, bool final) {
  if (n < 20) return mot(kUnites[n]);
  const int d = n / 10, u = n % 10;
  if (d == 7 || d == 9) {
    // soixante-dix..., quatre-vingt-dix...: the tens of sixty or eighty and 10 to 19.
    const QString base = d == 7 ? QStringLiteral("soixante") : QStringLiteral("quatre-vingt");
    if (d == 7 && u == 1) return QStringLiteral("soixante et onze");
    return base + QLatin1Char('-') + mot(kUnites[10 + u]);
  }
  if (d == 8) {
    if (u == 0) return final ? QStringLiteral("quatre-vingts") : QStringLiteral("quatre-vingt");
    return QStringLiteral("quatre-vingt-") + mot(kUnites[u]);
  }
  const QString dizaine = mot(kDizaines[d]);
  if (u == 0) return dizaine;
  if (u == 1) return dizaine + QStringLiteral(" et un");
  return dizaine + QLatin1Char('-') + mot(kUnites[u]);
}

// 0 to 999; "cents" and "quatre-vingts" take their s only at the end of the whole number, not
// before "mille" (`final` false), while "millions" and "milliards" are nouns and leave it.
QString moinsDeMille(int n, bool final) {
  const int c = n / 100, reste = n % 100;
  QStringList mots;
  if (c == 1) {
    mots << QStringLiteral("cent");
  } else if (c > 1) {
    mots << mot(kUnites[c]) + (reste == 0 && final ? QStringLiteral(" cents") : QStringLiteral(" cent"));
  }
  if (reste > 0 || c == 0) mots << moinsDeCent(reste, final);
  return mots.join(QLatin1Char(' '));
}

}  // namespace

QString nombre(qint64 n) {
  if (n < 0) return QStringLiteral("moins ") + nombre(-n);
  if (n == 0) return mot(kUnites[0]);
  struct Rang {
    qint64 valeur;
    const char* singulier;
    const char* pluriel;
  };
  static const Rang kRangs[] = {{1000000000000LL, "billion", "billions"},
                                {1000000000LL, "milliard", "milliards"},
                                {1000000LL, "million", "millions"}};
  QStringList mots;
  for (const Rang& r : kRangs) {
    const qint64 q = n / r.valeur;
    if (q == 0) continue;
    n %= r.valeur;
    mots << nombre(q) + QLatin1Char(' ') + mot(q > 1 ? r.pluriel : r.singulier);
  }
  const int milliers = int(n / 1000), reste = int(n % 1000);
  if (milliers == 1)
    mots << QStringLiteral("mille");
  else if (milliers > 1)
    mots << moinsDeMille(milliers, false) + QStringLiteral(" mille");
  if (reste > 0) mots << moinsDeMille(reste, true);
  return mots.join(QLatin1Char(' '));
}

QString nomDevise(const QString& devise, bool pluriel) {
  const QString d = devise.trimmed().toUpper();
  if (d == QLatin1String("FC") || d == QLatin1String("CDF"))
    return pluriel ? QStringLiteral("francs congolais") : QStringLiteral("franc congolais");
  if (d == QLatin1String("USD") || d == QLatin1String("$"))
    return pluriel ? QStringLiteral("dollars américains") : QStringLiteral("dollar américain");
  if (d == QLatin1String("EUR") || d == QLatin1String("EURO") || d == QStringLiteral("€"))
    return pluriel ? QStringLiteral("euros") : QStringLiteral("euro");
  if (d == QLatin1String("FCFA") || d == QLatin1String("XAF") || d == QLatin1String("XOF"))
    return pluriel ? QStringLiteral("francs CFA") : QStringLiteral("franc CFA");
  return devise.trimmed();
}

QString ecrire(qint64 centimes, const QString& devise) {
  const bool negatif = centimes < 0;
  const qint64 c = negatif ? -centimes : centimes;
  const qint64 entier = c / 100;
  const int cents = int(c % 100);
  QString t = nombre(entier);
  // "un million de francs": a round million or milliard takes "de" before the currency.
  const bool rond = entier >= 1000000 && entier % 1000000 == 0;
  t += (rond ? QStringLiteral(" de ") : QStringLiteral(" ")) + nomDevise(devise, entier > 1);
  if (cents > 0)
    t += QStringLiteral(" et ") + nombre(cents) +
         (cents > 1 ? QStringLiteral(" centimes") : QStringLiteral(" centime"));
  return negatif ? QStringLiteral("moins ") + t : t;
}

}  // namespace montantEnLettres
