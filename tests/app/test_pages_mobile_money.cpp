#include "app/demarrage.h"
#include "support/fixtures.h"
#include "ui/navigateur.h"

namespace {

class PagesMobileMoney : public TestDonnees {};

// The sector homes, the car park's exit and the firm settings open these by name: a lost
// registration would send them to the placeholder page.
TEST_F(PagesMobileMoney, EcransEnregistresAuDemarrage) {
  raccorderDomaines();
  for (const char* nom :
       {"TransactionMobileMoneyScreen", "PaiementMobileScreen", "MessagerieFinanciereScreen"})
    EXPECT_TRUE(Pages::existe(QString::fromLatin1(nom))) << nom;
}

}  // namespace
