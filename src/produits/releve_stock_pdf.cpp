/*
 * Lays out a stock sheet as an A4 PDF and hands it to the options dialog. installer() plugs the
 * export into the sheet widget; a request then starts a task that collects the header from the
 * preferences, builds the bytes with construire(), writes a working copy and opens the dialog on
 * it. The lines arrive already ordered with their balances, so nothing is sorted or accumulated
 * again except the totals of entries and exits.
 */
#include "produits/releve_stock_pdf.h"

#include <QDebug>
#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <cmath>

#include "core/formats_date.h"
#include "core/montants.h"
#include "core/preference.h"
#include "core/preferences_store.h"
#include "core/taches.h"
#include "impression/blocs_pdf.h"
#include "impression/document_pdf.h"
#include "impression/polices_pdf.h"
#include "impression/rapport_genere.h"
#include "impression/rapport_pdf.h"
#include "produits/options_pdf_catalogue.h"
#include "ui/avis.h"

namespace releveStockPdf {
namespace {

// The three totals spread across a navy frame.
class CadreTotaux : public BlocPdf {
 public:
  explicit CadreTotaux(QList<std::pair<QString, bool>> textes) : _textes(std::move(textes)) {}
  // Returns a single slice, so the frame isn't split between pages. Its height follows the larger
  // font plus 16 of padding; the width is known when drawing, hence the unused parameter.
  DecoupePdf decouper(double) const override {
    const QFont normal = polices_pdf::police(10, true), fort = polices_pdf::police(11, true);
    const double h = QFontMetricsF(fort, appareilMesurePdf()).height() + 16;
    DecoupePdf d;
    // The fonts and height are copied into the closure but the texts are reached through this, so
    // the block must still exist when the slice is drawn.
    d.tranches.push_back(TranchePdf{
        h, [=, this](QPainter& p, double x, double y, double l) {
          QPainterPath cadre;
          // The 0.4 inset is half the pen width, which keeps the stroke inside the slice.
          cadre.addRoundedRect(QRectF(x + 0.4, y + 0.4, l - 0.8, h - 0.8), 6, 6);
          p.setPen(QPen(rapportPdf::kMarine, 0.8));
          p.setBrush(Qt::NoBrush);
          p.drawPath(cadre);
          // 8 is kept free on either side. For l = 316 and three texts col is 100, so they start
          // at x + 8, x + 108 and x + 208, the last ending 8 short of the edge.
          const double col = (l - 16) / _textes.size();
          for (int i = 0; i < _textes.size(); ++i) {
            const bool final = _textes[i].second;
            p.setFont(final ? fort : normal);
            p.setPen(final ? rapportPdf::kMarine : QColor(Qt::black));
            const Qt::Alignment a =
                i == 0 ? Qt::AlignLeft : (i == _textes.size() - 1 ? Qt::AlignRight : Qt::AlignHCenter);
            p.drawText(QRectF(x + 8 + i * col, y, col, h), a | Qt::AlignVCenter, _textes[i].first);
          }
        }});
    return d;
  }

 private:
  QList<std::pair<QString, bool>> _textes;
};

}  // namespace

QByteArray construire(const ExportReleve& x, const EnteteReleve& e, int* pages) {
  double entrees = 0, sorties = 0;
  QList<QStringList> lignes;
  for (const LigneReleve& l : x.lignes) {
    entrees += l.entree;
    sorties += l.sortie;
    // A zero entry or exit is left blank to make the movement's direction stand out; the balance
    // is printed even when zero.
    lignes.append({l.date, l.libelle, l.entree == 0 ? QString() : montants::formatQuantiteFr(l.entree),
                   l.sortie == 0 ? QString() : montants::formatQuantiteFr(l.sortie),
                   montants::formatQuantiteFr(l.solde)});
  }
  // Read from the last line because entries minus exits would miss the balance carried over: with
  // 10 carried over, 5 in and 3 out it is 12, not 2.
  const double soldeFinal = x.lignes.isEmpty() ? 0 : x.lignes.last().solde;

  DocumentPdf doc(FormatPdf::a4().avecMarge(24));
  doc.setTitre(QStringLiteral("Relevé de stock"));
  doc.ajouterBloc(
      rapportPdf::barreTitre(e.entreprise, e.succursale, QStringLiteral("RELEVE DE STOCK — ") + x.produit));
  doc.ajouterBloc(rapportPdf::infos(
      {{QStringLiteral("Produit"), x.produit},
       {QStringLiteral("Code"), x.barcode},
       {QStringLiteral("Periode"), QStringLiteral("du ") + x.debut + QStringLiteral(" au ") + x.fin},
       {QStringLiteral("Agent"), e.agent},
       {QStringLiteral("Genere le"), e.genereLe.toString(formatsDate::kMoment)}}));
  doc.ajouterBloc(rapportPdf::tableau({{QStringLiteral("Date"), false, 1.3},
                                       {QStringLiteral("Libelle"), false, 2.6},
                                       {QStringLiteral("Entree"), true, 1},
                                       {QStringLiteral("Sortie"), true, 1},
                                       {QStringLiteral("Stock"), true, 1}},
                                      lignes));
  doc.ajouter<CadreTotaux>(QList<std::pair<QString, bool>>{
      {QStringLiteral("Total entrees: ") + montants::formatQuantiteFr(entrees), false},
      {QStringLiteral("Total sorties: ") + montants::formatQuantiteFr(sorties), false},
      {QStringLiteral("Solde final: ") + montants::formatQuantiteFr(soldeFinal), true}});
  QByteArray octets = doc.produire();
  if (pages) *pages = doc.nombrePages();
  return octets;
}

// The screen is held by a QPointer, which turns null if the widget is destroyed, and the sheet by
// value, so the task depends on neither of the caller's objects staying alive.
QCoro::Task<> _exporterReleveStockPdf(QPointer<QWidget> ecran, ExportReleve x) {
  if (!ecran) co_return;
  if (x.lignes.isEmpty()) {
    Avis::attention(QStringLiteral("Aucun mouvement à exporter"), 4000, ecran->window());
    co_return;
  }
  const PreferencesStore& p = PreferencesStore::instance();
  const EnteteReleve entete{
      p.getString(QStringLiteral("entreprise")).value_or(QString()), preference::nomSuccursale(),
      p.getString(QStringLiteral("nom")).value_or(QString()), QDateTime::currentDateTime()};
  QString fichier;
  try {
    fichier = rapportGenere::ecrireCopieTravail(construire(x, entete), QStringLiteral("releve_stock"));
  } catch (const std::exception& e) {
    qWarning().noquote() << QStringLiteral("Relevé de stock PDF: ") + QString::fromUtf8(e.what());
  }
  // A failure caught above leaves fichier empty and ends here after the log entry. The dialog also
  // needs a screen that still exists and is visible.
  if (fichier.isEmpty() || !ecran || !ecran->isVisible()) co_return;
  co_await optionsPdfCatalogue::_showPdfOptionsDialog(ecran, fichier);
}

void installer() {
  ReleveStockSheet::definirExporteur([](QWidget* ecran, const ExportReleve& x) {
    lancerTache(_exporterReleveStockPdf(ecran, x), QStringLiteral("relevé de stock PDF"));
  });
}

}  // namespace releveStockPdf
