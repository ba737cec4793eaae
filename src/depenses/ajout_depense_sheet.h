#pragma once

#include <qcoro/qcorotask.h>
#include <QDialog>
#include <QPointer>

class BoutonOccupe;
class ChampBordereau;
class ChampSuggestions;
class DepensesScreen;
class QLineEdit;
class QPushButton;

// The bottom sheet "Ajouter une dépense" of the expenses screen: one opening, one expense.
class AjoutDepenseSheet : public QDialog {
  Q_OBJECT
 public:
  explicit AjoutDepenseSheet(DepensesScreen* ecran);
  void ouvrir();

  QLineEdit* champ(const QString& nom) const;
  ChampSuggestions* motif() const { return _motif; }
  ChampSuggestions* beneficiaire() const { return _beneficiaire; }
  ChampBordereau* bordereau() const { return _bordereau; }
  BoutonOccupe* bouton() const { return _enregistrer; }
  QString travailleurIu() const { return _travailleurIu; }
  bool travailleurVisible() const;

  void choisirCategorie(const QString& libelle);
  void choisirTravailleur(const QString& nom, const QString& iu);
  void choisirMode(const QString& mode);
  QCoro::Task<> _ouvrirCategories();
  QCoro::Task<> _ouvrirTravailleurs();
  QCoro::Task<> _ouvrirModes();
  QCoro::Task<> enregistrer();

 Q_SIGNALS:
  void enregistrementTermine();

 private:
  QCoro::Task<> choisirParmi(QString nomChamp, QString titre, QStringList valeurs);
  QLineEdit* ajouterChamp(const QString& nom, const QString& libelle, bool lectureSeule);
  void occupe(bool oui);

  QPointer<DepensesScreen> _ecran;
  ChampSuggestions* _motif = nullptr;
  ChampSuggestions* _beneficiaire = nullptr;
  ChampBordereau* _bordereau = nullptr;
  BoutonOccupe* _enregistrer = nullptr;
  QWidget* _ligneTravailleur = nullptr;
  QString _travailleurIu;
  class QVBoxLayout* _col = nullptr;
};
