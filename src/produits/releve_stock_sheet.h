#pragma once

#include <qcoro/qcorotask.h>
#include <QDialog>
#include <functional>

#include "produits/catalogue_service.h"
#include "produits/releve_stock.h"

class QLabel;
class QLineEdit;
class QStackedWidget;
class QTableWidget;
class QToolButton;
class TexteColore;

// What "Exporter PDF" hands over: the lines shown and the period they were loaded for.
struct ExportReleve {
  QString barcode;
  QString produit;
  QString debut;
  QString fin;
  QList<LigneReleve> lignes;
};

// The stock sheet of one product: a panel rising over the catalogue, 85 % of its height.
class ReleveStockSheet : public QDialog {
  Q_OBJECT
 public:
  using Exporteur = std::function<void(QWidget* ecran, const ExportReleve&)>;
  // The statement export; the PDF button shows only once one is installed.
  static void definirExporteur(Exporteur e);

  ReleveStockSheet(const ContexteCatalogue& ctx, const Row& produit, QWidget* parent);

  // Loads the lines of the period in the date fields; a failed load keeps the lines shown.
  QCoro::Task<> chargerMouvements();

  const QList<LigneReleve>& lignes() const { return _lignes; }
  bool chargement() const { return _chargement; }

 private:
  void lancerTacheReleve();
  void rafraichir();
  void exporter();

  ContexteCatalogue _ctx;
  QString _barcode;
  QString _produit;
  QList<LigneReleve> _lignes;
  QString _debutCharge;
  QString _finCharge;
  bool _chargement = true;
  int _demande = 0;

  QLineEdit* _debut = nullptr;
  QLineEdit* _fin = nullptr;
  QStackedWidget* _corps = nullptr;
  QTableWidget* _table = nullptr;
  QLabel* _nbMouvements = nullptr;
  TexteColore* _soldeFinal = nullptr;
  QToolButton* _pdf = nullptr;
};
