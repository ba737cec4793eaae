// The sales and takings report document: A4 landscape, the sales and receipts flow, then the
// deleted lines on a page of their own.
#include <QFontMetricsF>
#include <QGlyphRun>
#include <QPainter>
#include <QTextLayout>
#include <algorithm>
#include <unordered_map>

#include "impression/blocs_pdf.h"
#include "impression/document_pdf.h"
#include "impression/format_pdf.h"
#include "impression/polices_pdf.h"
#include "rapports/sales_report_service.h"

namespace {
const QColor kBleuRV{0x19, 0x76, 0xD2};
const QColor kRougeRV{0xD3, 0x2F, 0x2F};
const QColor kGrisBordureRV{0xE0, 0xE0, 0xE0};
const QColor kGrisTotalRV{0xEE, 0xEE, 0xEE};
constexpr double kMargeRV = 20;
constexpr double kPaddingRV = 4;

struct StyleTableauRV {
  QColor fondEntete = kBleuRV;
  QColor bordure = kGrisBordureRV;
  std::vector<double> poids;  // empty: widths follow the content
  std::vector<AlignementPdf> alignements;
};

// One run of a shaped text, in one font: its glyphs lie in the table's flat arrays.
struct PassageRV {
  quint32 debut = 0, nombre = 0;
  int police = 0;  // in GabaritTableauRV::brutes
};

// A cell text measured and shaped once: a month of lines repeats the same dates, names and amounts.
struct TexteFaconneRV {
  float avance = 0;
  // Its runs in GabaritTableauRV::passages: several when a fallback font took a character.
  quint32 premier = 0, passages = 0;
};

// What every slice of one table shares. Row 0 is the column header row.
struct GabaritTableauRV {
  QStringList colonnes;
  QList<LigneTableauVentes> lignes;
  StyleTableauRV style;
  std::vector<double> largeurs;
  std::vector<std::vector<const TexteFaconneRV*>> textes;   // null for an empty cell
  std::unordered_map<QString, TexteFaconneRV> faconnes[3];  // per font, each distinct text once
  std::vector<PassageRV> passages;
  std::vector<quint32> glyphes;
  std::vector<QPointF> positions;  // from the start of the text's line box
  std::vector<QRawFont> brutes;
  std::vector<double> hauteurs;
  QFont polices[3];  // body, bold, small

  LigneTableauVentes::Genre genre(size_t k) const {
    return k == 0 ? LigneTableauVentes::Total : lignes[qsizetype(k - 1)].genre;
  }
  const QStringList& cellules(size_t k) const {
    return k == 0 ? colonnes : lignes[qsizetype(k - 1)].cellules;
  }
  static int police(LigneTableauVentes::Genre g) {
    return g == LigneTableauVentes::Corps ? 0 : g == LigneTableauVentes::Equivalent ? 2 : 1;
  }
  float avance(size_t k, size_t i) const { return textes[k][i] ? textes[k][i]->avance : 0; }

  const TexteFaconneRV* faconner(const QString& t, int f, const QFontMetricsF& fm) {
    auto it = faconnes[f].find(t);
    if (it != faconnes[f].end()) return &it->second;
    TexteFaconneRV r;
    r.avance = float(fm.horizontalAdvance(t));
    r.premier = quint32(passages.size());
    QTextLayout mise(t, polices[f], appareilMesurePdf());
    mise.beginLayout();
    mise.createLine();
    mise.endLayout();
    for (const QGlyphRun& run : mise.glyphRuns()) {
      const QRawFont brute = run.rawFont();
      auto b = std::find(brutes.begin(), brutes.end(), brute);
      if (b == brutes.end()) b = brutes.insert(brutes.end(), brute);
      const QList<quint32> g = run.glyphIndexes();
      const QList<QPointF> pos = run.positions();
      passages.push_back({quint32(glyphes.size()), quint32(g.size()), int(b - brutes.begin())});
      glyphes.insert(glyphes.end(), g.begin(), g.end());
      positions.insert(positions.end(), pos.begin(), pos.end());
    }
    r.passages = quint32(passages.size()) - r.premier;
    return &faconnes[f].emplace(t, r).first->second;
  }
};

// The row's texts drawn as few glyph runs as the fonts allow (one, unless a fallback font took a
// character): each text item costs the PDF a state change and a text object of its own.
class PassageLigneRV {
 public:
  PassageLigneRV(QPainter& p, const GabaritTableauRV& g) : _p(p), _g(g) {}
  ~PassageLigneRV() { vider(); }
  void ajouter(const TexteFaconneRV& t, QPointF origine) {
    for (quint32 k = t.premier; k < t.premier + t.passages; ++k) {
      const PassageRV& passage = _g.passages[k];
      if (!_glyphes.isEmpty() && passage.police != _police) vider();
      _police = passage.police;
      for (quint32 i = passage.debut; i < passage.debut + passage.nombre; ++i) {
        _glyphes.append(_g.glyphes[i]);
        _positions.append(_g.positions[i] + origine);
      }
    }
  }
  void vider() {
    if (_glyphes.isEmpty()) return;
    QGlyphRun run;
    run.setRawFont(_g.brutes[size_t(_police)]);
    run.setGlyphIndexes(_glyphes);
    run.setPositions(_positions);
    _p.drawGlyphRun(QPointF(0, 0), run);
    _glyphes.clear();
    _positions.clear();
  }

