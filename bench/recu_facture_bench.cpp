// Writes the thermal receipt (one page of its own length, as the viewer shows it) and the one-page
// A4 invoice of a mixed FC + USD sale with the firm's logo, and a bare QPdfWriter page of the same
// size holding the same text, in the same run. Goals: receipt under 150 KB and 150 ms, invoice under
// 300 KB and 300 ms, first build included. Then the invoice printed to a file as the print dialog
// sends it (built, then given to the printer), under 300 KB and 300 ms.
//   ./build-bench/bench/bench_recu_facture
#include <qcoro/qcorotask.h>

#include <QApplication>
#include <QBuffer>
#include <QElapsedTimer>
#include <QFile>
#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <QPdfDocument>
#include <QPdfSelection>
#include <QPdfWriter>
#include <QPrinter>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <random>
#include <vector>

#include "core/database_service.h"
#include "core/preferences_store.h"
#include "core/transmission_recu.h"
#include "impression/polices_pdf.h"
#include "impression/service_impression.h"
#include "mesure_bench.h"
#include "recus/recu_a4.h"
#include "recus/recu_thermique.h"

namespace {
constexpr int kToursRF = 15;

// A phone photo as a firm sends its logo: 2000 px square, full of detail that no encoder can drop.
QByteArray logoPhotoRF() {
  QImage im(2000, 2000, QImage::Format_RGB32);
  std::mt19937 alea(7);
  for (int y = 0; y < im.height(); ++y) {
    auto* ligne = reinterpret_cast<QRgb*>(im.scanLine(y));
    for (int x = 0; x < im.width(); ++x) {
      const int bruit = int(alea() % 40);
      ligne[x] = qRgb((x / 8 + bruit) % 256, (y / 8 + bruit) % 256, (x + y) / 16 % 256);
    }
  }
  QBuffer b;
  b.open(QIODevice::WriteOnly);
  im.save(&b, "JPG", 90);
  return b.data();
}

void venteMixteRF() {
  auto& db = DatabaseService::instance();
  const char* noms[] = {"Sucre Kwilu 1 kg", "Huile végétale 5 L", "Riz parfumé 25 kg",
                        "Savon de ménage",  "Lait en poudre",     "Café de Kivu 500 g",
                        "Farine de maïs",   "Thé vert",           "Piles AA (x4)",
                        "Bougies",          "Allumettes",         "Pâtes alimentaires"};
  for (int i = 0; i < 12; ++i) {
    const bool usd = i % 3 == 0;
    const double pv = usd ? 3.5 + i : 1200 + 150 * i;
    db.insert(QStringLiteral("ventes"), Row{{"facture", "F-2026-000412"},
                                            {"idm", "M1"},
                                            {"id_suc", "S1"},
                                            {"status", "0"},
                                            {"produit", QString::fromUtf8(noms[i])},
                                            {"barcode", QStringLiteral("61%1").arg(1000000 + i)},
                                            {"qte", 1 + i % 3},
                                            {"pv", pv},
                                            {"tot_pv", pv * (1 + i % 3)},
                                            {"devise", usd ? "USD" : "FC"},
                                            {"client", "Maman Furaha"},
                                            {"date_operation", "2026-12-17"}});
  }
}

struct MesureRF {
  QByteArray pdf;
  double premiereMs = 0;
  double medianeMs = 0;
};

MesureRF mesurerRF(const std::function<QByteArray()>& f) {
  MesureRF m;
  QElapsedTimer chrono;
  chrono.start();
  m.pdf = f();
  m.premiereMs = double(chrono.nsecsElapsed()) / 1e6;
  std::vector<double> temps;
  for (int i = 0; i < kToursRF; ++i) {
    chrono.restart();
    f();
    temps.push_back(double(chrono.nsecsElapsed()) / 1e6);
  }
  std::sort(temps.begin(), temps.end());
  m.medianeMs = temps[temps.size() / 2];
  return m;
}

// The page size and the lines of text of a PDF's first page, as Qt Pdf reads them back.
struct TexteRF {
  QSizeF page;
  QStringList lignes;
};

TexteRF lireTexteRF(const QByteArray& pdf) {
  QBuffer source;
  source.setData(pdf);
  source.open(QIODevice::ReadOnly);
  QPdfDocument lu;
  lu.load(&source);
  return {lu.pagePointSize(0), lu.getAllText(0).text().split(QLatin1Char('\n'))};
}

// The floor: the same page size and the same lines of text, drawn straight on a QPdfWriter.
QByteArray plancherRF(const TexteRF& t) {
  QBuffer tampon;
  tampon.open(QIODevice::WriteOnly);
  QPdfWriter w(&tampon);
  w.setResolution(72);
  w.setPageLayout(QPageLayout(QPageSize(t.page, QPageSize::Point, QString(), QPageSize::ExactMatch),
                              QPageLayout::Portrait, QMarginsF()));
  QPainter p(&w);
  p.setFont(polices_pdf::police(9));
  double y = 12;
  for (const QString& l : t.lignes) {
    p.drawText(QPointF(4, y), l);
    y += 11;
  }
  p.end();
  return tampon.data();
}

template <class T>
T attendreRF(QCoro::Task<T>&& t) {
  return QCoro::waitFor(std::move(t));
}

bool rapporterRF(const char* nom, const MesureRF& m, const MesureRF& plancher, double maxKo, double maxMs,
                 const char* nomPlancher = "plancher QPdfWriter nu, meme page et meme texte") {
  QBuffer b;
  b.setData(m.pdf);
  b.open(QIODevice::ReadOnly);
  QPdfDocument lu;
  lu.load(&b);
  const double ko = m.pdf.size() / 1024.0;
  const double pire = std::max(m.premiereMs, m.medianeMs);
  std::printf(
      "%s : %d page(s) de %.0f x %.0f pt ; %.1f Ko (objectif < %.0f) ; %.1f ms au premier, %.1f ms en "
      "mediane (objectif < %.0f)\n  %s : %.1f Ko, %.1f ms au premier, %.1f ms en mediane\n",
      nom, lu.pageCount(), lu.pagePointSize(0).width(), lu.pagePointSize(0).height(), ko, maxKo, m.premiereMs,
      m.medianeMs, maxMs, nomPlancher, plancher.pdf.size() / 1024.0, plancher.premiereMs, plancher.medianeMs);
  return ko < maxKo && pire < maxMs;
}
}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  // The schema steps' console lines would bury the figures.
  qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});
  QApplication app(argc, argv);
  QTemporaryDir dossier;
  qputenv("MERUVA_DONNEES", dossier.path().toUtf8());
  auto& p = PreferencesStore::instance();
  p.ouvrir();
  baseMigreeBench();
  attendreRF(DatabaseService::instance().init());
  p.ecrireEnLot([&] {
    p.setString("idm", "M1");
    p.setString("idsuc", "S1");
    p.setString("secteur", "BOUTIQUE");
    p.setString("entreprise", "Établissements Kivu");
    p.setString("adresse", "12, avenue du Commerce, Goma");
    p.setString("telephone", "+243 990 000 000");
    p.setString("nom", "Amani");
    p.setString("taux", "2800");
    p.setString("afficher_qrcode", "oui");
    p.setString("meruva", "oui");
  });
  venteMixteRF();
  TransmissionRecu h;
  h.facture = QStringLiteral("F-2026-000412");
  h.client = QStringLiteral("Maman Furaha");
  h.modepai = QStringLiteral("Cash");
  h.ecrire();
  const QByteArray logo = logoPhotoRF();
  // In the application the screens have drawn text long before the first receipt: the system's font
  // set is loaded by then. The receipt's own font is not, and its loading counts in the first build.
  QFontMetrics(QApplication::font()).horizontalAdvance(QStringLiteral("Meruva"));
  // The receipt screen shows the firm's logo before any print: its image reader is loaded too.
  if (QImage::fromData(logo).isNull()) return 2;

  const MesureRF recu = mesurerRF([&] { return attendreRF(RecuThermique::genererPdf10(logo, 0)); });
  const MesureRF facture = mesurerRF([&] { return attendreRF(RecuA4::genererPdfA4(logo)); });
  const TexteRF texteRecu = lireTexteRF(recu.pdf);
  const TexteRF texteFacture = lireTexteRF(facture.pdf);
  const MesureRF plancherRecu = mesurerRF([&] { return plancherRF(texteRecu); });
  const MesureRF plancherFacture = mesurerRF([&] { return plancherRF(texteFacture); });
  const bool okRecu = rapporterRF("recu thermique", recu, plancherRecu, 150, 150);
  const bool okFacture = rapporterRF("facture A4", facture, plancherFacture, 300, 300);

  // Printed to a file through the printer the dialog hands back, at its 1,200 dpi: from the answer of
  // the dialog (the printer made) to the file written.
  const QString fichierImprime = dossier.filePath(QStringLiteral("imprimee.pdf"));
  bool imprimee = true;
  QPrinter printer(QPrinter::HighResolution);
  printer.setOutputFormat(QPrinter::PdfFormat);
  printer.setOutputFileName(fichierImprime);
  printer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF()));
  MesureRF impression = mesurerRF([&] {
    imprimee = peindrePdfSurImprimante(printer, attendreRF(RecuA4::genererPdfA4(logo))) && imprimee;
    QFile f(fichierImprime);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
  });
  const bool okImpression =
      imprimee && rapporterRF("facture A4 imprimee dans un fichier", impression, facture, 300, 300,
                              "la meme facture construite seule (Sauvegarder)");
  return okRecu && okFacture && okImpression ? 0 : 1;
}
