/*
 * Builds the A4 landscape PDF of a list of exchange operations, with the sums per currency printed
 * below the list. pdf() lays out a two-column heading, one table row per operation, the small
 * summary tables and a signature block, then returns the bytes. The summary comes from synthese(),
 * which sends the same rows through ajouter(), so the totals cover exactly the operations listed
 * above them. The admin flag of Entete decides whether gains are printed.
 */
#include "secteurs/change/rapport_operations_change.h"

#include "core/formats_date.h"
#include "core/lecteur_nombre.h"
#include "core/montants.h"
#include "impression/blocs_pdf.h"
#include "impression/blocs_recu_pdf.h"
#include "impression/document_pdf.h"

#include <QPainter>

namespace rapportOperationsChange {
namespace {
const QColor kBleu(0x19, 0x76, 0xD2);

// The currency the gain was booked in; rows written before it was stored are in the currency handed out.
QString deviseProfit(const QVariantMap& o) {
  // Trimmed first, so a value made of blanks also falls back to the currency handed out.
  const QString d = o.value(QStringLiteral("devise_profit")).toString().trimmed();
  return d.isEmpty() ? o.value(QStringLiteral("restituer")).toString() : d;
}

// A linear search in a list, because a sorted map would lose the order in which the currencies
// first appear. Codes are compared exactly, so "USD" and "usd" would make two lines. Example: USD
// 100, FC 5000, USD 50 gives USD 150, then FC 5000.
void ajouter(rapportOperationsChange::Totaux& t, const QString& devise, double montant) {
  for (auto& [d, m] : t)
    if (d == devise) {
      m += montant;
      return;
    }
  t.append({devise, montant});
}

// Shared by the operations table (header size 10) and the summary tables (header size 9). The
// white header text needs the blue fill set here to be readable.
void styleTableau(TableauPdf& t, double tailleEntete) {
  t.styleEntete = StylePdf{tailleEntete, true, false, Qt::white};
  t.styleCorps = StylePdf{9};
  t.fondEntete = kBleu;
  t.couleurBordure = QColor(0xE0, 0xE0, 0xE0);
}

std::unique_ptr<BlocPdf> texte(const QString& t, double taille, bool gras = false,
                               AlignementPdf a = AlignementPdf::gauche) {
  return std::make_unique<TextePdf>(t, StylePdf{taille, gras, false, Qt::black, a});
}
}  // namespace
}  // namespace rapportOperationsChange

