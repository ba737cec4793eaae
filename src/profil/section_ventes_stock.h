#pragma once

#include <QHash>
#include <QWidget>

class QCheckBox;
class QComboBox;
struct ReglagesProfil;

// The section "Ventes et stock": credit sales, the quantity of one product tap, wholesale packs,
// registered customers, selling beyond the stock, the dollar total and the order of batches.
class SectionVentesStock : public QWidget {
  Q_OBJECT
 public:
  // `quantiteVente` is the profile's value of `quantite_vente`, kept in step.
  SectionVentesStock(ReglagesProfil& reglages, QString& quantiteVente, QWidget* parent = nullptr);

 private:
  void choisirQuantite(const QString& valeur, bool on);
  void afficherQuantite();

  ReglagesProfil& _r;
  QString& _quantite;
  QHash<QString, QCheckBox*> _quantites;
  QComboBox* _ordreLots;
};
