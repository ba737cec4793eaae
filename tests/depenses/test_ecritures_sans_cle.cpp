// An older caller writes an expense, a category or a till entry without a key of its own: the route draws
// one, so that a normal device of the firm receives the row at its next reception like any other.
#include <gtest/gtest.h>

#include <QJsonDocument>
#include <QJsonObject>
#include <ostream>

#include "core/serveur_client.h"
#include "sync/deux_postes_cles.h"

namespace ecrituresSansCleTest {

// One call without a key: `champs` is posted to `chemin`, then `lue` is run on device B and must
// give one row whose `v` equals `attendu`.
struct SansCle {
  const char* nom;
  const char* chemin;
  ChampsFormulaire champs;
  // Must name its columns `v` and `iu`, which the test reads by name. It has no WHERE, so a second
  // row in the table fails the case.
  const char* lue;  // on the receiving device: what the row holds (v) and its key
  const char* attendu;
};

// GoogleTest finds this by the argument's namespace, so it stays beside `SansCle`; failures then
// show the case's name instead of raw bytes.
void PrintTo(const SansCle& c, std::ostream* os) { *os << c.nom; }

// Carries no `iu`, which is the point of the case. Stays above `kCas`, whose initialiser reads it.
const QString kDepense =
    QStringLiteral(R"({"motif":"Pneu","categorie":"Transport","montant":7.5,"devise":"USD",)"
                   R"("date_operation":"2025-06-02","idm":"M1","id_suc":"S1","status":"0"})");
const QString kEntree =
    QStringLiteral(R"({"libelle":"Apport","montant":3,"devise":"USD","date_operation":"2025-06-02",)"
                   R"("idm":"M1","id_suc":"S1","status":"0"})");

// The two add routes take plain form fields, the two sync routes a JSON array in one field.
// `AjoutDepense` and `AjoutCategorie` send no status yet expect 0, so the route must supply it;
// the till entry's 3 is expected back as 3.0.
const SansCle kCas[] = {
    {"AjoutDepense",
     "/meruva/mob/api_depenses.php",
     {{"action", "add_depense"},
      {"idm", "M1"},
      {"id_suc", "S1"},
      {"motif", "Pneu"},
      {"categorie", "Transport"},
      {"montant", "7.5"},
      {"devise", "USD"},
      {"date_operation", "2025-06-02"}},
     "SELECT motif || ' ' || montant || ' ' || status AS v, iu FROM depenses",
     "Pneu 7.5 0"},
    {"EnvoiDepenses",
     "/meruva/mob/sync_depenses.php",
     {{"idm", "M1"}, {"depenses", QLatin1Char('[') + kDepense + QLatin1Char(']')}},
     "SELECT motif || ' ' || montant || ' ' || status AS v, iu FROM depenses",
     "Pneu 7.5 0"},
    {"AjoutCategorie",
     "/meruva/mob/api_categories_depenses.php",
     {{"action", "add"}, {"idm", "M1"}, {"libelle", "Péage"}, {"type_defaut", "Charge"}},
     "SELECT libelle || ' ' || type_defaut || ' ' || status AS v, iu FROM categories_depenses",
     "Péage Charge 0"},
    {"EnvoiEntrees",
     "/meruva/mob/sync_approvisionner_caisse.php",
     {{"idm", "M1"}, {"approvisionnements", QLatin1Char('[') + kEntree + QLatin1Char(']')}},
     "SELECT libelle || ' ' || montant || ' ' || status AS v, iu FROM approvisionner_caisse",
     "Apport 3.0 0"},
};

class EcrituresSansCle : public DeuxPostesCles, public ::testing::WithParamInterface<SansCle> {};

TEST_P(EcrituresSansCle, LaLigneEcriteSansCleArriveSurLePosteNormal) {
  const SansCle& c = GetParam();
  const ReponseServeur r =
      attendre(ServeurClient::instance().postFormulaire(QString::fromLatin1(c.chemin), c.champs, 5000));
  // Stops here with the server's answer, so a refused write isn't mistaken for a row lost at
  // reception.
  ASSERT_TRUE(serveur::status(QJsonDocument::fromJson(r.corps).object())) << r.corps.toStdString();

  // Chosen before the reception, since `recevoir()` and `base()` act on the device in use.
  posteB();
  recevoir();
  const Rows lues = base().rawQuery(QString::fromLatin1(c.lue));
  // Fatal, because `lues[0]` below needs a row.
  ASSERT_EQ(lues.size(), 1);
  EXPECT_EQ(lues[0].value(QStringLiteral("v")).toString(), QString::fromUtf8(c.attendu));
  // The key is drawn by the route, so only its presence can be checked.
  EXPECT_FALSE(lues[0].value(QStringLiteral("iu")).toString().isEmpty());
}

INSTANTIATE_TEST_SUITE_P(Routes, EcrituresSansCle, ::testing::ValuesIn(kCas),
                         [](const ::testing::TestParamInfo<SansCle>& i) { return std::string(i.param.nom); });
}  // namespace ecrituresSansCleTest
