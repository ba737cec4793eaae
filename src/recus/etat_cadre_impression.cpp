/*
 * Gathers the firm's printing settings and builds the pieces that ticket layouts have in common.
 * lireEtat collects the settings into a plain struct, and the caller passes that struct, or fields
 * from it, to the helpers. Some helpers append blocks straight to a DocumentPdf in reading order;
 * others return a block for the caller to place. Text sizes given as nominal values pass through
 * the receipt font scale, while rules, spacers and logo sizes stay fixed. Nothing is kept here
 * between calls.
 */
#include "recus/etat_cadre_impression.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QVariant>

#include "core/entete_entreprise.h"
#include "core/lecteur_nombre.h"
#include "core/montants.h"
#include "core/preference.h"
#include "impression/blocs_recu_pdf.h"
#include "impression/document_pdf.h"
#include "impression/largeur_ticket.h"
#include "impression/police_recu.h"
#include "impression/polices_pdf.h"
#include "recus/blocs_recu.h"

namespace etatCadreImpression {
namespace {
// Both fonts are resolved in the constructor, so a block already built keeps its sizes even if the
// font scale changes afterwards.
class MontantDevise : public BlocPdf {
 public:
  MontantDevise(QString montant, QString devise, double tailleMontant, double tailleDevise, double ecart,
                QColor couleur)
      : _montant(std::move(montant)),
        _devise(std::move(devise)),
        _fm(polices_pdf::police(PoliceRecu::auto_(tailleMontant), true)),
        _fd(polices_pdf::police(PoliceRecu::auto_(tailleDevise), true)),
        _ecart(ecart),
        _couleur(couleur) {}
  // The offered width is ignored: the pair is never wrapped or split, and always comes back as one
  // slice. Centring waits until drawing, when the real width is known.
  DecoupePdf decouper(double) const override {
    const QFontMetricsF mm(_fm, appareilMesurePdf()), md(_fd, appareilMesurePdf());
    const double h = std::max(mm.height(), md.height());
    const double lm = mm.horizontalAdvance(_montant), ld = md.horizontalAdvance(_devise);
    DecoupePdf d;
    // The metrics and widths are copied into the closure, but the texts, fonts, gap and colour are
    // read through this, so the block must outlive the slices it returns.
    d.tranches.push_back(TranchePdf{h, [=, this](QPainter& p, double x, double y, double l) {
                                      // With l = 150, lm = 60, a gap of 4 and ld = 26, the pair
                                      // starts 30 in from x. When it is wider than l, the clamp to
                                      // 0 keeps the start at x and the excess runs out on the
                                      // right.
                                      const double debut = x + std::max(0.0, (l - lm - _ecart - ld) / 2);
                                      // The larger ascent sets the shared baseline: with ascents
                                      // of 18 and 9 both texts sit on y + 18, so the smaller one
                                      // lines up at its foot rather than at its top.
                                      const double base = y + std::max(mm.ascent(), md.ascent());
                                      p.setPen(_couleur);
                                      p.setFont(_fm);
                                      p.drawText(QPointF(debut, base), _montant);
                                      p.setFont(_fd);
                                      p.drawText(QPointF(debut + lm + _ecart, base), _devise);
                                    }});
    return d;
  }

 private:
  QString _montant, _devise;
  QFont _fm, _fd;
  double _ecart;
  QColor _couleur;
};
}  // namespace
}  // namespace etatCadreImpression

