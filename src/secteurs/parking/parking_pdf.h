#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

#include "core/types.h"
#include "impression/format_pdf.h"

// What a receipt says besides its five fixed parts; a line shows only when its value is given.
struct OptionsRecuParking {
  QString client;
  QString codeTicket;
  std::optional<int> dureeMinutes;
  std::optional<QString> entree;
  std::optional<QString> sortie;
  std::optional<double> du;  // the fee, in the receipt's currency: a part payment prints its rest
};

// The car park's paper documents on a 72 mm roll: the entry ticket with its QR code and the payment
// receipt. Widget-free; the firm's header is read from the preferences at each call.
class ParkingPdf {
 public:
  ParkingPdf() = delete;

  static FormatPdf format();
  static QByteArray genererTicketEntree(const Row& ticket);
  static QByteArray genererRecu(const QString& devise, const QString& objet, const QString& modePaiement,
                                const QString& plaque, double montant,
                                const OptionsRecuParking& options = {});
  // "45 min", "2h 05", "26h 40".
  static QString _formatDuree(int minutes);
  // Writes the bytes under the documents folder's "Quovane" as <name>_yyMMdd_HHmmss.pdf, replacing a
  // file of that name, and gives its path in the platform's separators. Throws ErreurMeruva.
  static QString _save(const QByteArray& octets, const QString& nom);
};
