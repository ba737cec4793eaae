#pragma once

#include <QStringList>

#include "secteurs/salon/registre_salon.h"

class QLineEdit;

// The salon's services of the branch with the hairdresser's and the owner's percentages: list with
// search, add, edit, soft delete, and the menu's export and import with the server.
class ServicesSalonScreen : public RegistreSalon {
  Q_OBJECT
 public:
  explicit ServicesSalonScreen(QWidget* parent = nullptr);

  static const QStringList& devises();
  const Rows& services() const { return _services; }
  const Rows& affiches() const { return _affiches; }
  const QStringList& categories() const { return _categories; }

  void _showAddDialog();
  void _showEditDialog(const Row& ligne);
  QCoro::Task<> _showDeleteDialog(qint64 id);
  QCoro::Task<> _exporterServices() { return exporter(); }
  QCoro::Task<> _importerServices() { return importer(); }

 private:
  void recharger() override;
  void filtrer() override;
  void ajouter() override { _showAddDialog(); }
  void dessiner() override;
  void _updateComplementaryPercentage(QLineEdit* saisi, QLineEdit* autre, const QString& texte);
  void dialogue(const Row* ligne);

  Rows _services;
  Rows _affiches;
  QStringList _categories;
  QString _categorieChoisie;
  QString _deviseChoisie;
};
