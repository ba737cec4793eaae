// Times the card editors and the template bundles: a slider step of each editor dialog repainted whole (two
// faces over 1100-px backgrounds), then the export and import of 50 templates with 50 backgrounds of 200 KB,
// with the longest pause of the interface thread.   ./build-bench/bench/bench_editeurs_cartes
#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QRandomGenerator>
#include <QSlider>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <vector>

#include "cartes/editeur_modele.h"
#include "cartes/editeur_reglages.h"
#include "cartes/etat_carte.h"
#include "cartes/faces_modele.h"
#include "cartes/paquet_modeles.h"
#include "core/chemins.h"
#include "core/preferences_store.h"
#include "mesure_bench.h"

namespace {
// Drives the real editor dialogs offscreen, then sends templates through a real export and import,
// and sets each figure beside a floor. The slider steps are timed synchronously in main by pasEB,
// while the exchange is a coroutine run by executerMesureBench, with a probe watching for pauses.
// Everything lives in one temporary directory: preferences, backgrounds, bundle and floor copies.
// The order matters, as the exchange floor rereads the backgrounds made for the export. The exit
// code is 0 when the goals are met, 1 when one is missed and 2 when the exchange is incomplete.
constexpr double kButPasMs = 16;
constexpr double kButEchangeMs = 2000;
constexpr double kButPauseMs = 100;
constexpr int kToursEB = 40;
constexpr int kModelesEB = 50;

// Paints a diagonal gradient, saves it as a JPEG in an existing directory and returns its path,
// which the template then stores as its background.
QString fondEB(const QString& dossier, const QString& nom, QColor a, QColor b) {
  QImage im(1100, 700, QImage::Format_RGB32);
  QPainter p(&im);
  QLinearGradient g(0, 0, 1100, 700);
  g.setColorAt(0, a);
  g.setColorAt(1, b);
  p.fillRect(im.rect(), g);
  p.end();
  const QString chemin = dossier + "/" + nom;
  im.save(chemin, "JPEG", 82);
  return chemin;
}

// Each step moves the slider and repaints the whole dialog at once, as the user sees it.
std::vector<double> pasEB(QDialog* d, const char* curseur, int pas) {
  // The slider is looked up by object name, so curseur must match the name that the editor gives
  // it.
  auto* s = d->findChild<QSlider*>(QString::fromLatin1(curseur));
  std::vector<double> v;
  for (int i = 0; i < kToursEB; ++i) {
    QElapsedTimer t;
    t.start();
    // Asks for 0 to pas, then starts again at 0: with pas = 10, the 40 turns make three passes of
    // 11 values and 7 more. Two turns in a row never ask for the same value, which matters because
    // QSlider signals nothing when its value stays the same.
    s->setValue(i % (pas + 1));
    // repaint() paints before it returns, so the cost falls inside the timer; update() would only
    // queue the paint for the event loop.
    d->repaint();
    v.push_back(double(t.nsecsElapsed()) / 1e6);
  }
  return v;
}
}  // namespace

