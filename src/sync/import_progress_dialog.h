#pragma once

#include <qcoro/qcorotask.h>
#include <QDateTime>
#include <QDialog>
#include <QList>
#include <QString>
#include <memory>
#include <optional>

#include "sync/dashboard_import_service.h"

class QLabel;
class QPushButton;
class QVBoxLayout;
class QWidget;

// The outcome of one step that ran (or did not, after a cancel).
struct StepResult {
  QString label;
  bool ok = false;
  QString error;
};

// A small turning arc, for work under way.
class RoueImport : public QWidget {
 public:
  explicit RoueImport(QWidget* parent = nullptr, int taille = 16, bool clair = false);

 protected:
  void paintEvent(QPaintEvent*) override;
  void timerEvent(QTimerEvent*) override;
  void showEvent(QShowEvent*) override;
  void hideEvent(QHideEvent*) override;

 private:
  int _angle = 0;
  int _minuteur = 0;
  bool _clair;
};

// The modal dialog of a branch import run by hand: it runs the steps one after the other, lists each
// outcome, cancels, and once ended retries a failed step (then the stock rebuild again).
class ImportProgressDialog : public QDialog {
  Q_OBJECT
 public:
  ImportProgressDialog(QList<ImportStep> steps, std::shared_ptr<DashboardImportService> moteur,
                       std::shared_ptr<VerrouImport> verrou, QWidget* parent = nullptr);
  ~ImportProgressDialog() override;

  // Opens the dialog over `contexte` with the period's steps and returns at once; refused (logged)
  // while another import runs.
  static void importAll(QWidget* contexte, QDateTime debut, QDateTime fin, QString secteur);
  // The device settings' "import the last days" entry.
  static void raccorder();

  const QList<StepResult>& resultats() const { return _resultats; }
  bool termine() const { return _termine; }
  bool aErreur() const { return _aErreur; }
  bool annule() const { return _annule; }
  std::optional<int> enRelance() const { return _enRelance; }
  QString titre() const;

  QCoro::Task<> _runSteps();
  QCoro::Task<StepResult> _executer(ImportStep step);
  QCoro::Task<> _relancerEtape(int index);
  void annuler();
  void done(int resultat) override;

 protected:
  // The run starts once the dialog is on screen.
  void showEvent(QShowEvent* e) override;

 Q_SIGNALS:
  void changement();

 private:
  void redessiner();
  QWidget* ligne(int index);

  QList<ImportStep> _etapes;
  std::shared_ptr<DashboardImportService> _moteur;
  std::shared_ptr<VerrouImport> _verrou;
  int _index = 0;
  bool _termine = false;
  bool _aErreur = false;
  bool _annule = false;
  bool _ferme = false;
  bool _lance = false;
  std::optional<int> _enRelance;
  QList<StepResult> _resultats;

  RoueImport* _roue;
  QLabel* _icone;
  QLabel* _titre;
  QWidget* _barre;
  QLabel* _compteur;
  QLabel* _enCours;
  class QScrollArea* _defilement;
  QWidget* _contenu;
  QVBoxLayout* _lignes;
  QLabel* _note;
  QPushButton* _bouton;
};
