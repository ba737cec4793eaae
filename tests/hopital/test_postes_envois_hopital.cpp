// The hospital screens' whole-table uploads on two normal devices of the firm: what one uploads is on
// the other after one reception, and an older copy in an upload never takes back what the other device
// changed since.
#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include "core/serveur_client.h"
#include "secteurs/hopital/envoi_hopital.h"
#include "sync/postes_envoi_table.h"

namespace postesEnvoisHopitalTest {

class PostesEnvoisHopital : public PostesEnvoiTable {
 protected:
  void SetUp() override {
    PostesEnvoiTable::SetUp();
    if (HasFatalFailure()) return;
    secteur(QStringLiteral("HOPITAL"));
  }
};

// Each upload, with a text column of its table.
const std::pair<const EnvoiHopital*, const char*> kEnvois[] = {
    {&envoisHopital::kPatients, "nom"},           {&envoisHopital::kConsultations, "nom"},
    {&envoisHopital::kAdmissions, "description"}, {&envoisHopital::kMedecins, "nom"},
    {&envoisHopital::kPersonnels, "nom"},         {&envoisHopital::kChambres, "description"},
    {&envoisHopital::kSoins, "description"},      {&envoisHopital::kFactures, "designation"},
    {&envoisHopital::kLitiges, "patient"},
};

// Every hospital upload, as PostesEnvoiTable checks one.
TEST_F(PostesEnvoisHopital, LEnvoiDeLaTableArriveSansReprendreUneLigneChangeeDepuis) {
  for (const auto& [envoi, colonne] : kEnvois)
    verifierEnvoi(QString::fromLatin1(envoi->table), QString::fromLatin1(colonne), [e = envoi] {
      const ResultatEnvoiManuel r = attendre(envoisHopital::envoyer(*e, nullptr));
      EXPECT_TRUE(r.envoye()) << r.message.toStdString();
    });
}

// A row without a key of its own is turned down by its local id and the others taken in; an upload of
// which nothing could be kept is refused; one with a row of another firm is not taken at all.
TEST_F(PostesEnvoisHopital, UneLigneSansCleOuDUneAutreFirmeNestPasPrise) {
  const auto medecin = [](int id, const QJsonValue& iu, const char* idm) {
    return QJsonObject{{"id", id}, {"iu", iu}, {"idm", idm}, {"id_suc", "S1"}, {"nom", "Mbuyi"}};
  };
  const struct {
    QJsonArray lignes;
    bool succes;
    QStringList refusees;
    QStringList tenues;
  } cas[] = {
      {{medecin(1, "M-1", "M1"), medecin(3, QJsonValue(), "M1")}, true, {"3"}, {"M-1"}},
      {{medecin(5, QJsonValue(), "M1")}, false, {}, {"M-1"}},
      {{medecin(4, "M-4", "M1"), medecin(2, "M-2", "M2")}, false, {}, {"M-1"}},
  };
  for (const auto& c : cas) {
    ReponseServeur r = attendre(ServeurClient::instance().postFormulaire(
        QStringLiteral("/meruva/mob/sync_medecins.php"),
        {{QStringLiteral("medecins"),
          QString::fromUtf8(QJsonDocument(c.lignes).toJson(QJsonDocument::Compact))},
         {QStringLiteral("idm"), QStringLiteral("M1")},
         {QStringLiteral("idsuc"), QStringLiteral("S1")}}));
    ASSERT_TRUE(r.lireJson());
    EXPECT_EQ(r.json.value(QStringLiteral("status")).toString() == QLatin1String("success"), c.succes);
    QStringList refusees;
    for (const QJsonValue& v : r.json.value(QStringLiteral("rejected")).toArray())
      refusees << serveur::texte(v.toObject().value(QStringLiteral("_lid")));
    EXPECT_EQ(refusees, c.refusees);
    QStringList tenues;
    for (const Row& l : serveurEssai().avecBase([](ConnexionSqlite& b) {
           return b.rawQuery(
               QStringLiteral("SELECT iu FROM auto_sync_lignes WHERE tbl = 'medecins' ORDER BY iu"));
         }))
      tenues << l.value(QStringLiteral("iu")).toString();
    EXPECT_EQ(tenues, c.tenues);
  }
}

}  // namespace postesEnvoisHopitalTest
