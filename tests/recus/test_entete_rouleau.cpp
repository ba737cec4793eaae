#include <gtest/gtest.h>

#include "impression/document_pdf.h"
#include "recus/etat_cadre_impression.h"
#include "support/page_pdf.h"

namespace ci = cadreImpression;

namespace {
QString teteLue(const ci::EnteteRouleau& e) {
  DocumentPdf doc(ci::formatRouleau());
  ci::enteteRouleau(doc, e);
  doc.ajouter<TextePdf>(QStringLiteral("FIN"));
  return textePdf(doc.produire(), BlancsPdf::Ordinaires).simplified();
}
}  // namespace

// The head's lines in order; an empty address or telephone keeps its line unless the document
// leaves empty ones out.
TEST(EnteteRouleau, LignesDansLOrdreEtVidesOmis) {
  ci::EnteteRouleau e{{}, "Kin Change", "Bd du 30 Juin", "0811", "REÇU"};
  EXPECT_EQ(teteLue(e), "Kin Change Bd du 30 Juin Tel: 0811 REÇU FIN");
  e.telephone.clear();
  EXPECT_EQ(teteLue(e), "Kin Change Bd du 30 Juin Tel: REÇU FIN");
  e.sansVides = true;
  EXPECT_EQ(teteLue(e), "Kin Change Bd du 30 Juin REÇU FIN");
  e.adresse.clear();
  EXPECT_EQ(teteLue(e), "Kin Change REÇU FIN");
}
