#pragma once

#include <qcoro/qcorotask.h>
#include <QPointer>
#include <QWidget>
#include <functional>

#include "core/types.h"
#include "secteurs/parking/parking_service.h"

class QFrame;
class QToolButton;
class QVBoxLayout;

// A parking screen on one branch or on all: its bar with the branch line an administrator picks the
// branch from, a load that a newer one overtakes, and the round add button of a register.
class EcranParking : public QWidget {
 public:
  const QString& idSuc() const { return _idSuc; }
  bool enChargement() const { return _loading; }
  QCoro::Task<> _chooseSuccursale();

 protected:
  EcranParking(const QString& titre, QString tache, QWidget* parent, QString nomSuc = {});
  virtual QCoro::Task<> recharger() = 0;
  virtual void _afficher() = 0;

  void resizeEvent(QResizeEvent* e) override;
  // A "⟳" button in the bar that reloads, placed at `rang` of the bar's row (at its end when -1).
  QToolButton* boutonRecharger(const QString& nom, const QString& bulle, int rang = -1);
  // The round add button, Escape and the first focus; then the screen shows itself and starts its load.
  void finir(const QString& ajout, std::function<QCoro::Task<>()> ouvrir);
  // The rows `lire` gives go into `cible`, unless a newer load overtook this one or it failed.
  QCoro::Task<> charger(std::function<QCoro::Task<Rows>()> lire, Rows* cible);
  // Asks `question`; on yes `supprimer` runs and the list reloads, a failure said after `erreur`.
  QCoro::Task<> supprimerApres(QString question, std::function<QCoro::Task<>()> supprimer, QString erreur);
  // `ecrire` saves the form `feuille`, which closes and the list reloads; on a failure the form stays
  // with its busy button `bouton` free again.
  QCoro::Task<> enregistrerPuis(QPointer<QWidget> feuille, QString bouton,
                                std::function<QCoro::Task<>()> ecrire);

  ParkingService _service;
  bool _loading = true;
  QString _idSuc;
  QString _nomSuc;
  int _demande = 0;
  QVBoxLayout* _racine = nullptr;
  QFrame* _barre = nullptr;
  QToolButton* _ligneSuc = nullptr;
  QWidget* _ajouter = nullptr;

 private:
  QString _tache;
};
