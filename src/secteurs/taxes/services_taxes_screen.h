/*
 * Declares the register screen for tax services, which overrides the card, form, check and save
 * methods of its base.
 */
#pragma once

#include <QPointer>

#include "secteurs/taxes/registre_taxes_screen.h"

// The firm's tax services, seen by every branch.
class ServicesTaxesScreen : public RegistreTaxesScreen {
  Q_OBJECT
 public:
  explicit ServicesTaxesScreen(QWidget* parent = nullptr);

 protected:
  QString titreCarte(const Row& l) const override;
  QStringList detailsCarte(const Row& l) const override;
  void remplirFormulaire(QVBoxLayout* corps, QDialog* feuille, const std::optional<Row>& ligne) override;
  QCoro::Task<bool> enregistrer(std::optional<QString> iu) override;
  QString enregistre(bool ajout) const override;
  QString verifier(bool ajout) const override;

 private:
  // Set by remplirFormulaire; turns null by itself when Qt destroys the field.
  QPointer<QLineEdit> _nom;
};
