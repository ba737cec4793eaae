#pragma once

#include <qcoro/qcorotask.h>
#include <QWidget>

#include "core/registre_sync.h"

class Anneau;
class QLabel;
class QPushButton;
class QStackedWidget;
class QTabBar;
class QVBoxLayout;

// "Données en ligne": what this device still has to send and what the server refused, with the
// engine's hand controls (send now, forced period, refused lines, stock gaps) on "Exporter" and
// the import of a period on "Importer". Every figure comes from the engine's observed values.
class SyncStatsScreen : public QWidget {
  Q_OBJECT
 public:
  // 0 "Exporter", 1 "Importer"; values outside are brought back to them.
  explicit SyncStatsScreen(int ongletInitial = 0, QWidget* parent = nullptr);

  int onglet() const;
  bool importEnCours() const { return _importEnCours; }

 private:
  void _load();
  void _exportTab();
  void _importTab();
  QWidget* _carteTotal(QWidget* parent);
  QWidget* _carteBouton(QWidget* parent);
  QWidget* _carteBoutonForce(QWidget* parent);
  QWidget* _carteQuarantaine(QWidget* parent);
  QWidget* _carteEcartsStock(QWidget* parent);
  QWidget* _ligneTable(const FicheSync& entree, QWidget* parent);
  QCoro::Task<> _toutEnvoyer();
  QCoro::Task<> _lancerEnvoiForce();
  QCoro::Task<> _relancerQuarantaine();
  QCoro::Task<> _lancerImport();
  QCoro::Task<> _actualiser();
  void remplacerCarte(QWidget*& carte, QWidget* nouvelle);
  void majBoutonImport();

  QString _secteur;
  QString _nomSuccursale;
  bool _enLigne = false;
  bool _importEnCours = false;
  bool _lanceImport = false;  // the period dialog is open

  QLabel* _sousTitre;
  QTabBar* _onglets;
  QStackedWidget* _pile;
  QVBoxLayout* _export;
  QVBoxLayout* _import;
  QWidget* _quarantaine = nullptr;
  QWidget* _ecarts = nullptr;
  QPushButton* _boutonImport = nullptr;
  Anneau* _anneauImport = nullptr;
};
