#include "impression/tableau_rapide_pdf.h"

#include <QFontMetricsF>
#include <QGlyphRun>
#include <QPainter>
#include <QRawFont>
#include <QTextLayout>
#include <algorithm>
#include <unordered_map>

#include "impression/format_pdf.h"

namespace impressionTableauRapidePdf {
namespace {

// One run of a shaped text, in one font: its glyphs lie in the table's flat arrays.
struct Passage {
  quint32 debut = 0, nombre = 0;
  int police = 0;  // in Gabarit::brutes
};

// A cell text measured and shaped once: a month of lines repeats the same dates, names and amounts.
struct TexteFaconne {
  float avance = 0;
  // Its runs in Gabarit::passages: several when a fallback font took a character.
  quint32 premier = 0, passages = 0;
};

// What every slice of one table shares.
struct Gabarit {
  QList<LigneTableauRapidePdf> lignes;
  StyleTableauRapidePdf style;
  std::vector<double> largeurs;
  std::vector<std::vector<const TexteFaconne*>> textes;             // null for an empty cell
  std::vector<std::unordered_map<QString, TexteFaconne>> faconnes;  // per font
  std::vector<Passage> passages;
  std::vector<quint32> glyphes;
  std::vector<QPointF> positions;  // from the start of the text's line box
  std::vector<QRawFont> brutes;
  std::vector<double> hauteurs;
  // Cells too wide for their column, laid out on several lines; keyed by row and column.
  std::unordered_map<quint64, std::shared_ptr<QTextLayout>> enveloppes;
  // With rules per page: the rows drawn on the current page, in order.
  struct RangeeDessinee {
    size_t k;
    double x, y;
  };
  std::vector<RangeeDessinee> page;

  static quint64 cle(size_t k, size_t i) { return (quint64(k) << 16) | quint64(i); }
  AlignementPdf alignement(const LigneTableauRapidePdf& l, size_t i) const {
    return l.alignerAGauche || i >= style.alignements.size() ? AlignementPdf::gauche : style.alignements[i];
  }

  int police(const LigneTableauRapidePdf& l) const {
    return std::clamp(l.police, 0, int(style.polices.size()) - 1);
  }

  const TexteFaconne* faconner(const QString& t, int f) {
    auto it = faconnes[size_t(f)].find(t);
    if (it != faconnes[size_t(f)].end()) return &it->second;
    TexteFaconne r;
    r.premier = quint32(passages.size());
    QTextLayout mise(t, style.polices[size_t(f)], appareilMesurePdf());
    mise.beginLayout();
    const QTextLine ligne = mise.createLine();
    mise.endLayout();
    // The line's advance is the font metrics' one, trailing spaces included: the text is shaped once.
    r.avance = float(ligne.horizontalAdvance());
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
    return &faconnes[size_t(f)].emplace(t, r).first->second;
  }

