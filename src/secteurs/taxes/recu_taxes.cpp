/*
 * Turns one payment row into its receipt in four forms: an A4 PDF, a PDF for the ticket roll,
 * label and value pairs for the screen, and a plain text to share. EnteteRecuTaxes::lire gathers
 * the firm's header, which the caller passes with the row and the print time to pdfA4 or
 * pdfThermique. Both add blocks to a DocumentPdf from top to bottom, so the order of the calls is
 * the order on paper, and produire comes last. The agent's name comes from one helper in all four
 * forms.
 */
#include "secteurs/taxes/recu_taxes.h"

#include <QFontMetricsF>

#include "core/en_texte.h"
#include "core/entete_entreprise.h"
#include "core/formats_date.h"
#include "core/montants.h"
#include "core/preference.h"
#include "core/preferences_store.h"
#include "impression/blocs_pdf.h"
#include "impression/codes_barres_pdf.h"
#include "impression/document_pdf.h"
#include "impression/largeur_ticket.h"
#include "impression/polices_pdf.h"
#include "recus/blocs_recu.h"
#include "recus/etat_cadre_impression.h"
#include "secteurs/taxes/libelles_taxes_donnees.h"

namespace {
namespace ci = cadreImpression;
}  // namespace

namespace recuTaxes {
namespace {
const QColor kBleu(0x00, 0x20, 0x60);
const QColor kGris(0x75, 0x75, 0x75);
const QColor kBordure(0xE0, 0xE0, 0xE0);

// Hides the branch when it would only repeat the firm's name: firm "Alpha" with branch "Alpha"
// prints one line, with branch "Alpha Nord" two. The texts are compared as stored, case included,
// although the firm's name is printed in capitals.
bool brancheVisible(const EnteteRecuTaxes& e) {
  return !e.succursale.isEmpty() && e.succursale != e.entreprise;
}

// One ticket line: the label at the left, the value in bold at the right, 2 pt above and below.
// The label keeps its own width, so that a date or an amount stays on one line on a 58 mm roll.
void rangee(DocumentPdf& doc, const QString& libelle, const QString& valeur, double taille = 9,
            bool grasLibelle = false) {
  const StylePdf sl = ci::style(taille, grasLibelle);
  // The label is measured in the size and weight it is drawn in; measuring a bold label in normal
  // weight would give it too narrow a column.
  const QFontMetricsF mesure(polices_pdf::police(sl.taille, grasLibelle), appareilMesurePdf());
  // Four points of slack, then a cap at 45 % of the usable width so that the value keeps the
  // larger share. With 150 pt usable, a 50 pt label gets 54 pt, while an 80 pt label is held to
  // 67.5 pt.
  const double largeur = std::min(mesure.horizontalAdvance(libelle) + 4, doc.format().largeurUtile() * 0.45);
  doc.ajouter<EspacePdf>(2);
  doc.ajouter<LignePdf>()
      .colonneFixe(std::make_unique<TextePdf>(libelle, sl), largeur)
      .colonne(std::make_unique<TextePdf>(valeur, ci::style(taille, true, AlignementPdf::droite)));
  doc.ajouter<EspacePdf>(2);
}
}  // namespace
}  // namespace recuTaxes

// The result is a copy of the settings at this moment: a preference changed later shows on a
// receipt only after another call.
EnteteRecuTaxes EnteteRecuTaxes::lire() {
  const PreferencesStore& p = PreferencesStore::instance();
  EnteteRecuTaxes e;
  const EnteteEntreprise firme = EnteteEntreprise::lire();
  e.entreprise = firme.entreprise;
  e.succursale = firme.succursale;
  e.adresse = firme.adresse;
  e.telephone = firme.telephone;
  e.mention = p.texte(QStringLiteral("mention_facture_personalise"));
  // Both PDFs compare this text with "oui" exactly; any other value, an absent one included,
  // leaves out the two application lines.
  e.meruva = p.texte(QStringLiteral("meruva"));
  e.logo = ci::chargerLogoEntreprise();
  return e;
}

