/*
 * Lays out a test sheet and returns it as PDF bytes. construire scales its sizes to the paper
 * width, collects the body and footer as two lists of blocks, measures both, and puts a spacer
 * between them so the footer lands at the bottom of the frame. The frame and ruler are painted
 * separately through a callback on the whole sheet, outside the flow of blocks. A block works in
 * two steps: decouper measures and returns slices with a height, and each slice carries a closure
 * that paints it later.
 */
#include "impression/page_test_pdf.h"

#include <QDateTime>
#include <QPainter>
#include <QTextLayout>
#include <cmath>
#include <memory>

#include "core/formats_date.h"
#include "impression/blocs_pdf.h"
#include "impression/codes_barres_pdf.h"
#include "impression/document_pdf.h"

namespace {
// One centimetre in points, 72 / 2.54. The frame, the ruler's origin and the page margins all
// start from it, so they must change together.
constexpr double kCmPt = 28.34645669291339;
const QColor kGrisFonce(0x42, 0x42, 0x42);
const QColor kGrisMoyen(0x61, 0x61, 0x61);

// Text with extra room between its lines, kept whole.
class ParagrapheTest : public BlocPdf {
 public:
  ParagrapheTest(QString texte, StylePdf style, double interligne, double apres)
      : _texte(std::move(texte)), _style(style), _interligne(interligne), _apres(apres) {}
  DecoupePdf decouper(double largeur) const override {
    // Shared because the drawing closure outlives this call and still needs the measured layout.
    auto mesure = std::make_shared<TexteMesurePdf>(mesurerTextePdf(_texte, _style, largeur));
    const int lignes = mesure->layout->lineCount();
    const double interligne = _interligne;
    TranchePdf t;
    // The extra room goes between lines only: 3 lines at 1.5 add 3 points, not 4.5. The max keeps
    // a text with no lines from giving a negative gap.
    t.hauteur = mesure->hauteur + interligne * std::max(0, lignes - 1) + _apres;
    t.dessiner = [mesure, interligne](QPainter& p, double x, double y, double) {
      p.setPen(mesure->couleur);
      // Each line is shifted by its index times the gap, on top of its own place in the layout,
      // which matches the height announced above.
      for (int i = 0; i < mesure->layout->lineCount(); ++i)
        mesure->layout->lineAt(i).draw(&p, QPointF(x, y + i * interligne));
    };
    DecoupePdf d;
    d.tranches.push_back(std::move(t));
    return d;
  }

 private:
  QString _texte;
  StylePdf _style;
  double _interligne;
  double _apres;
};

// One slice holding the row of grey squares. The available width is ignored: the row takes 11
// times the side, so the caller must choose a side that fits.
class DegradeTest : public BlocPdf {
 public:
  explicit DegradeTest(double cote) : _cote(cote) {}
  DecoupePdf decouper(double) const override {
    const double cote = _cote;
    TranchePdf t;
    // The extra point leaves room for the outline, which straddles the edge of the squares.
    t.hauteur = cote + 1;
    t.dessiner = [cote](QPainter& p, double x, double y, double) { PageTestPdf::_degrade(p, x, y, cote); };
    DecoupePdf d;
    d.tranches.push_back(std::move(t));
    return d;
  }

 private:
  double _cote;
};

// Measures a block without painting it. The width must be the one the page will really use, since
// text wraps differently at another width.
double hauteurBloc(const BlocPdf& b, double largeur) {
  double h = 0;
  for (const auto& t : b.decouper(largeur).tranches) h += t.hauteur;
  return h;
}

const char* const kParagraphesMaison[] = {
    "BrivexPrinter est la marque d'imprimantes thermiques du groupe Brivex : tickets de caisse, "
    "étiquettes code-barres et pages A4 / A5, sans pilote de marque à installer.",
    "Brivex Logiciels conçoit les programmes du groupe pour les commerces, les écoles, les hôpitaux et "
    "les coopératives d'Afrique centrale.",
    "Brivex Messagerie relie les équipes d'une entreprise : discussions, appels et partage de documents, "
    "même avec une connexion faible.",
    "MERUVA gère la vente, le stock, la trésorerie et les rapports d'une entreprise, hors ligne comme en "
    "ligne, sur ordinateur et sur téléphone.",
    "Le terminal de caisse Brivex réunit écran tactile, imprimante de tickets et lecteur de codes-barres "
    "pour encaisser vite, même sans réseau.",
};
}  // namespace