  // The width of cell i of row k, a spanning first cell taking its neighbours' room.
  double largeurCellule(const LigneTableauRapidePdf& l, size_t i) const {
    if (i != 0) return largeurs[i];
    double w = 0;
    for (size_t c = 0; c < size_t(std::max(1, l.etendue)) && c < largeurs.size(); ++c) w += largeurs[c];
    return w;
  }
  size_t premiereColonneApres(const LigneTableauRapidePdf& l, size_t i) const {
    return i == 0 ? size_t(std::max(1, l.etendue)) : i + 1;
  }
};

// The row's texts drawn as few glyph runs as the fonts allow (one, unless a fallback font took a
// character): each text item costs the PDF a state change and a text object of its own.
class PassageLigne {
 public:
  PassageLigne(QPainter& p, const Gabarit& g) : _p(p), _g(g) {
    _glyphes.reserve(256);
    _positions.reserve(256);
  }
  ~PassageLigne() { vider(); }
  void ajouter(const TexteFaconne& t, QPointF origine) {
    for (quint32 k = t.premier; k < t.premier + t.passages; ++k) {
      const Passage& passage = _g.passages[k];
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
  const Gabarit& _g;
  int _police = 0;
  QList<quint32> _glyphes;
  QList<QPointF> _positions;
};

Qt::Alignment alignement(AlignementPdf a) {
  switch (a) {
    case AlignementPdf::droite:
      return Qt::AlignRight;
    case AlignementPdf::centre:
      return Qt::AlignHCenter;
    default:
      return Qt::AlignLeft;
  }
}
}  // namespace
}  // namespace impressionTableauRapidePdf

namespace {
std::vector<double> largeursParContenu(double total, const std::vector<double>& plusLarges, double marge) {
  std::vector<double> w = plusLarges;
  double somme = 0;
  for (double& x : w) {
    x = std::min(std::max(x, 1.0), 220.0) + 2 * marge;
    somme += x;
  }
  if (somme <= 0) somme = 1;
  for (double& x : w) x = x * total / somme;
  return w;
}

namespace tableauRapide {
// The x of the rules inside row k, left to right.
void reglesDeLigne(const impressionTableauRapidePdf::Gabarit& g, size_t k, double x, QList<double>& xs) {
  const LigneTableauRapidePdf& l = g.lignes[qsizetype(k)];
  xs.clear();
  double cx = x;
  for (size_t i = 0; i < g.largeurs.size();) {
    cx += g.largeurCellule(l, i);
    i = g.premiereColonneApres(l, i);
    if (i < g.largeurs.size()) xs.append(cx);
  }
}

double largeurTotale(const impressionTableauRapidePdf::Gabarit& g) {
  double largeur = 0;
  for (double w : g.largeurs) largeur += w;
  return largeur;
}

// The page's rows as runs of touching rows: a frame per run, one line per inner row boundary and
// per rule, a rule shared by neighbouring rows drawn once over them. Strokes cover what the frame
// and rules drawn row by row covered.
void dessinerReglesPage(QPainter& p, impressionTableauRapidePdf::Gabarit& g) {
  if (g.page.empty()) return;
  const double largeur = largeurTotale(g);
  p.setPen(QPen(g.style.bordure, g.style.epaisseurBordure));
  p.setBrush(Qt::NoBrush);
  QList<QRectF> cadres;
  QList<QLineF> lignes;
  QList<double> xs, ouvertes, debuts;
  const auto fermer = [&](double bas) {
    for (qsizetype j = 0; j < ouvertes.size(); ++j)
      lignes.append(QLineF(ouvertes[j], debuts[j], ouvertes[j], bas));
    ouvertes.clear();
    debuts.clear();
  };
  double haut = 0, bas = 0, x = 0;
  for (size_t r = 0; r < g.page.size(); ++r) {
    const impressionTableauRapidePdf::Gabarit::RangeeDessinee& d = g.page[r];
    const double h = g.hauteurs[d.k];
    const bool suite = r > 0 && d.x == x && d.y == bas;
    if (!suite) {
      if (r > 0) {
        fermer(bas);
        cadres.append(QRectF(x, haut, largeur, bas - haut));
      }
      haut = d.y;
      x = d.x;
    } else {
      lignes.append(QLineF(x, d.y, x + largeur, d.y));
    }
    reglesDeLigne(g, d.k, d.x, xs);
    // Rules this row does not continue end at its top; its new ones start there.
    QList<double> restent, depuis;
    for (qsizetype j = 0; j < ouvertes.size(); ++j) {
      if (xs.contains(ouvertes[j])) {
        restent.append(ouvertes[j]);
        depuis.append(debuts[j]);
      } else {
        lignes.append(QLineF(ouvertes[j], debuts[j], ouvertes[j], d.y));
      }
    }
    for (double c : xs)
      if (!restent.contains(c)) {
        restent.append(c);
        depuis.append(d.y);
      }
    ouvertes = std::move(restent);
    debuts = std::move(depuis);
    bas = d.y + h;
  }
  fermer(bas);
  cadres.append(QRectF(x, haut, largeur, bas - haut));
  p.drawRects(cadres);
  if (!lignes.isEmpty()) p.drawLines(lignes);
  g.page.clear();
}

void dessinerLigne(QPainter& p, impressionTableauRapidePdf::Gabarit& g, size_t k, double x, double y) {
  const LigneTableauRapidePdf& l = g.lignes[qsizetype(k)];
  const int f = g.police(l);
  const double marge = g.style.marge;
  const double largeur = largeurTotale(g);
  const double h = g.hauteurs[k];
  if (l.fond.isValid()) p.fillRect(QRectF(x, y, largeur, h), l.fond);
  p.setFont(g.style.polices[size_t(f)]);
  p.setPen(l.texte);
  {
    impressionTableauRapidePdf::PassageLigne passage(p, g);
    double cx = x;
    for (size_t i = 0; i < g.largeurs.size(); i = g.premiereColonneApres(l, i)) {
      const double w = g.largeurCellule(l, i);
      if (const impressionTableauRapidePdf::TexteFaconne* t = g.textes[k][i]) {
        const AlignementPdf a = g.alignement(l, i);
        const double utile = std::max(1.0, w - 2 * marge);
        const auto e = g.enveloppes.find(impressionTableauRapidePdf::Gabarit::cle(k, i));
        if (e != g.enveloppes.end()) {
          e->second->draw(&p, QPointF(cx + marge, y + marge));
        } else if (t->avance <= utile) {
          const double dx = a == AlignementPdf::droite   ? utile - t->avance
                            : a == AlignementPdf::centre ? (utile - t->avance) / 2
                                                         : 0;
          passage.ajouter(*t, QPointF(cx + marge + dx, y + marge));
        }
      }
      cx += w;
    }
  }
  if (g.style.reglesParPage) {
    g.page.push_back({k, x, y});
    return;
  }
  p.setPen(QPen(g.style.bordure, g.style.epaisseurBordure));
  p.setBrush(Qt::NoBrush);
  p.drawRect(QRectF(x, y, largeur, h));
  // The column rules as one path: a stroke each would cost as much again.
  QList<double> xs;
  reglesDeLigne(g, k, x, xs);
  QList<QLineF> filets;
  filets.reserve(xs.size());
  for (double c : xs) filets.append(QLineF(c, y, c, y + h));
  if (!filets.isEmpty()) p.drawLines(filets);
}
}  // namespace tableauRapide

class TableauRapidePdf : public BlocPdf {
 public:
  TableauRapidePdf(QList<LigneTableauRapidePdf> lignes, StyleTableauRapidePdf style)
      : _lignes(std::move(lignes)), _style(std::move(style)) {
    if (_style.polices.empty()) _style.polices.push_back(QFont());
  }

