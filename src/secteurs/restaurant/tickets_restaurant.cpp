/*
 * Reads a table's open order rows, turns them into order tickets or a bill as PDF bytes, prints
 * them and records what was sent. Rows come from the local ventes table or from the restaurant
 * endpoint and become a ContenuTicket or a list of LigneAddition. The PDF functions lay these out
 * under an EnteteTicket filled from preferences and do not touch the database. A ticket is read,
 * printed, then marked, in that order: the printed content carries the row ids and units that
 * marking needs. Conversion happens while drawing, so these contents keep their amounts as read.
 */
#include "secteurs/restaurant/tickets_restaurant.h"

#include <QDebug>
#include <QHash>
#include <QJsonArray>
#include <QJsonObject>
#include <cmath>

#include "core/database_service.h"
#include "core/entete_entreprise.h"
#include "core/erreur.h"
#include "core/formats_date.h"
#include "core/horloge.h"
#include "core/lecteur_nombre.h"
#include "core/montants.h"
#include "core/preference.h"
#include "core/preferences_store.h"
#include "core/taux_change.h"
#include "impression/blocs_pdf.h"
#include "impression/impression_routee.h"
#include "secteurs/restaurant/api_rired.h"
#include "secteurs/restaurant/chiffres_restaurant.h"
#include "vente/ecriture_vente.h"

namespace ticketsRestaurant {
namespace {

// Trims and upper cases before comparing, so " usd " counts as dollars. An empty currency does
// not: a caller that wants the firm's currency must put it in first.
bool estUsd(const QString& d) { return d.trimmed().toUpper() == QLatin1String("USD"); }

// A ticket converts its dollar lines only, and only at a real rate.
double facteur(const EnteteTicket& e, const QString& devise) {
  // Returns a multiplier, so callers can apply it without branching. With convertir on and a rate
  // of 2000, an amount of 5 USD is multiplied by 2000 and prints as 10000; a franc amount, or a
  // rate of 0, gets 1 and stays as it is.
  return e.convertir && e.taux > 0 && estUsd(devise) ? e.taux : 1;
}

// The currency a ticket line's amounts print in: francs once converted, else its own, else the firm's.
QString deviseImprimee(const EnteteTicket& e, const QString& devise) {
  // A factor other than 1 is the sign that conversion applies, so the label and the amount must
  // both be derived from the same header and currency or they would disagree on paper.
  if (facteur(e, devise) != 1) return QStringLiteral("FC");
  return devise.isEmpty() ? e.devise : devise;
}

StylePdf styleTexte(double taille, bool gras = false, AlignementPdf a = AlignementPdf::gauche) {
  return StylePdf{taille, gras, false, Qt::black, a};
}

// A ticket's figures per currency as printed: dollar lines count in francs where they convert.
struct BlocTicket {
  double ht = 0, remise = 0, tva = 0;
};
// Groups by printed currency, not by stored currency. With conversion at 2000, a 5 USD row and a
// 3000 FC row share one FC block whose ht is 5 * 2000 + 3000 = 13000; without conversion they give
// two blocks.
QList<QPair<QString, BlocTicket>> blocsTicket(const ContenuTicket& c) {
  const EnteteTicket& e = c.entete;
  QList<QPair<QString, BlocTicket>> blocs;
  // Finds or creates the block of a currency. The reference points into the list and a later
  // append may move its elements, so it is used at once and not kept across two calls.
  const auto bloc = [&](const QString& devise) -> BlocTicket& {
    const QString d = facteur(e, devise) != 1 ? QStringLiteral("FC") : devise;
    for (auto& [cle, b] : blocs)
      if (cle == d) return b;
    blocs.append({d, BlocTicket{}});
    return blocs.last().second;
  };
  // Articles come first, so the blocks follow the order of the ticket's lines. A currency found
  // only in the discounts or taxes still gets a block, with ht at 0.
  for (const RangeeTicket& r : c.rangees) bloc(r.devise).ht += r.total * facteur(e, r.devise);
  for (const auto& [d, v] : c.remises) bloc(d).remise += v * facteur(e, d);
  for (const auto& [d, v] : c.tvas) bloc(d).tva += v * facteur(e, d);
  return blocs;
}

// The totals of a kitchen, bar or misc ticket: one block per currency, never one sum of two.
void totauxTicket(DocumentPdf& doc, const ContenuTicket& c, double taille, double tailleTtc,
                  const QString& finTtc) {
  // The amounts arrive already converted by blocsTicket; from here on the currency only chooses
  // the label. finTtc is text added after the last total, which callers use for trailing line
  // breaks.
  auto blocs = blocsTicket(c);
  // A ticket without any figures still prints its totals, at zero. The empty currency makes
  // deviseImprimee fall back to the firm's own.
  if (blocs.isEmpty()) blocs.append({QString(), BlocTicket{}});
  const bool plusieurs = blocs.size() > 1;
  for (const auto& [devise, b] : blocs) {
    const QString m = deviseImprimee(c.entete, devise);
    // The heading is needed only when several blocks follow each other; with one, the label on the
    // amounts is enough.
    if (plusieurs) doc.ajouter<TextePdf>(QStringLiteral("Devise : ") + devise, styleTexte(taille, true));
    doc.ajouter<TextePdf>(QStringLiteral("Total Hors Taxe: ") + montants::formatMontant(b.ht, m),
                          styleTexte(taille));
    doc.ajouter<TextePdf>(QStringLiteral("Remise: ") + montants::formatMontant(b.remise, m),
                          styleTexte(taille));
    doc.ajouter<TextePdf>(
        QStringLiteral("Total Après Remise: ") + montants::formatMontant(b.ht - b.remise, m),
        styleTexte(taille));
    doc.ajouter<TextePdf>(QStringLiteral("TVA: ") + montants::formatMontant(b.tva, m), styleTexte(taille));
    doc.ajouter<TextePdf>(
        QStringLiteral("Total TTC: ") + montants::formatMontant(b.ht - b.remise + b.tva, m) + finTtc,
        styleTexte(tailleTtc, true));
  }
}

// Head shared by the order tickets and the desk's bill. taille sets only the names, the title and
// the takeaway mention; the details below stay at 11 points. avecEmporter lets the bill leave out
// the takeaway mention even when the order has it.
void ecrireEntete(DocumentPdf& doc, const EnteteTicket& e, const QString& titre, double taille,
                  bool avecEmporter) {
  doc.ajouter<TextePdf>(e.entreprise, styleTexte(taille, true, AlignementPdf::centre));
  // A firm whose branch bears the same name prints it once.
  if (e.succursale != e.entreprise)
    doc.ajouter<TextePdf>(QStringLiteral("Succursale : ") + e.succursale,
                          styleTexte(taille, true, AlignementPdf::centre));
  // The bill passes 13, which gives names at 13 points and its title at 12; the tickets pass 11
  // and get 11 for both.
  doc.ajouter<TextePdf>(titre, styleTexte(taille == 13 ? 12 : taille, true, AlignementPdf::centre));
  if (avecEmporter && e.emporter)
    doc.ajouter<TextePdf>(QStringLiteral("à emporter"), styleTexte(taille, true, AlignementPdf::centre));
  doc.ajouter<FiletPdf>(0.6, Qt::black, false, 2);
  if (!e.info.isEmpty()) doc.ajouter<TextePdf>(e.info, styleTexte(11));
  doc.ajouter<TextePdf>(QStringLiteral("Adresse : ") + e.adresse, styleTexte(11));
  doc.ajouter<TextePdf>(QStringLiteral("Téléphone : ") + e.telephone, styleTexte(11));
  doc.ajouter<TextePdf>(QStringLiteral("Agent : ") + e.agent, styleTexte(11));
  doc.ajouter<TextePdf>(QStringLiteral("Date : ") + e.date, styleTexte(11));
  doc.ajouter<TextePdf>(QStringLiteral("Table : ") + e.table, styleTexte(11));
  doc.ajouter<TextePdf>(QStringLiteral("Serveur : ") + e.serveur, styleTexte(11));
  doc.ajouter<EspacePdf>(10);
}

// Adds the empty four-column table to the document and returns a reference to it, so that callers
// append rows and adjust its style in place. Rows must give their cells in this order: article,
// quantity, unit price, total.
TableauPdf& tableau(DocumentPdf& doc, double corps) {
  auto& t = doc.ajouter<TableauPdf>(
      std::vector<ColonnePdf>{{QStringLiteral("Article"), 0, 3},
                              {QStringLiteral("Qt"), 0, 1, AlignementPdf::droite},
                              {QStringLiteral("P.U"), 0, 2, AlignementPdf::droite},
                              {QStringLiteral("Total"), 0, 2, AlignementPdf::droite}});
  t.styleEntete = styleTexte(11, true);
  // The embedded receipt font is wider than the page's columns were drawn for: amounts at 11 points
  // broke inside their cells.
  t.styleCorps = styleTexte(corps);
  t.fondEntete = QColor(0xEE, 0xEE, 0xEE);
  t.couleurBordure = Qt::black;
  t.remplissage = 1.5;
  return t;
}

void pied(DocumentPdf& doc, const EnteteTicket& e) {
  // The preference can hold the text "null" as well as nothing at all; neither is printed as the
  // firm's message.
  if (!e.mention.isEmpty() && e.mention != QLatin1String("null"))
    doc.ajouter<TextePdf>(e.mention, styleTexte(11, false, AlignementPdf::centre));
  doc.ajouter<EspacePdf>(6);
  doc.ajouter<TextePdf>(QStringLiteral("Application: MERUVA"), styleTexte(8, false, AlignementPdf::centre));
  doc.ajouter<TextePdf>(QStringLiteral("par Quovane"), styleTexte(8, false, AlignementPdf::centre));
}

// Gives the SQL condition that picks a ticket's rows. The misc ticket has its category written in
// the condition and takes no argument, while the others hold one placeholder for the category
// name. lireLocal adds its argument by the same test, so both must change together. The two casts
// let ids match whether they are stored as numbers or as text.
QString selection(SorteTicket s) {
  if (s == SorteTicket::divers) return QStringLiteral("categorie_rired = 'DIVERS'");
  return QStringLiteral(
      "EXISTS (SELECT 1 FROM categories c WHERE c.categorie = ? AND "
      "CAST(c.id_enligne AS TEXT) = CAST(v.id_categorie AS TEXT))");
}

// Lines kept together on one page: a currency's block never leaves its heading behind.
class Groupe : public BlocPdf {
 public:
  // Returns the group itself so that lines can be chained; they print in the order they were
  // added.
  Groupe& ligne(const QString& texte, StylePdf style) {
    _lignes.push_back({texte, style});
    return *this;
  }
  // Measures every line at the given width and returns a single slice as tall as their sum. Lines
  // of 12, 12 and 14 points, for example, give one slice of 38, which leaves no cutting point
  // between them.
  DecoupePdf decouper(double largeur) const override {
    // The drawing function runs after this method has returned, so it shares ownership of the
    // measured lines instead of pointing to local data.
    auto mesures = std::make_shared<std::vector<TexteMesurePdf>>();
    double hauteur = 0;
    for (const auto& [texte, style] : _lignes) {
      mesures->push_back(mesurerTextePdf(texte, style, largeur));
      hauteur += mesures->back().hauteur;
    }
    TranchePdf t;
    t.hauteur = hauteur;
    t.dessiner = [mesures](QPainter& p, double x, double y, double) {
      for (const TexteMesurePdf& m : *mesures) {
        m.dessiner(p, x, y);
        // Each line starts where the previous one ended, using the same heights that were added up
        // for the slice.
        y += m.hauteur;
      }
    };
    DecoupePdf d;
    d.tranches.push_back(std::move(t));
    return d;
  }

