#pragma once

//! `documentGenere::verifier` : un tableau d'un document de `docs/` (entre ses deux marques
//! `<!-- nom : début -->` et `<!-- nom : fin -->`) comparé à ce que le code en fait ; `MERUVA_ECRIRE_DOCS=1`
//! le réécrit ; `racineSources` : le dossier des sources du programme d'essai, vide quand il est construit
//! ailleurs.

#include <QString>

namespace documentGenere {
// The source tree the test program was built from, when the build lies inside it; "" otherwise.
QString racineSources();
// The block between "<!-- marque : début -->" and "<!-- marque : fin -->" of the file (relative to the
// sources) equals `attendu`; MERUVA_ECRIRE_DOCS=1 writes it there instead. Skips a build outside the sources.
void verifier(const QString& fichier, const QString& marque, const QString& attendu);
}  // namespace documentGenere
