#pragma once

#include <qcoro/qcorotask.h>
#include <QStringList>
#include <QWidget>

#include "core/types.h"

class QLabel;
class QLineEdit;
class QPushButton;
class QStackedWidget;
class QVBoxLayout;

// The salon's services of the branch with the hairdresser's and the owner's percentages: list with
// search, add, edit, soft delete, and the menu's export and import with the server.
class ServicesSalonScreen : public QWidget {
  Q_OBJECT
 public:
  explicit ServicesSalonScreen(QWidget* parent = nullptr);

  static const QStringList& devises();
  const Rows& services() const { return _services; }
  const Rows& affiches() const { return _affiches; }
  const QStringList& categories() const { return _categories; }
  bool occupe() const { return _occupe; }

  void _showAddDialog();
  void _showEditDialog(const Row& ligne);
  QCoro::Task<> _showDeleteDialog(qint64 id);
  QCoro::Task<> _exporterServices();
  QCoro::Task<> _importerServices();

 protected:
  void resizeEvent(QResizeEvent* e) override;

 private:
  void _loadServices();
  void _filterServices();
  void _updateComplementaryPercentage(QLineEdit* saisi, QLineEdit* autre, const QString& texte);
  void setOccupe(bool oui);
  void dessiner();
  void dialogue(const Row* ligne);

  Rows _services;
  Rows _affiches;
  QStringList _categories;
  QString _categorieChoisie;
  QString _deviseChoisie;
  bool _occupe = false;
  QLineEdit* _recherche = nullptr;
  QLabel* _succursale = nullptr;
  QStackedWidget* _pile = nullptr;
  QVBoxLayout* _cartes = nullptr;
  QWidget* _vide = nullptr;
  QPushButton* _ajouter = nullptr;
};
