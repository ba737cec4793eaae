/*
 * Lays out a collection sheet block by block and returns it as PDF bytes. Blocks are added in
 * reading order: logo, branch details, client, title, a table of articles, a table of totals, then
 * the closing lines. Both tables take their columns from one helper, which is what places the
 * totals under the quantities they add up. All the content comes from the entries passed in, and
 * nothing is kept between calls.
 */
#include "secteurs/abonnements/feuille_collecte_pdf.h"

#include "core/lecteur_nombre.h"
#include "core/montants.h"
#include "impression/blocs_pdf.h"
#include "impression/document_pdf.h"
#include "impression/format_pdf.h"

namespace feuilleCollecte {
namespace {
StylePdf style(double taille, bool gras = false, AlignementPdf a = AlignementPdf::gauche) {
  return StylePdf{taille, gras, false, Qt::black, a};
}

// Only an empty string falls back; one made of spaces is printed as it is.
QString ouDefaut(const QString& v, const QString& defaut) { return v.isEmpty() ? defaut : v; }

// titres changes the headings and nothing else. The sizing figures have to stay the same in both
// cases, or the totals would drift away from their categories.
std::vector<ColonnePdf> colonnes(const QStringList& categories, bool titres) {
  std::vector<ColonnePdf> c{{titres ? QStringLiteral("N°") : QString(), 22, 1},
                            {titres ? QStringLiteral("Article") : QString(), 0, 2}};
  for (const QString& cat : categories) c.push_back({titres ? cat : QString(), 0, 1});
  return c;
}
}  // namespace

QByteArray produire(const EntreesFeuilleCollecte& e) {
  DocumentPdf doc(FormatPdf::etiquette(81, 114));
  doc.setTitre(QStringLiteral("Ticket de prestation - ") + e.date);
  // Without a logo its gap is left out too, so the sheet starts directly with the name.
  if (!e.logo.isEmpty()) {
    doc.ajouterBloc(ImagePdf::depuisOctets(e.logo, 60, AlignementPdf::centre));
    doc.ajouter<EspacePdf>(8);
  }
  doc.ajouter<TextePdf>(ouDefaut(e.succursale, QStringLiteral("Nom de l'entreprise")),
                        feuilleCollecte::style(16, true));
  doc.ajouter<EspacePdf>(4);
  doc.ajouter<TextePdf>(ouDefaut(e.adresse, QStringLiteral("Adresse")), feuilleCollecte::style(10));
  doc.ajouter<EspacePdf>(4);
  doc.ajouter<TextePdf>(QStringLiteral("Tel: ") + ouDefaut(e.telephone, QStringLiteral("Téléphone")),
                        feuilleCollecte::style(10));
  doc.ajouter<EspacePdf>(8);
  doc.ajouter<TextePdf>(QStringLiteral("Date de retour : ") + e.date, feuilleCollecte::style(10));
  doc.ajouter<EspacePdf>(8);
  doc.ajouter<TextePdf>(QStringLiteral("Client: ") + e.client, feuilleCollecte::style(10));
  doc.ajouter<EspacePdf>(8);
  doc.ajouter<TextePdf>(QStringLiteral("FICHE DE COLLECTE"),
                        feuilleCollecte::style(14, true, AlignementPdf::centre));
  doc.ajouter<EspacePdf>(8);
  // The figure is e.count as the caller gives it; it is not derived from e.lignes.
  doc.ajouter<TextePdf>(QStringLiteral("Utilisateur: ") + e.user + QStringLiteral(" | Total: ") +
                            QString::number(e.count) + QStringLiteral(" article"),
                        feuilleCollecte::style(10));
  doc.ajouter<FiletPdf>(0.5, Qt::black, false, 2);

  // The table already belongs to the document here; the reference serves to set its options and
  // add its rows afterwards.
  auto& t = doc.ajouter<TableauPdf>(feuilleCollecte::colonnes(e.categories, true));
  t.bordures = false;
  t.fondEntete = QColor(0xF5, 0xF5, 0xF5);
  t.styleEntete = feuilleCollecte::style(9, true);
  t.styleCorps = feuilleCollecte::style(11);
  t.remplissage = 4;
  int n = 0;
  for (const Row& r : e.lignes) {
    // One cell per column: number, description, then one for each category. With three categories,
    // a first row of 4 in the second one gives 1, its description, blank, 4, blank.
    QStringList cellules{QString::number(++n), r.value(QStringLiteral("description")).toString()};
    // A row whose category is null or not in the list keeps its number and description but shows
    // no quantity.
    const QVariant c = r.value(QStringLiteral("categorie"));
    for (const QString& cat : e.categories)
      cellules << (!c.isNull() && c.toString() == cat
                       ? montants::formatQuantiteFr(lecteurNombre::champ(r, "qte"))
                       : QString());
    t.ajouterLigne(cellules);
  }
  // The totals in a smaller size than the rows: a table of their own, columns aligned.
  auto& tot = doc.ajouter<TableauPdf>(feuilleCollecte::colonnes(e.categories, false));
  tot.bordures = false;
  // The headings of this table are blank, so a header row would only print an empty band.
  tot.afficherEntete = false;
  tot.styleCorps = feuilleCollecte::style(8);
  tot.remplissage = 4;
  // Two cells first, for the number and article columns. The totals then go by position: e.totaux
  // must follow the order of e.categories, a shorter list prints 0 for the rest, and extra values
  // are ignored.
  QStringList totaux{QStringLiteral("Tot"), QString()};
  for (qsizetype k = 0; k < e.categories.size(); ++k)
    totaux << montants::formatFr(k < e.totaux.size() ? e.totaux[k] : 0, 2);
  tot.ajouterLigne(totaux);

  doc.ajouter<EspacePdf>(8);
  doc.ajouter<TextePdf>(e.mention + QLatin1Char(' ') + e.date + QLatin1Char(' '), feuilleCollecte::style(11));
  doc.ajouter<EspacePdf>(8);
  doc.ajouter<TextePdf>(QStringLiteral("Certifié par : "), feuilleCollecte::style(11));
  doc.ajouter<EspacePdf>(8);
  doc.ajouter<TextePdf>(QStringLiteral("Client: ") + e.client, feuilleCollecte::style(11));
  doc.ajouter<EspacePdf>(14);
  doc.ajouter<TextePdf>(QStringLiteral("Livreur : ") + e.livreur, feuilleCollecte::style(11));
  return doc.produire();
}
}  // namespace feuilleCollecte
