/*
 * Turns an expense row into a one-page cash voucher and sends it to the printer as finished PDF
 * bytes. The row first becomes a BonCaisse of ready-made strings, then produire opens a PDF writer
 * in memory and the drawing helpers work down the page. The helpers keep no shared position:
 * ecrire and bloc take the y where they start and return the y below what they drew, and the
 * caller chains these values.
 */
#include "depenses/bon_caisse.h"

#include <QBuffer>
#include <QFontMetricsF>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPainterPath>
#include <QPdfWriter>
#include <QTextLayout>

#include "core/en_texte.h"
#include "core/erreur.h"
#include "core/lecteur_nombre.h"
#include "core/montants.h"
#include "core/preference.h"
#include "core/preferences_store.h"
#include "impression/document_pdf.h"
#include "impression/impression_routee.h"
#include "impression/polices_pdf.h"

namespace bonCaisse {
namespace {
// Page size in points: 210 mm / 25.4 * 72 = 595.28, and 297 mm gives 841.89. The margin of 20 mm
// is about 56.7 points.
constexpr double kLargeur = 595.28;
constexpr double kHauteur = 841.89;
constexpr double kMarge = 20 * kPointsParMm;

// The bytes are taken by value so that the coroutine frame owns them until the task is consumed.
QCoro::Task<QByteArray> octets(QByteArray pdf) { co_return pdf; }
ConstructeurPdf constructeur(const QByteArray& pdf) {
  // The lambda holds its own copy of the array, so it can run after the caller's reference has
  // gone.
  return [pdf](FormatPdf) { return bonCaisse::octets(pdf); };
}

// The text cut into at most `max` lines of that width; the last one ends with an ellipsis when
// text remains.
QStringList lignes(const QString& texte, const QFont& police, double largeur, int max) {
  QStringList r;
  if (texte.isEmpty()) return r;
  QTextLayout mise(texte, police, appareilMesurePdf());
  mise.beginLayout();
  QList<QPair<int, int>> morceaux;
  // The whole text is laid out, even beyond `max`, because the number of pieces is what later
  // tells whether some text was left over.
  for (QTextLine l = mise.createLine(); l.isValid(); l = mise.createLine()) {
    l.setLineWidth(largeur);
    morceaux.append({l.textStart(), l.textLength()});
  }
  mise.endLayout();
  const QFontMetricsF fm(police, appareilMesurePdf());
  for (int i = 0; i < morceaux.size() && i < max; ++i) {
    if (i == max - 1 && morceaux.size() > max)
      r << fm.elidedText(texte.mid(morceaux[i].first).simplified(), Qt::ElideRight, largeur);
    else
      r << texte.mid(morceaux[i].first, morceaux[i].second).trimmed();
  }
  return r;
}

double hauteur(const QFont& f) { return QFontMetricsF(f, appareilMesurePdf()).height(); }

// Draws lines from y in [x, x + largeur] with the alignment; gives the y under them.
double ecrire(QPainter& p, const QStringList& lignes, const QFont& f, double x, double y, double largeur,
              Qt::Alignment a) {
  p.setFont(f);
  const double h = hauteur(f);
  // An empty list leaves y unchanged, but a list with one empty string still uses a line: an empty
  // address takes no line, an empty phone number does.
  for (const QString& l : lignes) {
    // TextDontClip lets a line wider than its zone run past it instead of being cut; titles and
    // headings come here without going through lignes.
    p.drawText(QRectF(x, y, largeur, h), int(a | Qt::AlignVCenter) | Qt::TextDontClip, l);
    y += h;
  }
  return y;
}

// Everything the block holds, drawn from y; gives the y under it.
double bloc(QPainter& p, const BonCaisse& bon, double x, double y, double largeur) {
  const QFont f10 = polices_pdf::police(10);
  const QFont g10 = polices_pdf::police(10, true);
  const QFont g11 = polices_pdf::police(11, true);
  const double h10 = hauteur(f10);
  p.setFont(f10);
  p.drawText(QRectF(x, y, largeur, h10), Qt::AlignLeft | Qt::AlignVCenter,
             QStringLiteral("N°: ") + bon.numero);
  p.drawText(QRectF(x, y, largeur, h10), Qt::AlignRight | Qt::AlignVCenter,
             QStringLiteral("Date: ") + bon.date);
  y += h10 + 3;
  p.setPen(QPen(Qt::black, 0.3));
  p.drawLine(QPointF(x, y), QPointF(x + largeur, y));
  y += 4;
  // The widest label sets the column, so the values of all rows start at the same x.
  double largeurLibelle = 0;
  for (const auto& d : bon.details)
    largeurLibelle =
        std::max(largeurLibelle, QFontMetricsF(g10, appareilMesurePdf()).horizontalAdvance(d.first));
  for (const auto& d : bon.details) {
    ecrire(p, {d.first}, g10, x, y, largeurLibelle, Qt::AlignLeft);
    const double vx = x + largeurLibelle + 4;
    const QStringList v = bonCaisse::lignes(d.second, f10, largeur - largeurLibelle - 4, 2);
    const double fin = ecrire(p, v, f10, vx, y, largeur - largeurLibelle - 4, Qt::AlignLeft);
    // A row is at least one line high, even when its value is empty and draws nothing. With
    // 12-point lines, a two-line value moves y by 24 + 6 = 30, an empty or one-line value by 18.
    y = std::max(fin, y + h10) + 6;
  }
  // Label and amount share the same y, one at each edge, so only the second call's result counts
  // as the bottom of the block.
  ecrire(p, {bon.libelleMontant}, g11, x, y, largeur, Qt::AlignLeft);
  return ecrire(p, {bon.montant}, g11, x, y, largeur, Qt::AlignRight);
}

void dessiner(QPainter& p, const BonCaisse& bon) {
  const double x = kMarge + 15;
  // Content sits 15 points inside the margins on both sides: x is about 71.7 and the width about
  // 451.9.
  const double largeur = kLargeur - 2 * kMarge - 30;
  double y = kMarge + 10;
  p.setPen(Qt::black);
  y = ecrire(p, {bon.succursale}, polices_pdf::police(14, true), x, y, largeur, Qt::AlignHCenter);
  if (!bon.info.isEmpty())
    y = ecrire(p, {bon.info}, polices_pdf::police(10, false, true), x, y + 2, largeur, Qt::AlignHCenter);
  const QFont f10 = polices_pdf::police(10);
  y = ecrire(p, bonCaisse::lignes(bon.adresse, f10, largeur, 2), f10, x, y + 4, largeur, Qt::AlignHCenter);
  y = ecrire(p, {bon.telephone}, f10, x, y + 2, largeur, Qt::AlignHCenter);
  p.setPen(QPen(Qt::black, 0.5));
  p.drawLine(QPointF(x, y + 2), QPointF(x + largeur, y + 2));
  y += 2 + 6;
  y = ecrire(p, {bon.titre}, polices_pdf::police(14, true), x, y, largeur, Qt::AlignHCenter) + 8;

  // The block is measured by drawing it once off the page, then framed where it stands.
  const double debut = y;
  const double fin = bonCaisse::bloc(p, bon, x + 12, debut + 12, largeur - 24);
  QPainterPath cadre;
  // The block starts 12 below `debut` and the frame ends 12 below `fin`, which keeps the padding
  // equal. With debut = 200 and fin = 320, the height is 132 and the frame ends at 332.
  cadre.addRoundedRect(QRectF(x, debut, largeur, fin - debut + 12), 4, 4);
  p.setPen(QPen(Qt::black, 0.5));
  // The frame is painted after the text, so a filled brush would cover the block.
  p.setBrush(Qt::NoBrush);
  p.drawPath(cadre);
  y = fin + 12 + 8;

  if (bon.signatures.isEmpty()) return;
  // Each signature gets an equal share, with an 80-point line at its centre: two zones of about
  // 226 points have their centres near x + 113 and x + 339.
  const double part = largeur / bon.signatures.size();
  const QFont f = polices_pdf::police(10);
  for (int i = 0; i < bon.signatures.size(); ++i) {
    const double zx = x + i * part;
    const double fy =
        ecrire(p, {QStringLiteral("Signature ") + bon.signatures.at(i)}, f, zx, y, part, Qt::AlignHCenter);
    p.setPen(QPen(Qt::black, 1));
    const double cx = zx + part / 2;
    p.drawLine(QPointF(cx - 40, fy + 16), QPointF(cx + 40, fy + 16));
  }
}
}  // namespace

QByteArray produire(const BonCaisse& bon) {
  QByteArray octets;
  QBuffer tampon(&octets);
  tampon.open(QIODevice::WriteOnly);
  {
    QPdfWriter ecrivain(&tampon);
    // At 72 dots per inch one painter unit is one point, which the constants and spacings here
    // rely on.
    ecrivain.setResolution(72);
    ecrivain.setCreator(QStringLiteral("Meruva"));
    ecrivain.setTitle(bon.titre);
    // ExactMatch keeps the given size from being swapped for a nearby standard one. The layout has
    // zero margins because dessiner adds kMarge itself; margins in both places would shift
    // everything twice.
    const QPageSize taille(QSizeF(kLargeur, kHauteur), QPageSize::Point, QString(), QPageSize::ExactMatch);
    ecrivain.setPageLayout(QPageLayout(taille, QPageLayout::Portrait, QMarginsF(0, 0, 0, 0)));
    QPainter p;
    if (!p.begin(&ecrivain)) throw ErreurMeruva(QStringLiteral("Impossible de préparer le bon"));
    p.setRenderHint(QPainter::Antialiasing);
    bonCaisse::dessiner(p, bon);
    // Ending the painter finishes the document in the buffer, and the scope then destroys the
    // writer before the bytes are returned.
    p.end();
  }
  return octets;
}

BonCaisse avecEntete() {
  const PreferencesStore& p = PreferencesStore::instance();
  BonCaisse b;
  b.succursale = preference::nomSuccursale();
  b.adresse = p.texte(QStringLiteral("adresse"));
  b.telephone = p.texte(QStringLiteral("telephone"));
  b.info = p.texte(QStringLiteral("info"));
  return b;
}

QString montantDevise(const QVariant& montant, const QVariant& devise) {
  // An amount that cannot be read is printed as zero rather than stopping the voucher.
  return montants::formatMontant(lecteurNombre::valeur(montant).value_or(0), enTexte::valeur(devise));
}

BonCaisse _buildBonDeSortieContent(const Row& d) {
  BonCaisse b = avecEntete();
  b.titre = QStringLiteral("BON DE SORTIE");
  b.numero = enTexte::valeur(d.value(QStringLiteral("iu")));
  b.date = enTexte::valeur(d.value(QStringLiteral("date_operation")));
  // The pairs are printed in this order, one row each.
  b.details = {{QStringLiteral("Motif:"), enTexte::valeur(d.value(QStringLiteral("motif")))},
               {QStringLiteral("Bénéficiaire:"), enTexte::valeur(d.value(QStringLiteral("beneficiaire")))},
               {QStringLiteral("Caissier(ère):"), enTexte::valeur(d.value(QStringLiteral("user")))},
               {QStringLiteral("Catégorie:"), enTexte::valeur(d.value(QStringLiteral("categorie")))}};
  b.montant = montantDevise(d.value(QStringLiteral("montant")), d.value(QStringLiteral("devise")));
  b.signatures = {QStringLiteral("Bénéficiaire"), QStringLiteral("Caissier")};
  return b;
}

QCoro::Task<bool> _printBonDeSortie(Row depense) {
  // The page is built before any printing starts, so a failure to produce it reaches the awaiting
  // caller as an exception.
  const QByteArray pdf = produire(_buildBonDeSortieContent(depense));
  // Whatever format the printer asks for, the voucher stays the A4 page.
  co_return co_await ImpressionRoutee::layoutPdf(constructeur(pdf), UsageImpression::document);
}
}  // namespace bonCaisse
