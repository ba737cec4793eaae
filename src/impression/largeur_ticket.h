#pragma once

#include <qcoro/qcorotask.h>
#include <QString>
#include <optional>
#include <vector>

// A receipt roll width of the fixed table, and the process-wide chosen width.
struct LargeurTicket {
  int rouleauMm = 0;
  double imprimableMm = 0;
  QString libelle;

  bool operator==(const LargeurTicket& autre) const { return rouleauMm == autre.rouleauMm; }

  // The eight rows, in display order.
  static const std::vector<LargeurTicket>& largeurs();
  // The row of this roll width, else the 80 mm row.
  static LargeurTicket de(int mm);
  // Nothing = the usual format (no width chosen).
  static std::optional<LargeurTicket> choisie();
  static void choisir(std::optional<LargeurTicket> largeur);
  static QCoro::Task<std::optional<LargeurTicket>> charger();
  // Printable receipt width in points: the chosen width, else the receipt printer's roll, else `defaut`.
  static double largeurPdfOu(double defaut);
};
