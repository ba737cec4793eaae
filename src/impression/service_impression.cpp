/*
 * Carries a PDF to a printer, to images or to the on-screen viewer. Callers go through `instance`,
 * which gives the service set by `definir` or creates the system's. Outside Windows, jobs for a
 * printer are piped unchanged to the `lp` command; on Windows, and when the print dialog chose a
 * file, they go through `peindrePdfSurImprimante`. The print dialog keeps false for a cancelled
 * job and throws when printing fails, while silent printing reports a refused job as false.
 */
#include "impression/service_impression.h"

#include <qcoro/qcoroprocess.h>
#include <qcoro/qcorosignal.h>
#include <qcoro/qcorotimer.h>
#include <QApplication>
#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfDocument>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QProcess>
#include <QSaveFile>
#include <algorithm>
#include <stdexcept>

#include "core/chemins.h"
#include "core/formats_date.h"
#include "core/horloge.h"
#include "ui/navigateur.h"

namespace {
// Returned by reference so that `definir` can replace it; as a local static it is built on first
// use, whatever the order of static initialisation.
std::shared_ptr<ServiceImpression>& service() {
  static std::shared_ptr<ServiceImpression> s;
  return s;
}

// A format with an open height has none to give the printer, so it gets 297 mm, the height of A4.
QPageLayout miseEnPage(const FormatPdf& f) {
  const double hauteur = f.hauteurOuverte() ? 297 * kPointsParMm : f.hauteur;
  return QPageLayout(QPageSize(QSizeF(f.largeur, hauteur), QPageSize::Point), QPageLayout::Portrait,
                     QMarginsF(), QPageLayout::Point);
}

// The page stack the user is looking at: the focused one, else the main window's, else the shown one.
Navigateur* navigateurDuDocument() {
  if (QWidget* focus = QApplication::focusWidget())
    if (Navigateur* n = Navigateur::de(focus)) return n;
  if (Navigateur* n = Navigateur::racine()) return n;
  // Last resort: hidden windows are skipped, and a window may be a `Navigateur` itself or contain
  // one.
  for (QWidget* w : QApplication::topLevelWidgets()) {
    if (!w->isVisible()) continue;
    if (auto* n = qobject_cast<Navigateur*>(w)) return n;
    if (auto* n = w->findChild<Navigateur*>()) return n;
  }
  return nullptr;
}

// The PDF's own page size at the printer's resolution: a roll receipt keeps its width on A4 paper.
// Only a page larger than the paper is scaled down to it.
QRectF placePageImprimee(QSizeF pagePt, const QRectF& papier, int resolution) {
  // Points are 1/72 inch: a page 216 x 720 points at 600 dpi becomes 1800 x 6000 pixels.
  QSizeF taille = pagePt * resolution / 72.0;
  // An empty page size would otherwise lead to a division by zero below.
  if (taille.isEmpty()) return papier;
  // One factor for both directions keeps the proportions, and the 1.0 prevents enlarging. With
  // 1800 x 6000 pixels on paper of 4800 x 4800, the smallest of 1, 2.67 and 0.8 wins and the page
  // is drawn at 1440 x 4800.
  const double reduction =
      std::min({1.0, papier.width() / taille.width(), papier.height() / taille.height()});
  return QRectF(QPointF(0, 0), taille * reduction);
}
}  // namespace

