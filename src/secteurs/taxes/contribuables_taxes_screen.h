/*
 * Declares the taxpayer version of the register screen, which overrides the base's hooks for
 * cards, form and saving.
 */
#pragma once

#include <QPointer>

#include "secteurs/taxes/registre_taxes_screen.h"

// The firm's taxpayers, searched by name, code or telephone.
class ContribuablesTaxesScreen : public RegistreTaxesScreen {
  Q_OBJECT
 public:
  explicit ContribuablesTaxesScreen(QWidget* parent = nullptr);

 protected:
  QString titreCarte(const Row& l) const override;
  QStringList detailsCarte(const Row& l) const override;
  QWidget* badge(const Row& l) override;
  void remplirFormulaire(QVBoxLayout* corps, QDialog* feuille, const std::optional<Row>& ligne) override;
  QCoro::Task<bool> enregistrer(std::optional<QString> iu) override;
  QString enregistre(bool ajout) const override;
  QString verifier(bool ajout) const override;

 private:
  FicheContribuable fiche() const;
  // Set by remplirFormulaire(); each becomes null when its widget is destroyed, and _code is also
  // null during an edit.
  QPointer<QLineEdit> _nom, _categorie, _code, _telephone, _adresse;
};
