// The lesson screen of the guide on large inputs. A 200 MB medium made into the offline copy from a
// peer on loopback, with the copy to Downloads: peak memory growth (goal under 20 MB) and the UI
// thread's longest pause (goal 50 ms), beside the same bytes fetched by a bare QNetworkAccessManager
// into a file. A lesson of 200 steps opened until laid out, median of five (goal 200 ms), beside the
// same 200 rows as plain labels in a scroll area.
#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QLabel>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QScrollArea>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

#include "core/chemins.h"
#include "core/preferences_store.h"
#include "guide/lecon_fichiers.h"
#include "guide/lecon_meruva.h"
#include "guide/lecteur_media.h"
#include "mesure_bench.h"

namespace {

// 209,715,200 bytes, exactly 3,200 blocks of 64 KB. The peer announces this length and the
// finished copies are checked against it.
constexpr qint64 kTailleMediaBench = 200LL * 1024 * 1024;
constexpr double kObjectifMemoireMo = 20;
constexpr double kObjectifPauseMs = 50;
constexpr double kObjectifOuvertureMs = 200;

// Resident memory now and at its highest since the last reset, in MB (Linux).
double champStatutBench(const char* cle) {
  // A line such as "VmRSS: 51200 kB" loses its key, is trimmed and cut at the space, giving 51200
  // / 1024 = 50 MB. If the file or the key is absent the result is 0, so a growth computed from
  // two such readings is 0 as well.
  QFile f(QStringLiteral("/proc/self/status"));
  if (!f.open(QIODevice::ReadOnly)) return 0;
  for (const QByteArray& ligne : f.readAll().split('\n'))
    if (ligne.startsWith(cle))
      return ligne.mid(int(qstrlen(cle))).trimmed().split(' ').value(0).toDouble() / 1024.0;
  return 0;
}
void remettrePicBench() {
  QFile f(QStringLiteral("/proc/self/clear_refs"));
  // Writing 5 makes the kernel bring VmHWM back down to the current resident size. Without it the
  // peak would still hold that of earlier phases.
  if (f.open(QIODevice::WriteOnly)) f.write("5");
}

// A peer on its own thread sending the medium as fast as the reader takes it, made on the fly.
class PairBench : public QObject {
 public:
  // Must run in the peer's thread, since the server belongs to the thread that creates it. Port 0
  // lets the system pick a free one, known only after listen.
  void demarrer() {
    _serveur = new QTcpServer(this);
    _serveur->listen(QHostAddress::LocalHost, 0);
    port = _serveur->serverPort();
    // One signal can stand for several waiting connections, hence the loop until none is left.
    connect(_serveur, &QTcpServer::newConnection, this, [this] {
      while (QTcpSocket* s = _serveur->nextPendingConnection()) servir(s);
    });
  }
  // In the peer's thread: its sockets and server go with it.
  void arreter() {
    delete _serveur;
    _serveur = nullptr;
    qDeleteAll(findChildren<QTcpSocket*>());
  }
  quint16 port = 0;

 private:
  void servir(QTcpSocket* s) {
    // -1 means no request seen yet; from 0 on it counts body bytes queued, headers excluded. It is
    // shared because the two handlers outlive this call and must see the same count.
    auto envoye = std::make_shared<qint64>(-1);
    // Tops up the socket's queue while it holds under 1 MB, so at most one 64 KB block goes beyond
    // that. The peer lives in the measured process: queuing the whole medium would add 200 MB to
    // the very peak being measured.
    const auto remplir = [s, envoye] {
      static const QByteArray bloc(64 * 1024, 'm');
      while (*envoye >= 0 && *envoye < kTailleMediaBench && s->bytesToWrite() < 1024 * 1024) {
        const qint64 n = std::min<qint64>(bloc.size(), kTailleMediaBench - *envoye);
        s->write(bloc.constData(), n);
        *envoye += n;
      }
      // Closes once the last byte has left the queue. Before the request the count is -1, so
      // neither this nor the loop does anything.
      if (*envoye >= kTailleMediaBench && s->bytesToWrite() == 0) s->disconnectFromHost();
    };
    // The first bytes received trigger the answer and their content is ignored, so any path or
    // range gets the whole medium. A request arriving in pieces is still answered once, thanks to
    // the test on the count.
    connect(s, &QTcpSocket::readyRead, s, [s, envoye, remplir] {
      s->readAll();
      if (*envoye >= 0) return;
      *envoye = 0;
      s->write("HTTP/1.1 200 OK\r\nContent-Type: video/mp4\r\nConnection: close\r\nContent-Length: " +
               QByteArray::number(kTailleMediaBench) + "\r\n\r\n");
      remplir();
    });
    // Each drain of the queue refills it, so the reader's pace drives the sending after the first
    // fill.
    connect(s, &QTcpSocket::bytesWritten, s, remplir);
    connect(s, &QTcpSocket::disconnected, s, &QObject::deleteLater);
  }
  QTcpServer* _serveur = nullptr;
};

// A player that plays nothing and gives no view, so that video decoding stays out of the memory
// and pause figures.
struct LecteurMuetBench : LecteurMedia {
  void setSource(const QUrl&) override {}
  void setPosition(qint64) override {}
  void jouer() override {}
  void pause() override {}
  qint64 position() const override { return 0; }
  qint64 duree() const override { return 0; }
  bool enLecture() const override { return false; }
  QSize tailleVideo() const override { return {}; }
  QWidget* vue(QWidget*) override { return nullptr; }
};

// Returns when fin holds or when the time is up without saying which, so callers check the result
// themselves. processEvents comes back as soon as nothing is pending, so the loop spins rather
// than sleeps.
void pomperBench(const std::function<bool()>& fin, int msMax) {
  QElapsedTimer t;
  t.start();
  while (!fin() && t.elapsed() < msMax) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
}

QJsonObject leconEtapesBench(int n) {
  QJsonArray etapes;
  for (int i = 0; i < n; ++i)
    etapes.append(QJsonObject{{"texte", QStringLiteral("Étape %1 : ouvrez l'écran, choisissez la ligne, puis "
                                                       "touchez « Valider » pour enregistrer.")
                                            .arg(i + 1)}});
  QJsonArray chapitres;
  for (int i = 0; i < 20; ++i)
    chapitres.append(QJsonObject{{"t", i * 30}, {"titre", QStringLiteral("Partie %1").arg(i)}});
  return QJsonObject{{"id", "long"},
                     {"titre", "Une leçon de 200 étapes"},
                     {"etapes", etapes},
                     {"chapitres", chapitres},
                     {"description", "Tout le parcours, pas à pas."}};
}

}  // namespace

