/*
 * Builds the parking cash report and turns it into a PDF. construire merges receipts and expenses
 * into one list sorted by date, with totals per currency in whole centimes, and _buildPdf lays
 * that list out under the letterhead supplied by entete. Currencies are not added together: each
 * has its own entry, exit and balance columns. The running balances are computed while the table
 * is built, so they depend on the order set by construire.
 */
#include "secteurs/parking/rapport_caisse_parking.h"

#include <QFontMetricsF>
#include <QSet>
#include <algorithm>

#include "core/en_texte.h"
#include "core/lecteur_nombre.h"
#include "core/montants.h"
#include "core/preferences_store.h"
#include "impression/blocs_pdf.h"
#include "impression/blocs_recu_pdf.h"
#include "impression/polices_pdf.h"
#include "impression/tableau_rapide_pdf.h"
#include "secteurs/parking/parking_service.h"
#include "tresorerie/rapport_caisse_pdf.h"

namespace rapportCaisseParking {
namespace {

// Enters the font size choice, the column widths and the table style; the three must use the same
// value for amounts to fit.
constexpr double kMargeCellule = 3;

Ligne ligne(const Row& r, bool depense, const QString& deviseService) {
  Ligne l;
  l.depense = depense;
  l.date_operation = enTexte::champ(r, "date_operation");
  // An expense gets no time, and an empty text sorts first, so it comes before the timed receipts
  // of its day.
  l.heure = depense ? QString() : enTexte::champ(r, "heure");
  if (depense) {
    l.libelle = enTexte::champOu(r, "motif", QStringLiteral("Dépense"));
    l.client = enTexte::champ(r, "beneficiaire");
  } else {
    l.libelle = enTexte::champ(r, "libelle");
    if (l.libelle.isEmpty()) l.libelle = QStringLiteral("Encaissement parking");
    l.client = enTexte::champ(r, "plaque");
  }
  l.devise = enTexte::champOu(r, "devise", deviseService);
  // Whole centimes keep sums exact; amounts return to decimals just for display.
  l.centimes = montants::centimes(lecteurNombre::champ(r, "montant"));
  return l;
}

std::unique_ptr<BlocPdf> entetePdf(const Entete& e) {
  auto pile = std::make_unique<PilePdf>(false);
  pile->ajouterBloc(std::make_unique<TextePdf>(e.entreprise, StylePdf{18, true}));
  if (!e.adresse.isEmpty()) pile->ajouterBloc(std::make_unique<TextePdf>(e.adresse, StylePdf{11}));
  if (!e.telephone.isEmpty())
    pile->ajouterBloc(std::make_unique<TextePdf>(QStringLiteral("Tél: ") + e.telephone, StylePdf{11}));
  pile->ajouterBloc(std::make_unique<EspacePdf>(8));
  pile->ajouterBloc(
      std::make_unique<TextePdf>(QStringLiteral("Rapport de caisse - Parking"), StylePdf{15, true}));
  pile->ajouterBloc(std::make_unique<EspacePdf>(3));
  pile->ajouterBloc(std::make_unique<TextePdf>(
      QStringLiteral("Période : ") + e.debut + QStringLiteral("  au  ") + e.fin, StylePdf{11}));
  pile->ajouterBloc(std::make_unique<TextePdf>(QStringLiteral("Succursale : ") + e.succursale, StylePdf{11}));
  pile->ajouterBloc(std::make_unique<FiletPdf>(0.6, Qt::black, false, 4));
  return pile;
}

// A block with an inner margin (the empty period's text).
class Encadre : public BlocPdf {
 public:
  Encadre(std::unique_ptr<BlocPdf> b, double marge) : _bloc(std::move(b)), _marge(marge) {}
  // Cuts the inner block at the reduced width, then wraps the drawing of its slices. With a margin
  // of 10 and a width of 300, the inner block is cut and drawn at 280, shifted right by 10.
  DecoupePdf decouper(double largeur) const override {
    DecoupePdf d = _bloc->decouper(largeur - 2 * _marge);
    for (TranchePdf& t : d.tranches) {
      // The former function is copied before being replaced; otherwise the new one would call
      // itself without end.
      auto dessin = t.dessiner;
      const double m = _marge;
      t.dessiner = [dessin, m](QPainter& p, double x, double y, double l) { dessin(p, x + m, y, l - 2 * m); };
    }
    // The top margin goes to the first slice and the bottom one to the last. A lone slice gets
    // both: 14 high with a margin of 10 becomes 34. The sideways shift is already in premier, so y
    // alone moves here.
    if (!d.tranches.empty()) {
      d.tranches.front().hauteur += _marge;
      auto premier = d.tranches.front().dessiner;
      const double m = _marge;
      d.tranches.front().dessiner = [premier, m](QPainter& p, double x, double y, double l) {
        premier(p, x, y + m, l);
      };
      d.tranches.back().hauteur += _marge;
    }
    return d;
  }

