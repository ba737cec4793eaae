/*
 * Builds the PDF of an invoice's duplicate in two layouts, an A4 page and a till roll, from one
 * EntreesDuplicata. The firm's part of that input is read from the preferences, while the invoice,
 * its lines, its totals and the rate are for the caller to set. Both layouts add blocks to a
 * document from top to bottom and share the article table, the badge and the currency helpers; the
 * totals have one function per layout. The flags dollarsEnFc and plusieursDevises of the totals
 * decide how amounts are converted and marked. School receipts carry no totals.
 */
#include "recus/duplicata_pdf.h"

#include <cmath>

#include "core/entete_entreprise.h"
#include "core/lecteur_nombre.h"
#include "core/montants.h"
#include "core/preference.h"
#include "core/preferences_store.h"
#include "core/termes_secteur.h"
#include "impression/document_pdf.h"
#include "impression/largeur_ticket.h"
#include "impression/police_recu.h"
#include "recus/blocs_recu.h"

namespace {
const QColor kBleuDuplicata(0x15, 0x65, 0xC0);
const QColor kBleuClairDuplicata(0x90, 0xCA, 0xF9);
const QColor kFondNumero(0xE3, 0xF2, 0xFD);
const QColor kFondGris(0xFA, 0xFA, 0xFA);

double tailleDup(double n) { return PoliceRecu::auto_(n); }

// Sizes pass through PoliceRecu::auto_ unless fixe is set. The table of several currencies sets
// it, so that its six columns keep the sizes written in the code.
StylePdf styleDup(double taille, bool gras = false, QColor couleur = Qt::black,
                  AlignementPdf alignement = AlignementPdf::gauche, bool fixe = false) {
  StylePdf s;
  s.taille = fixe ? taille : tailleDup(taille);
  s.gras = gras;
  s.couleur = couleur;
  s.alignement = alignement;
  return s;
}

// Finds the word anywhere in the sector, so "CENTRE MEDICAL" matches. The comparison is
// case-sensitive and expects upper case. It decides wording only, and is separate from
// DonneesFacture::estSecteurMedical: a change to one does not reach the other.
bool santeDup(const QString& secteur) {
  return secteur.contains(QLatin1String("HOPITAL")) || secteur.contains(QLatin1String("MEDICAL")) ||
         secteur.contains(QLatin1String("SANTE"));
}

// A branch named like the firm is not shown, as the same name would print twice in the heading.
bool succursaleDistincte(const EntreesDuplicata& e) {
  return !e.nomSuccursale.isEmpty() && e.nomSuccursale != e.entreprise;
}

// The word "null" kept as text counts as no mention; it would otherwise be printed at the foot of
// the document.
bool mentionVisible(const EntreesDuplicata& e) {
  return !e.mention.isEmpty() && e.mention != QLatin1String("null");
}

// The order of the tests matters. Dollars shown in francs mark each line FC, whatever its devise.
// With several currencies the line's own devise decides, and anything but USD is marked FC. With a
// single currency the amounts go without a mark, as the column holds one currency.
QString suffixeLigne(const EntreesDuplicata& e, const Row& l) {
  if (e.totaux.dollarsEnFc) return QStringLiteral("FC");
  if (e.totaux.plusieursDevises)
    return l.value(QStringLiteral("devise")).toString().toUpper() == QLatin1String("USD")
               ? QStringLiteral("$")
               : QStringLiteral("FC");
  return {};
}

// A price or total of a line, in francs when dollars are shown in francs.
QString montantLigne(const EntreesDuplicata& e, const Row& l, const char* cle) {
  double v = lecteurNombre::souple(l.value(QString::fromLatin1(cle)));
  // The rate is applied without a look at the line's devise, so dollarsEnFc belongs to an invoice
  // wholly in dollars. At a taux of 2800, a line of 10 prints as 28000 with the FC mark.
  if (e.totaux.dollarsEnFc) v *= e.taux;
  const QString suffixe = suffixeLigne(e, l);
  return montants::formatMontantDocument(v, suffixe);
}

// For places that know the code of the currency rather than a line; any code but USD is marked FC,
// as in suffixeLigne.
QString suffixeCode(const QString& code) {
  return code == QLatin1String("USD") ? QStringLiteral("$") : QStringLiteral("FC");
}

// The only currency's entry of a map, in francs when dollars are shown in francs.
double montantUnique(const EntreesDuplicata& e, const QMap<QString, double>& m) {
  // Reads the first currency only, so it is meant for the branches where plusieursDevises is
  // false. With dollarsEnFc and a taux of 2800, an entry of 12.5 gives 35000. The map itself keeps
  // the dollar amount, which the equivalent lines rely on.
  const double v = m.value(e.totaux.devises.value(0));
  return e.totaux.dollarsEnFc ? v * e.taux : v;
}

// Builds the article table for both layouts. The columns chosen here and the cells added per line
// below go together: two for a school, four otherwise. A change to one needs the same change to
// the other.
std::unique_ptr<TableauPdf> tableArticles(const EntreesDuplicata& e, bool ecole, bool roulee) {
  std::vector<ColonnePdf> colonnes;
  if (ecole) {
    colonnes = {{QStringLiteral("Libellé"), 0, 3}, {QStringLiteral("Montant"), 0, roulee ? 1.5 : 1}};
  } else if (roulee) {
    colonnes = {{QStringLiteral("Libellé"), 0, 2.5},
                {QStringLiteral("Qté"), 0, 0.8},
                {QStringLiteral("P.U"), 0, 1.2},
                {QStringLiteral("Total"), 0, 1.5}};
  } else {
    colonnes = {{QStringLiteral("Libellé"), 0, 3},
                {QStringLiteral("Qté"), 0, 1},
                {QStringLiteral("Prix Unitaire"), 0, 1.5},
                {QStringLiteral("Total"), 0, 1.5}};
  }
  auto t = std::make_unique<TableauPdf>(colonnes);
  if (roulee) {
    t->styleEntete = styleDup(10, true);
    t->styleCorps = styleDup(9);
    t->fondEntete = QColor(0xEE, 0xEE, 0xEE);
    t->couleurBordure = Qt::black;
    t->remplissage = 2;
  } else {
    t->styleEntete = styleDup(13, true, kBleuDuplicata);
    t->styleCorps = styleDup(9);
    t->fondEntete = kFondNumero;
    t->couleurBordure = kBleuClairDuplicata;
    t->remplissage = 8;
  }
  for (const Row& l : e.lignes) {
    const QString produit = l.value(QStringLiteral("produit")).toString();
    // The roll's narrow column gets the shortened label; the A4 page prints it whole.
    const QString libelle = roulee ? DuplicataPdf::libelleCourt(produit) : produit;
    // A school line stands for a fee, so its quantity and unit price are left out and only its
    // total is shown.
    if (ecole)
      t->ajouterLigne({libelle, montantLigne(e, l, "total")});
    else
      t->ajouterLigne({libelle,
                       montants::formatQuantiteFr(lecteurNombre::souple(l.value(QStringLiteral("qte")))),
                       montantLigne(e, l, "pv"), montantLigne(e, l, "total")});
  }
  return t;
}

std::unique_ptr<BlocPdf> ligneTotalA4(const QString& libelle, double montant, const QString& suffixe,
                                      bool gras) {
  // gras does two things here: it sets the weight and turns the text blue, which marks the closing
  // total among the black lines.
  return rangeeRecu(libelle, montants::formatMontantDocument(montant, suffixe),
                    styleDup(13, gras, gras ? kBleuDuplicata : QColor(Qt::black)), false);
}

// Fills the totals box of the A4 page. One currency gives the steps from the total to the TTC and
// an equivalent in the other currency; several give one table row per currency and, when there is
// a recap, a general total. It adds nothing when the invoice has no currency, which a4 checks
// afterwards.
void totauxA4(GroupePdf& boite, const EntreesDuplicata& e) {
  const TotauxFacture& t = e.totaux;
  if (t.devises.isEmpty()) return;
  if (!t.plusieursDevises) {
    const QString s = t.suffixeAffichage();
    boite.ajouterBloc(ligneTotalA4(QStringLiteral("Total Hors Taxes"), montantUnique(e, t.totaux), s, false));
    boite.ajouterBloc(ligneTotalA4(QStringLiteral("Remise"), montantUnique(e, t.remises), s, false));
    boite.ajouterBloc(ligneTotalA4(QStringLiteral("Après remise"), montantUnique(e, t.nets), s, false));
    boite.ajouterBloc(ligneTotalA4(QStringLiteral("TVA"), montantUnique(e, t.tvas), s, false));
    boite.ajouter<FiletPdf>(2, kBleuClairDuplicata);
    boite.ajouterBloc(ligneTotalA4(QStringLiteral("Total TTC"), montantUnique(e, t.ttcs), s, true));
    const QString code = t.devises.value(0);
    // Read straight from the map, so it is still in the invoice's currency while the lines above
    // went through montantUnique. For 10 USD at a taux of 2800, a page in francs has a Total TTC
    // of 28000 and "Soit USD" 10; a page in dollars has 10 and "Equiv. FC" 28000. An invoice of
    // 28000 FC gives "Equiv. USD" 10. Another code gets no such line.
    const double ttc = t.ttcs.value(code);
    if (code == QLatin1String("USD") && t.dollarsEnFc)
      boite.ajouterBloc(ligneTotalA4(QStringLiteral("Soit USD"), ttc, QStringLiteral("$"), false));
    else if (code == QLatin1String("USD"))
      boite.ajouterBloc(ligneTotalA4(QStringLiteral("Equiv. FC"), ttc * e.taux, QStringLiteral("FC"), false));
    else if (code == QLatin1String("FC"))
      boite.ajouterBloc(ligneTotalA4(QStringLiteral("Equiv. USD"), ttc / e.taux, QStringLiteral("$"), false));
    return;
  }
  auto table = std::make_unique<TableauPdf>(std::vector<ColonnePdf>{{QStringLiteral("Devise")},
                                                                    {QStringLiteral("Total HT")},
                                                                    {QStringLiteral("Remise")},
                                                                    {QStringLiteral("Après remise")},
                                                                    {QStringLiteral("TVA")},
                                                                    {QStringLiteral("Total TTC")}});
  table->styleEntete = styleDup(12, true, Qt::black, AlignementPdf::gauche, true);
  table->styleCorps = styleDup(11, false, Qt::black, AlignementPdf::gauche, true);
  table->fondEntete = QColor(0xBB, 0xDE, 0xFB);
  table->couleurBordure = kBleuClairDuplicata;
  table->remplissage = 5;
  // Each row stays in its own currency and e.taux is not used: sums in dollars and francs come
  // together only in the recap below.
  for (const QString& code : t.devises) {
    const QString s = suffixeCode(code);
    table->ajouterLigne({code, montants::formatMontantDocument(t.totaux.value(code), s),
                         montants::formatMontantDocument(t.remises.value(code), s),
                         montants::formatMontantDocument(t.nets.value(code), s),
                         montants::formatMontantDocument(t.tvas.value(code), s),
                         montants::formatMontantDocument(t.ttcs.value(code), s)});
  }
  boite.ajouterBloc(std::move(table));
  // The general total is left out when recap() gives no value. The rate printed comes from the
  // recap along with its two totals, not from e.taux.
  if (const auto recap = t.recap()) {
    boite.ajouter<EspacePdf>(10);
    auto& general = boite.ajouter<GroupePdf>();
    general.carte(QColor(0xE8, 0xF5, 0xE9), QColor(0x81, 0xC7, 0x84), 1, 8);
    general.ajouter<TextePdf>(QStringLiteral("TOTAL GENERAL (taux ") +
                                  montants::formatMontantDocument(recap->taux) + QLatin1Char(')'),
                              styleDup(11, true, QColor(0x1B, 0x5E, 0x20)));
    general.ajouter<EspacePdf>(3);
    general.ajouter<TextePdf>(
        QStringLiteral("Equiv. USD : ") + montants::formatMontant(recap->totalUsd, QStringLiteral("$")),
        styleDup(11, true));
    general.ajouter<TextePdf>(
        QStringLiteral("Equiv. FC : ") + montants::formatMontant(recap->totalFc, QStringLiteral("FC")),
        styleDup(11, true));
  }
}

// Gives the roll the same amounts as totauxA4, as lines of text instead of a box and a table. The
// choice of currency and the conversions are written out in both, so a change to one has to be
// carried to the other. It writes straight into the document, and nothing at all when the invoice
// has no currency.
void totauxRoule(DocumentPdf& doc, const EntreesDuplicata& e) {
  const TotauxFacture& t = e.totaux;
  if (t.devises.isEmpty()) return;
  if (t.plusieursDevises) {
    // One block per currency replaces the six-column table of the A4 page. The amounts keep their
    // own currency, and the space closing each block sets it apart from the next.
    for (const QString& code : t.devises) {
      const QString s = suffixeCode(code);
      doc.ajouter<TextePdf>(QStringLiteral("Devise: ") + code, styleDup(11, true));
      doc.ajouter<TextePdf>(
          QStringLiteral("Total HT: ") + montants::formatMontantDocument(t.totaux.value(code), s),
          styleDup(11));
      doc.ajouter<TextePdf>(
          QStringLiteral("Remise: ") + montants::formatMontantDocument(t.remises.value(code), s),
          styleDup(11));
      doc.ajouter<TextePdf>(
          QStringLiteral("Après remise: ") + montants::formatMontantDocument(t.nets.value(code), s),
          styleDup(11));
      doc.ajouter<TextePdf>(QStringLiteral("TVA: ") + montants::formatMontantDocument(t.tvas.value(code), s),
                            styleDup(11));
      doc.ajouter<TextePdf>(
          QStringLiteral("Total TTC: ") + montants::formatMontantDocument(t.ttcs.value(code), s),
          styleDup(11, true));
      doc.ajouter<EspacePdf>(8);
    }
    if (const auto recap = t.recap()) {
      doc.ajouter<TextePdf>(QStringLiteral("TOTAL GENERAL"), styleDup(11, true));
      doc.ajouter<TextePdf>(
          QStringLiteral("Equiv. USD : ") + montants::formatMontant(recap->totalUsd, QStringLiteral("$")),
          styleDup(11, true));
      doc.ajouter<TextePdf>(
          QStringLiteral("Equiv. FC : ") + montants::formatMontant(recap->totalFc, QStringLiteral("FC")),
          styleDup(11, true));
      doc.ajouter<TextePdf>(QStringLiteral("Taux : ") + montants::formatMontantDocument(recap->taux),
                            styleDup(10));
      doc.ajouter<EspacePdf>(6);
    }
    // Several currencies end here: the lines below read only the first currency and would repeat
    // part of the invoice.
    return;
  }
  const QString s = t.suffixeAffichage();
  doc.ajouter<TextePdf>(
      QStringLiteral("Total HT: ") + montants::formatMontantDocument(montantUnique(e, t.totaux), s),
      styleDup(13));
  doc.ajouter<TextePdf>(
      QStringLiteral("Remise: ") + montants::formatMontantDocument(montantUnique(e, t.remises), s),
      styleDup(13));
  doc.ajouter<TextePdf>(
      QStringLiteral("Après remise: ") + montants::formatMontantDocument(montantUnique(e, t.nets), s),
      styleDup(13));
  doc.ajouter<TextePdf>(
      QStringLiteral("TVA: ") + montants::formatMontantDocument(montantUnique(e, t.tvas), s), styleDup(13));
  doc.ajouter<TextePdf>(
      QStringLiteral("Total TTC: ") + montants::formatMontantDocument(montantUnique(e, t.ttcs), s),
      styleDup(12, true));
  const QString code = t.devises.value(0);
  // Unconverted, unlike the Total TTC line above: 5 USD shown in francs at 2800 print 14000 there,
  // then "Soit USD : 5" from this value.
  const double ttc = t.ttcs.value(code);
  // Remains empty for a code other than USD and FC, and no line is then printed. The amount has no
  // currency mark because the label already names the currency.
  QString derniere;
  if (code == QLatin1String("USD") && t.dollarsEnFc)
    derniere = QStringLiteral("Soit USD : ") + montants::formatMontantDocument(ttc);
  else if (code == QLatin1String("USD"))
    derniere = QStringLiteral("Equiv. FC : ") + montants::formatMontantDocument(ttc * e.taux);
  else if (code == QLatin1String("FC"))
    derniere = QStringLiteral("Equiv. USD : ") + montants::formatMontantDocument(ttc / e.taux);
  if (!derniere.isEmpty()) doc.ajouter<TextePdf>(derniere, styleDup(11, true));
}

// A small framed word, centred in its column.
std::unique_ptr<BlocPdf> badgeDup(const QString& texte, StylePdf style, QColor fond, QColor bordure,
                                  double epaisseur, double marge) {
  auto ligne = std::make_unique<LignePdf>(0);
  auto groupe = std::make_unique<GroupePdf>();
  groupe->carte(fond, bordure, epaisseur, marge);
  // style is the function's own copy, so forcing the centring here leaves the caller's style as it
  // was.
  style.alignement = AlignementPdf::centre;
  groupe->ajouter<TextePdf>(texte, style);
  // The empty columns on both sides have the same share as the framed one, which keeps the frame
  // in the middle instead of across the whole width.
  ligne->colonne(std::make_unique<EspacePdf>(0), 1);
  ligne->colonne(std::move(groupe), 1);
  ligne->colonne(std::make_unique<EspacePdf>(0), 1);
  return ligne;
}
}  // namespace

