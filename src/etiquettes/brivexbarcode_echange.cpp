/*
 * Moves label cards between tables of cells and the card store, and prints them as a PDF list.
 * Importing has two passes: the rows are first turned into cards in memory, then each card is
 * added or updated according to its code, and the counts go to message. The exports only read the
 * cards they are given and number them from 1.
 */
#include "etiquettes/brivexbarcode_echange.h"

#include <QDateTime>

#include "core/connexion_sqlite.h"
#include "core/en_texte.h"
#include "core/formats_date.h"
#include "core/lecteur_nombre.h"
#include "etiquettes/brivexbarcode_service.h"
#include "impression/blocs_pdf.h"
#include "impression/document_pdf.h"
#include "impression/format_pdf.h"
#include "tableur/cellule_classeur.h"
#include "tableur/erreur_tableur.h"
#include "tableur/export_excel_service.h"

namespace brx_echange {

BilanImport importer(LignesTableur lignes, const QString& deviseProfil) {
  // Rows keep their rank in the sheet, so that a refusal names the row the user sees.
  qsizetype debut = SpreadsheetReader::premiereLigneRemplie(lignes);
  // Only the first filled row can be a header. One of the three words anywhere in it is enough, in
  // upper or lower case: "Nom du produit" qualifies.
  if (debut < lignes.size()) {
    const QString entete = lignes.at(debut).join(QLatin1Char(' ')).toLower();
    if (entete.contains(QLatin1String("nom")) || entete.contains(QLatin1String("produit")) ||
        entete.contains(QLatin1String("prix")))
      ++debut;
  }
  // Every row is read before any card is written: a refused cell leaves the cards as they were.
  BilanImport b;
  Rows cartes;
  for (qsizetype k = debut; k < lignes.size(); ++k) {
    const QStringList& l = lignes.at(k);
    // Rows may be shorter than eight cells; a missing cell reads as empty.
    const auto cellule = [&l](int i) { return i < l.size() ? l.at(i).trimmed() : QString(); };
    // A blank row is passed over without being counted, whereas a row with content but no name
    // adds to ignores.
    if (l.join(QString()).trimmed().isEmpty()) continue;
    const QString nom = cellule(0);
    if (nom.isEmpty()) {
      ++b.ignores;
      continue;
    }
    // k counts from 0 and the sheet from 1: the row at k = 4 is reported as row 5.
    const celluleClasseur::NombreLu prix =
        celluleClasseur::nombre(cellule(1), int(k) + 1, QStringLiteral("Prix"));
    // Ends the whole import while cartes is still only in memory.
    if (!prix) throw ErreurFormatTableur(prix.refus);
    QString code = cellule(3);
    // A row without a code gets a generated EAN-13, so its card can still be looked up by code
    // below.
    if (code.isEmpty()) code = BrivexBareCodeService::genererEan13();
    // At most 13 characters are kept: "12345678901234" becomes "1234567890123".
    code = code.left(13);
    const QString devise = cellule(2);
    // An empty price stays empty text instead of becoming 0, and its value is not dereferenced. An
    // empty currency takes the profile's. Imported cards are all of type "barres", as the sheet
    // has no column for the type.
    cartes << Row{{QStringLiteral("nom"), nom},
                  {QStringLiteral("prix"), cellule(1).isEmpty() ? QString() : enTexte::lisible(*prix.valeur)},
                  {QStringLiteral("devise"), devise.isEmpty() ? deviseProfil : devise},
                  {QStringLiteral("code"), code},
                  {QStringLiteral("categorie"), cellule(4)},
                  {QStringLiteral("unite"), cellule(5)},
                  {QStringLiteral("reference"), cellule(6)},
                  {QStringLiteral("description"), cellule(7)},
                  {QStringLiteral("type_code"), QStringLiteral("barres")}};
  }
  auto& svc = BrivexBareCodeService::instance();
  for (const Row& carte : std::as_const(cartes)) {
    // Looked up just before each write, not once for the whole sheet, so a code repeated further
    // down can match the card saved a moment earlier and count as an update. 0 means that no card
    // has this code.
    const qint64 trouve = svc.carteParCode(enTexte::champ(carte, "code"));
    if (trouve == 0) {
      svc.enregistrer(carte);
      ++b.ajoutes;
    } else {
      svc.modifier(trouve, carte);
      ++b.misAJour;
    }
  }
  return b;
}

// Lays the cards out in the order received. The moment is passed in rather than read from the
// clock, so the same input prints the same date.
QByteArray listePdf(const Rows& cartes, const QString& entreprise, const QDateTime& moment, int* pages) {
  DocumentPdf doc(FormatPdf::a4(24));
  doc.setTitre(QStringLiteral("Liste des produits"));
  doc.setPagination(true, QStringLiteral("BrivexBareCode · page %1/%2"));
  doc.ajouter<TextePdf>(entreprise.isEmpty() ? QStringLiteral("Mes produits") : entreprise,
                        StylePdf{15, true});
  doc.ajouter<TextePdf>(QStringLiteral("Liste des produits et de leurs codes"), StylePdf{11});
  doc.ajouter<TextePdf>(QStringLiteral("Édité le ") + moment.toString(formatsDate::kMomentA) +
                            QStringLiteral(" · ") + QString::number(cartes.size()) +
                            QStringLiteral(" produit(s)"),
                        StylePdf{9});
  doc.ajouter<FiletPdf>(0.6, QColor(0xBD, 0xBD, 0xBD));
  // A reference to the table held by doc: its styles and rows must be set before produire. The
  // cells given to ajouterLigne follow the order of these eight columns, so a column added here
  // needs its cell there.
  auto& t =
      doc.ajouter<TableauPdf>(std::vector<ColonnePdf>{{QStringLiteral("#"), 0, 0.8, AlignementPdf::droite},
                                                      {QStringLiteral("Nom"), 0, 3.2},
                                                      {QStringLiteral("Code"), 0, 2.4},
                                                      {QStringLiteral("Prix"), 0, 1.4, AlignementPdf::droite},
                                                      {QStringLiteral("Devise"), 0, 1.0},
                                                      {QStringLiteral("Catégorie"), 0, 2.0},
                                                      {QStringLiteral("Unité"), 0, 1.2},
                                                      {QStringLiteral("Référence"), 0, 1.6}});
  t.styleEntete = StylePdf{9, true, false, Qt::white};
  t.styleCorps = StylePdf{8.5};
  t.fondEntete = QColor(0x37, 0x47, 0x4F);
  t.couleurBordure = QColor(0xBD, 0xBD, 0xBD);
  int n = 0;
  for (const Row& c : cartes) {
    t.ajouterLigne({QString::number(++n), enTexte::champ(c, "nom"), enTexte::champ(c, "code"),
                    enTexte::champ(c, "prix"), enTexte::champ(c, "devise"), enTexte::champ(c, "categorie"),
                    enTexte::champ(c, "unite"), enTexte::champ(c, "reference")});
  }
  QByteArray pdf = doc.produire();
  // Read after produire, once the document has been laid out; pages may be null when the caller
  // does not need the count.
  if (pages) *pages = doc.nombrePages();
  return pdf;
}

// The part about ignored rows appears only when there are some: 2 added, 1 updated and 0 ignored
// gives "Import terminé : 2 ajouté(s), 1 mis à jour."
QString message(const BilanImport& b) {
  QString m = QStringLiteral("Import terminé : %1 ajouté(s), %2 mis à jour").arg(b.ajoutes).arg(b.misAJour);
  if (b.ignores > 0) m += QStringLiteral(", %1 ligne(s) sans nom ignorée(s)").arg(b.ignores);
  return m + QLatin1Char('.');
}

// Header and rows must keep the same eleven columns in the same order. That order is not the one
// importer reads: here the number comes first and the code sits at index 2, not 3.
LignesTableur lignesExcel(const Rows& cartes) {
  LignesTableur t{{QStringLiteral("N"), QStringLiteral("Nom"), QStringLiteral("Code"),
                   QStringLiteral("Type de code"), QStringLiteral("Prix"), QStringLiteral("Devise"),
                   QStringLiteral("Catégorie"), QStringLiteral("Unité"), QStringLiteral("Référence"),
                   QStringLiteral("Description"), QStringLiteral("Créé le")}};
  int n = 0;
  for (const Row& c : cartes) {
    // The price is stored as text. It is read back so that the cell holds a number with two
    // decimals; text that cannot be read as a number gives an empty cell.
    const std::optional<double> prix = lecteurNombre::valeur(enTexte::champ(c, "prix"));
    t.append({QString::number(++n), enTexte::champ(c, "nom"), enTexte::champ(c, "code"),
              enTexte::champ(c, "type_code") == QLatin1String("qr") ? QStringLiteral("QR")
                                                                    : QStringLiteral("Code-barres"),
              prix ? ExportExcelService::nombre(*prix, 2) : QString(), enTexte::champ(c, "devise"),
              enTexte::champ(c, "categorie"), enTexte::champ(c, "unite"), enTexte::champ(c, "reference"),
              enTexte::champ(c, "description"), formatsDate::jourLisible(enTexte::champ(c, "cree_le"))});
  }
  return t;
}

}  // namespace brx_echange
