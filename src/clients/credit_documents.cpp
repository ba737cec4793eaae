/*
 * Lays out credit sales documents as PDF bytes: an invoice, on a till roll or on A4, and a debt
 * payment receipt on a roll. Each builder fills a DocumentPdf with blocks from top to bottom, then
 * produire renders it and can hand back the page size. The blocks defined here answer
 * decouper(width) with slices that know their height and how to draw themselves, so measuring
 * comes first and painting later. The amounts come from loosely typed rows, where an unreadable
 * number counts as 0. Nothing is converted between currencies here: the converted figures are read
 * from the rows or from the document's fields.
 */
#include "clients/credit_documents.h"

#include <QFontMetricsF>
#include <QHash>
#include <QPainter>
#include <algorithm>
#include <array>
#include <cmath>

#include "clients/credit_service.h"
#include "core/formats_date.h"
#include "core/lecteur_nombre.h"
#include "core/montants.h"
#include "impression/blocs_pdf.h"
#include "impression/document_pdf.h"
#include "impression/largeur_ticket.h"
#include "impression/police_recu.h"
#include "impression/polices_pdf.h"

namespace creditDocuments {
namespace {
// Takes the bytes by value so that the coroutine frame holds its own copy, whatever becomes of the
// caller's variable.
QCoro::Task<QByteArray> octetsPdf(QByteArray pdf) { co_return pdf; }
}  // namespace
}  // namespace creditDocuments

// Wraps an already built PDF as a builder: the requested format is ignored and the same bytes come
// back for each one.
std::function<QCoro::Task<QByteArray>(FormatPdf)> constructeurPdfCredit(QByteArray pdf) {
  // The lambda is not itself a coroutine; it hands its capture to octetsPdf as an argument. A
  // coroutine lambda would read `pdf` through the closure, which may be destroyed before the task
  // finishes.
  return [pdf](FormatPdf) { return creditDocuments::octetsPdf(pdf); };
}

// Both roll documents take their width from here, so they follow the same ticket setting, with
// kRouleauDefautCredit as the fallback.
double largeurRouleauCredit() { return LargeurTicket::largeurPdfOu(kRouleauDefautCredit); }

// Three sources in order of precedence: the open row, then the settled record, then the payments
// alone. With only payments totalling 80 known, the invoice reads total 80, paid 80, remaining 0.
void FactureCreditDoc::totaux(double& total, double& paye, double& reste) const {
  if (ligne) {
    total = lecteurNombre::valeur(ligne->value(QStringLiteral("total"))).value_or(0);
    paye = lecteurNombre::valeur(ligne->value(QStringLiteral("paye"))).value_or(0);
    reste = lecteurNombre::valeur(ligne->value(QStringLiteral("reste"))).value_or(0);
    return;
  }
  // A settled record owes nothing by definition, so its remainder is set to 0 rather than read
  // from the row.
  if (soldee) {
    total = lecteurNombre::valeur(soldee->value(QStringLiteral("total"))).value_or(0);
    paye = lecteurNombre::valeur(soldee->value(QStringLiteral("paye"))).value_or(0);
    reste = 0;
    return;
  }
  total = totalEncaisse;
  paye = totalEncaisse;
  reste = 0;
}

// Read from the settled record alone: an invoice known only by its open row or its payments gives
// 0, and the refund line is then left out.
double FactureCreditDoc::aRendre() const {
  return soldee ? lecteurNombre::valeur(soldee->value(QStringLiteral("a_rendre"))).value_or(0) : 0;
}

// Only the open row can name a currency; a settled invoice, or a row whose currency is empty, is
// shown in the pivot currency.
QString FactureCreditDoc::deviseFacture() const {
  const QString d = ligne ? ligne->value(QStringLiteral("devise")).toString() : QString();
  return d.isEmpty() ? pivot : d;
}

