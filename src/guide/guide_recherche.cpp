#include "guide/guide_recherche.h"

#include <QSet>
#include <QVarLengthArray>
#include <algorithm>
#include <array>

namespace {

const QString kAccents = QStringLiteral("àâäáãåçèéêëìíîïñòóôöõùúûüýÿœæ");
const QString kLettres = QStringLiteral("aaaaaaceeeeiiiinooooouuuuyyoa");

const QSet<QString>& motsVides() {
  static const QSet<QString> s{
      "le",       "la",      "les",   "un",   "une", "des",  "de",   "du",  "d",    "l",    "au",   "aux",
      "et",       "ou",      "a",     "en",   "sur", "dans", "pour", "par", "avec", "mon",  "ma",   "mes",
      "ton",      "ta",      "tes",   "son",  "sa",  "ses",  "je",   "j",   "tu",   "il",   "on",   "nous",
      "vous",     "comment", "faire", "fait", "est", "ce",   "que",  "qui", "quoi", "peux", "peut", "veux",
      "voudrais", "svp",     "stp",   "moi",  "me",  "m",    "se",   "s",   "y",    "ne",   "pas"};
  return s;
}

// The words of a normalised text, as views into it: a keystroke's search makes no string per word.
// A field's words, on the stack for the usual field: a keystroke reads thirteen fields per lesson.
using MotsGuide = QVarLengthArray<QStringView, 128>;

MotsGuide motsVue(const QString& normalise) {
  MotsGuide mots;
  const QStringView t(normalise);
  qsizetype debut = 0;
  for (qsizetype i = 0; i <= t.size(); ++i) {
    if (i == t.size() || t[i] == QLatin1Char(' ')) {
      if (i > debut) mots.append(t.mid(debut, i - debut));
      debut = i + 1;
    }
  }
  return mots;
}

int distanceVue(QStringView a, QStringView b) {
  if (std::abs(a.size() - b.size()) > 1) return 2;
  const int nb = int(b.size());
  // Words are short: rows on the stack keep the search free of allocations.
  std::array<int, 64> pile1{}, pile2{};
  QList<int> tas1, tas2;
  int* prec = pile1.data();
  int* cour = pile2.data();
  if (nb + 1 > int(pile1.size())) {
    tas1.resize(nb + 1);
    tas2.resize(nb + 1);
    prec = tas1.data();
    cour = tas2.data();
  }
  for (int j = 0; j <= nb; ++j) prec[j] = j;
  for (int i = 1; i <= a.size(); ++i) {
    cour[0] = i;
    int plusPetit = i;
    for (int j = 1; j <= nb; ++j) {
      const int cout = a[i - 1] == b[j - 1] ? 0 : 1;
      cour[j] = std::min({prec[j] + 1, cour[j - 1] + 1, prec[j - 1] + cout});
      plusPetit = std::min(plusPetit, cour[j]);
    }
    if (plusPetit > 1) return 2;
    std::swap(prec, cour);
  }
  return prec[nb];
}

// After a first difference at `i`, whether the rest of the longer word, one character further,
// is the rest of the shorter one: one insertion.
bool resteDecale(const char16_t* court, qsizetype nCourt, const char16_t* long_, qsizetype i) {
  for (; i < nCourt; ++i)
    if (court[i] != long_[i + 1]) return false;
  return true;
}

// How well the word matches one listed word: equal or (for two letters or more) a prefix of it
// gives 1, an edit distance of 1 between words of four letters or more gives 0.7. One pass over
// the letters: the keystroke's search asks it of every word of every lesson. Agrees with
// distanceVue for the near words.
double correspondanceMot(const char16_t* mot, qsizetype n, const char16_t* m, qsizetype k) {
  if (k == n) {
    int ecarts = 0;
    for (qsizetype i = 0; i < n; ++i)
      if (mot[i] != m[i] && ++ecarts > 1) return 0.0;
    if (ecarts == 0) return 1.0;
    return n >= 4 ? 0.7 : 0.0;
  }
  if (k > n) {
    qsizetype i = 0;
    while (i < n && mot[i] == m[i]) ++i;
    if (i == n) return n >= 2 ? 1.0 : 0.0;
    return (k == n + 1 && n >= 4 && resteDecale(mot, n, m, i)) ? 0.7 : 0.0;
  }
  if (k == n - 1 && k >= 4) {
    qsizetype i = 0;
    while (i < k && mot[i] == m[i]) ++i;
    return resteDecale(m, k, mot, i) ? 0.7 : 0.0;
  }
  return 0.0;
}

double correspondVue(QStringView mot, const MotsGuide& mots) {
  const char16_t* p = mot.utf16();
  const qsizetype n = mot.size();
  bool proche = false;
  for (QStringView m : mots) {
    const double v = correspondanceMot(p, n, m.utf16(), m.size());
    if (v == 1.0) return 1.0;
    if (v > 0) proche = true;
  }
  return proche ? 0.7 : 0.0;
}

}  // namespace

