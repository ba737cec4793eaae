// Device switches of the profile: 1,000 changes of a switch with a 300-key preference store, each
// timed from the tap to its key saved on disk (goal: median under 10 ms), beside the bare store
// write of the same key. Exits non-zero when the goal is missed.
#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

#include "core/preferences_store.h"
#include "mesure_bench.h"
#include "profil/reglages_profil.h"
#include "profil/section_produits.h"

namespace {
constexpr double kObjectifBasculeMs = 10;
constexpr int kChangements = 1000;
const QString kCleBench = QStringLiteral("gerer_fournisseur");

// What the file on disk holds for the key, read back outside the timing.
QString surDisqueBench() {
  QFile f(PreferencesStore::instance().chemin());
  if (!f.open(QIODevice::ReadOnly)) return {};
  const QJsonObject valeurs =
      QJsonDocument::fromJson(f.readAll()).object().value(QStringLiteral("valeurs")).toObject();
  return valeurs.value(kCleBench).toObject().value(QStringLiteral("v")).toString();
}
}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  QTemporaryDir dossier;
  qputenv("MERUVA_DONNEES", dossier.path().toUtf8());
  PreferencesStore::instance().ouvrir();
  silencerJournalBench();
  auto& p = PreferencesStore::instance();
  p.ecrireEnLot([&] {
    for (int i = 0; i < 299; ++i)
      p.setString(QStringLiteral("cle_bench_") + QString::number(i),
                  QStringLiteral("valeur ") + QString::number(i));
    p.setString(kCleBench, QStringLiteral("non"));
  });
  std::printf("Préférences : %d clés\n", static_cast<int>(p.getKeys().size()));

  ReglagesProfil reglages = ReglagesProfil::lire(p);
  QWidget fenetre;
  auto* section = new SectionProduits(reglages, &fenetre);
  fenetre.show();
  auto* interrupteur = section->findChild<QCheckBox*>(QStringLiteral("interrupteur_") + kCleBench);
  if (!interrupteur) return 2;

  std::vector<double> bascules, plancher;
  bascules.reserve(kChangements);
  int erreurs = 0;
  for (int i = 0; i < kChangements; ++i) {
    const auto t0 = std::chrono::steady_clock::now();
    interrupteur->click();
    bascules.push_back(msDepuisBench(t0));
    const QString attendu = interrupteur->isChecked() ? QStringLiteral("oui") : QStringLiteral("non");
    if (i % 50 == 0 && surDisqueBench() != attendu) ++erreurs;
  }
  for (int i = 0; i < kChangements; ++i) {
    const auto t0 = std::chrono::steady_clock::now();
    p.setString(kCleBench, i % 2 ? QStringLiteral("oui") : QStringLiteral("non"));
    plancher.push_back(msDepuisBench(t0));
  }
  const double mediane = medianeBench(bascules);
  std::printf(
      "Changement d'interrupteur jusqu'à la clé sur disque : %.2f ms (médiane de %d, objectif < %.0f ms)\n",
      mediane, kChangements, kObjectifBasculeMs);
  std::printf("  plancher, écriture seule de la clé dans le magasin : %.2f ms\n", medianeBench(plancher));
  if (erreurs > 0) std::printf("  %d relectures du fichier sans la valeur attendue\n", erreurs);
  std::fflush(stdout);
  return mediane < kObjectifBasculeMs && erreurs == 0 ? 0 : 1;
}
