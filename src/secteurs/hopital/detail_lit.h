#pragma once

#include <QWidget>

#include "core/types.h"

class QLineEdit;
class QListView;
class ModeleLits;

// The beds of one room as tiles, free or with their occupant; an occupied bed opens its inpatient
// file. Read once when it opens: coming back from the file shows what it showed before.
class DetailLit : public QWidget {
  Q_OBJECT
 public:
  DetailLit(QString descriptionChambre, double tarifJournalier, QString codeChambre,
            QWidget* parent = nullptr);

  const Rows& lits() const { return _tous; }
  Rows affiches() const;
  int colonnes() const { return _colonnes; }
  QListView* grille() const { return _grille; }
  void toucher(const Row& lit);

 protected:
  void resizeEvent(QResizeEvent* e) override;
  void showEvent(QShowEvent* e) override;
  bool eventFilter(QObject* o, QEvent* e) override;

 private:
  void _loadAdmissions();
  void _filterAdmissions();
  void disposer();

  QString _descriptionChambre;
  double _tarifJournalier;
  QString _codeChambre;
  Rows _tous;
  QLineEdit* _recherche = nullptr;
  QListView* _grille = nullptr;
  ModeleLits* _modele = nullptr;
  int _colonnes = 3;
};
