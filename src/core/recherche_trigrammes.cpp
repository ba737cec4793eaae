#include "core/recherche_trigrammes.h"

#include "core/executor.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <utility>

namespace rechercheTrigrammesCpp {
namespace {
// Each accented letter and what it folds to; upper case ones too, since SQLite's lower() only folds ASCII.
const std::pair<const char*, const char*> kLettres[] = {
    {"à", "a"}, {"â", "a"}, {"ä", "a"}, {"á", "a"},  {"ã", "a"},  {"å", "a"}, {"ç", "c"},  {"é", "e"},
    {"è", "e"}, {"ê", "e"}, {"ë", "e"}, {"í", "i"},  {"ì", "i"},  {"î", "i"}, {"ï", "i"},  {"ñ", "n"},
    {"ó", "o"}, {"ò", "o"}, {"ô", "o"}, {"ö", "o"},  {"õ", "o"},  {"ú", "u"}, {"ù", "u"},  {"û", "u"},
    {"ü", "u"}, {"ý", "y"}, {"ÿ", "y"}, {"œ", "oe"}, {"æ", "ae"}, {"À", "a"}, {"Â", "a"},  {"Ä", "a"},
    {"Á", "a"}, {"Ç", "c"}, {"É", "e"}, {"È", "e"},  {"Ê", "e"},  {"Ë", "e"}, {"Î", "i"},  {"Ï", "i"},
    {"Ô", "o"}, {"Ö", "o"}, {"Ù", "u"}, {"Û", "u"},  {"Ü", "u"},  {"Ÿ", "y"}, {"Œ", "oe"}, {"Æ", "ae"},
};
}  // namespace
}  // namespace rechercheTrigrammesCpp

namespace rechercheTrigrammes {

QString plier(const QString& texte) {
  QString t = texte.toLower();
  // Most names are plain ASCII: a list filtered at each key press folds thousands of them.
  if (std::all_of(t.cbegin(), t.cend(), [](QChar c) { return c.unicode() < 0x80; })) return t;
  for (const auto& [lettre, pliee] : rechercheTrigrammesCpp::kLettres)
    t.replace(QString::fromUtf8(lettre), QLatin1String(pliee));
  return t;
}

QString plierSql(const QString& colonne) {
  // Nested selects of twelve letters each: one expression of them all overflows SQLite's parser.
  constexpr std::size_t kParSelect = 12;
  const std::size_t n = std::size(rechercheTrigrammesCpp::kLettres);
  QString sql = QStringLiteral("lower(") + colonne + QLatin1Char(')');
  for (std::size_t debut = 0; debut < n; debut += kParSelect) {
    QString etape = debut == 0 ? sql : QStringLiteral("t");
    for (std::size_t i = debut; i < std::min(n, debut + kParSelect); ++i) {
      const auto& [lettre, pliee] = rechercheTrigrammesCpp::kLettres[i];
      etape = QStringLiteral("replace(%1, '%2', '%3')")
                  .arg(etape, QString::fromUtf8(lettre), QLatin1String(pliee));
    }
    sql = debut == 0 ? etape : QStringLiteral("(SELECT %1 FROM (SELECT %2 AS t))").arg(etape, sql);
  }
  return sql;
}

std::optional<QString> motif(Executor& db, const QString& texte, bool jokersLike, const char* index) {
  if (texte.toUcs4().size() < 3) return std::nullopt;
  if (jokersLike && (texte.contains(QLatin1Char('%')) || texte.contains(QLatin1Char('_'))))
    return std::nullopt;
  if (db.rawQuery(QStringLiteral("SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = ?"),
                  {QString::fromLatin1(index)})
          .isEmpty())
    return std::nullopt;
  // One phrase: the text's trigrams in a row, its quotes doubled.
  // The products' index keeps names folded; the loyalty accounts' keeps them as typed.
  QString phrase = std::strcmp(index, kIndexProduits) == 0 ? plier(texte) : texte;
  phrase.replace(QLatin1Char('"'), QStringLiteral("\"\""));
  return QLatin1Char('"') + phrase + QLatin1Char('"');
}

RechercheProduits rechercheProduits(Executor& db, const QString& texte) {
  QString q = texte.toLower();
  QString nom = QStringLiteral("LOWER(produit)");
  RechercheProduits r;
  if (const std::optional<QString> m = motif(db, q, true)) {
    r.condition = QStringLiteral(" AND ") + QLatin1String(kCondition);
    r.arguments << *m;
    // Where the index narrows the rows, names compare without their accents: "cable" finds "Câble".
    // The index keeps each name folded: reading it back spares folding every candidate twice.
    q = plier(q);
    nom = QStringLiteral("(SELECT produit FROM %1 WHERE rowid = id)").arg(QLatin1String(kIndexProduits));
  }
  const QString dedans = QLatin1Char('%') + q + QLatin1Char('%'), debut = q + QLatin1Char('%');
  r.condition += QStringLiteral(" AND (%1 LIKE ? OR LOWER(barcode) LIKE ?)").arg(nom);
  r.arguments << dedans << dedans;
  r.rang = QStringLiteral("CASE WHEN %1 LIKE ? THEN 1 WHEN LOWER(barcode) LIKE ? THEN 2 ELSE 3 END").arg(nom);
  r.argumentsRang << debut << debut;
  return r;
}

}  // namespace rechercheTrigrammes
