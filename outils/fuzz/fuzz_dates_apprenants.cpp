// The pupil workbook's date cells, on any text: a date read is a real day written "yyyy-MM-dd"
// that reads back the same; only an empty cell reads as empty.
#include <QDate>
#include <QString>

#include "commun.h"
#include "secteurs/ecole/date_classeur_apprenants.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* donnees, size_t taille) {
  const QString texte = QString::fromUtf8(reinterpret_cast<const char*>(donnees), qsizetype(taille));
  const auto date = dateClasseurApprenants::lire(texte);
  if (!date) return 0;
  if (date->isEmpty()) {
    FUZZ_EXIGER(texte.trimmed().isEmpty());
    return 0;
  }
  FUZZ_EXIGER(date->size() == 10);
  FUZZ_EXIGER(QDate::fromString(*date, QStringLiteral("yyyy-MM-dd")).isValid());
  FUZZ_EXIGER(dateClasseurApprenants::lire(*date) == *date);
  return 0;
}
