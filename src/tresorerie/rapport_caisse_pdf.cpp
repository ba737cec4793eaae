#include "tresorerie/rapport_caisse_pdf.h"

#include <QPainter>
#include <algorithm>

#include "core/montants.h"
#include "impression/blocs_pdf.h"
#include "impression/blocs_recu_pdf.h"
#include "impression/polices_pdf.h"
#include "impression/tableau_rapide_pdf.h"

namespace pdfCaisse {
namespace {

constexpr double kMargeCellule = 4;

}  // namespace

FormatPdf a4Paysage() {
  FormatPdf f;
  f.largeur = 841.89;
  f.hauteur = 595.28;
  return f.avecMarge(20);
}

std::unique_ptr<BlocPdf> entete(const Entete& e) {
  auto pile = std::make_unique<PilePdf>(false);
  pile->ajouterBloc(std::make_unique<TextePdf>(e.entreprise, StylePdf{18, true}));
  if (!e.adresse.isEmpty()) pile->ajouterBloc(std::make_unique<TextePdf>(e.adresse, StylePdf{12}));
  if (!e.telephone.isEmpty())
    pile->ajouterBloc(std::make_unique<TextePdf>(QStringLiteral("Tél: ") + e.telephone, StylePdf{12}));
  pile->ajouterBloc(std::make_unique<EspacePdf>(10));
  pile->ajouterBloc(std::make_unique<TextePdf>(QStringLiteral("Rapport de Trésorerie"), StylePdf{16}));
  pile->ajouterBloc(std::make_unique<EspacePdf>(5));
  auto ligne = std::make_unique<LignePdf>();
  ligne->colonne(std::make_unique<TextePdf>(QStringLiteral("Période: ") + e.periode, StylePdf{12}));
  StylePdf droite{12};
  droite.alignement = AlignementPdf::droite;
  ligne->colonne(std::make_unique<TextePdf>(QStringLiteral("Caissier: ") + e.caissier, droite));
  pile->ajouterBloc(std::move(ligne));
  for (const QString& l : e.lignes) pile->ajouterBloc(std::make_unique<TextePdf>(l, StylePdf{12}));
  pile->ajouterBloc(std::make_unique<FiletPdf>(0.6, Qt::black, false, 3));
  pile->ajouterBloc(std::make_unique<EspacePdf>(10));
  return pile;
}

std::unique_ptr<BlocPdf> tableau(QList<Colonne> colonnes, QList<QStringList> lignes) {
  QList<LigneTableauRapidePdf> l;
  l.reserve(lignes.size());
  for (qsizetype i = 0; i < lignes.size(); ++i) {
    LigneTableauRapidePdf r;
    r.cellules = std::move(lignes[i]);
    const bool entete = i == 0, gras = entete || i == lignes.size() - 1;
    r.police = gras ? 1 : 0;
    r.alignerAGauche = entete;
    // A label followed by empty cells takes their room, so "TOTAUX" is not cut into syllables.
    if (gras && !entete)
      while (r.etendue < r.cellules.size() && r.etendue < colonnes.size() &&
             r.cellules[r.etendue].isEmpty() && !colonnes[r.etendue].montant)
        ++r.etendue;
    l.append(std::move(r));
  }
  StyleTableauRapidePdf s;
  s.polices = {polices_pdf::police(10), polices_pdf::police(10, true)};
  for (const Colonne& c : colonnes)
    s.alignements.push_back(c.montant ? AlignementPdf::droite : AlignementPdf::gauche);
  s.marge = kMargeCellule;
  s.largeurs = [colonnes](double largeur, const std::vector<double>&) {
    std::vector<std::pair<double, double>> fp;
    for (const Colonne& c : colonnes) fp.emplace_back(c.fixe, c.poids);
    return largeursColonnesPdf(fp, largeur, 0);
  };
  return tableauRapidePdf(std::move(l), std::move(s));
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
