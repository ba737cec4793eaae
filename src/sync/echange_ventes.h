#pragma once

#include <qcoro/qcorotask.h>
#include <QString>
#include <optional>
#include <utility>

class QWidget;

// The menu entries of the hand exchange of sales: the period dialog, the loading layer over the
// screen that asked, the two steps of SalesImportExportService and their messages.
class EchangeVentes {
 public:
  static void envoiVentesEtJournaliers(QWidget* contexte);
  static void recevoirVentesEtJournaliers(QWidget* contexte);
  static QCoro::Task<> envoyer(QWidget* contexte);
  static QCoro::Task<> recevoir(QWidget* contexte);

  // The period as "yyyy-MM-dd" days (start, end); nothing when cancelled.
  static QCoro::Task<std::optional<std::pair<QString, QString>>> _showDateRangeDialog(QWidget* contexte,
                                                                                      QString titre);
  // At most one layer in the process; showing twice or hiding none does nothing.
  static void _showLoadingOverlay(QWidget* contexte);
  static void _hideLoadingOverlay();
  static void _setLoadingState(QWidget* contexte, bool actif);
  static QWidget* couche();
  static void jouerSonClic();
};
