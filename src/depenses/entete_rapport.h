#pragma once

//! l'en-tête des rapports d'argent d'une succursale (entreprise, succursale, agent, date d'impression,
//! période : `enteteRapport::lire`, `branche` pour la succursale connectée).

#include <QDate>
#include <QString>

// What a report of the branch's money says above its table.
struct EnteteRapport {
  QString entreprise, succursale, adresse, telephone, agent, dateImpression, periode;
};

namespace enteteRapport {
// The firm's header and agent read now, printed now, with this branch label and period text.
EnteteRapport lire(const QString& succursale, const QString& periode);
// The signed-in branch over the days, "yyyy-MM-dd - yyyy-MM-dd": the cash entries' and withdrawals' reports.
EnteteRapport branche(QDate debut, QDate fin);
}  // namespace enteteRapport
