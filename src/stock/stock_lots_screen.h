#pragma once

#include <qcoro/qcorotask.h>
#include <QDateTime>
#include <QHash>
#include <QSet>
#include <QWidget>

#include "core/types.h"
#include "ui/declarations_widgets.h"

class QTimer;

// The branch's products page by page with their stock and, under each, the lots that still hold
// stock with their expiry; exported as an A4 PDF.
class StockLotsScreen : public QWidget {
  Q_OBJECT
 public:
  explicit StockLotsScreen(QWidget* parent = nullptr);

  static constexpr int kTaillePage = 50;
  static constexpr int kDelaiRechercheMs = 500;

  bool chargement() const { return _chargement; }
  bool exportEnCours() const { return _export; }
  int page() const { return _page; }
  int total() const { return _total; }
  int nombrePages() const { return (_total + kTaillePage - 1) / kTaillePage; }
  const Rows& lignes() const { return _lignes; }
  bool lotsConnus(const QString& barcode) const { return _cacheLots.contains(barcode); }

  QCoro::Task<> _charger();
  QCoro::Task<Rows> _lotsDe(Row produit);
  QCoro::Task<> _exporterPdf();
  // Writes the PDF of the rows shown to the temporary folder; gives the file.
  QCoro::Task<QString> ecrirePdf();
  // Days from today to the expiry text; none when it is empty or no ISO date.
  static std::optional<int> _joursRestants(const QString& texte);
  static QString _fmt(double x);

 private:
  void afficher();
  QWidget* carte(const Row& produit);
  void remplirLots(QWidget* zone, const QString& barcode);
  void majPager();

  QString _idm, _idSuc, _succursale;
  bool _online = false;
  bool _chargement = true;
  bool _export = false;
  int _page = 0;
  int _total = 0;
  int _demande = 0;
  Rows _lignes;
  QHash<QString, Rows> _cacheLots;
  QSet<QString> _lotsEnCours;
  QHash<QString, QWidget*> _zonesLots;

  QLineEdit* _recherche = nullptr;
  QTimer* _minuteurRecherche = nullptr;
  QToolButton* _boutonPdf = nullptr;
  QStackedWidget* _pile = nullptr;
  QWidget* _liste = nullptr;
  QVBoxLayout* _listeLayout = nullptr;
  QWidget* _pager = nullptr;
  QPushButton* _precedente = nullptr;
  QPushButton* _suivante = nullptr;
  QLabel* _pageTexte = nullptr;
};