 private:
  std::vector<std::pair<QString, StylePdf>> _lignes;
};

// Wraps a finished document in the callback the print entry expects. The format passed to it is
// ignored, because the pages are already laid out: the caller must build the bytes for the format
// it puts in the print options.
ConstructeurPdf constructeur(QByteArray pdf) {
  return [pdf](FormatPdf) -> QCoro::Task<QByteArray> {
    // Captured values belong to the lambda object and not to the coroutine, so the bytes are
    // copied into a local that the coroutine owns.
    QByteArray copie = pdf;
    co_return copie;
  };
}

// The bill's figures per currency, shared by the desk's bill and the table screen's.
struct TotauxAddition {
  struct Bloc {
    double ht = 0, remise = 0, tva = 0;
  };
  // In order of first appearance on the bill, keyed by upper-case currency, with amounts not
  // converted.
  QList<QPair<QString, Bloc>> blocs;
  bool plusieurs = false;
  // True when the bill holds dollars alone and the firm prints them in francs; a mixed bill keeps
  // each currency in its own block.
  bool enFC = false;
  // The whole bill in francs, after discounts and with tax.
  double general = 0;
  // The same total in dollars, or 0 when there is no positive rate, which also keeps the dollar
  // equivalent off the paper.
  double dollars = 0;
  QString principale;
  // What the amounts of a single-currency bill are multiplied by when printed: the rate if enFC is
  // set, else 1.
  double facteur = 1;
};

// Expects a trimmed, upper-case code: exactly "USD" gives the dollar sign and any other text gives
// FC.
QString marque(const QString& devise) {
  return devise == QLatin1String("USD") ? QStringLiteral("$") : QStringLiteral("FC");
}

// Sums the lines per currency, then derives the print choices from the blocks. montantDe decides
// what a line is worth before discount, because the desk's bill prefers stored totals while the
// table screen's bill multiplies quantity by price. Remise and tva are taken per line as they
// stand, not per unit.
TotauxAddition totauxAddition(const EnteteTicket& e, const QList<LigneAddition>& lignes,
                              const std::function<double(const LigneAddition&)>& montantDe) {
  TotauxAddition t;
  for (const LigneAddition& l : lignes) {
    const QString propre = l.devise.trimmed();
    // A line without a currency counts in the firm's. Upper casing puts "usd" and "USD" in one
    // block and lets the exact comparisons with "USD" below work.
    const QString devise = (propre.isEmpty() ? e.devise : propre).toUpper();
    auto it = std::find_if(t.blocs.begin(), t.blocs.end(), [&](const auto& b) { return b.first == devise; });
    if (it == t.blocs.end()) {
      t.blocs.append({devise, TotauxAddition::Bloc{}});
      // The append may have invalidated the iterator, so it is taken again and points to the new
      // block.
      it = t.blocs.end() - 1;
    }
    it->second.ht += montantDe(l);
    it->second.remise += l.remise;
    it->second.tva += l.tva;
  }
  // These values depend on the finished list of blocks, and each on those before it. For 10 USD
  // and 5000 FC at a rate of 2000, plusieurs is true, enFC is false, general is 10 * 2000 + 5000 =
  // 25000 and dollars is 25000 / 2000 = 12.5.
  t.plusieurs = t.blocs.size() > 1;
  t.enFC = e.convertir && t.blocs.size() == 1 && t.blocs.first().first == QLatin1String("USD");
  for (const auto& [d, b] : t.blocs)
    t.general += (b.ht - b.remise + b.tva) * (d == QLatin1String("USD") && e.taux > 0 ? e.taux : 1);
  t.dollars = e.taux > 0 ? t.general / e.taux : 0;
  // With no lines at all, the firm's currency still gives the zero totals a symbol.
  t.principale = t.blocs.isEmpty() ? e.devise.toUpper() : t.blocs.first().first;
  t.facteur = t.enFC ? e.taux : 1;
  return t;
}

// Per currency when there are several, with the general total; else the one currency's figures.
void totauxAdditionPdf(DocumentPdf& doc, const EnteteTicket& e, const TotauxAddition& t, int tailleTotal) {
  if (t.plusieurs) {
    for (const auto& [d, b] : t.blocs) {
      const QString m = marque(d);
      // One Groupe per currency, so a page break can fall between two currencies but not inside
      // one.
      doc.ajouter<Groupe>()
          .ligne(QStringLiteral("Devise : ") + d, styleTexte(11, true))
          .ligne(QStringLiteral("Total Hors Taxe: ") + montants::formatAddition(b.ht, m), styleTexte(11))
          .ligne(QStringLiteral("Remise: ") + montants::formatAddition(b.remise, m), styleTexte(11))
          .ligne(QStringLiteral("Total Après Remise: ") + montants::formatAddition(b.ht - b.remise, m),
                 styleTexte(11))
          .ligne(QStringLiteral("TVA: ") + montants::formatAddition(b.tva, m), styleTexte(11))
          .ligne(QStringLiteral("Total TTC: ") + montants::formatAddition(b.ht - b.remise + b.tva, m),
                 styleTexte(11, true));
      doc.ajouter<EspacePdf>(5);
    }
    doc.ajouter<FiletPdf>(0.6, Qt::black, false, 2);
    // Only this sum mixes currencies, and it is always in francs; the dollar equivalent follows
    // when there is one.
    doc.ajouter<TextePdf>(
        QStringLiteral("TOTAL GÉNÉRAL: ") + montants::formatAddition(t.general, QStringLiteral("FC")),
        styleTexte(tailleTotal, true));
    if (t.dollars > 0)
      doc.ajouter<TextePdf>(
          QStringLiteral("soit : ") + montants::formatAdditionDollars(t.dollars) + QStringLiteral("\n"),
          styleTexte(tailleTotal, true));
    // The rest of the function handles a bill with one currency or none.
    return;
  }
  // An empty bill has no first block to read, so it prints zeros.
  const TotauxAddition::Bloc b = t.blocs.isEmpty() ? TotauxAddition::Bloc{} : t.blocs.first().second;
  // Discount and tax are scaled by the same factor as the amount, which keeps ht - remise + tva
  // true in the printed currency.
  const double ht = b.ht * t.facteur, remise = b.remise * t.facteur, tva = b.tva * t.facteur;
  const double ttc = ht - remise + tva;
  const QString symbole = t.enFC ? QStringLiteral("FC") : marque(t.principale);
  doc.ajouter<TextePdf>(QStringLiteral("Total Hors Taxe: ") + montants::formatAddition(ht, symbole),
                        styleTexte(11));
  doc.ajouter<TextePdf>(QStringLiteral("Remise: ") + montants::formatAddition(remise, symbole),
                        styleTexte(11));
  doc.ajouter<TextePdf>(
      QStringLiteral("Total Après Remise: ") + montants::formatAddition(ht - remise, symbole),
      styleTexte(11));
  doc.ajouter<TextePdf>(QStringLiteral("TVA: ") + montants::formatAddition(tva, symbole), styleTexte(11));
  doc.ajouter<TextePdf>(
      QStringLiteral("Total TTC: ") + montants::formatAddition(ttc, symbole) + QStringLiteral("\n"),
      styleTexte(tailleTotal, true));
  // The equivalent is given in the other currency than the total. At a rate of 2000, a 20 USD bill
  // left in dollars adds 40000 FC; the same bill printed in francs shows 40000 FC and adds 20
  // dollars; a 5000 FC bill adds 2.5 dollars.
  if (t.principale == QLatin1String("USD") && !t.enFC && e.taux > 0)
    doc.ajouter<TextePdf>(QStringLiteral("soit : ") +
                              montants::formatAddition(ttc * e.taux, QStringLiteral("FC")) +
                              QStringLiteral("\n"),
                          styleTexte(tailleTotal, true));
  else if (t.dollars > 0 && symbole == QLatin1String("FC"))
    doc.ajouter<TextePdf>(
        QStringLiteral("soit : ") + montants::formatAdditionDollars(t.dollars) + QStringLiteral("\n"),
        styleTexte(tailleTotal, true));
}

// Adds units to the row with the same product, price and currency, or opens a new one. rang maps
// that key to a position in c.rangees, so it must serve a single ticket and the rows must not be
// reordered meanwhile. Rows of 2 and 1 units at 5 become one row with qte 3, total 15, both ids,
// and unites 2 and 1.
void ajouterRangee(ContenuTicket& c, QHash<QString, int>& rang, const QString& produit, double pv,
                   const QString& devise, double unites, double total, const QVariant& id) {
  // The control character between the parts keeps a product name that ends in digits from running
  // into the price. Seventeen significant digits tell any two different prices apart, where a
  // shorter form could merge them.
  const QString cle = produit + QChar(0x1F) + QString::number(pv, 'g', 17) + QChar(0x1F) + devise;
  auto it = rang.find(cle);
  if (it == rang.end()) {
    it = rang.insert(cle, int(c.rangees.size()));
    c.rangees.append(RangeeTicket{produit, 0, pv, 0, devise, {}, {}});
  }
  RangeeTicket& r = c.rangees[*it];
  r.qte += unites;
  r.total += total;
  // ids and unites grow together: unites[i] is what row ids[i] contributed, and the marking
  // functions read them by the same index.
  if (id.isValid()) {
    r.ids << id;
    r.unites << unites;
  }
}

// Units still to send, merged by product, price and currency; a sent row's discount and tax still count.
void remplirRangees(ContenuTicket& c, const Rows& lignes) {
  QHash<QString, int> rang;
  for (const Row& l : lignes) {
    QString devise = l.value(QStringLiteral("devise")).toString().trimmed();
    // Filled in before anything is summed, so a row without a currency merges with rows that name
    // the firm's.
    if (devise.isEmpty()) devise = c.entete.devise;
    // Must stay ahead of the skip below, or the discount and tax of rows with nothing left to send
    // would be lost.
    c.remises.ajouter(devise, lecteurNombre::champ(l, QStringLiteral("remise")));
    c.tvas.ajouter(devise, lecteurNombre::champ(l, QStringLiteral("tva")));
    const double unites = lecteurNombre::champ(l, QStringLiteral("qte_par_gros"));
    // Written as a negation so that a value that is not a number is skipped too, as well as zero
    // and negative units.
    if (!(unites > 0)) continue;
    const double pv = lecteurNombre::champ(l, QStringLiteral("pv"));
    // The total covers the remaining units only: 2 units left at 5 count for 10, whatever quantity
    // was first ordered.
    ajouterRangee(c, rang, l.value(QStringLiteral("produit")).toString(), pv, devise, unites, unites * pv,
                  l.value(QStringLiteral("id")));
  }
}

}  // namespace
}  // namespace ticketsRestaurant

