#include "core/recherche_trigrammes.h"

#include "core/executor.h"

namespace rechercheTrigrammes {

std::optional<QString> motif(Executor& db, const QString& texte, bool jokersLike, const char* index) {
  if (texte.toUcs4().size() < 3) return std::nullopt;
  if (jokersLike && (texte.contains(QLatin1Char('%')) || texte.contains(QLatin1Char('_'))))
    return std::nullopt;
  if (db.rawQuery(QStringLiteral("SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = ?"),
                  {QString::fromLatin1(index)})
          .isEmpty())
    return std::nullopt;
  // One phrase: the text's trigrams in a row, its quotes doubled.
  QString phrase = texte;
  phrase.replace(QLatin1Char('"'), QStringLiteral("\"\""));
  return QLatin1Char('"') + phrase + QLatin1Char('"');
}

}  // namespace rechercheTrigrammes
