// The receipt screen's whole-table uploads on two normal devices of the firm: what one uploads is on
// the other after one reception, and an older copy in an upload never takes back what the other device
// changed since.
#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include "core/serveur_client.h"
#include "sync/lot_json.h"
#include "sync/postes_envoi_table.h"

namespace postesEnvoisRecuTest {

struct EnvoiRecu {
  const char* fichier;
  const char* champ;
  const char* table;
  const char* colonne;  // one of the table's text columns
};

ReponseServeur poster(const char* fichier, const char* champ, const QString& lignes) {
  return attendre(
      ServeurClient::instance().postFormulaire(QStringLiteral("/meruva/mob/") + QString::fromLatin1(fichier),
                                               {{QString::fromLatin1(champ), lignes},
                                                {QStringLiteral("idm"), QStringLiteral("M1")},
                                                {QStringLiteral("idsuc"), QStringLiteral("S1")}}));
}

class PostesEnvoisRecu : public PostesEnvoiTable {
 protected:
  // Products and stock movements are received by their barcode; an opening balance never leaves.
  Row colonnesEnPlus(const QString& table, const QString& iu) const override {
    if (table == QLatin1String("produits")) return {{QStringLiteral("barcode"), iu}};
    if (table == QLatin1String("entre_sorties"))
      return {{QStringLiteral("barcode"), iu}, {QStringLiteral("operation"), QStringLiteral("Entrée")}};
    return {};
  }
  // The device in use uploads every row of the firm it holds of that table, as the receipt screen does.
  void verifier(const EnvoiRecu& e) {
    const QString table = QString::fromLatin1(e.table);
    verifierEnvoi(table, QString::fromLatin1(e.colonne), [&] {
      ReponseServeur r = poster(
          e.fichier, e.champ,
          tableauJsonLignes(base().rawQuery(QStringLiteral("SELECT * FROM %1 WHERE idm = 'M1'").arg(table))));
      ASSERT_TRUE(r.lireJson());
      EXPECT_EQ(r.json.value(QStringLiteral("status")).toString(), QStringLiteral("success"))
          << r.json.value(QStringLiteral("message")).toString().toStdString();
      EXPECT_TRUE(r.json.value(QStringLiteral("rejected")).toArray().isEmpty());
    });
  }
};

TEST_F(PostesEnvoisRecu, LEnvoiDeLaTableArriveSansReprendreUneLigneChangeeDepuis) {
  const EnvoiRecu kEnvois[] = {
      {"sync_produits1ok.php", "produits", "produits", "produit"},
      {"sync_ventes.php", "ventes", "ventes", "produit"},
      {"sync_entrees.php", "entrees", "entre_sorties", "produit"},
      {"sync_journaliers.php", "journaliers", "journaliers", "client"},
  };
  for (const EnvoiRecu& e : kEnvois) verifier(e);
}

TEST_F(PostesEnvoisRecu, LEnvoiDesTablesDuRestaurantArriveSansReprendreUneLigneChangeeDepuis) {
  secteur(QStringLiteral("RESTAURANT"));
  const EnvoiRecu kEnvois[] = {
      {"sync_tables.php", "tables", "tbl", "nom_tbl"},
      {"sync_serveurs.php", "serveurs", "serveurs", "nom"},
  };
  for (const EnvoiRecu& e : kEnvois) verifier(e);
}

// A turned-down row is named by its place in the upload and the others are taken in; an upload of
// which nothing could be kept, or with a row of another firm, is refused.
TEST_F(PostesEnvoisRecu, UneLigneRefuseeEstNommeeParSaPlace) {
  const auto vente = [](int id, const QJsonValue& iu, const char* idm) {
    return QJsonObject{{"id", id}, {"iu", iu}, {"idm", idm}, {"id_suc", "S1"}, {"produit", "Riz"}};
  };
  const struct {
    QJsonArray lignes;
    bool succes;
    QList<int> refusees;
    QStringList tenues;
  } cas[] = {
      {{vente(1, "V-1", "M1"), vente(3, QJsonValue(), "M1"), vente(4, "V-4", "M1")},
       true,
       {1},
       {"V-1", "V-4"}},
      {{vente(5, QJsonValue(), "M1")}, false, {}, {"V-1", "V-4"}},
      {{vente(6, "V-6", "M1"), vente(2, "V-2", "M2")}, false, {}, {"V-1", "V-4"}},
  };
  for (const auto& c : cas) {
    ReponseServeur r = poster("sync_ventes.php", "ventes",
                              QString::fromUtf8(QJsonDocument(c.lignes).toJson(QJsonDocument::Compact)));
    ASSERT_TRUE(r.lireJson());
    EXPECT_EQ(r.json.value(QStringLiteral("status")).toString() == QLatin1String("success"), c.succes);
    QList<int> refusees;
    for (const QJsonValue& v : r.json.value(QStringLiteral("rejected")).toArray())
      refusees << v.toObject().value(QStringLiteral("index")).toInt(-1);
    EXPECT_EQ(refusees, c.refusees);
    QStringList tenues;
    for (const Row& l : serveurEssai().avecBase([](ConnexionSqlite& b) {
           return b.rawQuery(
               QStringLiteral("SELECT iu FROM auto_sync_lignes WHERE tbl = 'ventes' ORDER BY iu"));
         }))
      tenues << l.value(QStringLiteral("iu")).toString();
    EXPECT_EQ(tenues, c.tenues);
  }
}

}  // namespace postesEnvoisRecuTest
