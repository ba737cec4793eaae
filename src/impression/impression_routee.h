#pragma once
#include <qcoro/qcorotask.h>
#include <QByteArray>
#include <QString>
#include <optional>

#include "impression/format_pdf.h"
#include "impression/service_impression.h"
#include "impression/ticket_en_attente.h"

// Declared order is the stored order.
enum class UsageImpression { recu, document, etiquette };

// The full-page format of a document printer.
struct FormatPage {
  enum Valeur { a4, a5, a3 };
  Valeur valeur = a4;
  QString nom() const;
  double largeurMm() const;
  double hauteurMm() const;
  FormatPdf pdf() const;
  // Read from the printer's name: "D-A5" gives A5, then "A3" gives A3, anything else A4.
  static FormatPage de(const QString& imprimante);
};

struct OptionsImpression {
  FormatPdf format = FormatPdf::a4();
  QString nom = QStringLiteral("Document");
  std::optional<TicketAProteger> proteger = std::nullopt;
};

// The one entry through which every screen prints: the printer chosen for the usage, reached
// silently, else the system print dialog; a roll receipt with no receipt printer opens in the viewer.
class ImpressionRoutee {
 public:
  // True when the document went to a printer (or, for a roll receipt without a receipt printer,
  // opened in the viewer), false when the user cancelled the dialog. A failing builder or dialog
  // throws, and then the pending receipt record stays. The viewer's receipt is asked for with an
  // open height.
  static QCoro::Task<bool> layoutPdf(ConstructeurPdf constructeur, UsageImpression usage,
                                     OptionsImpression options = {});
  static QString imprimantePour(UsageImpression usage);
  static FormatPdf formatDirect(UsageImpression usage, const QString& imprimante, const FormatPdf& format);
  static QCoro::Task<bool> envoyerDirect(QString imprimante, QByteArray pdf, FormatPdf format, QString nom);
};