bool peindrePdfSurImprimante(QPrinter& printer, const QByteArray& pdf) {
  // The document reads from this buffer without owning it, so the buffer is declared first and
  // destroyed last.
  QBuffer tampon;
  tampon.setData(pdf);
  tampon.open(QIODevice::ReadOnly);
  QPdfDocument doc;
  doc.load(&tampon);
  if (doc.status() != QPdfDocument::Status::Ready || doc.pageCount() == 0) return false;
  if (printer.outputFormat() == QPrinter::PdfFormat) {
    // A file: the document itself, its vector pages and searchable text, as "Sauvegarder" gives it.
    QSaveFile f(printer.outputFileName());
    // `QSaveFile` replaces the target only on `commit`, reached once every byte is written; a
    // failed write leaves an existing file as it was.
    return !printer.outputFileName().isEmpty() && f.open(QIODevice::WriteOnly) &&
           f.write(pdf) == pdf.size() && f.commit();
  }
  QPainter p;
  if (!p.begin(&printer)) return false;
  const QRectF papier = printer.pageLayout().paintRectPixels(printer.resolution());
  for (int i = 0; i < doc.pageCount(); ++i) {
    // `begin` already opened the first page, so a new one is asked for only from the second on.
    if (i > 0 && !printer.newPage()) return false;
    const QRectF cible = placePageImprimee(doc.pagePointSize(i), papier, printer.resolution());
    // Rendered at the size it will occupy in printer pixels, so that drawing hardly has to rescale
    // it.
    p.drawImage(cible, doc.render(i, cible.size().toSize()));
  }
  return p.end();
}

namespace {}  // namespace

// Created on demand, which is how `definir(nullptr)` brings the system's service back. The service
// owns no other reference here, so do not keep the result across a call to `definir`.
ServiceImpression& ServiceImpression::instance() {
  if (!service()) service() = std::make_shared<ServiceImpressionSysteme>();
  return *service();
}

void ServiceImpression::definir(std::shared_ptr<ServiceImpression> s) { service() = std::move(s); }

std::vector<QImage> ServiceImpression::rasteriser(const QByteArray& pdf, int dpi) {
  QBuffer tampon;
  tampon.setData(pdf);
  tampon.open(QIODevice::ReadOnly);
  QPdfDocument doc;
  doc.load(&tampon);
  if (doc.status() != QPdfDocument::Status::Ready) throw std::runtime_error("Le document PDF est illisible.");
  std::vector<QImage> pages;
  pages.reserve(static_cast<size_t>(doc.pageCount()));
  for (int i = 0; i < doc.pageCount(); ++i) {
    const QSizeF pts = doc.pagePointSize(i);
    // At 203 dpi, a width of 595 points gives 595 * 203 / 72 = 1677.6, rounded to 1678 pixels.
    const QSize taille(qRound(pts.width() * dpi / 72.0), qRound(pts.height() * dpi / 72.0));
    QImage rendu = doc.render(i, taille);
    // Rendered pages are transparent: paint them on white.
    QImage page(taille, QImage::Format_RGBA8888);
    page.fill(Qt::white);
    QPainter p(&page);
    p.drawImage(0, 0, rendu);
    // The painter must let go of the image before it is moved into the list.
    p.end();
    pages.push_back(std::move(page));
  }
  return pages;
}

QCoro::Task<bool> ServiceImpression::montrer(QByteArray pdf, QString nomTache) {
  // The customer's receipt stays readable by this user only.
  const QString dossier = chemins::dossierDocumentsEcran();
  if (dossier.isEmpty()) co_return false;
  const QString nom = chemins::nomFichierSur(nomTache + QLatin1Char('_') +
                                             horloge::maintenant().toString(formatsDate::kFichierLongMs) +
                                             QStringLiteral(".pdf"));
  const QString chemin = QDir(dossier).filePath(nom);
  // A leftover of the same name is removed first, then the file is created private before any of
  // the document is written to it.
  QFile::remove(chemin);
  QFile f(chemin);
  if (!chemins::creerFichierPrive(chemin) || !f.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
      f.write(pdf) != pdf.size())
    co_return false;
  // Closing flushes the bytes to disk before the viewer is given the path.
  f.close();
  Navigateur* nav = navigateurDuDocument();
  if (!nav) co_return false;
  nav->push(QStringLiteral("LirePDF"), {{QStringLiteral("chemin"), chemin}});
  co_return true;
}

// Replaces characters one for one, then cuts at 127: "Caisse 1/2" becomes "Caisse_1_2". The
// mapping cannot be reversed, since "Caisse 1" and "Caisse_1" give the same queue.
QString fileCupsDe(const QString& imprimante) {
  QString r;
  for (const QChar c : imprimante) {
    const bool interdit = c.isSpace() || !c.isPrint() || QStringLiteral("/\\#?'\"").contains(c);
    r += interdit ? QLatin1Char('_') : c;
  }
  return r.left(127);
}

