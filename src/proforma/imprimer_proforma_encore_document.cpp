#include "proforma/imprimer_proforma_encore_document.h"

#include "core/formats_date.h"
#include "core/horloge.h"
#include "core/montants.h"
#include "core/preference.h"
#include "core/taux_change.h"
#include "impression/blocs_pdf.h"
#include "recus/totaux_facture.h"

namespace imprimerProformaEncoreDocument {
namespace {
constexpr double kMarge = 10;
const QString kUsd = QStringLiteral("USD");
const QString kFc = QStringLiteral("FC");

StylePdf style(double taille, bool gras = false, AlignementPdf alignement = AlignementPdf::gauche) {
  StylePdf s;
  s.taille = taille;
  s.gras = gras;
  s.alignement = alignement;
  return s;
}

Rows lignesTotaux(const FactureProforma& f) {
  Rows r;
  r.reserve(f.lignes.size());
  for (const LigneDocumentProforma& l : f.lignes)
    r.append({{QStringLiteral("devise"), l.devise},
              {QStringLiteral("total"), l.total},
              {QStringLiteral("remise"), l.remise},
              {QStringLiteral("tva"), l.tva}});
  return r;
}

double somme(const QMap<QString, double>& m) {
  double s = 0;
  for (double v : m) s += v;
  return s;
}

// The suffix of a line's price and total.
QString suffixeLigne(const TotauxFacture& t, const LigneDocumentProforma& l) {
  if (t.dollarsEnFc) return kFc;
  if (!t.plusieursDevises) return {};
  QString code = l.devise.trimmed();
  if (code.isEmpty()) code = t.deviseDefaut;
  return code.isEmpty() ? kFc : TotauxFacture::suffixeDe(code);
}

void totauxParDevise(DocumentPdf& doc, const TotauxFacture& t) {
  for (const QString& code : t.devises) {
    const QString s = TotauxFacture::suffixeDe(code);
    doc.ajouter<TextePdf>(QStringLiteral("Devise: ") + code, imprimerProformaEncoreDocument::style(14, true));
    const double ht = t.totaux.value(code), remise = t.remises.value(code);
    doc.ajouter<TextePdf>(QStringLiteral("Total Hors Taxe: ") + montants::formatMontant(ht, s),
                          imprimerProformaEncoreDocument::style(14));
    doc.ajouter<TextePdf>(QStringLiteral("Remise: ") + montants::formatMontant(remise, s),
                          imprimerProformaEncoreDocument::style(14));
    doc.ajouter<TextePdf>(QStringLiteral("Total Après Remise: ") + montants::formatMontant(ht - remise, s),
                          imprimerProformaEncoreDocument::style(14));
    doc.ajouter<TextePdf>(QStringLiteral("TVA: ") + montants::formatMontant(t.tvas.value(code), s),
                          imprimerProformaEncoreDocument::style(14));
    doc.ajouter<TextePdf>(QStringLiteral("Total TTC: ") + montants::formatMontant(t.ttcs.value(code), s),
                          imprimerProformaEncoreDocument::style(15, true));
    doc.ajouter<EspacePdf>(8);
  }
  if (const auto recap = t.recap()) {
    doc.ajouter<TextePdf>(QStringLiteral("TOTAL GENERAL (taux ") +
                              montants::formatMontantDocument(recap->taux) + QLatin1Char(')'),
                          imprimerProformaEncoreDocument::style(14, true));
    doc.ajouter<TextePdf>(
        QStringLiteral("Equiv. USD : ") + montants::formatMontant(recap->totalUsd, QStringLiteral("$")),
        imprimerProformaEncoreDocument::style(15, true));
    doc.ajouter<TextePdf>(QStringLiteral("Equiv. FC : ") + montants::formatMontant(recap->totalFc, kFc),
                          imprimerProformaEncoreDocument::style(15, true));
  }
}

void totauxUniques(DocumentPdf& doc, const TotauxFacture& t, const FactureProforma& f) {
  const double facteur = t.dollarsEnFc ? t.taux : 1;
  // An older pro-forma may carry its sums only in the stored totals.
  double remise = somme(t.remises);
  if (remise == 0) remise = f.totalRemise;
  double tva = somme(t.tvas);
  if (tva == 0) tva = f.totalTva;
  const QString code = t.deviseUnique();
  const double ht = (code.isEmpty() ? 0 : t.totaux.value(code)) * facteur;
  remise *= facteur;
  tva *= facteur;
  const QString s = t.suffixeAffichage();
  doc.ajouter<TextePdf>(QStringLiteral("Total Hors Taxe: ") + montants::formatMontant(ht, s),
                        imprimerProformaEncoreDocument::style(15));
  doc.ajouter<TextePdf>(QStringLiteral("Remise: ") + montants::formatMontant(remise, s),
                        imprimerProformaEncoreDocument::style(15));
  doc.ajouter<TextePdf>(QStringLiteral("Total Après Remise: ") + montants::formatMontant(ht - remise, s),
                        imprimerProformaEncoreDocument::style(15));
  doc.ajouter<TextePdf>(QStringLiteral("TVA: ") + montants::formatMontant(tva, s),
                        imprimerProformaEncoreDocument::style(15));
  doc.ajouter<TextePdf>(QStringLiteral("Total TTC: ") + montants::formatMontant(ht - remise + tva, s),
                        imprimerProformaEncoreDocument::style(16, true));
  QString equivalence;
  if (code == kUsd && t.dollarsEnFc)
    equivalence = QStringLiteral("Soit USD : ") + montants::formatMontant(t.ttcs.value(kUsd));
  else if (code == kUsd)
    equivalence = QStringLiteral("Equiv. FC : ") + montants::formatMontant(t.ttcs.value(kUsd) * t.taux);
  else if (code == kFc)
    equivalence = QStringLiteral("Equiv. USD : ") + montants::formatMontant(t.ttcs.value(kFc) / t.taux);
  if (!equivalence.isEmpty())
    doc.ajouter<TextePdf>(equivalence, imprimerProformaEncoreDocument::style(13, true));
}
}  // namespace
}  // namespace imprimerProformaEncoreDocument

