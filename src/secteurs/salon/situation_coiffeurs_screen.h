#pragma once

#include <qcoro/qcorotask.h>
#include <QDate>
#include <QWidget>

#include "secteurs/salon/situation_salon.h"

class QLabel;
class QPushButton;
class QResizeEvent;
class QVBoxLayout;

// What the salon owes each live hairdresser over a period, with payments, history and cancellation.
class SituationCoiffeursScreen : public QWidget {
  Q_OBJECT
 public:
  explicit SituationCoiffeursScreen(QWidget* parent = nullptr);

  const situationSalon::Dues& situation() const { return _dues; }
  void setPeriode(const QDate& debut, const QDate& fin);
  void _loadData();
  QCoro::Task<> _selectDateRange();
  void _payerCoiffeur(const Row& coiffeur);
  // False, with the message shown, when nothing was written.
  bool _enregistrerPaiement(const Row& coiffeur, const QString& devise, const QString& montant);
  void _showHistoriquePaiements(const Row& coiffeur);
  bool _supprimerPaiement(const QString& iu);

 protected:
  void resizeEvent(QResizeEvent* e) override;

 private:
  void dessiner();
  QWidget* _buildDeviseRows(const situationSalon::ParDevise& m, const char* couleur);

  QDate _debut;
  QDate _fin;
  situationSalon::Dues _dues;
  QLabel* _succursale = nullptr;
  QVBoxLayout* _corps = nullptr;
  QPushButton* _filtre = nullptr;
};
