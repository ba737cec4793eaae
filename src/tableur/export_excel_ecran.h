#pragma once

#include <qcoro/qcorotask.h>
#include <QString>
#include <functional>

#include "tableur/export_excel_service.h"

class QWidget;

// The "Excel" button's flow on screen: the save-as chooser, the messages over the calling screen and
// the dialog offering to open the file written. Every failure becomes a message.
class ExportExcelEcran {
 public:
  using ChoisirChemin = std::function<ChoixEnregistrement(QWidget* parent, const QString& cheminSuggere)>;

  // Never fails towards the caller.
  static QCoro::Task<> exporter(QWidget* context, LignesTableur rows, QString stem, QString title);
  static QCoro::Task<> _proposerOuverture(QWidget* context, QString chemin, bool secours);

  // Tests (and platforms whose dialogs differ). An empty function restores the default.
  static void definirChoixChemin(ChoisirChemin f);
};
