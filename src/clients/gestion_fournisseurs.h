#pragma once

#include <qcoro/qcorotask.h>
#include <QPointer>
#include <QWidget>

#include "clients/fournisseurs_service.h"
#include "core/types.h"
#include "ui/declarations_widgets.h"

class BoutonOccupe;

// The firm's supplier address book: list, search, add, edit, delete, details, call and chat.
class GestionFournisseurs : public QWidget {
  Q_OBJECT
 public:
  explicit GestionFournisseurs(QWidget* parent = nullptr);
  ~GestionFournisseurs() override;

  bool chargement() const { return _chargement; }
  bool enregistrement() const { return _enregistrement; }
  const Rows& tous() const { return _tous; }
  const Rows& affiches() const { return _affiches; }

  QCoro::Task<> initialiserEcran();
  QCoro::Task<> _fetchClients();
  void _filterClients();
  void _showAddClientModal();
  void _showEditClientModal(const Row& r);
  QCoro::Task<> _addClient();
  QCoro::Task<> _updateClient(QVariant id, FournisseursService::Saisie s);
  QCoro::Task<> _deleteClient(QVariant id, QString nom);
  void _handlePopupMenu(const QString& entree, const Row& r);

 Q_SIGNALS:
  void charge();

 protected:
  void resizeEvent(QResizeEvent* e) override;

 private:
  void montrer();
  QWidget* carte(const Row& r);
  QDialog* feuille(const QString& nom, const QString& titre, const QString& bouton, bool ajout);
  void setEnregistrement(bool oui);
  // Adds the supplier, or changes the one of `id`, once it has a name and a telephone, busy
  // meanwhile: the list read again and the sheet closed, or the duplicate or the failure said.
  QCoro::Task<> _enregistrer(bool ajout, QVariant id, FournisseursService::Saisie s);

  FournisseursService _service;
  Rows _tous, _affiches;
  bool _chargement = false;
  bool _enregistrement = false;
  int _generation = 0;

  QLineEdit* _recherche;
  QStackedWidget* _pile;
  QVBoxLayout* _liste;
  QWidget* _vide;
  QPushButton* _ajouter;
  // The four form fields shared by the add and edit sheets, while one is open.
  QPointer<QDialog> _feuille;
  QPointer<QLineEdit> _nom, _tel, _email, _adresse;
  QPointer<BoutonOccupe> _bouton;
};
