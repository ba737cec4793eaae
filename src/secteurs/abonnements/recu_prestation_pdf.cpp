/*
 * Lays out a service receipt as PDF bytes, either on a narrow roll or on an A4 page, from one
 * EntreesRecuPrestation. The caller fills in its own fields, lireEntreprise (or lireTextes and
 * lireLogo apart) adds the firm's, and one of the two generators then reads the whole without
 * changing it. Both generators take their amounts, currencies and totals through the same small
 * helpers, so the two layouts agree on the figures. The roll prints the operator and the general
 * mention, whereas the A4 page prints the branch, the personalised mention and an agent for each
 * line.
 */
#include "secteurs/abonnements/recu_prestation_pdf.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFontMetricsF>

#include "core/chemins.h"
#include "core/entete_entreprise.h"
#include "core/erreur.h"
#include "core/formats_date.h"
#include "core/lecteur_nombre.h"
#include "core/monnaie.h"
#include "core/montants.h"
#include "core/preference.h"
#include "core/preferences_store.h"
#include "impression/blocs_pdf.h"
#include "impression/codes_barres_pdf.h"
#include "impression/document_pdf.h"
#include "impression/format_pdf.h"
#include "impression/police_recu.h"
#include "impression/polices_pdf.h"
#include "recus/blocs_recu.h"
#include "recus/etat_cadre_impression.h"

namespace recuPrestationPdf {
namespace {
const QColor kBleuFonce(0x0D, 0x47, 0xA1);
const QColor kBleu(0x15, 0x65, 0xC0);
const QColor kBleuClair(0xE3, 0xF2, 0xFD);
const QColor kBordBleu(0x64, 0xB5, 0xF6);
const QColor kBleuPale(0xBB, 0xDE, 0xFB);
const QColor kBlancCasse(0xFA, 0xFA, 0xFA);
const QColor kGrisClair(0xE0, 0xE0, 0xE0);
const QColor kGrisFonce(0x42, 0x42, 0x42);

// Takes the size as given, unlike styleRouleau, which passes it through PoliceRecu::auto_ first. A
// caller that wants the font settings applied here has to call auto_ itself, once.
StylePdf style(double taille, bool gras = false, AlignementPdf a = AlignementPdf::gauche,
               QColor couleur = Qt::black, bool italique = false) {
  return {taille, gras, italique, couleur, a};
}

// Roll sizes follow the receipt font settings.
StylePdf styleRouleau(double taille, bool gras = false, AlignementPdf a = AlignementPdf::gauche,
                      bool italique = false) {
  return {PoliceRecu::auto_(taille), gras, italique, Qt::black, a};
}

// The word "null" counts as no mention, so a preference that holds it as text does not end up
// printed on the receipt.
bool mentionVisible(const QString& m) { return !m.isEmpty() && m != QLatin1String("null"); }

// Only the exact text "oui" prints these lines: "Oui" or "1" prints nothing. `taille` is used as
// it comes, so the roll passes a size already put through auto_ and the A4 page a plain 9.
void credits(DocumentPdf& doc, const QString& meruva, double taille) {
  if (meruva != QLatin1String("oui")) return;
  doc.ajouter<TextePdf>(QStringLiteral("Application: MERUVA"),
                        recuPrestationPdf::style(taille, false, AlignementPdf::centre));
  doc.ajouter<TextePdf>(QStringLiteral("par Quovane"),
                        recuPrestationPdf::style(taille, false, AlignementPdf::centre));
}
}  // namespace
}  // namespace recuPrestationPdf

