// The pupil register's bulk routes on two devices of one school: what the register sends, the workbook
// import made 100 % internet and the register's import all meet the rows the devices sync, so that each
// device holds the other's pupils after one reception.
#include <gtest/gtest.h>

#include "secteurs/ecole/apprenants_excel_service.h"
#include "secteurs/ecole/registre_reseau_screen.h"
#include "support/semis_essai.h"
#include "sync/deux_postes_cles.h"
#include "sync/synchro_postes.h"

namespace postesMixtesApprenantsTest {

class PostesMixtesApprenants : public DeuxPostesCles {
 protected:
  void poste(bool a) {
    a ? posteA() : posteB();
    secteur(QStringLiteral("ECOLE"));
  }
  // A live pupil of M1/S1 on the device in use; etat "ok" is one its push no longer sends.
  static void eleve(const QString& nom, const QString& prenom, const QString& code, const QString& iu,
                    const QString& etat) {
    semis(ex()).insert(QStringLiteral("apprenants"), {{"nom", nom},
                                                      {"postnom", "Mwamba"},
                                                      {"prenom", prenom},
                                                      {"code", code},
                                                      {"classe", "5A"},
                                                      {"idm", "M1"},
                                                      {"id_suc", "S1"},
                                                      {"status", 0},
                                                      {"etat", etat},
                                                      {"iu", iu}});
  }
  // The device's pupils "name class", each row once.
  static QStringList apprenants() {
    QStringList l;
    for (const Row& r : base().rawQuery(QStringLiteral(
             "SELECT nom, classe FROM apprenants WHERE idm = 'M1' AND status = 0 ORDER BY nom")))
      l << r.value(QStringLiteral("nom")).toString() + QLatin1Char(' ') +
               r.value(QStringLiteral("classe")).toString();
    return l;
  }
};

// A, normal, sends its branch's pupils from the register, one without a key of its own, and sends them
// again as after a lost answer: B holds each once after one reception.
TEST_F(PostesMixtesApprenants, LesApprenantsEnvoyesParLeRegistreArriventUneFoisALAutrePoste) {
  poste(true);
  eleve(QStringLiteral("Amani"), QStringLiteral("Esther"), QStringLiteral("E1"), QStringLiteral("APP-1"),
        QStringLiteral("ok"));
  eleve(QStringLiteral("Zola"), QStringLiteral("Grace"), QStringLiteral("E2"), QString(),
        QStringLiteral("ok"));
  {
    ApprenantsServeurScreen registre;
    for (int envoi = 0; envoi < 2; ++envoi) attendre(registre.envoiApprenants());
  }

  poste(false);
  recevoir();
  EXPECT_EQ(apprenants(), (QStringList{"Amani 5A", "Zola 5A"}));
}

// B, normal, has pushed Kabila under a number the import would give next; A, 100 % internet, imports a
// workbook naming Kabila again and Tshala: Kabila is known and left, Tshala comes in once, in the class
// the import chose and under a number of her own, and B receives her.
TEST_F(PostesMixtesApprenants, LImportDuClasseurEnLigneConnaitLesApprenantsPoussesEtArriveAuPosteNormal) {
  poste(false);
  eleve(QStringLiteral("Kabila"), QStringLiteral("Esther"), QStringLiteral("IMP000002"),
        QStringLiteral("APP-K"), QStringLiteral("no"));
  synchroniser();

  poste(true);
  synchroPostes::toutEnLigne();
  const Rows classeur{{{"nom", "Kabila"}, {"postnom", "Mwamba"}, {"prenom", "Esther"}, {"sexe", "F"}},
                      {{"nom", "Tshala"}, {"postnom", "Mbuyi"}, {"prenom", "Grace"}, {"sexe", "F"}}};
  ApprenantsExcelService service;
  const ApprenantsExcelService::Resultat r = attendre(
      service.importer(classeur, QStringLiteral("6A"), {}, QStringLiteral("BIO"), QStringLiteral("SEC")));
  EXPECT_EQ(r.imported, 1);
  EXPECT_EQ(r.ignored, 1);

  poste(false);
  recevoir();
  EXPECT_EQ(apprenants(), (QStringList{"Kabila 5A", "Tshala 6A"}));
  EXPECT_EQ(base().rawQuery(QStringLiteral("SELECT DISTINCT code FROM apprenants")).size(), 2);
}

// B, normal, has pushed a pupil; A's register imports the branch's pupils from the server and finds it.
TEST_F(PostesMixtesApprenants, LeRegistreRecoitLesApprenantsPoussesParUnAutrePoste) {
  poste(false);
  eleve(QStringLiteral("Neema"), QStringLiteral("Ruth"), QStringLiteral("E5"), QStringLiteral("APP-N"),
        QStringLiteral("no"));
  synchroniser();

  poste(true);
  {
    ApprenantsServeurScreen registre;
    attendre(registre.recevoirApprenants());
  }
  EXPECT_EQ(apprenants(), QStringList{"Neema 5A"});
}

}  // namespace postesMixtesApprenantsTest
