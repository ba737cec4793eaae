#pragma once

#include "secteurs/salon/registre_salon.h"

// The hairdressers of the branch: list with search, add, edit, soft delete, and the menu's export
// and import with the server.
class CoiffeursScreen : public RegistreSalon {
  Q_OBJECT
 public:
  explicit CoiffeursScreen(QWidget* parent = nullptr);

  const Rows& coiffeurs() const { return _coiffeurs; }
  const Rows& affiches() const { return _affiches; }

  void _showAddCoiffeurDialog();
  void _showEditCoiffeurDialog(const Row& ligne);
  QCoro::Task<> _showDeleteConfirmationDialog(qint64 id);
  QCoro::Task<> _exporterCoiffeurs() { return exporter(); }
  QCoro::Task<> _importerCoiffeurs() { return importer(); }

 private:
  void recharger() override;
  void filtrer() override;
  void ajouter() override { _showAddCoiffeurDialog(); }
  void dessiner() override;
  void _addCoiffeur(const QString& nom, const QString& telephone);
  void _updateCoiffeur(qint64 id, const QString& nom, const QString& telephone);
  void _deleteCoiffeur(qint64 id);
  void dialogue(const Row* ligne);

  Rows _coiffeurs;
  Rows _affiches;
};
