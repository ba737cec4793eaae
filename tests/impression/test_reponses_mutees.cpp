#include <gtest/gtest.h>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <random>

#include "impression/imprimantes_reseau.h"
#include "impression/printer_services.h"
#include "support/fixtures.h"

namespace {
QByteArray attributMute(int tag, const QByteArray& nom, const QByteArray& valeur) {
  QByteArray b(1, char(tag));
  b += char(nom.size() >> 8);
  b += char(nom.size() & 0xFF);
  b += nom;
  b += char(valeur.size() >> 8);
  b += char(valeur.size() & 0xFF);
  return b + valeur;
}

QByteArray graineIpp() {
  return QByteArray::fromHex("0101000100000001") + QByteArray(1, '\x01') +
         attributMute(0x47, "attributes-charset", "utf-8") + QByteArray(1, '\x04') +
         attributMute(0x41, "printer-make-and-model", "Laser 2000") + attributMute(0x41, "", "second") +
         attributMute(0x21, "queued-job-count", QByteArray::fromHex("00000003")) +
         attributMute(0x22, "color-supported", QByteArray(1, '\x01')) +
         attributMute(0x44, "media-supported", "iso_a4_210x297mm") + QByteArray(1, '\x03');
}

QByteArray muter(QByteArray b, std::mt19937& g) {
  std::uniform_int_distribution<int> octet(0, 255);
  const int coups = 1 + int(g() % 8);
  for (int i = 0; i < coups; ++i) {
    const auto pos = b.isEmpty() ? 0 : qsizetype(g() % quint32(b.size()));
    switch (g() % 5) {
      case 0:
        if (!b.isEmpty()) b[pos] = char(octet(g));
        break;
      case 1:
        b.truncate(pos);
        break;
      case 2:
        b.insert(pos, QByteArray(1 + int(g() % 4), char(octet(g))));
        break;
      case 3:
        if (pos + 1 < b.size()) b[pos] = b[pos + 1] = '\xFF';  // lengths beyond the end
        break;
      default:
        b.remove(pos, 1 + int(g() % 3));
    }
  }
  return b;
}

// Mutated answers never read outside their bytes; MERUVA_MUTATIONS_SECONDES=600 for the long run.
TEST(ReponsesMutees, LectureSansDebordement) {
  const int secondes = qEnvironmentVariableIsSet("MERUVA_MUTATIONS_SECONDES")
                           ? qEnvironmentVariableIntValue("MERUVA_MUTATIONS_SECONDES")
                           : 2;
  std::mt19937 g(20260901);
  const QByteArray ipp = graineIpp();
  const QByteArray json = R"({"ok":true,"ports":[{"port":"USB001","imprimantes":"A"}],"spooler":"Running"})";
  QTemporaryDir dossier;
  const QString fichier = QDir(dossier.path()).filePath("brivex_1.json");
  QElapsedTimer chrono;
  chrono.start();
  qint64 tours = 0;
  int lues = 0;
  while (chrono.elapsed() < secondes * 1000LL) {
    try {
      const ReponseIpp r = ImprimantesReseau::lireReponse(muter(ipp, g));
      lues += r.attributs.isEmpty() ? 0 : 1;
    } catch (const std::runtime_error& e) {
      EXPECT_STREQ(e.what(), "Réponse IPP trop courte.");
    }
    if (++tours % 64 == 0) {
      QFile f(fichier);
      ASSERT_TRUE(f.open(QIODevice::WriteOnly));
      f.write(muter(json, g));
      f.close();
      const QVariantMap r = PrinterServices::lireReponse(fichier, false);
      PrinterServices::etatDepuis(r);
      EXPECT_FALSE(QFile::exists(fichier));
    }
  }
  EXPECT_GT(lues, 0);
  std::printf("%lld réponses mutées en %d s\n", static_cast<long long>(tours), secondes);
}
}  // namespace
