/*
 * Turns the opening balances and the movements of a period into figures per currency and prints
 * them as a landscape A4 PDF. chiffres() does the arithmetic; pdf() calls it first and uses its
 * currency list for the opening, entry, exit and closing lines alike, so the four show the same
 * currencies in the same order. The movements are printed in the order they are given.
 */
#include "secteurs/change/rapport_solde_caisse.h"

#include "core/en_texte.h"
#include "core/montants.h"
#include "impression/blocs_pdf.h"
#include "impression/document_pdf.h"
#include "secteurs/change/solde_caisse_change.h"

namespace rapportSoldeCaisse {
namespace {
std::unique_ptr<BlocPdf> texte(const QString& t, double taille = 10, bool gras = false) {
  return std::make_unique<TextePdf>(t, StylePdf{taille, gras});
}

// Used for the header table and again for the body: the same widths are what make two separate
// tables line up as one.
std::vector<ColonnePdf> colonnes() {
  return {{QStringLiteral("N°"), 28},        {QStringLiteral("Date"), 64},
          {QStringLiteral("Heure"), 50},     {QStringLiteral("Caissier"), 0, 1.2},
          {QStringLiteral("Libelle"), 0, 2}, {QStringLiteral("Type"), 0, 1.4},
          {QStringLiteral("Devise"), 42},    {QStringLiteral("Entree"), 70},
          {QStringLiteral("Sortie"), 70}};
}

// Applied to both tables, so that borders and padding match where the body continues the header.
void style(TableauPdf& t) {
  t.styleEntete = StylePdf{8, true};
  t.styleCorps = StylePdf{8};
  t.fondEntete = QColor(224, 224, 224);
  t.couleurBordure = QColor(117, 117, 117);
  t.remplissage = 3;
}
}  // namespace
}  // namespace rapportSoldeCaisse