namespace creditDocuments {
namespace {
double taille(double t) { return PoliceRecu::auto_(t); }

StylePdf styleTexte(double taille, bool gras = false, AlignementPdf a = AlignementPdf::gauche) {
  StylePdf s;
  // The parameter hides the function of the same name, hence the qualified call.
  s.taille = creditDocuments::taille(taille);
  s.gras = gras;
  s.alignement = a;
  return s;
}

// Width of the text on a single line, measured with the same font attributes as the style and on
// the PDF measuring device, so that it agrees with the units of the layout.
double largeurTexte(const QString& t, const StylePdf& s) {
  return QFontMetricsF(polices_pdf::police(s.taille, s.gras, s.italique), appareilMesurePdf())
      .horizontalAdvance(t);
}

// One row: the left text wraps in what the right one leaves; `marge` above and below.
class Paire : public BlocPdf {
 public:
  // `style` serves both sides; decouper changes only the alignment of the right one.
  Paire(QString gauche, QString droite, StylePdf style, double marge = 0)
      : _gauche(std::move(gauche)), _droite(std::move(droite)), _style(std::move(style)), _marge(marge) {}
  DecoupePdf decouper(double largeur) const override {
    // The right text gets its own width plus one spare unit, capped at three quarters of the row.
    // In a row of 200, a text 60 wide takes 61 and leaves 136 to the left one; a text 190 wide is
    // held to 150 and leaves 47.
    const double ld = std::min(largeur * 0.75, largeurTexte(_droite, _style) + 1);
    StylePdf sd = _style;
    sd.alignement = AlignementPdf::droite;
    const TexteMesurePdf d = mesurerTextePdf(_droite, sd, ld);
    // The gap of 3 keeps the two texts apart, and the floor of 1 keeps the measuring width
    // positive on a very narrow row.
    const TexteMesurePdf g = mesurerTextePdf(_gauche, _style, std::max(1.0, largeur - ld - 3));
    TranchePdf t;
    // The taller side sets the height, so a wrapped left text never runs into the next block.
    t.hauteur = std::max(g.hauteur, d.hauteur) + 2 * _marge;
    // Measured texts are captured by value because the slice is drawn after decouper has returned.
    // The right text is placed from the width given at drawing time, less its own column.
    t.dessiner = [g, d, ld, m = _marge](QPainter& p, double x, double y, double l) {
      g.dessiner(p, x, y + m);
      d.dessiner(p, x + l - ld, y + m);
    };
    DecoupePdf r;
    r.tranches.push_back(std::move(t));
    return r;
  }

 private:
  QString _gauche, _droite;
  StylePdf _style;
  double _marge;
};

// Blocks stacked in one column.
class Pile : public BlocPdf {
 public:
  // Returns the pile for chaining, not the new block as DocumentPdf::ajouter does; a block that
  // must be filled later has to be built beforehand.
  template <class B, class... A>
  Pile& ajouter(A&&... args) {
    _blocs.push_back(std::make_unique<B>(std::forward<A>(args)...));
    return *this;
  }
  // Keeps the children's slices separate, in the order they were added. Only the slices are passed
  // on: a child's enteteRepete is not.
  DecoupePdf decouper(double largeur) const override {
    DecoupePdf d;
    for (const auto& b : _blocs) {
      DecoupePdf e = b->decouper(largeur);
      for (auto& t : e.tranches) d.tranches.push_back(std::move(t));
    }
    return d;
  }
  // The whole pile as one slice, so that it sits beside another.
  DecoupePdf enUneTranche(double largeur) const {
    // The slices are shared between copies of the drawing function and outlive this call, so the
    // closure needs neither the pile nor a deep copy.
    auto tranches = std::make_shared<std::vector<TranchePdf>>(decouper(largeur).tranches);
    double h = 0;
    for (const auto& t : *tranches) h += t.hauteur;
    DecoupePdf d;
    d.tranches.push_back({h, [tranches](QPainter& p, double x, double y, double l) {
                            for (const auto& t : *tranches) {
                              t.dessiner(p, x, y, l);
                              // `y` is the closure's own copy, moved down by each slice's height:
                              // slices of 12 and 20 are drawn at y and y + 12.
                              y += t.hauteur;
                            }
                          }});
    return d;
  }

 private:
  std::vector<std::unique_ptr<BlocPdf>> _blocs;
};

class BlocPile : public BlocPdf {
 public:
  explicit BlocPile(std::unique_ptr<Pile> pile) : _pile(std::move(pile)) {}
  DecoupePdf decouper(double largeur) const override { return _pile->enUneTranche(largeur); }

 private:
  std::unique_ptr<Pile> _pile;
};

// A block of `largeurBloc` against the right margin.
class ADroite : public BlocPdf {
 public:
  ADroite(std::unique_ptr<Pile> pile, double largeurBloc) : _pile(std::move(pile)), _largeur(largeurBloc) {}
  DecoupePdf decouper(double largeur) const override {
    // A column narrower than the block shrinks it, so the block never starts left of the margin.
    const double l = std::min(_largeur, largeur);
    DecoupePdf d = _pile->enUneTranche(l);
    // The original drawing function is copied out before the slice's own is replaced; the new one
    // calls it with a shifted x. In a column of 500, a block of 240 starts at x + 260.
    auto dessin = d.tranches.front().dessiner;
    d.tranches.front().dessiner = [dessin, l](QPainter& p, double x, double y, double lt) {
      dessin(p, x + lt - l, y, l);
    };
    return d;
  }

