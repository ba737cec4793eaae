#include "tresorerie/rapport_caisse_pdf.h"

#include <QLocale>
#include <QPainter>
#include <algorithm>

#include "impression/blocs_pdf.h"

namespace pdfCaisse {
namespace {

constexpr double kMargeCellule = 4;

// Children laid one under the other as one block (the page header).
class PileCaisse : public BlocPdf {
 public:
  void ajouter(std::unique_ptr<BlocPdf> b) { _blocs.push_back(std::move(b)); }
  DecoupePdf decouper(double largeur) const override {
    DecoupePdf d;
    for (const auto& b : _blocs)
      for (auto& t : b->decouper(largeur).tranches) d.tranches.push_back(std::move(t));
    return d;
  }

 private:
  std::vector<std::unique_ptr<BlocPdf>> _blocs;
};

class TableauCaisse : public BlocPdf {
 public:
  TableauCaisse(QList<Colonne> colonnes, QList<QStringList> lignes)
      : _colonnes(std::move(colonnes)), _lignes(std::move(lignes)) {}

  DecoupePdf decouper(double largeur) const override {
    std::vector<std::pair<double, double>> fp;
    for (const Colonne& c : _colonnes) fp.emplace_back(c.fixe, c.poids);
    const std::vector<double> l = largeursColonnesPdf(fp, largeur, 0);
    DecoupePdf d;
    for (int i = 0; i < _lignes.size(); ++i)
      d.tranches.push_back(ligne(l, _lignes[i], i == 0, i == 0 || i == _lignes.size() - 1));
    return d;
  }

 private:
  TranchePdf ligne(std::vector<double> largeurs, QStringList cellules, bool entete, bool gras) const {
    // A label followed by empty cells takes their room, so "TOTAUX" is not cut into syllables.
    QList<Colonne> colonnes = _colonnes;
    while (gras && !entete && cellules.size() > 1 && cellules[1].isEmpty() && !colonnes[1].montant) {
      largeurs[0] += largeurs[1];
      largeurs.erase(largeurs.begin() + 1);
      cellules.removeAt(1);
      colonnes.removeAt(1);
    }
    auto textes = std::make_shared<std::vector<TexteMesurePdf>>();
    double h = 0;
    for (int c = 0; c < colonnes.size(); ++c) {
      StylePdf s{10, gras};
      s.alignement = colonnes[c].montant && !entete ? AlignementPdf::droite : AlignementPdf::gauche;
      textes->push_back(
          mesurerTextePdf(cellules.value(c), s, std::max(1.0, largeurs[size_t(c)] - 2 * kMargeCellule)));
      h = std::max(h, textes->back().hauteur);
    }
    h += 2 * kMargeCellule;
    return TranchePdf{h,
                      [textes, largeurs, h](QPainter& p, double x, double y, double) {
                        p.setPen(QPen(Qt::black, 0.5));
                        double cx = x;
                        for (size_t c = 0; c < largeurs.size(); ++c) {
                          p.drawRect(QRectF(cx, y, largeurs[c], h));
                          (*textes)[c].dessiner(p, cx + kMargeCellule, y + kMargeCellule);
                          cx += largeurs[c];
                        }
                      },
                      false};
  }
  QList<Colonne> _colonnes;
  QList<QStringList> _lignes;
};

}  // namespace

FormatPdf a4Paysage() {
  FormatPdf f;
  f.largeur = 841.89;
  f.hauteur = 595.28;
  return f.avecMarge(20);
}

std::unique_ptr<BlocPdf> entete(const Entete& e) {
  auto pile = std::make_unique<PileCaisse>();
  pile->ajouter(std::make_unique<TextePdf>(e.entreprise, StylePdf{18, true}));
  if (!e.adresse.isEmpty()) pile->ajouter(std::make_unique<TextePdf>(e.adresse, StylePdf{12}));
  if (!e.telephone.isEmpty())
    pile->ajouter(std::make_unique<TextePdf>(QStringLiteral("Tél: ") + e.telephone, StylePdf{12}));
  pile->ajouter(std::make_unique<EspacePdf>(10));
  pile->ajouter(std::make_unique<TextePdf>(QStringLiteral("Rapport de Trésorerie"), StylePdf{16}));
  pile->ajouter(std::make_unique<EspacePdf>(5));
  auto ligne = std::make_unique<LignePdf>();
  ligne->colonne(std::make_unique<TextePdf>(QStringLiteral("Période: ") + e.periode, StylePdf{12}));
  StylePdf droite{12};
  droite.alignement = AlignementPdf::droite;
  ligne->colonne(std::make_unique<TextePdf>(QStringLiteral("Caissier: ") + e.caissier, droite));
  pile->ajouter(std::move(ligne));
  for (const QString& l : e.lignes) pile->ajouter(std::make_unique<TextePdf>(l, StylePdf{12}));
  pile->ajouter(std::make_unique<FiletPdf>(0.6, Qt::black, false, 3));
  pile->ajouter(std::make_unique<EspacePdf>(10));
  return pile;
}

std::unique_ptr<BlocPdf> tableau(QList<Colonne> colonnes, QList<QStringList> lignes) {
  return std::make_unique<TableauCaisse>(std::move(colonnes), std::move(lignes));
}

QString montant(double v) {
  static const QLocale fr(QLocale::French, QLocale::France);
  return fr.toString(v, 'f', 2);
}

QByteArray produire(const Entete& e, QList<Colonne> colonnes, QList<QStringList> lignes, int* pages) {
  DocumentPdf doc(a4Paysage());
  doc.setTitre(QStringLiteral("Rapport de Trésorerie"));
  doc.setEntete(entete(e));
  doc.ajouterBloc(tableau(std::move(colonnes), std::move(lignes)));
  // The 20 points under the table are page margin: as a block they could open an empty page.
  QByteArray octets = doc.produire();
  if (pages) *pages = doc.nombrePages();
  return octets;
}

}  // namespace pdfCaisse
