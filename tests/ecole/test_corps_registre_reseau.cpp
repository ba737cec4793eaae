// What a client post's body to the register's routes may carry: hostile bodies are refused with
// their reason, and what is accepted is the host's firm and branch with sound numbers.
#include <gtest/gtest.h>

#include "secteurs/ecole/corps_registre_reseau.h"

namespace corpsRegistreReseauTest {

namespace {
// Stands for the firm and branch that every body is measured against. Accepted rows must come out
// with M1 and S1, while a body that names OTHER, S2 or S9 is refused with 403.
const corpsRegistre::Hote kHote{"M1", "S1"};

// Only adds the braces, with no escaping and no check, so callers pass members that are already
// valid JSON. Because of this, a case can append one more member to a shared fragment by starting
// it with a comma.
QByteArray avec(const QByteArray& membres) { return "{" + membres + "}"; }
}  // namespace

TEST(CorpsRegistre, CorpsHostilesRefusesAvecLeurRaison) {
  namespace cr = corpsRegistre;
  using Lecteur = cr::Lecture (*)(const QByteArray&, const cr::Hote&);
  // A complete, valid pupil without the closing brace, so a case built on it can fail only through
  // the member it adds. Cases that test "nom" or "code" themselves write their own members
  // instead, which avoids a body holding the same key twice.
  const QByteArray apprenant = R"("nom":"Amani","code":"261217100000")";
  const QByteArray vente = R"("iu":"v1","pv":30.5,"tot_pv":30.5,"qte":1)";
  // Status 400 marks content that can't be accepted, 403 another firm or branch, and 413 a body
  // that is too large. Size has two limits: a name of 300 characters gives 400, while one of
  // 2,000,000 gives 413.
  const struct {
    const char* nom;
    Lecteur lire;
    QByteArray corps;
    int statut;  // 0: accepted
  } cas[] = {
      {"élève sain", cr::lireApprenant, avec(apprenant + R"(,"tot_frais":80,"idm":"M1","id_suc":"S1")"), 0},
      {"montant à virgule", cr::lireApprenant, avec(apprenant + R"(,"tot_frais":"80,5")"), 0},
      {"pas du JSON", cr::lireApprenant, "pas du json", 400},
      {"un tableau", cr::lireApprenant, "[1,2]", 400},
      {"texte dans un montant", cr::lireApprenant, avec(apprenant + R"(,"tot_frais":"abc")"), 400},
      {"nan", cr::lireApprenant, avec(apprenant + R"(,"tot_frais":"nan")"), 400},
      {"inf", cr::lireApprenant, avec(apprenant + R"(,"tot_frais":"inf")"), 400},
      {"montant vide", cr::lireApprenant, avec(apprenant + R"(,"tot_frais":"")"), 400},
      {"montant négatif", cr::lireApprenant, avec(apprenant + R"(,"tot_frais":-1e300)"), 400},
      {"montant absurde", cr::lireApprenant, avec(apprenant + R"(,"tot_frais":1e308)"), 400},
      {"montant objet", cr::lireApprenant, avec(apprenant + R"(,"tot_frais":{"a":1})"), 400},
      {"nom objet", cr::lireApprenant, avec(R"("code":"1","nom":{"a":1})"), 400},
      {"nom trop long", cr::lireApprenant, avec(R"("code":"1","nom":")" + QByteArray(300, 'x') + '"'), 400},
      {"corps énorme", cr::lireApprenant, avec(R"("code":"1","nom":")" + QByteArray(2000000, 'x') + '"'),
       413},
      {"code chemin", cr::lireApprenant, avec(R"("nom":"A","code":"../../x/y")"), 400},
      {"code manquant", cr::lireApprenant, avec(R"("nom":"A")"), 400},
      {"photo chemin", cr::lireApprenant, avec(apprenant + R"(,"photo":"../../../../x/evil.png")"), 400},
      {"photo absolue", cr::lireApprenant, avec(apprenant + R"(,"photo":"C:\\x\\a.jpg")"), 400},
      {"autre entreprise", cr::lireApprenant, avec(apprenant + R"(,"idm":"OTHER")"), 403},
      {"autre succursale", cr::lireApprenant, avec(apprenant + R"(,"id_suc":"S2")"), 403},
      {"vente saine", cr::lireVente, avec(vente + R"(,"idm":"M1","id_suc":"S1","status":0)"), 0},
      {"vente prix en texte", cr::lireVente, avec(R"("iu":"v1","pv":"30,5")"), 0},
      {"paiement négatif", cr::lireVente, avec(R"("iu":"v1","pv":-500)"), 400},
      {"paiement absurde", cr::lireVente, avec(R"("iu":"v1","tot_pv":1e308)"), 400},
      {"quantité texte", cr::lireVente, avec(R"("iu":"v1","qte":"abc")"), 400},
      {"statut absurde", cr::lireVente, avec(R"("iu":"v1","status":42)"), 400},
      {"statut fractionnaire", cr::lireVente, avec(R"("iu":"v1","status":0.5)"), 400},
      {"vente sans iu", cr::lireVente, avec(R"("pv":1)"), 400},
      {"vente d'une autre entreprise", cr::lireVente, avec(vente + R"(,"idm":"OTHER")"), 403},
      {"produit trop long", cr::lireVente, avec(vente + R"(,"produit":")" + QByteArray(5000, 'p') + '"'),
       400},
      {"total payé sain", cr::lireTotalPaye, R"({"categorie":"FRSC","idm":"M1","idsuc":"S1"})", 0},
      {"total payé d'une autre succursale", cr::lireTotalPaye, R"({"idm":"M1","idsuc":"S9"})", 403},
  };
  for (const auto& c : cas) {
    // All cases share the expectations below, so without this trace a failure would not tell which
    // body caused it.
    SCOPED_TRACE(c.nom);
    const cr::Lecture l = c.lire(c.corps, kHote);
    if (c.statut == 0) {
      EXPECT_TRUE(l.ok()) << l.refus.toStdString();
      // The total-paid reader keeps the branch under "idsuc", the two others under "id_suc", so
      // the key is picked from the row itself. The "montant à virgule" body names neither firm nor
      // branch and must still yield M1 and S1, which shows that they are filled in from the host.
      EXPECT_EQ(l.ligne.value(l.ligne.contains("idsuc") ? "idsuc" : "id_suc").toString(), "S1");
      EXPECT_EQ(l.ligne.value("idm").toString(), "M1");
    } else {
      EXPECT_FALSE(l.ok());
      EXPECT_EQ(l.statut, c.statut);
      EXPECT_FALSE(l.refus.isEmpty());
      // A refusal leaves no partial row behind, so a caller that forgot to test ok() would find
      // nothing to store.
      EXPECT_TRUE(l.ligne.isEmpty());
    }
  }
  // Numbers are kept as numbers, the comma read.
  EXPECT_DOUBLE_EQ(cr::lireApprenant(avec(apprenant + R"(,"tot_frais":"80,5")"), kHote)
                       .ligne.value("tot_frais")
                       .toDouble(),
                   80.5);
  // The reason names the faulty field, and this text is compared in full: rewording the message in
  // the reader breaks this line.
  EXPECT_EQ(cr::lireApprenant(avec(apprenant + R"(,"tot_frais":"abc")"), kHote).refus,
            "Champ « tot_frais » : nombre invalide");
  // A status stays a whole number: stored as text it must read "0".
  EXPECT_EQ(cr::lireVente(avec(vente + R"(,"status":0)"), kHote).ligne.value("status").toString(), "0");
  // A host without a firm accepts no row.
  EXPECT_FALSE(cr::lireVente(avec(vente), cr::Hote{}).ok());
}

}  // namespace corpsRegistreReseauTest