int main(int argc, char** argv) {
  QTemporaryDir donnees;
  qputenv("MERUVA_DONNEES", donnees.path().toUtf8());
  qputenv("MERUVA_AIDE", "http://127.0.0.1:9");
  // Qt picks its platform plugin while QApplication is being built, so this has to be set before
  // it.
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  silencerJournalBench();
  PreferencesStore::instance().ouvrir();
  QTemporaryDir telechargements;
  chemins::setDossierTelechargements(telechargements.path());
  // Installed before any lesson exists, as the first one shown carries a video.
  setFabriqueLecteurMedia([](bool) { return std::make_unique<LecteurMuetBench>(); });

  QThread filPair;
  PairBench pair;
  // The move comes before demarrer, so that the server and its sockets are born in the peer's
  // thread and its work is not counted as a pause of the UI thread.
  pair.moveToThread(&filPair);
  filPair.start();
  // The blocking call guarantees that the port is known before the address is built from it.
  QMetaObject::invokeMethod(
      &pair, [&pair] { pair.demarrer(); }, Qt::BlockingQueuedConnection);
  const QString adresse = QStringLiteral("http://127.0.0.1:%1/medias/grand.mp4").arg(pair.port);

  // The floor: the same bytes by a bare GET into a file.
  double plancherMs = 0, plancherMemoire = 0;
  qint64 plancherPause = 0;
  {
    QNetworkAccessManager nam;
    QFile sortie(QDir(donnees.path()).filePath(QStringLiteral("plancher.bin")));
    sortie.open(QIODevice::WriteOnly);
    // The order matters: peak reset, then current size read, then transfer. With 80 MB before and
    // a peak of 95, the growth is 15 MB.
    remettrePicBench();
    const double avant = champStatutBench("VmRSS:");
    GuetteurPauseBench pause;
    const auto t0 = std::chrono::steady_clock::now();
    QNetworkReply* r = nam.get(QNetworkRequest(QUrl(adresse)));
    // At most 1 MB waits in the reply; past that the network slows the peer. Unbounded, the buffer
    // could swell and distort the floor's memory.
    r->setReadBufferSize(1 << 20);
    QObject::connect(r, &QNetworkReply::readyRead, [&] { sortie.write(r->readAll()); });
    pomperBench([&] { return r->isFinished(); }, 120000);
    // Takes what may remain unread once the reply has finished, within the measured time.
    sortie.write(r->readAll());
    sortie.close();
    plancherMs = msDepuisBench(t0);
    plancherPause = pause.max();
    plancherMemoire = champStatutBench("VmHWM:") - avant;
    r->deleteLater();
    QFile::remove(sortie.fileName());
  }

  // The lesson screen: offline copy and Downloads copy.
  double copieMs = 0, memoire = 0;
  qint64 pauseMax = 0;
  bool copieOk = false;
  {
    _LeconMeruva lecon(_Lecon(QJsonObject{{"id", "grand"},
                                          {"titre", "Grand tutoriel"},
                                          {"media", QJsonObject{{"type", "video"}, {"url", adresse}}}}),
                       {}, -1, {}, {});
    lecon.resize(900, 700);
    lecon.show();
    // The condition is never true: this gives the screen 100 ms to settle, so that its opening
    // weighs on neither the memory baseline nor the pauses.
    pomperBench([] { return false; }, 100);
    remettrePicBench();
    const double avant = champStatutBench("VmRSS:");
    GuetteurPauseBench pause;
    const auto t0 = std::chrono::steady_clock::now();
    lancerTache(lecon._telecharger(), QStringLiteral("Copie"));
    const QString copie = QDir(telechargements.path()).filePath(QStringLiteral("Grand tutoriel.mp4"));
    // The screen's own refusal ends the wait, and its text is the reason printed.
    const auto refus = [] {
      // Stays empty while no refusal dialog is visible, which is what the wait below tests.
      QString t;
      for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == QLatin1String("dialogueTelechargementImpossible") && w->isVisible())
          for (const QLabel* l : w->findChildren<QLabel*>()) t += l->text() + QLatin1Char(' ');
      return t;
    };
    pomperBench(
        [&] {
          // The file size is compared because the copy may exist before it is complete; a file not
          // there yet has size 0. The offline copy must be set and the progress cleared as well.
          return (lecon.local().has_value() && !lecon.progression() &&
                  QFileInfo(copie).size() == kTailleMediaBench) ||
                 !refus().isEmpty();
        },
        180000);
    if (const QString r = refus(); !r.isEmpty()) std::printf("copie refusée : %s\n", qUtf8Printable(r));
    copieMs = msDepuisBench(t0);
    pauseMax = pause.max();
    memoire = champStatutBench("VmHWM:") - avant;
    // Checked again, as the wait may also have ended by a refusal or after 180 seconds. The path
    // is dereferenced only once it is known to be set.
    copieOk = lecon.local() && QFileInfo(*lecon.local()).size() == kTailleMediaBench &&
              QFileInfo(copie).size() == kTailleMediaBench;
  }

  // A lesson of 200 steps, opened until laid out.
  std::vector<double> ouvertures, plancherOuvertures;
  const QJsonObject longue = leconEtapesBench(200);
  for (int i = 0; i < 5; ++i) {
    const auto t0 = std::chrono::steady_clock::now();
    {
      _LeconMeruva l(_Lecon(longue), {}, -1, {}, {});
      l.resize(900, 700);
      l.show();
      QCoreApplication::processEvents();
      // Rendering into a pixmap forces layout and drawing to finish before the time is read. The
      // reading sits inside the block, so destroying the screen is not counted.
      l.grab();
      ouvertures.push_back(msDepuisBench(t0));
    }
    const auto t1 = std::chrono::steady_clock::now();
    {
      QScrollArea zone;
      auto* corps = new QWidget;
      auto* col = new QVBoxLayout(corps);
      for (const QJsonValue& e : longue.value(QLatin1String("etapes")).toArray()) {
        auto* lab = new QLabel(e.toObject().value(QLatin1String("texte")).toString());
        lab->setWordWrap(true);
        col->addWidget(lab);
      }
      // The scroll area takes ownership of the body, and with it the labels. The layout is filled
      // beforehand, since QScrollArea expects the widget to have its layout when it is handed
      // over.
      zone.setWidget(corps);
      zone.setWidgetResizable(true);
      zone.resize(900, 700);
      zone.show();
      QCoreApplication::processEvents();
      zone.grab();
      plancherOuvertures.push_back(msDepuisBench(t1));
    }
    // processEvents does not carry out deferred deletions, so they are forced here; otherwise
    // objects left by one turn could weigh on the next.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
  const double ouverture = medianeBench(ouvertures);

  // Must come before quit: once the peer's event loop has stopped, nobody would run the call and
  // this thread would wait forever.
  QMetaObject::invokeMethod(
      &pair, [&pair] { pair.arreter(); }, Qt::BlockingQueuedConnection);
  filPair.quit();
  // Destroying a QThread that is still running aborts the program, so its end is awaited.
  filPair.wait();

  std::printf("Copie hors ligne de 200 Mo (avec la copie dans Téléchargements)\n");
  std::printf("  %-40s %9.0f ms   plancher %9.0f ms (GET nu vers un fichier)\n", "durée", copieMs,
              plancherMs);
  std::printf("  %-40s %9.1f Mo   plancher %9.1f Mo   but < %.0f Mo\n", "hausse de la mémoire au plus haut",
              memoire, plancherMemoire, kObjectifMemoireMo);
  std::printf("  %-40s %9lld ms   plancher %9lld ms   but <= %.0f ms\n",
              "plus longue pause du fil de l'interface", static_cast<long long>(pauseMax),
              static_cast<long long>(plancherPause), kObjectifPauseMs);
  std::printf("Leçon de 200 étapes ouverte et dessinée (médiane de 5)\n");
  std::printf("  %-40s %9.1f ms   plancher %9.1f ms (200 libellés nus)   but < %.0f ms\n", "ouverture",
              ouverture, medianeBench(plancherOuvertures), kObjectifOuvertureMs);
  // The copy's duration and the floors are only printed. A pause of exactly 50 ms passes, whereas
  // memory and opening must stay strictly under their goals.
  const bool ok = copieOk && memoire < kObjectifMemoireMo && pauseMax <= kObjectifPauseMs &&
                  ouverture < kObjectifOuvertureMs;
  if (!copieOk) std::printf("ÉCHEC : copie incomplète\n");
  std::printf("%s\n", ok ? "objectifs atteints" : "objectif manqué");
  return ok ? 0 : 1;
}