 private:
  std::unique_ptr<BlocPdf> _bloc;
  double _marge;
};

// N° and Date; the label and the plate share what the amounts leave.
constexpr double kFixes[2] = {24, 60};
// A4 landscape is 841.89 points wide; less 40, that leaves 801.89 for the columns.
constexpr double kLargeurTableau = 841.89 - 40;
// At least 60 points each for the label and the plate. This weighs on the choice of font size, not
// on the final widths.
constexpr double kTexteMin = 2 * 60.0;

// 8 points, or smaller when the amount columns of many currencies would not fit whole beside the
// label and the plate (a wrapped amount is misread).
double taille(const QList<LigneTableauRapidePdf>& lignes, int premiereMontant) {
  if (lignes.isEmpty()) return 8;
  const int n = int(lignes.first().cellules.size());
  // Tries 8, 7.5, 7, 6.5 and 6, and takes the first that fits; 5.5 is the floor, returned without
  // being measured.
  for (double taille = 8; taille > 5.5; taille -= 0.5) {
    // Measured in bold because the header and the totals are printed in bold.
    QFontMetricsF gras(polices_pdf::police(taille, true), appareilMesurePdf());
    std::vector<double> plus(size_t(n), 0);
    for (qsizetype k = 0; k < lignes.size(); ++k)
      for (int i = premiereMontant; i < n; ++i)
        plus[size_t(i)] = std::max(plus[size_t(i)], gras.horizontalAdvance(lignes[k].cellules.value(i)));
    // 24 + 60 + 120 = 204 points are reserved, so the amount columns may take up to 597.89. The
    // width added per column below must stay the same as in the largeurs function of tableau.
    double somme = kFixes[0] + kFixes[1] + kTexteMin;
    for (int i = premiereMontant; i < n; ++i) somme += plus[size_t(i)] + 2 * kMargeCellule + 1;
    if (somme <= kLargeurTableau) return taille;
  }
  return 5.5;
}

// Produces a header, one line per operation and a totals line, all with 4 + 3 cells per currency:
// two currencies make 10 columns.
std::unique_ptr<BlocPdf> tableau(const Rapport& r) {
  const int nd = int(r.devises.size());
  QList<LigneTableauRapidePdf> lignes;
  lignes.reserve(r.lignes.size() + 2);
  LigneTableauRapidePdf entete;
  entete.cellules = QStringList{"N°", "Date", "Libellé", "Client / Plaque"};
  for (const QString& d : r.devises)
    entete.cellules << QStringLiteral("Entrée ") + d << QStringLiteral("Sortie ") + d
                    << QStringLiteral("Solde ") + d;
  // Index into the style's fonts: 1 is the bold one.
  entete.police = 1;
  entete.fond = QColor(0xE0, 0xE0, 0xE0);
  entete.alignerAGauche = true;
  lignes.append(entete);
  // A currency's balance starts at 0 on first use, so it covers the period's operations alone.
  QMap<QString, qint64> soldes;
  for (qsizetype i = 0; i < r.lignes.size(); ++i) {
    const Ligne& l = r.lignes[i];
    LigneTableauRapidePdf x;
    x.cellules = QStringList{QString::number(i + 1), l.date_operation, l.libelle, l.client};
    // After an entry of 100.00 and an expense of 30.00 in one currency, its balance reads 70.00. A
    // line in another currency leaves it at 70.00, and it is printed again there.
    soldes[l.devise] += l.depense ? -l.centimes : l.centimes;
    for (const QString& d : r.devises) {
      const bool ici = d == l.devise && l.centimes != 0;
      x.cellules << (ici && !l.depense ? montants::formatFr(double(l.centimes) / 100.0) : QString())
                 << (ici && l.depense ? montants::formatFr(double(l.centimes) / 100.0) : QString())
                 << montants::formatFr(double(soldes.value(d)) / 100.0);
    }
    lignes.append(std::move(x));
  }
  LigneTableauRapidePdf totaux;
  totaux.cellules = QStringList{QString(), QString(), QStringLiteral("TOTAUX"), QString()};
  for (const QString& d : r.devises) {
    const Totaux t = r.totaux.value(d);
    totaux.cellules << montants::formatFr(double(t.entree) / 100.0)
                    << montants::formatFr(double(t.sortie) / 100.0)
                    << montants::formatFr(double(t.entree - t.sortie) / 100.0);
  }
  totaux.police = 1;
  totaux.fond = QColor(0xF2, 0xF2, 0xF2);
  lignes.append(std::move(totaux));

  StyleTableauRapidePdf s;
  // Qualified because the new variable already hides the function of that name in its own
  // initializer. The 4 is the index of the first amount column.
  const double taille = rapportCaisseParking::taille(lignes, 4);
  s.polices = {polices_pdf::police(taille), polices_pdf::police(taille, true)};
  s.alignements = {AlignementPdf::gauche, AlignementPdf::gauche, AlignementPdf::gauche,
                   AlignementPdf::gauche};
  for (int i = 0; i < 3 * nd; ++i) s.alignements.push_back(AlignementPdf::droite);
  s.bordure = QColor(0x9E, 0x9E, 0x9E);
  s.epaisseurBordure = 0.5;
  s.marge = kMargeCellule;
  s.repeterPremiereLigne = true;
  // Amount columns get their widest text plus 7 points; the label and the plate halve the rest.
  // With a width of 801.89 and three texts of 50, the amounts take 171 and each text column
  // 273.445. The floor of 0 avoids negative widths when many currencies use up the line.
  s.largeurs = [](double largeur, const std::vector<double>& plusLarges) {
    std::vector<double> w(plusLarges.size(), 0);
    w[0] = kFixes[0];
    w[1] = kFixes[1];
    double reste = largeur - kFixes[0] - kFixes[1];
    for (size_t i = 4; i < w.size(); ++i) {
      w[i] = plusLarges[i] + 2 * kMargeCellule + 1;
      reste -= w[i];
    }
    w[2] = w[3] = std::max(reste, 0.0) / 2;
    return w;
  };
  return tableauRapidePdf(std::move(lignes), std::move(s));
}

}  // namespace

Rapport construire(const Rows& encaissements, const Rows& depenses, const QString& deviseService) {
  Rapport r;
  // Seeded with the service's currency, so its columns exist even when no operation uses it.
  QSet<QString> devises{deviseService};
  r.lignes.reserve(encaissements.size() + depenses.size());
  for (const Row& e : encaissements) r.lignes << rapportCaisseParking::ligne(e, false, deviseService);
  for (const Row& d : depenses) r.lignes << rapportCaisseParking::ligne(d, true, deviseService);
  for (const Ligne& l : r.lignes)
    if (!l.devise.isEmpty()) devises.insert(l.devise);
  r.devises = QStringList(devises.begin(), devises.end());
  r.devises.removeAll(QString());
  // A QSet has no set order; sorting gives the same columns for the same data.
  std::sort(r.devises.begin(), r.devises.end());
  // Dates and times are compared as text, which is chronological for year-first dates and
  // zero-padded hours. The stable sort keeps ties as they were added: receipts before expenses,
  // then the order received.
  std::stable_sort(r.lignes.begin(), r.lignes.end(), [](const Ligne& a, const Ligne& b) {
    if (a.date_operation != b.date_operation) return a.date_operation < b.date_operation;
    return a.heure < b.heure;
  });
  // Gives a currency without operations its zero totals too.
  for (const QString& d : r.devises) r.totaux.insert(d, Totaux{});
  for (const Ligne& l : r.lignes) {
    Totaux& t = r.totaux[l.devise];
    (l.depense ? t.sortie : t.entree) += l.centimes;
  }
  return r;
}

// A missing address or telephone comes back empty, and entetePdf then leaves its line out; the
// name has a default because its line is printed regardless.
Entete entete(const QString& debut, const QString& fin, const QString& succursale) {
  const PreferencesStore& p = PreferencesStore::instance();
  return {p.texte(QStringLiteral("entreprise"), QStringLiteral("PARKING")),
          p.texte(QStringLiteral("adresse")),
          p.texte(QStringLiteral("telephone")),
          debut,
          fin,
          succursale};
}

// An empty period gives a framed notice instead of a table. pages may be null when the caller does
// not need the count.
QByteArray _buildPdf(const Rapport& rapport, const Entete& e, int* pages) {
  DocumentPdf doc(pdfCaisse::a4Paysage());
  doc.setTitre(QStringLiteral("Rapport de caisse - Parking"));
  doc.setEntete(entetePdf(e));
  if (rapport.lignes.isEmpty()) {
    doc.ajouterBloc(std::make_unique<Encadre>(
        std::make_unique<TextePdf>(QStringLiteral("Aucune opération sur la période"),
                                   StylePdf{12, false, false, QColor(0xE6, 0x7E, 0x22)}),
        10));
  } else {
    doc.ajouterBloc(tableau(rapport));
  }
  QByteArray octets = doc.produire();
  // Read after produire, once the layout has settled the number of pages.
  if (pages) *pages = doc.nombrePages();
  return octets;
}

}  // namespace rapportCaisseParking
