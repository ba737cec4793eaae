#pragma once

#include <qcoro/qcorotask.h>
#include <QVariantMap>
#include <QWidget>

#include "depenses/commandes_palettes.h"

class QDialog;
class QLineEdit;
class QPushButton;
class QStackedWidget;
class QVBoxLayout;

// "Gérer les commandes": pallet orders, each with what it has cost so far, and the expenses booked
// against them. Opened with the user's e-mail ("email"), the firm ("idm") and the branch ("idsuc").
class GererCommandesPage : public QWidget {
  Q_OBJECT
 public:
  explicit GererCommandesPage(const QVariantMap& args, QWidget* parent = nullptr);

  const QList<CommandePalette>& commandes() const { return _commandes; }
  bool charge() const { return _charge; }

  void _loadCommandes();
  // The dialogs, already open.
  QDialog* _showAddCommandeDialog();
  QDialog* _showAddDepenseDialog(const QString& iuCommande);
  QDialog* _showDepensesList(const QString& iuCommande);
  QCoro::Task<> _confirmerSuppression(qint64 id);

 protected:
  void resizeEvent(QResizeEvent* e) override;

 private:
  QCoro::Task<> demarrer();
  // Gives whether the order was added (the dialog then closes).
  bool _addCommande();
  void montrer();
  QWidget* carte(const CommandePalette& c);

  QString _user;
  QString _idm;
  QString _idSuc;
  QList<CommandePalette> _commandes;
  bool _charge = false;
  QStackedWidget* _pile = nullptr;
  QVBoxLayout* _liste = nullptr;
  QPushButton* _ajouter = nullptr;
  // The new-order dialog and its fields live with the page: what was typed stays after "Annuler".
  QDialog* _dialogueCommande = nullptr;
  QLineEdit* _description = nullptr;
  QLineEdit* _client = nullptr;
};
