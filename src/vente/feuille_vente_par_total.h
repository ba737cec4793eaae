#pragma once

#include <QDialog>
#include <optional>

class QLabel;
class QPushButton;
class QVBoxLayout;
class QHBoxLayout;

// The sheet in which the cashier types the amount a customer wants to pay for one product, taxes
// and discount included; "Ajouter" closes it with the matching quantity. It reads and writes nothing.
class FeuilleVenteParTotal : public QDialog {
  Q_OBJECT
 public:
  struct Produit {
    QString nom;
    double prixUnitaire = 0;
    double remiseUnitaire = 0;
    double tva = 0;  // percent
    double stock = 0;
    QString nature;
    QString devise;
    bool manquePermis = false;
  };

  explicit FeuilleVenteParTotal(Produit produit, QWidget* parent = nullptr);

  // Set when the sheet closed through "Ajouter".
  std::optional<double> quantite() const { return _resultat; }
  const QString& montantTexte() const { return _montant; }

  double prixNet() const;
  bool prixValide() const { return prixNet() > 0; }
  double _montantLu() const;
  double _quantite() const;
  bool estService() const;
  bool gereStock() const;
  bool stockInsuffisant() const;
  bool peutAjouter() const;

  void _tape(const QString& touche);
  void _efface();
  void _valider();
  // Anchors the sheet to the bottom of the window under it and shows it.
  void ouvrir(QWidget* fenetre);

 private:
  QPushButton* _touche(const QString& texte);
  QPushButton* _toucheEffacer();
  QHBoxLayout* _rangee(const QList<QPushButton*>& touches);
  void _banner(const QString& texte, const QString& genre);
  void redessiner();
  void dimensionnerTouches();

  Produit _p;
  QString _montant = QStringLiteral("0");
  std::optional<double> _resultat;
  QWidget* _contenu;
  QLabel* _affichage;
  QLabel* _banniere;
  QPushButton* _ajouter;
  QList<QPushButton*> _touches;
};