EnteteDuplicataProforma EnteteDuplicataProforma::depuisPreferences(const QString& numero,
                                                                   const QString& client) {
  EnteteDuplicataProforma e;
  e.nomSuccursale = preference::nomSuccursale();
  e.info = preference::texte("info");
  e.adresse = preference::texte("adresse");
  e.telephone = preference::texte("telephone");
  e.agent = preference::texte("nom");
  e.numero = numero;
  e.client = client;
  e.qteDansProforma = preference::texte("qte_dans_proforma", QStringLiteral("oui")) == QLatin1String("oui");
  e.deviseDefaut = preference::texte("devise");
  e.convertirEnFc = preference::estOui("convertir_enfc");
  e.taux = tauxChange::preference();
  return e;
}

namespace duplicataProforma {

QString dateImpression() { return horloge::maintenant().toString(formatsDate::kMomentStocke); }

QByteArray construire(const EnteteDuplicataProforma& e, const FactureProforma& f, FormatPdf format,
                      const QString& date) {
  const TotauxFacture t = TotauxFacture::depuisLignes(imprimerProformaEncoreDocument::lignesTotaux(f),
                                                      e.deviseDefaut, e.convertirEnFc, e.taux);
  const double facteur = t.dollarsEnFc ? t.taux : 1;

  DocumentPdf doc(format.avecMarge(imprimerProformaEncoreDocument::kMarge));
  doc.setTitre(QStringLiteral("Facture ") + e.numero + QStringLiteral(" - Duplicata"));
  doc.ajouter<TextePdf>(e.nomSuccursale,
                        imprimerProformaEncoreDocument::style(18, true, AlignementPdf::centre));
  doc.ajouter<TextePdf>(QStringLiteral("Facture"),
                        imprimerProformaEncoreDocument::style(14, true, AlignementPdf::centre));
  doc.ajouter<FiletPdf>();
  for (const QString& ligne :
       {e.info, QStringLiteral("Adresse : ") + e.adresse, QStringLiteral("Téléphone : ") + e.telephone,
        QStringLiteral("Agent : ") + e.agent, QStringLiteral("Client : ") + e.client,
        QStringLiteral("Date : ") + date, QStringLiteral("Numéro : ") + e.numero})
    doc.ajouter<TextePdf>(ligne, imprimerProformaEncoreDocument::style(15));
  StylePdf duplicata = imprimerProformaEncoreDocument::style(12);
  duplicata.couleur = QColor(0x75, 0x75, 0x75);
  doc.ajouter<TextePdf>(QStringLiteral("Duplicata"), duplicata);
  doc.ajouter<EspacePdf>(10);

  std::vector<ColonnePdf> colonnes;
  if (e.qteDansProforma)
    colonnes = {{QStringLiteral("Article")},
                {QStringLiteral("Qté")},
                {QStringLiteral("P.U")},
                {QStringLiteral("Total")}};
  else
    colonnes = {{QStringLiteral("Désignation")}, {QStringLiteral("Total")}, {QStringLiteral("Observation")}};
  auto& table = doc.ajouter<TableauPdf>(colonnes);
  table.styleEntete = imprimerProformaEncoreDocument::style(12, true);
  table.styleCorps = imprimerProformaEncoreDocument::style(12);
  table.fondEntete = QColor(0xEE, 0xEE, 0xEE);
  table.couleurBordure = Qt::black;
  for (const LigneDocumentProforma& l : f.lignes) {
    const QString s = imprimerProformaEncoreDocument::suffixeLigne(t, l);
    const QString total = montants::formatFr(l.total * facteur) + s;
    if (e.qteDansProforma)
      table.ajouterLigne(
          {l.produit, QString::number(l.qte, 'g', 15), montants::formatFr(l.pv * facteur) + s, total});
    else
      table.ajouterLigne({l.produit, total, l.nature});
  }

  doc.ajouter<EspacePdf>(10);
  if (t.plusieursDevises)
    imprimerProformaEncoreDocument::totauxParDevise(doc, t);
  else
    imprimerProformaEncoreDocument::totauxUniques(doc, t, f);
  doc.ajouter<EspacePdf>(10);
  return doc.produire();
}

}  // namespace duplicataProforma
