/*
 * Lays out a financial letter as an A4 PDF, and turns PDF bytes into one tall PNG or a first-page
 * preview. A letter can start from the stored preferences, which fill the firm's details, logo and
 * currency; pdf() then stacks the blocks from heading to signature and skips a blank recipient,
 * subject or body. The block classes work in two stages: decouper measures the texts and fixes a
 * height, then the closure it returns paints at the position it is given. png and apercu take
 * finished bytes, not the letter.
 */
#include "secteurs/messagerie_financiere/lettre_financiere.h"

#include <QBuffer>
#include <QFile>
#include <QLocale>
#include <QPainter>
#include <QPainterPath>
#include <QPdfDocument>

#include "core/erreur.h"
#include "core/formats_date.h"
#include "core/montants.h"
#include "core/preferences_store.h"
#include "impression/blocs_pdf.h"
#include "impression/cachet_recu.h"
#include "impression/document_pdf.h"
#include "impression/service_impression.h"
#include "profil/logo_profil.h"
#include "secteurs/messagerie_financiere/montant_en_lettres.h"

namespace lettreFinanciere {
namespace {

const QColor kMarine(0x00, 0x20, 0x60);
const QColor kGris(0x55, 0x5F, 0x6D);

// Empty or undecodable bytes both give a null image. The blocks test isNull() before drawing, so a
// missing logo, signature or stamp leaves a gap instead of failing the letter.
QImage imageDepuis(const QByteArray& octets) {
  QImage i;
  if (!octets.isEmpty()) i.loadFromData(octets);
  return i;
}

std::unique_ptr<BlocPdf> texte(const QString& t, double taille, bool gras = false,
                               AlignementPdf a = AlignementPdf::gauche, QColor couleur = Qt::black) {
  return std::make_unique<TextePdf>(t, StylePdf{taille, gras, false, couleur, a});
}

// Wraps one drawing closure as the block's single slice, so a heading, amount box or signature has
// one height and offers no cut point inside it.
DecoupePdf uneTranche(double hauteur, std::function<void(QPainter&, double, double, double)> d) {
  DecoupePdf r;
  r.tranches.push_back(TranchePdf{hauteur, std::move(d), false});
  return r;
}

// The logo at the left, the firm's name, address and telephone at the right, a navy rule under.
class Entete : public BlocPdf {
 public:
  explicit Entete(const LettreFinanciere& l)
      : _logo(imageDepuis(l.logo)), _entreprise(l.entreprise), _adresse(l.adresse), _telephone(l.telephone) {}
  DecoupePdf decouper(double largeur) const override {
    const double logoL = _logo.isNull() ? 0 : 80;
    // The logo takes 80 and a gap of 12: a width of 480 leaves 388 for the text, or the full 480
    // without a logo.
    const double texteL = largeur - logoL - (logoL > 0 ? 12 : 0);
    const StylePdf droite{16, true, false, lettreFinanciere::kMarine, AlignementPdf::droite};
    // Held by shared pointer because the closure goes into a std::function, which must be
    // copyable, and paints after this call has returned.
    auto nom = std::make_shared<TexteMesurePdf>(
        mesurerTextePdf(_entreprise.isEmpty() ? QStringLiteral("MERUVA") : _entreprise, droite, texteL));
    QStringList lignes;
    if (!_adresse.trimmed().isEmpty()) lignes << _adresse.trimmed();
    if (!_telephone.trimmed().isEmpty()) lignes << QStringLiteral("Tél : ") + _telephone.trimmed();
    auto details = std::make_shared<TexteMesurePdf>(mesurerTextePdf(
        lignes.join(QChar::LineSeparator), StylePdf{10, false, false, kGris, AlignementPdf::droite}, texteL));
    const double hTexte = nom->hauteur + 4 + details->hauteur;
    // With a logo the band is at least 70 high, so a firm with a name and no details doesn't
    // shrink it to one line of text.
    const double h = std::max(hTexte, logoL > 0 ? 70.0 : 0.0);
    // Copied to a local so that [=] captures the image itself and not `this`; the closure then
    // doesn't depend on the block still existing.
    const QImage logo = _logo;
    // The 14 added covers the rule: 8 from the band down to the line, 6 left under it. Moving the
    // line means changing both.
    return lettreFinanciere::uneTranche(h + 14, [=](QPainter& p, double x, double y, double) {
      if (!logo.isNull()) dessinerImageAjusteePdf(p, QRectF(x, y, logoL, h), logo, 1);
      const double tx = x + largeur - texteL;
      nom->dessiner(p, tx, y);
      details->dessiner(p, tx, y + nom->hauteur + 4);
      p.setPen(QPen(lettreFinanciere::kMarine, 1.5));
      p.drawLine(QPointF(x, y + h + 8), QPointF(x + largeur, y + h + 8));
    });
  }

