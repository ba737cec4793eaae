/*
 * Declares a QWidget that keeps the state of its three cards side by side: a Carte record for each
 * (_t, _p, _o) and a list of rows for each (_tRows, _pRows, _oRows). Loads and choosers return
 * QCoro::Task, while the _redessiner methods return void and take no argument, so what they draw
 * has to be in the members first. The public accessors read that state without changing it, and
 * the demande counter of a card is what its chargements accessor returns.
 */
#pragma once

#include <qcoro/qcorotask.h>
#include <QPointer>
#include <QStringList>
#include <QWidget>
#include <functional>
#include <optional>

#include "rapports/analytics_service.h"
#include "ui/declarations_widgets.h"

// Forward declarations are enough here because the class holds only pointers to these types; code
// that calls their methods needs the full definitions.
class GraphiqueSeries;
class RangeeFiltres;

// The sales analytics panel under an administrator's home cards: the monthly trend of a year,
// one month's split by category and its best-selling products, each card with its own filters.
class DashboardVentesAnalytics : public QWidget {
  Q_OBJECT
 public:
  explicit DashboardVentesAnalytics(QWidget* parent = nullptr);
  ~DashboardVentesAnalytics() override;

  // A method returning QCoro::Task can suspend, and the panel may be destroyed meanwhile: after a
  // co_await, members may be touched only once the panel is known to be alive.
  QCoro::Task<> _loadTrend();
  QCoro::Task<> _loadPie();
  QCoro::Task<> _loadTop();
  void _appliquerTopN();
  QCoro::Task<> _chooseSuc();
  QCoro::Task<> _choosePieSuc();
  QCoro::Task<> _chooseTopSuc();
  QCoro::Task<> _showProductPicker();

  static QStringList moisLongs();
  static QStringList moisCourts();

  // Tests: state of the filters and rows.
  bool pret() const { return _ready; }
  bool large() const { return _large; }
  const QStringList& annees() const { return _annees; }
  const QStringList& devises() const { return _devises; }
  struct Carte {
    FiltreAnalytics filtre;
    QString nomSuc;
    bool loading = false;
    int demande = 0;
  };
  // A reference to the live record, not a snapshot: to compare the state before and after a load,
  // copy it first.
  const Carte& tendance() const { return _t; }
  const Carte& categories() const { return _p; }
  const Carte& top() const { return _o; }
  QString nomProduit() const { return _nomProduit; }
  int typeGraphique() const { return _type; }
  const QList<LigneTendance>& lignesTendance() const { return _tRows; }
  const QList<LigneCategorie>& lignesCategories() const { return _pRows; }
  const QList<LigneTop>& lignesTop() const { return _oRows; }
  // Loads run so far per card (tests count reloads).
  int chargementsTendance() const { return _t.demande; }
  int chargementsCategories() const { return _p.demande; }
  int chargementsTop() const { return _o.demande; }

 protected:
  void resizeEvent(QResizeEvent* e) override;

 private:
  QCoro::Task<> _init();
  QCoro::Task<> _loadYears();
  QCoro::Task<> _loadDevises();
  // The optional tells "no result" apart from a pair whose strings are empty.
  QCoro::Task<std::optional<std::pair<QString, QString>>> choisirSuccursale();
  void _construire();
  void _disposer();
  void _redessinerTendance();
  void _redessinerCategories();
  void _redessinerTop();
  void _majFiltres();
  QWidget* _dropdown(const QString& objet, const QString& label, QStringList items, QStringList libelles,
                     std::function<void(const QString&)> change);
  QPushButton* _pickerField(const QString& objet, const QString& label, const QString& icone,
                            std::function<void()> tap);
  QFrame* carte(const QString& objet, const QString& icone, const QString& titre);

  analytics::Source _source;
  bool _ecole = false;
  bool _ready = false;
  bool _large = false;
  QStringList _annees;
  QStringList _devises;
  Carte _t;
  Carte _p;
  Carte _o;
  QString _nomProduit = QStringLiteral("Tous les produits");
  int _type = 2;
  QList<LigneTendance> _tRows;
  QList<LigneCategorie> _pRows;
  QList<LigneTop> _oRows;

  // This pointer and those below start null, so code that can run before they are assigned has to
  // test them.
  QWidget* _attente = nullptr;
  QGridLayout* _grille = nullptr;
  QFrame* _carteTendance = nullptr;
  QFrame* _carteCategories = nullptr;
  QFrame* _carteTop = nullptr;
  RangeeFiltres* _filtresTendance = nullptr;
  RangeeFiltres* _filtresCategories = nullptr;
  RangeeFiltres* _filtresTop = nullptr;
  QWidget* _corpsTendance = nullptr;
  QWidget* _corpsCategories = nullptr;
  QWidget* _corpsTop = nullptr;
  QLineEdit* _champTop = nullptr;
  GraphiqueSeries* _graphique = nullptr;  // kept, so that new values glide from the old ones
};
