#pragma once

#include <qcoro/qcorotask.h>
#include <QWidget>

#include "core/types.h"

class QLabel;
class QLineEdit;
class QPushButton;
class QStackedWidget;
class QVBoxLayout;

// The hairdressers of the branch: list with search, add, edit, soft delete, and the menu's export
// and import with the server.
class CoiffeursScreen : public QWidget {
  Q_OBJECT
 public:
  explicit CoiffeursScreen(QWidget* parent = nullptr);

  const Rows& coiffeurs() const { return _coiffeurs; }
  const Rows& affiches() const { return _affiches; }
  bool occupe() const { return _occupe; }

  void _showAddCoiffeurDialog();
  void _showEditCoiffeurDialog(const Row& ligne);
  QCoro::Task<> _showDeleteConfirmationDialog(qint64 id);
  QCoro::Task<> _exporterCoiffeurs();
  QCoro::Task<> _importerCoiffeurs();

 protected:
  void resizeEvent(QResizeEvent* e) override;

 private:
  void _loadCoiffeurs();
  void _filterCoiffeurs();
  void _addCoiffeur(const QString& nom, const QString& telephone);
  void _updateCoiffeur(qint64 id, const QString& nom, const QString& telephone);
  void _deleteCoiffeur(qint64 id);
  void setOccupe(bool oui);
  void dessiner();
  void dialogue(const Row* ligne);

  Rows _coiffeurs;
  Rows _affiches;
  bool _occupe = false;
  QLineEdit* _recherche = nullptr;
  QLabel* _succursale = nullptr;
  QStackedWidget* _pile = nullptr;
  QVBoxLayout* _cartes = nullptr;
  QWidget* _vide = nullptr;
  QPushButton* _ajouter = nullptr;
};