namespace rapportSoldeCaisse {
// Closing is opening plus entries minus exits, per currency. Example: 100 USD at opening, 50 in
// and 30 out close at 120 USD.
Chiffres chiffres(const DonneesRapportCaisse& d) {
  Chiffres c;
  // ordreOuverture has to name the currencies of ouverture: the report prints just those found in
  // this list or in a movement.
  c.devises = d.ordreOuverture;
  for (const Row& m : d.mouvements) {
    const QString devise = enTexte::champ(m, "devise");
    if (!c.devises.contains(devise)) c.devises << devise;
    const double x = SoldeCaisseChange::toDouble(m.value(QStringLiteral("montant")));
    if (enTexte::champ(m, "sens") == QLatin1String("entree"))
      c.entrees[devise] += x;
    else
      c.sorties[devise] += x;
  }
  // Runs after the loop, because a currency brought by the last movement is in the list only then.
  // value() gives 0 where a currency has no opening balance, no entry or no exit.
  for (const QString& devise : std::as_const(c.devises))
    c.cloture[devise] = d.ouverture.value(devise) + c.entrees.value(devise) - c.sorties.value(devise);
  return c;
}

// Follows devises and not the map, so the caller sets the order, and keys of the map outside that
// list are left out.
QString soldesLigne(const QMap<QString, double>& m, const QStringList& devises) {
  if (devises.isEmpty()) return QStringLiteral("0");
  QStringList parts;
  for (const QString& devise : devises) parts << montants::formatMontantDocument(m.value(devise), devise);
  return parts.join(QStringLiteral("   |   "));
}

QByteArray pdf(const DonneesRapportCaisse& d, const Entete& e) {
  const Chiffres c = chiffres(d);
  FormatPdf format;
  format.largeur = 841.89;
  format.hauteur = 595.28;
  DocumentPdf doc(format.avecMarge(24));
  doc.setTitre(QStringLiteral("RAPPORT DE SOLDE DE CAISSE"));
  doc.ajouterBloc(rapportSoldeCaisse::texte(QStringLiteral("RAPPORT DE SOLDE DE CAISSE"), 16, true));
  doc.ajouter<EspacePdf>(4);
  // An empty company field drops its whole line instead of leaving a gap or a bare "Tel: ".
  if (!e.entreprise.isEmpty()) doc.ajouterBloc(rapportSoldeCaisse::texte(e.entreprise, 12, true));
  if (!e.adresse.isEmpty()) doc.ajouterBloc(rapportSoldeCaisse::texte(e.adresse));
  if (!e.telephone.isEmpty())
    doc.ajouterBloc(rapportSoldeCaisse::texte(QStringLiteral("Tel: ") + e.telephone));
  doc.ajouter<EspacePdf>(6);
  doc.ajouterBloc(
      rapportSoldeCaisse::texte(QStringLiteral("Periode : du ") + e.debut + QStringLiteral(" au ") + e.fin));
  doc.ajouterBloc(rapportSoldeCaisse::texte(QStringLiteral("Portee : ") + e.portee));
  doc.ajouterBloc(rapportSoldeCaisse::texte(QStringLiteral("Caissier : ") + e.caissier));
  doc.ajouter<EspacePdf>(10);
  doc.ajouterBloc(rapportSoldeCaisse::texte(QStringLiteral("Soldes d'ouverture"), 10, true));
  doc.ajouter<EspacePdf>(2);
  // Uses the full list and not the opening one: a currency that only the movements bring shows an
  // opening balance of 0.
  doc.ajouterBloc(rapportSoldeCaisse::texte(soldesLigne(d.ouverture, c.devises)));
  doc.ajouter<EspacePdf>(10);

  // The header row stands once, on the first page: a table of its own above the body.
  auto& entete = doc.ajouter<TableauPdf>(rapportSoldeCaisse::colonnes());
  rapportSoldeCaisse::style(entete);
  auto& corps = doc.ajouter<TableauPdf>(rapportSoldeCaisse::colonnes());
  rapportSoldeCaisse::style(corps);
  // The table above already shows the column titles; this one would print them a second time.
  corps.afficherEntete = false;
  int n = 0;
  for (const Row& m : d.mouvements) {
    const bool entree = enTexte::champ(m, "sens") == QLatin1String("entree");
    const bool sortie = enTexte::champ(m, "sens") == QLatin1String("sortie");
    // No currency code is passed here, since the Devise column of the same row carries it.
    const QString montant =
        montants::formatMontantDocument(SoldeCaisseChange::toDouble(m.value(QStringLiteral("montant"))));
    const QString type = enTexte::champ(m, "type");
    // Numbering starts at 1 through the pre-increment. contains() tests the key and not its text:
    // a movement without a libelle field shows its raw type there, while one with an empty libelle
    // stays blank.
    corps.ajouterLigne({QString::number(++n), enTexte::champ(m, "date_operation"), enTexte::champ(m, "heure"),
                        enTexte::champ(m, "caissier_nom"),
                        m.contains(QStringLiteral("libelle")) ? enTexte::champ(m, "libelle") : type,
                        SoldeCaisseChange::typeFr(type), enTexte::champ(m, "devise"),
                        entree ? montant : QString(), sortie ? montant : QString()});
  }
  doc.ajouter<EspacePdf>(10);
  doc.ajouterBloc(rapportSoldeCaisse::texte(QStringLiteral("Totaux de la periode"), 10, true));
  doc.ajouterBloc(
      rapportSoldeCaisse::texte(QStringLiteral("Entrees : ") + soldesLigne(c.entrees, c.devises)));
  doc.ajouterBloc(
      rapportSoldeCaisse::texte(QStringLiteral("Sorties : ") + soldesLigne(c.sorties, c.devises)));
  doc.ajouter<EspacePdf>(8);
  doc.ajouterBloc(rapportSoldeCaisse::texte(QStringLiteral("Soldes de cloture"), 10, true));
  doc.ajouterBloc(rapportSoldeCaisse::texte(soldesLigne(c.cloture, c.devises)));
  return doc.produire();
}
}  // namespace rapportSoldeCaisse