// Takes a snapshot of the firm's details, the rate and the current time, so a whole document
// prints with one date and one rate even if preferences change while it is prepared. Only the
// table, the waiter and the takeaway flag come from the context.
EnteteTicket EnteteTicket::depuisPreferences(const ContexteTicket& c) {
  EnteteTicket e;
  const EnteteEntreprise f = EnteteEntreprise::lire();
  e.entreprise = f.entreprise;
  e.succursale = f.succursale;
  e.info = f.info;
  e.adresse = f.adresse;
  e.telephone = f.telephone;
  e.agent = f.nom;
  e.mention = preference::texte(QStringLiteral("mention_facture"));
  e.date = horloge::maintenant().toString(formatsDate::kMomentDocument);
  e.table = c.nomTable;
  e.serveur = c.serveur;
  e.emporter = c.emporter;
  const QString devise = preference::texte(QStringLiteral("devise"), QStringLiteral("non"));
  // "non" is the default that stands for no choice made; like an empty text, it gives francs.
  e.devise = devise == QLatin1String("non") || devise.isEmpty() ? QStringLiteral("FC") : devise;
  e.taux = tauxChange::ticketCommande();
  e.convertir =
      preference::texte(QStringLiteral("convertir_enfc"), QStringLiteral("non")) == QLatin1String("oui");
  return e;
}

