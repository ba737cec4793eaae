#pragma once

#include <QStringList>
#include <initializer_list>

#include "core/database_service.h"
#include "support/ecran_essai.h"
#include "support/serveur_essai_fixture.h"

// A register of firm M1, branch S1 on a ready database with the stand-in server, read locally or
// online as the test's parameter says; `autres` are the further preferences the register reads.
class DonneesTransportTest : public TestServeurEssai, public ::testing::WithParamInterface<bool> {
 protected:
  void SetUp() override {
    TestServeurEssai::SetUp();
    demarrer();
  }
  void demarrer(std::initializer_list<QString> autres = {}) {
    ouvrirBasePrete();
    reglerPreferences({"idm=M1", "idsuc=S1"});
    reglerPreferences(autres);
    reglerPreferences({"auto_sync_active=non", GetParam() ? "internet_only=oui" : "internet_only=non"});
  }
  bool enLigne() const { return GetParam(); }
  // One column of the rows, sorted and joined by commas.
  static QString colonne(const Rows& r, const char* nom) {
    QStringList l;
    for (const Row& x : r) l << x.value(nom).toString();
    l.sort();
    return l.join(',');
  }
};
