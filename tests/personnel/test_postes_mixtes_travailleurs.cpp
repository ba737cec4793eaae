// One device of the firm 100 % internet, the other normal: a worker added, changed or let go on either
// is the same worker on the other after one reception.
#include <gtest/gtest.h>

#include "core/cle_ligne.h"
#include "core/montants.h"
#include "secteurs/personnel/personnel_service.h"
#include "sync/deux_postes_cles.h"

namespace postesMixtesTravailleursTest {

class PostesMixtesTravailleurs : public DeuxPostesCles {
 protected:
  static Row travailleur(const QString& nom, const QString& iu, double salaire) {
    return {{"nom", nom},          {"civilite", "Mr"}, {"salaire", salaire},
            {"prime", 50},         {"iu", iu},         {"devise", "USD"},
            {"fonction", "Garde"}, {"photo", "no"},    {"date_entree", "2024-03-01"}};
  }
  static void enregistrer(const Row& v, std::optional<qint64> id = std::nullopt) {
    attendre(personnel::enregistrer(ContextePersonnel::lire(), id, v));
  }
  // The device's list as its screen loads it, "name salary-in-cents", and each worker's id by name.
  static QStringList liste(QHash<QString, qint64>* ids = nullptr) {
    QStringList l;
    for (const Row& r : attendre(personnel::charger(ContextePersonnel::lire()))) {
      const QString nom = r.value(QStringLiteral("nom")).toString();
      l << nom + QLatin1Char(' ') +
               QString::number(montants::centimes(r.value(QStringLiteral("salaire")).toDouble()));
      if (ids) ids->insert(nom, r.value(QStringLiteral("id")).toLongLong());
    }
    l.sort();
    return l;
  }
  static QString statutLocal(const QString& iu) {
    return base()
        .rawQuery(QStringLiteral("SELECT status FROM travailleurs WHERE iu = ?"), {iu})
        .value(0)
        .value(QStringLiteral("status"))
        .toString();
  }
};

// Added, changed and one let go on A, 100 % internet: B's list after one reception, and back.
TEST_F(PostesMixtesTravailleurs, LesTravailleursEcritsEnLigneArriventSurLePosteNormal) {
  poste(true, true);
  enregistrer(travailleur(QStringLiteral("Kasongo"), QStringLiteral("100000000001"), 300));
  enregistrer(travailleur(QStringLiteral("Zola"), QStringLiteral("100000000002"), 250));
  QHash<QString, qint64> ids;
  ASSERT_EQ(liste(&ids), (QStringList{"Kasongo 30000", "Zola 25000"}));
  enregistrer(travailleur(QStringLiteral("Kasongo"), QStringLiteral("100000000001"), 412.5),
              ids.value(QStringLiteral("Kasongo")));
  attendre(personnel::desactiver(ContextePersonnel::lire(), ids.value(QStringLiteral("Zola"))));
  EXPECT_EQ(liste(), QStringList{"Kasongo 41250"});

  poste(false, false);
  recevoir();
  EXPECT_EQ(liste(), QStringList{"Kasongo 41250"});
  EXPECT_EQ(statutLocal(QStringLiteral("100000000002")), QStringLiteral("1"));

  // B's own worker, pushed, is on A's online list, where A changes it; B takes the change.
  enregistrer(travailleur(QStringLiteral("Amani"), QStringLiteral("100000000003"), 180));
  synchroniser();
  poste(true, true);
  ids.clear();
  ASSERT_EQ(liste(&ids), (QStringList{"Amani 18000", "Kasongo 41250"}));
  enregistrer(travailleur(QStringLiteral("Amani"), QStringLiteral("100000000003"), 199.99),
              ids.value(QStringLiteral("Amani")));
  poste(false, false);
  recevoir();
  EXPECT_EQ(liste(), (QStringList{"Amani 19999", "Kasongo 41250"}));
}

// A worker changed on A, 100 % internet; B, which has not received the change yet, sends its whole list
// by hand with a worker of its own: the new one is added, the change stands on A and reaches B.
TEST_F(PostesMixtesTravailleurs, UnEnvoiDeLaListeNeDefaitPasUnChangementEnLigne) {
  poste(false, false);
  enregistrer(travailleur(QStringLiteral("Kasongo"), QStringLiteral("100000000001"), 300));
  synchroniser();
  poste(true, true);
  QHash<QString, qint64> ids;
  ASSERT_EQ(liste(&ids), QStringList{"Kasongo 30000"});
  enregistrer(travailleur(QStringLiteral("Kasongo"), QStringLiteral("100000000001"), 350),
              ids.value(QStringLiteral("Kasongo")));

  poste(false, false);
  sansAvis([](Executor& e) {
    return e.insert(QStringLiteral("travailleurs"), {{"nom", "Zola"},
                                                     {"iu", "100000000005"},
                                                     {"salaire", 90},
                                                     {"idm", "M1"},
                                                     {"id_suc", "S1"},
                                                     {"status", "0"},
                                                     {"etat", "ok"}});
  });
  EXPECT_EQ(attendre(personnel::envoyer()), QStringLiteral("Synchronisation réussie"));
  poste(true, true);
  EXPECT_EQ(liste(), (QStringList{"Kasongo 35000", "Zola 9000"}));
  poste(false, false);
  recevoir();
  EXPECT_EQ(liste(), (QStringList{"Kasongo 35000", "Zola 9000"}));
}

// An older device's worker without a matricule gets one, so B holds it; the same add sent again after
// a cut is the one worker, while another worker under a matricule already taken is refused.
TEST_F(PostesMixtesTravailleurs, UnAjoutEnLigneSansCleOuRenvoyeResteUnSeulTravailleur) {
  poste(true, true);
  enregistrer(travailleur(QStringLiteral("Sans matricule"), QString(), 100));
  enregistrer(travailleur(QStringLiteral("Bahati"), QStringLiteral("100000000004"), 120));
  enregistrer(travailleur(QStringLiteral("Bahati"), QStringLiteral("100000000004"), 120));
  EXPECT_THROW(enregistrer(travailleur(QStringLiteral("Autre"), QStringLiteral("100000000004"), 90)),
               std::exception);
  EXPECT_EQ(liste(), (QStringList{"Bahati 12000", "Sans matricule 10000"}));

  poste(false, false);
  recevoir();
  EXPECT_EQ(liste(), (QStringList{"Bahati 12000", "Sans matricule 10000"}));
  const Rows sans =
      base().rawQuery(QStringLiteral("SELECT iu FROM travailleurs WHERE nom = 'Sans matricule'"));
  ASSERT_EQ(sans.size(), 1);
  EXPECT_TRUE(cleLigne::reelle(sans.first().value(QStringLiteral("iu"))));
}
}  // namespace postesMixtesTravailleursTest