 private:
  QImage _logo;
  QString _entreprise, _adresse, _telephone;
};

// The amount in figures and in words, in a light box.
class Montant : public BlocPdf {
 public:
  Montant(QString chiffres, QString lettres) : _chiffres(std::move(chiffres)), _lettres(std::move(lettres)) {}
  DecoupePdf decouper(double largeur) const override {
    const double m = 10;
    auto c = std::make_shared<TexteMesurePdf>(
        mesurerTextePdf(QStringLiteral("Montant : ") + _chiffres,
                        StylePdf{12, true, false, lettreFinanciere::kMarine}, largeur - 2 * m));
    auto l = std::make_shared<TexteMesurePdf>(mesurerTextePdf(
        QStringLiteral("Soit : ") + _lettres, StylePdf{10.5, false, true, Qt::black}, largeur - 2 * m));
    // Padding, figures, gap, words, padding: texts 15 and 13 high give 10 + 15 + 4 + 13 + 10 = 52.
    // The closure repeats these offsets, so change them together.
    const double h = m + c->hauteur + 4 + l->hauteur + m;
    return lettreFinanciere::uneTranche(h, [=](QPainter& p, double x, double y, double l2) {
      QPainterPath chemin;
      chemin.addRoundedRect(QRectF(x, y, l2, h), 4, 4);
      p.fillPath(chemin, QColor(0xEA, 0xF0, 0xF7));
      p.setPen(QPen(QColor(0xB8, 0xC7, 0xDC), 0.8));
      p.drawPath(chemin);
      c->dessiner(p, x + m, y + m);
      l->dessiner(p, x + m, y + m + c->hauteur + 4);
    });
  }

 private:
  QString _chiffres, _lettres;
};

// The signatory's function, the signature with the stamp pressed over its right side, the name.
class Signature : public BlocPdf {
 public:
  explicit Signature(const LettreFinanciere& l)
      : _fonction(l.fonction.trimmed()),
        _nom(l.signataire.trimmed()),
        _signature(imageDepuis(l.signature)),
        _cachet(imageDepuis(l.cachet)),
        _opacite(l.opaciteCachet) {}
  DecoupePdf decouper(double largeur) const override {
    const StylePdf centre{10.5, true, false, Qt::black, AlignementPdf::centre};
    auto fonction = std::make_shared<TexteMesurePdf>(mesurerTextePdf(_fonction, centre, largeur));
    auto nom = std::make_shared<TexteMesurePdf>(
        mesurerTextePdf(_nom, StylePdf{10.5, true, false, Qt::black, AlignementPdf::centre}, largeur));
    // A fixed band, kept even without images, so the name stays at the same distance under the
    // function.
    const double zone = 95;
    const double h = fonction->hauteur + 6 + zone + 6 + nom->hauteur;
    const QImage signature = _signature, cachet = _cachet;
    const double opacite = _opacite;
    return lettreFinanciere::uneTranche(h, [=](QPainter& p, double x, double y, double l) {
      fonction->dessiner(p, x, y);
      const QRectF boite(x, y + fonction->hauteur + 6, l, zone);
      if (!signature.isNull()) dessinerImageAjusteePdf(p, boite.adjusted(10, 5, -10, -5), signature, 1);
      if (!cachet.isNull()) {
        const double c = zone;
        // Drawn after the signature so that it lies over it. The stamp is a square as high as the
        // band, 4 from the right edge: in a box 240 wide it spans 141 to 236.
        CachetRecu::dessinerTampon(p, QRectF(boite.right() - c - 4, boite.top(), c, c), cachet, opacite);
      }
      nom->dessiner(p, x, boite.bottom() + 6);
    });
  }

