#pragma once

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

#include "core/types.h"

// What the consultation history reads and writes, without any widget.
struct EditionConsultation {
  QString motif, antecedents, symptomes, examensCliniques, examensPhysique, diagnostic, traitement,
      examensComplementaires, observations, prochaine, heure, medecin, idMedecin, telephone;
  QString cout, paye;  // as typed
};

namespace historiqueConsultations {
// The live consultations of the firm and branch ("" when a preference is missing), newest first.
Rows charger();
// The amounts paid for the live consultations dated `jour`; 0 for a day without any.
double totalDuJour(const QDate& jour);

// What a search is matched against: the row's iu in lower case, its nom when it has no iu, nothing
// when it has neither.
QString cleRecherche(const Row& ligne);
// The ranks of the keys holding the lower-case text, all of them for an empty text.
QList<int> filtrer(const QStringList& cles, const QString& texte);

// Soft deletion for the role exactly "Admin"; false, and nothing written, for any other. Throws
// RefusHopital when no live consultation has that id.
bool supprimer(qint64 id, const QString& role);

// An amount field of the edit named `champ`: empty is 0, any refusal throws RefusHopital.
double lireMontant(const QString& texte, const QString& champ);
// Writes the edit to every row with that iu; the count of rows changed.
int modifier(const QString& iu, const EditionConsultation& e);
}  // namespace historiqueConsultations
