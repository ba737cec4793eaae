#pragma once

#include <qcoro/qcorotask.h>
#include <QDialog>
#include <functional>

#include "proforma/panier_proforma.h"

class QLineEdit;
class QPlainTextEdit;
class QPushButton;

// The modify dialog of a basket product: name, quantity, discount per unit, price and detail.
// "Modifier" reads the numbers (a decimal comma is read; text that is no number is refused under
// its field), runs the save it was given, waits for it and closes.
class ModifierProformaDialog : public QDialog {
  Q_OBJECT
 public:
  using Enregistrer = std::function<QCoro::Task<>(SaisieProforma)>;
  ModifierProformaDialog(const ProduitProforma& produit, const FiguresProforma& figures,
                         Enregistrer enregistrer, QWidget* parent = nullptr);

  QLineEdit* champNom() const { return _nom; }
  QLineEdit* champQuantite() const { return _quantite; }
  QLineEdit* champRemise() const { return _remise; }
  QLineEdit* champPrix() const { return _prix; }
  QLineEdit* champDetail() const { return _detail; }
  QPushButton* boutonModifier() const { return _modifier; }

 private:
  QCoro::Task<> modifier();

  qint64 _idProduit;
  Enregistrer _enregistrer;
  QLineEdit* _nom;
  QLineEdit* _quantite;
  QLineEdit* _remise;
  QLineEdit* _prix;
  // What the fields were filled with, kept while their text is unchanged.
  double _remiseMontree = 0, _prixMontre = 0;
  QLineEdit* _detail;
  QPushButton* _modifier;
  bool _enCours = false;
};