 private:
  QString _fonction, _nom;
  QImage _signature, _cachet;
  double _opacite;
};

}  // namespace
}  // namespace lettreFinanciere

// Amount, recipient, subject, body, date and signatory are left for the caller to fill. A logo
// file that can't be opened leaves the logo empty.
LettreFinanciere LettreFinanciere::depuisPreferences() {
  const auto& p = PreferencesStore::instance();
  LettreFinanciere l;
  l.entreprise = p.texte(QStringLiteral("entreprise"));
  l.adresse = p.texte(QStringLiteral("adresse"));
  l.telephone = p.texte(QStringLiteral("telephone"));
  if (const auto chemin = LogoProfil::resoudreLocal()) {
    QFile f(*chemin);
    if (f.open(QIODevice::ReadOnly)) l.logo = f.readAll();
  }
  // The working currency as the profile keeps it ("usd", "EURO", "CDF") in the letter's codes.
  l.devise = p.texte(QStringLiteral("devise")).trimmed().toUpper();
  // These tests rely on the trimming and upper-casing above: " euro " becomes "EURO", then "EUR".
  // Nothing stored means USD, and any other code passes through unchanged.
  if (l.devise.isEmpty()) l.devise = QStringLiteral("USD");
  if (l.devise == QLatin1String("EURO")) l.devise = QStringLiteral("EUR");
  if (l.devise == QLatin1String("CDF")) l.devise = QStringLiteral("FC");
  return l;
}

