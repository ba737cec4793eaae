/*
 * Renders the declared once-only events and ceilings as one Markdown table and hands it to
 * documentGenere::verifier together with the document and section it belongs to. The small helpers
 * turn column and table names into phrases, and tableRegles() assembles them row by row, events
 * first and ceilings after. Row order follows the two lists, so reordering a declaration changes
 * the text.
 */
#include <gtest/gtest.h>

#include <QString>
#include <QStringList>

#include "core/plafonds.h"
#include "core/une_fois.h"
#include "support/document_genere.h"

namespace {

QString code(const char* colonnes) { return QStringLiteral("`%1`").arg(QLatin1String(colonnes)); }

// "`id_suc`/`barcode` de `ventes`": what a ceiling's rows are summed by.
QString choseDe(const plafonds::Lignes& l) {
  // A null lieu means that the sum is not split by place: only the chose column is named.
  return (l.lieu ? code(l.lieu) + QLatin1Char('/') : QString()) + code(l.chose) +
         QStringLiteral(" de `%1`").arg(QLatin1String(l.table));
}

// "`montant` en `devise`", "`point` (à 4 décimales)", "`qte` de `entre_sorties` signé par `operation`".
QString sommeDe(const plafonds::Lignes& l, bool avecTable) {
  QString s = code(l.montant);
  if (avecTable) s += QStringLiteral(" de `%1`").arg(QLatin1String(l.table));
  if (l.sens) s += QStringLiteral(" signé par `%1`").arg(QLatin1String(l.sens));
  // The currency takes precedence over the decimals: a sum with a devise returns here and never
  // shows its precision. Two decimals is the usual case and is left unsaid.
  if (l.devise) return s + QStringLiteral(" en `%1`").arg(QLatin1String(l.devise));
  if (l.decimales != 2) return s + QStringLiteral(" (à %1 décimales)").arg(l.decimales);
  return s;
}

// Every rule of the firm's rows, whatever its kind, as the two lists declare it.
QString tableRegles() {
  QString t =
      QStringLiteral("| Règle | Genre | Chose | Période ou plafond | Refus |\n|---|---|---|---|---|\n");
  for (const uneFois::Evenement& e : uneFois::evenements()) {
    const bool periode = e.genre == uneFois::Genre::periode;
    QString etendue = QStringLiteral("—");
    if (periode) {
      // Indexed by the numeric value of e.etendue.pas, so the order must match that enum, and a
      // new step needs its text here.
      static const char* const kPas[] = {"chaque jour", "chaque nuit", "chaque mois"};
      etendue = QStringLiteral("%1 de `%2`")
                    .arg(QLatin1String(kPas[int(e.etendue.pas)]), QLatin1String(e.etendue.debut));
      if (e.etendue.fin) etendue += QStringLiteral(" à `%1`").arg(QLatin1String(e.etendue.fin));
    }
    t += QStringLiteral("| `%1` : %2 | %3 | %4 de `%5` | %6 | « %7 … » |\n")
             .arg(QLatin1String(e.nom), QString::fromUtf8(e.libelle),
                  periode ? QStringLiteral("une fois par chose et période")
                          : QStringLiteral("une fois par chose"),
                  code(e.chose), QLatin1String(e.table), etendue, QString::fromUtf8(e.dejaFait));
  }
  for (const plafonds::Plafond& p : plafonds::plafonds()) {
    // The drawn side omits its table because choseDe(p.tirages) already names it in the third
    // column. The ceiling side may come from another table, so it gives its own.
    QString tire = sommeDe(p.tirages, false) + QStringLiteral(" tiré contre ") + sommeDe(p.plafond, true);
    for (const plafonds::Lignes& l : p.plafondAussi)
      tire += QStringLiteral(" et ") + sommeDe(l, true) + QStringLiteral(" par ") + choseDe(l);
    if (p.sortiesTirees)
      tire += QStringLiteral(", ses lignes `%1` = « %2 » tirées aussi")
                  .arg(QLatin1String(p.plafond.sens), QString::fromUtf8(p.sortiesTirees));
    t += QStringLiteral("| `%1` : %2 | plafond | %3 | %4 | « %5 … » |\n")
             .arg(QLatin1String(p.nom), QString::fromUtf8(p.libelle), choseDe(p.tirages), tire,
                  QString::fromUtf8(p.depasse));
  }
  return t;
}

TEST(ReglesDeLEntreprise, LaSynchronisationLesListeToutesAvecLeurGenre) {
  documentGenere::verifier(QStringLiteral("docs/synchronisation.md"), QStringLiteral("règles déclarées"),
                           tableRegles());
}

}  // namespace