 private:
  std::unique_ptr<Pile> _pile;
  double _largeur;
};

// Two piles at the left and right edges, tops aligned.
class Entete : public BlocPdf {
 public:
  // Both piles are needed: decouper dereferences them without a test.
  Entete(std::unique_ptr<Pile> gauche, std::unique_ptr<Pile> droite)
      : _gauche(std::move(gauche)), _droite(std::move(droite)) {}
  DecoupePdf decouper(double largeur) const override {
    // Each side gets half the width less 6, which leaves a gutter of 12. For a width of 500 the
    // columns are 244 wide and the right one starts at x + 256; the drawing function below must
    // use the same split as the measuring here.
    auto g = std::make_shared<TranchePdf>(_gauche->enUneTranche(largeur / 2 - 6).tranches.front());
    auto d = std::make_shared<TranchePdf>(_droite->enUneTranche(largeur / 2 - 6).tranches.front());
    DecoupePdf r;
    r.tranches.push_back(
        {std::max(g->hauteur, d->hauteur), [g, d](QPainter& p, double x, double y, double l) {
           g->dessiner(p, x, y, l / 2 - 6);
           d->dessiner(p, x + l / 2 + 6, y, l / 2 - 6);
         }});
    return r;
  }

 private:
  std::unique_ptr<Pile> _gauche, _droite;
};

// A table with a dark header, a thin light line under each row and column widths from the content.
class Table : public BlocPdf {
 public:
  // The two lists are matched by index, and the number of headers fixes the number of columns.
  Table(QStringList entetes, QList<AlignementPdf> alignements)
      : _entetes(std::move(entetes)), _alignements(std::move(alignements)) {}
  // May be called after the table has joined the document, since rows are read only in decouper,
  // but before the document is produced. A short row leaves its last cells empty, and cells beyond
  // the headers are not drawn.
  void ligne(QStringList cellules) { _lignes << cellules; }
  // Column widths are worked out over the whole content first, so that the header and each row,
  // cut as separate slices, line up.
  DecoupePdf decouper(double largeur) const override {
    const StylePdf corps = styleTexte(9);
    StylePdf entete = styleTexte(9, true);
    entete.couleur = Qt::white;
    const qsizetype n = _entetes.size();
    std::vector<double> naturelle(n, 0);
    for (qsizetype c = 0; c < n; ++c) {
      // Starts from the header in bold, then widens to the longest body cell. The 8 added below is
      // the padding, 4 on each side, that tranche takes off again.
      naturelle[c] = largeurTexte(_entetes[c], entete);
      for (const QStringList& l : _lignes)
        naturelle[c] = std::max(naturelle[c], largeurTexte(l.value(c), corps));
      naturelle[c] += 8;
    }
    double somme = 0;
    for (double v : naturelle) somme += v;
    std::vector<double> largeurs(n);
    // Scales the natural widths to fill the table exactly, up or down. Natural widths of 100, 50
    // and 50 in 400 become 200, 100 and 100; when the content is too wide, the columns shrink in
    // proportion and the cells are measured in what is left.
    for (qsizetype c = 0; c < n; ++c) largeurs[c] = naturelle[c] * largeur / std::max(1.0, somme);
    DecoupePdf d;
    d.enteteRepete = tranche(_entetes, largeurs, entete, true);
    // The header serves twice: as the one to repeat and, copied, as the first slice. Only the copy
    // is tied to its successor, so that the header is not left alone without its first row.
    d.tranches.push_back(*d.enteteRepete);
    d.tranches.back().lieeALaSuivante = true;
    for (const QStringList& l : _lignes) d.tranches.push_back(tranche(l, largeurs, corps, false));
    return d;
  }

 private:
  TranchePdf tranche(const QStringList& cellules, const std::vector<double>& largeurs, const StylePdf& style,
                     bool entete) const {
    std::vector<TexteMesurePdf> textes;
    // Minimum heights, 22 for the header and 18 for a row. A taller cell raises the whole slice to
    // its text height plus 6: a text 30 high gives 36.
    double h = entete ? 22 : 18;
    for (size_t c = 0; c < largeurs.size(); ++c) {
      StylePdf s = style;
      s.alignement = _alignements.value(qsizetype(c));
      // value() gives an empty text for a missing cell, so there is one measured text per column
      // and `textes` and `largeurs` can be walked together.
      textes.push_back(mesurerTextePdf(cellules.value(qsizetype(c)), s, std::max(1.0, largeurs[c] - 8)));
      h = std::max(h, textes.back().hauteur + 6);
    }
    TranchePdf t;
    t.hauteur = h;
    t.dessiner = [textes, largeurs, entete, h](QPainter& p, double x, double y, double l) {
      if (entete) p.fillRect(QRectF(x, y, l, h), QColor(0x37, 0x47, 0x4F));
      double cx = x;
      for (size_t c = 0; c < textes.size(); ++c) {
        // Centres each cell vertically by its own height: in a slice of 36, a text 12 high starts
        // 12 below the top.
        textes[c].dessiner(p, cx + 4, y + (h - textes[c].hauteur) / 2);
        cx += largeurs[c];
      }
      p.setPen(QPen(QColor(0xE0, 0xE0, 0xE0), 0.5));
      // Raised by half the pen's width so that the 0.5 stroke stays within the slice and the next
      // one does not cover it.
      p.drawLine(QPointF(x, y + h - 0.25), QPointF(x + l, y + h - 0.25));
    };
    return t;
  }

