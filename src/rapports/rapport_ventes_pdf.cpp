// The sales and takings report document: A4 landscape, the sales and receipts flow, then the
// deleted lines on a page of their own.
#include <QPainter>
#include <algorithm>

#include "core/montants.h"
#include "impression/blocs_pdf.h"
#include "impression/blocs_recu_pdf.h"
#include "impression/document_pdf.h"
#include "impression/format_pdf.h"
#include "impression/polices_pdf.h"
#include "impression/tableau_rapide_pdf.h"
#include "rapports/sales_report_service.h"

namespace rapportVentesPdf {
namespace {
const QColor kBleu{0x19, 0x76, 0xD2};
const QColor kRouge{0xD3, 0x2F, 0x2F};
const QColor kGrisBordure{0xE0, 0xE0, 0xE0};
const QColor kGrisTotal{0xEE, 0xEE, 0xEE};
constexpr double kMarge = 20;
// Serves twice for a table: as the cell margin of its style and as the margin that
// largeursSansCoupure adds to a measured cell. The two have to agree, or a number could get a
// column narrower than the text and margins drawn in it.
constexpr double kPadding = 4;

struct StyleTableau {
  QColor fondEntete = rapportVentesPdf::kBleu;
  QColor bordure = kGrisBordure;
  std::vector<double> poids;  // empty: widths follow the content
  // Besides placing the text, this list tells numbers from words: largeursSansCoupure takes a
  // column that is not gauche as a number, and a column past the end of the list as text.
  std::vector<AlignementPdf> alignements;
};

// Widths by content, but a column of numbers (amounts at the right, quantities centred) keeps its
// widest cell whole: a number never breaks over two lines; the text columns share what is left.
std::vector<double> largeursSansCoupure(double total, const std::vector<double>& plusLarges,
                                        const std::vector<AlignementPdf>& alignements, double marge) {
  std::vector<double> w(plusLarges.size());
  double montants = 0, textes = 0;
  for (size_t i = 0; i < w.size(); ++i) {
    // An empty column counts as 1 wide and a very long cell as 220, so that one long name cannot
    // take the line from its neighbours. The margin comes on top, once per side: with a margin of
    // 4, a cell of 300 gives 228 and one of 60 gives 68.
    w[i] = std::min(std::max(plusLarges[i], 1.0), 220.0) + 2 * marge;
    const bool montant = i < alignements.size() && alignements[i] != AlignementPdf::gauche;
    (montant ? montants : textes) += w[i];
  }
  const double reste = total - montants;
  // Tight means that the columns overflow the line, that the numbers leave some room and that
  // there is text to shrink. The last two tests keep the factor positive and its division away
  // from zero.
  const bool serre = montants + textes > total && reste > 0 && textes > 0;
  // Take text columns of 108 and 228 and number columns of 68 and 88, 492 in all. On a line of 800
  // the four grow by 800 / 492. On a line of 400 the numbers keep their 156 and the text shrinks
  // by 244 / 336, to about 78 and 166. If the numbers alone overflow, they are scaled like the
  // rest.
  const double facteur = serre ? reste / textes : total / std::max(montants + textes, 1.0);
  for (size_t i = 0; i < w.size(); ++i) {
    const bool montant = i < alignements.size() && alignements[i] != AlignementPdf::gauche;
    if (!serre || !montant) w[i] *= facteur;
  }
  return w;
}
}  // namespace
}  // namespace rapportVentesPdf