namespace ticketsRestaurant {

// The page used both to lay out the desk's documents and to ask for the print; the two uses must
// stay the same, since constructeur does not lay out again.
FormatPdf format() { return FormatPdf{81 * kPointsParMm, 114 * kPointsParMm, 0, 0, 0, 0}.avecMarge(10); }

// The misc ticket has its own plural in the title, "COMMANDES DIVERSES", while categorie() gives
// "DIVERS" for it.
QString titre(SorteTicket s) {
  return QStringLiteral("COMMANDES ") +
         (s == SorteTicket::divers ? QStringLiteral("DIVERSES") : categorie(s));
}

// Explains to the user which rows feed a ticket; imprimerTicket shows it when there is nothing to
// send. The wording follows the conditions in selection(), so a change there calls for a change
// here.
QString origine(SorteTicket s) {
  if (s == SorteTicket::divers)
    return QStringLiteral("Le ticket DIVERS reprend les lignes marquées « DIVERS ».");
  return QStringLiteral("Le ticket ") + categorie(s) +
         QStringLiteral(" reprend les produits de la catégorie nommée exactement « ") + categorie(s) +
         QStringLiteral(" ».");
}

// These names are data as well as print: they are compared with categories.categorie in the local
// query and sent to the endpoint as the category. Changing one changes which rows a ticket finds.
QString categorie(SorteTicket s) {
  switch (s) {
    case SorteTicket::cuisine:
      return QStringLiteral("CUISINE");
    case SorteTicket::boisson:
      return QStringLiteral("BOISSON");
    case SorteTicket::divers:
      break;
  }
  return QStringLiteral("DIVERS");
}

// A ticket's articles, each in the currency it prints in.
void tableauRangees(DocumentPdf& doc, const ContenuTicket& c, double corps) {
  auto& t = tableau(doc, corps);
  for (const RangeeTicket& r : c.rangees) {
    // Unit price and total take the same factor, and the stored row is left alone so that
    // totauxTicket can convert from the original amounts.
    const double f = facteur(c.entete, r.devise);
    const QString m = deviseImprimee(c.entete, r.devise);
    t.ajouterLigne({r.produit, montants::formatQuantiteFr(r.qte), montants::formatMontant(r.pv * f, m),
                    montants::formatMontant(r.total * f, m)});
  }
}

// Reads the table's rows for one kind of ticket, including those with nothing left to send,
// because remplirRangees still counts their discount and tax. The header is set before the rows
// are filled in, as it supplies the currency of rows that have none.
ContenuTicket lireLocal(Executor& db, SorteTicket s, const EnteteTicket& entete, const QString& idm,
                        const QString& idSuc, const QString& table) {
  ContenuTicket c;
  c.sorte = s;
  c.entete = entete;
  // The order follows the placeholders: firm, branch and table, then the category that selection()
  // expects for tickets other than the misc one.
  QVariantList args{idm, idSuc, table};
  if (s != SorteTicket::divers) args << categorie(s);
  const Rows lignes = db.rawQuery(
      QStringLiteral("SELECT v.id, v.produit, v.pv, v.devise, v.qte_par_gros, v.remise, v.tva FROM ventes v "
                     "WHERE v.idm = ? AND v.id_suc = ? AND v.status = 3 AND v.tableid = ? AND ") +
          ticketsRestaurant::selection(s) + QStringLiteral(" ORDER BY v.id"),
      args);
  remplirRangees(c, lignes);
  return c;
}

// Lays out a desk ticket from a content already read. It changes nothing in the database, so it
// can be produced again without affecting what is still due.
QByteArray pdfTicket(const ContenuTicket& c) {
  const EnteteTicket& e = c.entete;
  DocumentPdf doc(format());
  doc.setTitre(titre(c.sorte));
  ecrireEntete(doc, e, titre(c.sorte), 11, true);
  tableauRangees(doc, c, 9);
  doc.ajouter<EspacePdf>(10);
  totauxTicket(doc, c, 11, 11, QStringLiteral("\n"));
  ticketsRestaurant::pied(doc, e);
  return doc.produire();
}

// Records a printed ticket, row by row. The bar ticket is noted with imprime false, and aEnvoyer
// is true for the misc ticket alone. It expects the very content that was printed, and the caller
// provides the transaction.
void marquerLocal(Executor& db, const ContenuTicket& c) {
  const bool imprime = c.sorte != SorteTicket::boisson;
  const bool aEnvoyer = c.sorte == SorteTicket::divers;
  // Only the units this ticket printed are sent: one tapped while it printed stays due.
  for (const RangeeTicket& r : c.rangees)
    for (qsizetype i = 0; i < r.ids.size(); ++i)
      ecritureVente::noterEnvoiCuisine(db, r.ids[i], r.unites[i], imprime, aEnvoyer);
}

// Naming tot_pv as "total" matters: lignesAddition then finds a total column, and the bill prints
// the stored total rather than quantity times price.
Rows lireAdditionLocal(Executor& db, const QString& idm, const QString& idSuc, const QString& table) {
  return db.rawQuery(
      QStringLiteral("SELECT produit, qte, pv, devise, remise, tva, tot_pv AS total FROM ventes "
                     "WHERE idm = ? AND id_suc = ? AND status = 3 AND tableid = ? ORDER BY id"),
      {idm, idSuc, table});
}

// Turns rows from either source into bill lines. aTotal and aTotPv record that the column was
// present, which the value alone cannot tell: a total of 0 that was sent is a free line, while a
// missing one is worked out from quantity and price.
QList<LigneAddition> lignesAddition(const Rows& lignes) {
  QList<LigneAddition> r;
  for (const Row& l : lignes) {
    LigneAddition a;
    a.produit = l.value(QStringLiteral("produit")).toString();
    a.qte = lecteurNombre::champ(l, QStringLiteral("qte"));
    a.pv = lecteurNombre::champ(l, QStringLiteral("pv"));
    a.remise = lecteurNombre::champ(l, QStringLiteral("remise"));
    a.tva = lecteurNombre::champ(l, QStringLiteral("tva"));
    a.devise = l.value(QStringLiteral("devise")).toString();
    a.aTotal = l.contains(QStringLiteral("total"));
    a.total = lecteurNombre::champ(l, QStringLiteral("total"));
    a.aTotPv = l.contains(QStringLiteral("tot_pv"));
    a.totPv = lecteurNombre::champ(l, QStringLiteral("tot_pv"));
    r << a;
  }
  return r;
}

QByteArray pdfAddition(const EnteteTicket& e, const QList<LigneAddition>& lignes) {
  const TotauxAddition totaux = totauxAddition(e, lignes, [](const LigneAddition& l) {
    // By order of preference: the given total, even when it is 0, then a positive tot_pv, then
    // quantity times price. With no total column and tot_pv at 0, 2 units at 5 count for 10.
    return l.aTotal ? l.total : (l.aTotPv && l.totPv > 0 ? l.totPv : l.qte * l.pv);
  });
  const bool enFC = totaux.enFC;
  const double facteur = totaux.facteur;

  DocumentPdf doc(format());
  doc.setTitre(QStringLiteral("ADDITION"));
  ecrireEntete(doc, e, QStringLiteral("ADDITION"), 13, false);
  auto& t = tableau(doc, 8);
  for (const LigneAddition& l : lignes) {
    // When the bill as a whole is in francs so is each line; otherwise a line shows its own
    // currency, or the firm's if it has none.
    const QString m = enFC ? QStringLiteral("FC")
                           : (estUsd(l.devise.isEmpty() ? e.devise : l.devise) ? QStringLiteral("$")
                                                                               : QStringLiteral("FC"));
    const double montant = l.aTotal ? l.total : l.qte * l.pv;
    t.ajouterLigne({l.produit, montants::formatQuantiteFr(l.qte), montants::formatMontant(l.pv * facteur, m),
                    montants::formatMontant(montant * facteur, m)});
  }
  doc.ajouter<EspacePdf>(10);
  totauxAdditionPdf(doc, e, totaux, 11);
  ticketsRestaurant::pied(doc, e);
  return doc.produire();
}

}  // namespace ticketsRestaurant

