#pragma once

#include <QWidget>

#include "core/types.h"

class Executor;
class QLineEdit;
class QVBoxLayout;
class QLabel;
class QScrollArea;

// The deleted sale lines, expenses and stock movements of the branch whose operation date lies in a
// period, read from the local database only.
class DeleteScreen : public QWidget {
  Q_OBJECT
 public:
  explicit DeleteScreen(QWidget* parent = nullptr);

  // The sale lines, then the expenses, then the movements; an empty last day matches nothing.
  static Rows lignesSupprimees(Executor& db, const QString& idm, const QString& idSuc, const QString& premier,
                               const QString& dernier);
  // The card's lines after "Supprimé par" and "Date", for the columns the row holds.
  static QStringList lignesCarte(const Row& row);

  const Rows& lignes() const { return _lignesSupprimees; }

 private:
  void _loadCurrentDate();
  void _fetchDeletedData(const QString& premier, const QString& dernier);
  void afficher();
  QWidget* _buildCard(const Row& row);

  Rows _lignesSupprimees;
  QString _aujourdhui;
  QString _premier, _dernier;  // the period shown
  QString _idm;
  QString _idSuc;
  QLineEdit* _debut = nullptr;
  QLineEdit* _fin = nullptr;
  QWidget* _liste = nullptr;
  QVBoxLayout* _cartes = nullptr;
  QLabel* _vide = nullptr;
  QScrollArea* _defilement = nullptr;
};
