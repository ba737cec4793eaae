#pragma once

#include <QString>
#include <functional>

#include "tableur/spreadsheet_reader.h"

class QColor;
class QWidget;

// The blank workbook an import offers, for the user to fill and bring back.
namespace modeleClasseur {
// Writes the one-sheet workbook at `chemin` in one go: a failed write leaves the old file, and throws.
void ecrire(const QString& chemin, const LignesTableur& lignes, const QString& feuille);

// Where the user saves a file proposed as `nomPropose`; empty when cancelled.
using ChoisirEnregistrement = std::function<QString(QWidget* parent, const QString& nomPropose)>;
// Asks where to save `nom` (through `choix` when set, else the save dialog), adds ".xlsx" when the name
// lacks it, writes the workbook and tells through `dire` where it went or why it did not.
void enregistrer(QWidget* ecran, const QString& nom, const LignesTableur& lignes, const QString& feuille,
                 const ChoisirEnregistrement& choix,
                 const std::function<void(const QString&, const QColor&)>& dire);
}  // namespace modeleClasseur