// Walks code points, not UTF-16 units, so a surrogate pair is replaced or dropped as a whole. For
// example, "A — 5 €" becomes "A - 5 EUR".
QString latin1Pdf(const QString& texte) {
  if (texte.isEmpty()) return texte;
  QString r;
  r.reserve(texte.size());
  for (const char32_t c : texte.toUcs4()) {
    // Each continue here moves on to the next character of the loop, so only characters without a
    // plain form reach the range test below. That test has to come last, because every sign listed
    // here is itself above U+00FF.
    switch (c) {
      case 0x2014:
      case 0x2013:
      case 0x2012:
      case 0x2212:
      case 0x2022:
        r += QLatin1Char('-');
        continue;
      case 0x2026:
        r += QStringLiteral("...");
        continue;
      case 0x2018:
      case 0x2019:
      case 0x201A:
      case 0x2032:
        r += QLatin1Char('\'');
        continue;
      case 0x201C:
      case 0x201D:
      case 0x201E:
      case 0x2033:
        r += QLatin1Char('"');
        continue;
      // The ordinary no-break space U+00A0 is not listed: it is part of Latin-1 and passes
      // unchanged.
      case 0x202F:
      case 0x2009:
      case 0x2007:
        r += QLatin1Char(' ');
        continue;
      case 0x20AC:
        r += QStringLiteral("EUR");
        continue;
      case 0x2192:
        r += QStringLiteral("->");
        continue;
      case 0x2190:
        r += QStringLiteral("<-");
        continue;
      case 0x2713:
      case 0x2714:
        r += QLatin1Char('v');
        continue;
      case 0x2717:
        r += QLatin1Char('x');
        continue;
      default:
        break;
    }
    if (c > 0xFF) continue;
    r += QChar(char16_t(c));
  }
  return r;
}

std::vector<PageTestPdf::Graduation> PageTestPdf::graduations(double longueurMm) {
  std::vector<Graduation> r;
  // The tiny addition keeps a length that rounding left just under a multiple of 10 from losing
  // its last tick. 190 gives 20 ticks, 0 to 190; 128 gives 13, the last at 120; a negative length
  // gives none.
  const int nombre = int(std::floor(longueurMm / 10 + 1e-9)) + 1;
  for (int i = 0; i < nombre; ++i) r.push_back({i * 10.0, i % 5 == 0 ? 4.0 : 2.5});
  return r;
}

// An empty part brings neither its label nor a separator, and two empty parts give an empty text.
// "Bureau" with "PCL6" gives "Bureau - pilote : PCL6".
QString PageTestPdf::piedGauche(const QString& imprimante, const QString& pilote) {
  QStringList parts;
  if (!imprimante.isEmpty()) parts << imprimante;
  if (!pilote.isEmpty()) parts << QStringLiteral("pilote : ") + pilote;
  return latin1Pdf(parts.join(QStringLiteral(" - ")));
}

void PageTestPdf::_regle(QPainter& p, double x, double y, double longueurMm) {
  p.save();
  // The flat cap matters: Qt's default square cap would lengthen every tick by half the pen width.
  p.setPen(QPen(Qt::black, 0.6, Qt::SolidLine, Qt::FlatCap));
  p.setBrush(Qt::NoBrush);
  p.drawRect(QRectF(x, y, longueurMm * kPointsParMm, 5 * kPointsParMm));
  for (const auto& g : graduations(longueurMm)) {
    const double xg = x + g.positionMm * kPointsParMm;
    p.drawLine(QPointF(xg, y), QPointF(xg, y + g.longueurMm * kPointsParMm));
  }
  p.restore();
}

void PageTestPdf::_degrade(QPainter& p, double x, double y, double cote) {
  p.save();
  p.setPen(QPen(Qt::black, 0.3));
  for (int i = 0; i < 11; ++i) {
    // Goes from 255 at the first square to 0 at the eleventh, with 128 in the middle. The thin
    // outline keeps the white square visible on white paper.
    const int niveau = qRound(255 * (10 - i) / 10.0);
    p.setBrush(QColor(niveau, niveau, niveau));
    p.drawRect(QRectF(x + i * cote, y, cote, cote));
  }
  p.restore();
}

