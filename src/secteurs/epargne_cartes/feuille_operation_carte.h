#pragma once

#include <QDialog>
#include <optional>

#include "core/types.h"

class QLabel;
class QLineEdit;
class QPushButton;
class QWidget;

// The sheet where an agent ticks boxes on one card or pays it out. It holds what it read when it
// opened (totals, boxes used, rights) and does not read them again; the members screen saves.
class FeuilleOperationCarte : public QDialog {
  Q_OBJECT
 public:
  static constexpr int kCasesMax = 31;

  FeuilleOperationCarte(QWidget* parent, Row membre, Row carte, Row totaux, int casesUtilisees,
                        bool peutDeposer, bool peutRetirer);

  const Row& membre() const { return _membre; }
  const Row& carte() const { return _carte; }
  double mise() const { return _mise; }
  const QString& devise() const { return _devise; }
  double solde() const;
  int casesUtilisees() const { return _casesUtilisees; }
  int restant() const;
  bool modeDepot() const { return _mode == QLatin1String("depot"); }
  // The field read as a whole number; none for letters or a fraction, which the members screen refuses.
  std::optional<int> casesSaisies() const;
  bool occupe() const { return _occupe; }
  void setOccupe(bool oui);
  void choisirMode(const QString& mode);

  // One line of the withdrawal summary.
  static QWidget* _soldeLine(QWidget* parent, const QString& label, const QString& devise, double montant,
                             bool bold = false);

 Q_SIGNALS:
  void enregistrer();

 private:
  void majAffichage();

  Row _membre, _carte, _totaux;
  double _mise = 0;
  QString _devise;
  int _casesUtilisees = 0;
  bool _peutDeposer = false, _peutRetirer = false;
  QString _mode;
  bool _occupe = false;

  QPushButton* _puceDepot = nullptr;
  QPushButton* _puceRetrait = nullptr;
  QWidget* _zoneDepot = nullptr;
  QWidget* _zoneRetrait = nullptr;
  QLabel* _libelleCases = nullptr;
  QLineEdit* _cases = nullptr;
  QLabel* _total = nullptr;
  QPushButton* _bouton = nullptr;
};
