#pragma once

#include <QDialog>
#include <functional>

#include "core/types.h"

class BoutonOccupe;
class QLineEdit;
class QPushButton;

// The cash deposit form of one member, as a bottom sheet over the member detail.
class OperationFormSheet : public QDialog {
  Q_OBJECT
 public:
  OperationFormSheet(Row membre, Rows comptes, std::function<void()> onEnregistre, QWidget* parent);

  // The account picker: a tap on a line chooses it; closing it otherwise changes nothing.
  void choisirCompte();
  void choisir(const Row& compte);
  // Validates and saves, then closes the form, opens the receipt and sends the rows.
  void enregistrerOperation();
  QString comptaChoisi() const { return _comptaChoisi; }

 private:
  Row _membre;
  Rows _comptes;
  std::function<void()> _onEnregistre;
  Row _compteChoisi;
  QString _comptaChoisi;
  bool _enregistre = false;
  QPushButton* _compte;
  QLineEdit* _montantController;
  BoutonOccupe* _enregistrer;
};