namespace recuPrestation {

QString _s(const QVariant& v) {
  if (!v.isValid() || v.isNull()) return {};
  return v.toString();
}

// A value that is already a number skips the text parser. Text that cannot be read gives 0, so
// such an amount prints as zero and adds nothing to its total instead of stopping the receipt.
double _d(const QVariant& v) {
  if (const auto n = lecteurNombre::nombreNatif(v)) return *n;
  return lecteurNombre::valeur(_s(v)).value_or(0);
}

// The default is applied here for both printing and summing, so a line without a currency shows
// "FC" and is counted with the lines that say "FC" outright.
QString deviseLigne(const Row& ligne) {
  const QString d = _s(ligne.value(QStringLiteral("devise")));
  return d.isEmpty() ? QStringLiteral("FC") : d;
}

// Amounts of different currencies are never added together. Lines of 10 USD, 500 with no currency
// and 5 USD give USD 15, then FC 500.
Totaux _totauxParDevise(const Rows& lignes) {
  monnaie::Sommes t;
  for (const Row& l : lignes) t.ajouter(deviseLigne(l), _d(l.value(QStringLiteral("montant"))));
  return t.liste();
}

// The 2-point space below the text is part of the returned group, so callers stack these lines
// without adding gaps of their own.
std::unique_ptr<BlocPdf> _kv(const QString& libelle, const QString& valeur, bool gras) {
  auto g = std::make_unique<GroupePdf>();
  g->ajouter<TextePdf>(libelle + QLatin1Char(' ') + valeur,
                       recuPrestationPdf::style(PoliceRecu::auto_(8), gras));
  g->ajouter<EspacePdf>(2);
  return g;
}

QByteArray _generateThermique(const EntreesRecuPrestation& e, double largeurPt) {
  FormatPdf f;
  // The width is the caller's, already in points; the height is converted from millimetres. The
  // margin of 2 is given to the document only, and `f` is used again below for its full width.
  f.largeur = largeurPt;
  f.hauteur = kHauteurRouleauMm * kPointsParMm;
  DocumentPdf doc(f.avecMarge(2));
  doc.setTitre(e.titre);
  const auto c = AlignementPdf::centre;
  cadreImpression::enteteRouleau(doc, {e.logo, e.entreprise, e.adresse, e.telephone, e.titre, true});

  // Worked out before the measuring, because the "TOTAL" labels take part in the width of the
  // label column.
  const Totaux totaux = _totauxParDevise(e.lignes);
  // The labels take the width of the longest; the values the rest.
  const QFontMetricsF mesure(polices_pdf::police(PoliceRecu::auto_(8)), appareilMesurePdf());
  // These must stay the same texts as the rows printed below: a label changed only there would no
  // longer be measured. Opérateur, Tél and Mode count towards the width even when their row is
  // left out.
  QStringList libelles{QStringLiteral("Date:"),      QStringLiteral("N° Opération:"),
                       QStringLiteral("Opérateur:"), QStringLiteral("Client:"),
                       QStringLiteral("Tél:"),       QStringLiteral("Mode:")};
  // The operation dates stand in the label column too, so a long date widens it like any other
  // label.
  for (const Row& l : e.lignes) libelles << _s(l.value(QStringLiteral("date_operation")));
  for (const auto& [dev, _] : totaux) libelles << QStringLiteral("TOTAL ") + dev + QLatin1Char(':');
  double largeurLibelle = 0;
  for (const QString& l : libelles)
    largeurLibelle = std::max(largeurLibelle, mesure.horizontalAdvance(l) + 4);
  // Labels may take at most 55 % of the paper's width, so that a long one cannot squeeze out the
  // amounts. On a roll 160 points wide the column stops at 88, even if the longest label measures
  // 120.
  largeurLibelle = std::min(largeurLibelle, f.largeur * 0.55);
  // One label and value pair. The label is drawn at size 8 through auto_, the size used for
  // measuring above, so the two must change together. The space of 1 on each side leaves 2 between
  // neighbouring rows.
  const auto rangee = [&](const QString& libelle, const QString& valeur) {
    doc.ajouter<EspacePdf>(1);
    doc.ajouter<LignePdf>()
        .colonneFixe(std::make_unique<TextePdf>(libelle, recuPrestationPdf::styleRouleau(8)), largeurLibelle)
        .colonne(std::make_unique<TextePdf>(valeur,
                                            recuPrestationPdf::styleRouleau(8, true, AlignementPdf::droite)));
    doc.ajouter<EspacePdf>(1);
  };
  rangee(QStringLiteral("Date:"), e.moment.toString(formatsDate::kMomentSecondes));
  rangee(QStringLiteral("N° Opération:"), e.iu);
  if (!e.user.isEmpty()) rangee(QStringLiteral("Opérateur:"), e.user);
  rangee(QStringLiteral("Client:"), _s(e.abonne.value(QStringLiteral("nom"))));
  if (const QString tel = _s(e.abonne.value(QStringLiteral("telephone"))); !tel.isEmpty())
    rangee(QStringLiteral("Tél:"), tel);
  doc.ajouter<FiletPdf>(0.5, Qt::black, false, 2);
  // Each line is headed by its date and shows its amount in its own currency; the time and the
  // agent appear only on the A4 page.
  for (const Row& l : e.lignes)
    rangee(_s(l.value(QStringLiteral("date_operation"))),
           montants::formatMontant(_d(l.value(QStringLiteral("montant"))), deviseLigne(l)));
  doc.ajouter<FiletPdf>(0.5, Qt::black, false, 2);
  for (const auto& [dev, total] : totaux)
    rangee(QStringLiteral("TOTAL ") + dev + QLatin1Char(':'), montants::formatMontant(total, dev));
  if (!e.modePaiement.isEmpty()) rangee(QStringLiteral("Mode:"), e.modePaiement);
  if (!e.note.isEmpty()) {
    doc.ajouter<FiletPdf>(0.5, Qt::black, false, 2);
    doc.ajouter<TextePdf>(e.note, recuPrestationPdf::styleRouleau(8, true));
  }
  doc.ajouter<FiletPdf>(0.5, Qt::black, false, 2);
  // The code holds the same operation number as the "N° Opération:" row, so scanning it gives what
  // is printed in clear.
  doc.ajouter<CodeBarresPdf>(SymboleCode::qr, e.iu, 50, 50, c);
  if (recuPrestationPdf::mentionVisible(e.mention)) {
    doc.ajouter<EspacePdf>(8);
    doc.ajouter<TextePdf>(e.mention, recuPrestationPdf::styleRouleau(8, false, AlignementPdf::gauche, true));
  }
  doc.ajouter<FiletPdf>(0.5, Qt::black, false, 2);
  recuPrestationPdf::credits(doc, e.meruva, PoliceRecu::auto_(8));
  return doc.produire();
}

QByteArray _generatePdf(const EntreesRecuPrestation& e) {
  DocumentPdf doc(FormatPdf::a4(15));
  doc.setTitre(e.titre);

  // The page's head has two halves, built apart and then set side by side: the firm on the left,
  // the receipt's own card on the right.
  auto gauche = std::make_unique<GroupePdf>();
  if (!e.logo.isEmpty()) {
    gauche->ajouterBloc(ImagePdf::depuisOctets(e.logo, 46, AlignementPdf::gauche));
    gauche->ajouter<EspacePdf>(4);
  }
  gauche->ajouter<TextePdf>(e.entreprise.toUpper(), recuPrestationPdf::style(16, true, AlignementPdf::gauche,
                                                                             recuPrestationPdf::kBleuFonce));
  // The branch is printed only when it says more than the firm's name. The comparison is exact and
  // uses the name before toUpper, so two spellings that differ in case are both printed.
  if (!e.succursale.isEmpty() && e.succursale != e.entreprise)
    gauche->ajouter<TextePdf>(QStringLiteral("Succursale: ") + e.succursale,
                              recuPrestationPdf::style(10, false, AlignementPdf::gauche, Qt::gray));
  if (!e.adresse.isEmpty())
    gauche->ajouter<TextePdf>(
        e.adresse, recuPrestationPdf::style(9, false, AlignementPdf::gauche, recuPrestationPdf::kGrisFonce));
  if (!e.telephone.isEmpty())
    gauche->ajouter<TextePdf>(
        QStringLiteral("Tel: ") + e.telephone,
        recuPrestationPdf::style(9, false, AlignementPdf::gauche, recuPrestationPdf::kGrisFonce));
  if (!e.mentionPerso.isEmpty())
    gauche->ajouter<TextePdf>(e.mentionPerso,
                              recuPrestationPdf::style(9, false, AlignementPdf::gauche, Qt::gray, true));

  const auto d = AlignementPdf::droite;
  auto droite = std::make_unique<GroupePdf>();
  droite->carte(recuPrestationPdf::kBleuClair, recuPrestationPdf::kBordBleu, 1, 10);
  droite->ajouter<TextePdf>(e.titre, recuPrestationPdf::style(11, true, AlignementPdf::centre));
  droite->ajouter<EspacePdf>(4);
  // The right-aligned counterpart of _kv. It writes through `droite`, so it can only be called
  // before that group is moved into the page below.
  const auto kvDroite = [&droite](const QString& libelle, const QString& valeur, bool gras) {
    droite->ajouter<TextePdf>(libelle + QLatin1Char(' ') + valeur,
                              StylePdf{PoliceRecu::auto_(8), gras, false, Qt::black, AlignementPdf::droite});
    droite->ajouter<EspacePdf>(2);
  };
  kvDroite(QStringLiteral("N° Op.:"), e.iu, true);
  kvDroite(QStringLiteral("Date:"), e.moment.toString(formatsDate::kJour), false);
  if (!e.modePaiement.isEmpty()) kvDroite(QStringLiteral("Mode de paiement:"), e.modePaiement, false);
  // The right card keeps a fixed width of 160 and the firm's half takes what is left. Both
  // pointers are empty after the moves, so anything to be added to either half must come earlier.
  doc.ajouter<LignePdf>(10).colonne(std::move(gauche)).colonneFixe(std::move(droite), 160);

  doc.ajouter<EspacePdf>(8);
  auto& abonne = doc.ajouter<GroupePdf>();
  abonne.carte(recuPrestationPdf::kBlancCasse, recuPrestationPdf::kGrisClair, 1, 8);
  // Another trade's payer (a hotel guest) names its own heading.
  const QString rubrique = _s(e.abonne.value(QStringLiteral("rubrique")));
  abonne.ajouter<TextePdf>(
      rubrique.isEmpty() ? QStringLiteral("INFORMATIONS ABONNÉ") : rubrique,
      recuPrestationPdf::style(10, true, AlignementPdf::gauche, recuPrestationPdf::kBleu));
  abonne.ajouter<EspacePdf>(3);
  // The name and the IU are always printed, even when blank; the category and the telephone lose
  // their whole line when empty.
  abonne.ajouterBloc(_kv(QStringLiteral("Nom:"), _s(e.abonne.value(QStringLiteral("nom"))), true));
  if (const QString cat = _s(e.abonne.value(QStringLiteral("categorie"))); !cat.isEmpty())
    abonne.ajouterBloc(_kv(QStringLiteral("Catégorie:"), cat));
  abonne.ajouterBloc(_kv(QStringLiteral("N° IU:"), _s(e.abonne.value(QStringLiteral("iu")))));
  if (const QString tel = _s(e.abonne.value(QStringLiteral("telephone"))); !tel.isEmpty())
    abonne.ajouterBloc(_kv(QStringLiteral("Tél:"), tel));
  doc.ajouter<EspacePdf>(8);

  // The cells given to ajouterLigne below follow this order, so a column added or moved here needs
  // the same change there. Only the amounts are set to the right.
  auto& t = doc.ajouter<TableauPdf>(std::vector<ColonnePdf>{{QStringLiteral("N°"), 0, 0.8},
                                                            {QStringLiteral("Date"), 0, 2},
                                                            {QStringLiteral("Heure"), 0, 1.5},
                                                            {QStringLiteral("Montant"), 0, 2, d},
                                                            {QStringLiteral("Agent"), 0, 2}});
  t.styleEntete = recuPrestationPdf::style(10, true, AlignementPdf::gauche, recuPrestationPdf::kBleuFonce);
  t.styleCorps = recuPrestationPdf::style(10);
  t.fondEntete = recuPrestationPdf::kBleuPale;
  t.couleurBordure = recuPrestationPdf::kGrisClair;
  t.remplissage = 3;
  // Raised before it is printed, so the rows are numbered from 1 in the order of `lignes`.
  int n = 0;
  for (const Row& l : e.lignes)
    t.ajouterLigne({QString::number(++n), _s(l.value(QStringLiteral("date_operation"))),
                    _s(l.value(QStringLiteral("heure_operation"))),
                    montants::formatMontant(_d(l.value(QStringLiteral("montant"))), deviseLigne(l)),
                    _s(l.value(QStringLiteral("nom_user")))});

  doc.ajouter<EspacePdf>(10);
  auto& boite = doc.ajouter<GroupePdf>();
  boite.carte(recuPrestationPdf::kBlancCasse, QColor(), 0, 8);
  // One coloured band per currency, in the order of the totals: a receipt in USD and FC gets two
  // bands and no grand total.
  for (const auto& [dev, total] : _totauxParDevise(e.lignes)) {
    auto bande = std::make_unique<GroupePdf>();
    bande->carte(recuPrestationPdf::kBleuPale, QColor(), 0, 4);
    bande->ajouter<LignePdf>()
        .colonne(std::make_unique<TextePdf>(
            QStringLiteral("TOTAL ") + dev + QLatin1Char(':'),
            recuPrestationPdf::style(10, true, AlignementPdf::gauche, recuPrestationPdf::kBleuFonce)))
        .colonne(
            std::make_unique<TextePdf>(montants::formatMontant(total, dev),
                                       recuPrestationPdf::style(10, true, d, recuPrestationPdf::kBleuFonce)));
    boite.ajouterBloc(std::move(bande));
    boite.ajouter<EspacePdf>(3);
  }
  // Without any line there is no total and so no band; the spacer keeps the card from being laid
  // out with nothing in it.
  if (boite.vide()) boite.ajouter<EspacePdf>(1);

  if (!e.note.isEmpty()) {
    doc.ajouter<EspacePdf>(10);
    auto& note = doc.ajouter<GroupePdf>();
    note.carte(recuPrestationPdf::kBleuClair, recuPrestationPdf::kBordBleu, 1, 8);
    note.ajouter<TextePdf>(e.note, recuPrestationPdf::style(10, true));
  }
  doc.ajouter<EspacePdf>(10);
  doc.ajouter<TextePdf>(QStringLiteral("Merci de votre confiance."),
                        recuPrestationPdf::style(9, false, AlignementPdf::centre, Qt::black, true));
  recuPrestationPdf::credits(doc, e.meruva, 9);
  return doc.produire();
}

// Fills only what belongs to the firm, its texts, its logo and the operator's name. The lines, the
// payer, the operation number and the moment stay as the caller set them.
void lireEntreprise(EntreesRecuPrestation& e) {
  lireTextes(e);
  e.logo = lireLogo();
}

void lireTextes(EntreesRecuPrestation& e) {
  const PreferencesStore& p = PreferencesStore::instance();
  // The fallback name is the same as the struct's own default, so the receipt's head has a name
  // even when none is recorded.
  const EnteteEntreprise firme = EnteteEntreprise::lire({.entreprise = QStringLiteral("Entreprise")});
  e.entreprise = firme.entreprise;
  e.succursale = firme.succursale;
  e.adresse = firme.adresse;
  e.telephone = firme.telephone;
  // Only the personalised mention is cut, to its first 25 characters: one of 40 loses its last 15.
  // The general mention is kept whole.
  e.mentionPerso = p.texte(QStringLiteral("mention_facture_personalise")).left(25);
  e.mention = p.texte(QStringLiteral("mention_facture"));
  e.meruva = p.texte(QStringLiteral("meruva"));
  e.user = p.texte(QStringLiteral("nom"));
}

QByteArray lireLogo() {
  const QString docs = chemins::dossierDocuments();
  // Stops here because QDir reads an empty path as the current folder, and the logo would then be
  // looked for wherever the program was started.
  if (docs.isEmpty()) return {};
  const QDir img(QDir(docs).filePath(QStringLiteral("img")));
  for (const char* nom : {"logo.png", "logo.jpg", "logo.jpeg"}) {
    QFile f(img.filePath(QString::fromLatin1(nom)));
    // The first file that exists settles the matter: when logo.png is there but cannot be opened,
    // logo.jpg is not tried.
    if (!f.exists()) continue;
    // An unreadable logo is left out without a word.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
  }
  return {};
}

}  // namespace recuPrestation
