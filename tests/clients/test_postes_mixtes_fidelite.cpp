// One device of the firm 100 % internet, the other normal: the loyalty lines either holds are in the
// other's customer history, a line taken off on one is off on the other after one reception, and the
// way back from all-online keeps it off.
#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonObject>

#include "clients/rapports_clients.h"
#include "core/database_service.h"
#include "core/horloge.h"
#include "core/iu_util.h"
#include "core/proprietaires.h"
#include "core/serveur_client.h"
#include "fidelite/fidelite_locale.h"
#include "sync/deux_postes_cles.h"

namespace postesMixtesFideliteTest {

const QString kDebut = QStringLiteral("2000-01-01");
const QString kFin = QStringLiteral("2100-01-01");

class PostesMixtesFidelite : public DeuxPostesCles {
 protected:
  static void gagner(const QString& facture, double points) {
    const proprietaires::PorteeEssai essai;
    DatabaseService::instance().insert(
        QStringLiteral("gestion_fidelite"),
        {{"client", "Marie"},
         {"type", "Entree"},
         {"point", points},
         {"date_operation", horloge::maintenant().date().toString(Qt::ISODate)},
         {"facture", facture},
         {"idm", "M1"},
         {"id_suc", "S1"},
         {"user", "Caissier"},
         {"iu", newIu()},
         {"etat", "no"},
         {"status", "0"}});
  }
  static QJsonObject appeler(const QString& action, ChampsFormulaire champs) {
    champs.prepend({QStringLiteral("id_suc"), QStringLiteral("S1")});
    champs.prepend({QStringLiteral("idm"), QStringLiteral("M1")});
    champs.prepend({QStringLiteral("action"), action});
    ReponseServeur r = attendre(ServeurClient::instance().postFormulaire(
        QStringLiteral("/meruva/mob/api_fidelite_mobile.php"), champs, 10000));
    r.lireJson();
    return r.json;
  }
  // The customer history as the online screen reads it: "facture=points", and each line's id by facture.
  static QStringList enLigne(QMap<QString, qint64>* ids = nullptr) {
    QStringList l;
    for (const QJsonValue& v :
         appeler(QStringLiteral("get_historique_client"),
                 {{"client", "Marie"}, {"type", "Entree"}, {"date_debut", kDebut}, {"date_fin", kFin}})
             .value(QStringLiteral("data"))
             .toArray()) {
      const QJsonObject o = v.toObject();
      l << o.value("facture").toString() + QLatin1Char('=') + QString::number(o.value("point").toDouble());
      if (ids) ids->insert(o.value("facture").toString(), o.value("id").toVariant().toLongLong());
    }
    l.sort();
    return l;
  }
  static QStringList locales() {
    QStringList l;
    for (const Row& r :
         rapportsClients::lignesFidelite(ex(), QStringLiteral("M1"), QStringLiteral("S1"),
                                         QStringLiteral("Marie"), QStringLiteral("Entree"), kDebut, kFin))
      l << r.value("facture").toString() + QLatin1Char('=') + QString::number(r.value("point").toDouble());
    l.sort();
    return l;
  }
  static qint64 idLocal(const QString& facture) {
    return base()
        .rawQuery(QStringLiteral("SELECT id FROM gestion_fidelite WHERE facture = ?"), {facture})
        .value(0)
        .value("id")
        .toLongLong();
  }
};

TEST_F(PostesMixtesFidelite, UneLigneOteeSurUnPosteLestSurLAutreDansLesDeuxModes) {
  poste(false, false);
  gagner(QStringLiteral("F1"), 10);
  gagner(QStringLiteral("F2"), 5);
  gagner(QStringLiteral("F3"), 2);
  synchroniser();

  // Taken off online: the normal device no longer counts it.
  poste(true, true);
  QMap<QString, qint64> ids;
  ASSERT_EQ(enLigne(&ids), (QStringList{"F1=10", "F2=5", "F3=2"}));
  const QJsonObject ote =
      appeler(QStringLiteral("delete_fidelite"), {{"id", QString::number(ids.value("F1"))}});
  EXPECT_EQ(ote.value("status").toString(), "success");
  EXPECT_EQ(enLigne(), (QStringList{"F2=5", "F3=2"}));

  poste(false, false);
  recevoir();
  EXPECT_EQ(locales(), (QStringList{"F2=5", "F3=2"}));
  // Taken off on the normal device: the online history no longer lists it.
  {
    const proprietaires::PorteeEssai essai;
    fideliteLocale::supprimerLigne(ex(), idLocal(QStringLiteral("F2")));
  }
  synchroniser();

  poste(true, true);
  EXPECT_EQ(enLigne(), QStringList{"F3=2"});
  synchroPostes::quitterToutEnLigne();
  EXPECT_EQ(locales(), QStringList{"F3=2"});
}

}  // namespace postesMixtesFideliteTest