 private:
  QPainter& _p;
  const GabaritTableauRV& _g;
  int _police = 0;
  QList<quint32> _glyphes;
  QList<QPointF> _positions;
};

Qt::Alignment alignementRV(AlignementPdf a) {
  switch (a) {
    case AlignementPdf::droite:
      return Qt::AlignRight;
    case AlignementPdf::centre:
      return Qt::AlignHCenter;
    default:
      return Qt::AlignLeft;
  }
}

// A bordered table whose header is printed once: a long report is read as one list.
class TableauRapportVentesPdf : public BlocPdf {
 public:
  TableauRapportVentesPdf(QStringList colonnes, QList<LigneTableauVentes> lignes, StyleTableauRV style)
      : _colonnes(std::move(colonnes)), _lignes(std::move(lignes)), _style(std::move(style)) {}

  DecoupePdf decouper(double largeur) const override {
    auto g = std::make_shared<GabaritTableauRV>();
    g->colonnes = _colonnes;
    g->lignes = _lignes;
    g->style = _style;
    g->polices[0] = polices_pdf::police(9);
    g->polices[1] = polices_pdf::police(9, true);
    g->polices[2] = polices_pdf::police(8);
    const QFontMetricsF fm[3] = {QFontMetricsF(g->polices[0], appareilMesurePdf()),
                                 QFontMetricsF(g->polices[1], appareilMesurePdf()),
                                 QFontMetricsF(g->polices[2], appareilMesurePdf())};
    const size_t n = size_t(_colonnes.size()), lignes = size_t(_lignes.size()) + 1;

    // Texts repeat (dates, names, amounts): each distinct one is measured and shaped once.
    g->textes.resize(lignes);
    for (size_t k = 0; k < lignes; ++k) {
      const int f = GabaritTableauRV::police(g->genre(k));
      const QStringList& c = g->cellules(k);
      std::vector<const TexteFaconneRV*>& a = g->textes[k];
      a.assign(n, nullptr);
      for (size_t i = 0; i < n && i < size_t(c.size()); ++i) {
        const QString& t = c[qsizetype(i)];
        if (t.isEmpty()) continue;
        a[i] = g->faconner(t, f, fm[f]);
      }
    }
    g->largeurs = largeurs(largeur, *g);
    g->hauteurs.resize(lignes);
    for (size_t k = 0; k < lignes; ++k)
      g->hauteurs[k] = hauteur(*g, k, fm[GabaritTableauRV::police(g->genre(k))]);

    DecoupePdf d;
    d.tranches.reserve(lignes);
    for (size_t k = 0; k < lignes; ++k) {
      TranchePdf t;
      t.hauteur = g->hauteurs[k];
      t.lieeALaSuivante = k == 0;
      t.dessiner = [g, k](QPainter& p, double x, double y, double) { dessinerLigne(p, *g, k, x, y); };
      d.tranches.push_back(std::move(t));
    }
    return d;
  }

