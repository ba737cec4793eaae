// A savings card's pay-out while the server answers, from the tap to the receipt's figures: the card
// taken from the loopback stand-in in one conditional step, the pay-out written, the balance read back
// for the receipt. Floor: the same write and read alone, as a device does it without the server, plus
// one bare loopback round trip: the take is one request, and a bare round trip alone is six to seven
// times the local write, so no work on either side can bring the pay-out within a multiple of the
// write by itself. Goals: the median under 300 ms and within 3 times the floor's.
//   ./build-bench/bench/bench_paiement_carte_en_ligne
#include <QApplication>
#include <chrono>
#include <cstdio>
#include <vector>

#include "core/database_service.h"
#include "core/executor.h"
#include "core/serveur_client.h"
#include "core/une_fois.h"
#include "mesure_bench.h"
#include "outils_bench.h"
#include "secteurs/epargne_cartes/epargne_carte_service.h"
#include "secteurs/epargne_cartes/epargne_carte_sql.h"
#include "serveur_bench.h"
#include "serveur_essai/serveur_essai.h"

namespace {
constexpr int kPassesPCL = 41;
constexpr double kObjectifPCL = 300;
constexpr double kRapportPCL = 3;

struct CartePCL {
  QString membre, carte;
};

// Cards with four stakes of 500 FC, one per pay-out: a card is paid out once.
QCoro::Task<std::vector<CartePCL>> cartesPCL(int n, QString serie) {
  EpargneCarteService& s = EpargneCarteService::instance();
  std::vector<CartePCL> cartes;
  for (int i = 0; i < n; ++i) {
    CartePCL c;
    const QString nom = QStringLiteral("Membre %1 %2").arg(serie).arg(i);
    const Row membre{
        {"nom", nom}, {"prenom", "Banc"}, {"telephone", QStringLiteral("099%1%2").arg(serie).arg(i)}};
    c.membre = co_await s.addMembre(membre);
    const Row carte{{"iu_membre", c.membre},
                    {"date_operation", "2025-06-02"},
                    {"mise", 500},
                    {"devise", "FC"},
                    {"numero", QStringLiteral("C%1%2").arg(serie).arg(i)},
                    {"mois", "Juin"},
                    {"annee", "2025"}};
    c.carte = co_await s.addCarte(carte, QString(), nom, 0);
    co_await s.addDepot("2025-06-02", "FC", c.carte, c.membre, nom, 500, 4);
    cartes.push_back(c);
  }
  co_return cartes;
}

Row retraitPCL(const CartePCL& c, int i) {
  return {{"date_operation", "2025-06-02"},
          {"montant", 1500.0},
          {"devise", "FC"},
          {"mise", 500.0},
          {"nombre_case", 0},
          {"iu_carte", c.carte},
          {"iu_membre", c.membre},
          {"operation", "retrait"},
          {"iu", QStringLiteral("BANC%1").arg(i)},
          {"status", "0"},
          {"idm", "M1"},
          {"id_suc", "S1"}};
}

QCoro::Task<> mesurerPCL(int& code) {
  co_await DatabaseService::instance().database();
  EpargneCarteService& s = EpargneCarteService::instance();
  const std::vector<CartePCL> enLigne = co_await cartesPCL(kPassesPCL, QStringLiteral("A"));
  const std::vector<CartePCL> seul = co_await cartesPCL(kPassesPCL, QStringLiteral("B"));
  // Each pass takes its round trip beside its pay-out, so that the machine's load falls on both alike.
  std::vector<double> tEnLigne, tSeul, tAllerRetour;
  for (int i = 0; i < kPassesPCL; ++i) {
    const CartePCL& c = enLigne[std::size_t(i)];
    auto t0 = std::chrono::steady_clock::now();
    co_await s.addRetrait("2025-06-02", "FC", c.carte, c.membre, "Membre", 500, 1500);
    co_await s.getSolde(c.carte);
    tEnLigne.push_back(msDepuisBench(t0));

    const CartePCL& d = seul[std::size_t(i)];
    const Row r = retraitPCL(d, i);
    t0 = std::chrono::steady_clock::now();
    DatabaseService::instance().transaction([&](Executor& tx) { epargneSql::ecrireRetrait(tx, r); });
    co_await s.getSolde(d.carte);
    tSeul.push_back(msDepuisBench(t0));

    t0 = std::chrono::steady_clock::now();
    co_await ServeurClient::instance().get(QStringLiteral("/meruva/mob/ping.php"));
    tAllerRetour.push_back(msDepuisBench(t0));
  }
  std::vector<double> tPrise;
  for (int i = 0; i < kPassesPCL; ++i) {
    const uneFois::Demande d{uneFois::kRetraitCarte,
                             QStringList{QStringLiteral("SEULE%1").arg(i)},
                             QStringLiteral("O%1").arg(i),
                             QStringLiteral("O%1").arg(i),
                             1500,
                             QStringLiteral("FC"),
                             QStringLiteral("Membre")};
    const auto t0 = std::chrono::steady_clock::now();
    co_await uneFois::prendre(d);
    tPrise.push_back(msDepuisBench(t0));
  }
  std::printf(
      "dont : un aller-retour nu en boucle locale (ping) médiane %.2f ms ; la prise seule médiane %.2f ms\n",
      medianeBench(tAllerRetour), medianeBench(tPrise));
  const double m = medianeBench(tEnLigne), ecriture = medianeBench(tSeul);
  const double plancher = ecriture + medianeBench(tAllerRetour);
  std::printf(
      "paiement d'une carte, serveur d'essai en boucle locale (prise, écriture, solde du reçu) : "
      "médiane %.2f ms sur %d passes (objectif < %.0f ms)\n",
      m, kPassesPCL, kObjectifPCL);
  std::printf(
      "plancher, la même écriture et la même lecture sans le serveur (médiane %.2f ms, rapport %.1f) et un "
      "aller-retour nu : %.2f ms (rapport %.1f, objectif <= %.0f)\n",
      ecriture, ecriture > 0 ? m / ecriture : 0, plancher, plancher > 0 ? m / plancher : 0, kRapportPCL);
  code = 0;
  horsObjectifBench(m >= kObjectifPCL, "paiement en ligne", kObjectifPCL, code);
  horsObjectifBench(m > kRapportPCL * plancher, "rapport au plancher", code);
}
}  // namespace

int main(int argc, char** argv) {
  plateformeBench(PlateformeBench::OffscreenParDefaut);
  QApplication app(argc, argv);
  silencerJournalBench();
  DonneesServeurBench banc({{"idm", "M1"},
                            {"idsuc", "S1"},
                            {"nom", "Caisse banc"},
                            {"secteur", "EPARGNE A LA CARTE"},
                            {"role", "Admin"},
                            {"internet_only", "non"}});
  baseMigreeBench();
  return executerMesureBench(app, mesurerPCL, QStringLiteral("bench_paiement_carte_en_ligne"));
}