namespace {
// A bordered table whose header is printed once: a long report is read as one list.
std::unique_ptr<BlocPdf> tableauRapportVentesPdf(const QStringList& colonnes,
                                                 const QList<LigneTableauVentes>& lignes,
                                                 rapportVentesPdf::StyleTableau style) {
  QList<LigneTableauRapidePdf> l;
  l.reserve(lignes.size() + 1);
  LigneTableauRapidePdf entete;
  entete.cellules = colonnes;
  entete.police = 1;
  entete.fond = style.fondEntete;
  entete.texte = Qt::white;
  entete.lieeALaSuivante = true;
  l.append(std::move(entete));
  for (const LigneTableauVentes& v : lignes) {
    LigneTableauRapidePdf r;
    r.cellules = v.cellules;
    // These values are positions in s.polices, set below: 0 for the body, 1 for the bold face, 2
    // for the smaller one. Reordering that list restyles the rows with no error. Totals,
    // sub-headings and spacers fall through to 1.
    r.police = v.genre == LigneTableauVentes::Corps ? 0 : v.genre == LigneTableauVentes::Equivalent ? 2 : 1;
    if (v.genre == LigneTableauVentes::Total)
      r.fond = rapportVentesPdf::kGrisTotal;
    else if (v.genre == LigneTableauVentes::SousTitre)
      r.fond = rapportVentesPdf::kGrisBordure;
    else if (v.genre == LigneTableauVentes::Equivalent)
      r.texte = rapportVentesPdf::kBleu;
    l.append(std::move(r));
  }
  StyleTableauRapidePdf s;
  s.polices = {polices_pdf::police(9), polices_pdf::police(9, true), polices_pdf::police(8)};
  // Has to be a copy made before the last branch moves style.alignements into its lambda, or the
  // table would lose its alignments.
  s.alignements = style.alignements;
  s.bordure = style.bordure;
  s.marge = rapportVentesPdf::kPadding;
  s.reglesParPage = true;  // every table of this report is a block of the document itself
  if (!style.poids.empty())
    s.largeurs = [poids = std::move(style.poids)](double total, const std::vector<double>& plusLarges) {
      // Works on a copy, since the captured weights are constant inside the lambda. A list shorter
      // than the columns is completed with 1 and a longer one is cut. Weights 1, 3, 1 and 2 on a
      // line of 700 give 100, 300, 100 and 200.
      std::vector<double> w = poids;
      w.resize(plusLarges.size(), 1);
      double somme = 0;
      for (double x : w) somme += x;
      // Weights that add up to nothing would otherwise divide by zero.
      if (somme <= 0) somme = 1;
      for (double& x : w) x = x * total / somme;
      return w;
    };
  else
    s.largeurs = [a = std::move(style.alignements)](double total, const std::vector<double>& plusLarges) {
      return rapportVentesPdf::largeursSansCoupure(total, plusLarges, a, rapportVentesPdf::kPadding);
    };
  return tableauRapidePdf(std::move(l), std::move(s));
}

// A page break that goes through the document as a block like the others: one slice that asks for
// a new page and draws nothing, whatever the width offered.
class SautPageRapportVentesPdf : public BlocPdf {
 public:
  DecoupePdf decouper(double) const override {
    TranchePdf t;
    t.nouvellePage = true;
    t.dessiner = [](QPainter&, double, double, double) {};
    DecoupePdf d;
    d.tranches.push_back(std::move(t));
    return d;
  }
};
}  // namespace