 private:
  std::vector<double> largeurs(double total, const GabaritTableauRV& g) const {
    const size_t n = size_t(_colonnes.size());
    std::vector<double> w(n, 1);
    if (_style.poids.size() == n) {
      w = _style.poids;
    } else {
      for (size_t k = 0; k < g.textes.size(); ++k)
        for (size_t i = 0; i < n; ++i) w[i] = std::max(w[i], double(g.avance(k, i)));
      for (double& x : w) x = std::min(x, 220.0) + 2 * kPaddingRV;
    }
    double somme = 0;
    for (double x : w) somme += x;
    if (somme <= 0) somme = 1;
    for (double& x : w) x = x * total / somme;
    return w;
  }

  static double hauteur(const GabaritTableauRV& g, size_t k, const QFontMetricsF& fm) {
    double h = fm.height();
    const QStringList& c = g.cellules(k);
    for (size_t i = 0; i < g.largeurs.size() && i < size_t(c.size()); ++i) {
      const double utile = std::max(1.0, g.largeurs[i] - 2 * kPaddingRV);
      if (g.avance(k, i) <= utile) continue;
      h = std::max(h, fm.boundingRect(QRectF(0, 0, utile, 1e6), Qt::TextWordWrap | Qt::TextWrapAnywhere,
                                      c[qsizetype(i)])
                          .height());
    }
    return h + 2 * kPaddingRV;
  }

  static void dessinerLigne(QPainter& p, const GabaritTableauRV& g, size_t k, double x, double y) {
    const bool entete = k == 0;
    const LigneTableauVentes::Genre genre = g.genre(k);
    const QStringList& cellules = g.cellules(k);
    const int f = GabaritTableauRV::police(genre);
    double largeur = 0;
    for (double w : g.largeurs) largeur += w;
    const double h = g.hauteurs[k];
    QColor fond, texte = Qt::black;
    if (entete) {
      fond = g.style.fondEntete;
      texte = Qt::white;
    } else if (genre == LigneTableauVentes::Total) {
      fond = kGrisTotalRV;
    } else if (genre == LigneTableauVentes::SousTitre) {
      fond = kGrisBordureRV;
    } else if (genre == LigneTableauVentes::Equivalent) {
      texte = kBleuRV;
    }
    if (fond.isValid()) p.fillRect(QRectF(x, y, largeur, h), fond);
    p.setFont(g.polices[f]);
    p.setPen(texte);
    {
      PassageLigneRV passage(p, g);
      double cx = x;
      for (size_t i = 0; i < g.largeurs.size(); ++i) {
        const double w = g.largeurs[i];
        if (const TexteFaconneRV* t = g.textes[k][i]) {
          const AlignementPdf a =
              i < g.style.alignements.size() ? g.style.alignements[i] : AlignementPdf::gauche;
          const double utile = std::max(1.0, w - 2 * kPaddingRV);
          if (t->avance <= utile) {
            const double dx = a == AlignementPdf::droite   ? utile - t->avance
                              : a == AlignementPdf::centre ? (utile - t->avance) / 2
                                                           : 0;
            passage.ajouter(*t, QPointF(cx + kPaddingRV + dx, y + kPaddingRV));
          } else {
            p.drawText(QRectF(cx + kPaddingRV, y + kPaddingRV, utile, h - 2 * kPaddingRV),
                       int(alignementRV(a)) | Qt::TextWordWrap | Qt::TextWrapAnywhere,
                       cellules[qsizetype(i)]);
          }
        }
        cx += w;
      }
    }
    p.setPen(QPen(g.style.bordure, 0.5));
    p.setBrush(Qt::NoBrush);
    p.drawRect(QRectF(x, y, largeur, h));
    // The column rules as one path: a stroke each would cost as much again.
    QList<QLineF> filets;
    filets.reserve(qsizetype(g.largeurs.size()));
    double cx = x;
    for (size_t i = 0; i + 1 < g.largeurs.size(); ++i) {
      cx += g.largeurs[i];
      filets.append(QLineF(cx, y, cx, y + h));
    }
    if (!filets.isEmpty()) p.drawLines(filets);
  }

