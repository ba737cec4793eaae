/*
 * Keeps two row lists and the widgets that show them: a load replaces both lists, a search
 * rebuilds only the second, and adding, renaming or deleting runs as a coroutine started from its
 * dialogue.
 */
#pragma once

#include <qcoro/qcorotask.h>
#include <QWidget>
#include <functional>

#include "core/types.h"

class QDialog;
class QLabel;
class QLineEdit;
class QMenu;
class QVBoxLayout;

// The branch's live waiters, on the local database in every mode: search, add, rename, delete, and
// the way to the synchronisation screen.
class ServeursScreen : public QWidget {
  Q_OBJECT
 public:
  explicit ServeursScreen(QWidget* parent = nullptr);

  // The reference follows the member, so its contents change with the next load.
  const Rows& serveurs() const { return _serveurs; }
  const Rows& serveursAffiches() const { return _serveursAffiches; }
  QMenu* menu() const { return _menu; }

  QCoro::Task<> _loadServeurs();
  void _filterServeurs();
  void _showAddServeurDialog();
  QCoro::Task<> _addServeur(QString nom);
  void _showEditServeurDialog(const Row& serveur);
  QCoro::Task<> _updateServeur(QString id, QString nom);
  void _showDeleteConfirmationDialog(const QString& id);
  QCoro::Task<> _deleteServeur(QString id);

 Q_SIGNALS:
  void serveursCharges();
  void dialogueOuvert(QDialog* dialogue);

 protected:
  void resizeEvent(QResizeEvent* e) override;

 private:
  void lireRole();
  void _montrer();
  QDialog* _dialogueNom(const char* nom, const QString& titre, const QString& indication,
                        const QString& libelle, std::function<void(QString)> action);

  Rows _serveurs;
  Rows _serveursAffiches;
  QString _nomSuccursale = QStringLiteral("Succursale");
  QString _secteur = QStringLiteral("secteur");
  // Number of the latest load started. A load applies its rows only if this still equals the
  // number it took.
  quint64 _numero = 0;

  // Null until the constructor has built the header; `lireRole` checks for that.
  QLabel* _sousTitre = nullptr;
  QLineEdit* _recherche = nullptr;
  QWidget* _liste = nullptr;
  QVBoxLayout* _cartes = nullptr;
  QLabel* _vide = nullptr;
  QWidget* _ajout = nullptr;
  QMenu* _menu = nullptr;
};
