#include "guide/guide_recherche.h"

#include <QSet>
#include <algorithm>
#include <array>

namespace {

const QString kAccents = QStringLiteral("àâäáãåçèéêëìíîïñòóôöõùúûüýÿœæ");
const QString kLettres = QStringLiteral("aaaaaaceeeeiiiinooooouuuuyyoa");

const QSet<QString>& motsVides() {
  static const QSet<QString> s{
      "le",   "la",   "les",      "un",  "une", "des", "de",   "du",   "d",    "l",    "au",  "aux",
      "et",   "ou",   "a",        "en",  "sur", "dans", "pour", "par",  "avec", "mon",  "ma",  "mes",
      "ton",  "ta",   "tes",      "son", "sa",  "ses", "je",   "j",    "tu",   "il",   "on",  "nous",
      "vous", "comment", "faire", "fait", "est", "ce", "que",  "qui",  "quoi", "peux", "peut", "veux",
      "voudrais", "svp", "stp",   "moi", "me",  "m",   "se",   "s",    "y",    "ne",   "pas"};
  return s;
}

QStringList motsDe(const QString& texte) {
  const QString n = normaliserGuide(texte);
  return n.isEmpty() ? QStringList() : n.split(QLatin1Char(' '));
}

}  // namespace

QString normaliserGuide(const QString& texte) {
  const QString bas = texte.toLower();
  QString sortie;
  sortie.reserve(bas.size());
  bool espace = true;  // drops leading spaces and folds runs
  for (int i = 0; i < bas.size(); ++i) {
    const QChar c = bas.at(i);
    if (c.isHighSurrogate() && i + 1 < bas.size() && bas.at(i + 1).isLowSurrogate()) ++i;
    const int pos = c.isSurrogate() ? -1 : int(kAccents.indexOf(c));
    if (pos >= 0) {
      sortie.append(kLettres.at(pos));
      if (c == QChar(0x0153) || c == QChar(0x00E6)) sortie.append(QLatin1Char('e'));
      espace = false;
    } else if ((c >= QLatin1Char('a') && c <= QLatin1Char('z')) || (c >= QLatin1Char('0') && c <= QLatin1Char('9'))) {
      sortie.append(c);
      espace = false;
    } else if (!espace) {
      sortie.append(QLatin1Char(' '));
      espace = true;
    }
  }
  if (sortie.endsWith(QLatin1Char(' '))) sortie.chop(1);
  return sortie;
}

QStringList motsDeLaQuestion(const QString& question) {
  QStringList mots;
  for (const QString& m : motsDe(question))
    if (!m.isEmpty() && !motsVides().contains(m)) mots.append(m);
  return mots;
}

int _distance(const QString& a, const QString& b) {
  if (std::abs(a.size() - b.size()) > 1) return 2;
  const int nb = int(b.size());
  // Words are short: rows on the stack keep a keystroke's search free of allocations.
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
      const int cout = a.at(i - 1) == b.at(j - 1) ? 0 : 1;
      cour[j] = std::min({prec[j] + 1, cour[j - 1] + 1, prec[j - 1] + cout});
      plusPetit = std::min(plusPetit, cour[j]);
    }
    if (plusPetit > 1) return 2;
    std::swap(prec, cour);
  }
  return prec[nb];
}

double _correspond(const QString& mot, const QStringList& mots) {
  bool proche = false;
  for (const QString& m : mots) {
    if (m == mot) return 1.0;
    if (mot.size() >= 2 && m.startsWith(mot)) return 1.0;
    if (!proche && mot.size() >= 4 && m.size() >= 4 && _distance(mot, m) <= 1) proche = true;
  }
  return proche ? 0.7 : 0.0;
}

ResultatGuide scoreLecon(const QString& question, const LeconCherchee& lecon) {
  ResultatGuide r;
  r.id = lecon.id;
  const QStringList mots = motsDeLaQuestion(question);
  if (mots.isEmpty()) return r;
  const std::array<QStringList, 5> listes{motsDe(lecon.titre), motsDe(lecon.questions.join(QLatin1Char(' '))),
                                          motsDe(lecon.motsCles.join(QLatin1Char(' '))),
                                          motsDe(lecon.description), motsDe(lecon.etapes.join(QLatin1Char(' ')))};
  static constexpr std::array<double, 5> kPoids{5, 4, 3, 1, 1};
  double s = 0;
  int trouves = 0;
  for (const QString& mot : mots) {
    double meilleur = 0, total = 0;
    for (size_t k = 0; k < listes.size(); ++k) {
      const double v = _correspond(mot, listes[k]) * kPoids[k];
      meilleur = std::max(meilleur, v);
      total += v;
    }
    if (meilleur > 0) ++trouves;
    s += meilleur + 0.1 * total;
  }
  double c = 0;
  for (int i = 0; i < lecon.chapitres.size(); ++i) {
    const QStringList titre = motsDe(lecon.chapitres.at(i).titre);
    double somme = 0;
    for (const QString& mot : mots) somme += _correspond(mot, titre);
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
