/*
 * Builds the profit report from figures already loaded and returns the bytes of the PDF. The
 * currencies with profit make the table's columns, those with profit or charges make the totals,
 * and both lists are fixed before any row is built. Title bar, information block, table and totals
 * are then added in printing order and rendered by produire().
 */
#include "rapports/rapport_benefices.h"

#include <QSet>

#include "core/formats_date.h"
#include "core/montants.h"
#include "impression/rapport_pdf.h"

namespace rapportBenefices {

QByteArray generer(const DonneesRapportBenefices& d) {
  const ChiffresBenefices& c = d.chiffres;
  const QStringList colonnesDevises = c.profits.keys();  // QMap: ascending order
  // A currency with charges but no sales gets totals and no column: with profits in USD and
  // charges in USD and FC, the table has one amount column and the totals cover both.
  QSet<QString> avecTotaux(colonnesDevises.cbegin(), colonnesDevises.cend());
  for (const QString& k : c.charges.keys()) avecTotaux.insert(k);
  QStringList devisesTotaux(avecTotaux.cbegin(), avecTotaux.cend());
  // QSet has no stable order; without the sort the totals could change places from one export to
  // the next.
  devisesTotaux.sort();

  QList<QStringList> lignes;
  for (const JourBenefice& j : c.jours) {
    QDate jour = QDate::fromString(j.date, Qt::ISODate);
    if (!jour.isValid()) jour = QDate::currentDate();
    QStringList l{jour.toString(formatsDate::kJour)};
    // Cells follow colonnesDevises, as the headings do, so that each amount falls under its own
    // currency.
    for (const QString& dev : colonnesDevises) {
      const double v = j.totals.value(dev);
      l << (v == 0 ? QStringLiteral("-") : montants::formatFr(v));
    }
    lignes << l;
  }
  rapportPdf::Paires totaux;
  for (const QString& dev : devisesTotaux) {
    // value() gives 0 for a currency missing on one side: no profit and 45 of charges make a net
    // of -45.
    const double brut = c.profits.value(dev), charges = c.charges.value(dev);
    totaux << qMakePair(QStringLiteral("Bénéfice brut (%1)").arg(dev), montants::formatFr(brut))
           << qMakePair(QStringLiteral("Charges (%1)").arg(dev),
                        QStringLiteral("- ") + montants::formatFr(charges))
           << qMakePair(QStringLiteral("Bénéfice net (%1)").arg(dev), montants::formatFr(brut - charges));
  }
  QList<rapportPdf::ColonneRapport> colonnes{{QStringLiteral("Date"), false, 1.2}};
  for (const QString& dev : colonnesDevises) colonnes.append({dev, true, 1});

  auto doc = rapportPdf::document(QStringLiteral("Rapport des bénéfices"));
  doc->ajouterBloc(
      rapportPdf::barreTitre(d.entreprise, d.nomSuccursale, QStringLiteral("Rapport des bénéfices")));
  doc->ajouterBloc(rapportPdf::infos({
      {QStringLiteral("Adresse"), d.adresse},
      {QStringLiteral("Tél"), d.telephone},
      {QStringLiteral("Agent"), d.agent},
      {QStringLiteral("Date"), d.genereLe},
      {QStringLiteral("Période"),
       d.debut.toString(formatsDate::kJour) + QStringLiteral("  →  ") + d.fin.toString(formatsDate::kJour)},
      {QStringLiteral("Succursale"), d.succursale},
      {QStringLiteral("Jours"), QString::number(c.jours.size())},
  }));
  doc->ajouterBloc(rapportPdf::tableau(colonnes, lignes));
  doc->ajouterBloc(rapportPdf::totaux(totaux));
  return doc->produire();
}

}  // namespace rapportBenefices
