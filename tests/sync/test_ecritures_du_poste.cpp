#include <QJsonObject>

#include "core/connexion_sqlite.h"
#include "serveur_essai/endpoint_auto_sync.h"
#include "serveur_essai/garde_entreprise_essai.h"
#include "serveur_essai/lignes_poussees_essai.h"
#include "serveur_essai/serveur_essai.h"
#include "support/serveur_essai_fixture.h"

namespace {

class EcrituresDuPosteEssai : public TestServeurEssai {};

// A device's statements run on a stand-in table that has no id of its own (the currencies): the pushed
// row they change goes back as a pushed row, the new keyed one joins them, the keyless one stays the
// table's own, and no copy of an untouched pushed row is left behind to hide what devices push next.
TEST_F(EcrituresDuPosteEssai, UneTableSansIdGardeSesLignesEtRendSesCopies) {
  const garde_entreprise_essai::Expediteur expediteur(QStringLiteral("M1"));
  serveurEssai().avecBase([](ConnexionSqlite& b) {
    for (const char* iu : {"D1", "D3"})
      auto_sync_essai::garderOuRefuser(
          b, QStringLiteral("devises"), QLatin1String(iu), QStringLiteral("M1"), QStringLiteral("S1"), {},
          {{QStringLiteral("iu"), QLatin1String(iu)},
           {QStringLiteral("devise"), QLatin1String(iu) == QLatin1String("D1") ? "USD" : "FC"},
           {QStringLiteral("status"), QStringLiteral("0")}});
    dansTransaction(b, [&] {
      lignes_poussees_essai::EcrituresDuPoste ecritures(b, {QStringLiteral("devises_essai")});
      b.execute(QStringLiteral("UPDATE devises_essai SET status = '1' WHERE iu = 'D1'"));
      b.execute(
          QStringLiteral("INSERT INTO devises_essai (idm, devise, iu) VALUES ('M1', 'EUR', 'D2'), "
                         "('M1', 'CDF', '')"));
      ecritures.publier(QStringLiteral("M1"));
    });
    QStringList poussees;
    for (const Row& l :
         b.rawQuery(QStringLiteral("SELECT iu || ' ' || json_extract(donnees, '$.devise') || ' ' || "
                                   "json_extract(donnees, '$.status') AS l FROM auto_sync_lignes WHERE tbl = "
                                   "'devises' ORDER BY iu")))
      poussees << l.value(QStringLiteral("l")).toString();
    EXPECT_EQ(poussees, (QStringList{"D1 USD 1", "D2 EUR 0", "D3 FC 0"}));
    QStringList propres;
    for (const Row& l : b.rawQuery(QStringLiteral("SELECT devise FROM devises_essai")))
      propres << l.value(QStringLiteral("devise")).toString();
    EXPECT_EQ(propres, QStringList{"CDF"});
  });
}

}  // namespace