  DecoupePdf decouper(double largeur) const override {
    auto g = std::make_shared<impressionTableauRapidePdf::Gabarit>();
    g->lignes = _lignes;
    g->style = _style;
    g->faconnes.resize(_style.polices.size());
    std::vector<QFontMetricsF> fm;
    for (const QFont& f : _style.polices) fm.emplace_back(f, appareilMesurePdf());
    size_t n = 0;
    for (const LigneTableauRapidePdf& l : _lignes) n = std::max(n, size_t(l.cellules.size()));
    const size_t lignes = size_t(_lignes.size());

    // Texts repeat (dates, names, amounts): each distinct one is measured and shaped once.
    std::vector<double> plusLarges(n, 0);
    g->textes.resize(lignes);
    for (size_t k = 0; k < lignes; ++k) {
      const LigneTableauRapidePdf& l = _lignes[qsizetype(k)];
      const int f = g->police(l);
      std::vector<const impressionTableauRapidePdf::TexteFaconne*>& a = g->textes[k];
      a.assign(n, nullptr);
      for (size_t i = 0; i < size_t(l.cellules.size()); i = g->premiereColonneApres(l, i)) {
        const QString& t = l.cellules[qsizetype(i)];
        if (t.isEmpty()) continue;
        a[i] = g->faconner(t, f);
        if (i != 0 || l.etendue <= 1) plusLarges[i] = std::max(plusLarges[i], double(a[i]->avance));
      }
    }
    g->largeurs = _style.largeurs ? _style.largeurs(largeur, plusLarges)
                                  : largeursParContenu(largeur, plusLarges, _style.marge);
    g->largeurs.resize(n, 0);
    g->hauteurs.resize(lignes);
    for (size_t k = 0; k < lignes; ++k)
      g->hauteurs[k] = hauteur(*g, k, fm[size_t(g->police(_lignes[qsizetype(k)]))]);

    DecoupePdf d;
    d.tranches.reserve(lignes);
    for (size_t k = 0; k < lignes; ++k) {
      TranchePdf t;
      t.hauteur = g->hauteurs[k];
      t.lieeALaSuivante = _lignes[qsizetype(k)].lieeALaSuivante;
      t.dessiner = [g, k](QPainter& p, double x, double y, double) {
        tableauRapide::dessinerLigne(p, *g, k, x, y);
      };
      d.tranches.push_back(std::move(t));
    }
    if (_style.repeterPremiereLigne && !d.tranches.empty()) d.enteteRepete = d.tranches.front();
    if (_style.reglesParPage) d.finirPage = [g](QPainter& p) { tableauRapide::dessinerReglesPage(p, *g); };
    return d;
  }

 private:
  // A wrapped cell breaks at word boundaries, inside a word only when one is wider than the column.
  static double hauteur(impressionTableauRapidePdf::Gabarit& g, size_t k, const QFontMetricsF& fm) {
    const LigneTableauRapidePdf& l = g.lignes[qsizetype(k)];
    double h = fm.height();
    for (size_t i = 0; i < g.largeurs.size() && i < size_t(l.cellules.size());
         i = g.premiereColonneApres(l, i)) {
      const impressionTableauRapidePdf::TexteFaconne* t = g.textes[k][i];
      if (!t) continue;
      const double utile = std::max(1.0, g.largeurCellule(l, i) - 2 * g.style.marge);
      // A line separator (U+2028) in a cell starts a new line there.
      if (t->avance <= utile && !l.cellules[qsizetype(i)].contains(QChar::LineSeparator)) continue;
      auto mise = std::make_shared<QTextLayout>(l.cellules[qsizetype(i)],
                                                g.style.polices[size_t(g.police(l))], appareilMesurePdf());
      QTextOption option(impressionTableauRapidePdf::alignement(g.alignement(l, i)));
      option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
      mise->setTextOption(option);
      mise->beginLayout();
      double y = 0;
      for (QTextLine ligne = mise->createLine(); ligne.isValid(); ligne = mise->createLine()) {
        ligne.setLineWidth(utile);
        ligne.setPosition(QPointF(0, y));
        y += ligne.height();
      }
      mise->endLayout();
      h = std::max(h, y);
      g.enveloppes.emplace(impressionTableauRapidePdf::Gabarit::cle(k, i), std::move(mise));
    }
    return h + 2 * g.style.marge;
  }

  QList<LigneTableauRapidePdf> _lignes;
  StyleTableauRapidePdf _style;
};

}  // namespace

std::unique_ptr<BlocPdf> tableauRapidePdf(QList<LigneTableauRapidePdf> lignes, StyleTableauRapidePdf style) {
  return std::make_unique<TableauRapidePdf>(std::move(lignes), std::move(style));
}