namespace {

// Appends the normalised form of a text to `sortie`, a space before it when `sortie` is not empty;
// several texts so appended read as their join with spaces, normalised.
void normaliserDans(QString& sortie, QStringView t) {
  // Written through a pointer into room made once: this runs over every text of every lesson.
  const qsizetype debut = sortie.size();
  sortie.resize(debut + 1 + 2 * t.size());
  QChar* const base = sortie.data();
  QChar* p = base + debut;
  bool espace = debut == 0 || base[debut - 1] == QLatin1Char(' ');
  if (!espace) {
    *p++ = QLatin1Char(' ');
    espace = true;
  }
  for (qsizetype i = 0; i < t.size(); ++i) {
    char16_t c = t[i].unicode();
    if (c < 0x80) {
      if (c >= u'A' && c <= u'Z') c = char16_t(c + 32);
      if ((c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9')) {
        *p++ = QChar(c);
        espace = false;
      } else if (!espace) {
        *p++ = QLatin1Char(' ');
        espace = true;
      }
      continue;
    }
    int pos = -1;
    if (QChar::isHighSurrogate(c)) {
      // A character beyond the first plane counts once and is no letter of ours.
      if (i + 1 < t.size() && QChar::isLowSurrogate(t[i + 1].unicode())) ++i;
    } else {
      pos = int(kAccents.indexOf(QChar(QChar::toLower(char32_t(c)))));
    }
    if (pos < 0) {
      if (!espace) *p++ = QLatin1Char(' ');
      espace = true;
      continue;
    }
    *p++ = kLettres.at(pos);
    if (pos >= 27) *p++ = QLatin1Char('e');  // œ and æ
    espace = false;
  }
  sortie.resize(p - base);
}

void finirNormalise(QString& sortie) {
  if (sortie.endsWith(QLatin1Char(' '))) sortie.chop(1);
}

QString normaliserListe(const QStringList& textes) {
  qsizetype taille = 0;
  for (const QString& t : textes) taille += t.size() + 1;
  QString sortie;
  sortie.reserve(taille);
  for (const QString& t : textes) normaliserDans(sortie, t);
  finirNormalise(sortie);
  return sortie;
}

}  // namespace

QString normaliserGuide(const QString& texte) {
  QString sortie;
  sortie.reserve(texte.size());
  normaliserDans(sortie, texte);
  finirNormalise(sortie);
  return sortie;
}

QStringList motsDeLaQuestion(const QString& question) {
  QStringList mots;
  const QString n = normaliserGuide(question);
  for (QStringView m : motsVue(n)) {
    const QString mot = m.toString();
    if (!motsVides().contains(mot)) mots.append(mot);
  }
  return mots;
}

int _distance(const QString& a, const QString& b) { return distanceVue(a, b); }

double _correspond(const QString& mot, const QStringList& mots) {
  MotsGuide vues;
  for (const QString& m : mots) vues.append(m);
  return correspondVue(mot, vues);
}

ResultatGuide scoreLecon(const QString& question, const LeconCherchee& lecon) {
  ResultatGuide r;
  r.id = lecon.id;
  const QStringList mots = motsDeLaQuestion(question);
  if (mots.isEmpty()) return r;
  const std::array<QString, 5> textes{normaliserGuide(lecon.titre), normaliserListe(lecon.questions),
                                      normaliserListe(lecon.motsCles), normaliserGuide(lecon.description),
                                      normaliserListe(lecon.etapes)};
  const std::array<MotsGuide, 5> listes{motsVue(textes[0]), motsVue(textes[1]), motsVue(textes[2]),
                                        motsVue(textes[3]), motsVue(textes[4])};
  static constexpr std::array<double, 5> kPoids{5, 4, 3, 1, 1};
  double s = 0;
  int trouves = 0;
  for (const QString& mot : mots) {
    double meilleur = 0, total = 0;
    for (size_t k = 0; k < listes.size(); ++k) {
      const double v = correspondVue(mot, listes[k]) * kPoids[k];
      meilleur = std::max(meilleur, v);
      total += v;
    }
    if (meilleur > 0) ++trouves;
    s += meilleur + 0.1 * total;
  }
  double c = 0;
  for (int i = 0; i < lecon.chapitres.size(); ++i) {
    const QString normalise = normaliserGuide(lecon.chapitres.at(i).titre);
    const MotsGuide titre = motsVue(normalise);
    double somme = 0;
    for (const QString& mot : mots) somme += correspondVue(mot, titre);
    if (somme > c) {
      c = somme;
      r.chapitre = i;
    }
  }
  const double part = double(trouves) / double(mots.size());
  s *= part * part;
  if (c > 0) s += 2 * c;
  r.score = s;
  return r;
}

QList<ResultatGuide> chercherDansLeGuide(const QString& question, const QList<LeconCherchee>& lecons) {
  QList<ResultatGuide> resultats;
  for (const LeconCherchee& l : lecons) {
    ResultatGuide r = scoreLecon(question, l);
    if (r.score >= 1.5) resultats.append(std::move(r));
  }
  std::stable_sort(resultats.begin(), resultats.end(),
                   [](const ResultatGuide& a, const ResultatGuide& b) { return a.score > b.score; });
  return resultats;
}
