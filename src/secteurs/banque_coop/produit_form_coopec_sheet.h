#pragma once

#include <QDialog>
#include <QHash>
#include <optional>

#include "core/types.h"

struct DescripteurProduitCoopec;
class QComboBox;
class QPushButton;
class QVBoxLayout;

// The sheet that creates a bank product, or edits one when opened on its row.
class ProduitFormCoopecSheet : public QDialog {
  Q_OBJECT
 public:
  ProduitFormCoopecSheet(const DescripteurProduitCoopec& d, Row produit, QWidget* parent);

  // Nothing for a new product.
  std::optional<qint64> id() const { return _id; }
  // Typed texts and chosen values by column; a choice kept as stored until the user picks another.
  QHash<QString, QString> saisie() const;
  // The field or list of a column (a QLineEdit, QPlainTextEdit or QComboBox).
  QWidget* champ(const QString& colonne) const { return _champs.value(colonne); }
  QComboBox* choix(const QString& colonne) const;
  QPushButton* bouton() const { return _bouton; }

 Q_SIGNALS:
  void valider();

 private:
  const DescripteurProduitCoopec& _d;
  std::optional<qint64> _id;
  QHash<QString, QWidget*> _champs;
  QHash<QString, QString> _valeursChoix;
  QPushButton* _bouton = nullptr;
};