  QStringList _colonnes;
  QList<LigneTableauVentes> _lignes;
  StyleTableauRV _style;
};

// Blocks stacked into one slice (a column of the header block).
class PileRapportVentesPdf : public BlocPdf {
 public:
  PileRapportVentesPdf& ajouter(std::unique_ptr<BlocPdf> b) {
    _blocs.push_back(std::move(b));
    return *this;
  }
  DecoupePdf decouper(double largeur) const override {
    auto parts = std::make_shared<std::vector<TranchePdf>>();
    double h = 0;
    for (const auto& b : _blocs)
      for (auto& t : b->decouper(largeur).tranches) {
        h += t.hauteur;
        parts->push_back(std::move(t));
      }
    TranchePdf t;
    t.hauteur = h;
    t.dessiner = [parts](QPainter& p, double x, double y, double largeur) {
      for (const auto& tr : *parts) {
        p.save();
        tr.dessiner(p, x, y, largeur);
        p.restore();
        y += tr.hauteur;
      }
    };
    DecoupePdf d;
    d.tranches.push_back(std::move(t));
    return d;
  }

 private:
  std::vector<std::unique_ptr<BlocPdf>> _blocs;
};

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

std::unique_ptr<BlocPdf> texteRV(const QString& t, double taille, bool gras = false,
                                 AlignementPdf a = AlignementPdf::gauche, QColor couleur = Qt::black) {
  StylePdf s;
  s.taille = taille;
  s.gras = gras;
  s.alignement = a;
  s.couleur = couleur;
  return std::make_unique<TextePdf>(t, s);
}

std::unique_ptr<BlocPdf> enteteRV(const DonneesRapportVentes& d, const QString& titre) {
  auto gauche = std::make_unique<PileRapportVentesPdf>();
  gauche->ajouter(texteRV(d.entreprise, 16, true))
      .ajouter(texteRV(QStringLiteral("Succursale: ") + d.nomSuccursale, 12))
      .ajouter(texteRV(QStringLiteral("Adresse: ") + d.adresse, 10))
      .ajouter(texteRV(QStringLiteral("Téléphone: ") + d.telephone, 10));
  const auto D = AlignementPdf::droite;
  auto droite = std::make_unique<PileRapportVentesPdf>();
  droite->ajouter(texteRV(titre, 14, true, D))
      .ajouter(texteRV(QStringLiteral("Caisse: ") + d.entrees.caissier, 12, false, D))
      .ajouter(texteRV(QStringLiteral("Agent: ") + d.agent, 10, false, D))
      .ajouter(texteRV(QStringLiteral("Date: ") + d.dateStamp, 10, false, D))
      .ajouter(texteRV(
          QStringLiteral("Période: ") + d.entrees.dateDebut + QStringLiteral(" - ") + d.entrees.dateFin, 10,
          false, D));
  auto ligne = std::make_unique<LignePdf>(12);
  ligne->colonne(std::move(gauche), 1).colonne(std::move(droite), 1);
  return ligne;
}

std::vector<AlignementPdf> alignementsRV(const QStringList& colonnes) {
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
    if (c.startsWith(QStringLiteral("Vendu")))
      a.push_back(AlignementPdf::centre);
    else if (texte.contains(c) || (i == 0 && !c.startsWith(QStringLiteral("Total"))))
      a.push_back(AlignementPdf::gauche);
    else
      a.push_back(AlignementPdf::droite);
  }
  return a;
}

std::unique_ptr<BlocPdf> tableauRV(QStringList colonnes, QList<LigneTableauVentes> lignes,
                                   QColor fondEntete = kBleuRV) {
  StyleTableauRV s;
  s.fondEntete = fondEntete;
  s.alignements = alignementsRV(colonnes);
  return std::make_unique<TableauRapportVentesPdf>(std::move(colonnes), std::move(lignes), std::move(s));
}
}  // namespace

