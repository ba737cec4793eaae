// The maker's team list with 200 agents: the grid laid out again and drawn after each resize of
// the window, worst of a round of widths crossing every column count. Goal: 50 ms. Floor: 200 bare
// widgets moved to the same rectangles and drawn.
//   ./build-bench/bench/bench_equipe
#include <QApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

#include "core/preferences_store.h"
#include "guide/notre_equipe.h"
#include "mesure_bench.h"
#include "serveur_essai/serveur_essai.h"

namespace {
// Serves a made-up team from a local test server, lets the team view load it, then times resizes
// of the view against bare widgets given the same geometry. The widths jump up and down rather
// than growing steadily, so successive resizes change the layout by large steps. Both sides go
// through the same widths three times and leave the first round out, which makes the worst of 20
// resizes on each side.
constexpr int kAgentsBEQ = 200;
const int kLargeursBEQ[] = {1366, 1800, 1000, 700, 480, 1280, 1700, 520, 900, 1024};

QByteArray equipeBEQ() {
  QJsonArray membres;
  const char* villes[] = {"Kinshasa", "Lubumbashi", "Goma", "Matadi", "Kisangani"};
  for (int i = 0; i < kAgentsBEQ; ++i)
    membres.append(QJsonObject{{"nom", QStringLiteral("Agent%1 Kabila Mwamba").arg(i)},
                               {"poste", i % 3 ? "Agent terrain" : "Responsable commercial"},
                               {"ville", villes[i % 5]}});
  return QJsonDocument(QJsonObject{{"membres", membres},
                                   {"telephone", "+243 970 100 200"},
                                   {"avis", "Nos agents ne demandent jamais votre mot de passe."}})
      .toJson(QJsonDocument::Compact);
}

// The same rectangles for plain widgets: what any grid of 200 children costs.
double plancherBEQ(QWidget& fond, std::vector<QWidget*>& nus, int largeur) {
  const auto t0 = std::chrono::steady_clock::now();
  fond.resize(largeur, 700);
  const GrilleEquipe g = grilleEquipe(largeur);
  // Cards fill row by row with a gap of 16 between them. With three columns, card 7 falls in
  // column 1 (7 % 3) of row 2 (7 / 3), both counted from 0.
  for (int i = 0; i < int(nus.size()); ++i) {
    const int c = i % g.colonnes, r = i / g.colonnes;
    nus[i]->setGeometry(qRound(c * (g.largeurCarte + 16)), qRound(r * (g.hauteurCarte + 16)),
                        qRound(g.largeurCarte), qRound(g.hauteurCarte));
  }
  QCoreApplication::processEvents();
  fond.repaint();
  return msDepuisBench(t0);
}

QCoro::Task<> mesurerBEQ(int& code) {
  auto* vue = new NotreEquipeVue(QStringLiteral("groupe-vorsa"), QColor(0x00, 0x20, 0x60));
  vue->resize(1366, 700);
  // The cards come in through the event loop, so events must be pumped until they exist. The wait
  // ends only once the view holds kAgentsBEQ cards, so the served team must have at least that
  // many members.
  vue->show();
  while (vue->nbCartes() < kAgentsBEQ) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
  double pire = 0;
  int pireLargeur = 0;
  for (int tour = 0; tour < 3; ++tour)
    for (int largeur : kLargeursBEQ) {
      const auto t0 = std::chrono::steady_clock::now();
      // The order matters: the resize is followed by the pending layout events, and repaint then
      // draws at once, so that the drawing falls inside the timed span.
      vue->resize(largeur, 700);
      QCoreApplication::processEvents();
      vue->repaint();
      const double ms = msDepuisBench(t0);
      if (tour > 0 && ms > pire) {  // the first round warms the fonts' caches
        pire = ms;
        pireLargeur = largeur;
      }
    }

  QWidget fond;
  fond.setAttribute(Qt::WA_DontShowOnScreen);
  std::vector<QWidget*> nus;
  for (int i = 0; i < kAgentsBEQ; ++i) {
    // Owned by fond, which deletes them; nus only borrows the pointers.
    nus.push_back(new QWidget(&fond));
    // Without a filled background a plain QWidget would paint nothing, and the floor would cost
    // moves alone.
    nus.back()->setAutoFillBackground(true);
  }
  fond.show();
  double plancher = 0;
  for (int tour = 0; tour < 3; ++tour)
    for (int largeur : kLargeursBEQ) {
      const double ms = plancherBEQ(fond, nus, largeur);
      if (tour > 0) plancher = std::max(plancher, ms);
    }

  const bool ok = pire < 50;
  std::printf("Notre équipe : %d agents, %zu largeurs de 480 à 1800\n", kAgentsBEQ, std::size(kLargeursBEQ));
  std::printf("%-44s %9.2f ms   plancher %8.2f ms (widgets nus)   but < 50 ms  %s\n",
              "grille redisposée et dessinée (pire)", pire, plancher, ok ? "OK" : "MANQUÉ");
  std::printf("   pire largeur : %d\n", pireLargeur);
  delete vue;
  code = ok ? 0 : 1;
  // Nothing is awaited above, so this statement is what makes the function a coroutine.
  co_return;
}
}  // namespace

int main(int argc, char** argv) {
  silencerJournalBench();
  // The platform is read when QApplication is built, so it must be chosen before that.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  QTemporaryDir dossier;
  qputenv("MERUVA_DONNEES", dossier.path().toUtf8());
  PreferencesStore::instance().ouvrir();
  QTemporaryDir dossierAide;
  ServeurEssai aide(dossierAide.path());
  // Port 0 lets the system pick a free port, so the address can be read only after this call. The
  // reply and MERUVA_AIDE are both set before the view is created.
  aide.demarrer(QStringLiteral("127.0.0.1"), 0);
  ComportementEssai equipe;
  equipe.statut = 200;
  equipe.corps = equipeBEQ();
  equipe.typeContenu = "application/json";
  aide.setComportement(QStringLiteral("/equipe"), equipe);
  qputenv("MERUVA_AIDE", aide.adresse().toUtf8());
  return executerMesureBench(app, mesurerBEQ, QStringLiteral("bench_equipe"));
}