  QStringList _entetes;
  QList<AlignementPdf> _alignements;
  QList<QStringList> _lignes;
};

// A payment row without a currency is taken to be in the pivot currency.
QString deviseLigne(const Row& l, const QString& pivot) {
  const QString d = l.value(QStringLiteral("devise")).toString();
  return d.isEmpty() ? pivot : d;
}

// `taille` may be null when the caller has no use for the page size.
QByteArray produire(DocumentPdf& doc, QSizeF* taille) {
  QByteArray pdf = doc.produire();
  if (taille) *taille = doc.taillePage();
  return pdf;
}

// Two lines per article, name then quantity, unit price and total, and a third for a discount. The
// total is printed as stored, not recomputed from quantity, price and discount. With no articles
// nothing is added.
void articlesRouleau(DocumentPdf& doc, const FactureCreditDoc& f, const QString& devise) {
  for (const Row& a : f.articles) {
    // An article without a currency takes the invoice's, whereas a payment without one takes the
    // pivot.
    const QString da = a.value(QStringLiteral("devise")).toString().isEmpty()
                           ? devise
                           : a.value(QStringLiteral("devise")).toString();
    doc.ajouter<TextePdf>(a.value(QStringLiteral("produit")).toString(), styleTexte(8));
    doc.ajouter<Paire>(
        montants::formatQuantiteFr(lecteurNombre::valeur(a.value(QStringLiteral("qte"))).value_or(0)) +
            QStringLiteral(" x ") +
            montants::formatFr(lecteurNombre::valeur(a.value(QStringLiteral("pv"))).value_or(0), 2),
        montants::formatMontant(lecteurNombre::valeur(a.value(QStringLiteral("tot_pv"))).value_or(0), da),
        styleTexte(7.5));
    const double remise = lecteurNombre::valeur(a.value(QStringLiteral("remise"))).value_or(0);
    if (remise > 0)
      doc.ajouter<Paire>(QStringLiteral("  remise"),
                         QLatin1Char('-') + montants::formatFr(remise, 2) + QLatin1Char(' ') + da,
                         styleTexte(7.5));
  }
}
}  // namespace
}  // namespace creditDocuments

