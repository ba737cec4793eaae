// A finalisation killed at any point leaves each sale wholly recorded or not at all: the test
// binary runs itself as the child that finalises (CaisseEnfant).
#include <QProcess>
#include <QRandomGenerator>
#include <cstdio>

#include "caisse/finalisation_vente.h"
#include "caisse/panier_caisse.h"
#include "core/database_service.h"
#include "core/executor.h"
#include "core/preferences_store.h"
#include "core/proprietaires.h"
#include "support/fixtures.h"
#include "support/semis_essai.h"

namespace {

// A child's start is seconds with the sanitizers, many more while the lots of this test and other
// programs start theirs on a loaded machine: the wait ends as soon as it is ready.
constexpr int kDemarrageEnfantCaisseMs = 180000;

constexpr char kEnfantCaisse[] = "MERUVA_CAISSE_ENFANT";
constexpr int kPaniersParTour = 60;
constexpr int kLignesParPanier = 5;

PreferencesVente prefsKill(int utilisateur) {
  PreferencesVente p;
  p.idm = "M1";
  p.idSuc = "S1";
  p.secteur = "PHARMACIE";
  p.id = QStringLiteral("U%1").arg(utilisateur);
  p.devise = "USD";
  p.taux = 2500;
  return p;
}

// The child: finalises the baskets of its round, one after the other, each a credit sale with a
// discount, so that every step writes.
TEST(CaisseEnfant, FinaliseLesPaniersDuTour) {
  if (qEnvironmentVariable(kEnfantCaisse).isEmpty()) GTEST_SKIP() << "lancé par KillCaisse.* seulement";
  const int tour = qEnvironmentVariable(kEnfantCaisse).toInt();
  Executor* db = ouvrirEnfant();
  for (int i = 0; i < kPaniersParTour; ++i) {
    const int u = tour * kPaniersParTour + i;
    const auto p = prefsKill(u);
    ContextePanier c;
    c.idm = p.idm;
    c.idSuc = p.idSuc;
    c.secteur = p.secteur;
    c.idUtilisateur = p.id;
    c.taux = p.taux;
    const Rows lignes = panierCaisse::chargerLignes(*db, c);
    EtatFinalisation etat;
    etat.numeroFacture = QStringLiteral("F%1").arg(u);
    SaisieVente s;
    s.client = QStringLiteral("Client %1").arg(u);
    s.montant = "5";
    s.remise = "1";
    FinalisationVente(DatabaseService::instance())
        .enregistrer(p, lignes, panierCaisse::chargerTotaux(*db, c, "USD"), s, etat);
    std::printf("PANIER\n");
    std::fflush(stdout);
  }
}

// Twenty rounds in two lots, each a test of its own, so that the lots (a child start is seconds with
// the sanitizers) run side by side in separate parts.
class KillCaisse : public TestDonnees, public ::testing::WithParamInterface<int> {};

TEST_P(KillCaisse, ChaqueVenteEntiereOuAbsente) {
  ouvrirBasePrete();
  const quint32 graine = QRandomGenerator::global()->generate();
  SCOPED_TRACE(testing::Message() << "graine " << graine);
  QRandomGenerator alea(graine);
  constexpr int kTours = 10;
  const int premier = GetParam() * kTours;
  int tuees = 0;
  for (int tour = premier; tour < premier + kTours; ++tour) {
    Executor* db = attendre(DatabaseService::instance().database());
    db->execute("BEGIN");
    // A fixed statement: each row map's column checks took a good part of every round.
    {
      const proprietaires::PorteeEssai essai;
      for (int i = 0; i < kPaniersParTour; ++i)
        for (int l = 0; l < kLignesParPanier; ++l)
          semis(db).rawInsert(
              "INSERT INTO ventes (produit, qte, pv, tot_pv, devise, status, idm, id_suc, facture) "
              "VALUES ('Savon', 1, 10, 10, 'USD', '3', 'M1', 'S1', ?)",
              {QStringLiteral("U%1").arg(tour * kPaniersParTour + i)});
    }
    db->execute("COMMIT");
    DatabaseService::instance().close();

    QProcess enfant;
    lancerEnfant(enfant, kEnfantCaisse, QString::number(tour), QStringLiteral("CaisseEnfant.*"), dossier());
    ASSERT_TRUE(attendreEnfantPret(enfant, kDemarrageEnfantCaisseMs) ||
                enfant.state() == QProcess::NotRunning);
    // Some way into one of the baskets, the first as well as the last.
    const int etape = int(alea.bounded(0, kPaniersParTour));
    int finis = 0;
    if (tuerEnfantA(
            enfant, [&] { return (finis += lignesEnfant(enfant, "PANIER")) >= etape; },
            int(alea.bounded(0, 10))))
      ++tuees;
    ASSERT_TRUE(enfantTermine(enfant, 30000));
  }
  EXPECT_GT(tuees, kTours / 2) << "most runs must be cut short to test anything";

  Executor* db = attendre(DatabaseService::instance().database());
  // Each count for every basket at once, by invoice or client.
  const auto parCle = [&](const char* sql) {
    QHash<QString, int> n;
    for (const Row& r : db->rawQuery(QString::fromLatin1(sql)))
      n.insert(r.value("k").toString(), r.value("n").toInt());
    return n;
  };
  const auto ouvertesPar =
      parCle("SELECT facture AS k, COUNT(*) AS n FROM ventes WHERE status = '3' GROUP BY facture");
  const auto creditPar =
      parCle("SELECT client AS k, COUNT(*) AS n FROM ventes WHERE status = '5' GROUP BY client");
  const auto remisesPar =
      parCle("SELECT client AS k, COUNT(*) AS n FROM ventes WHERE produit = 'Remise' GROUP BY client");
  const auto journaliersPar = parCle("SELECT client AS k, COUNT(*) AS n FROM journaliers GROUP BY client");
  const auto clientsPar = parCle("SELECT client AS k, COUNT(*) AS n FROM clients GROUP BY client");
  int enregistrees = 0;
  for (int u = premier * kPaniersParTour; u < (premier + kTours) * kPaniersParTour; ++u) {
    SCOPED_TRACE(u);
    const QString client = QStringLiteral("Client %1").arg(u);
    const int ouvertes = ouvertesPar.value(QStringLiteral("U%1").arg(u));
    const int credit = creditPar.value(client);
    const int remises = remisesPar.value(client);
    const int journaliers = journaliersPar.value(client);
    const int clients = clientsPar.value(client);
    if (ouvertes == kLignesParPanier) {
      EXPECT_EQ(credit + remises + journaliers + clients, 0);
    } else {
      EXPECT_EQ(ouvertes, 0);
      EXPECT_EQ(credit, kLignesParPanier);
      EXPECT_EQ(remises, 1);
      EXPECT_EQ(journaliers, 1);
      EXPECT_EQ(clients, 1);
      ++enregistrees;
    }
  }
  EXPECT_GT(enregistrees, 0);
  EXPECT_LT(enregistrees, kTours * kPaniersParTour);
}

INSTANTIATE_TEST_SUITE_P(Lots, KillCaisse, ::testing::Range(0, 2));

}  // namespace
