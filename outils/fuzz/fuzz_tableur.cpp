// A whole file as the product and subscriber imports read it: an xlsx archive when it begins as a
// zip does, a CSV text otherwise. A refusal (ErreurMeruva) is an answer; anything else that escapes,
// or a sheet past the reader's bounds, is a fault.
#include <QByteArray>

#include "commun.h"
#include "core/erreur.h"
#include "tableur/spreadsheet_reader.h"

namespace {
void verifierBornes(const LignesTableur& lignes, int colonnesLues) {
  FUZZ_EXIGER(lignes.size() <= SpreadsheetReader::kLignesLuesMax);
  qint64 cellules = 0;
  for (const QStringList& l : lignes) {
    FUZZ_EXIGER(l.size() <= colonnesLues);
    cellules += l.size();
  }
  FUZZ_EXIGER(cellules <= SpreadsheetReader::kCellulesLuesMax);
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* donnees, size_t taille) {
  const QByteArray octets(reinterpret_cast<const char*>(donnees), qsizetype(taille));
  // The product import reads 13 columns; the subscriber import reads them all.
  for (const int colonnes : {13, SpreadsheetReader::kColonnesMax}) {
    try {
      if (octets.startsWith("PK"))
        verifierBornes(SpreadsheetReader::_readXlsx(octets, colonnes), colonnes);
      else
        verifierBornes(SpreadsheetReader::_readCsv(
                           SpreadsheetReader::decoderUtf8(octets, QStringLiteral("CSV")), colonnes),
                       colonnes);
    } catch (const ErreurMeruva&) {
    }
  }
  return 0;
}