#ifndef Q_OS_WIN
// A coroutine's frame: a named namespace, since GCC warns about frames of anonymous types.
namespace service_impression_detail {
// Parameters are taken by value so that they live in the coroutine's frame across its waits.
QCoro::Task<bool> envoyerLp(QString imprimante, QByteArray pdf, QString nomTache, FormatPdf format,
                            int copies) {
  // The PDF goes to the CUPS queue as it is, so every page reaches the spool unchanged.
  const double hauteur = format.hauteurOuverte() ? 297 * kPointsParMm : format.hauteur;
  QProcess lp;
  // Passed as a list without a shell, so blanks in the job name need no quoting. The size is in
  // whole points, and the final "-" makes `lp` read the document from standard input.
  const QStringList args{
      QStringLiteral("-d"),
      fileCupsDe(imprimante),
      QStringLiteral("-t"),
      nomTache,
      QStringLiteral("-o"),
      QStringLiteral("PageSize=Custom.%1x%2").arg(qRound(format.largeur)).arg(qRound(hauteur)),
      QStringLiteral("-n"),
      QString::number(std::max(1, copies)),
      QStringLiteral("-")};
  lp.start(QStringLiteral("lp"), args);
  if (!co_await qCoro(lp).waitForStarted(std::chrono::seconds(10))) co_return false;
  lp.write(pdf);
  // Marks the end of the input; without it `lp` would keep waiting for more until the timeout.
  lp.closeWriteChannel();
  if (!co_await qCoro(lp).waitForFinished(std::chrono::seconds(60))) {
    // A job that takes over a minute is killed, then given up to 5 seconds to end before `lp` is
    // destroyed.
    lp.kill();
    lp.waitForFinished(5000);
    co_return false;
  }
  co_return lp.exitStatus() == QProcess::NormalExit&& lp.exitCode() == 0;
}
}  // namespace service_impression_detail
#endif

QCoro::Task<bool> ServiceImpressionSysteme::dialogue(ConstructeurPdf constructeur, QString nomTache,
                                                     FormatPdf format) {
  // Built before the dialog opens and for the requested `format`, so paper chosen in the dialog
  // does not lay the document out again.
  const QByteArray pdf = co_await constructeur(format);
  QPrinter printer(QPrinter::HighResolution);
  printer.setDocName(nomTache);
  printer.setPageLayout(miseEnPage(format));
  QPrintDialog dialogue(&printer);
  dialogue.open();
  // Waits without a nested event loop.
  const int reponse = co_await qCoro(&dialogue, &QDialog::finished);
  if (reponse != QDialog::Accepted) co_return false;
#ifndef Q_OS_WIN
  // A CUPS queue takes the PDF as it is: vector pages rather than a 1,200 dpi picture of each.
  if (printer.outputFormat() == QPrinter::NativeFormat) {
    if (!co_await service_impression_detail::envoyerLp(printer.printerName(), pdf, nomTache, format,
                                                       printer.copyCount()))
      throw std::runtime_error("L'impression a échoué.");
    co_return true;
  }
#endif
  if (!peindrePdfSurImprimante(printer, pdf)) throw std::runtime_error("L'impression a échoué.");
  co_return true;
}

QCoro::Task<bool> ServiceImpressionSysteme::imprimerSilencieux(QString imprimante, QByteArray pdf,
                                                               QString nomTache, FormatPdf format) {
#ifdef Q_OS_WIN
  const QPrinterInfo info = QPrinterInfo::printerInfo(imprimante);
  // An unknown name is reported as a failure, so the job does not go to another printer.
  if (info.isNull()) co_return false;
  QPrinter printer(info, QPrinter::HighResolution);
  printer.setDocName(nomTache);
  printer.setPageLayout(miseEnPage(format));
  co_return peindrePdfSurImprimante(printer, pdf);
#else
  co_return co_await service_impression_detail::envoyerLp(imprimante, pdf, nomTache, format, 1);
#endif
}
