/*
 * Lays out the school register's PDF documents, namely a pupil's fee statement, the class list and
 * the recovery report, and makes the file names for the statement. Each report adds its blocks to
 * a DocumentPdf in reading order, sums the amounts while it goes over the rows, then produces the
 * bytes. The two class reports share their heading, context lines and column builder, but only the
 * recovery report widens columns to fit their words. Rows and the moment printed come from the
 * caller, while the firm, branch, address and agent are read from the preferences at each call.
 */
#include "secteurs/ecole/documents_registre_reseau.h"

#include <QFontMetricsF>

#include "core/chemins.h"
#include "core/en_texte.h"
#include "core/formats_date.h"
#include "core/lecteur_nombre.h"
#include "core/montants.h"
#include "core/preference.h"
#include "core/preferences_store.h"
#include "impression/blocs_pdf.h"
#include "impression/format_pdf.h"
#include "impression/polices_pdf.h"
#include "recus/blocs_recu.h"

namespace documentsRegistreReseau {
namespace {

// The heading both class reports print once: the firm, the branch and the title, a rule, the context.
void enteteClasse(DocumentPdf& doc, const QString& titre, const QStringList& lignes) {
  doc.ajouter<TextePdf>(preference::texte(QStringLiteral("entreprise")),
                        StylePdf{18, true, false, Qt::black, AlignementPdf::centre});
  doc.ajouter<TextePdf>(
      QStringLiteral("Succursale : ") + preference::nomSuccursale() + QLatin1Char('\n') + titre,
      StylePdf{16, true, false, Qt::black, AlignementPdf::centre});
  doc.ajouter<FiletPdf>();
  for (const QString& l : lignes) doc.ajouter<TextePdf>(l, StylePdf{10});
  doc.ajouter<EspacePdf>(10);
}

// Gives the lines common to both class reports; each report appends its own section and class line
// before passing them to enteteClasse.
QStringList contexte(const QDateTime& maintenant, const QString& annee) {
  return {QStringLiteral("Adresse: ") + preference::texte(QStringLiteral("adresse")),
          QStringLiteral("Téléphone: ") + preference::texte(QStringLiteral("telephone")),
          QStringLiteral("Agent: ") + preference::texte(QStringLiteral("nom")),
          QStringLiteral("Date: ") + maintenant.toString(formatsDate::kMomentDocument),
          QStringLiteral("Année : ") + annee};
}

// A fixed width of 0 leaves the column to share the table by its weight. The titles are decoded as
// UTF-8 because some carry accents, such as "Prénom".
std::vector<ColonnePdf> colonnes(const QList<QPair<const char*, double>>& c) {
  std::vector<ColonnePdf> v;
  for (const auto& [titre, poids] : c) v.push_back({QString::fromUtf8(titre), 0, poids});
  return v;
}

// A column is at least as wide as its longest word, so that a matricule or a name wraps between its
// words and is never broken; the columns that need no more share what is left by their weights.
std::vector<ColonnePdf> sansCouper(std::vector<ColonnePdf> colonnes, const QList<QStringList>& lignes,
                                   const TableauPdf& t, double largeur) {
  // Words are measured in the table's own body font on the PDF measuring device; another font or
  // size would give widths that do not match the printed text.
  const QFontMetricsF m(polices_pdf::police(t.styleCorps.taille, t.styleCorps.gras), appareilMesurePdf());
  std::vector<double> besoins;
  // The need of a column is its widest single word, not its widest cell: "Jean Pierre" counts as
  // the wider of the two words. Padding on both sides and a slack of 2 are added. Rows shorter
  // than the column list are skipped for the columns they lack, and the titles are not among the
  // rows measured.
  for (size_t i = 0; i < colonnes.size(); ++i) {
    double mot = 0;
    for (const QStringList& l : lignes)
      if (qsizetype(i) < l.size())
        for (const QString& w : l[qsizetype(i)].split(QLatin1Char(' '), Qt::SkipEmptyParts))
          mot = std::max(mot, m.horizontalAdvance(w));
    besoins.push_back(mot + 2 * t.remplissage + 2);
  }
  // Fixing one column leaves less for the others, so the shares are worked out again until none is
  // too narrow. With a width of 100, weights 1, 1, 2 and needs 40, 20, 30, the shares are 25, 25,
  // 50: the first is fixed at 40. The remaining 60 then gives 20 and 40, which suffice, and the
  // loop stops. Each pass but the last fixes one column, so it always ends.
  for (bool change = true; change;) {
    change = false;
    double fixes = 0, poids = 0;
    for (const ColonnePdf& c : colonnes) {
      if (c.largeurFixe > 0)
        fixes += c.largeurFixe;
      else
        poids += c.poids;
    }
    // The scan stops at the first column it fixes, because the two sums above no longer hold after
    // that. Testing the weight sum avoids a division by zero once no flexible column is left.
    for (size_t i = 0; i < colonnes.size() && !change; ++i)
      if (colonnes[i].largeurFixe <= 0 && poids > 0 &&
          besoins[i] > (largeur - fixes) * colonnes[i].poids / poids) {
        colonnes[i].largeurFixe = besoins[i];
        change = true;
      }
  }
  return colonnes;
}
}  // namespace
}  // namespace documentsRegistreReseau

