#pragma once

#include <QString>
#include <QStringList>
#include <QUrl>
#include <optional>

#include "core/executor.h"
#include "core/types.h"

// The patient register's rules over the local `patients` table, without its widgets.
namespace patientsRegistre {
// The live patients of the firm and branch whose name or first name holds the text, with the columns
// the register shows, edits and decides its menu by.
LignesBrutes charger(const QString& recherche);
// A live patient of exactly these names, whatever its firm or branch.
std::optional<Row> doublon(const QString& nom, const QString& prenom);
// The question asked about that patient.
QString questionDoublon(const Row& existant);
// The typed values completed: firm, branch, a "P" key, the empty type and the "no" room, bed and exit.
Row nouveau(Row saisie);
void ajouter(const Row& patient);
// The fourteen edit fields as typed; `total_facture` read as a number (an empty one stays 0).
// Throws the reader's message for a text that is no number.
void modifier(qint64 id, const QMap<QString, QString>& champs);
void supprimer(qint64 id);
// The edit fields, in the dialog's order.
const QStringList& champsModification();
// The values of the patient's menu, title and separator left out.
QStringList entreesMenu(const Row& patient);
// The messages page for the patients.
QUrl adresseMessages();
}  // namespace patientsRegistre
