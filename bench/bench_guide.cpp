// The in-app guide on a large content: 500 lessons (5 questions, 10 keywords, 10 steps, 8 chapters
// each). A keystroke's search over every lesson, as the home screen runs it at each redraw: the
// slowest keystroke of a question typed letter by letter, each the median of five runs (goal 30 ms),
// beside a plain scan of the same texts for the question's words; a 2 MB content parsed and applied
// to the home screen (goal 200 ms), beside QJsonDocument alone on the same bytes.
#include <QApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTemporaryDir>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

#include "core/preferences_store.h"
#include "guide/guide_contenu.h"
#include "guide/guide_meruva_vue.h"
#include "guide/guide_recherche.h"
#include "mesure_bench.h"

namespace {

const QStringList kMotsBenchGuide{"imprimer", "ticket",  "caisse",     "logo",       "vente",
                                  "stock",    "client",  "rapport",    "facture",    "produit",
                                  "réglage",  "épargne", "carnet",     "devise",     "remise",
                                  "paiement", "mobile",  "succursale", "inventaire", "étiquette"};

QString phraseBenchGuide(int graine, int mots) {
  QStringList p;
  for (int i = 0; i < mots; ++i) p << kMotsBenchGuide.at((graine * 7 + i * 13) % kMotsBenchGuide.size());
  return p.join(QLatin1Char(' '));
}

QByteArray contenuBenchGuide(int nbLecons, int remplissage) {
  QJsonArray lecons;
  for (int n = 0; n < nbLecons; ++n) {
    QJsonArray questions, mots, etapes, chapitres;
    for (int i = 0; i < 5; ++i)
      questions.append(QStringLiteral("Comment ") + phraseBenchGuide(n + i, 4) + QStringLiteral(" ?"));
    for (int i = 0; i < 10; ++i) mots.append(kMotsBenchGuide.at((n + i * 3) % kMotsBenchGuide.size()));
    for (int i = 0; i < 10; ++i)
      etapes.append(
          QJsonObject{{"texte", QStringLiteral("Étape %1 : ").arg(i + 1) + phraseBenchGuide(n * 3 + i, 8)}});
    for (int i = 0; i < 8; ++i)
      chapitres.append(QJsonObject{{"t", i * 37.5}, {"titre", phraseBenchGuide(n + i * 5, 3)}});
    lecons.append(
        QJsonObject{{"id", QStringLiteral("l%1").arg(n)},
                    {"titre", QStringLiteral("Leçon %1 : ").arg(n) + phraseBenchGuide(n, 4)},
                    {"description", phraseBenchGuide(n * 11, 12) + QString(remplissage, QLatin1Char('.'))},
                    {"categorieId", QStringLiteral("c%1").arg(n % 25)},
                    {"questions", questions},
                    {"motsCles", mots},
                    {"etapes", etapes},
                    {"chapitres", chapitres},
                    {"media", QJsonObject{{"type", "video"}, {"url", "https://aide.exemple/v.mp4"}}},
                    {"bienDemarrer", n < 6},
                    {"ordreBienDemarrer", n},
                    {"vues", n * 3},
                    {"regles", n % 7}});
  }
  QJsonArray categories;
  for (int c = 0; c < 25; ++c)
    categories.append(
        QJsonObject{{"id", QStringLiteral("c%1").arg(c)}, {"nom", QStringLiteral("Catégorie %1").arg(c)}});
  return QJsonDocument(QJsonObject{{"lecons", lecons}, {"categories", categories}})
      .toJson(QJsonDocument::Compact);
}

// The same texts searched without the guide's scoring: each word of the question looked up in
// every field of every lesson, as a plain case-insensitive scan.
int scanNuBenchGuide(const QString& question, const QList<_Lecon>& lecons) {
  const QStringList mots = question.split(QLatin1Char(' '), Qt::SkipEmptyParts);
  int trouves = 0;
  for (const _Lecon& l : lecons) {
    const QString texte = l.titre() + QLatin1Char(' ') + l.description() + QLatin1Char(' ') +
                          l.questions().join(QLatin1Char(' ')) + QLatin1Char(' ') +
                          l.motsCles().join(QLatin1Char(' '));
    for (const QString& m : mots)
      if (texte.contains(m, Qt::CaseInsensitive)) ++trouves;
  }
  return trouves;
}

// The median of several runs: one run that another process on the machine slowed down says
// nothing of the code.
}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QTemporaryDir donnees;
  qputenv("MERUVA_DONNEES", donnees.path().toUtf8());
  qputenv("MERUVA_AIDE", "http://127.0.0.1:9");  // nothing listens: the screen keeps what it is given
  QApplication app(argc, argv);
  silencerJournalBench();
  PreferencesStore::instance().ouvrir();
  bool rate = false;

  // A keystroke: every prefix of a question, the worst one counted.
  const QByteArray corps500 = contenuBenchGuide(500, 0);
  const QList<_Lecon> lecons = leconsDuContenu(*lireContenuGuide(corps500));
  const QString question = QStringLiteral("comment réimprimer le ticket de caisse");
  double pireRecherche = 0, pireScan = 0;
  int nbResultats = 0;
  for (int i = 2; i <= question.size(); ++i) {
    const QString q = question.left(i);
    pireRecherche = std::max(pireRecherche, medianeDeBench(5, [&] {
                               QList<LeconCherchee> vues;
                               vues.reserve(lecons.size());
                               for (const _Lecon& l : lecons) vues.append(l.cherchee());
                               nbResultats = int(chercherDansLeGuide(q, vues).size());
                             }));
    pireScan = std::max(pireScan, medianeDeBench(5, [&] { scanNuBenchGuide(q, lecons); }));
  }
  const double vuesSeules = medianeDeBench(5, [&] {
    QList<LeconCherchee> vues;
    for (const _Lecon& l : lecons) vues.append(l.cherchee());
  });
  std::printf(
      "Recherche d'une frappe (500 leçons, %d résultats) : frappe la plus lente %.2f ms (dont %.2f ms pour "
      "lire les leçons) ; "
      "scan nu des mêmes textes %.2f ms (rapport %.1f) ; objectif 30 ms\n",
      nbResultats, pireRecherche, vuesSeules, pireScan, pireRecherche / std::max(pireScan, 0.001));
  if (pireRecherche > 30) rate = true;

  // A 2 MB content: read, applied to the home screen (lessons, sections redrawn), stored.
  int remplissage = 0;
  QByteArray corps = contenuBenchGuide(500, 0);
  remplissage = std::max(0, int((2 * 1024 * 1024 - corps.size()) / 500));
  corps = contenuBenchGuide(500, remplissage);
  GuideMeruvaVue vue;
  vue.resize(1000, 700);
  vue.show();
  app.processEvents();
  const double plancher = medianeDeBench(5, [&] { QJsonDocument::fromJson(corps); });
  const double appliquer = medianeDeBench(5, [&] {
    const auto contenu = lireContenuGuide(corps);
    vue._appliquer(*contenu);
  });
  const double garder = medianeDeBench(5, [&] { garderCopieGuide(corps); });
  const double autreEcriture =
      medianeDeBench(5, [&] { PreferencesStore::instance().setBool(QStringLiteral("isDarkMode"), false); });
  std::printf(
      "Contenu de %.2f Mo lu et appliqué (%lld leçons) : %.1f ms ; QJsonDocument seul %.1f ms "
      "(rapport %.1f) ; objectif 200 ms\n",
      corps.size() / 1048576.0, qint64(vue.lecons().size()), appliquer, plancher,
      appliquer / std::max(plancher, 0.001));
  std::printf("Copie gardée sur l'appareil : %.1f ms ; une autre préférence écrite ensuite : %.2f ms\n",
              garder, autreEcriture);
  if (appliquer > 200) rate = true;
  if (rate) std::printf("Objectif manqué\n");
  return rate ? 1 : 0;
}