namespace documentsRegistreReseau {

// An empty part still leaves its separating space, so an empty postnom gives two spaces in a row.
// The statement's title and both file names are built from this.
QString nomsEleve(const Row& a) {
  return enTexte::champ(a, "nom") + QLatin1Char(' ') + enTexte::champ(a, "postnom") + QLatin1Char(' ') +
         enTexte::champ(a, "prenom");
}

// Goes over the rows twice, once for the totals and once for the table. The amounts come from
// "totalAPayer" and "totalPaye", not from the "tot_frais" and "paye" fields that the class reports
// read.
QByteArray fraisDetailsPdf(const Rows& lignes, const Row& apprenant, const QDateTime& maintenant,
                           int* pages) {
  // The sums use the raw amounts, not the formatted cells. Rows of 100 due with 60 paid and 50 due
  // with 50 paid give 150, 110 and a balance of 40.
  double du = 0, paye = 0;
  for (const Row& l : lignes) {
    du += lecteurNombre::champ(l, "totalAPayer");
    paye += lecteurNombre::champ(l, "totalPaye");
  }
  DocumentPdf doc(FormatPdf::a4(20));
  doc.setTitre(QStringLiteral("Détail des frais"));
  auto gauche = std::make_unique<GroupePdf>();
  gauche->ajouter<TextePdf>(preference::texte(QStringLiteral("entreprise")), StylePdf{16, true});
  gauche->ajouter<EspacePdf>(5);
  gauche->ajouter<TextePdf>(QStringLiteral("Succursale: ") + preference::nomSuccursale(), StylePdf{12});
  gauche->ajouter<EspacePdf>(5);
  gauche->ajouter<TextePdf>(QStringLiteral("Adresse: ") + preference::texte(QStringLiteral("adresse")),
                            StylePdf{10});
  gauche->ajouter<EspacePdf>(5);
  gauche->ajouter<TextePdf>(QStringLiteral("Téléphone: ") + preference::texte(QStringLiteral("telephone")),
                            StylePdf{10});
  gauche->ajouter<TextePdf>(QStringLiteral("Agent: ") + preference::texte(QStringLiteral("nom")),
                            StylePdf{10});
  gauche->ajouter<TextePdf>(QStringLiteral("Date: ") + maintenant.toString(formatsDate::kMomentDocument),
                            StylePdf{10});
  const StylePdf droite14{14, true, false, Qt::black, AlignementPdf::droite};
  const StylePdf droite10{10, false, false, Qt::black, AlignementPdf::droite};
  auto droite = std::make_unique<GroupePdf>();
  droite->ajouter<TextePdf>(QStringLiteral("Détail des frais"), droite14);
  droite->ajouter<TextePdf>(nomsEleve(apprenant), droite14);
  droite->ajouter<EspacePdf>(5);
  droite->ajouter<TextePdf>(QStringLiteral("Code : ") + enTexte::champ(apprenant, "code"), droite10);
  droite->ajouter<EspacePdf>(5);
  droite->ajouter<TextePdf>(QStringLiteral("Classe: ") + enTexte::champ(apprenant, "classe"), droite10);
  auto& entete = doc.ajouter<LignePdf>(12);
  // The row takes ownership of both groups; the two pointers are null after this and must not be
  // used again.
  entete.colonne(std::move(gauche)).colonne(std::move(droite));
  doc.ajouter<FiletPdf>(1.5);
  doc.ajouter<EspacePdf>(15);
  // Weights 3, 2, 2, 2 give the label a third of the table's width.
  auto& t = doc.ajouter<TableauPdf>(
      std::vector<ColonnePdf>{{QStringLiteral("Libellé"), 0, 3},
                              {QStringLiteral("À payer"), 0, 2, AlignementPdf::droite},
                              {QStringLiteral("Payé"), 0, 2, AlignementPdf::droite},
                              {QStringLiteral("Solde"), 0, 2, AlignementPdf::droite}});
  for (const Row& l : lignes) {
    const double a = lecteurNombre::champ(l, "totalAPayer"), p = lecteurNombre::champ(l, "totalPaye");
    // The balance is due minus paid, so a fee paid beyond its amount shows as negative.
    t.ajouterLigne({enTexte::champ(l, "libelle"), montants::formatFr(a, 2), montants::formatFr(p, 2),
                    montants::formatFr(a - p, 2)});
  }
  // Added whatever the rows, so an empty list still prints a TOTAL line of zeros.
  t.ajouterLigne({QStringLiteral("TOTAL"), montants::formatFr(du, 2), montants::formatFr(paye, 2),
                  montants::formatFr(du - paye, 2)});
  doc.ajouter<EspacePdf>(20);
  doc.ajouter<TextePdf>(QStringLiteral("Date d'impression: ") + maintenant.toString(formatsDate::kMoment),
                        StylePdf{10});
  QByteArray octets = doc.produire();
  // The count is read once the document has been produced, an order all three reports keep; a
  // caller that does not need it passes null.
  if (pages) *pages = doc.nombrePages();
  return octets;
}

// The milliseconds since the epoch set apart files made for the same pupil at different moments.
// The names come from user data, so the whole goes through nomFichierSur.
QString nomTemporaireFrais(const Row& apprenant, const QDateTime& maintenant) {
  return chemins::nomFichierSur(nomsEleve(apprenant) + QString::number(maintenant.toMSecsSinceEpoch()) +
                                QStringLiteral(".pdf"));
}

// Same pupil name as the temporary file, but with a formatted date after an underscore instead of
// the raw milliseconds.
QString nomCopieFrais(const Row& apprenant, const QDateTime& maintenant) {
  return chemins::nomFichierSur(nomsEleve(apprenant) + QLatin1Char('_') +
                                maintenant.toString(formatsDate::kFichier) + QStringLiteral(".pdf"));
}

// One method serves both lists: avecFrais adds three columns, and the header, each row and the
// closing line must all follow it, with 7 cells without fees and 10 with them.
QByteArray listeApprenantsPdf(const Rows& eleves, const EnteteClasse& e, bool avecFrais,
                              const QDateTime& maintenant, int* pages) {
  DocumentPdf doc(FormatPdf::a4(10));
  doc.setTitre(QStringLiteral("Liste des Apprenants"));
  QStringList lignes = documentsRegistreReseau::contexte(maintenant, e.annee);
  // The headcounts come from the heading passed in, not from the rows; the total is girls plus
  // boys, so 12 and 15 print 27.
  lignes << QStringLiteral("Section: ") + e.section + QStringLiteral(" / Option : ") + e.option +
                QStringLiteral(" / Classe : ") + e.classe
         << QStringLiteral("Garçons : ") + QString::number(e.garcons) + QStringLiteral(" **** Filles : ") +
                QString::number(e.filles) + QStringLiteral(" **** Total Effectif : ") +
                QString::number(e.garcons + e.filles);
  enteteClasse(doc, QStringLiteral("Liste des Apprenants"), lignes);
  // The weights add up to 35, which gives "Matricule" a fifth of the width; with the fee columns
  // they add up to 47 and every column here narrows.
  QList<QPair<const char*, double>> cols{{"#", 3},      {"Matricule", 7}, {"Nom", 5},    {"Postnom", 5},
                                         {"Prénom", 5}, {"Genre", 3},     {"Contact", 7}};
  if (avecFrais)
    cols << QPair<const char*, double>{"Tot à payer", 4} << QPair<const char*, double>{"Tot payé", 4}
         << QPair<const char*, double>{"Solde", 4};
  auto& t = doc.ajouter<TableauPdf>(documentsRegistreReseau::colonnes(cols));
  double du = 0, paye = 0, solde = 0;
  // The number printed is the row's place in the list received, counted from 1, so the caller's
  // order is the printed order.
  for (int i = 0; i < eleves.size(); ++i) {
    const Row& r = eleves[i];
    QStringList l{QString::number(i + 1),          enTexte::champ(r, "code"),   enTexte::champ(r, "nom"),
                  enTexte::champ(r, "postnom"),    enTexte::champ(r, "prenom"), enTexte::champ(r, "sexe"),
                  enTexte::champ(r, "tel_tutaire")};
    if (avecFrais) {
      const double a = lecteurNombre::champ(r, "tot_frais"), p = lecteurNombre::champ(r, "paye");
      du += a;
      paye += p;
      solde += a - p;
      l << montants::formatFr(a, 2) << montants::formatFr(p, 2) << montants::formatFr(a - p, 2);
    }
    t.ajouterLigne(l);
  }
  // The six empty cells keep the sums under their own columns; without fees the closing line holds
  // only its label.
  QStringList fin{QStringLiteral("Tot"), {}, {}, {}, {}, {}, {}};
  if (avecFrais)
    fin << montants::formatFr(du, 2) << montants::formatFr(paye, 2) << montants::formatFr(solde, 2);
  t.ajouterLigne(fin);
  QByteArray octets = doc.produire();
  if (pages) *pages = doc.nombrePages();
  return octets;
}

// Gathers all the cells as text before creating the table, because the column widths depend on the
// longest word of the whole report.
QByteArray recouvrementPdf(const Rows& eleves, const EnteteClasse& e, const QDateTime& maintenant,
                           int* pages) {
  DocumentPdf doc(FormatPdf::a4(10));
  doc.setTitre(QStringLiteral("Rapport de Recouvrement"));
  QStringList lignes = documentsRegistreReseau::contexte(maintenant, e.annee);
  lignes << QStringLiteral("Section: ") + e.section + QStringLiteral(" / Option : ") + e.option +
                QStringLiteral(" / Classe : ") + e.classe + QStringLiteral(" / Catégorie : ") + e.critere;
  enteteClasse(doc, QStringLiteral("Rapport de Recouvrement ") + e.nomFrais, lignes);
  QList<QStringList> lignesT;
  double du = 0, paye = 0, solde = 0;
  for (int i = 0; i < eleves.size(); ++i) {
    const Row& r = eleves[i];
    const double a = lecteurNombre::champ(r, "tot_frais"), p = lecteurNombre::champ(r, "paye");
    du += a;
    paye += p;
    solde += a - p;
    lignesT.append({QString::number(i + 1), enTexte::champ(r, "code"), enTexte::champ(r, "nom"),
                    enTexte::champ(r, "postnom"), enTexte::champ(r, "prenom"), enTexte::champ(r, "sexe"),
                    enTexte::champ(r, "tel_tutaire"), montants::formatFr(a, 2), montants::formatFr(p, 2),
                    montants::formatFr(a - p, 2)});
  }
  // The totals join the measured rows, since a sum can be wider than any amount above it. The
  // label and six blanks fill the seven columns before the amounts.
  lignesT.append({QStringLiteral("Totaux"),
                  {},
                  {},
                  {},
                  {},
                  {},
                  {},
                  montants::formatFr(du, 2),
                  montants::formatFr(paye, 2),
                  montants::formatFr(solde, 2)});
  // An empty table that is never printed: it only lends its default body style and padding to the
  // measurement, so the real table must keep those defaults.
  const TableauPdf gabarit({});
  // Must have the same margins as the document created above, for the width left between them is
  // what the columns are fitted to.
  const FormatPdf a4 = FormatPdf::a4(10);
  // The weights are only a starting share: a column whose longest word needs more gets a fixed
  // width, and the rest divide what remains.
  auto& t =
      doc.ajouter<TableauPdf>(sansCouper(documentsRegistreReseau::colonnes({{"#", 2},
                                                                            {"Matricule", 5},
                                                                            {"Nom", 5},
                                                                            {"Postnom", 5},
                                                                            {"Prénom", 5},
                                                                            {"Genre", 3},
                                                                            {"Contact", 5},
                                                                            {"Tot à payer", 5},
                                                                            {"Tot payé", 5},
                                                                            {"Solde", 5}}),
                                         lignesT, gabarit, a4.largeur - a4.margeGauche - a4.margeDroite));
  // The const view keeps the loop from detaching the Qt list, which would copy it if it were
  // shared.
  for (const QStringList& l : std::as_const(lignesT)) t.ajouterLigne(l);
  QByteArray octets = doc.produire();
  if (pages) *pages = doc.nombrePages();
  return octets;
}
}  // namespace documentsRegistreReseau