namespace cadreImpression {

EtatCadreImpression lireEtat() {
  EtatCadreImpression e;
  e.logo = chargerLogoEntreprise();
  // The struct's initial texts are handed in as the defaults, so the fallback wording is kept in
  // the header alone.
  const EnteteEntreprise f =
      EnteteEntreprise::lire({.entreprise = e.entreprise, .adresse = e.adresse, .telephone = e.telephone});
  e.entreprise = f.entreprise;
  e.adresse = f.adresse;
  e.telephone = f.telephone;
  e.operateur = f.nom;
  e.mention = preference::texte(QStringLiteral("mention_facture"));
  e.meruva = preference::texte(QStringLiteral("meruva"));
  return e;
}

QByteArray chargerLogoEntreprise() { return blocsRecu::logoDocuments(); }

// The comparison is exact: "NULL" or a text of spaces still counts as a mention.
bool mentionVisible(const QString& mention) { return !mention.isEmpty() && mention != QLatin1String("null"); }

QString montantSimple(const QVariant& v) {
  return montants::formatSimple(lecteurNombre::valeur(v).value_or(0));
}

FormatPdf formatRouleau() {
  FormatPdf f;
  // The fallback is given in points, hence the conversion from millimetres; kMargeRouleau below is
  // already in points and takes no factor.
  f.largeur = LargeurTicket::largeurPdfOu(kLargeurDefautMm * kPointsParMm);
  f.hauteur = kHauteurRouleauMm * kPointsParMm;
  return f.avecMarge(kMargeRouleau);
}

FormatPdf formatA4() { return FormatPdf::a4(20 * kPointsParMm); }

// StylePdf takes italique third and couleur before alignement, unlike the parameters here.
// Swapping the two booleans would still compile, so keep the order of the initialiser.
StylePdf style(double nominal, bool gras, AlignementPdf alignement, QColor couleur, bool italique) {
  return {PoliceRecu::auto_(nominal), gras, italique, couleur, alignement};
}

std::unique_ptr<BlocPdf> montantDevise(QString montant, QString devise, double tailleMontant,
                                       double tailleDevise, double ecart, QColor couleur) {
  return std::make_unique<etatCadreImpression::MontantDevise>(std::move(montant), std::move(devise),
                                                              tailleMontant, tailleDevise, ecart, couleur);
}

// An empty list gives an empty group, not a null pointer.
std::unique_ptr<BlocPdf> pile(const QList<std::pair<QString, StylePdf>>& textes) {
  auto g = std::make_unique<GroupePdf>();
  for (const auto& [t, s] : textes) g->ajouter<TextePdf>(t, s);
  return g;
}

void enteteRouleau(DocumentPdf& doc, const EnteteRouleau& e) {
  const auto c = AlignementPdf::centre;
  if (!e.logo.isEmpty()) {
    doc.ajouterBloc(ImagePdf::depuisOctets(e.logo, 40, c));
    doc.ajouter<EspacePdf>(5);
  }
  doc.ajouter<TextePdf>(e.entreprise, style(13, true, c));
  doc.ajouter<EspacePdf>(2);
  // Without sansVides an empty address still adds its text block, and an empty telephone prints
  // the bare "Tel: " label.
  if (!e.sansVides || !e.adresse.isEmpty()) doc.ajouter<TextePdf>(e.adresse, style(8, false, c));
  if (!e.sansVides || !e.telephone.isEmpty())
    doc.ajouter<TextePdf>(QStringLiteral("Tel: ") + e.telephone, style(8, false, c));
  doc.ajouter<FiletPdf>(1, Qt::black, false, e.ecartFilets);
  doc.ajouter<TextePdf>(e.titre, style(10, true, c));
  doc.ajouter<FiletPdf>(0.5, Qt::black, false, e.ecartFilets);
}

// Returns the column instead of adding it to a document, so the caller chooses what stands beside
// it. The local variable hides the function pile inside this body.
std::unique_ptr<BlocPdf> firmeA4(const QByteArray& logo, const QString& entreprise, const QString& adresse,
                                 const QString& telephone, QColor couleur, bool sansVides) {
  auto pile = std::make_unique<PilePdf>();
  if (!logo.isEmpty()) {
    pile->ajouterBloc(ImagePdf::depuisOctets(logo, 60, AlignementPdf::gauche));
    pile->ajouter<EspacePdf>(5);
  }
  pile->ajouter<TextePdf>(entreprise, style(20, true, AlignementPdf::gauche, couleur));
  pile->ajouter<EspacePdf>(4);
  if (!sansVides || !adresse.isEmpty()) pile->ajouter<TextePdf>(adresse, style(11));
  if (!sansVides || !telephone.isEmpty())
    pile->ajouter<TextePdf>(QStringLiteral("Tel: ") + telephone, style(11));
  return pile;
}

// Works in two passes, because the label column must have its width before the first row is added.
// With 150 of usable width, a longest label of 40 gives a column of 42, while one of 90 gives 92,
// cut to 75.
void rangeesRouleau(DocumentPdf& doc, const QList<std::pair<QString, QString>>& rangees) {
  const StylePdf sl = style(8);
  // Measured with the font size the labels are printed in and on the PDF measuring device; other
  // metrics would give a column that does not fit the text.
  const QFontMetricsF mesure(polices_pdf::police(sl.taille), appareilMesurePdf());
  double largeurLibelle = 0;
  for (const auto& r : rangees)
    largeurLibelle = std::max(largeurLibelle, mesure.horizontalAdvance(r.first) + 2);
  // A long label must leave the value some room on a 58 mm roll.
  largeurLibelle = std::min(largeurLibelle, doc.format().largeurUtile() * 0.5);
  // Each row is a separate line block, and the one fixed label width is what makes the rows line
  // up.
  for (const auto& [libelle, valeur] : rangees) {
    doc.ajouter<EspacePdf>(1);
    doc.ajouter<LignePdf>()
        .colonneFixe(std::make_unique<TextePdf>(libelle, sl), largeurLibelle)
        .colonne(std::make_unique<TextePdf>(valeur, style(8, true, AlignementPdf::droite)));
    doc.ajouter<EspacePdf>(1);
  }
}

// Unlike piedRecu, this leaves out the rule as well when the setting is anything but exactly
// "oui".
void creditsRouleau(DocumentPdf& doc, const EtatCadreImpression& etat) {
  if (etat.meruva != QLatin1String("oui")) return;
  doc.ajouter<FiletPdf>(0.5, Qt::black, false, 2);
  doc.ajouter<TextePdf>(QStringLiteral("Application : MERUVA"), style(10, false, AlignementPdf::centre));
  doc.ajouter<TextePdf>(QStringLiteral("par Quovane"), style(10, false, AlignementPdf::centre));
}

// The rule comes before the test, so a receipt without credit lines is still closed by it.
void piedRecu(DocumentPdf& doc, const QString& meruva, double taille) {
  doc.ajouter<FiletPdf>(0.5, Qt::black, false, 1);
  if (meruva != QLatin1String("oui")) return;
  doc.ajouter<TextePdf>(QStringLiteral("Application: MERUVA"), style(taille, false, AlignementPdf::centre));
  doc.ajouter<TextePdf>(QStringLiteral("par Quovane"), style(taille, false, AlignementPdf::centre));
}
}  // namespace cadreImpression