namespace rapportOperationsChange {
// One operation feeds three lists, under up to three different codes; amounts of different
// currencies are never added together. Example: 100 USD received for 285000 FC with a gain of 5000
// booked in FC gives recu USD 100, remis FC 285000 and profit FC 5000.
Synthese synthese(const QList<QVariantMap>& operations) {
  Synthese s;
  for (const QVariantMap& o : operations) {
    // An unreadable amount adds 0 but still opens a line for its currency, here as in the two
    // calls below.
    rapportOperationsChange::ajouter(
        s.recu, o.value(QStringLiteral("provenance")).toString(),
        lecteurNombre::valeur(o.value(QStringLiteral("montant_recu"))).value_or(0));
    rapportOperationsChange::ajouter(
        s.remis, o.value(QStringLiteral("restituer")).toString(),
        lecteurNombre::valeur(o.value(QStringLiteral("montant_remis"))).value_or(0));
    rapportOperationsChange::ajouter(s.profit, deviseProfit(o),
                                     lecteurNombre::valeur(o.value(QStringLiteral("profit"))).value_or(0));
  }
  return s;
}

QByteArray pdf(const QList<QVariantMap>& operations, const Entete& e, QDate debut, QDate fin,
               const QDateTime& moment) {
  FormatPdf format;
  // A4 on its side, in points: 297 mm is 841.89 and 210 mm is 595.28.
  format.largeur = 841.89;
  format.hauteur = 595.28;
  DocumentPdf doc(format.avecMarge(20));
  doc.setTitre(QStringLiteral("Rapport des opérations de change"));
  auto gauche = std::make_unique<PilePdf>();
  gauche->ajouterBloc(rapportOperationsChange::texte(e.entreprise, 16, true));
  gauche->ajouterBloc(std::make_unique<EspacePdf>(5));
  gauche->ajouterBloc(rapportOperationsChange::texte(QStringLiteral("Succursale: ") + e.succursale, 10));
  gauche->ajouterBloc(rapportOperationsChange::texte(QStringLiteral("Adresse: ") + e.adresse, 10));
  gauche->ajouterBloc(rapportOperationsChange::texte(QStringLiteral("Tél: ") + e.telephone, 10));
  const AlignementPdf d = AlignementPdf::droite;
  auto droite = std::make_unique<PilePdf>();
  droite->ajouterBloc(
      rapportOperationsChange::texte(QStringLiteral("Rapport des opérations de change"), 14, true, d));
  droite->ajouterBloc(std::make_unique<EspacePdf>(5));
  droite->ajouterBloc(
      rapportOperationsChange::texte(QStringLiteral("Période: ") + debut.toString(formatsDate::kJour) +
                                         QStringLiteral(" - ") + fin.toString(formatsDate::kJour),
                                     10, false, d));
  droite->ajouterBloc(rapportOperationsChange::texte(QStringLiteral("Généré par: ") + e.nom, 10, false, d));
  droite->ajouterBloc(rapportOperationsChange::texte(
      QStringLiteral("Date: ") + moment.toString(formatsDate::kMomentStocke), 10, false, d));
  doc.ajouter<LignePdf>().colonne(std::move(gauche)).colonne(std::move(droite));
  doc.ajouter<FiletPdf>(1.5, Qt::black, false, 2);
  doc.ajouter<EspacePdf>(15);

  // The order must match the cells built for each operation below. Profit comes last, so leaving
  // it out shifts no other column.
  std::vector<ColonnePdf> colonnes{{QStringLiteral("Date"), 80},
                                   {QStringLiteral("Devise reçu du client"), 60},
                                   {QStringLiteral("Devise remise au client"), 60},
                                   {QStringLiteral("Montant reçu"), 70},
                                   {QStringLiteral("Montant remis"), 70},
                                   {QStringLiteral("Taux appliqué"), 60},
                                   {QStringLiteral("Client"), 0, 2},
                                   {QStringLiteral("Téléphone"), 80}};
  // The same test guards the extra cell in the loop. The two must change together, or rows and
  // columns would differ in number.
  if (e.admin) colonnes.push_back({QStringLiteral("Profit"), 70});
  // The document owns the table; rows go in through this reference before produire() is called.
  auto& table = doc.ajouter<TableauPdf>(colonnes);
  styleTableau(table, 10);
  for (const QVariantMap& o : operations) {
    const QString brute = o.value(QStringLiteral("date_operation")).toString();
    // The list shows the day without the time. A text that does not parse in the stored format is
    // printed as it stands, so the cell still tells something.
    const QDateTime d = QDateTime::fromString(brute, formatsDate::kMomentStocke);
    QStringList cellules{
        d.isValid() ? d.toString(formatsDate::kJour) : brute,
        o.value(QStringLiteral("provenance")).toString(),
        o.value(QStringLiteral("restituer")).toString(),
        montants::formatFr(lecteurNombre::valeur(o.value(QStringLiteral("montant_recu"))).value_or(0)),
        montants::formatFr(lecteurNombre::valeur(o.value(QStringLiteral("montant_remis"))).value_or(0)),
        montants::formatFr(lecteurNombre::valeur(o.value(QStringLiteral("taux_applique"))).value_or(0)),
        o.value(QStringLiteral("client")).toString(),
        o.value(QStringLiteral("tel_client")).toString()};
    // Gains of several currencies share the column: each carries its unit.
    if (e.admin)
      cellules << montants::formatMontant(
          lecteurNombre::valeur(o.value(QStringLiteral("profit"))).value_or(0), deviseProfit(o));
    table.ajouterLigne(cellules);
  }
  doc.ajouter<EspacePdf>(20);
  doc.ajouterBloc(rapportOperationsChange::texte(QStringLiteral("Synthèse par devise"), 12, true));
  doc.ajouter<EspacePdf>(10);
  const Synthese s = synthese(operations);
  // Draws one title and its two-column table straight into doc. The rows must be added before bloc
  // is moved into the line, since the pointer is empty afterwards.
  const auto petit = [&doc](const QString& titre, const QString& entete, const Totaux& t) {
    doc.ajouterBloc(rapportOperationsChange::texte(titre, 10, true));
    doc.ajouter<EspacePdf>(5);
    auto bloc =
        std::make_unique<TableauPdf>(std::vector<ColonnePdf>{{QStringLiteral("Devise"), 80}, {entete, 100}});
    styleTableau(*bloc, 9);
    for (const auto& [devise, montant] : t) bloc->ajouterLigne({devise, montants::formatFr(montant)});
    // 180 is the sum of the two column widths, 80 + 100. The empty column next to it keeps the
    // small table at the left of the page.
    doc.ajouter<LignePdf>().colonneFixe(std::move(bloc), 180).colonne(std::make_unique<EspacePdf>(0));
    doc.ajouter<EspacePdf>(15);
  };
  petit(QStringLiteral("Total reçu par devise"), QStringLiteral("Montant total reçu"), s.recu);
  petit(QStringLiteral("Total restitué par devise"), QStringLiteral("Montant total restitué"), s.remis);
  // The gains are summed in either case, but printed under the same flag as the Profit column.
  if (e.admin) petit(QStringLiteral("Profit par devise"), QStringLiteral("Profit total"), s.profit);
  doc.ajouter<EspacePdf>(20);
  auto signature = std::make_unique<PilePdf>();
  signature->ajouterBloc(
      rapportOperationsChange::texte(QStringLiteral("Signature"), 10, false, AlignementPdf::centre));
  signature->ajouterBloc(std::make_unique<EspacePdf>(30));
  signature->ajouterBloc(rapportOperationsChange::texte(e.nom, 10, false, AlignementPdf::centre));
  // An empty column of weight 3 beside one of weight 1 puts the signature in the right-hand
  // quarter.
  doc.ajouter<LignePdf>().colonne(std::make_unique<EspacePdf>(0), 3).colonne(std::move(signature), 1);
  return doc.produire();
}
}  // namespace rapportOperationsChange
