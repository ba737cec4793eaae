// A 2,000-row workbook whose rows name the sheet's last column (XFD), read as the products import
// reads it: the peak memory it costs and the time, beside the same sheet without the far cells. Then
// a workbook of about 1 MB whose shared-strings table holds 39 million empty strings.
// Exits non-zero when the XFD read costs 100 MB or more or is not refused by the generic reader's
// bound, or when the shared strings are not refused within 300 MB and 2 s.
#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <chrono>
#include <cstdio>

#include "mesure_bench.h"
#include "produits/produits_excel_service.h"
#include "tableur/archive_zip.h"
#include "tableur/spreadsheet_reader.h"

namespace {
constexpr int kLignesXfd = 2000;
constexpr double kObjectifMo = 100;
constexpr qsizetype kChainesVides = 39'000'000;
constexpr double kObjectifChainesMo = 300;
constexpr double kObjectifChainesMs = 2000;

// The process's peak resident memory so far, in MB (Linux).
double picMemoireMoXfd() {
  QFile f(QStringLiteral("/proc/self/status"));
  if (!f.open(QIODevice::ReadOnly)) return 0;
  for (const QByteArray& l : f.readAll().split('\n'))
    if (l.startsWith("VmHWM:")) return l.mid(6).trimmed().split(' ').value(0).toDouble() / 1024;
  return 0;
}

QString classeurXfd(const QTemporaryDir& d, bool loin) {
  QByteArray lignes;
  for (int i = 1; i <= kLignesXfd; ++i) {
    const QByteArray n = QByteArray::number(i);
    lignes += "<row r=\"" + n + "\"><c r=\"A" + n + "\" t=\"inlineStr\"><is><t>P" + n +
              "</t></is></c><c r=\"B" + n + "\"><v>10</v></c>";
    if (loin) lignes += "<c r=\"XFD" + n + "\"><v>1</v></c>";
    lignes += "</row>";
  }
  const QString chemin = d.filePath(loin ? QStringLiteral("xfd.xlsx") : QStringLiteral("proche.xlsx"));
  QFile f(chemin);
  f.open(QIODevice::WriteOnly);
  f.write(ecrireArchiveZip({{QStringLiteral("xl/worksheets/sheet1.xml"),
                             "<worksheet><sheetData>" + lignes + "</sheetData></worksheet>"}}));
  return chemin;
}
// Written by a child process: the 195 MB of markup it packs would otherwise count in our own peak.
void ecrireChainesVides(const QString& chemin) {
  const QByteArray vides = "<sst>" + QByteArray("<si/>").repeated(kChainesVides) + "</sst>";
  QFile f(chemin);
  f.open(QIODevice::WriteOnly);
  f.write(ecrireArchiveZip({{QStringLiteral("xl/sharedStrings.xml"), vides},
                            {QStringLiteral("xl/worksheets/sheet1.xml"),
                             "<worksheet><sheetData><row><c r=\"A1\" t=\"s\"><v>0</v></c></row>"
                             "</sheetData></worksheet>"}}));
}

// Reads the shared-strings workbook as the products import does: refused, the peak it added, the time.
bool mesurerChainesVides(const QTemporaryDir& d) {
  const QString chemin = d.filePath(QStringLiteral("chaines.xlsx"));
  if (QProcess::execute(QCoreApplication::applicationFilePath(), {QStringLiteral("--chaines"), chemin}) != 0)
    return false;
  const double avant = picMemoireMoXfd();
  const auto t0 = std::chrono::steady_clock::now();
  QString erreur;
  try {
    SpreadsheetReader::readRows(chemin, int(ProduitsExcelService::cles().size()));
  } catch (const ErreurFormatTableur& e) {
    erreur = e.message();
  }
  const double ms = msDepuisBench(t0);
  const double mo = picMemoireMoXfd() - avant;
  std::printf(
      "Chaînes partagées : %lld octets, %lld chaînes vides ; %s, +%.1f Mo au pic, %.0f ms "
      "(objectifs < %.0f Mo, < %.0f ms)\n",
      static_cast<long long>(QFileInfo(chemin).size()), static_cast<long long>(kChainesVides),
      erreur.isEmpty() ? "acceptées" : qPrintable(QStringLiteral("refusées (") + erreur + u')'), mo, ms,
      kObjectifChainesMo, kObjectifChainesMs);
  return !erreur.isEmpty() && mo < kObjectifChainesMo && ms < kObjectifChainesMs;
}
}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  if (argc == 3 && qstrcmp(argv[1], "--chaines") == 0) {
    ecrireChainesVides(QString::fromLocal8Bit(argv[2]));
    return 0;
  }
  QTemporaryDir d;
  const QString proche = classeurXfd(d, false);
  const QString xfd = classeurXfd(d, true);
  std::printf("Classeur XFD : %lld octets, %d lignes\n", static_cast<long long>(QFileInfo(xfd).size()),
              kLignesXfd);
  const int colonnes = int(ProduitsExcelService::cles().size());
  double avant = picMemoireMoXfd();
  auto t0 = std::chrono::steady_clock::now();
  const qsizetype nProche =
      ProduitsExcelService::parser(SpreadsheetReader::readRows(proche, colonnes)).size();
  const double msProche = msDepuisBench(t0);
  const double moProche = picMemoireMoXfd() - avant;
  avant = picMemoireMoXfd();
  t0 = std::chrono::steady_clock::now();
  qsizetype nXfd = 0;
  QString erreur;
  try {
    nXfd = ProduitsExcelService::parser(SpreadsheetReader::readRows(xfd, colonnes)).size();
  } catch (const std::exception& e) {
    erreur = texteErreur(e);
  }
  const double msXfd = msDepuisBench(t0);
  const double moXfd = picMemoireMoXfd() - avant;
  bool refuse = false;
  try {
    SpreadsheetReader::readRows(xfd);
  } catch (const ErreurFormatTableur&) {
    refuse = true;
  }
  std::printf(
      "Import produits : feuille XFD %lld produits, +%.1f Mo au pic, %.0f ms %s(sans cellule lointaine : "
      "%lld "
      "produits, +%.1f Mo, %.0f ms), objectif < %.0f Mo ; lecteur de toutes les colonnes : %s\n",
      static_cast<long long>(nXfd), moXfd, msXfd,
      erreur.isEmpty() ? "" : qPrintable(erreur + QStringLiteral(" ")), static_cast<long long>(nProche),
      moProche, msProche, kObjectifMo, refuse ? "refusée" : "acceptée");
  const bool chaines = mesurerChainesVides(d);
  return moXfd < kObjectifMo && nXfd == kLignesXfd && refuse && chaines ? 0 : 1;
}