// Prepares the figures and the payment lists once, then follows one of two separate layouts: the
// roll returns early and the A4 page comes after it. A change to the content usually has to be
// made in both.
QByteArray pdfFactureCredit(const FactureCreditDoc& f, bool thermique, QSizeF* taille) {
  double total = 0, paye = 0, reste = 0;
  f.totaux(total, paye, reste);
  const QString devise = f.deviseFacture();
  // Keeps the day of an ISO moment: "2024-05-03T10:15" gives "2024-05-03". The date exists only
  // with an open row; otherwise it stays empty and both layouts leave its line out.
  const QString date =
      f.ligne ? f.ligne->value(QStringLiteral("date")).toString().section(QLatin1Char('T'), 0, 0) : QString();
  // Cancelled payments are set apart because the roll lists only the valid ones; both layouts then
  // state how many were cancelled. Each list keeps the order of the payments.
  QList<Row> valides, annulees;
  for (const QVariant& v : f.paiements)
    (v.toMap().value(QStringLiteral("annule")).toBool() ? annulees : valides) << v.toMap();
  // Compared without regard to case, so "usd" against "USD" is not a foreign payment and gets no
  // converted amount.
  auto autreDevise = [&](const Row& l) {
    return creditDocuments::deviseLigne(l, f.pivot).toUpper() != f.pivot.toUpper();
  };
  // The amount in the currency the customer handed over; pivotLigne gives its counterpart in the
  // pivot.
  auto montantLigne = [&](const Row& l) {
    return montants::formatMontant(lecteurNombre::valeur(l.value(QStringLiteral("montant"))).value_or(0),
                                   creditDocuments::deviseLigne(l, f.pivot));
  };
  // Reads the converted amount stored with the payment, so the document does not depend on today's
  // rate.
  auto pivotLigne = [&](const Row& l) {
    return montants::formatFr(lecteurNombre::valeur(l.value(QStringLiteral("montant_pivot"))).value_or(0),
                              2) +
           QLatin1Char(' ') + f.pivot;
  };

  if (thermique) {
    DocumentPdf doc(FormatPdf::rouleau(largeurRouleauCredit(), 6));
    doc.setTitre(QStringLiteral("Facture à crédit ") + f.facture);
    doc.ajouter<TextePdf>(f.entreprise, creditDocuments::styleTexte(11, true, AlignementPdf::centre));
    if (!f.succursale.isEmpty())
      doc.ajouter<TextePdf>(f.succursale, creditDocuments::styleTexte(8, false, AlignementPdf::centre));
    doc.ajouter<EspacePdf>(3);
    doc.ajouter<TextePdf>(QStringLiteral("FACTURE À CRÉDIT"),
                          creditDocuments::styleTexte(9, true, AlignementPdf::centre));
    doc.ajouter<EspacePdf>(3);
    doc.ajouter<TextePdf>(QStringLiteral("N° ") + f.facture, creditDocuments::styleTexte(8, true));
    doc.ajouter<TextePdf>(QStringLiteral("Client : ") + f.client, creditDocuments::styleTexte(8));
    if (!date.isEmpty())
      doc.ajouter<TextePdf>(QStringLiteral("Date facture : ") + date, creditDocuments::styleTexte(8));
    doc.ajouter<TextePdf>(QStringLiteral("Édité le : ") + f.edition, creditDocuments::styleTexte(8));
    if (!f.agent.isEmpty())
      doc.ajouter<TextePdf>(QStringLiteral("Agent : ") + f.agent, creditDocuments::styleTexte(8));
    doc.ajouter<FiletPdf>(0.5);
    doc.ajouter<TextePdf>(QStringLiteral("ARTICLES"), creditDocuments::styleTexte(8, true));
    creditDocuments::articlesRouleau(doc, f, devise);
    doc.ajouter<FiletPdf>(0.5);
    doc.ajouter<creditDocuments::Paire>(QStringLiteral("TOTAL"), montants::formatMontant(total, devise),
                                        creditDocuments::styleTexte(9, true));
    doc.ajouter<creditDocuments::Paire>(QStringLiteral("Payé"), montants::formatMontant(paye, devise),
                                        creditDocuments::styleTexte(8));
    doc.ajouter<creditDocuments::Paire>(QStringLiteral("RESTE"), montants::formatMontant(reste, devise),
                                        creditDocuments::styleTexte(9, true));
    // Tested in cents rather than on the raw double, so that a tiny floating-point residue does
    // not print a refund line.
    if (montants::centimes(f.aRendre()) > 0)
      doc.ajouter<creditDocuments::Paire>(QStringLiteral("À REMBOURSER"),
                                          montants::formatMontant(f.aRendre(), devise),
                                          creditDocuments::styleTexte(9, true));
    doc.ajouter<FiletPdf>(0.5);
    doc.ajouter<TextePdf>(QStringLiteral("PAIEMENTS EFFECTUÉS"), creditDocuments::styleTexte(8, true));
    if (valides.isEmpty())
      doc.ajouter<TextePdf>(QStringLiteral("Aucun paiement enregistré."), creditDocuments::styleTexte(8));
    for (const Row& l : std::as_const(valides)) {
      QString gauche =
          formatsDate::momentLisible(l.value(QStringLiteral("date_operation")), formatsDate::kMomentA);
      const QString mode = l.value(QStringLiteral("mode_paiement")).toString().trimmed();
      if (!mode.isEmpty()) gauche += QStringLiteral(" · ") + mode;
      doc.ajouter<creditDocuments::Paire>(gauche, montantLigne(l), creditDocuments::styleTexte(7.5));
      // A payment made in another currency gets a second line with its pivot value, which is what
      // makes the total below verifiable.
      if (autreDevise(l))
        doc.ajouter<TextePdf>(QStringLiteral("    soit ") + pivotLigne(l), creditDocuments::styleTexte(7));
    }
    // The total comes from the document, not from adding the lines above, and is in the pivot
    // because those lines may mix currencies.
    if (!valides.isEmpty())
      doc.ajouter<creditDocuments::Paire>(QStringLiteral("Total encaissé"),
                                          montants::formatFr(f.totalEncaisse, 2) + QLatin1Char(' ') + f.pivot,
                                          creditDocuments::styleTexte(8, true));
    if (!annulees.isEmpty())
      doc.ajouter<TextePdf>(
          QString::number(annulees.size()) + QStringLiteral(" paiement(s) annulé(s), non comptés."),
          creditDocuments::styleTexte(7));
    // Payments on an earlier debt are mentioned apart, as they belong to neither this invoice's
    // list nor its total.
    if (montants::centimes(f.horsFacture) > 0)
      doc.ajouter<TextePdf>(QStringLiteral("Dette antérieure : ") + montants::formatFr(f.horsFacture, 2) +
                                QLatin1Char(' ') + f.pivot + QStringLiteral(" versés hors facture."),
                            creditDocuments::styleTexte(7));
    doc.ajouter<EspacePdf>(6);
    doc.ajouter<TextePdf>(QStringLiteral("Merci de votre confiance"),
                          creditDocuments::styleTexte(8, false, AlignementPdf::centre));
    return creditDocuments::produire(doc, taille);
  }

  DocumentPdf doc(FormatPdf::a4(24));
  doc.setTitre(QStringLiteral("Facture à crédit ") + f.facture);
  // The two heading piles are filled completely before being moved into Entete; after the move
  // these pointers are empty.
  auto gauche = std::make_unique<creditDocuments::Pile>();
  gauche->ajouter<TextePdf>(f.entreprise, creditDocuments::styleTexte(16, true));
  if (!f.succursale.isEmpty()) gauche->ajouter<TextePdf>(f.succursale, creditDocuments::styleTexte(10));
  auto droite = std::make_unique<creditDocuments::Pile>();
  droite->ajouter<TextePdf>(QStringLiteral("FACTURE À CRÉDIT"),
                            creditDocuments::styleTexte(16, true, AlignementPdf::droite));
  droite->ajouter<TextePdf>(QStringLiteral("N° ") + f.facture,
                            creditDocuments::styleTexte(11, false, AlignementPdf::droite));
  if (!date.isEmpty())
    droite->ajouter<TextePdf>(QStringLiteral("Date : ") + date,
                              creditDocuments::styleTexte(10, false, AlignementPdf::droite));
  droite->ajouter<TextePdf>(QStringLiteral("Édité le ") + f.edition,
                            creditDocuments::styleTexte(9, false, AlignementPdf::droite));
  doc.ajouter<creditDocuments::Entete>(std::move(gauche), std::move(droite));
  doc.ajouter<EspacePdf>(12);
  doc.ajouter<TextePdf>(QStringLiteral("Client : ") + f.client, creditDocuments::styleTexte(12, true));
  if (!f.agent.isEmpty())
    doc.ajouter<TextePdf>(QStringLiteral("Agent : ") + f.agent, creditDocuments::styleTexte(10));
  doc.ajouter<EspacePdf>(12);
  doc.ajouter<TextePdf>(QStringLiteral("Articles"), creditDocuments::styleTexte(12, true));
  doc.ajouter<EspacePdf>(4);
  using A = AlignementPdf;
  // DocumentPdf::ajouter returns the block it has just added, so the rows are put in through this
  // reference while the document owns the table.
  auto& articles =
      doc.ajouter<creditDocuments::Table>(QStringList{"Produit", "Qté", "P.U.", "Remise", "Total"},
                                          QList<A>{A::gauche, A::centre, A::droite, A::droite, A::droite});
  // Keeps a row under the header when there is nothing to list; the empty cells hold the other
  // columns.
  if (f.articles.isEmpty()) articles.ligne({QStringLiteral("Aucun article"), {}, {}, {}, {}});
  for (const Row& a : f.articles) {
    const double remise = lecteurNombre::valeur(a.value(QStringLiteral("remise"))).value_or(0);
    const QString da = a.value(QStringLiteral("devise")).toString().isEmpty()
                           ? devise
                           : a.value(QStringLiteral("devise")).toString();
    articles.ligne(
        {a.value(QStringLiteral("produit")).toString(),
         montants::formatQuantiteFr(lecteurNombre::valeur(a.value(QStringLiteral("qte"))).value_or(0)),
         montants::formatFr(lecteurNombre::valeur(a.value(QStringLiteral("pv"))).value_or(0), 2),
         remise > 0 ? montants::formatFr(remise, 2) : QStringLiteral("-"),
         montants::formatFr(lecteurNombre::valeur(a.value(QStringLiteral("tot_pv"))).value_or(0), 2) +
             QLatin1Char(' ') + da});
  }
  doc.ajouter<EspacePdf>(10);
  auto bloc = std::make_unique<creditDocuments::Pile>();
  bloc->ajouter<creditDocuments::Paire>(QStringLiteral("Total facture"),
                                        montants::formatMontant(total, devise),
                                        creditDocuments::styleTexte(10), 1);
  bloc->ajouter<creditDocuments::Paire>(QStringLiteral("Déjà payé"), montants::formatMontant(paye, devise),
                                        creditDocuments::styleTexte(10), 1);
  bloc->ajouter<FiletPdf>(0.5, QColor(0x9E, 0x9E, 0x9E), false, 2.75);
  bloc->ajouter<creditDocuments::Paire>(QStringLiteral("Reste à payer"),
                                        montants::formatMontant(reste, devise),
                                        creditDocuments::styleTexte(11, true), 1);
  if (montants::centimes(f.aRendre()) > 0)
    bloc->ajouter<creditDocuments::Paire>(QStringLiteral("À rembourser au client"),
                                          montants::formatMontant(f.aRendre(), devise),
                                          creditDocuments::styleTexte(11, true), 1);
  // The same width of 240 is used for the payments total further down, so both blocks share their
  // left and right edges.
  doc.ajouter<creditDocuments::ADroite>(std::move(bloc), 240);
  doc.ajouter<EspacePdf>(16);
  doc.ajouter<TextePdf>(QStringLiteral("Paiements effectués"), creditDocuments::styleTexte(12, true));
  doc.ajouter<EspacePdf>(4);
  // Tests all the payments, not just the valid ones, because this table also shows the cancelled
  // ones, marked in the last column. An invoice with only cancelled payments therefore gets the
  // table and its total, where the roll says that none is recorded.
  if (f.paiements.isEmpty()) {
    doc.ajouter<TextePdf>(QStringLiteral("Aucun paiement enregistré pour cette facture."),
                          creditDocuments::styleTexte(10));
  } else {
    auto& table = doc.ajouter<creditDocuments::Table>(
        QStringList{"Date", "Mode", "Encaissé par", "Montant", "Converti", "État"},
        QList<A>{A::gauche, A::gauche, A::gauche, A::droite, A::droite, A::centre});
    for (const QVariant& v : f.paiements) {
      const Row l = v.toMap();
      table.ligne(
          {formatsDate::momentLisible(l.value(QStringLiteral("date_operation")), formatsDate::kMomentA),
           l.value(QStringLiteral("mode_paiement")).toString(), l.value(QStringLiteral("user")).toString(),
           montantLigne(l), autreDevise(l) ? pivotLigne(l) : QStringLiteral("-"),
           l.value(QStringLiteral("annule")).toBool() ? QStringLiteral("Annulé") : QStringLiteral("Validé")});
    }
    doc.ajouter<EspacePdf>(6);
    auto encaisse = std::make_unique<creditDocuments::Pile>();
    encaisse->ajouter<creditDocuments::Paire>(
        QStringLiteral("Total encaissé"), montants::formatFr(f.totalEncaisse, 2) + QLatin1Char(' ') + f.pivot,
        creditDocuments::styleTexte(11, true), 1);
    doc.ajouter<creditDocuments::ADroite>(std::move(encaisse), 240);
  }
  // Explains why the rows marked as cancelled do not add up with the total.
  if (!annulees.isEmpty()) {
    doc.ajouter<EspacePdf>(6);
    doc.ajouter<TextePdf>(
        QString::number(annulees.size()) +
            QStringLiteral(" paiement(s) annulé(s) : affiché(s) pour mémoire, non comptés dans le "
                           "total."),
        creditDocuments::styleTexte(9));
  }
  if (montants::centimes(f.horsFacture) > 0) {
    doc.ajouter<EspacePdf>(6);
    doc.ajouter<TextePdf>(
        QStringLiteral("Ce client a par ailleurs ") + montants::formatFr(f.horsFacture, 2) +
            QLatin1Char(' ') + f.pivot +
            QStringLiteral(" versés sur sa dette antérieure, non rattachée à une facture. Ce "
                           "montant ne figure pas dans le tableau ci-dessus."),
        creditDocuments::styleTexte(9));
  }
  return creditDocuments::produire(doc, taille);
}

