#pragma once

#include <qcoro/qcorotask.h>
#include <QDate>
#include <QDialog>
#include <QList>
#include <QVariantMap>

#include "core/filtre_periode.h"

class BarreFiltrePeriode;
class QStackedWidget;
class QVBoxLayout;
class QLabel;

// The exchange operations of a period under the filter bar, one card each; an Admin sees the
// profit and may delete an operation.
class HistoriqueOperationsChange : public QDialog {
  Q_OBJECT
 public:
  HistoriqueOperationsChange(bool enLigne, bool admin, QWidget* parent);

  bool charge() const { return !_chargement; }
  const QList<QVariantMap>& operations() const { return _operations; }
  int nombreChargements() const { return _chargements; }
  void filtrer(const FiltrePeriode& filtre);
  QCoro::Task<> supprimer(QVariantMap operation);

 private:
  QCoro::Task<> _charger();
  void _dessiner();

  bool _enLigne, _admin;
  bool _chargement = false;
  int _demande = 0, _chargements = 0;
  FiltrePeriode _filtre{Periode::tout};
  QDate _debut, _fin;
  QList<QVariantMap> _operations;
  BarreFiltrePeriode* _barre;
  QStackedWidget* _pile;
  QVBoxLayout* _liste;
};