std::vector<std::unique_ptr<BlocPdf>> SalesReportService::_tableauMoyensPdf(const TotauxParMoyen& totaux) {
  std::vector<std::unique_ptr<BlocPdf>> b;
  if (totaux.isEmpty()) return b;
  b.push_back(std::make_unique<EspacePdf>(16));
  b.push_back(texteRV(QStringLiteral("Ventes : totaux par devise et par moyen de paiement"), 11, true));
  b.push_back(std::make_unique<EspacePdf>(2));
  b.push_back(
      texteRV(QStringLiteral("Le nombre de factures est compté par moyen de paiement : une facture réglée "
                             "en deux fois apparaît dans chacune des deux lignes."),
              7.5, false, AlignementPdf::gauche, QColor(0x61, 0x61, 0x61)));
  b.push_back(std::make_unique<EspacePdf>(5));
  QList<LigneTableauVentes> lignes;
  for (const auto& [devise, entrees] : totaux) {
    int factures = 0;
    double somme = 0;
    for (const EntreeMoyen& e : entrees) {
      lignes.append(
          {LigneTableauVentes::Corps, {devise, e.moyen, QString::number(e.factures), montant(e.montant)}});
      factures += e.factures;
      somme += e.montant;
    }
    lignes.append(
        {LigneTableauVentes::Total,
         {QString(), QStringLiteral("TOTAL ") + devise, QString::number(factures), montant(somme)}});
  }
  StyleTableauRV s;
  s.fondEntete = QColor(0x37, 0x47, 0x4F);
  s.bordure = QColor(0xBD, 0xBD, 0xBD);
  s.poids = {1, 3, 1, 2};
  s.alignements = {AlignementPdf::gauche, AlignementPdf::gauche, AlignementPdf::droite,
                   AlignementPdf::droite};
  b.push_back(std::make_unique<TableauRapportVentesPdf>(
      QStringList{QStringLiteral("Devise"), QStringLiteral("Moyen de paiement"), QStringLiteral("Factures"),
                  QStringLiteral("Total")},
      std::move(lignes), std::move(s)));
  return b;
}

QByteArray SalesReportService::produirePdf(DonneesRapportVentes& d) {
  FormatPdf a4Paysage;
  a4Paysage.largeur = 841.89;
  a4Paysage.hauteur = 595.28;
  DocumentPdf doc(a4Paysage.avecMarge(kMargeRV));
  doc.setTitre(QStringLiteral("Rapport des ventes"));

  const QString titre = QStringLiteral("Rapport des ") +
                        (d.formeFrais ? QStringLiteral("Paiements") : QStringLiteral("Ventes")) +
                        QStringLiteral(" - Recettes");
  doc.ajouterBloc(enteteRV(d, titre));
  doc.ajouter<FiletPdf>(1.5, Qt::black, false, 0);
  doc.ajouter<EspacePdf>(10);
  doc.ajouterBloc(tableauRV(colonnesVentes(d), tableauVentes(d)));
  doc.ajouter<EspacePdf>(15);
  doc.ajouterBloc(
      tableauRV({d.payeur, QStringLiteral("Facture"), QStringLiteral("Date"), QStringLiteral("Montant")},
                d.lignesPaiements));
  doc.ajouter<EspacePdf>(15);
  const auto titreSynthese = [] {
    return texteRV(QStringLiteral("SYNTHÈSE TOTAUX PAR DEVISE"), 10, true, AlignementPdf::gauche, kBleuRV);
  };
  if (d.formeFrais) {
    doc.ajouterBloc(titreSynthese());
  } else {
    doc.ajouter<EspacePdf>(15);
    doc.ajouterBloc(titreSynthese());
    doc.ajouter<EspacePdf>(5);
  }
  doc.ajouterBloc(tableauRV(colonnesSynthese(d), tableauSynthese(d)));
  for (auto& b : _tableauMoyensPdf(d.moyens)) doc.ajouterBloc(std::move(b));

  if (!d.supprimees.isEmpty()) {
    doc.ajouter<SautPageRapportVentesPdf>();
    doc.ajouterBloc(enteteRV(d, QStringLiteral("Rapport des Ventes / Recettes Supprimées")));
    doc.ajouter<FiletPdf>(1.5, Qt::black, false, 0);
    doc.ajouter<EspacePdf>(10);
    doc.ajouterBloc(
        texteRV(QStringLiteral("VENTES / RECETTES SUPPRIMÉES "), 12, true, AlignementPdf::gauche, kRougeRV));
    doc.ajouter<EspacePdf>(10);
    doc.ajouterBloc(tableauRV(colonnesSupprimees(d), tableauSupprimees(d), kRougeRV));
  }
  return doc.produire();
}