QByteArray PageTestPdf::construire(const FormatPage& format, const QString& imprimante,
                                   const QString& pilote) {
  // Sizes are written for a 210 mm wide page, where s is 1; a 148 mm page gives about 0.70.
  const double s = format.largeurMm() / 210;
  const double largeur = format.largeurMm() * kPointsParMm;
  const double hauteur = format.hauteurMm() * kPointsParMm;
  const double cote = kCmPt + 12 * s;
  FormatPdf page;
  page.largeur = largeur;
  page.hauteur = hauteur;
  page = page.avecMarges(cote, kCmPt + 18 * s, cote, cote);
  DocumentPdf doc(page);
  doc.setTitre(QStringLiteral("BrivexPrinter - page de test ") + format.nom());
  // The frame stands 10 mm in from each side, so the ruler spans exactly its width: 190 mm on a
  // 210 mm page. The same value is printed in the first check below.
  const double longueurRegle = format.largeurMm() - 20;
  doc.setPremierPlan([longueurRegle](QPainter& p, const QRectF& feuille) {
    p.setPen(QPen(Qt::black, 0.8));
    p.setBrush(Qt::NoBrush);
    p.drawRect(feuille.adjusted(kCmPt, kCmPt, -kCmPt, -kCmPt));
    PageTestPdf::_regle(p, kCmPt, kCmPt, longueurRegle);
  });

  const QString dimensions =
      QStringLiteral("%1 x %2 mm").arg(qRound(format.largeurMm())).arg(qRound(format.hauteurMm()));
  // Blocks are held here instead of going straight to the document, because their total height
  // must be known before the footer is placed.
  std::vector<std::unique_ptr<BlocPdf>> blocs;
  auto texte = [&](const QString& t, double taille, bool gras, QColor couleur = Qt::black) {
    blocs.push_back(std::make_unique<TextePdf>(t, StylePdf{taille, gras, false, couleur}));
  };
  auto espace = [&](double h) { blocs.push_back(std::make_unique<EspacePdf>(h)); };
  auto paragraphe = [&](const QString& t, bool gras = false) {
    // The 1.5 point line gap is not scaled, unlike the font size and the space after the
    // paragraph.
    blocs.push_back(std::make_unique<ParagrapheTest>(t, StylePdf{10.5 * s, gras}, 1.5, 5 * s));
  };
  texte(QStringLiteral("BrivexPrinter"), 30 * s, true);
  texte(QStringLiteral("Page de test ") + format.nom() + QStringLiteral(" (") + dimensions +
            QStringLiteral(") - MERUVA Printer Services"),
        11 * s, false, kGrisFonce);
  espace(14 * s);
  for (const char* p : kParagraphesMaison) paragraphe(QString::fromUtf8(p));
  espace(10 * s);
  texte(QStringLiteral("Ce que cette page vérifie"), 13 * s, true);
  espace(6 * s);
  paragraphe(
      QStringLiteral("1. Le cadre doit être entier, à 1 cm du bord sur les quatre côtés, et la règle doit "
                     "mesurer %1 mm : sinon la page est mise à l'échelle ou décalée.")
          .arg(qRound(longueurRegle)));
  paragraphe(
      QStringLiteral("2. Le dégradé doit passer du blanc au noir sans bandes ni caractères étranges : "
                     "sinon le pilote ne convient pas à l'imprimante - installez celui du fabricant."));
  paragraphe(QStringLiteral("3. Le code-barres doit être net et se lire au lecteur."));
  espace(8 * s);
  blocs.push_back(std::make_unique<DegradeTest>(15 * s));
  espace(14 * s);
  // The bars get 42 * s less 1.4 times the text size, which is 29.4 points when s is 1.
  auto& code = *blocs.emplace_back(std::make_unique<CodeBarresPdf>(
      SymboleCode::code128, kCode, 190 * s, 42 * s - 9 * s * 1.4, AlignementPdf::gauche));
  // The cast holds because the block was created as a CodeBarresPdf just above. The reference is
  // to the block itself, so it stays valid if the vector grows.
  static_cast<CodeBarresPdf&>(code).avecTexte(
      StylePdf{9 * s, false, false, Qt::black, AlignementPdf::gauche});

  std::vector<std::unique_ptr<BlocPdf>> pied;
  pied.push_back(std::make_unique<FiletPdf>(0.5, Qt::black, false, 2 * s));
  const QString droite =
      QStringLiteral("Imprimante prête - ") + QDateTime::currentDateTime().toString(formatsDate::kMoment);
  const StylePdf styleDroite{9 * s, true, false, Qt::black, AlignementPdf::droite};
  // Measured at a width too large to wrap, then used as a fixed column with 2 points to spare so
  // the text stays on one line. It must be measured with the same style it is drawn with.
  const double largeurDroite = [&] {
    const auto m = mesurerTextePdf(droite, styleDroite, 10000);
    return m.layout->lineCount() > 0 ? m.layout->lineAt(0).naturalTextWidth() + 2 : 0.0;
  }();
  auto ligne = std::make_unique<LignePdf>(8);
  ligne->colonne(
      std::make_unique<TextePdf>(piedGauche(imprimante, pilote), StylePdf{9 * s, false, false, kGrisFonce}));
  ligne->colonneFixe(std::make_unique<TextePdf>(droite, styleDroite), largeurDroite);
  pied.push_back(std::move(ligne));
  pied.push_back(std::make_unique<EspacePdf>(2 * s));
  pied.push_back(std::make_unique<TextePdf>(QStringLiteral("www.brivex-printer.cd"),
                                            StylePdf{9 * s, false, false, kGrisMoyen}));

  // What is left between the content and the footer pushes the footer to the foot of the frame.
  const double largeurUtile = page.largeurUtile();
  double occupe = 0;
  for (const auto& b : blocs) occupe += hauteurBloc(*b, largeurUtile);
  for (const auto& b : pied) occupe += hauteurBloc(*b, largeurUtile);
  // Rounding the page height down and keeping one more point in hand stops fractions from pushing
  // the footer onto a second page.
  const double libre = std::floor(hauteur) - page.margeHaut - page.margeBas - occupe - 1;
  // Moving the blocks empties both lists, so all measuring has to be finished by now.
  for (auto& b : blocs) doc.ajouterBloc(std::move(b));
  // When nothing is left over, the footer simply follows the content.
  if (libre > 0) doc.ajouter<EspacePdf>(libre);
  for (auto& b : pied) doc.ajouterBloc(std::move(b));
  return doc.produire();
}