namespace lettreFinanciere {

QString montantEnChiffres(const LettreFinanciere& l) { return montants::formatMontant(l.montant, l.devise); }

QString montantEnToutesLettres(const LettreFinanciere& l) {
  QString t = montantEnLettres::ecrire(montants::centimes(l.montant), l.devise);
  // An empty string has no first character to raise, hence the test.
  if (!t.isEmpty()) t[0] = t[0].toUpper();
  return t;
}

QByteArray pdf(const LettreFinanciere& l) {
  DocumentPdf doc(FormatPdf::a4(20 * kPointsParMm));
  doc.setTitre(l.objet.trimmed().isEmpty() ? QStringLiteral("Messagerie financière") : l.objet.trimmed());
  doc.ajouter<Entete>(l);
  doc.ajouter<EspacePdf>(18);
  // The French locale is explicit so the month's name doesn't follow the machine's language. An
  // invalid date gives an empty text, which the next lines read as no date.
  const QString jour =
      l.date.isValid() ? QLocale(QLocale::French).toString(l.date, formatsDate::kJourEnLettres) : QString();
  QString ligneDate = l.lieu.trimmed();
  // With the place Goma the line reads "Goma, le ..." and without a place "Le ..."; a place alone
  // stands by itself. With neither, no line is added, but the space below remains.
  if (!jour.isEmpty())
    ligneDate += (ligneDate.isEmpty() ? QStringLiteral("Le ") : QStringLiteral(", le ")) + jour;
  if (!ligneDate.isEmpty())
    doc.ajouterBloc(lettreFinanciere::texte(ligneDate, 10.5, false, AlignementPdf::droite));
  doc.ajouter<EspacePdf>(16);
  // Each optional part brings its own space after it, so leaving one out doesn't leave a double
  // gap.
  if (!l.banque.trimmed().isEmpty()) {
    doc.ajouterBloc(lettreFinanciere::texte(QStringLiteral("À l'attention de :"), 10.5));
    doc.ajouterBloc(lettreFinanciere::texte(l.banque.trimmed(), 11.5, true));
    doc.ajouter<EspacePdf>(16);
  }
  if (!l.objet.trimmed().isEmpty()) {
    doc.ajouterBloc(lettreFinanciere::texte(QStringLiteral("Objet : ") + l.objet.trimmed(), 11, true,
                                            AlignementPdf::gauche, kMarine));
    doc.ajouter<EspacePdf>(14);
  }
  if (!l.corps.trimmed().isEmpty()) {
    doc.ajouterBloc(lettreFinanciere::texte(l.corps.trimmed(), 10.5));
    doc.ajouter<EspacePdf>(14);
  }
  doc.ajouter<Montant>(montantEnChiffres(l), montantEnToutesLettres(l));
  doc.ajouter<EspacePdf>(28);
  // Two columns of equal weight, the first empty, push the signature into the right half of the
  // page.
  doc.ajouter<LignePdf>()
      .colonne(std::make_unique<EspacePdf>(0), 1)
      .colonne(std::make_unique<Signature>(l), 1);
  return doc.produire();
}

// Every failure handled here reaches the caller as an ErreurMeruva with a French message,
// including a standard exception from the rasteriser.
QByteArray png(const QByteArray& pdf, int dpi) {
  std::vector<QImage> pages;
  try {
    pages = ServiceImpression::instance().rasteriser(pdf, dpi);
  } catch (const std::exception& e) {
    throw ErreurMeruva(QStringLiteral("Image impossible : ") + QString::fromUtf8(e.what()));
  }
  if (pages.empty()) throw ErreurMeruva(QStringLiteral("Image impossible : le document est vide."));
  // The widest page sets the width and the heights add up: two pages of 1654 x 2339 pixels give
  // one image of 1654 x 4678.
  int largeur = 0, hauteur = 0;
  for (const QImage& p : pages) {
    largeur = std::max(largeur, p.width());
    hauteur += p.height();
  }
  QImage image(largeur, hauteur, QImage::Format_RGB32);
  // A new QImage holds uninitialised pixels. The white also shows beside a page narrower than the
  // widest.
  image.fill(Qt::white);
  QPainter peintre(&image);
  int y = 0;
  for (const QImage& p : pages) {
    peintre.drawImage(0, y, p);
    y += p.height();
  }
  // Ended before the resolution is set and the image encoded, so no painter is still active on it.
  peintre.end();
  // PNG stores its resolution per metre: 200 dpi becomes 7874, which keeps the printed size true
  // to the PDF.
  const int parMetre = qRound(dpi / 0.0254);
  image.setDotsPerMeterX(parMetre);
  image.setDotsPerMeterY(parMetre);
  QByteArray octets;
  QBuffer tampon(&octets);
  tampon.open(QIODevice::WriteOnly);
  if (!image.save(&tampon, "PNG")) throw ErreurMeruva(QStringLiteral("Image impossible : encodage PNG."));
  return octets;
}

// Shows the first page only, and returns a null image where png would throw, so the caller must
// test for it.
QImage apercu(const QByteArray& pdf, int largeurPx) {
  // Declared before the document so that it is destroyed after it: the document reads from this
  // buffer while rendering.
  QBuffer tampon;
  tampon.setData(pdf);
  tampon.open(QIODevice::ReadOnly);
  QPdfDocument doc;
  doc.load(&tampon);
  if (doc.status() != QPdfDocument::Status::Ready || doc.pageCount() == 0) return {};
  const QSizeF pts = doc.pagePointSize(0);
  // The height follows the page's proportions: 600 pixels wide for a page of 595 x 842 points
  // gives 849.
  const QSize taille(largeurPx, qRound(largeurPx * pts.height() / pts.width()));
  const QImage rendu = doc.render(0, taille);
  // Laid over white in an opaque format, so whatever the render leaves transparent appears as
  // paper.
  QImage page(taille, QImage::Format_RGB32);
  page.fill(Qt::white);
  QPainter p(&page);
  p.drawImage(0, 0, rendu);
  return page;
}

}  // namespace lettreFinanciere
