#pragma once

#include <qcoro/qcorotask.h>
#include <QWidget>
#include <optional>

#include "core/types.h"
#include "secteurs/taxes/taxes_donnees.h"

class QLabel;
class QPushButton;
class QStackedWidget;

// Finds a tax payment from the code its receipt carries (read by the scanner screen) and offers to
// print its receipt again.
class ChercherRecuTaxesScreen : public QWidget {
  Q_OBJECT
 public:
  explicit ChercherRecuTaxesScreen(QWidget* parent = nullptr);
  bool recherche() const { return _recherche; }
  const std::optional<QString>& dernierScan() const { return _dernierScan; }

  // Opens the scanner screen; the code it answers is searched once it has gone.
  void ouvrirScanner();
  // Keeps the scan, searches it trimmed, and shows what came of it.
  QCoro::Task<> chercherScan(QString texte);
  QCoro::Task<> _searchRecu(QString code);
  void montrerResultat(const Row& operation);
  void montrerMessageErreur(const QString& message);

 private:
  void dessiner();

  ContexteTaxes _ctx;
  bool _recherche = false;
  int _generation = 0;
  std::optional<QString> _dernierScan;
  QLabel* _scan = nullptr;
  QStackedWidget* _action = nullptr;
  QPushButton* _scanner = nullptr;
};