// ---------------------------------------------------------------------------------------------
// The standalone table screen's documents

namespace ticketsRestaurant {
namespace {

// The text sizes of one of the two documents: the local one is read across a counter, the online
// one is denser.
struct Tailles {
  double entete;
  double tableau;
  double totaux;
  double ttc;
  double mention;
  double credit;
};
// The values follow the declaration order of Tailles: head, table, totals, total with tax,
// message, credit. Both documents keep the table at 11 points.
Tailles taillesTicket(bool enLigne) {
  return enLigne ? Tailles{12, 11, 12, 14, 12, 10} : Tailles{15, 11, 15, 16, 15, 12};
}

// Names, title and rule for the table screen's documents and the terminals' bill, at fixed sizes
// unlike ecrireEntete.
void titresTable(DocumentPdf& doc, const EnteteTicket& e, const QString& titre) {
  doc.ajouter<TextePdf>(e.entreprise, styleTexte(18, true, AlignementPdf::centre));
  if (e.succursale != e.entreprise)
    doc.ajouter<TextePdf>(QStringLiteral("Succursale : ") + e.succursale,
                          styleTexte(16, true, AlignementPdf::centre));
  doc.ajouter<TextePdf>(titre, styleTexte(14, true, AlignementPdf::centre));
  doc.ajouter<FiletPdf>(0.6, Qt::black, false, 2);
}

// The table and the waiter have their own size: the local ticket prints the other details at 15
// points and these two at 12.
void lignesEntete(DocumentPdf& doc, const EnteteTicket& e, double taille, double tailleTable) {
  if (!e.info.isEmpty()) doc.ajouter<TextePdf>(e.info, styleTexte(taille));
  doc.ajouter<TextePdf>(QStringLiteral("Adresse : ") + e.adresse, styleTexte(taille));
  doc.ajouter<TextePdf>(QStringLiteral("Téléphone : ") + e.telephone, styleTexte(taille));
  doc.ajouter<TextePdf>(QStringLiteral("Agent : ") + e.agent, styleTexte(taille));
  doc.ajouter<TextePdf>(QStringLiteral("Date : ") + e.date, styleTexte(taille));
  doc.ajouter<TextePdf>(QStringLiteral("Table : ") + e.table, styleTexte(tailleTable));
  doc.ajouter<TextePdf>(QStringLiteral("Serveur : ") + e.serveur, styleTexte(tailleTable));
  doc.ajouter<EspacePdf>(10);
}

// The bill's head as label and value columns, the printed local bill's way.
void rangsAddition(DocumentPdf& doc, const EnteteTicket& e) {
  // The information row has no label and is added even when it is empty, where lignesEntete leaves
  // it out.
  const QList<QPair<QString, QString>> rangs{{QString(), e.info},
                                             {QStringLiteral("Adresse:"), e.adresse},
                                             {QStringLiteral("Téléphone:"), e.telephone},
                                             {QStringLiteral("Agent:"), e.agent},
                                             {QStringLiteral("Date:"), e.date},
                                             {QStringLiteral("Table:"), e.table},
                                             {QStringLiteral("Serveur(euse):"), e.serveur}};
  for (const auto& [libelle, valeur] : rangs)
    doc.ajouterBloc(LignePdf::libelleValeur(libelle, valeur, styleTexte(12)));
  doc.ajouter<EspacePdf>(10);
}

void piedTable(DocumentPdf& doc, const EnteteTicket& e, double mention, double credit) {
  if (!e.mention.isEmpty() && e.mention != QLatin1String("null"))
    doc.ajouter<TextePdf>(e.mention, styleTexte(mention, false, AlignementPdf::centre));
  // A blank line of the credit's size serves as the space above it, so the gap grows and shrinks
  // with the text.
  doc.ajouter<TextePdf>(QStringLiteral(" "), styleTexte(credit));
  doc.ajouter<TextePdf>(QStringLiteral("Application: MERUVA"),
                        styleTexte(credit, false, AlignementPdf::centre));
  doc.ajouter<TextePdf>(QStringLiteral("par Quovane"), styleTexte(credit, false, AlignementPdf::centre));
}

// The ten-point margin inside whatever page the print entry chose.
FormatPdf formatTable(const FormatPdf& f) {
  return FormatPdf{f.largeur, f.hauteur, 0, 0, 0, 0}.avecMarge(10);
}

}  // namespace

// The table screen's own read of the bill: the total is computed from quantity and price rather
// than taken from tot_pv, which agrees with what pdfAdditionTable adds up.
Rows lireAdditionTable(Executor& db, const QString& idm, const QString& idSuc, const QString& table) {
  return db.rawQuery(
      QStringLiteral("SELECT produit, qte, pv, remise, tva, qte * pv AS total, devise FROM ventes "
                     "WHERE idm = ? AND id_suc = ? AND status = 3 AND tableid = ?"),
      {idm, idSuc, table});
}

// Lays out the table screen's bill for the page format it is given. Both the lines and the totals
// use quantity times price, so any total carried by the lines is ignored. enLigne changes the head
// and the text sizes, not the figures.
QByteArray pdfAdditionTable(const EnteteTicket& e, const QList<LigneAddition>& lignes,
                            const FormatPdf& format, bool enLigne) {
  const TotauxAddition totaux =
      totauxAddition(e, lignes, [](const LigneAddition& l) { return l.qte * l.pv; });
  const bool enFC = totaux.enFC;
  const double facteur = totaux.facteur;

  DocumentPdf doc(formatTable(format));
  doc.setTitre(QStringLiteral("ADDITION"));
  titresTable(doc, e, QStringLiteral("ADDITION"));
  if (enLigne) {
    lignesEntete(doc, e, 12, 12);
  } else {
    rangsAddition(doc, e);
  }
  auto& t = tableau(doc, enLigne ? 10 : 11);
  if (enLigne) t.styleEntete = styleTexte(10, true);
  for (const LigneAddition& l : lignes) {
    const QString m = enFC ? QStringLiteral("FC") : marque(l.devise.trimmed().toUpper());
    t.ajouterLigne({l.produit, montants::formatQuantiteFr(l.qte), montants::formatMontant(l.pv * facteur, m),
                    montants::formatMontant(l.qte * l.pv * facteur, m)});
  }
  doc.ajouter<EspacePdf>(10);
  totauxAdditionPdf(doc, e, totaux, 13);
  piedTable(doc, e, enLigne ? 12 : 15, enLigne ? 10 : 12);
  return doc.produire();
}

// Picks rows by their categorie_rired and, unlike lireLocal, leaves out those with no units
// remaining, so their discount and tax do not count here. The kind of ticket is not set in the
// result; marquerTicketTable does not use it.
ContenuTicket lireTicketTable(Executor& db, const QString& categorie, const EnteteTicket& entete,
                              const QString& idm, const QString& idSuc, const QString& table) {
  ContenuTicket c;
  c.entete = entete;
  const Rows lignes = db.rawQuery(
      QStringLiteral("SELECT id, produit, pv, devise, qte_par_gros, remise, tva FROM ventes WHERE "
                     "categorie_rired = ? AND idm = ? AND id_suc = ? AND status = 3 AND qte_par_gros > 0 AND "
                     "tableid = ? ORDER BY id"),
      {categorie, idm, idSuc, table});
  remplirRangees(c, lignes);
  return c;
}

// Builds the ticket from the endpoint's rows, one printed line per row with no merging. No ids are
// kept, so marquerTicketTable has nothing to mark for such a content.
ContenuTicket ticketTableEnLigne(const Rows& lignes, const EnteteTicket& entete) {
  ContenuTicket c;
  c.entete = entete;
  for (const Row& l : lignes) {
    QString devise = l.value(QStringLiteral("devise")).toString().trimmed();
    if (devise.isEmpty()) devise = entete.devise;
    const double qte = lecteurNombre::champ(l, QStringLiteral("qte"));
    const double pv = lecteurNombre::champ(l, QStringLiteral("pv"));
    double total = lecteurNombre::champ(l, QStringLiteral("total"));
    // A total that reads as 0 is replaced by quantity times price: 3 at 4 gives 12.
    if (total == 0) total = qte * pv;
    c.rangees.append(
        RangeeTicket{l.value(QStringLiteral("produit")).toString(), qte, pv, total, devise, {}, {}});
    c.remises.ajouter(devise, lecteurNombre::champ(l, QStringLiteral("remise")));
    c.tvas.ajouter(devise, lecteurNombre::champ(l, QStringLiteral("tva")));
  }
  return c;
}

// titre is the part after "COMMANDES " and is chosen by the caller, as this content does not say
// which kind of ticket it is. The local document ends its totals with two line breaks, the online
// one with none.
QByteArray pdfTicketTable(const ContenuTicket& c, const QString& titre, const FormatPdf& format,
                          bool enLigne) {
  const EnteteTicket& e = c.entete;
  const Tailles tailles = taillesTicket(enLigne);
  DocumentPdf doc(formatTable(format));
  doc.setTitre(QStringLiteral("COMMANDES ") + titre);
  titresTable(doc, e, QStringLiteral("COMMANDES ") + titre);
  lignesEntete(doc, e, tailles.entete, 12);
  tableauRangees(doc, c, tailles.tableau);
  doc.ajouter<EspacePdf>(10);
  totauxTicket(doc, c, tailles.totaux, tailles.ttc, enLigne ? QString() : QStringLiteral("\n\n"));
  piedTable(doc, e, tailles.mention, tailles.credit);
  return doc.produire();
}

// Unlike marquerLocal, notes every row as both printed and to be sent, whatever the category.
void marquerTicketTable(Executor& db, const ContenuTicket& c) {
  for (const RangeeTicket& r : c.rangees)
    for (qsizetype i = 0; i < r.ids.size(); ++i)
      ecritureVente::noterEnvoiCuisine(db, r.ids[i], r.unites[i], true, true);
}

// Reads, prints and marks one ticket, and reports the outcome in three ways: vide when there was
// nothing to print, imprime for the print itself, erreur when marking threw. The arguments are
// taken by value because the coroutine still uses them after its suspensions.
QCoro::Task<IssueTicket> imprimerTicket(SorteTicket s, ContexteTicket c) {
  IssueTicket issue;
  const EnteteTicket entete = EnteteTicket::depuisPreferences(c);
  const QString idm = preference::texte(QStringLiteral("idm"));
  const QString idSuc = preference::texte(QStringLiteral("idsuc"));
  ContenuTicket contenu;
  if (c.enLigne) {
    contenu.sorte = s;
    contenu.entete = entete;
    ChampsFormulaire champs{{QStringLiteral("action"), QStringLiteral("get_commandes_categorie")},
                            {QStringLiteral("categorie"), categorie(s)},
                            {QStringLiteral("tableid"), c.table}};
    // Asks for a selection by categorie_rired, as the local misc ticket does. The marking request
    // below repeats this field so that it covers the same rows.
    if (s == SorteTicket::divers)
      champs.append({QStringLiteral("par_categorie_rired"), QStringLiteral("oui")});
    const auto rep = co_await apiRired::poster(champs);
    for (const Row& l : apiRired::lignes(rep).value_or(Rows{})) {
      const QString devise = l.value(QStringLiteral("devise")).toString().trimmed();
      const double qte = lecteurNombre::champ(l, QStringLiteral("qte"));
      const double pv = lecteurNombre::champ(l, QStringLiteral("pv"));
      contenu.rangees.append(RangeeTicket{
          l.value(QStringLiteral("produit")).toString(),
          qte,
          pv,
          l.contains(QStringLiteral("total")) ? lecteurNombre::champ(l, QStringLiteral("total")) : qte * pv,
          devise.isEmpty() ? entete.devise : devise,
          {},
          {}});
    }
    if (rep) {
      // The endpoint gives one discount and one tax for the whole ticket, without a currency, so
      // both go to the firm's.
      contenu.remises.ajouter(
          entete.devise,
          lecteurNombre::valeur(rep->value(QStringLiteral("totalRemise")).toVariant()).value_or(0));
      contenu.tvas.ajouter(
          entete.devise,
          lecteurNombre::valeur(rep->value(QStringLiteral("totalTva")).toVariant()).value_or(0));
    }
  } else {
    Executor* db = co_await DatabaseService::instance().database();
    contenu = lireLocal(*db, s, entete, idm, idSuc, c.table);
  }
  // An empty ticket is not printed: the desk is told what feeds it instead.
  if (contenu.rangees.isEmpty()) {
    issue.vide = QStringLiteral("Aucune commande à envoyer. ") + origine(s);
    co_return issue;
  }
  OptionsImpression options;
  options.format = format();
  options.nom = titre(s);
  issue.imprime =
      co_await ImpressionRoutee::layoutPdf(constructeur(pdfTicket(contenu)), UsageImpression::recu, options);
  // A print that was not carried out marks nothing, so the same rows come up at the next attempt.
  if (!issue.imprime) co_return issue;
  // The paper is already out at this point, so an exception here leaves imprime true and only
  // fills in erreur.
  try {
    if (c.enLigne) {
      ChampsFormulaire champs{{QStringLiteral("action"), QStringLiteral("marquer_impression")},
                              {QStringLiteral("categorie"), categorie(s)},
                              {QStringLiteral("tableid"), c.table},
                              {QStringLiteral("set_print"),
                               s == SorteTicket::boisson ? QStringLiteral("non") : QStringLiteral("oui")}};
      // The field set_print above is "non" for the bar ticket, in step with the imprime flag of
      // marquerLocal.
      if (s == SorteTicket::divers)
        champs.append({QStringLiteral("par_categorie_rired"), QStringLiteral("oui")});
      co_await apiRired::poster(champs);
    } else {
      auto& db = DatabaseService::instance();
      // One transaction covers the rows of the ticket, so they are marked together.
      db.transaction([&](Executor& t) { marquerLocal(t, contenu); });
    }
  } catch (const std::exception& e) {
    issue.erreur = (s == SorteTicket::divers ? QStringLiteral("Erreur de mis à jour table ventes ")
                                             : QStringLiteral("Erreur de mise à jour table ventes : ")) +
                   texteErreur(e);
  }
  co_return issue;
}

// Prints the desk's bill and returns the print's outcome. Nothing is marked, so it can be printed
// as often as needed, and a table without rows still gives a bill with zero totals.
QCoro::Task<bool> imprimerAddition(ContexteTicket c) {
  const EnteteTicket entete = EnteteTicket::depuisPreferences(c);
  Rows lignes;
  if (c.enLigne) {
    const ChampsFormulaire champs{{QStringLiteral("action"), QStringLiteral("get_ventes")},
                                  {QStringLiteral("tableid"), c.table},
                                  {QStringLiteral("facture"), QString()}};
    const auto rep = co_await apiRired::poster(champs);
    lignes = apiRired::lignes(rep).value_or(Rows{});
  } else {
    Executor* db = co_await DatabaseService::instance().database();
    lignes = lireAdditionLocal(*db, preference::texte(QStringLiteral("idm")),
                               preference::texte(QStringLiteral("idsuc")), c.table);
  }
  OptionsImpression options;
  options.format = format();
  options.nom = QStringLiteral("ADDITION");
  co_return co_await ImpressionRoutee::layoutPdf(constructeur(pdfAddition(entete, lignesAddition(lignes))),
                                                 UsageImpression::recu, options);
}

}  // namespace ticketsRestaurant