// Overwrites the seven fields read from the firm's settings and touches nothing else, so it can
// run before or after the caller sets the invoice's own values. A value the caller had put in one
// of the seven is lost.
void EntreesDuplicata::lireEntreprise() {
  const auto& p = PreferencesStore::instance();
  const EnteteEntreprise firme = EnteteEntreprise::lire();
  entreprise = firme.entreprise;
  nomSuccursale = firme.succursale;
  info = firme.info;
  adresse = firme.adresse;
  telephone = firme.telephone;
  // The nom of the firm's heading is what both layouts print after "Agent".
  agent = firme.nom;
  mention = p.texte(QStringLiteral("mention_facture"));
}

namespace DuplicataPdf {

QString libelleCourt(const QString& libelle) {
  // The result never exceeds 20 characters: a label of 20 is kept whole, and one of 21 becomes its
  // first 17 followed by three dots.
  return libelle.size() > 20 ? libelle.left(17) + QStringLiteral("...") : libelle;
}

// Lays out the A4 page in the order the blocks are added. A sector that matches both ecole and
// sante gets the school wording, as ecole is tested first; the two share the receipt heading.
QByteArray a4(const EntreesDuplicata& e) {
  const bool ecole = estSecteurEcole(e.secteur);
  const bool sante = santeDup(e.secteur);
  DocumentPdf doc(FormatPdf::a4(40));
  doc.setTitre(QStringLiteral("Facture ") + e.facture + QStringLiteral(" - Duplicata"));

  auto entete = std::make_unique<LignePdf>(12);
  auto gauche = std::make_unique<GroupePdf>();
  gauche->ajouter<TextePdf>(e.entreprise, styleDup(22, true, kBleuDuplicata));
  if (succursaleDistincte(e))
    gauche->ajouter<TextePdf>(QStringLiteral("Succursale : ") + e.nomSuccursale, styleDup(13));
  if (!e.info.isEmpty()) gauche->ajouter<TextePdf>(e.info, styleDup(9));
  gauche->ajouter<TextePdf>(e.adresse, styleDup(9));
  gauche->ajouter<TextePdf>(QStringLiteral("Tél: ") + e.telephone, styleDup(9));
  auto droite = std::make_unique<GroupePdf>();
  droite->ajouterBloc(badgeDup(QStringLiteral("DUPLICATA"), styleDup(10, true, QColor(0xD3, 0x2F, 0x2F)),
                               QColor(0xFF, 0xEB, 0xEE), QColor(0xE5, 0x73, 0x73), 1, 3));
  droite->ajouter<EspacePdf>(6);
  // numero refers to a group already placed in droite, so what is added to it below appears inside
  // the card, after the badge.
  auto& numero = droite->ajouter<GroupePdf>();
  numero.carte(kFondNumero, QColor(), 0, 12);
  numero.ajouter<TextePdf>(ecole || sante ? QStringLiteral("REÇU N°") : QStringLiteral("FACTURE N°"),
                           styleDup(13, true, Qt::black, AlignementPdf::centre));
  numero.ajouter<TextePdf>(e.facture, styleDup(16, true, kBleuDuplicata, AlignementPdf::centre));
  numero.ajouter<EspacePdf>(5);
  numero.ajouter<TextePdf>(QStringLiteral("Date: ") + e.date,
                           styleDup(9, false, Qt::black, AlignementPdf::centre));
  // Both groups are handed over to the row here and their pointers are empty afterwards; anything
  // new for the heading has to be added before this line.
  entete->colonne(std::move(gauche), 1.3);
  entete->colonne(std::move(droite), 1);
  doc.ajouterBloc(std::move(entete));
  doc.ajouter<FiletPdf>(2, kBleuClairDuplicata);
  doc.ajouter<EspacePdf>(20);

  auto& client = doc.ajouter<GroupePdf>();
  client.carte(kFondGris, QColor(), 0, 15);
  client.ajouter<TextePdf>(ecole   ? QStringLiteral("INFORMATIONS APPRENANT")
                           : sante ? QStringLiteral("INFORMATIONS PATIENT")
                                   : QStringLiteral("INFORMATIONS CLIENT"),
                           styleDup(16, true, kBleuDuplicata));
  client.ajouter<EspacePdf>(10);
  client.ajouter<TextePdf>(QStringLiteral("Nom: ") + e.client, styleDup(13));
  client.ajouter<TextePdf>(QStringLiteral("Agent: ") + e.agent, styleDup(13));
  doc.ajouter<EspacePdf>(25);
  doc.ajouter<TextePdf>(ecole ? QStringLiteral("DÉTAIL DES FRAIS") : QStringLiteral("DÉTAIL DES ARTICLES"),
                        styleDup(18, true, kBleuDuplicata, AlignementPdf::centre));
  doc.ajouter<EspacePdf>(15);
  doc.ajouterBloc(tableArticles(e, ecole, false));
  doc.ajouter<EspacePdf>(25);
  // The whole box is skipped for a school, card included, so no empty frame is left on the page.
  if (!ecole) {
    auto& boite = doc.ajouter<GroupePdf>();
    boite.carte(kFondGris, kBleuClairDuplicata, 1, 20);
    totauxA4(boite, e);
    // totauxA4 adds nothing for an invoice without a currency; this small space gives the framed
    // card some content in that case.
    if (boite.vide()) boite.ajouter<EspacePdf>(1);
  }
  doc.ajouter<EspacePdf>(30);
  if (mentionVisible(e)) {
    auto& mention = doc.ajouter<GroupePdf>();
    mention.carte(kFondGris, QColor(), 0, 15);
    mention.ajouter<TextePdf>(e.mention, styleDup(9, false, Qt::black, AlignementPdf::centre));
  }
  doc.ajouter<EspacePdf>(20);
  doc.ajouter<TextePdf>(QStringLiteral("Ce document est un duplicata"),
                        styleDup(10, false, QColor(0x75, 0x75, 0x75), AlignementPdf::centre));
  return doc.produire();
}

// Lays out the till roll in one column. The caller sets just the page height; the width is asked
// of LargeurTicket, with kLargeurDefaut handed over as the default.
QByteArray thermique(const EntreesDuplicata& e, double hauteurPage) {
  const bool ecole = estSecteurEcole(e.secteur);
  const bool sante = santeDup(e.secteur);
  FormatPdf format;
  format.largeur = LargeurTicket::largeurPdfOu(kLargeurDefaut);
  format.hauteur = hauteurPage;
  // avecMarge comes after both sizes are set, and its result, not format itself, is what the
  // document receives.
  DocumentPdf doc(format.avecMarge(8));
  doc.setTitre(QStringLiteral("Facture ") + e.facture + QStringLiteral(" - Duplicata"));
  doc.ajouter<TextePdf>(e.entreprise, styleDup(16, true, Qt::black, AlignementPdf::centre));
  if (succursaleDistincte(e))
    doc.ajouter<TextePdf>(QStringLiteral("Succursale : ") + e.nomSuccursale,
                          styleDup(13, true, Qt::black, AlignementPdf::centre));
  doc.ajouter<TextePdf>(ecole || sante ? QStringLiteral("Reçu de paiement") : QStringLiteral("Facture"),
                        styleDup(13, true, Qt::black, AlignementPdf::centre));
  doc.ajouter<FiletPdf>();
  if (!e.info.isEmpty()) doc.ajouter<TextePdf>(e.info, styleDup(13));
  // The roll names the person with the term TermesSecteur gives for a school, where the A4 page
  // has a fixed heading.
  const QString personne = ecole   ? TermesSecteur::etudiant()
                           : sante ? QStringLiteral("Patient")
                                   : QStringLiteral("Client");
  // Printed in this order, one text block per entry. None is tested for being empty, so a missing
  // address still prints its label; a new entry that may be blank needs its own test, as info has
  // above.
  for (const QString& l :
       {QStringLiteral("Adresse : ") + e.adresse, QStringLiteral("Téléphone : ") + e.telephone,
        QStringLiteral("Agent : ") + e.agent, personne + QStringLiteral(" : ") + e.client,
        QStringLiteral("Date : ") + e.date, QStringLiteral("Numéro : ") + e.facture})
    doc.ajouter<TextePdf>(l, styleDup(13));
  doc.ajouter<EspacePdf>(4);
  doc.ajouterBloc(badgeDup(QStringLiteral("DUPLICATA"), styleDup(10, true, QColor(0x61, 0x61, 0x61)),
                           QColor(), QColor(0x9E, 0x9E, 0x9E), 0.5, 2));
  doc.ajouter<EspacePdf>(8);
  doc.ajouterBloc(tableArticles(e, ecole, true));
  doc.ajouter<EspacePdf>(10);
  // No box surrounds the totals here, so an invoice without a currency needs no filler as on the
  // A4 page.
  if (!ecole) totauxRoule(doc, e);
  if (mentionVisible(e))
    doc.ajouter<TextePdf>(e.mention, styleDup(10, false, Qt::black, AlignementPdf::centre));
  doc.ajouter<EspacePdf>(8);
  doc.ajouter<TextePdf>(QStringLiteral("Application: MERUVA"),
                        styleDup(9, false, Qt::black, AlignementPdf::centre));
  doc.ajouter<TextePdf>(QStringLiteral("par Quovane"), styleDup(9, false, Qt::black, AlignementPdf::centre));
  return doc.produire();
}
}  // namespace DuplicataPdf
