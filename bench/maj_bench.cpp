// The updater on a 150 MB installer: downloaded over loopback from a child process, then sized and
// hashed, with the launcher recording instead of running it. Prints the time of the download and of
// the verification beside a bare streaming SHA-256 of the same file, and the peak growth of this
// process's memory. Exits non-zero when that growth reaches 30 MB or the installer is not accepted.
#include "mesure_bench.h"

#include <QCryptographicHash>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>
#include <QWidget>

#include "core/preferences_store.h"
#include "core/serveur_http.h"
#include "succursales/app_update_service.h"
#include "succursales/plateforme_poste.h"

namespace {
constexpr qint64 kTailleMaj = 150LL * 1024 * 1024;

QByteArray octetsMaj(qint64 debut, qint64 n) {
  QByteArray b(n, Qt::Uninitialized);
  for (qint64 i = 0; i < n; ++i) b[i] = char((debut + i) % 251);
  return b;
}

QString empreinteAttendue() {
  QCryptographicHash h(QCryptographicHash::Sha256);
  for (qint64 d = 0; d < kTailleMaj; d += 1 << 20)
    h.addData(octetsMaj(d, std::min<qint64>(1 << 20, kTailleMaj - d)));
  return QString::fromLatin1(h.result().toHex());
}

qint64 rssKo() {
  QFile f(QStringLiteral("/proc/self/status"));
  if (!f.open(QIODevice::ReadOnly)) return 0;
  for (const QByteArray& l : f.readAll().split('\n'))
    if (l.startsWith("VmRSS:")) return l.mid(6).trimmed().split(' ').first().toLongLong();
  return 0;
}

// The child: serves the installer and says on which port.
int servir(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  silencerJournalBench();
  const QByteArray installeur = octetsMaj(0, kTailleMaj);
  ServeurHttp s(QStringLiteral("installeur"));
  s.get(QStringLiteral("/installeur.exe"), [&installeur](const RequeteHttp&) {
    ReponseHttp r;
    r.typeContenu = QByteArrayLiteral("application/octet-stream");
    r.corps = installeur;
    return r;
  });
  s.demarrer();
  std::printf("%d\n", s.port());
  std::fflush(stdout);
  return app.exec();
}
}  // namespace

int main(int argc, char** argv) {
  if (argc > 1 && qstrcmp(argv[1], "--servir") == 0) return servir(argc, argv);
  QCoreApplication app(argc, argv);
  silencerJournalBench();
  QTemporaryDir dossier;
  qputenv("MERUVA_DONNEES", dossier.path().toUtf8());
  PreferencesStore::instance().ouvrir();
  QProcess enfant;
  enfant.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--servir")});
  if (!enfant.waitForReadyRead(120000)) {
    std::fprintf(stderr, "le serveur de l'installateur n'a pas démarré\n");
    return 2;
  }
  const int port = enfant.readLine().trimmed().toInt();
  const QString attendue = empreinteAttendue();
  const int code = executerMesureBench(
      app,
      [port, attendue](int& code) -> QCoro::Task<> {
        auto& s = AppUpdateService::instance();
        bool lance = false;
        plateformePoste::courantes().lancerDetache = [&lance](const QString&, const QStringList&, QString*) {
          lance = true;
          return true;
        };
        plateformePoste::courantes().quitter = [](int) {};
        s.setInfoLocale({QStringLiteral("1.0"), QStringLiteral("1"), {}});
        s.setConfirmation([](const VersionDistante&) { return true; });
        VersionDistante v;
        v.version = QStringLiteral("2.0");
        v.build = 2;
        v.url = QStringLiteral("http://127.0.0.1:%1/installeur.exe").arg(port);
        v.taille = kTailleMaj;
        v.sha256 = attendue;
        const qint64 avant = rssKo();
        qint64 pic = avant;
        QTimer echantillon;
        QObject::connect(&echantillon, &QTimer::timeout, [&pic] { pic = std::max(pic, rssKo()); });
        echantillon.start(20);
        auto t0 = std::chrono::steady_clock::now();
        double msTelechargement = 0;
        QObject::connect(&s, &AppUpdateService::bandeauChange, [&] {
          if (s.bandeau() && s.bandeau()->message == QStringLiteral("Vérification du fichier…") &&
              msTelechargement == 0)
            msTelechargement = msDepuisBench(t0);
        });
        co_await s.telechargerEtInstaller(v);
        const double msTotal = msDepuisBench(t0);
        echantillon.stop();
        pic = std::max(pic, rssKo());
        // The floor: the same file hashed by a bare streaming read.
        const auto t1 = std::chrono::steady_clock::now();
        QFile f(AppUpdateService::_dossierMaj() + QLatin1Char('/') + AppUpdateService::_nomPaquet(2));
        f.open(QIODevice::ReadOnly);
        QCryptographicHash h(QCryptographicHash::Sha256);
        h.addData(&f);
        const double msHashNu = msDepuisBench(t1);
        const double croissanceMo = double(pic - avant) / 1024.0;
        std::printf(
            "Installateur de 150 Mo : téléchargement %.0f ms, vérification (taille et SHA-256) %.0f ms "
            "(plancher SHA-256 nu %.0f ms), croissance mémoire maximale %.1f Mo (objectif < 30 Mo), "
            "lanceur appelé : %s\n",
            msTelechargement, msTotal - msTelechargement, msHashNu, croissanceMo, lance ? "oui" : "non");
        code = lance && croissanceMo < 30 ? 0 : 1;
      },
      QStringLiteral("bench_maj"));
  enfant.kill();
  enfant.waitForFinished();
  return code;
}
