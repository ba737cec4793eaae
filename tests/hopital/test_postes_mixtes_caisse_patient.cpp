// One device of the firm 100 % internet, the other normal: the patient the online till records with a
// consultation is on the normal device after one reception, one row however often the record is posted,
// and the way back keeps it.
#include <gtest/gtest.h>

#include "caisse/encaissement_en_ligne.h"
#include "caisse/lignes_caisse.h"
#include "serveur_essai/endpoint_caisse.h"
#include "sync/deux_postes_cles.h"

namespace postesMixtesCaissePatientTest {

class PostesMixtesCaissePatient : public DeuxPostesCles {
 protected:
  void poste(bool a, bool enLigne) {
    a ? posteA() : posteB();
    secteur(QStringLiteral("HOPITAL"));
    synchroPostes::toutEnLigne(enLigne);
  }
  // The device's patients of that key: "name phone billed paid".
  static QStringList patients(const QString& iu) {
    QStringList l;
    for (const Row& r : base().rawQuery(
             QStringLiteral("SELECT nom, telephone, total_facture, total_paye FROM patients WHERE iu = ?"),
             {iu}))
      l << QStringLiteral("%1 %2 %3 %4")
               .arg(r.value(QStringLiteral("nom")).toString(),
                    r.value(QStringLiteral("telephone")).toString())
               .arg(r.value(QStringLiteral("total_facture")).toDouble())
               .arg(r.value(QStringLiteral("total_paye")).toDouble());
    return l;
  }
};

TEST_F(PostesMixtesCaissePatient, LePatientDeLaCaisseEnLigneEstSurLePosteNormal) {
  poste(false, false);
  synchroniser();

  poste(true, true);
  ajouterLigneCaisseEssai(serveurEssai(), essaiCaisse::enAttente({{"iu", "L2"},
                                                                  {"produit", "Consultation"},
                                                                  {"tot_pv", 15},
                                                                  {"tva", 0},
                                                                  {"remise", 0},
                                                                  {"facture", "1"}}));
  const ResultatVente r = essaiCaisse::encaisserEnLigne(15, {}, QStringLiteral("Marie"));
  ASSERT_FALSE(r.iup.isEmpty());

  poste(false, false);
  recevoir();
  EXPECT_EQ(patients(r.iup), QStringList{QStringLiteral("Marie 082 15 15")});

  poste(true, true);
  // The record posted again, as a retry would: its key keeps it one patient.
  attendre(apiAppercu::appeler(true, QStringLiteral("insert_patient"),
                               {{"iu", r.iup},
                                {"nom", "Marie"},
                                {"telephone", "082"},
                                {"total_facture", 15},
                                {"total_paye", 15},
                                {"idm", "M1"},
                                {"id_suc", "S1"},
                                {"status", 0}}));
  synchroPostes::quitterToutEnLigne();
  EXPECT_EQ(patients(r.iup), QStringList{QStringLiteral("Marie 082 15 15")});
}

}  // namespace postesMixtesCaissePatientTest