namespace recuTaxes {

QString agent(const Row& op) {
  const QString nom = enTexte::champ(op, "nom_user");
  return nom.isEmpty() ? enTexte::champ(op, "user") : nom;
}

QString devise(const Row& op) { return libellesTaxes::deviseDe(op.value(QStringLiteral("devise"))); }

QString montantFormate(const Row& op) {
  return montants::formatMontant(libellesTaxes::montantDe(op.value(QStringLiteral("montant"))), devise(op));
}

// Tries three forms in turn: the print time when both fields are empty, the parsed day and time
// when both are readable, else the stored text. The format argument serves only the first case.
QString dateImprimee(const Row& op, const QDateTime& impression, const QString& format) {
  const QString date = enTexte::champ(op, "date_operation");
  const QString heure = enTexte::champ(op, "heure");
  if (date.isEmpty() && heure.isEmpty()) return impression.toString(format);
  const QDate jour = QDate::fromString(date, formatsDate::kJourStocke);
  const QTime temps = QTime::fromString(heure, formatsDate::kHeure);
  // Both parts must parse: QDateTime turns an invalid time into midnight, which would print an
  // hour nobody recorded. A day without its time goes to the text below, where trimmed removes the
  // blank left at the end.
  if (jour.isValid() && temps.isValid()) return QDateTime(jour, temps).toString(formatsDate::kMoment);
  // A date written another way is printed as it stands rather than lost.
  return (date + QLatin1Char(' ') + heure).trimmed();
}

FormatPdf formatA4() {
  FormatPdf f = FormatPdf::a4(32);
  // A4 in points, 72 to the inch: 210 mm / 25.4 x 72 = 595.28 wide, and 297 mm gives 841.89 high.
  f.largeur = 595.28;
  f.hauteur = 841.89;
  return f;
}

FormatPdf formatTicket() {
  FormatPdf f;
  f.largeur = LargeurTicket::largeurPdfOu(ci::kLargeurDefautMm * kPointsParMm);
  f.hauteur = ci::kHauteurRouleauMm * kPointsParMm;
  return f.avecMarge(4);
}

// The logo, address and telephone are each tested before they are added, so an absent one takes no
// room; the logo's spacing sits inside its test for the same reason.
QByteArray pdfA4(const Row& op, const EnteteRecuTaxes& e, const QDateTime& impression) {
  const auto g = AlignementPdf::gauche, d = AlignementPdf::droite, c = AlignementPdf::centre;
  const QString iu = enTexte::champ(op, "iu");
  DocumentPdf doc(formatA4());
  doc.setTitre(QStringLiteral("Reçu de paiement de taxe"));
  auto gauche = std::make_unique<GroupePdf>();
  if (!e.logo.isEmpty()) {
    gauche->ajouterBloc(ImagePdf::depuisOctets(e.logo, 60, g));
    gauche->ajouter<EspacePdf>(6);
  }
  gauche->ajouter<TextePdf>(e.entreprise.toUpper(), ci::style(18, true, g, kBleu));
  if (brancheVisible(e))
    gauche->ajouter<TextePdf>(QStringLiteral("Succursale: ") + e.succursale, ci::style(11));
  if (!e.adresse.isEmpty()) gauche->ajouter<TextePdf>(e.adresse, ci::style(11));
  if (!e.telephone.isEmpty()) gauche->ajouter<TextePdf>(QStringLiteral("Tel: ") + e.telephone, ci::style(11));
  auto droite = std::make_unique<GroupePdf>();
  droite->ajouter<TextePdf>(QStringLiteral("RECU DE PAIEMENT DE TAXE"), ci::style(16, true, d, kBleu));
  droite->ajouter<EspacePdf>(8);
  if (!iu.isEmpty()) droite->ajouter<CodeBarresPdf>(SymboleCode::qr, iu, 80, 80, d);
  // The two groups are moved into the row and their pointers are null afterwards, so whatever
  // belongs to the header must be added to them before this line.
  doc.ajouter<LignePdf>().colonne(std::move(gauche)).colonne(std::move(droite));
  doc.ajouter<EspacePdf>(6);  // the code must not touch the rule
  doc.ajouter<FiletPdf>(2, kBleu, false, 0);
  doc.ajouter<EspacePdf>(16);

  // Name and code are tested separately, so a payer known by code alone still shows it, and the
  // list may stay empty. On the ticket the code is printed only under a name.
  QList<std::pair<QString, StylePdf>> qui;
  if (!enTexte::champ(op, "nom_contribuable").isEmpty())
    qui << std::pair{QStringLiteral("Contribuable: ") + enTexte::champ(op, "nom_contribuable"),
                     ci::style(11, false, d)};
  if (!enTexte::champ(op, "code_contribuable").isEmpty())
    qui << std::pair{QStringLiteral("Code: ") + enTexte::champ(op, "code_contribuable"),
                     ci::style(11, false, d)};
  doc.ajouter<LignePdf>()
      .colonne(
          ci::pile({{QStringLiteral("Date: ") + dateImprimee(op, impression, formatsDate::kMomentSecondes),
                     ci::style(11)},
                    {QStringLiteral("N° Operation: ") + iu, ci::style(11)},
                    {QStringLiteral("Agent: ") + agent(op), ci::style(11)}}))
      .colonne(ci::pile(qui));
  doc.ajouter<EspacePdf>(16);

  // No header of its own: its first row stands in bold as the header row.
  QList<QStringList> rangees;
  // The first entry of rangees becomes the table's header row. With a service that is "Service",
  // followed by two body rows; without one, "Libelle" moves up and one body row remains.
  if (!enTexte::champ(op, "nom_service").isEmpty())
    rangees << QStringList{QStringLiteral("Service"), enTexte::champ(op, "nom_service")};
  // These two rows are added whatever their values, which keeps the calls to first() below off an
  // empty list.
  rangees << QStringList{QStringLiteral("Libelle"), enTexte::champ(op, "libelle_taxes")}
          << QStringList{QStringLiteral("Mode de paiement"), enTexte::champ(op, "mode_paiement")};
  // ajouter returns a reference to the block placed in the document, so the settings and rows
  // given to t after this line still reach the page.
  auto& t = doc.ajouter<TableauPdf>(
      std::vector<ColonnePdf>{{rangees.first().at(0), 0, 1}, {rangees.first().at(1), 0, 2}});
  t.styleEntete = ci::style(11, true);
  t.styleCorps = ci::style(11);
  t.fondEntete = Qt::white;
  t.couleurBordure = kBordure;
  t.remplissage = 5;
  // Starts at 1 because row 0 already stands in the column titles.
  for (qsizetype i = 1; i < rangees.size(); ++i) t.ajouterLigne(rangees.at(i));
  doc.ajouter<EspacePdf>(20);

  auto& boite = doc.ajouter<GroupePdf>();
  boite.carte(QColor(), kBleu, 2, 20).arrondi(8);
  boite.ajouter<TextePdf>(QStringLiteral("TOTAL PAYE"), ci::style(16, true, c));
  boite.ajouter<EspacePdf>(10);
  boite.ajouter<TextePdf>(montantFormate(op), ci::style(20, true, c, kBleu));
  doc.ajouter<EspacePdf>(24);
  doc.ajouter<FiletPdf>(1, Qt::black, false, 0);
  if (ci::mentionVisible(e.mention)) {
    doc.ajouter<EspacePdf>(8);
    doc.ajouter<TextePdf>(e.mention, ci::style(9, false, g, kGris, true));
  }
  doc.ajouter<EspacePdf>(8);
  if (!iu.isEmpty()) doc.ajouter<CodeBarresPdf>(SymboleCode::qr, iu, 60, 60, c);
  doc.ajouter<EspacePdf>(6);
  doc.ajouter<TextePdf>(QStringLiteral("Scannez pour verifier"), ci::style(9, false, c, Qt::black, true));
  if (e.meruva == QLatin1String("oui")) {
    doc.ajouter<EspacePdf>(6);
    doc.ajouter<TextePdf>(QStringLiteral("Application : MERUVA"), ci::style(8, false, c, kGris));
    doc.ajouter<TextePdf>(QStringLiteral("par Quovane"), ci::style(8, false, c, kGris));
  }
  return doc.produire();
}

// Gives the A4 page's content in one column with smaller type: rangee sets each label and value
// pair, and rules separate the sections.
QByteArray pdfThermique(const Row& op, const EnteteRecuTaxes& e, const QDateTime& impression) {
  const auto c = AlignementPdf::centre;
  const QString iu = enTexte::champ(op, "iu");
  DocumentPdf doc(formatTicket());
  doc.setTitre(QStringLiteral("Preuve de paiement"));
  if (!e.logo.isEmpty()) {
    doc.ajouterBloc(ImagePdf::depuisOctets(e.logo, 40, c));
    doc.ajouter<EspacePdf>(4);
  }
  doc.ajouter<TextePdf>(e.entreprise.toUpper(), ci::style(13, true, c));
  if (brancheVisible(e)) doc.ajouter<TextePdf>(e.succursale, ci::style(9, false, c));
  if (!e.adresse.isEmpty()) doc.ajouter<TextePdf>(e.adresse, ci::style(9, false, c));
  if (!e.telephone.isEmpty())
    doc.ajouter<TextePdf>(QStringLiteral("Tel: ") + e.telephone, ci::style(9, false, c));
  doc.ajouter<FiletPdf>(1, Qt::black, false, 2);
  doc.ajouter<TextePdf>(QStringLiteral("PREUVE DE PAIEMENT"), ci::style(11, true, c));
  doc.ajouter<FiletPdf>(0.5, Qt::black, false, 2);
  recuTaxes::rangee(doc, QStringLiteral("Date:"), dateImprimee(op, impression, formatsDate::kMoment));
  recuTaxes::rangee(doc, QStringLiteral("N° Operation:"), iu);
  if (!enTexte::champ(op, "nom_service").isEmpty())
    recuTaxes::rangee(doc, QStringLiteral("Service:"), enTexte::champ(op, "nom_service"));
  recuTaxes::rangee(doc, QStringLiteral("Libelle:"), enTexte::champ(op, "libelle_taxes"));
  doc.ajouter<FiletPdf>(0.5, Qt::black, false, 2);
  if (!enTexte::champ(op, "nom_contribuable").isEmpty()) {
    recuTaxes::rangee(doc, QStringLiteral("Contribuable:"), enTexte::champ(op, "nom_contribuable"));
    if (!enTexte::champ(op, "code_contribuable").isEmpty())
      recuTaxes::rangee(doc, QStringLiteral("Code:"), enTexte::champ(op, "code_contribuable"));
  }
  doc.ajouter<FiletPdf>(0.5, Qt::black, false, 2);
  recuTaxes::rangee(doc, QStringLiteral("Mode:"), enTexte::champ(op, "mode_paiement"));
  recuTaxes::rangee(doc, QStringLiteral("Agent:"), agent(op));
  doc.ajouter<FiletPdf>(1, Qt::black, false, 2);
  doc.ajouter<EspacePdf>(2);
  recuTaxes::rangee(doc, QStringLiteral("TOTAL PAYE:"), montantFormate(op), 11, true);
  doc.ajouter<EspacePdf>(2);
  doc.ajouter<FiletPdf>(0.5, Qt::black, false, 2);
  if (!iu.isEmpty()) doc.ajouter<CodeBarresPdf>(SymboleCode::qr, iu, 50, 50, c);
  if (ci::mentionVisible(e.mention)) {
    doc.ajouter<EspacePdf>(6);
    doc.ajouter<TextePdf>(e.mention, ci::style(8, false, c, Qt::black, true));
  }
  if (e.meruva == QLatin1String("oui")) {
    doc.ajouter<EspacePdf>(4);
    doc.ajouter<TextePdf>(QStringLiteral("Application : MERUVA"), ci::style(7, false, c));
    doc.ajouter<TextePdf>(QStringLiteral("par Quovane"), ci::style(7, false, c));
  }
  return doc.produire();
}

// Builds the pairs in display order. The amount is not among them, and the list ends on a rule.
// The payer's block brings its own rule, so without a name no two rules follow each other.
QList<std::pair<QString, QString>> lignesCarte(const Row& op) {
  const auto ou = [](const QString& v) { return v.isEmpty() ? QStringLiteral("—") : v; };
  // An empty value becomes a dash: an operation without a service gives "Service :" and "—". The
  // labels hold characters such as "°", hence fromUtf8.
  const auto ligne = [&](const char* libelle, const QString& valeur) {
    return std::pair{QString::fromUtf8(libelle) + QStringLiteral(" :"), ou(valeur)};
  };
  const std::pair<QString, QString> regle;
  QList<std::pair<QString, QString>> l{
      ligne("N° Operation", enTexte::champ(op, "iu")),
      ligne("Date", enTexte::champ(op, "date_operation") + QLatin1Char(' ') + enTexte::champ(op, "heure")),
      ligne("Service", enTexte::champ(op, "nom_service")),
      ligne("Libelle", enTexte::champ(op, "libelle_taxes"))};
  if (!enTexte::champ(op, "nom_contribuable").isEmpty()) {
    l << regle << ligne("Contribuable", enTexte::champ(op, "nom_contribuable"));
    if (!enTexte::champ(op, "code_contribuable").isEmpty())
      l << ligne("Code", enTexte::champ(op, "code_contribuable"));
  }
  l << regle << ligne("Mode", enTexte::champ(op, "mode_paiement")) << ligne("Agent", agent(op)) << regle;
  return l;
}

// Each label is written even when its value is empty, so the text keeps its thirteen lines. The
// date and time are the stored texts, as no print time is passed in to fall back on.
QString messagePartage(const Row& op) {
  const QString regle(25, QLatin1Char('-'));
  QStringList l{QStringLiteral("RECU DE PAIEMENT DE TAXE"),
                regle,
                QStringLiteral("N° Operation: ") + enTexte::champ(op, "iu"),
                QStringLiteral("Date: ") + enTexte::champ(op, "date_operation") + QLatin1Char(' ') +
                    enTexte::champ(op, "heure"),
                QStringLiteral("Service: ") + enTexte::champ(op, "nom_service"),
                QStringLiteral("Libelle: ") + enTexte::champ(op, "libelle_taxes"),
                QStringLiteral("Contribuable: ") + enTexte::champ(op, "nom_contribuable"),
                regle,
                QStringLiteral("MONTANT PAYE: ") + montantFormate(op),
                QStringLiteral("Mode: ") + enTexte::champ(op, "mode_paiement"),
                QStringLiteral("Agent: ") + agent(op),
                regle,
                QStringLiteral("Merci.")};
  // join puts breaks only between lines, so the last line gets its own here.
  return l.join(QLatin1Char('\n')) + QLatin1Char('\n');
}
}  // namespace recuTaxes
