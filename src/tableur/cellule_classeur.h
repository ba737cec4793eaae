#pragma once

//! une cellule d'un classeur importé lue comme un formulaire lit ce qu'on tape (`celluleClasseur::nombre`,
//! bornes et nombre entier en paramètres ; `date`, rendue « yyyy-MM-dd » depuis une cellule date du
//! tableur, « 2026-12-31 », « 20261231 » ou « 31/12/2026 »), et son refus qui nomme la ligne et la colonne
//! (« Ligne 4 : « Qté » doit être un nombre positif ou nul (« -5 »). »).

#include <QString>
#include <optional>

// The cells of an imported workbook read as the forms read what is typed, and refused with the row
// and the column's title so that the user finds the cell to mend:
// "Ligne 4 : « Qté » doit être un nombre positif ou nul (« -5 »).". Rows count from 1, the sheet's
// first row (its header) included.
namespace celluleClasseur {

struct BornesNombre {
  double plafond = 1e12;
  bool entier = false;  // a count of whole units
};

struct NombreLu {
  std::optional<double> valeur;
  QString refus;
  explicit operator bool() const { return valeur.has_value(); }
};

// A number cell (`lecteurNombre::lireCellule`: "1 500,5", "1500.5", "1.5E3"; "1.500,5", "1,000.50"
// and one separator before exactly three digits, "1,000" or "1.000", are ambiguous and refused): empty
// reads 0; a number from 0 up to the bound is kept.
NombreLu nombre(const QString& texte, int ligne, const QString& colonne, const BornesNombre& bornes = {});

struct DateLue {
  std::optional<QString> valeur;  // "yyyy-MM-dd", empty for an empty cell
  QString refus;
  explicit operator bool() const { return valeur.has_value(); }
};

// A date cell in the stored form "yyyy-MM-dd". Read: the spreadsheet's day number (what a date cell
// holds, "46387" for 2026-12-31; a time of day after the point is dropped), "2026-12-31" with or
// without a time, "20261231", and the French "31/12/2026" (also with "-" or "."). Anything else,
// and a day that does not exist, is refused.
DateLue date(const QString& texte, int ligne, const QString& colonne);

}  // namespace celluleClasseur
