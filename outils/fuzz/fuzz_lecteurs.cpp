// The readers of typed and imported numbers and of stored dates, on any text. A number read is
// finite and the three readers agree; a date read is a real one and reads back the same once written.
#include <QString>
#include <QVariant>
#include <cmath>

#include "commun.h"
#include "core/lecteur_nombre.h"
#include "secteurs/hotel/hotel_calculs.h"

namespace {
void verifierNombres(const QString& texte) {
  const auto v = lecteurNombre::lire(texte);
  const auto cellule = lecteurNombre::lireCellule(texte);
  const auto entier = lecteurNombre::lireEntier(texte);
  if (v) {
    FUZZ_EXIGER(std::isfinite(*v));
    FUZZ_EXIGER(cellule && *cellule == *v);
  }
  if (cellule) FUZZ_EXIGER(std::isfinite(*cellule));
  if (entier) {
    FUZZ_EXIGER(v && double(*entier) == *v);
    FUZZ_EXIGER(std::llabs(*entier) <= 9'000'000'000'000'000LL);
  }
}

void verifierDate(const QString& texte) {
  const auto d = hotelCalculs::lireDate(QVariant(texte));
  if (!d) return;
  FUZZ_EXIGER(d->isValid());
  const auto relue = hotelCalculs::lireDate(QVariant(hotelCalculs::ecrireDate(*d)));
  FUZZ_EXIGER(relue && *relue == *d);
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* donnees, size_t taille) {
  const QString texte = QString::fromUtf8(reinterpret_cast<const char*>(donnees), qsizetype(taille));
  verifierNombres(texte);
  verifierDate(texte);
  return 0;
}
