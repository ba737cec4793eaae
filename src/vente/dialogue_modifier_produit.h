#pragma once

#include <QDialog>
#include <QList>
#include <functional>
#include <optional>

#include "stock/lot_service.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;

// The basket line editor: quantity, discount, price, sale unit and lot of one product. It checks the
// quantity against the stock and hands the values back through its caller's action; it writes
// nothing itself. Opened by the sale screens, the checkout and the restaurant screens.
class DialogueModifierProduit : public QDialog {
  Q_OBJECT
 public:
  struct Entrees {
    QString produit;
    double qte = 0;     // basket quantity, retail units
    double remise = 0;  // the product's basket discount, over that quantity
    double remiseProduit = 0;
    double prixGros = 0;
    double pv = 0;
    double stock = 0;  // besides what the basket holds
    QString nature;
    double qteParGros = 0;
    bool prixModifiable = false;
    bool venteSansStock = false;
    QList<LotRestant> lots;
  };
  using OnValider = std::function<void(double quantite, double remise, double prix, bool gros)>;
  using OnValiderAvecLot = std::function<void(double quantite, double remise, double prix, bool gros,
                                              const QString& lot, const QString& dateExpiration)>;

  DialogueModifierProduit(Entrees entrees, OnValider onValider, OnValiderAvecLot onValiderAvecLot = {},
                          QWidget* parent = nullptr);

  bool gros() const { return _gros; }
  QString erreurQuantite() const;
  void basculerPrix();
  void valider();

 private:
  void chargerPreferences();
  void verifierQuantite();
  // The typed number, the fallback when the field is empty, nothing (and a message) otherwise.
  std::optional<double> lire(QLineEdit* champ, double repli);
  // The same for an amount, held to the money rules; `montre` is the value the field was filled
  // with, kept as it is while its text is unchanged (a discount per unit may have more decimals).
  std::optional<double> lireMontant(QLineEdit* champ, const QString& libelle, double repli, double montre);
  double quantiteAffichee() const;
  double remiseParUnite() const;
  bool controleStock() const;

  Entrees _e;
  OnValider _onValider;
  OnValiderAvecLot _onValiderAvecLot;
  bool _gros = false;
  QLineEdit* _qteController;
  QLineEdit* _remiseController;
  QLineEdit* _pvController;
  QCheckBox* _caseGros = nullptr;
  QComboBox* _lots = nullptr;
};