namespace rapportVentesPdf {
namespace {
std::unique_ptr<BlocPdf> texte(const QString& t, double taille, bool gras = false,
                               AlignementPdf a = AlignementPdf::gauche, QColor couleur = Qt::black) {
  StylePdf s;
  s.taille = taille;
  s.gras = gras;
  s.alignement = a;
  s.couleur = couleur;
  return std::make_unique<TextePdf>(t, s);
}

// Two piles side by side in equal shares, the firm and branch at the left, the report's own
// details at the right. It is built anew for the sales and for the deleted lines, since a block
// belongs to the document that receives it.
std::unique_ptr<BlocPdf> entete(const DonneesRapportVentes& d, const QString& titre) {
  auto gauche = std::make_unique<PilePdf>();
  gauche->ajouterBloc(rapportVentesPdf::texte(d.entreprise, 16, true));
  gauche->ajouterBloc(rapportVentesPdf::texte(QStringLiteral("Succursale: ") + d.nomSuccursale, 12));
  gauche->ajouterBloc(rapportVentesPdf::texte(QStringLiteral("Adresse: ") + d.adresse, 10));
  gauche->ajouterBloc(rapportVentesPdf::texte(QStringLiteral("Téléphone: ") + d.telephone, 10));
  const auto D = AlignementPdf::droite;
  auto droite = std::make_unique<PilePdf>();
  droite->ajouterBloc(rapportVentesPdf::texte(titre, 14, true, D));
  droite->ajouterBloc(rapportVentesPdf::texte(QStringLiteral("Caisse: ") + d.entrees.caissier, 12, false, D));
  droite->ajouterBloc(rapportVentesPdf::texte(QStringLiteral("Agent: ") + d.agent, 10, false, D));
  droite->ajouterBloc(rapportVentesPdf::texte(QStringLiteral("Date: ") + d.dateStamp, 10, false, D));
  droite->ajouterBloc(rapportVentesPdf::texte(
      QStringLiteral("Période: ") + d.entrees.dateDebut + QStringLiteral(" - ") + d.entrees.dateFin, 10,
      false, D));
  auto ligne = std::make_unique<LignePdf>(12);
  ligne->colonne(std::move(gauche), 1).colonne(std::move(droite), 1);
  return ligne;
}

// Alignment is decided from the heading's text, so a renamed or new heading must be looked up
// here. One that matches no test goes to the right and is then measured as a number. The first
// column is at the left unless it starts with "Total", which covers the payer's heading of the
// payments table, a word that changes with the sector.
std::vector<AlignementPdf> alignements(const QStringList& colonnes) {
  static const QStringList texte{QStringLiteral("#"),
                                 QStringLiteral("Date"),
                                 QStringLiteral("Produit"),
                                 QStringLiteral("Client"),
                                 QStringLiteral("Facture"),
                                 QStringLiteral("Numéro reçu"),
                                 QStringLiteral("Frais"),
                                 QStringLiteral("Devise"),
                                 QStringLiteral("Supprimé par"),
                                 QStringLiteral("Date suppression")};
  std::vector<AlignementPdf> a;
  for (int i = 0; i < colonnes.size(); ++i) {
    const QString& c = colonnes[i];
    // The prefix matches both spellings in use, "Vendu. en gros" for the sales and "Vendu en gros"
    // for the deleted lines.
    if (c.startsWith(QStringLiteral("Vendu")))
      a.push_back(AlignementPdf::centre);
    else if (texte.contains(c) || (i == 0 && !c.startsWith(QStringLiteral("Total"))))
      a.push_back(AlignementPdf::gauche);
    else
      a.push_back(AlignementPdf::droite);
  }
  return a;
}

std::unique_ptr<BlocPdf> tableau(QStringList colonnes, QList<LigneTableauVentes> lignes,
                                 QColor fondEntete = kBleu) {
  // The weights stay empty, so the widths follow the content through largeursSansCoupure.
  StyleTableau s;
  s.fondEntete = fondEntete;
  s.alignements = alignements(colonnes);
  return tableauRapportVentesPdf(colonnes, lignes, std::move(s));
}
}  // namespace
}  // namespace rapportVentesPdf

// The blocks of the section, for the caller to move into its document. With no totals the list is
// empty and the section leaves neither a title nor a gap.
std::vector<std::unique_ptr<BlocPdf>> SalesReportService::_tableauMoyensPdf(const TotauxParMoyen& totaux) {
  std::vector<std::unique_ptr<BlocPdf>> b;
  if (totaux.isEmpty()) return b;
  b.push_back(std::make_unique<EspacePdf>(16));
  b.push_back(rapportVentesPdf::texte(QStringLiteral("Ventes : totaux par devise et par moyen de paiement"),
                                      11, true));
  b.push_back(std::make_unique<EspacePdf>(2));
  b.push_back(rapportVentesPdf::texte(
      QStringLiteral("Le nombre de factures est compté par moyen de paiement : une facture réglée "
                     "en deux fois apparaît dans chacune des deux lignes."),
      7.5, false, AlignementPdf::gauche, QColor(0x61, 0x61, 0x61)));
  b.push_back(std::make_unique<EspacePdf>(5));
  QList<LigneTableauVentes> lignes;
  for (const auto& [devise, entrees] : totaux) {
    int factures = 0;
    double somme = 0;
    for (const EntreeMoyen& e : entrees) {
      lignes.append({LigneTableauVentes::Corps,
                     {devise, e.moyen, QString::number(e.factures), montants::formatFr(e.montant)}});
      factures += e.factures;
      somme += e.montant;
    }
    // The count adds up the lines above it: an invoice paid partly in cash and partly by card is 1
    // in both lines and 2 here.
    lignes.append({LigneTableauVentes::Total,
                   {QString(), QStringLiteral("TOTAL ") + devise, QString::number(factures),
                    montants::formatFr(somme)}});
  }
  rapportVentesPdf::StyleTableau s;
  s.fondEntete = QColor(0x37, 0x47, 0x4F);
  s.bordure = QColor(0xBD, 0xBD, 0xBD);
  s.poids = {1, 3, 1, 2};
  s.alignements = {AlignementPdf::gauche, AlignementPdf::gauche, AlignementPdf::droite,
                   AlignementPdf::droite};
  b.push_back(tableauRapportVentesPdf({QStringLiteral("Devise"), QStringLiteral("Moyen de paiement"),
                                       QStringLiteral("Factures"), QStringLiteral("Total")},
                                      lignes, std::move(s)));
  return b;
}