// Sums the rows by currency, prints one set of totals for each, then details the invoices one by
// one. Amounts in different currencies are never added together.
QByteArray pdfRecuDette(const RecuDetteDoc& r, QSizeF* taille) {
  DocumentPdf doc(FormatPdf::rouleau(largeurRouleauCredit(), 6));
  doc.setTitre(QStringLiteral("Reçu de paiement de dette"));
  doc.ajouter<TextePdf>(r.entreprise, creditDocuments::styleTexte(11, true, AlignementPdf::centre));
  if (!r.succursale.isEmpty())
    doc.ajouter<TextePdf>(r.succursale, creditDocuments::styleTexte(8, false, AlignementPdf::centre));
  doc.ajouter<EspacePdf>(3);
  doc.ajouter<TextePdf>(QStringLiteral("RECU DE PAIEMENT DE DETTE"),
                        creditDocuments::styleTexte(9, true, AlignementPdf::centre));
  doc.ajouter<EspacePdf>(3);
  doc.ajouter<TextePdf>(QStringLiteral("Client : ") + r.client, creditDocuments::styleTexte(8));
  doc.ajouter<TextePdf>(QStringLiteral("Date : ") + r.date, creditDocuments::styleTexte(8));
  doc.ajouter<TextePdf>(QStringLiteral("Agent : ") + r.agent, creditDocuments::styleTexte(8));
  doc.ajouter<FiletPdf>(0.5);
  doc.ajouter<creditDocuments::Paire>(QStringLiteral("Paye aujourd'hui :"),
                                      montants::formatMontant(r.montant, r.devise),
                                      creditDocuments::styleTexte(9, true));
  doc.ajouter<TextePdf>(QStringLiteral("Mode : ") + r.mode, creditDocuments::styleTexte(8));
  doc.ajouter<FiletPdf>(0.5);
  doc.ajouter<TextePdf>(QStringLiteral("Situation par devise"), creditDocuments::styleTexte(8));
  // Holds the currencies in the order they first appear, because QHash iterates in no defined
  // order and the receipt's blocks would otherwise move about.
  QStringList devises;
  QHash<QString, std::array<double, 3>> sommes;
  for (const Row& l : r.lignes) {
    const QString d = l.value(QStringLiteral("devise")).toString();
    // Must be tested before sommes[d] below, which inserts the key: after it, no currency would
    // ever look new.
    if (!sommes.contains(d)) devises << d;
    // A new key starts with three zeros: total, paid, remaining. USD rows of 100/40/60 and
    // 50/30/20 add up to 150/70/80, even with a row in another currency between them. The currency
    // is used as written, so an empty one forms a group of its own.
    auto& s = sommes[d];
    s[0] += lecteurNombre::valeur(l.value(QStringLiteral("total"))).value_or(0);
    s[1] += lecteurNombre::valeur(l.value(QStringLiteral("paye"))).value_or(0);
    s[2] += lecteurNombre::valeur(l.value(QStringLiteral("reste"))).value_or(0);
  }
  for (const QString& d : std::as_const(devises)) {
    const auto& s = sommes[d];
    doc.ajouter<creditDocuments::Paire>(QStringLiteral("Total du (") + d + QLatin1Char(')'),
                                        montants::formatFr(s[0], 2), creditDocuments::styleTexte(8));
    doc.ajouter<creditDocuments::Paire>(QStringLiteral("Total paye (") + d + QLatin1Char(')'),
                                        montants::formatFr(s[1], 2), creditDocuments::styleTexte(8));
    doc.ajouter<creditDocuments::Paire>(QStringLiteral("Reste (") + d + QLatin1Char(')'),
                                        montants::formatFr(s[2], 2), creditDocuments::styleTexte(8, true));
  }
  doc.ajouter<FiletPdf>(0.5);
  doc.ajouter<TextePdf>(QStringLiteral("Factures non soldees"), creditDocuments::styleTexte(8));
  // With no rows the totals loop above prints nothing either, so this line alone tells the
  // customer that the debt is cleared.
  if (r.lignes.isEmpty())
    doc.ajouter<TextePdf>(QStringLiteral("Aucune (dette soldee)."), creditDocuments::styleTexte(8));
  for (const Row& l : r.lignes) {
    doc.ajouter<TextePdf>(QStringLiteral("No ") + l.value(QStringLiteral("facture")).toString(),
                          creditDocuments::styleTexte(8, true));
    // Total, paid and remaining share one small line to save paper; the currency is written once,
    // after the last amount, and holds for all three.
    doc.ajouter<TextePdf>(
        QStringLiteral("T ") +
            montants::formatFr(lecteurNombre::valeur(l.value(QStringLiteral("total"))).value_or(0), 2) +
            QStringLiteral("  P ") +
            montants::formatFr(lecteurNombre::valeur(l.value(QStringLiteral("paye"))).value_or(0), 2) +
            QStringLiteral("  R ") +
            montants::formatMontant(lecteurNombre::valeur(l.value(QStringLiteral("reste"))).value_or(0),
                                    l.value(QStringLiteral("devise")).toString()),
        creditDocuments::styleTexte(7));
  }
  doc.ajouter<EspacePdf>(6);
  doc.ajouter<TextePdf>(QStringLiteral("Merci"),
                        creditDocuments::styleTexte(8, false, AlignementPdf::centre));
  return creditDocuments::produire(doc, taille);
}