// ---------------------------------------------------------------------------------------------
// The network terminals' documents

namespace ticketsRestaurant {

// Reads the rows a terminal has yet to print, one line per row and at the full quantity rather
// than the units remaining. seulementNon accepts only rows whose mark is 'no'; otherwise any mark
// but 'ok' will do. In SQL a NULL mark satisfies neither test.
ContenuTicket lireTicketTerminal(Executor& db, const QString& categorie, bool seulementNon,
                                 const EnteteTicket& entete, const QString& idm, const QString& idSuc,
                                 const QString& table) {
  ContenuTicket c;
  c.entete = entete;
  const Rows lignes = db.rawQuery(
      QStringLiteral("SELECT id, produit, qte, pv, devise, remise, tva FROM ventes WHERE categorie_rired = ? "
                     "AND idm = ? AND id_suc = ? AND status = 3 AND tableid = ? AND ") +
          (seulementNon ? QStringLiteral("print_rired = 'no'") : QStringLiteral("print_rired <> 'ok'")) +
          QStringLiteral(" ORDER BY id"),
      {categorie, idm, idSuc, table});
  for (const Row& l : lignes) {
    QString devise = l.value(QStringLiteral("devise")).toString().trimmed();
    if (devise.isEmpty()) devise = entete.devise;
    const double qte = lecteurNombre::champ(l, QStringLiteral("qte"));
    const double pv = lecteurNombre::champ(l, QStringLiteral("pv"));
    c.rangees.append(RangeeTicket{l.value(QStringLiteral("produit")).toString(),
                                  qte,
                                  pv,
                                  qte * pv,
                                  devise,
                                  {l.value(QStringLiteral("id"))},
                                  {qte}});
    c.remises.ajouter(devise, lecteurNombre::champ(l, QStringLiteral("remise")));
    c.tvas.ajouter(devise, lecteurNombre::champ(l, QStringLiteral("tva")));
  }
  return c;
}

// Marks whole rows, not units. Once set to 'ok', a row matches neither form of the query in
// lireTicketTerminal and is not read again.
void marquerTerminal(Executor& db, const ContenuTicket& c) {
  for (const RangeeTicket& r : c.rangees)
    for (const QVariant& id : r.ids)
      ecritureVente::changerLignesPanier(db, Row{{"print_rired", QStringLiteral("ok")}},
                                         QStringLiteral("id = ?"), {id});
}

// Starts from the common header and replaces two fields: the currency, read directly from the
// store with francs when it is absent, and the rate, which is the one for the terminals' bill
// instead of the order ticket's.
EnteteTicket enteteAdditionTerminal(const ContexteTicket& c) {
  EnteteTicket e = EnteteTicket::depuisPreferences(c);
  const auto devise = PreferencesStore::instance().getString(QStringLiteral("devise"));
  e.devise = devise ? *devise : QStringLiteral("FC");
  e.taux = tauxChange::additionTerminal();
  return e;
}

QByteArray pdfAdditionTerminal(const EnteteTicket& e, const QList<LigneAddition>& lignes,
                               const FormatPdf& format) {
  struct Bloc {
    double ht = 0, remise = 0, tva = 0;
  };
  // These blocks stay in their own currency even where article lines are shown in francs;
  // conversion enters only in the final sum.
  QList<QPair<QString, Bloc>> blocs;
  for (const LigneAddition& l : lignes) {
    const QString devise = l.devise.isEmpty() ? QStringLiteral("FC") : l.devise;
    auto it = std::find_if(blocs.begin(), blocs.end(), [&](const auto& b) { return b.first == devise; });
    if (it == blocs.end()) {
      blocs.append({devise, Bloc{}});
      it = blocs.end() - 1;
    }
    it->second.ht += l.qte * l.pv;
    it->second.remise += l.remise;
    it->second.tva += l.tva;
  }

  DocumentPdf doc(formatTable(format));
  doc.setTitre(QStringLiteral("ADDITION"));
  titresTable(doc, e, QStringLiteral("ADDITION"));
  rangsAddition(doc, e);
  auto& t = tableau(doc, 11);
  t.remplissage = 4;
  for (const LigneAddition& l : lignes) {
    // Dollar lines in francs when the firm prints them so, at a real rate only.
    const double f = e.convertir && e.taux > 0 && l.devise == QLatin1String("USD") ? e.taux : 1;
    // The label follows the factor: converted lines and lines without a currency are in francs,
    // the others in their own.
    const QString m = f != 1 || l.devise.isEmpty() ? QStringLiteral("FC") : l.devise;
    t.ajouterLigne({l.produit, montants::formatQuantiteFr(l.qte), montants::formatMontant(l.pv * f, m),
                    montants::formatMontant(l.qte * l.pv * f, m)});
  }
  doc.ajouter<EspacePdf>(10);
  // Accumulates the total in the firm's currency. At a rate of 2000, 10 USD and 5000 FC give 10 *
  // 2000 + 5000 = 25000 for a firm in francs, and 10 + 5000 / 2000 = 12.5 for one in dollars.
  double converti = 0;
  for (const auto& [devise, b] : blocs) {
    const double ttc = b.ht - b.remise + b.tva;
    doc.ajouter<TextePdf>(devise + QLatin1Char(':'), styleTexte(12, true));
    const QList<QPair<QString, double>> rangees{{QStringLiteral("Total Hors Taxe"), b.ht},
                                                {QStringLiteral("Remise"), b.remise},
                                                {QStringLiteral("Total Après Remise"), b.ht - b.remise},
                                                {QStringLiteral("TVA"), b.tva}};
    for (const auto& [libelle, v] : rangees)
      doc.ajouterBloc(LignePdf::libelleValeur(libelle, montants::formatMontant(v, devise), styleTexte(11)));
    doc.ajouterBloc(LignePdf::libelleValeur(QStringLiteral("Total TTC"), montants::formatMontant(ttc, devise),
                                            styleTexte(11, true)));
    doc.ajouter<EspacePdf>(10);
    if (e.devise == QLatin1String("FC"))
      converti += devise == QLatin1String("FC") ? ttc : ttc * e.taux;
    else
      converti += devise == QLatin1String("USD") ? ttc : (e.taux > 0 ? ttc / e.taux : 0);
  }
  // Without a real rate a converted total would divide by 0 or drop a currency: none is printed.
  if (blocs.size() > 1 && e.taux > 0) {
    doc.ajouter<EspacePdf>(10);
    doc.ajouter<TextePdf>(QStringLiteral("Total TTC Converti (") + e.devise + QStringLiteral("): ") +
                              montants::formatFr(converti),
                          styleTexte(13, true));
  }
  piedTable(doc, e, 15, 12);
  return doc.produire();
}

}  // namespace ticketsRestaurant