// Takes the data by reference and changes it: building the sales table fills d.totauxVentes, which
// the summary reads further down. The rest must already be there, as rassembler leaves it.
QByteArray SalesReportService::produirePdf(DonneesRapportVentes& d) {
  FormatPdf a4Paysage;
  // Points of 1/72 inch; the width is the larger side, which makes the page landscape.
  a4Paysage.largeur = 841.89;
  a4Paysage.hauteur = 595.28;
  DocumentPdf doc(a4Paysage.avecMarge(rapportVentesPdf::kMarge));
  doc.setTitre(QStringLiteral("Rapport des ventes"));

  const QString titre = QStringLiteral("Rapport des ") +
                        (d.formeFrais ? QStringLiteral("Paiements") : QStringLiteral("Ventes")) +
                        QStringLiteral(" - Recettes");
  doc.ajouterBloc(rapportVentesPdf::entete(d, titre));
  doc.ajouter<FiletPdf>(1.5, Qt::black, false, 0);
  doc.ajouter<EspacePdf>(10);
  // Must stay before tableauSynthese: without the totals left by this call, the summary would have
  // no sales figures to copy.
  doc.ajouterBloc(rapportVentesPdf::tableau(colonnesVentes(d), tableauVentes(d)));
  doc.ajouter<EspacePdf>(15);
  doc.ajouterBloc(rapportVentesPdf::tableau(
      {d.payeur, QStringLiteral("Facture"), QStringLiteral("Date"), QStringLiteral("Montant")},
      d.lignesPaiements));
  doc.ajouter<EspacePdf>(15);
  // A function rather than a block, as the two forms place the title with different spacing: 15
  // above it for fees, 30 above and 5 below for products.
  const auto titreSynthese = [] {
    return rapportVentesPdf::texte(QStringLiteral("SYNTHÈSE TOTAUX PAR DEVISE"), 10, true,
                                   AlignementPdf::gauche, rapportVentesPdf::kBleu);
  };
  if (d.formeFrais) {
    doc.ajouterBloc(titreSynthese());
  } else {
    doc.ajouter<EspacePdf>(15);
    doc.ajouterBloc(titreSynthese());
    doc.ajouter<EspacePdf>(5);
  }
  doc.ajouterBloc(rapportVentesPdf::tableau(colonnesSynthese(d), tableauSynthese(d)));
  for (auto& b : _tableauMoyensPdf(d.moyens)) doc.ajouterBloc(std::move(b));

  // The title, rule and headings of this part are skipped along with its page when nothing was
  // deleted.
  if (!d.supprimees.isEmpty()) {
    doc.ajouter<SautPageRapportVentesPdf>();
    doc.ajouterBloc(rapportVentesPdf::entete(d, QStringLiteral("Rapport des Ventes / Recettes Supprimées")));
    doc.ajouter<FiletPdf>(1.5, Qt::black, false, 0);
    doc.ajouter<EspacePdf>(10);
    doc.ajouterBloc(rapportVentesPdf::texte(QStringLiteral("VENTES / RECETTES SUPPRIMÉES "), 12, true,
                                            AlignementPdf::gauche, rapportVentesPdf::kRouge));
    doc.ajouter<EspacePdf>(10);
    doc.ajouterBloc(
        rapportVentesPdf::tableau(colonnesSupprimees(d), tableauSupprimees(d), rapportVentesPdf::kRouge));
  }
  return doc.produire();
}
