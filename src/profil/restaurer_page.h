#pragma once

#include <qcoro/qcorotask.h>
#include <QWidget>

#include "profil/purge_donnees.h"

class QDialog;
class QLineEdit;
class QProgressBar;
class QPushButton;

// The administrator's wipe of the firm's data, on the server and then on the device: everything,
// or sales, clients, stock movements, products, or every stock quantity back to 0. Each action
// asks an administrator's password in its confirmation dialog.
class RestaurerPage : public QWidget {
  Q_OBJECT
 public:
  explicit RestaurerPage(QWidget* parent = nullptr);

  // Opens the action's confirmation dialog (the six buttons call it).
  QDialog* ouvrirConfirmation(ActionPurge action);
  // What "Confirmer" runs, with the typed password.
  QCoro::Task<> executer(ActionPurge action, QString motDePasse);
  bool occupe() const { return _occupe; }
  QPushButton* bouton(ActionPurge action) const;

  void _showSuccess(const QString& texte);
  void montrerMessageErreur(const QString& texte);
  static void jouerSonClic();

 private:
  void setOccupe(bool occupe);
  QCoro::Task<bool> _verifierNonEnvoyes(QString idm, QStringList tables);

  bool _occupe = false;
  QProgressBar* _attente = nullptr;
  QWidget* _boutons = nullptr;
  QList<QPair<ActionPurge, QPushButton*>> _boutonsActions;
};
