#pragma once

#include <qcoro/qcorotask.h>
#include <QDate>
#include <QWidget>

#include "core/types.h"

class QLabel;
class QLineEdit;
class QStackedWidget;
class QVBoxLayout;

// The branch's point ledger lines, one card each, for the month or a chosen period, read locally in
// every mode; a line can be cancelled.
class FideliteClientScreen : public QWidget {
  Q_OBJECT
 public:
  explicit FideliteClientScreen(QWidget* parent = nullptr);

  // The first and last day of the month of `jour`.
  static std::pair<QDate, QDate> bornesDuMois(const QDate& jour);

  bool chargement() const { return _chargement; }
  const Rows& lignes() const { return _toutes; }
  const Rows& affichees() const { return _affichees; }
  void chargerMois();
  void chargerPeriode(const QDate& debut, const QDate& fin);
  QCoro::Task<> choisirPeriode();
  QCoro::Task<> confirmerSuppression(qint64 id, QString client);
  void filtrer();

 private:
  void charger(const QDate& debut, const QDate& fin);
  void supprimer(qint64 id);
  void afficher();
  QWidget* carte(const Row& l);

  QLineEdit* _recherche;
  QStackedWidget* _zone;
  QVBoxLayout* _colonne;
  Rows _toutes, _affichees;
  QString _idm, _idsuc;
  bool _chargement = true;
};