int main(int argc, char** argv) {
  // Qt reads the platform when the application object is built, so this has to come first.
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  silencerJournalBench();
  QTemporaryDir dossier;
  qputenv("MERUVA_DONNEES", dossier.path().toUtf8());
  chemins::setDossierDocuments(dossier.path() + "/Documents");
  // The store is opened in the temporary directory before any EtatCarte is loaded from it.
  PreferencesStore::instance().ouvrir(dossier.path() + "/preferences.json");
  QWidget ecran;
  ecran.resize(800, 700);
  ecran.show();

  Row eleve{{"code", "E0123"},
            {"nom", "KABILA"},
            {"prenom", "Jean"},
            {"sexe", "M"},
            {"date_naissance", "2010-05-12"}};
  ContexteCarte c;
  c.entreprise = "Complexe scolaire La Lumière";
  c.annee = "2024-2025";
  c.classeNom = "6e A";
  const DonneesCarte d = ProfilCarte::de(GenreCarte::eleve).donnees(eleve, c);
  CustomTemplate t = CustomTemplate::blank(2);
  t.rectoBg = fondEB(dossier.path(), "recto.jpg", Qt::darkCyan, Qt::yellow);
  t.versoBg = fondEB(dossier.path(), "verso.jpg", Qt::darkBlue, Qt::white);

  auto* modele = new EditeurModele(&ecran, t, false, GenreCarte::eleve, d, {});
  modele->show();
  // Lets the pending show and layout events run before the timing, so that they do not weigh on
  // the first step.
  QApplication::processEvents();
  modele->repaint();  // the backgrounds decoded once, as the dialog's first paint does
  const double mModele = medianeBench(pasEB(modele, "curseur_fontScale", 10));
  delete modele;

  EtatCarte etat = EtatCarte::charger(GenreCarte::eleve, PreferencesStore::instance());
  auto* reglages = new EditeurReglages(&ecran, etat, d);
  reglages->show();
  QApplication::processEvents();
  // Values run from 0 to 16 here: two passes of 17 and 6 more steps.
  const double mReglages = medianeBench(pasEB(reglages, "curseur_fs", 16));
  delete reglages;

  // Floor: the two template faces alone, at the dialog's size, pictures already decoded.
  std::vector<double> plancherFaces;
  // 880 by 280 real pixels at a ratio of 2 give 440 by 140 logical units, room for two faces 210
  // wide with a gap of 10, the second starting at x = 220.
  QImage toile(2 * 440, 2 * 140, QImage::Format_ARGB32_Premultiplied);
  toile.setDevicePixelRatio(2);
  for (int i = 0; i < kToursEB; ++i) {
    QElapsedTimer m;
    m.start();
    QPainter p(&toile);
    cartes::customRecto(d, t)(p, QRectF(0, 0, 210, 210 / cartes::kRatioCarte));
    cartes::customVerso(d, t)(p, QRectF(220, 0, 210, 210 / cartes::kRatioCarte));
    p.end();
    plancherFaces.push_back(double(m.nsecsElapsed()) / 1e6);
  }

  // 50 templates, each with a background of 200 KB of its own.
  EtatCarte source = EtatCarte::charger(GenreCarte::travailleur, PreferencesStore::instance());
  QByteArray octets(200 * 1024, Qt::Uninitialized);
  for (int i = 0; i < kModelesEB; ++i) {
    // Random bytes hardly compress and differ from file to file, so a bundle cannot shrink them or
    // share one background between templates. The 50 files hold about 10 MB.
    for (char& o : octets) o = char(QRandomGenerator::global()->bounded(256));
    const QString chemin = dossier.path() + QStringLiteral("/fonds/f%1.jpg").arg(i);
    // QFile does not create missing directories, so the folder must exist before the open.
    QDir().mkpath(dossier.path() + "/fonds");
    QFile f(chemin);
    f.open(QIODevice::WriteOnly);
    f.write(octets);
    CustomTemplate m = CustomTemplate::blank(i % 6);
    m.rectoBg = chemin;
    source.templates << m;
  }
  const QString paquet = dossier.path() + "/modeles.meruva";
  // Both file dialogs are replaced by coroutines that answer at once with the same path, so the
  // import reads the bundle just exported and nobody has to choose a file.
  cartes::setDialoguesPaquet(
      [paquet](QWidget*, QString) -> QCoro::Task<QString> { co_return QString(paquet); },
      [paquet](QWidget*) -> QCoro::Task<QString> { co_return QString(paquet); });
  // The target has another card kind than the source, and its templates are counted after the
  // import.
  EtatCarte cible = EtatCarte::charger(GenreCarte::abonne, PreferencesStore::instance());
  double echange = 0, pause = 0;
  QStringList messages;
  // Collects what the export and the import report, to be printed if the exchange fails.
  auto dire = [&messages](const QString& texte, QColor) { messages << texte; };
  const int code = executerMesureBench(
      app,
      [&](int& resultat) -> QCoro::Task<> {
        // The probe starts before the clock and lives until the coroutine ends, so it covers both
        // halves of the exchange.
        GuetteurPauseBench sonde;
        const auto t0 = std::chrono::steady_clock::now();
        co_await cartes::exportTemplates(&ecran, &source, dire);
        // Must wait for the export to finish, since it reads the file that the export writes.
        co_await cartes::importTemplates(&ecran, &cible, &PreferencesStore::instance(), dire);
        echange = msDepuisBench(t0);
        pause = sonde.maxMs();
        resultat = 0;
      },
      QStringLiteral("bench_editeurs_cartes"));
  // Stops before any figure is printed: the time of a partial exchange would say nothing about 50
  // templates.
  if (code != 0 || cible.templates.size() != kModelesEB) {
    std::fprintf(stderr, "echange incomplet : %s\n", messages.join(" | ").toLocal8Bit().constData());
    return 2;
  }

  // Floor: the same bytes read, encoded, decoded and written again, with no bundle around them.
  const auto p0 = std::chrono::steady_clock::now();
  for (int i = 0; i < kModelesEB; ++i) {
    QFile f(source.templates[i].rectoBg);
    f.open(QIODevice::ReadOnly);
    // Base64 turns each 204,800-byte file into 273,068 characters, a third more.
    const QByteArray b64 = f.readAll().toBase64();
    // The file is closed by its destructor at the end of each turn, so flushing it counts in the
    // floor.
    QFile sortie(dossier.path() + QStringLiteral("/plancher_%1.jpg").arg(i));
    sortie.open(QIODevice::WriteOnly);
    sortie.write(QByteArray::fromBase64(b64));
  }
  const double plancherEchange = msDepuisBench(p0);

  std::printf(
      "pas de curseur, editeur de modele (2 faces sur fonds 1100 px) : %.2f ms (mediane de %d, but < %.0f "
      "ms)\n",
      mModele, kToursEB, kButPasMs);
  std::printf(
      "pas de curseur, editeur des tailles                        : %.2f ms (mediane de %d, but < %.0f ms)\n",
      mReglages, kToursEB, kButPasMs);
  std::printf("plancher, les deux faces seules a 210 px                     : %.2f ms\n",
              medianeBench(plancherFaces));
  std::printf("export puis import de %d modeles, %d fonds de 200 Ko          : %.0f ms (but < %.0f ms)\n",
              kModelesEB, kModelesEB, echange, kButEchangeMs);
  std::printf("plus longue pause de l'interface pendant l'echange           : %.0f ms (but < %.0f ms)\n",
              pause, kButPauseMs);
  std::printf("plancher, memes octets lus, encodes, decodes et ecrits       : %.0f ms\n", plancherEchange);
  // The four goals decide alone; the two floors are only printed.
  const bool ok =
      mModele < kButPasMs && mReglages < kButPasMs && echange < kButEchangeMs && pause < kButPauseMs;
  return ok ? 0 : 1;
}
